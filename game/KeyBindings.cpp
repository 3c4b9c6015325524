// KeyBindings: the actions and their default keys, the bindings read from the settings (checked
// once per change of the settings, not per key read), rebinding with its swap, and the console's
// handles.
#include "game/KeyBindings.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game {

namespace {

using engine::KeyCode;

struct ActionInfo {
  GameAction action;
  std::string_view name;
  std::string_view label;
  KeyCode key;
};

constexpr std::array kActions{
    ActionInfo{GameAction::LookDown, "lookDown", "看手机", KeyCode::Space},
    ActionInfo{GameAction::ShowPointer, "showPointer", "显示鼠标", KeyCode::E},
    ActionInfo{GameAction::Pause, "pause", "暂停", KeyCode::Escape},
    ActionInfo{GameAction::Shake, "shake", "摇晃", KeyCode::F3},
    ActionInfo{GameAction::SearchW, "searchW", "搜索 W", KeyCode::W},
    ActionInfo{GameAction::SearchA, "searchA", "搜索 A", KeyCode::A},
    ActionInfo{GameAction::SearchS, "searchS", "搜索 S", KeyCode::S},
    ActionInfo{GameAction::SearchD, "searchD", "搜索 D", KeyCode::D},
    ActionInfo{GameAction::SearchE, "searchE", "搜索 E", KeyCode::E},
    ActionInfo{GameAction::SearchQ, "searchQ", "搜索 Q", KeyCode::Q},
    ActionInfo{GameAction::Option1, "option1", "选项 1", KeyCode::Alpha1},
    ActionInfo{GameAction::Option2, "option2", "选项 2", KeyCode::Alpha2},
    ActionInfo{GameAction::Option3, "option3", "选项 3", KeyCode::Alpha3},
    ActionInfo{GameAction::Option4, "option4", "选项 4", KeyCode::Alpha4},
};
static_assert(kActions.size() == kGameActionCount);

constexpr bool InActionOrder() {
  for (size_t i = 0; i < kActions.size(); ++i)
    if (static_cast<size_t>(kActions[i].action) != i) return false;
  return true;
}
static_assert(InActionOrder(), "the table is indexed by the action");

constexpr std::array<GameAction, kActions.size()> kAll = [] {
  std::array<GameAction, kActions.size()> all{};
  for (size_t i = 0; i < kActions.size(); ++i) all[i] = kActions[i].action;
  return all;
}();

const ActionInfo& Info(GameAction action) { return kActions[static_cast<size_t>(action)]; }
size_t Index(GameAction action) { return static_cast<size_t>(action); }

using KeyArray = std::array<KeyCode, kGameActionCount>;

KeyArray DefaultKeys() {
  KeyArray keys{};
  for (size_t i = 0; i < kActions.size(); ++i) keys[i] = kActions[i].key;
  return keys;
}

// The first pair of actions that sit on one key without being allowed to; nullopt when none.
std::optional<std::pair<size_t, size_t>> FirstClash(const KeyArray& keys) {
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (keys[i] == keys[j] && !KeyBindings::MayShare(kActions[i].action, kActions[j].action)) return std::pair{j, i};
  return std::nullopt;
}

KeyBindingSettings ToSettings(const KeyArray& keys) {
  KeyBindingSettings s;
  for (size_t i = 0; i < keys.size(); ++i) s.byAction[i] = engine::KeyName(keys[i]);
  return s;
}

// The bindings of the settings in force, read again only when the settings change. Current()
// has been clamped, so every name is a bindable key and nothing clashes.
const KeyArray& CurrentKeys() {
  static uint64_t readAt = 0;
  static KeyArray keys = DefaultKeys();
  const GameSettings& settings = SettingsStore::Current();
  if (readAt != SettingsStore::version()) {
    readAt = SettingsStore::version();
    for (size_t i = 0; i < keys.size(); ++i) {
      const KeyCode k = engine::KeyCodeFromName(settings.keys.byAction[i]);
      keys[i] = KeyBindings::Bindable(k) ? k : kActions[i].key;
    }
  }
  return keys;
}

void ApplyKeys(const KeyArray& keys) {
  GameSettings settings = SettingsStore::Current();
  settings.keys = ToSettings(keys);
  (void)SettingsStore::Apply(settings);  // a failed save is logged; the bindings hold for this run
}

}  // namespace

// --- the settings record ---

KeyBindingSettings::KeyBindingSettings() {
  for (size_t i = 0; i < kActions.size(); ++i) byAction[i] = engine::KeyName(kActions[i].key);
}

void KeyBindingSettings::Clamp(std::string_view source) {
  std::vector<std::string> putBack;
  KeyArray keys{};
  for (size_t i = 0; i < kActions.size(); ++i) {
    const KeyCode k = engine::KeyCodeFromName(byAction[i]);
    if (KeyBindings::Bindable(k)) {
      keys[i] = k;
    } else {
      putBack.push_back(fmt::format("{} '{}' is no key it can take", kActions[i].name, byAction[i]));
      keys[i] = kActions[i].key;
    }
  }
  // Of two actions on one key, the one moved off its default goes back to it (the later, when
  // both were moved). Each round puts one more action on its default, and the defaults do not
  // clash, so this ends.
  while (auto clash = FirstClash(keys)) {
    const auto [first, later] = *clash;
    const size_t back = keys[later] != kActions[later].key ? later : first;
    const size_t other = back == later ? first : later;
    putBack.push_back(
        fmt::format("{} was on {}, the key of {}", kActions[back].name, engine::KeyName(keys[back]), kActions[other].name));
    keys[back] = kActions[back].key;
  }
  if (!putBack.empty())
    engine::Log::Warning("KeyBindings: in {}: {}; those actions have their default keys", source, fmt::join(putBack, "; "));
  *this = ToSettings(keys);  // the names spelled as KeyName spells them
}

