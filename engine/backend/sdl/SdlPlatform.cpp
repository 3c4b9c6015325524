// SdlPlatform: window and context creation, the event pump, cursor, fullscreen, screenshots.
#include "engine/backend/sdl/SdlPlatform.h"

#include "engine/backend/null/NullRenderer.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/PngWriter.h"
#include "engine/backend/sdl/SdlKeyMap.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/ProceduralTextures.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {
namespace {

struct ContextKind {
  const char* name;
  int profile;
  int major, minor;
};

// Desktop GL first; GLES 3.0 where the driver offers nothing else (phones, some EGL setups).
const ContextKind kContexts[] = {
    {"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
    {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0},
};

int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

SdlPlatform::~SdlPlatform() { Shutdown(); }

GlRenderer* SdlPlatform::renderer() const {
  Engine* e = Engine::TryInstance();
  if (!e || !context_) return nullptr;
  return dynamic_cast<GlRenderer*>(e->FindSystem<Renderer>());
}

Status SdlPlatform::Init(const PlatformOptions& options) {
  std::string error;
  Engine* engine = Engine::TryInstance();
  if (!engine) {
    error = "the SDL platform needs a running engine";
    return Status::Fail(error);
  }
  // The renderer's texture looks are painted, and its font read, on workers while the window
  // and the GL driver, which take most of the start, are made here.
  ProceduralTextures::PaintAhead();
  SdlTextCache::ReadAhead(CRIBSHEET_DEFAULT_FONT);
  // Touch arrives as finger events and becomes pointer input here; SDL must not add copies.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool driverAsked = asked && *asked;
#if defined(__linux__) && !defined(__ANDROID__)
  if (!driverAsked) {
    // Only the display the environment names is tried, so that no other driver (least of all
    // a windowless one) stands in for it, and a missing one is said at once.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* x11 = SDL_getenv("DISPLAY");
    if (!(wayland && *wayland)) {
      if (!(x11 && *x11)) {
        displayMissing_ = true;
        error = "no usable display: DISPLAY is not set (run with --headless, or choose a driver with SDL_VIDEODRIVER)";
        return Status::Fail(error);
      }
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
  }
#endif
  // Under Xvfb the X11 driver now and then fails to start when windows open and close in quick
  // succession (the test fixtures do), so a display counts as unusable only after three tries.
  int attempt = 0;
  while (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 && ++attempt < 3) {
  }
  // The driver chosen above was for this start only; a later one reads the environment anew.
  if (!driverAsked) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (attempt == 3) {
    displayMissing_ = !driverAsked;
    const char* display = SDL_getenv("DISPLAY");
    error = !driverAsked && display && *display
                ? "no usable display: DISPLAY=" + std::string(display) + " cannot be reached (" + SDL_GetError() +
                      "; run with --headless, or choose a driver with SDL_VIDEODRIVER)"
                : std::string("SDL video could not start: ") + SDL_GetError();
    return Status::Fail(error);
  }
  videoStarted_ = true;
  // Without a display SDL falls back to its windowless drivers on its own; a game with no
  // window must be asked for (--headless, or SDL_VIDEODRIVER), never happen silently.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverAsked && (driver == "offscreen" || driver == "dummy")) {
    displayMissing_ = true;
    const char* display = SDL_getenv("DISPLAY");
    error = display && *display ? "no usable display: DISPLAY=" + std::string(display) + " cannot be reached"
                                : std::string("no usable display: DISPLAY is not set");
    error += " (run with --headless, or choose a driver with SDL_VIDEODRIVER)";
    Shutdown();
    return Status::Fail(error);
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::string attempts;
  const ContextKind* made = nullptr;
  for (const ContextKind& kind : kContexts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A frame without effects is drawn straight into the window, depth and all.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
      attempts += std::string(kind.name) + ": no window (" + SDL_GetError() + "); ";
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      made = &kind;
      break;
    }
    attempts += std::string(kind.name) + ": " + SDL_GetError() + "; ";
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!made) {
    error = "no OpenGL context: " + attempts;
    Shutdown();
    return Status::Fail(error);
  }
  SDL_GL_MakeCurrent(window_, context_);
  vsync_ = options.vsync;
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

  int version = epoxy_gl_version();
  bool desktop = epoxy_is_desktop_gl();
  if ((desktop && version < 33) || (!desktop && version < 30)) {
    error = std::string("the GL context is too old: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Shutdown();
    return Status::Fail(error);
  }
  contextDescription_ = std::string(SDL_GetCurrentVideoDriver()) + ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                        ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER));

  auto gl = std::make_unique<GlRenderer>(*this);
  if (Status started = gl->Init(CRIBSHEET_DEFAULT_FONT); !started) {
    error = "the renderer could not start: " + started.error();
    gl.reset();
    Shutdown();
    return Status::Fail(error);
  }
  engine->InstallSystem<Renderer>(std::move(gl));

  fullscreen_ = options.fullscreen;
  Screen::fullScreen = fullscreen_;
  Screen::hasFocus = true;
  UpdateScreenSize();
  // The pointer is applied once the engine holds the platform (Engine::SetPlatform).
#if !defined(__ANDROID__)
  // Typed text feeds the console; on a phone this would raise the on-screen keyboard.
  SDL_StartTextInput();
#endif
  // Keys go by their place; the texts that name them say what this layout prints there.
  Input::layoutLabel = SdlKeyMap::LayoutLabel;
  Log::Info("window {}x{} with {}", Screen::width, Screen::height, contextDescription_);
  return Status::Ok();
}

void SdlPlatform::Shutdown() {
  Input::layoutLabel = nullptr;
  if (context_) {
    if (locked_) SDL_SetRelativeMouseMode(SDL_FALSE);
    locked_ = false;
    // The GL renderer's objects go while their context still exists.
    if (Engine* e = Engine::TryInstance())
      if (dynamic_cast<GlRenderer*>(e->FindSystem<Renderer>())) e->InstallSystem<Renderer>(std::make_unique<NullRenderer>());
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
  }
}

bool SdlPlatform::UpdateScreenSize() {
  if (!window_) return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  Screen::width = w;
  Screen::height = h;
  return true;
}

void SdlPlatform::ApplyCursor(CursorLockMode lock, bool visible) {
  if (!window_) return;
  bool wantLock = lock == CursorLockMode::Locked;
  if (wantLock != locked_) {
    if (SDL_SetRelativeMouseMode(wantLock ? SDL_TRUE : SDL_FALSE) != 0) Log::Warning("pointer lock: {}", SDL_GetError());
    locked_ = wantLock;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Freed, the pointer reappears where it was held: at the centre.
    if (!wantLock && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) SDL_WarpMouseInWindow(window_, w / 2, h / 2);
    // The warps of the change are no movement: drop what SDL has queued and what is still
    // on its way from the window system.
    SDL_FlushEvent(SDL_MOUSEMOTION);
    motion_.LockChanged(Vector2(static_cast<float>(w / 2), static_cast<float>(h / 2)));
    Input::QueuePointerPosition(Vector2(static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f));
  }
  SDL_ShowCursor(visible && !wantLock ? SDL_ENABLE : SDL_DISABLE);
}

int SdlPlatform::refreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void SdlPlatform::SetVsync(bool vsync) {
  vsync_ = vsync;
  if (!context_) return;
  if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0) return;
  // A driver that cannot switch says so once; a player toggling it learns nothing new after.
  if (vsyncRefused_) {
    Log::Info("vsync {}: {}", vsync ? "on" : "off", SDL_GetError());
    return;
  }
  vsyncRefused_ = true;
  Log::Warning("vsync {}: {}", vsync ? "on" : "off", SDL_GetError());
}

