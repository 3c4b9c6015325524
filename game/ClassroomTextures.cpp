// ClassroomTextures: a painter per classroom look, texel by texel.
#include "game/ClassroomTextures.h"

#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using engine::ProceduralTextures;
using engine::paint::Fbm;
using engine::paint::LineDistance;
using engine::paint::Mix;
using engine::paint::Rgb;
using engine::paint::Saturate;
using engine::paint::Scale;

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

Rgb Screen(float u, float v) {
  // A dark glass screen lit a little from the top, with a soft glare in one corner.
  Rgb c = Mix(Rgb{0.03f, 0.04f, 0.07f}, Rgb{0.10f, 0.13f, 0.20f}, Saturate(v));
  float glare = Saturate(1.0f - std::hypot(u - 0.8f, v - 0.85f) * 2.5f);
  return Mix(c, Rgb{0.45f, 0.5f, 0.6f}, glare * glare * 0.4f);
}

}  // namespace

void RegisterClassroomTextures() {
  static bool done = false;
  if (done) return;
  done = true;
  ProceduralTextures::Register("chalkboard", engine::paint::ByTexel(Chalkboard));
  ProceduralTextures::Register("paper", engine::paint::ByTexel(Paper));
  ProceduralTextures::Register("lined_paper", engine::paint::ByTexel(LinedPaper));
  ProceduralTextures::Register("window", engine::paint::ByTexel(Window), false);
  ProceduralTextures::Register("screen", engine::paint::ByTexel(Screen), false);
}

}  // namespace game
