// Every test program keeps its settings, preferences, data and cache under the build folder, never in
// the player's own folders: the folders are set before main unless the environment names them.
// The config folder is the process's own (and goes when it ends): ctest runs many test programs at
// once, and one that saves settings (full screen, the language, a key) must not change another's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

struct TestHome {
  std::string ownConfig;

  TestHome() {
    if (!std::getenv("CRIBSHEET_CONFIG_DIR")) {
      ownConfig = std::string(CRIBSHEET_TEST_HOME "/config/") + std::to_string(getpid());
      setenv("CRIBSHEET_CONFIG_DIR", ownConfig.c_str(), 1);
    }
    setenv("CRIBSHEET_DATA_DIR", CRIBSHEET_TEST_HOME "/data", 0);
    setenv("CRIBSHEET_CACHE_DIR", CRIBSHEET_TEST_HOME "/cache", 0);
  }
  ~TestHome() {
    std::error_code ec;
    if (!ownConfig.empty()) std::filesystem::remove_all(ownConfig, ec);
  }
};

const TestHome home;

}  // namespace
