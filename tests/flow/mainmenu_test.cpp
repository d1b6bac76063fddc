/*
 * Plays the menu, scene 0, with scripts of timed taps and back keys, and compares the trace with
 * what each input should cause. The entrance is a chain: the title lands after 2 s and calls
 * step1, which sends in the play and rate buttons, and the rate button's landing calls step2 at
 * about 3.7 s. Script times are chosen around that chain, so some inputs fall during the entrance
 * and others after it. The exit dialog is followed by the x of its moves, 0 for open and 9 for
 * closed, and the controls by their enabled events.
 */
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace lr::test {
namespace {

using game::GameManager;

// x targets of the exit dialog's moves, in order.
std::vector<double> dialogMoves(const GameRun& run) {
  // Counts requests, so a move is listed even if it never gets to complete.
  std::vector<double> out;
  for (const auto& e : tweens(run, "d", "request")) out.push_back(e["target"][0].get<double>());
  return out;
}

// "enabled" values of the button events of one object, in order.
std::vector<bool> buttonStates(const GameRun& run, const std::string& object) {
  // Holds changes only: a control that nobody switches gives an empty list, and switching one
  // twice to the same value shows if the trace has both events.
  std::vector<bool> out;
  for (const auto& e : run.of("button", object)) out.push_back(e["enabled"].get<bool>());
  return out;
}

TEST_F(FlowTest, MenuStartsAdsAndChainsTheEntrance) {
  const GameRun run = playGame({"--scene", "0", "--until-time", "4.5"});
  ASSERT_EQ(run.exitCode, 0);
  // The message is evaluated only on failure, so front() is not reached on an empty list.
  EXPECT_TRUE(run.errors().empty()) << run.errors().front();
  const auto ops = adOps(run);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0], "initializeSDK");
  ASSERT_EQ(run.events("ad_metadata").size(), 1u);
  EXPECT_EQ(run.events("ad_metadata")[0]["value"], true);

  const auto title = tweens(run, "title", "request");
  ASSERT_EQ(title.size(), 1u);
  // The null is compared too: a move that also gave a z target would fail here.
  EXPECT_EQ(title[0]["target"], nlohmann::json::parse("[0.61, 0.31, null]"));
  const double t0 = title[0]["t"].get<double>();
  EXPECT_NEAR(t0, 1.0 / 60, 1e-3);

  ASSERT_EQ(run.calls("mainmenu", "step1").size(), 1u);
  const double step1 = run.calls("mainmenu", "step1")[0]["t"].get<double>();
  EXPECT_NEAR(step1 - t0, 2.0, kFrame);
  const auto play = tweens(run, "play", "request");
  // The play button gets further tweens once it rocks, so only the first request is taken as its
  // entrance.
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play[0]["target"], nlohmann::json::parse("[2.518581, -1.621764, null]"));
  // The tight tolerance means the same frame as step1.
  EXPECT_NEAR(play[0]["t"].get<double>(), step1, 1e-6);
  // Looks at the start, not the request: the rate button's move begins 0.7 s after step1.
  const auto rateMove = tweens(run, "rate", "start");
  ASSERT_FALSE(rateMove.empty());
  EXPECT_EQ(rateMove[0]["kind"], "move");
  EXPECT_NEAR(rateMove[0]["t"].get<double>() - step1, 0.7, kFrame);

  // The rate button's landing starts its endless spin and the play button's rocking.
  ASSERT_EQ(run.calls("mainmenu", "step2").size(), 1u);
  // The 1.7 s are the 0.7 s before the move starts and 1 s of moving.
  EXPECT_NEAR(run.calls("mainmenu", "step2")[0]["t"].get<double>() - step1, 1.7, kFrame);
  // Searched for among all requests, since the rate button's entrance move is in the same list.
  bool spin = false;
  for (const auto& e : tweens(run, "rate", "request"))
    spin = spin || (e["kind"] == "rotate" && e["target"] == nlohmann::json::parse("[null, null, 1080]"));
  EXPECT_TRUE(spin);
  bool rocking = false;
  for (const auto& e : run.of("component", "play")) rocking = rocking || e["class"] == "ButtonEffect";
  EXPECT_TRUE(rocking);
}

// The back key, the exit dialog and the policy panel: which dialog moves happen, and which
// controls still answer.
TEST_F(FlowTest, MenuDialogStates) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<double> dialog;  // x of each move of "d"
    size_t gonext, rateus, policy;
  };
  // The last three numbers are how many calls reach each handler in the whole run, so a dead
  // control shows as a missing call. In the third case the key at 0.5 gives 0, no at 2.2 gives 9
  // and the key at 4 gives 0 again. The cases with dead controls open the dialog or the policy at
  // 4.5 s, after the entrance, so that an unfinished entrance cannot be what keeps a button from
  // answering.
  const Case cases[] = {
      {"back key on the first frame, while the title enters", "at 0 key back\n", {0}, 0, 0, 0},
      {"back key again while the dialog is open", "at 0.5 key back\nat 1 key back\n", {0}, 0, 0, 0},
      {"no closes the dialog and the back key opens it again",
       "at 0.5 key back\nat 2.2 tap no\nat 4 key back\n", {0, 9, 0}, 0, 0, 0},
      {"no during the entrance re-enables play", "at 0.2 key back\nat 1.9 tap no\nat 3.5 tap play\n", {0, 9}, 1, 0, 0},
      {"controls are dead while the dialog is open",
       "at 4.5 key back\nat 6.2 tap play\nat 6.4 tap rate\nat 6.6 tap PrivacyPolicies\n", {0}, 0, 0, 0},
      {"back key ignored while the policy is open", "at 0.5 tap PrivacyPolicies\nat 1 key back\n", {}, 0, 0, 1},
      {"controls are dead while the policy is open",
       "at 4.5 tap PrivacyPolicies\nat 5 tap play\nat 5.2 tap rate\nat 5.4 tap PrivacyPolicies\n", {}, 0, 0, 1},
      {"closing the policy lets the back key work again",
       "at 0.5 tap PrivacyPolicies\nat 1 tap CloseBtns\nat 1.5 key back\n", {0}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seven seconds reach past the latest input, at 6.6 s.
    const GameRun run = playGame({"--scene", "0", "--until-time", "7"}, c.script);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors().empty()) << run.errors().front();
    EXPECT_EQ(dialogMoves(run), c.dialog);
    EXPECT_EQ(run.calls("mainmenu", "gonext").size(), c.gonext);
    EXPECT_EQ(run.calls("mainmenu", "rateus").size(), c.rateus);
    EXPECT_EQ(run.calls("mainmenu", "PrivacyPolicy").size(), c.policy);
  }
}

