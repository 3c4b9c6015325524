// The exam scene of the game tests, built in code, and the view helpers of its fixture.
#include "ExamScene.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/SoundManager.h"

namespace gametest {

namespace ui = engine::ui;
using engine::Vector2;

// The order is part of the contract: tests reach the win sound as index 1. The music is the only
// entry that loops and carries the BGMType flag.
std::vector<game::Sound> ExamSounds() {
  auto sound = [](const char* name, const char* clip, float volume, bool loop, bool music) {
    game::Sound s;
    s.name = name;
    s.audioClip = clip;
    s.volume = volume;
    s.loop = loop;
    s.BGMType = music;
    return s;
  };
  return {sound("Key", "gt.key", 1, false, false), sound("Win", "gt.win", 0.8f, false, false),
          sound("BGM", "gt.music", 0.5f, true, true)};
}

namespace {

// The canvas child the scene being built leaves out.
std::string leftOut;

// Compares full paths, so leaving out "Guide_Phone/BackButton" does not touch the button of the
// same name under "Answer/Guide_Phone (1)". An empty name leaves out nothing.
bool LeftOut(const GameObject* o) { return !leftOut.empty() && o->path() == "Canvas/" + leftOut; }

// Without a parent the object becomes a root, which is where Locate looks for the anchors and the
// camera.
GameObject* Place(const char* name, const Placement& p, Transform* parent = nullptr) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetPosition(p.position);
  o->transform().SetRotation(engine::math::Euler(p.euler));
  return o;
}

// An interface object that fills its parent's rectangle.
GameObject* Panel(const char* name, GameObject* parent, bool active = true) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  o->AddComponent<ui::RectTransform>().SetStretch();
  o->SetActive(active);
  // A panel left out is renamed, not skipped: the builder can still use the pointer and add
  // children, but a search by the original path finds neither the panel nor anything below it.
  if (LeftOut(o)) o->name += " (left out)";
  return o;
}

// A button whose centre sits at `at` canvas units from its parent's bottom-left corner.
GameObject* ButtonAt(const char* name, GameObject* parent, Vector2 at) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  auto& rt = o->AddComponent<ui::RectTransform>();
  // Both anchors sit in the parent's corner, so the position is a plain offset. Btn_Stop at 1800,
  // 1000 with size 120 by 80 covers x 1740 to 1860 and y 960 to 1040.
  rt.anchorMin = rt.anchorMax = Vector2(0.0f);
  rt.anchoredPosition = at;
  rt.sizeDelta = {120, 80};
  o->AddComponent<ui::Image>();
  // A button left out keeps its object and image, so a search by path succeeds while GetComponent
  // for the Button gives null.
  if (!LeftOut(o)) o->AddComponent<ui::Button>();
  return o;
}

}  // namespace

void BuildExamScene(const ExamOptions& options) {
  // The helpers read this file-wide name, so it has to be set before the first panel or button is
  // made.
  leftOut = options.leaveOut;
  GameObject* headUp = Place("HeadUpAnchor", kHeadUp);
  GameObject* phone = Place("PhoneAnchor", kPhone);
  GameObject* sheet = Place("SheetAnchor", kSheet);
  GameObject* pencil = GameObject::Create("PencilSP");

  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  // The authored scale differs from both the hidden 0 and a plain 1, so a test can tell which of
  // them was applied.
  Panel("QteCanvas", canvas)->transform().localScale = kQteScale;
  ButtonAt("Btn_Stop", canvas, {1800, 1000});
  GameObject* idle = Panel("Guide_Idle", canvas);
  ButtonAt("PhoneButton", idle, {200, 100});
  ButtonAt("SheetButton", idle, {400, 100});
  GameObject* answer = Panel("Answer", canvas);
  // This back button belongs to the answer panel, which starts active; the one under Guide_Phone
  // starts inside an inactive panel.
  ButtonAt("BackButton", Panel("Guide_Phone (1)", answer), {600, 100});
  GameObject* phoneGuide = Panel("Guide_Phone", canvas, false);
  ButtonAt("BackButton", phoneGuide, {800, 100});
  GameObject* sheetGuide = Panel("Guide_Sheet", canvas);
  const char* options4[] = {"OptionA", "OptionB", "OptionC", "OptionD"};
  // The centres lie at x = 1000, 1150, 1300 and 1450; at 120 units wide the buttons stay 30 apart.
  for (int i = 0; i < 4; ++i) ButtonAt(options4[i], sheetGuide, {1000.0f + 150.0f * static_cast<float>(i), 100});
  Panel("Hint", sheetGuide);  // a fifth child, not one of the four options
  GameObject* result = Panel("ResultPanel", canvas, false);
  GameObject* pausePanel = Panel("PausePanel", canvas, false);
  GameObject* win = Panel("WinPanel", canvas, false);
  GameObject* caughtLeft = Panel("Caught_Left", canvas, false);
  GameObject* caughtRight = Panel("Caught_Right", canvas, false);

  GameObject* declineButton = nullptr;
  // The panel is built active, since hiding it is left to the player's set-up. Without it
  // declineButton stays null and no listener is bound below.
  if (options.revivePanel) {
    GameObject* revive = Panel("RevivePanel", canvas);
    revive->tag = "IAA";
    declineButton = ButtonAt("Decline", revive, {960, 500});
  }
  GameObject* teacher = GameObject::Create("Teacher");
  teacher->tag = "Teacher";
  teacher->transform().SetPosition({options.teacherX, 0, 3});

  GameObject* camera = Place("Main Camera", kCameraStart);
  camera->tag = "MainCamera";
  // The starting field of view of 60 is neither the sheet view's 30 nor the caught sequence's 50,
  // so each zoom is a real change.
  camera->AddComponent<engine::Camera>().fieldOfView = kAuthoredFov;
  // The fields are filled after AddComponent returns, so code run inside that call sees them
  // unset. They are complete before the first frame, which LoadExam runs after the build.
  auto& player = camera->AddComponent<game::PlayerMode>();
  player.targetPosition = &headUp->transform();
  player.downPosition = &phone->transform();
  player.sheetPosition = &sheet->transform();
  player.guideButton = sheetGuide;
  player.guideIdle = idle;
  player.guidePhone = phoneGuide;
  player.pencilObject = pencil;
  player.resultObject = result;
  player.pauseObject = pausePanel;
  player.winObject = win;
  player.canvas = options.assignCanvas ? canvas : nullptr;
  player.nextLevel = options.nextLevel;
  // The order counts: the left picture comes first, the right one second.
  player.GetCaught = {caughtLeft, caughtRight};
  // Declining the offer, bound in data as a scene file binds it.
  if (declineButton)
    declineButton->GetComponent<ui::Button>()->onClick.persistentListeners.push_back({camera, "PlayerMode", "ShowResult"});

  GameObject::Create("SoundManager")->AddComponent<game::SoundManager>().sounds = options.sounds;
  // Ends the effect of leaveOut with this build; the next one sets its own.
  leftOut.clear();
}

