// Benchmarks of the engine core: a frame of many objects and many waiting sequences.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/CoreTypes.h"

#include <benchmark/benchmark.h>

namespace {

// Update does nothing, so the measured time is the engine's own cost per object rather than game
// work.
struct Empty : engine::Behaviour {
  void Update() override {}
};

struct Waiter : engine::Behaviour {
  // Never finishes: each resume loops straight to another wait, so the number of pending sequences
  // stays constant through the timed frames.
  engine::Sequence Wait() {
    for (;;) co_await engine::NextFrame{};
  }
};

void FrameOfObjects(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  e.RegisterScene("B", [&](engine::Scene&) {
    for (int i = 0; i < state.range(0); ++i) engine::GameObject::Create("O")->AddComponent<Empty>();
  });
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  // One frame runs untimed, so work done only on the first frame stays out of the result.
  e.Frame();
  for (auto _ : state) e.Frame();
  // Counts objects, not frames: 500 iterations with 1000 objects report 500000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOfObjects)->Arg(1000);

void ResumeSequences(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  e.RegisterScene("B", [](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  auto& w = engine::GameObject::Create("W")->AddComponent<Waiter>();
  // All sequences start on one component, so the argument scales the sequences while the object
  // count stays fixed.
  for (int i = 0; i < state.range(0); ++i) w.StartSequence(w.Wait());
  for (auto _ : state) e.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ResumeSequences)->Arg(10000);

}  // namespace
