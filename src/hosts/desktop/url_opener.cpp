#include "hosts/desktop/url_opener.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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

bool UrlOpener::open(std::string_view url) {
  if (!isOpenableAddress(url)) {
    error_("openUrl: refused an address that is not http or https: " + std::string(url));
    return false;
  }
  if (hook_) {
    hook_(url);
    return true;
  }
  std::string program = "xdg-open", arg(url);
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (const int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
    error_("openUrl: cannot start xdg-open: " + std::string(std::strerror(err)));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void UrlOpener::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;  // finished, or not ours to wait for any more
  });
}

}  // namespace lr
