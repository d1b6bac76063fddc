// A wrong-way include.

#include "hosts/native/http.h"
