/*
 * Adds the stage 2 controller and its contact sensor to the registry.
 */
#include "stages/s2/register_s2.h"

#include "stages/s2/s2.h"
#include "stages/s2/s2_col.h"

namespace lr::game {

void registerStage2Classes(ClassRegistry& r) {
  r.add(s2::info());
  r.add(s2_col::info());
}

}  // namespace lr::game
