// Slider: a value in a range, shown by a fill rectangle whose width follows the value's
// fraction of the range. An interactable slider is dragged with the pointer; a display-only
// bar sets interactable to false.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/ui/Selectable.h"

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class RectTransform;

class Slider : public Selectable {
 public:
  // Its horizontal anchors are set to 0 and the value's fraction; the vertical ones stay.
  Ref<RectTransform> fillRect;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  // Changing the range or wholeNumbers constrains the last value asked for again, so the
  // fields may be set in any order (scene data is not ordered).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v);
  float value() const { return value_; }
  // Clamped to the range (either way round), rounded with wholeNumbers.
  void SetValue(float v);
  // The value's fraction of the range, 0 to 1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  // Sizes the fill to the value.
  void UpdateVisuals();

  void OnEnable() override;
  void OnPointerDown(Vector2 pointer) override;
  void OnPointerDrag(Vector2 pointer) override;

  static void Reflect(TypeBuilder<Slider>& t);

 private:
  float Constrain(float v) const;
  void SetFromPointer(Vector2 pointer);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  float requested_ = 0.0f;  // the value last asked for, before clamping
};

}  // namespace engine::ui
