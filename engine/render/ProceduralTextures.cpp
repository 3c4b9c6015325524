// ProceduralTextures: tileable value noise and a painter per material look.
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Saturate(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Integer hash to 0..1; its own, so painting never touches the game's random generator.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise over a lattice of `px` by `py` cells that repeats across the unit square.
float Noise(float u, float v, int px, int py, uint32_t seed) {
  float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
  float a = Hash(Wrap(x0, px), Wrap(y0, py), seed), b = Hash(Wrap(x0 + 1, px), Wrap(y0, py), seed);
  float c = Hash(Wrap(x0, px), Wrap(y0 + 1, py), seed), d = Hash(Wrap(x0 + 1, px), Wrap(y0 + 1, py), seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise, doubling the lattice each time; result in 0..1.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(u, v, px << o, py << o, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Distance in texels-of-unit-square from v to the nearest line of a repeating grid of n lines.
float LineDistance(float v, int n) {
  float t = v * static_cast<float>(n);
  float f = t - std::floor(t);
  return std::min(f, 1.0f - f) / static_cast<float>(n);
}

Rgb Wood(float u, float v) {
  // Grain runs along u; a wobble from noise bends the rings.
  float wobble = Fbm(u, v, 2, 8, 3, 11) * 6.0f;
  float rings = 0.5f + 0.5f * std::sin((v * 24.0f + wobble) * 6.2831853f);
  float fibre = Fbm(u, v, 32, 2, 2, 12);
  Rgb dark{0.36f, 0.22f, 0.11f}, light{0.62f, 0.42f, 0.24f};
  Rgb c = Mix(dark, light, Saturate(rings * 0.7f + fibre * 0.3f));
  return Scale(c, 0.9f + 0.2f * Fbm(u, v, 4, 4, 2, 13));
}

Rgb Chalkboard(float u, float v) {
  float smudge = Fbm(u, v, 4, 4, 4, 21);
  float streak = Fbm(u, v, 16, 3, 2, 22);
  Rgb board{0.10f, 0.20f, 0.15f};
  Rgb chalk{0.55f, 0.60f, 0.57f};
  float t = Saturate((smudge - 0.55f) * 0.6f) + Saturate((streak - 0.7f) * 0.5f);
  return Mix(board, chalk, t);
}

Rgb Paper(float u, float v) {
  float fibre = Fbm(u, v, 32, 32, 2, 31);
  return Scale(Rgb{0.95f, 0.94f, 0.90f}, 0.96f + 0.04f * fibre);
}

Rgb LinedPaper(float u, float v) {
  Rgb c = Paper(u, v);
  // Sixteen blue rules and a red margin, each about a texel and a half wide.
  const float texel = 1.0f / ProceduralTextures::kSize;
  float rule = 1.0f - Saturate(LineDistance(v, 16) / (0.75f * texel));
  c = Mix(c, Rgb{0.45f, 0.60f, 0.85f}, rule * 0.9f);
  float margin = 1.0f - Saturate(std::fabs(u - 0.12f) / (0.75f * texel));
  return Mix(c, Rgb{0.85f, 0.35f, 0.35f}, margin * 0.9f);
}

Rgb FloorTiles(float u, float v) {
  const int n = 4;
  int tx = static_cast<int>(u * n), ty = static_cast<int>(v * n);
  bool odd = ((tx + ty) & 1) != 0;
  Rgb tile = odd ? Rgb{0.72f, 0.70f, 0.64f} : Rgb{0.82f, 0.80f, 0.74f};
  tile = Scale(tile, 0.93f + 0.1f * Fbm(u, v, 16, 16, 3, 41));
  const float texel = 1.0f / ProceduralTextures::kSize;
  float grout = std::min(LineDistance(u, n), LineDistance(v, n));
  return Mix(Rgb{0.35f, 0.34f, 0.32f}, tile, Saturate((grout - texel) / texel));
}

Rgb Wall(float u, float v) {
  float plaster = Fbm(u, v, 8, 8, 4, 51);
  return Scale(Rgb{0.86f, 0.84f, 0.77f}, 0.92f + 0.12f * plaster);
}

Rgb Window(float u, float v) {
  // v = 0 is the bottom of the window: a sky from a pale horizon to blue, clouds, a white frame
  // and a cross of glazing bars.
  Rgb horizon{0.80f, 0.88f, 0.95f}, zenith{0.35f, 0.58f, 0.88f};
  Rgb c = Mix(horizon, zenith, Saturate(v));
  float cloud = Saturate((Fbm(u, v, 4, 2, 4, 61) - 0.55f) * 3.0f);
  c = Mix(c, Rgb{0.97f, 0.97f, 0.98f}, cloud * 0.8f);
  // A faint diagonal sheen of the glass.
  float sheen = Saturate(1.0f - std::fabs(u + v - 1.1f) * 8.0f);
  c = Mix(c, Rgb{1, 1, 1}, sheen * 0.15f);
  float frame = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
  float bars = std::min(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
  if (frame < 0.05f || bars < 0.015f) c = Rgb{0.92f, 0.92f, 0.90f};
  return c;
}

Rgb Metal(float u, float v) {
  float brushed = Fbm(u, v, 2, 64, 3, 71);
  float spots = Fbm(u, v, 8, 8, 2, 72);
  return Scale(Rgb{0.62f, 0.64f, 0.67f}, 0.85f + 0.2f * brushed + 0.05f * spots);
}

Rgb Fabric(float u, float v) {
  // A plain weave: warp and weft threads alternate over and under.
  const int threads = 64;
  int tx = static_cast<int>(u * threads), ty = static_cast<int>(v * threads);
  float fu = u * threads - static_cast<float>(tx), fv = v * threads - static_cast<float>(ty);
  bool warpOnTop = ((tx + ty) & 1) == 0;
  float across = warpOnTop ? std::sin(fu * 3.14159265f) : std::sin(fv * 3.14159265f);
  Rgb base{0.30f, 0.34f, 0.45f};
  return Scale(base, 0.75f + 0.3f * across + 0.1f * Fbm(u, v, 8, 8, 2, 81));
}

Rgb ScreenLook(float u, float v) {
  // A dark glass screen lit a little from the top, with a soft glare in one corner.
  Rgb c = Mix(Rgb{0.03f, 0.04f, 0.07f}, Rgb{0.10f, 0.13f, 0.20f}, Saturate(v));
  float glare = Saturate(1.0f - std::hypot(u - 0.8f, v - 0.85f) * 2.5f);
  return Mix(c, Rgb{0.45f, 0.5f, 0.6f}, glare * glare * 0.4f);
}

struct Painter {
  const char* name;
  Rgb (*paint)(float u, float v);
};

const Painter kPainters[] = {
    {"wood", Wood},     {"chalkboard", Chalkboard}, {"paper", Paper},   {"floor_tiles", FloorTiles},
    {"wall", Wall},     {"window", Window},         {"metal", Metal},   {"fabric", Fabric},
    {"lined_paper", LinedPaper}, {"screen", ScreenLook},
};

}  // namespace

const std::vector<std::string>& ProceduralTextures::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Painter& p : kPainters) n.emplace_back(p.name);
    return n;
  }();
  return names;
}

bool ProceduralTextures::Exists(std::string_view name) {
  for (const Painter& p : kPainters)
    if (name == p.name) return true;
  return false;
}

bool ProceduralTextures::Tiles(std::string_view name) { return Exists(name) && name != "window" && name != "screen"; }

RgbaImage ProceduralTextures::Generate(std::string_view name) {
  const Painter* painter = nullptr;
  for (const Painter& p : kPainters)
    if (name == p.name) painter = &p;
  RgbaImage img;
  if (!painter) return img;
  img.width = img.height = kSize;
  img.rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  auto toByte = [](float f) { return static_cast<uint8_t>(std::lround(Saturate(f) * 255.0f)); };
  for (int y = 0; y < kSize; ++y) {
    // Row 0 is the top of the image, which is v = 1.
    float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSize;
    for (int x = 0; x < kSize; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / kSize;
      Rgb c = painter->paint(u, v);
      uint8_t* p = img.Pixel(x, y);
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      p[3] = 255;
    }
  }
  return img;
}

}  // namespace engine
