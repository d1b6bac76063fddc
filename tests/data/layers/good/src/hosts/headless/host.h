#pragma once
#include "hosts/native/http.h"
