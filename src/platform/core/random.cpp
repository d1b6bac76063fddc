/*
 * Turns one 64-bit seed into a repeatable stream: reseed fills the four words of state, next steps
 * them, and both Range forms draw from next.
 */
#include "platform/core/random.h"

namespace lr {

namespace {
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
  uint64_t x = seed;
  // Two consecutive splitmix64 outputs differ, so a and b cannot both be zero, even for seed 0; an
  // all-zero state would make next return 0 forever.
  uint64_t a = splitmix64(x), b = splitmix64(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::next() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

float Random::Range(float min, float max) {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  constexpr uint32_t kTop = (1u << 24) - 1;
  const float u = static_cast<float>(next() >> 8) / static_cast<float>(kTop);
  const float v = min + (max - min) * u;
  return u >= 1.0f ? max : v;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits because the span can exceed int: from -2147483648 to 2147483647 it is
  // 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(next() % span));
}

}  // namespace lr
