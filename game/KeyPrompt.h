// KeyPrompt: a label that names the player's keys. Its `format` is the label's text with
// "{key:NAME}" where a key is named ("看手机  [{key:lookDown}]"); it writes the label when it
// wakes and again whenever the settings or the keyboard layout change, so a rebound key (or a
// letter that now prints otherwise) shows at once. With the
// default keys the label reads as the scene authored it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {
class Text;
}

namespace game {

class KeyPrompt : public engine::Behaviour {
 public:
  // Authored with the scene: the label (the Text on this object when left out) and its text.
  engine::Ref<engine::ui::Text> text;
  std::string format;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // The format with every "{key:NAME}" replaced by the label of that action's key; a NAME
  // that is no action stays as written, and the first such is put in `unknown`.
  [[nodiscard]] static std::string Expand(std::string_view format, std::string* unknown = nullptr);

  static void Reflect(engine::TypeBuilder<KeyPrompt>& t);

 private:
  void Refresh();

  uint64_t shownAt = 0;      // the settings version the label was written for
  uint32_t shownLayout = 0;  // and the keyboard layout's
};

}  // namespace game
