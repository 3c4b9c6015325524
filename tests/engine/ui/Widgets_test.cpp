// Widgets through the type registry, as scene data and the console reach them: button
// listeners written as data, broken listeners, slider clamping, text versions and the
// named enumerations.
#include "UiFixture.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>

namespace uitest {
namespace {

using engine::Json;
using engine::LogLevel;

// Exercises widgets the way scene data and players reach them: fields are set by name from JSON,
// and clicks come from simulated pointer frames or a direct Click. The context made here turns the
// path in a listener record into an object, so the target must exist before the field is set. Each
// test builds its widgets under the fixture's canvas, acts on them, and then reads the widget, a
// Counter or the captured log. Tap goes through the engine's frames and so needs a visible button
// under the pointer, while Click skips that test.
engine::ValueContext FindByPath() {
  engine::ValueContext ctx;
  ctx.resolveObject = [](std::string_view path) { return GameObject::Find(path); };
  return ctx;
}

Json Listener(const char* target, const char* component, const char* method) {
  return Json{{"target", target}, {"component", component}, {"method", method}};
}

class WidgetTest : public UiTest {
 protected:
  // Initialised after the UiTest constructor has run, so the scene is already loaded when the
  // canvas is made.
  GameObject* canvas = MakeCanvas("Canvas");
};

TEST_F(WidgetTest, DataListenersCallRegisteredMethodsBeforeCodeListeners) {
  GameObject* receiver = GameObject::Create("Receiver");
  auto& counter = receiver->AddComponent<Counter>();
  ui::Button& b = MakeButton("Guide", canvas, {500, 500}, {100, 100});
  std::vector<std::string> order;
  // Added before the data records and still run after them. It notes the hit count it sees, so
  // "code:2" proves that both records had already run.
  b.onClick.AddListener([&] { order.push_back("code:" + std::to_string(counter.hits)); });
  // The same record twice: duplicates are kept and each one calls the method.
  Json data = Json::array({Listener("Receiver", "UiTestCounter", "Hit"), Listener("Receiver", "UiTestCounter", "Hit")});
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(b, "onClick", data, FindByPath())));

  // Widgets are placed from the bottom-left corner but the pointer counts down from the top, so a
  // centre at height 500 is hit at 1080 - 500 = 580.
  Tap({500, 580});
  EXPECT_EQ(counter.hits, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"code:2"}));

  // Reading the field back gives the records by path; RemoveAllListeners keeps them.
  EXPECT_EQ(testsupport::FieldOf(b, "onClick"), data);
  b.onClick.RemoveAllListeners();
  // The two records run again, taking the hits from 2 to 4, while the code listener is gone and
  // adds nothing to the order.
  b.Click();
  EXPECT_EQ(counter.hits, 4);
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(WidgetTest, BrokenDataListenerLogsOneErrorNamingTheButtonAndIsSkipped) {
  GameObject* receiver = GameObject::Create("Receiver");
  auto& counter = receiver->AddComponent<Counter>();
  GameObject* plain = GameObject::Create("Plain");
  ui::Button& b = MakeButton("Broken", canvas, {500, 500}, {100, 100});
  // Filled in directly and not through SetField, so that a null target gets as far as the click.
  // The good record comes last, which shows that a broken one does not end the run.
  b.onClick.persistentListeners = {
      {nullptr, "UiTestCounter", "Hit"},
      {plain, "UiTestCounter", "Hit"},
      {receiver, "UiTestCounter", "Missing"},
      {receiver, "UiTestCounter", "Hit"},
  };
  int codeCalls = 0;
  b.onClick.AddListener([&] { ++codeCalls; });

  engine::LogCapture log;
  Tap({500, 580});
  EXPECT_EQ(counter.hits, 1) << "the good listener still runs";
  EXPECT_EQ(codeCalls, 1);
  // One error for each of the three broken records. The loop below goes over every captured line,
  // whatever its level, so each must carry the button's path.
  ASSERT_EQ(log.Count(LogLevel::Error), 3);
  for (const auto& line : log.lines()) EXPECT_NE(line.text.find("Canvas/Broken"), std::string::npos) << line.text;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "target object is missing"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Plain' has no UiTestCounter"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no method 'Missing'"));
}

