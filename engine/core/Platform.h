// Platform: the one way the engine reaches a window system. The engine holds the platform
// (Engine::SetPlatform) and drives it: step 1 of every frame pumps its events, and the pointer
// state that Input settles on is handed to it. In a run, only the platform writes the Screen
// size. The SDL backend opens a window with a GL context; the null platform runs headless.
#pragma once

#include "engine/core/Status.h"
#include <memory>
#include <string>

namespace engine {

enum class CursorLockMode;  // engine/core/Input.h

struct PlatformOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // no visible window (screenshots in CI)
  std::string title = "cribsheet";
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Opens the window, installs the backend's renderer into the running Engine and writes the
  // Screen size. The platform is then handed to the engine, which closes it last.
  [[nodiscard]] virtual Status Init(const PlatformOptions& options) = 0;
  // Step 1 of the frame: turns window events into Input events, handles resize and focus.
  virtual void PumpEvents() = 0;
  virtual bool quitRequested() const = 0;
  virtual void RequestQuit() = 0;
  // Writes the last presented frame as a PNG.
  [[nodiscard]] virtual Status SaveScreenshot(const std::string& path) = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  // Whether presenting a frame waits for the display's refresh. A window system that cannot
  // say what holds answers what was last asked.
  virtual void SetVsync(bool vsync) = 0;
  [[nodiscard]] virtual bool vsync() const = 0;
  // Holds or frees the pointer and shows or hides it, as Input decided. Called when the
  // platform is installed and whenever the decision is made again.
  virtual void ApplyCursor(CursorLockMode lock, bool visible) = 0;
};

}  // namespace engine
