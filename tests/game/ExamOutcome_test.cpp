// The exam's outcome: the caught sequence, the revive offer and the result, continuing after a
// revive, the win, the pause, and leaving the level by restart, menu or ending.
#include "ExamScene.h"

#include "engine/core/Screen.h"
#include "game/LevelManager.h"
#include "game/ShakeCamera.h"
#include "game/SoundManager.h"

namespace gametest {
namespace {

using engine::CursorLockMode;
using engine::Input;
using engine::Time;
namespace math = engine::math;

// Frames of 1/60 s.
constexpr int kOfferFrames = 120;  // 2 s from the loss to the offer
// Each wait is checked to the frame: a test runs one frame fewer, expects nothing, then runs the
// last one. Without an offer the two waits add up, 120 + 30 = 150 frames.
constexpr int kResultFrames = 30;  // 0.5 s from the decision to the result

// The outcome flags are statics of PlayerMode, so they belong to no scene. Tests with several
// cases therefore reset the statics before they load the exam again.
class ExamOutcomeTest : public ExamTest {
 protected:
  // A running exam in sheet view, its start glide over.
  void StartExam(const ExamOptions& options = {}) {
    // Loading already runs the first frame; the 20 frames of Settle then carry the camera to the
    // sheet, so a test starts 21 frames into the level.
    LoadExam(options);
    Settle();
  }
  // Raises the loss between frames and runs the frame that reacts to it.
  void Lose() {
    // The flag is set before the frame, so that same frame reacts to it. The waits are counted
    // from the return of this helper: the offer is due 120 further frames later.
    game::PlayerMode::isGameOver = true;
    engine.Frame();
  }
  // The field is looked up by its name as a string, which the compiler cannot check; renaming it
  // in PlayerMode means changing it here too.
  bool CallGameOver() { return FieldOf(*exam.player, "callGameOver").get<bool>(); }
  bool Shaking() { return FieldOf(*exam.camera->GetComponent<game::ShakeCamera>(), "isshakeCamera").get<bool>(); }
  // The panel is shown and hidden by its scale, 1 or 0, not by its active state. In a scene
  // without the panel exam.revive is null, so check it before calling this.
  bool OfferShown() { return exam.revive->transform().localScale == Vector3(1); }
  void Call(const char* method) { ASSERT_TRUE(engine::CallMethod(*exam.player, method)) << method; }
};

TEST_F(ExamOutcomeTest, TheCaughtSequenceShowsThePictureOfTheTeachersSideZoomsAndTurns) {
  struct Case {
    float teacherX;
    bool rightPicture;
    float yaw;
  };
  // The sign of the teacher's x picks the side: below zero gives the left picture and a turn to
  // -70 degrees, zero and above the right picture and +70. The rows at -0.001 and 0 pin that
  // border.
  const Case cases[] = {{-2.5f, false, -70}, {-0.001f, false, -70}, {0, true, 70}, {1.5f, true, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "teacher at x = " << c.teacherX);
    // Clears what the previous row left in the statics, such as isGameOver, before the next scene
    // is built.
    engine::TypeRegistry::Get().ResetStatics();
    ExamOptions options;
    options.teacherX = c.teacherX;
    StartExam(options);
    // Losing from the phone view gives the later checks something to prove: isFacingDown is set
    // and has to be cleared, and the camera rests at the phone anchor.
    GoTo(View::Phone);
    Lose();
    // Exactly one of the two pictures may show, so both are checked against the same flag.
    EXPECT_EQ(exam.caughtLeft->activeSelf(), !c.rightPicture);
    EXPECT_EQ(exam.caughtRight->activeSelf(), c.rightPicture);
    EXPECT_TRUE(CallGameOver());
    EXPECT_TRUE(Shaking());
    // The lost state: facing flags cleared, guides and the phone task hidden, no pause button.
    EXPECT_FALSE(FacingDown());
    EXPECT_FALSE(FacingSheet());
    EXPECT_FALSE(exam.guideIdle->activeSelf());
    EXPECT_FALSE(exam.guidePhone->activeSelf());
    EXPECT_FALSE(exam.guideSheet->activeSelf());
    EXPECT_EQ(exam.qte->transform().localScale, Vector3(0));
    EXPECT_EQ(exam.pauseButton->transform().localScale, Vector3(0));

    // These 20 frames, a third of a second, are enough for the zoom and the turn and end well
    // before the offer at 120 frames.
    Settle();
    EXPECT_EQ(exam.view->fieldOfView, 50.0f);
    // The turn ends at an absolute rotation: the 60 degree pitch of the phone anchor is gone and
    // only the yaw remains.
    ExpectSameRotation(exam.camera->transform().rotation(), math::Euler(0, c.yaw, 0));
    EXPECT_EQ(exam.camera->transform().position(), kPhone.position) << "the camera stays at its anchor";
    // Unlike a win, a loss leaves time running; the wait for the offer depends on it.
    EXPECT_EQ(Time::GetTimeScale(), 1.0f);
    // View input is blocked while lost.
    Tap(KeyCode::Space);
    // In a running exam Space leads from free look to the phone and the right button leads back.
    // With both facing flags cleared the view reads as free look, so a key that got through would
    // show as a changed view or a moved camera.
    TapMouse(1);
    EXPECT_EQ(CurrentView(), View::FreeLook);
    EXPECT_EQ(exam.camera->transform().position(), kPhone.position);
  }
}

TEST_F(ExamOutcomeTest, TheLostStateKeepsTheGuidesAndThePauseButtonHiddenEveryFrame) {
  StartExam();
  Lose();
  // Something shows them again: the next frame hides them once more.
  exam.guideIdle->SetActive(true);
  exam.guideSheet->SetActive(true);
  exam.pauseButton->transform().localScale = Vector3(1);
  // Anything can set this public static. If the lost state cleared it only once, CurrentView would
  // report the sheet again from here on.
  game::PlayerMode::isFacingSheet = true;
  engine.Frame();
  EXPECT_FALSE(exam.guideIdle->activeSelf());
  EXPECT_FALSE(exam.guideSheet->activeSelf());
  EXPECT_EQ(exam.pauseButton->transform().localScale, Vector3(0));
  EXPECT_FALSE(FacingSheet());
}

// The reaction to the flag needs no game time, so the pictures appear even at time scale 0. The
// zoom and the waits do need it and stand still.
TEST_F(ExamOutcomeTest, ALossWhilePausedStartsTheCaughtSequenceButTimeHoldsIt) {
  StartExam();
  Tap(KeyCode::Escape);
  ASSERT_TRUE(game::PlayerMode::isPause);
  Lose();
  EXPECT_TRUE(CallGameOver());
  EXPECT_TRUE(exam.caughtRight->activeSelf());
  // 160 frames would be enough for both the offer and the result if time were running. The field
  // of view also stays at the sheet view's 30 instead of widening to 50.
  engine.RunFrames(kOfferFrames + kResultFrames + 10);
  EXPECT_FALSE(OfferShown()) << "the 2 s wait runs on game time";
  EXPECT_EQ(exam.view->fieldOfView, 30.0f);
}

TEST_F(ExamOutcomeTest, TheOfferComesTwoSecondsAfterTheLossAndDecliningShowsTheResultHalfASecondLater) {
  StartExam();
  ASSERT_FALSE(OfferShown()) << "the revive panel is hidden once found";
  Lose();
  // After 119 frames the offer must still be hidden; the next frame completes the 2 s.
  engine.RunFrames(kOfferFrames - 1);
  EXPECT_FALSE(OfferShown());
  engine.Frame();
  EXPECT_TRUE(OfferShown());
  EXPECT_FALSE(exam.result->activeSelf());
  EXPECT_TRUE(CanIAA()) << "only a revive uses the offer up";
  // Another 2 s is four times the wait for the result, so an offer that declined itself would be
  // caught here.
  engine.RunFrames(120);
  EXPECT_TRUE(OfferShown()) << "the offer waits for the player";
  EXPECT_FALSE(exam.result->activeSelf());

  Click(exam.decline);  // bound to ShowResult in the scene's data
  // Declining hides the offer at once; only the result waits, and the pointer is freed together
  // with it.
  EXPECT_EQ(exam.revive->transform().localScale, Vector3(0));
  engine.RunFrames(kResultFrames - 1);
  EXPECT_FALSE(exam.result->activeSelf());
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  engine.Frame();
  EXPECT_TRUE(exam.result->activeSelf());
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::cursorVisible());
}

// Either reason alone skips the offer, but its 2 s are still waited out before the 0.5 s for the
// result.
TEST_F(ExamOutcomeTest, WithoutAnOfferTheResultComesTwoAndAHalfSecondsAfterTheLoss) {
  struct Case {
    const char* name;
    bool canIAA;
    bool revivePanel;
  };
  const Case cases[] = {{"the revive already used", false, true}, {"no revive panel in the scene", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    // Has to follow the reset, which would otherwise undo it, and comes before the load so that
    // the exam starts with the offer already used.
    SetStatic("PlayerMode", "canIAA", c.canIAA);
    ExamOptions options;
    options.revivePanel = c.revivePanel;
    StartExam(options);
    Lose();
    engine.RunFrames(kOfferFrames + kResultFrames - 1);
    EXPECT_FALSE(exam.result->activeSelf());
    engine.Frame();
    EXPECT_TRUE(exam.result->activeSelf());
    // The second row has no panel, so exam.revive is null there and OfferShown would dereference
    // it.
    if (exam.revive) {
      EXPECT_FALSE(OfferShown());
    }
    EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  }
}

TEST_F(ExamOutcomeTest, ContinueGameReturnsToTheSheetViewAndALaterLossHasNoOffer) {
  StartExam();
  Lose();
  engine.RunFrames(kOfferFrames);
  ASSERT_TRUE(OfferShown());
  // Made visible by hand, so that the check after ContinueGame can tell whether the call touches
  // the visibility.
  Input::SetCursorVisible(true);

  Call("ContinueGame");  // what the revive reward runs
  EXPECT_FALSE(CanIAA());
  EXPECT_FALSE(game::PlayerMode::isGameOver);
  // This latch has to be released along with isGameOver, or the next loss would not start the
  // caught sequence again.
  EXPECT_FALSE(CallGameOver());
  EXPECT_FALSE(exam.caughtLeft->activeSelf());
  EXPECT_FALSE(exam.caughtRight->activeSelf());
  EXPECT_FALSE(OfferShown());
  EXPECT_EQ(exam.qte->transform().localScale, Vector3(0));
  EXPECT_EQ(exam.pauseButton->transform().localScale, Vector3(1));
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_TRUE(Input::cursorVisible()) << "the revive locks the pointer but leaves its visibility";
  // The loss had cleared both facing flags, so the sheet view has to be set anew, not merely kept.
  EXPECT_EQ(CurrentView(), View::Sheet);
  EXPECT_TRUE(exam.guideSheet->activeSelf());
  EXPECT_FALSE(exam.guideIdle->activeSelf());
  EXPECT_FALSE(exam.guidePhone->activeSelf());

  // The caught sequence had turned the camera to 70 degrees and widened the view to 50; the glide
  // has to bring back both the sheet's rotation and the field of view of 30.
  Settle();
  EXPECT_EQ(exam.camera->transform().position(), kSheet.position);
  ExpectSameRotation(exam.camera->transform().rotation(), exam.sheet->rotation());
  EXPECT_EQ(exam.view->fieldOfView, 30.0f);
  EXPECT_FALSE(exam.result->activeSelf());
  TapMouse(1);
  EXPECT_EQ(CurrentView(), View::FreeLook) << "the exam runs again";
  Settle();

  // Lost again: the caught sequence runs once more, straight to the result.
  Lose();
  EXPECT_TRUE(CallGameOver());
  EXPECT_TRUE(exam.caughtRight->activeSelf());
  // With canIAA spent the panel is passed over although it exists, so the result is due after 120
  // + 30 frames and not before.
  engine.RunFrames(kOfferFrames + kResultFrames - 1);
  EXPECT_FALSE(exam.result->activeSelf());
  engine.Frame();
  EXPECT_TRUE(exam.result->activeSelf());
  EXPECT_FALSE(OfferShown());
}

TEST_F(ExamOutcomeTest, AWinStopsTimePlaysWinShowsThePanelsAndRecordsTheLevel) {
  struct Case {
    int recordBefore;
    int nextLevel;
    int recordAfter;
  };
  // The record only rises, to the larger of the old record and the next level: 1 and 3 give 3, 4
  // and 2 stay at 4, and an equal pair stays as it is.
  const Case cases[] = {{1, 3, 3}, {4, 2, 4}, {2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.recordBefore << ", next level " << c.nextLevel);
    engine::TypeRegistry::Get().ResetStatics();
    game::LevelManager::instance().curLevel = c.recordBefore;
    ExamOptions options;
    options.nextLevel = c.nextLevel;
    StartExam(options);
    game::PlayerMode::winCondition = true;
    engine.Frame();
    // Time stops in the very frame that sees the win, so the sound and the panels cannot depend on
    // game time.
    EXPECT_EQ(Time::GetTimeScale(), 0.0f);
    EXPECT_TRUE(IsPlaying("gt.win"));
    EXPECT_TRUE(exam.win->activeSelf());
    EXPECT_TRUE(exam.result->activeSelf());
    EXPECT_EQ(Input::lockState(), CursorLockMode::None);
    EXPECT_TRUE(Input::cursorVisible());
    EXPECT_EQ(game::LevelManager::instance().GetCurLevel(), c.recordAfter);

    // Handled once: the win sound is not started again.
    ASSERT_NE(game::SoundManager::instance, nullptr);
    // Index 1 is the "Win" entry of ExamSounds, so the order of that list matters here.
    engine::AudioSource* winSource = game::SoundManager::instance->sounds[1].source;
    engine.RunFrames(30);
    // 30 frames are 0.5 s of playback. A sound started again in each frame would stay near 0,
    // while one left alone has passed 0.4 s.
    EXPECT_GT(winSource->time(), 0.4f);
    EXPECT_EQ(exam.pausePanel->activeSelf(), false);
  }
}

// The loss is handled first and shuts out the win: no panel, no sound, no stopped time and no new
// record, neither in this frame nor in the 60 after it.
TEST_F(ExamOutcomeTest, ALossAndAWinInTheSameFrameEndAsALoss) {
  StartExam();
  game::PlayerMode::winCondition = true;
  Lose();
  EXPECT_TRUE(CallGameOver());
  EXPECT_FALSE(exam.win->activeSelf());
  EXPECT_FALSE(IsPlaying("gt.win"));
  EXPECT_EQ(Time::GetTimeScale(), 1.0f);
  EXPECT_EQ(game::LevelManager::instance().GetCurLevel(), 1);
  // With both outcome flags set even the pause button is refused.
  Click(exam.pauseButton);
  // With the win flag alone the same button does open the pause, so it is the loss that refuses it
  // here.
  EXPECT_FALSE(game::PlayerMode::isPause);
  EXPECT_FALSE(IsPlaying("gt.key"));
  engine.RunFrames(60);
  EXPECT_FALSE(exam.win->activeSelf());
}

TEST_F(ExamOutcomeTest, EscapeDoesNothingAfterAWinOrALoss) {
  struct Case {
    const char* name;
    bool win;
    float timeScale;
  };
  // The expected time scale differs by outcome, 0 after a win and 1 after a loss, and Escape must
  // leave either as it was.
  const Case cases[] = {{"won", true, 0}, {"lost", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    StartExam();
    (c.win ? game::PlayerMode::winCondition : game::PlayerMode::isGameOver) = true;
    engine.Frame();
    Tap(KeyCode::Escape);
    EXPECT_FALSE(game::PlayerMode::isPause);
    EXPECT_FALSE(exam.pausePanel->activeSelf());
    // Pausing plays the key sound, so silence shows that the key was refused and not handled and
    // then undone.
    EXPECT_FALSE(IsPlaying("gt.key"));
    EXPECT_EQ(Time::GetTimeScale(), c.timeScale);
  }
}

// Escape is refused after a win, but the button takes another way in. Time is already stopped, so
// opening this pause leaves the scale at 0.
TEST_F(ExamOutcomeTest, AfterAWinThePauseButtonStillTogglesThePause) {
  StartExam();
  game::PlayerMode::winCondition = true;
  engine.Frame();
  ASSERT_EQ(Time::GetTimeScale(), 0.0f);
  Click(exam.pauseButton);
  EXPECT_TRUE(game::PlayerMode::isPause);
  EXPECT_TRUE(exam.pausePanel->activeSelf());
  EXPECT_TRUE(IsPlaying("gt.key"));
  EXPECT_EQ(Time::GetTimeScale(), 0.0f);
  // Without this wait the second check for the key sound could be met by the first click's sound
  // still playing.
  engine.RunFrames(20);  // the key sound ends
  Click(exam.pauseButton);
  EXPECT_FALSE(game::PlayerMode::isPause);
  EXPECT_FALSE(exam.pausePanel->activeSelf());
  EXPECT_TRUE(IsPlaying("gt.key"));
  EXPECT_EQ(Time::GetTimeScale(), 1.0f) << "ending that pause restarts time";
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible());
}

TEST_F(ExamOutcomeTest, PauseStopsTimeShowsThePanelAndFreesThePointerUntilItEnds) {
  StartExam();
  // Space has a visible effect only from free look, where it leads to the phone; the same key is
  // tried both during the pause and after it.
  GoTo(View::FreeLook);
  Tap(KeyCode::Escape);
  EXPECT_TRUE(game::PlayerMode::isPause);
  EXPECT_EQ(Time::GetTimeScale(), 0.0f);
  EXPECT_TRUE(exam.pausePanel->activeSelf());
  EXPECT_TRUE(IsPlaying("gt.key"));
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::cursorVisible());
  // Paused, the view ignores the keys.
  Tap(KeyCode::Space);
  engine.Frame();
  EXPECT_EQ(CurrentView(), View::FreeLook);

  Tap(KeyCode::Escape);
  EXPECT_FALSE(game::PlayerMode::isPause);
  EXPECT_EQ(Time::GetTimeScale(), 1.0f);
  EXPECT_FALSE(exam.pausePanel->activeSelf());
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible());
  // The key ignored a moment ago works again, which shows that the pause held the input back and
  // nothing else did.
  Tap(KeyCode::Space);
  EXPECT_EQ(CurrentView(), View::Phone);
}

