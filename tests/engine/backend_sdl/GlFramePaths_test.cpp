// Where the GL renderer draws a frame: straight into the window, through the offscreen target
// (and a copy), or through the effect pass; what each path shows, pixel for pixel; screenshots of
// frames that went to the window; and what culling leaves out of the picture (nothing seen).
#include "SdlFixture.h"

#include "engine/render/RenderWorld.h"

#include <SDL.h>

#include <functional>

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

class GlFramePathsTest : public sdltest::SdlTest {
 protected:
  // A lit room of every kind of draw: a textured floor, static and moving meshes, a world-space
  // sheet with a text, and a screen-space panel with a label, under a lamp and the sun.
  void Room() {
    Load([this] {
      camera_ = &CameraLookingAt({0, 1.6f, -4}, {0, 0.8f, 0});
      camera_->backgroundColor = {0.45f, 0.6f, 0.8f, 1};
      auto& floor = Mesh("Floor", "Plane", {0, 0, 0}, {12, 1, 12}, {1, 1, 1, 1});
      floor.texture = "floor_tiles";
      floor.textureScale = {6, 6};
      Mesh("Desk", "Box", {-1.2f, 0.7f, 0}, {1.2f, 0.05f, 0.7f}, {0.75f, 0.55f, 0.35f, 1}).texture = "wood";
      Mesh("Head", "Sphere", {1.2f, 1.1f, 0.5f}, {0.3f, 0.35f, 0.3f}, {0.94f, 0.79f, 0.66f, 1});
      box_ = &Mesh("Box", "Box", {0.2f, 0.5f, 1}, {0.8f, 1.0f, 0.8f}, {0.85f, 0.12f, 0.1f, 1}, false);
      box_->transform().SetLocalEulerAngles({0, 30, 0});
      Mesh("Teacher", "Capsule", {-2, 0.9f, 2}, {1, 1.8f, 1}, {0.3f, 0.3f, 0.35f, 1}, false).texture = "fabric";
      auto& lamp = Make("Lamp", {0, 3, -1})->AddComponent<engine::Light>();
      lamp.type = "Point";
      lamp.intensity = 1.2f;
      lamp.range = 6;
      auto& sun = Make("Sun")->AddComponent<engine::Light>();
      sun.type = "Directional";
      sun.intensity = 0.6f;
      sun.transform().SetLocalEulerAngles({50, 30, 0});
      volume_ = &Make("Global Volume")->AddComponent<engine::Volume>();

      // The sheet lies on the desk, seen at an angle.
      GameObject* sheet = Make("Sheet", {-1.2f, 0.73f, 0});
      sheet->transform().SetLocalEulerAngles({90, 0, 0});
      sheet->transform().localScale = {0.002f, 0.002f, 0.002f};
      auto& canvas = sheet->AddComponent<engine::ui::Canvas>();
      canvas.renderMode = engine::UiRenderMode::WorldSpace;
      canvas.dynamicPixelsPerUnit = 2;
      sheet->AddComponent<engine::ui::RectTransform>().sizeDelta = {300, 200};
      GameObject* paper = Make("Paper", {}, &sheet->transform());
      paper->AddComponent<engine::ui::RectTransform>().SetStretch();
      paper->AddComponent<engine::ui::Image>().SetColor({0.97f, 0.97f, 0.95f, 1});
      GameObject* title = Make("Title", {}, &sheet->transform());
      title->AddComponent<engine::ui::RectTransform>().SetStretch();
      auto& t = title->AddComponent<engine::ui::Text>();
      t.SetText("期中考试");
      t.SetFontSize(48);
      t.SetColor({0.1f, 0.1f, 0.2f, 1});

      GameObject* hud = ScreenCanvas("HUD");
      GameObject* panel = Make("Panel", {}, &hud->transform());
      auto& prt = panel->AddComponent<engine::ui::RectTransform>();
      prt.anchorMin = prt.anchorMax = prt.pivot = {0.0f, 1.0f};
      prt.sizeDelta = {700, 160};
      prt.anchoredPosition = {20, -20};
      auto& image = panel->AddComponent<engine::ui::Image>();
      image.sprite = "rounded";
      image.SetColor({0, 0, 0, 0.45f});
      label_ = &Label(hud->transform(), "Answered", "已回答：3/10", {40, 40}, {600, 100}, 64);
    });
  }

  engine::Camera* camera_ = nullptr;
  engine::MeshRenderer* box_ = nullptr;
  engine::Volume* volume_ = nullptr;
  engine::ui::Text* label_ = nullptr;
};

