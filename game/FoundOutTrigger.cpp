// FoundOutTrigger: the zone stay, the per-frame easing of the warning and the countdown.
#include "game/FoundOutTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Volume.h"
#include "engine/scene/TypeBuilder.h"
#include "game/PlayerMode.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace game {

using engine::GameObject;
using engine::Log;

namespace {
// Nearer than this (or exactly at it) the teacher counts as near: the warning eases in.
constexpr float kWarningDistance = 4.5f;
// Target for both effects while the teacher is within reach; beyond it the target is 0.
constexpr float kNearIntensity = 0.6f;
// Easing by a fraction of the gap only creeps up on the target, so a gap smaller than this is
// closed in one step.
constexpr double kSettled = 0.01;
}  // namespace

// Splits the one volume into two references, each set only when the profile has that effect, so
// that the later code can test them separately. Both effects start from 0, whatever the scene was
// saved with.
void FoundOutTrigger::Start() {
  if (volume && volume->hasVignette) {
    vignette = volume;
    vignette->vignetteIntensity = 0;
  }
  if (volume && volume->hasChromaticAberration) {
    chromatic = volume;
    chromatic->chromaticAberrationIntensity = 0;
  }
  if (vignette && !chromatic)
    Log::Error("FoundOutTrigger on '{}': volume '{}' has a vignette but no chromatic aberration", gameObject().path(),
               volume->gameObject().path());
  teacher = GameObject::Find("Teacher");
  if (!teacher) Log::Error("FoundOutTrigger on '{}': teacher: no object 'Teacher'; it counts as far", gameObject().path());
  // The authored time is doubled to make the refill value: with foundOutTime at 1, the count
  // starts at 1 and every refill sets it to 2.
  startTime = 2 * foundOutTime;
  pen = GameObject::Find("PencilSP");
  if (pen) pen->SetActive(true);
}

// Follows the player's gaze for as long as the teacher's collider stays in the zone: looking back
// at the sheet clears foundOut, which pauses the count but does not refill it. After a game over
// or a win the flag keeps its last value.
void FoundOutTrigger::OnTriggerStay(engine::Collider& other) {
  if (other.gameObject().CompareTag("Teacher") && !PlayerMode::isGameOver && !PlayerMode::winCondition)
    foundOut = !PlayerMode::isFacingSheet;
}

float FoundOutTrigger::CheckDis() const {
  // Infinity is greater than any warning distance, so a missing teacher takes the far branch in
  // Update.
  if (!teacher) return std::numeric_limits<float>::infinity();
  return glm::distance(transform().position(), teacher->transform().position());
}

void FoundOutTrigger::Update() {
  // F2 is a fixed testing key, not one the player binds (KeyBindings leaves it alone).
  if (engine::Input::GetKeyDown(engine::KeyCode::F2)) {
    openGM = true;
    return;
  }
  // Once openGM is set, by the key or by the scene, neither the warning nor the count moves.
  if (openGM) return;
  if (vignette) {
    if (CheckDis() > kWarningDistance) {
      targetIntensity = 0;
      // Distance refills the count here; looking at the sheet alone does not.
      foundOutTime = startTime;
      // The teacher has gone: a later return within reach must find the player out again.
      foundOut = false;
    } else {
      targetIntensity = kNearIntensity;
    }
    const double gap = std::abs(static_cast<double>(vignette->vignetteIntensity) - static_cast<double>(targetIntensity));
    if (gap < kSettled) {
      vignette->vignetteIntensity = targetIntensity;
      if (chromatic) chromatic->chromaticAberrationIntensity = targetIntensity;
      return;
    }
    // The share of the remaining gap to close this frame. At 0.02 s and a speed of 1.5 it is 0.03,
    // so a gap of 0.6 shrinks by 0.018. The clamp keeps a long frame from overshooting the target.
    const float t = engine::math::Clamp01(engine::Time::deltaTime * lerpSpeed);
    vignette->vignetteIntensity += (targetIntensity - vignette->vignetteIntensity) * t;
    if (chromatic) chromatic->chromaticAberrationIntensity += (targetIntensity - chromatic->chromaticAberrationIntensity) * t;
  }
  if (foundOut) foundOutTime -= engine::Time::deltaTime;
  if (foundOutTime <= 0) GameOver();
}

void FoundOutTrigger::GameOver() { PlayerMode::isGameOver = true; }

// For a revive: the count must be refilled here, since a count left at or below 0 would make
// Update call GameOver again. The effects drop to 0 at once instead of easing out.
void FoundOutTrigger::ResetProcess() {
  targetIntensity = 0;
  foundOutTime = startTime;
  // A revive starts unseen: the teacher must find the player out again.
  foundOut = false;
  if (vignette) {
    vignette->vignetteIntensity = 0;
    if (chromatic) chromatic->chromaticAberrationIntensity = 0;
  }
}

void FoundOutTrigger::Reflect(engine::TypeBuilder<FoundOutTrigger>& t) {
  t.Field("volume", &FoundOutTrigger::volume)
      .Field("lerpSpeed", &FoundOutTrigger::lerpSpeed)
      .Private("vignette", &FoundOutTrigger::vignette)
      .Private("chromatic", &FoundOutTrigger::chromatic)
      .Private("targetIntensity", &FoundOutTrigger::targetIntensity)
      .Private("foundOut", &FoundOutTrigger::foundOut)
      .Field("foundOutTime", &FoundOutTrigger::foundOutTime)
      .Private("startTime", &FoundOutTrigger::startTime)
      .Private("pen", &FoundOutTrigger::pen)
      .Field("openGM", &FoundOutTrigger::openGM)
      .Private("teacher", &FoundOutTrigger::teacher)
      .Method("GameOver", &FoundOutTrigger::GameOver)
      .Method("ResetProcess", &FoundOutTrigger::ResetProcess);
}

}  // namespace game
