#pragma once

#include <cstddef>

#include "framework/core/point_list.h"

class GKT_FileSection;

// Reads the "vertices" point array of an object's keyed record. A missing
// array, a count outside min_count..max_count or a coordinate that is not a
// finite number raises the section's error, naming the object (what, e.g.
// "a bolt").
CPointList ReadKeyedVertices(GKT_FileSection& section, std::size_t min_count, std::size_t max_count,
                             const char* what);
