// Pointer events: a click is a press and a release over the same button; the topmost widget
// takes the pointer; hidden widgets neither catch nor block it; tints follow the state;
// sliders drag; an open modal panel takes every press outside it; the console-style
// ClickButton presses as a player would, and only where a locked pointer can reach.
#include "UiFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace uitest {
namespace {

using engine::Color;
using engine::Vector3;

// At the reference resolution canvas units are pixels, with y flipped: a widget at canvas
// position (x, y) has its centre at pixel (x, 1080 - y).
Vector2 Px(float x, float y) { return {x, 1080.0f - y}; }

// The canvas is made by a member initializer, which runs once the UiTest base is constructed, so
// it exists before any test body or derived constructor adds widgets to it.
class PointerTest : public UiTest {
 protected:
  GameObject* canvas = MakeCanvas("Canvas");
};

// The release lands at (210, 190), still inside the button's span of 150 to 250 by 170 to 230: the
// two ends of a click need to share a button, not a pixel. The idle frames afterwards show that
// the click is not repeated.
TEST_F(PointerTest, PressAndReleaseOverTheSameButtonClicksOnce) {
  int clicks = 0;
  MakeButton("Ok", canvas, {200, 200}, {100, 60}, &clicks);
  Press(Px(200, 200));
  EXPECT_EQ(clicks, 0) << "a press alone is no click";
  Release(Px(210, 190));
  EXPECT_EQ(clicks, 1);
  engine.RunFrames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PressAndReleaseInOneFrameClicks) {
  int clicks = 0;
  MakeButton("Ok", canvas, {200, 200}, {100, 60}, &clicks);
  // The position is queued first so that both button events happen over the button. By the end of
  // the frame the mouse button is up again, so comparing only the state between frames would miss
  // this click.
  engine::Input::QueuePointerPosition(Px(200, 200));
  engine::Input::QueueMouseButton(0, true);
  engine::Input::QueueMouseButton(0, false);
  engine.Frame();
  EXPECT_EQ(clicks, 1);
}

// The counters are not reset between the sequences, so each zero also covers the sequences before
// it, and the final count of 1 comes from the last sequence alone.
TEST_F(PointerTest, ReleaseAnywhereElseDoesNothing) {
  int a = 0, b = 0;
  MakeButton("A", canvas, {200, 200}, {100, 60}, &a);
  MakeButton("B", canvas, {600, 200}, {100, 60}, &b);

  Press(Px(200, 200));
  Release(Px(600, 200));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0) << "released over another button";

  Press(Px(200, 200));
  Release(Px(900, 900));
  EXPECT_EQ(a, 0) << "released over nothing";

  Press(Px(900, 900));
  Release(Px(200, 200));
  EXPECT_EQ(a, 0) << "pressed over nothing";

  // Leaving the button while held and coming back still counts: it is released over it.
  Press(Px(200, 200));
  // Moves the pointer with the mouse button still held. Going off the button must not cancel the
  // press for good.
  PointerFrame(Px(900, 900));
  Release(Px(200, 200));
  EXPECT_EQ(a, 1);
}

