#pragma once

// A point of two doubles in world units.
struct DPoint {
    double x = 0.0;
    double y = 0.0;
};
