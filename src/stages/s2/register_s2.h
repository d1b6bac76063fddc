// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// Stage 2's controller and its contact sensor.
void registerStage2Classes(ClassRegistry& r);

}  // namespace lr::game
