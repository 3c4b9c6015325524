// Layout of canvases and rectangles: anchors and pivots, reference scaling, local scale,
// zero-scale hiding, drawing order and world-space placement.
#include "UiFixture.h"

#include <glm/vec4.hpp>

namespace uitest {
namespace {

using engine::UiCanvasDraw;
using engine::UiDrawKind;
using engine::UiRect;
using engine::Vector3;

// The tolerance of a thousandth of a pixel absorbs float rounding in scaled layouts. The checks
// are EXPECT rather than ASSERT, so one call reports all the sides that are off; a failure points
// into this helper, so table-driven callers set SCOPED_TRACE to say which case it was.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.w, expected.w, 1e-3f);
  EXPECT_NEAR(actual.h, expected.h, 1e-3f);
}

// The inputs are in canvas units with y growing upwards from the parent's bottom edge, while
// `pixels` has its origin at the top-left of the screen with y growing downwards.
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  UiRect pixels;  // on a 1920x1080 screen at the reference resolution
};

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsPivotsSizeAndOffsetPlaceTheRectangle) {
  // Size is the anchor span plus sizeDelta: the inset case gives 1920 - 20 = 1900 by 1080 - 40 =
  // 1040, and its centred pivot splits the loss into margins of 10 and 20. The y flip shows in the
  // bottom-left case: the rectangle covers heights 20 to 70, so its top edge is at pixel 1080 - 70
  // = 1010.
  const AnchorCase cases[] = {
      {"centred square", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}, {910, 490, 100, 100}},
      {"fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}},
      {"inset by a negative size delta", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 1900, 1040}},
      {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 1010, 100, 50}},
      {"top-right corner, offset inwards", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {1810, 20, 100, 50}},
      {"bar across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}, {0, 0, 1920, 80}},
      {"pivot at the top-left, anchored at the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {200, 100},
       {0, 0},
       {960, 540, 200, 100}},
      {"anchors spanning the middle half", {0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {480, 270, 960, 540}},
      {"upward offset moves up the screen", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {100, 100}, {0, 30}, {910, 950, 100, 100}},
  };
  GameObject* canvas = MakeCanvas("Canvas");
  // The rectangles pile up under one canvas. That is harmless because each is placed against its
  // parent alone, not against its siblings.
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = GameObject::Create(c.name, &canvas->transform());
    auto& rt = o->AddComponent<ui::RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.anchoredPosition = c.anchoredPosition;
    ExpectRect(ui().ScreenRect(rt), c.pixels);
  }
}

// The panel keeps the default anchors and pivot, which must be centred for these numbers: 400x200
// around pixel (960, 540) shrinks to 200x100 at (860, 490). The dot's offset of 100 shrinks too,
// putting its centre at x 1010, and its 50-pixel box starts at 985.
TEST_F(LayoutTest, ScaleScalesAboutThePivotAndCarriesToChildren) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = GameObject::Create("Panel", &canvas->transform());
  auto& prt = panel->AddComponent<ui::RectTransform>();
  prt.sizeDelta = {400, 200};
  panel->transform().localScale = Vector3(0.5f, 0.5f, 1.0f);
  GameObject* fill = GameObject::Create("Fill", &panel->transform());
  fill->AddComponent<ui::RectTransform>().SetStretch();
  GameObject* dot = GameObject::Create("Dot", &panel->transform());
  auto& drt = dot->AddComponent<ui::RectTransform>();
  drt.anchoredPosition = {100, 0};
  drt.sizeDelta = {100, 100};
  // This text is the only graphic under the canvas. The panel and the fill have rectangles but
  // nothing to draw, which is why one item is expected below and why items[0] is the label.
  auto& label = dot->AddComponent<ui::Text>();
  label.SetText("已回答：3/10");
  label.SetFontSize(40);

  ExpectRect(ui().ScreenRect(prt), {860, 490, 200, 100});
  ExpectRect(ui().ScreenRect(*fill->GetComponent<ui::RectTransform>()), {860, 490, 200, 100});
  ExpectRect(ui().ScreenRect(drt), {985, 515, 50, 50});
  const auto& list = ui().BuildDrawList(1920, 1080);
  ASSERT_EQ(list.ItemCount(), 1u);
  // The authored size of 40 is multiplied by the inherited scale of 0.5, so text shrinks together
  // with the box around it.
  EXPECT_FLOAT_EQ(list.canvases[0].items[0].fontSize, 20.0f);
}

struct ScreenCase {
  int width, height;
  float scale;  // pixels per canvas unit: min of the two ratios to 1920x1080
};

