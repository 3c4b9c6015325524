// Settings: what the player chooses (mouse sensitivity, volumes, the window, the frame cap,
// comfort and accessibility, the language, the keys), kept as settings.json in the config folder. A
// missing file gives the defaults; a corrupt one gives the defaults with one warning naming
// it, and is kept beside as ".bad"; saving is atomic.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/core/Status.h"
#include "game/KeyBindings.h"

#include <cstdint>
#include <string>

namespace game {

struct GameSettings {
  float mouseSensitivity = 100;  // the free-look factor (degrees a second per unit of mouse axis)
  float musicVolume = 1;         // 0 to 1
  float effectsVolume = 1;       // 0 to 1
  bool fullScreen = false;
  bool vsync = true;
  int frameCap = 60;          // frames a second at most: 30, 60, 120, or 0 for none
  bool reduceMotion = false;  // less camera shake, flicker and colour fringes
  bool captions = false;
  float captionSize = 1;        // 0.75 to 2, a factor of the caption font
  float captionOpacity = 0.6f;  // 0 to 1, of the caption's background
  bool softenScares = false;
  std::string language = "zh-Hans";  // "zh-Hans" or "en"
  KeyBindingSettings keys;           // the key of every exam action (KeyBindings)

  // Brings every value into its range (the nearest allowed frame cap, a known language).
  void Clamp();
  bool operator==(const GameSettings&) const = default;

  static void Reflect(engine::RecordBuilder<GameSettings>& r);
};

class SettingsStore {
 public:
  // The config folder's settings.json.
  [[nodiscard]] static std::string filePath();
  [[nodiscard]] static GameSettings Load();
  // Logs and returns a failure (a read-only folder, say); the settings in memory stay as set.
  static engine::Status Save(const GameSettings& settings);

  // The settings of this run: loaded on first use, replaced by Apply.
  [[nodiscard]] static const GameSettings& Current();
  // Takes new settings for this run and saves them.
  static engine::Status Apply(const GameSettings& settings);
  // Takes new settings for this run without saving them, for a value that is still moving (a
  // slider while it is dragged); an Apply saves them once it settles.
  static void Preview(const GameSettings& settings);
  // Forgets the settings in memory so that the next use reads the file again (tests).
  static void Reload();
  // Goes up whenever the settings of this run change (Apply, Reload): what follows a setting
  // while the game runs compares it with the value it last applied.
  [[nodiscard]] static uint64_t version();
};

}  // namespace game