TEST_F(GlFramePathsTest, TheWindowShowsWhatTheOffscreenPathShows) {
  Room();
  if (!renderer().windowHasDepth()) GTEST_SKIP() << "the window has no depth buffer: every frame is drawn offscreen";
  renderer().readBackWindow = true;
  struct Case {
    const char* what;
    float vignette, chromatic;
    engine::ViewportRect rect;
  };
  const Case cases[] = {
      {"no effect: straight into the window", 0, 0, {0, 0, 1, 1}},
      {"the vignette: the effect pass writes the window", 0.8f, 0, {0, 0, 1, 1}},
      {"colour fringes and the vignette", 0.6f, 0.6f, {0, 0, 1, 1}},
      {"the middle half of the window, black beside it", 0, 0, {0.25f, 0, 0.5f, 1}},
      {"a shake that runs off the window", 0, 0, {-0.005f, -0.005f, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_->vignetteIntensity = c.vignette;
    volume_->chromaticAberrationIntensity = c.chromatic;
    camera_->rect = c.rect;

    renderer().drawToWindow = true;
    engine.RunFrames(1);
    EXPECT_TRUE(renderer().lastFrameInWindow());
    EXPECT_EQ(renderer().lastFrameHadEffects(), c.vignette > 0 || c.chromatic > 0);
    const engine::RgbaImage direct = renderer().windowPicture();
    // The screenshot draws the frame again offscreen: the same picture.
    const engine::RgbaImage shot = Frame();

    renderer().drawToWindow = false;
    engine.RunFrames(1);
    EXPECT_FALSE(renderer().lastFrameInWindow());
    const engine::RgbaImage copied = renderer().windowPicture();
    const engine::RgbaImage offscreen = Frame();

    ASSERT_EQ(direct.width, 1280);
    ASSERT_EQ(offscreen.width, 1280);
    // Software GL keeps a window's rows the other way up from a texture's and rounds a few
    // interpolated values (and the interface's edge coverage) by a step or two differently there:
    // no more than that, at a few pixels in a thousand.
    EXPECT_EQ(Differing(direct, offscreen, 0, 0, 1280, 720, 6), 0) << "straight into the window differs from offscreen";
    EXPECT_LT(Differing(direct, offscreen, 0, 0, 1280, 720, 0), 1280 * 720 / 300);
    // The screenshot is the offscreen picture of the same frame, exactly; the copy shows it as it is.
    EXPECT_EQ(Differing(shot, offscreen, 0, 0, 1280, 720, 0), 0) << "the screenshot differs from the offscreen picture";
    EXPECT_EQ(Differing(copied, offscreen, 0, 0, 1280, 720, 0), 0) << "the copy to the window differs from its source";
    // The room really is in the picture: the red box in the middle, the label's ink at the top left.
    const sdltest::Rgb centre = Mean(direct, 660, 380, 20, 20);
    EXPECT_GT(centre.r, 2 * centre.g);
  }
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_frame_paths.png"))));
}

TEST_F(GlFramePathsTest, AScreenshotShowsTheFrameAsItWasShownThoughTheSceneHasChangedSince) {
  Room();
  if (!renderer().windowHasDepth()) GTEST_SKIP() << "the window has no depth buffer: every frame is drawn offscreen";
  renderer().readBackWindow = true;
  engine.RunFrames(2);
  ASSERT_TRUE(renderer().lastFrameInWindow());
  const engine::RgbaImage shown = renderer().windowPicture();
  const int calls = renderer().stats().drawCalls;
  // Between the frame and the screenshot (a script's `set` lines): the box moves, the label's
  // text is replaced by a longer one (its old characters are gone), the vignette comes on.
  box_->transform().localPosition.x += 1.0f;
  label_->SetText("已回答：4/10，还剩六道题没有回答");
  volume_->vignetteIntensity = 0.8f;
  const engine::RgbaImage shot = Frame();
  // As the window showed it (to the window's rounding, see above).
  EXPECT_EQ(Differing(shown, shot, 0, 0, 1280, 720, 6), 0);
  EXPECT_LT(Differing(shown, shot, 0, 0, 1280, 720, 0), 1280 * 720 / 300);
  EXPECT_EQ(renderer().stats().drawCalls, calls) << "drawing the frame again changed the frame's counts";
  // A second screenshot reads the same picture back.
  EXPECT_EQ(Differing(shot, Frame(), 0, 0, 1280, 720, 0), 0);
  // The next frame shows the changes.
  engine.RunFrames(1);
  EXPECT_GT(Differing(shown, renderer().windowPicture(), 0, 0, 1280, 720), 5000);
  EXPECT_GT(Differing(shown, Frame(), 0, 0, 1280, 720), 5000);
}

TEST_F(GlFramePathsTest, CullingLeavesOutNothingThatShows) {
  Load([this] {
    camera_ = &CameraLookingAt({0, 1.5f, 0}, {0, 1.5f, 5});
    camera_->backgroundColor = {0.2f, 0.2f, 0.25f, 1};
    // The camera stands inside a room of walls and on a floor larger than the view.
    auto& floor = Mesh("Floor", "Plane", {0, 0, 0}, {60, 1, 60}, {1, 1, 1, 1});
    floor.texture = "floor_tiles";
    floor.textureScale = {30, 30};
    Mesh("Ceiling", "Plane", {0, 3, 0}, {60, 1, 60}, {0.9f, 0.9f, 0.9f, 1}).transform().SetLocalEulerAngles({180, 0, 0});
    for (int i = 0; i < 4; ++i) {
      auto& wall = Mesh("Wall", "Box", {0, 1.5f, 0}, {1, 1, 1}, {0.85f, 0.83f, 0.77f, 1});
      wall.texture = "wall";
      wall.transform().SetLocalEulerAngles({0, 90.0f * static_cast<float>(i), 0});
      wall.transform().localPosition = wall.transform().rotation() * Vector3(0, 1.5f, 8);
      wall.transform().localScale = {16, 3, 0.1f};
    }
    // Desks all round, static and moving, and a lamp over some of them; the room's heads.
    for (int i = 0; i < 40; ++i) {
      const float a = 0.157f * static_cast<float>(i), r = 2.0f + 0.12f * static_cast<float>(i);
      const Vector3 at{r * std::sin(a), 0.7f, r * std::cos(a)};
      Mesh("Desk", "Box", at, {1.0f, 0.05f, 0.6f}, {0.75f, 0.55f, 0.35f, 1}, i % 3 != 0).texture = "wood";
      Mesh("Head", "Sphere", at + Vector3(0, 0.5f, 0.5f), {0.25f, 0.28f, 0.25f}, {0.94f, 0.79f, 0.66f, 1}, i % 2 == 0);
    }
    for (float z : {-4.0f, 4.0f}) {
      auto& lamp = Make("Lamp", {0, 2.8f, z})->AddComponent<engine::Light>();
      lamp.type = "Point";
      lamp.range = 5;
    }
    // A sheet behind the camera and one in front of it.
    for (float z : {-3.0f, 3.0f}) {
      GameObject* sheet = Make("Sheet", {0.5f, 1.2f, z});
      sheet->transform().localScale = {0.005f, 0.005f, 0.005f};
      auto& canvas = sheet->AddComponent<engine::ui::Canvas>();
      canvas.renderMode = engine::UiRenderMode::WorldSpace;
      sheet->AddComponent<engine::ui::RectTransform>().sizeDelta = {200, 120};
      GameObject* paper = Make("Paper", {}, &sheet->transform());
      paper->AddComponent<engine::ui::RectTransform>().SetStretch();
      paper->AddComponent<engine::ui::Image>().SetColor({0.1f, 0.8f, 0.3f, 1});
    }
  });
  auto& world = engine.GetSystem<engine::RenderWorld>();
  for (float yaw : {0.0f, 70.0f, 180.0f, 250.0f}) {
    SCOPED_TRACE(testing::Message() << "looking at yaw " << yaw);
    camera_->transform().SetLocalEulerAngles({10, yaw, 0});
    world.culling = true;
    engine.RunFrames(1);
    const engine::RgbaImage culled = Frame();
    EXPECT_GT(renderer().stats().culled, 10) << "half the room is behind the camera";
    world.culling = false;
    engine.RunFrames(1);
    EXPECT_EQ(renderer().stats().culled, 0);
    EXPECT_EQ(Differing(culled, Frame(), 0, 0, 1280, 720, 0), 0);
  }
}

}  // namespace

// With skipUnchangedFrames (the game's windowed loop), a frame just like the last one shown is
// neither drawn nor shown, and anything that changes the picture draws it: a moved mesh, a new
// text, an effect, the window uncovered. A screenshot of a skipped frame is the frame shown.
TEST_F(GlFramePathsTest, AFrameLikeTheLastIsNotDrawnAgainUntilSomethingChanges) {
  Room();
  renderer().skipUnchangedFrames = true;
  engine.RunFrames(1);
  ASSERT_FALSE(renderer().lastFrameSkipped()) << "the first frame is drawn";
  const engine::RgbaImage shown = Frame();
  const int drawCalls = renderer().stats().drawCalls;
  engine.RunFrames(1);
  EXPECT_TRUE(renderer().lastFrameSkipped()) << "nothing changed";
  EXPECT_EQ(renderer().stats().drawCalls, drawCalls) << "the stats stay those of the frame shown";
  EXPECT_EQ(Differing(Frame(), shown, 0, 0, 1280, 720, 0), 0);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a moving mesh moved",
       [this] {
         box_->transform().SetPosition(box_->transform().position() + Vector3{0.1f, 0, 0});
       }},
      {"a label's text", [this] { label_->SetText("已回答：4/10"); }},
      {"a label's colour",
       [this] {
         label_->SetColor({1, 0, 0, 1});
       }},
      {"the vignette", [this] { volume_->vignetteIntensity = 0.5f; }},
      {"the camera turned",
       [this] {
         camera_->transform().SetLocalEulerAngles({0, 5, 0});
       }},
      {"the window uncovered",
       [this] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         e.window.windowID = SDL_GetWindowID(platform_->window());
         SDL_PushEvent(&e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    engine.RunFrames(1);
    EXPECT_FALSE(renderer().lastFrameSkipped());
    engine.RunFrames(1);
    EXPECT_TRUE(renderer().lastFrameSkipped()) << "and then it stands still again";
  }
  renderer().skipUnchangedFrames = false;
  engine.RunFrames(1);
  EXPECT_FALSE(renderer().lastFrameSkipped()) << "off, every frame is drawn";
}
