// A wrong-way include.

#include "flow/menu.h"
