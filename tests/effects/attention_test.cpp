// Attention effects: each tween effect followed frame by frame against its curve, which
// effects end, the two blinking routines, and drag-to-turn.
#include "effects/attention.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/effects_fixture.h"

namespace lr {
namespace {

using test::angleDiff;

// Progress 0..1..0 of a ping-pong tween `e` seconds in, `half` seconds each way.
float pingPong(float e, float half, Ease ease) {
  const float u = std::fmod(e, 2 * half) / half;
  return u <= 1 ? evaluateEase(ease, u) : evaluateEase(ease, 2 - u);
}

enum class Prop { Position, Rotation, Scale };

struct TweenCase {
  const char* name;
  const char* cls;
  std::function<void(Runtime&, GameObject&)> setup;
  Prop prop;
  float seconds;
  float leg;                              // seconds of one run to the target (or back); 0 for a single run
  std::function<Vec3(float e)> expected;  // world position, world Euler angles or local scale
};

class AttentionTest : public test::EffectsFixture {};

TEST_F(AttentionTest, TweenEffectsFollowTheirCurves) {
  const auto at = [](Vec3 p) { return [p](Runtime&, GameObject& o) { o.setLocalPosition(p); }; };
  const TweenCase cases[] = {
      // Turned to +5 first, then rocks to -5 and back at 45 degrees per second: 2/9 s a swing.
      {"ButtonEffect", "ButtonEffect", nullptr, Prop::Rotation, 2, 10.0f / 45,
       [](float e) {
         return Vec3{0, 0, 5 - 10 * pingPong(e, 10.0f / 45, Ease::linear)};
       }},
      {"ScaleBtnEffect", "ScaleBtnEffect", nullptr, Prop::Scale, 3, 0.5f,
       [](float e) {
         const float s = 1 + 0.1f * pingPong(e, 0.5f, Ease::easeOutElastic);
         return Vec3{s, s, 1};
       }},
      // -1800 from 0 is adjusted to -1440; 1440 degrees at 300 per second, then again.
      {"LoopRotate", "LoopRotate", nullptr, Prop::Rotation, 10, 4.8f,
       [](float e) {
         return Vec3{0, 0, -1440 * std::fmod(e, 4.8f) / 4.8f};
       }},
      {"Rotation", "Rotation", nullptr, Prop::Rotation, 3, 0,
       [](float e) {
         return Vec3{0, 0, 5 - 20 * e};
       }},
      // Only x is tweened: 0.02 at 0.1 per second is 0.2 s each way.
      {"ArrowEffect", "ArrowEffect",
       [](Runtime&, GameObject& o) {
         o.setLocalScale({1, 1.5f, 1});
       },
       Prop::Scale, 2, 0.2f,
       [](float e) {
         return Vec3{1 - 0.02f * pingPong(e, 0.2f, Ease::linear), 1.5f, 1};
       }},
      {"DownArrowEffect", "DownArrowEffect", at({3, 2, 0}), Prop::Position, 3, 0.5f,
       [](float e) {
         return Vec3{3, 2 - 0.2f * pingPong(e, 0.5f, Ease::easeOutSine), 0};
       }},
      {"DownArrowEffect off z 0", "DownArrowEffect", at({-1, 0.5f, 1}), Prop::Position, 2, 0.5f,
       [](float e) {
         const float k = pingPong(e, 0.5f, Ease::easeOutSine);
         return Vec3{-1, 0.5f - 0.2f * k, 1 - k};
       }},
      {"DownArrowEffect under a parent", "DownArrowEffect",
       [](Runtime& r, GameObject& o) {
         GameObject& parent = r.createObject("holder");
         parent.setLocalPosition({1, 1, 0});
         o.setParent(&parent, false);
         o.setLocalPosition({2, 1, 0});
       },
       Prop::Position, 2, 0.5f,
       [](float e) {
         return Vec3{3, 2 - 0.2f * pingPong(e, 0.5f, Ease::easeOutSine), 0};
       }},
      {"LeftArrowEffect", "LeftArrowEffect", at({3, 2, 0}), Prop::Position, 3, 0.5f,
       [](float e) {
         return Vec3{3 + 0.2f * pingPong(e, 0.5f, Ease::easeOutSine), 2, 0};
       }},
  };
  for (const TweenCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = rt->createObject(c.name);
    if (c.setup) c.setup(*rt, o);
    rt->AddComponent(o, c.cls);
    const auto matches = [&](Vec3 got, Vec3 want) {
      if (c.prop == Prop::Rotation)
        return got.z >= 0 && got.z < 360 && std::abs(angleDiff(got.z, want.z)) < 0.05f && got.x == 0 && got.y == 0;
      return std::abs(got.x - want.x) < 1e-3f && std::abs(got.y - want.y) < 1e-3f && std::abs(got.z - want.z) < 1e-3f;
    };
    // The tween starts in the next frame and advances by that frame: after k frames it is k/60 s in.
    const int n = static_cast<int>(std::lround(c.seconds / kDt));
    for (int k = 1; k <= n; ++k) {
      frames(1);
      const float e = static_cast<float>(k) * kDt;
      const Vec3 want = c.expected(e);
      const Vec3 got = c.prop == Prop::Rotation   ? o.eulerAngles()
                       : c.prop == Prop::Position ? o.position()
                                                  : o.localScale();
      // In the frame in which a run ends the object stands exactly at that run's end.
      const float turn = c.leg > 0 ? std::floor(e / c.leg) * c.leg : 0;
      const bool atTurn = c.leg > 0 && e - turn < kDt && matches(got, c.expected(turn));
      if (!matches(got, want) && !atTurn) {
        ADD_FAILURE() << "at " << e << " s: got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                      << ", " << want.y << ", " << want.z << ")";
        break;
      }
    }
    rt->Destroy(o);
    frames(1);
  }
}

TEST_F(AttentionTest, OnlyRotationEndsByItself) {
  const char* effects[] = {"ButtonEffect", "ScaleBtnEffect",  "LoopRotate",     "Rotation",
                           "ArrowEffect",  "DownArrowEffect", "LeftArrowEffect"};
  std::vector<GameObject*> objects;
  for (const char* cls : effects) {
    objects.push_back(&rt->createObject(cls));
    rt->AddComponent(*objects.back(), cls);
  }
  // Rotation: 5 down to -14640 (the adjusted -15000) at 20 degrees per second takes 732.25 s.
  seconds(731, 0.25f);
  for (GameObject* o : objects) EXPECT_EQ(rt->tweens().runningOn(*o), 1u) << o->name();
  seconds(2, 0.25f);
  for (GameObject* o : objects) EXPECT_EQ(rt->tweens().runningOn(*o), o->name() == "Rotation" ? 0u : 1u) << o->name();
  EXPECT_NEAR(rt->find("Rotation").eulerAngles().z, normalizeDegrees(-14640), 1e-3);
}

TEST_F(AttentionTest, BlinkEffectFlickersWithRandomSpellsStartingInvisible) {
  GameObject& lamp = spriteObject("lamp");
  auto& blink = rt->AddComponent<game::BlinkEffect>(lamp);
  frames(1);
  EXPECT_EQ(lamp.sprite->color, (Color{1, 1, 1, 0}));

  // Each spell lasts the wait drawn at its start (rounded up to whole frames).
  float wait = blink.time, shown = 0;
  int spellFrames = 0, spells = 0;
  std::vector<float> waits{wait};
  for (int k = 0; k < 20 * 60; ++k) {
    ASSERT_GE(blink.time, 0.0f);
    ASSERT_LE(blink.time, 1.0f);
    frames(1);
    ++spellFrames;
    const float a = lamp.sprite->color.a;
    ASSERT_TRUE(a == 0 || a == 1) << a;
    if (a == shown) continue;
    const int want = std::max(1, static_cast<int>(std::ceil(wait / kDt - 1e-3f)));
    ASSERT_NEAR(spellFrames, want, 1) << "spell " << spells << " of " << wait << " s";
    shown = a;
    wait = blink.time;
    waits.push_back(wait);
    spellFrames = 0;
    ++spells;
  }
  EXPECT_GT(spells, 20);
  // Each spell draws its own wait: an invisible one and the visible one after it differ.
  int pairsAlike = 0;
  for (size_t i = 0; i + 1 < waits.size(); i += 2) pairsAlike += waits[i] == waits[i + 1];
  EXPECT_EQ(pairsAlike, 0);
  EXPECT_TRUE(events("error").empty());
}

TEST_F(AttentionTest, ReadyEffectShowsAndHidesEveryFifthOfASecond) {
  GameObject& sign = spriteObject("sign");
  sign.sprite->color = {1, 1, 1, 0.5f};  // not touched during the first wait
  rt->AddComponent<game::ReadyEffect>(sign);
  // The routine starts in the first frame; e counts from there.
  for (int k = 1; k <= 3 * 60; ++k) {
    frames(1);
    const float e = static_cast<float>(k - 1) * kDt;
    float want = 0.5f;
    if (e > 0.2f - 1e-4f) want = std::fmod(e - 0.2f + 1e-4f, 0.4f) < 0.2f ? 1.0f : 0.0f;
    ASSERT_EQ(sign.sprite->color.a, want) << "at " << e << " s";
  }
}

TEST_F(AttentionTest, BlinkingWithoutASpriteStopsWithAnErrorLine) {
  GameObject& bare = rt->createObject("bare");
  rt->AddComponent<game::ReadyEffect>(bare);
  seconds(1);
  ASSERT_EQ(events("error").size(), 1u);
  EXPECT_EQ(events("error")[0]["text"], "component not found: bare.SpriteRenderer (in ReadyEffect.readyEff)");
}

class RotateAxixTest : public test::EffectsFixture {
 protected:
  static constexpr Vec3 kCentre{1.5f, -0.5f, 0};
  static constexpr float kStartAngle = 30;

