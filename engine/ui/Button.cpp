// Button: click on release over the pressed button.
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Image.h"

namespace engine::ui {

// Turns a pointer release into an onClick event: OnPointerUp checks the conditions, then Click
// invokes the listeners. Click has no check of its own, so calling it directly, or by its
// reflected name, also fires on a button that is not interactable.
void Button::Click() { onClick.Invoke(*this, "onClick"); }

Button* Button::OnChild(const GameObject* parent, int index) {
  // A null parent or missing child yields null, not a crash.
  Transform* child = parent ? parent->transform().GetChild(index) : nullptr;
  return child ? child->gameObject().GetComponent<Button>() : nullptr;
}

void Button::OnPointerUp(Vector2, bool over) {
  if (over && IsInteractable()) Click();
}

Graphic* Button::DefaultTargetGraphic() const { return GetComponent<Image>(); }

void Button::Reflect(TypeBuilder<Button>& t) {
  // The getter returns a copy of the persistent listeners, and the setter replaces the whole list.
  t.Property(
       "onClick", [](const Button& b) { return b.onClick.persistentListeners; },
       [](Button& b, const std::vector<ListenerRecord>& v) { b.onClick.persistentListeners = v; })
      .ReadOnly("listenerCount", [](const Button& b) { return static_cast<int>(b.onClick.listenerCount()); })
      .Method("Click", &Button::Click);
}

}  // namespace engine::ui
