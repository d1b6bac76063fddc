// The parental gate: played through the menu's and the finish screen's rate buttons with
// scripts (the right answer opens the store page once; a wrong one, the close key and the
// back key open nothing; three wrong answers lock it), and on a bare runtime for how it holds
// the game above a full-screen ad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/fresh_start.h"
#include "platform/scene/field_codec.h"
#include "platform/ui/parental_gate.h"
#include "support/game_run.h"
#include "support/runtime_fixture.h"

namespace lr {
namespace {

using test::GameRun;
using test::playGame;

const std::string kStore = LR_STORE_URL;

std::vector<std::string> gateOps(const GameRun& run) {
  std::vector<std::string> out;
  for (const auto& e : run.events("gate")) out.push_back(e["op"].get<std::string>());
  return out;
}

int indexOf(const GameRun& run, const std::string& ev, const std::string& op = "") {
  for (size_t i = 0; i < run.trace.size(); ++i)
    if (run.trace[i].value("ev", "") == ev && (op.empty() || run.trace[i].value("op", "") == op))
      return static_cast<int>(i);
  return -1;
}

std::string at(double t) { return "at " + std::to_string(t) + " "; }

// Script lines that type `n` on the gate's pad from time `t`, a key every 0.1 s, then OK.
std::string typeAndOk(int n, double t) {
  std::string out;
  for (const char digit : std::to_string(n)) {
    out += at(t) + "tap gate_key_" + digit + "\n";
    t += 0.1;
  }
  return out + at(t) + "tap gate_ok\n";
}

class GateRun : public ::testing::Test {
 protected:
  void SetUp() override { game::resetProcessState(); }
};

// The sum asked after a tap on the menu's rate button at 4 s; runs of one seed repeat, so
// the next run with the same start is asked the same.
TEST_F(GateRun, MenuRateAsksTheGateAndOnlyTheRightAnswerOpensTheStorePage) {
  const GameRun asked = playGame({"--scene", "0", "--until-time", "5"}, "at 4 tap rate\n");
  ASSERT_EQ(gateOps(asked), (std::vector<std::string>{"open"}));
  EXPECT_TRUE(asked.events("open_url").empty());
  const nlohmann::json open = asked.events("gate")[0];
  EXPECT_EQ(open["url"], kStore);
  const int a = open["a"].get<int>(), b = open["b"].get<int>();
  EXPECT_TRUE(a >= 11 && a <= 39 && b >= 3 && b <= 9) << a << " + " << b;

  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> ops;
    std::string closedBy;
  };
  const Case cases[] = {
      {"right", typeAndOk(a + b, 4.5), {"open", "passed"}, ""},
      {"mistyped, deleted, right",
       at(4.5) + "tap gate_key_1\n" + at(4.6) + "tap gate_key_1\n" + at(4.7) + "tap gate_delete\n" + at(4.8) +
           "tap gate_delete\n" + typeAndOk(a + b, 4.9),
       {"open", "passed"},
       ""},
      {"wrong", typeAndOk(a + b + 1, 4.5), {"open", "failed"}, ""},
      {"close", at(4.5) + "tap gate_close\n", {"open", "closed"}, "close"},
      {"back", at(4.5) + "key back\n", {"open", "closed"}, "back"},
      {"OK before a digit waits", at(4.5) + "tap gate_ok\n" + at(4.7) + "tap gate_close\n", {"open", "closed"}, "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun run = playGame({"--scene", "0", "--until-time", "7"}, "at 4 tap rate\n" + c.script);
    ASSERT_EQ(gateOps(run), c.ops);
    const std::vector<nlohmann::json> gate = run.events("gate");
    for (const auto& e : gate) EXPECT_EQ(e["url"], kStore);
    // The game stood still while the gate was open.
    EXPECT_EQ(gate.back()["t"], gate.front()["t"]);
    const bool passed = c.ops.back() == "passed";
    ASSERT_EQ(run.events("open_url").size(), passed ? 1u : 0u);
    if (passed) {
      EXPECT_EQ(run.events("open_url")[0]["url"], kStore);
      EXPECT_GT(indexOf(run, "open_url"), indexOf(run, "gate", "passed"));
    }
    if (c.ops.back() == "failed") {
      EXPECT_EQ(gate.back()["answer"], a + b + 1);
      EXPECT_EQ(gate.back()["tries"], 1);
      EXPECT_EQ(gate.back()["locked"], false);
    }
    if (!c.closedBy.empty()) {
      EXPECT_EQ(gate.back()["by"], c.closedBy);
    }
    EXPECT_TRUE(run.events("button").empty());  // the menu heard neither the back key nor a tap
    EXPECT_TRUE(run.errors().empty());
  }
}

TEST_F(GateRun, FinishRateAsksTheGateToo) {
  const GameRun run = playGame({"--scene", "8", "--until-time", "5"}, "at 3.5 tap rate\nat 4 tap gate_close\n");
  EXPECT_EQ(gateOps(run), (std::vector<std::string>{"open", "closed"}));
  EXPECT_EQ(run.events("gate")[0]["url"], kStore);
  EXPECT_TRUE(run.events("open_url").empty());
}

// Zero is never the answer (the sums have two digits). The third wrong answer in a row keeps
// the gate shut for 30 s of frame time: a tap on rate then shows nothing; after it, the gate
// asks again and counts afresh.
TEST_F(GateRun, ThreeWrongAnswersShutTheGateFor30Seconds) {
  std::string script;
  for (const double t : {4.0, 5.0, 6.0}) script += at(t) + "tap rate\n" + typeAndOk(0, t + 0.2);
  script += "at 20 tap rate\nat 36 tap rate\nat 37 tap rate\n" + typeAndOk(0, 37.2);
  const GameRun run = playGame({"--scene", "0", "--until-time", "38"}, script);
  ASSERT_EQ(gateOps(run), (std::vector<std::string>{"open", "failed", "open", "failed", "open", "failed", "closed",
                                                    "closed", "open", "failed"}));
  const std::vector<nlohmann::json> gate = run.events("gate");
  EXPECT_EQ(gate[1]["tries"], 1);
  EXPECT_EQ(gate[3]["tries"], 2);
  EXPECT_EQ(gate[5]["tries"], 3);
  EXPECT_EQ(gate[5]["locked"], true);
  for (const int locked : {6, 7}) {
    EXPECT_EQ(gate[locked]["by"], "lock");
    EXPECT_GT(gate[locked]["wait"].get<double>(), 0);
  }
  EXPECT_EQ(gate[9]["tries"], 1);
  EXPECT_EQ(gate[9]["locked"], false);
  EXPECT_TRUE(run.events("open_url").empty());
}

// ---------------------------------------------------------------- on a bare runtime

class Ticker : public Behaviour {
  LR_COMPONENT(Ticker)
 public:
  int updates = 0;
  void update() override { ++updates; }
};

const ClassInfo& Ticker::info() {
  static const ClassInfo ci = ClassBuilder<Ticker>("Ticker").build();
  return ci;
}

// Stands in for the ad layer: one picture on top of the scene, and the pointer it is given.
class FakeAd final : public Overlay {
 public:
  void beginFrame(float) override {}
  void pointer(Vec2, bool, bool pressed, bool) override { presses += pressed; }
  void draw(std::vector<DrawItem>& items, const Camera&) override {
    DrawItem it;
    it.image = &kPicture;
    items.push_back(it);
  }
  int presses = 0;
  static inline const std::string kPicture = "ad.png";
};

class GateTest : public test::RuntimeFixture {
 protected:
  void SetUp() override {
    classes.add(Ticker::info());
    RuntimeConfig c;
    c.familyMode = true;
    makeRuntime(c);
    rt->setOverlay(&ad);
    ticker = &rt->AddComponent<Ticker>(rt->createObject("ticker"));
  }
  void TearDown() override { rt->setOverlay(nullptr); }

