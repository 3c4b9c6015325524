// RenderWorld: static batching by material, the choice of lights, the effect settings and
// the handling of bad names, on small scenes built in code.
#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>

using engine::Color;
using engine::GameObject;
using engine::Light;
using engine::MeshRenderer;
using engine::Vector3;
using engine::Volume;

namespace {

// The base constructor runs first, registering the render types and resetting the settings, and
// googletest makes a new fixture object for each test. The texture table is static and outlives
// that object, so the look registered here is taken out again in the destructor.
class RenderWorldTest : public rendertest::RenderTest {
 protected:
  // The board wears a look of the test's own, as a game registers its looks beside the engine's.
  RenderWorldTest() {
    // Refilling at the current size keeps the image dimensions, which Generate insists on. The
    // name has to be in the table before a plan is built, or the board's texture would be reported
    // as unknown and replaced by the fallback.
    engine::ProceduralTextures::Register("test_board", [](engine::RgbaImage& img) { img.rgba.assign(img.rgba.size(), 90); });
  }
  ~RenderWorldTest() override { engine::ProceduralTextures::Unregister("test_board"); }

  // Building the frame is also what brings the static batches up to date, so tests call this
  // before reading world().batcher(), even where they drop the returned plan.
  engine::FramePlan Plan() {
    engine::FramePlan plan;
    world().BuildFrame(1280, 720, plan);
    return plan;
  }
  // A room: floor, 30 desks and 30 chairs (two materials), a board, and a moving teacher.
  void Classroom() {
    // Creation order matters: the batching test expects the batches in the order their materials
    // first appear here. Desks and chairs are created alternately, so merging can't depend on
    // equal materials being neighbours.
    Load([] {
      auto& floor = Renderer("Floor", "Plane", {0, 0, 0}, true);
      floor.texture = "floor_tiles";
      floor.transform().localScale = {10, 1, 10};
      for (int i = 0; i < 30; ++i) {
        // Six columns and five rows: i % 6 gives x from -2.5 to 2.5, and the integer division i /
        // 6 gives z from 0 to 4. The last desk, i = 29, stands at x = 2.5, z = 4.
        float x = static_cast<float>(i % 6) - 2.5f, z = static_cast<float>(i / 6);
        Renderer("Desk", "Box", {x, 0.7f, z}, true, Color{0.6f, 0.4f, 0.2f, 1}).texture = "wood";
        Renderer("Chair", "Box", {x, 0.45f, z - 0.5f}, true, Color{0.3f, 0.3f, 0.35f, 1});
      }
      Renderer("Board", "Box", {0, 1.5f, 6}, true).texture = "test_board";
      Renderer("Teacher", "Capsule", {0, 0.9f, 5}, false);
    });
  }
};

TEST_F(RenderWorldTest, StaticRenderersMergeIntoOneBatchPerMaterial) {
  Classroom();
  engine::FramePlan plan = Plan();
  const auto& batches = world().batcher().batches();
  // This must stop the test on a mismatch, because the loop below runs over the batches and
  // indexes a table of four rows.
  ASSERT_EQ(batches.size(), 4u);  // floor, desks, chairs, board
  struct Expect {
    const char* texture;
    int count;
  };
  const Expect expected[] = {{"floor_tiles", 1}, {"wood", 30}, {"", 30}, {"test_board", 1}};
  const size_t boxVerts = engine::BuiltinMeshes::Get(engine::MeshKind::Box).vertices.size();
  for (size_t i = 0; i < batches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batches[i].material.texture, expected[i].texture);
    EXPECT_EQ(batches[i].rendererCount, expected[i].count);
    // Desks and chairs are unscaled unit boxes, whose faces are not cut further, so a batch is
    // their vertices laid end to end: 30 x 24 = 720.
    if (expected[i].count == 30) {
      EXPECT_EQ(batches[i].mesh.vertices.size(), 30 * boxVerts);
    }
  }
  // The moving teacher is drawn on its own.
  ASSERT_EQ(plan.dynamics.size(), 1u);
  EXPECT_EQ(plan.dynamics[0].renderer->gameObject().name, "Teacher");
  EXPECT_EQ(plan.dynamics[0].mesh, engine::MeshKind::Capsule);
}

