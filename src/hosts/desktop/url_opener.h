// Opens web addresses in the user's browser: only http and https, handed to xdg-open as one
// argument (no shell), never waited on; finished children are reaped without blocking.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/net/web_address.h"

namespace lr {

class UrlOpener {
 public:
  using Log = std::function<void(std::string_view)>;
  // Tests set a hook: it gets every allowed address and no process is started.
  using Hook = std::function<void(std::string_view url)>;

  explicit UrlOpener(Log error) : error_(std::move(error)) {}
  void setHook(Hook hook) { hook_ = std::move(hook); }

  // False when the address is refused or the opener could not be started (both logged).
  bool open(std::string_view url);
  // Collects children that have finished; call once a frame.
  void reap();

 private:
  Log error_;
  Hook hook_;
  std::vector<pid_t> children_;
};

}  // namespace lr
