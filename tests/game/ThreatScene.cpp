// The threat scene of the game tests, built in code, and the event counting of its fixture.
#include "ThreatScene.h"

#include "engine/core/Random.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gametest {

namespace {

// Positions are set after the parent is given, so the coordinates listed below are where a point
// ends up in the room.
GameObject* At(const char* name, Vector3 position, Transform* parent = nullptr) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetPosition(position);
  return o;
}

engine::BoxCollider& Box(GameObject* o, Vector3 center, Vector3 size, bool trigger) {
  auto& box = o->AddComponent<engine::BoxCollider>();
  box.center = center;
  box.size = size;
  box.isTrigger = trigger;
  return box;
}

game::Sound Entry(const char* name, const char* clip, bool loop) {
  game::Sound s;
  s.name = name;
  s.audioClip = clip;
  s.loop = loop;
  return s;
}

// A 20 x 16 floor with its top at y = 0 and two desks the teacher walks round.
void BuildRoom() {
  // The centre lies half of the 0.1 thickness below zero, which puts the walking surface at y = 0.
  // The desks likewise stand at 0.375, half their height of 0.75.
  GameObject* floor = At("Floor", {0, -0.05f, 0});
  floor->transform().localScale = {20, 0.1f, 16};
  floor->AddComponent<engine::NavMeshSource>();
  for (float x : {-3.0f, 3.0f}) {
    GameObject* desk = At(x < 0 ? "Desk Left" : "Desk Right", {x, 0.375f, 0});
    desk->transform().localScale = {1.2f, 0.75f, 0.6f};
    desk->AddComponent<engine::NavMeshSource>().area = "NotWalkable";
  }
}

std::vector<Transform*> Points(GameObject* group, std::initializer_list<std::pair<const char*, Vector3>> points) {
  std::vector<Transform*> list;
  for (const auto& [name, at] : points) list.push_back(&At(name, at, &group->transform())->transform());
  return list;
}

void BuildTeacher(const ThreatOptions& options, Threat& t) {
  t.teacher = At(options.teacherName.c_str(), options.teacherAt);
  t.teacher->tag = "Teacher";
  t.teacher->transform().SetEulerAngles({0, 180, 0});
  // This early return leaves control, agent and the anomaly lists of `t` empty. events() then
  // stays at 0 for anomalies, but TriggerKey(), Waiting() and the other controller helpers would
  // dereference null.
  if (!options.patrol) {
    Box(t.teacher, {0, 0.9f, 0}, {0.5f, 1.8f, 0.4f}, false);
    return;
  }
  if (options.agent) {
    t.agent = &t.teacher->AddComponent<engine::NavMeshAgent>();
    t.agent->speed = 3;
    t.agent->acceleration = 12;
    t.agent->angularSpeed = 360;
    t.agent->stoppingDistance = 0.2f;
  }
  if (options.animator) t.animator = &t.teacher->AddComponent<engine::Animator>();
  if (options.footsteps) {
    t.steps = &t.teacher->AddComponent<engine::AudioSource>();
    t.steps->clip = "gt.steps";
    t.steps->loop = true;
  }
  Box(t.teacher, {0, 0.9f, 0}, {0.5f, 1.8f, 0.4f}, false);

  GameObject* points = GameObject::Create("Points");
  t.targets = Points(GameObject::Create("Patrol", &points->transform()),
                     {{"West", {-6, 0, 5}}, {"East", {6, 0, 5}}, {"Front", {0, 0, 6.5f}}});
  t.faceTargets = Points(GameObject::Create("Face", &points->transform()), {{"Board", {0, 1.5f, 8}}, {"Window", {-9, 1.5f, 2}}});
  t.towardPos = Points(GameObject::Create("Toward", &points->transform()), {{"Left", {-6, 0, -6}}, {"Right", {6, 0, -6}}});
  t.nearPlayerPos = Points(GameObject::Create("Near", &points->transform()), {{"Left", kNearLeft}, {"Right", kNearRight}});
  t.spawn = &At("Spawn", kSpawn, &points->transform())->transform();

  auto& c = t.teacher->AddComponent<game::TeacherController>();
  t.control = &c;
  // The controller gets its own lists of the same points. A tweak that cuts c.nearPlayerPos
  // therefore leaves t.nearPlayerPos whole for a test to compare with, and a tweak that changes
  // only `t` does not reach the controller.
  c.targets.assign(t.targets.begin(), t.targets.end());
  c.faceTargets.assign(t.faceTargets.begin(), t.faceTargets.end());
  c.towardPos.assign(t.towardPos.begin(), t.towardPos.end());
  c.nearPlayerPos.assign(t.nearPlayerPos.begin(), t.nearPlayerPos.end());
  // The upper bound is left out of the draw, as a threshold of 5 from the bounds 5 and 6 in the
  // patrol tests shows, so the key threshold here is 30 to 44.
  c.minTriggerKey = 30;
  c.maxTriggerKey = 45;
  c.minTriggerSc = 8;
  c.maxTriggerSc = 14;

  if (!options.anomalyObject) return;
  // Nothing here hands this object to the controller. Keep the name: the data test expects the
  // teacher to report its "anomaly" field when the object is left out.
  t.anomalyRoot = GameObject::Create("Anomaly");
  t.anomaly = &t.anomalyRoot->AddComponent<game::Anomaly>();
  t.anomaly->teacher = t.teacher;
  t.anomaly->teacherSpawnPos = t.spawn;
  for (const auto& [name, at] : {std::pair{"Figure", Vector3(-4, 1.2f, 3)}, std::pair{"Face", Vector3(4, 1.2f, 3)}}) {
    GameObject* o = At(name, at, &t.anomalyRoot->transform());
    Box(o, Vector3(0.0f), Vector3(1.0f), true);
    // Triggers and anomalies grow in the same pass, so one index means the same object in
    // Countdown(), Shown() and LookAt().
    t.triggers.push_back(&o->AddComponent<game::AnomalyTrigger>());
    o->AddComponent<EnableCounter>();
    // Hidden before anything wakes, so the counter still reads 0 when the first frame runs and the
    // first show makes it 1. An anomaly left active would add a show that no event caused.
    o->SetActive(false);
    t.anomalies.push_back(o);
  }
  t.anomaly->anomalyObj.assign(t.anomalies.begin(), t.anomalies.end());
}

