#include "game/register.h"

namespace lr::game {

void registerStage2Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
