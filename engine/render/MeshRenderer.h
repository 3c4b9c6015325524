// MeshRenderer: draws one built-in mesh (box, plane, cylinder, sphere, capsule) with a
// simple material at its object's Transform.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace engine {

class MeshRenderer : public Behaviour {
 public:
  // "Box", "Plane", "Cylinder", "Sphere", "Capsule" (unit size; the Transform scales it).
  std::string mesh = "Box";
  Color color{};
  // A generated texture: "" (none), "wood", "chalkboard", "paper", ... (see render/Textures).
  std::string texture;
  Color emissive{0, 0, 0, 1};
  // Static renderers are batched; moving ones are not.
  bool isStatic = false;

  static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
