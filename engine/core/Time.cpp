// Time: the per-frame step with its clamp and scale.
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

// Clamps and scales each raw frame step, then adds it to the running clocks; scaled time sums in
// double and is rounded to float afterwards.
bool Time::SetTimeScale(float scale) {
  // Phrased as a negated range test because NaN fails both comparisons.
  if (!(scale >= 0.0f && scale <= kMaxTimeScale)) return false;
  timeScale_.store(scale, std::memory_order_relaxed);
  return true;
}

double Time::BeginFrame(double unscaledStep) {
  // A 2 s hitch counts as 1/3 s.
  double step = std::clamp(unscaledStep, 0.0, maximumDeltaTime);
  double scaled = step * static_cast<double>(GetTimeScale());
  unscaledDeltaTime_ = static_cast<float>(step);
  deltaTimeExact_ = scaled;
  deltaTime_ = static_cast<float>(scaled);
  timeExact_ += scaled;
  time_ = static_cast<float>(timeExact_);
  unscaledTime_ += static_cast<float>(step);
  ++frameCount_;
  return scaled;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0.0f;
  deltaTimeExact_ = timeExact_ = 0.0;
  time_ = unscaledTime_ = 0.0f;
  frameCount_ = 0;
  timeScale_.store(1.0f, std::memory_order_relaxed);
}

}  // namespace engine
