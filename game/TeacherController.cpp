// TeacherController: patrol, dwell, the facing-down timer and key-press threshold, the event
// draw, approaches, and the footsteps and walk animation, in the order the frame runs them.
#include "game/TeacherController.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Anomaly.h"
#include "game/PlayerMode.h"
#include "game/ShowSponsor.h"
#include "game/SoundCues.h"
#include "game/SoundManager.h"

#include <glm/geometric.hpp>

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Random;
using engine::Time;
using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {
// The agent's speed at or below which the teacher counts as standing.
constexpr float kStandingSpeed = 0.1f;
// Fraction of the turn toward the face target per second of game time.
constexpr float kTurnRate = 5.0f;
// float(1e-10): offsets shorter than this have no direction to face.
constexpr float kNoDirection = 1e-10f;
}  // namespace

// Accepts a list only when every entry is assigned and there are at least `least` of them. Three
// entries with one null fail even for a least of 1, because callers draw an index over the whole
// list and use the entry unchecked. An empty list fails too, so no index is drawn from nothing.
bool TeacherController::HasPoints(const std::vector<engine::Ref<Transform>>& list, const char* field, size_t least) {
  size_t usable = 0;
  for (Transform* t : list)
    if (t) ++usable;
  if (usable == list.size() && list.size() >= least) return true;
  Log::Error("TeacherController on '{}': {} needs at least {} assigned point{} (has {} of {})", gameObject().path(), field, least,
             least == 1 ? "" : "s", usable, list.size());
  return false;
}

void TeacherController::Start() {
  patrolOk = HasPoints(targets, "targets", 1);
  faceOk = HasPoints(faceTargets, "faceTargets", 1);
  towardOk = HasPoints(towardPos, "towardPos", 1);
  nearOk = HasPoints(nearPlayerPos, "nearPlayerPos", 2);

  // A missing component is reported here and then tested for null at each use, so the rest of the
  // teacher keeps working without it.
  agent = GetComponent<engine::NavMeshAgent>();
  animator = GetComponent<engine::Animator>();
  if (!agent) Log::Error("TeacherController on '{}': agent: the object has no NavMeshAgent", gameObject().path());
  if (!animator) Log::Error("TeacherController on '{}': animator: the object has no Animator", gameObject().path());

  // Needs patrolOk, faceOk and agent from the lines above; called earlier, it would return without
  // setting a destination.
  MoveToRandomPatrolPoint();
  triggerKey = Random::Range(minTriggerKey, maxTriggerKey);
  // The count is static and outlives the scene, so presses from an earlier run would otherwise
  // count toward this one's threshold.
  inputCount = 0;

  GameObject* anomalyObject = GameObject::Find("Anomaly");
  anomaly = anomalyObject ? anomalyObject->GetComponent<Anomaly>() : nullptr;
  if (!anomaly) Log::Error("TeacherController on '{}': anomaly: no object 'Anomaly' with an Anomaly", gameObject().path());
  walkingSFX = GetComponent<engine::AudioSource>();
  if (!walkingSFX) Log::Error("TeacherController on '{}': walkingSFX: the object has no AudioSource", gameObject().path());

  if (downEvents) {
    StopSequence(downEvents);
    downEvents = {};
  }
  // ContinueGame puts the teacher back at this position.
  rootPos = transform().position();
}

void TeacherController::MoveToRandomPatrolPoint() {
  if (!patrolOk) return;
  // The upper bound must be excluded for this to be a valid index: four targets give 0 to 3. The
  // same point may be drawn twice in a row.
  currentTargetIndex = Random::Range(0, static_cast<int>(targets.size()));
  MoveToRandomTarget(targets[currentTargetIndex]);
}

void TeacherController::MoveToRandomTarget(Transform* point) {
  if (!agent || !point) return;
  // The flag is good for one move: TowardsPlayer sets it, the next move takes triggerSpeed and
  // clears it, and later patrol moves draw a random speed again.
  if (towardTrigger) {
    agent->speed = triggerSpeed;
    towardTrigger = false;
  } else {
    agent->speed = Random::Range(minSpeed, maxSpeed);
  }
  agent->SetDestination(point->position());
  // The face target is drawn on departure but used only in the dwell, when RotateTowardsTarget
  // turns toward it.
  if (faceOk) currentTargetFace = Random::Range(0, static_cast<int>(faceTargets.size()));
}

float TeacherController::AgentSpeed() const { return agent ? glm::length(agent->velocity()) : 0.0f; }

