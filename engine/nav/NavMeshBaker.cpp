// NavMeshBaker: the Recast pipeline (rasterise, filter, erode by the agent radius, regions,
// contours, polygons, detail) and the single-tile Detour mesh built from it.
#include "engine/nav/NavMeshBaker.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Turns boxes into triangles, voxelises them with Recast and packs the resulting polygons into a
// one-tile Detour mesh. Each Recast stage reads the buffers of earlier ones, so their order is
// fixed, and RecastBuffers keeps them alive until Bake returns. The finished mesh belongs to a
// NavMeshPtr, which frees it through this deleter.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

namespace {

// Recast's allocations, freed on every way out.
struct RecastBuffers {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // The rcFree functions accept null, so a bake that stops early frees just what it had allocated.
  ~RecastBuffers() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Quads of corner indices, one per face of a box.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};

void AddBox(const NavMeshBox& box, std::vector<float>& verts, std::vector<int>& tris) {
  // Indices are offset by the vertices already present: the second box starts at 8. kFaces expects
  // each bit of a corner's number to pick a side along one box axis; face {0, 2, 6, 4}, for
  // instance, has bit 0 clear throughout.
  const int base = static_cast<int>(verts.size() / 3);
  Vector3 centre(0.0f);
  for (const Vector3& c : box.corners) {
    verts.insert(verts.end(), {c.x, c.y, c.z});
    centre += c / 8.0f;
  }
  for (const auto& f : kFaces) {
    Vector3 faceCentre = (box.corners[f[0]] + box.corners[f[1]] + box.corners[f[2]] + box.corners[f[3]]) / 4.0f;
    Vector3 n = glm::cross(box.corners[f[1]] - box.corners[f[0]], box.corners[f[2]] - box.corners[f[0]]);
    // Recast reads a face as walkable from its winding; mirrored transforms flip it, so wind outward here.
    bool flip = glm::dot(n, faceCentre - centre) < 0.0f;
    int q[4] = {f[0], f[1], f[2], f[3]};
    // Swapping the second and fourth corners reverses the winding and keeps the quad intact: 0, 2,
    // 6, 4 becomes 0, 4, 6, 2.
    if (flip) std::swap(q[1], q[3]);
    // Both triangles share the diagonal from q[0] to q[2], which gives 12 triangles a box.
    tris.insert(tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
  }
}

}  // namespace

Result<NavMeshBaked> NavMeshBaker::Bake(const NavMeshBakeSettings& s, const std::vector<NavMeshBox>& boxes) {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (const NavMeshBox& box : boxes) {
    size_t firstTri = tris.size() / 3;
    AddBox(box, verts, tris);
    // New triangles start as unwalkable. A box that is not walkable keeps that area but is still
    // rasterised, so it blocks the space it fills.
    areas.resize(tris.size() / 3, RC_NULL_AREA);
    if (box.walkable) {
      rcContext quiet(false);
      // Only this box's 12 triangles are passed, but with the whole vertex array, because their
      // indices count from its start. Faces steeper than the slope limit or facing down keep the
      // null area.
      rcMarkWalkableTriangles(&quiet, s.agentMaxSlope, verts.data(), static_cast<int>(verts.size() / 3),
                              tris.data() + firstTri * 3, 12, areas.data() + firstTri);
    }
  }
  // Also catches an empty box list before the bounds are taken from the first vertex.
  if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end()) return Status::Fail("no walkable face");

