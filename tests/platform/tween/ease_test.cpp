/*
 * Checks the curves behind evaluateEase, which turns the elapsed share t of a run into the share f
 * of the way covered. A table pins known points, and denser sampling then compares the exponential
 * curves with their formulas and keeps the bounce within its bounds. Both ends are tested for
 * equality, the rest with small tolerances. The last test looks eases up by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/tween/tween_engine.h"

namespace lr {
namespace {

struct EasePoint {
  Ease ease;
  float t;
  float f;
};

// Key points of every curve: ends, arc tops and troughs of the bounce, elastic crest.
const EasePoint kPoints[] = {
    {Ease::linear, 0, 0},
    {Ease::linear, 0.3f, 0.3f},
    {Ease::linear, 1, 1},
    {Ease::easeOutSine, 0, 0},
    {Ease::easeOutSine, 0.5f, 0.70710678f},
    {Ease::easeOutSine, 1, 1},
    {Ease::easeOutExpo, 0, 0},
    {Ease::easeOutExpo, 0.1f, 0.5f},
    {Ease::easeOutExpo, 0.5f, 0.96875f},
    {Ease::easeOutExpo, 1, 1},
    {Ease::easeOutBounce, 0, 0},
    {Ease::easeOutBounce, 0.5f / 2.75f, 0.25f},
    {Ease::easeOutBounce, 1 / 2.75f, 1},
    {Ease::easeOutBounce, 1.5f / 2.75f, 0.75f},
    {Ease::easeOutBounce, 2 / 2.75f, 1},
    {Ease::easeOutBounce, 2.25f / 2.75f, 0.9375f},
    {Ease::easeOutBounce, 2.5f / 2.75f, 1},
    {Ease::easeOutBounce, 2.625f / 2.75f, 0.984375f},
    {Ease::easeOutBounce, 1, 1},
    {Ease::easeInBounce, 0, 0},
    {Ease::easeInBounce, 0.5f, 0.234375f},
    {Ease::easeInBounce, 1 - 1 / 2.75f, 0},
    {Ease::easeInBounce, 1, 1},
    {Ease::easeOutElastic, 0, 0},
    {Ease::easeOutElastic, 0.075f, 1},  // t = p / 4: the sine crosses zero
    {Ease::easeOutElastic, 0.15f, 1.35355339f},
    {Ease::easeOutElastic, 0.3f, 0.875f},
    {Ease::easeOutElastic, 1, 1},
};

TEST(Ease, KeyPoints) {
  for (const EasePoint& p : kPoints) {
    SCOPED_TRACE(std::string(easeName(p.ease)) + " at " + std::to_string(p.t));
    EXPECT_NEAR(evaluateEase(p.ease, p.t), p.f, 2e-6f);
  }
}

// Equality at 1 needs care in the exponential curves: 1 - 2^-10 is only 0.9990234375, so the plain
// formula would leave a tween short of its target.
TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (Ease e : {Ease::linear, Ease::easeOutSine, Ease::easeOutExpo, Ease::easeOutBounce, Ease::easeInBounce,
                 Ease::easeOutElastic}) {
    SCOPED_TRACE(easeName(e));
    EXPECT_EQ(evaluateEase(e, 0), 0.0f);
    EXPECT_EQ(evaluateEase(e, 1), 1.0f);
  }
}

TEST(Ease, ExponentialCurvesFollowTheFormulaAcrossTheRange) {
  // Stops before t = 1, where the curve is exactly 1 and the formula is not.
  for (int i = 0; i < 1000; ++i) {
    const float t = static_cast<float>(i) / 1000;
    const double p = std::exp2(-10.0 * t);
    ASSERT_NEAR(evaluateEase(Ease::easeOutExpo, t), 1 - p, 3e-7) << t;
    if (i == 0) continue;  // elastic is exactly 0 there
    const double elastic = 1 + p * std::sin((t - 0.075) * 2 * std::numbers::pi / 0.3);
    ASSERT_NEAR(evaluateEase(Ease::easeOutElastic, t), elastic, 1e-6) << t;
  }
}

// Steps of 1/2750 land on every arc end. The samples next to one are already clearly lower, for
// example 0.999 squared at 999, so each contact is counted once.
TEST(Ease, BounceStaysWithinRangeAndTouchesOneOnlyAtArcEnds) {
  int touches = 0;
  for (int i = 0; i <= 2750; ++i) {
    const float t = static_cast<float>(i) / 2750;
    const float f = evaluateEase(Ease::easeOutBounce, t);
    ASSERT_GE(f, 0.0f) << t;
    ASSERT_LE(f, 1.0f + 1e-6f) << t;
    if (f > 1 - 1e-6f) ++touches;
  }
  EXPECT_EQ(touches, 4);  // t = 1000, 2000, 2500 and 2750 of 2750
}

// An unknown or empty name gives nullopt and no default ease, which leaves the caller to report
// it.
TEST(Ease, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(easeFromName("easeOutExpo"), Ease::easeOutExpo);
  EXPECT_EQ(easeFromName("EASEINBOUNCE"), Ease::easeInBounce);
  EXPECT_EQ(easeFromName("Linear"), Ease::linear);
  EXPECT_EQ(easeFromName("easeOutQuad"), std::nullopt);
  EXPECT_EQ(easeFromName(""), std::nullopt);
}

}  // namespace
}  // namespace lr
