// RenderSettings: the scene-wide lighting values, the ambient light and a soft distance fog.
// Class-wide, so the console can tune them (RenderSettings.fogEndDistance ...).
#pragma once

#include "engine/core/MathUtil.h"

namespace engine {

class RenderSettings {
 public:
  static inline Color ambientLight{0.38f, 0.38f, 0.42f, 1.0f};
  static inline bool fog = true;
  static inline Color fogColor{0.62f, 0.66f, 0.72f, 1.0f};
  // Linear fog from the start to the end distance (metres from the camera).
  static inline float fogStartDistance = 12.0f;
  static inline float fogEndDistance = 60.0f;
  // How much of the picture's motion is drawn, 0..1: camera shake offsets, glitch flicker and
  // colour fringes are drawn at this share of what the game asks for (less for players who
  // asked for less motion). What the game writes keeps its values; the vignette is drawn whole.
  static inline float motionScale = 1.0f;
  // motionScale, made safe to draw with (a bad value draws everything).
  [[nodiscard]] static float drawnMotion();

  static void Reset();
};

}  // namespace engine
