// AnomalyTrigger: the view check, the glitch sequence and the game-over countdown.
#include "game/AnomalyTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Anomaly.h"
#include "game/PlayerMode.h"
#include "game/SoundManager.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Random;
using engine::Vector3;

// Runs each anomaly as a race between being looked at and a countdown. OnTriggerStay starts the
// StartGlitchAfterDelay sequence, OnTriggerExit cancels it, and Update either shakes the object or
// counts down, depending on isGlitching. Finishing the sequence brings the teacher back; running
// out of time sets PlayerMode::isGameOver; both then deactivate the object. A held glitchCoroutine
// means a sequence has already begun, so a stale one is dropped here or a reactivated object could
// not start another.
void AnomalyTrigger::OnEnable() {
  if (glitchCoroutine) {
    StopSequence(glitchCoroutine);
    glitchCoroutine = {};
  }
}

void AnomalyTrigger::Start() {
  isGlitching = false;
  originalPosition = transform().position();
  GameObject* anomalyObject = GameObject::Find("Anomaly");
  anomaly = anomalyObject ? anomalyObject->GetComponent<Anomaly>() : nullptr;
  if (!anomaly) Log::Error("AnomalyTrigger on '{}': anomaly: no object 'Anomaly' with an Anomaly", gameObject().path());
  // Keeps the authored duration, because gameOverTimer itself is counted down and refilled from
  // this at either ending.
  startTimer = gameOverTimer;
}

void AnomalyTrigger::Update() {
  // Only the glitch pauses the countdown, not the wait before it. With the defaults (3 and 1), a
  // view caught 2.5 s in has 0.5 s left but needs 1 s to start glitching, so the game is lost
  // first.
  if (isGlitching) {
    const float x = Random::Range(-glitchIntensity, glitchIntensity);
    const float y = Random::Range(-glitchIntensity, glitchIntensity);
    const float z = Random::Range(-glitchIntensity, glitchIntensity);
    // Offsets from the stored position, not the current one, so the shake never drifts further
    // than glitchIntensity on an axis.
    transform().SetPosition(originalPosition + Vector3(x, y, z));
  } else if (gameOverTimer >= 0) {
    gameOverTimer -= engine::Time::deltaTime;
  }
  if (gameOverTimer <= 0) {
    gameOverTimer = startTimer;
    StopGlitch();
    PlayerMode::isGameOver = true;
    gameObject().SetActive(false);
    glitchCoroutine = {};
  }
}

void AnomalyTrigger::OnDisable() {
  // Leaving the scene mid-glitch must not leave the loop playing in the next one.
  if (glitchPlaying) StopGlitch();
}

void AnomalyTrigger::OnTriggerStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Views")) return;
  // This is called repeatedly while the view overlaps, and the handle keeps it to one sequence.
  // Facing down or at the sheet prevents a start but does not cancel a running sequence.
  if (PlayerMode::isFacingDown || PlayerMode::isFacingSheet || glitchCoroutine) return;
  Log::Info("qzt anomaly '{}' is in view", gameObject().name);
  glitchCoroutine = StartSequence(StartGlitchAfterDelay());
}

void AnomalyTrigger::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Views")) return;
  Log::Info("qzt anomaly '{}' left the view", gameObject().name);
  if (glitchCoroutine) {
    StopSequence(glitchCoroutine);
    glitchCoroutine = {};
  }
  // Undoes a half-run glitch. The countdown is not refilled, so it resumes from what was left.
  isGlitching = false;
  transform().SetPosition(originalPosition);
  StopGlitch();
}

engine::Sequence AnomalyTrigger::StartGlitchAfterDelay() {
  co_await engine::WaitForSeconds{glitchDelay};
  PlayGlitch();
  isGlitching = true;
  // The same delay is used twice: at 1, the glitch starts after 1 s in view and ends after 2 s.
  co_await engine::WaitForSeconds{glitchDelay};
  StopGlitch();
  isGlitching = false;
  gameOverTimer = startTimer;
  Log::Info("qzt anomaly glitched away; countdown back to {}", startTimer);
  if (anomaly) anomaly->TeacherSpawn();
  gameObject().SetActive(false);
  glitchCoroutine = {};
}

void AnomalyTrigger::PlayGlitch() {
  // Records that this object started the loop, so OnDisable stops it only in that case.
  glitchPlaying = true;
  SoundManager::PlayInScene("Glitch");
}

void AnomalyTrigger::StopGlitch() {
  glitchPlaying = false;
  SoundManager::StopInScene("Glitch");
}

void AnomalyTrigger::Reflect(engine::TypeBuilder<AnomalyTrigger>& t) {
  t.Field("glitchIntensity", &AnomalyTrigger::glitchIntensity)
      .Field("glitchDelay", &AnomalyTrigger::glitchDelay)
      .Field("gameOverTimer", &AnomalyTrigger::gameOverTimer)
      .Private("isGlitching", &AnomalyTrigger::isGlitching)
      .Private("originalPosition", &AnomalyTrigger::originalPosition)
      .ReadOnly("glitchCoroutine", [](const AnomalyTrigger& c) { return static_cast<bool>(c.glitchCoroutine); })
      .Private("anomaly", &AnomalyTrigger::anomaly)
      .Private("startTimer", &AnomalyTrigger::startTimer);
}

}  // namespace game
