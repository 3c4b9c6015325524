// Test support for the interface: an engine with the ui types registered, a 1920x1080
// screen, and builders for canvases and widgets made in code.
#pragma once

#include "support/EngineFixture.h"

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace uitest {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

// A component whose registered method "Hit" counts calls; the target of data listeners.
class Counter : public engine::Behaviour {
 public:
  int hits = 0;
  void Hit() { ++hits; }
  static void Reflect(engine::TypeBuilder<Counter>& t) { t.Field("hits", &Counter::hits).Method("Hit", &Counter::Hit); }
};

class UiTest : public testsupport::EngineTest {
 protected:
  UiTest() {
    engine::RegisterUiTypes();
    engine::TypeRegistry::Get().Register<Counter, engine::Behaviour>("UiTestCounter");
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    engine.RegisterScene("Ui", [](engine::Scene&) {});
    EXPECT_TRUE(engine.LoadSceneNow("Ui")) << engine.lastLoadError();
  }

  engine::UiSystem& ui() { return engine.GetSystem<engine::UiSystem>(); }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* o = GameObject::Create(name);
    o->AddComponent<ui::Canvas>().sortingOrder = sortingOrder;
    return o;
  }

  // A widget with a RectTransform anchored at its parent's bottom-left corner, so that
  // `position` is the offset of its pivot (the centre) from that corner.
  GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
    GameObject* o = GameObject::Create(name, &parent->transform());
    auto& rt = o->AddComponent<ui::RectTransform>();
    rt.anchorMin = rt.anchorMax = Vector2(0.0f);
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
  }

  GameObject* MakeImage(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
    GameObject* o = MakeRect(name, parent, position, size);
    o->AddComponent<ui::Image>();
    return o;
  }

  ui::Button& MakeButton(const std::string& name, GameObject* parent, Vector2 position, Vector2 size, int* clicks = nullptr) {
    GameObject* o = MakeImage(name, parent, position, size);
    auto& b = o->AddComponent<ui::Button>();
    if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // One frame with the pointer at `p` (window pixels) and, if given, the left button going
  // down or up.
  void PointerFrame(Vector2 p, int button = -1) {
    engine::Input::QueuePointerPosition(p);
    if (button >= 0) engine::Input::QueueMouseButton(0, button == 1);
    engine.Frame();
  }
  void Press(Vector2 p) { PointerFrame(p, 1); }
  void Release(Vector2 p) { PointerFrame(p, 0); }
  void Tap(Vector2 p) {
    Press(p);
    Release(p);
  }
};

}  // namespace uitest
