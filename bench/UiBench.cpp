// Benchmarks of the user interface: layout and draw list of a screen-space canvas with 200
// widgets, and the per-frame pointer pass over the same canvas.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/CoreTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

namespace {

namespace ui = engine::ui;

// Sets both anchors to the same point of the parent, given as fractions of its size, and returns
// the rect so that a caller can go on setting it up.
ui::RectTransform& Place(engine::GameObject* o, engine::Vector2 anchor, engine::Vector2 size) {
  auto& rt = o->AddComponent<ui::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.sizeDelta = size;
  return rt;
}

// 20 panels of 10 widgets each: images, buttons with a caption, labels and progress bars.
void BuildCanvas(int widgets) {
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  engine::GameObject* panel = nullptr;
  for (int i = 0; i < widgets; ++i) {
    // i = 0 makes the first panel, so `panel` is set before any widget is parented to it.
    if (i % 10 == 0) {
      int p = i / 10;
      panel = engine::GameObject::Create(fmt::format("Panel {}", p), &canvas->transform());
      // Five columns by four rows: panel 7 has column 2 and row 1, so its anchor is (0.5, 0.4).
      // The 20 panels of 200 widgets each get their own place; from panel 20 on the places repeat.
      Place(panel, {0.1f + 0.2f * static_cast<float>(p % 5), 0.15f + 0.25f * static_cast<float>(p / 5 % 4)}, {360, 250})
          .anchoredPosition = {0, 0};
    }
    engine::GameObject* w = engine::GameObject::Create(fmt::format("W{}", i), &panel->transform());
    // Two rows of five inside the panel: widget 17 has column 2 and row 1, so its anchor is (0.5,
    // 0.75).
    Place(w, {0.1f + 0.2f * static_cast<float>(i % 5), 0.25f + 0.5f * static_cast<float>(i / 5 % 2)}, {60, 40});
    // Ten is not a multiple of four, so the mix shifts between panels: the first has three images,
    // three buttons, two labels and two bars. Over 200 widgets there are 50 of each kind.
    switch (i % 4) {
      case 0: w->AddComponent<ui::Image>().sprite = "rounded"; break;
      case 1: {
        w->AddComponent<ui::Image>();
        w->AddComponent<ui::Button>().onClick.AddListener([] {});
        engine::GameObject* caption = engine::GameObject::Create("Text", &w->transform());
        caption->AddComponent<ui::RectTransform>().SetStretch();
        caption->AddComponent<ui::Text>().SetText(fmt::format("选项 {}", i));
        break;
      }
      case 2: w->AddComponent<ui::Text>().SetText(fmt::format("已回答：{}/10", i % 11)); break;
      case 3: {
        w->AddComponent<ui::Image>();
        auto& s = w->AddComponent<ui::Slider>();
        // A progress bar only shows a value, so it takes no input.
        s.interactable = false;
        engine::GameObject* fill = engine::GameObject::Create("Fill", &w->transform());
        s.fillRect = &fill->AddComponent<ui::RectTransform>();
        s.fillRect->SetStretch();
        fill->AddComponent<ui::Image>();
        // The maximum is set before the value, which runs from 0 to 10: widget 43 gives 10, a full
        // bar.
        s.SetMaxValue(10.0f);
        s.SetValue(static_cast<float>(i % 11));
        break;
      }
    }
  }
}

// The scene and canvas are built once, outside the timed loop, and nothing changes the widgets
// between passes.
void UiLayoutAndDrawList(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::RegisterCoreTypes();
  engine::RegisterUiTypes();
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  e.RegisterScene("B", [&](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  BuildCanvas(static_cast<int>(state.range(0)));
  auto& uiSystem = e.GetSystem<engine::UiSystem>();
  size_t items = 0;
  for (auto _ : state) {
    const engine::UiDrawList& list = uiSystem.BuildDrawList(1920, 1080);
    items = list.ItemCount();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
  // Counts widgets, not draw items, so the rate is per widget however many items each one yields.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UiLayoutAndDrawList)->Arg(200);

// The pointer pass that runs every frame: layout for hit-testing, the raycast, the tints.
void UiPointerPass(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::RegisterCoreTypes();
  engine::RegisterUiTypes();
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  e.RegisterScene("B", [&](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  BuildCanvas(static_cast<int>(state.range(0)));
  auto& uiSystem = e.GetSystem<engine::UiSystem>();
  // Queued before BeginFrame, which starts the input frame; no later input is queued, so the
  // passes all run with an unmoved pointer.
  engine::Input::QueuePointerPosition({700, 500});
  engine::Input::BeginFrame();
  for (auto _ : state) uiSystem.PreUpdate();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UiPointerPass)->Arg(200);

}  // namespace
