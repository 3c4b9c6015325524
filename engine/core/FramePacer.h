// FramePacer: holds a window's frame loop to the display's refresh rate when presenting does
// not wait for the display (vsync off, or a driver that ignores it, as software GL under Xvfb
// does), by telling the loop how long to sleep. Where the swap already waits, it never sleeps.
#pragma once

#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  static constexpr int kDefaultRefreshHz = 60;

  // The display's refresh rate in hertz; 0 or less when unknown (then 60).
  explicit FramePacer(int refreshHz = 0)
      : period_(std::chrono::duration_cast<Duration>(
            std::chrono::duration<double>(1.0 / (refreshHz > 0 ? refreshHz : kDefaultRefreshHz)))) {}

  Duration period() const { return period_; }

  // Called once a frame, after it was presented, with the time now: how long to sleep before
  // the next frame.
  Duration Wait(Clock::time_point now) {
    if (!started_) {
      started_ = true;
      Resume(now);
      return Duration::zero();
    }
    // A frame that took most of a period by itself was held by the swap (or is slow): start
    // the count afresh from it rather than chase deadlines that the display keeps anyway.
    if (now - resumed_ >= period_ * 9 / 10 || now >= next_) {
      Resume(now);
      return Duration::zero();
    }
    Duration wait = next_ - now;
    resumed_ = next_;
    next_ += period_;
    return wait;
  }

 private:
  void Resume(Clock::time_point now) {
    resumed_ = now;
    next_ = now + period_;
  }

  Duration period_;
  bool started_ = false;
  Clock::time_point resumed_{};  // when the loop last went on (after any sleep)
  Clock::time_point next_{};     // when the next frame is due
};

}  // namespace engine
