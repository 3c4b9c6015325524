// Test support for the desktop backend: an engine with every engine type, holding the SDL
// platform on a hidden 1280x720 window, and helpers to build scenes and read back the frame.
// Without a display the tests use SDL's offscreen driver (EGL); where that fails too they are
// skipped.
#pragma once

#include "support/EngineFixture.h"

#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Volume.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace sdltest {

struct Rgb {
  double r = 0, g = 0, b = 0;
  double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

class SdlTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    engine::RenderSettings::Reset();
    const bool chosen = std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER");
    if (!chosen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto platform = std::make_unique<engine::SdlPlatform>();
    engine::PlatformOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    engine::Status started = platform->Init(options);
    if (!started) {
      if (!chosen) GTEST_SKIP() << "no display and no offscreen GL: " << started.error();
      FAIL() << started.error();
    }
    // The engine closes the window when it goes, after the test's objects.
    platform_ = platform.get();
    engine.SetPlatform(std::move(platform));
  }

  void Load(const std::function<void()>& build) {
    engine.RegisterScene("Fixture", [build](engine::Scene&) { build(); });
    ASSERT_TRUE(engine.LoadSceneNow("Fixture")) << engine.lastLoadError();
  }
  engine::GlRenderer& renderer() { return *platform_->renderer(); }
  engine::RgbaImage Frame() {
    engine::Result<engine::RgbaImage> img = renderer().CaptureLastFrame();
    EXPECT_TRUE(testsupport::IsOk(img));
    return img ? std::move(img).value() : engine::RgbaImage{};
  }
  // Where the screenshots of the tests go: $CRIBSHEET_SCREENSHOT_DIR or the test temp folder.
  static std::string ScreenshotPath(const std::string& name) {
    const char* dir = std::getenv("CRIBSHEET_SCREENSHOT_DIR");
    std::string base = dir && *dir ? std::string(dir) + "/" : ::testing::TempDir();
    return base + name;
  }

  // The mean colour of a rectangle of the frame (x, y from the top left), in 0..255.
  static Rgb Mean(const engine::RgbaImage& img, int x, int y, int w, int h) {
    Rgb sum;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const uint8_t* p = img.Pixel(i, j);
        sum.r += p[0];
        sum.g += p[1];
        sum.b += p[2];
      }
    double n = static_cast<double>(w) * h;
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  // How many pixels of the rectangle differ between two frames by more than `threshold`.
  static int Differing(const engine::RgbaImage& a, const engine::RgbaImage& b, int x, int y, int w, int h, int threshold = 24) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        const uint8_t *p = a.Pixel(i, j), *q = b.Pixel(i, j);
        int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        if (d > threshold) ++n;
      }
    return n;
  }

  static engine::GameObject* Make(const char* name, engine::Vector3 position = {}, engine::Transform* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().localPosition = position;
    return o;
  }
  static engine::MeshRenderer& Mesh(const char* name, const char* mesh, engine::Vector3 position, engine::Vector3 scale,
                                    engine::Color color, bool isStatic = true) {
    auto& r = Make(name, position)->AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.color = color;
    r.isStatic = isStatic;
    r.transform().localScale = scale;
    return r;
  }
  static engine::Camera& CameraLookingAt(engine::Vector3 from, engine::Vector3 at) {
    engine::GameObject* o = Make("Main Camera", from);
    o->tag = "MainCamera";
    o->transform().localRotation = engine::math::LookRotation(at - from);
    return o->AddComponent<engine::Camera>();
  }
  // A label on a screen-space canvas, top-left anchored, in reference (1920x1080) units.
  static engine::ui::Text& Label(engine::Transform& canvas, const char* name, const char* text, engine::Vector2 topLeft,
                                 engine::Vector2 size, float fontSize) {
    engine::GameObject* o = Make(name, {}, &canvas);
    auto& rt = o->AddComponent<engine::ui::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 1.0f};
    rt.sizeDelta = size;
    rt.anchoredPosition = {topLeft.x, -topLeft.y};
    auto& t = o->AddComponent<engine::ui::Text>();
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetColor({1, 1, 1, 1});
    return t;
  }
  static engine::GameObject* ScreenCanvas(const char* name) {
    engine::GameObject* o = Make(name);
    o->AddComponent<engine::ui::Canvas>();
    return o;
  }

  engine::SdlPlatform* platform_ = nullptr;  // the engine's
};

}  // namespace sdltest
