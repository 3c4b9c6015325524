// Registers the anim module's component types with the type registry.
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/scene/EngineTypes.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void RegisterAnimTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<Animator, Behaviour>("Animator");
  registry.Register<HumanoidRig, Behaviour>("HumanoidRig");
}

}  // namespace engine