// For 1080x1920 the ratios are 0.5625 and about 1.78, so the scale is 0.5625 and the corner image
// is 56.25 pixels wide, starting at x 1023.75. The canvas still spans the whole window, so there
// are no empty bands: the stretched image has to match the window size in every case.
TEST_F(LayoutTest, ScreenSpaceScalesByTheSmallerRatioAndAnchorsReachTheWindowEdges) {
  const ScreenCase cases[] = {
      {1920, 1080, 1.0f}, {1280, 720, 2.0f / 3.0f}, {3840, 1080, 1.0f}, {1080, 1920, 0.5625f}, {960, 1080, 0.5f}};
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* corner = GameObject::Create("Corner", &canvas->transform());
  auto& crt = corner->AddComponent<ui::RectTransform>();
  // With both anchors and the pivot in the top-right corner and no offset, the box touches the
  // window's top and right edges at any scale.
  crt.anchorMin = crt.anchorMax = crt.pivot = {1, 1};
  crt.sizeDelta = {100, 100};
  corner->AddComponent<ui::Image>();
  // Created after the corner image, so it is the second item; the indices used below depend on
  // that order.
  GameObject* back = GameObject::Create("Back", &canvas->transform());
  back->AddComponent<ui::RectTransform>().SetStretch();
  back->AddComponent<ui::Image>();
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The same canvas is built again for each size, so a scale remembered from an earlier size
    // would fail here.
    const auto& list = ui().BuildDrawList(c.width, c.height);
    ASSERT_EQ(list.canvases.size(), 1u);
    const UiCanvasDraw& cd = list.canvases[0];
    EXPECT_EQ(cd.width, static_cast<float>(c.width));
    ASSERT_EQ(cd.items.size(), 2u);
    float w = static_cast<float>(c.width);
    ExpectRect(cd.items[0].rect, {w - 100 * c.scale, 0, 100 * c.scale, 100 * c.scale});
    ExpectRect(cd.items[1].rect, {0, 0, w, static_cast<float>(c.height)});
  }
}

// A reference width of zero cannot be divided by. Two builds must log a single warning, and the
// scale must equal what 1280x720 gets from a 1920x1080 reference: 1280 / 1920 = 720 / 1080 = 2/3.
TEST_F(LayoutTest, BadReferenceSizeWarnsOnceAndFallsBack) {
  engine::LogCapture log;
  GameObject* canvas = MakeCanvas("Canvas");
  canvas->GetComponent<ui::Canvas>()->referenceWidth = 0.0f;
  ui().BuildDrawList(1280, 720);
  ui().BuildDrawList(1280, 720);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Canvas: Canvas.referenceWidth"));
  EXPECT_FLOAT_EQ(canvas->GetComponent<ui::Canvas>()->ScaleFactor(1280, 720), 2.0f / 3.0f);
}

// Only the scale changes here; the objects stay active throughout. Scaling "QteCanvas" to zero
// removes its own image and that of "Key", so three items become one, "Other".
TEST_F(LayoutTest, ZeroScaleHidesTheSubtreeAndRestoringTheScaleShowsIt) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* qte = MakeImage("QteCanvas", canvas, {500, 500}, {300, 300});
  MakeImage("Key", qte, {0, 0}, {50, 50});
  MakeImage("Other", canvas, {100, 100}, {50, 50});
  EXPECT_EQ(ui().BuildDrawList(1920, 1080).ItemCount(), 3u);

  // Kept so that the exact scale can be put back, as a script that hides and shows a panel would
  // do.
  const Vector3 authored = qte->transform().localScale;
  qte->transform().localScale = Vector3(0.0f);
  EXPECT_EQ(ui().BuildDrawList(1920, 1080).ItemCount(), 1u);
  EXPECT_FALSE(ui().Locate(*qte).shown);
  EXPECT_FALSE(ui().Locate(qte->transform().GetChild(0)->gameObject()).shown);

  qte->transform().localScale = authored;
  EXPECT_EQ(ui().BuildDrawList(1920, 1080).ItemCount(), 3u);
  EXPECT_TRUE(ui().Locate(qte->transform().GetChild(0)->gameObject()).shown);
}