  // A press and release on a key of the gate, two frames.
  void tapKey(int key) {
    host.inputState().pointer = ParentalGate::keyRect(key).centre();
    host.inputState().pointerDown = true;
    frames(1);
    host.inputState().pointerDown = false;
    frames(1);
  }
  int drawnAt(const std::string* image) const {
    const auto& items = host.lastFrame().items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].image && *items[i].image == *image) return static_cast<int>(i);
    return -1;
  }

  FakeAd ad;
  Ticker* ticker = nullptr;
};

// Over a full-screen ad the gate draws last and takes the pointer from the ad; the game and
// its sounds stand still until both have gone.
TEST_F(GateTest, HoldsTheGameAboveAFullScreenAd) {
  frames(3);
  rt->setModal(true);
  EXPECT_TRUE(host.soundsPaused());
  rt->OpenURL("https://example.com/app");
  ASSERT_TRUE(rt->gate().isOpen());
  EXPECT_TRUE(rt->screenCovered());
  const int updates = ticker->updates;
  const double time = rt->time();
  tapKey(4);
  EXPECT_EQ(rt->gate().typed(), "4");
  EXPECT_EQ(ad.presses, 0);
  const std::string backdrop = "art/gate/backdrop.png";
  EXPECT_LT(drawnAt(&FakeAd::kPicture), drawnAt(&backdrop));

  rt->OpenURL("https://example.com/other");  // dropped: the gate asks for one address at a time
  host.inputState().backDown = true;
  frames(1);
  EXPECT_TRUE(rt->gate().isOpen());  // the back key closes it when let go
  host.inputState().backDown = false;
  frames(1);
  EXPECT_FALSE(rt->gate().isOpen());
  EXPECT_FALSE(rt->screenCovered());
  EXPECT_TRUE(host.soundsPaused());  // the ad still holds the game
  tapKey(4);
  EXPECT_EQ(ad.presses, 1);
  EXPECT_EQ(ticker->updates, updates);
  EXPECT_EQ(rt->time(), time);

  rt->setModal(false);
  EXPECT_FALSE(host.soundsPaused());
  frames(1);
  EXPECT_EQ(ticker->updates, updates + 1);
  EXPECT_TRUE(host.openedUrls().empty());
  EXPECT_FALSE(rt->backKeyUp());  // the back key that closed the gate never reached the game
}

TEST_F(GateTest, AnAddressThatCannotOpenAsksNobody) {
  rt->OpenURL("file:///etc/passwd");
  EXPECT_FALSE(rt->gate().isOpen());
  EXPECT_TRUE(events("gate").empty());
  EXPECT_EQ(host.errorLines().size(), 1u);
}

}  // namespace
}  // namespace lr
