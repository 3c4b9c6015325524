// KeyBindings: which key does what in an exam. The player's choices are kept with the settings;
// by default every action sits on its key's physical position, so the key search's letters are
// where W, A, S, D, Q and E sit on a US keyboard whatever the layout. The game's rules keep their
// letters (`correctKey` is still "W", "A", "S", "D", "Q" or "E"): only the key pressed for a
// letter and the text shown for it follow the binding.
#pragma once

#include "engine/core/Input.h"

#include <span>
#include <string>
#include <string_view>

namespace game {

enum class GameAction {
  LookDown,     // Space: to the phone under the desk
  ShowPointer,  // E: frees the pointer in free look
  Pause,        // Escape
  Shake,        // F3
  SearchW,      // the key search's letters
  SearchA,
  SearchS,
  SearchD,
  SearchE,
  SearchQ,
  Option1,  // the sheet's four option keys
  Option2,
  Option3,
  Option4,
};

class KeyBindings {
 public:
  // Every action, in the order the settings panel lists them.
  [[nodiscard]] static std::span<const GameAction> All();
  // The action's name in settings.json ("lookDown", "searchW"...).
  [[nodiscard]] static std::string_view Name(GameAction action);
  // What the settings panel calls the action ("看手机"...).
  [[nodiscard]] static std::string_view Label(GameAction action);
  [[nodiscard]] static engine::KeyCode Default(GameAction action);

  // The key bound to the action now.
  [[nodiscard]] static engine::KeyCode Key(GameAction action);
  // The text the game shows for a key ("空格", "W", "Esc").
  [[nodiscard]] static std::string KeyLabel(engine::KeyCode key);
  // The text shown for the action's key.
  [[nodiscard]] static std::string KeyLabel(GameAction action) { return KeyLabel(Key(action)); }

  // Binds the key to the action and saves the settings; an action that had the key takes the
  // action's old key, so no two actions share one.
  static void Rebind(GameAction action, engine::KeyCode key);
  static void ResetToDefaults();
};

}  // namespace game
