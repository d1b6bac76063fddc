#pragma once
#include "platform/core/clock.h"
#include "../core/clock.h"