void TeacherController::Update() {
  // 1. Arrival starts one dwell.
  if (agent && !agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance && !isWaiting && !waitTimeCoroutine)
    waitTimeCoroutine = StartSequence(WaitBeforeNextMove());

  // 2. Dwell turn.
  if (isWaiting) RotateTowardsTarget();

  // 3. Pressure while the player looks down at the phone.
  if (PlayerMode::isFacingDown) {
    // The held handle keeps one timer per look-down; without the test a new one would start each
    // frame.
    if (!downEvents) downEvents = StartSequence(FacingDownEvents());
    if (inputCount >= triggerKey) {
      // The key count got there before the timer. The timer is stopped first, so that it cannot
      // set off a second event for the same stretch; if the player still looks down, the next
      // frame starts a new one.
      StopSequence(downEvents);
      downEvents = {};
      RandomTowards();
    }
  } else if (downEvents) {
    // Looking up cancels the timer, so the next look-down waits a full new delay.
    StopSequence(downEvents);
    downEvents = {};
  }

  // 4. While the sponsor shows, each fresh look-down brings the teacher once.
  if (ShowSponsor::showSponsor) {
    // sponsorTrigger holds the approach to one per look-down; it is cleared when the player looks
    // up or the sponsor goes away.
    if (PlayerMode::isFacingDown && !sponsorTrigger) {
      TowardsPlayer();
      sponsorTrigger = true;
    } else if (!PlayerMode::isFacingDown) {
      sponsorTrigger = false;
    }
  } else {
    sponsorTrigger = false;
  }

  // 5. The exam is over: the teacher leaves the room (the rest of the frame still runs).
  if (PlayerMode::isGameOver || PlayerMode::winCondition) gameObject().SetActive(false);

  // 6. Footsteps follow the agent's speed. A teacher hidden just now has a stopped source that
  // must not be started again.
  const float speed = AgentSpeed();
  if (walkingSFX && gameObject().activeInHierarchy()) {
    if (PlayerMode::isPause) {
      if (walkingSFX->isPlaying()) walkingSFX->Pause();
    } else if (speed > kStandingSpeed) {
      // Entered only while the source is silent, so SoundCues hears of each start of the footsteps
      // and not of each frame of walking.
      if (!walkingSFX->isPlaying()) {
        walkingSFX->UnPause();
        walkingSFX->Play();
        SoundCues::Tell({SoundCues::kFootsteps, walkingSFX});
      }
    } else if (walkingSFX->isPlaying()) {
      walkingSFX->Stop();
    }
  }

  // 7. The walk cycle follows the same speed.
  if (animator) animator->SetFloat("Walking", speed);
}

// One dwell: wait a random time, then leave for the next patrol point. Update turns the teacher
// while isWaiting is set. TowardsPlayer can stop the sequence during the wait, and must then reset
// the handle and the flag itself, since the lines after the wait do not run.
engine::Sequence TeacherController::WaitBeforeNextMove() {
  isWaiting = true;
  co_await engine::WaitForSeconds{Random::Range(minWaitTime, maxWaitTime)};
  MoveToRandomPatrolPoint();
  // Update starts the next dwell only when both this handle and isWaiting are clear. They are
  // cleared after the new destination is set.
  waitTimeCoroutine = {};
  isWaiting = false;
}

void TeacherController::RotateTowardsTarget() {
  if (!faceOk || currentTargetFace < 0 || currentTargetFace >= static_cast<int>(faceTargets.size())) return;
  Vector3 offset = faceTargets[currentTargetFace]->position() - transform().position();
  // Dropping the height keeps the turn about the vertical axis, so the teacher does not lean
  // toward a higher or lower target.
  offset.y = 0;
  // The dot product is the squared length, so the limit of 1e-10 means a flat distance of about
  // 0.00001.
  if (glm::dot(offset, offset) < kNoDirection) return;
  const engine::Quaternion look = math::LookRotation(offset, Vector3(0, 1, 0));
  // Each frame closes a share of the angle still left: at a deltaTime of 0.02 that is 5 * 0.02 =
  // 0.1, a tenth. From 0.2 upward the clamp holds the share at 1, so a long frame ends on the
  // target and does not swing past it.
  transform().SetRotation(math::Slerp(transform().rotation(), look, math::Clamp01(kTurnRate * Time::deltaTime)));
}

// The timer half of the pressure. It leaves downEvents as it is when done; Update resets the
// handle once the player looks up or the key count is reached.
engine::Sequence TeacherController::FacingDownEvents() {
  co_await engine::WaitForSeconds{Random::Range(minTriggerSc, maxTriggerSc)};
  RandomTowards();
}

void TeacherController::RandomTowards() {
  // Draws 0 to 99, so below 2 is a 2 in 100 chance of an approach even when an anomaly could
  // spawn. While the sponsor shows, the result is an approach whatever the draw.
  const int draw = Random::Range(0, 100);
  // NOLINTNEXTLINE(bugprone-branch-clone): a draw for it and a missing anomaly both end in an approach
  if (draw < 2 || ShowSponsor::showSponsor) {
    TowardsPlayer();
  } else if (anomaly && anomaly->CanSpawn()) {
    anomaly->AnomalySpawn();
  } else {
    // Without a usable anomaly (reported at start), the event becomes an approach.
    TowardsPlayer();
  }
}

