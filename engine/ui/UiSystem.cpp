// UiSystem: layout of the canvases, pointer dispatch and the draw list.
//
// Layout works in canvas units with y upwards. Every object has a frame (an offset and a
// per-axis scale from its own space to canvas space; rotation plays no part) and a
// rectangle in that frame. A child's rectangle is placed in its parent's by its
// RectTransform (an object without one fills its parent), its frame's origin is its pivot,
// and its Transform's localScale scales the frame. Rectangles then go to item units with y
// downwards (pixels for screen space).
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

using ui::Canvas;
using ui::Graphic;
using ui::RectTransform;
using ui::Selectable;

namespace {

// Sorts the visible root canvases, then walks each object tree from parent to child, turning
// rectangles into draw items or pointer hits. PreUpdate makes fresh hits, updates hovered_ and
// pressed_ from the mouse and calls the widgets; BuildDrawList refreshes the widget states and
// lays out again for drawing. Locate follows the same placement steps for a single object, and
// ClickButton uses it to aim a queued press that a later PreUpdate releases. Canvases and widgets
// are held as raw pointers, so they must be removed here before they are freed.
struct Frame {
  Vector2 offset{0.0f};
  Vector2 scale{1.0f};
  Vector2 Apply(Vector2 q) const { return offset + scale * q; }
};

// An object's frame and its rectangle (min corner and size) in that frame.
struct Node {
  Frame frame;
  Vector2 min{0.0f};
  Vector2 size{0.0f};
};

// Canvas units (y up) to item units (y down, origin at the canvas's top-left).
struct ItemSpace {
  float unit = 1.0f;  // item units per canvas unit
  float left = 0.0f;
  float top = 0.0f;
  // A negative scale swaps the corners, so they are sorted before y is flipped. With unit 2, left
  // 0 and top 540, corners (100, 500) and (300, 540) give x 200, y 0, w 400, h 80.
  UiRect ToItem(const Node& n) const {
    Vector2 a = n.frame.Apply(n.min), b = n.frame.Apply(n.min + n.size);
    Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {unit * (lo.x - left), unit * (top - hi.y), unit * (hi.x - lo.x), unit * (hi.y - lo.y)};
  }
};

struct CanvasRoot {
  Node node;
  ItemSpace space;
  glm::mat4 toWorld{1.0f};
  float width = 0.0f;
  float height = 0.0f;
  float textScale = 1.0f;
};

// Refuses infinity and NaN as well as zero and negatives, so that a bad size falls through to the
// next choice.
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

// Inactive, doomed or scaled to zero on either axis of the plane: neither drawn nor hit.
bool HiddenSelf(const GameObject& o) {
  if (!o.activeSelf() || o.isDestroyed()) return true;
  const Vector3& s = o.transform().localScale;
  // Written as a negated comparison so that a NaN scale hides the object too; a negative scale
  // only mirrors it.
  return !(std::abs(s.x) > 0.0f) || !(std::abs(s.y) > 0.0f);
}

// Starts at the parent, so callers test the object itself with HiddenSelf.
bool HiddenAbove(const GameObject& o) {
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    if (HiddenSelf(t->gameObject())) return true;
  return false;
}

CanvasRoot MakeRoot(const Canvas& c, int screenWidth, int screenHeight) {
  CanvasRoot r;
  if (c.isScreenSpace()) {
    // A minimised window may report 0, and the clamp keeps the root rectangle from having an empty
    // side.
    float w = static_cast<float>(std::max(screenWidth, 1)), h = static_cast<float>(std::max(screenHeight, 1));
    float k = c.ScaleFactor(screenWidth, screenHeight);
    // The root is measured in canvas units and `unit` brings it back to pixels: a 1920x1080 window
    // with factor 1.5 gives a 1280x720 root.
    r.node.size = Vector2(w / k, h / k);
    r.space = {k, 0.0f, h / k};
    r.width = w;
    r.height = h;
    return r;
  }
  const auto* rt = c.GetComponent<RectTransform>();
  // A size is taken only when both of its axes are usable; one bad axis moves the choice on to the
  // reference size, then to 1920x1080.
  Vector2 size = rt && Positive(rt->sizeDelta.x) && Positive(rt->sizeDelta.y) ? rt->sizeDelta
                 : Positive(c.referenceWidth) && Positive(c.referenceHeight)  ? Vector2(c.referenceWidth, c.referenceHeight)
                                                                              : Vector2(1920.0f, 1080.0f);
  Vector2 pivot = rt ? rt->pivot : Vector2(0.5f);
  // Puts the pivot at the canvas object's origin: a 200x100 canvas with pivot (0.5, 0.5) has min
  // (-100, -50) and top 50.
  r.node.min = -size * pivot;
  r.node.size = size;
  float top = r.node.min.y + size.y;
  r.space = {1.0f, r.node.min.x, top};
  // Applied right to left: flip y, move the origin to the top-left corner, then go to world space.
  // On a centred 200x100 canvas, item point (0, 100) becomes (0, -100), then (-100, -50), the
  // lower left corner.
  r.toWorld = c.transform().localToWorldMatrix() * glm::translate(glm::mat4(1.0f), Vector3(r.node.min.x, top, 0.0f)) *
              glm::scale(glm::mat4(1.0f), Vector3(1.0f, -1.0f, 1.0f));
  r.width = size.x;
  r.height = size.y;
  r.textScale = Positive(c.dynamicPixelsPerUnit) ? c.dynamicPixelsPerUnit : 1.0f;
  return r;
}

// Scales a child about its pivot. With no RectTransform, in a 400x200 parent whose min is (0, 0)
// and whose frame is the identity, a localScale of 0.5 gives offset (200, 100) and min (-200,
// -100), so the child covers (100, 50) to (300, 150).
Node PlaceChild(const GameObject& o, const Node& parent) {
  Vector2 pivot(0.5f), pivotPosition, size;
  if (const auto* rt = o.GetComponent<RectTransform>()) {
    RectTransform::Placement p = rt->PlaceIn(parent.min, parent.size);
    pivot = rt->pivot;
    pivotPosition = p.pivotPosition;
    size = p.size;
  } else {
    pivotPosition = parent.min + parent.size * 0.5f;
    size = parent.size;
  }
  const Vector3& s = o.transform().localScale;
  Node n;
  // The pivot is mapped through the parent's frame alone, so the child's own scale never moves it.
  n.frame.offset = parent.frame.Apply(pivotPosition);
  n.frame.scale = parent.frame.scale * Vector2(s.x, s.y);
  n.min = -size * pivot;
  n.size = size;
  return n;
}

// The outermost enabled canvas at or above the object.
Canvas* OwningCanvas(const GameObject& o) {
  Canvas* found = nullptr;
  // The walk goes on to the top instead of stopping at the first match, so a higher canvas
  // replaces a nested one.
  for (const Transform* t = &o.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled()) found = canvas;
  return found;
}

// The object itself or one of its descendants.
bool IsInside(const GameObject& o, const GameObject& ancestor) { return o.transform().IsChildOf(ancestor.transform()); }

// Builds {scene rank, root index, sibling indices from the top down}. Compared element by element,
// such keys follow depth-first order, and a parent's key, being a prefix, sorts before its
// children's. The first child of the active scene's third root gets {0, 2, 0}.
std::vector<int> HierarchyKey(const GameObject& o) {
  std::vector<int> key;
  const Transform* t = &o.transform();
  for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
  const GameObject& root = t->gameObject();
  // A root that its scene does not list, or that has no scene, sorts after the listed roots of the
  // same rank; the active scene's objects come before all others.
  int rootIndex = INT_MAX, sceneRank = 1;
  if (const Scene* s = root.scene()) {
    const auto& roots = s->roots();
    auto it = std::find(roots.begin(), roots.end(), &root);
    if (it != roots.end()) rootIndex = static_cast<int>(it - roots.begin());
    if (Engine* e = Engine::TryInstance(); e && e->activeScene() == s) sceneRank = 0;
  }
  key.push_back(rootIndex);
  key.push_back(sceneRank);
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

// --- registration ---

void UiSystem::AddCanvas(Canvas& canvas) {
  // A second registration is ignored, as a duplicate entry would lay the canvas out twice.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiSystem::AddSelectable(Selectable& s) {
  if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}

void UiSystem::RemoveSelectable(Selectable& s) {
  std::erase(selectables_, &s);
  // The pointer state must let go of the widget too, or the next PreUpdate would call through a
  // dangling pointer.
  if (hovered_ == &s) hovered_ = nullptr;
  if (pressed_ == &s) pressed_ = nullptr;
}

// --- layout ---

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  struct Keyed {
    Canvas* canvas;
    std::vector<int> key;
  };
  // Keys are computed once per canvas, because building one climbs the hierarchy and a sort
  // compares many times.
  std::vector<Keyed> keyed;
  keyed.reserve(canvases_.size());
  for (Canvas* c : canvases_) {
    const GameObject& o = c->gameObject();
    if (!c->isActiveAndEnabled() || !c->isRootCanvas() || HiddenSelf(o) || HiddenAbove(o)) continue;
    keyed.push_back({c, HierarchyKey(o)});
  }
  // Lower orders come first and are thus covered by higher ones; canvases with equal order and key
  // keep their registration order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.key < b.key;
  });
  out.clear();
  for (const Keyed& k : keyed) out.push_back(k.canvas);
}

