#include "platform/scene/runtime.h"
#include "hosts/headless/host.h"
