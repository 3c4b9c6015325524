// Navigation in a small room built in code (a floor and two desks): the baked mesh, paths around
// the desks, the agent's pathPending / remainingDistance / arrival, placement by Transform, time
// scale 0, and the same walk twice.
#include "support/EngineFixture.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/CoreTypes.h"

#include <cmath>
#include <functional>
#include <limits>

using engine::GameObject;
using engine::NavMeshAgent;
using engine::NavMeshSource;
using engine::NavMeshSystem;
using engine::Vector3;

namespace {

// A desk's footprint on the floor.
struct Footprint {
  float minX, maxX, minZ, maxZ;
  bool Contains(const Vector3& p, float margin = 0.0f) const {
    return p.x > minX - margin && p.x < maxX + margin && p.z > minZ - margin && p.z < maxZ + margin;
  }
  // Whether the segment a-b (in x and z) passes through the footprint.
  bool Crosses(const Vector3& a, const Vector3& b) const {
    float t0 = 0.0f, t1 = 1.0f;
    const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {minX, minZ}, hi[2] = {maxX, maxZ};
    for (int i = 0; i < 2; ++i) {
      if (std::fabs(d[i]) < 1e-9f) {
        if (p[i] <= lo[i] || p[i] >= hi[i]) return false;
        continue;
      }
      float ta = (lo[i] - p[i]) / d[i], tb = (hi[i] - p[i]) / d[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 >= t1) return false;
    }
    return true;
  }
};

// Floor 10 x 8 with its top at y = 0. The long desk blocks the straight line from the south
// end to the north end; the small desk closes its west side, so paths go round the east end.
const Footprint kLongDesk{-2.5f, 2.5f, -0.5f, 0.5f};
const Footprint kSmallDesk{-5.0f, -2.5f, -0.5f, 0.5f};
const Vector3 kSouth(0.0f, 0.0f, -3.0f);
const Vector3 kNorth(0.0f, 0.0f, 3.0f);

GameObject* MakeDesk(const char* name, const Footprint& f, bool withCollider, const char* area = "NotWalkable") {
  GameObject* desk = GameObject::Create(name);
  desk->AddComponent<NavMeshSource>().area = area;
  Vector3 centre((f.minX + f.maxX) / 2, 0.375f, (f.minZ + f.maxZ) / 2);
  Vector3 size(f.maxX - f.minX, 0.75f, f.maxZ - f.minZ);
  if (withCollider) {
    // The collider's box is the obstacle, not the Transform's unit cube.
    desk->transform().localPosition = Vector3(centre.x, 0.0f, centre.z);
    auto& box = desk->AddComponent<engine::BoxCollider>();
    box.center = Vector3(0.0f, centre.y, 0.0f);
    box.size = size;
  } else {
    desk->transform().localPosition = centre;
    desk->transform().localScale = size;
  }
  return desk;
}

void BuildRoom(bool withSources, const char* longDeskArea = "NotWalkable") {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().localPosition = Vector3(0.0f, -0.05f, 0.0f);
  floor->transform().localScale = Vector3(10.0f, 0.1f, 8.0f);
  if (!withSources) return;
  floor->AddComponent<NavMeshSource>();
  MakeDesk("LongDesk", kLongDesk, false, longDeskArea);
  MakeDesk("SmallDesk", kSmallDesk, true);
}

class NavigationTest : public testsupport::EngineTest {
 protected:
  NavigationTest() {
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine.RegisterScene("Room", [](engine::Scene&) { BuildRoom(true); });
    engine.RegisterScene("BareRoom", [](engine::Scene&) { BuildRoom(false); });
  }
  NavMeshAgent& LoadRoomWithAgent(const char* scene = "Room", Vector3 at = kSouth) {
    EXPECT_TRUE(engine.LoadSceneNow(scene)) << engine.lastLoadError();
    GameObject* teacher = GameObject::Create("Teacher");
    teacher->transform().localPosition = at;
    return teacher->AddComponent<NavMeshAgent>();
  }
  static float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector3(a.x - b.x, 0, a.z - b.z)); }
  // Runs frames until the agent reports arrival (or the limit), checking each frame.
  int WalkUntilArrived(NavMeshAgent& agent, int limit, const std::function<void()>& eachFrame = {}) {
    for (int i = 1; i <= limit; ++i) {
      engine.Frame();
      if (eachFrame) eachFrame();
      if (!agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance) return i;
    }
    return -1;
  }
};