TEST_F(PointerTest, TopmostOfOverlappingButtonsTakesTheClick) {
  // Each case builds two overlapping buttons over canvas point (500, 500) under a fresh root
  // canvas and returns {the one that should get the click, the other}.
  using Build = std::function<std::pair<ui::Button*, ui::Button*>(GameObject * root)>;
  // Every button made here is centred on (500, 500), so the tap point is covered by both buttons
  // of a pair. Creation order matters in the builders, because a later sibling lies on top.
  auto make = [this](GameObject* parent, const char* name) { return &MakeButton(name, parent, {500, 500}, {200, 200}); };
  const std::pair<const char*, Build> cases[] = {
      {"later sibling is on top",
       [&](GameObject* root) {
         ui::Button* under = make(root, "Under");
         return std::pair{make(root, "Over"), under};
       }},
      {"child is on top of its parent",
       [&](GameObject* root) {
         ui::Button* parent = make(root, "Parent");
         // The child's position counts from its parent's bottom-left corner at (400, 400), so
         // (100, 100) puts it at canvas point (500, 500), under the tap.
         return std::pair{&MakeButton("Child", &parent->gameObject(), {100, 100}, {50, 50}), parent};
       }},
      {"higher sortingOrder wins over hierarchy",
       [&](GameObject*) {
         // The winner's canvas is made first, so creation order alone would favour the other one
         // and only sortingOrder can explain the result.
         ui::Button* winner = make(MakeCanvas("High", 3), "OnHigh");
         return std::pair{winner, make(MakeCanvas("Low", 0), "OnLow")};
       }},
      {"a later root canvas of the same order is on top",
       [&](GameObject* root) {
         ui::Button* first = make(root, "OnFirst");
         return std::pair{make(MakeCanvas("Later", 0), "OnLater"), first};
       }},
  };
  // The cleanup destroys all the scene's roots, the fixture's `canvas` included. Builders may
  // therefore use only the root passed in or canvases they make themselves.
  for (const auto& [name, build] : cases) {
    SCOPED_TRACE(name);
    auto [expected, other] = build(MakeCanvas(std::string("Root ") + name));
    int e = 0, o = 0;
    // The listeners refer to counters that end with this pass of the loop, so the buttons have to
    // be destroyed before the next one begins.
    expected->onClick.AddListener([&] { ++e; });
    other->onClick.AddListener([&] { ++o; });
    Tap(Px(500, 500));
    EXPECT_EQ(e, 1);
    EXPECT_EQ(o, 0);
    // The hit query has to name the same button that received the click.
    EXPECT_EQ(ui().SelectableAt(Px(500, 500)), expected);
    // Clear the stage for the next case.
    for (GameObject* r : std::vector<GameObject*>(engine.activeScene()->roots())) GameObject::Destroy(r);
    engine.Frame();
  }
}

// The panel is a bare rectangle without an image, so only its button can catch the pointer. Its
// bottom-left corner is at (300, 300), which puts "Revive" at (500, 500), directly over "Under".
TEST_F(PointerTest, ZeroScaleHidesAButtonFromThePointerAndLetsItThrough) {
  int under = 0, hidden = 0;
  MakeButton("Under", canvas, {500, 500}, {200, 200}, &under);
  GameObject* panel = MakeRect("IAA", canvas, {500, 500}, {400, 400});
  MakeButton("Revive", panel, {200, 200}, {200, 200}, &hidden);

  Tap(Px(500, 500));
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(under, 0);

  // The scale is set on the parent, not the button, so this checks that hit testing takes the
  // whole chain of ancestors into account.
  panel->transform().localScale = Vector3(0.0f);
  Tap(Px(500, 500));
  EXPECT_EQ(hidden, 1) << "a button under a zero-scaled parent is not clickable";
  EXPECT_EQ(under, 1) << "and does not block what lies below";

  panel->transform().localScale = Vector3(1.0f);
  Tap(Px(500, 500));
  EXPECT_EQ(hidden, 2);
}

