// RectTransform: the rectangle of an interface object, placed in its parent's rectangle by
// anchors, pivot, size and offset. It sits next to the object's Transform, which keeps the
// hierarchy and the local scale (a scale scales the rectangle about its pivot; a zero scale
// hides the object and its children). Conventions: y grows upwards, anchor (0, 0) is the
// parent's bottom-left corner and (1, 1) its top-right one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  // Size added to the distance between the anchors (the whole size when the anchors meet).
  Vector2 sizeDelta{100.0f, 100.0f};
  // The pivot's offset from the point the anchors give for it.
  Vector2 anchoredPosition{0.0f, 0.0f};
  // A modal panel: while it is shown (active in hierarchy, not scaled to zero) on a
  // screen-space canvas, only widgets inside it take pointer events; presses anywhere else
  // go to the panel. The topmost shown modal panel rules.
  bool modal = false;

  // Where this rectangle sits in a parent rectangle (given by its min corner and size, in
  // the parent's space): the pivot's position and the rectangle's size, before any scale.
  struct Placement {
    Vector2 pivotPosition{0.0f};
    Vector2 size{0.0f};
  };
  Placement PlaceIn(Vector2 parentMin, Vector2 parentSize) const;

  // Fills the parent: anchors at its corners, no size delta, no offset.
  void SetStretch();

  static void Reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace engine::ui
