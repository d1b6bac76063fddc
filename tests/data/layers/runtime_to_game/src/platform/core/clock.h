// A wrong-way include.

#include "stages/s1/s1.h"