TEST_F(NavigationTest, BakeLogsItsTimeAndLeavesTheDesksOut) {
  engine::LogCapture log;
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  auto& nav = engine.GetSystem<NavMeshSystem>();
  ASSERT_TRUE(nav.hasMesh());
  EXPECT_GT(nav.triangleCount(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "navmesh baked in "));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, fmt::format("({} triangles)", nav.triangleCount())));

  // A point on a desk top snaps to the floor beside it, at floor height.
  Vector3 hit;
  ASSERT_TRUE(nav.SamplePosition(Vector3(0.0f, 0.75f, 0.0f), 2.0f, hit));
  EXPECT_FALSE(kLongDesk.Contains(hit));
  EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
  // The shortest path goes round the east end of the long desk, never across a desk.
  std::vector<Vector3> corners;
  ASSERT_TRUE(nav.CalculatePath(kSouth, kNorth, corners));
  ASSERT_GE(corners.size(), 3u);
  float eastmost = -100.0f;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    EXPECT_FALSE(kLongDesk.Crosses(corners[i], corners[i + 1])) << "segment " << i;
    EXPECT_FALSE(kSmallDesk.Crosses(corners[i], corners[i + 1])) << "segment " << i;
    eastmost = std::max(eastmost, corners[i + 1].x);
  }
  EXPECT_GT(eastmost, kLongDesk.maxX);
  EXPECT_LT(Flat(corners.back(), kNorth), 0.01f);
}

TEST_F(NavigationTest, BadAreaIsReportedWithItsObjectAndLeftOut) {
  engine::LogCapture log;
  engine.RegisterScene("Odd", [](engine::Scene&) { BuildRoom(true, "Desk"); });
  ASSERT_TRUE(engine.LoadSceneNow("Odd")) << engine.lastLoadError();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NavMeshSource on 'LongDesk': field area \"Desk\""));
  // Without the long desk the straight line is open.
  std::vector<Vector3> corners;
  ASSERT_TRUE(engine.GetSystem<NavMeshSystem>().CalculatePath(kSouth, kNorth, corners));
  EXPECT_EQ(corners.size(), 2u);
}

// Desks dressing a menu scene are no floor: no mesh, and nothing to warn about. A floor that
// gives nothing walkable still warns.
TEST_F(NavigationTest, ObstaclesWithoutAFloorBakeNothingQuietly) {
  engine::LogCapture log;
  engine.RegisterScene("Furniture", [](engine::Scene&) { MakeDesk("LongDesk", kLongDesk, false); });
  ASSERT_TRUE(engine.LoadSceneNow("Furniture")) << engine.lastLoadError();
  EXPECT_FALSE(engine.GetSystem<NavMeshSystem>().hasMesh());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "navmesh"));
  engine.RegisterScene("Buried", [](engine::Scene&) {
    BuildRoom(true);
    MakeDesk("Cover", {-5.0f, 5.0f, -4.0f, 4.0f}, false);
  });
  ASSERT_TRUE(engine.LoadSceneNow("Buried")) << engine.lastLoadError();
  EXPECT_FALSE(engine.GetSystem<NavMeshSystem>().hasMesh());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "gets no navigation mesh"));
}

