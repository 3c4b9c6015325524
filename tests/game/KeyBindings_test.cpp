// The player's key bindings: the defaults, rebinding with its swap and its refusals, the
// bindings saved with the settings and read back, a hand-edited file with unknown keys and
// clashes, the key search and the sheet played on rebound keys, the labels that name keys
// (KeyPrompt, and the shipped scenes' labels, which read as authored with the default keys),
// and a console script that rebinds and then presses the new key.
#include "SettingsFolder.h"
#include "TaskScene.h"

#include "engine/app/Application.h"
#include "engine/console/Console.h"
#include "engine/core/FileIO.h"
#include "engine/runtime/ConsoleCommands.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/KeyBindings.h"
#include "game/KeyPrompt.h"
#include "game/Settings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <unistd.h>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using game::GameAction;
using game::KeyBindings;
using game::KeyPrompt;
using game::SettingsStore;

// Every action with its key, for comparing whole sets of bindings.
std::map<std::string, KeyCode> Bindings() {
  std::map<std::string, KeyCode> all;
  for (GameAction a : KeyBindings::All()) all[std::string(KeyBindings::Name(a))] = KeyBindings::Key(a);
  return all;
}
std::map<std::string, KeyCode> DefaultsWith(const std::map<std::string, KeyCode>& changes) {
  std::map<std::string, KeyCode> all;
  for (GameAction a : KeyBindings::All()) all[std::string(KeyBindings::Name(a))] = KeyBindings::Default(a);
  for (const auto& [name, key] : changes) all[name] = key;
  return all;
}

// Each test keeps its settings in a folder of its own: the bindings are saved as they change.
class KeyBindingsTest : public GameTest {
 protected:
  SettingsFolder home{"keys"};
};

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kDarkGreen{0, 100.0f / 255.0f, 0, 1};

// The key search on the phone, pressed on the keys bound now.
class KeySearchKeysTest : public TaskTest {
 protected:
  void StartOnPhone(int maxKey) {
    TaskOptions o;
    o.maxKey = maxKey;
    LoadTasks(o);
    GoTo(View::Phone);
  }
  static KeyCode BoundKeyFor(char letter) {
    switch (letter) {
      case 'W': return KeyBindings::Key(GameAction::SearchW);
      case 'A': return KeyBindings::Key(GameAction::SearchA);
      case 'S': return KeyBindings::Key(GameAction::SearchS);
      case 'D': return KeyBindings::Key(GameAction::SearchD);
      case 'Q': return KeyBindings::Key(GameAction::SearchQ);
      default: return KeyBindings::Key(GameAction::SearchE);
    }
  }
  // Right letters, on their bound keys, until `letter` waits for its key.
  void WaitForBoundLetter(char letter) {
    for (int i = 0; i < 60; ++i) {
      WaitForLetter();
      if (Expected() == letter) return;
      Tap(BoundKeyFor(Expected()));
    }
    FAIL() << "the letter " << letter << " never came";
  }
  engine::Color PromptColour() const { return tasks.letter->color(); }
  SettingsFolder home{"keys"};
};

TEST_F(KeyBindingsTest, TheDefaultsAreTheKeysOfAUsKeyboardAndNoTwoActionsShareOneButTheEs) {
  struct Case {
    GameAction action;
    KeyCode key;
    const char* label;
  };
  const Case cases[] = {
      {GameAction::LookDown, KeyCode::Space, "空格"}, {GameAction::ShowPointer, KeyCode::E, "E"},
      {GameAction::Pause, KeyCode::Escape, "Esc"},    {GameAction::Shake, KeyCode::F3, "F3"},
      {GameAction::SearchW, KeyCode::W, "W"},         {GameAction::SearchA, KeyCode::A, "A"},
      {GameAction::SearchS, KeyCode::S, "S"},         {GameAction::SearchD, KeyCode::D, "D"},
      {GameAction::SearchE, KeyCode::E, "E"},         {GameAction::SearchQ, KeyCode::Q, "Q"},
      {GameAction::Option1, KeyCode::Alpha1, "1"},    {GameAction::Option2, KeyCode::Alpha2, "2"},
      {GameAction::Option3, KeyCode::Alpha3, "3"},    {GameAction::Option4, KeyCode::Alpha4, "4"},
  };
  ASSERT_EQ(KeyBindings::All().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KeyBindings::Name(c.action)));
    EXPECT_EQ(KeyBindings::Key(c.action), c.key);
    EXPECT_EQ(KeyBindings::KeyLabel(c.action), c.label);
    EXPECT_EQ(KeyBindings::FromName(KeyBindings::Name(c.action)), c.action);
    for (GameAction other : KeyBindings::All())
      if (other != c.action && KeyBindings::Key(other) == c.key) {
        EXPECT_TRUE(KeyBindings::MayShare(c.action, other)) << KeyBindings::Name(other);
      }
  }
  EXPECT_TRUE(KeyBindings::MayShare(GameAction::ShowPointer, GameAction::SearchE));
  EXPECT_FALSE(KeyBindings::MayShare(GameAction::LookDown, GameAction::SearchW));
  EXPECT_FALSE(fs::exists(SettingsStore::filePath())) << "reading the keys writes nothing";
  // The console's key, the testing key and "no key" are nobody's.
  for (KeyCode fixed : {KeyCode::BackQuote, KeyCode::F2, KeyCode::None, KeyCode::Count})
    EXPECT_FALSE(KeyBindings::Bindable(fixed));
  for (KeyCode free : {KeyCode::Z, KeyCode::Alpha0, KeyCode::Return, KeyCode::F12, KeyCode::LeftArrow})
    EXPECT_TRUE(KeyBindings::Bindable(free));
}

