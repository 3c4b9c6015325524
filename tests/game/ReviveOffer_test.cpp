// The revive offer after a loss: made when a revive can undo the loss (time left, fewer than
// five wrong answers), and otherwise the result panel as when the revive was used up.
#include "TaskScene.h"
#include "engine/scene/TypeBuilder.h"

namespace gametest {
namespace {

using game::PlayerMode;

// Frames of 1/60 s from the loss: the offer after 2 s, the result 0.5 s after the decision.
constexpr int kOfferFrames = 120;
constexpr int kResultFrames = 30;

class ReviveOfferTest : public TaskTest {
 protected:
  bool OfferShown() const { return exam.revive->transform().localScale == Vector3(1); }
  void AnswerWrong(int count) {
    for (int i = 0; i < count; ++i) {
      const char revealed = Reveal();
      HoldDigit(OtherThan(revealed) - 'A');
    }
    ASSERT_EQ(Field<int>(*tasks.sheet, "wrong"), count);
  }
  // Runs frames from the loss until the offer or the result shows; which came, and when.
  struct Outcome {
    bool offered = false;
    bool result = false;
    int frames = 0;
  };
  Outcome Await(int limit = kOfferFrames + kResultFrames + 20) {
    Outcome o;
    for (o.frames = 1; o.frames <= limit; ++o.frames) {
      engine.Frame();
      o.offered = OfferShown();
      o.result = exam.result->activeSelf();
      if (o.offered || o.result) break;
    }
    return o;
  }
};

TEST_F(ReviveOfferTest, ACaughtLossWithTimeLeftAndFewerThanFiveWrongIsOffered) {
  struct Case {
    const char* name;
    int wrong;
    bool countdown;
  };
  const Case cases[] = {{"a clean sheet", 0, true}, {"four wrong", 4, true}, {"no countdown in the scene", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    TaskOptions o;
    o.countdown = c.countdown;
    LoadTasks(o);
    AnswerWrong(c.wrong);
    ASSERT_FALSE(PlayerMode::isGameOver);
    // Caught by the teacher.
    PlayerMode::isGameOver = true;
    const Outcome out = Await();
    EXPECT_TRUE(out.offered);
    EXPECT_FALSE(out.result);
    EXPECT_NEAR(out.frames, kOfferFrames, 2);
    EXPECT_TRUE(CanIAA());
    // Accepted: the exam goes on, the countdown with it.
    exam.player->ContinueGame();
    if (tasks.timer) tasks.timer->ContinueTimer();
    engine.RunFrames(5);
    EXPECT_FALSE(PlayerMode::isGameOver);
    EXPECT_FALSE(CanIAA());
  }
}

TEST_F(ReviveOfferTest, ALossNoReviveCanUndoGoesToTheResultAndKeepsTheOffer) {
  struct Case {
    const char* name;
    bool timeOut;
    int wrong;
  };
  const Case cases[] = {{"the time ran out", true, 0}, {"the fifth wrong answer", false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    LoadTasks();
    AnswerWrong(c.wrong);
    if (c.timeOut) {
      // The last frames of the exam: lost by the clock if nothing else came first.
      SetFieldOf(*tasks.timer, "remainingTime", 0.02f);
      engine.RunFrames(3);
    } else {
      engine.Frame();
    }
    ASSERT_TRUE(PlayerMode::isGameOver);
    const Outcome out = Await();
    EXPECT_FALSE(out.offered);
    EXPECT_TRUE(out.result);
    // The result after the offer's delay and the result's own, as after a used-up revive.
    EXPECT_NEAR(out.frames, kOfferFrames + kResultFrames, 4);
    engine.RunFrames(60);
    EXPECT_FALSE(OfferShown());
    EXPECT_TRUE(CanIAA()) << "the offer is kept for a loss it can undo";
  }
}

TEST_F(ReviveOfferTest, TheOfferStillWaitsForALaterLossThatCanBeUndone) {
  // The revive left unused by a time-out stays for the next exam.
  LoadTasks();
  SetFieldOf(*tasks.timer, "remainingTime", 0.02f);
  engine.RunFrames(3);
  ASSERT_TRUE(PlayerMode::isGameOver);
  ASSERT_TRUE(Await().result);
  LoadTasks();
  ASSERT_FALSE(PlayerMode::isGameOver);
  PlayerMode::isGameOver = true;
  EXPECT_TRUE(Await().offered);
}

}  // namespace
}  // namespace gametest
