// NavMeshSource: marks its object's world box (its BoxCollider, or else the unit cube under its
// Transform) as walkable floor or as an obstacle for the navigation mesh baked at scene load.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"

#include <string>

namespace engine {

class NavMeshSource : public Behaviour {
 public:
  enum class Area { Walkable, NotWalkable, Unknown };

  // "Walkable" (floor: its upward faces carry agents) or "NotWalkable" (an obstacle).
  std::string area = "Walkable";

  // No per-frame step of its own (see Component::HasUpdate).
  void Update() final {}
  bool HasUpdate() const final { return false; }
  void OnEnable() override;
  void OnDisable() override;

  Area ParsedArea() const;
  // The eight world-space corners of the box this source stands for.
  void WorldCorners(Vector3 (&corners)[8]) const;

  static void Reflect(TypeBuilder<NavMeshSource>& t);
};

}  // namespace engine
