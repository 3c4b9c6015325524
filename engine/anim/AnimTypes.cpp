// Registers the anim module's component types with the type registry.
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

void RegisterAnimTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<Animator, Behaviour>("Animator");
  registry.Register<HumanoidRig, Behaviour>("HumanoidRig");
}

}  // namespace engine
