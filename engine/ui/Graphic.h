// Graphic: the drawable part of a widget (Image, Text). It has a colour, a tint that the
// widget owning it sets for its hover and press states, and may catch the pointer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/ui/UiDrawList.h"

#include <vector>

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Graphic : public Behaviour {
 public:
  // No per-frame step of its own (see Component::HasUpdate).
  void Update() final {}
  bool HasUpdate() const final { return false; }

  // Whether the pointer stops at this graphic (and reaches the button or slider above it).
  bool raycastTarget = true;

  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  // Multiplied into the colour when drawn; not saved with the scene.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  // The colour it is drawn with: colour times tint, alpha included.
  Color drawColor() const;

  // Appends this graphic's items for its rectangle. `unitsPerCanvasUnit` converts sizes given
  // in canvas units (a font size) to the rectangle's units.
  virtual void AppendDrawItems(std::vector<UiDrawItem>& out, const UiRect& rect, float unitsPerCanvasUnit) const = 0;

  static void Reflect(TypeBuilder<Graphic>& t);

 protected:
  // Called whenever a property that changes the look changes.
  virtual void OnStyleChanged() {}

 private:
  Color color_;
  Color tint_;
};

}  // namespace engine::ui