TEST_F(KeyBindingsTest, RebindingSwapsWithTheActionThatHadTheKeyAndRefusesWhatWouldClash) {
  struct Case {
    const char* what;
    GameAction action;
    KeyCode key;
    bool taken;
    std::map<std::string, KeyCode> after;  // the changes from the defaults
  };
  const Case cases[] = {
      {"a free key", GameAction::SearchW, KeyCode::Z, true, {{"searchW", KeyCode::Z}}},
      {"a key of another letter swaps", GameAction::SearchA, KeyCode::W, true, {{"searchA", KeyCode::W}, {"searchW", KeyCode::A}}},
      {"across the views",
       GameAction::Option1,
       KeyCode::Space,
       true,
       {{"option1", KeyCode::Space}, {"lookDown", KeyCode::Alpha1}}},
      {"the shared E moves both its actions",
       GameAction::LookDown,
       KeyCode::E,
       true,
       {{"lookDown", KeyCode::E}, {"showPointer", KeyCode::Space}, {"searchE", KeyCode::Space}}},
      {"the phone's E parts from the pointer's", GameAction::SearchE, KeyCode::R, true, {{"searchE", KeyCode::R}}},
      {"its own key", GameAction::Pause, KeyCode::Escape, true, {}},
      // W's action would move to E, where the phone's E stays.
      {"a swap onto the shared E", GameAction::ShowPointer, KeyCode::W, false, {}},
      {"the console's key", GameAction::SearchW, KeyCode::BackQuote, false, {}},
      {"the testing key", GameAction::Shake, KeyCode::F2, false, {}},
      {"no key", GameAction::LookDown, KeyCode::None, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBindings::ResetToDefaults();
    const uint64_t version = SettingsStore::version();
    EXPECT_EQ(KeyBindings::Rebind(c.action, c.key), c.taken);
    EXPECT_EQ(Bindings(), DefaultsWith(c.after));
    EXPECT_EQ(SettingsStore::version() != version, !c.after.empty()) << "the settings change only when a key does";
  }
}

TEST_F(KeyBindingsTest, BindingsAreSavedWithTheSettingsAndComeBack) {
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::SearchW, KeyCode::Z));
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::Option1, KeyCode::Alpha7));
  engine::Result<std::string> saved = engine::ReadWholeFile(SettingsStore::filePath());
  ASSERT_TRUE(testsupport::IsOk(saved));
  EXPECT_NE(saved->find("\"searchW\": \"Z\""), std::string::npos) << *saved;
  EXPECT_NE(saved->find("\"option1\": \"Alpha7\""), std::string::npos) << *saved;

  SettingsStore::Reload();
  EXPECT_EQ(Bindings(), DefaultsWith({{"searchW", KeyCode::Z}, {"option1", KeyCode::Alpha7}}));
  EXPECT_EQ(KeyBindings::KeyLabel(GameAction::Option1), "7");

  // Another setting changed elsewhere keeps the keys.
  game::GameSettings s = SettingsStore::Current();
  s.musicVolume = 0.5f;
  ASSERT_TRUE(testsupport::IsOk(SettingsStore::Apply(s)));
  EXPECT_EQ(KeyBindings::Key(GameAction::SearchW), KeyCode::Z);

  KeyBindings::ResetToDefaults();
  SettingsStore::Reload();
  EXPECT_EQ(Bindings(), DefaultsWith({}));
  EXPECT_EQ(SettingsStore::Current().musicVolume, 0.5f);
}

