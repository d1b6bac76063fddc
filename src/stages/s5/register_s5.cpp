/*
 * Adds the stage 5 controller's class description to the given registry.
 */
#include "stages/s5/register_s5.h"

#include "stages/s5/s5.h"

namespace lr::game {

void registerStage5Classes(ClassRegistry& r) { r.add(s5::info()); }

}  // namespace lr::game
