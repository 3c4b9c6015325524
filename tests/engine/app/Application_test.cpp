// The application layer: JSON records survive a round trip and fall back to defaults with a
// warning when the file is missing or corrupt; writes are atomic; preferences persist through
// Flush; the data folder and the platform query follow their overrides.
#include "engine/app/Application.h"
#include "engine/app/JsonRecord.h"
#include "engine/app/Preferences.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Exercises JSON records, the atomic file write, the preference store and the application's
// folder, platform and quit queries on real files. The fixture points the data and config folders
// at a scratch directory through environment variables, then drops the preferences held in memory
// so that the next access reads from there. SaveRecord is the sample payload: Reflect ties its
// members to JSON keys, and equality compares a whole loaded record at once. Tests that expect a
// complaint capture the log and count its lines. Variables, overrides and preferences are
// process-wide, so the destructor undoes them for the next test.
struct SaveRecord {
  int level = 1;
  std::string sceneName = "Level_1";
  std::vector<int> scores;
  static void Reflect(RecordBuilder<SaveRecord>& r) {
    r.Field("level", &SaveRecord::level).Field("sceneName", &SaveRecord::sceneName).Field("scores", &SaveRecord::scores);
  }
  // Compares all three members, so a failed load that had already filled in some of them does not
  // pass for the fallback.
  bool operator==(const SaveRecord&) const = default;
};

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    // Without shuffling GoogleTest's seed is 0, so a later run of the same test gets the same
    // path; the test name keeps tests apart.
    dir = fs::path(testing::TempDir()) / ("cribsheet_app_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run left behind. The folder is not made again here, because some
    // tests check that it appears on demand.
    fs::remove_all(dir);
    setenv("CRIBSHEET_DATA_DIR", (dir / "data").c_str(), 1);
    setenv("CRIBSHEET_CONFIG_DIR", (dir / "config").c_str(), 1);
    // Must follow the setenv calls: values loaded by an earlier test would otherwise answer for
    // this one.
    Preferences::Reload();
  }
  ~AppTest() override {
    unsetenv("CRIBSHEET_DATA_DIR");
    unsetenv("CRIBSHEET_CONFIG_DIR");
    Application::SetConfigPath("");
    Preferences::Reload();
    Application::SetPlatformOverride("");
    Application::ClearQuitRequest();
    fs::remove_all(dir);
  }
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the code under
    // test sees the whole text.
    std::ofstream(p, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so a match with non-empty text also
  // proves that the file exists.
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
  // The save folder does not exist yet, so Save has to make it.
  fs::path file = dir / "save" / "record.json";
  ASSERT_TRUE(JsonRecord::Save(file.string(), r));
  bool loaded = false;
  EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string(), {}, &loaded), r);
  EXPECT_TRUE(loaded);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  // Any stranger adds 100, so only the record on its own gives 1; a leftover temporary beside it
  // would give 101.
  for (const auto& e : fs::directory_iterator(file.parent_path())) entries += e.path() == file ? 1 : 100;
  EXPECT_EQ(entries, 1);
}

TEST_F(AppTest, MissingOrCorruptRecordGivesTheDefaultWithAWarning) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
  };
  // Some texts are no JSON at all, others are valid JSON that does not fit the record. In "bad
  // element" the 1 before "x" is readable, so a half-filled scores list would show up against the
  // fallback.
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"truncated", R"({"level": 2, "sceneName": )"},
      {"not json", "level=2"},
      {"not an object", "[1, 2]"},
      {"wrong kind", R"({"level": "two"})"},
      {"unknown member", R"({"level": 2, "lives": 3})"},
      {"bad element", R"({"scores": [1, "x"]})"},
      {"number beyond a double", R"({"level": 1e400})"},
      {"nested too deep", nullptr},  // written below
  };
  // Differs from a default SaveRecord in level and sceneName, so a load that returned plain
  // defaults would fail.
  SaveRecord fallback{9, "Level_End", {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir / (std::string(c.name) + ".json");
    if (c.text) Write(file, c.text);
    // The brackets balance, so depth is the only thing wrong; a reader that recursed without a
    // limit could run out of stack here.
    if (std::string(c.name) == "nested too deep") Write(file, std::string(100000, '[') + std::string(100000, ']'));
    LogCapture log;
    // Starts as true so that the check below proves Load writes false on failure.
    bool loaded = true;
    EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string(), fallback, &loaded), fallback);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines()[0].text.find(file.string()), std::string::npos) << log.lines()[0].text;
  }
}

