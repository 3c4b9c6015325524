// The player's settings file: a round trip, a missing file, a corrupt one kept aside, values out
// of range brought back, and a folder that cannot be written.
#include "GameFixture.h"

#include "engine/app/Application.h"
#include "game/Settings.h"

#include <filesystem>
#include <fstream>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using game::GameSettings;
using game::SettingsStore;

class SettingsTest : public GameTest {
 protected:
  SettingsTest() : dir(fs::path(testing::TempDir()) / ("cribsheet_settings_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    engine::Application::SetConfigPath(dir.string());
    SettingsStore::Reload();
  }
  ~SettingsTest() override {
    engine::Application::SetConfigPath("");
    SettingsStore::Reload();
    fs::remove_all(dir);
  }
  void Write(const std::string& text) { std::ofstream(SettingsStore::filePath()) << text; }
  fs::path dir;
};

TEST_F(SettingsTest, SavedSettingsComeBackAndAMissingFileGivesTheDefaults) {
  EXPECT_EQ(SettingsStore::Load(), GameSettings{});
  EXPECT_FALSE(fs::exists(SettingsStore::filePath())) << "reading writes nothing";
  GameSettings mine;
  mine.mouseSensitivity = 150;
  mine.musicVolume = 0.25f;
  mine.frameCap = 0;
  mine.captions = true;
  mine.language = "en";
  ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(mine)));
  EXPECT_EQ(SettingsStore::Current(), mine);
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::Current(), mine);
}

TEST_F(SettingsTest, ACorruptFileGivesTheDefaultsWithOneWarningAndIsKeptAsBad) {
  for (const char* text : {"{\"musicVolume\": 0.5, \"capt", "[]", "{\"frameCap\": \"sixty\"}", ""}) {
    SCOPED_TRACE(text);
    fs::remove(SettingsStore::filePath() + ".bad");
    fs::create_directories(dir);
    Write(text);
    LogCapture log;
    EXPECT_EQ(SettingsStore::Load(), GameSettings{});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, SettingsStore::filePath()));
    std::ifstream bad(SettingsStore::filePath() + ".bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), text) << "kept as it was";
  }
}

TEST_F(SettingsTest, ValuesOutOfRangeComeBackToTheNearestAllowedOne) {
  fs::create_directories(dir);
  Write(R"({"mouseSensitivity": 1e9, "musicVolume": -2, "frameCap": 75, "captionSize": 0, "language": "xx",
            "effectsVolume": 0.5})");
  GameSettings s = SettingsStore::Load();
  EXPECT_EQ(s.mouseSensitivity, 400.0f);
  EXPECT_EQ(s.musicVolume, 0.0f);
  EXPECT_EQ(s.frameCap, 60);
  EXPECT_EQ(s.captionSize, 0.75f);
  EXPECT_EQ(s.language, "zh-Hans");
  EXPECT_EQ(s.effectsVolume, 0.5f) << "a good value stays";
}

TEST_F(SettingsTest, AFolderThatCannotBeWrittenFailsTheSaveAndKeepsTheSettingsOfTheRun) {
  // A folder below a plain file can be neither made nor written, whoever runs the test.
  fs::create_directories(dir);
  std::ofstream(dir / "a file") << "not a folder";
  engine::Application::SetConfigPath((dir / "a file" / "cribsheet").string());
  GameSettings mine;
  mine.effectsVolume = 0.3f;
  LogCapture log;
  EXPECT_FALSE(SettingsStore::Apply(mine));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(SettingsStore::Current().effectsVolume, 0.3f);
}

}  // namespace
}  // namespace gametest
