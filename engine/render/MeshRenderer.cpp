// MeshRenderer: its registration with the render world and the checks of its names.
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
  // The render world is handed this object by reference, so one still registered at destruction
  // takes itself out here. OnDisable clears the flag first in the usual order.
  if (registered_)
    if (Engine* e = Engine::TryInstance())
      if (auto* world = e->FindSystem<RenderWorld>()) world->Remove(*this);
}

MeshKind MeshRenderer::ResolvedMesh() const {
  // The name is looked up again only when `mesh` differs from the last one checked, which also
  // limits the warning to once per change. The flag is needed because checkedMesh_ starts out
  // empty: without it, an empty `mesh` would pass as already checked and never be reported.
  if (!meshChecked_ || checkedMesh_ != mesh) {
    meshChecked_ = true;
    checkedMesh_ = mesh;
    if (auto kind = BuiltinMeshes::KindFromName(mesh)) {
      resolvedMesh_ = *kind;
    } else {
      resolvedMesh_ = MeshKind::Box;
      Log::Warning("MeshRenderer '{}': field mesh: unknown mesh '{}' (Box, Plane, Cylinder, Sphere, Capsule, Quad); drawing a Box",
                   gameObject().path(), mesh);
    }
  }
  return resolvedMesh_;
}

const std::string& MeshRenderer::ResolvedTexture() const {
  if (!textureChecked_ || checkedTexture_ != texture) {
    textureChecked_ = true;
    checkedTexture_ = texture;
    // The answer is kept until `texture` changes: a name checked before its look is registered
    // stays untextured even after Register adds it.
    if (texture.empty() || ProceduralTextures::Exists(texture)) {
      resolvedTexture_ = texture;
    } else {
      resolvedTexture_.clear();
      Log::Warning("MeshRenderer '{}': field texture: unknown texture '{}'; drawing untextured", gameObject().path(), texture);
    }
  }
  // Refers to the cached member, so a later call after `texture` has changed alters what an
  // earlier caller still holds.
  return resolvedTexture_;
}

void MeshRenderer::OnEnable() {
  Engine::Instance().GetSystem<RenderWorld>().Add(*this);
  registered_ = true;
}

void MeshRenderer::OnDisable() {
  if (auto* world = Engine::Instance().FindSystem<RenderWorld>()) world->Remove(*this);
  registered_ = false;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("texture", &MeshRenderer::texture)
      .Field("emissive", &MeshRenderer::emissive)
      .Field("isStatic", &MeshRenderer::isStatic)
      .Field("textureScale", &MeshRenderer::textureScale);
}

}  // namespace engine
