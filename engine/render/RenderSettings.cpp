// RenderSettings: the start values of the scene-wide lighting.
#include "engine/render/RenderSettings.h"

namespace engine {

void RenderSettings::Reset() {
  ambientLight = {0.38f, 0.38f, 0.42f, 1.0f};
  fog = true;
  fogColor = {0.62f, 0.66f, 0.72f, 1.0f};
  fogStartDistance = 12.0f;
  fogEndDistance = 60.0f;
}

}  // namespace engine
