// Assets: the root is read by the loaders, possibly while a test sets it, so it is guarded.
#include "engine/core/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace engine {
namespace {
std::mutex& RootMutex() {
  static std::mutex m;
  return m;
}
std::string& ExplicitRoot() {
  static std::string root;
  return root;
}
// The assets an install put beside the running program, or empty when it was not installed.
std::string InstalledRoot() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path root = exe.parent_path().parent_path() / "share" / "cribsheet" / "assets";
  return fs::is_directory(root / "scenes", ec) ? root.string() : std::string();
}
}  // namespace

void Assets::SetRoot(std::string root) {
  std::lock_guard lock(RootMutex());
  ExplicitRoot() = std::move(root);
}

std::string Assets::Root() {
  {
    std::lock_guard lock(RootMutex());
    if (!ExplicitRoot().empty()) return ExplicitRoot();
  }
  if (const char* env = std::getenv("CRIBSHEET_ASSETS"); env && *env) return env;
  static const std::string installed = InstalledRoot();
  return installed.empty() ? std::string(CRIBSHEET_DEFAULT_ASSETS) : installed;
}

}  // namespace engine
