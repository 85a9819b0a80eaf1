#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/region_locator.h"
#include "plat/message_box.h"
#include "plat/types.h"

namespace {

constexpr const char* kAlreadyMapped = "Error:\n\nThis region already contains a mapped mesh.";
constexpr const char* kConcave = "Error:\n\nRegion selected for mapped meshing cannot be concave.";
constexpr const char* kUnequalCounts =
    "Error:\n\nThe number of discretizations on all selected segments \nmust be the same to perform mapped meshing.";

void Tell(bool show, const char* text) {
    if (show) plat::message_box(text, std::string(), plat::MB_OK);
}

// A region's grid ready to be made: its interior points and its cells.
struct RegionPlan {
    int region = -1;
    std::vector<DPoint> interior;
};

}  // namespace

const CMappedRegion* QXMesh::GetMappedRegion(int index) const {
    return index >= 0 && index < GetMappedRegionCount() ? &mapped_regions_[std::size_t(index)] : nullptr;
}

void QXMesh::ClearMappedRegions() { mapped_regions_.clear(); }

void QXMesh::RemoveLastMappedRegion() {
    if (!mapped_regions_.empty()) mapped_regions_.pop_back();
}

void QXMesh::CopyMappedRegions(std::vector<CMappedRegion>& regions) const { regions = mapped_regions_; }

void QXMesh::WriteMappedRegions(GKT_TextFile& file) const { ::WriteMappedRegions(mapped_regions_, file); }

bool QXMesh::ReadMappedRegions(GKT_TextFile& file, std::string& error) {
    std::vector<CMappedRegion> regions;
    const bool read = ReadMappedRegionsText(file, GetNodeCount(), regions, error);
    mapped_regions_ = std::move(regions);
    return read;
}

bool QXMesh::FindMappedRegion(int c1, int c2, int c3, int c4) const {
    const int corners[4] = {c1, c2, c3, c4};
    for (const CMappedRegion& region : mapped_regions_) {
        bool all = true;
        for (const int c : corners) {
            if (c == -1) continue;
            bool found = false;
            for (const std::vector<int>& side : region.side_nodes) {
                found = found || std::find(side.begin(), side.end(), c) != side.end();
            }
            all = all && found;
        }
        if (all) return true;
    }
    std::vector<DPoint> polygon;
    for (const int c : corners) {
        if (c == -1) continue;
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(c, x, y)) return false;
        polygon.push_back({x, y});
    }
    for (const CMappedRegion& region : mapped_regions_) {
        std::vector<DPoint> other;
        for (const int c : region.corner_nodes) {
            double x = 0.0, y = 0.0;
            if (c >= 0 && GetNodeXY(c, x, y)) other.push_back({x, y});
        }
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const DPoint& a = polygon[i];
            const DPoint& b = polygon[(i + 1) % polygon.size()];
            for (std::size_t j = 0; j < other.size(); ++j) {
                const DPoint& p = other[j];
                const DPoint& q = other[(j + 1) % other.size()];
                if (SegmentsCross(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, 0)) return true;
            }
        }
    }
    return false;
}

int QXMesh::CollectBoundaryNodesOnChord(int a, int b, std::vector<int>& nodes) const {
    nodes.clear();
    if (a < kFirstMeshNode || b < kFirstMeshNode || a >= GetNodeCount() || b >= GetNodeCount() || !IsBoundaryNode(a) ||
        !IsBoundaryNode(b)) {
        return 0;
    }
    const DPoint& pa = xy_[std::size_t(a)];
    const DPoint& pb = xy_[std::size_t(b)];
    const double tol = RelativeTolerance4(pa.x, pa.y, pb.x, pb.y);
    std::vector<std::pair<int, double>> found{{a, 0.0}, {b, 1.0}};
    auto scan = [&](const CMeshBoundary& boundary) {
        for (const int n : boundary.nodes) {
            if (n == a || n == b || n < 0 || n >= GetNodeCount()) continue;
            double t = 0.0;
            const DPoint& p = xy_[std::size_t(n)];
            if (IsPointOnSegmentXY(p.x, p.y, pa.x, pa.y, pb.x, pb.y, &t, tol)) found.emplace_back(n, t);
        }
    };
    scan(external_);
    for (const CMeshBoundary& boundary : excavations_) scan(boundary);
    for (const CMeshBoundary& boundary : internals_) scan(boundary);
    std::unordered_set<int> seen;
    std::vector<std::pair<int, double>> unique;
    for (const auto& entry : found) {
        if (seen.insert(entry.first).second) unique.push_back(entry);
    }
    // By the exact parameter, ties in the order found: a tolerance would not
    // be an ordering the sort may rely on.
    std::stable_sort(
        unique.begin(), unique.end(),
        [](const std::pair<int, double>& l, const std::pair<int, double>& r) { return l.second < r.second; });
    for (const auto& entry : unique) nodes.push_back(entry.first);
    return int(nodes.size());
}

