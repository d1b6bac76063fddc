#include "game/register.h"

namespace lr::game {

void registerStage4Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
