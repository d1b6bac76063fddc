#include "game/register.h"
#include "stages/drag/s4_drag.h"
#include "stages/s4/s4.h"

namespace lr::game {

void registerStage4Classes(ClassRegistry& r) {
  r.add(s4::info());
  r.add(s4_drag::info());
  r.add(s4_drag2::info());
}

}  // namespace lr::game
