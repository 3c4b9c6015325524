// The GL renderer on a real (hidden) window: a furnished fixture scene, its effects and its
// interface, read back pixel by pixel, plus screenshots to look at.
#include "SdlFixture.h"

#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

#include <cstdio>
#include <fstream>

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using sdltest::Rgb;

namespace {

class GlRendererTest : public sdltest::SdlTest {
 protected:
  // The room of the screenshot: a red box on a tiled floor under a lamp, the answered count
  // in the top-left corner and a strong vignette.
  void FixtureScene() {
    Load([this] {
      auto& cam = CameraLookingAt({0, 1.6f, -4}, {0, 0.6f, 0});
      cam.backgroundColor = {0.45f, 0.6f, 0.8f, 1};
      auto& floor = Mesh("Floor", "Plane", {0, 0, 0}, {12, 1, 12}, {1, 1, 1, 1});
      floor.texture = "floor_tiles";
      floor.textureScale = {6, 6};
      box_ = &Mesh("Box", "Box", {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, {0.85f, 0.12f, 0.1f, 1}, false);
      box_->transform().SetLocalEulerAngles({0, 30, 0});
      auto& lamp = Make("Lamp", {0, 3, -1.5f})->AddComponent<engine::Light>();
      lamp.type = "Point";
      lamp.color = {1, 0.95f, 0.85f, 1};
      lamp.intensity = 1.2f;
      lamp.range = 8;
      auto& sun = Make("Sun")->AddComponent<engine::Light>();
      sun.type = "Directional";
      sun.intensity = 0.6f;
      sun.transform().SetLocalEulerAngles({50, 30, 0});
      volume_ = &Make("Global Volume")->AddComponent<engine::Volume>();
      volume_->vignetteIntensity = 0.8f;
      GameObject* hud = ScreenCanvas("HUD");
      label_ = &Label(hud->transform(), "Answered", "已回答：3/10", {40, 40}, {600, 100}, 64);
    });
  }

  engine::MeshRenderer* box_ = nullptr;
  engine::Volume* volume_ = nullptr;
  engine::ui::Text* label_ = nullptr;
};

TEST_F(GlRendererTest, FixtureSceneShowsTheBoxTheLabelAndTheVignette) {
  FixtureScene();
  engine.RunFrames(2);
  std::string error;
  const std::string path = ScreenshotPath("render_fixture.png");
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(path)));
  std::printf("screenshot: %s (%s)\n", path.c_str(), platform_->contextDescription().c_str());
  engine::RgbaImage shot = Frame();
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);

  // The box fills the middle of the picture in its own red.
  Rgb centre = Mean(shot, 620, 340, 40, 40);
  EXPECT_GT(centre.r, 90);
  EXPECT_GT(centre.r, centre.g * 2.5);
  EXPECT_GT(centre.r, centre.b * 2.5);

  // The same frame without the vignette: the corners are much brighter, the middle the same.
  volume_->vignetteIntensity = 0.0f;
  engine.RunFrames(1);
  engine::RgbaImage plain = Frame();
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_fixture_no_vignette.png"))));
  for (auto [x, y] : {std::pair{1240, 0}, std::pair{1240, 680}, std::pair{0, 680}}) {
    SCOPED_TRACE(testing::Message() << "corner at " << x << ", " << y);
    EXPECT_GT(Mean(plain, x, y, 40, 40).luma(), 40.0);
    EXPECT_LT(Mean(shot, x, y, 40, 40).luma(), 0.5 * Mean(plain, x, y, 40, 40).luma());
  }
  Rgb plainCentre = Mean(plain, 620, 340, 40, 40);
  EXPECT_NEAR(plainCentre.r, centre.r, 2.0);
  EXPECT_NEAR(plainCentre.g, centre.g, 2.0);

  // The label's rectangle (40, 40, 600 x 100 at 1920 x 1080, so two thirds of that here) holds
  // the text's pixels: they differ from the same frame with the label switched off.
  label_->SetEnabled(false);
  engine.RunFrames(1);
  engine::RgbaImage noLabel = Frame();
  const int ink = Differing(plain, noLabel, 27, 27, 400, 67);
  EXPECT_GT(ink, 800) << "too few text pixels in the label's rectangle";
  // ...and nowhere else.
  EXPECT_EQ(Differing(plain, noLabel, 27, 100, 1253, 620), 0);
}