int QXMesh::FindSideInMappedRegions(int count, int a, int b, std::vector<int>& nodes) const {
    nodes.clear();
    for (int r = 0; r < count && r < GetMappedRegionCount(); ++r) {
        const CMappedRegion& region = mapped_regions_[std::size_t(r)];
        for (int s = 0; s < 4; ++s) {
            if (!region.side_generated[std::size_t(s)]) continue;
            const std::vector<int>& side = region.side_nodes[std::size_t(s)];
            const auto ia = std::find(side.begin(), side.end(), a);
            const auto ib = std::find(side.begin(), side.end(), b);
            if (ia == side.end() || ib == side.end()) continue;
            if (ia <= ib) {
                nodes.assign(ia, ib + 1);
            } else {
                nodes.assign(std::make_reverse_iterator(ia + 1), std::make_reverse_iterator(ib));
            }
            return int(nodes.size());
        }
    }
    return 0;
}

int QXMesh::AddMappedRegion(int& side1, int& side2, int c1, int c2, int c3, int c4, bool show_messages) {
    if (FindMappedRegion(c1, c2, c3, c4)) {
        Tell(show_messages, kAlreadyMapped);
        return kMappedRegionRefused;
    }
    const bool triangle = c4 == -1;
    std::array<int, 4> c{c1, c2, c3, c4};
    const int corners = triangle ? 3 : 4;
    for (int i = 0; i < corners; ++i) {
        if (c[std::size_t(i)] < kFirstMeshNode || c[std::size_t(i)] >= GetNodeCount()) return kMappedRegionRefused;
    }
    auto classify = [&] {
        CPointList polygon;
        for (int i = 0; i < corners; ++i) polygon.append(xy_[std::size_t(c[std::size_t(i)])]);
        return ClassifyPolygon(polygon);
    };
    const int shape = classify();
    if (shape != kPolygonConvexLeft && shape != kPolygonConvexRight) {
        // A triangle on one line has no inside either.
        Tell(show_messages, kConcave);
        return kMappedRegionRefused;
    }
    if (triangle) {
        if (shape == kPolygonConvexRight) std::swap(c[1], c[2]);
        // The corner opposite the longest side first, that side becoming side 2.
        int longest = 0;
        double most = -1.0;
        for (int i = 0; i < 3; ++i) {
            const DPoint& p = xy_[std::size_t(c[std::size_t(i)])];
            const DPoint& q = xy_[std::size_t(c[std::size_t((i + 1) % 3)])];
            const double length = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
            if (length > most) {
                most = length;
                longest = i;
            }
        }
        c = {c[std::size_t((longest + 2) % 3)], c[std::size_t(longest)], c[std::size_t((longest + 1) % 3)], -1};
    } else if (shape == kPolygonConvexRight) {
        std::swap(c[1], c[3]);
    }

    CMappedRegion region;
    region.status = kMappedRegionDefined;
    region.corner_nodes = c;
    region.internal_boundary_count = GetInternalBoundaryCount();
    const int index = GetMappedRegionCount();
    mapped_regions_.push_back(region);
    CMappedRegion& added = mapped_regions_.back();
    for (int s = 0; s < corners; ++s) {
        const int a = c[std::size_t(s)], b = c[std::size_t((s + 1) % corners)];
        std::vector<int>& side = added.side_nodes[std::size_t(s)];
        if (CollectBoundaryNodesOnChord(a, b, side) == 0 && FindSideInMappedRegions(index, a, b, side) == 0) {
            added.status = kMappedRegionRefused;
        }
    }
    side1 = int(added.side_nodes[0].size()) - 1;
    side2 = int(added.side_nodes[1].size()) - 1;
    if (added.status == kMappedRegionDefined) {
        const std::size_t n1 = added.side_nodes[0].size(), n2 = added.side_nodes[1].size(),
                          n3 = added.side_nodes[2].size(), n4 = added.side_nodes[3].size();
        const bool equal = triangle ? n1 == n2 && n2 == n3 : n1 == n3 && n2 == n4;
        if (!equal) {
            Tell(show_messages, kUnequalCounts);
            added.status = kMappedRegionRefused;
        }
    }
    if (added.status == kMappedRegionRefused) {
        mapped_regions_.pop_back();
        return kMappedRegionRefused;
    }
    return kMappedRegionDefined;
}

