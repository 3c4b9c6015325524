// NavMeshSystem: baking from the sources, the Detour crowd, and the per-frame agent step:
// teleports and new destinations go in, the crowd moves, positions and turns come out.
#include "engine/nav/NavMeshSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

// Turns the registered sources' boxes into a mesh, keeps a Detour crowd on it and copies agent
// state both ways. Rebake builds mesh, query and crowd together and places the agents; each Step
// then prepares the agents, updates the crowd once and writes the results back. crowdIndex_ ties
// an agent to its slot, -1 meaning none, and counts only for the current detour_. lastWritten_
// holds the last known position, so a Transform found elsewhere is taken as a teleport.
constexpr int kMaxAgents = 128;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxStraight = 64;
// Placing agents and destinations: how far from the mesh a point may lie (half sizes).
const float kPlaceExtents[3] = {2.0f, 4.0f, 2.0f};
// Below this distance to the end of its path an agent that should stop on the point is put on it:
// the crowd's steering only creeps toward the end otherwise.
constexpr float kSnapDistance = 0.05f;
// A moved Transform counts as game code placing the agent.
constexpr float kTeleportTolerance = 1e-3f;

float Distance(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }

}  // namespace

// Owns one bake's Detour objects. The query and crowd may still be null when Rebake gives up
// halfway, which the dtFree functions accept.
struct NavMeshSystem::Detour {
  NavMeshPtr mesh;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;

  ~Detour() {
    // The crowd and the query point into the mesh: they go first.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
  }

  // Returns 0 both when the query fails and when no polygon lies in the box, so callers test the
  // ref before they read out.
  dtPolyRef Nearest(const Vector3& p, const float* extents, float* out) const {
    dtPolyRef ref = 0;
    const float centre[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(query->findNearestPoly(centre, extents, &filter, &ref, out))) return 0;
    return ref;
  }
};

NavMeshSystem::NavMeshSystem() = default;
NavMeshSystem::~NavMeshSystem() {
  // Agents can outlive the system, so none may keep an index into a crowd that is about to be
  // freed.
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
}

bool NavMeshSystem::hasMesh() const { return detour_ != nullptr; }

