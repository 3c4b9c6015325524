// The teacher's patrol and pressure: arrival and the dwell turn, drawn speeds, the walk cycle
// and footsteps from the agent's speed, the facing-down timer and key threshold with the event
// draw, approaches, the sponsor's approaches, the end of the exam, the return after hiding and
// the revive.
#include "ThreatScene.h"

#include <glm/geometric.hpp>

namespace gametest {
namespace {

using engine::LogLevel;
using game::PlayerMode;
using game::ShowSponsor;
using game::TeacherController;

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector3(a.x - b.x, 0, a.z - b.z)); }

class TeacherPatrolTest : public ThreatTest {
 protected:
  // The dwell and the facing-down timer of fixed lengths, and thresholds out of reach unless
  // a case sets them.
  static ThreatOptions Fixed(float dwell, float timer, const std::function<void(Threat&)>& more = {}) {
    ThreatOptions o;
    o.tweak = [dwell, timer, more](Threat& t) {
      t.control->minWaitTime = t.control->maxWaitTime = dwell;
      t.control->minTriggerSc = t.control->maxTriggerSc = timer;
      t.control->minTriggerKey = 1000;
      t.control->maxTriggerKey = 1001;
      for (game::AnomalyTrigger* a : t.triggers) a->gameOverTimer = 1000;
      if (more) more(t);
    };
    return o;
  }
  bool Arrived() const {
    return !threat.agent->pathPending() && threat.agent->remainingDistance() <= threat.agent->stoppingDistance;
  }
  Vector3 PatrolPoint() const { return threat.targets.at(static_cast<size_t>(threat.control->currentTargetIndex))->position(); }
  // Brings a hidden teacher back the way an anomaly's end does, hiding the anomaly.
  void EndAnomaly() {
    for (GameObject* o : threat.anomalies) o->SetActive(false);
    threat.anomaly->TeacherSpawn();
  }
};

TEST_F(TeacherPatrolTest, ArrivalStartsOneDwellThatTurnsTowardTheFaceTargetThenAMoveOn) {
  // The agent itself does not turn here, so that the dwell's turn is all there is.
  Load(Fixed(1.0f, 100, [](Threat& t) { t.agent->angularSpeed = 0; }));
  ASSERT_TRUE(threat.agent->pathPending() || threat.agent->remainingDistance() > 1) << "the start issues a move";
  const float firstSpeed = threat.agent->speed;
  ASSERT_GE(StepUntil([&] { return Waiting(); }, 600), 1) << "never arrived";
  EXPECT_TRUE(Arrived());
  EXPECT_TRUE(DwellHeld());
  EXPECT_EQ(threat.agent->speed, firstSpeed);
  EXPECT_LT(Flat(threat.teacher->transform().position(), PatrolPoint()), 0.3f);

  // Turned a quarter away from its face target, it turns back by 5 x 1/60 of what is left
  // each frame.
  const Vector3 face = threat.faceTargets.at(static_cast<size_t>(threat.control->currentTargetFace))->position();
  Vector3 toFace = face - threat.teacher->transform().position();
  toFace.y = 0;
  threat.teacher->transform().SetRotation(engine::math::LookRotation(glm::cross(toFace, Vector3(0, 1, 0))));
  ASSERT_NEAR(FacingError(threat.teacher->transform(), face), 90.0f, 0.01f);
  const Vector3 destination = threat.agent->destination();
  double expected = 90;
  // A dwell of 1 s: the same move and the same speed for 59 more frames, turning all along.
  for (int i = 1; i < 60; ++i) {
    Step();
    expected *= 1.0 - 5.0 / 60.0;
    SCOPED_TRACE(testing::Message() << i << " frames into the dwell");
    ASSERT_TRUE(Waiting());
    ASSERT_EQ(threat.agent->speed, firstSpeed) << "a second dwell moved on early";
    ASSERT_EQ(threat.agent->destination(), destination);
    ASSERT_NEAR(FacingError(threat.teacher->transform(), face), expected, 0.5);
  }

  Step();
  EXPECT_FALSE(Waiting());
  EXPECT_FALSE(DwellHeld());
  const float nextSpeed = threat.agent->speed;
  EXPECT_NE(nextSpeed, firstSpeed) << "a new move with a new speed";
  EXPECT_EQ(Flat(threat.agent->destination(), PatrolPoint()), 0.0f);
  // One move only: the speed stays until the next arrival.
  for (int i = 0; i < 20 && !Waiting(); ++i) {
    Step();
    ASSERT_EQ(threat.agent->speed, nextSpeed);
  }
}