TEST_F(GlRendererTest, EffectsTakeTheFrameOnlyWhileAVolumeAsksForThem) {
  FixtureScene();
  volume_->vignetteIntensity = 0.0f;
  engine.RunFrames(1);
  const int plainCalls = renderer().stats().drawCalls;
  engine::RgbaImage plain = Frame();
  // Chromatic aberration alone: colour fringes at the edges of the box, the middle untouched.
  volume_->chromaticAberrationIntensity = 1.0f;
  engine.RunFrames(1);
  EXPECT_EQ(renderer().stats().drawCalls, plainCalls + 1) << "one full-window effect pass";
  engine::RgbaImage fringed = Frame();
  EXPECT_GT(Differing(plain, fringed, 0, 0, 1280, 720), 500);
  EXPECT_EQ(Differing(plain, fringed, 630, 350, 20, 20, 6), 0);
  // Off again: the pass goes away and the picture is as before.
  volume_->chromaticAberrationIntensity = 0.0f;
  engine.RunFrames(1);
  EXPECT_EQ(renderer().stats().drawCalls, plainCalls);
  EXPECT_EQ(Differing(plain, Frame(), 0, 0, 1280, 720, 0), 0);
  // Below the faintest amounts that show, the pass is left out; at them, it runs and moves no
  // pixel by more than a step of 255 in any channel.
  struct Faint {
    const char* what;
    float vignette, chromatic;
  };
  const Faint faint[] = {
      {"the faintest vignette", engine::PostSettings::kUnseenVignette, 0},
      {"the faintest colour fringes", 0, engine::PostSettings::kUnseenChromaticAberration},
  };
  for (const Faint& f : faint) {
    SCOPED_TRACE(f.what);
    volume_->vignetteIntensity = f.vignette * 0.99f;
    volume_->chromaticAberrationIntensity = f.chromatic * 0.99f;
    engine.RunFrames(1);
    EXPECT_EQ(renderer().stats().drawCalls, plainCalls);
    volume_->vignetteIntensity = f.vignette;
    volume_->chromaticAberrationIntensity = f.chromatic;
    engine.RunFrames(1);
    EXPECT_EQ(renderer().stats().drawCalls, plainCalls + 1);
    EXPECT_EQ(Differing(plain, Frame(), 0, 0, 1280, 720, 1), 0);
  }
}