TEST_F(KeyBindingsTest, AHandEditedFileFallsBackActionByActionWithOneWarning) {
  struct Case {
    const char* keys;
    std::map<std::string, KeyCode> after;
    std::vector<const char*> named;  // in the warning; none: no warning
  };
  const Case cases[] = {
      // Other spellings of a key are taken, and written back as KeyName spells them.
      {R"({"searchW": "z", "option2": "9", "pause": "Esc"})", {{"searchW", KeyCode::Z}, {"option2", KeyCode::Alpha9}}, {}},
      {R"({"searchW": "A", "searchA": "W"})", {{"searchW", KeyCode::A}, {"searchA", KeyCode::W}}, {}},
      {R"({})", {}, {}},
      {R"({"searchW": "Banana", "searchS": "X"})", {{"searchS", KeyCode::X}}, {"searchW", "Banana"}},
      {R"({"shake": "BackQuote", "lookDown": "", "option3": "F2"})", {}, {"shake", "lookDown", "option3"}},
      // The action moved onto another's key goes back, whichever comes first.
      {R"({"lookDown": "W"})", {}, {"lookDown"}},
      {R"({"searchQ": "Space"})", {}, {"searchQ"}},
      // Both moved onto one key: the later goes back.
      {R"({"searchW": "K", "searchA": "K"})", {{"searchW", KeyCode::K}}, {"searchA"}},
      // Going back can make a clash of its own, which is settled the same way.
      {R"({"searchW": "A", "searchA": "S"})", {}, {"searchW", "searchA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    home.Write(std::string(R"({"musicVolume": 0.25, "keys": )") + c.keys + "}");
    LogCapture log;
    SettingsStore::Reload();
    EXPECT_EQ(Bindings(), DefaultsWith(c.after));
    EXPECT_EQ(SettingsStore::Current().musicVolume, 0.25f) << "the other settings stay";
    EXPECT_EQ(log.Count(LogLevel::Warning), c.named.empty() ? 0 : 1);
    for (const char* name : c.named) EXPECT_TRUE(log.Contains(LogLevel::Warning, name)) << name;
    if (!c.named.empty()) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, SettingsStore::filePath())) << "names the file";
    }
    for (GameAction a : KeyBindings::All())
      EXPECT_EQ(SettingsStore::Current().keys.byAction[static_cast<size_t>(a)], engine::KeyName(KeyBindings::Key(a)));
  }
}

TEST_F(KeySearchKeysTest, TheKeySearchTakesTheBoundKeyForALetterAndShowsItsLabel) {
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::SearchW, KeyCode::Z));
  StartOnPhone(50);
  WaitForBoundLetter('W');
  EXPECT_EQ(Prompt(), "Z") << "the letter is shown as its key";
  EXPECT_EQ(Expected(), 'W') << "the rules keep their letter";

  int found = Found();
  int presses = Presses();
  Tap(KeyCode::W);
  engine.Frame();
  EXPECT_EQ(Presses(), presses) << "the old key is nobody's now";
  EXPECT_EQ(Found(), found);
  Tap(KeyCode::Z);
  EXPECT_EQ(Found(), found + 1) << "the new key is the letter W";
  EXPECT_EQ(Presses(), presses + 1);

  // A swap: W's key is now the letter A, and W sits on A's old key.
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::SearchA, KeyCode::Z));
  WaitForBoundLetter('W');
  EXPECT_EQ(Prompt(), "A");
  found = Found();
  Tap(KeyCode::Z);  // the letter A, where W is asked for
  EXPECT_EQ(Expected(), 'Q');
  EXPECT_EQ(Prompt(), "Q");

  // The red Q on another key: the prompt names it, and that key goes on.
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::SearchQ, KeyCode::Tab));
  engine.Frame();
  EXPECT_EQ(Prompt(), "Tab") << "a key rebound while the prompt shows is named at once";
  EXPECT_EQ(PromptColour(), kRed);
  Tap(KeyCode::Q);
  EXPECT_EQ(Expected(), 'Q') << "Q is no longer the key";
  Tap(KeyCode::Tab);
  EXPECT_TRUE(Preparing());
  EXPECT_EQ(Found(), found);
}

