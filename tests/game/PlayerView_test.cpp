// The player's seated view: the scene-start set-up, the three views and their glides, the keys,
// the mouse and the guide buttons, free-look yaw, the pencil, pausing a glide, and the pointer.
#include "ExamScene.h"

#include "game/KeySearching.h"
#include "game/ShakeCamera.h"

namespace gametest {
namespace {

using engine::CursorLockMode;
using engine::Input;
using engine::LogLevel;
namespace math = engine::math;

// Drives a seated player through a built exam scene and checks the camera, field of view, guides,
// flags and pointer after each input. A test loads the scene, usually lets the opening glide
// settle, then moves to a view and sends keys, mouse motion or button presses. Queued input takes
// effect only when a frame runs, so frame counts matter. Finished glides are compared exactly with
// their anchor positions, while values caught in mid-glide get a tolerance. The mode flags, time
// scale and pointer state are static and outlast a scene, so some tests set them by hand before
// loading.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The helpers look the objects up through exam at each call, so they follow the scene of the
// latest load.
class PlayerViewTest : public ExamTest {
 protected:
  Transform& CameraTransform() { return exam.camera->transform(); }
  float Fov() { return exam.view->fieldOfView; }
  // The yaw is found by field name, so this string has to match the name of the member it reads.
  float Rotation() { return FieldOf(*exam.player, "rotation").get<float>(); }
  // Moves the mouse sideways by `dx` raw units over the next frame.
  void MoveMouse(float dx) {
    // Motion is only queued here; the frame that follows turns it into yaw, so a caller can read
    // the result at once.
    Input::QueueMouseMotion(dx, 0);
    engine.Frame();
  }
};

// Every value is first set to the opposite of what a fresh exam needs, or to a leftover that would
// disturb it, so the checks after the load show what the set-up itself writes.
TEST_F(PlayerViewTest, SceneStartClearsTheFlagsFirstLocksThePointerAndGlidesToTheSheet) {
  // Whatever the previous scene left behind.
  game::PlayerMode::isFacingDown = true;
  game::PlayerMode::isFacingSheet = true;
  game::PlayerMode::isGameOver = true;
  game::PlayerMode::winCondition = true;
  game::PlayerMode::isPause = true;
  // A stopped clock would also hold the opening glide still, so the set-up has to bring the scale
  // back to 1 for the camera to reach the sheet.
  engine::Time::SetTimeScale(0);
  Input::SetLockState(CursorLockMode::None);
  Input::SetCursorVisible(true);

  LoadExam();

  // The facing flag names the view the camera is heading for, so it is already set here, before
  // Settle lets the glide finish.
  EXPECT_TRUE(FacingSheet());
  EXPECT_FALSE(FacingDown());
  EXPECT_FALSE(game::PlayerMode::isGameOver);
  EXPECT_FALSE(game::PlayerMode::winCondition);
  EXPECT_FALSE(game::PlayerMode::isPause);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible());
  EXPECT_NE(exam.camera->GetComponent<game::ShakeCamera>(), nullptr);
  // The QTE canvas is put away by a scale of zero, not by deactivating it; phone view gives it its
  // real scale back.
  EXPECT_EQ(exam.qte->transform().localScale, Vector3(0));
  EXPECT_TRUE(exam.guideSheet->activeSelf());
  EXPECT_FALSE(exam.guideIdle->activeSelf());
  EXPECT_FALSE(exam.guidePhone->activeSelf());

