/*
 * Drives the tween engine in fixed time steps and checks the values it writes to objects and the
 * completions it calls. A test makes objects, requests tweens, advances the clock with step and
 * compares the transforms with calls, where each completion appears as object:method@seconds in
 * the order it was made. Engine, clock and call list last for a whole test, so table-driven tests
 * clear what one case would pass on to the next. Step sizes are mostly binary fractions, which
 * lets many results be compared for equality.
 */
#include "platform/tween/tween_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/trace.h"
#include "tween_fixture.h"

namespace lr {
namespace {

constexpr float kDt = 1.0f / 64;  // exact in binary, so game time adds up exactly

using test::TweenFixture;
using Calls = std::vector<std::string>;

class Tween : public TweenFixture {};

// After an eighth of a second x is 10 * (1 - 2^-1.25), about 5.8. Seven steps make 0.875 s and
// call nothing; the eighth reaches 1 s.
TEST_F(Tween, DefaultsAreOneSecondOfEaseOutExpoAtOnce) {
  GameObject& a = make("a");
  eng.MoveTo(a, {.x = 10, .oncomplete = "done"});
  step(0.125f);
  EXPECT_NEAR(a.position().x, 10 * (1 - std::exp2(-1.25f)), 1e-5f);
  step(0.125f, 6);
  EXPECT_TRUE(calls.empty());
  step(0.125f);
  EXPECT_EQ(calls, Calls{"a:done@1"});
}

// Neither the durations nor the 1/60 s frames are exact in binary, and the tweens end between
// frames. Equality still has to hold, so the last step must land on the requested number itself,
// without the rounding of start plus distance. The z scale of b was not requested and stays 1.
TEST_F(Tween, FinalValueIsExactlyTheTarget) {
  GameObject& a = make("a", {0.3f, -1.7f, 0});
  GameObject& b = make("b");
  b.setLocalScale({0.7f, 0.7f, 1});
  GameObject& c = make("c");
  eng.MoveTo(a, {.x = 0.1f, .y = -3.7f, .z = 2.3f, .time = 0.77f});
  eng.ScaleTo(b, {.x = 1.13f, .y = 0.01f, .time = 0.5f, .ease = Ease::easeOutElastic});
  eng.RotateTo(c, {.z = 33.3f, .time = 0.9f, .ease = Ease::easeOutBounce});
  step(1.0f / 60, 60);
  EXPECT_EQ(a.position(), (Vec3{0.1f, -3.7f, 2.3f}));
  EXPECT_EQ(b.localScale(), (Vec3{1.13f, 0.01f, 1}));
  EXPECT_EQ(c.localEulerAnglesRaw(), (Vec3{0, 0, 33.3f}));
  EXPECT_EQ(eng.running(), 0u);
}

TEST_F(Tween, AbsentAxesKeepTheirStartValues) {
  GameObject& a = make("a", {1, 2, 3});
  eng.MoveTo(a, {.y = 4, .time = 1, .ease = Ease::linear});
  step(0.5f);
  EXPECT_EQ(a.position(), (Vec3{1, 3, 3}));
}

// The start is the angle the object reports, between 0 and 360. If the target lies more than 180
// away, one full turn is added or taken off, once only: 0 to 181 becomes -179, 350 to 10 becomes
// 370, and -1800 becomes -1440. A distance of exactly 180 is left as it is.
TEST_F(Tween, RotationTargetIsAdjustedOnceAgainstTheReportedAngle) {
  struct Case {
    float from;    // raw z angle set on the object
    float target;  // requested z
    float end;     // z the tween ends on
  };
  const Case cases[] = {
      {0, -1800, -1440},  // four turns, not five
      {5, -5, -5},
      {350, 10, 370},
      {10, 350, -10},
      {0, 180, 180},
      {0, 181, -179},
      {-10, 0, 360},  // reported as 350
      {725, 200, -160},  // reported as 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
    GameObject& o = make("o");
    o.setLocalEulerAngles({0, 0, c.from});
    eng.RotateTo(o, {.z = c.target, .time = 1, .ease = Ease::linear});
    // Read back as reported, not as set: for -10 this is 350, so halfway to 360 the raw angle is
    // 355.
    const float start = o.eulerAngles().z;
    step(0.5f);
    EXPECT_NEAR(o.localEulerAnglesRaw().z, (start + c.end) / 2, 1e-3f);
    step(0.5f);
    EXPECT_EQ(o.localEulerAnglesRaw().z, c.end);
  }
}

// The duration is the distance over the changed axes divided by the speed, and the tween completes
// in the first frame at or after it. Rocking 10 degrees at 45/s takes 0.222 s, or 14.2 frames, so
// frame 15. For a rotation the distance is taken after the adjustment: 1440 / 300 = 4.8 s, where
// 1800 would give 6 s.
TEST_F(Tween, SpeedSetsTheDurationFromTheDistance) {
  struct Case {
    const char* what;
    TweenKind kind;
    Vec3 from;
    TweenRequest req;
    int frame;  // the frame of 1/64 s in which it completes
  };
  const Case cases[] = {
      {"move 5 units at 5/s", TweenKind::Move, {0, 0, 0}, {.x = 3, .y = 4, .speed = 5.0f}, 64},
      {"rock 10 degrees at 45/s", TweenKind::Rotate, {0, 0, 5}, {.z = -5, .speed = 45.0f}, 15},  // 0.222 s
      {"spin after adjustment at 300/s", TweenKind::Rotate, {}, {.z = -1800, .speed = 300.0f}, 308},  // 4.8 s
      {"scale 0.02 at 0.1/s", TweenKind::Scale, {1, 1, 1}, {.x = 0.98f, .speed = 0.1f}, 13},  // 0.2 s
      {"speed wins over time", TweenKind::Move, {}, {.x = 2, .time = 9, .speed = 4.0f}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng.clear();
    calls.clear();
    GameObject& o = make("o");
    if (c.kind == TweenKind::Move) o.setPosition(c.from);
    if (c.kind == TweenKind::Rotate) o.setEulerAngles(c.from);
    if (c.kind == TweenKind::Scale) o.setLocalScale(c.from);
    // The table is const, so the kind and the completion are filled into a copy. start takes the
    // kind from the request, which lets one loop serve moves, rotations and scales.
    TweenRequest req = c.req;
    req.kind = c.kind;
    req.oncomplete = "done";
    eng.start(o, req);
    int frame = 0;
    // The cap turns a tween that never completes into a failed comparison instead of an endless
    // loop.
    while (calls.empty() && frame < 1000) {
      ++frame;
      step(kDt);
    }
    EXPECT_EQ(frame, c.frame);
  }
}

// One leg takes 1.5 s: half a second of waiting, then a second of motion. Legs end at 1.5, 3 and
// 4.5 s, and each calls the completion, whichever way it ran.
TEST_F(Tween, PingPongRunsBackByTheSameCurveAndWaitsTheDelayAgain) {
  GameObject& a = make("a");
  eng.ScaleTo(a, {.x = 2, .time = 1, .delay = 0.5f, .ease = Ease::easeOutSine, .looptype = LoopType::pingPong,
                  .oncomplete = ""});
  step(0.25f, 2);  // the delay
  EXPECT_EQ(a.localScale().x, 1.0f);
  step(0.25f);
  const float forwardQuarter = a.localScale().x;
  EXPECT_NEAR(forwardQuarter, 1 + std::sin(0.25f * 3.14159265f / 2), 1e-6f);
  step(0.25f, 3);
  EXPECT_EQ(a.localScale().x, 2.0f);
  EXPECT_EQ(calls, Calls{"a:@1.5"});
  step(0.25f, 2);  // waits at the target
  EXPECT_EQ(a.localScale().x, 2.0f);
  step(0.25f, 3);  // played backwards: three quarters back is the forward quarter mark
  // At 2.75 s the way back is three quarters done and x is about 1.383, the forward value at one
  // quarter. A fresh ease-out from 2 down to 1 would already be at about 1.076.
  EXPECT_NEAR(a.localScale().x, forwardQuarter, 1e-6f);
  step(0.25f);
  EXPECT_EQ(a.localScale().x, 1.0f);
  step(0.25f, 6);
  EXPECT_EQ(calls, (Calls{"a:@1.5", "a:@3", "a:@4.5"}));
  EXPECT_EQ(eng.running(), 1u);
}

// The run ends at 1.5 s with x = 4, and the object stays there through the delay. It jumps to 0 at
// 2 s, when the wait is over, and has moved by 1 a quarter of a second later.
TEST_F(Tween, LoopJumpsBackToTheStartAndWaitsTheDelayAgain) {
  GameObject& a = make("a");
  eng.MoveTo(a, {.x = 4, .time = 1, .delay = 0.5f, .ease = Ease::linear, .looptype = LoopType::loop, .oncomplete = ""});
  step(0.25f, 6);
  EXPECT_EQ(a.position().x, 4.0f);
  step(0.25f);
  EXPECT_EQ(a.position().x, 4.0f);  // the delay is waited at the end of the run
  step(0.25f);
  EXPECT_EQ(a.position().x, 0.0f);
  step(0.25f);
  EXPECT_EQ(a.position().x, 1.0f);
  step(0.25f, 9);
  EXPECT_EQ(calls, (Calls{"a:@1.5", "a:@3", "a:@4.5"}));
}

// Runs end at 0.75, 1.5, 2.25 and 3 s and are reported in the frame that reaches them. If the time
// left over at an end were dropped, each run would need two whole frames and only three
// completions would come, at 1, 2 and 3 s.
TEST_F(Tween, LoopWithoutDelayCarriesTimeOverTheEnd) {
  GameObject& a = make("a");
  eng.RotateTo(a, {.z = 90, .time = 0.75f, .ease = Ease::linear, .looptype = LoopType::loop, .oncomplete = ""});
  step(0.5f, 6);  // 3 s: four runs of 0.75 s
  EXPECT_EQ(calls, (Calls{"a:@1", "a:@1.5", "a:@2.5", "a:@3"}));
}

// The completion name then doubles as a label: in the expected calls it shows which of two
// competing requests survived.
TweenRequest moveX(float x, const char* then, float time = 1, float delay = 0) {
  return {.x = x, .time = time, .delay = delay, .oncomplete = then};
}

// The conflict check runs when a tween starts, which is after its delay, and looks at tweens of
// the same kind already started on the object. An identical one makes the newcomer give way;
// otherwise the older is removed without its completion. Target, duration and completion name all
// count as differences.
TEST_F(Tween, ConflictRule) {
  struct Case {
    const char* what;
    TweenRequest first;
    float gap;  // seconds between the two requests
    TweenRequest second;
    Calls expected;
  };
  // Two cases traced: the move to 6 runs at once, the move to 5 starts at 0.25 s, removes it and
  // ends at 0.75 s. In the last case the first tween runs from 0.25 to 1.25 s; its twin, requested
  // at 0.5 s, starts at 0.75 s, finds it running and goes, so only one call is made.
  const Case cases[] = {
      {"different target: the older goes without completion", moveX(5, "a"), 0.25f, moveX(6, "b"), {"o:b@1.25"}},
      {"differs only in completion", moveX(5, "a"), 0.25f, moveX(5, "b"), {"o:b@1.25"}},
      {"differs only in time", moveX(5, "a"), 0, moveX(5, "a", 2), {"o:a@2"}},
      {"identical: the new one goes", moveX(5, "a"), 0.25f, moveX(5, "a"), {"o:a@1"}},
      {"older in its delay is not compared", moveX(5, "a", 1, 1.5f), 0, moveX(6, "b"), {"o:b@1", "o:a@2.5"}},
      {"starting after a delay removes the started one", moveX(6, "b"), 0, moveX(5, "a", 0.5f, 0.25f),
       {"o:a@0.75"}},
      {"identical delayed request gives way when it starts", moveX(5, "a", 1, 0.25f), 0.5f, moveX(5, "a", 1, 0.25f),
       {"o:a@1.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng.clear();
    calls.clear();
    now = 0;
    GameObject& o = make("o");
    eng.MoveTo(o, c.first);
    // The gap in whole frames: 0.25 s is 16 of them, and 0 puts both requests before the same
    // step.
    step(kDt, static_cast<int>(c.gap / kDt));
    eng.MoveTo(o, c.second);
    step(kDt, 64 * 3);
    EXPECT_EQ(calls, c.expected);
  }
}

// Three kinds run side by side on one object without conflict. The second scale must find the
// first although that one is paused; otherwise both would run after Resume and "scale" would be
// called at 1 s.
TEST_F(Tween, ConflictComparesPausedTweensAndOnlyTheSameKind) {
  GameObject& o = make("o");
  eng.MoveTo(o, {.x = 5, .oncomplete = "move"});
  eng.ScaleTo(o, {.x = 2, .oncomplete = "scale"});
  eng.RotateTo(o, {.z = 20, .time = 0.5f, .oncomplete = "rotate"});
  EXPECT_EQ(eng.runningOn(o), 3u);
  eng.Pause(o);
  eng.ScaleTo(o, {.x = 3, .time = 0.5f, .oncomplete = "scale2"});  // replaces the paused scale
  eng.Resume(o);
  step(kDt, 64);
  EXPECT_EQ(calls, (Calls{"o:rotate@0.5", "o:scale2@0.5", "o:move@1"}));
  EXPECT_EQ(o.localScale().x, 3.0f);
}

// Half of a's delay of 1 s has passed when it is paused for 5 s. On resuming at 5.5 s the other
// half is still owed, so motion runs from 6 to 6.5 s, while b completes undisturbed.
TEST_F(Tween, PauseKeepsTheRemainingDelayAndStopCallsNothing) {
  GameObject& a = make("a");
  GameObject& b = make("b");
  eng.MoveTo(a, {.x = 1, .time = 0.5f, .delay = 1, .oncomplete = "a"});
  eng.MoveTo(b, {.x = 1, .time = 0.5f, .oncomplete = "b"});
  step(0.25f, 2);
  eng.Pause(a);
  step(0.25f, 20);
  eng.Resume(a);
  step(0.25f);
  EXPECT_EQ(a.position().x, 0.0f);  // 0.25 s of the delay still to wait
  step(0.25f, 3);
  EXPECT_EQ(calls, (Calls{"b:b@0.5", "a:a@6.5"}));

  // Second part: a tween stopped while paused cannot be resumed. The position stays put, and the
  // call count stays at the two from above.
  eng.MoveTo(a, {.x = 3, .oncomplete = "never"});
  step(0.25f);
  const float x = a.position().x;
  eng.Pause(a);
  step(0.25f, 8);
  EXPECT_EQ(a.position().x, x);
  eng.Stop(a);
  eng.Resume(a);
  step(0.25f, 8);
  EXPECT_EQ(a.position().x, x);
  EXPECT_EQ(eng.runningOn(a), 0u);
  EXPECT_EQ(calls.size(), 2u);
}

// child is held by its inactive parent, solo by its own state and in the middle of its delay. Both
// lose the 2 s from 0.25 to 2.25: child then needs 0.75 s more and ends at 3 s, solo 0.25 s of
// delay and 1 s of motion, ending at 3.5 s.
TEST_F(Tween, InactiveObjectsDoNotAdvance) {
  GameObject& parent = make("parent");
  GameObject& child = make("child", {}, &parent);
  GameObject& solo = make("solo");
  eng.MoveTo(child, {.x = 1, .time = 1, .ease = Ease::linear, .oncomplete = "c"});
  eng.MoveTo(solo, {.x = 1, .time = 1, .delay = 0.5f, .ease = Ease::linear, .oncomplete = "s"});
  step(0.25f);
  parent.SetActive(false);
  solo.SetActive(false);
  step(0.25f, 8);
  EXPECT_EQ(child.localPosition().x, 0.25f);
  parent.SetActive(true);
  solo.SetActive(true);
  step(0.25f, 6);
  EXPECT_EQ(calls, (Calls{"child:c@3", "solo:s@3.5"}));
}

// The parent scales by 2, turns by 90 degrees and shifts by 10, so local (1, 0) becomes (2, 0),
// then (0, 2), then world (10, 2). Without islocal the target and the path between are in world
// space, and halfway to the origin is (5, 1).
TEST_F(Tween, WorldOrLocal) {
  GameObject& parent = make("parent", {10, 0, 0});
  parent.setLocalEulerAngles({0, 0, 90});
  parent.setLocalScale({2, 2, 1});
  GameObject& world = make("world", {1, 0, 0}, &parent);
  GameObject& local = make("local", {1, 0, 0}, &parent);
  eng.MoveTo(world, {.x = 0, .y = 0, .time = 1, .ease = Ease::linear});
  eng.MoveTo(local, {.x = 3, .time = 1, .ease = Ease::linear, .islocal = true});
  EXPECT_NEAR(world.position().y, 2.0f, 1e-5f);  // the child sits at world (10, 2)
  step(0.5f);
  EXPECT_NEAR(world.position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(world.position().y, 1.0f, 1e-5f);
  EXPECT_EQ(local.localPosition(), (Vec3{2, 0, 0}));
  step(0.5f);
  EXPECT_NEAR(world.position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(world.position().y, 0.0f, 1e-5f);
  EXPECT_EQ(local.localPosition(), (Vec3{3, 0, 0}));

  // Unturned itself, this child reports the parent's 90 degrees, so its world rotation covers only
  // 10 degrees and passes 95. The local one starts from 0 and passes 50.
  GameObject& turned = make("turned", {}, &parent);
  eng.RotateTo(turned, {.z = 100, .time = 1, .ease = Ease::linear});  // world 90 -> 100
  eng.RotateTo(local, {.z = 100, .time = 1, .ease = Ease::linear, .islocal = true});  // local 0 -> 100
  step(0.5f);
  EXPECT_NEAR(turned.eulerAngles().z, 95.0f, 1e-4f);
  EXPECT_NEAR(local.localEulerAnglesRaw().z, 50.0f, 1e-4f);
}

// A world-space move of a child is written against its parent as the walk in request order
// finds it: moved already when the parent's tween came first, not yet when it came later.
TEST_F(Tween, AChildInWorldSpaceSeesItsParentAsRequestOrderLeavesIt) {
  for (const bool parentFirst : {false, true}) {
    SCOPED_TRACE(parentFirst ? "parent first" : "child first");
    eng.clear();
    GameObject& parent = make("parent");
    GameObject& child = make("child", {1, 0, 0}, &parent);
    const TweenRequest stay{.x = 1, .time = 1, .ease = Ease::linear};  // world x 1 throughout
    if (!parentFirst) eng.MoveTo(child, stay);
    eng.MoveTo(parent, {.x = 10, .time = 1, .ease = Ease::linear});
    if (parentFirst) eng.MoveTo(child, stay);
    step(0.5f);
    EXPECT_EQ(parent.localPosition().x, 5.0f);
    // Halfway, the parent is at 5. Written after it, the child needs local -4 to stand at world 1.
    // Written before it, the child still saw the parent at 0 and kept local 1, so the parent's
    // step then carried it along.
    EXPECT_EQ(child.localPosition().x, parentFirst ? -4.0f : 1.0f);
  }
}

void expectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

class PathTween : public TweenFixture {
 protected:
  PathTween() {
    // Sections of length 4, 1, 1 and 2.
    eng.setPath("Yes", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {5, 1, 0}, {5, 3, 0}});
  }
};

// Four sections share 2 s, so each takes 0.5 s whether it is 4 units long or 1. The object already
// stands on the first point, so no section is added in front. Between points only the range of x
// is checked.
TEST_F(PathTween, EachSectionTakesAnEqualShareAndPassesThroughThePoints) {
  GameObject& a = make("a");
  a.setLocalEulerAngles({0, 0, 30});
  eng.MoveTo(a, {.path = eng.path("yes"), .time = 2, .ease = Ease::linear, .oncomplete = "done"});
  step(0.25f, 2);
  EXPECT_EQ(a.position(), (Vec3{4, 0, 0}));
  step(0.25f, 2);
  EXPECT_EQ(a.position(), (Vec3{4, 1, 0}));
  step(0.25f);
  EXPECT_GT(a.position().x, 4.0f);
  EXPECT_LT(a.position().x, 5.0f);
  step(0.25f);
  EXPECT_EQ(a.position(), (Vec3{5, 1, 0}));
  step(0.25f, 2);
  EXPECT_EQ(a.position(), (Vec3{5, 3, 0}));
  EXPECT_EQ(calls, Calls{"a:done@2"});
  EXPECT_EQ(a.localEulerAnglesRaw().z, 30.0f);  // a path never turns the object
}

// Standing away from the first point adds a section leading to it. Five sections in 5 s take one
// second each: (0, 0, 0) is reached at 1 s, (4, 0, 0) at 2 s and the last point at 5 s.
TEST_F(PathTween, StartsFromTheObjectWhenItIsNotAtTheFirstPoint) {
  GameObject& a = make("a", {-4, 0, 0});
  eng.MoveTo(a, {.path = eng.path("YES"), .time = 5, .ease = Ease::linear});
  step(0.5f);
  EXPECT_GT(a.position().x, -4.0f);
  EXPECT_LT(a.position().x, 0.0f);
  step(0.5f);
  expectNear(a.position(), {0, 0, 0});
  step(1);
  expectNear(a.position(), {4, 0, 0});
  step(3);
  EXPECT_EQ(a.position(), (Vec3{5, 3, 0}));
}

TEST_F(PathTween, EndTangentsMirrorTheNeighbours) {
  // Two points with mirrored ends give even motion along the line between them.
  eng.setPath("line", {{0, 0, 0}, {2, 0, 0}});
  // Mirroring puts the outer neighbours at x = -2 and x = 4. With the points at 0 and 2 that makes
  // four evenly spaced positions, hence an even 0.5 per quarter second.
  GameObject& a = make("a");
  eng.MoveTo(a, {.path = eng.path("line"), .time = 1, .ease = Ease::linear});
  for (int i = 1; i < 4; ++i) {
    step(0.25f);
    EXPECT_NEAR(a.position().x, 0.5f * static_cast<float>(i), 1e-6f);
    EXPECT_EQ(a.position().y, 0.0f);
  }
}

// The way back visits the same points in reverse: half a second after the turn the object is one
// section back at (5, 1, 0), and after 2 s it stands on the first point again.
TEST_F(PathTween, PingPongReturnsAlongThePath) {
  GameObject& a = make("a");
  eng.MoveTo(a, {.path = eng.path("yes"), .time = 2, .ease = Ease::linear, .looptype = LoopType::pingPong});
  step(0.5f, 4);
  EXPECT_EQ(a.position(), (Vec3{5, 3, 0}));
  step(0.5f);
  EXPECT_EQ(a.position(), (Vec3{5, 1, 0}));
  step(0.5f, 3);
  EXPECT_EQ(a.position(), (Vec3{0, 0, 0}));
}

// findPath answers an unknown name with an empty result, path throws. Setting "YES" replaces the
// points stored as "Yes", so looking up "yes" now finds a single point.
TEST_F(PathTween, PathNamesAreLookedUpWithoutRegardToCase) {
  EXPECT_EQ(eng.findPath("yes"), eng.findPath("YES"));
  EXPECT_TRUE(eng.findPath("yEs"));
  EXPECT_FALSE(eng.findPath("no"));
  eng.setPath("YES", {{1, 1, 0}});  // replaces, whatever the case
  EXPECT_EQ(eng.pathPoints(eng.path("yes")).size(), 1u);
  EXPECT_THROW(eng.path("no"), LookupError);
}

// A completion goes to the tweened object unless a target is named, as ctl is here. An empty name
// is still a completion and is called with an empty string; only leaving it out means no call.
TEST_F(Tween, CompletionTargetAndEmptyName) {
  GameObject& a = make("a");
  GameObject& ctl = make("ctl");
  eng.MoveTo(a, {.x = 1, .time = 0.5f, .oncomplete = "step2", .oncompletetarget = ctl.id()});
  eng.ScaleTo(a, {.x = 2, .time = 0.5f, .oncomplete = ""});
  eng.RotateTo(a, {.z = 2, .time = 0.5f});  // no completion: nothing is called
  step(0.5f);
  EXPECT_EQ(calls, (Calls{"ctl:step2@0.5", "a:@0.5"}));
}

// A value tween reports its end through its own callback instead of calls, and the callback here
// chains the next one on the same image. Pausing and resuming the object covers such tweens too.
TEST_F(Tween, ValueTweenOfAFillAmount) {
  GameObject& bar = make("fillBar");
  bar.image = std::make_unique<UiImage>();
  UiImage& img = *bar.image;
  img.setFillAmount(0);
  int halves = 0;
  eng.ValueTo(bar, img, 0.5f, 2, Ease::linear, [&] {
    ++halves;
    eng.ValueTo(bar, img, 1, 2, Ease::linear, [&] { ++halves; });
  });
  step(0.25f, 4);
  EXPECT_EQ(img.fillAmount(), 0.25f);
  step(0.25f, 4);
  // At 2 s the first tween ends on 0.5 and the second is requested from inside its completion. It
  // begins moving a frame later; a step in this frame would already show 0.5625.
  EXPECT_EQ(img.fillAmount(), 0.5f);
  EXPECT_EQ(halves, 1);
  step(0.25f, 4);
  EXPECT_EQ(img.fillAmount(), 0.75f);
  eng.Pause(bar);
  step(0.25f, 4);
  EXPECT_EQ(img.fillAmount(), 0.75f);
  eng.Resume(bar);
  step(0.25f, 4);
  EXPECT_EQ(img.fillAmount(), 1.0f);
  EXPECT_EQ(halves, 2);
  EXPECT_EQ(eng.running(), 0u);
}

// Collects each trace line as JSON and compares the whole sequence, so both the order of events
// and their fields are fixed. A request shows absent axes as null, while a start shows the target
// actually used, with those axes filled in and a rotation adjusted.
TEST_F(Tween, TraceEvents) {
  std::vector<nlohmann::json> lines;
  Trace trace;
  trace.setSink([&](std::string_view l) { lines.push_back(nlohmann::json::parse(l)); });
  eng.setTrace(&trace);
  eng.setPath("go", {{0, 0, 0}, {1, 0, 0}});
  GameObject& a = make("a");
  GameObject& b = make("b");
  eng.MoveTo(a, {.x = 2, .y = 3, .time = 0.5f});
  eng.MoveTo(a, {.x = 4});                                                       // replaces the first
  eng.RotateTo(b, {.z = -1800, .time = 1, .looptype = LoopType::loop});          // never "complete"
  eng.MoveTo(b, {.path = eng.path("go"), .time = 0.5f, .delay = 0.25f});
  // In these 1.5 s b's move waits until 0.25 s and ends at 0.75 s, before a's move ends at 1 s,
  // hence the order of the two "complete" events. The looping rotation also passes its end at 1 s
  // but logs nothing.
  step(0.25f, 6);
  eng.Stop(b);
  eng.ScaleTo(a, {.x = 2});
  eng.objectDestroyed(a);

  using nlohmann::json;
  auto ops = json::array();
  for (auto& l : lines) {
    EXPECT_EQ(l["ev"], "tween");
    // Time and frame are left out of the comparison; the event name has just been checked.
    l.erase("t");
    l.erase("frame");
    l.erase("ev");
    ops.push_back(l);
  }
  const json expected = json::parse(R"([
    {"op":"request","object":"a","kind":"move","target":[2,3,null]},
    {"op":"start","object":"a","kind":"move","target":[2,3,0]},
    {"op":"request","object":"a","kind":"move","target":[4,null,null]},
    {"op":"removed","object":"a","kind":"move","reason":"conflict"},
    {"op":"start","object":"a","kind":"move","target":[4,0,0]},
    {"op":"request","object":"b","kind":"rotate","target":[null,null,-1800]},
    {"op":"start","object":"b","kind":"rotate","target":[0,0,-1440]},
    {"op":"request","object":"b","kind":"move","path":"go"},
    {"op":"start","object":"b","kind":"move","target":[1,0,0],"path":"go"},
    {"op":"complete","object":"b","kind":"move"},
    {"op":"complete","object":"a","kind":"move"},
    {"op":"removed","object":"b","kind":"rotate","reason":"stop"},
    {"op":"request","object":"a","kind":"scale","target":[2,null,null]},
    {"op":"start","object":"a","kind":"scale","target":[2,1,1]},
    {"op":"removed","object":"a","kind":"scale","reason":"destroyed"}
  ])");
  EXPECT_EQ(ops, expected) << ops.dump(1);
}

// An object freed without the engine being told, its index taken by a new object in the same
// core: each kind of waiting or running tween of the old one is dropped at the next step and
// never moves the new object, calls nothing and leaves the new object's tweens alone.
TEST_F(Tween, ATweenOfAGoneObjectNeverReachesTheObjectInItsPlace) {
  struct Case {
    const char* name;
    std::function<void(TweenEngine&, GameObject&)> start;
  };
  // Lives outside the objects, so the value tween's image remains after old is freed and a late
  // write would show up as a changed fill amount.
  UiImage img;
  const Case cases[] = {
      {"running move", [](TweenEngine& e, GameObject& o) { e.MoveTo(o, {.x = 5, .oncomplete = "done"}); }},
      {"waiting rotation",
       [](TweenEngine& e, GameObject& o) { e.RotateTo(o, {.z = 90, .delay = 2 * kDt, .oncomplete = "done"}); }},
      {"paused scale",
       [](TweenEngine& e, GameObject& o) {
         e.ScaleTo(o, {.x = 3, .oncomplete = "done"});
         e.Pause(o);
       }},
      {"ping-pong path",
       [](TweenEngine& e, GameObject& o) {
         e.MoveTo(o, {.path = e.path("go"), .time = 4 * kDt, .looptype = LoopType::pingPong, .oncomplete = "done"});
       }},
      {"fill amount", [&](TweenEngine& e, GameObject& o) { e.ValueTo(o, img, 0, 4 * kDt, Ease::linear, nullptr); }},
  };
  std::vector<nlohmann::json> lines;
  Trace trace;
  trace.setSink([&](std::string_view l) { lines.push_back(nlohmann::json::parse(l)); });
  eng.setTrace(&trace);
  eng.setPath("go", {{1, 1, 0}, {2, 0, 0}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The ids are read from the objects, so the table entries must go before the objects are
    // freed. The engine needs no clearing, as each round ends by checking that it is empty.
    for (const auto& o : objs) objects.remove(o->id());
    objs.clear();
    calls.clear();
    now = 0;
    img.setFillAmount(1);
    GameObject& old = make("old", {1, 1, 0});
    GameObject& other = make("other");
    k.start(eng, old);
    // Its delay is longer than all the steps taken before the final checks, so this one is still
    // waiting when its object goes.
    eng.RotateTo(old, {.z = 45, .delay = 8 * kDt});  // a second tween in the old object's list
    // Due in its second frame, the first one after the replacement. Its completion shows that the
    // walk carries on past the tweens it drops.
    eng.MoveTo(other, {.x = 1, .time = 2 * kDt, .oncomplete = "done"});
    step(kDt);
    // The value after the one step old was alive for: in the fill case 1 has gone down to 0.75 and
    // must stay there.
    const float fill = img.fillAmount();
    const ObjectCore* oldCore = &old.core();
    GameObject& fresh = remake(old, "fresh");
    ASSERT_EQ(&fresh.core(), oldCore);  // the danger: a pointer kept to the old transform reaches the new one
    lines.clear();
    step(kDt, 4);
    EXPECT_EQ(fresh.localPosition(), Vec3{});
    EXPECT_EQ(fresh.localEulerAngles(), Vec3{});
    EXPECT_EQ(fresh.localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(img.fillAmount(), fill);
    EXPECT_EQ(calls, Calls{"other:done@0.03125"});
    EXPECT_EQ(eng.runningOn(fresh), 0u);
    EXPECT_EQ(eng.running(), 0u);
    size_t gone = 0;
    for (const auto& l : lines)
      if (l["op"] == "removed") {
        EXPECT_EQ(l["reason"], "gone");
        // No name is logged, because the object that bore it no longer exists.
        EXPECT_FALSE(l.contains("object"));
        ++gone;
      }
    // The case's own tween and the waiting rotation, each removed once, whether it was running,
    // waiting or paused.
    EXPECT_EQ(gone, 2u);
    // The new object's own tweens run, and stopping them touches nothing of the old list.
    eng.ScaleTo(fresh, {.x = 2, .time = kDt});
    eng.Stop(fresh);
    eng.MoveTo(fresh, {.x = 2, .time = kDt});
    step(kDt);
    EXPECT_EQ(fresh.localPosition().x, 2.0f);
    // The scale tween was stopped before a step could reach it, so only the move left its mark.
    EXPECT_EQ(fresh.localScale().x, 1.0f);
    EXPECT_EQ(eng.running(), 0u);
  }
}

}  // namespace
}  // namespace lr
