#include "game/register.h"

namespace lr::game {

void registerStage1Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