  Settle();
  EXPECT_EQ(CameraTransform().position(), kSheet.position);
  ExpectSameRotation(CameraTransform().rotation(), exam.sheet->rotation());
  EXPECT_EQ(Fov(), 30.0f);
  // The head-up anchor took the camera's authored yaw and kept its own pitch and roll.
  ExpectSameRotation(exam.headUp->rotation(), math::Euler(kHeadUp.euler.x, kCameraStart.euler.y, kHeadUp.euler.z));
}

TEST_F(PlayerViewTest, AGlideTakesAboutAFifthOfASecondAndEndsExactlyOnTheAnchor) {
  LoadExam();
  Settle();
  // Sheet view to free look. The first step (t = 1/12) is taken in this frame; twelve float
  // steps of 1/60 x 5 add up to just under 1, so the glide ends in the 13th frame.
  TapMouse(1);
  // With the tap's own frame this makes eleven steps, so t is about 11/12 and the field of view
  // about 30 + 11/12 x 20 = 48.3, still short of 50.
  engine.RunFrames(10);
  EXPECT_NE(CameraTransform().position(), kHeadUp.position);
  EXPECT_LT(Fov(), 50.0f);
  engine.RunFrames(2);
  EXPECT_EQ(CameraTransform().position(), kHeadUp.position);
  EXPECT_EQ(Fov(), 50.0f);
}

TEST_F(PlayerViewTest, EachViewHasItsAnchorFieldOfViewAndGuides) {
  struct Case {
    View view;
    const Placement* anchor;
    float fov;
    bool idle, phone, sheet;
    Vector3 qteScale;
  };
  // Free look comes twice, so that its guides and the zero QTE scale are also checked after the
  // phone and the sheet have changed them.
  const Case cases[] = {
      {View::FreeLook, &kHeadUp, 50, true, false, false, Vector3(0)},
      {View::Phone, &kPhone, 30, false, true, false, kQteScale},
      {View::Sheet, &kSheet, 30, false, false, true, Vector3(0)},
      {View::FreeLook, &kHeadUp, 50, true, false, false, Vector3(0)},
  };
  LoadExam();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(ViewName(c.view));
    GoTo(c.view);
    EXPECT_EQ(CameraTransform().position(), c.anchor->position);
    EXPECT_EQ(Fov(), c.fov);
    EXPECT_EQ(exam.guideIdle->activeSelf(), c.idle);
    EXPECT_EQ(exam.guidePhone->activeSelf(), c.phone);
    EXPECT_EQ(exam.guideSheet->activeSelf(), c.sheet);
    EXPECT_EQ(exam.qte->transform().localScale, c.qteScale);
    // Free look is left out because the camera's rotation there is written from the yaw with pitch
    // and roll 0, not taken from the anchor.
    if (c.view != View::FreeLook) {
      ExpectSameRotation(CameraTransform().rotation(), c.view == View::Phone ? exam.phone->rotation() : exam.sheet->rotation());
    }
  }
}

TEST_F(PlayerViewTest, FreeLookYawStopsAtExactlySeventyEitherWay) {
  // One raw unit of sideways movement turns the head 0.1 x (1/60) x 100 = 1/6 degree.
  struct Step {
    float dx;
    float rotation;
  };
  // The limit applies to the stored yaw, and no overshoot is kept. After -1e6 the yaw is -70, a
  // further -12 (2 degrees) changes nothing, and +12 turns back at once to -68. Had the excess
  // been stored, that last move would have had no visible effect.
  const Step steps[] = {{6, 1}, {1e6f, 70}, {30, 70}, {-1e6f, -70}, {-12, -70}, {12, -68}, {0, -68}};
  LoadExam();
  Settle();
  GoTo(View::FreeLook);
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "mouse " << s.dx << " to " << s.rotation);
    MoveMouse(s.dx);
    // At a limit the yaw is the bound itself and can be compared exactly; between the limits it is
    // a sum of float steps and needs a tolerance.
    if (s.rotation == 70 || s.rotation == -70)
      EXPECT_EQ(Rotation(), s.rotation);
    else
      EXPECT_NEAR(Rotation(), s.rotation, 1e-4f);
    // Written every frame of free look, pitch and roll 0.
    EXPECT_EQ(CameraTransform().rotation(), math::Euler(0, Rotation(), 0));
  }
}

