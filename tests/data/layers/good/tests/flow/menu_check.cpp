#include "support/fixture.h"
#include "flow/menu.h"
