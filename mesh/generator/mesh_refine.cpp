/*
 * Refines a generated mesh inside a rectangle and keeps the mapped regions in step with its nodes.
 * New nodes go to the centres of the elements found there, a generated region that holds such a
 * node is dropped, and the whole mesh is then generated again. During that regeneration
 * InsertMappedRegionSides rebuilds the node list, so that the sides of the remaining generated
 * regions stand in it before triangulation, and RemoveNodesInRegions clears their interiors. These
 * steps share nodes_, mapped_regions_ and snapshot_nodes_.
 */
#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/region_locator.h"

int QXMesh::IncreaseElementDensity(double left, double top, double right, double bottom) {
    const int entries = BuildElementArray();
    snapshot_nodes_ = nodes_;
    int added = 0;
    for (int entry = 0; entry < entries; ++entry) {
        int material = 0;
        int nodes[8];
        const int count = GetElementNodesRaw(entry, 0, material, nodes);
        DPoint centre;
        if (count == 0 || !GetNodesCentroid(count, nodes, centre)) continue;
        // Centres on the edge count as inside, and top is the larger y: with left 0, right 10,
        // bottom 0 and top 5, a centre at (10, 5) is taken and one at (10, 5.1) is not.
        if (centre.x < left || centre.x > right || centre.y < bottom || centre.y > top) continue;
        if (AddNode(centre.x, centre.y, false, false) < 0) continue;
        ++added;
        RemoveMappedRegionsAtPoint(centre.x, centre.y);
    }
    if (added > 0) {
        RegenerateForElementType(element_type_);
        ClearLinerData();
    }
    FreeElementArray();
    snapshot_nodes_.clear();
    return 0;
}

void QXMesh::RemoveMappedRegionsAtPoint(double x, double y) {
    if (nodes_.size() <= std::size_t(kFirstMeshNode)) return;
    std::vector<std::uint8_t> hit(mapped_regions_.size(), 0);
    for (std::size_t r = 0; r < mapped_regions_.size(); ++r) {
        const CMappedRegion& region = mapped_regions_[r];
        if (region.status != kMappedRegionGenerated) continue;
        const CPointList polygon = MappedRegionPolygon(region.corner_points);
        if (polygon.get_count() < 3) return;
        hit[r] = MappedRegionHolds(polygon, x, y) ? 1 : 0;
    }
    // Erasing from the back keeps the indices in hit valid for the regions still to be visited.
    for (std::size_t r = mapped_regions_.size(); r-- > 0;) {
        if (hit[r]) mapped_regions_.erase(mapped_regions_.begin() + std::ptrdiff_t(r));
    }
}

void QXMesh::RemoveNodesInRegions(const std::vector<int>& regions) {
    if (nodes_.size() <= std::size_t(kFirstMeshNode) || regions.empty()) return;
    const CRegionLocator locator(mapped_regions_, regions);
    std::vector<int> renumber(nodes_.size());
    int kept = 0;
    bool any = false;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const bool goes = int(i) >= kFirstMeshNode && !nodes_[i].boundary && ring_entries_[i] == nullptr &&
                          locator.Find(xy_[i].x, xy_[i].y) >= 0;
        // Nodes that stay are numbered without gaps and those that go get -1: if only node 5 of 0
        // to 7 goes, nodes 6 and 7 become 5 and 6.
        renumber[i] = goes ? -1 : kept++;
        any = any || goes;
    }
    if (any) CompactNodes(renumber);
}

void QXMesh::RemoveNodesInMappedRegion(int region, bool) {
    if (region >= 0 && region < GetMappedRegionCount()) RemoveNodesInRegions({region});
}

// Strips the list down to its boundary nodes, adds the side points of each generated region, puts
// the other nodes back from the snapshot and last removes those that lie inside the regions.
void QXMesh::InsertMappedRegionSides() {
    std::vector<int> generated;
    for (std::size_t r = 0; r < mapped_regions_.size(); ++r) {
        if (mapped_regions_[r].status == kMappedRegionGenerated) generated.push_back(int(r));
    }
    if (generated.empty()) return;
    snapshot_nodes_ = nodes_;
    std::vector<int> renumber(nodes_.size());
    int kept = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        renumber[i] = int(i) < kFirstMeshNode || nodes_[i].boundary ? kept++ : -1;
    }
    CompactNodes(renumber);

    for (const int r : generated) {
        CMappedRegion& region = mapped_regions_[std::size_t(r)];
        region.first_generated_node = GetNodeCount();
        for (int s = 0; s < 4; ++s) {
            std::vector<DPoint>& points = region.side_points[std::size_t(s)];
            std::vector<int>& nodes = region.side_nodes[std::size_t(s)];
            if (region.side_generated[std::size_t(s)]) {
                AddInternalBoundaryPoints(points, kLineKindMaterial);
                CPointList list;
                for (const DPoint& p : points) list.append(p);
                const double tol = PointsTolerance(list);
                nodes.clear();
                // The points may have met nodes that were there already, so each number is looked
                // up by position within the tolerance instead of being counted up.
                for (const DPoint& p : points) nodes.push_back(FindNodeAt(p.x, p.y, kFirstMeshNode, tol));
            } else if (s < 3 || !nodes.empty()) {
                points.clear();
                for (const int n : nodes) {
                    if (GetNode(n) != nullptr) points.push_back(xy_[std::size_t(n)]);
                }
            }
        }
    }
    for (std::size_t i = kFirstMeshNode; i < snapshot_nodes_.size(); ++i) {
        if (!snapshot_nodes_[i].boundary) AppendNodeRecord(snapshot_nodes_[i]);
    }
    RemoveNodesInRegions(generated);
}
