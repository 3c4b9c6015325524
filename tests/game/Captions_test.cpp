// Captions in the shipped first exam: each cue's text and side, off until the settings turn
// them on, how long a caption stays and how many show, the footsteps only while they come
// nearer, the size and opacity settings followed live, and a line that never covers the phone,
// the sheet or a button in any of the three views.
#include "GameFixture.h"

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScenePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/Captions.h"
#include "game/PlayerMode.h"
#include "game/RandomAnswer.h"
#include "game/Settings.h"
#include "game/SoundCues.h"
#include "game/SoundManager.h"
#include "game/TeacherController.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::UiRect;
using engine::Vector3;
using game::Captions;
using game::GameSettings;
using game::SettingsStore;
using game::SoundManager;
using Side = Captions::Side;
using testing::ElementsAre;

GameSettings CaptionsOn(float size = 1, float opacity = 0.6f) {
  GameSettings s;
  s.captions = true;
  s.captionSize = size;
  s.captionOpacity = opacity;
  return s;
}

float Overlap(const UiRect& a, const UiRect& b) {
  const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

class CaptionsTest : public GameTest {
 protected:
  CaptionsTest() {
    engine::SceneLoader::Install(engine);
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    EXPECT_TRUE(SettingsStore::Apply(GameSettings{}));
    captions = game::CreateCaptions()->GetComponent<Captions>();
  }
  ~CaptionsTest() override {
    (void)SettingsStore::Apply(GameSettings{});  // the next test starts from the defaults
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
  }

  // The first exam with its intro seen, settled in the sheet view it starts in.
  void LoadExam() {
    SetStatic("YearTip", "isInit", true);
    ASSERT_TRUE(engine.LoadSceneNow("Level_1")) << engine.lastLoadError();
    engine.RunFrames(60);
  }
  GameObject& Child(const char* name) const { return captions->transform().Find(name)->gameObject(); }
  engine::ui::Text& Line() const { return *Child("Line").GetComponent<engine::ui::Text>(); }
  std::string Shown() const { return Line().text(); }
  engine::UiSystem& ui() { return engine.GetSystem<engine::UiSystem>(); }

  // Puts `object` at `local` in the camera's own axes (+x its right, +z ahead).
  static void PlaceFromCamera(GameObject& object, const Vector3& local) {
    const engine::Transform& camera = GameObject::Find("Main Camera")->transform();
    object.transform().SetPosition(camera.position() + camera.rotation() * local);
  }

  Captions* captions = nullptr;
};

TEST(CaptionTexts, EachCueHasAFixedTextForEachSide) {
  struct Case {
    const char* cue;
    Side side;
    const char* text;
  };
  for (const Case& c : {
           Case{"Footsteps", Side::Left, "[脚步声：老师从左边走近]"},
           Case{"Footsteps", Side::Right, "[脚步声：老师从右边走近]"},
           Case{"Footsteps", Side::None, "[脚步声：老师走近]"},
           Case{"TowardsPlayer", Side::Left, "[老师从左边朝你走来]"},
           Case{"TowardsPlayer", Side::None, "[老师朝你走来]"},
           Case{"Anomaly", Side::Right, "[怪异声响：右边有东西出现了]"},
           Case{"Glitch", Side::Left, "[左边传来刺耳的故障杂音]"},
           Case{"Sponsor", Side::Right, "[手机响起广告音乐]"},
           // What a player need not hear has no caption.
           Case{"Key", Side::None, ""},
           Case{"BGM", Side::Left, ""},
       }) {
    EXPECT_EQ(Captions::TextFor(c.cue, c.side), c.text) << c.cue;
  }
}

TEST(CaptionTexts, TheSideIsTakenFromTheListenersView) {
  struct Case {
    const char* name;
    float yaw;
    Vector3 position;
    Side side;
  };
  // The ear at (1, 1, 1); at yaw 0 it looks along +z with +x on its right.
  for (const Case& c : {
           Case{"ahead and to the left", 0, {-2, 1, 4}, Side::Left},
           Case{"ahead and to the right", 0, {3, 1, 2}, Side::Right},
           Case{"behind, to the left", 0, {-1, 1, -3}, Side::Left},
           Case{"straight ahead", 0, {1.1f, 1, 6}, Side::None},
           Case{"straight behind", 0, {1, 1, -6}, Side::None},
           Case{"above the ear, nowhere to the side", 0, {1, 4, 1}, Side::None},
           Case{"height does not count", 0, {3, -5, 1}, Side::Right},
           // Turned to look along +x: +z is now on the left.
           Case{"turned right, what was ahead is left", 90, {1, 1, 5}, Side::Left},
           Case{"turned left, what was ahead is right", -90, {1, 1, 5}, Side::Right},
       }) {
    const engine::AudioListenerPose ear{{1, 1, 1}, engine::math::Euler(0, c.yaw, 0)};
    EXPECT_EQ(Captions::SideOf(ear, c.position), c.side) << c.name;
  }
}

TEST_F(CaptionsTest, OffByDefaultAndTurnedOnWhileTheGameRuns) {
  LoadExam();
  SoundManager::PlayInScene("Sponsor");
  engine.RunFrames(2);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(Child("Line").activeSelf());
  EXPECT_FALSE(Child("Back").activeSelf());
  EXPECT_TRUE(captions->lines().empty());
  // Turned on while the music plays, its caption shows at once.
  ASSERT_TRUE(SettingsStore::Apply(CaptionsOn()));
  engine.Frame();
  ASSERT_FALSE(captions->lines().empty());
  EXPECT_EQ(captions->lines().back(), "[手机响起广告音乐]");
  EXPECT_NE(Shown().find("[手机响起广告音乐]"), std::string::npos);
  EXPECT_TRUE(Child("Line").activeInHierarchy());
  EXPECT_TRUE(Child("Back").activeInHierarchy());
  ASSERT_TRUE(SettingsStore::Apply(GameSettings{}));
  engine.Frame();
  EXPECT_EQ(Shown(), "");
}

TEST_F(CaptionsTest, EachCueShowsWithTheSideItComesFrom) {
  ASSERT_TRUE(SettingsStore::Apply(CaptionsOn()));
  struct Case {
    const char* cue;
    const char* source;  // what it comes from: the teacher, an anomaly, or nothing
    Vector3 fromCamera;
    const char* text;
  };
  for (const Case& c : {
           Case{"TowardsPlayer", "Teacher", {-3, 0, 2}, "[老师从左边朝你走来]"},
           Case{"TowardsPlayer", "Teacher", {4, 0, 1}, "[老师从右边朝你走来]"},
           Case{"TowardsPlayer", "Teacher", {0, 0, 5}, "[老师朝你走来]"},
           Case{"Anomaly", "Anomaly/Board Face", {-2, 0, 3}, "[怪异声响：左边有东西出现了]"},
           Case{"Glitch", "Anomaly/Board Face", {2, 0, 3}, "[右边传来刺耳的故障杂音]"},
           Case{"Sponsor", nullptr, {}, "[手机响起广告音乐]"},
       }) {
    SCOPED_TRACE(std::string(c.cue) + " " + c.text);
    LoadExam();
    if (c.source) {
      GameObject* from = engine::ScenePath::Find(c.source);
      ASSERT_NE(from, nullptr);
      from->SetActive(true);
      PlaceFromCamera(*from, c.fromCamera);
    }
    SoundManager::PlayInScene(c.cue);
    engine.Frame();
    // The newest line; the teacher's own steps may show above it.
    ASSERT_FALSE(captions->lines().empty());
    EXPECT_EQ(captions->lines().back(), c.text);
  }
}

TEST_F(CaptionsTest, ACaptionStaysItsTimeOrWhileItsSoundPlaysAndTwoAtMostShow) {
  ASSERT_TRUE(SettingsStore::Apply(CaptionsOn()));
  LoadExam();
  SoundManager* sounds = SoundManager::InScene();
  ASSERT_NE(sounds, nullptr);
  auto source = [&](const char* name) {
    for (const game::Sound& s : sounds->sounds)
      if (s.name == name) return s.source.get();
    return static_cast<engine::AudioSource*>(nullptr);
  };
  sounds->Play("Sponsor");  // music that loops
  sounds->Play("Anomaly");
  engine.Frame();
  EXPECT_THAT(captions->lines(), ElementsAre("[手机响起广告音乐]", "[怪异声响：有东西出现了]"));
  // A third cue: the two newest show, the newest below.
  GameObject::Find("Teacher")->SetActive(false);  // the approach comes from no one in particular
  sounds->Play("TowardsPlayer");
  engine.Frame();
  EXPECT_THAT(captions->lines(), ElementsAre("[怪异声响：有东西出现了]", "[老师朝你走来]"));
  EXPECT_EQ(Shown(), "[老师朝你走来]");
  EXPECT_EQ(Child("Earlier").GetComponent<engine::ui::Text>()->text(), "[怪异声响：有东西出现了]");
  // One above the other inside the background, the newest below (y grows downwards).
  const UiRect back = ui().Locate(Child("Back")).rect, line = ui().Locate(Child("Line")).rect,
               earlier = ui().Locate(Child("Earlier")).rect;
  EXPECT_LT(earlier.bottom(), line.y + 1);
  for (const UiRect& row : {line, earlier}) {
    EXPECT_GE(row.x, back.x);
    EXPECT_GE(row.y, back.y);
    EXPECT_LE(row.right(), back.right());
    EXPECT_LE(row.bottom(), back.bottom());
  }
  // A cue told again is not shown twice.
  sounds->Play("Anomaly");
  engine.Frame();
  EXPECT_THAT(captions->lines(), ElementsAre("[老师朝你走来]", "[怪异声响：有东西出现了]"));

  // Each goes once its hold has passed and its sound has ended; the looping music stays.
  engine.RunFrames(static_cast<int>(Captions::kHoldSeconds * 60) - 10);
  EXPECT_EQ(captions->lines().size(), 2u);
  for (int frame = 0; frame < 20 * 60 && (source("Anomaly")->isPlaying() || source("TowardsPlayer")->isPlaying()); ++frame)
    engine.Frame();
  engine.RunFrames(20);
  EXPECT_THAT(captions->lines(), ElementsAre("[手机响起广告音乐]"));
  EXPECT_EQ(Child("Earlier").GetComponent<engine::ui::Text>()->text(), "");
  EXPECT_FALSE(Child("Earlier").activeSelf());
  sounds->Stop("Sponsor");
  engine.RunFrames(2);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(Child("Back").activeSelf());
}

TEST_F(CaptionsTest, FootstepsAreCaptionedOnlyWhileTheyComeNearer) {
  ASSERT_TRUE(SettingsStore::Apply(CaptionsOn()));
  LoadExam();
  GameObject* teacher = GameObject::Find("Teacher");
  teacher->SetActive(false);  // the walker below is the only one about
  GameObject* walker = GameObject::Create("Walker");
  auto& steps = walker->AddComponent<engine::AudioSource>();
  steps.clip = "gt.music";
  steps.loop = true;
  PlaceFromCamera(*walker, {-5, 0, 1});
  steps.Play();
  game::SoundCues::Tell({game::SoundCues::kFootsteps, &steps});
  auto walk = [&](Vector3 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      walker->transform().SetPosition(walker->transform().position() + step);
      engine.Frame();
    }
  };
  const engine::Transform& camera = GameObject::Find("Main Camera")->transform();
  const Vector3 toward = camera.rotation() * Vector3(0.02f, 0, 0);
  walk(toward, 10);
  EXPECT_EQ(Shown(), "[脚步声：老师从左边走近]");
  // Walking away: the caption goes within its hold.
  walk(-toward, static_cast<int>(Captions::kFootstepsHoldSeconds * 60) + 2);
  EXPECT_EQ(Shown(), "");
  // Standing still while the steps play is no coming nearer either.
  walk(toward, 5);
  EXPECT_NE(Shown(), "");
  walk({}, static_cast<int>(Captions::kFootstepsHoldSeconds * 60) + 2);
  EXPECT_EQ(Shown(), "");
  // Far off, coming nearer is not yet worth a caption.
  PlaceFromCamera(*walker, {-(Captions::kFootstepsRange + 3), 0, 0});
  walk(toward, 20);
  EXPECT_EQ(Shown(), "");
  // Once the steps stop, so does their caption, however near they were coming.
  PlaceFromCamera(*walker, {3, 0, 0});
  walk(-toward, 5);
  EXPECT_EQ(Shown(), "[脚步声：老师从右边走近]");
  steps.Stop();
  walk(-toward, static_cast<int>(Captions::kFootstepsHoldSeconds * 60) + 2);
  EXPECT_EQ(Shown(), "");
}

