// Application: the quit flag, the platform query and the data folder.
#include "engine/app/Application.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

// The host's exit dialog answers on a service thread, so the flag is atomic.
std::atomic<bool> gQuit{false};

// The mutex and the name it guards are function-local statics, built on first call, so they are
// ready even for a static initialiser in another source file.
std::mutex& PlatformMutex() {
  static std::mutex m;
  return m;
}
std::string& PlatformOverride() {
  static std::string name;
  return name;
}

// Android needs its own test because the last branch takes whatever target the earlier ones did
// not match.
std::string BuildPlatform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "OSX";
#else
  return "Linux";
#endif
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

void Application::Quit() { gQuit.store(true); }
bool Application::quitRequested() { return gQuit.load(); }
void Application::ClearQuitRequest() { gQuit.store(false); }

std::string Application::platform() {
  // One lock covers both the test and the copy, so the override cannot change between them.
  std::lock_guard lock(PlatformMutex());
  return PlatformOverride().empty() ? BuildPlatform() : PlatformOverride();
}

bool Application::isDesktop() {
  // platform() takes the lock itself; a single copy lets the three comparisons judge the same
  // name.
  std::string p = platform();
  return p == "Linux" || p == "Windows" || p == "OSX";
}

void Application::SetPlatformOverride(std::string name) {
  std::lock_guard lock(PlatformMutex());
  PlatformOverride() = std::move(name);
}

std::string Application::version() { return CRIBSHEET_VERSION; }

std::string Application::persistentDataPath() {
  namespace fs = std::filesystem;
  std::string dir = EnvOr("CRIBSHEET_DATA_DIR", "");
  if (dir.empty()) {
    std::string base = EnvOr("XDG_DATA_HOME", "");
    // With HOME=/home/player and nothing else set, the result is
    // /home/player/.local/share/cribsheet; without HOME it starts at the working directory.
    if (base.empty()) base = EnvOr("HOME", ".") + "/.local/share";
    dir = base + "/cribsheet";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    // A failure is only logged and the path is still returned, so callers must expect their own
    // file operations to fail.
    if (ec) Log::Warning("Application: cannot create the data folder '{}': {}", dir, ec.message());
  }
  return dir;
}

namespace {
std::string& ConfigOverride() {
  static std::string dir;
  return dir;
}
}  // namespace

void Application::SetConfigPath(std::string dir) { ConfigOverride() = std::move(dir); }

std::string Application::configPath() {
  namespace fs = std::filesystem;
  // The override is used as it stands, with no "/cribsheet" added; the environment is consulted
  // only when it is empty.
  std::string dir = ConfigOverride();
  if (dir.empty()) dir = EnvOr("CRIBSHEET_CONFIG_DIR", "");
  if (dir.empty()) {
    std::string base = EnvOr("XDG_CONFIG_HOME", "");
    if (base.empty()) base = EnvOr("HOME", ".") + "/.config";
    dir = base + "/cribsheet";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) Log::Warning("Application: cannot create the config folder '{}': {}", dir, ec.message());
  }
  return dir;
}

}  // namespace engine