TEST_F(RenderWorldTest, BatchesAreInWorldSpaceWithTheTextureScaleApplied) {
  MeshRenderer* floor = nullptr;
  Load([&] {
    floor = &Renderer("Floor", "Plane", {1, 2, 3}, true);
    // Position, non-uniform scale and rotation are all set, so the test notices if one is dropped
    // or applied in the wrong order. The normals must still come out as unit vectors pointing up.
    floor->transform().localScale = {4, 1, 6};
    floor->transform().SetLocalEulerAngles({0, 90, 0});
    floor->textureScale = {4, 6};
  });
  Plan();
  const auto& mesh = world().batcher().batches().at(0).mesh;
  ASSERT_FALSE(mesh.vertices.empty());
  Vector3 lo(1e9f), hi(-1e9f);
  for (const auto& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal - Vector3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_GE(v.uv.x, -1e-5f);
    // The plane's own texture coordinates run from 0 to 1 and are multiplied by textureScale in
    // the baked vertices, giving 0 to 4 for u and 0 to 6 for v.
    EXPECT_LE(v.uv.x, 4.0f + 1e-5f);
    EXPECT_GE(v.uv.y, -1e-5f);
    EXPECT_LE(v.uv.y, 6.0f + 1e-5f);
  }
  // Turned a quarter about y, the 4 x 6 plane spans 6 along x and 4 along z, at height 2.
  EXPECT_NEAR(glm::length(lo - Vector3(-2, 2, 1)), 0.0f, 1e-5f);
  // The scaled half extents 2 and 3 change places with the turn, so around the centre (1, 2, 3) x
  // runs from 1 - 3 = -2 to 1 + 3 = 4, and z from 3 - 2 = 1 to 3 + 2 = 5.
  EXPECT_NEAR(glm::length(hi - Vector3(4, 2, 5)), 0.0f, 1e-5f);
}

TEST_F(RenderWorldTest, LargeFacesAreCutIntoMetreCellsThatCoverThemExactly) {
  Load([&] {
    Renderer("Floor", "Plane", {0, 0, 0}, true).transform().localScale = {10, 1, 12};
    // A wall whose thin faces are 12 m long and 10 cm wide.
    Renderer("Wall", "Box", {0, 1.6f, 6}, true, Color{0.9f, 0.9f, 0.9f, 1}).transform().localScale = {12, 3.2f, 0.1f};
  });
  Plan();
  const auto& batches = world().batcher().batches();
  ASSERT_EQ(batches.size(), 2u);
  struct Expect {
    size_t triangles;
    float area;
  };
  // Floor: 10 x 12 cells of 1 m. Wall: faces 12 x 3.2 (12 x 4 cells), 12 x 0.1 (12 x 1),
  // 3.2 x 0.1 (4 x 1), two of each.
  const Expect expected[] = {{2 * 10 * 12, 120.0f}, {2 * 2 * (12 * 4 + 12 + 4), 2 * (12 * 3.2f + 12 * 0.1f + 3.2f * 0.1f)}};
  // The cell count along an edge rounds up, so 3.2 m takes 4 cells. That makes 2 x 10 x 12 = 240
  // triangles for the floor and 2 x 2 x (48 + 12 + 4) = 256 for the wall, with areas 120 and
  // 79.84.
  for (size_t b = 0; b < batches.size(); ++b) {
    SCOPED_TRACE(b);
    const auto& m = batches[b].mesh;
    EXPECT_EQ(m.indices.size() / 3, expected[b].triangles);
    float area = 0.0f;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const auto &a = m.vertices[m.indices[i]], &v1 = m.vertices[m.indices[i + 1]], &v2 = m.vertices[m.indices[i + 2]];
      Vector3 face = glm::cross(v1.position - a.position, v2.position - a.position);
      // Half the length of the cross product is the triangle's area. Comparing the sum with the
      // area of the uncut faces shows up a missing or doubled cell even when the triangle count is
      // right.
      area += 0.5f * glm::length(face);
      EXPECT_GT(glm::dot(face, a.normal), 0.0f) << "a cut triangle winds the wrong way";
      // The longest distance inside a square cell is its diagonal, so the limit is the maximum
      // edge times the square root of 2, rounded up slightly to leave room for float error.
      for (const auto* p : {&a, &v1, &v2})
        for (const auto* q : {&a, &v1, &v2})
          EXPECT_LE(glm::length(p->position - q->position), engine::StaticBatcher::kMaxEdge * 1.4143f);
    }
    EXPECT_NEAR(area, expected[b].area, 1e-2f);
  }
}

