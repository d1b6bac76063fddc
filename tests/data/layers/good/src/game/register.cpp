#include "game/register.h"
#include "flow/menu.h"
#include "stages/s1/s1.h"