TEST_F(PlayerViewTest, TheYawIsKeptOverATripToThePhone) {
  LoadExam();
  Settle();
  GoTo(View::FreeLook);
  MoveMouse(180);  // 30 degrees
  ASSERT_NEAR(Rotation(), 30, 1e-4f);
  GoTo(View::Phone);
  // While the phone is shown the yaw is kept in the head-up anchor, beside the anchor's own pitch
  // and roll. The glide back aims at that anchor, so the head returns to 30 degrees and not to
  // straight ahead.
  ExpectSameRotation(exam.headUp->rotation(), math::Euler(kHeadUp.euler.x, Rotation(), kHeadUp.euler.z));
  GoTo(View::FreeLook);
  ExpectSameRotation(CameraTransform().rotation(), math::Euler(0, 30, 0));
}

TEST_F(PlayerViewTest, KeysAndMouseButtonsMoveBetweenViews) {
  struct Case {
    View from;
    const char* input;
    View to;
  };
  // The combined rows check that one frame makes one move. In phone view Space and the right
  // button both lead to free look, and pressing them together must not go up and straight down
  // again. In the other two views only one of the pair has an effect, and that one decides.
  const Case cases[] = {
      {View::FreeLook, "Space", View::Phone},       {View::FreeLook, "right", View::FreeLook},
      {View::FreeLook, "left", View::FreeLook},     {View::Phone, "Space", View::FreeLook},
      {View::Phone, "right", View::FreeLook},       {View::Phone, "left", View::Phone},
      {View::Sheet, "Space", View::Sheet},          {View::Sheet, "right", View::FreeLook},
      {View::Sheet, "left", View::Sheet},           {View::Phone, "Space+right", View::FreeLook},
      {View::FreeLook, "Space+right", View::Phone}, {View::Sheet, "Space+right", View::FreeLook},
  };
  LoadExam();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ViewName(c.from) << " + " << c.input);
    GoTo(c.from);
    const std::string input = c.input;
    const bool space = input.find("Space") != std::string::npos;
    const bool right = input.find("right") != std::string::npos;
    if (space) Input::QueueKey(KeyCode::Space, true);
    if (right) Input::QueueMouseButton(1, true);
    if (input == "left") Input::QueueMouseButton(0, true);
    engine.Frame();
    // The releases are queued after the frame that saw the presses and are taken in while
    // settling, so the next row's press counts as a new one.
    Input::QueueKey(KeyCode::Space, false);
    Input::QueueMouseButton(0, false);
    Input::QueueMouseButton(1, false);
    EXPECT_EQ(CurrentView(), c.to) << "now " << ViewName(CurrentView());
    Settle();
    // Asked again after the glide, to show that neither the releases nor the glide's end causes a
    // second change of view.
    EXPECT_EQ(CurrentView(), c.to);
    const Placement& anchor = c.to == View::Phone ? kPhone : c.to == View::Sheet ? kSheet : kHeadUp;
    EXPECT_EQ(CameraTransform().position(), anchor.position);
  }
}

TEST_F(PlayerViewTest, TheScrollWheelTurnsThePencilOnlyInSheetView) {
  struct Case {
    View view;
    float degrees;  // scroll 2 is an axis of 0.2, times 150 degrees
  };
  const Case cases[] = {{View::Sheet, 30}, {View::Phone, 0}, {View::FreeLook, 0}};
  LoadExam();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(ViewName(c.view));
    GoTo(c.view);
    // Back to no rotation before each scroll; otherwise the 30 degrees from the sheet row would
    // still be there when the phone row expects 0.
    exam.pencil->transform().SetRotation(Quaternion(1, 0, 0, 0));
    Input::QueueScroll(2);
    engine.Frame();
    ExpectSameRotation(exam.pencil->transform().rotation(), math::Euler(0, c.degrees, 0));
  }
}

