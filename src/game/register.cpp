#include "game/register.h"

namespace lr::game {

void registerGameClasses(ClassRegistry& r) {
  registerEffectsClasses(r);
  registerFrameworkClasses(r);
  registerFlowClasses(r);
  registerMonetizationClasses(r);
  registerStage1Classes(r);
  registerStage2Classes(r);
  registerStage3Classes(r);
  registerStage4Classes(r);
  registerStage5Classes(r);
  registerStage6Classes(r);
  registerStage7Classes(r);
}

}  // namespace lr::game
