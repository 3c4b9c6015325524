// RectTransform: anchor and pivot arithmetic.
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

// Works out a rectangle from its parent's, and exposes the fields and the on-screen result to
// reflection. The anchors pick two points in the parent; sizeDelta widens the span between them
// and the pivot picks a point within it. In a 200 x 100 parent at the origin, the default fields
// give a 100 x 100 rectangle with its pivot at (100, 50).
RectTransform::Placement RectTransform::PlaceIn(Vector2 parentMin, Vector2 parentSize) const {
  Vector2 lo = parentMin + parentSize * anchorMin;
  Vector2 hi = parentMin + parentSize * anchorMax;
  Placement p;
  p.size = (hi - lo) + sizeDelta;
  p.pivotPosition = lo + (hi - lo) * pivot + anchoredPosition;
  return p;
}

// The pivot keeps its value: with no size delta or offset the rectangle covers the parent wherever
// the pivot is.
void RectTransform::SetStretch() {
  anchorMin = Vector2(0.0f);
  anchorMax = Vector2(1.0f);
  sizeDelta = Vector2(0.0f);
  anchoredPosition = Vector2(0.0f);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("modal", &RectTransform::modal)
      // Window pixels (x, y, width, height; origin top-left), for the console.
      .ReadOnly("screenRect", [](const RectTransform& r) {
        Engine* e = Engine::TryInstance();
        UiRect s = e ? e->GetSystem<UiSystem>().ScreenRect(r) : UiRect{};
        return Vector4(s.x, s.y, s.w, s.h);
      });
}

}  // namespace engine::ui