TEST_F(PointerTest, WhatBlocksAndWhatLetsThePointerThrough) {
  struct Case {
    const char* name;
    std::function<void(GameObject& cover)> setup;
    bool underClicks;
  };
  // Blocking and clicking are separate: a non-interactable button still takes the pointer, so
  // neither it nor the button below gets a click. The cases that let the pointer through remove
  // the cover as a raycast target in three different ways.
  const Case cases[] = {
      {"a plain image on top blocks", [](GameObject&) {}, false},
      {"a non-interactable button blocks", [](GameObject& c) { c.AddComponent<ui::Button>().interactable = false; }, false},
      {"an image that is no raycast target lets through",
       [](GameObject& c) { c.GetComponent<ui::Image>()->raycastTarget = false; }, true},
      {"a disabled image lets through", [](GameObject& c) { c.GetComponent<ui::Image>()->SetEnabled(false); }, true},
      {"an inactive cover lets through", [](GameObject& c) { c.SetActive(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* root = MakeCanvas(std::string("Root ") + c.name, 1);
    int under = 0, cover = 0;
    MakeButton("Under", root, {500, 500}, {200, 200}, &under);
    GameObject* top = MakeImage("Cover", root, {500, 500}, {300, 300});
    c.setup(*top);
    // Looked up after `setup`, since that is what may add the button. Where there is one, its
    // listener shows that the cover takes the tap without clicking.
    if (auto* b = top->GetComponent<ui::Button>()) b->onClick.AddListener([&] { ++cover; });
    Tap(Px(500, 500));
    EXPECT_EQ(under, c.underClicks ? 1 : 0);
    EXPECT_EQ(cover, 0);
    GameObject::Destroy(root);
    engine.Frame();
  }
}

TEST_F(PointerTest, CaptionOnAButtonDoesNotSwallowTheClick) {
  int clicks = 0;
  ui::Button& b = MakeButton("Start", canvas, {500, 500}, {300, 100}, &clicks);
  GameObject* caption = GameObject::Create("Text", &b.transform());
  caption->AddComponent<ui::RectTransform>().SetStretch();
  caption->AddComponent<ui::Text>().SetText("开始");
  Tap(Px(500, 500));
  EXPECT_EQ(clicks, 1);
  // Made a raycast target, the caption still hands the click to the button above it.
  caption->GetComponent<ui::Text>()->raycastTarget = true;
  // The topmost hit is now the text itself, so the click has to be passed up the hierarchy to the
  // button that contains it.
  Tap(Px(500, 500));
  EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ButtonThatStopsWorkingWhileHeldDoesNotClick) {
  struct Case {
    const char* name;
    void (*change)(ui::Button&);
  };
  const Case cases[] = {
      {"made non-interactable", [](ui::Button& b) { b.interactable = false; }},
      {"deactivated", [](ui::Button& b) { b.gameObject().SetActive(false); }},
      {"scaled to zero", [](ui::Button& b) { b.transform().localScale = Vector3(0.0f); }},
      {"destroyed", [](ui::Button& b) { GameObject::Destroy(&b.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* root = MakeCanvas(std::string("Root ") + c.name, 1);
    int clicks = 0;
    ui::Button& b = MakeButton("B", root, {500, 500}, {200, 200}, &clicks);
    // The press must have registered before the button is changed. Without the assertion below, a
    // press that missed would also give zero clicks and the case would prove nothing.
    Press(Px(500, 500));
    ASSERT_EQ(ui().pressed(), &b);
    c.change(b);
    // This frame lets the UI notice the change before the release arrives. In the "destroyed" case
    // `b` may be gone from here on, so the checks that follow read only the counter and pressed().
    engine.Frame();
    Release(Px(500, 500));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ui().pressed(), nullptr);
    GameObject::Destroy(root);
    engine.Frame();
  }
}

TEST_F(PointerTest, TintFollowsHoverPressAndInteractable) {
  ui::Button& b = MakeButton("Ok", canvas, {500, 500}, {200, 200});
  b.GetComponent<ui::Image>()->SetColor({1.0f, 0.5f, 1.0f, 1.0f});
  b.highlightedColor = {0.5f, 1, 1, 1};
  b.pressedColor = {0.25f, 1, 1, 1};
  // The button's image is the only graphic, so it is item 0. at() throws if nothing was drawn,
  // where plain indexing would be undefined.
  auto drawn = [&] { return ui().BuildDrawList(1920, 1080).canvases.at(0).items.at(0).color; };

  PointerFrame(Px(1500, 900));
  EXPECT_EQ(drawn(), (Color{1.0f, 0.5f, 1.0f, 1.0f})) << "normal";
  PointerFrame(Px(500, 500));
  EXPECT_EQ(drawn(), (Color{0.5f, 0.5f, 1.0f, 1.0f})) << "hovered";
  Press(Px(500, 500));
  EXPECT_EQ(drawn(), (Color{0.25f, 0.5f, 1.0f, 1.0f})) << "pressed";
  // A held button that the pointer has left shows neither the pressed nor the hovered tint.
  PointerFrame(Px(1500, 900));
  EXPECT_EQ(drawn(), (Color{1.0f, 0.5f, 1.0f, 1.0f})) << "held but moved off";
  Release(Px(1500, 900));
  // No frame runs between setting these flags and drawing, so the tint has to be worked out when
  // the list is built, not stored by the last pointer pass.
  b.interactable = false;
  EXPECT_EQ(drawn(), (Color{0.78f, 0.39f, 0.78f, 0.5f})) << "not interactable";
  b.interactable = true;
  b.SetEnabled(false);
  EXPECT_EQ(drawn(), (Color{1.0f, 0.5f, 1.0f, 1.0f})) << "a switched-off button leaves its image untinted";
}

// Positions here are pixels, not canvas points: the bar's centre at canvas y 500 is pixel y 580. A
// press at x 400 is (400 - 300) / 400 = 0.25 of the track, hence 2.5 out of 10; x 600 gives 7.5,
// and x 900 lies past the end and is held at 10.
TEST_F(PointerTest, InteractableSliderFollowsTheDragAndADisplayBarDoesNot) {
  GameObject* bar = MakeImage("Bar", canvas, {500, 500}, {400, 40});
  auto& slider = bar->AddComponent<ui::Slider>();
  GameObject* area = GameObject::Create("Fill Area", &bar->transform());
  area->AddComponent<ui::RectTransform>().SetStretch();
  GameObject* fill = GameObject::Create("Fill", &area->transform());
  auto& frt = fill->AddComponent<ui::RectTransform>();
  frt.SetStretch();
  fill->AddComponent<ui::Image>();
  // The slider shows its value by moving this rectangle's right anchor, so at full value
  // anchorMax.x is 1 and the fill is as wide as the 400-pixel bar.
  slider.fillRect = &frt;
  slider.SetMaxValue(10.0f);

  // The track runs from pixel x 300 to 700.
  Press({400, 580});
  EXPECT_FLOAT_EQ(slider.value(), 2.5f);
  PointerFrame({600, 300});
  EXPECT_FLOAT_EQ(slider.value(), 7.5f) << "dragging need not stay over the bar";
  PointerFrame({900, 580});
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  Release({900, 580});
  EXPECT_FLOAT_EQ(frt.anchorMax.x, 1.0f);
  EXPECT_NEAR(ui().ScreenRect(frt).w, 400.0f, 1e-3f);

  // A tap at x 400 would set 2.5 on an interactive slider, so an unchanged 10 shows that the input
  // was ignored.
  slider.interactable = false;
  Tap({400, 580});
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
}

// ClickButton only queues the input: the first frame sees the press and the second the release,
// which makes the click. A caller has to run both frames before looking for the effect.
TEST_F(PointerTest, ClickButtonPressesAtTheCentreOverTwoFrames) {
  int clicks = 0;
  ui::Button& b = MakeButton("Btn_Stop", canvas, {1800, 1000}, {80, 80}, &clicks);
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(b.gameObject())));
  engine.Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ui().pressed(), &b);
  engine.Frame();
  EXPECT_EQ(clicks, 1);
  // The simulated mouse button must not stay down, or later input would look like a drag.
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  engine.RunFrames(2);
  EXPECT_EQ(clicks, 1);
}

// Each object fails for a different reason: zero scale, no Button component, no canvas above it,
// and a canvas in world space. The error must give both the reason and the object's path, so that
// a console user can tell what went wrong.
TEST_F(PointerTest, ClickButtonRefusesWhatAPlayerCouldNotPress) {
  GameObject* hidden = &MakeButton("Hidden", canvas, {100, 100}, {50, 50}).gameObject();
  hidden->transform().localScale = Vector3(0.0f);
  GameObject* plain = MakeImage("Plain", canvas, {300, 300}, {50, 50});
  GameObject* loose = GameObject::Create("Loose");
  loose->AddComponent<ui::Button>();
  GameObject* world = MakeCanvas("World");
  world->GetComponent<ui::Canvas>()->renderMode = engine::UiRenderMode::WorldSpace;
  GameObject* onWorld = &MakeButton("Answer", world, {0, 0}, {50, 50}).gameObject();

  const std::pair<GameObject*, const char*> cases[] = {
      {hidden, "not shown"}, {plain, "has no Button"}, {loose, "on no canvas"}, {onWorld, "world-space"}};
  for (auto [object, reason] : cases) {
    SCOPED_TRACE(object->name);
    // The status is a named local because `error` refers to its text and is read in the checks
    // below.
    engine::Status clicked = ui().ClickButton(*object);
    EXPECT_FALSE(clicked);
    const std::string& error = clicked.error();
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_NE(error.find(object->path()), std::string::npos) << error;
  }
}

// The cover is the later sibling and shares the same centre, so it lies over the press point. The
// call still succeeds, because the press is carried out as a player's would be; the warning names
// what is actually hit.
TEST_F(PointerTest, ClickButtonOnACoveredButtonWarnsAndHitsTheCover) {
  int under = 0, cover = 0;
  ui::Button& b = MakeButton("Under", canvas, {500, 500}, {100, 100}, &under);
  MakeButton("Cover", canvas, {500, 500}, {300, 300}, &cover);
  engine::LogCapture log;
  EXPECT_TRUE(testsupport::IsOk(ui().ClickButton(b.gameObject())));
  engine.RunFrames(2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Canvas/Cover"));
  EXPECT_EQ(under, 0);
  EXPECT_EQ(cover, 1);
}

// A modal panel over part of the screen, a button behind it, one beside it, one on a canvas
// drawn above it and one inside it.
class ModalTest : public PointerTest {
 protected:
  // The panel spans x 300 to 900 and y 300 to 700, so it covers "Behind" but neither "Aside" nor
  // "OnTop". "Inside" sits at canvas point (600, 360), clear of "Behind", so no tap is over both
  // buttons. The panel is made after "Behind" so that it lies on top of it.
  ModalTest() {
    behind = &MakeButton("Behind", canvas, {500, 500}, {100, 100}, &clicks[0]);
    aside = &MakeButton("Aside", canvas, {1700, 100}, {100, 100}, &clicks[1]);
    GameObject* top = MakeCanvas("Top", 5);
    onTop = &MakeButton("OnTop", top, {1500, 900}, {100, 100}, &clicks[2]);
    panel = MakeImage("Panel", canvas, {600, 500}, {600, 400});
    panel->GetComponent<ui::RectTransform>()->modal = true;
    inside = &MakeButton("Inside", panel, {300, 60}, {200, 80}, &clicks[3]);
  }
  // Taps each button's centre once; the clicks each received.
  std::vector<int> TapEach() {
    // Cleared first, so each result holds only this round of taps even when one test calls this
    // several times.
    for (int& c : clicks) c = 0;
    for (ui::Button* b : {behind, aside, onTop, inside}) Tap(ui().ScreenRect(*b->GetComponent<ui::RectTransform>()).center());
    // The two pointers select the vector's range constructor, which copies the four counters
    // rather than making a two-element list.
    return {clicks, clicks + 4};
  }
  // The counters follow the order of the buttons declared below, which is also the order of the
  // expected lists in the tests.
  int clicks[4] = {};
  ui::Button *behind = nullptr, *aside = nullptr, *onTop = nullptr, *inside = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(ModalTest, WhileTheModalPanelIsShownOnlyWidgetsInsideItTakeThePointer) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> arrange;
    std::vector<int> clicks;  // behind, aside, on top, inside
  };
  // "Behind" stays at 0 in the "not modal" case because the panel's image still covers it. "Aside"
  // and "OnTop" are clear of the panel, so only the modal flag can keep the pointer from them.
  const Case cases[] = {
      {"open", [](GameObject&) {}, {0, 0, 0, 1}},
      {"not modal", [](GameObject& p) { p.GetComponent<ui::RectTransform>()->modal = false; }, {0, 1, 1, 1}},
      {"inactive", [](GameObject& p) { p.SetActive(false); }, {1, 1, 1, 0}},
      {"scaled to zero", [](GameObject& p) { p.transform().localScale = Vector3(0.0f); }, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All the cases share one panel, so the three properties a case may change are put back before
    // the next is arranged.
    panel->SetActive(true);
    panel->transform().localScale = Vector3(1.0f);
    panel->GetComponent<ui::RectTransform>()->modal = true;
    c.arrange(*panel);
    EXPECT_EQ(TapEach(), c.clicks);
  }
}

TEST_F(ModalTest, AWidgetHeldWhenThePanelOpensHearsNothingMore) {
  // The panel starts hidden so that the press can reach "Aside", which an open modal would
  // prevent.
  panel->SetActive(false);
  const Vector2 at = ui().ScreenRect(*aside->GetComponent<ui::RectTransform>()).center();
  Press(at);
  ASSERT_EQ(ui().pressed(), aside);
  // Opened while the mouse button is down. The release then happens over the very button that was
  // pressed, yet it must count for nothing and leave nothing held.
  panel->SetActive(true);
  Release(at);
  EXPECT_EQ(ui().pressed(), nullptr);
  EXPECT_EQ(clicks[1], 0);
  EXPECT_EQ(ui().openModal(), panel);
}

TEST_F(ModalTest, APanelFreedAfterThePointerPassReadsAsNoOpenPanel) {
  // Closes the panel in an Update, after this frame's pointer pass has seen it open.
  struct Closer : engine::Behaviour {
    GameObject* panel = nullptr;
    void Update() override { GameObject::Destroy(panel); }
  };
  // openModal() reports what the pointer pass found, so a frame has to run before the panel can be
  // seen as open.
  engine.Frame();
  ASSERT_EQ(ui().openModal(), panel);
  // In the next frame the pointer pass records the panel, then this Update destroys it. The query
  // afterwards must give null and not a pointer to the freed object.
  GameObject::Create("Closer")->AddComponent<Closer>().panel = panel;
  engine.Frame();
  EXPECT_EQ(ui().openModal(), nullptr);
}

TEST_F(ModalTest, ClickButtonOnACoveredButtonGivesThePressToThePanelAndSaysSo) {
  // Lets the UI record the open panel before the first ClickButton call.
  engine.Frame();
  // "Aside" and "OnTop" are outside the panel's rectangle, yet the note has to name the panel for
  // them too, since it takes every press while open. It must also name the button that was asked
  // for.
  for (ui::Button* b : {behind, aside, onTop}) {
    SCOPED_TRACE(b->gameObject().name);
    std::string note;
    ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(b->gameObject(), &note)));
    engine.RunFrames(2);
    EXPECT_NE(note.find("'Canvas/Panel'"), std::string::npos) << note;
    EXPECT_NE(note.find(b->gameObject().path()), std::string::npos) << note;
  }
  std::string note;
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(inside->gameObject(), &note)));
  engine.RunFrames(2);
  // A press that reaches its own target adds no note.
  EXPECT_EQ(note, "");
  // The counters were not reset, so this covers all four calls: the three redirected presses
  // clicked nothing.
  EXPECT_EQ((std::vector<int>{clicks, clicks + 4}), (std::vector<int>{0, 0, 0, 1}));
}

