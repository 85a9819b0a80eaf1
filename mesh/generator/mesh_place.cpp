#include <vector>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/node_placement.h"

namespace {

CPlacementPolygon View(const CMeshBoundary& boundary) { return {boundary.points.data(), boundary.points.size()}; }

// Hands placement's nodes and progress to the mesh.
class MeshSink : public CPlacementSink {
public:
    MeshSink(QXMesh& mesh, GKT_ProgressStep* step, void (*advance)(QXMesh&)) : mesh_(mesh), step_(step), advance_(advance) {}
    void AddNode(double x, double y) override { mesh_.AddNode(x, y, false, false); }
    void Progress() override { advance_(mesh_); }
    void SetFraction(double fraction) override {
        if (step_) step_->set_fraction(fraction);
    }

private:
    QXMesh& mesh_;
    GKT_ProgressStep* step_;
    void (*advance_)(QXMesh&);
};

}  // namespace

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

bool QXMesh::InsertGradedNodes(GKT_ProgressStep* step) {
    const CPlacementBoundaries boundaries = PlacementBoundaries();
    // The nodes placed join the array the placement reads: it gets a copy.
    const std::size_t first = std::size_t(kFirstMeshNode);
    const std::vector<DPoint> nodes = MeshGuardAllocation(
        [&] { return xy_.size() > first ? std::vector<DPoint>(xy_.begin() + first, xy_.end()) : std::vector<DPoint>(); });
    MeshSink sink(*this, step, [](QXMesh& mesh) { mesh.AdvanceProgress(); });
    PlaceGradedNodes(boundaries, nodes.data(), nodes.size(), sink);
    return true;
}

bool QXMesh::InsertUniformNodes() {
    const CPlacementBoundaries boundaries = PlacementBoundaries();
    const std::size_t first = std::size_t(kFirstMeshNode);
    const std::vector<DPoint> nodes = MeshGuardAllocation(
        [&] { return xy_.size() > first ? std::vector<DPoint>(xy_.begin() + first, xy_.end()) : std::vector<DPoint>(); });
    MeshSink sink(*this, nullptr, [](QXMesh& mesh) { mesh.AdvanceProgress(); });
    PlaceUniformNodes(boundaries, nodes.data(), nodes.size(), random_, sink);
    return true;
}
