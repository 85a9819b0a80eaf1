#include <vector>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/node_placement.h"

namespace {

CPlacementPolygon View(const CMeshBoundary& boundary) { return {boundary.points.data(), boundary.points.size()}; }

}  // namespace

// Hands placement's nodes and progress to the mesh.
class QXMesh::PlacementSink : public CPlacementSink {
public:
    PlacementSink(QXMesh& mesh, GKT_ProgressStep* step) : mesh_(mesh), step_(step) {}
    void AddNode(double x, double y) override { mesh_.AddNode(x, y, false, false); }
    void Reserve(std::size_t count) override { mesh_.ReserveNodes(mesh_.nodes_.size() + count); }
    void Progress() override { mesh_.AdvanceProgress(); }
    void SetFraction(double fraction) override {
        if (step_) step_->set_fraction(fraction);
    }

private:
    QXMesh& mesh_;
    GKT_ProgressStep* step_;
};

CPlacementBoundaries QXMesh::PlacementBoundaries() const {
    CPlacementBoundaries b;
    if (external_.count() > 0) b.external = View(external_);
    for (const CMeshBoundary& e : excavations_) b.excavations.push_back(View(e));
    for (const CMeshBoundary& i : internals_) b.internals.push_back(View(i));
    return b;
}

double QXMesh::GetBoundarySegmentLengths(double& shortest, double& longest) const {
    return BoundarySegmentLengths(PlacementBoundaries(), shortest, longest);
}

bool QXMesh::IsNearBoundary(double x, double y) const { return NearBoundaryScan(PlacementBoundaries(), x, y); }

int QXMesh::AcceptUniformPoint(double x, double y, double spacing) const {
    const std::size_t first = std::size_t(kFirstMeshNode);
    const std::size_t count = xy_.size() > first ? xy_.size() - first : 0;
    return AcceptUniformScan(PlacementBoundaries(), count ? xy_.data() + first : nullptr, count, x, y, spacing);
}


std::vector<DPoint> QXMesh::RealNodeCoordinates() const {
    const std::size_t first = std::size_t(kFirstMeshNode);
    return xy_.size() > first ? std::vector<DPoint>(xy_.begin() + first, xy_.end()) : std::vector<DPoint>();
}

void QXMesh::ReserveNodes(std::size_t count) {
    nodes_.reserve(count);
    xy_.reserve(count);
    ring_entries_.reserve(count);
}

void QXMesh::ReleaseSpareNodeRoom() {
    // Only where enough is spare: each cut copies the array.
    auto cut = [](auto& v) {
        if (v.capacity() - v.size() > v.capacity() / 64) v.shrink_to_fit();
    };
    cut(nodes_);
    cut(xy_);
    cut(ring_entries_);
}

bool QXMesh::InsertGradedNodes(GKT_ProgressStep* step) {
    std::string error = MeshGuardAllocation([&] {
        const CPlacementBoundaries boundaries = PlacementBoundaries();
        // Placement reads the nodes it was given while the array grows: a copy.
        const std::vector<DPoint> nodes = RealNodeCoordinates();
        PlacementSink sink(*this, step);
        return PlaceGradedNodes(boundaries, nodes.data(), nodes.size(), sink);
    });
    // The arrays grew by doubling: what they will not use goes before the
    // elements are made, which need far more.
    MeshGuardAllocation([&] { ReleaseSpareNodeRoom(); });
    if (error.empty()) return true;
    error_text_ = std::move(error);
    return false;
}

bool QXMesh::InsertUniformNodes() {
    std::string error = MeshGuardAllocation([&] {
        const CPlacementBoundaries boundaries = PlacementBoundaries();
        const std::vector<DPoint> nodes = RealNodeCoordinates();
        PlacementSink sink(*this, nullptr);
        return PlaceUniformNodes(boundaries, nodes.data(), nodes.size(), random_, sink);
    });
    MeshGuardAllocation([&] { ReleaseSpareNodeRoom(); });
    if (error.empty()) return true;
    error_text_ = std::move(error);
    return false;
}