void BuildThreatScene(const ThreatOptions& options, Threat& t) {
  // A test may load several scenes in a row. Without the reset the pointers of the previous scene
  // would stay, and the lists filled with push_back would grow from two anomalies to four.
  t = Threat{};
  BuildRoom();
  BuildTeacher(options, t);

  t.view = At("Player View", kViewAtRest);
  t.view->tag = "Views";
  Box(t.view, Vector3(0.0f), Vector3(0.2f), true);

  GameObject* post = GameObject::Create("PostVolume");
  t.volume = &post->AddComponent<engine::Volume>();
  t.zone = At("NearTeacher", kZone);
  // The box spans x from -2 to 2 and z from -6.25 to -4.75, so both near points (x = -1.5 and 1.5,
  // z = -5.5) lie inside it, while the resting view at z = -7.5 lies outside.
  Box(t.zone, {0, 1, 0}, {4, 2, 1.5f}, true);
  t.meter = &t.zone->AddComponent<game::FoundOutTrigger>();
  t.meter->volume = t.volume;

  GameObject* manager = GameObject::Create("SoundManager");
  t.sounds = &manager->AddComponent<game::SoundManager>();
  // The approach sound must not loop: Step() would take the wrap of its play position for a new
  // approach.
  t.sounds->sounds = {Entry("TowardsPlayer", "gt.towards", false), Entry("Anomaly", "gt.anomaly", false),
                      Entry("Glitch", "gt.glitch", true)};
  // Runs last, so that a case's values replace the defaults set above and every pointer it may use
  // is already filled. Calling an empty std::function would throw, hence the check.
  if (options.tweak) options.tweak(t);
}

}  // namespace

ThreatTest::ThreatTest() {
  auto& clips = engine::AudioClipLibrary::Get();
  clips.Add(SilentClip("gt.steps", 1.0));
  clips.Add(SilentClip("gt.towards", 3.0));
  clips.Add(SilentClip("gt.anomaly", 2.0));
  clips.Add(SilentClip("gt.glitch", 2.0));
}

// The time scale is global. A test that stops time and then leaves early on a failed assertion
// would otherwise hand a stopped clock to the next one.
ThreatTest::~ThreatTest() { engine::Time::SetTimeScale(1); }

