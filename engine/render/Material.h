// Material: what a mesh is drawn with; renderers with equal materials share a static batch.
#pragma once

#include "engine/core/MathUtil.h"

#include <string>

namespace engine {

class MeshRenderer;

struct Material {
  Color color{};
  std::string texture;  // a registered ProceduralTextures look, or "" for none
  Color emissive{0, 0, 0, 1};
  Vector2 textureScale{1.0f, 1.0f};

  bool operator==(const Material&) const = default;
  // The material of a renderer, its texture name already checked.
  static Material Of(const MeshRenderer& renderer);
};

}  // namespace engine