TEST_F(NavigationTest, PathPendingFromANewDestinationUntilTheNextNavigationStep) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(std::isinf(agent.remainingDistance()));
  engine.Frame();
  agent.SetDestination(kNorth);
  EXPECT_TRUE(agent.pathPending());
  EXPECT_TRUE(std::isinf(agent.remainingDistance()));
  // No navigation step happens while the game time stands still.
  engine::Time::SetTimeScale(0.0f);
  engine.RunFrames(3);
  EXPECT_TRUE(agent.pathPending());
  engine::Time::SetTimeScale(1.0f);
  engine.Frame();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  // The path round the desk is longer than the straight 6 units.
  EXPECT_GT(agent.remainingDistance(), 6.5f);
  EXPECT_LT(agent.remainingDistance(), 12.0f);
  // A new destination is pending again until the next step.
  agent.SetDestination(kSouth);
  EXPECT_TRUE(agent.pathPending());
  engine.Frame();
  EXPECT_FALSE(agent.pathPending());
}

class NavigationArrivalTest : public NavigationTest, public ::testing::WithParamInterface<float> {};

TEST_P(NavigationArrivalTest, WalksRoundTheDesksWithShrinkingDistanceAndStopsWithinTheStoppingDistance) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  agent.stoppingDistance = GetParam();
  engine.Frame();
  agent.SetDestination(kNorth);
  float previous = std::numeric_limits<float>::infinity();
  int shrinkingFaults = 0;
  int frames = WalkUntilArrived(agent, 600, [&] {
    Vector3 p = agent.transform().position();
    ASSERT_FALSE(kLongDesk.Contains(p, 0.1f)) << "at " << p.x << ", " << p.z;
    ASSERT_FALSE(kSmallDesk.Contains(p, 0.1f)) << "at " << p.x << ", " << p.z;
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    if (agent.remainingDistance() > previous + 1e-3f) ++shrinkingFaults;
    previous = agent.remainingDistance();
  });
  ASSERT_GT(frames, 0) << "never arrived";
  EXPECT_EQ(shrinkingFaults, 0);
  // Roughly 8 units at 3.5 units per second, with the start and the end braking.
  EXPECT_GT(frames, 120);
  EXPECT_LT(frames, 300);
  Vector3 at = agent.transform().position();
  EXPECT_LE(Flat(at, kNorth), GetParam() + 0.01f);
  // It comes to rest and stays within the stopping distance.
  engine.RunFrames(60);
  EXPECT_LT(glm::length(agent.velocity()), 0.01f);
  EXPECT_LE(Flat(agent.transform().position(), kNorth), GetParam() + 0.01f);
  EXPECT_LE(agent.remainingDistance(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(StoppingDistances, NavigationArrivalTest, ::testing::Values(0.0f, 0.5f, 1.5f));

// Game-style use: a patrol that picks the next point from Update once the agent has no path
// pending and is within its stopping distance.
class Patrol : public engine::Behaviour {
 public:
  std::vector<Vector3> points;
  std::vector<float> distanceAtArrival;
  size_t next = 0;
  void Start() override { GetComponent<NavMeshAgent>()->SetDestination(points[next]); }
  void Update() override {
    auto* agent = GetComponent<NavMeshAgent>();
    if (agent->pathPending() || agent->remainingDistance() > agent->stoppingDistance) return;
    Vector3 p = transform().position();
    distanceAtArrival.push_back(glm::length(Vector3(p.x, 0, p.z) - Vector3(points[next].x, 0, points[next].z)));
    next = (next + 1) % points.size();
    agent->SetDestination(points[next]);
  }
};

TEST_F(NavigationTest, PatrolFromUpdateArrivesOnlyWhenThere) {
  ASSERT_TRUE(engine.LoadSceneNow("Room")) << engine.lastLoadError();
  GameObject* teacher = GameObject::Create("Teacher");
  teacher->transform().localPosition = kSouth;
  auto& agent = teacher->AddComponent<NavMeshAgent>();
  agent.stoppingDistance = 0.3f;
  agent.speed = 5.0f;
  auto& patrol = teacher->AddComponent<Patrol>();
  // The first point is where it stands: an arrival on the first navigation step.
  patrol.points = {kSouth, kNorth, Vector3(4.0f, 0.0f, 3.0f), Vector3(-4.0f, 0.0f, -3.0f)};
  engine.RunFrames(1200);
  ASSERT_GE(patrol.distanceAtArrival.size(), 5u);
  for (size_t i = 0; i < patrol.distanceAtArrival.size(); ++i)
    EXPECT_LE(patrol.distanceAtArrival[i], 0.3f + 1e-3f) << "arrival " << i;
}

// How game code puts the agent somewhere else while it walks.
struct PlaceCase {
  const char* name;
  std::function<void(NavMeshAgent&, const Vector3&)> place;
};

class NavigationPlaceTest : public NavigationTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NavigationPlaceTest, PlacedAgentWalksOnFromItsNewPlace) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  engine.Frame();
  agent.SetDestination(kNorth);
  engine.RunFrames(30);
  const Vector3 east(4.0f, 0.0f, -2.0f);
  GetParam().place(agent, east);
  agent.SetDestination(kNorth);
  engine.Frame();
  // One frame later it is beside the new place, not back where it walked before.
  EXPECT_LT(Flat(agent.transform().position(), east), 0.2f);
  EXPECT_FALSE(agent.pathPending());
  EXPECT_LT(agent.remainingDistance(), Flat(east, kNorth) + 1.0f);
  ASSERT_GT(WalkUntilArrived(agent, 600), 0);
  EXPECT_LE(Flat(agent.transform().position(), kNorth), 0.06f);
}

