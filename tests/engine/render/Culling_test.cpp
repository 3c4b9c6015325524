// Culling: the boxes around what is drawn, the view volume's test, and what each camera of a
// planned frame lists (static chunks and moving renderers, nearest first, with the lamps that
// reach them), on small scenes built in code.
#include "RenderFixture.h"

#include "engine/render/Frustum.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

using engine::Bounds;
using engine::Color;
using engine::Frustum;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Vector3;

namespace {

Bounds Box(Vector3 lo, Vector3 hi) {
  Bounds b;
  b.Add(lo);
  b.Add(hi);
  return b;
}

TEST(BoundsTest, APlacedBoxHoldsEveryCornerOfTheTurnedScaledBox) {
  const Bounds unit = Box(Vector3(-0.5f), Vector3(0.5f));
  glm::mat4 world = glm::translate(glm::mat4(1.0f), Vector3(3, 1, -2));
  world = glm::rotate(world, glm::radians(30.0f), Vector3(0, 1, 0));
  world = glm::scale(world, Vector3(4, 1, 2));
  const Bounds placed = unit.Transformed(world);
  Bounds corners;
  for (int i = 0; i < 8; ++i) {
    Vector3 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    corners.Add(Vector3(world * glm::vec4(c, 1.0f)));
  }
  // Exactly the box of the corners: no larger, so nothing is kept that could be dropped.
  EXPECT_NEAR(glm::length(placed.min - corners.min), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(placed.max - corners.max), 0.0f, 1e-5f);
  EXPECT_TRUE(Bounds{}.Transformed(world).empty());
}

TEST(BoundsTest, ABallReachesABoxUpToItsRadius) {
  const Bounds b = Box(Vector3(0), Vector3(2, 1, 2));
  struct Case {
    const char* what;
    Vector3 centre;
    float radius;
    bool reaches;
  };
  const Case cases[] = {
      {"inside", {1, 0.5f, 1}, 0.1f, true},
      {"beside a face, within reach", {3, 0.5f, 1}, 1.5f, true},
      {"beside a face, short of it", {3, 0.5f, 1}, 0.9f, false},
      {"off a corner: the distance to the corner counts", {3, 2, 3}, 1.8f, true},
      {"off a corner, short of it", {3, 2, 3}, 1.7f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.ReachedBy(c.centre, c.radius), c.reaches);
  }
  EXPECT_FALSE(Bounds{}.ReachedBy({0, 0, 0}, 100.0f)) << "an empty box is reached by nothing";
}

TEST(FrustumTest, OnlyBoxesWhollyOutsideOnePlaneAreDropped) {
  // A camera at the origin looking along +z (the engine's view: z flipped into GL's -z).
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), Vector3(1, 1, -1));
  const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 50.0f);
  const Frustum f = Frustum::FromViewProjection(projection * view);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bounds box;
    bool visible;
  };
  const Case cases[] = {
      {"straight ahead", Box({-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}), true},
      {"behind", Box({-0.5f, -0.5f, -5}, {0.5f, 0.5f, -4}), false},
      {"far off to the left", Box({-20, -0.5f, 4}, {-18, 0.5f, 5}), false},
      {"across the left edge", Box({-4, -0.5f, 4}, {-3, 0.5f, 5}), true},
      {"beyond the far plane", Box({-1, -1, 60}, {1, 1, 61}), false},
      {"between the camera and the near plane only", Box({-0.05f, -0.05f, 0.05f}, {0.05f, 0.05f, 0.1f}), false},
      {"around the camera", Box({-3, -3, -3}, {3, 3, 3}), true},
      {"a floor far larger than the view, under it", Box({-500, -1.2f, -500}, {500, -1.2f, 500}), true},
      {"a wall the view runs into, wider than it", Box({-100, -100, 20}, {100, 100, 20.1f}), true},
      {"a ceiling above the view's top", Box({-100, 40, -100}, {100, 40.1f, 10}), false},
      {"a box that cannot be placed", Box({-inf, 0, 0}, {inf, 1, 1}), true},
      {"an empty box", Bounds{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.Intersects(c.box), c.visible);
  }
  // A frustum of nothing in particular (the default, or a broken matrix) keeps every box.
  EXPECT_TRUE(Frustum{}.Intersects(Box({-5, -5, -5}, {-4, -4, -4})));
  glm::mat4 broken(std::nanf(""));
  EXPECT_TRUE(Frustum::FromViewProjection(broken).Intersects(Box({-5, -5, -5}, {-4, -4, -4})));
}

