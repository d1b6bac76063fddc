// Stage 6 played through the headless runner: colour picks, painting by rubbing the brush
// over the laptop, the wallpaper button and the stage's end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "support/game_run.h"

namespace lr::test {
namespace {

using game::GameManager;
using nlohmann::json;

// Brush centres for `move`: on the laptop its tip touches the laptop; elsewhere the tip
// touches nothing but the brush itself.
constexpr const char* kOnLaptop = "0.3 -0.4";
constexpr const char* kElsewhere = "-3 2.2";

std::string at(double t, const std::string& command) {
  std::ostringstream s;
  s << "at " << t << " " << command << "\n";
  return s.str();
}

// The box starts sliding in at `t`: open it and tap a colour button. The brush has flown in
// and is draggable from t + 3.65.
std::string pick(double t, const std::string& button) { return at(t + 1.2, "tap box") + at(t + 2.6, "tap " + button); }

// Presses the brush at `t`, holds it on the laptop from t + 0.1 for `seconds`, lets go.
std::string rub(double t, double seconds) {
  return at(t, "press brush") + at(t + 0.1, std::string("move ") + kOnLaptop) + at(t + 0.1 + seconds, "release");
}

// The first paint job: colour `button`, and the layer is full at about 7.95 s.
std::string firstJob(const std::string& button) { return pick(0, button) + rub(3.8, 4.3); }

GameRun playStage(double until, const std::string& script) {
  return playGame({"--scene", "6", "--until-time", std::to_string(until)}, script);
}

GameRun playFixture(const std::string& scene, double until) {
  return playGame({"--assets", LR_TEST_DATA_DIR "/s6", "--scene", scene, "--until-time", std::to_string(until)});
}

double alphaOf(const json& tint) { return tint["color"][3].get<double>(); }

std::vector<std::string> spritesOf(const GameRun& run, const std::string& object) {
  std::vector<std::string> out;
  for (const json& e : run.of("sprite", object)) out.push_back(e["sprite"].get<std::string>());
  return out;
}

// Opacities the sensor gave the paint layer (every tint above 0) in the time window.
std::vector<double> paintSteps(const GameRun& run, double from, double to) {
  std::vector<double> out;
  for (const json& e : run.of("tint", "lp")) {
    const double t = e["t"].get<double>();
    if (t >= from && t <= to && alphaOf(e) > 0) out.push_back(alphaOf(e));
  }
  return out;
}

std::vector<json> tweenRequests(const GameRun& run, const std::string& object, const std::string& kind) {
  std::vector<json> out;
  for (const json& e : run.of("tween", object))
    if (e["op"] == "request" && e["kind"] == kind) out.push_back(e);
  return out;
}

json probe(const GameRun& run, const std::string& object, size_t n = 0) { return run.of("probe", object).at(n); }

void expectAt(const json& vec, double x, double y) {
  EXPECT_NEAR(vec[0].get<double>(), x, 1e-3) << vec;
  EXPECT_NEAR(vec[1].get<double>(), y, 1e-3) << vec;
}

size_t componentsAdded(const GameRun& run, const std::string& object, const std::string& cls) {
  size_t n = 0;
  for (const json& e : run.of("component", object))
    if (e["op"] == "added" && e["class"] == cls) ++n;
  return n;
}

class Stage6 : public ::testing::Test {
 protected:
  // The record lives for the whole process; every run starts from its initial values.
  void SetUp() override { GameManager::Instance() = GameManager{}; }
};

TEST_F(Stage6, FirstPaintJobBringsTheWallpaperButtonAndSendsTheBrushOff) {
  const GameRun run = playStage(11, firstJob("b1") + at(10.5, "probe brush") + at(10.5, "probe wb"));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto wm = run.calls("s6", "wm");
  ASSERT_EQ(wm.size(), 1u);
  const double done = wm[0]["t"].get<double>();

  // 0.005 a physics step: the 201st step of contact lifts the layer just above 1.
  const std::vector<double> steps = paintSteps(run, 0, done);
  ASSERT_EQ(steps.size(), 201u);
  EXPECT_NEAR(steps.front(), 0.005, 1e-6);
  EXPECT_LT(steps[199], 1.0);
  EXPECT_GE(steps[200], 1.0);
  EXPECT_NEAR(done - run.firstTime("sound", "wp"), 200 * 0.02, 1e-3);  // from the first step to the 201st

  // The completion, all in one frame: sound off, layer hidden, laptop green, hint hidden.
  bool stopped = false, hidden = false, hintHidden = false;
  for (const json& e : run.of("sound", "wp")) stopped |= e["op"] == "stop" && e["t"] == done;
  for (const json& e : run.of("tint", "lp")) hidden |= alphaOf(e) == 0 && e["t"] == done;
  for (const json& e : run.of("tint", "i2")) hintHidden |= alphaOf(e) == 0 && e["t"] == done;
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(hintHidden);
  EXPECT_EQ(spritesOf(run, "laptop"), std::vector<std::string>{"wg"});
  EXPECT_EQ(run.of("sprite", "laptop").at(0)["t"], done);

  // The first job offers no box: bxm ran only at the start.
  EXPECT_EQ(run.calls("s6", "bxm").size(), 1u);
  EXPECT_EQ(GameManager::Instance().s6p, 1);

  // wm's brush move and the completion's move in the same frame: the second one wins.
  const auto brushMoves = tweenRequests(run, "brush", "move");
  ASSERT_EQ(brushMoves.size(), 3u);  // flying in, then the two
  EXPECT_EQ(brushMoves[1]["t"], done);
  expectAt(brushMoves[1]["target"], 3.74, -1.83);
  EXPECT_EQ(brushMoves[2]["t"], done);
  expectAt(brushMoves[2]["target"], 23.74, -1.83);
  expectAt(probe(run, "brush")["position"], 23.74, -1.83);

  // The wallpaper button slides in and starts rocking.
  expectAt(probe(run, "wb")["position"], 3.85, 0.58);
  ASSERT_EQ(run.calls("s6", "wmm").size(), 1u);
  EXPECT_EQ(run.calls("s6", "wmm")[0]["via"], "tween");
  EXPECT_EQ(componentsAdded(run, "wb", "ButtonEffect"), 1u);
  EXPECT_TRUE(run.calls("s6", "step4").empty());
}

struct ColourCase {
  const char* button;
  const char* handler;
  int cs;
  const char* brushSprite;
  const char* layerSprite;  // and the laptop's after the job
  bool brushFirst;
  friend std::ostream& operator<<(std::ostream& os, const ColourCase& c) { return os << c.handler; }
};

class Stage6Colours : public Stage6, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Stage6Colours, ColourButtonSetsTheColourAndItsSprites) {
  const ColourCase& c = GetParam();
  const GameRun run = playStage(9, firstJob(c.button));
  EXPECT_TRUE(run.errors().empty());
  ASSERT_EQ(run.calls("s6", c.handler).size(), 1u);
  EXPECT_EQ(GameManager::Instance().cs, c.cs);

