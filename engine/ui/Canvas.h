// Canvas: the root of a user interface. Screen-space canvases cover the window and are laid
// out at a reference resolution; world-space canvases sit in the room, placed by their
// object's Transform (one canvas unit is one unit of that Transform's local space).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
template <typename T>
class TypeBuilder;
}

namespace engine::ui {

class Canvas : public Behaviour {
 public:
  UiRenderMode renderMode = UiRenderMode::ScreenSpaceOverlay;
  // Screen space: the resolution the layout is authored for. The layout is scaled by
  // min(screen width / referenceWidth, screen height / referenceHeight), so everything made
  // for the reference fits on any screen; anchors still stretch to the whole window.
  // World space: the canvas size when the canvas object has no RectTransform.
  float referenceWidth = 1920.0f;
  float referenceHeight = 1080.0f;
  // Higher orders draw later (on top) and take the pointer first.
  int sortingOrder = 0;
  // World space: pixels per canvas unit at which texts are rasterised.
  float dynamicPixelsPerUnit = 1.0f;

  // Canvas units to pixels on a screen of that size (screen space). A bad reference size
  // logs one warning and falls back to 1920x1080.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  bool isScreenSpace() const { return renderMode == UiRenderMode::ScreenSpaceOverlay; }
  // True when no enabled Canvas sits above this one. A canvas inside another canvas is laid
  // out and drawn as part of the outer one; its own settings are not used.
  bool isRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Canvas>& t);

 private:
  mutable bool warnedReference_ = false;
};

}  // namespace engine::ui
