/*
 * Adds the stage 3 controller's class description to the given registry.
 */
#include "stages/s3/register_s3.h"

#include "stages/s3/s3.h"

namespace lr::game {

void registerStage3Classes(ClassRegistry& r) { r.add(s3::info()); }

}  // namespace lr::game
