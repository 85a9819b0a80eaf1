#pragma once
#include "side/side.h"
inline int high() { return side() + 1; }
