// The GL renderer's looks by name: a texture look registered with the table after the
// renderer has started is painted when first drawn, on meshes and on interface images, and a
// rounded image's corners follow its corner radius.
#include "SdlFixture.h"

#include "engine/render/ProceduralTextures.h"
#include "engine/ui/UiSystem.h"

using engine::GameObject;
using engine::ProceduralTextures;
using engine::Vector3;
using sdltest::Rgb;

namespace {

class GlTexturesTest : public sdltest::SdlTest {
 protected:
  void SetUp() override {
    SdlTest::SetUp();
    // Registered only now, after the renderer painted the looks it knew at start-up.
    ProceduralTextures::Register("test_red", [](engine::RgbaImage& img) {
      for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 255;
        img.rgba[i + 3] = 255;
      }
    });
  }
  void TearDown() override {
    ProceduralTextures::Unregister("test_red");
    SdlTest::TearDown();
  }

  // A white image, top-left anchored, in reference (1920x1080) units.
  static engine::ui::Image& Panel(engine::Transform& canvas, engine::Vector2 topLeft, engine::Vector2 size) {
    GameObject* o = Make("Panel", {}, &canvas);
    auto& rt = o->AddComponent<engine::ui::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 1.0f};
    rt.sizeDelta = size;
    rt.anchoredPosition = {topLeft.x, -topLeft.y};
    auto& image = o->AddComponent<engine::ui::Image>();
    image.SetColor({1, 1, 1, 1});
    return image;
  }
  engine::UiRect Pixels(const engine::ui::Image& image) {
    return engine.GetSystem<engine::UiSystem>().ScreenRect(*image.GetComponent<engine::ui::RectTransform>());
  }
};

TEST_F(GlTexturesTest, ALookRegisteredLaterIsPaintedWhenFirstDrawn) {
  engine::ui::Image* badge = nullptr;
  Load([&] {
    CameraLookingAt({0, 0, -4}, {0, 0, 0}).backgroundColor = {0, 0, 0, 1};
    auto& sun = Make("Sun")->AddComponent<engine::Light>();
    sun.type = "Directional";
    sun.transform().SetLocalEulerAngles({20, 10, 0});
    Mesh("Textured", "Box", {-1, 0, 0}, {1.5f, 1.5f, 0.1f}, {1, 1, 1, 1}).texture = "test_red";
    Mesh("Plain", "Box", {1, 0, 0}, {1.5f, 1.5f, 0.1f}, {1, 1, 1, 1});
    badge = &Panel(ScreenCanvas("HUD")->transform(), {40, 40}, {200, 100});
    badge->sprite = "test_red";
  });
  engine::LogCapture log;
  engine.RunFrames(2);
  engine::RgbaImage f = Frame();
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_late_texture.png"))));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  // The textured box is red; the plain one beside it, under the same light, is grey.
  Rgb textured = Mean(f, 640 - 230, 350, 20, 20), plain = Mean(f, 640 + 210, 350, 20, 20);
  EXPECT_GT(textured.r, 60);
  EXPECT_LT(textured.g, 0.2 * textured.r);
  EXPECT_GT(plain.g, 0.8 * plain.r);
  // The image naming the look draws it too.
  engine::UiRect r = Pixels(*badge);
  Rgb image = Mean(f, static_cast<int>(r.x + r.w / 2) - 5, static_cast<int>(r.y + r.h / 2) - 5, 10, 10);
  EXPECT_GT(image.r, 240);
  EXPECT_LT(image.g, 10);
}

TEST_F(GlTexturesTest, ARoundedImageCutsItsCornersByItsRadius) {
  engine::ui::Image* panel = nullptr;
  Load([&] {
    CameraLookingAt({0, 0, -4}, {0, 0, 0}).backgroundColor = {0, 0, 0, 1};
    panel = &Panel(ScreenCanvas("HUD")->transform(), {300, 150}, {560, 940});
    panel->sprite = "rounded";
  });
  // Inset along the diagonal from the top-left corner by `t` pixels: covered or background.
  auto covered = [&](float radius, float t) {
    panel->cornerRadius = radius;
    engine.RunFrames(1);
    engine::RgbaImage f = Frame();
    engine::UiRect r = Pixels(*panel);
    return f.Pixel(static_cast<int>(r.x + t), static_cast<int>(r.y + t))[0] > 128;
  };
  // 373 pixels wide at 1280x720: a corner of radius R leaves its diagonal bare to 0.29 R.
  EXPECT_TRUE(covered(0.0f, 2));
  EXPECT_FALSE(covered(0.5f, 40));
  EXPECT_TRUE(covered(0.5f, 70));
  // The phone's 0.12 (R = 45) against the default 0.2 (R = 75): bare to 13 and 22 pixels.
  EXPECT_TRUE(covered(0.12f, 17));
  EXPECT_FALSE(covered(0.2f, 17));
  EXPECT_FALSE(covered(0.12f, 9));
  std::string error;
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_rounded_corners.png"))));
}

}  // namespace