TEST_F(WidgetTest, ButtonBoundToItsOwnClickStopsAtTheFirstRepeat) {
  GameObject* receiver = GameObject::Create("Receiver");
  auto& counter = receiver->AddComponent<Counter>();
  ui::Button& b = MakeButton("Echo", canvas, {500, 500}, {100, 100});
  // The button must exist by now for "Canvas/Echo" to be found. Hit stands before Click in the
  // list, so the counter shows how many passes were started: one from the tap and one from the
  // listener, with the third refused before it reaches Hit.
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(
      b, "onClick", Json::array({Listener("Receiver", "UiTestCounter", "Hit"), Listener("Canvas/Echo", "Button", "Click")}),
      FindByPath())));
  engine::LogCapture log;
  Tap({500, 580});
  // The player's click, and the click its listener asks for; the one that one asks for is cut.
  EXPECT_EQ(counter.hits, 2);
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Canvas/Echo: Button.Click called again while it runs")) << log.lines()[0].text;
}

TEST_F(WidgetTest, ListenersOfAFreedObjectAreSkippedWhileTheButtonLivesOn) {
  ui::Button& b = MakeButton("Ok", canvas, {500, 500}, {100, 100});
  // Both rounds use the same button, first with a living receiver and then with a freed one.
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "receiver freed" : "receiver there");
    GameObject* receiver = GameObject::Create("Receiver");
    auto& counter = receiver->AddComponent<Counter>();
    int codeHits = 0;
    // Drops the code listener of the round before, whose captured codeHits no longer exists.
    b.onClick.RemoveAllListeners();
    // A record naming the receiver, and a listener the receiver added for itself.
    b.onClick.persistentListeners = {{receiver, "UiTestCounter", "Hit"}};
    // Passing the counter ties the listener to that component, so it goes quiet when its owner is
    // freed.
    b.onClick.AddListener(counter, [&] { ++codeHits; });
    if (freed) GameObject::Destroy(receiver);
    // Lets Destroy take effect before the click. The log is opened only afterwards, so it holds
    // what the click reports.
    engine.Frame();
    engine::LogCapture log;
    b.Click();
    EXPECT_EQ(codeHits, freed ? 0 : 1);
    EXPECT_EQ(log.Contains(LogLevel::Error, "target object is missing"), freed);
    // The counter is a reference into the receiver and may be read only while that is alive.
    if (!freed) {
      EXPECT_EQ(counter.hits, 1);
      GameObject::Destroy(receiver);
      engine.Frame();
    }
  }
}

TEST_F(WidgetTest, ListenerMayHideItsOwnPanelAndEditTheListeners) {
  GameObject* panel = MakeRect("Panel", canvas, {500, 500}, {300, 300});
  // The panel's corner lies at 500 - 150 = 350, and 150 further in puts the button's centre back
  // at 500, so the same tap hits it.
  ui::Button& b = MakeButton("Close", panel, {150, 150}, {100, 100});
  int later = 0;
  // The listener removes itself while it is running, so the event has to cope with its list
  // changing during the call.
  b.onClick.AddListener([&] {
    panel->transform().localScale = engine::Vector3(0.0f);
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { ++later; });
  });
  Tap({500, 580});
  EXPECT_EQ(later, 0) << "a listener added while the event runs waits for the next click";
  Tap({500, 580});
  EXPECT_EQ(later, 0) << "the panel is hidden";
  // A direct Click does not ask whether the button can be seen, so the replacement listener runs
  // at last.
  b.Click();
  EXPECT_EQ(later, 1);
}

// One range and one value to set, with the value and the share of the range expected from them.
struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float value, fraction;
};

TEST_F(WidgetTest, SliderClampsItsValueToTheRange) {
  // With whole numbers from 0.5 to 2.5, 2.6 would round to 3, which is outside, so it ends at 2,
  // and (2 - 0.5) / 2 gives 0.75. A reversed or empty range gives the fraction 0, with no division
  // by an empty width, and a value that is not a number becomes the minimum.
  const SliderCase cases[] = {
      {"inside", 0, 10, false, 2.5f, 2.5f, 0.25f},
      {"below", 0, 10, false, -3, 0, 0},
      {"above", 0, 10, false, 12, 10, 1},
      {"whole numbers round", 0, 10, true, 3.6f, 4, 0.4f},
      {"whole numbers stay inside a fractional range", 0.5f, 2.5f, true, 2.6f, 2, 0.75f},
      {"reversed range", 10, 0, false, 12, 10, 0},
      {"empty range", 5, 5, false, 7, 5, 0},
      {"not a number", 1, 3, false, std::nanf(""), 1, 0},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = MakeRect(c.name, canvas, {0, 0}, {100, 10});
    auto& s = o->AddComponent<ui::Slider>();
    GameObject* fill = MakeRect("Fill", o, {0, 0}, {0, 0});
    s.fillRect = fill->GetComponent<ui::RectTransform>();
    // The minimum is set first, so a minimum of 5 stands for a moment above the default maximum of
    // 1. The outcome must not suffer from passing through such a range.
    s.SetMinValue(c.min);
    s.SetMaxValue(c.max);
    s.SetWholeNumbers(c.whole);
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.value);
    EXPECT_FLOAT_EQ(s.normalizedValue(), c.fraction);
    // The fill has no size of its own and is stretched by its anchors: a fraction of 0.4 covers 40
    // of the bar's 100 units, starting at the left edge.
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, c.fraction);
    EXPECT_FLOAT_EQ(s.fillRect->anchorMin.x, 0.0f);
  }
}

