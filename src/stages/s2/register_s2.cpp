#include "game/register.h"
#include "stages/drag/s2_drag.h"
#include "stages/s2/s2.h"
#include "stages/s2/s2_col.h"

namespace lr::game {

void registerStage2Classes(ClassRegistry& r) {
  r.add(s2::info());
  r.add(s2_col::info());
  r.add(s2_drag::info());
}

}  // namespace lr::game
