#pragma once

// Seeded random models for the generator's tests: star-shaped outlines with
// openings, and layered boxes with material lines across them. Each seed
// always gives the same model (std::mt19937 is the same everywhere).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"

namespace random_models {

struct Model {
    std::vector<DPoint> external;
    std::vector<std::vector<DPoint>> openings;
    std::vector<std::pair<std::vector<DPoint>, int>> lines;  // points, line kind
};

// A value from [low, high).
inline double Between(std::mt19937& random, double low, double high) {
    return low + (high - low) * (double(random()) / 4294967296.0);
}

using mesh_checks::DividedEvery;

// Corners of a star-shaped polygon around the centre, counter-clockwise; at
// least four, no two more than 0.36 of a turn apart, so that no side passes
// the centre and the polygon is simple.
inline std::vector<DPoint> Star(std::mt19937& random, const DPoint& centre, double radius, int corners,
                                double least_share) {
    std::vector<double> gaps;
    double total = 0.0;
    for (int i = 0; i < std::max(corners, 4); ++i) {
        gaps.push_back(Between(random, 0.6, 1.0));
        total += gaps.back();
    }
    const double start = Between(random, 0.0, 2.0 * M_PI);
    std::vector<double> angles;
    double a = start;
    for (const double g : gaps) {
        angles.push_back(a);
        a += 2.0 * M_PI * g / total;
    }
    std::vector<DPoint> out;
    for (const double a : angles) {
        const double r = radius * Between(random, least_share, 1.0);
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return out;
}

inline double DistanceToSegment(const DPoint& p, const DPoint& a, const DPoint& b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double l2 = ex * ex + ey * ey;
    double t = l2 > 0.0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
}

inline bool Inside(const std::vector<DPoint>& polygon, const DPoint& p) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const DPoint& a = polygon[i];
        const DPoint& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The distance from the point to the nearest side of the closed polygon.
inline double Clearance(const std::vector<DPoint>& polygon, const DPoint& p) {
    double d = HUGE_VAL;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        d = std::min(d, DistanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
    }
    return d;
}

// A star-shaped outline of about radius 10 with up to three star-shaped
// openings that keep clear of it and of each other, divided at steps that
// vary from side to side of the outline.
inline Model Outline(unsigned seed) {
    std::mt19937 random(seed);
    Model m;
    const int corners = 4 + int(random() % 9);
    const std::vector<DPoint> outline = Star(random, {0, 0}, 10.0, corners, 0.35);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const std::vector<DPoint> side = DividedEvery({outline[i], outline[(i + 1) % outline.size()]},
                                                Between(random, 0.3, 1.6), false);
        m.external.insert(m.external.end(), side.begin(), side.end() - 1);
    }
    const int openings = int(random() % 4);
    std::vector<std::pair<DPoint, double>> placed;
    for (int k = 0, tries = 0; k < openings && tries < 40; ++tries) {
        const DPoint c{Between(random, -8, 8), Between(random, -8, 8)};
        const double r = Between(random, 0.6, 2.5);
        if (!Inside(outline, c) || Clearance(outline, c) < r + Between(random, 0.05, 0.8)) continue;
        const bool clear = std::all_of(placed.begin(), placed.end(), [&](const auto& o) {
            return std::hypot(o.first.x - c.x, o.first.y - c.y) > o.second + r + 0.3;
        });
        if (!clear) continue;
        placed.push_back({c, r});
        // The corners are drawn before the step: as two arguments of one call
        // their order would be the compiler's choice.
        const std::vector<DPoint> corners = Star(random, c, r, 4 + int(random() % 5), 0.5);
        m.openings.push_back(DividedEvery(corners, Between(random, 0.15, 0.7)));
        ++k;
    }
    return m;
}

// A box with two or three wavy material lines from side to side; the lines'
// ends are vertices of the box's sides.
inline Model Layered(unsigned seed) {
    std::mt19937 random(seed);
    const double width = Between(random, 8.0, 20.0), height = Between(random, 6.0, 12.0);
    const double step = Between(random, 0.3, 1.0);
    const int layers = 2 + int(random() % 2);
    std::vector<double> left, right;
    for (int k = 1; k <= layers; ++k) {
        const double y = height * k / (layers + 1);
        left.push_back(y + Between(random, -0.2, 0.2) * height / (layers + 1));
        right.push_back(y + Between(random, -0.2, 0.2) * height / (layers + 1));
    }
    Model m;
    std::vector<DPoint> corners{{0, 0}, {width, 0}};
    for (const double y : right) corners.push_back({width, y});
    corners.push_back({width, height});
    corners.push_back({0, height});
    for (auto y = left.rbegin(); y != left.rend(); ++y) corners.push_back({0, *y});
    m.external = DividedEvery(corners, step);
    for (int k = 0; k < layers; ++k) {
        std::vector<DPoint> line{{0, left[std::size_t(k)]}};
        const int bends = 1 + int(random() % 4);
        for (int b = 1; b <= bends; ++b) {
            const double x = width * b / (bends + 1);
            const double y = left[std::size_t(k)] + (right[std::size_t(k)] - left[std::size_t(k)]) * b / (bends + 1);
            line.push_back({x, y + Between(random, -0.25, 0.25) * height / (layers + 1)});
        }
        line.push_back({width, right[std::size_t(k)]});
        m.lines.push_back({DividedEvery(line, step * Between(random, 0.5, 1.5), false), kLineKindMaterial});
    }
    return m;
}

inline std::vector<DPoint> Moved(std::vector<DPoint> points, const DPoint& by) {
    for (DPoint& p : points) p = {p.x + by.x, p.y + by.y};
    return points;
}

// Enters the model moved by `at` as the document does (openings, the
// restrained external boundary, the lines) and generates its mesh.
inline bool Generate(QXMesh& mesh, const Model& model, const DPoint& at, int mesh_type, int quadrilateral,
                     bool midside) {
    for (const std::vector<DPoint>& opening : model.openings) mesh.AddExcavationBoundaryPoints(Moved(opening, at));
    mesh.SetExternalBoundaryPoints(Moved(model.external, at), true);
    for (const auto& [points, kind] : model.lines) mesh.AddInternalBoundaryPoints(Moved(points, at), kind);
    return mesh.GenerateMesh(mesh_type, quadrilateral, 1.0, midside);
}

}  // namespace random_models
