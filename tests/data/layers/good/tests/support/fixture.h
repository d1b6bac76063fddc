#pragma once
#include "game/register.h"
#include "hosts/headless/host.h"
