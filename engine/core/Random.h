// Random: the one shared pseudo-random generator (xorshift128) every draw of the game uses.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  // Seeds the shared generator; the same seed gives the same sequence of draws.
  static void InitState(uint32_t seed);
  // Seeds from the system clock and device entropy.
  static void InitFromSystem();

  // A float in [a, b], both ends included.
  static float Range(float a, float b);
  // An int in [a, b); a when a == b (and when b < a, the order is swapped as [b, a)).
  static int Range(int a, int b);
  // A float in [0, 1], both ends included.
  static float value();

  static uint32_t NextUInt();

 private:
  static uint32_t state_[4];
};

}  // namespace engine
