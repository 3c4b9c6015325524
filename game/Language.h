// Language: the language of the interface. The game writes its texts in Simplified Chinese
// (assets/strings/zh-Hans.json holds each with its key); in English the labels draw the texts
// of assets/strings/en.json instead (engine::ui::Translator). The player's setting
// (GameSettings::language) is followed while the game runs: a change applies at the next frame.
// The console's `Language.current` and the command line's --language choose one for this run
// only, until the language setting next changes; neither is saved.
#pragma once

#include "engine/core/Status.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

class Language {
 public:
  // The language the game's texts are written in.
  static constexpr std::string_view kSource = "zh-Hans";
  // Every language the game ships a table for.
  [[nodiscard]] static std::span<const std::string_view> All();

  // Starts following the settings in `engine` (once per engine; again is harmless). `choice`,
  // when given, is shown instead of the setting until the language setting changes.
  static engine::Status Install(engine::Engine& engine, const std::optional<std::string>& choice = std::nullopt);
  // Shows the interface in `language` from now on. An unknown language is refused; a table
  // that cannot be read logs one error naming the file and leaves the texts as written.
  static engine::Status Use(const std::string& language);
  // The language shown now.
  [[nodiscard]] static std::string current();
  // assets/strings/<language>.json
  [[nodiscard]] static std::string TablePath(std::string_view language);

  // The console's `Language.current` and `Language.all`.
  static void Register();
};

}  // namespace game
