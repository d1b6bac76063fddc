#pragma once
#include "stages/s1/s1.h"
#include "monetization/ads.h"
