// Anomaly events: the teacher swapped for a drawn anomaly, the glitch of one kept in view, the
// countdown of one ignored, looking away and looking down mid-sequence, the looping "Glitch"
// stopped whichever way its anomaly goes, and game time stopped.
#include "ThreatScene.h"

#include "engine/render/MeshRenderer.h"
#include "game/GlitchFlicker.h"

#include <glm/geometric.hpp>

namespace gametest {
namespace {

using game::PlayerMode;
using game::TeacherController;

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector3(a.x - b.x, 0, a.z - b.z)); }

class AnomalyEventsTest : public ThreatTest {
 protected:
  // The teacher's own events out of the way; the anomalies with their default timings.
  void LoadQuiet(const std::function<void(Threat&)>& more = {}) {
    ThreatOptions o;
    o.tweak = [more](Threat& t) {
      t.control->minTriggerSc = t.control->maxTriggerSc = 100;
      if (more) more(t);
    };
    Load(o);
  }
  // Shows an anomaly as the teacher's event does; its index.
  int Spawn() {
    threat.anomaly->AnomalySpawn();
    return Shown();
  }
  game::AnomalyTrigger& Trigger(int i) { return *threat.triggers.at(static_cast<size_t>(i)); }
  GameObject& Object(int i) { return *threat.anomalies.at(static_cast<size_t>(i)); }
  Vector3 Home(int i) const { return i == 0 ? Vector3(-4, 1.2f, 3) : Vector3(4, 1.2f, 3); }
};

TEST_F(AnomalyEventsTest, ASpawnShowsOneAnomalyInTheTeachersPlace) {
  LoadQuiet([](Threat& t) {
    t.control->minTriggerKey = 30;
    t.control->maxTriggerKey = 31;
  });
  Step(10);
  TeacherController::inputCount = 7;
  const int key = TriggerKey();
  const int shown = Spawn();
  ASSERT_GE(shown, 0);
  int active = 0;
  for (GameObject* o : threat.anomalies) active += o->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 1);
  EXPECT_FALSE(threat.teacher->activeSelf());
  EXPECT_EQ(TeacherController::inputCount, 0);
  EXPECT_EQ(TriggerKey(), key);
  EXPECT_TRUE(SoundPlaying("Anomaly"));
  EXPECT_FALSE(SoundPlaying("Glitch"));
  // Both candidates come up over a few events.
  std::vector<bool> seen(threat.anomalies.size(), false);
  for (int i = 0; i < 20; ++i) {
    for (GameObject* o : threat.anomalies) o->SetActive(false);
    seen.at(static_cast<size_t>(Spawn())) = true;
  }
  EXPECT_EQ(seen, std::vector<bool>(threat.anomalies.size(), true));
}

TEST_F(AnomalyEventsTest, KeptInViewItGlitchesThenGivesTheTeacherBack) {
  LoadQuiet();
  const int i = Spawn();
  ASSERT_GE(i, 0);
  LookAt(i);
  Step();
  // Noticed: the countdown still runs for the first delay of 1 s.
  const float noticedAt = Countdown(i);
  ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 55);
  EXPECT_TRUE(SoundPlaying("Glitch"));
  const float held = Countdown(i);
  EXPECT_NEAR(held, noticedAt - 1.0f, 0.05f);

  bool moved = false;
  int glitchFrames = 0;
  while (Trigger(i).glitching() && glitchFrames < 100) {
    const Vector3 offset = Object(i).transform().position() - Home(i);
    ASSERT_LE(std::abs(offset.x), 0.1f);
    ASSERT_LE(std::abs(offset.y), 0.1f);
    ASSERT_LE(std::abs(offset.z), 0.1f);
    moved = moved || glm::length(offset) > 0.01f;
    ASSERT_EQ(Countdown(i), held) << "held while glitching";
    ASSERT_TRUE(SoundPlaying("Glitch"));
    ASSERT_FALSE(threat.teacher->activeSelf());
    Step();
    ++glitchFrames;
  }
  EXPECT_TRUE(moved) << "it jitters";
  EXPECT_NEAR(glitchFrames, 60, 1) << "for the second delay";
  EXPECT_FALSE(Object(i).activeSelf());
  EXPECT_FALSE(SoundPlaying("Glitch"));
  EXPECT_EQ(Countdown(i), 3.0f) << "refilled";
  EXPECT_FALSE(PlayerMode::isGameOver);
  ASSERT_TRUE(threat.teacher->activeSelf());
  EXPECT_LT(Flat(threat.teacher->transform().position(), kSpawn), 0.2f);
  EXPECT_EQ(
      Flat(threat.agent->destination(), threat.targets.at(static_cast<size_t>(threat.control->currentTargetIndex))->position()),
      0.0f);
  Step(40);
  EXPECT_GT(Flat(threat.teacher->transform().position(), kSpawn), 0.5f) << "walks off";
  EXPECT_FALSE(PlayerMode::isGameOver);
}