  void SetUp() override {
    EffectsFixture::SetUp();
    GameObject& knob = box("knob", kCentre, {3, 3});
    knob.setLocalEulerAngles({0, 0, kStartAngle});
    rt->AddComponent<game::RotateAxix>(knob);
    frames(1);
  }
  GameObject& knob() { return rt->find("knob"); }
  // Pointer at the knob's centre plus `offset`.
  void at(Vec2 offset, bool down) {
    pointer({kCentre.x + offset.x, kCentre.y + offset.y, 0}, down);
    frames(1);
  }
};

TEST_F(RotateAxixTest, PressAndReleaseWithoutMovingLeavesTheRotation) {
  at({1, 0.4f}, true);
  ASSERT_EQ(events("log").size(), 1u);
  EXPECT_EQ(events("log")[0]["text"], "123");
  at({1, 0.4f}, true);  // drag frames with the pointer still
  at({1, 0.4f}, true);
  at({1, 0.4f}, false);
  EXPECT_NEAR(angleDiff(knob().eulerAngles().z, kStartAngle), 0, 1e-3);
}

TEST_F(RotateAxixTest, TheObjectTurnsByTheAngleThePointerSweeps) {
  struct Sweep {
    std::vector<Vec2> path;  // pointer offsets from the centre: press at the first, drag through the rest
    float turn;
  };
  const Sweep sweeps[] = {
      {{{1, 0}, {0, 1}}, 90},
      {{{0, 1.2f}, {1.2f, 0}}, -90},
      {{{-1, -1}, {1, -1}}, 90},
      {{{1, 0}, {0, 1}, {-1, 0}}, 180},
      {{{0.5f, 0.5f}, {0.5f, 1.0f}}, 18.434949f},  // from 45 to atan2(1, 0.5)
  };
  float angle = kStartAngle;
  for (const Sweep& s : sweeps) {
    at(s.path[0], true);
    for (size_t i = 1; i < s.path.size(); ++i) at(s.path[i], true);
    at(s.path.back(), false);
    angle += s.turn;
    EXPECT_NEAR(angleDiff(knob().eulerAngles().z, angle), 0, 1e-2) << "sweep of " << s.turn;
  }
}

}  // namespace
}  // namespace lr
