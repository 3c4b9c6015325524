// Canvas: reference scaling and registration with the interface system.
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiCodecs.h"
#include "engine/ui/UiEnums.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Gives canvases their pixel scale, tells whether one is the outermost enabled canvas, and keeps
// the interface system's registrations in step with the enabled state. Enabling registers the
// canvas and disabling removes it. The scale depends on the reference fields and the given screen
// size, apart from a flag that limits the bad-reference warning to one per canvas.
float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
  float rw = referenceWidth, rh = referenceHeight;
  // The comparisons are negated so that not-a-number, which compares false with everything, also
  // takes the fallback.
  if (!(rw > 0.0f) || !(rh > 0.0f) || !std::isfinite(rw) || !std::isfinite(rh)) {
    if (!warnedReference_) {
      Log::Warning("{}: Canvas.referenceWidth/referenceHeight must be positive (got {} x {}); using 1920 x 1080",
                   gameObject().path(), rw, rh);
      warnedReference_ = true;
    }
    rw = 1920.0f;
    rh = 1080.0f;
  }
  // Sizes below 1 count as 1, which keeps the scale above zero. A 960 x 1080 window at the default
  // reference gives min(0.5, 1) = 0.5.
  return std::min(static_cast<float>(std::max(screenWidth, 1)) / rw, static_cast<float>(std::max(screenHeight, 1)) / rh);
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* outer = dynamic_cast<Canvas*>(c.get()); outer && outer->enabled()) return false;
  return true;
}

void Canvas::OnEnable() { Engine::Instance().GetSystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  if (Engine* e = Engine::TryInstance())
    if (UiSystem* ui = e->FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("referenceWidth", &Canvas::referenceWidth)
      .Field("referenceHeight", &Canvas::referenceHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("dynamicPixelsPerUnit", &Canvas::dynamicPixelsPerUnit);
}

}  // namespace engine::ui