TEST_F(RenderWorldTest, BatchesRebuildOnlyWhenAStaticRendererChanges) {
  Classroom();
  Plan();
  uint64_t v = world().batcher().version();
  Plan();
  EXPECT_EQ(world().batcher().version(), v) << "an unchanged frame must reuse the batches";

  GameObject* teacher = GameObject::Find("Teacher");
  // The teacher is not static, so its position is not baked into a batch and moving it must leave
  // the version alone.
  teacher->transform().localPosition.x += 1;  // dynamic: no rebuild
  Plan();
  EXPECT_EQ(world().batcher().version(), v);

  struct Change {
    const char* what;
    std::function<void()> apply;
    size_t batchesAfter;
  };
  GameObject* board = GameObject::Find("Board");
  // The rows build on each other and can't be reordered freely: the board comes back only because
  // the row before deactivated it. It is the sole user of its material, so removing it drops the
  // count from 4 to 3, while a new colour just swaps one batch for another.
  const Change changes[] = {
      {"a static object moves", [&] { board->transform().localPosition.y += 0.1f; }, 4},
      {"a static renderer takes a new colour",
       [&] {
         board->GetComponent<MeshRenderer>()->color = {1, 0, 0, 1};
       },
       4},
      {"a static object is deactivated", [&] { board->SetActive(false); }, 3},
      {"it comes back", [&] { board->SetActive(true); }, 4},
      {"a renderer stops being static", [&] { board->GetComponent<MeshRenderer>()->isStatic = false; }, 3},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    Plan();
    EXPECT_GT(world().batcher().version(), v);
    // Taking the new version each time makes every row prove its own rebuild instead of passing on
    // an earlier one.
    v = world().batcher().version();
    EXPECT_EQ(world().batcher().batches().size(), c.batchesAfter);
  }
}

TEST_F(RenderWorldTest, AMirroredRendererKeepsItsTrianglesFacingOut) {
  MeshRenderer* box = nullptr;
  Load([&] {
    box = &Renderer("Mirror", "Box", {0, 0, 0}, true);
    // A negative scale on one axis reverses the winding of every triangle, so the batcher has to
    // swap it back when it bakes the vertices, or the renderer would cull the outer faces.
    box->transform().localScale = {-1, 1, 1};
  });
  engine::FramePlan plan = Plan();
  const auto& m = world().batcher().batches().at(0).mesh;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::dot(face, a.normal), 0.0f) << "triangle " << i / 3;
    // The sum of the corners is three times the triangle's centre. It points outward because the
    // box sits at the origin, so this test would not hold for a box placed elsewhere.
    EXPECT_GT(glm::dot(face, (a.position + b.position + c.position)), 0.0f);
  }
  // A dynamic renderer's vertices are not baked, so the winding can't be corrected in the mesh.
  // The plan carries a flag for the draw instead.
  box->isStatic = false;
  plan = Plan();
  ASSERT_EQ(plan.dynamics.size(), 1u);
  EXPECT_TRUE(plan.dynamics[0].mirrored);
}