TEST_F(LayoutTest, HiddenThingsAreNotDrawn) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to plain function pointers. Both
    // objects are passed because some cases hide the canvas and others the widget.
    void (*hide)(GameObject& canvas, GameObject& widget);
  };
  // The last case flattens y alone: one zero axis leaves no area, so it is enough to hide the
  // widget.
  const Case cases[] = {
      {"widget inactive", [](GameObject&, GameObject& w) { w.SetActive(false); }},
      {"image disabled", [](GameObject&, GameObject& w) { w.GetComponent<ui::Image>()->SetEnabled(false); }},
      {"canvas disabled", [](GameObject& c, GameObject&) { c.GetComponent<ui::Canvas>()->SetEnabled(false); }},
      {"canvas scaled to zero", [](GameObject& c, GameObject&) { c.transform().localScale = Vector3(0.0f); }},
      {"widget scaled flat", [](GameObject&, GameObject& w) { w.transform().localScale = Vector3(1.0f, 0.0f, 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* canvas = MakeCanvas(std::string("Canvas ") + c.name);
    GameObject* widget = MakeImage("W", canvas, {100, 100}, {50, 50});
    // Asserting one item first shows that nothing is left over from the previous case and that the
    // zero below comes from `hide`.
    ASSERT_EQ(ui().BuildDrawList(1920, 1080).ItemCount(), 1u);
    c.hide(*canvas, *widget);
    EXPECT_EQ(ui().BuildDrawList(1920, 1080).ItemCount(), 0u);
    GameObject::Destroy(canvas);
    engine.Frame();
  }
}

// "Top" is created first but drawn last because of its order of 5; "First" and "Second" tie at 0
// and keep their creation order. Within a canvas the walk is depth first with parents before
// children, so "child" comes before "sibling".
TEST_F(LayoutTest, DrawOrderFollowsSortingOrderThenHierarchy) {
  GameObject* top = MakeCanvas("Top", 5);
  GameObject* first = MakeCanvas("First", 0);
  GameObject* second = MakeCanvas("Second", 0);
  // Each canvas carries an image of its own, and the sprite names serve as labels from which the
  // order is read back.
  for (GameObject* c : {top, first, second}) c->AddComponent<ui::Image>().sprite = c->name;
  GameObject* parent = MakeImage("Parent", first, {100, 100}, {50, 50});
  parent->GetComponent<ui::Image>()->sprite = "parent";
  MakeImage("Child", parent, {0, 0}, {10, 10})->GetComponent<ui::Image>()->sprite = "child";
  MakeImage("Sibling", first, {100, 100}, {50, 50})->GetComponent<ui::Image>()->sprite = "sibling";

  const auto& list = ui().BuildDrawList(1920, 1080);
  ASSERT_EQ(list.canvases.size(), 3u);
  std::vector<std::string> order;
  for (const auto& cd : list.canvases)
    for (const auto& item : cd.items) order.push_back(item.sprite);
  EXPECT_EQ(order, (std::vector<std::string>{"First", "parent", "child", "sibling", "Second", "Top"}));
}

TEST_F(LayoutTest, CanvasInsideACanvasIsPartOfTheOuterOne) {
  GameObject* outer = MakeCanvas("Outer");
  GameObject* inner = MakeImage("Inner", outer, {100, 100}, {50, 50});
  // As a root, an order of 10 would give this canvas an entry of its own. Nested, it adds none:
  // its image and the leaf both land in the outer canvas's list.
  inner->AddComponent<ui::Canvas>().sortingOrder = 10;
  MakeImage("Leaf", inner, {0, 0}, {10, 10});
  const auto& list = ui().BuildDrawList(1920, 1080);
  ASSERT_EQ(list.canvases.size(), 1u);
  EXPECT_EQ(list.canvases[0].items.size(), 2u);
}

// A world-space canvas takes its size from its own rectangle, 200x100 units, and not from the
// window. At a scale of 0.01 that is a sheet of 2 by 1 world units centred on (1, 2, 3).
TEST_F(LayoutTest, WorldSpaceCanvasMapsItemsThroughItsTransform) {
  GameObject* sheet = GameObject::Create("Sheet");
  sheet->transform().localPosition = Vector3(1, 2, 3);
  sheet->transform().localScale = Vector3(0.01f);
  auto& canvas = sheet->AddComponent<ui::Canvas>();
  canvas.renderMode = engine::UiRenderMode::WorldSpace;
  sheet->AddComponent<ui::RectTransform>().sizeDelta = {200, 100};
  GameObject* paper = GameObject::Create("Paper", &sheet->transform());
  paper->AddComponent<ui::RectTransform>().SetStretch();
  paper->AddComponent<ui::Image>();
  GameObject* label = MakeRect("Label", paper, {50, 75}, {100, 50});
  label->AddComponent<ui::Text>().SetText("A");

  const auto& list = ui().BuildDrawList(1920, 1080);
  ASSERT_EQ(list.canvases.size(), 1u);
  const UiCanvasDraw& cd = list.canvases[0];
  EXPECT_EQ(cd.mode, engine::UiRenderMode::WorldSpace);
  EXPECT_EQ(cd.width, 200.0f);
  ASSERT_EQ(cd.items.size(), 2u);
  // Item rectangles stay in unscaled canvas units, as the scale is carried by canvasToWorld.
  ExpectRect(cd.items[0].rect, {0, 0, 200, 100});
  ExpectRect(cd.items[1].rect, {0, 0, 100, 50});  // pivot (50, 75) from the bottom-left: the top-left quarter
  EXPECT_EQ(cd.items[1].kind, UiDrawKind::Text);
  // The w of 1 makes the matrix's translation apply. Canvas y runs down and world y up, so canvas
  // (0, 0) is the sheet's top-left corner, (1 - 1, 2 + 0.5, 3) = (0, 2.5, 3), and (200, 100) is
  // the opposite corner, (2, 1.5, 3).
  auto world = [&](float x, float y) { return Vector3(cd.canvasToWorld * glm::vec4(x, y, 0, 1)); };
  for (auto [got, want] : {std::pair{world(0, 0), Vector3(0, 2.5f, 3)}, std::pair{world(200, 100), Vector3(2, 1.5f, 3)}})
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f);
  // World-space canvases take no pointer input.
  EXPECT_EQ(ui().Raycast({0, 0}), nullptr);
}

}  // namespace
}  // namespace uitest
