// Registers the core's component types: Behaviour (the enabled flag) and Transform.
#include "engine/scene/CoreTypes.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Registers Behaviour and Transform as kinds of Component and describes their fields to the
// registry. Each block registers the type first, since the builder writes into the TypeInfo that
// Register returns.
void RegisterCoreTypes() {
  auto& registry = TypeRegistry::Get();
  {
    TypeInfo& info = registry.Register<Behaviour, Component>("Behaviour");
    TypeBuilder<Behaviour> t(info);
    // Bound to the getter and setter, so a write through the registry goes through SetEnabled.
    t.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
  }
  {
    TypeInfo& info = registry.Register<Transform, Component>("Transform");
    info.create = nullptr;  // every object has exactly one, made with it
    TypeBuilder<Transform> t(info);
    // Only the three local values are bound as plain members; position, rotation and the Euler
    // angles go through their accessors, and childCount can't be written.
    t.Field("localPosition", &Transform::localPosition)
        .Field("localRotation", &Transform::localRotation)
        .Field("localScale", &Transform::localScale)
        .Property("position", &Transform::position, &Transform::SetPosition, false)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation, false)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles, false)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, false)
        .ReadOnly("childCount", &Transform::childCount);
  }
}

}  // namespace engine