TEST_F(AppTest, PartialRecordKeepsDefaultsForAbsentMembers) {
  SaveRecord r;
  Status read = JsonRecord::FromJson(R"({"level": 4})", r);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(r.sceneName, "Level_1");
  // The -1 asks for compact text on one line; members absent from the input are written out with
  // their defaults.
  EXPECT_EQ(JsonRecord::ToJson(r, -1), R"({"level":4,"sceneName":"Level_1","scores":[]})");
}

TEST_F(AppTest, AtomicWriteReplacesTheWholeFileOrLeavesItAlone) {
  fs::path file = dir / "atomic.json";
  // Writing over this in place without truncating would leave "new contents that are longer...",
  // which the exact comparison catches.
  Write(file, "old contents that are longer than the new ones");
  Status written = WriteFileAtomic(file.string(), "new");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(Read(file), "new");
  // A folder in the way: the write fails with a reason and the old file stays as it was.
  fs::path blocked = dir / "blocked";
  Write(blocked, "a file where a folder should be");
  // The parent of x.json is a regular file here, so no folder can be made for it.
  Status refused = WriteFileAtomic((blocked / "x.json").string(), "data");
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(Read(blocked), "a file where a folder should be");
  // Capture starts after the direct call, so the one error counted belongs to Save.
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
  // Forgets the values in memory, so the getters below can only be answered from the file.
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("volume"), 7);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("sensitivity"), 0.25f);
  EXPECT_EQ(Preferences::GetString("name"), "考生");
  EXPECT_EQ(Preferences::GetInt("missing", -1), -1);
  EXPECT_EQ(Preferences::GetInt("name", 5), 5);  // a string is no int
  Preferences::DeleteKey("volume");
  EXPECT_FALSE(Preferences::HasKey("volume"));
  // The deletions are checked in memory only, as no Flush follows.
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("name"));
}

TEST_F(AppTest, CorruptPreferencesFileIsKeptAsideWithOneWarning) {
  const std::string deep = "{\"v\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", "{\"volume\": 7,"},
      {"number beyond a double", "{\"volume\": 7, \"gain\": -1e999}"},
      {"nested too deep", deep},
      {"not an object", "[7]"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // Each round must forget the previous one's values, or the corrupt text written below would
    // never be read; reading waits for the first Get.
    Preferences::Reload();
    // Removes the copy of the previous round, so the later comparison proves that this round made
    // its own.
    fs::remove(Preferences::filePath() + ".bad");
    Write(Preferences::filePath(), text);
    LogCapture log;
    // Two of the texts hold a readable volume of 7, yet the answer is the fallback 1: nothing is
    // salvaged from a corrupt file.
    EXPECT_EQ(Preferences::GetInt("volume", 1), 1);
    // Counts lines of every level, and stops the test before lines()[0] is read from an empty
    // list.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find(Preferences::filePath()), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(Read(Preferences::filePath() + ".bad"), text);
    Preferences::SetInt("volume", 2);
    ASSERT_TRUE(Preferences::Flush());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("volume"), 2);
  }
}