INSTANTIATE_TEST_SUITE_P(Ways, NavigationPlaceTest,
                         ::testing::Values(PlaceCase{"TransformPosition",
                                                     [](NavMeshAgent& a, const Vector3& p) { a.transform().SetPosition(p); }},
                                           PlaceCase{"HiddenThenPlacedThenShown",
                                                     [](NavMeshAgent& a, const Vector3& p) {
                                                       a.gameObject().SetActive(false);
                                                       a.transform().SetPosition(p);
                                                       a.gameObject().SetActive(true);
                                                     }},
                                           PlaceCase{"Warp", [](NavMeshAgent& a, const Vector3& p) { EXPECT_TRUE(a.Warp(p)); }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(NavigationTest, FrozenAtTimeScaleZeroAndPlacedWhileFrozenStaysPut) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  engine.Frame();
  agent.SetDestination(kNorth);
  engine.RunFrames(20);
  Vector3 before = agent.transform().position();
  engine::Quaternion turn = agent.transform().rotation();
  engine::Time::SetTimeScale(0.0f);
  engine.RunFrames(30);
  EXPECT_EQ(agent.transform().position(), before);
  EXPECT_EQ(agent.transform().rotation(), turn);
  // Game code may place it while frozen; the agent neither snaps back nor moves on.
  const Vector3 there(-3.0f, 0.0f, 2.5f);
  agent.transform().SetPosition(there);
  engine.RunFrames(10);
  EXPECT_EQ(agent.transform().position(), there);
  engine::Time::SetTimeScale(1.0f);
  engine.Frame();
  EXPECT_LT(Flat(agent.transform().position(), there), 0.2f);
}

TEST_F(NavigationTest, StoppedAgentBrakesAndKeepsItsPathResetPathDropsIt) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  engine.Frame();
  agent.SetDestination(kNorth);
  engine.RunFrames(40);
  agent.SetStopped(true);
  engine.RunFrames(40);
  EXPECT_LT(glm::length(agent.velocity()), 1e-3f);
  EXPECT_TRUE(agent.hasPath());
  float left = agent.remainingDistance();
  engine.RunFrames(10);
  EXPECT_NEAR(agent.remainingDistance(), left, 1e-3f);
  agent.SetStopped(false);
  engine.RunFrames(30);
  EXPECT_LT(agent.remainingDistance(), left - 0.5f);
  agent.ResetPath();
  engine.RunFrames(40);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_TRUE(std::isinf(agent.remainingDistance()));
  EXPECT_LT(glm::length(agent.velocity()), 1e-3f);
}

TEST_F(NavigationTest, TurnsTowardItsVelocityAtTheAngularSpeed) {
  NavMeshAgent& agent = LoadRoomWithAgent("Room", Vector3(-4.0f, 0.0f, -3.0f));
  agent.angularSpeed = 90.0f;
  engine.Frame();
  // Due east, while the object faces north (+z).
  agent.SetDestination(Vector3(4.0f, 0.0f, -3.0f));
  float lastYaw = 0.0f;
  for (int i = 0; i < 20; ++i) {
    engine.Frame();
    float yaw = agent.transform().eulerAngles().y;
    EXPECT_LE(engine::math::DeltaAngle(lastYaw, yaw), 90.0f / 60.0f + 0.01f) << "frame " << i;
    lastYaw = yaw;
  }
  engine.RunFrames(60);
  Vector3 forward = agent.transform().forward();
  EXPECT_GT(forward.x, 0.99f);
}

TEST_F(NavigationTest, WithoutSourcesThereIsNoMeshAndAgentsStayPutWithOneWarning) {
  engine::LogCapture log;
  NavMeshAgent& agent = LoadRoomWithAgent("BareRoom");
  agent.SetDestination(kNorth);
  engine.RunFrames(60);
  EXPECT_FALSE(engine.GetSystem<NavMeshSystem>().hasMesh());
  EXPECT_EQ(agent.transform().position(), kSouth);
  EXPECT_TRUE(agent.pathPending());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no navigation mesh"));
}

TEST_F(NavigationTest, RebakeOnDemandTakesANewObstacleIntoAccount) {
  NavMeshAgent& agent = LoadRoomWithAgent();
  auto& nav = engine.GetSystem<NavMeshSystem>();
  std::vector<Vector3> corners;
  ASSERT_TRUE(nav.CalculatePath(kSouth, kNorth, corners));
  // A cupboard closes the east way round; the small desk already closes the west, so the
  // north end becomes unreachable once the mesh is baked again.
  GameObject* cupboard = MakeDesk("Cupboard", {2.5f, 5.0f, -0.5f, 0.5f}, false);
  EXPECT_TRUE(nav.CalculatePath(kSouth, kNorth, corners));
  ASSERT_TRUE(engine::CallMethod(*cupboard->GetComponent<NavMeshSource>(), "Rebake"));
  EXPECT_FALSE(nav.CalculatePath(kSouth, kNorth, corners));
  // The agent was placed again and still walks (to the nearest reachable point).
  agent.SetDestination(kNorth);
  engine.Frame();
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.pathPending());
  ASSERT_GT(WalkUntilArrived(agent, 600), 0);
  EXPECT_LT(agent.transform().position().z, -0.5f);
}

