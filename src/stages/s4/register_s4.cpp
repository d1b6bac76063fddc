/*
 * Adds the stage 4 controller's class description to the given registry.
 */
#include "stages/s4/register_s4.h"

#include "stages/s4/s4.h"

namespace lr::game {

void registerStage4Classes(ClassRegistry& r) { r.add(s4::info()); }

}  // namespace lr::game