  EXPECT_EQ(spritesOf(run, "brush"), std::vector<std::string>{c.brushSprite});
  EXPECT_EQ(spritesOf(run, "lp"), std::vector<std::string>{c.layerSprite});
  EXPECT_EQ(spritesOf(run, "laptop"), std::vector<std::string>{c.layerSprite});

  // Which of the two sprites is set first.
  std::vector<std::string> order;
  for (const json& e : run.events("sprite"))
    if (e["object"] == "brush" || e["object"] == "lp") order.push_back(e["object"]);
  const std::vector<std::string> brushFirst{"brush", "lp"}, layerFirst{"lp", "brush"};
  EXPECT_EQ(order, c.brushFirst ? brushFirst : layerFirst);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Stage6Colours,
                         ::testing::Values(ColourCase{"b1", "b1p", 1, "by", "wg", true},
                                           ColourCase{"b2", "b2p", 2, "br", "wr", false},
                                           ColourCase{"b3", "b3p", 3, "bp", "wp", false}),
                         [](const auto& p) { return std::string(p.param.handler); });

TEST_F(Stage6, WallpaperTapsCycleAndTheFirstOneEndsTheStage) {
  std::string script = firstJob("b2");
  for (double t : {9.2, 10.7, 12.2, 13.7}) script += at(t, "tap wb");
  script += at(16, "tap next");
  const GameRun run = playStage(16.5, script);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  EXPECT_EQ(run.calls("s6", "wp").size(), 4u);
  EXPECT_EQ(spritesOf(run, "wallpaper"), (std::vector<std::string>{"d1", "d2", "d3", "d1"}));
  EXPECT_EQ(GameManager::Instance().wn, 1);
  EXPECT_EQ(GameManager::Instance().oy, 1);
  size_t shown = 0;
  for (const json& e : run.of("tint", "wallpaper")) shown += alphaOf(e) == 1;
  EXPECT_EQ(shown, 4u);

  // The stage-complete sequence runs once, on the first tap.
  const auto step4 = run.calls("s6", "step4");
  ASSERT_EQ(step4.size(), 1u);
  EXPECT_EQ(step4[0]["t"], run.calls("s6", "wp")[0]["t"]);
  EXPECT_EQ(run.of("sound", "ends").size(), 1u);
  EXPECT_EQ(run.of("particles", "end").size(), 1u);
  const auto nextMove = tweenRequests(run, "next", "move");
  ASSERT_EQ(nextMove.size(), 1u);
  expectAt(nextMove[0]["target"], 4.1, -2.14);
  const auto nextScale = tweenRequests(run, "next", "scale");
  ASSERT_EQ(nextScale.size(), 1u);
  expectAt(nextScale[0]["target"], 1.4, 1.2);

  // Every tap offers the box again: the start, then four taps.
  EXPECT_EQ(run.calls("s6", "bxm").size(), 5u);

  // "next" leaves for stage 7 through the loading scene.
  ASSERT_EQ(run.calls("s6", "gonext").size(), 1u);
  const double left = run.calls("s6", "gonext")[0]["t"].get<double>();
  EXPECT_EQ(run.of("sound", "click").back()["t"], left);
  EXPECT_EQ(GameManager::Instance().sceneNumber, 7);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{6, 9}));
}

