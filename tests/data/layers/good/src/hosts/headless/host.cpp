#include "host.h"
#include "platform/scene/runtime.h"
