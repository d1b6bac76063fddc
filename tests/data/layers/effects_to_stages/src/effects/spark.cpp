// A wrong-way include.

#include "stages/drag/drag.h"
