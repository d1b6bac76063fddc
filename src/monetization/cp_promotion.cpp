/*
 * Lets a scene event switch on a promotion object, and hides a promotion panel 0.95 seconds after
 * each activation through a routine started in onEnable.
 */
#include "monetization/cp_promotion.h"

#include "platform/core/lookup_error.h"
#include "platform/scene/field_codec.h"
#include "platform/scene/object.h"
#include "platform/scene/runtime.h"

namespace lr::game {

const ClassInfo& CrossPromotion::info() {
  static const ClassInfo ci = ClassBuilder<CrossPromotion>("CrossPromotion")
                                  .field("AdsArray", &CrossPromotion::AdsArray)
                                  .method("CallCrossPromoAd", &CrossPromotion::CallCrossPromoAd)
                                  .build();
  return ci;
}

void CrossPromotion::CallCrossPromoAd() {
  // front() on an empty vector is undefined behaviour, so an unfilled array is reported as a
  // failed lookup of its first element instead.
  if (AdsArray.empty()) throw LookupError("object", "AdsArray[0]");
  get(AdsArray.front()).SetActive(true);
}

const ClassInfo& DisableAdUi::info() {
  static const ClassInfo ci = ClassBuilder<DisableAdUi>("DisableAdUi").build();
  return ci;
}

// Deactivation stops the routine with its object, so each activation runs a fresh one.
void DisableAdUi::onEnable() { StartCoroutine(disableui(), "disableui"); }

Routine DisableAdUi::disableui() {
  co_await wait(0.95f);
  gameObject().SetActive(false);
}

}  // namespace lr::game
