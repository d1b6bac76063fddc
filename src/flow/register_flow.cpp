#include "game/register.h"

namespace lr::game {

void registerFlowClasses(ClassRegistry& /*r*/) {}

}  // namespace lr::game
