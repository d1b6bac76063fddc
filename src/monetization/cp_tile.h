// A cross-promotion tile: shows the picture of one entry of the manager's list, fetching it
// itself when the manager has none yet, and opens the entry's link when tapped.
#pragma once

#include <memory>

#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"

namespace lr::game {

class CpImage;
struct Links;

class LoadCp : public Behaviour {
  LR_COMPONENT(LoadCp)
 public:
  int CpID = 0;
  ObjectRef YourRawImage;  // UI image with a button bound to OpenLink, and a first child

  void start() override;
  void OpenLink();
  Routine GetTextureOnline();
  Routine GetTextOnline();

 private:
  // The tile's entry; null, with one error line, when there is no manager or CpID is not an
  // index of its list.
  Links* entry();
  void show(std::shared_ptr<const CpImage> image);
  std::shared_ptr<const CpImage> shown_;  // held while shown, so it stays in the store
};

}  // namespace lr::game
