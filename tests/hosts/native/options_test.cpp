/*
 * Feeds parseOptions whole command lines and checks the ParsedOptions it returns: defaults, every
 * value read, accepted limits, and the error text of refused lines. Most tests write the line as
 * one string, which parse cuts into words at white space before calling parseOptions. A result
 * counts as good when its options are set; otherwise its error must open with the expected words.
 * The last test passes the argument list directly, since cutting at white space can never give an
 * empty word.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "hosts/native/run_options.h"

namespace lr {
namespace {

// The views are made only after the last push_back, because a growing vector moves its strings and
// would leave earlier views dangling. They point into storage, so they hold only while the caller
// keeps it unchanged. There is no quoting: a value with a space would become two arguments.
std::vector<std::string_view> split(const std::string& line, std::vector<std::string>& storage) {
  std::istringstream in(line);
  for (std::string w; in >> w;) storage.push_back(w);
  return {storage.begin(), storage.end()};
}

// The words die when this returns, while the tests read the result afterwards, so whatever text
// ParsedOptions keeps must be its own copy and not a view of the arguments.
ParsedOptions parse(const std::string& line) {
  std::vector<std::string> storage;
  return parseOptions(split(line, storage));
}

TEST(RunnerOptions, DefaultsWithoutArguments) {
  const ParsedOptions p = parse("");
  // Ends the test on a failed parse, since the next line dereferences the optional.
  ASSERT_TRUE(p.options) << p.error;
  const RunnerOptions& o = *p.options;
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.scene, 0);
  EXPECT_FALSE(o.untilTime);
  EXPECT_FALSE(o.untilScene);
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_TRUE(o.online);
  EXPECT_EQ(o.assetsDir, LR_ASSETS_DIR);
  // Tells the built-in folder from one named with --assets: assetsDir is filled either way.
  EXPECT_FALSE(o.assetsGiven);
  EXPECT_EQ(o.cpBase, LR_CP_BASE);
  EXPECT_TRUE(o.trace.empty());
  EXPECT_TRUE(o.script.empty());
  EXPECT_TRUE(o.screenshots.empty());
}

TEST(RunnerOptions, EveryOptionIsRead) {
  // --repeat 7 passes only because --headless and --autoplay stand on the same line, and the lone
  // dash after --trace counts as a value, not as an option.
  const ParsedOptions p = parse(
      "--headless --scene 3 --until-time 2.5 --until-scene 9 --fps 30 --seed 18446744073709551615 "
      "--pref removeads=1 --pref volume=-4 --online 0 --assets /tmp/a --trace - --script s.txt "
      "--cp-base http://127.0.0.1:8080/cp/ "
      "--screenshot 1:one.png --screenshot 0.5:dir/two.png --autoplay --repeat 7");
  ASSERT_TRUE(p.options) << p.error;
  const RunnerOptions& o = *p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.repeat, 7);
  EXPECT_EQ(o.scene, 3);
  EXPECT_EQ(o.untilTime, 2.5);
  EXPECT_EQ(o.untilScene, 9);
  EXPECT_EQ(o.fps, 30);
  // 18446744073709551615 is 2^64 - 1, the largest seed; the bad lines below try one more.
  EXPECT_EQ(o.seed, UINT64_MAX);
  EXPECT_EQ(o.prefs, (std::map<std::string, int, std::less<>>{{"removeads", 1}, {"volume", -4}}));
  EXPECT_FALSE(o.online);
  EXPECT_EQ(o.assetsDir, "/tmp/a");
  EXPECT_TRUE(o.assetsGiven);
  EXPECT_EQ(o.cpBase, "http://127.0.0.1:8080/cp/");
  EXPECT_EQ(o.trace, "-");
  EXPECT_EQ(o.script, "s.txt");
  // Repeated screenshots keep the order of the command line and are not sorted by time: 1 stays
  // ahead of 0.5.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].time, 1);
  EXPECT_EQ(o.screenshots[0].file, "one.png");
  EXPECT_EQ(o.screenshots[1].time, 0.5);
  EXPECT_EQ(o.screenshots[1].file, "dir/two.png");
}

TEST(RunnerOptions, BoundaryValuesAreAccepted) {
  // Values at the edge of what is allowed, several with a refused neighbour in the table below: 1
  // and 1000 frames per second here, 0 and 1001 there.
  for (const char* line : {"--fps 1", "--fps 1000", "--until-time 0", "--seed 0", "--online 1", "--pref k=0",
                           "--pref k=-2147483648", "--screenshot 0:a.png", "--scene 0",
                           "--headless --autoplay --repeat 1"}) {
    const ParsedOptions p = parse(line);
    EXPECT_TRUE(p.options) << line << ": " << p.error;
  }
}

// Each bad command line, and the words its message must contain (the option it names first).
TEST(RunnerOptions, BadArgumentsNameTheOption) {
  struct Case {
    const char* line;
    // The first entry must open the message; the others may stand anywhere in it.
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"--bogus", {"unknown option", "\"--bogus\""}},
      {"--headless -x", {"unknown option", "\"-x\""}},
      {"scene.json", {"unexpected argument", "\"scene.json\""}},
      {"--scene", {"--scene needs a value"}},
      {"--trace --headless", {"--trace needs a value"}},
      {"--scene -1", {"--scene:", "\"-1\""}},
      {"--scene two", {"--scene:", "\"two\""}},
      {"--scene 1.5", {"--scene:", "\"1.5\""}},
      {"--until-scene x", {"--until-scene:", "\"x\""}},
      {"--until-time -1", {"--until-time:", "\"-1\""}},
      {"--until-time nan", {"--until-time:", "\"nan\""}},
      {"--until-time inf", {"--until-time:", "\"inf\""}},
      {"--until-time 2s", {"--until-time:", "\"2s\""}},
      {"--fps 0", {"--fps:", "from 1 to 1000"}},
      {"--fps 1001", {"--fps:", "\"1001\""}},
      {"--fps 60.5", {"--fps:", "\"60.5\""}},
      {"--seed -3", {"--seed:", "\"-3\""}},
      {"--seed 18446744073709551616", {"--seed:", "\"18446744073709551616\""}},
      {"--pref removeads", {"--pref:", "KEY=INTEGER"}},
      {"--pref =1", {"--pref:", "\"=1\""}},
      {"--pref k=", {"--pref:", "\"k=\""}},
      {"--pref k=1.5", {"--pref:", "\"k=1.5\""}},
      {"--pref k=2147483648", {"--pref:", "\"k=2147483648\""}},
      {"--online 2", {"--online:", "0 or 1"}},
      {"--online yes", {"--online:", "\"yes\""}},
      {"--cp-base cp/", {"--cp-base:", "http or https", "\"cp/\""}},
      {"--cp-base file:///srv/cp/", {"--cp-base:", "\"file:///srv/cp/\""}},
      {"--screenshot shot.png", {"--screenshot:", "TIME:FILE.png"}},
      {"--screenshot 1:", {"--screenshot:", "\"1:\""}},
      {"--screenshot :a.png", {"--screenshot:", "\":a.png\""}},
      {"--screenshot -1:a.png", {"--screenshot:", "\"-1:a.png\""}},
      {"--headless --fps 30 --fps", {"--fps needs a value"}},
      {"--headless --autoplay --repeat 0", {"--repeat:", "\"0\""}},
      {"--headless --autoplay --repeat many", {"--repeat:", "\"many\""}},
      {"--headless --repeat 2", {"--repeat:", "--autoplay"}},
      {"--autoplay --repeat 2", {"--repeat:", "headless"}},
      {"--headless --monkey --repeat 2", {"--repeat:", "--autoplay"}},
      {"--headless --autoplay --monkey", {"--autoplay and --monkey"}},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.line);
    EXPECT_FALSE(p.options) << c.line;
    // find gives 0 only for a match at the very start, so "--fps 0" needs a message that begins
    // with "--fps:" and, by the next line, also holds "from 1 to 1000".
    EXPECT_EQ(p.error.find(c.expect.front()), 0u) << c.line << " -> " << p.error;
    for (const std::string& word : c.expect) EXPECT_NE(p.error.find(word), std::string::npos) << c.line << " -> " << p.error;
  }
}

TEST(RunnerOptions, EmptyValueIsMissing) {
  const ParsedOptions p = parseOptions({"--trace", ""});
  EXPECT_FALSE(p.options);
  EXPECT_EQ(p.error, "--trace needs a value");
}

}  // namespace
}  // namespace lr
