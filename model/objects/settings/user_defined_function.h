#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A named table of points: a user-defined permeability function (x matric
// suction, y permeability) or support function. A plain value that owns its
// name and points.
class CUserDefinedFunction {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
        std::uint8_t flags[3] = {0, 0, 0};

        bool operator==(const Point&) const = default;
    };

    bool operator==(const CUserDefinedFunction&) const = default;

    std::string name;
    std::vector<Point> points;
};
