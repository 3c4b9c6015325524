// Slider: range, clamping, the fill, and dragging.
#include "engine/ui/Slider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Keeps a slider's value inside its range and its fill in step with it. Every change of value goes
// through SetValue, which remembers the request, constrains it and updates the fill; pointer
// events reach it as a fraction of the track's width. The range setters run the remembered request
// through it again.
float Slider::Constrain(float v) const {
  if (!std::isfinite(v)) v = minValue_;
  // The range may run backwards, while std::clamp needs its bounds in order.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  // Rounding can step outside the range, so the second clamp uses the whole numbers within it: in
  // 0.4 to 3.6, 3.6 rounds to 4 and comes back to 3.
  if (wholeNumbers_) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::SetMinValue(float v) {
  if (!std::isfinite(v)) {
    Log::Warning("{}: Slider.minValue must be a finite number; kept {}", gameObject().path(), minValue_);
    return;
  }
  minValue_ = v;
  // Uses the request and not value_: 50 asked for in a 0 to 1 range is held at 1, and becomes 50
  // once the maximum is 100.
  SetValue(requested_);
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) {
    Log::Warning("{}: Slider.maxValue must be a finite number; kept {}", gameObject().path(), maxValue_);
    return;
  }
  maxValue_ = v;
  SetValue(requested_);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  SetValue(requested_);
}

void Slider::SetValue(float v) {
  requested_ = std::isfinite(v) ? v : minValue_;
  value_ = Constrain(requested_);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  float span = maxValue_ - minValue_;
  // The span keeps its sign, so a backwards range works: from 10 to 0, the value 7.5 gives -2.5 /
  // -10 = 0.25.
  return span == 0.0f ? 0.0f : std::clamp((value_ - minValue_) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + std::clamp(t, 0.0f, 1.0f) * (maxValue_ - minValue_)); }

void Slider::UpdateVisuals() {
  if (!fillRect) return;
  // The fill's sizeDelta is left alone and still adds to the width the anchors give.
  fillRect->anchorMin.x = 0.0f;
  fillRect->anchorMax.x = normalizedValue();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::SetFromPointer(Vector2 pointer) {
  UiSystem* ui = Engine::Instance().FindSystem<UiSystem>();
  if (!ui) return;
  // The track is the fill's parent (its full width is the whole range), else the slider.
  GameObject* track = &gameObject();
  if (fillRect && fillRect->transform().parent()) track = &fillRect->transform().parent()->gameObject();
  UiPlacement where = ui->Locate(*track);
  // The width is the divisor below, so a track without one leaves the value as it was.
  if (!where.shown || where.rect.w <= 0.0f) return;
  SetNormalizedValue((pointer.x - where.rect.x) / where.rect.w);
}

void Slider::OnPointerDown(Vector2 pointer) { SetFromPointer(pointer); }
void Slider::OnPointerDrag(Vector2 pointer) { SetFromPointer(pointer); }

void Slider::Reflect(TypeBuilder<Slider>& t) {
  // The range first, so that copying a slider field by field keeps its value.
  t.Property("minValue", &Slider::minValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::value, &Slider::SetValue)
      .Property(
          "fillRect", [](const Slider& s) { return s.fillRect; },
          [](Slider& s, RectTransform* r) {
            // A setter and not a plain field, so that a newly assigned fill takes the current
            // fraction at once.
            s.fillRect = r;
            s.UpdateVisuals();
          })
      .ReadOnly("normalizedValue", &Slider::normalizedValue);
}

}  // namespace engine::ui
