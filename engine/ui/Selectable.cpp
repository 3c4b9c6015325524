// Selectable: state tints and registration with the interface system.
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

namespace {
// Every selectable alive, awake or not (frame thread only).
std::vector<Selectable*>& Living() {
  static std::vector<Selectable*> all;
  return all;
}
}  // namespace

Selectable::Selectable() { Living().push_back(this); }

Selectable::~Selectable() { std::erase(Living(), this); }

void Selectable::ForgetReferencesTo(const Component& part) {
  for (Selectable* s : Living()) s->ForgetReference(part);
}

void Selectable::ForgetReference(const Component& part) {
  if (targetGraphic == &part) targetGraphic = nullptr;
}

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
