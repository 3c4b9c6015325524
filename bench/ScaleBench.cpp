// Benchmarks of the whole frame as the scene grows: N objects (100, 1,000, 10,000), each with a
// small Update that moves it and a mesh renderer, spread at the classroom's density over a floor
// that grows with N. ScaleFrame gives each one a collider as well (half trigger boxes, half plain
// spheres, as in WorldBench's PhysicsStep); ScaleFrameNoColliders leaves them out, so the frame
// loop's own cost stands apart from the physics step's. Headless (the null platform) and, where a
// display is open (xvfb-run), on a window with the SDL backend.
#include "engine/backend/null/NullPlatform.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/EngineTypes.h"

#include "SpreadColliders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using engine::GameObject;
using engine::Vector3;

// Walks back and forth along x at its own speed, turning at the edges of the floor.
class Drifter : public engine::Behaviour {
 public:
  float speed = 1.0f;
  float limit = 1.0f;
  void Update() override {
    Vector3& p = transform().localPosition;
    p.x += speed * engine::Time::deltaTime;
    if ((p.x > limit && speed > 0.0f) || (p.x < -limit && speed < 0.0f)) speed = -speed;
  }
};

// Counts the stays it hears, so that the physics step has someone to call.
class StayCounter : public engine::Behaviour {
 public:
  int64_t stays = 0;
  void OnTriggerStay(engine::Collider&) override { ++stays; }
};

enum class Backend { Null, Sdl };

struct ScaleRig {
  engine::Engine engine;
  bool ok = false;
  std::string error;

  ScaleRig(Backend backend, int count, bool colliders) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::RegisterEngineTypes();
    engine::RenderSettings::Reset();
    engine.SetFixedStep(1.0 / 60.0);
    std::unique_ptr<engine::Platform> platform =
        backend == Backend::Null ? engine::CreateNullPlatform() : engine::CreateSdlPlatform();
    engine::PlatformOptions options;
    options.vsync = false;
    if (engine::Status started = platform->Init(options); !started) {
      error = started.error();
      return;
    }
    engine.SetPlatform(std::move(platform));
    engine.RegisterScene("Scale", [count, colliders](engine::Scene&) { Build(count, colliders); });
    if (engine::Status loaded = engine.LoadSceneNow("Scale"); !loaded) {
      error = loaded.error();
      return;
    }
    // Starts run, the first contacts enter and (on a window) the meshes are uploaded.
    engine.RunFrames(3);
    ok = true;
  }

  // 100 objects on 12 x 10, the floor growing with the count; a camera high above looks down on it.
  static void Build(int count, bool colliders) {
    engine::Random::InitState(7);
    const float grow = std::sqrt(static_cast<float>(count) / 100.0f);
    const float width = 12.0f * grow, depth = 10.0f * grow;
    for (int i = 0; i < count; ++i) {
      GameObject* o = GameObject::Create("Mover");
      o->transform().localPosition = Vector3(engine::Random::Range(-width / 2, width / 2), engine::Random::Range(0.0f, 2.0f),
                                             engine::Random::Range(-depth / 2, depth / 2));
      auto& drift = o->AddComponent<Drifter>();
      drift.speed = engine::Random::Range(-2.0f, 2.0f);
      drift.limit = width / 2;
      auto& mesh = o->AddComponent<engine::MeshRenderer>();
      mesh.mesh = i % 2 == 0 ? "Box" : "Sphere";
      mesh.color = {0.2f + 0.6f * engine::Random::Range(0.0f, 1.0f), 0.5f, 0.6f, 1.0f};
      if (!colliders) continue;
      bench::AddSpreadCollider(*o, i);
      o->AddComponent<StayCounter>();
    }
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = Vector3(0.0f, 1.2f * std::max(width, depth), -0.01f);
    cam->transform().localRotation = engine::math::LookRotation(Vector3(0.0f, -1.0f, 0.01f));
    cam->AddComponent<engine::Camera>().farClipPlane = 4.0f * std::max(width, depth);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalEulerAngles(Vector3(50.0f, 30.0f, 0.0f));
    auto& light = sun->AddComponent<engine::Light>();
    light.type = "Directional";
    light.intensity = 0.8f;
  }
};

void RunScaleFrame(benchmark::State& state, Backend backend, bool colliders) {
  const int count = static_cast<int>(state.range(0));
  ScaleRig rig(backend, count, colliders);
  if (!rig.ok) {
    state.SkipWithError(((backend == Backend::Sdl ? "no window: " : "no engine: ") + rig.error).c_str());
    return;
  }
  auto* physics = rig.engine.FindSystem<engine::PhysicsSystem>();
  const int64_t stepsBefore = physics ? physics->stepCount() : 0;
  for (auto _ : state) rig.engine.Frame();
  const double frames = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // Per object and frame: should stay about the same across N.
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (physics) {
    state.counters["steps_per_frame"] = static_cast<double>(physics->stepCount() - stepsBefore) / frames;
    state.counters["contacts"] = physics->contactCount();
  }
}

void ScaleFrame(benchmark::State& state) { RunScaleFrame(state, Backend::Null, true); }
BENCHMARK(ScaleFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void ScaleFrameNoColliders(benchmark::State& state) { RunScaleFrame(state, Backend::Null, false); }
BENCHMARK(ScaleFrameNoColliders)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// On a window: the renderer draws every moving mesh one by one, so this is the renderer's scaling
// as much as the frame loop's. Skipped where no display can be opened.
void ScaleFrameWindow(benchmark::State& state) { RunScaleFrame(state, Backend::Sdl, true); }
BENCHMARK(ScaleFrameWindow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScaleFrameWindowNoColliders(benchmark::State& state) { RunScaleFrame(state, Backend::Sdl, false); }
BENCHMARK(ScaleFrameWindowNoColliders)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
