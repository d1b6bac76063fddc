#include "game/register.h"

namespace lr::game {

void registerStage7Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
