// NavMeshAgent: the requests it hands to NavMeshSystem and the state it reads back.
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Keeps one agent's requests and the path state last reported for it. SetDestination, ResetPath
// and SetStopped only set fields here, which NavMeshSystem, a friend, works from; Warp alone acts
// at once. Enabling registers the agent with that system, and disabling unregisters it and clears
// its path state.
void NavMeshAgent::OnEnable() { Engine::Instance().GetSystem<NavMeshSystem>().Register(*this); }

void NavMeshAgent::OnDisable() {
  // Looks the system up without requiring it, since an agent can be disabled while the engine is
  // shutting down.
  if (auto* e = Engine::TryInstance())
    if (auto* nav = e->FindSystem<NavMeshSystem>()) nav->Unregister(*this);
  crowdIndex_ = -1;
  // Like a fresh agent when enabled again: no destination, no path.
  hasDestination_ = false;
  destinationDirty_ = false;
  ClearPathState();
}

// Unlike ResetPath, this also zeroes the velocity, because a disabled agent does not brake.
void NavMeshAgent::ClearPathState() {
  pathPending_ = false;
  hasPath_ = false;
  arrived_ = false;
  remainingDistance_ = kUnknown;
  velocity_ = Vector3(0.0f);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination_ = target;
  hasDestination_ = true;
  // Several calls before the next navigation step leave only the last target. The true returned
  // below means that the request was recorded, not that the target can be reached.
  destinationDirty_ = true;
  pathPending_ = true;
  hasPath_ = false;
  remainingDistance_ = kUnknown;
  return true;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  // Dropping the destination is itself a request the crowd must receive. velocity_ is kept because
  // the agent is still braking.
  destinationDirty_ = true;
  pathPending_ = false;
  hasPath_ = false;
  arrived_ = false;
  remainingDistance_ = kUnknown;
}

bool NavMeshAgent::Warp(const Vector3& position) {
  auto* e = Engine::TryInstance();
  NavMeshSystem* nav = e ? e->FindSystem<NavMeshSystem>() : nullptr;
  if (!nav || !isActiveAndEnabled()) {
    transform().SetPosition(position);
    // Read back from the Transform instead of copying `position`, so a later comparison uses the
    // value it really holds. The object has moved although the result is false.
    lastWritten_ = transform().position();
    return false;
  }
  return nav->WarpAgent(*this, position);
}

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
  // Setting "destination" goes through the void wrapper around SetDestination, so it starts a path
  // request like a call from code.
  t.Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Property("destination", &NavMeshAgent::destination, &NavMeshAgent::SetDestinationProperty, false)
      .Property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::SetStopped, false)
      .ReadOnly("pathPending", &NavMeshAgent::pathPending)
      .ReadOnly("hasPath", &NavMeshAgent::hasPath)
      .ReadOnly("remainingDistance", &NavMeshAgent::remainingDistance)
      .ReadOnly("velocity", &NavMeshAgent::velocity)
      .ReadOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
      .Method("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace engine
