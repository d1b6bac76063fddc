// Storms of random play. For each seed the monkey plays 60 s of game time, starting in scene
// seed % (number of scenes); then the autoplayer takes over wherever the game is and must
// play on through the walkthrough order to the finish screen and home, and from there a
// whole walkthrough again, through every scene. Checked for every seed: the run ends
// normally, no error line but failed lookups, and the objects and running tweens of every
// scene stay within a bound taken from a plain walkthrough.
//
// MONKEY_SEEDS sets the number of seeds (default 100, 20 under the sanitizers), MONKEY_FIRST
// the first (default 0); the seeds are split over a few test cases so that CTest runs them
// side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay.h"
#include "game/fresh_start.h"
#include "game/monkey.h"
#include "game/register.h"
#include "hosts/headless/runner.h"
#include "platform/scene/runtime.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/parental_gate.h"
#include "hosts/headless/headless_host.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

constexpr double kStorm = 60;  // seconds of game time the monkey plays
constexpr int kShards = 4;
constexpr int kFinish = 8, kHome = 0;
const std::vector<int> kWalkthroughOrder = {0, 9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 0};

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultSeeds = 20;
#else
constexpr int kDefaultSeeds = 100;
#endif

int seedCount() {
  const char* v = std::getenv("MONKEY_SEEDS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : kDefaultSeeds;
}

int firstSeed() {
  const char* v = std::getenv("MONKEY_FIRST");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 0;
}

struct Peak {
  size_t objects = 0, tweens = 0;
};
using Peaks = std::map<int, Peak>;  // by scene index

// The monkey until `storm` seconds of game time, then the autoplayer until the game is home
// after the finish screen, then a new autoplayer for a whole walkthrough from the menu: every
// scene, in the walkthrough order, after the storm. Keeps the peak objects and running tweens
// of every scene and the scenes of that last walkthrough.
class StormThenHome final : public InputDriver {
 public:
  StormThenHome(uint64_t seed, double storm) : monkey_(seed), storm_(storm) {}

  void beforeFrame(Runtime& rt, InputState& input) override {
    if (!handedOver_ && rt.time() >= storm_) {
      // One frame with nothing held, so that the autoplayer's first press is a press.
      handedOver_ = true;
      handoverScene = rt.sceneIndex();
      autoplay_.emplace();
      input.pointerDown = false;
      input.backDown = false;
      return;
    }
    if (handedOver_)
      autoplay_->beforeFrame(rt, input);
    else
      monkey_.beforeFrame(rt, input);
  }

  std::optional<int> afterFrame(Runtime& rt) override {
    const int scene = rt.sceneIndex();
    Peak& p = peaks[scene];
    p.objects = std::max(p.objects, rt.objectCount());
    p.tweens = std::max(p.tweens, rt.tweens().running());
    if (!handedOver_) return monkey_.afterFrame(rt);
    if (home && (walkthrough.empty() || walkthrough.back() != scene)) walkthrough.push_back(scene);
    if (scene == kFinish) sawFinish_ = true;
    if (sawFinish_ && scene == kHome) {
      sawFinish_ = false;
      if (home) {
        walkedThrough = true;
        return 0;
      }
      home = true;
      walkthrough = {kHome};
      autoplay_.emplace();  // a player that starts at the menu
      return std::nullopt;
    }
    return autoplay_->afterFrame(rt);
  }

  Peaks peaks;
  int handoverScene = -1;
  bool home = false;            // home after the finish screen, the first time
  bool walkedThrough = false;   // ... and again after a walkthrough from there
  std::vector<int> walkthrough;  // the scenes from the first time home on

 private:
  game::Monkey monkey_;
  std::optional<game::Autoplay> autoplay_;
  double storm_;
  bool handedOver_ = false;
  bool sawFinish_ = false;
};

struct StormResult {
  int exitCode = -1;
  bool home = false, walkedThrough = false;
  std::vector<int> walkthrough;
  int handoverScene = -1;
  Peaks peaks;
  std::vector<std::string> errors;
};

int sceneCount() {
  static const int n = static_cast<int>(SceneLoader::loadBuildList(RunnerOptions{}.assetsDir).size());
  return n;
}

int firstScene(uint64_t seed) { return static_cast<int>(seed % static_cast<uint64_t>(sceneCount())); }

// A new game in this process, as a new process would start it.
StormResult play(uint64_t seed, int scene, double storm) {
  game::resetProcessState();
  test::TempDir dir;
  RunnerOptions o;
  o.headless = true;
  o.seed = seed;
  o.scene = scene;
  o.untilTime = storm + 2400;  // well past two whole walkthroughs; home ends the run first
  o.trace = dir.path("trace.jsonl");
  StormThenHome player(seed, storm);
  StormResult r;
  r.exitCode = runHeadless(o, test::gameClasses(), &player);
  r.home = player.home;
  r.walkedThrough = player.walkedThrough;
  r.walkthrough = player.walkthrough;
  r.handoverScene = player.handoverScene;
  r.peaks = player.peaks;
  std::ifstream in(o.trace);
  for (std::string line; std::getline(in, line);)
    if (line.find(R"("ev":"error")") != std::string::npos)
      r.errors.push_back(nlohmann::json::parse(line, nullptr, false).value("text", "?"));
  return r;
}

// The autoplayer's walkthrough from the menu, measured the same way: the reference for the bounds.
const Peaks& walkthroughPeaks() {
  static const Peaks peaks = [] {
    const StormResult r = play(7, kHome, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.walkedThrough);
    return r.peaks;
  }();
  return peaks;
}

// Bounds per scene: twice the walkthrough's objects and three times its running tweens, plus a
// few for the scenes where the walkthrough has next to none.
Peak boundFor(int scene) {
  const Peak& ref = walkthroughPeaks().count(scene) ? walkthroughPeaks().at(scene) : Peak{};
  return {2 * ref.objects + 8, 3 * ref.tweens + 8};
}

// A lookup that finds nothing ends its handler with such a line and the game goes on: random
// play may well lead the game into one. Any other error line is a fault.
bool isLookupError(const std::string& line) {
  static const std::regex kLookup(R"([a-z]+ not found: .* \(in [A-Za-z_0-9]+\.[A-Za-z_0-9]+\))");
  return std::regex_match(line, kLookup);
}

void checkStorm(uint64_t seed, const StormResult& r) {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", monkey from scene " + std::to_string(firstScene(seed)) +
               ", autoplayer from scene " + std::to_string(r.handoverScene));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.home) << "the autoplayer did not bring the game home";
  EXPECT_TRUE(r.walkedThrough) << "no whole walkthrough after the storm";
  EXPECT_EQ(r.walkthrough, kWalkthroughOrder);
  for (const std::string& e : r.errors)
    if (!isLookupError(e)) ADD_FAILURE() << "error line: " << e;
  for (const auto& [scene, peak] : r.peaks) {
    const Peak bound = boundFor(scene);
    EXPECT_LE(peak.objects, bound.objects) << "objects in scene " << scene;
    EXPECT_LE(peak.tweens, bound.tweens) << "running tweens in scene " << scene;
  }
}

