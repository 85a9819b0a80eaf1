/*
 * Turns point lists or existing node numbers into the mesh's external, excavation and internal
 * boundaries, and builds the elements between them. A boundary setter reduces its input to
 * distinct nodes and stores them with their coordinates, and GenerateMesh later works from these
 * stored boundaries, so they have to be set first. Generation checks the input, clears what hung
 * on the previous mesh, then inserts nodes, triangulates, recovers boundary segments, marks,
 * smooths, optionally pairs triangles, and adds joints and midside nodes. The result is checked
 * before it is accepted. A run that fails puts the boundaries and the node count back as they
 * were.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/parallel_steps.h"
#include "mesh/generator/polygon_index.h"
#include "mesh/generator/robust_predicates.h"

namespace {

// Weights of the generation's progress steps.
constexpr double kWeightNodeInsertion = 32.0;
constexpr double kWeightTriangulation = 50.0;
constexpr double kWeightQuadrilaterals = 30.0;
constexpr double kWeightMidsides = 30.0;

// The relative tolerance of the box of the points.
double BoxTolerance(const std::vector<DPoint>& points) {
    // An empty list has no first point to start the box from, so it gets the tolerance of a box of
    // no size at the origin.
    if (points.empty()) return RelativeTolerance4(0.0, 0.0, 0.0, 0.0);
    double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
    for (const DPoint& p : points) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    return RelativeTolerance4(min_x, min_y, max_x, max_y);
}

// True for an empty list, so callers test the number of points separately. The check has to come
// before the geometry: the comparisons in BoxTolerance would pass over a NaN after the first point
// without a trace.
bool AllFinite(const std::vector<DPoint>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const DPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// The indices of the points that a polygon keeps: each point that does not
// coincide with the one kept before it and, for a closed polygon, not a last
// point on the first.
std::vector<std::size_t> KeptPoints(const std::vector<DPoint>& points, bool closed, double tol) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Measured from the last kept point, not from the last one seen, so a chain of close
        // points cannot vanish as a whole. If points less than 1 apart coincide, x = 0, 0.6, 1.2
        // keeps 0 and 1.2.
        if (!kept.empty() && PointsCoincide(points[kept.back()], points[i], tol)) continue;
        kept.push_back(i);
    }
    // A loop, because the point before a dropped last one may lie on the first point too. It stops
    // at one point, so a closed polygon with all its points in one place keeps a single index.
    while (closed && kept.size() > 1 && PointsCoincide(points[kept.back()], points[kept.front()], tol)) {
        kept.pop_back();
    }
    return kept;
}

// Node lists the same way: no node twice in a row, a closed list not ending
// on its first.
std::vector<int> KeptNodes(const int* nodes, int count, bool closed) {
    std::vector<int> kept;
    for (int i = 0; i < count; ++i) {
        // Compared by number, not by position. A closed list 5, 5, 7, 9, 5 becomes 5, 7, 9: the
        // second 5 goes here and the last one in the loop below.
        if (!kept.empty() && kept.back() == nodes[i]) continue;
        kept.push_back(nodes[i]);
    }
    while (closed && kept.size() > 1 && kept.back() == kept.front()) kept.pop_back();
    return kept;
}

}  // namespace

// Reuses a node already within the tolerance, which is how boundaries that touch come to share
// nodes. The value is written to a new node only; a reused node keeps the value it has.
int QXMesh::AddBoundaryPointNode(const DPoint& point, double tol, const double* value) {
    int node = FindNodeAt(point.x, point.y, kFirstMeshNode, tol);
    if (node < 0) {
        node = AddNode(point.x, point.y, true, false);
        if (value != nullptr && node >= 0) nodes_[std::size_t(node)].value = *value;
    }
    SetBoundaryFlag(node);
    return node;
}

// Maps a polygon to node numbers in its own order, making nodes where none exist. Repeats are
// dropped twice: first by position among the points, then by number among the nodes found, since
// distinct points can lead to the same node.
std::vector<int> QXMesh::NodesOfPoints(const std::vector<DPoint>& points, bool closed, const double* values) {
    const double tol = BoxTolerance(points);
    const std::vector<std::size_t> kept = KeptPoints(points, closed, tol);
    std::vector<int> nodes;
    nodes.reserve(kept.size());
    for (std::size_t i : kept) {
        // The index i counts in the list as given, so a value stays with its point after others
        // are dropped. With points A, B, B, C the kept indices are 0, 1, 3, and C reads values[3].
        const int node = AddBoundaryPointNode(points[i], tol, values ? &values[i] : nullptr);
        // Two points of one polygon can meet in a node of another boundary.
        if (nodes.empty() || nodes.back() != node) nodes.push_back(node);
    }
    while (closed && nodes.size() > 1 && nodes.back() == nodes.front()) nodes.pop_back();
    return nodes;
}

// Takes the coordinates from the nodes, not from the caller's points, so that points[i] is exactly
// where nodes[i] lies even if a point was matched to a node slightly beside it. Open internal
// boundaries are stored here too; nothing is added to close them.
void QXMesh::StoreClosedBoundary(CMeshBoundary& boundary, std::vector<int> nodes) {
    boundary.points.clear();
    for (int n : nodes) boundary.points.push_back(xy_[std::size_t(n)]);
    boundary.nodes = std::move(nodes);
    ForgetExternalPlaces();
}

// A null pointer or a count of zero or less leaves the present external boundary in place.
void QXMesh::SetExternalBoundaryFromXY(const DPoint* points, int count, bool restrain) {
    if (points == nullptr || count <= 0) return;
    SetExternalBoundaryPoints(std::vector<DPoint>(points, points + count), restrain);
}

void QXMesh::SetExternalBoundaryPoints(const std::vector<DPoint>& points, bool restrain) {
    // Tested before any node is made, so a refused list adds no nodes and keeps the old boundary.
    // Points can still merge into existing nodes afterwards, which is why
    // CheckBoundariesForGeneration counts again.
    if (!AllFinite(points) || KeptPoints(points, true, BoxTolerance(points)).size() < 3) return;
    MeshGuardAllocation([&] {
        StoreClosedBoundary(external_, NodesOfPoints(points, true, nullptr));
        return 0;
    });
    external_restrained_ = restrain;
    // Has to follow the storing above, because it reads the points and nodes of external_.
    if (restrain) RestrainExternalBoundary();
}

void QXMesh::SetExternalBoundaryWithValues(const std::vector<DPoint>& points, const std::vector<double>& values) {
    // One value per point is required, counted before coincident points are dropped; surplus
    // values are not read.
    if (values.size() < points.size()) return;
    if (!AllFinite(points) || KeptPoints(points, true, BoxTolerance(points)).size() < 3) return;
    MeshGuardAllocation([&] {
        StoreClosedBoundary(external_, NodesOfPoints(points, true, values.data()));
        return 0;
    });
    external_restrained_ = false;
}

// An empty result means the list was refused. Every number is checked before the first node is
// flagged, so a list with one bad number leaves no flags behind.
std::vector<int> QXMesh::BoundaryNodeList(const int* nodes, int count, bool closed) {
    const std::size_t least = closed ? 3 : 2;
    if (nodes == nullptr || count < int(least)) return {};
    for (int i = 0; i < count; ++i) {
        if (nodes[i] < kFirstMeshNode || GetNode(nodes[i]) == nullptr) return {};
    }
    std::vector<int> kept = MeshGuardAllocation([&] { return KeptNodes(nodes, count, closed); });
    // Counted again now that repeats are gone: the closed list 4, 4, 5 passes the first test with
    // three entries but leaves only 4 and 5.
    if (kept.size() < least) return {};
    for (int n : kept) SetBoundaryFlag(n);
    return kept;
}

void QXMesh::SetExternalBoundary(const int* nodes, int count, bool restrain) {
    std::vector<int> kept = BoundaryNodeList(nodes, count, true);
    if (kept.empty()) return;
    MeshGuardAllocation([&] {
        StoreClosedBoundary(external_, std::move(kept));
        return 0;
    });
    external_restrained_ = restrain;
    if (restrain) RestrainExternalBoundary();
}

// Stores the boundary even when fewer than three distinct nodes remain;
// CheckBoundariesForGeneration then refuses to generate and names the excavation by its number.
void QXMesh::AddExcavationBoundaryPoints(const std::vector<DPoint>& points) {
    if (points.empty() || !AllFinite(points)) return;
    MeshGuardAllocation([&] {
        CMeshBoundary boundary;
        StoreClosedBoundary(boundary, NodesOfPoints(points, true, nullptr));
        excavations_.push_back(std::move(boundary));
        return 0;
    });
}

void QXMesh::AddExcavationBoundary(const int* nodes, int count) {
    std::vector<int> kept = BoundaryNodeList(nodes, count, true);
    if (kept.empty()) return;
    MeshGuardAllocation([&] {
        CMeshBoundary boundary;
        StoreClosedBoundary(boundary, std::move(kept));
        excavations_.push_back(std::move(boundary));
        return 0;
    });
}

// Returns the index of the new boundary, or -1 when it is refused. The list is open, so two
// distinct points are enough and the last may lie on the first.
int QXMesh::AddInternalBoundaryPoints(const std::vector<DPoint>& points, int kind) {
    if (!AllFinite(points) || KeptPoints(points, false, BoxTolerance(points)).size() < 2) return -1;
    return MeshGuardAllocation([&] {
        CMeshBoundary boundary;
        StoreClosedBoundary(boundary, NodesOfPoints(points, false, nullptr));
        // Two points that are distinct from each other can both lie within the tolerance of one
        // existing node, which leaves a single node and no segment.
        if (boundary.count() < 2) return -1;
        boundary.kind = kind;
        internals_.push_back(std::move(boundary));
        return int(internals_.size()) - 1;
    });
}

int QXMesh::AddInternalBoundary(const int* nodes, int count, int kind) {
    std::vector<int> kept = BoundaryNodeList(nodes, count, false);
    if (kept.empty()) return -1;
    return MeshGuardAllocation([&] {
        CMeshBoundary boundary;
        StoreClosedBoundary(boundary, std::move(kept));
        boundary.kind = kind;
        internals_.push_back(std::move(boundary));
        return int(internals_.size()) - 1;
    });
}

void QXMesh::RestrainExternalBoundary() {
    // Fixed in x and y; the symbol goes on the side that the segments
    // arriving at and leaving the node give.
    const int n = external_.count();
    for (int i = 0; i < n; ++i) {
        // Adding n before the remainder keeps the index from going negative: with four points, the
        // one before point 0 is (0 + 4 - 1) % 4 = 3.
        const DPoint& prev = external_.points[std::size_t((i + n - 1) % n)];
        const DPoint& at = external_.points[std::size_t(i)];
        const DPoint& next = external_.points[std::size_t((i + 1) % n)];
        const int a = SegmentDirection(prev.x, prev.y, at.x, at.y);
        const int b = SegmentDirection(at.x, at.y, next.x, next.y);
        // Equal directions give their own side. Otherwise 0 wins over the rest and 2 wins over
        // what remains; failing both, the leaving segment decides. So arriving 0 and leaving 2
        // gives 0, arriving 2 and leaving 3 gives 2, and arriving 1 and leaving 3 gives 3.
        int side = b;
        if (a != b) {
            if (a == 0 || b == 0) {
                side = 0;
            } else if (a == 2 || b == 2) {
                side = 2;
            }
        }
        SetNodeFixed(external_.nodes[std::size_t(i)], 0.0, 0.0, side);
    }
}

// Null for an index out of range. The pointer leads into the vector itself, so it must not be kept
// across a call that adds excavations or generates the mesh.
const CMeshBoundary* QXMesh::GetExcavation(int index) const {
    return index >= 0 && index < int(excavations_.size()) ? &excavations_[std::size_t(index)] : nullptr;
}

const CMeshBoundary* QXMesh::GetInternalBoundary(int index) const {
    return index >= 0 && index < int(internals_.size()) ? &internals_[std::size_t(index)] : nullptr;
}

int QXMesh::CopyExternalBoundaryPoints(std::vector<DPoint>& points) const {
    points = external_.points;
    return int(points.size());
}

int QXMesh::GetExternalBoundaryNodes(std::vector<int>& nodes) const {
    nodes = external_.nodes;
    return int(nodes.size());
}

// Lists the nodes in boundary order, each corner followed by the midside node of the segment that
// leaves it, the closing segment included. The midside node is found by position, at the middle of
// the two corners.
int QXMesh::GetExternalBoundaryNodesWithMidsides(std::vector<int>& nodes) {
    nodes.clear();
    const int n = external_.count();
    for (int i = 0; i < n; ++i) {
        const int a = external_.nodes[std::size_t(i)];
        nodes.push_back(a);
        if (!IsQuadratic()) continue;
        const int b = external_.nodes[std::size_t((i + 1) % n)];
        const DPoint& pa = xy_[std::size_t(a)];
        const DPoint& pb = xy_[std::size_t(b)];
        const int m = FindNodeAt(0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y), std::max(a, b),
                                 RelativeTolerance4(pa.x, pa.y, pb.x, pb.y));
        // Also turns away the negative answer of a search that found nothing; that segment then
        // contributes its corner only.
        if (m > 3) nodes.push_back(m);
    }
    return int(nodes.size());
}

// For an index out of range it answers 0 and leaves the caller's vector untouched, so the return
// value has to be looked at before the vector.
int QXMesh::GetExcavationBoundaryNodes(int index, std::vector<int>& nodes) const {
    const CMeshBoundary* b = GetExcavation(index);
    if (b == nullptr) return 0;
    nodes = b->nodes;
    return b->count();
}

int QXMesh::GetInternalBoundaryNodes(int index, std::vector<int>& nodes) const {
    const CMeshBoundary* b = GetInternalBoundary(index);
    if (b == nullptr) return 0;
    nodes = b->nodes;
    return b->count();
}

int QXMesh::GetInternalBoundaryKind(int index) const {
    const CMeshBoundary* b = GetInternalBoundary(index);
    return b ? b->kind : 0;
}

bool QXMesh::IsJointKind(int kind) {
    return kind == kLineKindJointOpen || kind == kLineKindJointClosed || kind == kLineKindJointFirstClosed ||
           kind == kLineKindJointLastClosed;
}

bool QXMesh::SetJointBoundaryFlag(int index, int flag) {
    if (index < 0 || index >= int(internals_.size())) return false;
    CMeshBoundary& b = internals_[std::size_t(index)];
    if (!IsJointKind(b.kind)) return false;
    // Only the low 8 bits are kept: 256 would be stored as 0.
    b.flag = std::uint8_t(flag);
    return true;
}

// Relies on generation appending its nodes after the boundary's, so that cutting the tail restores
// the earlier set. It is noexcept because ~Session calls it, possibly while an exception is on its
// way out.
void QXMesh::DiscardGeneration(int node_count) noexcept {
    ClearElements();
    ClearJointState();
    if (node_count < int(nodes_.size())) {
        // These three arrays are indexed by node number and must keep the same length; the
        // position index is invalidated with them, since it may still name nodes that were cut.
        nodes_.erase(nodes_.begin() + node_count, nodes_.end());
        xy_.resize(std::size_t(node_count));
        ring_entries_.resize(std::size_t(node_count));
        node_index_.Invalidate();
    }
    unconnected_nodes_.clear();
}

// Looks at the input only and changes nothing but error_text_. The counts are tested before the
// shapes because the flatness test reads the first point of each polygon it is given.
bool QXMesh::CheckBoundariesForGeneration(int mesh_type) {
    if (nodes_.size() <= std::size_t(kFirstMeshNode)) {
        error_text_ = "The mesh has no boundary nodes.";
        return false;
    }
    if (mesh_type != kMeshTypeRadial && external_.count() < 3) {
        error_text_ = "The mesh has no external boundary with at least 3 distinct points.";
        return false;
    }
    for (std::size_t i = 0; i < excavations_.size(); ++i) {
        if (excavations_[i].count() < 3) {
            error_text_ = FormatString("Excavation boundary %d has fewer than 3 distinct points.", int(i) + 1);
            return false;
        }
    }
    // A polygon whose points lie on one line encloses nothing to mesh or to
    // excavate; measured from its first point, so that the test holds far
    // from the origin.
    auto flat = [](const CMeshBoundary& b) {
        const DPoint& o = b.points[0];
        DPoint far = o;
        double far2 = 0.0;
        for (const DPoint& p : b.points) {
            const double d2 = (p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y);
            if (d2 > far2) {
                far2 = d2;
                far = p;
            }
        }
        // No point differs from the first, so there is no direction to measure against.
        if (!(far2 > 0.0)) return true;
        const double dx = far.x - o.x, dy = far.y - o.y;
        for (const DPoint& p : b.points) {
            const double cross = dx * (p.y - o.y) - dy * (p.x - o.x);
            // The cross product divided by far2 is a point's distance from the line as a share of
            // the polygon's length. With the farthest point at (10, 0), far2 is 100 and the limit
            // 1e-7; a point at (5, 1e-7) gives 1e-6, so the polygon is not flat.
            if (std::fabs(cross) > 1e-9 * far2) return false;
        }
        return true;
    };
    if (external_.count() >= 3 && flat(external_)) {
        error_text_ = "The external boundary has all its points on one line.";
        return false;
    }
    for (std::size_t i = 0; i < excavations_.size(); ++i) {
        if (flat(excavations_[i])) {
            error_text_ = FormatString("Excavation boundary %d has all its points on one line.", int(i) + 1);
            return false;
        }
    }
    return true;
}

// Answers false with the reason in error_text_, while a cancel or a failed allocation leaves as an
// exception. Up to the boundary check a failure touches nothing; from the creation of the session
// on, ~Session undoes what was built.
bool QXMesh::GenerateMesh(int mesh_type, int quadrilateral, double expansion_factor, bool midside) {
    error_text_.clear();
    // A refused call changes nothing: the mesh there is, its joints and
    // liners, and the element and mesh types that describe them all stay.
    if (mesh_type != kMeshTypeNone && mesh_type != kMeshTypeUniform && mesh_type != kMeshTypeGraded &&
        mesh_type != kMeshTypeRadial) {
        error_text_ = FormatString("Unknown mesh type %d.", mesh_type);
        return false;
    }
    if (quadrilateral != 0 && quadrilateral != 1) {
        error_text_ = FormatString("The quadrilateral flag must be 0 or 1, not %d.", quadrilateral);
        return false;
    }
    // An empty text means the input is accepted; the expansion factor is checked for radial meshes
    // only, the one type that uses it.
    if (mesh_type == kMeshTypeRadial) error_text_ = RadialInputError(expansion_factor);
    if (!error_text_.empty() || !CheckBoundariesForGeneration(mesh_type)) return false;

    // Liners name nodes and edges of the elements about to go; the document
    // carries them over to the new elements by their coordinates.
    ClearLinerData();
    // The copies a previous pass made at joint vertices go first, so that
    // the node count does not grow from one generation to the next.
    RemoveDuplicateJointNodes();
    // Counted after the joint copies are gone and before anything is inserted: this is the length
    // DiscardGeneration cuts back to.
    const int nodes_before = int(nodes_.size());
    // Released on every way out, a cancel's exception included, before the
    // caller sees the result: the steps, the pointer to them and the busy
    // indicator; a generation that did not finish leaves the mesh as its
    // boundary input left it.
    struct Session {
        QXMesh& mesh;
        int nodes_before;
        CMeshBoundary external;
        std::vector<CMeshBoundary> excavations;
        std::vector<CMeshBoundary> internals;
        bool restrained;
        // Set only once begin_busy has returned, so that the destructor never ends a busy state
        // that was not begun.
        bool busy = false;
        bool done = false;
        // Rolls back unless done is set. The lambda below returns the session straight into its
        // variable, without a temporary, which matters: destroying a temporary copy would run this
        // rollback at once.
        ~Session() {
            // The step pointed to is declared after the session and so is already destroyed here;
            // the pointer is cleared without being followed, before the rollback runs.
            mesh.progress_step_ = nullptr;
            if (!done) {
                mesh.DiscardGeneration(nodes_before);
                mesh.external_ = std::move(external);
                mesh.ForgetExternalPlaces();
                mesh.excavations_ = std::move(excavations);
                mesh.internals_ = std::move(internals);
                mesh.external_restrained_ = restrained;
            }
            if (busy && mesh.status_ != nullptr) mesh.status_->end_busy();
        }
    };
    // The boundaries as given: recovery adds the nodes it finds on them, and
    // the radial mesh makes its own external boundary.
    Session session = MeshGuardAllocation(
        [&] { return Session{*this, nodes_before, external_, excavations_, internals_, external_restrained_}; });
    if (status_ != nullptr) {
        status_->begin_busy();
        session.busy = true;
    }
    // Remembered before the old mesh is replaced: a mesh that had midside nodes gets them again
    // even when the caller does not ask for them.
    const bool was_quadratic = IsQuadratic();
    GKT_ProgressStep root = GKT_ProgressStep::construct_detached();
    GKT_ProgressStep insertion(&root, kWeightNodeInsertion);
    GKT_ProgressStep triangulation(&root, kWeightTriangulation);
    // A step that will not run gets no weight, so it claims no share of the progress.
    GKT_ProgressStep quadrilaterals(&root, quadrilateral == 1 ? kWeightQuadrilaterals : 0.0);
    GKT_ProgressStep midsides(&root, midside ? kWeightMidsides : 0.0);
    progress_step_ = &root;
    element_type_ = quadrilateral;
    mesh_type_ = mesh_type;

    // An empty text keeps the message that the failing step has already put in error_text_.
    // Returning its result ends GenerateMesh with done still false, which is what triggers the
    // rollback.
    auto fail = [&](std::string text) {
        if (!text.empty()) error_text_ = std::move(text);
        ProgressEnd();
        return false;
    };

    if (mesh_type == kMeshTypeRadial) {
        ProgressText("Creating Radial Mesh");
        std::string error;
        if (!GenerateRadialMesh(expansion_factor, quadrilateral, error)) return fail(std::move(error));
        PlaceBoundingNodes();
    } else {
        if (!BuildTriangles(mesh_type, quadrilateral, insertion, triangulation, quadrilaterals)) return fail("");
    }

    ProgressText("Creating Joint Elements");
    // Zero joints alone is no failure, since a model may have none. error_text_ was emptied at the
    // start, so text in it here comes from this step.
    if (CreateJointElements() == 0 && !error_text_.empty()) return fail("");
    // Every walk of the new mesh from here on, here and in its users, goes
    // through memory in turn.
    LayOutRecordsAndQueueAllEdges();

    if (was_quadratic || midside) {
        if (!GenerateMidsideNodes(&midsides)) return fail("The midside nodes could not be made.");
        midsides.set_fraction(1.0);
    }

    ProgressText("Setting Boundary Conditions");
    AdvanceProgress();
    // Whatever the steps did, no mesh with a turned element or a lost
    // boundary is answered as made.
    if (std::string error = GeneratedMeshError(); !error.empty()) return fail(std::move(error));
    SetChanged(1);
    MarkMaterialTableStale();
    ProgressEnd();
    // Set last, so that an exception from any call above still rolls everything back.
    session.done = true;
    return true;
}

// Returns the first problem found, or an empty string for a mesh that passes. The checks run from
// single elements to quadrilaterals, then boundary segments, then the marks across edges.
std::string QXMesh::GeneratedMeshError() {
    auto turned = [this](const CMeshElement* t) {
        // Written as a negated comparison so that zero, a flat element, counts as turned. Corners
        // (0, 0), (1, 0), (0, 1) run counter-clockwise and pass; with the last two exchanged they
        // fail.
        return !(robust_predicates::Orient2d(xy_[std::size_t(t->corners[0])], xy_[std::size_t(t->corners[1])],
                                              xy_[std::size_t(t->corners[2])]) > 0.0);
    };
    // Looked for in the order of memory, far quicker than the ring's; the
    // element named is the ring's first, wherever the records lie. The same
    // pass notes the kinds of marks at each node and the quadrilaterals.
    // Parts side by side, each with its quadrilaterals, in the order of the parts.
    std::atomic<bool> any_turned{false};
    std::vector<std::uint8_t> kinds = MeshGuardAllocation([&] { return std::vector<std::uint8_t>(nodes_.size(), 0); });
    // One list per part, so that parts running at the same time never append to the same vector.
    std::vector<std::vector<const CMeshElement*>> quadrilaterals_of(ProcessorParts());
    elements_.SortFreed();
    MeshGuardAllocation([&] {
        RunOverParts(elements_.LiveCount(), [&](std::size_t part, std::size_t parts) {
            bool turned_here = false;
            std::vector<const CMeshElement*>& quadrilaterals = quadrilaterals_of[part];
            elements_.ForEachLiveOfPart(part, parts, [&](const CMeshElement* t) {
                // Once a part has found a turned element it skips the exact test for the rest; the
                // shared flag is written at most once per part, after its walk.
                turned_here = turned_here || turned(t);
                AddMarkKindAtCorners(t, kinds);
                // Only the second half of a pair has -1, so each quadrilateral is listed once.
                if (t->pairing == -1) quadrilaterals.push_back(t);
            });
            if (turned_here) any_turned = true;
        });
    });
    std::vector<const CMeshElement*> quadrilaterals;
    if (quadrilaterals_of.size() == 1) {
        quadrilaterals = std::move(quadrilaterals_of[0]);
    } else {
        MeshGuardAllocation([&] {
            std::size_t count = 0;
            for (const auto& part : quadrilaterals_of) count += part.size();
            quadrilaterals.reserve(count);
            for (auto& part : quadrilaterals_of) {
                quadrilaterals.insert(quadrilaterals.end(), part.begin(), part.end());
                // Exchanging with an empty vector gives the memory back at once, where clear()
                // would keep the capacity until the end of the function.
                std::vector<const CMeshElement*>().swap(part);
            }
        });
    }
    if (any_turned) {
        const CMeshElement* t = element_head_;
        // The ring has a head here, since a turned element was just found among the live ones.
        do {
            const DPoint& a = xy_[std::size_t(t->corners[0])];
            const DPoint& b = xy_[std::size_t(t->corners[1])];
            const DPoint& c = xy_[std::size_t(t->corners[2])];
            if (turned(t)) {
                return FormatString(
                    "The generated mesh has a clockwise or flat element with corners at (%.10g, %.10g), "
                    "(%.10g, %.10g) and (%.10g, %.10g).",
                    a.x, a.y, b.x, b.y, c.x, c.y);
            }
            t = t->next;
        } while (t != element_head_);
    }
    std::string error = QuadrilateralError(quadrilaterals);
    if (!error.empty()) return error;
    auto chain = [&](const CMeshBoundary& boundary, bool closed) {
        const int n = boundary.count();
        // A closed boundary of 4 nodes has 4 segments, the last from node 3 back to node 0; an
        // open one has 3. With no nodes the number is -1 and the loop, with its division by n, is
        // not entered.
        const int pairs = closed && n > 2 ? n : n - 1;
        for (int i = 0; i < pairs && error.empty(); ++i) {
            int p = boundary.nodes[std::size_t(i)];
            int q = boundary.nodes[std::size_t((i + 1) % n)];
            if (p == q || GetNode(p) == nullptr || GetNode(q) == nullptr) continue;
            // Read before the search, which takes p and q by reference and may replace them with
            // the numbers of node copies.
            const DPoint a = xy_[std::size_t(p)], b = xy_[std::size_t(q)];
            if (!FindEdgeBetweenNodes(p, q)) {
                error = FormatString(
                    "The boundary segment from (%.10g, %.10g) to (%.10g, %.10g) is not an edge of the generated mesh.",
                    a.x, a.y, b.x, b.y);
            }
        }
    };
    chain(external_, true);
    for (const CMeshBoundary& boundary : excavations_) chain(boundary, true);
    for (const CMeshBoundary& boundary : internals_) chain(boundary, false);
    if (!error.empty()) return error;
    // Uses the kinds gathered in the parallel pass, so the elements need not be walked again for
    // them.
    if (const CMeshEdge* e = EdgeMarkedAcross(&kinds)) {
        const DPoint a = xy_[std::size_t(e->tail)], b = xy_[std::size_t(e->head)];
        return FormatString(
            "The elements on the two sides of the edge from (%.10g, %.10g) to (%.10g, %.10g) are marked "
            "differently inside or outside the model, though the edge is no boundary segment.",
            a.x, a.y, b.x, b.y);
    }
    return {};
}

// Expects the second halves only and reaches each first half through the ring. Each quadrilateral
// is tested for a matching partner, then for convex corners, then for marks that agree with its
// position.
std::string QXMesh::QuadrilateralError(const std::vector<const CMeshElement*>& halves) {
    std::unique_ptr<CPolygonCrossingIndex> outer;
    std::vector<CPolygonCrossingIndex> openings;
    std::string error;
    for (const CMeshElement* second : halves) {
        if (!error.empty()) break;
        // The +1 half comes right before its -1 half in the ring.
        const CMeshElement* first = second->prev;
        // The halves share the diagonal between q[0] and q[2]. With a second half 10, 11, 12 and a
        // first half 12, 13, 10 the corners in turn are 10, 11, 12, 13.
        const int q[4] = {second->corners[0], second->corners[1], second->corners[2], first->corners[1]};
        const DPoint* at[4];
        for (int k = 0; k < 4; ++k) at[k] = &xy_[std::size_t(q[k])];
        if (first->pairing != 1 || first->corners[0] != q[2] || first->corners[2] != q[0]) {
            error = FormatString(
                "The generated mesh has half a quadrilateral at (%.10g, %.10g), (%.10g, %.10g) and (%.10g, %.10g) "
                "without its other half.",
                at[0]->x, at[0]->y, at[1]->x, at[1]->y, at[2]->x, at[2]->y);
            break;
        }
        for (int k = 0; k < 4; ++k) {
            // Tests the turn at corner k from the one before to the one after; for k = 0 these are
            // corners 3, 0 and 1. Two sound triangles do not ensure this, as the angles at the
            // ends of the diagonal add up.
            if (!(robust_predicates::Orient2d(*at[(k + 3) % 4], *at[k], *at[(k + 1) % 4]) > 0.0)) {
                error = FormatString(
                    "The generated mesh has a quadrilateral with a reflex or flat corner at (%.10g, %.10g).", at[k]->x,
                    at[k]->y);
                break;
            }
        }
        if (!error.empty()) break;
        // Its centroid, summed from its first corner so that far from the
        // origin the digits stay, must lie where its marks say; a radial
        // mesh is not marked.
        if (mesh_type_ == kMeshTypeRadial) continue;
        double dx = 0.0, dy = 0.0;
        for (int k = 1; k < 4; ++k) dx += at[k]->x - at[0]->x, dy += at[k]->y - at[0]->y;
        const double cx = at[0]->x + dx / 4.0, cy = at[0]->y + dy / 4.0;
        MeshGuardAllocation([&] {
            // The polygon indexes are built at the first quadrilateral that needs them and serve
            // all later ones, so a mesh of triangles pays nothing for them.
            if (!outer && external_.count() >= 3) outer = std::make_unique<CPolygonCrossingIndex>(external_.points);
            if (openings.empty() && !excavations_.empty()) {
                for (const CMeshBoundary& b : excavations_) openings.emplace_back(b.points);
            }
        });
        const bool outside = outer && !outer->Contains(cx, cy);
        bool excavated = false;
        for (const CPolygonCrossingIndex& opening : openings) excavated = excavated || opening.Contains(cx, cy);
        // The excavation mark is compared only where the centroid lies within the external
        // boundary. A centroid in an opening whose element lacks the mark is reported as marked
        // part of the model.
        if (outside != bool(second->outside) || (!outside && excavated != bool(second->inside_excavation))) {
            error = FormatString(
                "The generated mesh has a quadrilateral with its centroid at (%.10g, %.10g) marked %s.", cx, cy,
                outside || excavated ? "as part of the model" : "as outside the model");
        }
    }
    return error;
}

// Each stage works on what the one before left: segments are recovered in the triangulation, marks
// are set on the recovered mesh, and the excavation test reads these marks. False leads
// GenerateMesh to discard the result.
bool QXMesh::BuildTriangles(int mesh_type, int quadrilateral, GKT_ProgressStep& insertion,
                            GKT_ProgressStep& triangulation, GKT_ProgressStep& quadrilaterals) {
    // Without a node pattern the triangulation uses the nodes that are already there.
    if (mesh_type != kMeshTypeNone) {
        ProgressText("Inserting Nodes");
        const bool placed = mesh_type == kMeshTypeUniform ? InsertUniformNodes() : InsertGradedNodes(&insertion);
        if (!placed) return false;
        insertion.set_fraction(1.0);
        AdvanceProgress();
    }

    PlaceBoundingNodes();
    ProgressText("Generating Mesh");
    Triangulate(&triangulation);
    triangulation.set_fraction(0.85);
    AdvanceProgress();
    if (!RecoverBoundarySegments()) return false;
    MarkElements(true, true);
    triangulation.set_fraction(0.9);
    AdvanceProgress();
    ReconcileMarks();
    if (external_.count() >= 3) {
        bool crossing = false;
        // An element can be outside the model and inside an excavation only where the excavation
        // reaches over the external boundary.
        elements_.ForEachLive([&](const CMeshElement* e) { crossing = crossing || (e->outside && e->inside_excavation); });
        if (crossing) {
            error_text_ = "An excavation boundary lies partly outside the external boundary.";
            return false;
        }
    }
    ProgressText("Smoothing Mesh");
    SmoothMesh();
    triangulation.set_fraction(0.95);
    AdvanceProgress();

    if (quadrilateral == 1) {
        ProgressText("Creating Quadrilaterals");
        // The queue serves the pairing and is emptied after it; GenerateMesh queues the edges anew
        // once the joints exist.
        QueueAllEdges();
        CreateQuadrilaterals(&quadrilaterals);
        // Marked a second time because pairing has changed the elements that the first marks were
        // set on.
        MarkElements(true, true);
        quadrilaterals.set_fraction(1.0);
        AdvanceProgress();
        ReconcileMarks();
        ClearEdgeQueue();
    }
    return true;
}