TEST_F(RenderWorldTest, PointLightsNearestTheViewerWinTheEightPlaces) {
  std::vector<Light*> points;
  Load([&] {
    // The lamps stand at x = 0, 3, ... 33, four more than there are places. Distance alone ranks
    // them: the eighth choice, at x = 12, is 21 m from the viewer although its range is 4.
    for (int i = 0; i < 12; ++i) {
      auto& l = Make("Lamp", {static_cast<float>(i) * 3.0f, 3, 0})->AddComponent<Light>();
      l.type = "Point";
      l.range = 4;
      l.intensity = 2;
      l.color = {1, 0.5f, 0.25f, 1};
      points.push_back(&l);
    }
    auto& sun = Make("Sun")->AddComponent<Light>();
    sun.type = "Directional";
    sun.transform().SetLocalEulerAngles({90, 0, 0});  // shining straight down
    auto& moon = Make("Moon")->AddComponent<Light>();
    moon.type = "Directional";
  });
  // Standing at the far end, the last eight lamps are nearest.
  engine::LightSet set = world().SelectLights({33, 0, 0});
  ASSERT_EQ(set.pointCount, 8);
  // The chosen lights come sorted, nearest first: x = 33 in place 0 down to x = 12 in place 7.
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(set.points[i].position.x, static_cast<float>(11 - i) * 3.0f);
  // The colour handed on is already multiplied by the intensity: 2 x (1, 0.5, 0.25) = (2, 1, 0.5).
  EXPECT_NEAR(glm::length(set.points[0].color - Vector3(2, 1, 0.5f)), 0.0f, 1e-6f);
  // One directional light: the first.
  ASSERT_TRUE(set.hasDirectional);
  // The stored direction points towards the light, the opposite of the way it shines. The moon is
  // not turned, so an upward direction also shows that the sun was chosen.
  EXPECT_NEAR(glm::length(set.directionToLight - Vector3(0, 1, 0)), 0.0f, 1e-5f);

  // Disabled lamps, lamps without range or intensity take no place.
  points[11]->SetEnabled(false);
  points[10]->range = 0;
  points[9]->intensity = 0;
  set = world().SelectLights({33, 0, 0});
  ASSERT_EQ(set.pointCount, 8);
  // With the three nearest lamps out, nine remain, enough to fill the eight places again, and the
  // first is points[8] at x = 8 x 3 = 24.
  EXPECT_FLOAT_EQ(set.points[0].position.x, 24.0f);
}

