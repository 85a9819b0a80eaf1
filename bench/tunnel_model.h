#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_options.h"

// The benchmarks' tunnel model: a 100 x 60 rectangle with a circular opening
// of radius 5 at its centre, its boundaries divided at a spacing.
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

// Where the benchmarks also place the models: map coordinates.
constexpr double kFarX = 4.2e5, kFarY = 6.1e6;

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

// The points moved by (dx, dy).
inline std::vector<DPoint> Moved(std::vector<DPoint> points, double dx, double dy) {
    for (DPoint& p : points) p = {p.x + dx, p.y + dy};
    return points;
}

inline Tunnel Moved(const Tunnel& t, double dx, double dy) {
    return {Moved(t.outer, dx, dy), Moved(t.opening, dx, dy)};
}

// The boundary spacing of about the thousands of triangles asked for: 0.37
// gives about 176k.
inline double SpacingForThousands(double thousands) { return 0.37 * std::sqrt(176.0 / thousands); }

// The tunnel moved by (dx, dy) with a material boundary across it at y = 45
// (three regions), meshed graded into a mesh of the kind.
template <class Mesh>
bool MeshTunnel(Mesh& mesh, double spacing, bool midside, double dx = 0.0, double dy = 0.0) {
    const Tunnel tunnel = Moved(MakeTunnel(spacing), dx, dy);
    mesh.SetExternalBoundaryPoints(tunnel.outer, true);
    mesh.AddExcavationBoundaryPoints(tunnel.opening);
    std::vector<DPoint> line;
    const int n = std::max(2, int(std::lround(kWidth / spacing)));
    for (int i = 0; i <= n; ++i) line.push_back({dx + kWidth * i / n, dy + 45.0});
    mesh.AddInternalBoundaryPoints(line, kLineKindMaterial);
    return mesh.GenerateMesh(kMeshTypeGraded, 0, 0.0, midside);
}

}  // namespace tunnel_model