TEST_F(PlayerViewTest, GuideButtonsActOnlyInTheirViews) {
  struct Case {
    View from;
    const char* button;
    View to;
  };
  // Free look is the hub. The sheet opens only from there, the phone button leads down from there
  // and back up from the phone, and either back button leads to free look from both other views. A
  // button pressed elsewhere leaves the view as it was.
  const Case cases[] = {
      {View::FreeLook, "phone", View::Phone},
      {View::FreeLook, "sheet", View::Sheet},
      {View::FreeLook, "answer back", View::FreeLook},
      {View::FreeLook, "phone back", View::FreeLook},
      {View::Sheet, "phone", View::Sheet},
      {View::Sheet, "sheet", View::Sheet},
      {View::Sheet, "answer back", View::FreeLook},
      {View::Sheet, "phone back", View::FreeLook},
      {View::Phone, "sheet", View::Phone},
      {View::Phone, "phone", View::FreeLook},
      {View::Phone, "answer back", View::FreeLook},
      {View::Phone, "phone back", View::FreeLook},
  };
  LoadExam();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ViewName(c.from) << ", " << c.button << " button");
    GoTo(c.from);
    // Made a std::string so that == compares the text; on two const char pointers it would compare
    // addresses.
    const std::string b = c.button;
    // The handlers test only the facing flags, so a hidden button is pressed from code.
    Click(b == "phone"         ? exam.phoneButton
          : b == "sheet"       ? exam.sheetButton
          : b == "answer back" ? exam.answerBack
                               : exam.phoneBack);
    EXPECT_EQ(CurrentView(), c.to) << "now " << ViewName(CurrentView());
    // The two facing flags exclude each other, and this is checked right after the press, while
    // the glide is still running.
    EXPECT_FALSE(FacingDown() && FacingSheet());
    Settle();
  }
}

// These clicks go through the interface system's pointer, so a locked pointer or a hidden guide
// stops them, unlike the direct presses in the test above.
TEST_F(PlayerViewTest, APlayersClicksGoThroughTheShownGuides) {
  LoadExam();
  Settle();
  // A locked pointer stays at the centre, where no guide lies.
  EXPECT_FALSE(ui().ClickButton(*exam.answerBack));
  Tap(KeyCode::E);  // frees the pointer, as a player does
  // In sheet view the free-look guide is hidden, so its phone button cannot be pressed.
  EXPECT_FALSE(ui().ClickButton(*exam.phoneButton));
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(*exam.answerBack)));
  // The click arrives as queued input, so frames have to run before the button's handler can
  // change the view.
  engine.RunFrames(2);
  EXPECT_EQ(CurrentView(), View::FreeLook);
  Settle();
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(*exam.phoneButton)));
  engine.RunFrames(2);
  EXPECT_EQ(CurrentView(), View::Phone);
  Settle();
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(*exam.phoneBack)));
  engine.RunFrames(2);
  EXPECT_EQ(CurrentView(), View::FreeLook);
  Settle();
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(*exam.pauseButton)));
  engine.RunFrames(2);
  EXPECT_TRUE(game::PlayerMode::isPause);
  EXPECT_TRUE(exam.pausePanel->activeSelf());
}

TEST_F(PlayerViewTest, PausingMidGlideFreezesTheCameraUntilThePauseEnds) {
  LoadExam();
  Settle();
  TapMouse(1);  // sheet view to free look
  engine.RunFrames(3);
  Tap(KeyCode::Escape);  // this frame's step was already taken, so the glide moves once more
  ASSERT_TRUE(game::PlayerMode::isPause);
  const Vector3 frozenAt = CameraTransform().position();
  const Quaternion frozenTurn = CameraTransform().rotation();
  const float frozenFov = Fov();
  // Makes sure the glide is still short of its anchor; a glide that had already ended would pass
  // the freeze checks without being frozen.
  ASSERT_NE(frozenAt, kHeadUp.position);

  // Sixty frames are far more than the thirteen a whole glide takes, so a glide that ignored the
  // pause would have arrived by now.
  engine.RunFrames(60);
  EXPECT_EQ(CameraTransform().position(), frozenAt);
  EXPECT_EQ(CameraTransform().rotation(), frozenTurn);
  EXPECT_EQ(Fov(), frozenFov);

  Click(exam.pauseButton);  // ends the pause
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  // The interrupted glide carries on to its anchor without any new input, so a pause holds it and
  // does not cancel it.
  Settle();
  EXPECT_EQ(CameraTransform().position(), kHeadUp.position);
  EXPECT_EQ(Fov(), 50.0f);
}

