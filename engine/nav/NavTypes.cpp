// Registers the nav module's component types with the type registry, and the class-wide
// "NavMesh" values the console reads.
#include "engine/nav/NavTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

namespace {
NavMeshSystem* CurrentNav() {
  Engine* e = Engine::TryInstance();
  return e ? e->FindSystem<NavMeshSystem>() : nullptr;
}
}  // namespace

void RegisterNavTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<NavMeshSource, Behaviour>("NavMeshSource");
  registry.Register<NavMeshAgent, Behaviour>("NavMeshAgent");
  if (registry.Find("NavMesh")) return;
  // The bake settings apply from the next bake (a scene load or NavMeshSource.Rebake).
  auto settings = [] { return &Engine::Instance().GetSystem<NavMeshSystem>().settings; };
  StaticsBuilder(registry.RegisterStatics("NavMesh"))
      .StaticProperty<int>("triangleCount", [] { return CurrentNav() ? CurrentNav()->triangleCount() : 0; }, {})
      .StaticProperty<bool>("hasMesh", [] { return CurrentNav() && CurrentNav()->hasMesh(); }, {})
      .StaticProperty<float>(
          "agentRadius", [] { return CurrentNav() ? CurrentNav()->settings.agentRadius : NavMeshBakeSettings{}.agentRadius; },
          [settings](float v) { settings()->agentRadius = v; })
      .StaticProperty<float>(
          "agentHeight", [] { return CurrentNav() ? CurrentNav()->settings.agentHeight : NavMeshBakeSettings{}.agentHeight; },
          [settings](float v) { settings()->agentHeight = v; });
}

}  // namespace engine
