// Benchmarks of the world modules: a physics step over colliders packed into one room and over
// colliders spread at the classroom's density on a floor that grows with their count (standing
// still, still and unheard, a few walking, all walking), a navmesh bake of a classroom, and a
// crowd step with 1 and 30 walking agents.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/PhysicsSystem.h"

#include "SpreadColliders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vector3;

struct ContactCounter : engine::Behaviour {
  int64_t stays = 0;
  void OnTriggerStay(engine::Collider&) override { ++stays; }
};

// `count` colliders over a `width` x `depth` floor, 2 m high: half trigger boxes (turned about
// the vertical), half plain spheres, each (when `listening`) with a behaviour that counts its stays.
std::vector<GameObject*> ScatterColliders(int count, float width, float depth, bool listening = true) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < count; ++i) {
    GameObject* o = GameObject::Create("C");
    o->transform().localPosition = Vector3(engine::Random::Range(-width / 2, width / 2), engine::Random::Range(0.0f, 2.0f),
                                           engine::Random::Range(-depth / 2, depth / 2));
    bench::AddSpreadCollider(*o, i);
    if (listening) o->AddComponent<ContactCounter>();
    objects.push_back(o);
  }
  return objects;
}

// What moves between the steps, and who hears the calls.
struct StepCase {
  // Every `movingEvery`-th object walks along x at its own speed before each step (turning at the
  // floor's edges), so that shapes change and pairs enter and exit; the walk is timed with the
  // step. 0: nothing moves.
  int movingEvery = 0;
  // Without listeners the step still finds every contact and walks each object's components,
  // but calls no OnTriggerStay: the difference is what the calls themselves cost.
  bool listening = true;
};

// One physics step over the scattered colliders of an empty scene.
void RunPhysicsStep(benchmark::State& state, float width, float depth, StepCase how) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.RegisterScene("B", [](engine::Scene&) {});
  if (engine::Status loaded = e.LoadSceneNow("B"); !loaded) return state.SkipWithError(loaded.error().c_str());
  engine::Random::InitState(7);
  const int count = static_cast<int>(state.range(0));
  const std::vector<GameObject*> objects = ScatterColliders(count, width, depth, how.listening);
  std::vector<GameObject*> walkers;
  std::vector<float> speeds;
  for (size_t i = 0; i < objects.size(); ++i) {
    const float speed = engine::Random::Range(-2.0f, 2.0f);
    if (how.movingEvery <= 0 || i % static_cast<size_t>(how.movingEvery) != 0) continue;
    walkers.push_back(objects[i]);
    speeds.push_back(speed);
  }
  auto& physics = e.GetSystem<engine::PhysicsSystem>();
  // The first step's enters are left out: what is timed is a step of stays (and of some enters
  // and exits, moving).
  physics.FixedStep(0.02);
  for (auto _ : state) {
    for (size_t i = 0; i < walkers.size(); ++i) {
      float& x = walkers[i]->transform().localPosition.x;
      x += speeds[i] * 0.02f;
      if ((x > width / 2 && speeds[i] > 0.0f) || (x < -width / 2 && speeds[i] < 0.0f)) speeds[i] = -speeds[i];
    }
    physics.FixedStep(0.02);
  }
  state.counters["contacts"] = physics.contactCount();
  state.SetItemsProcessed(state.iterations() * count);
}

// The classroom's density at any size: 100 colliders on 12 x 10, the floor growing with the count
// (about one collider a square metre), so that the contacts grow in step with it.
void RunSpreadStep(benchmark::State& state, StepCase how) {
  const float grow = std::sqrt(static_cast<float>(state.range(0)) / 100.0f);
  RunPhysicsStep(state, 12.0f * grow, 10.0f * grow, how);
}

