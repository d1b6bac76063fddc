// A wrong-way include.

#include "hosts/headless/host.h"
