// TeacherController: the teacher's patrol between fixed points, the dwell turn toward a face
// target, and the pressure that builds while the player looks down at the phone (a timer and
// the count of phone key presses), which sets off an approach to the player's desk or an
// anomaly. It also drives the footsteps and the walk animation from the agent's speed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

#include <vector>

namespace engine {
class Animator;
class AudioSource;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

class Anomaly;

class TeacherController : public engine::Behaviour {
 public:
  // Judged phone key presses since the last reset, one copy for the program.
  static inline int inputCount = 0;

  // Authored with the scene.
  std::vector<engine::Ref<engine::Transform>> targets;
  std::vector<engine::Ref<engine::Transform>> faceTargets;
  std::vector<engine::Ref<engine::Transform>> towardPos;
  std::vector<engine::Ref<engine::Transform>> nearPlayerPos;
  engine::Ref<engine::NavMeshAgent> agent;
  int currentTargetIndex = 0;
  int currentTargetFace = 0;
  engine::Ref<engine::Animator> animator;
  float minSpeed = 3;
  float maxSpeed = 6;
  float minWaitTime = 1;
  float maxWaitTime = 5;
  int minTriggerKey = 0;
  int maxTriggerKey = 0;
  float triggerSpeed = 3;
  float minTriggerSc = 5;
  float maxTriggerSc = 10;

  void Start() override;
  void Update() override;

  void MoveToRandomTarget(engine::Transform* point);
  engine::Sequence WaitBeforeNextMove();
  void RotateTowardsTarget();
  engine::Sequence FacingDownEvents();
  void RandomTowards();
  void TowardsPlayer();
  void MoveAfterSpawn();
  void ContinueGame();

  static void Reflect(engine::TypeBuilder<TeacherController>& t);

 private:
  // Index draw over `targets`, then a patrol move there.
  void MoveToRandomPatrolPoint();
  // Scene data checked once at start; a step whose data is missing is skipped.
  [[nodiscard]] bool HasPoints(const std::vector<engine::Ref<engine::Transform>>& list, const char* field, size_t least);
  float AgentSpeed() const;

  bool isWaiting = false;
  int triggerKey = 0;
  engine::SequenceHandle waitTimeCoroutine;
  bool towardTrigger = false;
  bool sponsorTrigger = false;
  engine::Ref<engine::AudioSource> walkingSFX;
  engine::SequenceHandle downEvents;
  engine::Ref<Anomaly> anomaly;
  engine::Vector3 rootPos{0.0f};

  // What the start-up check found usable.
  bool patrolOk = false;
  bool faceOk = false;
  bool towardOk = false;
  bool nearOk = false;
};

}  // namespace game
