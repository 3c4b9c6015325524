// The caught meter on "NearTeacher": found out by the teacher in the zone unless at the sheet,
// the warning easing in within 4.5 units, the countdown that runs only while it eases, the F2
// freeze, the revive's reset, the teacher's leaving clearing the finding, and stopped time.
#include "ThreatScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gametest {
namespace {

using game::PlayerMode;

class CaughtMeterTest : public ThreatTest {
 protected:
  // The zone and its warning with a bare teacher collider placed by hand.
  void LoadMeter(float foundOutTime = 1, Vector3 teacherAt = kTeacherStart) {
    ThreatOptions o;
    o.patrol = false;
    o.teacherAt = teacherAt;
    o.tweak = [foundOutTime](Threat& t) {
      t.meter->foundOutTime = foundOutTime;
      t.volume->vignetteIntensity = 0.2f;
      t.volume->chromaticAberrationIntensity = 0.3f;
    };
    Load(o);
  }
  void PlaceTeacher(Vector3 at) { threat.teacher->transform().SetPosition(at); }
  // At `distance` from the zone, straight north of it: beyond 0.75 the teacher is out of it.
  void TeacherAtDistance(float distance) { PlaceTeacher({kZone.x, 0, kZone.z + distance}); }
  float Vignette() const { return threat.volume->vignetteIntensity; }
  float Chromatic() const { return threat.volume->chromaticAberrationIntensity; }
  int FramesUntilCaught(int limit) {
    return StepUntil([] { return PlayerMode::isGameOver; }, limit);
  }
  // The teacher in the zone until it has found the player out.
  void FindOut() {
    PlaceTeacher(kNearLeft);
    ASSERT_GE(StepUntil([&] { return FoundOut(); }, 3), 1);
  }
};

TEST_F(CaughtMeterTest, TheStartClearsTheEffects) {
  LoadMeter();
  EXPECT_EQ(Vignette(), 0.0f);
  EXPECT_EQ(Chromatic(), 0.0f);
  EXPECT_FALSE(FoundOut());
}

TEST_F(CaughtMeterTest, FoundOutAwayFromTheSheetTheCountdownCatchesThePlayer) {
  struct Case {
    const char* name;
    bool down, sheet;
    Vector3 start;
    int frames;  // until caught; 0: never
  };
  const Case cases[] = {
      // The far start refills the countdown to twice the configured second.
      {"on the phone", true, false, kTeacherStart, 120},
      {"in free look", false, false, kTeacherStart, 120},
      {"at the sheet", false, true, kTeacherStart, 0},
      // Never refilled yet: the configured second, 5 frames of it spent before the move.
      {"near from the start", true, false, kNearRight, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerMode::isFacingDown = c.down;
    PlayerMode::isFacingSheet = c.sheet;
    PlayerMode::isGameOver = false;
    LoadMeter(1, c.start);
    Step(5);
    PlaceTeacher(kNearLeft);
    const int frames = FramesUntilCaught(400);
    EXPECT_EQ(FoundOut(), !c.sheet);
    if (c.frames == 0) {
      EXPECT_EQ(frames, -1);
    } else {
      EXPECT_GE(frames, c.frames - 1);
      EXPECT_LE(frames, c.frames + 2);
      Step();
      EXPECT_TRUE(PlayerMode::isGameOver) << "and stays caught";
    }
  }
}

TEST_F(CaughtMeterTest, ExactlyFourAndAHalfCountsAsNear) {
  struct Case {
    float distance;
    bool near;
  };
  for (const Case& c : {Case{4.5f, true}, Case{std::nextafter(4.5f, 5.0f), false}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.distance);
    LoadMeter(10);
    FindOut();
    Step(20);
    const float countdown = FoundOutTime();
    const float vignette = Vignette();
    TeacherAtDistance(c.distance);
    ASSERT_EQ(threat.meter->CheckDis(), c.distance);
    Step(30);
    if (c.near) {
      // Out of the zone but near: still found out, still counting while the warning eases in.
      EXPECT_TRUE(FoundOut());
      EXPECT_GT(Vignette(), vignette);
      EXPECT_NEAR(FoundOutTime(), countdown - 0.5f, 1e-3f);
    } else {
      EXPECT_FALSE(FoundOut());
      EXPECT_LT(Vignette(), vignette);
      EXPECT_EQ(FoundOutTime(), 20.0f) << "refilled";
    }
  }
}

TEST_F(CaughtMeterTest, TheWarningEasesInAndTheCountdownRunsOnlyWhileItEases) {
  LoadMeter(10);
  Step(5);
  ASSERT_EQ(FoundOutTime(), 20.0f) << "the far teacher refills it to twice the configured time";
  // Each effect eases from its own value.
  threat.volume->chromaticAberrationIntensity = 0.3f;
  PlaceTeacher(kNearLeft);
  double vignette = 0, chromatic = 0.3;
  int easing = 0;
  float countdown = FoundOutTime();
  for (;;) {
    Step();
    ++easing;
    ASSERT_LT(easing, 300) << "never settled";
    const double t = std::clamp(engine::Time::deltaTime * 1.5, 0.0, 1.0);
    if (std::abs(vignette - 0.6) < 0.01) break;
    vignette += (0.6 - vignette) * t;
    chromatic += (0.6 - chromatic) * t;
    ASSERT_NEAR(Vignette(), vignette, 1e-5) << "frame " << easing;
    ASSERT_NEAR(Chromatic(), chromatic, 1e-5) << "frame " << easing;
    if (FoundOut()) {
      EXPECT_LT(FoundOutTime(), countdown);
      countdown = FoundOutTime();
    }
  }
  // The gap fell below 0.01 after about 2.7 s; that frame lands both effects on the target.
  EXPECT_NEAR(easing, 163, 3);
  EXPECT_EQ(Vignette(), 0.6f);
  EXPECT_EQ(Chromatic(), 0.6f);
  EXPECT_NEAR(FoundOutTime(), 20.0f - (easing - 1) / 60.0f, 0.05f);
  EXPECT_EQ(FoundOutTime(), countdown) << "not on the settling frame";
  Step(120);
  EXPECT_EQ(FoundOutTime(), countdown) << "settled, the countdown stands though the player is found out";
  EXPECT_TRUE(FoundOut());

  // The teacher gone: the warning eases out and the countdown is full again.
  PlaceTeacher(kTeacherStart);
  Step();
  EXPECT_EQ(FoundOutTime(), 20.0f);
  EXPECT_LT(Vignette(), 0.6f);
  ASSERT_GE(StepUntil([&] { return Vignette() == 0.0f; }, 300), 1);
  EXPECT_EQ(Chromatic(), 0.0f);
}

TEST_F(CaughtMeterTest, F2FreezesTheMeterForTheRestOfTheLevel) {
  LoadMeter(1);
  Step(5);
  FindOut();
  Step(30);
  Tap(KeyCode::F2);
  EXPECT_TRUE(threat.meter->openGM);
  const float vignette = Vignette(), chromatic = Chromatic(), countdown = FoundOutTime();
  Step(300);
  EXPECT_EQ(Vignette(), vignette);
  EXPECT_EQ(Chromatic(), chromatic);
  EXPECT_EQ(FoundOutTime(), countdown);
  EXPECT_FALSE(PlayerMode::isGameOver);

  // A revive still clears the effects and refills the countdown; the freeze stays.
  threat.meter->ResetProcess();
  EXPECT_EQ(Vignette(), 0.0f);
  EXPECT_EQ(Chromatic(), 0.0f);
  EXPECT_EQ(FoundOutTime(), 2.0f);
  EXPECT_TRUE(threat.meter->openGM);
  Step(120);
  EXPECT_EQ(Vignette(), 0.0f);
  EXPECT_FALSE(PlayerMode::isGameOver);
}

TEST_F(CaughtMeterTest, TheReviveResetsTheMeterAndTheTeacherMustFindThePlayerAgain) {
  LoadMeter(1);
  Step(5);
  FindOut();
  Step(60);
  ASSERT_GT(Vignette(), 0.1f);
  ASSERT_LT(FoundOutTime(), 1.5f);
  threat.meter->ResetProcess();
  EXPECT_EQ(Vignette(), 0.0f);
  EXPECT_EQ(Chromatic(), 0.0f);
  EXPECT_EQ(FoundOutTime(), 2.0f);
  EXPECT_FALSE(FoundOut());
  EXPECT_FALSE(threat.meter->openGM);

  // Near but out of the zone: the warning comes back, the countdown does not run.
  TeacherAtDistance(3);
  Step(60);
  EXPECT_GT(Vignette(), 0.1f);
  EXPECT_EQ(FoundOutTime(), 2.0f);
  // In the zone again it counts.
  FindOut();
  Step(10);
  EXPECT_LT(FoundOutTime(), 2.0f);
}

TEST_F(CaughtMeterTest, TheTeacherGoingFarClearsTheFinding) {
  LoadMeter(1);
  Step(5);
  FindOut();
  Step(10);
  PlaceTeacher(kTeacherStart);
  Step();
  EXPECT_FALSE(FoundOut());
  EXPECT_EQ(FoundOutTime(), 2.0f);
  // Back within reach but outside the zone: nobody has found the player out this time.
  TeacherAtDistance(3);
  Step(150);
  EXPECT_EQ(FoundOutTime(), 2.0f);
  EXPECT_FALSE(PlayerMode::isGameOver);
  EXPECT_GT(Vignette(), 0.3f) << "while the warning eased in";
}

TEST_F(CaughtMeterTest, StoppedGameTimeFreezesTheMeter) {
  LoadMeter(1);
  Step(5);
  FindOut();
  Step(20);
  engine::Time::SetTimeScale(0);
  const float vignette = Vignette(), chromatic = Chromatic(), countdown = FoundOutTime();
  Step(300);
  EXPECT_EQ(Vignette(), vignette);
  EXPECT_EQ(Chromatic(), chromatic);
  EXPECT_EQ(FoundOutTime(), countdown);
  EXPECT_FALSE(PlayerMode::isGameOver);
  engine::Time::SetTimeScale(1);
  EXPECT_GE(FramesUntilCaught(200), 1);
}

TEST_F(CaughtMeterTest, AfterTheExamEndsTheZoneNoLongerFindsThePlayerOut) {
  for (bool* flag : {&PlayerMode::isGameOver, &PlayerMode::winCondition}) {
    LoadMeter(1);
    Step(5);
    *flag = true;
    PlaceTeacher(kNearLeft);
    Step(30);
    EXPECT_FALSE(FoundOut());
    EXPECT_GT(Vignette(), 0.0f) << "the step goes on";
    *flag = false;
  }
}

TEST_F(CaughtMeterTest, WithoutATeacherNamedSoItCountsAsFar) {
  ThreatOptions o;
  o.patrol = false;
  o.teacherName = "Substitute";  // tagged "Teacher", so the zone still finds the player out
  o.teacherAt = kNearLeft;
  engine::LogCapture log;
  Load(o);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "teacher"));
  EXPECT_EQ(threat.meter->CheckDis(), std::numeric_limits<float>::infinity());
  Step(300);
  EXPECT_FALSE(PlayerMode::isGameOver);
  EXPECT_EQ(Vignette(), 0.0f);
  EXPECT_EQ(FoundOutTime(), 2.0f);
}

}  // namespace
}  // namespace gametest
