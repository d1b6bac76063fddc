// Two small parts of cross-promotion: switching a promotion object on, and a promotion
// panel that switches itself off shortly after it appears.
#pragma once

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"

namespace lr::game {

class CrossPromotion : public Behaviour {
  LR_COMPONENT(CrossPromotion)
 public:
  std::vector<ObjectRef> AdsArray;
  // Activates the first object of AdsArray (for a button or event of the scene).
  void CallCrossPromoAd();
};

class DisableAdUi : public Behaviour {
  LR_COMPONENT(DisableAdUi)
 public:
  void onEnable() override;
  Routine disableui();
};

}  // namespace lr::game
