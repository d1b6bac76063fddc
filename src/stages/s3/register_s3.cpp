#include "game/register.h"

namespace lr::game {

void registerStage3Classes(ClassRegistry& /*r*/) {}

}  // namespace lr::game