TEST_F(Stage6, LaterJobsOfferTheBoxAndARepickKeepsTheLayerOpacity) {
  std::string script = firstJob("b1");
  script += at(9.2, "tap wb") + pick(9.2, "b2") + rub(13.0, 1.0);     // half a job in red
  script += at(14.5, "tap wb") + pick(14.5, "b3") + at(17.6, "probe lp");  // repick while it is under way
  script += rub(18.4, 4.3);
  const GameRun run = playStage(23.5, script);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto laptop = run.of("sprite", "laptop");
  ASSERT_EQ(spritesOf(run, "laptop"), (std::vector<std::string>{"wg", "wp"}));
  const double done2 = laptop[1]["t"].get<double>();
  EXPECT_EQ(GameManager::Instance().cs, 3);

  // The second job offers the box and leaves the wallpaper button alone.
  EXPECT_EQ(run.calls("s6", "wm").size(), 1u);
  EXPECT_EQ(tweenRequests(run, "wb", "move").size(), 1u);
  const auto bxm = run.calls("s6", "bxm");
  ASSERT_EQ(bxm.size(), 4u);  // start, two wallpaper taps, the second job
  EXPECT_EQ(bxm[3]["t"], done2);

  // The repick changes the layer's sprite, not its opacity.
  EXPECT_EQ(spritesOf(run, "lp"), (std::vector<std::string>{"wg", "wr", "wp"}));
  const double repick = run.calls("s6", "b3p").at(0)["t"].get<double>();
  const std::vector<double> before = paintSteps(run, 0, repick);
  ASSERT_FALSE(before.empty());
  EXPECT_GT(before.back(), 0.2);
  EXPECT_TRUE(paintSteps(run, repick, 18.4).empty());
  EXPECT_NEAR(probe(run, "lp")["alpha"].get<double>(), before.back(), 1e-6);

  // Painting goes on from the opacity reached, 0.005 a step, until the layer is full.
  const double b2p = run.calls("s6", "b2p").at(0)["t"].get<double>();
  const std::vector<double> job2 = paintSteps(run, b2p, done2);
  ASSERT_GT(job2.size(), 100u);
  for (size_t k = 1; k < job2.size(); ++k) ASSERT_NEAR(job2[k] - job2[k - 1], 0.005, 1e-5) << "step " << k;
  EXPECT_GE(job2.back(), 1.0);
  EXPECT_LT(job2[job2.size() - 2], 1.0);

  // Each of the three colour picks gave the brush one more drag component and rocking effect.
  EXPECT_EQ(run.calls("s6", "add").size(), 3u);
  EXPECT_EQ(componentsAdded(run, "brush", "s6_drag"), 3u);
  EXPECT_EQ(componentsAdded(run, "brush", "ButtonEffect"), 3u);
}

