// Benchmarks of the renderer on a real window: a frame of a furnished classroom (about 150
// mesh renderers, lights, an interface) beside an empty frame (clear, copy and swap) on a
// window of the same size, so the cost of the scene stands apart from the cost of presenting.
// The shipped first classroom (Level_1) and the hall of the last exam (Level_4, about 50 pupils)
// are measured the same way, from the player's seat in free look. Each reports the CPU time of a
// frame over all threads (cpuAllThreads_ms) and on the main thread alone (cpuMainThread_ms): on
// software GL the difference is the rasteriser's threads, shading the frame's pixels.
// Set CRIBSHEET_BENCH_SCREENSHOT to a PNG path to keep a picture of the room (the shipped rooms'
// pictures go beside it with "_level1" and "_hall" before the extension).
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ClassroomTextures.h"
#include "game/GameTypes.h"
#include "game/PlayerMode.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

GameObject* Make(const char* name, Vector3 position, Vector3 euler = {}) {
  GameObject* o = GameObject::Create(name);
  o->transform().localPosition = position;
  o->transform().SetLocalEulerAngles(euler);
  return o;
}

engine::MeshRenderer& Mesh(const char* name, const char* mesh, Vector3 position, Vector3 scale, Color color,
                           const char* texture = "", bool isStatic = true, Vector3 euler = {}) {
  auto& r = Make(name, position, euler)->AddComponent<engine::MeshRenderer>();
  r.mesh = mesh;
  r.transform().localScale = scale;
  r.color = color;
  r.texture = texture;
  r.isStatic = isStatic;
  return r;
}

void Label(engine::Transform& canvas, const char* text, engine::Vector2 topLeft, float fontSize) {
  GameObject* o = GameObject::Create("Label", &canvas);
  auto& rt = o->AddComponent<engine::ui::RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 1.0f};
  rt.sizeDelta = {700, 90};
  rt.anchoredPosition = {topLeft.x, -topLeft.y};
  auto& t = o->AddComponent<engine::ui::Text>();
  t.SetText(text);
  t.SetFontSize(fontSize);
}

