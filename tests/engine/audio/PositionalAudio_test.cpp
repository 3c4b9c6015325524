// Positional sources on the null device: level and pan from where a source stands relative to
// the listener, which listener is used, and what reaches the device frame by frame.
#include "AudioFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>
#include <numbers>

using namespace engine;
using audiotest::AudioTest;

namespace {

// Counts what is sent to the device, to check that still sources send nothing.
class CountingAudio : public NullAudio {
 public:
  void SetVolume(VoiceId voice, float volume) override {
    ++volumeCalls;
    NullAudio::SetVolume(voice, volume);
  }
  void SetPan(VoiceId voice, float pan) override {
    ++panCalls;
    NullAudio::SetPan(voice, pan);
  }
  int volumeCalls = 0;
  int panCalls = 0;
};

// Moves its object by `step` in every Update, as a walking agent would before the audio step.
class Walker : public Behaviour {
 public:
  Vector3 step{0.0f};
  void Update() override { transform().localPosition += step; }
};

class PositionalAudio : public AudioTest {
 protected:
  GameObject& MakeListener(const Vector3& at, float yawDegrees = 0.0f, const std::string& name = "Ears") {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->transform().SetEulerAngles(Vector3(0.0f, yawDegrees, 0.0f));
    o->AddComponent<AudioListener>();
    return *o;
  }
  AudioSource& MakePositional(const Vector3& at, float blend = 1.0f, const std::string& name = "Speaker") {
    AudioSource& s = MakeSource("OneSecond", name);
    s.transform().SetPosition(at);
    s.spatialBlend = blend;
    s.loop = true;
    return s;
  }
};

// The engine's convention, pinned: with no rotation the listener looks along +z and +x is its
// right; after turning 90 degrees about y it looks along +x and -z is its right.
TEST_F(PositionalAudio, TheListenerLooksAlongPlusZWithPlusXOnItsRight) {
  const Transform& t = MakeListener(Vector3(0.0f)).transform();
  EXPECT_NEAR(glm::distance(t.forward(), Vector3(0, 0, 1)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(t.right(), Vector3(1, 0, 0)), 0.0f, 1e-6f);
  const Quaternion turned = math::Euler(0.0f, 90.0f, 0.0f);
  EXPECT_NEAR(glm::distance(turned * Vector3(0, 0, 1), Vector3(1, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(turned * Vector3(1, 0, 0), Vector3(0, 0, -1)), 0.0f, 1e-6f);
}

struct PlacementCase {
  const char* name;
  Vector3 listener;
  float listenerYaw;
  Vector3 source;
  float blend;
  float minDistance;
  float maxDistance;
  float gain;  // the factor on the source's level
  float pan;
};

const PlacementCase kPlacements[] = {
    {"in front", {0, 0, 0}, 0, {0, 0, 4}, 1, 1, 20, 0.25f, 0.0f},
    {"far left", {0, 0, 0}, 0, {-10, 0, 0}, 1, 1, 20, 0.1f, -1.0f},
    {"far right", {0, 0, 0}, 0, {10, 0, 0}, 1, 1, 20, 0.1f, 1.0f},
    {"behind", {0, 0, 0}, 0, {0, 0, -4}, 1, 1, 20, 0.25f, 0.0f},
    {"above is centred", {0, 0, 0}, 0, {0, 4, 0}, 1, 1, 20, 0.25f, 0.0f},
    {"front right pans by the sine of the angle", {0, 0, 0}, 0, {3, 0, 4}, 1, 1, 20, 0.2f, 0.6f},
    {"behind left", {0, 0, 0}, 0, {-3, 0, -4}, 1, 1, 20, 0.2f, -0.6f},
    {"at the listener", {2, 1, 3}, 0, {2, 1, 3}, 1, 1, 20, 1.0f, 0.0f},
    {"inside minDistance: full level, still to the side", {0, 0, 0}, 0, {0.5f, 0, 0}, 1, 1, 20, 1.0f, 1.0f},
    {"a larger minDistance", {0, 0, 0}, 0, {0, 0, 4}, 1, 2, 20, 0.5f, 0.0f},
    {"at maxDistance", {0, 0, 0}, 0, {0, 0, 20}, 1, 1, 20, 0.05f, 0.0f},
    {"beyond maxDistance it stops falling", {0, 0, 0}, 0, {0, 0, 60}, 1, 1, 20, 0.05f, 0.0f},
    {"beyond maxDistance to the left", {0, 0, 0}, 0, {-60, 0, 0}, 1, 1, 20, 0.05f, -1.0f},
    {"spatialBlend 0 is 2D", {0, 0, 0}, 0, {10, 0, 0}, 0, 1, 20, 1.0f, 0.0f},
    {"spatialBlend 0.5 is halfway", {0, 0, 0}, 0, {10, 0, 0}, 0.5f, 1, 20, 0.55f, 0.5f},
    {"spatialBlend above 1 counts as 1", {0, 0, 0}, 0, {10, 0, 0}, 3, 1, 20, 0.1f, 1.0f},
    {"a listener elsewhere, offsets are relative to it", {5, 0, 5}, 0, {1, 0, 5}, 1, 1, 20, 0.25f, -1.0f},
    {"a listener turned to +x hears -z on its right", {5, 1, 5}, 90, {5, 1, 0}, 1, 1, 20, 0.2f, 1.0f},
    {"a listener turned to -x hears -z on its left", {0, 0, 0}, -90, {0, 0, -2}, 1, 1, 20, 0.5f, -1.0f},
};

TEST_F(PositionalAudio, GainAndPanFollowWhereTheSourceStands) {
  GameObject& ears = MakeListener(Vector3(0.0f));
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    ears.transform().SetPosition(c.listener);
    ears.transform().SetEulerAngles(Vector3(0.0f, c.listenerYaw, 0.0f));
    AudioSource& s = MakePositional(c.source, c.blend, c.name);
    s.minDistance = c.minDistance;
    s.maxDistance = c.maxDistance;
    s.volume = 0.8f;
    // Right at Play, before any audio step, and again after one.
    s.Play();
    for (const char* when : {"at Play", "after a frame"}) {
      SCOPED_TRACE(when);
      const NullAudio::VoiceInfo* v = VoiceOf(s);
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(s.spatialGain(), c.gain, 1e-5f);
      EXPECT_NEAR(s.pan(), c.pan, 1e-5f);
      EXPECT_NEAR(v->volume, 0.8f * c.gain, 1e-5f);
      EXPECT_NEAR(v->pan, c.pan, 1e-5f);
      engine.Frame();
    }
    s.Stop();
  }
}

TEST_F(PositionalAudio, OneShotsSoundWhereTheirSourceIs) {
  MakeListener(Vector3(0.0f));
  AudioSource& s = MakePositional(Vector3(4, 0, 0));
  s.PlayOneShot("OneSecond", 0.5f);
  ASSERT_EQ(null->liveVoices(), 1);
  const VoiceId shot = 0;
  EXPECT_NEAR(null->Voice(shot)->volume, 0.5f * 0.25f, 1e-6f);
  EXPECT_NEAR(null->Voice(shot)->pan, 1.0f, 1e-6f);
  // The source walks round to the listener's left: the one-shot goes with it.
  s.transform().SetPosition(Vector3(-2, 0, 0));
  engine.Frame();
  EXPECT_NEAR(null->Voice(shot)->volume, 0.5f * 0.5f, 1e-6f);
  EXPECT_NEAR(null->Voice(shot)->pan, -1.0f, 1e-6f);
}

TEST_F(PositionalAudio, AnApproachingSourceGetsLouderFrameByFrame) {
  MakeListener(Vector3(0.0f));
  AudioSource& footsteps = MakePositional(Vector3(1, 0, 30));
  auto& walker = footsteps.gameObject().AddComponent<Walker>();
  walker.step = Vector3(0, 0, -0.5f);
  footsteps.Play();
  float last = VoiceOf(footsteps)->volume;
  EXPECT_NEAR(last, 1.0f / 20.0f, 1e-6f) << "beyond maxDistance";
  // From 30 m to 2 m in front of the listener: no louder while beyond maxDistance, then louder
  // every frame, and always what the frame's own position gives (no frame behind the walk).
  for (int frame = 1; frame <= 56; ++frame) {
    SCOPED_TRACE(frame);
    engine.Frame();
    const Vector3 at = footsteps.transform().position();
    const float distance = glm::length(at);
    const float level = VoiceOf(footsteps)->volume;
    EXPECT_NEAR(level, 1.0f / std::min(distance, 20.0f), 1e-5f);
    if (distance < 20.0f)
      EXPECT_GT(level, last);
    else
      EXPECT_EQ(level, last);
    EXPECT_GT(VoiceOf(footsteps)->pan, 0.0f) << "a little to the right all the way";
    last = level;
  }
}

TEST_F(PositionalAudio, StillSourcesSendNothingMovingOnesSendEachFrame) {
  auto device = std::make_unique<CountingAudio>();
  CountingAudio& counting = *device;
  audio().SetBackend(std::move(device));
  null = &counting;
  GameObject& ears = MakeListener(Vector3(0.0f));
  AudioSource& s = MakePositional(Vector3(3, 0, 4));
  s.Play();
  s.PlayOneShot("OneSecond");
  engine.RunFrames(5);
  const int volumes = counting.volumeCalls, pans = counting.panCalls;
  engine.RunFrames(5);
  EXPECT_EQ(counting.volumeCalls, volumes);
  EXPECT_EQ(counting.panCalls, pans);
  // Turning in place changes only the pan; both voices (the source and its one-shot) get it.
  ears.transform().SetEulerAngles(Vector3(0, 10, 0));
  engine.Frame();
  EXPECT_EQ(counting.volumeCalls, volumes);
  EXPECT_EQ(counting.panCalls, pans + 2);
}

TEST_F(PositionalAudio, TurningAroundSwapsLeftAndRight) {
  GameObject& ears = MakeListener(Vector3(1, 0, 1));
  AudioSource& left = MakePositional(Vector3(-2, 0, 1), 1.0f, "Left");
  AudioSource& right = MakePositional(Vector3(5, 0, 2), 1.0f, "Right");
  left.Play();
  right.Play();
  engine.Frame();
  const float leftPan = VoiceOf(left)->pan, rightPan = VoiceOf(right)->pan;
  const float leftLevel = VoiceOf(left)->volume, rightLevel = VoiceOf(right)->volume;
  EXPECT_LT(leftPan, -0.9f);
  EXPECT_GT(rightPan, 0.9f);
  ears.transform().SetEulerAngles(Vector3(0, 180, 0));
  engine.Frame();
  EXPECT_NEAR(VoiceOf(left)->pan, -leftPan, 1e-5f);
  EXPECT_NEAR(VoiceOf(right)->pan, -rightPan, 1e-5f);
  EXPECT_NEAR(VoiceOf(left)->volume, leftLevel, 1e-6f) << "distance is unchanged";
  EXPECT_NEAR(VoiceOf(right)->volume, rightLevel, 1e-6f);
}

TEST_F(PositionalAudio, TheListenerIsTheFirstEnabledOneElseTheMainCameraElseNone) {
  // A source 2 m right of the origin; the candidates stand where each gives another pan.
  AudioSource& s = MakePositional(Vector3(2, 0, 0));
  s.Play();
  auto expectHeardFrom = [&](const char* who, float gain, float pan) {
    SCOPED_TRACE(who);
    engine.Frame();
    EXPECT_NEAR(VoiceOf(s)->volume, gain, 1e-5f);
    EXPECT_NEAR(VoiceOf(s)->pan, pan, 1e-5f);
  };
  expectHeardFrom("nobody: 2D", 1.0f, 0.0f);

  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform().SetPosition(Vector3(2, 0, -4));  // the source is straight ahead, 4 m
  expectHeardFrom("the tagged camera", 0.25f, 0.0f);

  GameObject& first = MakeListener(Vector3(4, 0, 0), 0.0f, "First");     // source 2 m to its left
  GameObject& second = MakeListener(Vector3(-2, 0, 0), 0.0f, "Second");  // 4 m to its right
  expectHeardFrom("the first listener, not the camera", 0.5f, -1.0f);
  first.GetComponent<AudioListener>()->SetEnabled(false);
  expectHeardFrom("the first one disabled: the second", 0.25f, 1.0f);
  first.GetComponent<AudioListener>()->SetEnabled(true);
  expectHeardFrom("the first enabled again comes after the second", 0.25f, 1.0f);
  second.SetActive(false);
  expectHeardFrom("the second inactive: the first", 0.5f, -1.0f);
  GameObject::Destroy(&first);
  engine.Frame();  // it still answers until the end of the frame
  expectHeardFrom("the first destroyed: the camera", 0.25f, 0.0f);
  camera->SetActive(false);
  expectHeardFrom("an inactive camera does not count: 2D", 1.0f, 0.0f);
  EXPECT_EQ(audio().listener(), nullptr);
}

TEST_F(PositionalAudio, ADistanceRangeThatCannotWorkWarnsOnceAndStillPlays) {
  MakeListener(Vector3(0.0f));
  struct Case {
    const char* name;
    float minDistance, maxDistance;
    float gain;  // 4 m away
  };
  const Case cases[] = {
      {"zero minDistance", 0.0f, 20.0f, 0.01f / 4.0f},
      {"maxDistance below minDistance", 2.0f, 1.0f, 1.0f},
      {"not a number", std::nanf(""), std::nanf(""), 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& s = MakePositional(Vector3(0, 0, 4), 1.0f, c.name);
    s.minDistance = c.minDistance;
    s.maxDistance = c.maxDistance;
    LogCapture log;
    s.Play();
    engine.RunFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "minDistance"));
    EXPECT_NEAR(VoiceOf(s)->volume, c.gain, 1e-6f);
    s.Stop();
  }
}

TEST_F(PositionalAudio, PositionalSourcesKeepThePlayPauseRules) {
  MakeListener(Vector3(0.0f));
  AudioSource& s = MakePositional(Vector3(-4, 0, 0));
  s.Play();
  engine.RunFrames(30);
  s.Pause();
  s.transform().SetPosition(Vector3(2, 0, 0));
  engine.RunFrames(10);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-4);
  EXPECT_NEAR(VoiceOf(s)->pan, 1.0f, 1e-6f) << "a paused voice is still placed, for when it resumes";
  s.Play();  // resumes
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-4);
  EXPECT_NEAR(VoiceOf(s)->volume, 0.5f, 1e-6f);
  s.Play();  // restarts
  EXPECT_NEAR(s.time(), 0.0, 1e-6);
  EXPECT_NEAR(VoiceOf(s)->pan, 1.0f, 1e-6f);
}

