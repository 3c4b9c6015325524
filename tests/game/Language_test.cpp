// The interface's language: the shipped tables agree key for key, a table that cannot be read
// leaves the Chinese texts on screen, the player's setting is followed while the game runs, and
// in English no shipped scene, panel or text written in play draws a Chinese character.
#include "GameFixture.h"
#include "SettingsFolder.h"

#include "engine/app/Application.h"
#include "engine/console/Console.h"
#include "engine/console/ConsoleTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/FileIO.h"
#include "engine/core/System.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Translator.h"
#include "engine/ui/UiSystem.h"
#include "game/Captions.h"
#include "game/Language.h"
#include "game/Settings.h"
#include "game/SettingsPanel.h"
#include "game/SoundCues.h"
#include "game/hostlink/LocalHostSetup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::ui::StringTable;
using engine::ui::Text;
using engine::ui::Translator;
using game::Language;
using game::SettingsStore;

StringTable Shipped(std::string_view language) {
  auto table = StringTable::Load(Language::TablePath(language));
  EXPECT_TRUE(table.ok()) << table.error();
  return table.ok() ? *table : StringTable{};
}

// Every label of the loaded scene and of the persistent objects, inactive ones included.
std::vector<const Text*> AllTexts(engine::Engine& engine) {
  std::vector<const Text*> texts;
  auto collect = [&](engine::Scene& scene) {
    for (engine::GameObject* root : scene.roots())
      root->ForEachInSubtree([&](engine::GameObject& o) {
        for (const Text* t : o.GetComponents<Text>()) texts.push_back(t);
        return true;
      });
  };
  if (engine.activeScene()) collect(*engine.activeScene());
  collect(engine.persistentScene());
  return texts;
}

// Gathers, at every frame's rendering, the drawn texts that hold Chinese characters.
class CjkWatch : public engine::System {
 public:
  void Render() override {
    auto& ui = engine::Engine::Instance().GetSystem<engine::UiSystem>();
    for (const auto& canvas : ui.BuildDrawList(1280, 720).canvases)
      for (const auto& item : canvas.items)
        if (item.kind == engine::UiDrawKind::Text && Translator::HasCjk(item.utf8)) found.emplace(item.utf8);
    ++frames;
  }
  std::set<std::string> found;
  int frames = 0;
};

class LanguageTest : public GameTest {
 protected:
  LanguageTest() {
    engine::RegisterConsoleTypes();
    engine::RegisterConsoleCommands();
    engine::SceneLoader::Install(engine);
  }
  ~LanguageTest() override { engine::Assets::SetRoot(""); }

  void SetLanguageSetting(const std::string& language) {
    game::GameSettings s = SettingsStore::Current();
    s.language = language;
    ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(s)));
  }

  SettingsFolder folder{"language", "config"};
};

TEST_F(LanguageTest, TheShippedTablesHoldTheSameKeysAndPlaceholders) {
  const StringTable zh = Shipped("zh-Hans");
  const StringTable en = Shipped("en");
  EXPECT_EQ(zh.language(), "zh-Hans");
  EXPECT_EQ(en.language(), "en");
  ASSERT_FALSE(zh.empty());
  for (const auto& [key, text] : zh.entries()) {
    SCOPED_TRACE(key);
    const std::string* english = en.Find(key);
    ASSERT_NE(english, nullptr) << "no English text";
    EXPECT_EQ(StringTable::Placeholders(text), StringTable::Placeholders(*english)) << text << " / " << *english;
    EXPECT_FALSE(Translator::HasCjk(*english)) << *english;
  }
  for (const auto& [key, text] : en.entries()) EXPECT_NE(zh.Find(key), nullptr) << key << ": only in English";
  // One key a Chinese text, or the lookup could not tell which English text is meant.
  std::set<std::string> seen;
  for (const auto& [key, text] : zh.entries()) EXPECT_TRUE(seen.insert(text).second) << key << ": \"" << text << "\" twice";
}

