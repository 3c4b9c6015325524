// MeshRenderer: draws one built-in mesh (box, plane, cylinder, sphere, capsule, quad) with a
// simple material at its object's Transform.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/render/BuiltinMeshes.h"

#include <string>

namespace engine {

class MeshRenderer : public Behaviour {
 public:
  // "Box", "Plane", "Cylinder", "Sphere", "Capsule", "Quad" (unit size, see BuiltinMeshes.h;
  // the Transform scales it).
  std::string mesh = "Box";
  Color color{};
  // A generated texture: "" (none) or a look registered with ProceduralTextures (the engine's
  // "wood", "floor_tiles", "wall", "metal", "fabric", and any the game adds).
  std::string texture;
  Color emissive{0, 0, 0, 1};
  // Static renderers are batched; moving ones are not.
  bool isStatic = false;
  // How many times the texture repeats across the mesh's faces (a 6 m floor of 6 x 6 tiles...).
  Vector2 textureScale{1.0f, 1.0f};

  // No per-frame step of its own (see Component::HasUpdate).
  void Update() final {}
  bool HasUpdate() const final { return false; }
  ~MeshRenderer() override;

  // The mesh to draw; an unknown name logs once (naming the object and field) and draws a Box.
  MeshKind ResolvedMesh() const;
  // The texture to draw ("" for none); an unknown name logs once and draws untextured.
  const std::string& ResolvedTexture() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<MeshRenderer>& t);

 private:
  bool registered_ = false;
  mutable std::string checkedMesh_;
  mutable MeshKind resolvedMesh_ = MeshKind::Box;
  mutable bool meshChecked_ = false;
  mutable std::string checkedTexture_;
  mutable std::string resolvedTexture_;
  mutable bool textureChecked_ = false;
};

}  // namespace engine
