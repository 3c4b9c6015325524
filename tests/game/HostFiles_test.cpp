// The host link's files and text: the host settings (the shipped file and the player's over it,
// member by member, secrets never logged), the save file (round trip, missing, corrupt kept
// aside as .bad) and the guard on text the host sends back.
#include "GameFixture.h"

#include "game/hostlink/HostActivityAccess.h"
#include "game/hostlink/HostSettings.h"
#include "game/hostlink/SaveLoadManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using game::GameData;
using game::HostSettings;
using game::SaveLoadManager;

class HostFilesTest : public GameTest {
 protected:
  HostFilesTest() : dir(fs::path(testing::TempDir()) / ("cribsheet_host_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = std::getenv("CRIBSHEET_DATA_DIR");
    if (old) oldData = old;
    setenv("CRIBSHEET_DATA_DIR", dir.c_str(), 1);
  }
  ~HostFilesTest() override {
    if (oldData.empty())
      unsetenv("CRIBSHEET_DATA_DIR");
    else
      setenv("CRIBSHEET_DATA_DIR", oldData.c_str(), 1);
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir;
  std::string oldData;
};

const char* kShipped = R"({"appKey": "5e0c2b9a7d41f36e8b2a9c04d7f1e365", "cpId": "418203", "loginAppKey": "7305918264",
  "loginCpId": "2716", "rewardedVideoPlacement": "737888716", "interstitialPlacement": "066414192"})";

TEST_F(HostFilesTest, TheShippedSettingsReadAsDecimalPlacementsWhateverTheirLeadingZeros) {
  HostSettings s = HostSettings::Load(Write("host.json", kShipped), "");
  EXPECT_EQ(s.appKey, "5e0c2b9a7d41f36e8b2a9c04d7f1e365");
  EXPECT_EQ(s.cpId, "418203");
  EXPECT_EQ(s.loginAppKey, "7305918264");
  EXPECT_EQ(s.loginCpId, "2716");
  EXPECT_EQ(s.rewardedVideoPlacement, 737888716);
  EXPECT_EQ(s.interstitialPlacement, 66414192);
  // And the file the game ships is the same.
  HostSettings shipped = HostSettings::Load(std::string(CRIBSHEET_FIXTURES_DIR) + "/../../assets/settings/host.json", "");
  EXPECT_EQ(shipped.appKey.size(), 32u);
  EXPECT_EQ(shipped.interstitialPlacement, 66414192);
}

TEST_F(HostFilesTest, ThePlayersFileOverridesMemberByMemberAndAMalformedOneIsIgnoredUnlogged) {
  const std::string shipped = Write("host.json", kShipped);
  LogCapture log;
  HostSettings s = HostSettings::Load(
      shipped, Write("mine.json", R"({"cpId": "123456", "appKey": "NOT-A-KEY-secret-value", "interstitialPlacement": "12"})"));
  EXPECT_EQ(s.cpId, "123456");
  EXPECT_EQ(s.appKey, "5e0c2b9a7d41f36e8b2a9c04d7f1e365") << "a malformed key keeps the shipped one";
  EXPECT_EQ(s.interstitialPlacement, 12);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'appKey'"));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text.find("secret-value"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("123456"), std::string::npos) << line.text;
  }
  // A player's file that is not JSON keeps every shipped value.
  HostSettings broken = HostSettings::Load(shipped, Write("broken.json", "{\"cpId\": "));
  EXPECT_EQ(broken.cpId, "418203");
}

TEST_F(HostFilesTest, ABrokenShippedFileLeavesTheKeysEmptyWithAnError) {
  LogCapture log;
  HostSettings s = HostSettings::Load((dir / "missing.json").string(), "");
  EXPECT_TRUE(s.appKey.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "refuse"));
}

TEST_F(HostFilesTest, TheSaveFileRoundTripsAndAMissingOneIsAFreshRecord) {
  EXPECT_EQ(SaveLoadManager::getSaveFilePath(), (dir / "tqxSaveData.json").string());
  GameData fresh = SaveLoadManager::LoadGameData();
  EXPECT_EQ(fresh.level, 0);
  EXPECT_TRUE(fresh.sceneName.empty());
  ASSERT_TRUE(testsupport::IsOk(SaveLoadManager::SaveGameData(GameData{3, "Level_3"})));
  GameData back = SaveLoadManager::LoadGameData();
  EXPECT_EQ(back.level, 3);
  EXPECT_EQ(back.sceneName, "Level_3");
}

TEST_F(HostFilesTest, ACorruptOrTruncatedSaveIsAFreshRecordAndKeptAsBad) {
  for (const char* text : {"{\"level\": 3, \"sceneName\": \"Lev", "[1, 2]", "{\"level\": \"three\"}", ""}) {
    SCOPED_TRACE(text);
    fs::remove(dir / "tqxSaveData.json.bad");
    Write("tqxSaveData.json", text);
    LogCapture log;
    GameData d = SaveLoadManager::LoadGameData();
    EXPECT_EQ(d.level, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "tqxSaveData.json"));
    EXPECT_TRUE(fs::exists(dir / "tqxSaveData.json.bad"));
    EXPECT_FALSE(fs::exists(dir / "tqxSaveData.json"));
  }
}

TEST_F(HostFilesTest, HostTextLosesControlCharactersAndIsBounded) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"考生\x1b[2J\n\tA", "考生[2JA"},
      {"a\xc2\x85"
       "b\x7f",
       "ab"},            // C1 next line, DEL
      {"é ok", "é ok"},  // C2 A9 is a letter, not a control
  };
  for (const Case& c : cases) EXPECT_EQ(game::HostText(c.in), c.out);
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "名";
  EXPECT_EQ(game::HostText(longName).size(), 200u * 3);
}

}  // namespace
}  // namespace gametest
