/*
 * Adds the stage 1 controller's class description to the given registry.
 */
#include "stages/s1/register_s1.h"

#include "stages/s1/s1.h"

namespace lr::game {

void registerStage1Classes(ClassRegistry& r) { r.add(s1::info()); }

}  // namespace lr::game
