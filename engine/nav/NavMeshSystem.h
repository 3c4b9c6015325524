// NavMeshSystem: bakes the navigation mesh from the NavMeshSources when a scene loads (or on
// demand) and moves the NavMeshAgents with a Detour crowd each frame after the timed sequences.
// A scene without sources has no mesh; its agents stay where they are.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/System.h"
#include "engine/nav/NavMeshBaker.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class NavMeshAgent;
class NavMeshSource;

class NavMeshSystem final : public System {
 public:
  NavMeshSystem();
  ~NavMeshSystem() override;

  int order() const override { return 100; }
  void OnSceneLoaded(Scene& scene) override;
  void LateUpdate() override;

  // Agent size and voxel size used by the next bake.
  NavMeshBakeSettings settings;

  // Bakes from the enabled sources now and places every agent again; false when no mesh came out.
  bool Rebake();
  bool hasMesh() const;
  int triangleCount() const { return triangleCount_; }

  // The nearest mesh point within `maxDistance` (horizontally and vertically) of `point`.
  [[nodiscard]] bool SamplePosition(const Vector3& point, float maxDistance, Vector3& hit) const;
  // The corner points of the shortest path between two points (both snapped to the mesh).
  [[nodiscard]] bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;

  // One crowd step of `dt` seconds without the rest of the frame (benchmarks, tools).
  void Step(float dt);

  void Register(NavMeshSource& source);
  void Unregister(NavMeshSource& source);
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);

  // Called by NavMeshAgent.
  bool WarpAgent(NavMeshAgent& agent, const Vector3& position);

 private:
  struct Detour;

  void PlaceAgent(NavMeshAgent& agent);
  void RemoveFromCrowd(NavMeshAgent& agent);
  void PrepareAgent(NavMeshAgent& agent);
  void FinishAgent(NavMeshAgent& agent, float dt);
  float PathLengthLeft(int crowdIndex) const;
  void WarnNoMeshOnce();

  std::unique_ptr<Detour> detour_;
  std::vector<NavMeshSource*> sources_;  // in enable order
  std::vector<NavMeshAgent*> agents_;    // in enable order
  std::string sceneName_;
  int triangleCount_ = 0;
  double lastBakeMs_ = 0.0;
  bool warnedNoMesh_ = false;
};

}  // namespace engine
