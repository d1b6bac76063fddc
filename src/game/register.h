// Registration of the game's component classes, so scene files can name them. Each module
// registers its own classes; registerGameClasses registers them all.
#pragma once

#include "platform/scene/class_info.h"

namespace lr::game {

void registerGameClasses(ClassRegistry& r);

void registerEffectsClasses(ClassRegistry& r);
void registerFrameworkClasses(ClassRegistry& r);
void registerFlowClasses(ClassRegistry& r);
void registerMonetizationClasses(ClassRegistry& r);
void registerStage1Classes(ClassRegistry& r);
void registerStage2Classes(ClassRegistry& r);
void registerStage3Classes(ClassRegistry& r);
void registerStage4Classes(ClassRegistry& r);
void registerStage5Classes(ClassRegistry& r);
void registerStage6Classes(ClassRegistry& r);
void registerStage7Classes(ClassRegistry& r);

}  // namespace lr::game