// Either output may be null. Hits come from screen-space canvases only, while the draw list takes
// both kinds.
void UiSystem::Layout(int screenWidth, int screenHeight, UiDrawList* draw, HitList* hits) {
  SortedCanvases(sorted_);
  if (hits) hits->clear();
  if (draw) {
    draw->screenWidth = screenWidth;
    draw->screenHeight = screenHeight;
    // Entries that survive the resize keep last frame's contents, so every field is set again
    // below; clearing `items` rather than replacing it lets its storage be reused.
    draw->canvases.resize(sorted_.size());
  }
  std::vector<std::pair<const GameObject*, Node>> stack;
  for (size_t ci = 0; ci < sorted_.size(); ++ci) {
    const Canvas& canvas = *sorted_[ci];
    CanvasRoot root = MakeRoot(canvas, screenWidth, screenHeight);
    std::vector<UiDrawItem>* items = nullptr;
    if (draw) {
      UiCanvasDraw& cd = draw->canvases[ci];
      cd.mode = canvas.renderMode;
      cd.sortingOrder = canvas.sortingOrder;
      cd.canvasToWorld = root.toWorld;
      cd.width = root.width;
      cd.height = root.height;
      cd.textRasterScale = root.textScale;
      cd.items.clear();
      items = &cd.items;
    }
    HitList* canvasHits = canvas.isScreenSpace() ? hits : nullptr;
    if (!items && !canvasHits) continue;

    // Depth first in hierarchy order: an object's graphics, then its children on top.
    stack.clear();
    stack.emplace_back(&canvas.gameObject(), root.node);
    while (!stack.empty()) {
      // Copied out by value, because pop_back destroys the stack entry.
      auto [object, node] = stack.back();
      stack.pop_back();
      UiRect rect = root.space.ToItem(node);
      // Item units per unit of the object's own space, taken from the vertical axis: a canvas unit
      // of 1.5 and a y scale of -2 give 3.
      float unitScale = root.space.unit * std::abs(node.frame.scale.y);
      // Each modal panel met replaces the one before, so the last in drawing order, the topmost,
      // is kept.
      if (canvasHits)
        if (const auto* rt = object->GetComponent<RectTransform>(); rt && rt->modal) canvasHits->modal = object;
      for (const auto& c : object->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        if (items) g->AppendDrawItems(*items, rect, unitScale);
        // Hits are stored in drawing order; HandlerAt relies on this when it searches from the
        // back.
        if (canvasHits && g->raycastTarget) canvasHits->hits.push_back({rect, g, &canvas.gameObject()});
      }
      const auto& kids = object->transform().children();
      // Pushed in reverse so that the first child is popped first and its whole subtree is
      // finished before the next sibling. A hidden child is not pushed, which leaves out all its
      // descendants.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const GameObject& child = (*it)->gameObject();
        if (!HiddenSelf(child)) stack.emplace_back(&child, PlaceChild(child, node));
      }
    }
  }
}

