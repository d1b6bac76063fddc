#include "game/register.h"

namespace lr::game {

void registerStage6Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
