// The sponsor pop-up: looking-down time before it shows, the one content shown, the hold on E
// that closes it, its music paused, resumed, stopped on a loss and when the scene goes, and the
// scene data checked at start. Frames are 1/64 s here, so that times add up exactly.
#include "TaskScene.h"

#include <algorithm>

namespace gametest {
namespace {

using engine::LogLevel;
using game::PlayerMode;
using game::ShowSponsor;

// Each test loads the task scene with a fixed delay and hold time, looks down until the pop-up
// shows, then drives it with queued keys, view changes and pauses. Progress is checked frame by
// frame against the hold bar, the counted time and the position of the music. Start has to come
// before BringUp, as it fills the task pointers the other helpers read. Tests that run several
// cases reset the static game state and load the scene again for each one. This step must equal
// the one the fixture gives the engine, or the exact bar comparisons fail.
constexpr float kStep = 1.0f / 64.0f;

class SponsorPopupTest : public TaskTest {
 protected:
  SponsorPopupTest() { engine.SetFixedStep(1.0 / 64.0); }

  // The pop-up due after `after` seconds of looking down, closed by a hold of `holdTime`.
  void Start(float after, float holdTime = 1.0f, const std::function<void(Tasks&)>& more = {}) {
    TaskOptions o;
    // Equal bounds leave the random draw a single possible value, so the delay is known to the
    // frame.
    o.minSponsor = o.maxSponsor = after;
    // Runs before the components wake, so the checks at start already see these values. `more`
    // comes last and can override the hold time.
    o.tweak = [holdTime, more](Tasks& t) {
      t.sponsor->holdTime = holdTime;
      if (more) more(t);
    };
    LoadTasks(o);
  }
  // Looks down until the pop-up shows.
  void BringUp() {
    GoTo(View::Phone);
    // The limit of 200 frames is 3.125 s, well above the 0.25 s delay used with this helper. It
    // waits for the flag and not the panel, so it also works when the panel is left out of the
    // scene data.
    for (int i = 0; i < 200 && !Shown(); ++i) engine.Frame();
    ASSERT_TRUE(Shown());
  }
  static bool Shown() { return ShowSponsor::showSponsor; }
  float Counted() { return Field<float>(*tasks.sponsor, "timeCounting"); }
  float Bar() const { return tasks.holdBar->value(); }
  // activeSelf ignores the parent, so a content left switched on is counted even while the panel
  // is hidden.
  int ContentsShown() const {
    int n = 0;
    for (GameObject* o : tasks.sponsorContents) n += o->activeSelf() ? 1 : 0;
    return n;
  }
  engine::AudioSource* Music() const { return SoundSource("Sponsor"); }
  bool Closed() const {
    return !Shown() && !tasks.sponsorPanel->activeSelf() && ContentsShown() == 0 && tasks.holdBar->value() == 0;
  }
  // Only queues the key; the hold begins in the next frame that runs.
  void EDown() { engine::Input::QueueKey(KeyCode::E, true); }
  void EUp() { engine::Input::QueueKey(KeyCode::E, false); }
};

TEST_F(SponsorPopupTest, ItShowsOnceLookingDownTimeExceedsTheDrawnDelayNotWhenItEqualsIt) {
  Start(1.0f);
  EXPECT_EQ(Field<float>(*tasks.sponsor, "timeTarget"), 1.0f);
  EXPECT_EQ(Counted(), 0.0f) << "the sheet view does not count";
  GoTo(View::Phone);
  const float counted = Counted();
  // Some time is already counted by the time the view has arrived, but it must stay well short of
  // the delay for the steps below.
  ASSERT_GT(counted, 0.0f);
  ASSERT_LT(counted, 0.4f);
  // Looking up keeps what was counted.
  GoTo(View::FreeLook);
  const float kept = Counted();
  engine.RunFrames(90);
  EXPECT_EQ(Counted(), kept);
  EXPECT_FALSE(Shown());

  GoTo(View::Phone);
  // Sums of 1/64 are exact in a float, so the count lands on 1.0 after 64 counted frames. The 65th
  // takes it to 1.015625, which is past the delay.
  while (Counted() < 1.0f) {
    ASSERT_FALSE(Shown());
    engine.Frame();
  }
  ASSERT_EQ(Counted(), 1.0f);
  EXPECT_FALSE(Shown()) << "equal to the delay is not yet past it";
  EXPECT_FALSE(tasks.sponsorPanel->activeSelf());
  engine.Frame();
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(tasks.sponsorPanel->activeSelf());
  EXPECT_EQ(ContentsShown(), 1);
  EXPECT_TRUE(SoundPlaying("Sponsor"));
  // While it shows nothing more is counted.
  const float atShow = Counted();
  engine.RunFrames(30);
  EXPECT_EQ(Counted(), atShow);
  EXPECT_EQ(ContentsShown(), 1);
}

TEST_F(SponsorPopupTest, HoldingEClosesItAfterTheHoldTimeWithTheBarFilling) {
  for (float holdTime : {1.0f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "holdTime " << holdTime);
    // Static state outlives a scene load, so without this a pass would start from what the last
    // one left.
    engine::TypeRegistry::Get().ResetStatics();
    Start(0.25f, holdTime);
    std::vector<std::string> seen;
    // Several pop-ups in a row: each closes the same way and the next one counts afresh.
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << "pop-up " << round + 1);
      BringUp();
      EXPECT_EQ(ContentsShown(), 1);
      for (size_t i = 0; i < tasks.sponsorContents.size(); ++i)
        if (tasks.sponsorContents[i]->activeSelf()) seen.push_back(tasks.sponsorContents[i]->name);
      // Exact division: 64 frames for a hold of 1 s, 32 for 0.5 s.
      const int frames = static_cast<int>(holdTime / kStep);
      EDown();
      for (int k = 1; k <= frames; ++k) {
        engine.Frame();
        ASSERT_TRUE(Shown()) << k << " frames into the hold";
        // The bar shows the share of the hold time: with 0.5 s, frame 8 gives 0.125 / 0.5 = 0.25.
        // On the last frame it reads 1 and the pop-up is still up; closing takes one frame more.
        ASSERT_EQ(Bar(), static_cast<float>(k) * kStep / holdTime);
      }
      engine.Frame();
      EXPECT_TRUE(Closed());
      EXPECT_EQ(Counted(), 0.0f);
      EXPECT_FALSE(SoundPlaying("Sponsor"));
      EXPECT_EQ(Music()->time(), 0.0f) << "stopped, not paused";
      EUp();
      engine.Frame();
      EXPECT_GT(Counted(), 0.0f) << "looking down counts toward the next";
    }
    // Drawn from the list, not always the same one.
    std::sort(seen.begin(), seen.end());
    // unique only joins equal neighbours, hence the sort. More than one name must remain from the
    // four pop-ups.
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 1);
  }
}

