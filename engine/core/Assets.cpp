// Assets: the root is read by the loaders, possibly while a test sets it, so it is guarded.
#include "engine/core/Assets.h"

#include <cstdlib>
#include <mutex>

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
  return CRIBSHEET_DEFAULT_ASSETS;
}

}  // namespace engine
