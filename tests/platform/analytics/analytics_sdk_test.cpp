// The event file after a normal quit: every line written, each one JSON, the session closed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/analytics_sdk.h"
#include "platform/analytics/event_file.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

std::vector<nlohmann::ordered_json> readLines(const std::string& path) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

TEST(EventFile, EveryEventIsInTheFileAfterANormalQuit) {
  test::TempDir dir;
  const std::string path = dir.path("data/laptop-rescue/analytics.jsonl");  // folders made as needed
  for (int run = 0; run < 2; ++run) {
    // The order a host keeps: the SDK goes before its file, so the session's end is written.
    EventFile file(path);
    AnalyticsSdk sdk([&](std::string line) { file.add(std::move(line)); }, [] { return int64_t{42}; });
    sdk.initialize();
    for (int i = 0; i < 500; ++i) sdk.designEvent("GameProgress:s" + std::to_string(i) + ":1");
    sdk.adEvent(AdAction::RewardReceived, AdType::RewardedVideo, "s5", "3");
  }
  const std::vector<nlohmann::ordered_json> lines = readLines(path);
  ASSERT_EQ(lines.size(), 2u * 503);  // each run appends its own session
  for (size_t run = 0; run < 2; ++run) {
    const size_t b = run * 503;
    EXPECT_EQ(lines[b]["ev"], "session_start");
    EXPECT_EQ(lines[b + 1]["id"], "GameProgress:s0:1");
    EXPECT_EQ(lines[b + 500]["id"], "GameProgress:s499:1");
    EXPECT_EQ(lines[b + 502]["ev"], "session_end");
  }
  EXPECT_EQ(lines[0].dump(), R"({"ev":"session_start","at":42})");
  EXPECT_EQ(lines[501].dump(), R"({"ev":"ad","action":"reward_received","type":"rewarded_video","sdk":"s5","placement":"3","at":42})");
}

TEST(EventFile, AnUnwritableFileIsReportedOnceAndDropsLines) {
  test::TempDir dir;
  dir.write("blocker", "a file where the folder should be");
  std::vector<std::string> errors;
  EventFile file(dir.path("blocker/analytics.jsonl"), [&](std::string_view l) { errors.emplace_back(l); });
  EXPECT_TRUE(errors.empty());  // nothing tried before the first line
  file.add("{}");
  file.add("{}");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("blocker/analytics.jsonl"), std::string::npos);
}

// Nobody reads a FIFO in the file's place: once its buffer filled, a write would wait forever
// and so would the quit that joins the writer. It is refused when the file opens.
TEST(EventFile, AFifoInPlaceOfTheFileIsRefused) {
  test::TempDir dir;
  const std::string path = dir.path("analytics.jsonl");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::vector<std::string> errors;
  {
    EventFile file(path, [&](std::string_view l) { errors.emplace_back(l); });
    for (int i = 0; i < 10000; ++i) file.add(R"({"ev":"design","id":"GameProgress:s1:1","padding":"..........."})");
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path + ": not a regular file"), std::string::npos) << errors[0];
}

TEST(AnalyticsSdk, SessionsOpenOnceAndCloseOnce) {
  std::vector<std::string> lines;
  {
    AnalyticsSdk sdk([&](std::string l) { lines.push_back(std::move(l)); }, {});
    sdk.initialize();
    sdk.initialize();
    sdk.endSession();
    sdk.endSession();
    sdk.initialize();
  }  // still open here: closed by the destructor
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"ev":"session_start","at":0})");
  EXPECT_EQ(lines[1], R"({"ev":"session_end","at":0})");
  EXPECT_EQ(lines[3], R"({"ev":"session_end","at":0})");
}

}  // namespace
}  // namespace lr