void TeacherController::TowardsPlayer() {
  SoundManager::PlayInScene("TowardsPlayer");
  // A dwell left running would end in the middle of the approach and send the teacher off to a
  // patrol point.
  if (waitTimeCoroutine) {
    StopSequence(waitTimeCoroutine);
    waitTimeCoroutine = {};
    isWaiting = false;
  }
  // Must be set before MoveToRandomTarget below, which reads it to choose triggerSpeed.
  towardTrigger = true;
  // Normally the teacher jumps to a random start point first. While the sponsor shows, or without
  // usable points, it walks from where it stands.
  if (!ShowSponsor::showSponsor && towardOk)
    transform().SetPosition(towardPos[Random::Range(0, static_cast<int>(towardPos.size()))]->position());
  // A new threshold and a zero count go together: with the old count kept, the test in Update
  // could pass again on the next frame.
  triggerKey = Random::Range(minTriggerKey, maxTriggerKey);
  inputCount = 0;
  if (!nearOk) return;
  // Uses the position after the jump. A negative x picks the first point, zero or more the second,
  // which is why the start-up check asks for two.
  Transform* destination = transform().position().x < 0 ? nearPlayerPos[0] : nearPlayerPos[1];
  MoveToRandomTarget(destination);
}

void TeacherController::MoveAfterSpawn() {
  // The dwell was halted when the teacher was hidden; only its handle is left to forget.
  waitTimeCoroutine = {};
  isWaiting = false;
  MoveToRandomPatrolPoint();
}

// Brings the teacher back after Update hid it at the end of the exam. The PlayerMode end flags
// must be clear by the next Update, or it hides the object again.
void TeacherController::ContinueGame() {
  Log::Info("qzt TeacherController ContinueGame");
  gameObject().SetActive(true);
  transform().SetPosition(rootPos);
  MoveToRandomPatrolPoint();
  // Starts a dwell at once while the agent is already under way, so the teacher turns to its face
  // target as it goes and draws another point when the wait ends.
  waitTimeCoroutine = StartSequence(WaitBeforeNextMove());
}

void TeacherController::Reflect(engine::TypeBuilder<TeacherController>& t) {
  // Turns a sequence handle into a read-only bool that tells whether it is held, so the handle
  // itself is not exposed.
  auto held = [](engine::SequenceHandle TeacherController::*member) {
    return [member](const TeacherController& c) { return static_cast<bool>(c.*member); };
  };
  t.Static("inputCount", &TeacherController::inputCount)
      .Field("targets", &TeacherController::targets)
      .Field("faceTargets", &TeacherController::faceTargets)
      .Field("towardPos", &TeacherController::towardPos)
      .Field("nearPlayerPos", &TeacherController::nearPlayerPos)
      .Field("agent", &TeacherController::agent)
      .Field("currentTargetIndex", &TeacherController::currentTargetIndex)
      .Field("currentTargetFace", &TeacherController::currentTargetFace)
      .Field("animator", &TeacherController::animator)
      .Field("minSpeed", &TeacherController::minSpeed)
      .Field("maxSpeed", &TeacherController::maxSpeed)
      .Field("minWaitTime", &TeacherController::minWaitTime)
      .Field("maxWaitTime", &TeacherController::maxWaitTime)
      .Field("minTriggerKey", &TeacherController::minTriggerKey)
      .Field("maxTriggerKey", &TeacherController::maxTriggerKey)
      .Field("triggerSpeed", &TeacherController::triggerSpeed)
      .Field("minTriggerSc", &TeacherController::minTriggerSc)
      .Field("maxTriggerSc", &TeacherController::maxTriggerSc)
      .Private("isWaiting", &TeacherController::isWaiting)
      .Private("triggerKey", &TeacherController::triggerKey)
      .ReadOnly("waitTimeCoroutine", held(&TeacherController::waitTimeCoroutine))
      .Private("towardTrigger", &TeacherController::towardTrigger)
      .Private("sponsorTrigger", &TeacherController::sponsorTrigger)
      .Private("walkingSFX", &TeacherController::walkingSFX)
      .ReadOnly("downEvents", held(&TeacherController::downEvents))
      .Private("anomaly", &TeacherController::anomaly)
      .Private("rootPos", &TeacherController::rootPos)
      .Method("RandomTowards", &TeacherController::RandomTowards)
      .Method("TowardsPlayer", &TeacherController::TowardsPlayer)
      .Method("MoveAfterSpawn", &TeacherController::MoveAfterSpawn)
      .Method("ContinueGame", &TeacherController::ContinueGame);
}

}  // namespace game
