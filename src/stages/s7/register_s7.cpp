#include "game/register.h"
#include "stages/s7/s7.h"

namespace lr::game {

void registerStage7Classes(ClassRegistry& r) { r.add(s7::info()); }

}  // namespace lr::game
