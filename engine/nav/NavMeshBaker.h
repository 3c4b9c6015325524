// NavMeshBaker: turns walkable and obstacle boxes into a Detour navigation mesh with Recast.
// Only the nav module's sources see the Recast/Detour types; this header forward-declares them.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Status.h"

#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace engine {

// Agent size and voxel size of a bake.
struct NavMeshBakeSettings {
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.3f;
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.1f;
  // A power of two, so that floors at whole heights lie exactly on the voxel grid.
  float cellHeight = 1.0f / 32.0f;
};

struct NavMeshBox {
  Vector3 corners[8];  // index bits: 1 = +x, 2 = +y, 4 = +z (in the box's own frame)
  bool walkable = true;
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavMeshBaked {
  NavMeshPtr mesh;
  int triangleCount = 0;  // triangles of the detail mesh
  int polygonCount = 0;
};

class NavMeshBaker {
 public:
  // The mesh; fails with the reason when nothing walkable came out or a stage failed.
  static Result<NavMeshBaked> Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshBox>& boxes);
};

}  // namespace engine
