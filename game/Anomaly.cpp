// Anomaly: shows a drawn anomaly in the teacher's place and brings the teacher back after it.
#include "game/Anomaly.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"
#include "game/SoundManager.h"
#include "game/TeacherController.h"

#include <algorithm>

namespace game {

using engine::GameObject;
using engine::Log;

// Swaps which scene objects are active: AnomalySpawn turns on one random candidate and turns the
// teacher off, and TeacherSpawn, which AnomalyTrigger calls once its glitch has run, turns the
// teacher on again. Start looks up the controller that TeacherSpawn uses to set the teacher
// moving. Missing references are only logged there, so the other two methods check again.
void Anomaly::Start() {
  control = teacher ? teacher->GetComponent<TeacherController>() : nullptr;
  if (Require(teacher, "teacher") && !control)
    Log::Error("Anomaly on '{}': control: '{}' has no TeacherController", gameObject().path(), teacher->path());
  Require(teacherSpawnPos, "teacherSpawnPos");
  if (!CanSpawn()) Log::Error("Anomaly on '{}': anomalyObj needs at least one assigned object", gameObject().path());
}

// A single unassigned entry makes this false for the whole list, so AnomalySpawn can use whichever
// element it draws without a null check.
bool Anomaly::CanSpawn() const {
  return !anomalyObj.empty() && std::none_of(anomalyObj.begin(), anomalyObj.end(), [](GameObject* o) { return !o; });
}

void Anomaly::AnomalySpawn() {
  if (!CanSpawn()) {
    Log::Error("Anomaly on '{}': no anomaly to show (anomalyObj is empty)", gameObject().path());
    return;
  }
  anomalyObj[engine::Random::Range(0, static_cast<int>(anomalyObj.size()))]->SetActive(true);
  if (teacher) teacher->SetActive(false);
  TeacherController::inputCount = 0;
  SoundManager::PlayInScene("Anomaly");
}

void Anomaly::TeacherSpawn() {
  if (!teacher) return;
  // Moved while still inactive, so the teacher reappears at the spawn point; without one it comes
  // back where it was hidden.
  if (teacherSpawnPos) teacher->transform().SetPosition(teacherSpawnPos->position());
  teacher->SetActive(true);
  if (control) control->MoveAfterSpawn();
}

void Anomaly::Reflect(engine::TypeBuilder<Anomaly>& t) {
  t.Field("anomalyObj", &Anomaly::anomalyObj)
      .Field("teacher", &Anomaly::teacher)
      .Field("teacherSpawnPos", &Anomaly::teacherSpawnPos)
      .Private("control", &Anomaly::control)
      .Method("AnomalySpawn", &Anomaly::AnomalySpawn)
      .Method("TeacherSpawn", &Anomaly::TeacherSpawn);
}

}  // namespace game