TEST_F(CaptionsTest, TheTeacherTellsItsFootstepsWhenItStartsWalking) {
  LoadExam();
  std::vector<engine::AudioSource*> told;
  const int listening = game::SoundCues::Listen([&](const game::SoundCue& cue) {
    if (cue.name == game::SoundCues::kFootsteps) told.push_back(cue.source.get());
  });
  // The first dwell lasts at most the teacher's longest wait; then it walks to a patrol point.
  engine.RunFrames(8 * 60);
  game::SoundCues::Unlisten(listening);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), GameObject::Find("Teacher")->GetComponent<engine::AudioSource>());
}

TEST_F(CaptionsTest, SizeAndOpacityFollowTheSettings) {
  LoadExam();
  struct Case {
    float size, opacity;
    float fontSize, alpha;
  };
  for (const Case& c : {Case{1, 0.6f, 34, 0.6f}, Case{2, 0.25f, 68, 0.25f}, Case{0.75f, 1, 25.5f, 1},
                        // out of range, brought into it
                        Case{5, -1, 68, 0}}) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(SettingsStore::Apply(CaptionsOn(c.size, c.opacity)));
    SoundManager::PlayInScene("Sponsor");
    engine.Frame();
    EXPECT_FLOAT_EQ(Line().fontSize(), c.fontSize);
    EXPECT_FLOAT_EQ(Child("Earlier").GetComponent<engine::ui::Text>()->fontSize(), c.fontSize);
    EXPECT_FLOAT_EQ(Child("Back").GetComponent<engine::ui::Image>()->color().a, c.alpha);
    // The background grows with the text it holds.
    const UiRect back = ui().Locate(Child("Back")).rect;
    EXPECT_GE(back.h, Line().fontSize() * engine::Screen::height / 1080.0f);
  }
}

