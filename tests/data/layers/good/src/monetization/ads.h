#pragma once
#include "effects/spark.h"
