// Button: a widget that runs its onClick listeners when the pointer goes up over the same
// button it went down on.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Button : public Selectable {
 public:
  UiEvent onClick;

  // Runs the listeners now, whatever the button's state (the console and tests use it; a
  // player's click goes through the pointer and needs the button interactable).
  void Click();

  // The button on child `index` of `parent` (scene panels hold their buttons as children); null
  // when there is no such child or it has no button.
  [[nodiscard]] static Button* OnChild(const GameObject* parent, int index);

  void OnPointerUp(Vector2 pointer, bool over) override;

  static void Reflect(TypeBuilder<Button>& t);

 protected:
  Graphic* DefaultTargetGraphic() const override;
};

}  // namespace engine::ui