TEST_F(PlayerViewTest, AGlideStartedDuringAnotherTakesOverFromThePresentPlacement) {
  LoadExam();
  engine.RunFrames(3);  // the start's glide to the sheet is under way
  const Vector3 p0 = CameraTransform().position();
  const Quaternion r0 = CameraTransform().rotation();
  const float f0 = Fov();
  ASSERT_NE(p0, kSheet.position);
  // Still above the sheet's 30, so the opening glide has not ended and the next one really does
  // interrupt it.
  ASSERT_GT(f0, 30.0f);

  TapMouse(1);  // to free look: a new glide whose first step (t = 1/12) is taken at once
  const float t = 1.0f / 12.0f;
  // One step from the captured placement is expected, with nothing added by the older glide. With
  // a field of view of 42, say, the step gives 42 + 8/12, about 42.67. A glide that started from
  // the sheet anchor, or two running together, would miss these values.
  ExpectNear(CameraTransform().position(), p0 + t * (kHeadUp.position - p0));
  EXPECT_NEAR(Fov(), f0 + t * (50.0f - f0), 1e-4f);
  // The target turn is read from the live anchor, because the scene start rewrites its yaw and the
  // authored angles no longer describe it.
  ExpectSameRotation(CameraTransform().rotation(), math::Slerp(r0, exam.headUp->rotation(), t));

  Settle();
  EXPECT_EQ(CurrentView(), View::FreeLook);
  EXPECT_EQ(CameraTransform().position(), kHeadUp.position);
  EXPECT_EQ(Fov(), 50.0f);
}

TEST_F(PlayerViewTest, SheetOptionsFollowKeyCompleteOnEachEntry) {
  auto options = [&] {
    std::vector<bool> shown;
    shown.reserve(4);
    for (int i = 0; i < 4; ++i) shown.push_back(exam.guideSheet->transform().GetChild(i)->gameObject().activeSelf());
    return shown;
  };
  const std::vector<bool> none(4, false), all(4, true);
  LoadExam();
  Settle();
  EXPECT_EQ(options(), none);
  // Only the four options follow the flag; the guide's fifth child stays as authored.
  EXPECT_TRUE(exam.guideSheet->transform().GetChild(4)->gameObject().activeSelf());

  // The flag is static and is set directly here, without playing the key search; leaving the sheet
  // and coming back is what makes the options follow it.
  game::KeySearching::keyComplete = true;  // the key search completes while the sheet is shown
  engine.Frame();
  EXPECT_EQ(options(), none) << "decided on entry, not every frame";
  GoTo(View::FreeLook);
  GoTo(View::Sheet);
  EXPECT_EQ(options(), all);

  game::KeySearching::keyComplete = false;  // an answer was written
  GoTo(View::FreeLook);
  GoTo(View::Sheet);
  EXPECT_EQ(options(), none);
  EXPECT_TRUE(exam.guideSheet->transform().GetChild(4)->gameObject().activeSelf());
}

TEST_F(PlayerViewTest, KeyEFreesThePointerUntilAPauseEnds) {
  LoadExam();
  Settle();
  ASSERT_EQ(Input::lockState(), CursorLockMode::Locked);
  Tap(KeyCode::E);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::cursorVisible());

  GoTo(View::FreeLook);
  GoTo(View::Phone);
  // Longer than a glide, so a lock applied on arrival would show here as well as one applied on
  // the key press.
  engine.RunFrames(30);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None) << "no view change locks it again";

  // The first Escape pauses and leaves the pointer free; the second ends the pause, and that is
  // what locks and hides it again.
  Tap(KeyCode::Escape);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  Tap(KeyCode::Escape);
  EXPECT_EQ(Input::lockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::cursorVisible());
}