// A scene file sets the fields and adds the listener; the console reads what was pushed.
TEST_F(PositionalAudio, SceneFilesSetTheFieldsAndTheConsoleReadsTheResult) {
  engine.RegisterScene("Corridor", [](Scene& into) {
    const Status built = SceneLoader::LoadSceneText(R"({"objects": [
      {"name": "Player", "transform": {"position": [0, 1, 0]}, "components": [{"type": "AudioListener"}]},
      {"name": "Teacher", "transform": {"position": [-8, 1, 0]}, "components": [
        {"type": "AudioSource", "clip": "OneSecond", "loop": true, "playOnAwake": true,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 16}]}
    ]})",
                                                    "Corridor.json", into);
    EXPECT_TRUE(built) << built.error();
  });
  ASSERT_TRUE(engine.LoadSceneNow("Corridor"));
  engine.Frame();
  AudioSource* s = GameObject::Find("Teacher")->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(testsupport::FieldOf(*s, "spatialGain"), Json(0.25f));
  EXPECT_EQ(testsupport::FieldOf(*s, "pan"), Json(-1.0f));
  ValueContext ctx;
  EXPECT_FALSE(SetField(*s, "pan", Json(0.0f), ctx)) << "read-only";
  EXPECT_FALSE(SetField(*s, "spatialGain", Json(1.0f), ctx)) << "read-only";
}

