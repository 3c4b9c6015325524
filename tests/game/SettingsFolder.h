// Test support: the player's settings kept in a folder of the test's own (emptied first, removed
// after), so that what one test saves no other test reads. `config` is where settings.json goes:
// the folder itself, or a folder inside it when the test keeps other files beside.
#pragma once

#include "engine/app/Application.h"
#include "game/Settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gametest {

class SettingsFolder {
 public:
  // `name` tells the tests' folders apart: <temp>/cribsheet_<name>_<pid>.
  explicit SettingsFolder(const std::string& name, const std::string& configInside = "")
      : dir(std::filesystem::path(testing::TempDir()) / ("cribsheet_" + name + "_" + std::to_string(::getpid()))),
        config(configInside.empty() ? dir : dir / configInside) {
    std::filesystem::remove_all(dir);
    engine::Application::SetConfigPath(config.string());
    game::SettingsStore::Reload();
  }
  ~SettingsFolder() {
    engine::Application::SetConfigPath("");
    game::SettingsStore::Reload();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  // settings.json as the player might have left it.
  void Write(const std::string& text) const {
    std::filesystem::create_directories(config);
    std::ofstream(game::SettingsStore::filePath()) << text;
  }
  // The config folder moves below a plain file: it can be neither made nor written, whoever runs
  // the test.
  void MakeUnwritable() const {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a file") << "not a folder";
    engine::Application::SetConfigPath((dir / "a file" / "cribsheet").string());
  }

  const std::filesystem::path dir;
  const std::filesystem::path config;
};

}  // namespace gametest