bool QXMesh::GenerateMappedMesh(int mode, int, int, bool rebuild) {
    if (mapped_regions_.empty()) return false;
    mesh_type_ = mode;
    CMappedRegion& region = mapped_regions_.back();
    if (region.status == kMappedRegionRefused) return false;
    region.corner_points.clear();
    for (const int c : region.corner_nodes) {
        if (c >= 0 && c < GetNodeCount()) region.corner_points.push_back(xy_[std::size_t(c)]);
    }
    region.status = kMappedRegionGenerated;
    if (rebuild) {
        BuildElementArray();
        RegenerateForElementType(element_type_);
        FreeElementArray();
        ClearLinerData();
    }
    ProgressText("");
    return true;
}

int QXMesh::FirstRegionOfElement(const CMeshElement* e, const CRegionLocator& locator) const {
    // A quadrilateral is tested whole, through its second half.
    const CMeshElement* first = e->pairing == -1 && e->prev->pairing == 1 ? e->prev : nullptr;
    int corners[4] = {e->corners[0], e->corners[1], e->corners[2], first ? first->corners[1] : -1};
    const int count = first ? 4 : 3;
    int hit = -1;
    auto test = [&](double x, double y) {
        const int r = locator.Find(x, y);
        if (r >= 0 && (hit < 0 || r < hit)) hit = r;
    };
    const DPoint& origin = xy_[std::size_t(corners[0])];
    double sx = 0.0, sy = 0.0;
    for (int k = 0; k < count; ++k) {
        const DPoint& p = xy_[std::size_t(corners[k])];
        if (!nodes_[std::size_t(corners[k])].boundary) test(p.x, p.y);
        sx += p.x - origin.x;
        sy += p.y - origin.y;
    }
    test(origin.x + sx / count, origin.y + sy / count);
    return hit;
}

bool QXMesh::IsElementInMappedRegion(const CMeshElement* element, const std::vector<DPoint>& corner_points) const {
    if (element == nullptr) return false;
    std::vector<CMappedRegion> one(1);
    one[0].corner_points = corner_points;
    return FirstRegionOfElement(element, CRegionLocator(one, {0})) >= 0;
}

void QXMesh::RemoveElementsInMappedRegion(int region) {
    if (region >= 0 && region < GetMappedRegionCount()) RemoveElementsInRegions({region});
}

void QXMesh::RemoveElementsInRegions(const std::vector<int>& regions) {
    if (element_head_ == nullptr || regions.empty()) return;
    const CRegionLocator locator(mapped_regions_, regions);
    // Each element goes with the first region that holds one of its test
    // points, as deleting region by region would take it.
    std::vector<std::vector<CMeshElement*>> listed(mapped_regions_.size());
    CMeshElement* e = element_head_;
    do {
        if (!e->outside && e->pairing != 1) {
            const int hit = FirstRegionOfElement(e, locator);
            if (hit >= 0) {
                if (e->pairing == -1 && e->prev->pairing == 1) listed[std::size_t(hit)].push_back(e->prev);
                listed[std::size_t(hit)].push_back(e);
            }
        }
        e = e->next;
    } while (e != element_head_);
    for (const std::vector<CMeshElement*>& list : listed) {
        for (CMeshElement* element : list) DeleteElement(element);
    }
}

