// NavMeshSource: the box it contributes and its area kind.
#include "engine/nav/NavMeshSource.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Enabling and disabling only add or remove a pointer in the system's list. The box and the area
// are read during a bake, so changing either takes effect at the next Rebake.
void NavMeshSource::OnEnable() { Engine::Instance().GetSystem<NavMeshSystem>().Register(*this); }

void NavMeshSource::OnDisable() {
  if (auto* e = Engine::TryInstance())
    if (auto* nav = e->FindSystem<NavMeshSystem>()) nav->Unregister(*this);
}

NavMeshSource::Area NavMeshSource::ParsedArea() const {
  if (area == "Walkable") return Area::Walkable;
  if (area == "NotWalkable") return Area::NotWalkable;
  return Area::Unknown;
}

void NavMeshSource::WorldCorners(Vector3 (&corners)[8]) const {
  if (const auto* box = GetComponent<BoxCollider>()) {
    box->WorldCorners(corners);
    return;
  }
  const Transform& t = transform();
  // The bits of i pick the signs: i = 5 (1 + 4) gives the local corner (0.5, -0.5, 0.5), which the
  // Transform then carries into the world.
  for (int i = 0; i < 8; ++i)
    corners[i] = t.TransformPoint(Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
}

void NavMeshSource::Reflect(TypeBuilder<NavMeshSource>& t) {
  t.Field("area", &NavMeshSource::area).Method("Rebake", [](NavMeshSource&) {
    Engine::Instance().GetSystem<NavMeshSystem>().Rebake();
  });
}

}  // namespace engine
