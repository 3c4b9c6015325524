// Platform: what the frame loop needs of a window system. The SDL backend opens a window
// with a GL context and audio device; the null platform runs headless.
#pragma once

#include <memory>
#include <string>

namespace engine {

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
  // Opens the window, installs the backend's renderer and audio into the running Engine.
  virtual bool Init(const PlatformOptions& options, std::string& error) = 0;
  // Step 1 of the frame: turns window events into Input events, handles resize and focus.
  virtual void PumpEvents() = 0;
  virtual bool quitRequested() const = 0;
  virtual void RequestQuit() = 0;
  // Writes the last presented frame as a PNG.
  virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
};

std::unique_ptr<Platform> CreateNullPlatform();

}  // namespace engine
