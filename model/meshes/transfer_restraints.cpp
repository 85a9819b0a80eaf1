/*
 * Saves the restraints found on the boundary nodes of a mesh and puts them back on a mesh of the
 * model. Capture reads node states into records; applying looks the nodes up by position, since
 * node numbers need not agree between meshes. Segment records go through MatchSegments, which
 * calls back into the match rules, and these write through ApplySegmentRestraint. Nodes with a
 * prescribed displacement are also kept one by one. Applied before the segments, those single
 * states would be replaced wherever a segment passes over the node.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/generator/mesh.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/objects/settings/model_kinds.h"

namespace {

// Goes to both end nodes of a segment as their side, while the nodes between them get a side
// computed for each.
constexpr int kComputedSide = 255;

// A missing node yields the default state, so a caller cannot tell it from a node that holds just
// that state.
CRestraintState RestraintStateOf(const QXMesh& mesh, int node) {
    CRestraintState state;
    const CMeshNode* n = mesh.GetNode(node);
    if (n == nullptr) return state;
    state.type = n->GetRestraintType();
    state.dx = n->dx;
    state.dy = n->dy;
    state.staging = n->GetStaging();
    return state;
}

// The path of mesh nodes along a boundary of the type, with the midside
// nodes of a quadratic mesh.
int RestraintPath(const QXMesh& mesh, int type, int first, int last, std::vector<int>& path) {
    // Exactly one of the three type flags is true: a type that is neither excavation nor external
    // sets just the third. Callers take a result under 2 as no path.
    return mesh.FindBoundaryNodePath(first, last, path, type == kTypeExcavation, type == kTypeExternal,
                                     type != kTypeExcavation && type != kTypeExternal, mesh.IsQuadratic(), false);
}

// What a two-node segment of the external boundary carries between its ends
// when they differ.
const CRestraintState& ExternalInterior(const QXMesh& mesh, int n1, int n2, const CRestraintState& a,
                                        const CRestraintState& b) {
    // Called for ends that differ. A free end yields to the other one, then kRestraintXY wins, and
    // the first end decides what the later tests leave open. The result refers to a or b, so it
    // lives no longer than they do.
    if (a.IsFree()) return b;
    if (b.IsFree()) return a;
    if (a.type == kRestraintXY) return a;
    if (b.type == kRestraintXY) return b;
    if (a.HasPrescribedDisplacement() || b.HasPrescribedDisplacement()) return a;
    const auto one_way = [](int type) { return type == kRestraintX || type == kRestraintY; };
    if (!one_way(a.type) || !one_way(b.type)) return a;
    const CMeshNode& p = *mesh.GetNode(n1);
    const CMeshNode& q = *mesh.GetNode(n2);
    // The tolerance scales with the largest coordinate: at 1000 it is 1e-6, so a side far from the
    // origin still counts as vertical despite rounding. With X at n1 and Y at n2, a vertical side
    // gives a and a horizontal one gives b.
    const double w = 1e-9 * std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(q.x()), std::fabs(q.y())});
    // A vertical side keeps the restraint across it (in x), a horizontal one
    // the restraint in y.
    if (std::fabs(p.x() - q.x()) <= w) return a.type == kRestraintX ? a : b;
    if (std::fabs(p.y() - q.y()) <= w) return a.type == kRestraintY ? a : b;
    return a;
}

// The staged setter for a staged prescribed displacement, else the plain one.
void SetRestraintState(QXMesh& mesh, int node, const CRestraintState& state, int side) {
    if (state.HasPrescribedDisplacement() && state.IsStaged()) {
        mesh.SetNodeRestraintStaged(node, state.type, state.dx, state.dy, state.staging);
    } else {
        mesh.SetNodeRestraint(node, state.type, state.dx, state.dy, side, true);
    }
}

// Holds references, not copies: the records and the mesh have to outlive it, and the records must
// keep their places while matching runs, because they are named by index.
class RestraintMatchRules final : public CSegmentMatchRules {
public:
    RestraintMatchRules(const std::vector<CSegmentRestraintRecord>& records, QXMesh& mesh)
        : records_(records), mesh_(mesh) {}

    bool ApplyExact(int record, const CBoundarySegment& s, bool opposite) override {
        return CMeshDataTransfer::ApplySegmentRestraint(records_[std::size_t(record)], s.start, s.end, opposite,
                                                        s.type, mesh_);
    }

    bool ApplyInside(int record, const CBoundarySegment& s, const CInsideMatch& m) override {
        const CSegmentRestraintRecord& r = records_[std::size_t(record)];
        // Works on a copy, so the kept record stays whole for any other piece of the same old
        // segment.
        CSegmentRestraintRecord piece = r;
        // A new end inside the kept segment takes what its interior had.
        CRestraintState& first = m.opposite ? piece.end_state : piece.start_state;
        // The references are crossed for an opposite run because ApplySegmentRestraint crosses the
        // states again: first is then end_state, which lands on the node at s.start.
        CRestraintState& second = m.opposite ? piece.start_state : piece.end_state;
        if (!m.first_at_end) first = r.interior;
        if (!m.second_at_end) second = r.interior;
        return CMeshDataTransfer::ApplySegmentRestraint(piece, s.start, s.end, m.opposite, s.type, mesh_);
    }

    bool ApplyCovering(const CBoundarySegment& s, const std::vector<CCoveredRecord>& covered) override {
        CSegmentRestraintRecord joined;
        joined.start = s.start;
        joined.end = s.end;
        bool start_found = false, end_found = false;
        double longest = 0.0;
        for (const CCoveredRecord& c : covered) {
            const CSegmentRestraintRecord& r = records_[std::size_t(c.record)];
            // An old record running the other way meets the new start with its own end, so its
            // end_state is taken. If two records touch the same end, the later one in the list
            // decides.
            if (c.start_at_new_start) joined.start_state = r.start_state;
            if (c.end_at_new_start) joined.start_state = r.end_state;
            if (c.start_at_new_end) joined.end_state = r.start_state;
            if (c.end_at_new_end) joined.end_state = r.end_state;
            start_found = start_found || c.start_at_new_start || c.end_at_new_start;
            end_found = end_found || c.start_at_new_end || c.end_at_new_end;
            const bool at_an_end = c.start_at_new_start || c.end_at_new_start || c.start_at_new_end || c.end_at_new_end;
            // A record strictly inside says what the interior is only when it
            // is the same throughout.
            const bool uniform = r.start_state.IsIdentical(r.interior) && r.interior.IsIdentical(r.end_state);
            // The longest qualifying record wins, the earlier one on a tie. With length2 of 1 at
            // an end, 4 uniform inside and 9 mixed inside, the interior comes from the 4.
            if (c.length2 > longest && (at_an_end || uniform)) {
                joined.interior = r.interior;
                longest = c.length2;
            }
        }
        // Both ends need a state of their own; otherwise nothing is written to the mesh.
        if (!start_found || !end_found) return false;
        return CMeshDataTransfer::ApplySegmentRestraint(joined, s.start, s.end, false, s.type, mesh_);
    }

private:
    const std::vector<CSegmentRestraintRecord>& records_;
    QXMesh& mesh_;
};

}  // namespace

// Fills in the states but not the positions of the record, and leaves it untouched when no path
// joins the nodes.
bool CMeshDataTransfer::CaptureSegmentRestraint(CSegmentRestraintRecord& record, const QXMesh& mesh, int type, int n1,
                                                int n2) {
    std::vector<int> path;
    if (RestraintPath(mesh, type, n1, n2, path) < 2) return false;
    const CRestraintState a = RestraintStateOf(mesh, n1);
    const CRestraintState b = RestraintStateOf(mesh, n2);
    // The first node after n1 stands for the whole interior, so a change further along the path is
    // not kept.
    if (path.size() >= 3) {
        record.interior = RestraintStateOf(mesh, path[1]);
    } else if (a.IsIdentical(b)) {
        record.interior = a;
    } else if (type != kTypeExternal) {
        // Away from the external boundary, neither of two differing ends is taken to speak for the
        // stretch between them.
        record.interior = CRestraintState{};
    } else {
        record.interior = ExternalInterior(mesh, n1, n2, a, b);
    }
    record.start_state = a;
    record.end_state = b;
    return true;
}

// Appends to the list without clearing it, so a second call on the same mesh adds its nodes again.
void CMeshDataTransfer::CaptureNodeRestraints(const QXMesh& mesh) {
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode& node = *mesh.GetNode(i);
        if (!node.boundary || !node.HasPrescribedDisplacement()) continue;
        node_restraints_.push_back({{node.x(), node.y()}, RestraintStateOf(mesh, i)});
    }
}

bool CMeshDataTransfer::ApplySegmentRestraint(const CSegmentRestraintRecord& record, const DPoint& p1,
                                              const DPoint& p2, bool opposite, int type, QXMesh& mesh) {
    const int m1 = NodeAt(mesh, p1);
    const int m2 = m1 < 0 ? -1 : NodeAt(mesh, p2);
    std::vector<int> path;
    // Both nodes and the path are found before the first write, so a false result leaves the
    // restraints unchanged.
    if (m2 < 0 || RestraintPath(mesh, type, m1, m2, path) < 2) return false;
    const CRestraintState& first = opposite ? record.end_state : record.start_state;
    const CRestraintState& last = opposite ? record.start_state : record.end_state;
    SetRestraintState(mesh, m1, first, kComputedSide);
    SetRestraintState(mesh, m2, last, kComputedSide);
    // Skips both ends: a path of 5 nodes writes entries 1, 2 and 3, while a path of 2 writes none
    // and the interior state goes unused.
    for (std::size_t k = 1; k + 1 < path.size(); ++k) {
        SetRestraintState(mesh, path[k], record.interior, mesh.ComputeRestraintSide(path[k], record.interior.type));
    }
    return true;
}

int CMeshDataTransfer::ApplySegmentRestraints(QXMesh& mesh) {
    std::vector<CBoundarySegment> segments;
    WalkModelSegments(segments);
    RestraintMatchRules rules(segment_restraints_, mesh);
    const CMatchResult result = MatchSegments(SegmentEndsOf(segment_restraints_), segments, rules, search_);
    // Has to follow the matching, which refers to records by their index in this list.
    KeepRecords(segment_restraints_, result.keep);
    return result.not_placed;
}

int CMeshDataTransfer::ApplyNodeRestraints(QXMesh& mesh) {
    int not_placed = 0;
    for (const CNodeRestraintRecord& r : node_restraints_) {
        const int node = NodeAt(mesh, r.position);
        const CMeshNode* n = mesh.GetNode(node);
        // The setter comes last in the chain, so a node that is missing, off the boundary or a
        // duplicate is counted without being changed. A refusal by the setter counts too.
        const bool placed = n != nullptr && n->boundary && !n->duplicate &&
                            mesh.SetNodeRestraintStaged(node, r.state.type, r.state.dx, r.state.dy, r.state.staging);
        if (!placed) ++not_placed;
    }
    return not_placed;
}