bool SdlPlatform::vsync() const { return context_ ? SDL_GL_GetSwapInterval() != 0 : vsync_; }

void SdlPlatform::SetFullscreen(bool fullscreen) {
  Screen::fullScreen = fullscreen;
  if (!window_ || fullscreen == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("fullscreen: {}", SDL_GetError());
    Screen::fullScreen = fullscreen_;
    return;
  }
  fullscreen_ = fullscreen;
  UpdateScreenSize();
}

Status SdlPlatform::SaveScreenshot(const std::string& path) {
  std::string error;
  GlRenderer* gl = renderer();
  if (!gl) {
    error = "cannot write '" + path + "': no window is open";
    return Status::Fail(error);
  }
  Result<RgbaImage> frame = gl->CaptureLastFrame();
  if (!frame) return Status::Fail("cannot write '" + path + "': " + frame.error());
  return PngWriter::Write(path, *frame);
}

void SdlPlatform::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  motion_.EndPump();
  // Game code may ask for fullscreen through Screen::fullScreen.
  if (Screen::fullScreen != fullscreen_) SetFullscreen(Screen::fullScreen);
  if (locked_)
    Input::QueuePointerPosition(Vector2(static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f));
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  // Window coordinates to drawable pixels (they differ on high-density displays).
  int ww = 1, wh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1.0f;
  auto pointer = [&](float x, float y) { Input::QueuePointerPosition(Vector2(x * sx, y * sy)); };

  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released while another window has the focus never reach us.
          Input::QueueReleaseAll();
          Screen::hasFocus = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Screen::hasFocus = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: exposed_ = true; break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: Input::QueueReleaseAll(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      if (down && (e.key.keysym.mod & KMOD_ALT) && e.key.keysym.sym == SDLK_RETURN) {
        if (!e.key.repeat) SetFullscreen(!fullscreen_);
        break;
      }
      KeyCode key = SdlKeyMap::FromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      // Repeats only type (a held Backspace in the console), they press nothing anew.
      if (key != KeyCode::None) Input::QueueDeviceKey(key, down, e.key.repeat != 0);
      break;
    }
    case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
    // The user switched keyboard layouts: what the letter keys print may have changed.
    case SDL_KEYMAPCHANGED: Input::LayoutChanged(); break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Vector2 moved = motion_.Motion(Vector2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                     Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
      Input::QueueDeviceMotion(moved.x, moved.y);
      if (!locked_) pointer(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = MouseButton(e.button.button);
      if (b < 0) break;
      if (!locked_) pointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      Input::QueueDeviceMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      Input::QueueDeviceScroll(y);
      break;
    }
    case SDL_FINGERDOWN:
      if (touchFinger_ >= 0) break;  // one finger is the pointer; others are ignored
      touchFinger_ = static_cast<long long>(e.tfinger.fingerId);
      pointer(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      Input::QueueDeviceMouseButton(0, true);
      break;
    case SDL_FINGERMOTION:
      if (static_cast<long long>(e.tfinger.fingerId) != touchFinger_) break;
      pointer(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      Input::QueueDeviceMotion(e.tfinger.dx * static_cast<float>(ww) * sx, e.tfinger.dy * static_cast<float>(wh) * sy);
      break;
    case SDL_FINGERUP:
      if (static_cast<long long>(e.tfinger.fingerId) != touchFinger_) break;
      pointer(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      Input::QueueDeviceMouseButton(0, false);
      touchFinger_ = -1;
      break;
    default: break;
  }
}

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace engine
