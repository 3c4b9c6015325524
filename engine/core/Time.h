// Time: the frame's clock. Written by the frame loop once per frame, read everywhere.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Time {
  // The clock's storage, ahead of the read-only views below.
  static inline float deltaTime_ = 0.0f;
  static inline float unscaledDeltaTime_ = 0.0f;
  static inline double deltaTimeExact_ = 0.0;
  static inline double timeExact_ = 0.0;
  static inline float time_ = 0.0f;
  static inline float unscaledTime_ = 0.0f;
  static inline int64_t frameCount_ = 0;

 public:
  // The clock: written only by the frame loop (step 2), read everywhere.
  // Scaled step of this frame: the clamped unscaled step times timeScale (read once per frame).
  static inline const float& deltaTime = deltaTime_;
  static inline const float& unscaledDeltaTime = unscaledDeltaTime_;
  // The same scaled step in double, which timed waits add up so that they stay exact.
  static inline const double& deltaTimeExact = deltaTimeExact_;
  // Scaled and unscaled time since the engine started.
  static inline const double& timeExact = timeExact_;
  static inline const float& time = time_;
  static inline const float& unscaledTime = unscaledTime_;
  static inline const int64_t& frameCount = frameCount_;
  static constexpr float fixedDeltaTime = 0.02f;
  static constexpr double maximumDeltaTime = 1.0 / 3.0;

  // Written from the frame thread and from service threads (an advert's skip handler).
  [[nodiscard]] static float GetTimeScale() { return timeScale_.load(std::memory_order_relaxed); }
  // The scale lies in [0, kMaxTimeScale]: a larger one would make a frame run physics steps
  // without end. Any other value (NaN too) is refused: false, and the scale stays as it was.
  static bool SetTimeScale(float scale);
  static constexpr float kMaxTimeScale = 100.0f;

 private:
  friend class Engine;
  // Starts a new frame with an unscaled step in seconds; returns the scaled step.
  static double BeginFrame(double unscaledStep);
  // A new engine's clock: zero, at time scale 1.
  static void Reset();

  static inline std::atomic<float> timeScale_{1.0f};
};

}  // namespace engine
