// KeyBindings: which key does what in an exam. The player's choices are kept with the settings;
// by default every action sits on its key's physical position, so the key search's letters are
// where W, A, S, D, Q and E sit on a US keyboard whatever the layout. The game's rules keep their
// letters (`correctKey` is still "W", "A", "S", "D", "Q" or "E"): only the key pressed for a
// letter and the text shown for it follow the binding.
//
// What is not here: leaving the phone or the sheet is the right mouse button or the on-screen
// back buttons, not a key. Two keys are fixed and cannot be bound: the back quote, which opens
// the developer console, and F2, which freezes the teacher's warning for testing.
//
// No two actions share a key, except those the game ships sharing one: the E that shows the
// pointer is also the key search's E (and the key held to close the sponsor), and the two may
// stay together or part.
#pragma once

#include "engine/core/Input.h"
#include "engine/core/ReflectFwd.h"

#include <array>
#include <cstddef>
#include <optional>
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
  SearchE,  // also held to close the sponsor on the phone
  SearchQ,
  Option1,  // the sheet's four option keys
  Option2,
  Option3,
  Option4,
};

inline constexpr size_t kGameActionCount = 14;

// The bindings as settings.json keeps them: one member per action, named by KeyBindings::Name,
// holding the key's name as engine::KeyName spells it ("Space", "W", "Alpha1"). Clamp puts every
// name that is missing, unknown or not bindable, and every clash, back to its default.
struct KeyBindingSettings {
  KeyBindingSettings();

  std::array<std::string, kGameActionCount> byAction;

  // Logs one warning listing what it had to put back; `source` names where the bindings came from.
  void Clamp(std::string_view source = "the settings");
  bool operator==(const KeyBindingSettings&) const = default;

  static void Reflect(engine::RecordBuilder<KeyBindingSettings>& r);
};

class KeyBindings {
 public:
  // Every action, in the order the settings panel lists them.
  [[nodiscard]] static std::span<const GameAction> All();
  // The action's name in settings.json ("lookDown", "searchW"...).
  [[nodiscard]] static std::string_view Name(GameAction action);
  [[nodiscard]] static std::optional<GameAction> FromName(std::string_view name);
  // What the settings panel calls the action ("看手机"...).
  [[nodiscard]] static std::string_view Label(GameAction action);
  [[nodiscard]] static engine::KeyCode Default(GameAction action);

  // The key bound to the action now.
  [[nodiscard]] static engine::KeyCode Key(GameAction action);
  // The text the game shows for a key ("空格", "W", "Esc", "1"). A letter's place is named as
  // the player's layout prints it there, when the window can tell ("Z" for W's place on a French
  // keyboard); headless, and on a US layout, it is the letter itself.
  [[nodiscard]] static std::string KeyLabel(engine::KeyCode key);
  // The text shown for the action's key.
  [[nodiscard]] static std::string KeyLabel(GameAction action) { return KeyLabel(Key(action)); }

  // A key an action may take: not the console's back quote, not F2, not "no key".
  [[nodiscard]] static bool Bindable(engine::KeyCode key);
  // Whether the two actions may sit on one key (only those that share one by default).
  [[nodiscard]] static bool MayShare(GameAction a, GameAction b);

  // Binds the key to the action and saves the settings; an action that had the key takes the
  // action's old key, so no two actions share one. Refused (false, nothing changes) for a key
  // that is not bindable, or when the swap would leave two actions on one key (the action's old
  // key is shared with its partner, and the action that would move there may not share it).
  static bool Rebind(GameAction action, engine::KeyCode key);
  static void ResetToDefaults();

  // The console's handles: `KeyBindings.<name>` reads and rebinds an action's key by name,
  // `KeyBindings.defaults` is true while every action has its default key (set it true to
  // put them all back).
  static void Register();
};

}  // namespace game
