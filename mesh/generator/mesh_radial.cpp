#include "mesh/generator/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plat/text.h"

namespace {

// A radial mesh larger than this many nodes is refused rather than attempted.
constexpr std::int64_t kMaxRadialNodes = 4'000'000;

// Points relative to the excavation's centre, so that the rings keep their
// precision at real-world coordinates.
struct Local {
    double x;
    double y;
};

// The perimeter of the closed ring that lies the distance out along the rays.
double RingPerimeter(const std::vector<Local>& ring, const std::vector<Local>& rays, double distance) {
    double length = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const std::size_t n = (i + 1) % ring.size();
        length += std::hypot(ring[n].x + distance * rays[n].x - ring[i].x - distance * rays[i].x,
                             ring[n].y + distance * rays[n].y - ring[i].y - distance * rays[i].y);
    }
    return length;
}

// Twice the signed area of the triangle, positive counter-clockwise.
double Turn(const Local& p, const Local& q, const Local& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

// The two triangles of the cell at point i between an inner and an outer
// ring, as corners a, b (inner i and i + 1), c, e (outer i + 1 and i), with
// their pairings. Diagonals alternate by the point's parity unless the two
// make a quadrilateral.
struct CellSplit {
    std::array<int, 3> first;
    std::array<int, 3> second;
    int first_pairing;
    int second_pairing;
};

CellSplit SplitCell(int a, int b, int c, int e, int i, bool quadrilaterals) {
    if (quadrilaterals) return {{c, b, a}, {a, e, c}, 1, -1};
    if (i % 2 == 0) return {{c, b, a}, {a, e, c}, 0, 0};
    return {{e, c, b}, {b, a, e}, 0, 0};
}

}  // namespace

std::string QXMesh::RadialInputError(double expansion_factor) const {
    const CMeshBoundary* excavation = GetExcavation(0);
    if (excavation == nullptr || excavation->count() < 3) {
        return "The radial mesh is built around an excavation boundary; the model has none.";
    }
    if (GetExternalNodeCount() > 0) {
        return "The radial mesh makes its own external boundary; the model already has one.";
    }
    if (!(expansion_factor > 0.0) || !std::isfinite(expansion_factor)) {
        return plat::format_c("The expansion factor of the radial mesh must be a positive number, not %g.",
                              expansion_factor);
    }
    return {};
}

