// Time: the per-frame step with its clamp and scale.
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

bool Time::SetTimeScale(float scale) {
  if (!(scale >= 0.0f && scale <= kMaxTimeScale)) return false;
  timeScale_.store(scale, std::memory_order_relaxed);
  return true;
}

double Time::BeginFrame(double unscaledStep) {
  double step = std::clamp(unscaledStep, 0.0, maximumDeltaTime);
  double scaled = step * static_cast<double>(GetTimeScale());
  unscaledDeltaTime = static_cast<float>(step);
  deltaTimeExact = scaled;
  deltaTime = static_cast<float>(scaled);
  timeExact += scaled;
  time = static_cast<float>(timeExact);
  unscaledTime += static_cast<float>(step);
  ++frameCount;
  return scaled;
}

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0.0f;
  deltaTimeExact = timeExact = 0.0;
  time = unscaledTime = 0.0f;
  frameCount = 0;
  SetTimeScale(1.0f);
}

}  // namespace engine
