// The ease curves, inline so the engine's per-frame loop can evaluate them without a call.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/tween/tween_engine.h"

namespace lr::ease_detail {

constexpr float kPi = 3.14159265f;
constexpr float kElasticPeriod = 0.3f;

// 2^x for x in [-10, 0], the range the eases use, within 2 ulp of the library's exp2.
// Inline and branch-free: the library call was most of the cost of a frame of tweens.
inline float exp2Neg(float x) {
  const int i = static_cast<int>(x - 0.5f);  // x rounded to an integer (x <= 0)
  const float f = x - static_cast<float>(i);  // in [-0.5, 0.5]
  float p = 1.535336188319500e-4f;
  p = p * f + 1.339887440266574e-3f;
  p = p * f + 9.618437357674640e-3f;
  p = p * f + 5.550332471162809e-2f;
  p = p * f + 2.402264791363012e-1f;
  p = p * f + 6.931472028550421e-1f;
  p = p * f + 1.0f;
  const uint32_t bits = static_cast<uint32_t>(i + 127) << 23;
  float scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return p * scale;
}

inline float outBounce(float t) {
  constexpr float k = 7.5625f;
  constexpr float w = 2.75f;
  if (t < 1 / w) return k * t * t;
  if (t < 2 / w) {
    t -= 1.5f / w;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / w) {
    t -= 2.25f / w;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / w;
  return k * t * t + 0.984375f;
}

// t in [0, 1]; pow2 = 2^(-10 t), given by the caller so it can be computed for many
// tweens at once. Expo and elastic end exactly on 0 and 1 as the classic equations do.
inline float evaluate(Ease e, float t, float pow2) {
  switch (e) {
    case Ease::linear: return t;
    case Ease::easeOutExpo: return t >= 1 ? 1.0f : 1.0f - pow2;
    case Ease::easeOutSine: return std::sin(t * (kPi / 2));
    case Ease::easeOutBounce: return outBounce(t);
    case Ease::easeInBounce: return 1.0f - outBounce(1.0f - t);
    case Ease::easeOutElastic:
      if (t <= 0) return 0.0f;
      if (t >= 1) return 1.0f;
      return 1.0f + pow2 * std::sin((t - kElasticPeriod / 4) * (2 * kPi / kElasticPeriod));
  }
  return t;
}

inline float evaluate(Ease e, float t) { return evaluate(e, t, exp2Neg(-10.0f * t)); }

}  // namespace lr::ease_detail
