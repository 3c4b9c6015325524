// The GL renderer's looks by name: a texture look registered with the table after the
// renderer has started is painted when first drawn, on meshes and on interface images, and a
// rounded image's corners follow its corner radius; the looks' mipmaps, and texts that stay
// sharp on screen while far-off ones on a world-space canvas are filtered; an interface
// picture's mipmaps, made when first sampled, and sent again with the picture.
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

TEST_F(GlTexturesTest, EveryLookHasItsWholeChainOfMipmaps) {
  Load([] { CameraLookingAt({0, 0, -4}, {0, 0, 0}); });
  engine.RunFrames(1);
  // 256 x 256 down to 1 x 1: nine levels, for the engine's looks, the game's and a late one.
  ASSERT_FALSE(ProceduralTextures::Names().empty());
  for (const std::string& name : ProceduralTextures::Names()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(renderer().TextureLevels(name), 9);
  }
  EXPECT_EQ(renderer().TextureLevels("no such look"), 0);
}

TEST_F(GlTexturesTest, TextsStaySharpOnScreenAndFarOffOnesAreFiltered) {
  // The same text white on black twice: on screen, one texel to a pixel, and on a world-space
  // canvas far down a corridor, its picture shrunk about forty times.
  const char* text = "期中考试期中考试";
  Load([&] {
    CameraLookingAt({0, 0, -4}, {0, 0, 0}).backgroundColor = {0, 0, 0, 1};
    GameObject* hud = ScreenCanvas("HUD");
    Label(hud->transform(), "Near", text, {0, 0}, {1200, 120}, 72);
    GameObject* sign = Make("Sign", {0, -0.5f, 56});
    sign->transform().localScale = {0.01f, 0.01f, 0.01f};
    auto& canvas = sign->AddComponent<engine::ui::Canvas>();
    canvas.renderMode = engine::UiRenderMode::WorldSpace;
    canvas.dynamicPixelsPerUnit = 4;
    sign->AddComponent<engine::ui::RectTransform>().sizeDelta = {800, 100};
    GameObject* label = Make("Far", {}, &sign->transform());
    label->AddComponent<engine::ui::RectTransform>().SetStretch();
    auto& far = label->AddComponent<engine::ui::Text>();
    far.SetText(text);
    far.SetFontSize(72);
    far.SetColor({1, 1, 1, 1});
    far.SetAlignment(engine::TextAnchor::MiddleCenter);
  });
  engine.RunFrames(2);
  engine::RgbaImage f = Frame();
  ASSERT_TRUE(testsupport::IsOk(platform_->SaveScreenshot(ScreenshotPath("render_text_filtering.png"))));
  // Of the pixels with ink, how many are fully lit.
  auto share = [&](int x, int y, int w, int h) {
    int ink = 0, full = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const int v = f.Pixel(i, j)[0];
        if (v > 24) ++ink;
        if (v >= 250) ++full;
      }
    EXPECT_GT(ink, 60) << "no text in the rectangle";
    return ink ? static_cast<double>(full) / ink : 0.0;
  };
  // On screen the strokes keep their full white: the picture is drawn as it was rasterised.
  EXPECT_GT(share(0, 0, 800, 80), 0.45) << "near";
  // Far off, strokes thinner than a pixel come out grey, averaged: the shrunk picture is taken
  // from its mipmaps rather than from a few of its texels, which would keep them white and shimmer.
  EXPECT_LT(share(560, 350, 160, 30), 0.05) << "far";
}

TEST_F(GlTexturesTest, AnInterfacePictureSentAgainMakesItsMipmapsAnew) {
  // A text's picture: mipmapped when first drawn far off, then rasterised anew at another size.
  auto picture = [](int width, int height, uint8_t red) {
    engine::RgbaImage img;
    img.width = width;
    img.height = height;
    img.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = red;
    return img;
  };
  // The smallest level's red, read back from GL.
  auto smallestRed = [](const engine::GlTexture& t) {
    const int last = t.Levels() - 1;
    uint8_t texel[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, last, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return static_cast<int>(texel[0]);
  };
  engine::GlTexture t;
  t.Upload(picture(12, 5, 40), engine::GlTexture::Use::Interface);
  EXPECT_EQ(t.Levels(), 1);
  t.SampleMipmaps(true);
  EXPECT_EQ(t.Levels(), 4);  // 12 x 5, 6 x 2, 3 x 1, 1 x 1
  // GL ES cannot read a texture back; there the level count is what is known.
  if (epoxy_is_desktop_gl()) {
    EXPECT_EQ(smallestRed(t), 40);
  }
  // Sent again larger, the old chain is gone; sampled far off again, it is made for the new one.
  t.Upload(picture(16, 16, 200), engine::GlTexture::Use::Interface);
  EXPECT_EQ(t.Levels(), 1);
  t.SampleMipmaps(false);
  t.SampleMipmaps(true);
  EXPECT_EQ(t.Levels(), 5);
  if (epoxy_is_desktop_gl()) {
    EXPECT_EQ(smallestRed(t), 200);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
