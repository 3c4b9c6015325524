// SpreadColliders: the colliders the physics and scaling benchmarks spread over a floor, at the
// classroom's mix: every other one a turned trigger box of a desk's size, the rest small spheres.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

namespace bench {

// The i-th collider of a spread, on `o`; the random generator gives its turn and size.
inline void AddSpreadCollider(engine::GameObject& o, int i) {
  if (i % 2 == 0) {
    o.transform().localRotation = engine::math::Euler(0.0f, engine::Random::Range(0.0f, 90.0f), 0.0f);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = engine::Vector3(engine::Random::Range(0.5f, 2.0f), 1.0f, engine::Random::Range(0.5f, 2.0f));
  } else {
    o.AddComponent<engine::SphereCollider>().radius = engine::Random::Range(0.2f, 0.6f);
  }
}

}  // namespace bench