void ThreatTest::Load(const ThreatOptions& options) {
  // A case of a table starts afresh: the surviving manager falls silent, the counts restart.
  if (game::SoundManager* manager = game::SoundManager::instance)
    for (const game::Sound& s : manager->sounds) manager->Stop(s.name);
  // Because the flags are cleared, an approach sound still playing from the last case would count
  // as a new approach in the first Step(), which is why the sounds are stopped first.
  approaches_ = 0;
  towardsWasPlaying_ = false;
  towardsLastTime_ = 0;
  // The options are captured by value, since the caller's may be a temporary and the registered
  // builder can outlive this call.
  engine.RegisterScene("Level_1", [this, options](engine::Scene&) { BuildThreatScene(options, threat); });
  // A failed ASSERT returns from Load() only, and the calling test goes on.
  ASSERT_TRUE(engine.LoadSceneNow("Level_1")) << engine.lastLoadError();
  Step();
}

void ThreatTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine.Frame();
    // A restart shows as a play position that went back; a start as a source that began playing.
    engine::AudioSource* towards = SoundSource("TowardsPlayer");
    const bool playing = towards && towards->isPlaying();
    const float time = playing ? towards->time() : 0.0f;
    // If the sound stood at 1.2 s in the last frame and reads 0.02 s now, that is one more
    // approach. Two restarts between the same two frames count once, and an approach called
    // directly by a test counts at the next Step().
    if (playing && (!towardsWasPlaying_ || time < towardsLastTime_)) ++approaches_;
    towardsWasPlaying_ = playing;
    towardsLastTime_ = time;
  }
}

// At least one frame runs even if the condition already holds, so success is 1 or more and callers
// check for that.
int ThreatTest::StepUntil(const std::function<bool()>& done, int limit) {
  for (int n = 1; n <= limit; ++n) {
    Step();
    if (done()) return n;
  }
  return -1;
}

int ThreatTest::anomalyShows() const {
  int shows = 0;
  for (GameObject* o : threat.anomalies) shows += o->GetComponent<EnableCounter>()->enables;
  return shows;
}

// Gives the lowest index if both are active.
int ThreatTest::Shown() const {
  for (size_t i = 0; i < threat.anomalies.size(); ++i)
    if (threat.anomalies[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}

void ThreatTest::LookAt(int anomaly) {
  // An index of -1 from Shown() becomes a huge size_t, and at() throws instead of reading outside
  // the list.
  threat.view->transform().SetPosition(threat.anomalies.at(static_cast<size_t>(anomaly))->transform().position());
}

void ThreatTest::LookAway() { threat.view->transform().SetPosition(kViewAtRest); }

engine::AudioSource* ThreatTest::SoundSource(const std::string& name) const {
  game::SoundManager* manager = game::SoundManager::instance;
  if (!manager) return nullptr;
  // The source is null until the manager has made one, so callers must allow for null even when
  // the name is listed.
  for (const game::Sound& s : manager->sounds)
    if (s.name == name) return s.source;
  return nullptr;
}

bool ThreatTest::SoundPlaying(const std::string& name) const {
  engine::AudioSource* source = SoundSource(name);
  return source && source->isPlaying();
}

void ThreatTest::SeedNextEventDraw(bool approach) {
  for (uint32_t seed = 1;; ++seed) {
    engine::Random::InitState(seed);
    if ((engine::Random::Range(0, 100) < 2) == approach) {
      // Testing the seed used up its first draw. Seeding again rewinds the generator, so the game
      // gets the very number just tested. Approaches are 2 in 100, so finding one may take many
      // seeds.
      engine::Random::InitState(seed);
      return;
    }
  }
}

float FacingError(const Transform& teacher, const Vector3& point) {
  Vector3 to = point - teacher.position();
  Vector3 forward = teacher.forward();
  // Height is dropped so that a face target at y = 1.5 adds no angle. The point must not lie
  // straight above or below the teacher, since a zero vector cannot be normalized.
  to.y = forward.y = 0;
  const float cosine = glm::dot(glm::normalize(to), glm::normalize(forward));
  // Rounding can push the cosine just past 1, where acos gives NaN. The angle has no sign and runs
  // from 0 to 180.
  return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

}  // namespace gametest
