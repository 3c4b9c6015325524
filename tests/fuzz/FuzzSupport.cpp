// Shared by the fuzz harnesses: the engine they run in and their scratch folder.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/console/ConsoleTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/ConsoleCommands.h"
#include "game/GameTypes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fuzzsupport {

void StartEngine() {
  static std::unique_ptr<engine::Engine> engine;
  if (engine) return;
  // Every input is refused with an error line or two: millions of them say nothing.
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  // What an input saves (a rebound key, the preferences, a log) goes to the scratch folder, never
  // to the player's own settings.
  for (const char* folder : {"CRIBSHEET_CONFIG_DIR", "CRIBSHEET_DATA_DIR", "CRIBSHEET_CACHE_DIR"})
    setenv(folder, ScratchDir().c_str(), 1);
  engine = std::make_unique<engine::Engine>();
  game::RegisterGameTypes();
  engine::RegisterConsoleTypes();
  engine::RegisterConsoleCommands();
  engine->SetFixedStep(1.0 / 60.0);
  engine::Random::InitState(1);
}

const std::string& ScratchDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("cribsheet_fuzz_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

void WriteFile(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace fuzzsupport
