// Registration of this module's component classes, so scene files can name them.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

// The draggable components: the shared Drag and each stage's own.
void registerDragClasses(ClassRegistry& r);

}  // namespace lr::game