TEST_F(AnomalyEventsTest, IgnoredItLosesTheExamWhenItsCountdownRunsOut) {
  LoadQuiet([](Threat& t) {
    for (game::AnomalyTrigger* a : t.triggers) a->gameOverTimer = 2;
  });
  const int i = Spawn();
  ASSERT_GE(i, 0);
  // 2 s at 1/60 s a frame, give or take the frame the count crosses 0 in.
  Step(118);
  EXPECT_FALSE(PlayerMode::isGameOver);
  EXPECT_TRUE(Object(i).activeSelf());
  Step(3);
  EXPECT_TRUE(PlayerMode::isGameOver);
  EXPECT_FALSE(Object(i).activeSelf());
  EXPECT_EQ(Countdown(i), 2.0f) << "refilled for a later show";
  EXPECT_FALSE(threat.teacher->activeSelf());
}

TEST_F(AnomalyEventsTest, LookingAwayMidGlitchRestoresItWhileTheCountdownRunsOn) {
  LoadQuiet([](Threat& t) {
    for (game::AnomalyTrigger* a : t.triggers) a->gameOverTimer = 5;
  });
  const int i = Spawn();
  LookAt(i);
  ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
  Step(10);
  ASSERT_TRUE(SoundPlaying("Glitch"));
  const float held = Countdown(i);
  LookAway();
  ASSERT_GE(StepUntil([&] { return !Trigger(i).glitching(); }, 3), 1) << "the view's exit";
  EXPECT_EQ(Object(i).transform().position(), Home(i));
  EXPECT_FALSE(SoundPlaying("Glitch"));
  EXPECT_TRUE(Object(i).activeSelf());
  Step(30);
  EXPECT_EQ(Object(i).transform().position(), Home(i));
  EXPECT_NEAR(Countdown(i), held - 31.0f / 60.0f, 0.04f) << "not reset, not paused";

  // Looking back starts over with the first delay.
  LookAt(i);
  Step(50);
  EXPECT_FALSE(Trigger(i).glitching());
  EXPECT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 20), 1);
  EXPECT_FALSE(PlayerMode::isGameOver);
}

TEST_F(AnomalyEventsTest, LookingDownOrAtTheSheetNeitherStartsNorCancelsTheSequence) {
  struct Case {
    const char* name;
    bool* flag;
  };
  for (const Case& c : {Case{"phone", &PlayerMode::isFacingDown}, Case{"sheet", &PlayerMode::isFacingSheet}}) {
    SCOPED_TRACE(c.name);
    LoadQuiet([](Threat& t) {
      // Looking down must not bring the teacher's own events into this.
      t.control->minTriggerKey = 1000;
      t.control->maxTriggerKey = 1001;
    });
    const int i = Spawn();
    // In the volume, but looking elsewhere: not noticed.
    *c.flag = true;
    LookAt(i);
    Step(90);
    EXPECT_FALSE(Trigger(i).glitching());
    EXPECT_FALSE(Field<bool>(Trigger(i), "glitchCoroutine"));
    // Noticed, then the look drops: the sequence runs on to its end.
    *c.flag = false;
    Step(5);
    ASSERT_TRUE(Field<bool>(Trigger(i), "glitchCoroutine"));
    *c.flag = true;
    EXPECT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
    EXPECT_GE(StepUntil([&] { return !Object(i).activeSelf(); }, 70), 1);
    EXPECT_TRUE(threat.teacher->activeSelf());
    EXPECT_FALSE(PlayerMode::isGameOver);
    *c.flag = false;
  }
}