void KeyBindingSettings::Reflect(engine::RecordBuilder<KeyBindingSettings>& r) {
  for (size_t i = 0; i < kActions.size(); ++i)
    r.Property(
        std::string(kActions[i].name), [i](const KeyBindingSettings& s) { return s.byAction[i]; },
        [i](KeyBindingSettings& s, const std::string& name) { s.byAction[i] = name; });
}

// --- the actions ---

std::span<const GameAction> KeyBindings::All() { return kAll; }
std::string_view KeyBindings::Name(GameAction action) { return Info(action).name; }
std::string_view KeyBindings::Label(GameAction action) { return Info(action).label; }
KeyCode KeyBindings::Default(GameAction action) { return Info(action).key; }

std::optional<GameAction> KeyBindings::FromName(std::string_view name) {
  for (const ActionInfo& a : kActions)
    if (a.name == name) return a.action;
  return std::nullopt;
}

KeyCode KeyBindings::Key(GameAction action) { return CurrentKeys()[Index(action)]; }

std::string KeyBindings::KeyLabel(KeyCode key) {
  if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9)
    return std::string(1, static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(KeyCode::Alpha0))));
  // A letter is named as the player's layout prints it at that place, when the window can tell.
  if (key >= KeyCode::A && key <= KeyCode::Z && engine::Input::layoutLabel) {
    std::string printed = engine::Input::layoutLabel(key);
    if (!printed.empty()) return printed;
  }
  switch (key) {
    case KeyCode::Space: return "空格";
    case KeyCode::Escape: return "Esc";
    case KeyCode::Return: return "Enter";
    case KeyCode::LeftShift: return "左Shift";
    case KeyCode::RightShift: return "右Shift";
    case KeyCode::LeftControl: return "Ctrl";
    case KeyCode::UpArrow: return "↑";
    case KeyCode::DownArrow: return "↓";
    case KeyCode::LeftArrow: return "←";
    case KeyCode::RightArrow: return "→";
    case KeyCode::PageUp: return "PgUp";
    case KeyCode::PageDown: return "PgDn";
    case KeyCode::BackQuote: return "`";
    case KeyCode::None: return "";
    default: return engine::KeyName(key);
  }
}

bool KeyBindings::Bindable(KeyCode key) {
  // A real key (None and Count are not), and not the developer console's or the testing key.
  return key > KeyCode::None && key < KeyCode::Count && key != KeyCode::BackQuote && key != KeyCode::F2;
}

bool KeyBindings::MayShare(GameAction a, GameAction b) { return a != b && Default(a) == Default(b); }

bool KeyBindings::Rebind(GameAction action, KeyCode key) {
  if (!Bindable(key)) {
    engine::Log::Info("KeyBindings: {} cannot take the key {}", Name(action), engine::KeyName(key));
    return false;
  }
  const KeyArray& now = CurrentKeys();
  const KeyCode old = now[Index(action)];
  if (old == key) return true;
  KeyArray next = now;
  next[Index(action)] = key;
  for (size_t i = 0; i < next.size(); ++i)
    if (now[i] == key && !MayShare(action, kActions[i].action)) next[i] = old;
  if (auto clash = FirstClash(next)) {
    engine::Log::Info("KeyBindings: {} cannot take {}: {} would move to {}, the key of {}", Name(action), engine::KeyName(key),
                      kActions[clash->second].name, engine::KeyName(old), kActions[clash->first].name);
    return false;
  }
  ApplyKeys(next);
  return true;
}

void KeyBindings::ResetToDefaults() {
  if (CurrentKeys() != DefaultKeys()) ApplyKeys(DefaultKeys());
}

void KeyBindings::Register() {
  auto& registry = engine::TypeRegistry::Get();
  if (registry.Find("KeyBindings")) return;
  engine::StaticsBuilder statics(registry.RegisterStatics("KeyBindings"));
  // Not put back between tests and runs: the bindings are the player's settings, not the game's state.
  for (const ActionInfo& a : kActions) {
    const GameAction action = a.action;
    statics.CheckedStaticProperty<std::string>(
        std::string(a.name), [action] { return engine::KeyName(Key(action)); },
        [action](const std::string& name) -> engine::Status {
          const KeyCode k = engine::KeyCodeFromName(name);
          if (!Bindable(k)) return engine::Status::Fail("'" + name + "' is no key an action can take");
          if (!Rebind(action, k)) return engine::Status::Fail("another action would be left on the key of one more");
          return {};
        },
        false);
  }
  statics.CheckedStaticProperty<bool>(
      "defaults", [] { return CurrentKeys() == DefaultKeys(); },
      [](bool defaults) -> engine::Status {
        if (!defaults) return engine::Status::Fail("set an action's key instead");
        ResetToDefaults();
        return {};
      },
      false);
}

}  // namespace game
