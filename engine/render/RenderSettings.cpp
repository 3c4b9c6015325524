// RenderSettings: the start values of the scene-wide lighting.
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderSettings::Reset() {
  ambientLight = {0.38f, 0.38f, 0.42f, 1.0f};
  fog = true;
  fogColor = {0.62f, 0.66f, 0.72f, 1.0f};
  fogStartDistance = 12.0f;
  fogEndDistance = 60.0f;
  motionScale = 1.0f;
}

float RenderSettings::drawnMotion() { return std::isfinite(motionScale) ? std::clamp(motionScale, 0.0f, 1.0f) : 1.0f; }

}  // namespace engine