TEST_F(TeacherPatrolTest, PatrolSpeedsAndDwellsAreDrawnInTheirRanges) {
  Load(Fixed(0.5f, 100, [](Threat& t) {
    t.control->minSpeed = 2.0f;
    t.control->maxSpeed = 2.5f;
    t.control->minWaitTime = 0.2f;
    t.control->maxWaitTime = 0.4f;
  }));
  std::vector<float> speeds{threat.agent->speed};
  int dwellFrames = 0;
  for (int frame = 0; frame < 3000 && speeds.size() < 8; ++frame) {
    const bool waiting = Waiting();
    Step();
    if (Waiting()) ++dwellFrames;
    if (waiting && !Waiting()) {
      speeds.push_back(threat.agent->speed);
      // Frames of one dwell: 0.2 s to 0.4 s, give or take the frame it ends in.
      EXPECT_GE(dwellFrames, 12);
      EXPECT_LE(dwellFrames, 25);
      dwellFrames = 0;
    }
  }
  ASSERT_EQ(speeds.size(), 8u);
  for (float s : speeds) {
    EXPECT_GE(s, 2.0f);
    EXPECT_LE(s, 2.5f);
  }
}

TEST_F(TeacherPatrolTest, WalkCycleAndFootstepsFollowTheAgentsSpeed) {
  Load(Fixed(0.5f, 100));
  // The teacher's step runs before the agent moves: it sees the speed of the frame before.
  float before = glm::length(threat.agent->velocity());
  int walking = 0, standing = 0;
  for (int frame = 0; frame < 600; ++frame) {
    Step();
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", speed " << before);
    ASSERT_EQ(threat.animator->GetFloat("Walking"), before);
    ASSERT_EQ(threat.steps->isPlaying(), before > 0.1f);
    (before > 0.1f ? walking : standing) += 1;
    before = glm::length(threat.agent->velocity());
  }
  EXPECT_GT(walking, 60);
  EXPECT_GT(standing, 20);
}

TEST_F(TeacherPatrolTest, FootstepsPauseWhileTheGameIsPausedAndGoOnAfter) {
  Load(Fixed(0.5f, 100));
  ASSERT_GE(StepUntil([&] { return threat.steps->isPlaying(); }, 60), 1);
  Step(20);
  PlayerMode::isPause = true;
  Step();
  EXPECT_FALSE(threat.steps->isPlaying());
  const float pausedAt = threat.steps->time();
  EXPECT_GT(pausedAt, 0.2f) << "paused, not stopped";
  Step(10);
  EXPECT_FALSE(threat.steps->isPlaying()) << "not started again while paused, though walking";
  PlayerMode::isPause = false;
  Step();
  EXPECT_TRUE(threat.steps->isPlaying());
}

// The facing-down timer: one per look-down, kept once spent, cancelled by looking up; its
// handle outlives the teacher being hidden.
TEST_F(TeacherPatrolTest, LookingDownArmsOneTimerUntilTheLookUp) {
  Load(Fixed(100, 1.0f));
  PlayerMode::isFacingDown = true;
  Step();
  EXPECT_TRUE(DownEventsHeld());
  Step(59);
  EXPECT_EQ(events(), 0) << "the timer is 1 s";
  Step();
  EXPECT_EQ(events(), 1);
  EXPECT_TRUE(DownEventsHeld()) << "a spent timer keeps its handle";
  if (Shown() >= 0) {
    // The teacher comes back while the player still looks down: the spent handle still holds.
    EndAnomaly();
  }
  Step(180);
  EXPECT_EQ(events(), 1) << "no second timer before the look-up";

  PlayerMode::isFacingDown = false;
  Step();
  EXPECT_FALSE(DownEventsHeld());
  PlayerMode::isFacingDown = true;
  Step(60);
  EXPECT_EQ(events(), 1);
  Step();
  EXPECT_EQ(events(), 2) << "the next look-down arms a fresh timer";
}