void NavMeshSystem::Register(NavMeshSource& source) {
  // One entry per source, so that enabling twice does not bake the same box twice.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void NavMeshSystem::Unregister(NavMeshSource& source) { std::erase(sources_, &source); }

void NavMeshSystem::Register(NavMeshAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
  agents_.push_back(&agent);
  agent.reportedOffMesh_ = false;
  // Does nothing while there is no mesh; the agent is then only listed, and the next successful
  // Rebake places it.
  PlaceAgent(agent);
}

void NavMeshSystem::Unregister(NavMeshAgent& agent) {
  RemoveFromCrowd(agent);
  std::erase(agents_, &agent);
}

void NavMeshSystem::OnSceneLoaded(Scene& scene) {
  sceneName_ = scene.name();
  Rebake();
}

bool NavMeshSystem::Rebake() {
  auto start = std::chrono::steady_clock::now();
  // The indices belong to the old crowd, so they are cleared before it is freed. From here on a
  // failed bake leaves the system without a mesh; the old one is not kept.
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  detour_.reset();
  triangleCount_ = 0;
  warnedNoMesh_ = false;
  if (sources_.empty()) return false;

  std::vector<NavMeshBox> boxes;
  for (NavMeshSource* s : sources_) {
    if (!s->isActiveAndEnabled()) continue;
    NavMeshSource::Area area = s->ParsedArea();
    if (area == NavMeshSource::Area::Unknown) {
      Log::Error("NavMeshSource on '{}': field area \"{}\" is neither \"Walkable\" nor \"NotWalkable\"; the box is left out",
                 s->gameObject().path(), s->area);
      continue;
    }
    NavMeshBox box;
    s->WorldCorners(box.corners);
    box.walkable = area == NavMeshSource::Area::Walkable;
    boxes.push_back(box);
  }
  // Furniture alone (a menu scene dressed with desks) is no floor to walk on, and no fault.
  if (std::none_of(boxes.begin(), boxes.end(), [](const NavMeshBox& b) { return b.walkable; })) return false;
  Result<NavMeshBaked> result = NavMeshBaker::Bake(settings, boxes);
  if (!result) {
    Log::Warning("navmesh: scene '{}' gets no navigation mesh: {}", sceneName_, result.error());
    // The reason has just been logged, so Step must not add its own warning about a missing mesh.
    warnedNoMesh_ = true;
    return false;
  }

  // Built in a local and moved into detour_ only once everything is set up: an early return frees
  // the parts, and a non-null detour_ means mesh, query and crowd are all usable.
  auto detour = std::make_unique<Detour>();
  detour->mesh = std::move(result->mesh);
  detour->query = dtAllocNavMeshQuery();
  detour->crowd = dtAllocCrowd();
  float maxRadius = settings.agentRadius;
  // The crowd is sized for the largest agent listed now: with settings at 0.3 and agents of 0.2
  // and 0.6 it gets 0.6.
  for (NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
  if (!detour->query || dtStatusFailed(detour->query->init(detour->mesh.get(), 2048)) || !detour->crowd ||
      !detour->crowd->init(kMaxAgents, std::max(maxRadius, 0.1f), detour->mesh.get())) {
    Log::Error("navmesh: scene '{}': the navigation queries could not be set up", sceneName_);
    warnedNoMesh_ = true;
    return false;
  }
  detour_ = std::move(detour);
  triangleCount_ = result->triangleCount;
  lastBakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Log::Info("navmesh baked in {} ms ({} triangles)", std::lround(lastBakeMs_), triangleCount_);
  for (NavMeshAgent* a : agents_) {
    a->reportedOffMesh_ = false;
    if (a->isActiveAndEnabled()) PlaceAgent(*a);
  }
  return true;
}

namespace {

// Maps the agent's fields to crowd parameters, raising negative or zero sizes to a small positive
// value. A halted agent gets a top speed of 0 but keeps its slot and its target, so the others
// still steer around it and it can resume without a new request.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, bool halted) {
  dtCrowdAgentParams p{};
  p.radius = std::max(a.radius, 0.01f);
  p.height = std::max(a.height, 0.01f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = halted ? 0.0f : std::max(a.speed, 0.0f);
  // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and 15
  // units ahead for path shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                  DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

}  // namespace

void NavMeshSystem::PlaceAgent(NavMeshAgent& agent) {
  // An agent that already has a slot is left alone, so callers wanting a fresh placement must call
  // RemoveFromCrowd first.
  if (!detour_ || agent.crowdIndex_ >= 0) return;
  Vector3 at = agent.transform().position();
  float nearest[3];
  if (!detour_->Nearest(at, kPlaceExtents, nearest)) {
    // PrepareAgent tries again on each step, so the flag keeps the log to one warning until
    // Register or Rebake clears it.
    if (!agent.reportedOffMesh_) {
      agent.reportedOffMesh_ = true;
      Log::Warning("NavMeshAgent on '{}': no navigation mesh near ({}, {}, {}); the agent stays put", agent.gameObject().path(),
                   at.x, at.y, at.z);
    }
    return;
  }
  dtCrowdAgentParams params = ParamsOf(agent, false);
  int idx = detour_->crowd->addAgent(nearest, &params);
  if (idx < 0) {
    if (!agent.reportedOffMesh_) {
      agent.reportedOffMesh_ = true;
      Log::Warning("NavMeshAgent on '{}': more than {} agents; this one stays put", agent.gameObject().path(), kMaxAgents);
    }
    return;
  }
  agent.crowdIndex_ = idx;
  // The crowd gets the snapped point while the Transform is not touched here. Storing the
  // unsnapped position keeps PrepareAgent from seeing the difference as a teleport.
  agent.lastWritten_ = at;
  agent.arrived_ = false;
  agent.velocity_ = Vector3(0.0f);
  // A new slot knows no target. Marking the destination dirty makes PrepareAgent request it again,
  // which is how a destination survives a rebake or a warp.
  if (agent.hasDestination_) {
    agent.destinationDirty_ = true;
    agent.pathPending_ = true;
    agent.hasPath_ = false;
    agent.remainingDistance_ = NavMeshAgent::kUnknown;
  }
}

void NavMeshSystem::RemoveFromCrowd(NavMeshAgent& agent) {
  if (detour_ && agent.crowdIndex_ >= 0) detour_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

// Moves the agent to the mesh point nearest to position and gives it a new slot there. True means
// it is in the crowd afterwards; on false the Transform has still been moved.
bool NavMeshSystem::WarpAgent(NavMeshAgent& agent, const Vector3& position) {
  Transform& t = agent.transform();
  if (!detour_) {
    t.SetPosition(position);
    // Read back from the Transform instead of taken from the argument, so rounding in SetPosition
    // cannot pass for a move.
    agent.lastWritten_ = t.position();
    return false;
  }
  float nearest[3];
  if (!detour_->Nearest(position, kPlaceExtents, nearest)) {
    // Off the mesh: the agent leaves the crowd and stays where it was put until placed again.
    RemoveFromCrowd(agent);
    t.SetPosition(position);
    agent.lastWritten_ = t.position();
    agent.velocity_ = Vector3(0.0f);
    if (!agent.reportedOffMesh_) {
      agent.reportedOffMesh_ = true;
      Log::Warning("NavMeshAgent on '{}': no navigation mesh near ({}, {}, {}); the agent stays put", agent.gameObject().path(),
                   position.x, position.y, position.z);
    }
    return false;
  }
  RemoveFromCrowd(agent);
  // Must come before PlaceAgent, which takes its starting point from the Transform.
  t.SetPosition(Vector3(nearest[0], nearest[1], nearest[2]));
  PlaceAgent(agent);
  return agent.crowdIndex_ >= 0;
}

void NavMeshSystem::PrepareAgent(NavMeshAgent& agent) {
  if (agent.crowdIndex_ < 0) PlaceAgent(agent);
  if (agent.crowdIndex_ < 0) return;
  Vector3 now = agent.transform().position();
  // A shift of 0.01 warps the agent; one of 0.0005 is ignored, and FinishAgent overwrites it with
  // the crowd's position.
  if (glm::length(now - agent.lastWritten_) > kTeleportTolerance) {
    // After a successful warp the agent may hold a different index, and its destination is dirty
    // again, so the block below requests it in the same step.
    if (!WarpAgent(agent, now)) return;
  }
  dtCrowd& crowd = *detour_->crowd;
  if (agent.destinationDirty_) {
    agent.destinationDirty_ = false;
    agent.arrived_ = false;
    float target[3];
    dtPolyRef ref = agent.hasDestination_ ? detour_->Nearest(agent.destination_, kPlaceExtents, target) : 0;
    if (ref && crowd.requestMoveTarget(agent.crowdIndex_, ref, target)) {
      // The request is only queued here. The path is searched during the crowd update, and
      // FinishAgent reads the outcome from targetState.
      agent.pathPending_ = true;
    } else {
      // No destination, or none near the mesh: brake where it stands.
      const float zero[3] = {0, 0, 0};
      crowd.requestMoveVelocity(agent.crowdIndex_, zero);
      agent.pathPending_ = false;
      agent.hasPath_ = false;
      agent.remainingDistance_ = NavMeshAgent::kUnknown;
    }
  }
  // Sent on each step, so changes to speed, radius or the stopped state take effect without a new
  // placement.
  dtCrowdAgentParams params = ParamsOf(agent, agent.isStopped_ || agent.arrived_);
  crowd.updateAgentParameters(agent.crowdIndex_, &params);
}

// Measures the walk along the corridor's corners, not the direct line: from (0,0,0) by (3,0,0) to
// (3,0,4) it gives 3 + 4 = 7, where the direct distance is 5. Needs a mesh and a valid crowd
// index.
float NavMeshSystem::PathLengthLeft(int crowdIndex) const {
  const dtCrowdAgent* ag = detour_->crowd->getAgent(crowdIndex);
  const float* pos = ag->corridor.getPos();
  const float* target = ag->corridor.getTarget();
  float points[kMaxStraight * 3];
  unsigned char flags[kMaxStraight];
  dtPolyRef refs[kMaxStraight];
  int count = 0;
  detour_->query->findStraightPath(pos, target, ag->corridor.getPath(), ag->corridor.getPathCount(), points, flags, refs, &count,
                                   kMaxStraight, 0);
  // No corners came back, so the direct distance stands in.
  if (count == 0) return Distance(pos, target);
  float length = 0.0f;
  const float* prev = pos;
  for (int i = 0; i < count; ++i) {
    length += Distance(prev, &points[i * 3]);
    prev = &points[i * 3];
  }
  // A path with more corners than fit: the rest is counted as a straight line.
  if (!(flags[count - 1] & DT_STRAIGHTPATH_END)) length += Distance(prev, target);
  return length;
}

void NavMeshSystem::FinishAgent(NavMeshAgent& agent, float dt) {
  if (agent.crowdIndex_ < 0) return;
  dtCrowd& crowd = *detour_->crowd;
  const dtCrowdAgent* ag = crowd.getAgent(agent.crowdIndex_);
  if (agent.pathPending_) {
    // While the search is still running neither branch applies, and pathPending_ stays set for a
    // later step.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      agent.pathPending_ = false;
      agent.hasPath_ = true;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
      agent.pathPending_ = false;
      agent.hasPath_ = false;
      agent.remainingDistance_ = NavMeshAgent::kUnknown;
    }
  }
  if (agent.hasPath_ && !agent.pathPending_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    float left = PathLengthLeft(agent.crowdIndex_);
    // Arrival and release use different limits so that small nudges do not toggle arrived_. With
    // stoppingDistance 0 and radius 0.3 the agent arrives at 0.05 and walks again only beyond
    // 0.35.
    const float arriveAt = std::max(agent.stoppingDistance, kSnapDistance);
    if (!agent.arrived_ && left <= arriveAt) {
      agent.arrived_ = true;
      // With a larger stopping distance the agent is meant to halt short of the point, so it is
      // not moved onto it.
      if (agent.stoppingDistance < kSnapDistance) {
        dtCrowdAgent* edit = crowd.getEditableAgent(agent.crowdIndex_);
        float target[3];
        dtVcopy(target, edit->corridor.getTarget());
        // Moves within the corridor, so its polygon list stays in step with the position; npos is
        // then copied from the result.
        edit->corridor.movePosition(target, detour_->query, &detour_->filter);
        dtVcopy(edit->npos, edit->corridor.getPos());
        // Clears actual, desired and adjusted velocity, so that no leftover motion carries the
        // agent off the point.
        dtVset(edit->vel, 0, 0, 0);
        dtVset(edit->dvel, 0, 0, 0);
        dtVset(edit->nvel, 0, 0, 0);
        left = PathLengthLeft(agent.crowdIndex_);
      }
    } else if (agent.arrived_ && left > arriveAt + std::max(agent.radius, 0.1f)) {
      // Pushed off its end point: walk back.
      agent.arrived_ = false;
    }
    agent.remainingDistance_ = left;
  }

  // ag and the editable pointer above name the same crowd agent, so a snap already shows in npos.
  Vector3 position(ag->npos[0], ag->npos[1], ag->npos[2]);
  agent.velocity_ = Vector3(ag->vel[0], ag->vel[1], ag->vel[2]);
  Transform& t = agent.transform();
  t.SetPosition(position);
  agent.lastWritten_ = t.position();

  // Height is dropped so that agents stay upright on slopes, and a nearly still agent keeps its
  // facing because its direction means little.
  Vector3 flat(agent.velocity_.x, 0.0f, agent.velocity_.z);
  if (glm::length(flat) > 1e-3f && agent.angularSpeed > 0.0f) {
    Quaternion current = t.rotation();
    Quaternion target = math::LookRotation(flat);
    // q and -q are the same rotation, hence fabs; min keeps rounding above 1 from making acos
    // return NaN.
    float cosHalf = std::min(1.0f, std::fabs(glm::dot(current, target)));
    float angle = glm::degrees(2.0f * std::acos(cosHalf));
    float step = agent.angularSpeed * dt;
    // At 120 degrees per second and dt 0.05 the step is 6 degrees, so a 90 degree turn moves by
    // 6/90 of the way. An angle of 0 takes the first branch and never reaches the division.
    t.SetRotation(angle <= step ? target : math::Slerp(current, target, step / angle));
  }
}

void NavMeshSystem::WarnNoMeshOnce() {
  // With no agents the flag stays clear, so one that registers later still brings the warning.
  if (warnedNoMesh_ || agents_.empty()) return;
  warnedNoMesh_ = true;
  Log::Warning("navmesh: scene '{}' has no navigation mesh (no NavMeshSource); its NavMeshAgents stay where they are", sceneName_);
}

void NavMeshSystem::Step(float dt) {
  if (!detour_) {
    WarnNoMeshOnce();
    return;
  }
  // Written this way round so that NaN is refused along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  // All agents go in before the single update, so avoidance works on everyone's current position
  // and parameters.
  for (size_t i = 0; i < agents_.size(); ++i) PrepareAgent(*agents_[i]);
  detour_->crowd->update(dt, nullptr);
  for (size_t i = 0; i < agents_.size(); ++i) FinishAgent(*agents_[i], dt);
}

void NavMeshSystem::LateUpdate() { Step(Time::deltaTime); }

bool NavMeshSystem::SamplePosition(const Vector3& point, float maxDistance, Vector3& hit) const {
  if (!detour_) return false;
  // These are half sizes of a box, not a radius: with maxDistance 1 a hit offset by (1, 1, 1) is
  // about 1.73 away. hit is written only on success.
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  float nearest[3];
  if (!detour_->Nearest(point, extents, nearest)) return false;
  hit = Vector3(nearest[0], nearest[1], nearest[2]);
  return true;
}

bool NavMeshSystem::CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const {
  corners.clear();
  if (!detour_) return false;
  float start[3], end[3];
  dtPolyRef startRef = detour_->Nearest(from, kPlaceExtents, start);
  dtPolyRef endRef = detour_->Nearest(to, kPlaceExtents, end);
  if (!startRef || !endRef) return false;
  dtPolyRef path[kMaxPathPolys];
  int count = 0;
  detour_->query->findPath(startRef, endRef, start, end, &detour_->filter, path, &count, kMaxPathPolys);
  if (count == 0) return false;
  // When the goal cannot be reached, findPath still returns the way to the closest polygon it
  // found. The function then returns false but fills corners with that partial path.
  bool complete = path[count - 1] == endRef;
  // Pulls the end point onto the last polygon reached, so that the corners stop there.
  if (!complete) detour_->query->closestPointOnPoly(path[count - 1], end, end, nullptr);
  float points[kMaxStraight * 3];
  unsigned char flags[kMaxStraight];
  dtPolyRef refs[kMaxStraight];
  int n = 0;
  detour_->query->findStraightPath(start, end, path, count, points, flags, refs, &n, kMaxStraight, 0);
  for (int i = 0; i < n; ++i) corners.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
  return complete;
}

}  // namespace engine
