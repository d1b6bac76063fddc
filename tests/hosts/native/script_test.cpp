/*
 * Runs parseScript over script text and checks the commands it returns, or the one error with its
 * line number. Good text must give the commands in file order with their time, line, operation and
 * either an object name or a point. A malformed line must give an error and no commands at all.
 */
#include <gtest/gtest.h>

#include "hosts/native/script.h"

namespace lr {
namespace {

TEST(Script, ReadsEveryCommand) {
  const ParsedScript s = parseScript(
      "# a walk through the menu\n"
      "\n"
      "at 1.5 tap next\n"
      "   at 2 press 1.25 -0.5\r\n"
      "at 2 press main laptop\n"
      "at 0.1 move 3 4\n"
      "at 3 move lid\n"
      "at 3.5 release\n"
      "\tat 4 key back\n"
      "at 5 probe Main Camera\n"
      "at 6 tap 12\n"
      "at 7 move 1 -2e43\n");
  ASSERT_FALSE(s.error) << s.error->line << ": " << s.error->message;
  struct Expect {
    double time;
    int line;
    ScriptOp op;
    std::string object;
    // Set only when the argument reads as two numbers; otherwise the whole rest of the line, inner
    // spaces included, is the object name.
    std::optional<Vec2> point;
  };
  const Expect expect[] = {
      {1.5, 3, ScriptOp::Tap, "next", {}},
      {2, 4, ScriptOp::Press, "", Vec2{1.25f, -0.5f}},
      {2, 5, ScriptOp::Press, "main laptop", {}},
      {0.1, 6, ScriptOp::Move, "", Vec2{3, 4}},
      {3, 7, ScriptOp::Move, "lid", {}},
      {3.5, 8, ScriptOp::Release, "", {}},
      {4, 9, ScriptOp::KeyBack, "", {}},
      {5, 10, ScriptOp::Probe, "Main Camera", {}},
      {6, 11, ScriptOp::Tap, "12", {}},  // a lone number is an object name
      {7, 12, ScriptOp::Move, "1 -2e43", {}},  // beyond a float: not a point
  };
  // Must hold before the loop, which indexes both lists by the same number.
  ASSERT_EQ(s.commands.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    SCOPED_TRACE(i);
    const ScriptCommand& c = s.commands[i];
    EXPECT_EQ(c.time, expect[i].time);
    EXPECT_EQ(c.line, expect[i].line);
    EXPECT_EQ(c.op, expect[i].op);
    EXPECT_EQ(c.object, expect[i].object);
    EXPECT_EQ(c.point, expect[i].point);
  }
}

TEST(Script, EmptyAndCommentOnlyScriptsHaveNoCommands) {
  for (const char* text : {"", "\n\n", "# nothing\n   # still nothing", "  \t \r\n"}) {
    const ParsedScript s = parseScript(text);
    EXPECT_FALSE(s.error) << text;
    EXPECT_TRUE(s.commands.empty()) << text;
  }
}

// Each malformed line is put on line 3, after a good line and a comment, and must be
// reported with that line number and a message naming what is wrong.
TEST(Script, MalformedLinesAreReportedWithTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The checks run from left to right: the word "at", the time, the command, then its argument.
  // Command names are case-sensitive, and trailing spaces do not count as an argument.
  const Case cases[] = {
      {"tap next", "expected \"at TIME COMMAND\", found \"tap\""},
      {"at", "missing time after \"at\""},
      {"at soon tap next", "bad time \"soon\""},
      {"at 1s tap next", "bad time \"1s\""},
      {"at nan tap next", "bad time \"nan\""},
      {"at -1 tap next", "negative time \"-1\""},
      {"at 1", "missing command after the time"},
      {"at 1 jump next", "unknown command \"jump\""},
      {"at 1 TAP next", "unknown command \"TAP\""},
      {"at 1 tap", "tap needs an object name"},
      {"at 1 probe", "probe needs an object name"},
      {"at 1 press", "press needs an object name or a point X Y"},
      {"at 1 move   ", "move needs an object name or a point X Y"},
      {"at 1 release now", "release takes no argument, found \"now\""},
      {"at 1 key", "key needs a key name (\"back\")"},
      {"at 1 key escape", "unknown key \"escape\" (the only key is \"back\")"},
  };
  for (const Case& c : cases) {
    // The bad line stands between two good ones, so the empty command list checked below shows
    // that the error also discards "at 0 tap box", which came before it.
    const ParsedScript s = parseScript(std::string("at 0 tap box\n# comment\n") + c.line + "\nat 9 tap box\n");
    ASSERT_TRUE(s.error) << c.line;
    EXPECT_EQ(s.error->line, 3) << c.line;
    EXPECT_EQ(s.error->message, c.message) << c.line;
    EXPECT_TRUE(s.commands.empty()) << c.line;
  }
}

}  // namespace
}  // namespace lr