// "Glitch" loops on the manager that outlives the scene: an anomaly that goes away mid-glitch
// stops it, however it goes.
TEST_F(AnomalyEventsTest, AnAnomalyGoneMidGlitchStopsTheGlitchSound) {
  enum class End { LeaveScene, Destroy, HideParent };
  struct Case {
    const char* name;
    End end;
  };
  engine.RegisterScene("0_Menu", [](engine::Scene&) { GameObject::Create("MainMenu"); });
  const Case cases[] = {
      {"the scene is left", End::LeaveScene},
      {"the anomaly is destroyed", End::Destroy},
      {"the anomalies are hidden", End::HideParent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadQuiet();
    const int i = Spawn();
    LookAt(i);
    ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
    ASSERT_TRUE(SoundPlaying("Glitch"));
    switch (c.end) {
      case End::LeaveScene: engine.RequestSceneLoad("0_Menu"); break;
      case End::Destroy: GameObject::Destroy(&Object(i)); break;
      case End::HideParent: threat.anomalyRoot->SetActive(false); break;
    }
    Step(2);
    EXPECT_FALSE(SoundPlaying("Glitch"));
    ASSERT_NE(game::SoundManager::instance, nullptr) << "the manager lives on";
  }
}

TEST_F(AnomalyEventsTest, StoppedGameTimeHoldsTheCountdownAndTheSequence) {
  LoadQuiet();
  const int i = Spawn();
  Step(30);
  engine::Time::SetTimeScale(0);
  const float countdown = Countdown(i);
  LookAt(i);
  Step(300);
  EXPECT_EQ(Countdown(i), countdown);
  EXPECT_FALSE(PlayerMode::isGameOver);
  EXPECT_FALSE(Field<bool>(Trigger(i), "glitchCoroutine")) << "no physics step notices it";
  engine::Time::SetTimeScale(1);
  ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
  engine::Time::SetTimeScale(0);
  Step(300);
  EXPECT_TRUE(Trigger(i).glitching()) << "the glitch does not end";
  EXPECT_TRUE(Object(i).activeSelf());
  EXPECT_FALSE(threat.teacher->activeSelf());
}

TEST_F(AnomalyEventsTest, ShownAgainItJittersAroundItsFirstPlaceWithItsFirstCountdown) {
  LoadQuiet();
  const int i = Spawn();
  LookAt(i);
  ASSERT_GE(StepUntil([&] { return !Object(i).activeSelf(); }, 200), 1);
  LookAway();
  Step(5);
  // Shown again until the same one comes up.
  for (int tries = 0; tries < 20 && Shown() != i; ++tries) {
    for (GameObject* o : threat.anomalies) o->SetActive(false);
    threat.anomaly->AnomalySpawn();
  }
  ASSERT_EQ(Shown(), i);
  EXPECT_EQ(Countdown(i), 3.0f);
  LookAt(i);
  ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
  Step(5);
  const Vector3 offset = Object(i).transform().position() - Home(i);
  EXPECT_LE(std::max({std::abs(offset.x), std::abs(offset.y), std::abs(offset.z)}), 0.1f);
}

// The flicker on top of the jitter: drop-outs and false colours only while glitching, the look
// as authored afterwards, and the shared generator's draws untouched.
TEST_F(AnomalyEventsTest, TheFlickerShowsOnlyWhileGlitchingAndLeavesTheSharedDrawsAlone) {
  const engine::Color authored{0.1f, 0.2f, 0.3f, 1};
  std::vector<std::vector<Vector3>> jitter;
  for (bool flicker : {false, true}) {
    SCOPED_TRACE(flicker ? "with the flicker" : "without");
    LoadQuiet([&](Threat& t) {
      for (GameObject* o : t.anomalies) {
        GameObject* body = GameObject::Create("Body", &o->transform());
        body->AddComponent<engine::MeshRenderer>().emissive = authored;
        if (flicker) o->AddComponent<game::GlitchFlicker>();
      }
    });
    engine::Random::InitState(777);
    const int i = Spawn();
    ASSERT_GE(i, 0);
    engine::MeshRenderer& body = *Object(i).FindChild<engine::MeshRenderer>("Body");
    LookAt(i);
    ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
    EXPECT_TRUE(body.enabled());
    EXPECT_EQ(body.emissive, authored);
    int dropped = 0, flashed = 0;
    jitter.emplace_back();
    for (int f = 0; f < 40; ++f) {
      Step();
      jitter.back().push_back(Object(i).transform().position());
      dropped += body.enabled() ? 0 : 1;
      flashed += body.emissive == authored ? 0 : 1;
    }
    EXPECT_EQ(dropped > 0, flicker);
    EXPECT_EQ(flashed > 0, flicker);
    // Looking away ends the glitch: the body as authored again.
    LookAway();
    ASSERT_GE(StepUntil([&] { return !Trigger(i).glitching(); }, 3), 1);
    Step();
    EXPECT_TRUE(body.enabled());
    EXPECT_EQ(body.emissive, authored);
    // Hidden mid-glitch, it comes back as authored too.
    LookAt(i);
    ASSERT_GE(StepUntil([&] { return Trigger(i).glitching(); }, 70), 1);
    Step(3);
    Object(i).SetActive(false);
    EXPECT_TRUE(body.enabled());
    EXPECT_EQ(body.emissive, authored);
  }
  EXPECT_EQ(jitter[0], jitter[1]) << "the flicker draws from a generator of its own";
}

}  // namespace
}  // namespace gametest