bool QXMesh::BuildMappedRegions() {
    MarkMaterialTableStale();
    const bool quadrilaterals = IsQuadrilateral();
    // Every region's grid is worked out first; a region whose sides do not
    // match or whose grid lines do not meet keeps its ordinary elements.
    std::vector<RegionPlan> plans;
    std::vector<int> planned;
    for (std::size_t r = 0; r < mapped_regions_.size(); ++r) {
        const CMappedRegion& region = mapped_regions_[r];
        if (region.status != kMappedRegionGenerated) continue;
        const bool triangle = region.IsTriangle();
        const std::array<std::vector<int>, 4>& side = region.side_nodes;
        const std::size_t m1 = side[0].size();
        bool usable =
            m1 >= 2 && (triangle ? side[1].size() == m1 && side[2].size() == m1 && side[3].empty()
                                 : side[2].size() == m1 && side[1].size() >= 2 && side[3].size() == side[1].size());
        const int corners = region.SideCount();
        for (int s = 0; usable && s < corners; ++s) {
            for (const int n : side[std::size_t(s)]) usable = usable && n >= kFirstMeshNode && n < GetNodeCount();
            usable = usable && side[std::size_t(s)].front() == region.corner_nodes[std::size_t(s)] &&
                     side[std::size_t(s)].back() == region.corner_nodes[std::size_t((s + 1) % corners)];
        }
        if (!usable) continue;
        // The node positions along the sides, which the regeneration has just refreshed.
        auto at = [&](int s, std::size_t i) { return xy_[std::size_t(side[std::size_t(s)][i])]; };
        auto meet = [&](const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d, DPoint& out) {
            double t = 0.0;
            return IntersectLines(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, out.x, out.y, t, 0.0) != kLinesParallel;
        };
        RegionPlan plan;
        plan.region = int(r);
        const int m = int(m1) - 1;
        if (!triangle) {
            const int n = int(side[1].size()) - 1;
            for (int row = 1; usable && row < n; ++row) {
                for (int col = 1; usable && col < m; ++col) {
                    DPoint p;
                    usable = meet(at(3, std::size_t(n - row)), at(1, std::size_t(row)), at(2, std::size_t(m - col)),
                                  at(0, std::size_t(col)), p);
                    plan.interior.push_back(p);
                }
            }
        } else {
            for (int row = 1; usable && row <= m - 2; ++row) {
                for (int col = 1; usable && col <= m - row - 1; ++col) {
                    DPoint p;
                    usable = meet(at(2, std::size_t(m - row)), at(1, std::size_t(row)), at(1, std::size_t(m - col)),
                                  at(0, std::size_t(col)), p);
                    plan.interior.push_back(p);
                }
            }
        }
        if (!usable) continue;
        plans.push_back(std::move(plan));
        planned.push_back(int(r));
    }
    if (plans.empty()) return false;

    RemoveElementsInRegions(planned);
    // Nodes that the quadrilateral conversion put inside go too.
    if (quadrilaterals) RemoveNodesInRegions(planned);

    for (const RegionPlan& plan : plans) {
        const CMappedRegion& region = mapped_regions_[std::size_t(plan.region)];
        const std::array<std::vector<int>, 4>& side = region.side_nodes;
        const int m = int(side[0].size()) - 1;
        const int first = GetNodeCount();
        for (const DPoint& p : plan.interior) AddNode(p.x, p.y, true, false);
        auto cell = [&](int bl, int br, int tr, int tl, int parity) {
            if (quadrilaterals) {
                AddQuad4(bl, br, tr, tl, 1);
            } else if (parity % 2 == 0) {
                AddTriangle3(bl, br, tr, 1, false);
                AddTriangle3(bl, tr, tl, 1, false);
            } else {
                AddTriangle3(bl, br, tl, 1, false);
                AddTriangle3(br, tr, tl, 1, false);
            }
        };
        if (!region.IsTriangle()) {
            const int n = int(side[1].size()) - 1;
            auto grid = [&](int r, int c) {
                if (r == 0) return side[0][std::size_t(c)];
                if (r == n) return side[2][std::size_t(m - c)];
                if (c == 0) return side[3][std::size_t(n - r)];
                if (c == m) return side[1][std::size_t(r)];
                return first + (r - 1) * (m - 1) + (c - 1);
            };
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < m; ++c) cell(grid(r, c), grid(r, c + 1), grid(r + 1, c + 1), grid(r + 1, c), r + c);
            }
        } else {
            // Row r runs from column 0 to m - r; interior nodes row by row.
            std::vector<int> row_start(std::size_t(m + 1), 0);
            for (int r = 2; r <= m - 2; ++r) row_start[std::size_t(r)] = row_start[std::size_t(r - 1)] + (m - r);
            auto grid = [&](int r, int c) {
                if (r == 0) return side[0][std::size_t(c)];
                if (c == 0) return side[2][std::size_t(m - r)];
                if (c == m - r) return side[1][std::size_t(r)];
                return first + row_start[std::size_t(r)] + (c - 1);
            };
            for (int r = 0; r + 2 <= m; ++r) {
                for (int c = 0; c + r + 2 <= m; ++c)
                    cell(grid(r, c), grid(r, c + 1), grid(r + 1, c + 1), grid(r + 1, c), r + c);
                AddTriangle3(grid(r, m - r - 1), grid(r, m - r), grid(r + 1, m - r - 1), 1, false);
            }
            AddTriangle3(grid(m - 1, 0), grid(m - 1, 1), grid(m, 0), 1, false);
        }
    }
    return true;
}

void QXMesh::ReleaseMappedRegionBoundaries() {
    int least = GetInternalBoundaryCount();
    for (const CMappedRegion& region : mapped_regions_) {
        const int first = region.first_generated_node;
        if (first > kFirstMeshNode - 1 && first < GetNodeCount()) {
            for (std::size_t i = std::size_t(first); i < nodes_.size(); ++i) nodes_[i].boundary = 0;
        }
        least = std::min(least, region.internal_boundary_count);
    }
    if (least >= 0 && least < GetInternalBoundaryCount()) {
        internals_.erase(internals_.begin() + least, internals_.end());
        ForgetExternalPlaces();
    }
}
