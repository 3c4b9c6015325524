// AnomalyTrigger: on each anomaly object. It notices the player's view (the collider tagged
// "Views") inside its trigger volume, glitches after a delay and hides itself, bringing the
// teacher back; left unnoticed too long, its countdown loses the exam.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

namespace game {

class Anomaly;

class AnomalyTrigger : public engine::Behaviour {
 public:
  // Authored with the scene.
  float glitchIntensity = 0.1f;
  float glitchDelay = 1;
  float gameOverTimer = 3;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  engine::Sequence StartGlitchAfterDelay();

  bool glitching() const { return isGlitching; }

  static void Reflect(engine::TypeBuilder<AnomalyTrigger>& t);

 private:
  void PlayGlitch();
  void StopGlitch();

  bool isGlitching = false;
  engine::Vector3 originalPosition{0.0f};
  engine::SequenceHandle glitchCoroutine;
  engine::Ref<Anomaly> anomaly;
  float startTimer = 0;
  // "Glitch" loops on the surviving sound manager: whoever started it stops it when leaving.
  bool glitchPlaying = false;
};

}  // namespace game