TEST_F(SponsorPopupTest, AnEarlyReleaseLeavesItUpAndTheNextHoldStartsFromNothing) {
  Start(0.25f);
  BringUp();
  EDown();
  engine.RunFrames(20);
  ASSERT_EQ(Bar(), 20 * kStep);
  EUp();
  engine.Frame();
  EXPECT_EQ(Bar(), 0.0f);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(tasks.sponsorPanel->activeSelf());
  EXPECT_FALSE(Field<bool>(*tasks.sponsor, "isHolding"));
  engine.RunFrames(30);
  EXPECT_TRUE(Shown());

  EDown();
  engine.Frame();
  // One step and not 21: nothing of the first 20 frames is carried over.
  EXPECT_EQ(Bar(), kStep);
  // Together with the frame above this makes 64, a full bar that has not closed yet.
  engine.RunFrames(63);
  EXPECT_TRUE(Shown());
  engine.Frame();
  EXPECT_TRUE(Closed());
  EUp();
}

TEST_F(SponsorPopupTest, AReleaseWhilePausedOrLookingUpIsNotNoticedAndASecondPressDoesNothing) {
  enum Away { kPaused, kLookingUp };
  for (Away away : {kPaused, kLookingUp}) {
    SCOPED_TRACE(away == kPaused ? "paused" : "looking up");
    engine::TypeRegistry::Get().ResetStatics();
    Start(0.25f);
    BringUp();
    EDown();
    engine.RunFrames(10);
    ASSERT_EQ(Bar(), 10 * kStep);
    // Frames of game time the hold has had so far; the bar must always equal this many steps.
    int held = 10;
    if (away == kPaused) {
      Tap(KeyCode::Escape);
      ASSERT_TRUE(PlayerMode::isPause);
      held += 1;  // the frame of the press still had game time
    } else {
      TapMouse(1);
      ASSERT_FALSE(FacingDown());
      held += 1;
    }
    // Released while away. The hold ends only on a release seen looking down and unpaused, so this
    // one is missed.
    EUp();
    engine.RunFrames(5);
    if (away == kPaused) {
      // No game time: the hold stands still, but goes on.
      EXPECT_EQ(Bar(), static_cast<float>(held) * kStep);
      EXPECT_TRUE(Field<bool>(*tasks.sponsor, "isHolding"));
      // The frame that ends the pause began with no game time either.
      Tap(KeyCode::Escape);
      ASSERT_FALSE(PlayerMode::isPause);
      // A press while the hold runs starts no second one: the bar keeps one step a frame.
      EDown();
      engine.Frame();
      held += 1;
      // 12 steps: 10, the frame of the pause and this one. A second hold running alongside would
      // have added more.
      EXPECT_EQ(Bar(), static_cast<float>(held) * kStep);
      EUp();
      engine.Frame();
      held += 1;
      EXPECT_EQ(Bar(), 0.0f) << "a release looking down, unpaused, ends the hold";
      EXPECT_TRUE(Shown());
    } else {
      // 16 steps by now, a bar of 0.25, although the key is up.
      held += 5;
      EXPECT_EQ(Bar(), static_cast<float>(held) * kStep);
      // The hold goes on while looking up and closes the pop-up.
      for (int i = held; i < 64; ++i) {
        ASSERT_TRUE(Shown());
        engine.Frame();
      }
      engine.Frame();
      EXPECT_TRUE(Closed());
      EXPECT_FALSE(SoundPlaying("Sponsor"));
    }
  }
}

