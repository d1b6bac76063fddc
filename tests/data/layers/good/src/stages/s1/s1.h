#pragma once
#include "stages/framework/stage.h"
#include "effects/spark.h"
#include "monetization/ads.h"
