// What a click on a button calls: `method` (with `argument` when it has one) on every
// component of `target` that has it. Tap buttons and UI buttons both carry one; the runtime
// fires it when a press and its release land on the button's object.
#pragma once

#include <string>

#include "platform/scene/object_id.h"

namespace lr {

struct ClickBinding {
  ObjectRef target;       // none = the button's own object
  std::string method;
  std::string argument;   // passed to methods that take one text
  bool hasArgument = false;
};

}  // namespace lr
