#pragma once
#include "platform/scene/runtime.h"