// The same walk in two fresh engines gives the same positions, frame by frame.
std::vector<Vector3> WalkTwoAgents() {
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  engine::RegisterCoreTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterNavTypes();
  e.RegisterScene("Room", [](engine::Scene&) { BuildRoom(true); });
  EXPECT_TRUE(e.LoadSceneNow("Room")) << e.lastLoadError();
  GameObject* a = GameObject::Create("A");
  a->transform().localPosition = kSouth;
  GameObject* b = GameObject::Create("B");
  b->transform().localPosition = kNorth;
  auto& agentA = a->AddComponent<NavMeshAgent>();
  auto& agentB = b->AddComponent<NavMeshAgent>();
  e.Frame();
  // Crossing paths make the crowd steer them round each other.
  agentA.SetDestination(kNorth);
  agentB.SetDestination(kSouth);
  std::vector<Vector3> trace;
  for (int i = 0; i < 240; ++i) {
    e.Frame();
    trace.push_back(a->transform().position());
    trace.push_back(b->transform().position());
  }
  return trace;
}

TEST(NavigationDeterminism, SameWalkTwiceGivesTheSamePositions) {
  engine::LogCapture quiet;
  std::vector<Vector3> first = WalkTwoAgents();
  std::vector<Vector3> second = WalkTwoAgents();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
  // They did get where they were going.
  EXPECT_LT(glm::length(first[first.size() - 2] - kNorth), 0.6f);
  EXPECT_LT(glm::length(first.back() - kSouth), 0.6f);
}

}  // namespace
