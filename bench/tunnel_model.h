#pragma once

// The benchmarks' tunnel model: a 100 x 60 rectangle with a circular opening
// of radius 5 at its middle, its boundaries divided at one spacing.

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/dpoint.h"

namespace tunnel_model {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWidth = 100.0, kHeight = 60.0, kRadius = 5.0;
constexpr double kCentreX = 50.0, kCentreY = 30.0;

// The boundary points: the rectangle counter-clockwise from the lower left,
// and the opening.
struct Tunnel {
    std::vector<DPoint> outer;
    std::vector<DPoint> opening;
};

inline Tunnel MakeTunnel(double spacing) {
    Tunnel t;
    const double sides[4][4] = {{0, 0, kWidth, 0}, {kWidth, 0, kWidth, kHeight}, {kWidth, kHeight, 0, kHeight},
                                {0, kHeight, 0, 0}};
    for (const auto& s : sides) {
        const int n = std::max(1, int(std::lround(std::hypot(s[2] - s[0], s[3] - s[1]) / spacing)));
        for (int i = 0; i < n; ++i) {
            t.outer.push_back({s[0] + (s[2] - s[0]) * i / n, s[1] + (s[3] - s[1]) * i / n});
        }
    }
    const int around = std::max(8, int(std::lround(2.0 * kPi * kRadius / spacing)));
    for (int i = 0; i < around; ++i) {
        const double a = 2.0 * kPi * i / around;
        t.opening.push_back({kCentreX + kRadius * std::cos(a), kCentreY + kRadius * std::sin(a)});
    }
    return t;
}

}  // namespace tunnel_model
