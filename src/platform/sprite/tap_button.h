// Tap button of the sprite toolkit: a press and a release over the same object call
// `method` on every component of `target` that has it. A disabled button does nothing.
#pragma once

#include <string>

#include "platform/scene/click_binding.h"

namespace lr {

class GameObject;

class TapButton : public ClickBinding {
 public:
  GameObject* owner = nullptr;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);  // traced as a "button" event

 private:
  bool enabled_ = true;
  friend class SceneLoader;
};

}  // namespace lr