TEST_F(PlayerViewTest, KeyEFreesThePointerAlsoInTheLostState) {
  LoadExam();
  Settle();
  game::PlayerMode::isGameOver = true;
  engine.RunFrames(5);
  // Losing does not free the pointer by itself, so the change checked below comes from the key.
  ASSERT_EQ(Input::lockState(), CursorLockMode::Locked);
  Tap(KeyCode::E);
  EXPECT_EQ(Input::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::cursorVisible());
}

// The set-up runs in a fixed order: clear the facing flags, find the canvas and the QteCanvas, add
// the camera shake, bind the pause button, bind the four guide buttons, then lock the pointer and
// start the glide. Each row takes away one piece, and the expected values tell how far the set-up
// got before it stopped.
TEST_F(PlayerViewTest, AMissingInterfacePieceStopsTheSetUpThereWithAnError) {
  struct Case {
    const char* name;
    ExamOptions options;
    const char* fragment;  // of the error line
    bool shakeAdded;
    bool pauseBound;
    int guideButtonsBound;  // of phone, sheet, answer back and phone back, in that order
  };
  auto without = [](std::string leaveOut) {
    ExamOptions o;
    o.leaveOut = std::move(leaveOut);
    return o;
  };
  ExamOptions noCanvas;
  noCanvas.assignCanvas = false;
  const Case cases[] = {
      {"no canvas", noCanvas, "canvas", false, false, 0},
      {"no QteCanvas", without("QteCanvas"), "QteCanvas", false, false, 0},
      {"no pause button", without("Btn_Stop"), "Btn_Stop", true, false, 0},
      {"no phone button", without("Guide_Idle/PhoneButton"), "Guide_Idle child 0", true, true, 0},
      {"no sheet button", without("Guide_Idle/SheetButton"), "Guide_Idle child 1", true, true, 1},
      {"no answer back button", without("Answer/Guide_Phone (1)/BackButton"), "Guide_Phone (1)", true, true, 2},
      {"no phone back button", without("Guide_Phone/BackButton"), "Guide_Phone child 0", true, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TypeRegistry::Get().ResetStatics();
    // The pointer starts free, so that finding it locked afterwards would mean the set-up ran past
    // the missing piece.
    Input::SetLockState(CursorLockMode::None);
    // Set after the statics are reset, since the reset would wipe it, and set to true so that the
    // cleared flag checked below is the set-up's own work.
    game::PlayerMode::isFacingSheet = true;
    // Capturing has to begin before the load, because the error is logged during it.
    engine::LogCapture log;
    LoadExam(c.options);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerMode"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment));
    EXPECT_FALSE(FacingSheet()) << "the facing flags are cleared before anything is looked up";
    EXPECT_EQ(exam.camera->GetComponent<game::ShakeCamera>() != nullptr, c.shakeAdded);
    // The row that leaves this button out has no component whose listeners could be counted.
    if (auto* stop = exam.pauseButton->GetComponent<engine::ui::Button>()) {
      EXPECT_EQ(stop->onClick.listenerCount(), c.pauseBound ? 1u : 0u);
    }
    // Listed in the order of binding, so an index below guideButtonsBound means bound. With no
    // sheet button the count is 1: the phone button has one listener, the sheet entry is skipped,
    // and the two back buttons have none.
    GameObject* guideButtons[] = {exam.phoneButton, exam.sheetButton, exam.answerBack, exam.phoneBack};
    for (int i = 0; i < 4; ++i) {
      auto* b = guideButtons[i]->GetComponent<engine::ui::Button>();
      if (!b) continue;
      EXPECT_EQ(b->onClick.listenerCount(), i < c.guideButtonsBound ? 1u : 0u) << guideButtons[i]->path();
    }
    EXPECT_EQ(Input::lockState(), CursorLockMode::None) << "the set-up stopped before locking the pointer";
    // More frames than a whole glide needs, so a camera still at its authored position was not
    // moved at all.
    engine.RunFrames(20);
    EXPECT_EQ(CameraTransform().position(), kCameraStart.position) << "no glide";
  }
}

}  // namespace
}  // namespace gametest