// The pan law: a centred voice is untouched, the hard ends silence the far side, and the far
// side fades steadily in between, the same on both sides.
TEST(PanLaw, CentreIsFullEndsSilenceTheFarSide) {
  struct Case {
    float pan, left, right;
  };
  const float half = static_cast<float>(std::numbers::sqrt2 * std::cos(3.0 * std::numbers::pi / 8.0));
  for (const Case c : {Case{0, 1, 1}, Case{-1, 1, 0}, Case{1, 0, 1}, Case{0.5f, half, 1}, Case{-0.5f, 1, half}, Case{-7, 1, 0},
                       Case{std::nanf(""), 1, 1}}) {
    SCOPED_TRACE(c.pan);
    const StereoLevels l = PanLevels(c.pan);
    EXPECT_NEAR(l.left, c.left, 1e-6f);
    EXPECT_NEAR(l.right, c.right, 1e-6f);
  }
  float lastFar = 1.0f;
  for (int i = 1; i <= 20; ++i) {
    const float p = static_cast<float>(i) / 20.0f;
    const StereoLevels r = PanLevels(p), l = PanLevels(-p);
    EXPECT_LT(r.left, lastFar) << p;
    EXPECT_FLOAT_EQ(r.left, l.right) << p;
    EXPECT_EQ(r.right, 1.0f) << p;
    lastFar = r.left;
  }
}

}  // namespace