  rcConfig cfg{};
  cfg.cs = s.cellSize > 0.0f ? s.cellSize : 0.1f;
  cfg.ch = s.cellHeight > 0.0f ? s.cellHeight : 1.0f / 32.0f;
  rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
  // Floors at multiples of the cell height land exactly on a voxel top.
  cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - cfg.ch;
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Very large floors get coarser cells rather than gigabytes of voxels.
  const double maxCells = 4.0e6;
  if (static_cast<double>(cfg.width) * cfg.height > maxCells) {
    // Cell count falls with the square of the cell size, hence the root. A 4000 by 4000 grid is
    // four times the limit, so cells of 0.1 become 0.202 and the grid about 1980 by 1980; the
    // extra 1% absorbs rounding.
    cfg.cs *= static_cast<float>(std::sqrt(static_cast<double>(cfg.width) * cfg.height / maxCells)) * 1.01f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  }
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height rounds up and climb rounds down, so voxels never promise more room or reach than the
  // agent has. At 1/32 a height of 1.8 is 57.6 cells and becomes 58, while a climb of 0.4 is 12.8
  // and becomes 12. Recast needs a height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch)));
  // The small subtraction keeps float noise from adding a cell: 3.00001 stays 3 instead of
  // becoming 4.
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f)));
  // Recast measures this in cells, so 12 world units are 48 cells at a size of 0.25.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Counted in cells: at a size of 0.1, an isolated region under 64 cells, or 0.64 square units,
  // is discarded.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is the most vertices a Detour polygon can hold.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  rcContext ctx(false);
  RecastBuffers b;
  auto fail = [](const char* stage) { return Status::Fail(std::string("recast failed at ") + stage); };
  b.solid = rcAllocHeightfield();
  // The buffer is stored in `b` before it is filled, so a failed stage still releases it.
  if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("the heightfield");
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                            static_cast<int>(tris.size() / 3), *b.solid, cfg.walkableClimb))
    return fail("rasterising");
  // Runs before the ledge filter, which would otherwise have its results overridden by this step.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);

  b.chf = rcAllocCompactHeightfield();
  if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf))
    return fail("the compact heightfield");
  // Pulls the walkable area back from walls and edges by the agent's radius, so paths can treat
  // the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) return fail("erosion");
  // The region step grows its regions from this distance field, so it must come first. The border
  // of 0 passed there suits a mesh of one tile.
  if (!rcBuildDistanceField(&ctx, *b.chf)) return fail("the distance field");
  if (!rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  b.cset = rcAllocContourSet();
  if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) return fail("contours");
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) return fail("polygons");
  b.dmesh = rcAllocPolyMeshDetail();
  if (!b.dmesh || !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh))
    return fail("the detail mesh");
  // Erosion and the region limits can remove everything without any stage reporting failure.
  if (b.pmesh->npolys == 0) return Status::Fail("the walkable faces are too small or too low for the agent");

  // Detour's default query filter takes polygons with any flag set.
  for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  // Recast gives a flat face the top of the voxel above it; one cell down puts the mesh back on
  // the face (exactly, for faces on the voxel grid).
  for (int i = 0; i < b.dmesh->nverts; ++i) b.dmesh->verts[i * 3 + 1] -= cfg.ch;
  // Polygon vertices are cell offsets from bmin, so shifting the bounds moves them all, whereas
  // the detail vertices above are world positions and were moved one by one.
  b.pmesh->bmin[1] -= cfg.ch;
  b.pmesh->bmax[1] -= cfg.ch;

  dtNavMeshCreateParams params{};
  params.verts = b.pmesh->verts;
  params.vertCount = b.pmesh->nverts;
  params.polys = b.pmesh->polys;
  params.polyAreas = b.pmesh->areas;
  params.polyFlags = b.pmesh->flags;
  params.polyCount = b.pmesh->npolys;
  params.nvp = b.pmesh->nvp;
  params.detailMeshes = b.dmesh->meshes;
  params.detailVerts = b.dmesh->verts;
  params.detailVertsCount = b.dmesh->nverts;
  params.detailTris = b.dmesh->tris;
  params.detailTriCount = b.dmesh->ntris;
  // These three are in world units, so they come from the settings and not from the cell counts in
  // cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, b.pmesh->bmin);
  rcVcopy(params.bmax, b.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the Detour data");
  NavMeshPtr mesh(dtAllocNavMesh());
  // With DT_TILE_FREE_DATA a successful init hands the data to the mesh, which frees it later.
  // When allocation or init fails the data is still owned here, hence the dtFree below.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("the Detour mesh");
  }
  NavMeshBaked baked;
  baked.mesh = std::move(mesh);
  // Counts the detail triangles, which can outnumber the polygons because each polygon is split
  // for height.
  baked.triangleCount = b.dmesh->ntris;
  baked.polygonCount = b.pmesh->npolys;
  return baked;
}

}  // namespace engine
