// The browser's floating-point to_chars (compat/float_chars.h) against the native standard
// library's: same digits, same choice of plain or scientific notation.
#include "hosts/web/compat/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

template <class T>
std::string native(T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
std::string browser(T v) {
  char buf[lr_compat::kShortestMax];
  const int n = lr_compat::shortestText(v, sizeof(T) == sizeof(float), buf);
  return std::string(buf, static_cast<size_t>(n));
}

TEST(FloatChars, WritesWhatTheStandardLibraryWrites) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {1080, "1080"},         {0, "0"},           {-0.0f, "-0"},        {0.1f, "0.1"},
      {1.5f, "1.5"},          {-2.25f, "-2.25"},  {100, "100"},         {0.0001f, "1e-04"},
      {0.001f, "0.001"},      {1e16f, "1e+16"},   {123456789.0f, "123456792"}, {67108872.0f, "67108872"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(browser(c.v), c.text) << c.text;
    EXPECT_EQ(native(c.v), c.text) << c.text;
  }
  EXPECT_EQ(browser(std::numeric_limits<float>::quiet_NaN()), native(std::numeric_limits<float>::quiet_NaN()));
}

// Powers of two have a narrower gap below than above, where a correctly rounded candidate
// can miss while another of the same length reads back; then random values of every exponent.
TEST(FloatChars, AgreesOnPowersOfTwoAndRandomValues) {
  for (uint32_t exp = 0; exp < 255; ++exp)
    for (uint32_t low : {0u, 1u, 0x7fffffu}) {
      const float v = std::bit_cast<float>(exp << 23 | low);
      ASSERT_EQ(browser(v), native(v)) << native(v);
      ASSERT_EQ(browser(-v), native(-v)) << native(-v);
    }
  std::mt19937_64 random(7);
  for (int i = 0; i < 30000; ++i) {
    const auto f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    const auto d = std::bit_cast<double>(random());
    if (std::isfinite(f)) {
      ASSERT_EQ(browser(f), native(f)) << native(f);
    }
    if (std::isfinite(d)) {
      ASSERT_EQ(browser(d), native(d)) << native(d);
    }
  }
}

}  // namespace