TEST_F(SponsorPopupTest, LookingUpOrPausingPausesTheMusicAndComingBackPlaysItOn) {
  enum Away { kLookingUp, kPaused };
  for (Away away : {kLookingUp, kPaused}) {
    SCOPED_TRACE(away == kPaused ? "paused" : "looking up");
    engine::TypeRegistry::Get().ResetStatics();
    Start(0.25f);
    BringUp();
    engine.RunFrames(30);
    ASSERT_TRUE(SoundPlaying("Sponsor"));
    if (away == kLookingUp)
      TapMouse(1);
    else
      Tap(KeyCode::Escape);
    engine.Frame();
    EXPECT_FALSE(SoundPlaying("Sponsor"));
    const float pausedAt = Music()->time();
    EXPECT_GT(pausedAt, 0.0f) << "paused, not stopped";
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(tasks.sponsorPanel->activeSelf());
    engine.RunFrames(60);
    EXPECT_EQ(Music()->time(), pausedAt);

    if (away == kLookingUp)
      Tap(KeyCode::Space);
    else
      Tap(KeyCode::Escape);
    engine.Frame();
    EXPECT_TRUE(SoundPlaying("Sponsor"));
    // The two bounds allow a few frames of play after the return; music begun again from zero
    // would still be below pausedAt.
    EXPECT_GE(Music()->time(), pausedAt) << "resumed where it was";
    EXPECT_LT(Music()->time(), pausedAt + 0.2f);
  }
}