// A 10 x 12 m room: walls, floor, ceiling, board, windows, door, six lamps, 30 desks with
// chairs and papers, a teacher, and the exam's heads-up labels.
void Classroom() {
  const Color white{1, 1, 1, 1}, wood{0.75f, 0.55f, 0.35f, 1};
  Mesh("Floor", "Plane", {0, 0, 0}, {10, 1, 12}, white, "floor_tiles").textureScale = {10, 12};
  Mesh("Ceiling", "Plane", {0, 3.2f, 0}, {10, 1, 12}, {0.95f, 0.95f, 0.95f, 1}, "wall", true, {180, 0, 0});
  Mesh("Wall Front", "Box", {0, 1.6f, 6}, {10, 3.2f, 0.1f}, white, "wall").textureScale = {4, 1};
  Mesh("Wall Back", "Box", {0, 1.6f, -6}, {10, 3.2f, 0.1f}, white, "wall").textureScale = {4, 1};
  Mesh("Wall Left", "Box", {-5, 1.6f, 0}, {0.1f, 3.2f, 12}, white, "wall").textureScale = {5, 1};
  Mesh("Wall Right", "Box", {5, 1.6f, 0}, {0.1f, 3.2f, 12}, white, "wall").textureScale = {5, 1};
  Mesh("Board", "Box", {0, 1.7f, 5.9f}, {4, 1.3f, 0.04f}, white, "chalkboard");
  Mesh("Board Frame", "Box", {0, 1.7f, 5.93f}, {4.2f, 1.5f, 0.04f}, wood, "wood");
  Mesh("Teacher Desk", "Box", {0, 0.45f, 4.6f}, {1.8f, 0.9f, 0.8f}, wood, "wood");
  Mesh("Door", "Box", {4.93f, 1.05f, 4}, {0.05f, 2.1f, 1}, wood, "wood");
  for (int i = 0; i < 4; ++i) {
    auto& w = Mesh("Window", "Quad", {-4.94f, 1.8f, -4.5f + 3.0f * static_cast<float>(i)}, {2, 1.4f, 1}, white, "window", true,
                   {0, 90, 0});
    w.emissive = {0.25f, 0.28f, 0.3f, 1};
  }
  for (int i = 0; i < 6; ++i) {
    Vector3 p{-2.5f + 5.0f * static_cast<float>(i % 2), 3.1f, -3.5f + 3.5f * static_cast<float>(i / 2)};
    Mesh("Lamp", "Box", p, {1.2f, 0.06f, 0.3f}, white, "", true).emissive = {0.9f, 0.9f, 0.85f, 1};
    auto& l = Make("Lamp Light", p - Vector3(0, 0.2f, 0))->AddComponent<engine::Light>();
    l.type = "Point";
    l.range = 6;
    l.intensity = 0.7f;
    l.color = {1, 0.96f, 0.9f, 1};
  }
  auto& sun = Make("Sun", {}, {40, 70, 0})->AddComponent<engine::Light>();
  sun.type = "Directional";
  sun.intensity = 0.5f;
  for (int i = 0; i < 30; ++i) {
    float x = -3.5f + 1.4f * static_cast<float>(i % 6), z = -4.0f + 1.5f * static_cast<float>(i / 6);
    Mesh("Desk Top", "Box", {x, 0.74f, z}, {1.1f, 0.04f, 0.6f}, wood, "wood");
    Mesh("Desk Frame", "Box", {x, 0.37f, z}, {1.0f, 0.7f, 0.5f}, {0.5f, 0.52f, 0.55f, 1}, "metal");
    Mesh("Chair Seat", "Box", {x, 0.45f, z - 0.55f}, {0.45f, 0.05f, 0.45f}, {0.25f, 0.35f, 0.55f, 1}, "fabric");
    Mesh("Chair Back", "Box", {x, 0.75f, z - 0.78f}, {0.45f, 0.5f, 0.04f}, {0.25f, 0.35f, 0.55f, 1}, "fabric");
    if (i % 2 == 0) Mesh("Paper", "Plane", {x + 0.15f, 0.765f, z}, {0.21f, 1, 0.297f}, white, "lined_paper", true, {0, 8, 0});
  }
  Mesh("Teacher", "Capsule", {1.5f, 0.85f, 3.5f}, {1, 1.7f, 1}, {0.3f, 0.3f, 0.35f, 1}, "fabric", false);
  Mesh("Teacher Head", "Sphere", {1.5f, 1.8f, 3.5f}, {0.25f, 0.28f, 0.25f}, {0.9f, 0.75f, 0.65f, 1}, "", false);

  // The player sits at a back desk and looks at the board.
  GameObject* cam = Make("Main Camera", {-0.7f, 1.25f, -4.6f});
  cam->tag = "MainCamera";
  cam->transform().localRotation = engine::math::LookRotation(Vector3(0, 1.3f, 5.9f) - cam->transform().localPosition);
  auto& camera = cam->AddComponent<engine::Camera>();
  camera.fieldOfView = 50;
  camera.backgroundColor = {0.6f, 0.7f, 0.8f, 1};

  GameObject* hud = GameObject::Create("HUD");
  hud->AddComponent<engine::ui::Canvas>();
  GameObject* panel = GameObject::Create("Panel", &hud->transform());
  auto& prt = panel->AddComponent<engine::ui::RectTransform>();
  prt.anchorMin = prt.anchorMax = prt.pivot = {0.0f, 1.0f};
  prt.sizeDelta = {560, 200};
  prt.anchoredPosition = {20, -20};
  auto& img = panel->AddComponent<engine::ui::Image>();
  img.sprite = "rounded";
  img.SetColor({0, 0, 0, 0.45f});
  Label(hud->transform(), "已回答：3/10", {40, 40}, 48);
  Label(hud->transform(), "错误：1/5", {40, 100}, 48);
  Label(hud->transform(), "剩余时间 14:32", {40, 160}, 40);
}

// The engine and a visible 1280 x 720 window without vsync, with the scene built.
struct Rig {
  engine::Engine engine;
  engine::Platform* platform = nullptr;  // the engine's
  bool ok = false;
  std::string error;