// On a French keyboard the default keys are where a US keyboard has W, A, S, D, and the phone
// names them as the French keys print them: Z, Q, S, D.
TEST_F(KeySearchKeysTest, OnAFrenchLayoutTheLettersSitWhereTheyDoOnAUsOneAndAreNamedAsPrinted) {
  engine::Input::layoutLabel = [](KeyCode key) -> std::string {
    switch (key) {
      case KeyCode::W: return "Z";
      case KeyCode::Z: return "W";
      case KeyCode::A: return "Q";
      case KeyCode::Q: return "A";
      case KeyCode::M: return ",";
      default: return "";
    }
  };
  struct Reset {
    ~Reset() { engine::Input::layoutLabel = nullptr; }
  } reset;
  EXPECT_EQ(KeyPrompt::Expand("{key:searchW} {key:searchA} {key:searchS} {key:searchD}, {key:searchQ}"), "Z Q S D, A");
  EXPECT_EQ(KeyPrompt::Expand("{key:lookDown} {key:option1}"), "空格 1") << "only letters are named by the layout";
  EXPECT_EQ(KeyBindings::KeyLabel(KeyCode::M), ",");
  StartOnPhone(50);
  WaitForBoundLetter('W');
  EXPECT_EQ(Prompt(), "Z");
  const int found = Found();
  Tap(KeyCode::W);  // the key a French keyboard prints Z on
  EXPECT_EQ(Found(), found + 1);
}

TEST_F(KeySearchKeysTest, TheFinalEFollowsThePhonesEAndThePointerKeepsItsOwn) {
  StartOnPhone(1);
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::SearchE, KeyCode::R));
  WaitForLetter();
  Tap(BoundKeyFor(Expected()));
  ASSERT_TRUE(FinalPrompt());
  EXPECT_EQ(Prompt(), "R");
  EXPECT_EQ(PromptColour(), kDarkGreen);
  engine::Input::SetLockState(engine::CursorLockMode::Locked);
  Tap(KeyCode::E);
  EXPECT_FALSE(Complete()) << "E is only the pointer's now";
  EXPECT_EQ(engine::Input::lockState(), engine::CursorLockMode::None);
  Tap(KeyCode::R);
  EXPECT_TRUE(Complete());
}

// A small scene of labels: one shown, one hidden, one naming no action.
class KeyPromptTest : public KeyBindingsTest {
 protected:
  void LoadPrompts() {
    engine.RegisterScene("Prompts", [](engine::Scene&) {
      auto label = [](const char* name, const char* text, const char* format) {
        GameObject* o = GameObject::Create(name);
        o->AddComponent<engine::ui::Text>().SetText(text);
        o->AddComponent<KeyPrompt>().format = format;
        return o;
      };
      label("Phone", "看手机  [空格]", "看手机  [{key:lookDown}]");
      label("Hidden", "按 E 显示鼠标", "按 {key:showPointer} 显示鼠标")->SetActive(false);
      label("Typo", "", "按 {key:lookdown}");
    });
    ASSERT_TRUE(engine.LoadSceneNow("Prompts")) << engine.lastLoadError();
    engine.Frame();
  }
  // A root of the scene, shown or hidden.
  GameObject* Root(const char* name) {
    for (GameObject* root : engine.activeScene()->roots())
      if (root->name == name) return root;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }
  std::string Shown(const char* name) { return Root(name)->GetComponent<engine::ui::Text>()->text(); }
};

TEST_F(KeyPromptTest, ExpandsTheKeysItNamesAndLeavesTheRestAsWritten) {
  struct Case {
    const char* format;
    const char* shown;
    const char* unknown;
  };
  const Case cases[] = {
      {"看手机  [{key:lookDown}]", "看手机  [空格]", ""},
      {"{key:searchW}{key:searchA}{key:option4}", "WA4", ""},
      {"plain text, {braces} and {key:", "plain text, {braces} and {key:", ""},
      {"{key:nothing} and {key:pause}", "{key:nothing} and Esc", "nothing"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string unknown;
    EXPECT_EQ(KeyPrompt::Expand(c.format, &unknown), c.shown);
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST_F(KeyPromptTest, ALabelFollowsARebindAndAHiddenOneOnceItShows) {
  LogCapture log;
  LoadPrompts();
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the label naming no action";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Typo"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "lookdown"));
  EXPECT_EQ(Shown("Phone"), "看手机  [空格]") << "the default keys read as authored";

  ASSERT_TRUE(KeyBindings::Rebind(GameAction::LookDown, KeyCode::L));
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::ShowPointer, KeyCode::P));
  engine.Frame();
  EXPECT_EQ(Shown("Phone"), "看手机  [L]");
  EXPECT_EQ(Shown("Hidden"), "按 E 显示鼠标") << "a hidden label is not written";
  Root("Hidden")->SetActive(true);
  EXPECT_EQ(Shown("Hidden"), "按 P 显示鼠标") << "written as it shows";
  KeyBindings::ResetToDefaults();
  engine.Frame();
  EXPECT_EQ(Shown("Phone"), "看手机  [空格]");
  EXPECT_EQ(Shown("Hidden"), "按 E 显示鼠标");
}

