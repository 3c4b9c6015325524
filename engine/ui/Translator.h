// Translator: what the labels show. The game writes its texts in one language, that of the
// source table; with a display table in use, a label's text is found in the source table and
// shown as the display table's text of the same key. Source texts with placeholders match
// composed texts ("剩余 {0} 题" matches "剩余 3 题"), and each captured part is translated in
// turn when it has an entry of its own. A text with no entry is shown as written (logged once
// when it holds Chinese, Japanese or Korean characters, so that a missing entry gets noticed).
// Labels keep the text the game wrote; only what is drawn changes. Frame thread only.
#pragma once

#include "engine/ui/StringTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

class Translator {
 public:
  // Texts are shown as they are written.
  static void Clear();
  // Texts written in `source`'s language are shown in `display`'s. Two source keys with the
  // same text are a fault of the tables: the first key (in key order) is used, with a warning.
  static void Use(const StringTable& source, const StringTable& display);
  static bool active();
  // The display table's language, or empty while texts are shown as written.
  [[nodiscard]] static std::string language();
  // Goes up with every Use, and with a Clear that ends one: labels compare it with the one
  // they last showed.
  static uint32_t version();

  // The text to show for `text`.
  [[nodiscard]] static std::string Translate(std::string_view text);

  // Whether a text holds a character of the CJK scripts or their full-width punctuation.
  [[nodiscard]] static bool HasCjk(std::string_view text);
};

}  // namespace engine::ui