// The worst case: every collider packed into the one 12 x 10 room, whatever their number, so
// that the contacts grow with the square of the count.
void PhysicsStepPacked(benchmark::State& state) { RunPhysicsStep(state, 12.0f, 10.0f, {}); }
BENCHMARK(PhysicsStepPacked)->Arg(100)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Standing still.
void PhysicsStepSpread(benchmark::State& state) { RunSpreadStep(state, {}); }
BENCHMARK(PhysicsStepSpread)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with no one listening: PhysicsStepSpread less this is the cost of the stay calls.
void PhysicsStepSpreadQuiet(benchmark::State& state) { RunSpreadStep(state, {0, false}); }
BENCHMARK(PhysicsStepSpreadQuiet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One collider in a hundred walking, as people among the furniture.
void PhysicsStepSpreadFewMoving(benchmark::State& state) { RunSpreadStep(state, {100}); }
BENCHMARK(PhysicsStepSpreadFewMoving)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every collider walking.
void PhysicsStepSpreadMoving(benchmark::State& state) { RunSpreadStep(state, {1}); }
BENCHMARK(PhysicsStepSpreadMoving)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A classroom: floor 12 x 10, four walls, 6 rows of 5 desks with chairs, the teacher's desk.
void BuildClassroom() {
  auto box = [](const char* name, Vector3 centre, Vector3 size, const char* area) {
    GameObject* o = GameObject::Create(name);
    o->transform().localPosition = centre;
    o->transform().localScale = size;
    o->AddComponent<engine::NavMeshSource>().area = area;
  };
  box("Floor", {0, -0.05f, 0}, {12, 0.1f, 10}, "Walkable");
  box("WallN", {0, 1.5f, 5.1f}, {12.4f, 3, 0.2f}, "NotWalkable");
  box("WallS", {0, 1.5f, -5.1f}, {12.4f, 3, 0.2f}, "NotWalkable");
  box("WallE", {6.1f, 1.5f, 0}, {0.2f, 3, 10}, "NotWalkable");
  box("WallW", {-6.1f, 1.5f, 0}, {0.2f, 3, 10}, "NotWalkable");
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 5; ++col) {
      float x = -4.0f + static_cast<float>(col) * 2.0f, z = -3.0f + static_cast<float>(row) * 1.4f;
      box("Desk", {x, 0.375f, z}, {1.1f, 0.75f, 0.6f}, "NotWalkable");
      box("Chair", {x, 0.25f, z - 0.55f}, {0.45f, 0.5f, 0.45f}, "NotWalkable");
    }
  box("TeacherDesk", {0, 0.4f, 4.2f}, {1.8f, 0.8f, 0.8f}, "NotWalkable");
}

void NavMeshBake(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.RegisterScene("Classroom", [](engine::Scene&) { BuildClassroom(); });
  if (engine::Status loaded = e.LoadSceneNow("Classroom"); !loaded) return state.SkipWithError(loaded.error().c_str());
  auto& nav = e.GetSystem<engine::NavMeshSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(nav.Rebake());
  state.counters["triangles"] = nav.triangleCount();
}
BENCHMARK(NavMeshBake)->Unit(benchmark::kMillisecond);

// Agents walking the aisles between random points; one crowd step of 1/60 s per iteration.
void CrowdStep(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Engine e;
  e.RegisterScene("Classroom", [](engine::Scene&) { BuildClassroom(); });
  if (engine::Status loaded = e.LoadSceneNow("Classroom"); !loaded) return state.SkipWithError(loaded.error().c_str());
  engine::Random::InitState(11);
  auto randomPoint = [] { return Vector3(engine::Random::Range(-5.5f, 5.5f), 0.0f, engine::Random::Range(-4.5f, 4.5f)); };
  std::vector<engine::NavMeshAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = GameObject::Create("Walker");
    o->transform().localPosition = randomPoint();
    auto& a = o->AddComponent<engine::NavMeshAgent>();
    a.speed = 3.0f;
    a.stoppingDistance = 0.2f;
    a.SetDestination(randomPoint());
    agents.push_back(&a);
  }
  auto& nav = e.GetSystem<engine::NavMeshSystem>();
  for (auto _ : state) {
    nav.Step(1.0f / 60.0f);
    for (auto* a : agents)
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) a->SetDestination(randomPoint());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CrowdStep)->Arg(1)->Arg(30);

}  // namespace