// A layout switched while playing: the labels are written again for what the keys now print.
TEST_F(KeyPromptTest, ALabelFollowsAKeyboardLayoutSwitchedWhilePlaying) {
  struct Reset {
    ~Reset() { engine::Input::layoutLabel = nullptr; }
  } reset;
  LoadPrompts();
  ASSERT_TRUE(KeyBindings::Rebind(GameAction::LookDown, KeyCode::W));
  engine.Frame();
  EXPECT_EQ(Shown("Phone"), "看手机  [W]");
  // A French layout prints Z where a US one prints W.
  engine::Input::layoutLabel = [](KeyCode key) -> std::string { return key == KeyCode::W ? "Z" : ""; };
  engine.Frame();
  EXPECT_EQ(Shown("Phone"), "看手机  [W]") << "nothing said the layout changed";
  engine::Input::LayoutChanged();
  engine.Frame();
  EXPECT_EQ(Shown("Phone"), "看手机  [Z]");
}

// The text a scene file gives the label a KeyPrompt writes: the Text on the prompt's own object,
// or the override of a prefab instance's label.
std::string AuthoredText(const Json& object, const Json& prompt, const std::map<std::string, const Json*>& byPath,
                         const std::string& path) {
  if (!prompt.contains("text")) {
    for (const Json& c : object.value("components", Json::array()))
      if (c.value("type", "") == "Text") return c.value("text", "");
    return "(no Text)";
  }
  const std::string target = prompt["text"].get<std::string>();
  for (auto it = byPath.rbegin(); it != byPath.rend(); ++it)
    if (target.rfind(it->first + "/", 0) == 0 && it->second->contains("prefab")) {
      const std::string rest = target.substr(it->first.size() + 1);
      return it->second->value("overrides", Json::object()).value(rest + ":Text.text", "(not overridden)");
    }
  return "(no label at " + target + " from " + path + ")";
}

TEST_F(KeyBindingsTest, TheShippedLabelsReadAsAuthoredWithTheDefaultKeys) {
  int prompts = 0;
  for (const char* name : {"0_Menu", "Level_1", "Level_2", "Level_3", "Level_4"}) {
    SCOPED_TRACE(name);
    engine::Result<std::string> text =
        engine::ReadWholeFile(std::string(CRIBSHEET_FIXTURES_DIR) + "/../../assets/scenes/" + name + ".json");
    ASSERT_TRUE(testsupport::IsOk(text));
    engine::Result<Json> scene = engine::ParseJson(*text);
    ASSERT_TRUE(testsupport::IsOk(scene));
    std::map<std::string, const Json*> byPath;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& parent) {
      const std::string path = (parent.empty() ? "" : parent + "/") + o.value("name", "");
      byPath[path] = &o;
      for (const Json& c : o.value("components", Json::array()))
        if (c.value("type", "") == "KeyPrompt") {
          ++prompts;
          const std::string format = c.value("format", "");
          EXPECT_EQ(KeyPrompt::Expand(format), AuthoredText(o, c, byPath, path)) << path;
        }
      for (const Json& child : o.value("children", Json::array())) walk(child, path);
    };
    for (const Json& root : (*scene)["objects"]) walk(root, "");
  }
  EXPECT_GE(prompts, 5 * 4) << "the labels that name keys";
}

// A console script (what the developer console and headless runs take) that rebinds and then
// presses the new key; the console's key names are the default places whatever the bindings.
TEST_F(KeyBindingsTest, AScriptRebindsAndPlaysOnTheNewKey) {
  engine::RegisterConsoleCommands();
  engine::SceneLoader::Install(engine);
  engine::Console console;
  engine::Result<std::string> script = engine::ReadWholeFile(std::string(CRIBSHEET_FIXTURES_DIR) + "/scripts/rebind_keys.txt");
  ASSERT_TRUE(testsupport::IsOk(script));
  engine::ConsoleResult r = console.RunScriptText(*script, "rebind_keys.txt");
  EXPECT_EQ(r.exitCode, 0) << r.error;
  KeyBindings::ResetToDefaults();
  // A key no action may take is a bad line, and changes nothing.
  r = console.Execute("set KeyBindings.searchW BackQuote");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(Bindings(), DefaultsWith({}));
  r = console.Execute("set KeyBindings.showPointer W");
  EXPECT_EQ(r.exitCode, 2) << "the swap would put W's letter on the phone's E";
  EXPECT_EQ(Bindings(), DefaultsWith({}));
}

}  // namespace
}  // namespace gametest
