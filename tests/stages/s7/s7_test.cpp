// Stage 7 through the headless runner: three taps on "button", each running one cycle of
// about two seconds, the stage end in the frame of the third tap, and the way out to the
// finish screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"
#include "support/stage_run.h"

namespace lr::test {
namespace {

using nlohmann::json;

// Taps at 1, 3.5 and 6, each after the previous cycle has ended; the one at 1.5 falls into
// the first cycle.
const std::string kThreeTaps = "at 1 tap button\nat 1.5 tap button\nat 3.5 tap button\nat 6 tap button\n";

std::vector<double> times(const std::vector<json>& list) {
  std::vector<double> out;
  for (const json& e : list) out.push_back(at(e));
  return out;
}

void expectReset(const json& bb) {
  EXPECT_NEAR(bb["position"][0].get<double>(), -0.45, 1e-4) << bb.dump();
  EXPECT_NEAR(bb["position"][1].get<double>(), -0.47, 1e-4) << bb.dump();
  EXPECT_EQ(bb["scale"][0].get<double>(), 0) << bb.dump();
  EXPECT_EQ(bb["scale"][1].get<double>(), 0) << bb.dump();
}

TEST(Stage7, EachTapRunsOneCycleWithTheButtonDeadForTwoSeconds) {
  const GameRun run = playGame({"--scene", "7", "--until-time", "9"},
                               kThreeTaps +
                                   "at 0.2 probe chr\nat 0.9 probe chr\nat 1.4 probe chr\nat 3.3 probe chr\n"
                                   "at 3.45 probe chr\nat 0.5 probe bb\nat 3.3 probe bb\nat 5.8 probe bb\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto taps = times(run.calls("s7", "b1p"));
  ASSERT_EQ(taps.size(), 3u);  // the tap at 1.5 found the button disabled
  EXPECT_EQ(times(run.of("sound", "task")), taps);

  const auto button = run.of("button", "button");
  const auto step1 = times(run.calls("s7", "step1"));
  const auto step2 = times(run.calls("s7", "step2"));
  const auto step3 = times(run.calls("s7", "step3"));
  ASSERT_EQ(step3.size(), 4u);  // the start, then one per cycle
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(step1[k] - taps[k], 1.1, 1.5 * kFrame) << k;
    EXPECT_NEAR(step2[k] - taps[k], 1, 1.5 * kFrame) << k;
    EXPECT_NEAR(step3[k + 1] - taps[k], 2, 2.5 * kFrame) << k;
    int disabledAtTap = 0, enabledAtStep3 = 0;
    for (const json& b : button) {
      disabledAtTap += at(b) == taps[k] && !b["enabled"].get<bool>();
      enabledAtStep3 += at(b) == step3[k + 1] && b["enabled"].get<bool>();
    }
    EXPECT_EQ(disabledAtTap, 1) << k;
    EXPECT_EQ(enabledAtStep3, 1) << k;
  }

  // `bb` grows in 1 s, then flies up to y 4.4; it is back in place at the start and after each cycle.
  const auto grow = tweens(run, "request", "bb", "scale");
  const auto fly = tweens(run, "request", "bb", "move");
  ASSERT_GE(fly.size(), 2u);
  EXPECT_EQ(fly[0]["target"], json::parse("[-0.45, 4.4, null]"));
  EXPECT_DOUBLE_EQ(at(fly[0]), step2[0]);
  EXPECT_EQ(std::count_if(grow.begin(), grow.end(), [](const json& g) { return g["target"][0] == 1; }), 3);
  for (const json& bb : run.of("probe", "bb")) expectReset(bb);

  // The character bobs only during a cycle: paused from the start and 1.1 s after each tap.
  const auto chr = run.of("probe", "chr");
  ASSERT_EQ(chr.size(), 5u);
  EXPECT_EQ(chr[0]["position"], chr[1]["position"]);
  EXPECT_NE(chr[1]["position"], chr[2]["position"]);
  EXPECT_EQ(chr[3]["position"], chr[4]["position"]);
}

TEST(Stage7, TheStageEndsInTheFrameOfTheThirdTapAndNextLeadsToTheFinish) {
  const GameRun run = playGame({"--scene", "7", "--until-time", "10.5"},
                               kThreeTaps + "at 6.5 probe bg\nat 7.5 probe bg\nat 10 tap next\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  const double third = times(run.calls("s7", "b1p")).back();

  EXPECT_DOUBLE_EQ(at(only(run.calls("s7", "step4"), "step4")), third);
  EXPECT_DOUBLE_EQ(at(only(run.of("sound", "ends"), "ends")), third);
  EXPECT_DOUBLE_EQ(at(only(run.of("particles", "end"), "end")), third);
  const json move = only(tweens(run, "request", "next", "move"), "next move");
  EXPECT_EQ(move["target"], json::parse("[3.8, 0.44, null]"));
  EXPECT_DOUBLE_EQ(at(move), third);
  EXPECT_DOUBLE_EQ(at(only(tweens(run, "start", "next", "scale"), "next pulse")), third);
  for (const char* stopped : {"bg", "chr", "button"}) {
    const json removed =
        only(tweens(run, "removed", stopped, stopped == std::string("button") ? "scale" : "move"), stopped);
    EXPECT_EQ(removed["reason"], "stop") << stopped;
    EXPECT_DOUBLE_EQ(at(removed), third) << stopped;
  }
  const auto bg = run.of("probe", "bg");
  ASSERT_EQ(bg.size(), 2u);
  EXPECT_EQ(bg[0]["position"], bg[1]["position"]);  // stopped in mid-move
  EXPECT_EQ(only(tweens(run, "request", "bg", "move"), "bg")["target"], json::parse("[-4.64, 0, null]"));

  const json go = only(run.calls("s7", "gonext"), "gonext");
  const json log = only(run.events("log"), "log");
  EXPECT_EQ(log["text"], "1");
  EXPECT_DOUBLE_EQ(at(log), at(go));
  EXPECT_DOUBLE_EQ(at(only(run.of("sound", "click"), "click")), at(go));
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{7, 9}));
  EXPECT_EQ(game::GameManager::Instance().sceneNumber, 8);
}

// The cycle running at the stage end still completes and resets `bb`, but "button" stays
// disabled, and later taps do nothing.
TEST(Stage7, OnceCompleteTheButtonStaysDisabled) {
  const GameRun run = playGame({"--scene", "7", "--until-time", "10"},
                               kThreeTaps + "at 8.5 tap button\nat 9 tap button\nat 9.5 probe bb\n");
  ASSERT_EQ(run.exitCode, 0);
  const double third = times(run.calls("s7", "b1p")).back();
  const auto step3 = times(run.calls("s7", "step3"));
  ASSERT_EQ(step3.size(), 4u);
  EXPECT_NEAR(step3.back() - third, 2, 2.5 * kFrame);
  const json last = run.of("button", "button").back();
  EXPECT_FALSE(last["enabled"].get<bool>());
  EXPECT_DOUBLE_EQ(at(last), third);
  EXPECT_EQ(run.calls("s7", "b1p").size(), 3u);
  EXPECT_EQ(run.of("sound", "task").size(), 3u);
  expectReset(only(run.of("probe", "bb"), "bb"));
}

// The background's 5 s loop jumps back by 4.64: the strip must show the same picture at
// both ends of the move.
TEST(Stage7, TheBackgroundStripRepeatsOverTheScrollDistance) {
  std::ifstream in(std::filesystem::path(LR_ASSETS_DIR) / "scenes" / "s7.json");
  const json scene = json::parse(in);
  std::map<std::string, double> widths;
  for (const json& s : scene["collections"]["s7"]) widths[s["name"]] = s["size"][0].get<double>();
  const json* bg = nullptr;
  for (const json& o : scene["objects"])
    if (o["name"] == "bg") bg = &o;
  ASSERT_NE(bg, nullptr);
  ASSERT_EQ((*bg)["position"][0].get<double>(), 0);

  // What the screen (x -5.12 to 5.12) shows of the strip placed at x `offset`.
  auto visible = [&](double offset) {
    std::vector<std::tuple<std::string, long, long>> pieces;
    for (const json& c : (*bg)["children"]) {
      const std::string sprite = c["sprite"]["sprite"];
      const double x = c["position"][0].get<double>() + offset, half = widths.at(sprite) / 2;
      if (x + half <= -5.12 || x - half >= 5.12) continue;
      if (half * 2 > 10.24) {  // a plain band: it only has to cover the screen
        EXPECT_TRUE(x - half <= -5.12 && x + half >= 5.12) << sprite << " at offset " << offset;
        continue;
      }
      pieces.emplace_back(sprite, std::lround(x * 100), std::lround(c["position"][1].get<double>() * 100));
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
  };
  EXPECT_FALSE(visible(0).empty());
  EXPECT_EQ(visible(0), visible(-4.64));
}

}  // namespace
}  // namespace lr::test
