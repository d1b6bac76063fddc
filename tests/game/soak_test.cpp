// A short soak: the game played through 100 times in one process by the runner binary
// (`--repeat`), its figures checked by the script behind `make soak`: after walkthrough 10,
// resident memory within 1 MB, the heap within 64 KB, open files, threads and what each
// walkthrough leaves behind unchanged. Under the sanitizers memory figures mean nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace lr {
namespace {

constexpr int kRuns = 100;
const std::string kCheck = std::string(LR_TEST_DATA_DIR) + "/../../scripts/soak_check.py";

TEST(Soak, HundredWalkthroughsInOneProcessGrowNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "memory figures under AddressSanitizer are its own";
#endif
  test::TempDir dir;
  const std::string stats = dir.path("stats.jsonl");
  const test::ProcessResult run =
      test::runRunner({"--headless", "--autoplay", "--repeat", std::to_string(kRuns), "--stats", stats});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string out = dir.write("out.txt", run.out);
  const test::ProcessResult check =
      test::runProcess("/usr/bin/env", {"python3", kCheck, out, stats, std::to_string(kRuns)});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// Each run of --repeat starts as a new process would: the third walkthrough's trace is the
// trace of a walkthrough on its own, and every run reports its line.
TEST(Soak, ARepeatedWalkthroughPlaysAsTheFirst) {
  test::TempDir dir;
  const std::string repeated = dir.path("repeated.jsonl"), single = dir.path("single.jsonl");
  const test::ProcessResult three = test::runRunner({"--headless", "--autoplay", "--repeat", "3", "--trace", repeated});
  ASSERT_EQ(three.exitCode, 0) << three.err;
  EXPECT_THAT(three.out, ::testing::MatchesRegex("walkthrough 1 rss_kb [0-9]+\nwalkthrough 2 rss_kb [0-9]+\n"
                                                 "walkthrough 3 rss_kb [0-9]+\n"));
  const test::ProcessResult one = test::runRunner({"--headless", "--autoplay", "--trace", single});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, "");
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = slurp(single);
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(slurp(repeated), first);
}

}  // namespace
}  // namespace lr