UiPlacement UiSystem::Locate(const GameObject& object) const { return Locate(object, Screen::width, Screen::height); }

UiPlacement UiSystem::Locate(const GameObject& object, int screenWidth, int screenHeight) const {
  UiPlacement p;
  Canvas* canvas = OwningCanvas(object);
  if (!canvas) return p;
  p.canvas = canvas;
  p.screenSpace = canvas->isScreenSpace();
  std::vector<const GameObject*> chain;  // from the object up to, not including, the canvas
  bool hidden = false;
  for (const Transform* t = &object.transform(); t && &t->gameObject() != &canvas->gameObject(); t = t->parent()) {
    chain.push_back(&t->gameObject());
    hidden = hidden || HiddenSelf(t->gameObject());
  }
  const GameObject& co = canvas->gameObject();
  // The rectangle is still computed for a hidden object, so callers that care must check `shown`.
  p.shown = !hidden && canvas->isActiveAndEnabled() && !HiddenSelf(co) && !HiddenAbove(co);
  CanvasRoot root = MakeRoot(*canvas, screenWidth, screenHeight);
  Node node = root.node;
  // Runs from the canvas down, since each placement needs its parent's finished node; for the
  // canvas object itself the chain is empty and the root rectangle is the answer.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) node = PlaceChild(**it, node);
  p.rect = root.space.ToItem(node);
  return p;
}

