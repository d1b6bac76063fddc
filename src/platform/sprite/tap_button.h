// Tap button of the sprite toolkit: a press and a release over the same object call
// `method` on every component of `target` that has it. A disabled button does nothing.
#pragma once

#include <string>

#include "platform/scene/object_id.h"

namespace lr {

class GameObject;

class TapButton {
 public:
  GameObject* owner = nullptr;
  ObjectRef target;       // none = the button's own object
  std::string method;
  std::string argument;   // passed to methods that take one text
  bool hasArgument = false;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);  // traced as a "button" event

 private:
  bool enabled_ = true;
  friend class SceneLoader;
};

}  // namespace lr
