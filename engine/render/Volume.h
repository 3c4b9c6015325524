// Volume: the screen effects laid over the whole picture, a vignette and a chromatic
// aberration, each with an intensity in 0..1. The effect pass is skipped while both are 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

namespace engine {

class Volume : public Behaviour {
 public:
  // Whether the volume's profile holds each effect; an effect it lacks is never drawn.
  bool hasVignette = true;
  bool hasChromaticAberration = true;
  float vignetteIntensity = 0.0f;
  float chromaticAberrationIntensity = 0.0f;

  ~Volume() override;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Volume>& t);

 private:
  bool registered_ = false;
};

}  // namespace engine