UiRect UiSystem::ScreenRect(const RectTransform& rect) const {
  UiPlacement p = Locate(rect.gameObject());
  // An object on no canvas or on a world-space one gets an all-zero rectangle, as its item units
  // are not window pixels.
  return p.canvas && p.screenSpace ? p.rect : UiRect{};
}

const UiDrawList& UiSystem::BuildDrawList(int screenWidth, int screenHeight) {
  // States are applied before layout so that the items are built from this frame's states. The
  // returned list is a member that the next call overwrites.
  UpdateStates();
  Layout(screenWidth, screenHeight, &drawList_, nullptr);
  return drawList_;
}

// --- pointer ---

Selectable* UiSystem::HandlerAt(const HitList& list, Vector2 pointer, Graphic** graphic, const GameObject** blockedBy) const {
  if (graphic) *graphic = nullptr;
  if (blockedBy) *blockedBy = nullptr;
  const GameObject* modal = list.modal;
  // From the back, so the graphic drawn last is tried first.
  for (auto it = list.hits.rbegin(); it != list.hits.rend(); ++it) {
    if (!it->rect.Contains(pointer)) continue;
    if (graphic) *graphic = it->graphic;
    if (modal && !IsInside(it->graphic->gameObject(), *modal)) break;  // outside the open panel
    // Climbs to the nearest enabled Selectable, so a press on a label inside a button reaches the
    // button.
    for (const Transform* t = &it->graphic->transform(); t; t = t->parent()) {
      for (const auto& c : t->gameObject().components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
      // Tested after the object's components, so a Selectable on the canvas object or on the panel
      // itself still counts.
      if (&t->gameObject() == it->canvasObject || &t->gameObject() == modal) break;
    }
    if (blockedBy) *blockedBy = modal;  // on the open panel itself, not on a widget of it
    return nullptr;                     // the topmost graphic blocks whatever lies below it
  }
  // Wherever the press lands, an open modal panel takes it.
  if (blockedBy) *blockedBy = modal;
  return nullptr;
}

Graphic* UiSystem::Raycast(Vector2 pointer) {
  HitList hits;
  Layout(Screen::width, Screen::height, nullptr, &hits);
  Graphic* g = nullptr;
  // HandlerAt sets the graphic before its modal test, so one outside an open panel is still
  // returned here.
  HandlerAt(hits, pointer, &g);
  return g;
}

Selectable* UiSystem::SelectableAt(Vector2 pointer) {
  HitList hits;
  Layout(Screen::width, Screen::height, nullptr, &hits);
  return HandlerAt(hits, pointer);
}

void UiSystem::UpdateStates() {
  // The order of the tests matters: a disabled widget shows as disabled even under the pointer. A
  // held widget looks pressed only while the pointer is over it, and no other widget is
  // highlighted meanwhile.
  for (Selectable* s : selectables_) {
    ui::SelectionState state = ui::SelectionState::Normal;
    if (!s->IsInteractable())
      state = ui::SelectionState::Disabled;
    else if (pressed_ == s && hovered_ == s)
      state = ui::SelectionState::Pressed;
    else if (hovered_ == s && !pressed_)
      state = ui::SelectionState::Highlighted;
    s->ApplyState(state);
  }
}

void UiSystem::PreUpdate() {
  // The release of a ClickAt goes out once its press has been seen.
  if (releaseAfterFrame_ && Time::frameCount > *releaseAfterFrame_) {
    Input::QueueMouseButton(0, false);
    releaseAfterFrame_.reset();
  }
  // Laid out anew before dispatch, so the pointer is tested against the objects as they stand now.
  Layout(Screen::width, Screen::height, nullptr, &hits_);
  modal_ = hits_.modal;
  // A widget held down when a modal panel opened over it hears nothing more.
  if (modal_ && pressed_ && !IsInside(pressed_->gameObject(), *modal_)) pressed_ = nullptr;
  Vector2 pointer = Input::mousePosition();
  Selectable* over = HandlerAt(hits_, pointer);
  hovered_ = over;
  if (Input::GetMouseButtonDown(0)) {
    // A press on empty space or on a disabled widget leaves nothing held, and sliding onto another
    // widget later does not press that one.
    pressed_ = over && over->IsInteractable() ? over : nullptr;
    if (pressed_) pressed_->OnPointerDown(pointer);
  } else if (pressed_ && Input::GetMouseButton(0)) {
    // The drag goes to the held widget wherever the pointer is, even outside its rectangle.
    pressed_->OnPointerDrag(pointer);
  }
  // A separate test rather than an else, so a press and release seen in the same frame are both
  // delivered.
  if (Input::GetMouseButtonUp(0) && pressed_) {
    Selectable* released = pressed_;
    // Cleared before the callback, which may run game code that removes the widget or looks at the
    // pointer state. The second argument is false when the pointer has left the widget.
    pressed_ = nullptr;
    released->OnPointerUp(pointer, over == released);
  }
  UpdateStates();
}

void UiSystem::ClickAt(Vector2 pointer) {
  Input::QueuePointerPosition(pointer);
  Input::QueueMouseButton(0, true);
  // The release waits for a later frame: after a click in frame 10, PreUpdate queues it once
  // frameCount is at least 11.
  releaseAfterFrame_ = Time::frameCount;
}

// Fails when the button cannot be aimed at; when something else would take the press, it only
// reports that and still sends the click.
Status UiSystem::ClickButton(const GameObject& object, std::string* note) {
  auto* button = object.GetComponent<ui::Button>();
  if (!button) return Status::Fail(fmt::format("'{}' has no Button", object.path()));
  UiPlacement p = Locate(object);
  if (!p.canvas) return Status::Fail(fmt::format("'{}' is on no canvas", object.path()));
  if (!p.screenSpace)
    return Status::Fail(fmt::format("'{}' is on a world-space canvas, which takes no pointer input", object.path()));
  if (!p.shown) return Status::Fail(fmt::format("'{}' is not shown (inactive, or scaled to zero)", object.path()));
  Vector2 point = p.rect.center();
  if (Input::lockState() == CursorLockMode::Locked) {
    // A player cannot aim a locked pointer: it stays at the centre.
    Vector2 centre(static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f);
    if (!p.rect.Contains(centre))
      return Status::Fail(
          fmt::format("'{}' does not lie under the screen centre ({}, {}), where the locked pointer stays; "
                      "free the pointer first (tap E in an exam)",
                      object.path(), centre.x, centre.y));
    // The pointer cannot move, so the hit test and the click use the screen centre instead of the
    // button's own.
    point = centre;
  }
  HitList hits;
  // A fresh local hit list is used because hits_ dates from the last PreUpdate and objects may
  // have changed since.
  Layout(Screen::width, Screen::height, nullptr, &hits);
  const GameObject* blockedBy = nullptr;
  Selectable* target = HandlerAt(hits, point, nullptr, &blockedBy);
  if (blockedBy) {
    std::string line = fmt::format("click {}: the open panel '{}' takes the press", object.path(), blockedBy->path());
    if (note)
      *note = line;
    else
      Log::Info("{}", line);
  } else if (target != button) {
    Log::Warning("click {}: the pointer at ({}, {}) is over {}, not over this button", object.path(), point.x, point.y,
                 target ? fmt::format("'{}'", target->gameObject().path()) : std::string("no widget"));
  }
  ClickAt(point);
  return {};
}

}  // namespace engine
