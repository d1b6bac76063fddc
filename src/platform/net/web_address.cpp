#include "platform/net/web_address.h"

#include <algorithm>
#include <cctype>

namespace lr {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == p;
         });
}

bool unsafeChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`';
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

}  // namespace lr
