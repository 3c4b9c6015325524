// Light: a directional light (the sun through the windows) or a point light (a ceiling lamp).
// The renderer uses one directional light and up to eight point lights per camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

#include <string>

namespace engine {

enum class LightType { Directional, Point };

class Light : public Behaviour {
 public:
  // "Directional" (shines along its Transform's +z) or "Point".
  std::string type = "Point";
  Color color{};
  float intensity = 1.0f;
  // Point lights only: the distance at which the light has faded to nothing.
  float range = 10.0f;

  // No per-frame step of its own (see Component::HasUpdate).
  void Update() final {}
  bool HasUpdate() const final { return false; }
  ~Light() override;

  // Parsed type; an unknown value logs once and is treated as a point light.
  LightType lightType() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Light>& t);

 private:
  bool registered_ = false;
  mutable std::string warnedType_;
};

}  // namespace engine
