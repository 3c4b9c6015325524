// ProceduralTextures: the material textures, painted in code at start-up (the game ships no
// image files). The surface looks tile seamlessly; "window" and "screen" are single pictures
// meant to cover one face. A material's colour tints them.
#pragma once

#include "engine/render/RgbaImage.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProceduralTextures {
 public:
  static constexpr int kSize = 256;

  // "wood", "chalkboard", "paper", "floor_tiles", "wall", "window", "metal", "fabric",
  // "lined_paper", "screen".
  static const std::vector<std::string>& Names();
  static bool Exists(std::string_view name);
  // False for the single pictures ("window", "screen").
  static bool Tiles(std::string_view name);
  // An empty image for an unknown name.
  static RgbaImage Generate(std::string_view name);
};

}  // namespace engine
