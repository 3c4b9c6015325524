// KeyBindings: for now the default keys only; rebinding comes with the settings.
#include "game/KeyBindings.h"

#include <array>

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

constexpr std::array<GameAction, kActions.size()> kAll = [] {
  std::array<GameAction, kActions.size()> all{};
  for (size_t i = 0; i < kActions.size(); ++i) all[i] = kActions[i].action;
  return all;
}();

const ActionInfo& Info(GameAction action) { return kActions[static_cast<size_t>(action)]; }

}  // namespace

std::span<const GameAction> KeyBindings::All() { return kAll; }
std::string_view KeyBindings::Name(GameAction action) { return Info(action).name; }
std::string_view KeyBindings::Label(GameAction action) { return Info(action).label; }
KeyCode KeyBindings::Default(GameAction action) { return Info(action).key; }
KeyCode KeyBindings::Key(GameAction action) { return Default(action); }

std::string KeyBindings::KeyLabel(KeyCode key) {
  if (key == KeyCode::Space) return "空格";
  if (key == KeyCode::Escape) return "Esc";
  return engine::KeyName(key);
}

void KeyBindings::Rebind(GameAction, KeyCode) {}
void KeyBindings::ResetToDefaults() {}

}  // namespace game
