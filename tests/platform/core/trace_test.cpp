// Trace lines stay JSON whatever bytes a text brings (a downloaded body, a scene's names).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/trace.h"

namespace lr {
namespace {

TEST(Trace, AnyBytesInATextMakeAJsonLine) {
  struct Case {
    std::string bytes;
    std::string text;  // as a JSON reader gets it back
  };
  const Case cases[] = {
      {"plain \"quoted\" \\ tab\t", "plain \"quoted\" \\ tab\t"},
      {std::string("nul\0bell\x07", 9), std::string("nul\0bell\x07", 9)},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbb", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbb"},  // kept as they are
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},                 // bytes that start nothing
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},          // a sequence that ends early
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong '/'
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // past U+10FFFF
      {"a\x80z", "a\xef\xbf\xbdz"},                                               // a lone continuation
  };
  for (const Case& c : cases) {
    Trace trace;
    std::vector<std::string> lines;
    trace.setSink([&](std::string_view line) { lines.emplace_back(line); });
    trace.event("log").str("text", c.bytes);
    ASSERT_EQ(lines.size(), 1u);
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(lines[0])) << lines[0];
    EXPECT_EQ(j["text"], c.text) << lines[0];
  }
}

}  // namespace
}  // namespace lr
