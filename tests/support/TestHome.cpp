// Every test program keeps its settings, preferences, data and cache under the build folder, never in
// the player's own folders: the folders are set before main unless the environment names them.
#include <cstdlib>

namespace {

struct TestHome {
  TestHome() {
    setenv("CRIBSHEET_CONFIG_DIR", CRIBSHEET_TEST_HOME "/config", 0);
    setenv("CRIBSHEET_DATA_DIR", CRIBSHEET_TEST_HOME "/data", 0);
    setenv("CRIBSHEET_CACHE_DIR", CRIBSHEET_TEST_HOME "/cache", 0);
  }
};

const TestHome home;

}  // namespace
