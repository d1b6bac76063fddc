// The one error a failed lookup throws. The runtime's dispatch boundary catches it, logs
// "object not found: NAME (in CLASS.METHOD)" and lets the game go on.
#pragma once

#include <stdexcept>
#include <string>

namespace lr {

class LookupError : public std::runtime_error {
 public:
  // what: the kind of thing looked up ("object", "component", "sprite", "path", ...)
  LookupError(std::string what, std::string name)
      : std::runtime_error(what + " not found: " + name), what_(std::move(what)), name_(std::move(name)) {}
  const std::string& kind() const { return what_; }
  const std::string& name() const { return name_; }

 private:
  std::string what_;
  std::string name_;
};

}  // namespace lr