  explicit Rig(bool furnished) {
    // The board, the windows and the papers wear the game's looks.
    game::RegisterClassroomTextures();
    if (!Open()) return;
    engine.RegisterScene("Bench", [furnished](engine::Scene&) {
      if (furnished) Classroom();
    });
    ok = engine.LoadSceneNow("Bench").ok();
    // Warm-up: batches built, textures uploaded, texts rasterised.
    engine.RunFrames(3);
  }
  // A shipped scene of assets/scenes, played past its opening into free look.
  explicit Rig(const char* scene) {
    game::RegisterGameTypes();
    if (!Open()) return;
    engine::SceneLoader::Install(engine);
    ok = engine.LoadSceneNow(scene).ok();
    if (!ok) {
      error = engine.lastLoadError();
      return;
    }
    // The day's card fades and the view glides to the sheet; the right button then lifts the head.
    engine.RunFrames(240);
    engine::Input::QueueMouseButton(1, true);
    engine.Frame();
    engine::Input::QueueMouseButton(1, false);
    engine.RunFrames(60);
  }
  bool Open() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::RegisterEngineTypes();
    engine::RenderSettings::Reset();
    engine.SetFixedStep(1.0 / 60.0);
    std::unique_ptr<engine::Platform> sdl = engine::CreateSdlPlatform();
    engine::PlatformOptions options;
    options.vsync = false;
    engine::Status started = sdl->Init(options);
    if (!started) {
      error = started.error();
      return false;
    }
    platform = sdl.get();
    engine.SetPlatform(std::move(sdl));
    return true;
  }
};

// CPU time in seconds of the whole process (the software rasteriser's threads included), or
// of the calling thread alone (the game and the GL calls, without the rasteriser's threads).
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Both clocks, read together at the start of the timed frames.
struct CpuClocks {
  double process = CpuSeconds(RUSAGE_SELF);
  double thread = CpuSeconds(RUSAGE_THREAD);
};

void Report(benchmark::State& state, Rig& rig, const CpuClocks& start) {
  const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // Milliseconds of CPU per frame over all threads: steadier than the wall clock on a busy
  // machine. The main thread's share apart: what is left is the GL driver's own threads.
  state.counters["cpuAllThreads_ms"] = 1000.0 * (CpuSeconds(RUSAGE_SELF) - start.process) / frames;
  state.counters["cpuMainThread_ms"] = 1000.0 * (CpuSeconds(RUSAGE_THREAD) - start.thread) / frames;
  const engine::RenderStats& s = rig.engine.FindSystem<engine::Renderer>()->stats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["renderers"] = static_cast<double>(rig.engine.GetSystem<engine::RenderWorld>().renderers().size());
}

void EmptyFrame(benchmark::State& state) {
  Rig rig(false);
  if (!rig.ok) {
    state.SkipWithError(("no window: " + rig.error).c_str());
    return;
  }
  const CpuClocks cpu;
  for (auto _ : state) rig.engine.Frame();
  Report(state, rig, cpu);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void ClassroomFrame(benchmark::State& state) {
  Rig rig(true);
  if (!rig.ok) {
    state.SkipWithError(("no window: " + rig.error).c_str());
    return;
  }
  if (const char* shot = std::getenv("CRIBSHEET_BENCH_SCREENSHOT")) {
    if (engine::Status saved = rig.platform->SaveScreenshot(shot); !saved) engine::Log::Error("{}", saved.error());
  }
  const CpuClocks cpu;
  for (auto _ : state) rig.engine.Frame();
  Report(state, rig, cpu);
}
BENCHMARK(ClassroomFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A shipped exam from the player's seat in free look; `tag` goes before the screenshot's extension.
void ShippedFrame(benchmark::State& state, const char* scene, const char* tag) {
  Rig rig(scene);
  if (!rig.ok) {
    state.SkipWithError(("no " + std::string(scene) + ": " + rig.error).c_str());
    return;
  }
  if (const char* shot = std::getenv("CRIBSHEET_BENCH_SCREENSHOT")) {
    std::string path = shot;
    const size_t dot = path.rfind('.');
    path.insert(dot == std::string::npos ? path.size() : dot, tag);
    if (engine::Status saved = rig.platform->SaveScreenshot(path); !saved) engine::Log::Error("{}", saved.error());
  }
  const CpuClocks cpu;
  for (auto _ : state) {
    // A lost exam hides the teacher; the room is measured with the exam going on.
    game::PlayerMode::isGameOver = false;
    rig.engine.Frame();
  }
  Report(state, rig, cpu);
}

// The first exam's classroom.
void Level1Frame(benchmark::State& state) { ShippedFrame(state, "Level_1", "_level1"); }
BENCHMARK(Level1Frame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The hall of the last exam, the largest room.
void HallFrame(benchmark::State& state) { ShippedFrame(state, "Level_4", "_hall"); }
BENCHMARK(HallFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