TEST_F(TeacherPatrolTest, ATimerHandleFromBeforeTheTeacherWasHiddenStillHolds) {
  Load(Fixed(100, 1.0f));
  PlayerMode::isFacingDown = true;
  Step(30);
  ASSERT_TRUE(DownEventsHeld());
  // Hidden while its timer waits: the timer is halted for good, its handle kept.
  threat.anomaly->AnomalySpawn();
  Step(10);
  EndAnomaly();
  ASSERT_TRUE(threat.teacher->activeSelf());
  Step(180);
  EXPECT_EQ(events(), 1) << "the anomaly alone: no new timer while the old handle holds";
  EXPECT_TRUE(DownEventsHeld());
  PlayerMode::isFacingDown = false;
  Step();
  PlayerMode::isFacingDown = true;
  Step(61);
  EXPECT_EQ(events(), 2);
}

TEST_F(TeacherPatrolTest, StoppedGameTimeHoldsTheWalkTheDwellAndTheTimer) {
  Load(Fixed(0.5f, 1.0f));
  ASSERT_GE(StepUntil([&] { return Waiting(); }, 600), 1);
  PlayerMode::isFacingDown = true;
  Step();
  engine::Time::SetTimeScale(0);
  const Vector3 at = threat.teacher->transform().position();
  Step(300);
  EXPECT_EQ(threat.teacher->transform().position(), at);
  EXPECT_TRUE(Waiting()) << "the dwell does not end";
  EXPECT_EQ(events(), 0) << "the timer does not fire";
  engine::Time::SetTimeScale(1);
  Step(59);
  EXPECT_EQ(events(), 0);
  Step();
  EXPECT_EQ(events(), 1) << "a second of game time after it was armed";
}

TEST_F(TeacherPatrolTest, LookingUpCancelsTheTimer) {
  Load(Fixed(100, 1.0f));
  PlayerMode::isFacingDown = true;
  Step(50);
  PlayerMode::isFacingDown = false;
  Step();
  EXPECT_FALSE(DownEventsHeld());
  Step(120);
  EXPECT_EQ(events(), 0);
  PlayerMode::isFacingDown = true;
  Step(60);
  EXPECT_EQ(events(), 0) << "the delay is drawn afresh, not resumed";
  Step();
  EXPECT_EQ(events(), 1);
}

TEST_F(TeacherPatrolTest, TheKeyThresholdFiresAtOnceAndTheTimerReArmsNextFrame) {
  Load(Fixed(100, 1.0f, [](Threat& t) {
    t.control->minTriggerKey = 5;
    t.control->maxTriggerKey = 6;
  }));
  ASSERT_EQ(TriggerKey(), 5);
  PlayerMode::isFacingDown = true;
  Step(30);
  ASSERT_TRUE(DownEventsHeld());
  SeedNextEventDraw(true);  // an approach keeps the teacher in the room
  TeacherController::inputCount = 5;
  Step();
  EXPECT_EQ(events(), 1);
  EXPECT_EQ(approaches(), 1);
  EXPECT_FALSE(DownEventsHeld()) << "the timer is cancelled with the event";
  EXPECT_EQ(TeacherController::inputCount, 0);
  Step();
  EXPECT_TRUE(DownEventsHeld()) << "re-armed on the next frame of looking down";
  // The re-armed timer runs its full second from there; the cancelled one would have fired
  // 30 frames in.
  Step(59);
  EXPECT_EQ(events(), 1);
  Step();
  EXPECT_EQ(events(), 2);
}

TEST_F(TeacherPatrolTest, AThresholdOfZeroFiresOnTheFirstFrameOfLookingDown) {
  Load(Fixed(100, 100, [](Threat& t) { t.control->minTriggerKey = t.control->maxTriggerKey = 0; }));
  ASSERT_EQ(TriggerKey(), 0);
  Step(10);
  EXPECT_EQ(events(), 0) << "only while looking down";
  PlayerMode::isFacingDown = true;
  Step();
  EXPECT_EQ(events(), 1);
}

