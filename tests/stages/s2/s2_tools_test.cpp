// Stage 2's tools through the headless runner: the drag component (markers while held, the
// spring back on release) and the contact sensors (dusting, one step per spot, rubbing).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stages/s2/s2_walk.h"
#include "support/game_run.h"
#include "support/stage_run.h"
#include "support/stage_scene.h"

namespace lr::test {
namespace {

using nlohmann::json;

constexpr double kStep = 0.02;  // the runtime's physics step

void expectAt(const json& probe, double x, double y) {
  EXPECT_NEAR(probe["position"][0].get<double>(), x, 1e-4) << probe.dump();
  EXPECT_NEAR(probe["position"][1].get<double>(), y, 1e-4) << probe.dump();
}

std::vector<json> removedDrag(const GameRun& run, const std::string& tool) {
  std::vector<json> out;
  for (const json& e : run.events("component"))
    if (e["op"] == "removed" && e["object"] == tool && e["class"] == "s2_drag") out.push_back(e);
  return out;
}

TEST(Stage2Tools, DustingTakesTwentyPhysicsStepsOfContact) {
  const GameRun run = playGame({"--scene", "2", "--until-time", "4.6"}, s2walk::dusting() + "at 4.5 probe t1\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const auto tints = run.of("tint", "dust");
  ASSERT_EQ(tints.size(), 20u);
  for (size_t k = 0; k < tints.size(); ++k)
    EXPECT_NEAR(tints[k]["color"][3].get<double>(), 1 - 0.05 * static_cast<double>(k + 1), 1e-5) << k;
  EXPECT_GT(tints[18]["color"][3].get<double>(), 0);
  EXPECT_LE(tints[19]["color"][3].get<double>(), 0);  // not clamped: slightly below 0
  EXPECT_NEAR(at(tints.back()) - at(tints.front()), 19 * kStep, kFrame);

  // Check A in the frame of the last step, once, although the contact goes on.
  const double done = at(tints.back());
  const auto moves = tweens(run, "request", "t1", "move");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_DOUBLE_EQ(at(moves[1]), done);
  EXPECT_EQ(moves[1]["target"], json::parse("[23.78, -1.2, null]"));
  const auto bp = run.of("sound", "bp");
  ASSERT_EQ(bp.size(), 2u);
  EXPECT_EQ(bp[0]["op"], "play");
  EXPECT_DOUBLE_EQ(at(bp[0]), at(tints.front()));
  EXPECT_EQ(bp[1]["op"], "stop");
  EXPECT_DOUBLE_EQ(at(bp[1]), done);
  const auto ddd = run.of("particles", "ddd");
  ASSERT_EQ(ddd.size(), 21u);
  EXPECT_EQ(ddd.back()["op"], "stop");
  EXPECT_DOUBLE_EQ(alphaAt(run, "i", done - kFrame, 0), 1);
  EXPECT_DOUBLE_EQ(alphaAt(run, "i", done, 0), 0);

  // The next step of contact finds "dust" clear and takes the drag away, so the release that
  // follows leaves the tool flying off.
  const json removed = only(removedDrag(run, "t1"), "t1 drag removed");
  EXPECT_GT(at(removed), done);
  EXPECT_LE(at(removed), done + 2 * kFrame);
  expectAt(only(run.of("probe", "t1"), "t1"), 23.78, -1.2);
}

TEST(Stage2Tools, AReleasedToolSpringsBackAndTheDustStaysAsFarAsItGot) {
  const GameRun run = playGame({"--scene", "2", "--until-time", "4.6"},
                               "at 1.3 tap b1\n" + s2walk::carry(2.6, "t1", "dust", 3.05) + "at 3.15 probe t1\n" +
                                   s2walk::carry(3.5, "t1", "dust", 4.5));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const double released = 3.05;
  size_t before = 0;
  for (const json& t : run.of("tint", "dust")) before += at(t) <= released;
  EXPECT_GT(before, 0u);
  EXPECT_LT(before, 20u);
  EXPECT_EQ(run.of("tint", "dust").size(), 20u);  // the second contact picks up where the first ended

  expectAt(only(run.of("probe", "t1"), "t1"), 3.78, -1.2);
  const auto bp = run.of("sound", "bp");
  ASSERT_GE(bp.size(), 2u);
  EXPECT_EQ(bp[1]["op"], "stop");
  EXPECT_NEAR(at(bp[1]), released, kFrame);
  for (const char* marker : {"i", "i1", "i2", "i3", "i4"}) {
    bool hidden = false;
    for (const json& t : run.of("tint", marker))
      hidden = hidden || (std::abs(at(t) - released) <= kFrame && t["color"][3].get<double>() == 0);
    EXPECT_TRUE(hidden) << marker;
  }
  EXPECT_EQ(tweens(run, "request", "t1", "move").size(), 2u);  // in, and off after the second contact
}

// One touch, one cleaning step: the tool is dead for the second it takes, goes home with a
// fresh drag component, and the touched spot cannot start another step.
TEST(Stage2Tools, ACleaningSpotStartsOneStepOnly) {
  const std::string hold =
      "at 6.9 press t2\nat 7.0 move 3.0 -2.0\nat 7.1 move 1.5 -2.0\nat 7.2 move z1\n"
      "at 7.6 move 0 -2.0\nat 7.8 probe t2\n"  // busy: the tool does not follow
      "at 8.6 move z1\n"                       // back onto the spot, still held
      "at 9.3 release\nat 9.4 probe t2\nat 9.4 probe z1\nat 9.4 probe z1_shine\n";
  const GameRun run = playGame({"--scene", "2", "--until-time", "9.5"}, s2walk::dusting() + "at 5.6 tap b2\n" + hold);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  const double clean = at(only(run.calls("s2", "cleaner"), "cleaner"));
  const double back = at(only(run.calls("s2", "cl2"), "cl2"));
  EXPECT_NEAR(back - clean, 1, 1.5 * kFrame);
  EXPECT_DOUBLE_EQ(at(only(removedDrag(run, "t2"), "t2 drag removed")), clean);
  EXPECT_DOUBLE_EQ(at(only(run.of("animation", "t2"), "t2 clip")), clean);
  EXPECT_EQ(only(tweens(run, "request", "z1", "scale"), "z1")["target"], json::parse("[0, 0, null]"));
  EXPECT_EQ(only(tweens(run, "request", "z1_shine", "scale"), "shine")["target"], json::parse("[1, 1, null]"));
  for (const char* fx : {"wat", "wp"}) {
    const std::string ev = fx[1] == 'a' ? "particles" : "sound";
    const auto list = run.of(ev, fx);
    ASSERT_EQ(list.size(), 2u) << fx;
    EXPECT_DOUBLE_EQ(at(list[0]), clean) << fx;
    EXPECT_DOUBLE_EQ(at(list[1]), back) << fx;
  }

  const auto probes = run.of("probe", "t2");
  ASSERT_EQ(probes.size(), 2u);
  expectAt(probes[0], -1.1, 1.0);   // still on the spot
  expectAt(probes[1], 3.8, -1.13);  // the fresh drag component started at the tool's home
  EXPECT_EQ(run.calls("s2", "step4").size(), 2u);
  const json z1 = only(run.of("probe", "z1"), "z1");
  EXPECT_EQ(z1["scale"][0].get<double>(), 0);
  const json shine = only(run.of("probe", "z1_shine"), "shine");
  expectAt(shine, -1.1, 1.0);  // taken out of the spot where it was, grown to full size
  EXPECT_EQ(shine["scale"][0].get<double>(), 1);
}

// While a tool is held its markers show: "i" for the duster, "i4" for the cloth, and for the
// sponge and the dryer "i1" to "i3" exactly where their spots are not yet gone.
struct MarkerCase {
  double t;
  const char* marker;
  double alpha;
};

TEST(Stage2Tools, MarkersShowTheWorkLeftWhileAToolIsHeld) {
  const GameRun run = playGame({"--scene", "2", "--until-time", "25"}, s2walk::wholeStage());
  ASSERT_EQ(run.exitCode, 0);
  const MarkerCase cases[] = {
      {2.55, "i", 0},   {2.65, "i", 1},   {3.4, "i", 0},                       // dusting
      {6.95, "i1", 1},  {6.95, "i2", 1},  {6.95, "i3", 1},                     // sponge, nothing clean
      {8.3, "i1", 0},   {8.3, "i2", 0},   {8.3, "i3", 0},                      // back home after z1
      {8.75, "i1", 0},  {8.75, "i2", 1},  {8.75, "i3", 1},                     //
      {10.55, "i1", 0}, {10.55, "i2", 0}, {10.55, "i3", 1},                    //
      {15.55, "i1", 1}, {15.55, "i2", 1}, {15.55, "i3", 1},                    // dryer, nothing dry
      {17.35, "i1", 0}, {17.35, "i2", 1}, {17.35, "i3", 1},                    //
      {18.95, "i1", 0}, {18.95, "i2", 0}, {18.95, "i3", 1},                    //
      {23.85, "i4", 0}, {23.95, "i4", 1}, {24.8, "i4", 0},                     // rubbing
      {23.95, "i", 0},  {23.95, "i1", 0}, {23.95, "i2", 0}, {23.95, "i3", 0},  // only its own
  };
  for (const MarkerCase& c : cases)
    EXPECT_DOUBLE_EQ(alphaAt(run, c.marker, c.t, 0), c.alpha) << c.marker << " at " << c.t;
}

TEST(Stage2Tools, RubbingRaisesTheShinesUntilCheckB) {
  const GameRun run = playGame({"--scene", "2", "--until-time", "26"}, s2walk::wholeStage());
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.errors().empty());

  for (const char* j : {"j1", "j2", "j3"}) {
    const auto tints = run.of("tint", j);
    ASSERT_EQ(tints.size(), 20u) << j;
    EXPECT_LT(tints[18]["color"][3].get<double>(), 1) << j;
    EXPECT_GE(tints[19]["color"][3].get<double>(), 1) << j;  // not clamped: slightly above 1
  }
  const auto j1 = run.of("tint", "j1");
  const double done = at(j1.back());
  const auto moves = tweens(run, "request", "t4", "move");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_DOUBLE_EQ(at(moves[1]), done);
  EXPECT_DOUBLE_EQ(at(only(removedDrag(run, "t4"), "t4 drag removed")), done);
  EXPECT_DOUBLE_EQ(alphaAt(run, "i4", done, 0), 0);

  // Every step of contact writes the other collider's name, nothing added.
  for (const json& t : j1) {
    bool logged = false;
    for (const json& l : run.events("log")) logged = logged || (at(l) == at(t) && l["text"] == "lcollider");
    EXPECT_TRUE(logged) << "at " << at(t);
  }
  const auto sp = run.of("sound", "sp");
  ASSERT_EQ(sp.size(), 2u);
  EXPECT_EQ(sp[0]["op"], "play");
  EXPECT_DOUBLE_EQ(at(sp[0]), at(j1.front()));
  EXPECT_EQ(sp[1]["op"], "stop");
  EXPECT_GE(at(sp[1]), done);
}

// Only "j1" gates rubbing: started half lit it reaches 1 after ten steps, and "j2" and "j3"
// stop halfway, so check B never succeeds.
struct GateCase {
  double j1Start;
  bool completes;
};
class RubbingGate : public testing::TestWithParam<GateCase> {};

TEST_P(RubbingGate, OnlyJ1DecidesWhenTheShinesStopRising) {
  const double start = GetParam().j1Start;
  const GameRun run = playVariant(
      "s2.json", 2,
      [start](json& s) {
        objectNamed(s, "j1")["sprite"]["color"] = {1, 1, 1, start};
      },
      {"--until-time", "27"}, s2walk::wholeStage());
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_GE(alphaAt(run, "j1", 27, start), 1);
  const size_t steps = run.of("tint", "j2").size();
  EXPECT_EQ(steps, GetParam().completes ? 20u : 10u);
  EXPECT_EQ(run.calls("s2", "step9").size(), GetParam().completes ? 1u : 0u);
  EXPECT_EQ(run.of("sound", "sp").back()["op"], "stop");
}

INSTANTIATE_TEST_SUITE_P(J1, RubbingGate, testing::Values(GateCase{0, true}, GateCase{0.5, false}),
                         [](const auto& p) { return p.param.completes ? "Dark" : "HalfLit"; });

// A sensor that could touch two spots in one physics step would start two steps at once; the
// second finds the tool's drag component gone and its spot never shrinks, so the stage never
// ends. The spots stand far enough apart that neither sensor reaches two of them.
class Stage2Scene : public StageScene {
 protected:
  void SetUp() override { load("s2"); }
};

TEST_F(Stage2Scene, NoSensorReachesTwoSpotsAtOnce) {
  struct Box {
    Vec2 center, size;
  };
  auto box = [&](std::string_view name) {
    const GameObject& o = obj(name);
    const Vec3 p = o.position(), s = o.localScale();
    return Box{{p.x + o.collider->offset.x * s.x, p.y + o.collider->offset.y * s.y},
               {o.collider->size.x * s.x, o.collider->size.y * s.y}};
  };
  const std::pair<const char*, std::vector<const char*>> sensors[] = {{"scollider", {"z1", "z2", "z3"}},
                                                                      {"dcollider", {"d11", "d22", "d33"}}};
  for (const auto& [sensor, spots] : sensors) {
    const Vec2 reach = box(sensor).size;
    for (size_t i = 0; i < spots.size(); ++i)
      for (size_t j = i + 1; j < spots.size(); ++j) {
        const Box a = box(spots[i]), b = box(spots[j]);
        const float gapX = std::fabs(a.center.x - b.center.x) - (a.size.x + b.size.x) / 2;
        const float gapY = std::fabs(a.center.y - b.center.y) - (a.size.y + b.size.y) / 2;
        EXPECT_TRUE(gapX >= reach.x || gapY >= reach.y) << sensor << " reaches " << spots[i] << " and " << spots[j];
      }
  }
}

}  // namespace
}  // namespace lr::test
