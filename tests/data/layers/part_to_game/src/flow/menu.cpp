// A wrong-way include.

#include "game/register.h"
