#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/geometry.h"
#include "mesh/generator/element_box_index.h"
#include "mesh/generator/mesh.h"
#include "mesh/model/mesh_data_transfer.h"

namespace {

// The boundary node with the nodes that share its place when it is their
// group's master; empty when it is no boundary node.
std::vector<int> LoadTargetsOf(QXMesh& mesh, int node) {
    std::vector<int> targets;
    const CMeshNode* n = mesh.GetNode(node);
    if (n == nullptr || !n->boundary) return targets;
    if (!n->group_master || mesh.GetCoincidentGroup(node, targets, true) == 0) targets.assign(1, node);
    return targets;
}

// Where a load kept at a place that is no node of the new mesh goes: the
// new boundary node nearest to it on the model's boundary segment through
// it, between the nodes at the segment's ends. The segments are indexed at
// the first query only.
class SegmentNodeFinder {
public:
    SegmentNodeFinder(const CMeshDataTransfer& transfer, QXMesh& mesh) : transfer_(transfer), mesh_(mesh) {}

    // The targets at the point, or those of the nearest node on its segment.
    std::vector<int> TargetsAt(const DPoint& point) {
        std::vector<int> targets = LoadTargetsOf(mesh_, CMeshDataTransfer::NodeAt(mesh_, point));
        if (targets.empty()) targets = LoadTargetsOf(mesh_, NearestOnSegment(point));
        return targets;
    }

private:
    int NearestOnSegment(const DPoint& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
        Build();
        found_.clear();
        if (!boxes_.IsEmpty()) boxes_.Query(p.x, p.y, p.x, p.y, found_);
        for (const int item : found_) {
            const CBoundarySegment& s = segments_[std::size_t(items_[std::size_t(item)])];
            if (!IsPointOnSegment(p, s.start, s.end, nullptr, tol_)) continue;
            const int first = CMeshDataTransfer::NodeAt(mesh_, s.start);
            const int last = first < 0 ? -1 : CMeshDataTransfer::NodeAt(mesh_, s.end);
            if (last < 0 || mesh_.FindBoundaryNodePath(first, last, path_, true, true, true, false, false) == 0)
                continue;
            const double reach = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
            int best = -1;
            double best_distance = 0.0;
            for (const int n : path_) {
                double x = 0.0, y = 0.0;
                if (!mesh_.GetNodeXY(n, x, y)) continue;
                const double d = std::hypot(x - p.x, y - p.y);
                if (d <= reach && (best < 0 || d < best_distance)) {
                    best = n;
                    best_distance = d;
                }
            }
            if (best >= 0) return best;
        }
        return -1;
    }

    void Build() {
        if (built_) return;
        built_ = true;
        if (!transfer_.WalkModelSegments(segments_)) return;
        tol_ = SegmentsTolerance(segments_);
        std::vector<CElementBoxIndex::Box> boxes;
        boxes.reserve(segments_.size());
        for (int k = 0; k < int(segments_.size()); ++k) {
            const CBoundarySegment& s = segments_[std::size_t(k)];
            // Boxes must be finite: a segment that is not never matches.
            if (!std::isfinite(s.start.x) || !std::isfinite(s.start.y) || !std::isfinite(s.end.x) ||
                !std::isfinite(s.end.y))
                continue;
            items_.push_back(k);
            boxes.push_back({std::min(s.start.x, s.end.x) - tol_, std::min(s.start.y, s.end.y) - tol_,
                             std::max(s.start.x, s.end.x) + tol_, std::max(s.start.y, s.end.y) + tol_});
        }
        boxes_.Build(std::move(boxes));
    }

    const CMeshDataTransfer& transfer_;
    QXMesh& mesh_;
    bool built_ = false;
    std::vector<CBoundarySegment> segments_;
    CElementBoxIndex boxes_;
    // The segment of each box.
    std::vector<int> items_;
    double tol_ = 1e-9;
    std::vector<int> found_;
    std::vector<int> path_;
};

}  // namespace

void CMeshDataTransfer::CaptureNodalForces(const QXMesh& mesh, int stage_count) {
    if (!IsModelStageCount(stage_count)) return;
    std::vector<double> fx(static_cast<std::size_t>(stage_count)), fy(fx);
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode& node = *mesh.GetNode(i);
        if (!node.boundary || node.forces == nullptr) continue;
        for (int s = 0; s < stage_count; ++s) mesh.GetNodalForce(i, s, fx[std::size_t(s)], fy[std::size_t(s)]);
        CNodalForceRecord record;
        record.position = {node.x(), node.y()};
        // A run starts at stage 0 and wherever a stage's force differs from
        // the stage before.
        record.fx.SetFromArray(fx);
        record.fy.SetFromArray(fy);
        forces_.push_back(std::move(record));
    }
}

void CMeshDataTransfer::CaptureSprings(const QXMesh& mesh) {
    for (int i = 0; i < mesh.GetSpringCount(); ++i) {
        CSpringRecord record;
        int node = -1;
        if (mesh.GetSpring(i, node, record.kx, record.ky, record.fx, record.fy) == 0) continue;
        if (node < 0 || !mesh.IsBoundaryNode(node) || !mesh.GetNodeXY(node, record.position.x, record.position.y)) {
            continue;
        }
        record.install_stage = mesh.GetSpringInstallStage(i);
        record.remove_stage = mesh.GetSpringRemoveStage(i);
        springs_.push_back(record);
    }
}

int CMeshDataTransfer::ApplyNodalForces(QXMesh& mesh, int stage_count, std::vector<DPoint>* lost) {
    if (!IsModelStageCount(stage_count)) return int(forces_.size());
    int not_placed = 0;
    SegmentNodeFinder finder(*this, mesh);
    for (const CNodalForceRecord& r : forces_) {
        const std::vector<int> targets = finder.TargetsAt(r.position);
        if (targets.empty()) {
            ++not_placed;
            if (lost) lost->push_back(r.position);
            continue;
        }
        // The model's last stage holds on to the end of the stage range.
        for (int s = 0; s < kStageCount; ++s) {
            const int from = s < stage_count ? s : stage_count - 1;
            const double fx = *r.fx.GetAt(from), fy = *r.fy.GetAt(from);
            for (const int t : targets) mesh.SetNodalForce(t, s, fx, fy);
        }
    }
    return not_placed;
}

int CMeshDataTransfer::ApplySprings(QXMesh& mesh, std::vector<DPoint>* lost) {
    int not_placed = 0;
    SegmentNodeFinder finder(*this, mesh);
    for (const CSpringRecord& r : springs_) {
        const std::vector<int> targets = finder.TargetsAt(r.position);
        bool placed = !targets.empty();
        for (const int t : targets) {
            placed = mesh.SetNodalSpring(t, r.kx, r.ky, r.fx, r.fy, r.install_stage, r.remove_stage, -1) && placed;
        }
        if (placed) continue;
        ++not_placed;
        if (lost) lost->push_back(r.position);
    }
    return not_placed;
}
