// Anomaly: on the object "Anomaly". An anomaly event hides the teacher and shows one of the
// candidate anomaly objects; when the player has looked at it until it glitched away, the
// teacher comes back at its spawn point and resumes the patrol.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <vector>

namespace engine {
class Transform;
}

namespace game {

class TeacherController;

class Anomaly : public engine::Behaviour {
 public:
  // Authored with the scene.
  std::vector<engine::Ref<engine::GameObject>> anomalyObj;
  engine::Ref<engine::GameObject> teacher;
  engine::Ref<engine::Transform> teacherSpawnPos;

  void Start() override;

  void AnomalySpawn();
  void TeacherSpawn();
  // False when the scene gave no candidate to show (reported once at start).
  bool CanSpawn() const;

  static void Reflect(engine::TypeBuilder<Anomaly>& t);

 private:
  engine::Ref<TeacherController> control;
};

}  // namespace game
