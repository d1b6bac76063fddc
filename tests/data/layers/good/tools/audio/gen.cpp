#include "synth.h"
/*
#include "app/none.h"
*/
