// The application layer: JSON records survive a round trip and fall back to defaults with a
// warning when the file is missing or corrupt; writes are atomic; preferences persist through
// Flush; the data folder and the platform query follow their overrides.
#include "engine/app/Application.h"
#include "engine/app/JsonRecord.h"
#include "engine/app/Preferences.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct SaveRecord {
  int level = 1;
  std::string sceneName = "Level_1";
  std::vector<int> scores;
  static void Reflect(RecordBuilder<SaveRecord>& r) {
    r.Field("level", &SaveRecord::level).Field("sceneName", &SaveRecord::sceneName).Field("scores", &SaveRecord::scores);
  }
  bool operator==(const SaveRecord&) const = default;
};

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    dir = fs::path(testing::TempDir()) / ("cribsheet_app_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    setenv("CRIBSHEET_DATA_DIR", (dir / "data").c_str(), 1);
    Preferences::Reload();
  }
  ~AppTest() override {
    unsetenv("CRIBSHEET_DATA_DIR");
    Preferences::Reload();
    Application::SetPlatformOverride("");
    Application::ClearQuitRequest();
    fs::remove_all(dir);
  }
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

TEST_F(AppTest, RecordRoundTripsThroughAFile) {
  SaveRecord r{3, "Level_3", {1, 2}};
  fs::path file = dir / "save" / "record.json";
  ASSERT_TRUE(JsonRecord::Save(file.string(), r));
  bool loaded = false;
  EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string(), {}, &loaded), r);
  EXPECT_TRUE(loaded);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(file.parent_path())) entries += e.path() == file ? 1 : 100;
  EXPECT_EQ(entries, 1);
}

TEST_F(AppTest, MissingOrCorruptRecordGivesTheDefaultWithAWarning) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"truncated", R"({"level": 2, "sceneName": )"},
      {"not json", "level=2"},
      {"not an object", "[1, 2]"},
      {"wrong kind", R"({"level": "two"})"},
      {"unknown member", R"({"level": 2, "lives": 3})"},
      {"bad element", R"({"scores": [1, "x"]})"},
  };
  SaveRecord fallback{9, "Level_End", {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir / (std::string(c.name) + ".json");
    if (c.text) Write(file, c.text);
    LogCapture log;
    bool loaded = true;
    EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string(), fallback, &loaded), fallback);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines()[0].text.find(file.string()), std::string::npos) << log.lines()[0].text;
  }
}

TEST_F(AppTest, PartialRecordKeepsDefaultsForAbsentMembers) {
  SaveRecord r;
  std::string error;
  ASSERT_TRUE(JsonRecord::FromJson(R"({"level": 4})", r, error)) << error;
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(r.sceneName, "Level_1");
  EXPECT_EQ(JsonRecord::ToJson(r, -1), R"({"level":4,"sceneName":"Level_1","scores":[]})");
}

TEST_F(AppTest, AtomicWriteReplacesTheWholeFileOrLeavesItAlone) {
  fs::path file = dir / "atomic.json";
  Write(file, "old contents that are longer than the new ones");
  std::string error;
  ASSERT_TRUE(JsonRecord::WriteFileAtomic(file.string(), "new", error)) << error;
  EXPECT_EQ(Read(file), "new");
  // A folder in the way: the write fails with a reason and the old file stays as it was.
  fs::path blocked = dir / "blocked";
  Write(blocked, "a file where a folder should be");
  EXPECT_FALSE(JsonRecord::WriteFileAtomic((blocked / "x.json").string(), "data", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(blocked), "a file where a folder should be");
  LogCapture log;
  EXPECT_FALSE(JsonRecord::Save((blocked / "x.json").string(), SaveRecord{}));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(AppTest, PreferencesPersistThroughFlush) {
  Preferences::SetInt("volume", 7);
  Preferences::SetFloat("sensitivity", 0.25f);
  Preferences::SetString("name", "考生");
  EXPECT_FALSE(fs::exists(Preferences::filePath()));  // nothing is written before Flush
  ASSERT_TRUE(Preferences::Flush());
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("volume"), 7);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("sensitivity"), 0.25f);
  EXPECT_EQ(Preferences::GetString("name"), "考生");
  EXPECT_EQ(Preferences::GetInt("missing", -1), -1);
  EXPECT_EQ(Preferences::GetInt("name", 5), 5);  // a string is no int
  Preferences::DeleteKey("volume");
  EXPECT_FALSE(Preferences::HasKey("volume"));
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("name"));
}

TEST_F(AppTest, CorruptPreferencesFileStartsEmptyWithAWarning) {
  Write(Preferences::filePath(), "{\"volume\": 7,");
  LogCapture log;
  EXPECT_EQ(Preferences::GetInt("volume", 1), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  Preferences::SetInt("volume", 2);
  ASSERT_TRUE(Preferences::Flush());
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("volume"), 2);
}

TEST_F(AppTest, DataFolderFollowsTheEnvironmentAndIsMadeOnDemand) {
  EXPECT_FALSE(fs::exists(dir / "data"));
  EXPECT_EQ(Application::persistentDataPath(), (dir / "data").string());
  EXPECT_TRUE(fs::is_directory(dir / "data"));
  unsetenv("CRIBSHEET_DATA_DIR");
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(Application::persistentDataPath(), (dir / "xdg" / "cribsheet").string());
  unsetenv("XDG_DATA_HOME");
}

TEST_F(AppTest, PlatformQueryAndQuitFlag) {
  EXPECT_EQ(Application::platform(), "Linux");
  EXPECT_TRUE(Application::isDesktop());
  EXPECT_FALSE(Application::isEditor());
  Application::SetPlatformOverride("Android");
  EXPECT_EQ(Application::platform(), "Android");
  EXPECT_FALSE(Application::isDesktop());
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
