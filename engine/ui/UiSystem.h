// UiSystem: the user interface's run-time service. It lays out every canvas, sends pointer
// events to the widget under the pointer (PreUpdate, before the components' Update) and
// builds the draw list the renderer draws (BuildDrawList, from the renderer's Render).
//
// Pointer events: the pointer is Input::mousePosition() in window pixels, origin top-left;
// mouse button 0 (touch arrives the same way). The target is the topmost enabled, raycast-
// target Graphic under the pointer on a screen-space canvas (canvases by sortingOrder, then
// hierarchy order; within a canvas later-drawn is on top), and the widget it belongs to is
// the nearest enabled Selectable on its object or above it. World-space canvases are drawn
// but take no pointer input. Objects scaled to zero, inactive or marked for destruction are
// neither drawn nor hit. While a modal panel (RectTransform::modal) is shown on a screen-space
// canvas, the topmost such panel takes every press that does not land on a widget inside it.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/core/Status.h"
#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

namespace ui {
class Canvas;
class Graphic;
class RectTransform;
class Selectable;
}  // namespace ui

// Where an interface object is.
struct UiPlacement {
  ui::Canvas* canvas = nullptr;  // the canvas it is laid out on; null when on none
  bool screenSpace = false;
  // Active, on an enabled canvas, and neither it nor an ancestor is scaled to zero.
  bool shown = false;
  // Screen space: window pixels (origin top-left). World space: canvas item units.
  UiRect rect;
};

class UiSystem : public System {
 public:
  void PreUpdate() override;

  // Lays out every canvas for a screen of that size and lists what to draw. The list is
  // rebuilt on each call and stays valid until the next call or until game code runs.
  const UiDrawList& BuildDrawList(int screenWidth, int screenHeight);
  const UiDrawList& drawList() const { return drawList_; }

  // The object's rectangle, laid out for engine::Screen's size (or the size given).
  UiPlacement Locate(const GameObject& object) const;
  UiPlacement Locate(const GameObject& object, int screenWidth, int screenHeight) const;
  // A widget's rectangle in window pixels; empty when it is not on a screen-space canvas.
  UiRect ScreenRect(const ui::RectTransform& rect) const;

  // The topmost graphic that catches the pointer at that pixel, and the widget it belongs to.
  [[nodiscard]] ui::Graphic* Raycast(Vector2 pointer);
  [[nodiscard]] ui::Selectable* SelectableAt(Vector2 pointer);

  // Presses as a player would: the pointer moves to `pointer` and goes down in the next frame
  // and up in the frame after, so the click happens two frames from now.
  void ClickAt(Vector2 pointer);
  // ClickAt the centre of the button on `object`. Fails, with the reason, when the object has
  // no Button or is not shown on a screen-space canvas, or when the pointer is locked (it then
  // stays at the screen's centre) and the button does not lie under the centre; then the
  // click goes to the centre. When an open modal panel takes the press, `note` (or the log,
  // without one) gets one info line naming the panel; when something else covers the point
  // a warning is logged. Either way the click goes there, as it would for a player.
  Status ClickButton(const GameObject& object, std::string* note = nullptr);

  // The topmost modal panel shown at the last pointer dispatch; null when none is open.
  const GameObject* openModal() const { return modal_.get(); }

  // The widget under the pointer and the one the pointer went down on (until it goes up).
  ui::Selectable* hovered() const { return hovered_.get(); }
  ui::Selectable* pressed() const { return pressed_.get(); }

  // Components register while enabled.
  void AddCanvas(ui::Canvas& canvas);
  void RemoveCanvas(ui::Canvas& canvas);
  void AddSelectable(ui::Selectable& selectable);
  void RemoveSelectable(ui::Selectable& selectable);
  const std::vector<ui::Canvas*>& canvases() const { return canvases_; }

 private:
  struct Hit {
    UiRect rect;
    ui::Graphic* graphic = nullptr;
    const GameObject* canvasObject = nullptr;
  };
  struct HitList {
    std::vector<Hit> hits;              // in drawing order
    const GameObject* modal = nullptr;  // the topmost shown modal panel
    void clear() {
      hits.clear();
      modal = nullptr;
    }
  };
  void Layout(int screenWidth, int screenHeight, UiDrawList* draw, HitList* hits);
  void SortedCanvases(std::vector<ui::Canvas*>& out) const;
  // `blockedBy` gets the modal panel when it takes the press instead of what lies there.
  ui::Selectable* HandlerAt(const HitList& hits, Vector2 pointer, ui::Graphic** graphic = nullptr,
                            const GameObject** blockedBy = nullptr) const;
  void UpdateStates();

  std::vector<ui::Canvas*> canvases_;
  std::vector<ui::Selectable*> selectables_;
  // Kept from frame to frame, so checked: a widget or panel may be freed in between.
  Ref<ui::Selectable> hovered_;
  Ref<ui::Selectable> pressed_;
  std::optional<int64_t> releaseAfterFrame_;
  Ref<const GameObject> modal_;
  UiDrawList drawList_;
  HitList hits_;
  std::vector<ui::Canvas*> sorted_;
};

}  // namespace engine
