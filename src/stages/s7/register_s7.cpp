/*
 * Adds the last stage's controller class to the given registry.
 */
#include "stages/s7/register_s7.h"

#include "stages/s7/s7.h"

namespace lr::game {

void registerStage7Classes(ClassRegistry& r) { r.add(s7::info()); }

}  // namespace lr::game
