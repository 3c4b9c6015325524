// Light: registration with the render world and the check of its type name.
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

Light::~Light() {
  // Covers a light destroyed while still registered; after OnDisable the flag is false, so Remove
  // is not called a second time. With no engine or no render world left, there is nothing to
  // leave.
  if (registered_)
    if (Engine* e = Engine::TryInstance())
      if (auto* world = e->FindSystem<RenderWorld>()) world->Remove(*this);
}

LightType Light::lightType() const {
  if (type == "Directional") return LightType::Directional;
  if (type == "Point") return LightType::Point;
  // Remembers only the last unknown name, so repeated calls with "Spot" log once, while "Spot",
  // then "Area", then "Spot" again logs three times.
  if (warnedType_ != type) {
    warnedType_ = type;
    Log::Warning("Light '{}': field type: unknown light type '{}' (Directional or Point); treated as Point", gameObject().path(),
                 type);
  }
  return LightType::Point;
}

void Light::OnEnable() {
  Engine::Instance().GetSystem<RenderWorld>().Add(*this);
  registered_ = true;
}

void Light::OnDisable() {
  if (auto* world = Engine::Instance().FindSystem<RenderWorld>()) world->Remove(*this);
  registered_ = false;
}

void Light::Reflect(TypeBuilder<Light>& t) {
  // The reflected name is "lightType" though the member is `type`.
  t.Field("lightType", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range);
}

}  // namespace engine
