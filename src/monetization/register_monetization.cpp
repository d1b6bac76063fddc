#include "game/register.h"

namespace lr::game {

void registerMonetizationClasses(ClassRegistry& /*r*/) {}

}  // namespace lr::game
