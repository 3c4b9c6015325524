// The player's settings file: a round trip, a missing file, a corrupt one kept aside, values out
// of range brought back, and a folder that cannot be written.
#include "GameFixture.h"
#include "SettingsFolder.h"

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

// Drives the static SettingsStore through real files in a test folder and compares what it returns
// with a default GameSettings or the values written. Load reads the file and hands back the
// result, Apply takes new settings and tries to save them, and Current gives those in force. Tests
// that need a particular file on disk write its raw text before loading.
class SettingsTest : public GameTest {
 protected:
  void Write(const std::string& text) { folder.Write(text); }
  SettingsFolder folder{"settings"};
};

TEST_F(SettingsTest, SavedSettingsComeBackAndAMissingFileGivesTheDefaults) {
  EXPECT_EQ(SettingsStore::Load(), GameSettings{});
  EXPECT_FALSE(fs::exists(SettingsStore::filePath())) << "reading writes nothing";
  GameSettings mine;
  mine.mouseSensitivity = 150;
  mine.musicVolume = 0.25f;
  // Zero must survive the round trip as a legal frame cap, whereas 75 is moved to 60 in the range
  // test.
  mine.frameCap = 0;
  mine.captions = true;
  mine.language = "en";
  ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(mine)));
  EXPECT_EQ(SettingsStore::Current(), mine);
  // Current can match before this without the file being read; after the reload the match shows
  // the values came back from disk.
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::Current(), mine);
}

TEST_F(SettingsTest, ACorruptFileGivesTheDefaultsWithOneWarningAndIsKeptAsBad) {
  // In turn: JSON cut off mid-key, valid JSON that is not an object, a value of the wrong type,
  // and an empty file.
  for (const char* text : {"{\"musicVolume\": 0.5, \"capt", "[]", "{\"frameCap\": \"sixty\"}", ""}) {
    SCOPED_TRACE(text);
    // Clears the copy kept by the previous pass, so the comparison below sees this text's own;
    // removing a missing file is no error.
    fs::remove(SettingsStore::filePath() + ".bad");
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
  folder.MakeUnwritable();
  GameSettings mine;
  mine.effectsVolume = 0.3f;
  LogCapture log;
  // A false result reports only the failed save: the new volume is still in force below.
  EXPECT_FALSE(SettingsStore::Apply(mine));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(SettingsStore::Current().effectsVolume, 0.3f);
}

}  // namespace
}  // namespace gametest