TEST_F(ExamOutcomeTest, LeavingTheLevelLoadsTheRightScene) {
  struct Case {
    const char* method;
    const char* scene;
    const char* marker;    // an object only that scene has
    float timeScaleAfter;  // the scene loaded from a pause
  };
  // Only a restart sets time running again; the menu and the ending are entered with the time
  // scale still at the pause's 0.
  const Case cases[] = {
      {"RestartGame", "Level_1", "Main Camera", 1},
      {"MainMenu", "0_Menu", "MainMenu", 0},
      {"EndGame", "Level_End", "EndScene", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    engine::TypeRegistry::Get().ResetStatics();
    // Spent before the load, so that the last check can tell if one of the three ways out gives
    // the offer back.
    SetStatic("PlayerMode", "canIAA", false);
    StartExam();
    GoTo(View::FreeLook);
    // Leaving from the phone view means isFacingDown is set, which the restart then has to clear.
    GoTo(View::Phone);
    Tap(KeyCode::Escape);  // leave from the pause panel
    // Lets the key sound of the pause end, so that the one heard later belongs to the called
    // method.
    engine.RunFrames(20);
    ASSERT_FALSE(IsPlaying("gt.key"));

    Call(c.method);
    EXPECT_TRUE(IsPlaying("gt.key"));
    // The facing flags are static and would outlive the scene, so the restart clears them itself,
    // already before the load happens.
    if (std::string(c.method) == "RestartGame") {
      EXPECT_FALSE(FacingDown());
      EXPECT_FALSE(FacingSheet());
      EXPECT_FALSE(exam.guideIdle->activeSelf());
      EXPECT_FALSE(exam.guidePhone->activeSelf());
      EXPECT_FALSE(exam.guideSheet->activeSelf());
    }
    EXPECT_EQ(engine.activeScene()->name(), "Level_1") << "the load waits for the next frame";

    // From here on exam points at objects of the scene that was left; StartExam locates the new
    // ones for the next row.
    engine.Frame();
    EXPECT_EQ(engine.activeScene()->name(), c.scene);
    EXPECT_NE(engine.activeScene()->FindRoot(c.marker), nullptr);
    EXPECT_TRUE(IsPlaying("gt.key")) << "the surviving sound manager keeps playing";
    EXPECT_EQ(Time::GetTimeScale(), c.timeScaleAfter);
    EXPECT_FALSE(CanIAA()) << "nothing restores the offer";
  }
}

TEST_F(ExamOutcomeTest, ARestartedLevelStartsAgainInSheetView) {
  StartExam();
  GoTo(View::FreeLook);
  GoTo(View::Phone);
  Call("RestartGame");
  engine.Frame();
  // The restarted level has new objects, so the old pointers must be replaced before anything is
  // read through exam.
  exam = Exam::Locate(*engine.activeScene());
  EXPECT_EQ(CurrentView(), View::Sheet);
  Settle();
  EXPECT_EQ(exam.camera->transform().position(), kSheet.position);
  EXPECT_EQ(exam.view->fieldOfView, 30.0f);
}

TEST_F(ExamOutcomeTest, LosingTheWindowsFocusPausesARunningExamOnce) {
  struct Case {
    const char* name;
    std::function<void()> before;
    bool pauses;
  };
  // The last column says whether losing focus itself pauses. The row that is paused beforehand has
  // false there, yet stays paused, which is why the checks also accept pausedBefore.
  const Case cases[] = {
      {"a running exam", [] {}, true},
      {"already paused", [this] { Call("PauseGame"); }, false},
      {"lost", [] { game::PlayerMode::isGameOver = true; }, false},
      {"won", [] { game::PlayerMode::winCondition = true; }, false},
      {"an advertisement on screen", [] { Input::SetOverlay(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    engine::Screen::hasFocus = true;
    StartExam();
    c.before();
    // Lets the exam react to the prepared state while the window still has focus, so that
    // pausedBefore holds what came before the loss of focus.
    engine.Frame();
    const bool pausedBefore = game::PlayerMode::isPause;
    engine::Screen::hasFocus = false;
    // Several frames without focus, since a pause toggled in each of them would flip the already
    // paused row three times and end it unpaused.
    engine.RunFrames(3);
    EXPECT_EQ(game::PlayerMode::isPause, c.pauses || pausedBefore);
    // Coming back changes nothing: the player resumes.
    engine::Screen::hasFocus = true;
    engine.RunFrames(3);
    EXPECT_EQ(game::PlayerMode::isPause, c.pauses || pausedBefore);
    // Takes the overlay of the advertisement row away again, so that it does not outlast its row
    // and hold off a later pause.
    Input::SetOverlay(false);
  }
}

}  // namespace
}  // namespace gametest
