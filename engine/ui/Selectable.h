// Selectable: the base of the widgets the pointer works (Button, Slider): whether it reacts,
// the tints of its states and the pointer events the interface system sends it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Behaviour {
 public:
  // A widget that is not interactable still stops the pointer, but does nothing.
  bool interactable = true;
  // Tints multiplied into the target graphic's colour, one per state.
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The graphic that shows the state; when empty, the widget's default (a button's own Image).
  Ref<Graphic> targetGraphic;

  [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  Graphic* tintedGraphic() const {
    Graphic* g = targetGraphic.get();
    return g ? g : DefaultTargetGraphic();
  }
  // Sets the target graphic's tint for the state.
  void ApplyState(SelectionState state);
  SelectionState state() const { return state_; }

  // Pointer events, with the pointer in window pixels. Down is sent only to an interactable
  // widget; drag every later frame while the button is held; up when it is released, with
  // `over` telling whether the pointer is then over this same widget.
  virtual void OnPointerDown(Vector2 /*pointer*/) {}
  virtual void OnPointerDrag(Vector2 /*pointer*/) {}
  virtual void OnPointerUp(Vector2 /*pointer*/, bool /*over*/) {}

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Selectable>& t);

 protected:
  virtual Graphic* DefaultTargetGraphic() const { return nullptr; }

 private:
  SelectionState state_ = SelectionState::Normal;
};

}  // namespace engine::ui
