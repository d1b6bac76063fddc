// The one seeded generator of the runtime (xoshiro128** seeded through splitmix64).
#pragma once

#include <cstdint>

namespace lr {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint32_t next();
  // Uniform float in [min, max], both ends included.
  float Range(float min, float max);
  // Uniform integer in [min, max): max is excluded, as integer ranges usually are.
  int Range(int min, int max);
  // Uniform float in [0, 1], both ends included.
  float value() { return Range(0.0f, 1.0f); }

 private:
  uint32_t s_[4] = {};
};

}  // namespace lr
