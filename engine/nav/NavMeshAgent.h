// NavMeshAgent: walks its object over the baked navigation mesh toward a destination, steered
// and kept apart from other agents by the crowd of NavMeshSystem. It moves the Transform after
// the timed sequences (LateUpdate, order 100) by the frame's scaled time, so time scale 0
// freezes it; game code that moves the Transform moves the agent there.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

#include <limits>

namespace engine {

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;           // units per second
  float acceleration = 8.0f;    // units per second squared
  float angularSpeed = 120.0f;  // degrees per second, turning toward the velocity
  // Arrival: the agent brakes once the path left is this short.
  float stoppingDistance = 0.0f;
  float radius = 0.3f;
  float height = 1.8f;

  void OnEnable() override;
  void OnDisable() override;

  // Asks for a path; pathPending is true until the next navigation step has one.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const { return destination_; }
  void SetDestinationProperty(const Vector3& target) { SetDestination(target); }
  // Drops the destination; the agent brakes.
  void ResetPath();
  // Places the agent at once (on the nearest mesh point); false when no mesh is near.
  bool Warp(const Vector3& position);

  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  // Along the path to its end; infinity while unknown (no path yet, none found, no mesh).
  float remainingDistance() const { return remainingDistance_; }
  Vector3 velocity() const { return velocity_; }
  bool isStopped() const { return isStopped_; }
  void SetStopped(bool value) { isStopped_ = value; }
  // Placed on the mesh and moved by the crowd.
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  static void Reflect(TypeBuilder<NavMeshAgent>& t);

 private:
  friend class NavMeshSystem;
  static constexpr float kUnknown = std::numeric_limits<float>::infinity();

  void ClearPathState();

  Vector3 destination_{0.0f};
  bool hasDestination_ = false;
  bool destinationDirty_ = false;  // a request not yet handed to the crowd
  bool pathPending_ = false;
  bool hasPath_ = false;
  bool arrived_ = false;
  bool isStopped_ = false;
  float remainingDistance_ = kUnknown;
  Vector3 velocity_{0.0f};
  // The crowd slot, -1 when not placed; where the agent last put its Transform.
  int crowdIndex_ = -1;
  Vector3 lastWritten_{0.0f};
  bool reportedOffMesh_ = false;
};

}  // namespace engine
