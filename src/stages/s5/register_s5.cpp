#include "game/register.h"

namespace lr::game {

void registerStage5Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