TEST_F(TeacherPatrolTest, AfterAnAnomalyTheThresholdStandsAfterAnApproachItIsNew) {
  struct Case {
    const char* name;
    bool approach;
  };
  for (const Case& c : {Case{"anomaly", false}, Case{"approach", true}}) {
    SCOPED_TRACE(c.name);
    Load(Fixed(100, 100, [](Threat& t) {
      t.control->minTriggerKey = 10;
      t.control->maxTriggerKey = 60;
    }));
    PlayerMode::isFacingDown = true;
    Step();
    const int key = TriggerKey();
    SeedNextEventDraw(c.approach);
    TeacherController::inputCount = key;
    Step();
    EXPECT_EQ(approaches(), c.approach ? 1 : 0);
    EXPECT_EQ(anomalyShows(), c.approach ? 0 : 1);
    EXPECT_EQ(TeacherController::inputCount, 0);
    if (c.approach) {
      EXPECT_NE(TriggerKey(), key) << "drawn anew";
      EXPECT_GE(TriggerKey(), 10);
      EXPECT_LT(TriggerKey(), 60);
    } else {
      EXPECT_EQ(TriggerKey(), key);
    }
    PlayerMode::isFacingDown = false;
  }
}

// An approach starts at the drawn towardPos point and heads for the near point on its side.
TEST_F(TeacherPatrolTest, AnApproachHeadsForTheNearPointOnItsSide) {
  struct Case {
    float x;
    size_t near;
  };
  for (const Case& c : {Case{-2, 0}, Case{0, 1}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "towardPos at x = " << c.x);
    Load(Fixed(0.5f, 100, [x = c.x](Threat& t) {
      t.towardPos.resize(1);
      t.towardPos[0]->SetPosition({x, 0, -6});
      t.control->towardPos.assign(t.towardPos.begin(), t.towardPos.end());
      t.control->triggerSpeed = 2.25f;
      t.control->minSpeed = 4;
      t.control->maxSpeed = 5;
    }));
    Step(30);
    threat.control->TowardsPlayer();
    EXPECT_EQ(threat.teacher->transform().position(), Vector3(c.x, 0, -6));
    EXPECT_EQ(Flat(threat.agent->destination(), threat.nearPlayerPos[c.near]->position()), 0.0f);
    EXPECT_EQ(threat.agent->speed, 2.25f);
    EXPECT_TRUE(SoundPlaying("TowardsPlayer"));
    EXPECT_FALSE(Waiting());
    EXPECT_FALSE(DwellHeld());
    const int arrived = StepUntil([&] { return Waiting(); }, 600);
    ASSERT_GE(arrived, 1);
    EXPECT_LT(Flat(threat.teacher->transform().position(), threat.nearPlayerPos[c.near]->position()), 0.3f);
    EXPECT_EQ(threat.agent->speed, 2.25f) << "walked at the approach speed all the way";
  }
}

TEST_F(TeacherPatrolTest, AnApproachCancelsARunningDwell) {
  Load(Fixed(0.5f, 100));
  ASSERT_GE(StepUntil([&] { return Waiting(); }, 600), 1);
  threat.control->TowardsPlayer();
  EXPECT_FALSE(Waiting());
  EXPECT_FALSE(DwellHeld());
  const Vector3 destination = threat.agent->destination();
  Step(40);
  EXPECT_EQ(threat.agent->destination(), destination) << "the cancelled dwell does not move the teacher on";
}

