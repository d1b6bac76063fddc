// A wrong-way include.

#include "../../app/session.h"