class Storm : public ::testing::TestWithParam<int> {};

TEST_P(Storm, RandomPlayLeavesEveryScenePlayable) {
  walkthroughPeaks();
  for (int s = firstSeed() + GetParam(); s < firstSeed() + seedCount(); s += kShards) {
    const auto seed = static_cast<uint64_t>(s);
    checkStorm(seed, play(seed, firstScene(seed), kStorm));
  }
}

INSTANTIATE_TEST_SUITE_P(Monkey, Storm, ::testing::Range(0, kShards));

TEST(MonkeyPlayer, TheSameSeedPlaysTheSameGameAndAnotherSeedAnother) {
  const std::vector<std::string> args = {"--monkey", "--scene", "2", "--until-time", "60"};
  auto withSeed = [&](const char* seed) {
    game::resetProcessState();
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--seed", seed});
    return test::playGame(a);
  };
  const test::GameRun first = withSeed("7"), again = withSeed("7"), other = withSeed("8");
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_GT(first.events("call").size(), 3u) << "the monkey got nothing done";
  EXPECT_EQ(first.trace, again.trace);
  EXPECT_NE(first.trace, other.trace);
}

// The monkey meets the parental gate as a child would: thousands of openings on a bare
// runtime, each ended by its random presses (an answer, the close key, the back key). The
// share that opens the address must stay far below one in a hundred.
TEST(MonkeyPlayer, RandomPressesAlmostNeverPassTheParentalGate) {
  HeadlessHost host;
  host.setEchoErrors(false);
  host.setCapture(false);
  ClassRegistry noClasses;
  RuntimeConfig config;
  config.familyMode = true;
  Runtime rt(host, noClasses, config);
  int opened = 0, failed = 0;
  rt.trace().setSink([&](std::string_view line) {
    opened += line.find(R"("ev":"gate","op":"open")") != std::string_view::npos;
    failed += line.find(R"("ev":"gate","op":"failed")") != std::string_view::npos;
  });
  game::Monkey monkey(11);
  constexpr int kOpenings = 50000;
  while (opened < kOpenings) {
    if (rt.gate().locked()) {
      rt.step(ParentalGate::kLockSeconds);  // shut: nothing to press until it opens again
      continue;
    }
    if (!rt.gate().isOpen()) rt.OpenURL("https://example.com/store");
    monkey.beforeFrame(rt, host.inputState());
    rt.step(1.0f / 60);
  }
  const int passed = static_cast<int>(host.openedUrls().size());
  std::printf("parental gate against random presses: %d openings, %d answers, %d passed\n", opened,
              failed + passed, passed);
  EXPECT_LT(passed * 200, opened);
  EXPECT_LT(passed * 100, failed + passed);
}

}  // namespace
}  // namespace lr