TEST_F(TeacherPatrolTest, WhileTheSponsorShowsEachFreshLookDownBringsTheTeacherOnce) {
  Load(Fixed(100, 0.5f, [](Threat& t) {
    t.control->minTriggerKey = 20;
    t.control->maxTriggerKey = 21;
  }));
  Step(30);
  ShowSponsor::showSponsor = true;
  Step(10);
  EXPECT_EQ(approaches(), 0) << "only on looking down";

  Vector3 last = threat.teacher->transform().position();
  float jump = 0;
  auto track = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      jump = std::max(jump, Flat(threat.teacher->transform().position(), last));
      last = threat.teacher->transform().position();
    }
  };
  PlayerMode::isFacingDown = true;
  track(1);
  EXPECT_EQ(approaches(), 1);
  // The timer (0.5 s) and the threshold fire while it shows: approaches too, never an anomaly.
  track(40);
  EXPECT_EQ(approaches(), 2) << "the timer's event";
  TeacherController::inputCount = 20;
  track(1);
  EXPECT_EQ(approaches(), 3) << "the threshold's event";
  track(20);
  PlayerMode::isFacingDown = false;
  track(5);
  PlayerMode::isFacingDown = true;
  track(1);
  EXPECT_EQ(approaches(), 4) << "the next look-down";
  EXPECT_EQ(anomalyShows(), 0);
  EXPECT_LT(jump, 0.2f) << "the teacher walks from where it stands, never placed at a towardPos point";
  EXPECT_TRUE(threat.teacher->activeSelf());
}

TEST_F(TeacherPatrolTest, TheEndOfTheExamHidesTheTeacherWithoutRestartingItsSteps) {
  for (bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    Load(Fixed(0.5f, 100));
    ASSERT_GE(StepUntil([&] { return threat.steps->isPlaying(); }, 60), 1);
    Step(10);
    engine::LogCapture log;
    (won ? PlayerMode::winCondition : PlayerMode::isGameOver) = true;
    Step();
    EXPECT_FALSE(threat.teacher->activeSelf());
    EXPECT_FALSE(threat.steps->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Step(30);
    EXPECT_FALSE(threat.teacher->activeSelf());
    PlayerMode::isGameOver = PlayerMode::winCondition = false;
  }
}

TEST_F(TeacherPatrolTest, TheReviveBringsTheTeacherBackAtItsStartWithADwellRunning) {
  Load(Fixed(1.0f, 100, [](Threat& t) {
    t.control->minSpeed = 1;
    t.control->maxSpeed = 1.5f;
  }));
  Step(120);
  PlayerMode::isGameOver = true;
  Step();
  ASSERT_FALSE(threat.teacher->activeSelf());
  PlayerMode::isGameOver = false;
  threat.control->ContinueGame();
  EXPECT_TRUE(threat.teacher->activeSelf());
  EXPECT_LT(glm::distance(threat.teacher->transform().position(), kTeacherStart), 1e-4f);
  EXPECT_TRUE(Waiting());
  EXPECT_TRUE(DwellHeld());
  EXPECT_EQ(Flat(threat.agent->destination(), PatrolPoint()), 0.0f);
  const float speed = threat.agent->speed;
  // It walks with the dwell already running and moves on after the dwell whether or not it
  // arrived.
  Step(59);
  EXPECT_TRUE(Waiting());
  EXPECT_GT(Flat(threat.teacher->transform().position(), kTeacherStart), 0.3f) << "walking";
  Step();
  EXPECT_FALSE(Waiting());
  EXPECT_NE(threat.agent->speed, speed);
}

TEST_F(TeacherPatrolTest, AfterAnAnomalyTheTeacherReturnsAtTheSpawnPointAndWalks) {
  Load(Fixed(100, 100));
  ASSERT_GE(StepUntil([&] { return Waiting(); }, 600), 1) << "dwelling when hidden";
  threat.anomaly->AnomalySpawn();
  Step(30);
  ASSERT_FALSE(threat.teacher->activeSelf());
  EndAnomaly();
  EXPECT_TRUE(threat.teacher->activeSelf());
  EXPECT_EQ(threat.teacher->transform().position(), kSpawn);
  EXPECT_FALSE(Waiting()) << "the halted dwell is forgotten";
  EXPECT_FALSE(DwellHeld());
  EXPECT_EQ(Flat(threat.agent->destination(), PatrolPoint()), 0.0f);
  Step(30);
  EXPECT_GT(Flat(threat.teacher->transform().position(), kSpawn), 0.5f);
  EXPECT_GE(StepUntil([&] { return Waiting(); }, 600), 1) << "a dwell starts at the next arrival";
}

}  // namespace
}  // namespace gametest
