/*
 * Passes an allowed web address to the hook if one is set, otherwise to a spawned xdg-open, whose
 * pid open() stores so that reap() can collect the child later instead of leaving it a zombie.
 */
#include "hosts/desktop/url_opener.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lr {

bool UrlOpener::open(std::string_view url) {
  if (!isOpenableAddress(url)) {
    error_("openUrl: refused an address that is not http or https: " + std::string(url));
    return false;
  }
  if (hook_) {
    hook_(url);
    return true;
  }
  // argv needs pointers to writable characters, so both strings are local copies that live until
  // the spawn call returns.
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