TEST_F(RenderWorldTest, EffectsTakeTheStrongestEnabledVolumeClampedToOne) {
  Volume *a = nullptr, *b = nullptr;
  Load([&] {
    a = &Make("Global Volume")->AddComponent<Volume>();
    b = &Make("Other Volume")->AddComponent<Volume>();
  });
  struct Case {
    const char* what;
    float aV, aC, bV, bC;
    bool bHasVignette;
    float vignette, chromatic;
    bool active;
  };
  // Each effect takes its maximum over the volumes separately, so one result can mix the two. The
  // faint rows show that active() applies a threshold while the intensities keep their small
  // values: a vignette of 0.0009 is reported as it is but doesn't turn the pass on, and 0.002
  // does.
  const Case cases[] = {
      {"both at zero: the pass is skipped", 0, 0, 0, 0, true, 0, 0, false},
      {"the stronger of each", 0.6f, 0.2f, 0.3f, 0.5f, true, 0.6f, 0.5f, true},
      {"a profile without a vignette", 0, 0, 0.9f, 0, false, 0, 0, false},
      {"above one is clamped", 3.0f, 0, 0, 0, true, 1.0f, 0, true},
      {"below zero and NaN are nothing", -1.0f, std::nanf(""), 0, 0, true, 0, 0, false},
      {"too faint to move a pixel: the pass is skipped", 0.0009f, 0.00004f, 0, 0, true, 0.0009f, 0.00004f, false},
      {"a faint vignette that shows", 0.002f, 0, 0, 0, true, 0.002f, 0, true},
      {"faint colour fringes that show", 0, 0.0002f, 0, 0, true, 0, 0.0002f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->vignetteIntensity = c.aV;
    a->chromaticAberrationIntensity = c.aC;
    b->vignetteIntensity = c.bV;
    b->chromaticAberrationIntensity = c.bC;
    b->hasVignette = c.bHasVignette;
    // The settings are worked out from the volumes at the time of the call, so the new values
    // count without building a frame.
    engine::PostSettings p = world().CurrentPost();
    EXPECT_FLOAT_EQ(p.vignette, c.vignette);
    EXPECT_FLOAT_EQ(p.chromaticAberration, c.chromatic);
    EXPECT_EQ(p.active(), c.active);
  }
  a->vignetteIntensity = 0.8f;
  // The last row left both of b's intensities at zero, so once a is disabled nothing remains to
  // keep the pass active, however strong a's vignette is.
  a->SetEnabled(false);
  EXPECT_FALSE(world().CurrentPost().active());
  // The console sets the intensities by name.
  engine::ValueContext ctx;
  EXPECT_TRUE(testsupport::IsOk(engine::SetField(*b, "vignetteIntensity", 0.8, ctx)));
  b->hasVignette = true;
  EXPECT_FLOAT_EQ(world().CurrentPost().vignette, 0.8f);
}

TEST_F(RenderWorldTest, BadNamesLogOnceNamingObjectAndFieldAndFallBack) {
  MeshRenderer* r = nullptr;
  Light* l = nullptr;
  Load([&] {
    GameObject* room = Make("Room");
    GameObject* desk = Make("Desk", {}, &room->transform());
    r = &desk->AddComponent<MeshRenderer>();
    // Names are matched exactly: "Cube" is accepted as another name for the box, but the trailing
    // space makes this one unknown.
    r->mesh = "Cube ";
    r->texture = "marble";
    l = &Make("Lamp")->AddComponent<Light>();
    l->type = "Spot";
  });
  // The capture starts after the scene has loaded, so it counts the warnings given while frames
  // are planned and lights selected.
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    engine::FramePlan plan = Plan();
    ASSERT_EQ(plan.dynamics.size(), 1u);
    EXPECT_EQ(plan.dynamics[0].mesh, engine::MeshKind::Box);
    EXPECT_EQ(plan.dynamics[0].material.texture, "");
    // A light of unknown type is treated as a point light and still takes a place.
    EXPECT_EQ(world().SelectLights({}).pointCount, 1);
  }
  // Three faults over three rounds give 3 warnings, not 9: each bad value is reported once and
  // then remembered.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "MeshRenderer 'Room/Desk': field mesh: unknown mesh 'Cube '"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "MeshRenderer 'Room/Desk': field texture: unknown texture 'marble'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Light 'Lamp': field type: unknown light type 'Spot'"));
  // A corrected name is taken up at once, and a new mistake is reported again.
  log.Clear();
  r->mesh = "Sphere";
  r->texture = "wood";
  EXPECT_EQ(Plan().dynamics[0].mesh, engine::MeshKind::Sphere);
  EXPECT_EQ(log.lines().size(), 0u);
  r->mesh = "Cone";
  Plan();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(RenderWorldTest, DestroyedComponentsLeaveTheWorld) {
  Classroom();
  size_t before = world().renderers().size();
  GameObject::Destroy(GameObject::Find("Board"));
  // The removal is checked after a frame has run, not straight after Destroy. The batches need the
  // Plan() below as well before they lose the board.
  engine.RunFrames(1);
  EXPECT_EQ(world().renderers().size(), before - 1);
  Plan();
  EXPECT_EQ(world().batcher().batches().size(), 3u);
}

}  // namespace
