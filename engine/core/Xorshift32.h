// Xorshift32: a small generator for things that must not draw from the game's shared Random:
// the synthesiser's noise and scattered notes (the same samples every build), looks that flicker.
#pragma once

#include <cstdint>

namespace engine {

struct Xorshift32 {
  uint32_t s;
  // A zero seed would stall the generator; `ifZero` stands in for it.
  Xorshift32(uint32_t seed, uint32_t ifZero) : s(seed ? seed : ifZero) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // In [-1, 1).
  float Signed() { return static_cast<float>(static_cast<int32_t>(Next())) * (1.0f / 2147483648.0f); }
  // In [0, 1).
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

}  // namespace engine