TEST_F(LanguageTest, AnUnknownLanguageIsRefusedAndABrokenTableLeavesTheTextsAsWritten) {
  EXPECT_FALSE(Language::Use("fr").ok());
  EXPECT_FALSE(Language::Use("../scenes/0_Menu").ok()) << "only the game's own names reach a path";
  EXPECT_EQ(Language::current(), "zh-Hans");

  const auto source = engine::ReadWholeFile(Language::TablePath("zh-Hans"));
  const auto english = engine::ReadWholeFile(Language::TablePath("en"));
  ASSERT_TRUE(source.ok() && english.ok());
  struct Case {
    const char* what;
    const char* english;  // the text of en.json; null: no file
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{
           {"not JSON", "{\"language\": \"en\", \"strings\": {\"menu.quit\": ", "en.json"},
           {"a number for a text", R"({"language": "en", "strings": {"menu.quit": 1}})", "strings.menu.quit"},
           {"another language's table", R"({"language": "de", "strings": {"menu.quit": "Beenden"}})", "'de'"},
           {"no file", nullptr, "en.json"},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder.dir / "assets");
    fs::create_directories(folder.dir / "assets" / "strings");
    std::ofstream(folder.dir / "assets" / "strings" / "zh-Hans.json") << *source;
    std::ofstream(folder.dir / "assets" / "strings" / "en.json") << *english;
    engine::Assets::SetRoot((folder.dir / "assets").string());
    ASSERT_TRUE(Language::Use("en").ok()) << "a good table first";
    GameObject* o = GameObject::Create("Label");
    auto& label = o->AddComponent<Text>();
    label.SetText("退出游戏");

    if (c.english)
      std::ofstream(folder.dir / "assets" / "strings" / "en.json") << c.english;
    else
      fs::remove(folder.dir / "assets" / "strings" / "en.json");
    LogCapture log;
    engine::Status used = Language::Use("en");
    ASSERT_FALSE(used.ok());
    EXPECT_NE(used.error().find(c.reason), std::string::npos) << used.error();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "en.json"));
    EXPECT_EQ(Language::current(), "zh-Hans");
    EXPECT_EQ(label.shownText(), "退出游戏") << "the Chinese text is shown";
    engine::GameObject::Destroy(o);
    engine.Frame();
  }
}

TEST_F(LanguageTest, TheSettingIsFollowedWhileTheGameRunsAndTheConsoleChoosesForTheRun) {
  GameObject* o = GameObject::Create("Label");
  auto& label = o->AddComponent<Text>();
  label.SetText("退出游戏");
  SetLanguageSetting("en");
  ASSERT_TRUE(Language::Install(engine).ok());
  engine.Frame();
  EXPECT_EQ(Language::current(), "en") << "the setting at start";
  EXPECT_EQ(label.shownText(), "Quit game");

  SetLanguageSetting("zh-Hans");
  engine.Frame();
  EXPECT_EQ(label.shownText(), "退出游戏") << "a change in the settings applies at once";

  engine::Console console;
  EXPECT_TRUE(console.Execute("set Language.current en").ok());
  engine.RunFrames(3);
  EXPECT_EQ(label.shownText(), "Quit game") << "the console's choice holds until the setting changes";
  EXPECT_EQ(SettingsStore::Current().language, "zh-Hans") << "and is not saved";
  EXPECT_NE(console.Execute("set Language.current klingon").exitCode, 0);
  game::GameSettings quieter = SettingsStore::Current();
  quieter.musicVolume = 0.5f;
  ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(quieter)));
  engine.Frame();
  EXPECT_EQ(Language::current(), "en") << "another setting leaves the language alone";
  SetLanguageSetting("en");
  engine.Frame();
  SetLanguageSetting("zh-Hans");
  engine.Frame();
  EXPECT_EQ(Language::current(), "zh-Hans");
  EXPECT_EQ(label.text(), "退出游戏");

  // A choice at install (the command line's) wins over the setting.
  ASSERT_TRUE(Language::Install(engine, std::string("en")).ok());
  engine.RunFrames(2);
  EXPECT_EQ(Language::current(), "en");
}

