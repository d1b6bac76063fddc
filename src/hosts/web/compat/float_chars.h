// The shortest text that reads back as the same number, in the form std::to_chars gives
// without a format: plain or scientific notation, whichever is shorter, plain on a tie.
// compat/<charconv> builds the browser toolchain's floating-point to_chars on it; the native
// tests hold it equal to the native standard library's.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lr_compat {

constexpr int kShortestMax = 32;  // the longest text: "-1.2345678901234567e-308"

// A decimal number: digits[0].digits[1..n) times ten to the exponent.
struct Decimal {
  bool negative = false;
  char digits[20] = {};
  int n = 0;
  int exponent = 0;

  // The value rounded correctly to `count` significant digits (printf's %e).
  static Decimal of(double v, int count) {
    char text[kShortestMax];
    std::snprintf(text, sizeof text, "%.*e", count - 1, v);
    Decimal d;
    d.negative = text[0] == '-';
    const char* e = std::strchr(text, 'e');
    for (const char* c = text + d.negative; c < e; ++c)
      if (*c != '.') d.digits[d.n++] = *c;
    d.exponent = std::atoi(e + 1);
    return d;
  }

  // The next number of as many digits, up (+1) or down (-1) in magnitude.
  Decimal next(int direction) const {
    Decimal d = *this;
    int i = n - 1;
    const char wrap = direction > 0 ? '9' : '0';
    for (; i >= 0 && d.digits[i] == wrap; --i) d.digits[i] = direction > 0 ? '0' : '9';
    if (i < 0) {  // 99..9 up: 10..0, one place higher
      d.digits[0] = '1';
      ++d.exponent;
      return d;
    }
    d.digits[i] = static_cast<char>(d.digits[i] + direction);
    if (d.digits[0] == '0') {  // 10..0 down: 99..9, one place lower
      d.digits[0] = '9';
      --d.exponent;
    }
    return d;
  }

  // Scientific notation as printf's %e writes it: at least two digits of exponent.
  int scientific(char (&out)[kShortestMax]) const {
    char* p = out;
    if (negative) *p++ = '-';
    *p++ = digits[0];
    if (n > 1) *p++ = '.';
    for (int i = 1; i < n; ++i) *p++ = digits[i];
    return static_cast<int>(p - out) +
           std::snprintf(p, static_cast<size_t>(out + kShortestMax - p), "e%c%02d", exponent < 0 ? '-' : '+',
                         std::abs(exponent));
  }

  int plainLength() const {
    return negative + (exponent >= n - 1 ? exponent + 1 : exponent >= 0 ? n + 1 : n + 1 - exponent);
  }

  // A whole number is written with its exact digits, not the shortest ones padded with zeros
  // (67108872.0f is "67108872", not "67108870"), as the standard library writes it.
  int plain(double v, char (&out)[kShortestMax]) const {
    if (exponent >= n - 1) return std::snprintf(out, sizeof out, "%.0f", v);
    char* p = out;
    if (negative) *p++ = '-';
    if (exponent < 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = -1; i > exponent; --i) *p++ = '0';
    }
    for (int i = 0; i < n; ++i) {
      *p++ = digits[i];
      if (i == exponent && i + 1 < n) *p++ = '.';
    }
    *p = '\0';
    return static_cast<int>(p - out);
  }
};

// Writes the text into `out` and returns its length; nothing is allocated (traces call this
// every frame). `single`: the value is a float, and the text need only read back as that float.
inline int shortestText(double v, bool single, char (&out)[kShortestMax]) {
  if (!std::isfinite(v)) return std::snprintf(out, sizeof out, "%g", v);  // inf, -inf, nan, -nan as to_chars
  const auto readsBack = [&](const Decimal& d) {
    d.scientific(out);
    return single ? std::strtof(out, nullptr) == static_cast<float>(v) : std::strtod(out, nullptr) == v;
  };
  // The fewest digits that read back, and of those the nearest to v: the correctly rounded
  // one, or where that falls just outside the values that read back (below a power of two,
  // where they reach less far), its neighbour on the other side.
  Decimal d;
  for (int count = 1; count <= 17; ++count) {
    d = Decimal::of(v, count);
    if (readsBack(d)) break;
    const Decimal up = d.next(1), down = d.next(-1);
    if (readsBack(up) || readsBack(down)) {
      d = readsBack(up) ? up : down;
      break;
    }
  }
  const int sciLength = d.scientific(out);
  return d.plainLength() <= sciLength ? d.plain(v, out) : sciLength;
}

}  // namespace lr_compat
