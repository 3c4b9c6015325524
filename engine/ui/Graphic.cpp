// Graphic: colour and tint.
#include "engine/ui/Graphic.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"

namespace engine::ui {

// Stores a graphic's own colour and multiplies it by the tint for drawing; setting an equal colour
// returns early and does not reach OnStyleChanged.
void Graphic::SetColor(const Color& c) {
  if (c == color_) return;
  color_ = c;
  OnStyleChanged();
}

Color Graphic::drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Property("color", &Graphic::color, &Graphic::SetColor).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine::ui