class CullingTest : public rendertest::RenderTest {
 protected:
  engine::FramePlan Plan() {
    engine::FramePlan plan;
    world().BuildFrame(1280, 720, plan);
    return plan;
  }
  // The names of the renderers a pass lists, static (through the batches' chunks) and moving.
  std::set<std::string> Listed(const engine::CameraPass& pass, const engine::FramePlan& plan) {
    std::set<std::string> names;
    const auto& batches = world().batcher().batches();
    for (const engine::VisibleDraw& d : pass.statics) {
      const engine::StaticChunk& chunk = batches.at(d.batch).chunks.at(d.index);
      // Each test renderer has a material (colour) of its own: its batch names it.
      for (const MeshRenderer* r : world().renderers())
        if (r->isStatic && engine::Material::Of(*r) == batches[d.batch].material && chunk.indexCount > 0)
          names.insert(r->gameObject().name);
    }
    for (const engine::VisibleDraw& d : pass.dynamics) names.insert(plan.dynamics.at(d.index).renderer->gameObject().name);
    return names;
  }
  // A scene around a camera at (0, 1.6, 0) looking along +z, each renderer in a colour of its own.
  void Room(bool isStatic) {
    Load([isStatic] {
      GameObject* eye = Make("Main Camera", {0, 1.6f, 0});
      eye->tag = "MainCamera";
      auto& cam = eye->AddComponent<engine::Camera>();
      cam.farClipPlane = 40.0f;
      float shade = 0.0f;
      auto add = [&](const char* name, const char* mesh, Vector3 at, Vector3 scale, Vector3 euler = {}) {
        shade += 0.05f;
        auto& r = Renderer(name, mesh, at, isStatic, Color{shade, 0.5f, 0.5f, 1});
        r.transform().localScale = scale;
        r.transform().SetLocalEulerAngles(euler);
      };
      add("Ahead", "Box", {0, 1, 6}, {1, 1, 1});
      add("Behind", "Box", {0, 1, -6}, {1, 1, 1});
      add("Far Left", "Sphere", {-30, 1, 6}, {1, 1, 1});
      add("Beyond Far Plane", "Box", {0, 1, 80}, {2, 2, 2});
      add("Edge", "Cylinder", {-6, 1, 6}, {1, 2, 1});
      // The camera stands inside the room's box and above the floor, which stretches far.
      add("Room Shell", "Box", {0, 1.5f, 0}, {10, 3, 12});
      add("Floor", "Plane", {0, 0, 0}, {200, 1, 200});
      // A board on the wall in front, turned to face the camera.
      add("Board", "Quad", {0, 1.5f, 5.9f}, {4, 1.2f, 1});
      add("Ceiling Lamp Behind", "Box", {0, 3, -3}, {1.2f, 0.05f, 0.3f});
    });
  }
};

TEST_F(CullingTest, EachCameraListsWhatReachesItsViewAndDropsTheRest) {
  const std::set<std::string> seen = {"Ahead", "Edge", "Room Shell", "Floor", "Board"};
  const std::set<std::string> unseen = {"Behind", "Far Left", "Beyond Far Plane", "Ceiling Lamp Behind"};
  for (bool isStatic : {true, false}) {
    SCOPED_TRACE(isStatic ? "static renderers" : "moving renderers");
    Room(isStatic);
    engine::FramePlan plan = Plan();
    ASSERT_EQ(plan.cameras.size(), 1u);
    const engine::CameraPass& pass = plan.cameras[0];
    EXPECT_EQ(Listed(pass, plan), seen);
    EXPECT_EQ(pass.culled, static_cast<int>(unseen.size()));
    EXPECT_EQ(pass.statics.empty(), !isStatic);
    EXPECT_EQ(pass.dynamics.empty(), isStatic);

    // Without culling the camera lists everything.
    world().culling = false;
    engine::FramePlan all = Plan();
    std::set<std::string> everything = seen;
    everything.insert(unseen.begin(), unseen.end());
    EXPECT_EQ(Listed(all.cameras.at(0), all), everything);
    EXPECT_EQ(all.cameras.at(0).culled, 0);
    world().culling = true;

    // Turned round, the camera sees what was behind it and no longer what was ahead.
    GameObject::Find("Main Camera")->transform().SetLocalEulerAngles({0, 180, 0});
    engine::FramePlan turned = Plan();
    const std::set<std::string> names = Listed(turned.cameras.at(0), turned);
    EXPECT_TRUE(names.count("Behind"));
    EXPECT_TRUE(names.count("Ceiling Lamp Behind"));
    EXPECT_FALSE(names.count("Ahead"));
    EXPECT_FALSE(names.count("Board"));
    EXPECT_TRUE(names.count("Room Shell"));
    EXPECT_TRUE(names.count("Floor"));
  }
}

TEST_F(CullingTest, DrawsComeNearestFirst) {
  Load([] {
    GameObject* eye = Make("Main Camera", {0, 1, 0});
    eye->tag = "MainCamera";
    eye->AddComponent<engine::Camera>();
    // Static and moving renderers at mixed distances along the view, each in its own chunk.
    for (float z : {20.0f, 5.0f, 14.0f, 8.0f, 11.0f}) {
      Renderer("Static", "Box", {0, 1, z}, true, Color{z / 20.0f, 0, 0, 1});
      Renderer("Moving", "Box", {1, 1, z + 1.5f}, false);
    }
  });
  engine::FramePlan plan = Plan();
  const engine::CameraPass& pass = plan.cameras.at(0);
  ASSERT_EQ(pass.statics.size(), 5u);
  ASSERT_EQ(pass.dynamics.size(), 5u);
  auto nearer = [](const engine::VisibleDraw& a, const engine::VisibleDraw& b) { return a.distance < b.distance; };
  EXPECT_TRUE(std::is_sorted(pass.statics.begin(), pass.statics.end(), nearer));
  EXPECT_TRUE(std::is_sorted(pass.dynamics.begin(), pass.dynamics.end(), nearer));
  EXPECT_NEAR(pass.statics.front().distance, 5.0f, 1e-4f);
  EXPECT_NEAR(plan.dynamics.at(pass.dynamics.front().index).model[3].z, 6.5f, 1e-4f);
}