TEST_F(FlowTest, BackKeyDisablesTheControlsAndNoEnablesThem) {
  const GameRun run = playGame({"--scene", "0", "--until-time", "3"}, "at 0.5 key back\nat 2.2 tap no\n");
  // The lists must match exactly: one switch off by the back key, one switch on by no, and nothing
  // in between.
  EXPECT_EQ(buttonStates(run, "rate"), (std::vector<bool>{false, true}));
  EXPECT_EQ(buttonStates(run, "play"), (std::vector<bool>{false, true}));
  EXPECT_EQ(buttonStates(run, "PrivacyPolicies"), (std::vector<bool>{false, true}));
  const auto moves = tweens(run, "d", "request");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["target"], nlohmann::json::parse("[0, 0, null]"));
  EXPECT_EQ(moves[1]["target"], nlohmann::json::parse("[9, 0, null]"));
  EXPECT_EQ(run.of("sound", "click").size(), 1u);  // no plays the click; the back key does not
}

TEST_F(FlowTest, PolicyPanelOpensAndClosesSilently) {
  const GameRun run = playGame({"--scene", "0", "--until-time", "2"}, "at 0.5 tap PrivacyPolicies\nat 1 tap CloseBtns\n");
  auto actives = [&](const std::string& object) {  // after the scene load's own
    std::vector<bool> out;
    for (const auto& e : run.of("active", object))
      if (e["frame"].get<int>() > 0) out.push_back(e["active"].get<bool>());
    return out;
  };
  // The panel and its close button are switched separately, so both are checked for one opening
  // and one closing.
  EXPECT_EQ(actives("Policy"), (std::vector<bool>{true, false}));
  EXPECT_EQ(actives("CloseBtns"), (std::vector<bool>{true, false}));
  EXPECT_EQ(buttonStates(run, "play"), (std::vector<bool>{false, true}));
  EXPECT_EQ(buttonStates(run, "PrivacyPolicies"), (std::vector<bool>{false, true}));
  EXPECT_TRUE(run.of("sound", "click").empty());  // the menu's music plays on
}

TEST_F(FlowTest, PlayLeavesForStageOneThroughTheLoadingScene) {
  // The run stops as the loading scene appears, so only the menu's own part of the way to stage
  // one is played.
  const GameRun run = playGame({"--scene", "0", "--until-scene", "9"}, "at 4 tap play\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{0, 9}));
  // Scene 9 is the one opened; the stage to go on to is left in the record, which outlives the
  // run.
  EXPECT_EQ(GameManager::Instance().sceneNumber, 1);
  EXPECT_EQ(run.of("sound", "click").size(), 1u);
  for (const char* control : {"play", "rate", "PrivacyPolicies"}) {
    SCOPED_TRACE(control);
    // A single false: the controls go dead with the tap and are not enabled again before the menu
    // is left.
    EXPECT_EQ(buttonStates(run, control), (std::vector<bool>{false}));
  }
}

TEST_F(FlowTest, RateOpensTheStorePageAndKeepsTheMenu) {
  const GameRun run = playGame({"--scene", "0", "--until-time", "5", "--family-mode", "0"}, "at 4 tap rate\n");
  ASSERT_EQ(run.events("open_url").size(), 1u);
  EXPECT_EQ(run.events("open_url")[0]["url"], LR_STORE_URL);
  // The click comes before the page opens, compared by place in the trace.
  EXPECT_LT(traceIndex(run, "sound", "play", "click"), traceIndex(run, "open_url"));
  EXPECT_EQ(run.sceneOrder(), (std::vector<int>{0}));
  // Unlike play, rate leaves the controls enabled, as the player stays on the menu.
  EXPECT_TRUE(run.events("button").empty());
  EXPECT_TRUE(run.events("gate").empty());  // the plain rules have no parental gate
}

TEST_F(FlowTest, YesQuitsAfterTheClick) {
  // The limit of 10 s is far beyond the tap, so a trace that ends before 3 s can only come from
  // the quit.
  const GameRun run = playGame({"--scene", "0", "--until-time", "10"}, "at 0.5 key back\nat 2.3 tap yes\n");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.events("quit").size(), 1u);
  EXPECT_NEAR(run.events("quit")[0]["t"].get<double>(), 2.3, kFrame * 2);
  EXPECT_LT(traceIndex(run, "sound", "play", "click"), traceIndex(run, "quit"));
  EXPECT_LT(run.trace.back()["t"].get<double>(), 3.0);  // the run ended with the quit
}

}  // namespace
}  // namespace lr::test
