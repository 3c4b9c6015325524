// AudioBackend: the pan law shared by every device.
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

StereoLevels PanLevels(float pan) {
  const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  // Equal power puts the centre at cos(pi/4) a side; times sqrt(2) that is 1, so 2D sounds keep
  // their level. The near side would then pass 1 and is held there.
  const float angle = (std::fabs(p) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
  const float far = std::clamp(std::numbers::sqrt2_v<float> * std::cos(angle), 0.0f, 1.0f);
  return p < 0.0f ? StereoLevels{1.0f, far} : StereoLevels{far, 1.0f};
}

}  // namespace engine