TEST_F(WidgetTest, SliderFieldsFromDataInAnyOrderKeepTheAuthoredValue) {
  GameObject* o = MakeRect("searchBar", canvas, {0, 0}, {100, 10});
  auto& s = o->AddComponent<ui::Slider>();
  auto ctx = FindByPath();
  // The slider remembers the 7 it was asked for although it shows 1 under the default maximum.
  // That is why raising the maximum to 10 brings the 7 back, and why data may list the fields in
  // any order.
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(s, "value", 7, ctx)));
  EXPECT_FLOAT_EQ(s.value(), 1.0f) << "clamped to the range it has now";
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(s, "maxValue", 10, ctx)));
  EXPECT_FLOAT_EQ(s.value(), 7.0f);
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(s, "minValue", 8, ctx)));
  EXPECT_FLOAT_EQ(s.value(), 8.0f);
  ASSERT_TRUE(testsupport::IsOk(engine::SetField(s, "value", 30, ctx)));
  EXPECT_FLOAT_EQ(s.value(), 10.0f);
  // Reading the field gives the clamped value, not the 30 that was asked for.
  EXPECT_EQ(testsupport::FieldOf(s, "value"), Json(10.0f));
}

TEST_F(WidgetTest, TextVersionMovesOnlyWhenTextOrStyleChanges) {
  GameObject* o = MakeRect("letterText", canvas, {0, 0}, {100, 100});
  auto& t = o->AddComponent<ui::Text>();
  uint32_t v = t.version();
  // Moves the baseline on each call, so every check covers only what happened since the one
  // before.
  auto changed = [&] {
    bool moved = t.version() != v;
    v = t.version();
    return moved;
  };
  t.SetText("...");
  EXPECT_TRUE(changed());
  t.SetText("...");
  EXPECT_FALSE(changed()) << "same text";
  t.SetText("W");
  EXPECT_TRUE(changed());
  t.SetColor({1, 0, 0, 1});
  EXPECT_TRUE(changed());
  t.SetColor({1, 0, 0, 1});
  EXPECT_FALSE(changed()) << "same colour";
  t.SetTint({0.5f, 0.5f, 0.5f, 1});
  EXPECT_FALSE(changed()) << "a button tint is applied when drawn";
  t.SetFontSize(t.fontSize());
  t.SetAlignment(t.alignment());
  t.SetWrap(t.wrap());
  t.SetBold(t.bold());
  EXPECT_FALSE(changed()) << "style set to what it was";
  // Each change is applied and checked by itself, so one setter that forgets to move the version
  // cannot hide behind another.
  for (const auto& change : std::initializer_list<std::function<void()>>{
           [&] { t.SetFontSize(48); }, [&] { t.SetAlignment(engine::TextAnchor::MiddleCenter); }, [&] { t.SetWrap(!t.wrap()); },
           [&] { t.SetBold(true); }}) {
    change();
    EXPECT_TRUE(changed());
  }
  engine.RunFrames(3);
  ui().BuildDrawList(1920, 1080);
  EXPECT_FALSE(changed()) << "frames and layout alone change nothing";

  const auto& list = ui().BuildDrawList(1920, 1080);
  const auto& item = list.canvases.at(0).items.at(0);
  EXPECT_EQ(item.utf8, "W");
  // Key and version together tell which picture of which text is meant. With no translation in use
  // the version is the label's own, and a second Text on the same object still gets a key of its
  // own.
  EXPECT_EQ(item.textKey, t.cacheKey());
  EXPECT_EQ(item.textVersion, t.version());
  EXPECT_NE(o->AddComponent<ui::Text>().cacheKey(), t.cacheKey());
}

