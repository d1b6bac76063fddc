// Each analytics operation and the SDK calls it makes, in order, as the SDK writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "monetization/analytics.h"
#include "platform/analytics/analytics_sdk.h"

namespace lr::game {
namespace {

// Analytics has only static operations and finds its SDK through a process-wide pointer. The
// fixture points that at its own SDK, whose output lands in lines.
class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() { AnalyticsSdk::setCurrent(&sdk); }
  // Runs before the members are destroyed, so the pointer never outlives the SDK.
  // AnalyticsWithoutSdk also relies on finding it null.
  ~AnalyticsTest() override { AnalyticsSdk::setCurrent(nullptr); }

  // The SDK calls as short texts: "design ID", "progression STATUS NAME", "ad ACTION TYPE SDK PLACEMENT".
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      // The ordered type keeps the fields as they were written; the plain one would sort them by
      // key and change the texts compared.
      const auto j = nlohmann::ordered_json::parse(l);
      std::string s = j["ev"];
      // The event name already leads the text and "at" is left out. The remaining values must be
      // strings, since get throws on other types.
      for (const auto& [k, v] : j.items())
        if (k != "ev" && k != "at") s += " " + v.get<std::string>();
      out.push_back(s);
    }
    return out;
  }

  // Declared before sdk, which writes into it, so it is built first and destroyed last.
  std::vector<std::string> lines;
  AnalyticsSdk sdk{[this](std::string l) { lines.push_back(std::move(l)); }, {}};
};

TEST_F(AnalyticsTest, EachOperationMakesExactlyItsCalls) {
  struct Case {
    const char* label;
    std::function<void()> op;
    std::vector<std::string> calls;
  };
  // The order within a case matters: Log_GameStart must give the progression call before the
  // design call. Empty texts keep their separators, hence "::1".
  const Case cases[] = {
      {"initialize true", [] { Analytics::initialize(true); }, {"session_start"}},
      {"LogEvent", [] { Analytics::LogEvent("Shop", "open", 1); }, {"design Shop:open:1"}},
      {"LogEvent empty texts", [] { Analytics::LogEvent("", "", 1); }, {"design ::1"}},
      {"LogAdRevenue", [] { Analytics::LogAdRevenue("banner", "primary"); }, {"design AdsShown:banner:primary:1"}},
      {"Log_GameStart", [] { Analytics::Log_GameStart("s3"); }, {"progression start s3", "design GameStart:s3:1"}},
      {"Log_Game_Play", [] { Analytics::Log_Game_Play("s4"); }, {"design GameProgress:s4:1"}},
      {"Log_Game_Complete",
       [] { Analytics::Log_Game_Complete("s7"); },
       {"progression complete s7", "design GameComplete:s7:1"}},
      {"rewardedVideoFailed",
       [] { Analytics::rewardedVideoFailed("s2", -1); },
       {"ad failed_show rewarded_video s2 -1"}},
      {"rewardGivenToUser",
       [] { Analytics::rewardGivenToUser("s5", 3); },
       {"ad reward_received rewarded_video s5 3"}},
      {"GameOver", [] { Analytics::GameOver(); }, {"session_end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the output is cleared; the same SDK carries on from case to case.
    lines.clear();
    c.op();
    EXPECT_EQ(calls(), c.calls);
  }
}

TEST_F(AnalyticsTest, InitializeIgnoresItsArgument) {
  Analytics::initialize(false);
  Analytics::GameOver();
  Analytics::initialize(true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"session_start", "session_end", "session_start"}));
}

// A non-whole value is written in the shortest text that reads back as the same float.
TEST_F(AnalyticsTest, LogEventValuesReadBackAsTheSameFloat) {
  // 123456.79 needs all eight digits: floats of that size lie 1/128 apart, so 123456.8 would read
  // back as a different one.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1"},         {0.1f, "0.1"},   {2.5f, "2.5"},         {-0.75f, "-0.75"},     {1.0000001f, "1.0000001"},
      {1e-7f, "1e-07"},    {3e38f, "3e+38"}, {16777216.0f, "16777216"}, {0.3f, "0.3"}, {123456.79f, "123456.79"},
  };
  for (const auto& c : cases) {
    lines.clear();
    Analytics::LogEvent("c", "n", c.value);
    const std::string id = nlohmann::json::parse(lines.at(0))["id"];
    // The id looks like "c:n:0.1". One-letter category and name make the prefix four characters
    // long, so the rest is the number.
    const std::string text = id.substr(4);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.value) << text;
  }
}

TEST(AnalyticsWithoutSdk, CallsGoNowhere) {
  // Checked first, because with an SDK still installed the calls below would not exercise the case
  // without one.
  ASSERT_EQ(AnalyticsSdk::current(), nullptr);
  Analytics::initialize(true);
  Analytics::Log_GameStart("s1");
  Analytics::GameOver();
}

}  // namespace
}  // namespace lr::game
