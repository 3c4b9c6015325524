// NullPlatform: the platform of headless runs and tests. No window, no events, no pictures.
#include "engine/backend/null/NullPlatform.h"

#include "engine/backend/null/NullRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

class NullPlatform : public Platform {
 public:
  Status Init(const PlatformOptions& options) override {
    Engine* e = Engine::TryInstance();
    if (!e) return Status::Fail("the headless platform needs a running engine");
    e->InstallSystem<Renderer>(std::make_unique<NullRenderer>());
    // The frame the interface and the cameras lay themselves out in.
    Screen::width = options.width;
    Screen::height = options.height;
    Screen::fullScreen = options.fullscreen;
    vsync_ = options.vsync;
    return Status::Ok();
  }
  void PumpEvents() override {}
  bool quitRequested() const override { return quit_; }
  void RequestQuit() override { quit_ = true; }
  Status SaveScreenshot(const std::string& path) override {
    return Status::Fail("cannot write '" + path + "': the headless platform has no window to take a screenshot of");
  }
  void SetFullscreen(bool fullscreen) override { Screen::fullScreen = fullscreen; }
  // Nothing is presented; the choice is kept for whoever reads it back.
  void SetVsync(bool vsync) override { vsync_ = vsync; }
  bool vsync() const override { return vsync_; }
  // There is no pointer to hold; Input keeps the state that scripts read back.
  void ApplyCursor(CursorLockMode, bool) override {}

 private:
  bool quit_ = false;
  bool vsync_ = true;
};

}  // namespace

std::unique_ptr<Platform> CreateNullPlatform() { return std::make_unique<NullPlatform>(); }

}  // namespace engine
