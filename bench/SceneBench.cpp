// Benchmarks of the scene loader: a generated 1,000-object scene, written out object by object
// or as prefab instances, parsed, built in two passes and brought live; and chains of nested
// objects, whose time per object should not grow with the depth.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeBuilder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::Json;

// A desk: a body with a renderer and nine planks below it, each with a renderer; ten objects.
Json DeskObject(int index) {
  Json desk = {
      {"name", "Desk (" + std::to_string(index) + ")"},
      {"transform", {{"position", {index % 10 * 1.5, 0, index / 10 * 1.2}}, {"rotation", {0, 90, 0}}}},
      {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"color", "#8B5A2B"}, {"isStatic", true}}})}};
  Json parts = Json::array();
  for (int p = 0; p < 9; ++p)
    parts.push_back({{"name", "Plank " + std::to_string(p)},
                     {"transform", {{"position", {0, 0.1 * p, 0}}, {"scale", {0.9, 0.05, 0.6}}}},
                     {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"color", {0.5, 0.4, 0.3, 1}}}})}});
  desk["children"] = parts;
  return desk;
}

std::string PlainScene() {
  Json objects = Json::array();
  for (int i = 0; i < 100; ++i) objects.push_back(DeskObject(i));
  return Json{{"objects", objects}}.dump();
}

std::string PrefabScene() {
  Json objects = Json::array();
  for (int i = 0; i < 100; ++i)
    objects.push_back({{"prefab", "BenchDesk"},
                       {"name", "Desk (" + std::to_string(i) + ")"},
                       {"transform", {{"position", {i % 10 * 1.5, 0, i / 10 * 1.2}}}},
                       {"overrides", {{"Plank 3:MeshRenderer.color", "#FF0000"}}}});
  return Json{{"objects", objects}}.dump();
}

// Ten chains of `depth` nested objects, each with a field to set.
std::string DeepScene(int depth) {
  Json objects = Json::array();
  for (int c = 0; c < 10; ++c) {
    Json node = {{"name", "Leaf"}};
    for (int d = 1; d < depth; ++d)
      node = {{"name", "Level " + std::to_string(d)},
              {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}}})},
              {"children", Json::array({node})}};
    objects.push_back(node);
  }
  return Json{{"objects", objects}}.dump();
}

void LoadScene(benchmark::State& state, const std::string& text) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::RegisterEngineTypes();
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "cribsheet_scene_bench";
  fs::create_directories(root / "prefabs");
  std::ofstream(root / "prefabs" / "BenchDesk.json") << DeskObject(0).dump();
  engine::SceneLoader::SetAssetsRoot(root.string());

  engine::Engine e;
  e.SetSceneSource([&](const std::string& name, engine::Scene& into) {
    return engine::SceneLoader::LoadSceneText(text, name + ".json", into);
  });
  size_t objects = 0;
  for (auto _ : state) {
    // Each load also destroys the previous copy, as a scene change would.
    if (!e.LoadSceneNow("Bench")) {
      state.SkipWithError(e.lastLoadError().c_str());
      break;
    }
    objects = e.objectCount();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects));
  engine::SceneLoader::SetAssetsRoot("");
  fs::remove_all(root);
}

void LoadPlainScene(benchmark::State& state) { LoadScene(state, PlainScene()); }
BENCHMARK(LoadPlainScene)->Unit(benchmark::kMillisecond);

void LoadPrefabScene(benchmark::State& state) { LoadScene(state, PrefabScene()); }
BENCHMARK(LoadPrefabScene)->Unit(benchmark::kMillisecond);

// Up to SceneLoader::kMaxDepth: items per second should stay about the same across the depths.
void LoadDeepScene(benchmark::State& state) { LoadScene(state, DeepScene(static_cast<int>(state.range(0)))); }
BENCHMARK(LoadDeepScene)->Arg(10)->Arg(50)->Arg(engine::SceneLoader::kMaxDepth)->Unit(benchmark::kMicrosecond);

}  // namespace
