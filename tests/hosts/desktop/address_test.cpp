/*
 * Checks which addresses count as openable, how a relative address is joined to a base, and that
 * the opener hands on an allowed address but refuses a file one. The first two tests run string
 * functions over tables, one row per case. The last drives an opener whose hook and error callback
 * record into local vectors, so no browser is started.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/desktop/url_opener.h"
#include "platform/net/web_address.h"

namespace lr {
namespace {

TEST(Address, OnlyPlainHttpAndHttpsAreOpenable) {
  struct Case {
    std::string url;
    bool openable;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.studio.laptoprescue", true},
      {"http://example.com", true},
      {"HTTPS://example.com/a#b", true},
      {"", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=com.studio.laptoprescue", false},
      {"ftp://example.com", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\"; rm -rf ~", false},
      {"https://example.com/'x'", false},
      {"https://example.com/\tx", false},
      {"https://example.com/\nx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableAddress(c.url), c.openable) << '"' << c.url << '"';
}

TEST(Address, RelativeAddressesGoUnderTheBase) {
  struct Case {
    std::string base, url, resolved;
  };
  // A scheme starts with a letter and its colon comes before any slash: "a:b" stays whole, while
  // "1a:b" and "a/b:c" are joined as relative paths. The join leaves one slash, however many the
  // two sides bring.
  const Case cases[] = {
      {"http://h/cp/", "a/tile.png", "http://h/cp/a/tile.png"},
      {"http://h/cp", "a/tile.png", "http://h/cp/a/tile.png"},
      {"http://h/cp//", "/a/tile.png", "http://h/cp/a/tile.png"},
      {"http://h/cp/", "https://other/tile.png", "https://other/tile.png"},
      {"http://h/cp/", "javascript:alert(1)", "javascript:alert(1)"},
      {"http://h/cp/", "a:b", "a:b"},
      {"http://h/cp/", "1a:b", "http://h/cp/1a:b"},
      {"http://h/cp/", "a/b:c", "http://h/cp/a/b:c"},
      {"http://h/cp/", "", "http://h/cp/"},
      {"", "a/tile.png", "a/tile.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveAddress(c.base, c.url), c.resolved) << c.base << " + " << c.url;
}

// The hook stands in for the browser: allowed addresses reach it whole, refused ones never do
// and leave one error line naming the address.
TEST(Address, OpenerPassesAllowedAddressesAndLogsRefusals) {
  // The callbacks hold these by reference, so they are declared before the opener and outlive it.
  std::vector<std::string> opened, errors;
  UrlOpener opener([&](std::string_view l) { errors.emplace_back(l); });
  opener.setHook([&](std::string_view url) { opened.emplace_back(url); });

  EXPECT_TRUE(opener.open("https://example.com/?q=a&b=c"));
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  opener.reap();  // nothing was started; nothing to wait for

  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/?q=a&b=c"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("file:///etc/passwd"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace lr