// A locked pointer stays at the centre of the screen: only a button there can be clicked.
TEST_F(PointerTest, ClickButtonWithALockedPointerReachesOnlyTheCentre) {
  // (960, 540) is the middle of the 1920x1080 screen, where a locked pointer rests, so this button
  // is within reach and the corner one is not.
  int atCentre = 0, away = 0;
  ui::Button& centre = MakeButton("Centre", canvas, {960, 540}, {200, 100}, &atCentre);
  ui::Button& corner = MakeButton("Corner", canvas, {100, 100}, {100, 100}, &away);
  engine::Input::SetLockState(engine::CursorLockMode::Locked);
  engine::Status refused = ui().ClickButton(corner.gameObject());
  EXPECT_FALSE(refused);
  const std::string& error = refused.error();
  EXPECT_NE(error.find("'Canvas/Corner'"), std::string::npos) << error;
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(centre.gameObject())));
  engine.RunFrames(2);
  EXPECT_EQ(atCentre, 1);
  // Once the pointer is free, the call that was refused succeeds, which shows that the lock was
  // the only obstacle.
  engine::Input::SetLockState(engine::CursorLockMode::None);
  ASSERT_TRUE(testsupport::IsOk(ui().ClickButton(corner.gameObject())));
  engine.RunFrames(2);
  EXPECT_EQ(away, 1);
}

}  // namespace
}  // namespace uitest
