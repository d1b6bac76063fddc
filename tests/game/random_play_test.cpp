// A child who does not know the game reaches its end: the random player, from the menu,
// seeds 1 to 100, each given 1,800 s of game time. At least 95 of them reach the finish
// screen, the median under 900 s (a seed that never gets there counts as the slowest),
// and no run ever passes the parental gate. The seeds are split over five test cases so
// that CTest runs them side by side; each holds its twenty seeds to the share of the whole
// (at most one that does not finish, so 95 of 100 at least; a median under 900 s) and
// prints its figures: how many finished, the median and the worst time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "game/fresh_start.h"
#include "support/game_run.h"

namespace lr {
namespace {

constexpr int kSeeds = 100, kShards = 5;
constexpr double kLimit = 1800, kMedianBound = 900;
constexpr int kMustReach = 95;
constexpr int kFinish = 8;

struct Outcome {
  double reached = -1;  // game time the finish screen opened, -1 for never
  int lastScene = -1;
  bool gatePassed = false;
};

Outcome playSeed(int seed) {
  game::resetProcessState();
  const test::GameRun run = test::playGame({"--monkey", "--seed", std::to_string(seed), "--scene", "0", "--until-scene",
                                            std::to_string(kFinish), "--until-time", std::to_string(kLimit)});
  EXPECT_EQ(run.exitCode, 0) << "seed " << seed;
  Outcome o;
  for (const nlohmann::json& e : run.trace) {
    const std::string ev = e.value("ev", "");
    if (ev == "scene") {
      o.lastScene = e.value("index", -1);
      if (o.lastScene == kFinish && o.reached < 0) o.reached = e.value("t", 0.0);
    } else if (ev == "gate" && e.value("op", "") == "passed") {
      o.gatePassed = true;
    }
  }
  return o;
}

// Sorted times, a seed that did not finish as "never" (after every time).
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end(), [](double a, double b) { return b < 0 ? a >= 0 : (a >= 0 && a < b); });
  const size_t n = times.size();
  auto at = [&](size_t i) { return times[i] < 0 ? 1e9 : times[i]; };
  return n % 2 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2;
}

struct Figures {
  int reached = 0;
  double median = 0, worst = 0;
  std::vector<int> missed;
};

Figures figures(const std::map<int, Outcome>& runs) {
  Figures f;
  std::vector<double> times;
  for (const auto& [seed, o] : runs) {
    times.push_back(o.reached);
    if (o.reached >= 0) {
      ++f.reached;
      f.worst = std::max(f.worst, o.reached);
    } else {
      f.missed.push_back(seed);
    }
  }
  f.median = median(times);
  return f;
}

void print(const char* what, const Figures& f, size_t seeds) {
  std::string missed;
  for (int s : f.missed) missed += " " + std::to_string(s);
  std::printf("%s: %d of %zu seeds reached the finish screen within %.0f s; median %.0f s, worst %.0f s%s%s\n", what,
              f.reached, seeds, kLimit, f.median, f.worst, missed.empty() ? "" : "; not:", missed.c_str());
}

class RandomPlay : public ::testing::TestWithParam<int> {};

// Each case plays every kShards-th seed.
TEST_P(RandomPlay, AChildWhoDoesNotKnowTheGameReachesTheFinish) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the same seeded play as without the sanitizers, ten times slower; the storms cover them";
#endif
  std::map<int, Outcome> runs;
  for (int seed = 1 + GetParam(); seed <= kSeeds; seed += kShards) {
    runs[seed] = playSeed(seed);
    EXPECT_FALSE(runs[seed].gatePassed) << "seed " << seed << " passed the parental gate";
  }
  const Figures f = figures(runs);
  print(("seeds " + std::to_string(1 + GetParam()) + " + " + std::to_string(kShards) + "k").c_str(), f, runs.size());
  EXPECT_LE(static_cast<int>(f.missed.size()), (kSeeds - kMustReach) / kShards);
  EXPECT_LT(f.median, kMedianBound);
}

INSTANTIATE_TEST_SUITE_P(Monkey, RandomPlay, ::testing::Range(0, kShards));

}  // namespace
}  // namespace lr