// The rectangle a set of meshes covers on the screen, as the camera sees it.
UiRect Projected(const GameObject& root) {
  const engine::Camera* camera = engine::Camera::main();
  float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
  root.ForEachInSubtree([&](GameObject& o) {
    if (!o.GetComponent<engine::MeshRenderer>()) return;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
      const Vector3 p = camera->WorldToScreenPoint(o.transform().TransformPoint(local));
      if (p.z <= 0) continue;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  });
  const auto h = static_cast<float>(engine::Screen::height), w = static_cast<float>(engine::Screen::width);
  const float left = std::max(minX, 0.0f), right = std::min(maxX, w), top = std::max(h - maxY, 0.0f),
              bottom = std::min(h - minY, h);
  return right > left && bottom > top ? UiRect{left, top, right - left, bottom - top} : UiRect{};
}

TEST_F(CaptionsTest, TheLineNeverCoversThePhoneTheSheetOrAButton) {
  for (float size : {1.0f, 2.0f}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(SettingsStore::Apply(CaptionsOn(size)));
    LoadExam();
    // In each view the two lines of captions show.
    auto check = [&](const char* view, bool phoneOnScreen, bool sheetOnScreen) {
      SCOPED_TRACE(view);
      SoundManager::PlayInScene("Sponsor");
      SoundManager::PlayInScene("Glitch");
      engine.Frame();
      ASSERT_EQ(captions->lines().size(), 2u);
      const UiRect box = ui().Locate(Child("Back")).rect;
      EXPECT_GE(box.x, 0);
      EXPECT_GE(box.y, 0);
      EXPECT_LE(box.right(), 1280);
      EXPECT_LE(box.bottom(), 720);
      const engine::UiPlacement phone = ui().Locate(*engine::ScenePath::Find("Canvas/QteCanvas"));
      EXPECT_EQ(phone.shown, phoneOnScreen);
      if (phone.shown) {
        EXPECT_EQ(Overlap(box, phone.rect), 0) << "the phone";
      }
      const UiRect sheet = Projected(GameObject::FindObjectOfType<game::RandomAnswer>()->gameObject());
      EXPECT_EQ(sheet.w > 0, sheetOnScreen);
      EXPECT_EQ(Overlap(box, sheet), 0) << "the sheet";
      for (const UiRect& area : Captions::KeepClear()) EXPECT_EQ(Overlap(box, area), 0) << area.x << ", " << area.y;
      // The rows stack inside the box, each as tall as the lines its text wraps to: at the
      // phone's side a large caption takes two lines, and the one above moves up for it.
      const UiRect line = ui().Locate(Child("Line")).rect, earlier = ui().Locate(Child("Earlier")).rect;
      EXPECT_LE(earlier.bottom(), line.y + 1);
      EXPECT_GE(earlier.y, box.y);
      EXPECT_LE(line.bottom(), box.bottom());
      if (size == 2.0f && phoneOnScreen) {
        const float rowHeight = Child("Line").GetComponent<engine::ui::RectTransform>()->sizeDelta.y;  // canvas units
        EXPECT_GE(rowHeight, 2 * Captions::kFontSize * size * 1.3f) << "a wrapped caption";
      }
    };
    check("sheet", false, true);
    TapMouse(1);
    engine.RunFrames(40);
    ASSERT_FALSE(game::PlayerMode::isFacingSheet);
    check("free look", false, false);
    Tap(KeyCode::Space);
    engine.RunFrames(40);
    ASSERT_TRUE(game::PlayerMode::isFacingDown);
    check("phone", true, false);
  }
}

}  // namespace
}  // namespace gametest
