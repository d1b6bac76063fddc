#include "game/register.h"
#include "stages/drag/s5_drag.h"
#include "stages/s5/s5.h"

namespace lr::game {

void registerStage5Classes(ClassRegistry& r) {
  r.add(s5::info());
  r.add(s5_drag::info());
}

}  // namespace lr::game
