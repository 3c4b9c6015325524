// Random: xorshift128 with a seed expansion that never leaves the state all zero.
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace engine {

uint32_t Random::state_[4] = {123456789u, 362436069u, 521288629u, 88675123u};

void Random::InitState(uint32_t seed) {
  // Expand one word into four with the multiplier of a Mersenne-twister initialisation.
  uint32_t s = seed;
  for (uint32_t i = 0; i < 4; ++i) {
    state_[i] = s;
    s = 1812433253u * (s ^ (s >> 30)) + i + 1;
  }
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

void Random::InitFromSystem() {
  std::random_device device;
  auto ticks = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  InitState(device() ^ ticks);
}

uint32_t Random::NextUInt() {
  uint32_t t = state_[0] ^ (state_[0] << 11);
  state_[0] = state_[1];
  state_[1] = state_[2];
  state_[2] = state_[3];
  state_[3] = state_[3] ^ (state_[3] >> 19) ^ t ^ (t >> 8);
  return state_[3];
}

float Random::value() {
  // 2^23 + 1 evenly spaced values from 0 to 1, both included.
  return static_cast<float>(NextUInt() % 8388609u) / 8388608.0f;
}

float Random::Range(float a, float b) {
  float t = value();
  float r = a + (b - a) * t;
  // Keep rounding from stepping outside the ends.
  if (t == 1.0f) return b;
  return r;
}

int Random::Range(int a, int b) {
  if (a == b) return a;
  if (b < a) std::swap(a, b);
  auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(NextUInt() % span));
}

}  // namespace engine