TEST_F(Stage6, PaintsAndSoundsOnlyWhileTheBrushTouchesTheLaptop) {
  std::string script = pick(0, "b2") + at(3.8, "press brush") + at(3.9, std::string("move ") + kElsewhere);
  script += at(5, std::string("move ") + kOnLaptop) + at(6, std::string("move ") + kElsewhere);
  script += at(7, std::string("move ") + kOnLaptop) + at(8, "release");
  const GameRun run = playStage(8.5, script);
  EXPECT_TRUE(run.errors().empty());

  // Nothing while the brush is held elsewhere.
  EXPECT_TRUE(paintSteps(run, 0, 5).empty());
  EXPECT_GT(run.firstTime("sound", "wp"), 5);

  // On, off, on, and off again by the release: the sound follows each contact at once.
  const auto sound = run.of("sound", "wp");
  ASSERT_EQ(sound.size(), 4u);
  const char* ops[] = {"play", "stop", "play", "stop"};
  const double times[] = {5, 6, 7, 8};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(sound[k]["op"], ops[k]) << k;
    EXPECT_NEAR(sound[k]["t"].get<double>(), times[k], 0.05) << k;
  }
  EXPECT_TRUE(paintSteps(run, 6.05, 7).empty());

  // The second contact goes on from the opacity the first one reached.
  const std::vector<double> steps = paintSteps(run, 0, 9);
  ASSERT_GT(steps.size(), 90u);
  for (size_t k = 1; k < steps.size(); ++k) ASSERT_NEAR(steps[k] - steps[k - 1], 0.005, 1e-5) << "step " << k;
  EXPECT_TRUE(run.calls("s6", "wm").empty());
}

TEST_F(Stage6, HoldingFreezesTheBrushAndReleasingPutsItBack) {
  std::string script = pick(0, "b1") + at(3.8, "press brush") + at(3.9, "move -2 1.5");
  for (double t : {4.4, 4.9}) script += at(t, "probe brush");
  script += at(5, "release");
  for (double t : {5.05, 5.3}) script += at(t, "probe brush");
  const GameRun run = playStage(5.5, script);
  EXPECT_TRUE(run.errors().empty());

  // Held: under the pointer, its rocking stands still, the hint shows.
  expectAt(probe(run, "brush", 0)["position"], -2, 1.5);
  EXPECT_EQ(probe(run, "brush", 0)["rotation"], probe(run, "brush", 1)["rotation"]);
  // Let go: back at once where it became draggable, rocking again, the hint hidden.
  expectAt(probe(run, "brush", 2)["position"], 3.74, -1.05);
  EXPECT_NE(probe(run, "brush", 2)["rotation"], probe(run, "brush", 3)["rotation"]);

  const auto hint = run.of("tint", "i2");
  ASSERT_EQ(hint.size(), 2u);
  EXPECT_EQ(alphaOf(hint[0]), 1);
  EXPECT_NEAR(hint[0]["t"].get<double>(), 3.8, 0.02);
  EXPECT_EQ(alphaOf(hint[1]), 0);
  EXPECT_NEAR(hint[1]["t"].get<double>(), 5, 0.02);
}

// The completion check on a layer that starts at the given opacity, in a scene of its own.
struct ThresholdCase {
  const char* scene;  // "1": the layer at exactly 1; "2": at the largest opacity below 1
  bool completes;
  friend std::ostream& operator<<(std::ostream& os, const ThresholdCase& c) { return os << "scene " << c.scene; }
};

class Stage6Threshold : public Stage6, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Stage6Threshold, CompletesAtFullOpacityOnly) {
  const ThresholdCase& c = GetParam();
  const GameRun run = playFixture(c.scene, 0.1);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());
  EXPECT_EQ(run.calls("s6", "wm").size(), c.completes ? 1u : 0u);
  EXPECT_EQ(spritesOf(run, "laptop"), c.completes ? std::vector<std::string>{"wr"} : std::vector<std::string>{});
  EXPECT_EQ(run.of("tint", "lp").size(), c.completes ? 1u : 0u);  // hidden once
}

INSTANTIATE_TEST_SUITE_P(Opacity, Stage6Threshold,
                         ::testing::Values(ThresholdCase{"1", true}, ThresholdCase{"2", false}),
                         [](const auto& p) { return std::string(p.param.completes ? "Full" : "JustBelow"); });

// Three sensors in one scene: "bcollider" on the laptop, "bcollider" on another collider,
// and a differently named one on the laptop. Only the first gets past the contact test, and
// there the missing paint sound stops the handler before the layer is painted.
TEST_F(Stage6, SensorActsOnlyForBcolliderOnTheLaptopAndStopsAtAMissingSound) {
  const GameRun run = playFixture("0", 0.5);
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<std::string> errors = run.errors();
  ASSERT_FALSE(errors.empty());
  std::vector<uint64_t> frames;
  for (const json& e : run.events("error")) {
    EXPECT_EQ(e["text"], "object not found: wp (in s6_col.onTriggerStay)");
    EXPECT_TRUE(frames.empty() || frames.back() != e["frame"].get<uint64_t>()) << "two errors in one step";
    frames.push_back(e["frame"].get<uint64_t>());
  }
  EXPECT_GE(errors.size(), 20u);
  EXPECT_TRUE(run.of("tint", "lp").empty());
}

}  // namespace
}  // namespace lr::test
