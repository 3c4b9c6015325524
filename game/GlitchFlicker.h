// GlitchFlicker: makes a glitching anomaly read as a glitch on screen. While the AnomalyTrigger
// on the same object glitches, its renderers drop out for single frames and flash in false
// colours; otherwise they look as authored. It draws from a generator of its own, so the
// look never changes what the shared generator gives the game's draws.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/core/Xorshift32.h"

#include <vector>

namespace engine {
class MeshRenderer;
}

namespace game {

class AnomalyTrigger;

class GlitchFlicker : public engine::Behaviour {
 public:
  // Share of glitching frames in which the object drops out entirely.
  float dropOut = 0.3f;
  // Glow of the false-colour flashes, 0..1.
  float flash = 0.8f;
  // 0 draws the glitch without flicker (the jitter alone); 1 is the full effect.
  float strength = 1.0f;

  void Start() override;
  // After the frame's Updates, so that it sees this frame's glitch state.
  void Update() override;
  void OnDisable() override;

  static void Reflect(engine::TypeBuilder<GlitchFlicker>& t);

 private:
  struct Look {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Color emissive;
  };
  void Restore();

  engine::Ref<AnomalyTrigger> trigger;
  std::vector<Look> looks;
  bool flickering = false;
  engine::Xorshift32 noise{0x9E3779B9u, 1};
};

}  // namespace game
