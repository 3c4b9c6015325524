// AnimSystem: one pose per rig per frame.
#include "engine/anim/AnimSystem.h"

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void AnimSystem::Register(HumanoidRig& rig) {
  if (std::find(rigs_.begin(), rigs_.end(), &rig) == rigs_.end()) rigs_.push_back(&rig);
}

void AnimSystem::Unregister(HumanoidRig& rig) { std::erase(rigs_, &rig); }

void AnimSystem::LateUpdate() {
  const float dt = Time::deltaTime;
  // Posing creates no objects, so the list stays as it is during the loop.
  for (HumanoidRig* rig : rigs_) rig->Pose(dt);
}

}  // namespace engine
