// PlayerMode: scene-start set-up, per-frame input, view glides, and the exam's outcome.
#include "game/PlayerMode.h"

#include "engine/core/EaseToward.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "game/KeyBindings.h"
#include "game/KeySearching.h"
#include "game/LevelManager.h"
#include "game/PictureFadeIn.h"
#include "game/RandomAnswer.h"
#include "game/Settings.h"
#include "game/SettingsPanel.h"
#include "game/ShakeCamera.h"
#include "game/SoundManager.h"
#include "game/Timer.h"

#include <algorithm>
#include <functional>

namespace game {

using engine::GameObject;
using engine::Input;
using engine::Log;
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {
// Free look uses 50, while 30 serves both the phone view and the sheet view; the narrower angle
// makes what lies on the desk fill more of the screen.
constexpr float kFreeLookFov = 50;
constexpr float kDownFov = 30;
// Bounds free look to -70..70 degrees of yaw, and is also the angle of the caught turn on either
// side.
constexpr float kYawLimit = 70;
constexpr float kCaughtFov = 50;
constexpr double kOfferDelay = 2.0;
constexpr double kResultDelay = 0.5;

// A null parent gives null, as does a missing child, so lookups can be nested and tested once at
// the end.
GameObject* ChildOf(GameObject* o, int index) {
  Transform* t = o ? o->transform().GetChild(index) : nullptr;
  return t ? &t->gameObject() : nullptr;
}
// start + clamp(t) x (target - start), landing exactly on the target once t reaches 1: in float
// the formula itself can stop a rounding step short of an anchor.
template <typename T>
T Toward(const T& start, const T& target, float t) {
  // From 50 to 30 with t = 0.25 this gives 50 + 0.25 x (-20) = 45; a negative t counts as 0 and
  // gives the start.
  return t >= 1 ? target : start + math::Clamp01(t) * (target - start);
}
// A glide's share of the way in this frame: the scaled step times the speed, both read each frame.
auto GlideStep(const PlayerMode& player) {
  // The lambda holds a reference to the player, so it must not outlive it. At time scale 0 the
  // step is 0, which keeps a glide where it is during a pause and lets it go on after the resume.
  return [&player] { return Time::deltaTime * player.speed; };
}
GameObject* ChildOf(GameObject* o, std::string_view name) {
  Transform* t = o ? o->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

// --- set-up and per frame ---

void PlayerMode::Start() {
  // The view flags are static and outlive a scene, so a new exam must clear them itself. downHead
  // at the end of Start toggles isFacingSheet and needs it false here.
  isFacingDown = false;
  isFacingSheet = false;
  // The player's own mouse sensitivity (100 unless changed).
  sensitive = SettingsStore::Current().mouseSensitivity;
  sensitivityVersion = SettingsStore::version();
  // From here on a failed lookup ends the set-up early: the pointer lock, the camera lookup, the
  // reset of the time scale and the first glide all come later and are then skipped.
  if (!Require(canvas, "canvas")) return;
  qte = ChildOf(canvas, "QteCanvas");
  if (!qte) {
    Log::Error("PlayerMode: the canvas '{}' has no child 'QteCanvas'", canvas->path());
    return;
  }
  // The scale must be read before it is overwritten, because SetQteShown restores this value. The
  // panel is hidden by scale, not by SetActive, so it stays active while out of sight.
  curScl = qte->transform().localScale;
  qte->transform().localScale = zeroScl;

  shakeCamera = &gameObject().AddComponent<ShakeCamera>();

  quitBtn = canvas->FindChild<engine::ui::Button>("Btn_Stop");
  if (!quitBtn) {
    Log::Error("PlayerMode: the canvas '{}' has no button 'Btn_Stop'", canvas->path());
    return;
  }
  quitBtn->onClick.AddListener(*this, [this] { PauseGame(); });

  SetActive(guideButton, false);

  GameObject* idle = ChildOf(canvas, "Guide_Idle");
  // Bound in order; a missing button stops the set-up there, the ones before it stay bound.
  struct Binding {
    engine::ui::Button* button;
    const char* what;
    std::function<void()> handler;
  };
  // The view methods toggle their flag without looking at the current view, so the handlers check
  // it first. Without the test on child 0, pressSpace could set isFacingDown while the sheet view
  // is still on.
  const Binding bindings[] = {
      {engine::ui::Button::OnChild(idle, 0), "Guide_Idle child 0",
       [this] {
         if (!isFacingSheet) pressSpace();
       }},
      {engine::ui::Button::OnChild(idle, 1), "Guide_Idle child 1",
       [this] {
         if (!isFacingDown && !isFacingSheet) downHead();
       }},
      {engine::ui::Button::OnChild(ChildOf(ChildOf(canvas, "Answer"), "Guide_Phone (1)"), 0), "Answer/Guide_Phone (1) child 0",
       [this] { BackButton(); }},
      {engine::ui::Button::OnChild(ChildOf(canvas, "Guide_Phone"), 0), "Guide_Phone child 0", [this] { BackButton(); }},
  };
  for (const Binding& b : bindings) {
    if (!b.button) {
      Log::Error("PlayerMode: the canvas '{}' has no button at {}", canvas->path(), b.what);
      return;
    }
    b.button->onClick.AddListener(*this, b.handler);
  }

  LockPointer(true);
  isGameOver = false;
  winCondition = false;
  // Must be set before downHead below: GlideTo changes the field of view only when mainCamera is
  // known.
  mainCamera = GetComponent<engine::Camera>();
  teacher = GameObject::Find("Teacher");
  isPause = false;
  Time::SetTimeScale(1);
  // Turns isFacingSheet from false to true, so the exam opens on the sheet, and stores the
  // starting yaw in targetPosition for the first look up.
  downHead();
}

// Both phone-guide buttons lead here, and the flags decide which view is left. In free look both
// flags are false and the press does nothing.
void PlayerMode::BackButton() {
  if (isFacingDown && !isFacingSheet) {
    Log::Info("qzt back button: phone view to free look");
    upHead();
  } else if (isFacingSheet && !isFacingDown) {
    upHead_2();
  }
}

void PlayerMode::Update() {
  // A sensitivity changed in the settings during the exam holds at once.
  if (sensitivityVersion != SettingsStore::version()) {
    sensitivityVersion = SettingsStore::version();
    sensitive = SettingsStore::Current().mouseSensitivity;
  }
  if (Input::GetKeyDown(KeyBindings::Key(GameAction::ShowPointer))) FreePointer();
  // Runs before the pause and game-over tests, so the lookup goes on in any state until the object
  // is found.
  InitAdUI();
  PauseOnFocusLoss();

  // A pause stops looking and view changes. The caught branch below does not test isPause, and
  // callGameOver keeps it to one run per loss.
  if (!isGameOver && !isPause) {
    if (!isFacingDown && !isFacingSheet) {
      // With an axis value of 0.5, a frame of 0.02 s and sensitivity 100 the yaw moves by 1
      // degree; from 69.5 it stops at 70. The yaw is kept in its own field, so the glides to the
      // desk and back do not disturb it.
      rotation = std::clamp(rotation + Input::GetAxis("Mouse X") * Time::deltaTime * sensitive, -kYawLimit, kYawLimit);
      transform().SetRotation(math::Euler(0, rotation, 0));
    }
    if (!isFacingSheet) {
      // The key and the right button share one else-if chain, so pressing both in one frame
      // changes the view once instead of down and up again.
      if (Input::GetKeyDown(KeyBindings::Key(GameAction::LookDown))) {
        Log::Info("qzt Space");
        pressSpace();
      } else if (Input::GetMouseButtonDown(1) && isFacingDown) {
        Log::Info("qzt right button: phone view to free look");
        upHead();
      }
    }
    if (!isFacingDown && isFacingSheet && Input::GetMouseButtonDown(1)) {
      upHead_2();
      Log::Info("qzt right button: sheet view to free look");
    }
    // Tested after the right button: a click that has just left the sheet view no longer turns the
    // pencil in this frame.
    if (isFacingSheet && pencilObject)
      pencilObject->transform().Rotate(Vector3(0, Input::GetAxis("Mouse ScrollWheel") * rotationSpeed, 0));
  } else if (isGameOver && !callGameOver) {
    StartCaughtSequence();
  }

  // Repeats on each frame of a loss, starting with the frame that StartCaughtSequence sets the
  // flag in, until ContinueGame clears it. A view flag or guide set in between is thus put back.
  if (callGameOver) GameOver();
  // A loss in the same frame wins over a finished sheet. callWin keeps WinGame from running again
  // on later frames.
  if (winCondition && !isGameOver && !callWin) {
    WinGame();
    callWin = true;
  }
  // The settings panel over the pause takes its own Escape.
  if (Input::GetKeyDown(KeyBindings::Key(GameAction::Pause)) && !isGameOver && !winCondition && !SettingsPanel::keysTaken())
    PauseGame();
}

// --- views ---

void PlayerMode::GlideTo(Transform* anchor, float fieldOfView) {
  // Without an anchor no glide starts and the running ones go on, but the callers still flip their
  // flags and guides.
  if (!anchor) {
    Log::Error("PlayerMode on '{}': a camera anchor is not assigned", gameObject().path());
    return;
  }
  // Must come first: it stops all running sequences, so a turn or field-of-view glide started
  // before it would be cancelled at once.
  PositionCamera(anchor->position());
  StartSequence(RotateCoroutine(anchor->rotation()));
  if (mainCamera) StartSequence(ChangeFOV(mainCamera->fieldOfView, fieldOfView));
}

// Writes the yaw to return to into the free-look anchor and keeps the anchor's pitch and roll.
// Leaving free look at yaw 35 makes the next glide to targetPosition end at 35. Without an
// argument the camera's present yaw is taken.
void PlayerMode::CaptureYaw(std::optional<float> yaw) {
  if (!targetPosition) return;
  Vector3 anchor = targetPosition->eulerAngles();
  targetPosition->SetRotation(math::Euler(anchor.x, yaw ? *yaw : transform().eulerAngles().y, anchor.z));
}

void PlayerMode::SetQteShown(bool shown) {
  if (qte) qte->transform().localScale = shown ? curScl : zeroScl;
}

// Toggles between free look and the phone view. It does not test for the sheet view; callers must
// do that.
void PlayerMode::pressSpace() {
  if (isFacingDown) {
    Log::Info("qzt pressSpace: phone view to free look");
    GlideTo(targetPosition, kFreeLookFov);
    ShowGuides(false, true, false);
    SetQteShown(false);
  } else {
    Log::Info("qzt pressSpace: free look to phone view");
    // Has to precede the glide, which turns the camera away from the yaw to be remembered.
    CaptureYaw();
    GlideTo(downPosition, kDownFov);
    ShowGuides(false, false, true);
    SetQteShown(true);
  }
  isFacingDown = !isFacingDown;
}

void PlayerMode::upHead() {
  GlideTo(targetPosition, kFreeLookFov);
  // A toggle, not a reset: called outside the phone view it would mark the phone view as on.
  // Update and BackButton test isFacingDown first.
  isFacingDown = !isFacingDown;
  ShowGuides(false, true, false);
  SetQteShown(false);
}

void PlayerMode::upHead_2() {
  Log::Info("qzt upHead_2: sheet view to free look");
  GlideTo(targetPosition, kFreeLookFov);
  // Also a toggle. ContinueGame calls this method twice and counts on the two flips cancelling
  // out.
  isFacingSheet = !isFacingSheet;
  ShowGuides(false, true, false);
  SetQteShown(false);
}

// Expects to start from free look, since it flips isFacingSheet and stores the present yaw as the
// one to come back to. The first four children of the guide show only while
// KeySearching::keyComplete is set.
void PlayerMode::downHead() {
  CaptureYaw();
  GlideTo(sheetPosition, kDownFov);
  isFacingSheet = !isFacingSheet;
  ShowGuides(true, false, false);
  if (guideButton)
    for (int i = 0; i < 4; ++i) SetActive(ChildOf(guideButton, i), KeySearching::keyComplete);
}

void PlayerMode::PositionCamera(Vector3 target) {
  // Stops more than glides: the waits in ShowAdsPanel and Result are sequences of this component
  // too, so a view change during them cancels the offer or the result panel.
  StopAllSequences();
  StartSequence(PositionCoroutine(target));
}

engine::Sequence PlayerMode::PositionCoroutine(Vector3 target) {
  return engine::EaseToward(transform().position(), target, GlideStep(*this), Toward<Vector3>,
                            [this](const Vector3& p) { transform().SetPosition(p); });
}

engine::Sequence PlayerMode::RotateCoroutine(Quaternion targetRotation) {
  return engine::EaseToward(transform().rotation(), targetRotation, GlideStep(*this), math::Slerp,
                            [this](const Quaternion& r) { transform().SetRotation(r); });
}

engine::Sequence PlayerMode::ChangeFOV(float currentFOV, float targetFOV) {
  return FieldOfViewSequence(currentFOV, targetFOV, std::nullopt);
}

// Here isLeft also picks the yaw set at the end: true gives 70, false gives -70.
engine::Sequence PlayerMode::ChangeFOV(float currentFOV, float targetFOV, bool isLeft) {
  return FieldOfViewSequence(currentFOV, targetFOV, isLeft);
}

// Shared by both ChangeFOV overloads. An empty closingTurnLeft leaves the rotation alone, so that
// a plain view change does not fight with RotateCoroutine.
engine::Sequence PlayerMode::FieldOfViewSequence(float currentFOV, float targetFOV, std::optional<bool> closingTurnLeft) {
  return engine::EaseToward(
      currentFOV, targetFOV, GlideStep(*this), Toward<float>,
      [this](float fov) {
        if (mainCamera) mainCamera->fieldOfView = fov;
      },
      [this, closingTurnLeft] {
        if (closingTurnLeft) transform().SetRotation(math::Euler(0, *closingTurnLeft ? kYawLimit : -kYawLimit, 0));
      });
}

// --- outcome ---

void PlayerMode::StartCaughtSequence() {
  float x = 0;
  if (teacher)
    x = teacher->transform().position().x;
  else
    Log::Error("PlayerMode: no object named 'Teacher' for the caught sequence");
  // The teacher's side picks the picture and the turn: x = -2 gives picture 0 and yaw -70, x = 3
  // gives picture 1 and yaw 70. An x of exactly 0, or no teacher at all, counts as the second
  // case.
  size_t picture = x < 0 ? 0 : 1;
  if (picture < GetCaught.size()) {
    // With scares softened the picture comes in over a moment; PictureFadeIn reads the setting.
    if (GameObject* shown = GetCaught[picture]; shown && !shown->GetComponent<PictureFadeIn>())
      shown->AddComponent<PictureFadeIn>();
    // Shown after the fade component is in place, so that its OnEnable can start the picture
    // transparent. After a revive a second loss finds the component already there and adds no
    // other.
    SetActive(GetCaught[picture], true);
  } else
    Log::Error("PlayerMode on '{}': GetCaught has no element {}", gameObject().path(), picture);
  if (mainCamera) StartSequence(ChangeFOV(mainCamera->fieldOfView, kCaughtFov, x >= 0));
  // Tells Update that this loss has been handled; otherwise the pictures, the shake and the offer
  // would start anew on each frame.
  callGameOver = true;
  Log::Info("qzt caught: the exam is lost");
  StartSequence(ShowAdsPanel());
}

void PlayerMode::GameOver() {
  isFacingDown = false;
  isFacingSheet = false;
  ShowGuides(false, false, false);
  SetQteShown(false);
  if (quitBtn) quitBtn->transform().localScale = zeroScl;
}

void PlayerMode::InitAdUI() {
  if (IAAParentUI) return;
  IAAParentUI = GameObject::FindWithTag("IAA");
  // Hidden by scale, so the object stays active; ChangeAdState shows it by setting the scale to 1.
  if (IAAParentUI) IAAParentUI->transform().localScale = zeroScl;
}

engine::Sequence PlayerMode::ShowAdsPanel() {
  if (shakeCamera) shakeCamera->shake();
  co_await engine::WaitForSeconds{kOfferDelay};
  ChangeAdState(true);
}

// Showing falls through to the result when there is no offer object, when the revive has been used
// (canIAA is false) or when the loss would repeat. ShowResult calls back with false, and that path
// never calls ShowResult, so the two cannot loop.
void PlayerMode::ChangeAdState(bool isShow) {
  if (!IAAParentUI) {
    if (isShow) ShowResult();
    return;
  }
  if (isShow && (!canIAA || !LossCanBeUndone()))
    ShowResult();
  else if (isShow)
    IAAParentUI->transform().localScale = Vector3(1);
  else
    IAAParentUI->transform().localScale = zeroScl;
}

bool PlayerMode::LossCanBeUndone() {
  // A revive cannot help a player whose time is up or whose sheet holds five wrong answers: the
  // same loss would follow on the next frame.
  GameObject* countdown = GameObject::Find("TimeCountdown");
  // A missing countdown or Timer does not rule out the revive; only a timer at 0 or below does.
  if (Timer* timer = countdown ? countdown->GetComponent<Timer>() : nullptr; timer && timer->timeLeft() <= 0) return false;
  // Four wrong answers still allow a revive, the fifth does not.
  if (auto* sheet = GameObject::FindObjectOfType<RandomAnswer>(); sheet && sheet->wrongCount() >= 5) return false;
  return true;
}

void PlayerMode::ShowResult() {
  // The offer disappears at once, while the result panel and the free pointer follow after
  // kResultDelay.
  StartSequence(Result());
  ChangeAdState(false);
}

engine::Sequence PlayerMode::Result() {
  co_await engine::WaitForSeconds{kResultDelay};
  SetActive(resultObject, true);
  FreePointer();
}

void PlayerMode::ContinueGame() {
  Log::Info("qzt ContinueGame: the revive was granted");
  canIAA = false;
  isGameOver = false;
  // Must be false before the next Update, or GameOver would clear the view flags and hide the
  // guides again.
  callGameOver = false;
  for (GameObject* picture : GetCaught) SetActive(picture, false);
  // GameOver left isFacingSheet false. This call makes it true, the second upHead_2 false and
  // downHead true, so play resumes in the sheet view. Each of the three stops the sequences before
  // it, so the last glide, to sheetPosition, is the one that runs.
  upHead_2();
  ChangeAdState(false);
  SetActive(guideButton, true);
  SetActive(guideIdle, true);
  SetQteShown(false);
  if (quitBtn) quitBtn->transform().localScale = Vector3(1);
  Input::SetLockState(engine::CursorLockMode::Locked);
  upHead_2();
  downHead();
  // downHead kept the caught turn's yaw; free look goes on from where the player looked.
  CaptureYaw(rotation);
}

void PlayerMode::WinGame() {
  Time::SetTimeScale(0);
  PlaySound("Win");
  SetActive(winObject, true);
  SetActive(resultObject, true);
  FreePointer();
  // UnLockLevel never lowers the record: with 4 reached, winning an exam whose nextLevel is 3
  // leaves it at 4.
  LevelManager::instance().UnLockLevel(nextLevel);
}

void PlayerMode::PauseOnFocusLoss() {
  const bool focused = engine::Screen::hasFocus;
  // Only the change from focused to unfocused counts, so it must be worked out before hadFocus is
  // overwritten. Over three unfocused frames in a row just the first is a loss.
  const bool lost = hadFocus && !focused;
  hadFocus = focused;
  // A player who switched away finds the exam paused; coming back changes nothing. An
  // advertisement or a host dialog on screen has the game stopped already.
  if (lost && !isPause && !isGameOver && !winCondition && !Input::overlay()) {
    Log::Info("qzt the window lost focus: pause");
    // PauseGame toggles, so the isPause test above is needed: losing focus during a pause would
    // otherwise resume the exam.
    PauseGame();
  }
}

// One entry for the stop button, the pause key and the loss of focus: isPause decides whether the
// call pauses or resumes.
void PlayerMode::PauseGame() {
  Log::Info("qzt PauseGame: winCondition {} isGameOver {}", winCondition, isGameOver);
  if (winCondition && isGameOver) return;
  PlaySound("Key");
  if (isPause) {
    Log::Info("qzt resume");
    isPause = false;
    Time::SetTimeScale(1);
    SetActive(pauseObject, false);
    LockPointer(true);
  } else {
    Log::Info("qzt pause");
    isPause = true;
    Time::SetTimeScale(0);
    SetActive(pauseObject, true);
    FreePointer();
  }
}

void PlayerMode::RestartGame() {
  PlaySound("Key");
  // These flags are static and would otherwise carry over into the reloaded scene. The time scale
  // may still be 0 from a pause or a win; Start sets it to 1 after its lookups succeed.
  isFacingDown = false;
  isFacingSheet = false;
  ShowGuides(false, false, false);
  engine::SceneManager::ReloadActiveScene();
}

void PlayerMode::MainMenu() {
  PlaySound("Key");
  engine::SceneManager::LoadScene("0_Menu");
}

void PlayerMode::EndGame() {
  PlaySound("Key");
  engine::SceneManager::LoadScene("Level_End");
}

// --- helpers ---

void PlayerMode::PlaySound(const std::string& name) { SoundManager::PlayInScene(name); }

// Sets all three guides on each call, so a caller names the complete state and no guide of the
// previous view stays on.
void PlayerMode::ShowGuides(bool sheet, bool idle, bool phone) {
  SetActive(guideButton, sheet);
  SetActive(guideIdle, idle);
  SetActive(guidePhone, phone);
}

// Accepts null, so an unassigned scene field costs its own effect and does not stop the steps
// after it.
void PlayerMode::SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

void PlayerMode::LockPointer(bool hide) {
  Input::SetLockState(engine::CursorLockMode::Locked);
  if (hide) Input::SetCursorVisible(false);
}

void PlayerMode::FreePointer() {
  Input::SetLockState(engine::CursorLockMode::None);
  Input::SetCursorVisible(true);
}

void PlayerMode::Reflect(engine::TypeBuilder<PlayerMode>& t) {
  // The Static entries point at class-wide variables: one value for the process, which is why
  // Start resets the view, outcome and pause flags. Private and Field entries belong to the single
  // component.
  t.Static("isFacingDown", &isFacingDown)
      .Static("isFacingSheet", &isFacingSheet)
      .Static("isGameOver", &isGameOver)
      .Static("winCondition", &winCondition)
      .Static("canIAA", &canIAA, false)
      .Static("isPause", &isPause)
      .Private("sensitive", &PlayerMode::sensitive)
      .Private("rotation", &PlayerMode::rotation)
      .Field("targetPosition", &PlayerMode::targetPosition)
      .Field("downPosition", &PlayerMode::downPosition)
      .Field("sheetPosition", &PlayerMode::sheetPosition)
      .Field("speed", &PlayerMode::speed)
      .Field("guideButton", &PlayerMode::guideButton)
      .Field("guideIdle", &PlayerMode::guideIdle)
      .Field("guidePhone", &PlayerMode::guidePhone)
      .Field("pencilObject", &PlayerMode::pencilObject)
      .Field("resultObject", &PlayerMode::resultObject)
      .Field("pauseObject", &PlayerMode::pauseObject)
      .Field("winObject", &PlayerMode::winObject)
      .Field("canvas", &PlayerMode::canvas)
      .Field("nextLevel", &PlayerMode::nextLevel)
      .Field("GetCaught", &PlayerMode::GetCaught)
      .Private("mainCamera", &PlayerMode::mainCamera)
      .Private("callWin", &PlayerMode::callWin)
      .Private("callGameOver", &PlayerMode::callGameOver)
      .Private("rotationSpeed", &PlayerMode::rotationSpeed)
      .Private("teacher", &PlayerMode::teacher)
      .Private("qte", &PlayerMode::qte)
      .Private("IAAParentUI", &PlayerMode::IAAParentUI)
      .Private("shakeCamera", &PlayerMode::shakeCamera)
      .Private("quitBtn", &PlayerMode::quitBtn)
      .Private("curScl", &PlayerMode::curScl)
      .Private("zeroScl", &PlayerMode::zeroScl)
      .Method("pressSpace", &PlayerMode::pressSpace)
      .Method("downHead", &PlayerMode::downHead)
      .Method("upHead", &PlayerMode::upHead)
      .Method("upHead_2", &PlayerMode::upHead_2)
      .Method("PauseGame", &PlayerMode::PauseGame)
      .Method("ShowResult", &PlayerMode::ShowResult)
      .Method("ContinueGame", &PlayerMode::ContinueGame)
      .Method("RestartGame", &PlayerMode::RestartGame)
      .Method("MainMenu", &PlayerMode::MainMenu)
      .Method("EndGame", &PlayerMode::EndGame);
}

}  // namespace game
