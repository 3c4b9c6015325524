// The exam countdown: its label before and during the exam, running out into a loss, stopping
// with the exam's end and going on after a revive, the time-left line, frozen game time, and
// the scene data checked at start.
#include "TaskScene.h"
#include "engine/scene/TypeBuilder.h"

namespace gametest {
namespace {

using engine::LogLevel;
using game::PlayerMode;

class ExamCountdownTest : public TaskTest {
 protected:
  float Remaining() { return tasks.timer->timeLeft(); }
  bool Running() { return Field<bool>(*tasks.timer, "isRunning"); }
  std::string Label() const { return tasks.timerText->text(); }
  // Puts the countdown at `seconds` left.
  void SetRemaining(float seconds) { SetFieldOf(*tasks.timer, "remainingTime", seconds); }
  // Accepts two or more digits, a colon and exactly two digits: "14:59" and "100:00" pass, "9:59"
  // and "-1:30" do not. A second colon fails as a non-digit. Seconds above 59 are not rejected.
  static bool LooksLikeTime(const std::string& s) {
    const size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2 || s.size() - colon != 3) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (i != colon && (s[i] < '0' || s[i] > '9')) return false;
    return true;
  }
};

TEST_F(ExamCountdownTest, TheLabelShowsTheWholeExamBeforeTheFirstFrame) {
  struct Case {
    int minutes;
    const char* before;
    const char* afterOneFrame;
  };
  for (const Case c : {Case{15, "15:00", "14:59"}, Case{100, "100:00", "99:59"}, Case{1, "01:00", "00:59"}}) {
    SCOPED_TRACE(testing::Message() << c.minutes << " minutes");
    // PlayerMode's flags are static and outlive a scene, so they are reset before each case loads
    // its own.
    engine::TypeRegistry::Get().ResetStatics();
    TaskOptions o;
    o.minutes = c.minutes;
    std::string seen;
    // LoadTasks returns with one frame already run, so the untouched label can only be caught from
    // inside, at the first update.
    o.firstUpdate = [&seen](Tasks& t) { seen = t.timerText->text(); };
    LoadTasks(o, false);
    EXPECT_EQ(seen, c.before);
    EXPECT_EQ(Label(), c.afterOneFrame);
    // For 15 minutes this is 900 s less one frame, about 899.98 s, which is why the label already
    // reads 14:59.
    EXPECT_FLOAT_EQ(Remaining(), static_cast<float>(c.minutes * 60) - 1.0f / 60.0f);
  }
}

TEST_F(ExamCountdownTest, TheLabelIsWholeMinutesAndSecondsAtLeastTwoDigitsEach) {
  LoadTasks();
  struct Case {
    float seconds;
    const char* label;
  };
  // Fractions are cut off, not rounded: 59.99 stays at 00:59 and 0.5 shows 00:00 while time is
  // still left. Minutes run past 59 without turning into hours, so 6000 s is 100:00.
  const Case cases[] = {{90.5f, "01:30"},   {6000, "100:00"}, {59.99f, "00:59"}, {60, "01:00"},
                        {899.99f, "14:59"}, {0.5f, "00:00"},  {0, "00:00"},      {3599.5f, "59:59"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s");
    SetRemaining(c.seconds);
    // Called directly, because a frame would first take its own step off the value and turn 60
    // into 00:59.
    tasks.timer->UpdateTimerText();
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(ExamCountdownTest, RunningOutShows0000AndLosesOnTheNextFrame) {
  LoadTasks();
  // Two and a half frames left.
  SetRemaining(2.5f / 60.0f);
  // -1 stands for not seen yet. It also keeps the first frame at zero from being overwritten,
  // since the time stays at 0 afterwards.
  int zeroAt = -1;
  int lostAt = -1;
  for (int frame = 1; frame <= 10 && lostAt < 0; ++frame) {
    engine.Frame();
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    ASSERT_TRUE(LooksLikeTime(Label())) << Label();
    ASSERT_GE(Remaining(), 0.0f);
    if (Remaining() == 0 && zeroAt < 0) {
      zeroAt = frame;
      EXPECT_EQ(Label(), "00:00");
      EXPECT_FALSE(PlayerMode::isGameOver) << "the label reaches 00:00 first";
    }
    if (PlayerMode::isGameOver) lostAt = frame;
  }
  // The 2.5 frames shrink to 1.5 and then 0.5, and the third step would pass zero.
  EXPECT_EQ(zeroAt, 3) << "a step that would go below 0 leaves exactly 0";
  EXPECT_EQ(lostAt, zeroAt + 1);
  EXPECT_FALSE(Running());
  EXPECT_EQ(tasks.timeLeft->text(), "剩余时间：00:00");
  engine.RunFrames(60);
  EXPECT_EQ(Label(), "00:00");
  EXPECT_EQ(Remaining(), 0.0f);
  EXPECT_TRUE(PlayerMode::isGameOver);
}

TEST_F(ExamCountdownTest, NoExamTimeLosesInTheFirstFrameAndNegativeMinutesWarnOnce) {
  struct Case {
    int minutes;
    bool warns;
  };
  // Both cases end up with minutes at 0, but only the negative value is worth a warning; 0 is
  // taken as it is.
  for (const Case c : {Case{0, false}, Case{-3, true}}) {
    SCOPED_TRACE(testing::Message() << c.minutes << " minutes");
    engine::TypeRegistry::Get().ResetStatics();
    // The capture starts before the scene loads, so that warnings given at start are counted, and
    // it is new for each case, so the counts begin at zero.
    engine::LogCapture log;
    TaskOptions o;
    o.minutes = c.minutes;
    std::string seen;
    o.firstUpdate = [&seen](Tasks& t) { seen = t.timerText->text(); };
    LoadTasks(o, false);
    EXPECT_EQ(seen, "00:00");
    EXPECT_EQ(Label(), "00:00");
    EXPECT_TRUE(PlayerMode::isGameOver) << "lost in the first frame";
    EXPECT_EQ(Remaining(), 0.0f);
    EXPECT_EQ(tasks.timer->minutes, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0);
    if (c.warns) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "TimeCountdown"));
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "minutes"));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

TEST_F(ExamCountdownTest, ALossByAnotherCauseStopsItAndTheReviveContinuesFromThere) {
  LoadTasks();
  engine.RunFrames(120);
  // Caught by the teacher.
  PlayerMode::isGameOver = true;
  // The countdown notices the flag only when it is updated, so a frame has to pass before the
  // stopped time is read.
  engine.Frame();
  EXPECT_FALSE(Running());
  const float stoppedAt = Remaining();
  const std::string label = Label();
  engine.RunFrames(200);
  EXPECT_EQ(Remaining(), stoppedAt);
  EXPECT_EQ(Label(), label);
  EXPECT_EQ(tasks.timeLeft->text(), "剩余时间：" + label);

  // The revive's reward, in its order.
  exam.player->ContinueGame();
  // Both calls come before the next frame: the flag has to be down by then, as a countdown that
  // meets isGameOver stops.
  tasks.timer->ContinueTimer();
  engine.Frame();
  EXPECT_TRUE(Running());
  // Only the one new frame is charged, not the 200 that passed while the exam was lost.
  EXPECT_FLOAT_EQ(Remaining(), stoppedAt - 1.0f / 60.0f);
  engine.RunFrames(59);
  // Together with the frame above this makes 60 steps, one second; the tolerance covers the
  // rounding of repeated subtraction.
  EXPECT_NEAR(Remaining(), stoppedAt - 1.0f, 1e-3);
  EXPECT_FALSE(PlayerMode::isGameOver);
}

TEST_F(ExamCountdownTest, AReviveAfterTheTimeRanOutLosesAgainOnTheNextFrame) {
  LoadTasks();
  SetRemaining(0.01f);
  // 0.01 s is less than a frame, so the first frame reaches zero and the second loses; the third
  // is spare.
  engine.RunFrames(3);
  ASSERT_TRUE(PlayerMode::isGameOver);
  exam.player->ContinueGame();
  tasks.timer->ContinueTimer();
  EXPECT_FALSE(PlayerMode::isGameOver);
  // The revive lifts the loss but adds no time, so a single frame at zero is enough to lose again.
  engine.Frame();
  EXPECT_TRUE(PlayerMode::isGameOver);
  EXPECT_EQ(Label(), "00:00");
}

TEST_F(ExamCountdownTest, AfterAWinTheResultLineShowsTheTimeThatWasLeft) {
  TaskOptions o;
  // With a single slot, one answer wins the exam.
  o.slots = 1;
  LoadTasks(o);
  engine.RunFrames(600);
  Answer('C');
  ASSERT_TRUE(PlayerMode::winCondition);
  engine.Frame();
  const std::string label = Label();
  // 600 frames are 10 s, which would leave exactly 14:50; the frame run while loading already
  // takes it below that. Answering may use most of a second before the label would change again.
  EXPECT_EQ(label, "14:49");
  EXPECT_EQ(tasks.timeLeft->text(), "剩余时间：" + label);
  // The win stopped game time and the countdown.
  const float left = Remaining();
  engine.RunFrames(120);
  EXPECT_EQ(Remaining(), left);
  EXPECT_EQ(tasks.timeLeft->text(), "剩余时间：" + label);
}

TEST_F(ExamCountdownTest, APausedGameStopsTheCountdown) {
  LoadTasks();
  Tap(KeyCode::Escape);
  ASSERT_TRUE(PlayerMode::isPause);
  // The reference values are read one frame after the key press, when the pause has surely taken
  // hold.
  engine.Frame();
  const float left = Remaining();
  const std::string label = Label();
  engine.RunFrames(300);
  EXPECT_EQ(Remaining(), left);
  EXPECT_EQ(Label(), label);
  // Unlike a loss, a pause leaves isRunning set, so play resumes without a call to ContinueTimer.
  EXPECT_TRUE(Running());
  EXPECT_EQ(tasks.timeLeft->text(), "") << "no result line while paused";
  Tap(KeyCode::Escape);
  engine.Frame();
  EXPECT_LT(Remaining(), left);
}

TEST_F(ExamCountdownTest, MissingLabelsAreReportedOnceAndTheCountdownStillRuns) {
  struct Case {
    const char* field;
    std::function<void(Tasks&)> leaveOut;
  };
  const Case cases[] = {
      {"timerText", [](Tasks& t) { t.timer->timerText = nullptr; }},
      {"timerResult", [](Tasks& t) { t.timer->timerResult = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    engine::TypeRegistry::Get().ResetStatics();
    engine::LogCapture log;
    TaskOptions o;
    // The tweak clears one label reference per case, and the single error must name that field.
    o.tweak = c.leaveOut;
    LoadTasks(o);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "TimeCountdown"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.field));
    SetRemaining(0.02f);
    // 0.02 s is a little more than one frame: the first leaves about 0.003 s, the second reaches
    // zero and the third loses. The countdown thus goes through its whole ending with a label
    // absent.
    engine.RunFrames(3);
    EXPECT_TRUE(PlayerMode::isGameOver);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "no more errors in play";
  }
}

}  // namespace
}  // namespace gametest