bool QXMesh::GenerateRadialMesh(double expansion_factor, int quadrilaterals, std::string& error) {
    error = RadialInputError(expansion_factor);
    if (!error.empty()) return false;
    const CMeshBoundary* excavation = GetExcavation(0);

    const std::vector<int> excavation_nodes = excavation->nodes;
    const std::size_t vs = excavation_nodes.size();
    const int v = int(vs);
    std::vector<DPoint> points(vs);
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int i = 0; i < v; ++i) {
        const CMeshNode& n = nodes_[std::size_t(excavation_nodes[std::size_t(i)])];
        points[std::size_t(i)] = {n.x(), n.y()};
        if (i == 0 || n.x() < min_x) min_x = n.x();
        if (i == 0 || n.x() > max_x) max_x = n.x();
        if (i == 0 || n.y() < min_y) min_y = n.y();
        if (i == 0 || n.y() > max_y) max_y = n.y();
    }
    const DPoint centre{0.5 * (min_x + max_x), 0.5 * (min_y + max_y)};
    const double target = expansion_factor * std::max(max_x - min_x, max_y - min_y);

    std::vector<Local> excavation_ring(vs);
    std::vector<Local> rays(vs);
    double signed_area = 0.0;
    for (int i = 0; i < v; ++i) {
        const Local p{points[std::size_t(i)].x - centre.x, points[std::size_t(i)].y - centre.y};
        excavation_ring[std::size_t(i)] = p;
        const double length = std::hypot(p.x, p.y);
        if (!(length > 0.0)) {
            error = plat::format_c(
                "Vertex %d of the excavation (%.15g, %.15g) lies at the centre of its box; "
                "the radial mesh needs every vertex away from it.",
                i + 1, points[std::size_t(i)].x, points[std::size_t(i)].y);
            return false;
        }
        rays[std::size_t(i)] = {p.x / length, p.y / length};
    }
    for (int i = 0; i < v; ++i) {
        const Local& a = excavation_ring[std::size_t(i)];
        const Local& b = excavation_ring[std::size_t((i + 1) % v)];
        signed_area += a.x * b.y - a.y * b.x;
    }
    const double perimeter = RingPerimeter(excavation_ring, rays, 0.0);
    if (!(perimeter > 0.0) || !std::isfinite(target) || !(target > 0.0)) {
        error = "The excavation boundary has no extent; the radial mesh cannot be built around it.";
        return false;
    }

    auto ring_at = [&](double distance) {
        std::vector<Local> ring(vs);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            ring[i] = {excavation_ring[i].x + distance * rays[i].x, excavation_ring[i].y + distance * rays[i].y};
        }
        return ring;
    };
    auto too_many = [&](std::size_t rings) {
        if (std::int64_t(rings + 2) * v <= kMaxRadialNodes) return false;
        error = plat::format_c("The radial mesh would need more than %lld nodes; choose a smaller expansion factor.",
                               static_cast<long long>(kMaxRadialNodes));
        return true;
    };

    // Each step is the previous ring's mean segment length, so that cells stay
    // about as long radially as they are wide.
    std::vector<double> steps;
    double distance = 0.0;
    double before = 0.0;
    double step = perimeter / v;
    while (true) {
        steps.push_back(step);
        before = distance;
        distance += step;
        if (distance >= target) break;
        if (too_many(steps.size())) return false;
        step = RingPerimeter(excavation_ring, rays, distance) / v;
        if (!(step > 0.0) || !std::isfinite(step)) {
            error = "The rings of the radial mesh collapse; the radial mesh cannot be built around this excavation.";
            return false;
        }
    }
    if (std::fabs(distance - target) > std::fabs(target - before)) {
        steps.pop_back();
        distance = before;
    }
    const int rings = int(steps.size());
    std::vector<double> ring_distance(static_cast<std::size_t>(rings));
    double sum = 0.0;
    for (int k = 0; k < rings; ++k) {
        sum += steps[std::size_t(k)] * (target / distance);
        ring_distance[std::size_t(k)] = sum;
    }
    if (rings > 0) ring_distance.back() = target;

    // Rings from the excavation outward, and inside it from the excavation
    // towards the centre, where a fan closes it.
    std::vector<std::vector<Local>> outside(std::size_t(rings) + 1);
    outside[0] = excavation_ring;
    for (int k = 0; k < rings; ++k) outside[std::size_t(k) + 1] = ring_at(ring_distance[std::size_t(k)]);
    const int inner_rings =
        int(std::floor(std::hypot(excavation_ring[0].x, excavation_ring[0].y) / (perimeter / v))) + 1;
    if (too_many(std::size_t(rings) + std::size_t(inner_rings))) return false;
    std::vector<std::vector<Local>> inside(static_cast<std::size_t>(inner_rings));
    for (int j = 0; j < inner_rings; ++j) {
        const double scale = 1.0 - double(j) / inner_rings;
        std::vector<Local>& ring = inside[std::size_t(j)];
        ring.resize(vs);
        for (int i = 0; i < v; ++i) {
            ring[std::size_t(i)] = {scale * excavation_ring[std::size_t(i)].x,
                                    scale * excavation_ring[std::size_t(i)].y};
        }
    }

    // Every triangle must turn the way the excavation turns; rings that cross
    // (an excavation not seen whole from its centre) would fold the mesh.
    const double orientation = signed_area < 0.0 ? -1.0 : 1.0;
    const Local origin{0.0, 0.0};
    auto folds = [&](const Local& p, const Local& q, const Local& r) { return !(orientation * Turn(p, q, r) > 0.0); };
    auto band_folds = [&](const std::vector<Local>& inner, const std::vector<Local>& outer) {
        for (int i = 0; i < v; ++i) {
            const int n = (i + 1) % v;
            const Local corners[4] = {inner[std::size_t(i)], inner[std::size_t(n)], outer[std::size_t(n)],
                                      outer[std::size_t(i)]};
            const CellSplit s = SplitCell(0, 1, 2, 3, i, quadrilaterals != 0);
            for (const auto& t : {s.first, s.second}) {
                if (folds(corners[t[0]], corners[t[1]], corners[t[2]])) return true;
            }
        }
        return false;
    };
    bool folded = false;
    for (int k = 0; k < rings && !folded; ++k)
        folded = band_folds(outside[std::size_t(k)], outside[std::size_t(k) + 1]);
    for (int j = 0; j + 1 < inner_rings && !folded; ++j)
        folded = band_folds(inside[std::size_t(j) + 1], inside[std::size_t(j)]);
    const std::vector<Local>& last = inside.back();
    for (int i = 0; i < v && !folded; ++i) folded = folds(origin, last[std::size_t(i)], last[std::size_t((i + 1) % v)]);
    if (folded) {
        error =
            "The excavation cannot be seen whole from the centre of its box, so the rings of a radial mesh "
            "would fold over; choose another mesh type.";
        return false;
    }

    return MeshGuardAllocation([&] {
        auto absolute = [&](const Local& p) { return DPoint{centre.x + p.x, centre.y + p.y}; };

        // The outer ring becomes the external boundary; its nodes follow the excavation's.
        std::vector<DPoint> outer_points(vs);
        for (int i = 0; i < v; ++i) {
            outer_points[std::size_t(i)] =
                rings == 0 ? points[std::size_t(i)] : absolute(outside.back()[std::size_t(i)]);
        }
        SetExternalBoundaryFromXY(outer_points.data(), v, true);
        const std::vector<int> outer_nodes = GetExternalBoundary().nodes;
        if (int(outer_nodes.size()) != v) {
            error = "The outer ring of the radial mesh has coinciding points; the radial mesh cannot be built.";
            return false;
        }

        // Node slots: 0 the excavation, 1 the outer ring, k + 1 the ring k between.
        std::vector<std::vector<int>> slot_of_ring(std::size_t(rings) + 1);
        slot_of_ring[0] = excavation_nodes;
        if (rings > 0) slot_of_ring[std::size_t(rings)] = outer_nodes;
        for (int k = 1; k < rings; ++k) {
            std::vector<int>& nodes = slot_of_ring[std::size_t(k)];
            nodes.resize(vs);
            for (int i = 0; i < v; ++i) {
                const DPoint p = absolute(outside[std::size_t(k)][std::size_t(i)]);
                nodes[std::size_t(i)] = AddNode(p.x, p.y, false, false);
            }
        }

        bool built = true;
        auto triangle = [&](std::array<int, 3> c, int pairing) {
            // A clockwise excavation turns every cell the other way.
            if (orientation < 0.0) std::swap(c[0], c[2]);
            if (CreateTriangle(c[0], c[1], c[2], -1, -1, -1, 1, pairing) == nullptr) built = false;
        };
        auto fill_band = [&](const std::vector<int>& inner, const std::vector<int>& outer, bool quads) {
            for (int i = 0; i < v; ++i) {
                const int n = (i + 1) % v;
                const CellSplit s = SplitCell(inner[std::size_t(i)], inner[std::size_t(n)], outer[std::size_t(n)],
                                              outer[std::size_t(i)], i, quads);
                triangle(s.first, s.first_pairing);
                triangle(s.second, s.second_pairing);
            }
        };
        for (int k = 0; k < rings; ++k)
            fill_band(slot_of_ring[std::size_t(k)], slot_of_ring[std::size_t(k) + 1], quadrilaterals != 0);

        // Inside: the rings' nodes are found where an earlier ring or boundary
        // put one. The tolerance follows the excavation's size, not its
        // distance from the origin, which would merge the close points of the
        // inner rings of a model at real-world coordinates.
        const double tolerance =
            1e-9 * std::max(max_x - min_x, max_y - min_y) +
            8.0 * std::numeric_limits<double>::epsilon() * (std::fabs(centre.x) + std::fabs(centre.y));
        auto find_or_add = [&](const DPoint& p) {
            const int found = FindNodeAt(p.x, p.y, kFirstMeshNode, tolerance);
            return found >= 0 ? found : AddNode(p.x, p.y, false, false);
        };
        std::vector<int> outer_ring = excavation_nodes;
        for (int j = 1; j < inner_rings; ++j) {
            std::vector<int> inner_ring(vs);
            for (int i = 0; i < v; ++i)
                inner_ring[std::size_t(i)] = find_or_add(absolute(inside[std::size_t(j)][std::size_t(i)]));
            fill_band(inner_ring, outer_ring, quadrilaterals != 0);
            outer_ring = std::move(inner_ring);
        }
        const int centre_node = find_or_add(centre);
        for (int i = 0; i < v; ++i)
            triangle({centre_node, outer_ring[std::size_t(i)], outer_ring[std::size_t((i + 1) % v)]}, 0);

        if (!built) {
            error = "Points of the radial mesh coincide; the radial mesh cannot be built around this excavation.";
            return false;
        }
        return true;
    });
}
