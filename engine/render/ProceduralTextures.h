// ProceduralTextures: the material textures, painted in code (nothing is loaded from image
// files), by name. A table of painters: the engine registers a few generic surface looks,
// "wood", "floor_tiles", "wall", "metal" and "fabric", and a game registers its own beside them
// (before the renderer starts, or they are painted when first drawn). A material's colour tints
// them. Surface looks tile seamlessly; a look registered as not tiling is a single picture meant
// to cover one face. A name no painter has is unknown: a MeshRenderer naming it logs once and
// draws untextured.
//
// Painting takes a while (a few milliseconds a look), so a renderer about to start asks for the
// looks to be painted ahead, on worker threads, while the window and the graphics driver are
// being made; it then takes each one, with its mipmaps, when it first draws it. Painters
// therefore work from the image alone and touch nothing shared.
#pragma once

#include "engine/render/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProceduralTextures {
 public:
  static constexpr int kSize = 256;

  // Paints `image`, which comes kSize x kSize with every byte zero: every texel, alpha included.
  using Painter = std::function<void(RgbaImage& image)>;

  // Adds the look `name`, or replaces the painter of that name. `tiles`: false for a single
  // picture. A renderer that has already painted the name keeps its picture. Replacing or
  // removing a look waits for a painting of it ahead that is under way, so the old painter is
  // not running once either returns.
  static void Register(std::string name, Painter painter, bool tiles = true);
  // Removes a look (for tests); false when there was none.
  static bool Unregister(std::string_view name);

  // In registration order, the engine's own first.
  static const std::vector<std::string>& Names();
  [[nodiscard]] static bool Exists(std::string_view name);
  // False for the single pictures and for unknown names.
  [[nodiscard]] static bool Tiles(std::string_view name);
  // An empty image for an unknown name (or a painter that changed the image's size, which logs).
  static RgbaImage Generate(std::string_view name);

  // Starts painting every look registered now, each with its mip chain, on worker threads; a
  // look already painted ahead and not yet taken is not painted again.
  static void PaintAhead();
  // The look's picture and its mip chain (MipLevels), from PaintAhead when its painter is still
  // the one it painted with (waiting for it when it is still being painted), else painted now.
  // A picture painted ahead is handed out once. Empty as Generate is.
  static std::vector<RgbaImage> TakeWithMipmaps(std::string_view name);
};

// The whole mip chain of a picture, the picture itself first: each level half the size of the
// one before (rounded down, at least 1), down to 1 x 1, each texel the mean of the texels under
// it (for an odd size, a linear sample at its centre). Empty for an empty picture.
std::vector<RgbaImage> MipLevels(RgbaImage image);

// Tools for painters: colours, tileable value noise and repeating lines over the unit square.
namespace paint {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float s);
float Saturate(float t);
// An integer hash to 0..1; its own, so painting never touches the game's random generator.
float Hash(int x, int y, uint32_t seed);
// Value noise over a lattice of `px` by `py` cells that repeats across the unit square.
float Noise(float u, float v, int px, int py, uint32_t seed);
// Octaves of noise, doubling the lattice each time; result in 0..1.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed);
// Distance in units of the unit square from v to the nearest line of a repeating grid of n lines.
float LineDistance(float v, int n);

// The colour of the texel centred at (u, v): u to the right, v = 0 at the bottom row.
using TexelFunction = Rgb (*)(float u, float v);
// A painter that fills the image texel by texel with `texel`, clamped and opaque.
ProceduralTextures::Painter ByTexel(TexelFunction texel);

}  // namespace paint
}  // namespace engine