TEST_F(AppTest, ValuesThatCannotBeWrittenAsIsStillSave) {
  // Bytes that are not UTF-8 are saved as U+FFFD, and every later save still works.
  Preferences::SetString("name", "\xff\xfe exam");
  ASSERT_TRUE(Preferences::Flush());
  Preferences::SetInt("volume", 3);
  ASSERT_TRUE(Preferences::Flush());
  Preferences::Reload();
  // One U+FFFD, the bytes EF BF BD, stands for each of the two bad bytes. The space matters in the
  // literal: an "e" straight after \xBD would be read as part of the hex escape.
  EXPECT_EQ(Preferences::GetString("name"), "\xEF\xBF\xBD\xEF\xBF\xBD exam");
  EXPECT_EQ(Preferences::GetInt("volume"), 3);
  SaveRecord r{1, "\xc3", {}};
  fs::path file = dir / "record.json";
  ASSERT_TRUE(JsonRecord::Save(file.string(), r));
  EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string()).sceneName, "\xEF\xBF\xBD");
  // Numbers a hand-edited file holds outside an int or a float read as the fallback.
  Write(Preferences::filePath(), R"({"big": 4294967296, "huge": 1e300, "neg": -3000000000})");
  Preferences::Reload();
  // 4294967296 is 2^32, which cut to 32 bits would read as 0 rather than -1.
  EXPECT_EQ(Preferences::GetInt("big", -1), -1);
  EXPECT_EQ(Preferences::GetInt("neg", -1), -1);
  EXPECT_EQ(Preferences::GetFloat("huge", -1.0f), -1.0f);
}

TEST_F(AppTest, TemporariesOfInterruptedSavesAreRemoved) {
  fs::path file = dir / "data" / "record.json";
  // pid 0x7fffffff is never a running process; our own pid may be a save on another thread.
  const std::string stale = file.string() + ".tmp2147483647.0";
  const std::string ours = file.string() + ".tmp" + std::to_string(::getpid()) + ".99";
  const std::string other = file.string() + ".tmpx.1";  // not of our naming
  for (const auto& p : {stale, ours, other}) Write(p, "partial");
  // Loading clears the stale temporary even though there is no record to read.
  EXPECT_EQ(JsonRecord::Load<SaveRecord>(file.string()), SaveRecord{}) << "no record saved yet";
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(ours));
  EXPECT_TRUE(fs::exists(other));
  Write(stale, "partial");
  ASSERT_TRUE(JsonRecord::Save(file.string(), SaveRecord{}));
  EXPECT_FALSE(fs::exists(stale));
  const std::string stalePrefs = Preferences::filePath() + ".tmp2147483647.3";
  Write(stalePrefs, "partial");
  // This first access loads the preferences, and the load removes the stale temporary beside their
  // file.
  EXPECT_EQ(Preferences::GetInt("volume"), 0) << "nothing stored yet";
  EXPECT_FALSE(fs::exists(stalePrefs));
}

TEST_F(AppTest, DataFolderFollowsTheEnvironmentAndIsMadeOnDemand) {
  EXPECT_FALSE(fs::exists(dir / "data"));
  EXPECT_EQ(Application::persistentDataPath(), (dir / "data").string());
  EXPECT_TRUE(fs::is_directory(dir / "data"));
  unsetenv("CRIBSHEET_DATA_DIR");
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(Application::persistentDataPath(), (dir / "xdg" / "cribsheet").string());
  // The fixture's destructor does not clear this variable, so the test has to.
  unsetenv("XDG_DATA_HOME");
}

TEST_F(AppTest, ConfigFolderFollowsTheCommandLineThenTheEnvironmentAndHoldsThePreferences) {
  EXPECT_FALSE(fs::exists(dir / "config"));
  EXPECT_EQ(Application::configPath(), (dir / "config").string());
  EXPECT_TRUE(fs::is_directory(dir / "config"));
  EXPECT_EQ(Preferences::filePath(), (dir / "config" / "preferences.json").string());
  // CRIBSHEET_CONFIG_DIR is still set at this point, so the result shows that the given path wins
  // over it.
  Application::SetConfigPath((dir / "given").string());  // --config DIR
  EXPECT_EQ(Application::configPath(), (dir / "given").string());
  Application::SetConfigPath("");
  unsetenv("CRIBSHEET_CONFIG_DIR");
  setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(Application::configPath(), (dir / "xdg" / "cribsheet").string());
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(AppTest, PlatformQueryAndQuitFlag) {
  EXPECT_EQ(Application::platform(), "Linux");
  EXPECT_TRUE(Application::isDesktop());
  EXPECT_FALSE(Application::isEditor());
  Application::SetPlatformOverride("Android");
  EXPECT_EQ(Application::platform(), "Android");
  EXPECT_FALSE(Application::isDesktop());
  EXPECT_FALSE(Application::quitRequested());
  // Quit only raises a flag, so the test runs on; the fixture's destructor lowers it again.
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
