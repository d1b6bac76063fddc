// The event file on a full disk: its path is a link to /dev/full, where every write fails with
// ENOSPC once it reaches the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/analytics_sdk.h"
#include "platform/analytics/event_file.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reported once with the file and the reason, on the thread that adds lines (errors is not
// locked); events go on being added without waiting, and the writer ends when the file closes.
TEST(EventFileDiskFull, ReportedOnceNamingTheFileAndLaterEventsAreDropped) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    const char* name;
    bool session;  // a session of events, paced until the writer's failure has been reported
  };
  for (const Case& c : {Case{"one event, then quit", false}, Case{"a session of events", true}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directories(dir.path("laptop-rescue"));
    const std::string path = dir.path("laptop-rescue/analytics.jsonl");
    fs::create_symlink("/dev/full", path);
    std::vector<std::string> errors;
    double worstAddMs = 0;
    int events = 0;
    size_t errorsBeforeQuit = 0;
    {
      EventFile file(path, [&](std::string_view l) { errors.emplace_back(l); });
      AnalyticsSdk sdk([&](std::string line) { file.add(std::move(line)); }, [] { return int64_t{1}; });
      sdk.initialize();
      // Play goes on until the failure is reported and for 1000 events after it.
      const auto end = Clock::now() + std::chrono::seconds(10);
      for (int after = 0; c.session && after < 1000 && Clock::now() < end; ++events) {
        const auto t0 = Clock::now();
        sdk.designEvent("GameProgress:s" + std::to_string(events % 7 + 1) + ":1");
        worstAddMs = std::max(worstAddMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (errors.empty())
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        else
          ++after;
      }
      errorsBeforeQuit = errors.size();
    }  // the session's end is added, the writer joined
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("No space left on device"), std::string::npos) << errors[0];
    if (c.session) {
      EXPECT_EQ(errorsBeforeQuit, 1u);  // seen during play, not only at the end
      std::printf("disk full: %d events, longest add %.3f ms\n", events, worstAddMs);
      EXPECT_LT(worstAddMs, 250);  // nothing waits for the disk; generous for a busy machine
    }
  }
}

// A full disk (or a crash) can leave the file ending in a line cut off mid-write. The next
// session starts on a line of its own, so none of its events runs into the broken one.
TEST(EventFileDiskFull, TheNextSessionDoesNotRunIntoALineCutOff) {
  const std::string whole = R"({"ev":"session_start","at":1})", cut = R"({"ev":"design","id":"GamePro)";
  const struct {
    const char* name;
    std::string before;
    std::vector<std::string> kept;  // the lines before the new session's
  } cases[] = {
      {"a line cut off", whole + "\n" + cut, {whole, cut}},
      {"only a cut-off line", cut, {cut}},
      {"whole lines", whole + "\n", {whole}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.write("analytics.jsonl", c.before);
    {
      EventFile file(path);
      AnalyticsSdk sdk([&](std::string line) { file.add(std::move(line)); }, [] { return int64_t{2}; });
      sdk.initialize();
    }
    std::vector<std::string> want = c.kept;
    want.insert(want.end(), {R"({"ev":"session_start","at":2})", R"({"ev":"session_end","at":2})"});
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, want);
  }
}

}  // namespace
}  // namespace lr
