// Time: the frame's clock. Written by the frame loop once per frame, read everywhere.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled step of this frame: the clamped unscaled step times timeScale (read once per frame).
  static inline float deltaTime = 0.0f;
  static inline float unscaledDeltaTime = 0.0f;
  // The same scaled step in double, which timed waits add up so that they stay exact.
  static inline double deltaTimeExact = 0.0;
  // Scaled and unscaled time since the engine started.
  static inline double timeExact = 0.0;
  static inline float time = 0.0f;
  static inline float unscaledTime = 0.0f;
  static inline int64_t frameCount = 0;
  static constexpr float fixedDeltaTime = 0.02f;
  static constexpr double maximumDeltaTime = 1.0 / 3.0;

  // Written from the frame thread and from service threads (an advert's skip handler).
  static float GetTimeScale() { return timeScale_.load(std::memory_order_relaxed); }
  // The scale lies in [0, kMaxTimeScale]: a larger one would make a frame run physics steps
  // without end. Any other value (NaN too) is refused: false, and the scale stays as it was.
  static bool SetTimeScale(float scale);
  static constexpr float kMaxTimeScale = 100.0f;

  // Starts a new frame with an unscaled step in seconds; returns the scaled step.
  static double BeginFrame(double unscaledStep);
  static void Reset();

 private:
  static inline std::atomic<float> timeScale_{1.0f};
};

}  // namespace engine
