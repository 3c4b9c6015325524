// The frame pacer on a simulated clock: light frames are held to the refresh rate by sleeping,
// frames the swap already holds are never slowed, and a hitch is not followed by a rush.
#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using engine::FramePacer;
using namespace std::chrono_literals;
using Duration = FramePacer::Duration;

struct Paced {
  double framesPerSecond = 0;
  std::vector<Duration> sleeps;
};

// Frames whose work (drawing and presenting) takes `work(i)`, with the pacer's sleeps between.
template <typename Work>
Paced Simulate(FramePacer& pacer, int frames, Work work) {
  FramePacer::Clock::time_point now{};
  const auto start = now;
  Paced r;
  for (int i = 0; i < frames; ++i) {
    now += work(i);
    Duration sleep = pacer.Wait(now);
    r.sleeps.push_back(sleep);
    now += sleep;
  }
  r.framesPerSecond = frames / std::chrono::duration<double>(now - start).count();
  return r;
}

TEST(FramePacerTest, TheRefreshRateSetsThePeriodAndAnUnknownOneIsSixty) {
  struct Case {
    int hz;
    double period;
  };
  for (const Case c : {Case{0, 1.0 / 60}, Case{-1, 1.0 / 60}, Case{60, 1.0 / 60}, Case{144, 1.0 / 144}, Case{30, 1.0 / 30}})
    EXPECT_NEAR(std::chrono::duration<double>(FramePacer(c.hz).period()).count(), c.period, 1e-9) << c.hz;
}

TEST(FramePacerTest, HoldsFramesToTheRefreshRateOnlyWhenTheyComeFaster) {
  struct Case {
    const char* what;
    int hz;
    Duration work;
    double fps;  // expected
    bool sleeps;
  };
  const Case cases[] = {
      {"light frames without vsync", 60, 2ms, 60, true},
      {"light frames at 144 Hz", 144, 1ms, 144, true},
      {"the swap waits for a 60 Hz display", 60, Duration(16'666'667ns), 60, false},
      {"frames slower than the display", 60, 25ms, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(c.hz);
    Paced r = Simulate(pacer, 600, [&](int) { return c.work; });
    EXPECT_NEAR(r.framesPerSecond, c.fps, c.fps * 0.01);
    bool slept = std::any_of(r.sleeps.begin() + 1, r.sleeps.end(), [](Duration d) { return d > Duration::zero(); });
    EXPECT_EQ(slept, c.sleeps);
  }
}

TEST(FramePacerTest, AHitchIsNotFollowedByARushOfFrames) {
  FramePacer pacer(60);
  // Light frames, one of them 200 ms long.
  Paced r = Simulate(pacer, 120, [](int i) { return i == 60 ? Duration(200ms) : Duration(2ms); });
  EXPECT_EQ(r.sleeps[60], Duration::zero());
  for (int i = 61; i < 120; ++i) EXPECT_NEAR(std::chrono::duration<double>(r.sleeps[i]).count(), 1.0 / 60 - 0.002, 1e-6) << i;
}

}  // namespace
