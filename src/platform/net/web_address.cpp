/*
 * Tests and joins web addresses by their text alone, with no decoding or lookup; resolveAddress
 * does not apply isOpenableAddress to its result.
 */
#include "platform/net/web_address.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace lr {

namespace {

// `prefix` must be lower case, since only `s` is lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == p;
         });
}

bool unsafeChar(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and count as control characters
  // without the cast.
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`';
}

// RFC 3986's scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
bool hasScheme(std::string_view url) {
  const size_t colon = url.find(':');
  // The first two tests also ensure that url[0] exists.
  if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  // A slash before the colon fails here, so "a/b:c" has no scheme.
  return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

bool isOpenableAddress(std::string_view url) {
  size_t rest = 0;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  if (rest == url.size() || url[rest] == '/') return false;  // no host
  return std::none_of(url.begin(), url.end(), unsafeChar);
}

std::string resolveAddress(std::string_view base, std::string_view url) {
  if (base.empty() || hasScheme(url)) return std::string(url);
  while (base.ends_with('/')) base.remove_suffix(1);
  while (url.starts_with('/')) url.remove_prefix(1);
  std::string out;
  out.reserve(base.size() + 1 + url.size());
  return out.append(base).append("/").append(url);
}

}  // namespace lr
