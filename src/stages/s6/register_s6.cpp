/*
 * Registers the stage 6 controller together with the brush's contact sensor.
 */
#include "stages/s6/register_s6.h"

#include "stages/s6/s6.h"
#include "stages/s6/s6_col.h"

namespace lr::game {

void registerStage6Classes(ClassRegistry& r) {
  r.add(s6::info());
  r.add(s6_col::info());
}

}  // namespace lr::game
