// SdlPlatform: the desktop platform. A resizable SDL2 window with an OpenGL 3.3 core context
// (OpenGL ES 3.0 when that is all there is), its events turned into engine::Input, pointer
// lock, fullscreen, and PNG screenshots of the last frame. Init installs the GL renderer as
// the engine's Renderer; once handed to the engine (Engine::SetPlatform) its events are pumped
// in step 1 of every frame. It alone writes the Screen size. Audio is not opened here.
#pragma once

#include "engine/backend/sdl/PointerMotion.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"

#include <memory>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace engine {

class GlRenderer;

class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Status Init(const PlatformOptions& options) override;
  void PumpEvents() override;
  bool quitRequested() const override { return quit_; }
  void RequestQuit() override { quit_ = true; }
  Status SaveScreenshot(const std::string& path) override;
  void SetFullscreen(bool fullscreen) override;
  // The swap interval of the window's context: 1 with vsync, 0 without. A driver that refuses
  // keeps what it had and logs a warning (the first time; info lines after); vsync() reads
  // what the context holds.
  void SetVsync(bool vsync) override;
  bool vsync() const override;
  void ApplyCursor(CursorLockMode lock, bool visible) override;

  // Writes the window's drawable size (pixels, which differ from window units on dense
  // displays) to Screen and answers whether there is one: false while minimised, with Screen
  // left as it was. On resize events, and by the renderer before each frame.
  bool UpdateScreenSize();
  SDL_Window* window() const { return window_; }
  // Whether the window was uncovered, shown or restored since the last call: its picture may be
  // gone, so the next frame must be drawn even if it is the same as the last.
  bool TakeExposed() { return std::exchange(exposed_, false); }

  // "GLX OpenGL 4.5 (Core Profile) Mesa ..." or similar, for logs and reports.
  const std::string& contextDescription() const { return contextDescription_; }
  // The renderer installed by Init (null before); owned by the engine.
  GlRenderer* renderer() const;
  // Init failed because there is no display to open a window on (only SDL's windowless
  // drivers work and none was asked for by SDL_VIDEODRIVER).
  bool displayMissing() const { return displayMissing_; }
  // The refresh rate of the window's display in hertz; 0 when unknown.
  int refreshRate() const;

 private:
  void HandleEvent(const SDL_Event& e);
  void Shutdown();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool videoStarted_ = false;
  bool displayMissing_ = false;
  bool quit_ = false;
  bool fullscreen_ = false;
  bool vsync_ = true;  // asked for, before there is a context
  bool vsyncRefused_ = false;
  bool locked_ = false;
  PointerMotion motion_;
  long long touchFinger_ = -1;  // the finger that acts as the pointer
  std::string contextDescription_;
  bool exposed_ = false;
};

std::unique_ptr<Platform> CreateSdlPlatform();

}  // namespace engine
