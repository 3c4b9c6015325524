// Benchmarks of a running exam: a headless frame of Level_1 with the teacher walking its
// patrol, the trigger volumes and the caught meter at work, and the navigation mesh bake of
// the same classroom.
#include "engine/audio/AudioSystem.h"
#include "engine/backend/null/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/PlayerMode.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An engine as the headless game runs it, with Level_1 loaded and its first second played.
struct HeadlessExam {
  engine::Engine e;
  HeadlessExam() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    game::RegisterGameTypes();
    engine::SceneLoader::Install(e);
    e.GetSystem<engine::AudioSystem>().SetBackend(std::make_unique<engine::NullAudio>());
    e.SetFixedStep(1.0 / 60.0);
    engine::Random::InitState(11);
    if (!e.LoadSceneNow("Level_1")) engine::Log::Error("bench: Level_1 did not load: {}", e.lastLoadError());
    e.RunFrames(60);
  }
  ~HeadlessExam() { engine::Log::SetMinimumLevel(engine::LogLevel::Info); }
};

void ExamFrame(benchmark::State& state) {
  HeadlessExam exam;
  for (auto _ : state) {
    // The player stays on the phone, so the meter and the facing-down timer keep working; a
    // loss would hide the teacher, so the exam is kept going.
    game::PlayerMode::isGameOver = false;
    exam.e.Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ExamFrame)->Unit(benchmark::kMicrosecond);

void LevelOneNavMeshBake(benchmark::State& state) {
  HeadlessExam exam;
  auto& nav = exam.e.GetSystem<engine::NavMeshSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(nav.Rebake());
  state.counters["triangles"] = nav.triangleCount();
}
BENCHMARK(LevelOneNavMeshBake)->Unit(benchmark::kMillisecond);

}  // namespace