// The canvas, the camera and the three anchors must exist, as they are dereferenced here. The
// canvas children may be missing and are then null, as RevivePanel and Decline are without a
// revive panel.
Exam Exam::Locate(engine::Scene& scene) {
  auto root = [&](const char* name) { return scene.FindRoot(name); };
  GameObject* canvas = root("Canvas");
  auto under = [&](const char* path) -> GameObject* {
    Transform* t = canvas->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  };
  Exam e;
  e.camera = root("Main Camera");
  e.player = e.camera->GetComponent<game::PlayerMode>();
  e.view = e.camera->GetComponent<engine::Camera>();
  e.headUp = &root("HeadUpAnchor")->transform();
  e.phone = &root("PhoneAnchor")->transform();
  e.sheet = &root("SheetAnchor")->transform();
  e.qte = under("QteCanvas");
  e.pauseButton = under("Btn_Stop");
  e.guideIdle = under("Guide_Idle");
  e.phoneButton = under("Guide_Idle/PhoneButton");
  e.sheetButton = under("Guide_Idle/SheetButton");
  e.answerBack = under("Answer/Guide_Phone (1)/BackButton");
  e.guidePhone = under("Guide_Phone");
  e.phoneBack = under("Guide_Phone/BackButton");
  e.guideSheet = under("Guide_Sheet");
  e.revive = under("RevivePanel");
  e.decline = under("RevivePanel/Decline");
  e.result = under("ResultPanel");
  e.pausePanel = under("PausePanel");
  e.win = under("WinPanel");
  e.caughtLeft = under("Caught_Left");
  e.caughtRight = under("Caught_Right");
  e.teacher = root("Teacher");
  e.pencil = root("PencilSP");
  return e;
}

// Used in failure messages. The switch has no default, so a compiler can warn when a new view has
// no name; the "?" covers a value outside the enum.
const char* ViewName(View v) {
  switch (v) {
    case View::FreeLook: return "free look";
    case View::Phone: return "phone view";
    case View::Sheet: return "sheet view";
  }
  return "?";
}

void ExamTest::LoadExam(const ExamOptions& options) {
  // The options are captured by copy because the builder runs again on every later load of the
  // level, such as a restart, when the caller's argument may be gone.
  engine.RegisterScene("Level_1", [options](engine::Scene&) { BuildExamScene(options); });
  ASSERT_TRUE(engine.LoadSceneNow("Level_1")) << engine.lastLoadError();
  // Located after the load and before the first frame, so the pointers are ready when the player's
  // set-up runs.
  exam = Exam::Locate(*engine.activeScene());
  engine.Frame();
}

// Free look has no flag of its own: it is the state in which neither is set. If both were set, the
// phone would win.
View ExamTest::CurrentView() const {
  if (FacingDown()) return View::Phone;
  if (FacingSheet()) return View::Sheet;
  return View::FreeLook;
}

void ExamTest::GoTo(View to) {
  // Already there, it runs no frames at all, so callers must not count on time passing.
  if (CurrentView() == to) return;
  // Every move passes through free look: there is no direct way between phone and sheet.
  if (CurrentView() != View::FreeLook) {
    TapMouse(1);
    Settle();
  }
  // From sheet to phone this makes the right button, 20 frames, Space and 20 more frames. For free
  // look neither line applies, as the right button has already done the work.
  if (to == View::Phone) Tap(KeyCode::Space);
  if (to == View::Sheet) Click(exam.sheetButton);
  Settle();
  ASSERT_EQ(CurrentView(), to) << "could not reach " << ViewName(to);
}

// Presses the component directly, without a pointer position, so it works while the cursor is
// locked. An object that was not found and one without a Button fail separately.
void ExamTest::Click(GameObject* buttonObject) {
  ASSERT_NE(buttonObject, nullptr);
  auto* button = buttonObject->GetComponent<engine::ui::Button>();
  ASSERT_NE(button, nullptr) << buttonObject->path();
  button->Click();
}

}  // namespace gametest
