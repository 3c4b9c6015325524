// GlShaders: the GLSL sources of the renderer, in the subset shared by GLSL 3.30 and
// GLSL ES 3.00 (no extensions); GlProgram puts the version line in front.
#pragma once

#include <string>

namespace engine {

struct GlShaders {
  // Lambert lighting with ambient, one directional and up to eight point lights, and fog. Built
  // with VERTEX_LIGHTS for the static batches and for moving renderers whose faces are flat and
  // beyond every point light (light and fog per vertex), without it for the rest of the moving
  // renderers (per pixel); with TEXTURED for materials with a texture.
  static const std::string kLitVertex;
  static const std::string kLitFragment;
  // A full-window triangle that applies the vignette and the chromatic aberration.
  static const char* const kEffectsVertex;
  static const char* const kEffectsFragment;
  // Interface quads and texts: tinted texture with optional rounded or round shape.
  static const char* const kInterfaceVertex;
  static const char* const kInterfaceFragment;
};

}  // namespace engine