TEST_F(CullingTest, EachDrawNamesThePointLightsThatReachIt) {
  Load([] {
    GameObject* eye = Make("Main Camera", {0, 1.6f, 0});
    eye->tag = "MainCamera";
    eye->AddComponent<engine::Camera>();
    Renderer("Near Desk", "Box", {0, 0.7f, 2}, true, Color{0.6f, 0.4f, 0.2f, 1});
    Renderer("Far Desk", "Box", {0, 0.7f, 20}, true, Color{0.3f, 0.3f, 0.3f, 1});
    Renderer("Teacher", "Capsule", {2, 0.9f, 10}, false);
    // A lamp over the near desk (range 3) and one over the far desk (range 3).
    for (float z : {2.0f, 20.0f}) {
      auto& l = Make("Lamp", {0, 3, z})->AddComponent<engine::Light>();
      l.type = "Point";
      l.range = 3;
    }
  });
  engine::FramePlan plan = Plan();
  const engine::CameraPass& pass = plan.cameras.at(0);
  ASSERT_EQ(pass.lights.pointCount, 2);
  const int nearLamp = pass.lights.points[0].position.z < 10 ? 0 : 1;
  ASSERT_EQ(pass.statics.size(), 2u);
  // Nearest first: the near desk, lit by its lamp alone; the far desk by the other one.
  EXPECT_EQ(pass.statics[0].lights, 1u << nearLamp);
  EXPECT_EQ(pass.statics[1].lights, 1u << (1 - nearLamp));
  // The teacher stands between the lamps, out of reach of both.
  ASSERT_EQ(pass.dynamics.size(), 1u);
  EXPECT_EQ(pass.dynamics[0].lights, 0u);
  // Moved under the far lamp, it is lit by that one.
  GameObject::Find("Teacher")->transform().localPosition = {0, 0.9f, 19};
  plan = Plan();
  EXPECT_EQ(plan.cameras.at(0).dynamics.at(0).lights, 1u << (1 - nearLamp));
}

TEST_F(CullingTest, ChunksHoldEveryTriangleOnceWithBoxesAroundTheirOwnVertices) {
  Load([] {
    // Thirty desks over a 9 x 8 m room and a floor under all of them: one batch each.
    for (int i = 0; i < 30; ++i)
      Renderer("Desk", "Box", {static_cast<float>(i % 6) * 1.6f - 4.0f, 0.7f, static_cast<float>(i / 6) * 1.6f}, true,
               Color{0.6f, 0.4f, 0.2f, 1});
    Renderer("Floor", "Plane", {0, 0, 3}, true).transform().localScale = {9, 1, 8};
  });
  Plan();
  const auto& batches = world().batcher().batches();
  ASSERT_EQ(batches.size(), 2u);
  const engine::StaticBatch& desks = batches[0];
  EXPECT_GT(desks.chunks.size(), 1u) << "thirty desks across the room share one chunk";
  EXPECT_LT(desks.chunks.size(), 30u) << "every desk has a chunk of its own";
  EXPECT_EQ(batches[1].chunks.size(), 1u) << "a single floor is one chunk, however large";
  for (const engine::StaticBatch& b : batches) {
    uint32_t nextIndex = 0, nextVertex = 0;
    for (const engine::StaticChunk& c : b.chunks) {
      // One after the other, from the start of the mesh to its end.
      EXPECT_EQ(c.firstIndex, nextIndex);
      EXPECT_EQ(c.firstVertex, nextVertex);
      nextIndex += c.indexCount;
      nextVertex += c.vertexCount;
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        const uint32_t v = b.mesh.indices[i];
        ASSERT_GE(v, c.firstVertex);
        ASSERT_LT(v, c.firstVertex + c.vertexCount) << "a chunk's triangle uses another chunk's vertex";
        const Vector3 p = b.mesh.vertices[v].position;
        EXPECT_TRUE(glm::all(glm::lessThanEqual(c.bounds.min, p)) && glm::all(glm::lessThanEqual(p, c.bounds.max)));
      }
      // Within a chunk the desks (a metre long) stand within one cell of the chunk size.
      if (&b == &desks) {
        EXPECT_LE(c.bounds.max.x - c.bounds.min.x, engine::StaticBatcher::kChunkSize + 1.01f);
        EXPECT_LE(c.bounds.max.z - c.bounds.min.z, engine::StaticBatcher::kChunkSize + 1.01f);
      }
    }
    EXPECT_EQ(nextIndex, b.mesh.indices.size());
    EXPECT_EQ(nextVertex, b.mesh.vertices.size());
  }
}

}  // namespace