TEST_F(GlRendererTest, OutsideTheCameraRectTheWindowIsBlack) {
  engine::Camera* cam = nullptr;
  Load([&] {
    cam = &CameraLookingAt({0, 1, -5}, {0, 1, 0});
    cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  });
  struct Case {
    const char* what;
    engine::ViewportRect rect;
    int blackLeft, blackBottom;  // black columns on the left, black rows at the bottom
    int blackRight;
  };
  const Case cases[] = {
      {"the whole window", {0, 0, 1, 1}, 0, 0, 0},
      {"a shake up and right by 1 %", {0.01f, 0.01f, 1, 1}, 13, 7, 0},
      {"a shake down and left: the picture runs off the window", {-0.005f, -0.005f, 1, 1}, 0, 0, 6},
      {"the middle half", {0.25f, 0, 0.5f, 1}, 320, 0, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->rect = c.rect;
    engine.RunFrames(1);
    engine::RgbaImage f = Frame();
    auto isBlack = [&](int x, int y) {
      const uint8_t* p = f.Pixel(x, y);
      return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    const int w = 1280, h = 720;
    if (c.blackLeft > 0) {
      EXPECT_TRUE(isBlack(c.blackLeft - 1, 360));
    }
    EXPECT_FALSE(isBlack(c.blackLeft, 360));
    if (c.blackBottom > 0) {
      EXPECT_TRUE(isBlack(640, h - c.blackBottom));
    }
    EXPECT_FALSE(isBlack(640, h - 1 - c.blackBottom));
    if (c.blackRight > 0) {
      EXPECT_TRUE(isBlack(w - c.blackRight, 360));
    }
    EXPECT_FALSE(isBlack(w - 1 - c.blackRight, 360));
  }
}

TEST_F(GlRendererTest, WorldSpaceCanvasesAreHiddenBehindNearerMeshes) {
  engine::MeshRenderer* blocker = nullptr;
  Load([&] {
    auto& cam = CameraLookingAt({0, 0, -3}, {0, 0, 0});
    cam.backgroundColor = {0, 0, 0.3f, 1};
    // A 4 x 4 green sheet one metre in front of the camera, seen from its front.
    GameObject* sheet = Make("Sheet", {0, 0, -2});
    auto& canvas = sheet->AddComponent<engine::ui::Canvas>();
    canvas.renderMode = engine::UiRenderMode::WorldSpace;
    auto& rt = sheet->AddComponent<engine::ui::RectTransform>();
    rt.sizeDelta = {400, 400};
    sheet->transform().localScale = {0.01f, 0.01f, 0.01f};
    GameObject* paper = Make("Paper", {}, &sheet->transform());
    auto& prt = paper->AddComponent<engine::ui::RectTransform>();
    prt.SetStretch();
    paper->AddComponent<engine::ui::Image>().SetColor({0.1f, 0.9f, 0.2f, 1});
    // A small grey box between the camera and the left of the sheet.
    blocker = &Mesh("Blocker", "Box", {-0.2f, 0, -2.5f}, {0.2f, 0.2f, 0.05f}, {0.5f, 0.5f, 0.5f, 1}, false);
  });
  engine.RunFrames(1);
  engine::RgbaImage f = Frame();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_world_canvas.png"))));
  // Right of the middle: the green sheet. Where the box stands: the box, not the sheet.
  Rgb sheet = Mean(f, 800, 340, 20, 20);
  EXPECT_GT(sheet.g, 150);
  EXPECT_LT(sheet.r, 60);
  Vector3 boxOnScreen = engine::Camera::main()->WorldToScreenPoint({-0.2f, 0, -2.525f});
  Rgb box = Mean(f, static_cast<int>(boxOnScreen.x) - 5, 720 - static_cast<int>(boxOnScreen.y) - 5, 10, 10);
  EXPECT_LT(box.g, box.r + 20) << "the sheet shows through the box in front of it";
  // Moved behind the sheet, the box no longer hides it.
  blocker->transform().localPosition.z = -1.0f;
  engine.RunFrames(1);
  Rgb uncovered = Mean(Frame(), static_cast<int>(boxOnScreen.x) - 5, 720 - static_cast<int>(boxOnScreen.y) - 5, 10, 10);
  EXPECT_GT(uncovered.g, 150);
}

TEST_F(GlRendererTest, ChineseTextRendersItsOwnGlyphsAndIsRasterisedOnlyOnChange) {
  engine::ui::Text *a = nullptr, *b = nullptr;
  Load([&] {
    CameraLookingAt({0, 0, -3}, {0, 0, 0}).backgroundColor = {0, 0, 0, 1};
    GameObject* hud = ScreenCanvas("HUD");
    a = &Label(hud->transform(), "A", "已回答", {0, 0}, {600, 120}, 96);
    b = &Label(hud->transform(), "B", "未回答", {0, 540}, {600, 120}, 96);
  });
  engine.RunFrames(1);
  EXPECT_EQ(renderer().stats().textsRasterised, 2);
  engine::RgbaImage f = Frame();
  // The first glyphs differ (已 and 未) and the last two are the same (回答): a font without
  // these characters would draw the same empty box for all of them.
  const int glyph = 64;  // 96 reference units at two thirds scale
  int firstA = 0, firstDiff = 0, restDiff = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < glyph * 3; ++x) {
      const uint8_t *p = f.Pixel(x, y), *q = f.Pixel(x, 360 + y);
      int d = std::abs(p[0] - q[0]);
      if (x < glyph) {
        if (p[0] > 128) ++firstA;
        if (d > 64) ++firstDiff;
      } else if (d > 64) {
        ++restDiff;
      }
    }
  EXPECT_GT(firstA, 200) << "no ink where the first character should be";
  EXPECT_GT(firstDiff, 100) << "已 and 未 came out alike";
  EXPECT_LT(restDiff, firstDiff / 4) << "回答 came out differently in the two labels";

  // Frames without a change reuse the pictures; a change rasterises only that text.
  engine.RunFrames(3);
  EXPECT_EQ(renderer().stats().textsRasterised, 0);
  b->SetText("未回答！");
  engine.RunFrames(1);
  EXPECT_EQ(renderer().stats().textsRasterised, 1);
  a->SetColor({1, 0, 0, 1});
  engine.RunFrames(1);
  EXPECT_EQ(renderer().stats().textsRasterised, 1);
}

TEST_F(GlRendererTest, WrappedChineseBreaksBetweenCharactersInsideItsRectangle) {
  Load([&] {
    CameraLookingAt({0, 0, -3}, {0, 0, 0}).backgroundColor = {0, 0, 0, 1};
    GameObject* hud = ScreenCanvas("HUD");
    // 300 x 600 reference units: 200 x 400 pixels here, room for about six characters a line.
    Label(hud->transform(), "Warning", "老师来了请把手机藏好不要被发现", {0, 0}, {300, 600}, 48).SetWrap(true);
  });
  engine.RunFrames(1);
  engine::RgbaImage f = Frame();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_wrapped_text.png"))));
  // Count the bands of rows that hold ink: one per line of text.
  int lines = 0, inkRight = 0;
  bool inLine = false;
  for (int y = 0; y < 400; ++y) {
    bool ink = false;
    for (int x = 0; x < 640; ++x)
      if (f.Pixel(x, y)[0] > 100) {
        ink = true;
        if (x >= 204) ++inkRight;
      }
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  EXPECT_GE(lines, 3);
  EXPECT_EQ(inkRight, 0) << "the text runs out of its rectangle";
}

// A label's backdrop is a panel just behind its glyphs, fitted to the lines drawn rather than
// to the label's box, so white text reads on white paper in any language.
TEST_F(GlRendererTest, ABackdropFitsTheDrawnLinesNotTheBox) {
  engine::ui::Text* longText = nullptr;
  engine::ui::Text* plain = nullptr;
  Load([&] {
    CameraLookingAt({0, 0, -3}, {0, 0, 0}).backgroundColor = {1, 1, 1, 1};
    GameObject* hud = ScreenCanvas("HUD");
    // Wrapped labels 1500 reference units wide (1000 pixels, their pictures as wide), 150 from
    // the left (100 pixels); the font 60 units (40 pixels).
    Label(hud->transform(), "Short", "按住", {150, 30}, {1500, 120}, 60).backdrop = {0.1f, 0.15f, 0.3f, 0.9f};
    longText = &Label(hud->transform(), "Long", "按住选项把答案写到下一格", {150, 330}, {1500, 120}, 60);
    longText->backdrop = {0.1f, 0.15f, 0.3f, 0.9f};
    plain = &Label(hud->transform(), "Plain", "按住", {150, 630}, {1500, 120}, 60);
  });
  engine.RunFrames(1);
  engine::RgbaImage f = Frame();
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_backdrop.png"))));
  // The columns of a label's rows (from `top`, 40 pixels) holding any dark pixel: the panel's.
  struct Span {
    int first = -1, last = -1;
    int width() const { return first < 0 ? 0 : last - first + 1; }
  };
  auto dark = [&](int top) {
    Span span;
    for (int x = 0; x < 1280; ++x)
      for (int y = top; y < top + 40; ++y)
        if (Mean(f, x, y, 1, 1).luma() < 90.0) {
          if (span.first < 0) span.first = x;
          span.last = x;
          break;
        }
    return span;
  };
  // Two characters of 40 pixels and a margin of 20 each side: 80 to 200.
  const Span shortSpan = dark(20);
  EXPECT_NEAR(shortSpan.first, 80, 6);
  EXPECT_NEAR(shortSpan.width(), 120, 12) << "fitted to two characters, not to the 1000-pixel box";
  // Twelve characters and the same margins.
  const Span longSpan = dark(220);
  EXPECT_NEAR(longSpan.first, 80, 6);
  EXPECT_NEAR(longSpan.width(), 520, 12);
  EXPECT_EQ(dark(420).width(), 0) << "no backdrop: nothing dark behind white text on white";

  // The panel fades with its label; one given to a label already drawn fits it too. In the
  // margin left of the glyphs only the panel is drawn.
  const double opaque = Mean(f, 86, 230, 8, 20).luma();
  longText->SetColor({1, 1, 1, 0.5f});
  engine.RunFrames(1);
  f = Frame();
  const double half = Mean(f, 86, 230, 8, 20).luma();
  EXPECT_GT(half, opaque + 60.0) << "a half-faded label, a half-faded panel";
  EXPECT_LT(half, 230.0);
  longText->SetColor({1, 1, 1, 0});
  plain->backdrop = {0.1f, 0.15f, 0.3f, 0.9f};
  engine.RunFrames(1);
  f = Frame();
  EXPECT_EQ(dark(220).width(), 0);
  EXPECT_NEAR(dark(420).width(), 120, 12);
}

TEST_F(GlRendererTest, AFurnishedClassroomDrawsInAHandfulOfCalls) {
  Load([&] {
    CameraLookingAt({0, 1.6f, -5}, {0, 1, 3});
    Mesh("Floor", "Plane", {0, 0, 2}, {10, 1, 12}, {1, 1, 1, 1}).texture = "floor_tiles";
    for (int i = 0; i < 30; ++i) {
      float x = static_cast<float>(i % 6) * 1.4f - 3.5f, z = static_cast<float>(i / 6) * 1.6f;
      Mesh("Desk", "Box", {x, 0.75f, z}, {1.0f, 0.05f, 0.6f}, {0.7f, 0.5f, 0.3f, 1}).texture = "wood";
      for (float leg : {-0.45f, 0.45f})
        Mesh("Leg", "Cylinder", {x + leg, 0.37f, z}, {0.05f, 0.74f, 0.05f}, {0.4f, 0.4f, 0.42f, 1}).texture = "metal";
      Mesh("Chair", "Box", {x, 0.45f, z - 0.5f}, {0.45f, 0.05f, 0.45f}, {0.2f, 0.3f, 0.5f, 1}).texture = "fabric";
    }
    Mesh("Board", "Box", {0, 1.6f, 9}, {4, 1.2f, 0.05f}, {1, 1, 1, 1}).texture = "wall";  // the engine's own looks only
    auto& l = Make("Lamp", {0, 3, 3})->AddComponent<engine::Light>();
    l.range = 10;
  });
  engine.RunFrames(1);
  const engine::RenderStats& s = renderer().stats();
  // Floor, desks, legs, chairs, board: one batch each for 152 renderers. Each batch is kept in
  // chunks of a few metres that a camera can leave out; the whole room is in view here, so each
  // chunk is drawn once, and lit at once (nearest first, without a pass for depth alone).
  EXPECT_EQ(s.staticBatches, 5);
  size_t chunks = 0;
  for (const engine::StaticBatch& b : engine.GetSystem<engine::RenderWorld>().batcher().batches()) chunks += b.chunks.size();
  EXPECT_EQ(s.culled, 0);
  EXPECT_EQ(s.drawCalls, static_cast<int>(chunks));
  EXPECT_LT(s.drawCalls, 152 / 3);
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_classroom_batches.png"))));
}

}  // namespace
