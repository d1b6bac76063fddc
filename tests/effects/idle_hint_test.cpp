// The idle hint's rule on objects built in code: which step the hand shows, and when.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/idle_hint.h"
#include "effects_fixture.h"
#include "platform/sprite/tap_button.h"

namespace lr::test {
namespace {

class IdleHintRule : public EffectsFixture {
 protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    spriteObject("hand").sprite->color = {1, 1, 1, 0};
    spriteObject("ghost").sprite->spriteId = -1;
    // A button to tap, and a tool to take to one of three spots, in that order.
    tappable(spriteObject("button", {-2, 0, 0}));
    tappable(spriteObject("tool", {2, -1, 0}));
    for (const char* s : {"spot1", "spot2", "spot3"}) spriteObject(s, {1, 1, 0});
    hint = &rt->AddComponent<game::IdleHint>(rt->createObject("hints"));
    hint->hand = ref("hand");
    hint->ghost = ref("ghost");
    hint->from = {ref("button"), ref("tool"), ref("tool"), ref("tool")};
    hint->to = {ObjectRef{}, ref("spot1"), ref("spot2"), ref("spot3")};
  }

  static void tappable(GameObject& o) {
    o.tapButton = std::make_unique<TapButton>();
    o.tapButton->owner = &o;
  }
  ObjectRef ref(std::string_view name) const { return ObjectRef{rt->find(name).id()}; }

  // The "hint" lines so far, as "from>to" ("from" alone for a tap).
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& e : events("hint"))
      out.push_back(e["from"].get<std::string>() + (e.contains("to") ? ">" + e["to"].get<std::string>() : ""));
    return out;
  }

  game::IdleHint* hint = nullptr;
};

// What stops a step from being shown, applied to the button: the hand then shows the tool's
// first step instead.
struct SkipCase {
  const char* name;
  std::function<void(GameObject&)> change;
};

class IdleHintSkips : public IdleHintRule, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(IdleHintSkips, AStepWhoseFromCannotBeTouchedOrSeenIsPassedOver) {
  GetParam().change(rt->find("button"));
  seconds(6.5f);
  EXPECT_EQ(shown(), (std::vector<std::string>{"tool>spot1"}));
}

INSTANTIATE_TEST_SUITE_P(
    From, IdleHintSkips,
    ::testing::Values(SkipCase{"disabled", [](GameObject& o) { o.tapButton->setEnabled(false); }},
                      SkipCase{"faint", [](GameObject& o) { o.sprite->color = {1, 1, 1, 0.5f}; }},
                      SkipCase{"off_screen", [](GameObject& o) { o.setLocalPosition({-5.3f, 0, 0}); }},
                      SkipCase{"shrunk", [](GameObject& o) { o.setLocalScale({0, 0, 1}); }},
                      SkipCase{"inactive", [](GameObject& o) { o.SetActive(false); }},
                      SkipCase{"no_button", [](GameObject& o) { o.tapButton.reset(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(IdleHintRule, ShowsAfterSixSecondsAndEverySixUntilATouchWhichHidesItAtOnce) {
  seconds(5.9f);
  EXPECT_TRUE(shown().empty());
  seconds(0.2f);
  ASSERT_EQ(shown(), (std::vector<std::string>{"button"}));
  EXPECT_DOUBLE_EQ(events("hint")[0]["t"].get<double>(), 6.0);
  seconds(0.5f);
  GameObject& hand = rt->find("hand");
  EXPECT_GT(hand.sprite->color.a, 0.5f);
  EXPECT_NEAR(hand.position().x, -2, 0.01f);  // a tap: the fingertip on the button
  seconds(6);
  ASSERT_EQ(events("hint").size(), 2u);
  EXPECT_DOUBLE_EQ(events("hint")[1]["t"].get<double>(), 12.0);

  // A touch anywhere: the hand goes in that frame, and the count starts again from the release.
  seconds(0.4f);
  pointer({4, 2.5f, 0}, true);
  frames(1);
  EXPECT_EQ(hand.sprite->color.a, 0);
  seconds(1);
  pointer({4, 2.5f, 0}, false);
  seconds(5.9f);
  EXPECT_EQ(events("hint").size(), 2u);
  seconds(0.2f);
  EXPECT_EQ(events("hint").size(), 3u);
}

// The hand's picture hangs below its fingertip; near the bottom edge it hangs from above.
TEST_F(IdleHintRule, NearTheBottomEdgeTheHandPointsDownFromAbove) {
  GameObject& hand = rt->find("hand");
  seconds(6.5f);
  EXPECT_GT(hand.localScale().y, 0);
  rt->find("button").setLocalPosition({-2, -2.8f, 0});  // the hand (0.5 high here) would leave the screen
  seconds(6);
  ASSERT_EQ(events("hint").size(), 2u);
  EXPECT_LT(hand.localScale().y, 0);
  EXPECT_NEAR(hand.position().y, -2.8f, 0.1f);
}

TEST_F(IdleHintRule, ADragStepMovesTheHandFromTheToolToTheNextSpotNotYetShrunkAway) {
  rt->find("button").tapButton->setEnabled(false);
  rt->find("spot1").setLocalScale({0, 0, 1});
  rt->find("spot2").setLocalPosition({-1, 2, 0});
  seconds(6.1f);
  ASSERT_EQ(shown(), (std::vector<std::string>{"tool>spot2"}));
  GameObject& hand = rt->find("hand");
  seconds(0.3f);
  EXPECT_NEAR(hand.position().x, 2, 0.01f);  // pressing on the tool
  seconds(1.25f);
  EXPECT_NEAR(hand.position().x, -1, 0.05f);  // at the spot
  EXPECT_NEAR(hand.position().y, 2, 0.1f);
  // A faint copy of the tool's picture goes along under the finger.
  GameObject& ghost = rt->find("ghost");
  EXPECT_EQ(ghost.sprite->spriteId, rt->find("tool").sprite->spriteId);
  EXPECT_NEAR(ghost.position().x, -1, 0.05f);
  EXPECT_GT(ghost.sprite->color.a, 0.3f);
  seconds(0.75f);
  EXPECT_EQ(hand.sprite->color.a, 0);  // the showing is over: hidden until the next one
  EXPECT_EQ(ghost.sprite->color.a, 0);

  rt->find("spot2").setLocalScale({0, 0, 1});
  GameObject& spot3 = rt->find("spot3");
  spot3.SetActive(false);
  seconds(6);
  EXPECT_EQ(shown().size(), 1u) << "nothing to show: no further hint";
  spot3.SetActive(true);
  frames(1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"tool>spot2", "tool>spot3"})) << "shown as soon as there is one";
}

}  // namespace
}  // namespace lr::test