TEST_F(SponsorPopupTest, ALossStopsTheMusicEveryFrameAndLeavesThePanel) {
  Start(0.25f);
  BringUp();
  ASSERT_TRUE(SoundPlaying("Sponsor"));
  PlayerMode::isGameOver = true;
  engine.Frame();
  EXPECT_FALSE(SoundPlaying("Sponsor"));
  EXPECT_EQ(Music()->time(), 0.0f);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(tasks.sponsorPanel->activeSelf());
  EXPECT_EQ(ContentsShown(), 1);
  for (int i = 0; i < 3; ++i) {
    // Starting the music again each time shows that the loss stops it in every frame, not just
    // once when the game is lost.
    game::SoundManager::instance->Play("Sponsor");
    engine.Frame();
    EXPECT_FALSE(SoundPlaying("Sponsor"));
  }
}

TEST_F(SponsorPopupTest, TheMusicStopsWhenThePopUpGoesAwayWithItsScene) {
  struct Case {
    const char* name;
    bool lookUpFirst;
    std::function<void()> leave;
  };
  // The lambdas capture `this` and read `exam` and `tasks` when called. Both are filled by Start
  // inside the loop, so pointers copied into the table here would not belong to the loaded scene.
  const Case cases[] = {
      {"to the menu", false, [this] { exam.player->MainMenu(); }},
      {"restart", false, [this] { exam.player->RestartGame(); }},
      {"to the ending", true, [this] { exam.player->EndGame(); }},
      {"the phone switched off", false, [this] { tasks.phoneCam->SetActive(false); }},
      {"the phone destroyed", true, [this] { GameObject::Destroy(tasks.phoneCam); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.lookUpFirst ? ", music paused" : ""));
    engine::TypeRegistry::Get().ResetStatics();
    Start(0.25f);
    BringUp();
    engine.RunFrames(10);
    ASSERT_TRUE(SoundPlaying("Sponsor"));
    if (c.lookUpFirst) {
      TapMouse(1);
      engine.Frame();
      // A paused source keeps its position, so the zero checked below can only come from a real
      // stop.
      ASSERT_GT(Music()->time(), 0.0f);
    }
    c.leave();
    engine.RunFrames(2);
    EXPECT_FALSE(SoundPlaying("Sponsor"));
    EXPECT_EQ(Music()->time(), 0.0f) << "stopped, not left paused";
    // The time scale is global and not part of a scene, so it is set back to 1 before the next
    // case.
    engine::Time::SetTimeScale(1);
  }
}

TEST_F(SponsorPopupTest, MissingSceneDataIsReportedOnceAndOnlyItsStepIsSkipped) {
  struct Case {
    const char* field;
    std::function<void(Tasks&)> leaveOut;
  };
  // An empty name is the control case: its empty function is skipped by Start and no error is
  // expected.
  const Case cases[] = {
      {"", {}},
      {"sponsorObj", [](Tasks& t) { t.sponsor->sponsorObj = nullptr; }},
      {"displaySponsor", [](Tasks& t) { t.sponsor->displaySponsor.clear(); }},
      {"displaySponsor element 2", [](Tasks& t) { t.sponsor->displaySponsor[2] = nullptr; }},
      {"progressBar", [](Tasks& t) { t.sponsor->progressBar = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.field ? c.field : "nothing missing");
    engine::TypeRegistry::Get().ResetStatics();
    // Opened before the load, because the missing data is reported while the scene starts.
    engine::LogCapture log;
    Start(0.25f, 0.5f, c.leaveOut);
    ExpectReported(log, "PhoneCam", c.field);
    // It still comes, plays, and closes on a hold.
    BringUp();
    EXPECT_TRUE(SoundPlaying("Sponsor"));
    // None may show: the list can be empty, or the draw can fall on the element that was removed.
    EXPECT_LE(ContentsShown(), 1);
    EDown();
    // 32 frames fill a hold of 0.5 s and the 33rd closes the pop-up.
    engine.RunFrames(33);
    EUp();
    engine.Frame();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(SoundPlaying("Sponsor"));
    EXPECT_EQ(log.Count(LogLevel::Error), *c.field ? 1 : 0) << "no more errors in play";
  }
}

}  // namespace
}  // namespace gametest
