// A wrong-way include.

#include "platform/core/clok.h"
