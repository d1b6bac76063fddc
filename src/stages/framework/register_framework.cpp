/*
 * Puts Drag's class description into the registry the caller passes.
 */
#include "game/register.h"
#include "stages/drag/drag.h"

namespace lr::game {

void registerFrameworkClasses(ClassRegistry& r) { r.add(Drag::info()); }

}  // namespace lr::game
