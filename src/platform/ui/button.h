// Standard UI button: a click (press and release over it) calls `method` on every
// component of `target` that has it, while the button is interactable.
#pragma once

#include <string>

#include "platform/scene/click_binding.h"

namespace lr {

class GameObject;

class UiButton : public ClickBinding {
 public:
  GameObject* owner = nullptr;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);  // traced as a "button" event

 private:
  bool interactable_ = true;
  friend class SceneLoader;
};

}  // namespace lr
