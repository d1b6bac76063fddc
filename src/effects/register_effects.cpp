/*
 * Adds the class descriptions of the effects components to the registry passed in, which is how
 * their names become known to it.
 */
#include "effects/register_effects.h"

#include "effects/attention.h"
#include "effects/idle_hint.h"
#include "effects/scroll.h"
#include "effects/sound.h"
#include "effects/touch_answer.h"

namespace lr::game {

void registerEffectsClasses(ClassRegistry& r) {
  // A new effects component needs its info() in this list; including its header alone adds
  // nothing.
  for (const ClassInfo* ci :
       {&ButtonEffect::info(), &ScaleBtnEffect::info(), &LoopRotate::info(), &Rotation::info(), &ArrowEffect::info(),
        &DownArrowEffect::info(), &LeftArrowEffect::info(), &BlinkEffect::info(), &ReadyEffect::info(),
        &RotateAxix::info(), &ScrollScript::info(), &Done_BGScroller::info(), &bgScrollling::info(),
        &BgSoundController::info(), &SoundController::info(), &IdleHint::info(),
        &TouchAnswer::info(), &WorkClears::info()})
    r.add(*ci);
}

}  // namespace lr::game
