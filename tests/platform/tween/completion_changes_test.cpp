// Completions that stop, start or destroy tweens while the engine walks its list: no tween
// may be lost, doubled or run in the frame it was requested.
#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace lr {
namespace {

// Sixty-four of these frames add up to exactly 1 s, so the times in the expected calls and the
// test now == 1.0f can be compared without tolerance.
constexpr float kDt = 1.0f / 64;
using Calls = std::vector<std::string>;

class CompletionChanges : public test::TweenFixture {
 protected:
  // Lets one test run many patterns from an empty engine at time 0. Tweens go before the objects
  // they move, and onCompletion is emptied because its lambda refers to locals of the loop round
  // that has just ended.
  void reset() {
    eng.clear();
    objs.clear();
    calls.clear();
    onCompletion = nullptr;
    now = 0;
  }
  // Five objects, each with a 1 s loop whose completion ("tick") fires every second.
  std::vector<GameObject*> tickers() {
    std::vector<GameObject*> o;
    for (int i = 0; i < 5; ++i) {
      o.push_back(&make(name("o", static_cast<size_t>(i))));
      eng.MoveTo(*o.back(), {.x = 1, .time = 1, .looptype = LoopType::loop, .oncomplete = "tick"});
    }
    return o;
  }
  static std::string name(const char* prefix, size_t i) {
    std::string n = prefix;
    n += std::to_string(i);
    return n;
  }
  // The calls expected from one second's ticks, in request order, which is also the order of the
  // engine's walk: ticks({1, 3}, 2) gives "o1:tick@2" and "o3:tick@2".
  static Calls ticks(const std::vector<int>& alive, int second) {
    Calls c;
    for (int i : alive) c.push_back(name("o", static_cast<size_t>(i)) + ":tick@" + std::to_string(second));
    return c;
  }
};

// Indices into tickers(). In each pattern stopped and alive together hold 0 to 4 exactly once, so
// alive.size() is also the number of tweens left running.
struct Pattern {
  const char* name;
  std::vector<int> stopped;
  std::vector<int> alive;
};
const Pattern kPatterns[] = {
    {"first", {0}, {1, 2, 3, 4}},
    {"last", {4}, {0, 1, 2, 3}},
    {"alternate", {0, 2, 4}, {1, 3}},
    {"all", {0, 1, 2, 3, 4}, {}},
};

// The killer's place in the request order decides what second 1 looks like. For "alternate" with
// the killer first, its completion precedes o1 and o3, and o0, o2 and o4 stay silent. With the
// killer last, all five have ticked before it stops three of them. From second 2 on both orders
// give the same calls.
TEST_F(CompletionChanges, StoppingOtherObjectsInTheSameFrame) {
  for (bool killerFirst : {true, false}) {
    for (const Pattern& p : kPatterns) {
      SCOPED_TRACE(std::string(p.name) + (killerFirst ? ", stopped before their turn" : ", stopped after it"));
      reset();
      GameObject& killer = make("killer");
      const TweenRequest kill{.x = 1, .time = 1, .oncomplete = "kill"};
      if (killerFirst) eng.MoveTo(killer, kill);
      std::vector<GameObject*> o = tickers();
      if (!killerFirst) eng.MoveTo(killer, kill);
      onCompletion = [&](ObjectId, std::string_view m) {
        if (m == "kill")
          for (int k : p.stopped) eng.Stop(*o[static_cast<size_t>(k)]);
      };
      step(kDt, 64 * 3);

      Calls expected;
      if (killerFirst) expected.push_back("killer:kill@1");
      for (const auto& c : ticks(killerFirst ? p.alive : std::vector<int>{0, 1, 2, 3, 4}, 1)) expected.push_back(c);
      if (!killerFirst) expected.push_back("killer:kill@1");
      for (int s = 2; s <= 3; ++s)
        for (const auto& c : ticks(p.alive, s)) expected.push_back(c);
      EXPECT_EQ(calls, expected);
      // The killer does not loop, so it has left the list by itself and only the surviving tickers
      // count.
      EXPECT_EQ(eng.running(), p.alive.size());
    }
  }
}

// A tween in mid-run, stopped by a completion: it has taken the frame's step when it was
// requested before the completing tween, and not when requested after it.
TEST_F(CompletionChanges, AStopInACompletionComesBeforeTheStepOfLaterTweensOnly) {
  GameObject& early = make("early");
  GameObject& ender = make("ender");
  GameObject& late = make("late");
  const TweenRequest slow{.x = 4, .time = 4, .ease = Ease::linear};  // x = seconds run
  eng.MoveTo(early, slow);
  eng.MoveTo(ender, {.x = 1, .time = 0.5f, .ease = Ease::linear, .oncomplete = "end"});
  eng.MoveTo(late, slow);
  onCompletion = [&](ObjectId, std::string_view) {
    eng.Stop(early);
    eng.Stop(late);
  };
  // Frame one takes both slow tweens to 0.25. In frame two early steps to 0.5, ender completes and
  // stops both, and late is never reached, so it keeps 0.25.
  step(0.25f, 2);
  EXPECT_EQ(calls, (Calls{"ender:end@0.5"}));
  EXPECT_EQ(early.localPosition().x, 0.5f);
  EXPECT_EQ(late.localPosition().x, 0.25f);
}

// Each stop comes from the completion of the very tween it removes. The tick at second 1 is
// therefore still recorded for all five, but a stopped loop must not go into another run
// afterwards.
TEST_F(CompletionChanges, StoppingItselfInItsOwnCompletion) {
  for (const Pattern& p : kPatterns) {
    SCOPED_TRACE(p.name);
    reset();
    std::vector<GameObject*> o = tickers();
    onCompletion = [&](ObjectId id, std::string_view) {
      for (int k : p.stopped)
        if (o[static_cast<size_t>(k)]->id() == id) eng.Stop(*o[static_cast<size_t>(k)]);
    };
    step(kDt, 64 * 2);
    Calls expected = ticks({0, 1, 2, 3, 4}, 1);
    for (const auto& c : ticks(p.alive, 2)) expected.push_back(c);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(eng.running(), p.alive.size());
  }
}

// Tells the engine of two destructions while it stands on o1; the objects themselves stay in objs.
// o3 is due in the same frame but must not tick, which leaves o0, o2 and o4.
TEST_F(CompletionChanges, DestroyingObjectsAndClearingInACompletion) {
  std::vector<GameObject*> o = tickers();
  onCompletion = [&](ObjectId id, std::string_view) {
    if (id == o[1]->id()) {
      eng.objectDestroyed(*o[1]);  // itself
      eng.objectDestroyed(*o[3]);  // one later in the walk
    }
  };
  step(kDt, 64);
  EXPECT_EQ(calls, (Calls{"o0:tick@1", "o1:tick@1", "o2:tick@1", "o4:tick@1"}));
  EXPECT_EQ(eng.running(), 3u);

  calls.clear();
  // Clearing everything from o2's completion ends the walk there: o0 has already ticked at second
  // 2, o4 would have been next and must stay silent.
  onCompletion = [&](ObjectId id, std::string_view) {
    if (id == o[2]->id()) eng.clear();
  };
  step(kDt, 64 * 2);
  EXPECT_EQ(calls, (Calls{"o0:tick@2", "o2:tick@2"}));
  EXPECT_EQ(eng.running(), 0u);
}

// The completion requests x = 2, then x = 3, and at its third call returns, so three runs of one
// second follow each other on one object.
TEST_F(CompletionChanges, ChainedStepsOnTheSameObjectStartInTheNextFrame) {
  GameObject& a = make("a");
  int step_ = 0;
  onCompletion = [&](ObjectId, std::string_view m) {
    if (m != "next" || ++step_ == 3) return;
    // Requested during the walk: the new tween must not advance before the next frame.
    eng.MoveTo(a, {.x = static_cast<float>(step_ + 1), .time = 1, .ease = Ease::linear, .oncomplete = "next"});
  };
  eng.MoveTo(a, {.x = 1, .time = 1, .ease = Ease::linear, .oncomplete = "next"});
  step(kDt, 64);
  EXPECT_EQ(a.position().x, 1.0f);
  step(kDt);
  // One frame into the second run, which goes from 1 to 2 in a second, x has moved by one kDt. Had
  // the new tween also advanced in the frame of its request, it would be a frame ahead here and
  // complete early.
  EXPECT_EQ(a.position().x, 1 + kDt);
  step(kDt, 64 * 3);
  EXPECT_EQ(calls, (Calls{"a:next@1", "a:next@2", "a:next@3"}));
  EXPECT_EQ(a.position().x, 3.0f);
  EXPECT_EQ(eng.running(), 0u);
}

TEST_F(CompletionChanges, StartingManyTweensGrowsThePoolSafely) {
  // No reserve: the pool grows while the completion runs and the walk goes on.
  std::vector<GameObject*> o = tickers();
  std::vector<GameObject*> spawned;
  for (size_t i = 0; i < 300; ++i) spawned.push_back(&make(name("n", i)));
  onCompletion = [&](ObjectId id, std::string_view m) {
    // Only o0's first tick spawns. It is the first completion of the walk, so the other four
    // tickers are still to be visited when 300 new tweens enter the pool.
    if (m == "tick" && id == o[0]->id() && now == 1.0f)
      for (GameObject* n : spawned) eng.MoveTo(*n, {.x = 2, .time = 0.5f, .oncomplete = "spawned"});
  };
  step(kDt, 64);
  // All four later tickers were still called after the growth, and none of the new tweens
  // completed in this frame.
  EXPECT_EQ(calls, ticks({0, 1, 2, 3, 4}, 1));
  EXPECT_EQ(eng.running(), 305u);
  calls.clear();
  step(kDt, 32);
  // The tickers are next due at second 2, so these 32 frames bring the 300 spawned completions
  // alone, in the order of their requests.
  ASSERT_EQ(calls.size(), 300u);
  for (size_t i = 0; i < spawned.size(); ++i) {
    EXPECT_EQ(calls[i], name("n", i) + ":spawned@1.5");
    EXPECT_EQ(spawned[i]->position().x, 2.0f);
  }
  EXPECT_EQ(eng.running(), 5u);
}

}  // namespace
}  // namespace lr
