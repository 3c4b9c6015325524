// Test support: a classroom's threats built in code (a floor and two desks on the navigation
// mesh, the patrolling teacher and its points, the "Anomaly" object with two hidden anomalies,
// the player's "Views" collider, the caught zone "NearTeacher" with its screen effects and a
// sound manager), and a fixture that loads it and counts the teacher's events.
#pragma once

#include "GameFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Volume.h"
#include "game/Anomaly.h"
#include "game/AnomalyTrigger.h"
#include "game/FoundOutTrigger.h"
#include "game/PlayerMode.h"
#include "game/ShowSponsor.h"
#include "game/SoundManager.h"
#include "game/TeacherController.h"

#include <functional>
#include <string>
#include <vector>

namespace gametest {

using engine::Transform;
using engine::Vector3;

// Where things stand. The zone sits at the player's desk near the south wall; the patrol points
// and the anomalies are well beyond the 4.5 units of its warning.
inline const Vector3 kTeacherStart{0, 0, 4};
inline const Vector3 kZone{0, 0, -5.5f};
inline const Vector3 kSpawn{0, 0, 7};
inline const Vector3 kViewAtRest{0, 1.2f, -7.5f};
inline const Vector3 kNearLeft{-1.5f, 0, -5.5f};
inline const Vector3 kNearRight{1.5f, 0, -5.5f};

// Counts the OnEnable calls of its object: how often an anomaly was shown.
class EnableCounter : public engine::Behaviour {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
};

// The objects of a loaded threat scene, inactive ones included; null where the options left
// something out.
struct Threat {
  GameObject* teacher = nullptr;
  game::TeacherController* control = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  engine::Animator* animator = nullptr;
  engine::AudioSource* steps = nullptr;
  std::vector<Transform*> targets, faceTargets, towardPos, nearPlayerPos;
  Transform* spawn = nullptr;
  GameObject* anomalyRoot = nullptr;
  game::Anomaly* anomaly = nullptr;
  std::vector<GameObject*> anomalies;
  std::vector<game::AnomalyTrigger*> triggers;
  GameObject* view = nullptr;
  GameObject* zone = nullptr;
  game::FoundOutTrigger* meter = nullptr;
  engine::Volume* volume = nullptr;
  game::SoundManager* sounds = nullptr;
};

struct ThreatOptions {
  // False leaves the teacher a plain collider tagged "Teacher" (for the caught meter alone),
  // with no controller and no anomalies.
  bool patrol = true;
  std::string teacherName = "Teacher";
  Vector3 teacherAt = kTeacherStart;
  // Parts of the scene data that may be missing.
  bool agent = true;
  bool animator = true;
  bool footsteps = true;
  bool anomalyObject = true;
  // Runs once the objects exist, before any of them wakes: the field values of a case.
  std::function<void(Threat&)> tweak;
};

class ThreatTest : public GameTest {
 protected:
  ThreatTest();
  ~ThreatTest() override;

  // Builds "Level_1" with `options`, loads it and runs its first frame (every Start).
  void Load(const ThreatOptions& options = {});
  // Runs frames, noting each approach ("TowardsPlayer" started anew) as it happens.
  void Step(int frames = 1);
  // Steps until `done` holds (checked after each frame); the frames it took, or -1.
  int StepUntil(const std::function<bool()>& done, int limit);

  // Approaches and anomaly shows since the load.
  int approaches() const { return approaches_; }
  int anomalyShows() const;
  int events() const { return approaches() + anomalyShows(); }

  // The anomaly shown now, or -1.
  int Shown() const;
  // Puts the player's view collider on an anomaly's place, or back where it sees nothing.
  void LookAt(int anomaly);
  void LookAway();

  bool SoundPlaying(const std::string& name) const;
  engine::AudioSource* SoundSource(const std::string& name) const;

  // Registered run-time fields.
  template <typename T>
  T Field(engine::Component& c, std::string_view name) {
    return FieldOf(c, name).get<T>();
  }
  int TriggerKey() { return Field<int>(*threat.control, "triggerKey"); }
  bool Waiting() { return Field<bool>(*threat.control, "isWaiting"); }
  bool DwellHeld() { return Field<bool>(*threat.control, "waitTimeCoroutine"); }
  bool DownEventsHeld() { return Field<bool>(*threat.control, "downEvents"); }
  float Countdown(int anomaly) { return Field<float>(*threat.triggers.at(static_cast<size_t>(anomaly)), "gameOverTimer"); }
  float FoundOutTime() { return Field<float>(*threat.meter, "foundOutTime"); }
  bool FoundOut() { return Field<bool>(*threat.meter, "foundOut"); }

  // Seeds the shared generator so that its next integer draw in [0, 100) is an approach
  // (below 2) or not: the event draw of a frame in which nothing else draws first.
  static void SeedNextEventDraw(bool approach);

  Threat threat;

 private:
  int approaches_ = 0;
  bool towardsWasPlaying_ = false;
  float towardsLastTime_ = 0;
};

// Horizontal angle in degrees between the teacher's facing and the direction to `point`.
float FacingError(const Transform& teacher, const Vector3& point);

}  // namespace gametest
