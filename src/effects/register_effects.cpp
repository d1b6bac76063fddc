#include "game/register.h"

namespace lr::game {

void registerEffectsClasses(ClassRegistry& /*r*/) {}

}  // namespace lr::game