// Every label of every shipped scene, its panels and help pages and the host's drawn
// advertisement and exit dialog included, shown or not.
TEST_F(LanguageTest, InEnglishNoLabelOfAShippedSceneShowsChinese) {
  game::InstallLocalHost(engine, true);
  ASSERT_TRUE(Language::Use("en").ok());
  auto& watch = engine.GetSystem<CjkWatch>();
  for (const char* scene : {"Login", "0_Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_End"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine.LoadSceneNow(scene)) << engine.lastLoadError();
    // The settings panel and its key list, with the note of a failed save, all shown.
    game::SettingsPanel& settings = game::SettingsPanel::Get();
    settings.Show();
    settings.ShowKeys();
    engine.RunFrames(3);
    std::vector<const Text*> texts = AllTexts(engine);
    EXPECT_GT(texts.size(), 5u);
    bool overlay = false;
    for (const Text* t : texts) {
      overlay = overlay || t->gameObject().path().starts_with("HostOverlay/ExitDialog");
      EXPECT_FALSE(Translator::HasCjk(t->shownText())) << t->gameObject().path() << ": \"" << t->shownText() << "\"";
      EXPECT_TRUE(t->text().empty() || t->text() == t->shownText() || Translator::HasCjk(t->text()) ||
                  t->text().find("cribsheet") != std::string::npos)
          << "only Chinese texts change: " << t->text();
    }
    EXPECT_TRUE(overlay) << "the exit dialog is among them";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const Text* t) {
      return t->gameObject().path().starts_with("SettingsPanel/KeyList");
    })) << "the settings panel's key list is among them";
    settings.HideKeys();
    settings.Close();
  }
  EXPECT_GT(watch.frames, 0);
  EXPECT_TRUE(watch.found.empty()) << *watch.found.begin();
}

// The captions are written by code while the game plays, with captions on: each of them, on
// either side, has its English text.
TEST_F(LanguageTest, EveryCaptionHasItsEnglishText) {
  ASSERT_TRUE(Language::Use("en").ok());
  using Side = game::Captions::Side;
  for (const char* cue : {game::SoundCues::kFootsteps, "TowardsPlayer", "Anomaly", "Glitch", "Sponsor"})
    for (Side side : {Side::None, Side::Left, Side::Right}) {
      const std::string text = game::Captions::TextFor(cue, side);
      ASSERT_FALSE(text.empty()) << cue;
      EXPECT_FALSE(Translator::HasCjk(Translator::Translate(text))) << cue << ": " << text;
    }
}

// The texts the game writes while it is played: the shipped play scripts run in English, each
// frame's drawn texts are watched, and the scripts' own checks (which read the Chinese texts the
// game wrote) still pass.
class LanguagePlayTest : public LanguageTest, public testing::WithParamInterface<const char*> {};

TEST_P(LanguagePlayTest, TheScriptedPlayDrawsNoChinese) {
  game::InstallLocalHost(engine, true);
  game::RegisterHostConsole();
  ASSERT_TRUE(Language::Use("en").ok());
  auto& watch = engine.GetSystem<CjkWatch>();
  engine::Console console;
  std::vector<std::string> output;
  console.onOutput = [&](const std::string& line) { output.push_back(line); };
  engine::ConsoleResult r = console.RunScript(std::string(CRIBSHEET_FIXTURES_DIR) + "/scripts/" + GetParam());
  EXPECT_EQ(r.exitCode, 0) << r.error << (output.empty() ? "" : "; last output: " + output.back());
  EXPECT_GT(watch.frames, 30);
  for (const std::string& text : watch.found) ADD_FAILURE() << "drawn in English: \"" << text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguagePlayTest,
                         testing::Values("journey.txt", "lose_by_time.txt", "lose_by_wrong_answers.txt", "threats.txt",
                                         "phone_answer_ad.txt", "phone_revive_ad.txt", "phone_level_ad.txt", "host_account.txt",
                                         "rebind_keys.txt"));

}  // namespace
}  // namespace gametest