TEST_F(WidgetTest, BadValuesFromDataAreRefusedOrCorrected) {
  GameObject* o = MakeRect("Label", canvas, {0, 0}, {100, 100});
  auto& t = o->AddComponent<ui::Text>();
  auto& c = *canvas->GetComponent<ui::Canvas>();
  auto ctx = FindByPath();

  EXPECT_TRUE(testsupport::IsOk(engine::SetField(t, "alignment", "MiddleCenter", ctx)));
  EXPECT_EQ(t.alignment(), engine::TextAnchor::MiddleCenter);
  // A refused name leaves the old alignment in place, and the error lists the names that would do.
  std::string err = engine::SetField(t, "alignment", "Middle", ctx).error();
  EXPECT_NE(err.find("expected one of UpperLeft"), std::string::npos) << err;
  EXPECT_EQ(t.alignment(), engine::TextAnchor::MiddleCenter);

  EXPECT_TRUE(testsupport::IsOk(engine::SetField(c, "renderMode", "WorldSpace", ctx)));
  EXPECT_EQ(c.renderMode, engine::UiRenderMode::WorldSpace);
  EXPECT_FALSE(engine::SetField(c, "renderMode", "Overlay", ctx));
  EXPECT_EQ(testsupport::FieldOf(c, "renderMode"), Json("WorldSpace"));

  engine::LogCapture log;
  // Unlike an unknown name, a size that is too small is accepted: it is raised to 1 and a warning
  // names the label.
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(t, "fontSize", 0, ctx)));
  EXPECT_EQ(t.fontSize(), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Canvas/Label: Text.fontSize"));
}

TEST_F(WidgetTest, DestroyedPartsAreLetGoByTheWidgetsThatReferToThem) {
  ui::Button& b = MakeButton("Ok", canvas, {500, 500}, {200, 100});
  GameObject* icon = MakeImage("Icon", &b.gameObject(), {0, 0}, {20, 20});
  // Makes the button tint its icon in place of its own image, until the icon is gone.
  b.targetGraphic = icon->GetComponent<ui::Image>();
  GameObject* bar = MakeRect("Bar", canvas, {500, 200}, {400, 40});
  auto& slider = bar->AddComponent<ui::Slider>();
  GameObject* fill = MakeRect("Fill", bar, {0, 0}, {0, 0});
  slider.fillRect = fill->GetComponent<ui::RectTransform>();

  GameObject::Destroy(icon);
  GameObject::Destroy(fill);
  // The objects are freed by the time this frame ends, and both references must then read as null
  // and not point at freed memory.
  engine.Frame();
  EXPECT_EQ(b.targetGraphic, nullptr);
  EXPECT_EQ(slider.fillRect, nullptr);
  // The button tints its own image again, and the slider works without a fill.
  PointerFrame({500, 580});
  EXPECT_EQ(b.GetComponent<ui::Image>()->tint(), b.highlightedColor);
  slider.SetValue(0.5f);
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST_F(WidgetTest, EveryWidgetTypeIsRegisteredWithItsFields) {
  // These are the names scene data uses, so renaming a field in code without its registered name
  // staying the same breaks this list.
  const std::pair<const char*, std::vector<const char*>> types[] = {
      {"Canvas", {"renderMode", "referenceWidth", "referenceHeight", "sortingOrder", "enabled"}},
      {"RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"}},
      {"Image", {"color", "raycastTarget", "sprite", "enabled"}},
      {"Text", {"text", "fontSize", "color", "alignment", "wrap", "bold"}},
      {"Button", {"interactable", "normalColor", "highlightedColor", "pressedColor", "disabledColor", "onClick"}},
      {"Slider", {"minValue", "maxValue", "value", "fillRect", "wholeNumbers", "interactable"}},
  };
  for (const auto& [name, fields] : types) {
    SCOPED_TRACE(name);
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(name);
    ASSERT_NE(info, nullptr);
    // Without a create function the type could not be made from its name.
    EXPECT_TRUE(info->create);
    for (const char* f : fields) {
      const engine::FieldInfo* field = info->FindField(f);
      ASSERT_NE(field, nullptr) << f;
      EXPECT_TRUE(field->authored) << f;
    }
  }
  // Needed for a listener record to name a button's Click, as the Echo button does above.
  EXPECT_NE(engine::TypeRegistry::Get().Find("Button")->FindMethod("Click"), nullptr);
}

}  // namespace
}  // namespace uitest
