#pragma once
#include "lib/low/low.h"
inline int side() { return low() + 1; }
