// Selectable: state tints and registration with the interface system.
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

// Shows a widget's selection state as a tint on its graphic and registers the widget with the
// interface system while it is enabled. ApplyState records the state before looking for a graphic,
// so state() is right even for a widget that has none. Disabling clears the tint and the state,
// then unregisters if the engine and its interface system still exist.
void Selectable::ApplyState(SelectionState state) {
  state_ = state;
  Graphic* g = tintedGraphic();
  if (!g) return;
  switch (state) {
    case SelectionState::Normal: g->SetTint(normalColor); break;
    case SelectionState::Highlighted: g->SetTint(highlightedColor); break;
    case SelectionState::Pressed: g->SetTint(pressedColor); break;
    case SelectionState::Disabled: g->SetTint(disabledColor); break;
  }
}

void Selectable::OnEnable() { Engine::Instance().GetSystem<UiSystem>().AddSelectable(*this); }

void Selectable::OnDisable() {
  // A switched-off widget shows its graphic untinted.
  if (Graphic* g = tintedGraphic()) g->SetTint(Color{});
  // Set directly, because ApplyState would put normalColor on the graphic in place of the plain
  // tint.
  state_ = SelectionState::Normal;
  if (Engine* e = Engine::TryInstance())
    if (UiSystem* ui = e->FindSystem<UiSystem>()) ui->RemoveSelectable(*this);
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("normalColor", &Selectable::normalColor)
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Field("targetGraphic", &Selectable::targetGraphic);
}

}  // namespace engine::ui
