#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numeric>

#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// Directions closer than this are one direction at a joint vertex.
constexpr double kSameDirection = 1e-12;

// One side of a wedge around a joint vertex: a joint starting (1) or ending
// (2) there, or the boundary added at an open end (-1).
struct Wedge {
    int joint;
    int marker;
    int node;
    double angle;
    double diamond = 0.0;  // DiamondAngle of the direction at angle
};

// A stand-in for the direction angle that needs no atan2: from 0 to 4 around
// the circle, rising with the angle by between 1/2 and 1 per radian; NaN for
// a zero vector.
double DiamondAngle(double dx, double dy) {
    if (dy >= 0.0) return dx >= 0.0 ? dy / (dx + dy) : 1.0 - dx / (dy - dx);
    return dx < 0.0 ? 2.0 - dy / (-dx - dy) : 3.0 + dx / (dx - dy);
}

// Diamond angles this far apart order the directions as their angles do,
// whatever the rounding of either: closer ones are compared by angle.
constexpr double kDiamondMargin = 1e-9;

// The wedge that holds the direction (dx, dy) by the diamond angles alone:
// false when the direction is too close to a wedge's side or to angle 0
// to tell.
bool WedgeByDiamond(const std::vector<Wedge>& wedges, double dx, double dy, std::size_t& k) {
    const double d = DiamondAngle(dx, dy);
    if (!(d > kDiamondMargin && d < 4.0 - kDiamondMargin)) return false;
    for (const Wedge& w : wedges) {
        if (!(std::fabs(d - w.diamond) > kDiamondMargin)) return false;
    }
    k = wedges.size() - 1;
    for (std::size_t w = 0; w + 1 < wedges.size(); ++w) {
        if (wedges[w].diamond < d && d < wedges[w + 1].diamond) {
            k = w;
            break;
        }
    }
    return true;
}

struct JointVertex {
    int node;
    DPoint point;
    bool closed;
};

// The joints that start (or end) at each joint vertex, in joint order.
class JointsAtVertex {
public:
    JointsAtVertex(const std::vector<int>& vertex_of_joint, std::size_t vertex_count)
        : offsets_(vertex_count + 1, 0), joints_(vertex_of_joint.size()) {
        for (const int v : vertex_of_joint) ++offsets_[std::size_t(v) + 1];
        for (std::size_t v = 0; v < vertex_count; ++v) offsets_[v + 1] += offsets_[v];
        std::vector<int> fill(offsets_.begin(), offsets_.end() - 1);
        for (std::size_t j = 0; j < vertex_of_joint.size(); ++j) {
            joints_[std::size_t(fill[std::size_t(vertex_of_joint[j])]++)] = int(j);
        }
    }
    struct Range {
        const int* first;
        const int* last;
        const int* begin() const { return first; }
        const int* end() const { return last; }
        std::size_t size() const { return std::size_t(last - first); }
        bool empty() const { return first == last; }
        int front() const { return *first; }
    };
    Range operator[](std::size_t v) const {
        return {joints_.data() + offsets_[v], joints_.data() + offsets_[v + 1]};
    }

private:
    std::vector<int> offsets_;
    std::vector<int> joints_;
};

// LinkJointNeighbours from the joints at each vertex, without its index by
// node: a joint's neighbours at an end are the other joints that start or end
// at that vertex, in joint order.
void LinkNeighboursAtVertices(std::vector<CMeshJointElement>& joints, const JointsAtVertex& starts,
                              const JointsAtVertex& ends, std::size_t vertex_count) {
    std::vector<int> at;
    auto fill = [&](std::vector<int>& list, int self) {
        list.clear();
        list.reserve(at.size() - 1);
        for (const int j : at) {
            if (j != self) list.push_back(j);
        }
    };
    for (std::size_t v = 0; v < vertex_count; ++v) {
        at.clear();
        std::merge(starts[v].begin(), starts[v].end(), ends[v].begin(), ends[v].end(), std::back_inserter(at));
        for (const int i : starts[v]) fill(joints[std::size_t(i)].first_neighbours, i);
        for (const int i : ends[v]) fill(joints[std::size_t(i)].last_neighbours, i);
    }
}

// The element on each face of the joint from the edges between its corner
// nodes: side 1 lies right of the walk from the first end to the last, side 2 left.
void LinkJointFaces(const QXMesh& mesh, CMeshJointElement& joint) {
    int c1 = -1, c2 = -1, c3 = -1, c4 = -1;
    joint.GetCornerNodes(kJointAllStages, c1, c2, c3, c4);
    joint.faces = {nullptr, nullptr};
    joint.face_sides = {-1, -1};
    if (const CMeshEdge* e = mesh.FindEdge(c1, c2)) {
        CMeshElement* el = e->tail == c1 ? e->right : e->left;
        if (el != nullptr) {
            joint.faces[1] = el;
            joint.face_sides[1] = el->SideOf(e) + 1;
        }
    }
    if (const CMeshEdge* e = mesh.FindEdge(c4, c3)) {
        CMeshElement* el = e->tail == c4 ? e->left : e->right;
        if (el != nullptr) {
            joint.faces[0] = el;
            joint.face_sides[0] = el->SideOf(e) + 1;
        }
    }
}

// Loads the rings of the given nodes into the cache, with their elements and
// the elements' edges and corners: most of what splitting the nodes reads.
// The ring walks are chains of dependent loads, which the processor overlaps
// only across chains, so they go side by side. The edges beside each ring
// edge at its far end are left out: asking for them all cost more than the
// few the split touches. Reads and changes nothing.
void WarmRings(const std::vector<CMeshEdge*>& entries, const std::vector<DPoint>& xy, const int* nodes,
               std::size_t count) {
    constexpr std::size_t kMax = 16;
    std::array<const CMeshEdge*, kMax> at{};
    std::array<const CMeshEdge*, kMax> entry{};
    constexpr int kSteps = 16;
    std::array<const CMeshElement*, kSteps * kMax> elements{};
    std::size_t found = 0;
    count = std::min(count, kMax);
    std::size_t live = 0;
    for (std::size_t i = 0; i < count; ++i) {
        entry[i] = at[i] = entries[std::size_t(nodes[i])];
        if (at[i] != nullptr) ++live;
    }
    // A ring has a few edges: a longer one is warmed in part, and a broken
    // one cannot hold the walk.
    for (int step = 0; step < kSteps && live > 0; ++step) {
        for (std::size_t i = 0; i < count; ++i) {
            const CMeshEdge* e = at[i];
            if (e == nullptr) continue;
            const int n = nodes[i];
            PrefetchRecord(e);
            if (const CMeshElement* el = e->ElementAfter(n)) {
                PrefetchRecord<1>(el);
                elements[found++] = el;
            }
            e = e->NextAt(n);
            if (e == entry[i]) e = nullptr;
            at[i] = e;
            if (e == nullptr) --live;
        }
    }
    for (std::size_t k = 0; k < found; ++k) {
        for (const CMeshEdge* e : elements[k]->edges) PrefetchRecord<1>(e);
        for (const int c : elements[k]->corners) {
            if (c >= 0 && std::size_t(c) < xy.size()) __builtin_prefetch(&xy[std::size_t(c)]);
        }
    }
}

// The element's corners at node marked with the joint that uses the node.
void MarkJointCorners(QXMesh& mesh, CMeshElement* el, int node, int joint) {
    for (std::size_t c = 0; c < 3; ++c) {
        if (el->corners[c] == node) {
            mesh.SetCornerJoint(el, c, joint);
            el->joint_flag = 1;
        }
    }
}

double Opposite(double angle) {
    angle += M_PI;
    return angle >= kTwoPi ? angle - kTwoPi : angle;
}

}  // namespace

int QXMesh::CountJointBoundaries() const {
    return int(std::count_if(internals_.begin(), internals_.end(),
                             [](const CMeshBoundary& b) { return IsJointKind(b.kind); }));
}

double QXMesh::DirectionAngle(double x1, double y1, double x2, double y2) {
    double a = std::atan2(y2 - y1, x2 - x1);
    if (a < 0.0) a += kTwoPi;
    // A tiny negative angle rounds to 2*pi, which belongs to 0.
    return a >= kTwoPi ? 0.0 : a;
}

void QXMesh::ReplaceElementCorners(CMeshElement* element, int a, int b, int c, int m_ab, int m_bc, int m_ca) {
    ElementsChanged();
    if (element == nullptr) return;
    const std::array<int, 3> corners{a, b, c};
    int changed = 0;
    std::size_t at = 0;
    for (std::size_t s = 0; s < 3; ++s) {
        if (element->corners[s] != corners[s]) {
            ++changed;
            at = s;
        }
    }
    const bool edges = std::none_of(element->edges.begin(), element->edges.end(),
                                    [](const CMeshEdge* e) { return e == nullptr; });
    if (changed == 1 && edges && GetNode(corners[at]) != nullptr && corners[at] != corners[(at + 1) % 3] &&
        corners[at] != corners[(at + 2) % 3]) {
        MeshGuardAllocation([&] { MoveElementCorner(element, element->corners[at], corners[at]); });
    } else if (changed > 0 || !edges) {
        for (CMeshEdge*& slot : element->edges) {
            DetachElementFromEdge(slot, element);
            slot = nullptr;
        }
        element->corners = corners;
        const std::array<std::pair<int, int>, 3> sides{{{a, b}, {b, c}, {c, a}}};
        for (std::size_t s = 0; s < 3; ++s) {
            element->edges[s] =
                MeshGuardAllocation([&] { return FindOrCreateEdge(sides[s].first, sides[s].second, element); });
        }
    }
    element->midsides = {m_ab, m_bc, m_ca};
    for (std::size_t s = 0; s < 3; ++s) {
        if (CMeshEdge* e = element->edges[s]) e->midside = element->midsides[s];
    }
}

// The element with node in place of its corner t, doing only what changes
// the mesh: the side away from t keeps its edge, and each new side goes into
// the rings by the edges it stands beside rather than by its direction. Seen
// from the element's other corners, a new side points the same way as the
// side it replaces (the two run to coincident nodes), so its direction
// cannot tell on which side of that edge it belongs: it goes on the
// element's side. At node it goes next to the element's other side there.
// The elements of a wedge move in ring order, each next to the one moved
// before, so that this other side is in node's ring for all but the first
// element, which starts the ring.
void QXMesh::MoveElementCorner(CMeshElement* element, int t, int node) {
    std::size_t at = 0;
    while (at < 3 && element->corners[at] != t) ++at;
    if (at == 3) return;
    const std::size_t next = (at + 1) % 3, prev = (at + 2) % 3;
    const int b = element->corners[next], c = element->corners[prev];
    // The sides t-b and c-t, before and after the element counter-clockwise around t.
    CMeshEdge* old_before = element->edges[at];
    CMeshEdge* old_after = element->edges[prev];
    CMeshEdge* before = FindEdge(node, b);
    CMeshEdge* after = FindEdge(node, c);
    auto make = [&](int tail, int head, CMeshEdge* replaced, int far) {
        CMeshEdge* e = edges_.Make();
        e->tail = tail;
        e->head = head;
        e->left = element;
        InsertBesideInRing(far, e, replaced, replaced->ElementAfter(far) == element);
        return e;
    };
    if (before == nullptr) {
        before = make(node, b, old_before, b);
        if (after != nullptr) {
            InsertBesideInRing(node, before, after, false);
        } else {
            // Node's first edge, or the first after a gap in t's ring: there
            // t had edges to two copies of b, and node has the other one.
            InsertIntoRingBesideCopy(node, before);
        }
    } else if (before->tail == node) {
        before->left = element;
    } else {
        before->right = element;
    }
    if (after == nullptr) {
        after = make(c, node, old_after, c);
        InsertBesideInRing(node, after, before, true);
    } else if (after->tail == c) {
        after->left = element;
    } else {
        after->right = element;
    }
    DetachElementFromEdge(old_before, element);
    DetachElementFromEdge(old_after, element);
    element->corners[at] = node;
    element->edges[at] = before;
    element->edges[prev] = after;
}

void QXMesh::InsertIntoRingBesideCopy(int node, CMeshEdge* edge) {
    const DPoint q = xy_[std::size_t(edge->FarNode(node))];
    if (CMeshEdge* const entry = ring_entries_[std::size_t(node)]) {
        // Bounded as FindEdge is: a ring from a damaged file may not close.
        CMeshEdge* e = entry;
        for (std::size_t steps = edges_.LiveCount(); steps > 0 && e != nullptr && e->Touches(node); --steps) {
            const DPoint& o = xy_[std::size_t(e->FarNode(node))];
            if (o.x == q.x && o.y == q.y) {
                InsertBesideInRing(node, edge, e, e->ElementAfter(node) == nullptr);
                return;
            }
            e = e->NextAt(node);
            if (e == entry) break;
        }
    }
    InsertIntoRing(node, edge);
}

void QXMesh::InsertBesideInRing(int node, CMeshEdge* edge, CMeshEdge* beside, bool after) {
    CMeshEdge* const following = after ? beside->NextAt(node) : beside;
    CMeshEdge* const preceding = after ? beside : beside->PrevAt(node);
    preceding->NextAt(node) = edge;
    edge->PrevAt(node) = preceding;
    edge->NextAt(node) = following;
    following->PrevAt(node) = edge;
}

void QXMesh::ClearJointState() noexcept {
    ElementsChanged();
    joints_.clear();
    for (CMeshNode& node : nodes_) {
        if (node.group_master || node.duplicate || node.lists()) {
            node.group_master = node.duplicate = 0;
            node.master = -1;
            if (node.lists()) node.lists()->group.clear();
        }
    }
    first_duplicate_ = kJointNeverRemoved;
    last_duplicate_ = -1;
    joint_flag_ = 0;
}

int QXMesh::CreateJointElements() {
    ElementsChanged();
    ClearJointState();
    skipped_joint_vertices_ = 0;
    if (CountJointBoundaries() == 0) return 0;
    // A failure leaves a mesh that is half split; the generation that called
    // this discards it, and no joint state survives.
    bool made = false;
    try {
        made = MeshGuardAllocation([&] { return SplitJointVertices(); });
    } catch (...) {
        ClearJointState();
        throw;
    }
    if (!made) {
        ClearJointState();
        if (error_text_.empty()) error_text_ = "The joint elements could not be made.";
        return 0;
    }
    return int(joints_.size());
}

// Stable: the same input splits the same way. A vertex has a few wedges,
// where an insertion sort needs no buffer.
template <class W>
void QXMesh::SortWedgesByAngle(std::vector<W>& wedges) {
    for (std::size_t k = 1; k < wedges.size(); ++k) {
        const W w = wedges[k];
        std::size_t at = k;
        for (; at > 0 && w.angle < wedges[at - 1].angle; --at) wedges[at] = wedges[at - 1];
        wedges[at] = w;
    }
}

bool QXMesh::SplitJointVertices() {
    // The distinct joint vertices by node, and the joints that start and end at each.
    std::vector<JointVertex> vertices;
    // Per node, its joint vertex; -1 when it is none.
    std::vector<int> vertex_of_node(nodes_.size(), -1);
    std::vector<DPoint> skipped;
    std::vector<int> first_vertex, last_vertex;
    auto vertex_at = [&](const DPoint& p, bool closed) {
        const int node = FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0);
        if (node < 0 || ring_entries_[std::size_t(node)] == nullptr) {
            const bool listed = std::any_of(skipped.begin(), skipped.end(),
                                            [&](const DPoint& q) { return PointsCoincide(p, q, -1.0); });
            if (!listed) skipped.push_back(p);
            return -1;
        }
        int& vertex = vertex_of_node[std::size_t(node)];
        if (vertex < 0) {
            vertex = int(vertices.size());
            vertices.push_back({node, xy_[std::size_t(node)], closed});
            nodes_[std::size_t(node)].group_master = 1;
        }
        return vertex;
    };
    // Growing the arrays one joint and one copy at a time costs more than the split.
    std::size_t segments = 0;
    for (const CMeshBoundary& b : internals_) {
        if (IsJointKind(b.kind) && !b.points.empty()) segments += b.points.size() - 1;
    }
    joints_.reserve(segments);
    first_vertex.reserve(segments);
    last_vertex.reserve(segments);
    for (const CMeshBoundary& b : internals_) {
        if (!IsJointKind(b.kind)) continue;
        const int n = int(b.points.size());
        int vb = -1;
        for (int m = 0; m + 1 < n; ++m) {
            const bool first_closed = m == 0 && (b.kind == kLineKindJointClosed || b.kind == kLineKindJointFirstClosed);
            const bool last_closed =
                m + 2 == n && (b.kind == kLineKindJointClosed || b.kind == kLineKindJointLastClosed);
            // A segment starts where the one before ended: the same answer.
            const int va = m == 0 ? vertex_at(b.points[0], first_closed) : vb;
            vb = vertex_at(b.points[std::size_t(m + 1)], last_closed);
            if (va < 0 || vb < 0 || va == vb) continue;
            CMeshJointElement joint;
            const DPoint& p = vertices[std::size_t(va)].point;
            const DPoint& q = vertices[std::size_t(vb)].point;
            joint.first_x = p.x;
            joint.first_y = p.y;
            joint.last_x = q.x;
            joint.last_y = q.y;
            joint.angle = DirectionAngle(p.x, p.y, q.x, q.y);
            joint.SetStructuralInterface(b.flag == 1);
            joints_.push_back(std::move(joint));
            first_vertex.push_back(va);
            last_vertex.push_back(vb);
        }
    }
    skipped_joint_vertices_ = int(skipped.size());

    const JointsAtVertex starts(first_vertex, vertices.size());
    const JointsAtVertex ends(last_vertex, vertices.size());

    // The direction added at an open end with one joint, found before any
    // duplicate changes the node count: along the boundary neighbour nearest
    // to the joint's extension, else the extension itself. A neighbour
    // along the joint itself (a joint lying on a boundary) would leave one
    // wedge empty and is passed over.
    std::vector<double> open_angle(vertices.size(), -1.0);
    std::vector<int> neighbours;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (vertices[v].closed || starts[v].size() + ends[v].size() != 1) continue;
        const DPoint& p = vertices[v].point;
        const CMeshJointElement& joint = joints_[std::size_t(starts[v].empty() ? ends[v].front() : starts[v].front())];
        const double along = starts[v].empty() ? DirectionAngle(joint.last_x, joint.last_y, joint.first_x, joint.first_y)
                                               : joint.angle;
        const double target = Opposite(along);
        double best = target, best_difference = -1.0;
        FindBoundaryNeighbours(vertices[v].node, neighbours);
        for (const int other : neighbours) {
            const DPoint& o = xy_[std::size_t(other)];
            const double angle = DirectionAngle(p.x, p.y, o.x, o.y);
            if (std::fabs(angle - along) < kSameDirection) continue;
            const double difference = std::fabs(angle - target);
            if (best_difference < 0.0 || difference < best_difference) {
                best_difference = difference;
                best = angle;
            }
        }
        open_angle[v] = best;
    }

    std::size_t copies = 0;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const std::size_t sides = starts[v].size() + ends[v].size() + (open_angle[v] >= 0.0 ? 1 : 0);
        if (sides > 1) copies += sides - 1;
    }
    nodes_.reserve(nodes_.size() + copies);
    xy_.reserve(nodes_.capacity());
    ring_entries_.reserve(nodes_.capacity());

    std::vector<Wedge> wedges;
    std::vector<CMeshElement*> around;
    std::vector<int> owners;  // the node of each element's wedge
    std::vector<std::uint8_t> ends_split(joints_.size(), 0);
    std::vector<int> group;
    // The vertices are warmed a batch ahead of their split, so that what
    // the last loads of a batch ask for has arrived when it is used.
    constexpr std::size_t kWarmBatch = 8;
    std::array<int, kWarmBatch> warm{};
    auto warm_batch = [&](std::size_t from) {
        if (from >= vertices.size()) return;
        const std::size_t count = std::min(kWarmBatch, vertices.size() - from);
        for (std::size_t i = 0; i < count; ++i) {
            warm[i] = vertices[from + i].node;
            // The vertex's node takes its group.
            PrefetchRecord<1>(&nodes_[std::size_t(warm[i])]);
        }
        WarmRings(ring_entries_, xy_, warm.data(), count);
        // A split makes about two edges more than it frees.
        edges_.PrefetchNext(2 * count);
    };
    warm_batch(0);
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (v % kWarmBatch == 0) warm_batch(v + kWarmBatch);
        const int t = vertices[v].node;
        const DPoint p = vertices[v].point;
        wedges.clear();
        for (const int j : starts[v]) wedges.push_back({j, 1, -1, joints_[std::size_t(j)].angle});
        for (const int j : ends[v]) {
            const CMeshJointElement& joint = joints_[std::size_t(j)];
            wedges.push_back({j, 2, -1, DirectionAngle(joint.last_x, joint.last_y, joint.first_x, joint.first_y)});
        }
        if (wedges.size() == 1 && !vertices[v].closed) wedges.push_back({-1, -1, -1, open_angle[v]});
        SortWedgesByAngle(wedges);
        for (std::size_t k = 0; k + 1 < wedges.size(); ++k) {
            if (wedges[k + 1].angle - wedges[k].angle < kSameDirection) {
                error_text_ = FormatString("Two joint lines overlap at (%.10g, %.10g).", p.x, p.y);
                return false;
            }
        }
        if (wedges.size() > 1 && kTwoPi - wedges.back().angle + wedges.front().angle < kSameDirection) {
            error_text_ = FormatString("Two joint lines overlap at (%.10g, %.10g).", p.x, p.y);
            return false;
        }

        group.clear();
        for (std::size_t k = 0; k < wedges.size(); ++k) {
            if (k == 0) {
                wedges[k].node = t;
            } else {
                const int copy = AddNode(p.x, p.y, true, false);
                if (copy < 0) return false;
                CMeshNode& dup = nodes_[std::size_t(copy)];
                const CMeshNode& master = nodes_[std::size_t(t)];
                dup.duplicate = 1;
                dup.master = t;
                if (master.GetRestraintType() != kRestraintFree) {
                    dup.restraint = master.restraint;
                    dup.dx = master.dx;
                    dup.dy = master.dy;
                    if (master.HasStaging()) dup.EditStaging() = master.GetStaging();
                }
                first_duplicate_ = std::min(first_duplicate_, copy);
                last_duplicate_ = std::max(last_duplicate_, copy);
                wedges[k].node = copy;
            }
            group.push_back(wedges[k].node);
        }
        nodes_[std::size_t(t)].EditGroup() = group;

        if (wedges.size() > 1) {
            // The triangles around t, from its own ring: each follows exactly
            // one of its two edges at t.
            CMeshEdge* const entry = ring_entries_[std::size_t(t)];
            if (entry == nullptr) {
                error_text_ = FormatString("The joint vertex at (%.10g, %.10g) has no elements.", p.x, p.y);
                return false;
            }
            for (Wedge& w : wedges) w.diamond = DiamondAngle(std::cos(w.angle), std::sin(w.angle));
            around.clear();
            CMeshEdge* e = entry;
            do {
                if (CMeshElement* el = e->ElementAfter(t)) around.push_back(el);
                e = e->NextAt(t);
            } while (e != entry && e != nullptr);
            owners.clear();
            for (CMeshElement* el : around) {
                double cx = 0.0, cy = 0.0;
                for (const int c : el->corners) {
                    cx += xy_[std::size_t(c)].x - p.x;
                    cy += xy_[std::size_t(c)].y - p.y;
                }
                // The wedge of the centroid's direction angle.
                std::size_t k = 0;
                if (!WedgeByDiamond(wedges, cx, cy, k)) {
                    const double a = DirectionAngle(0.0, 0.0, cx / 3.0, cy / 3.0);
                    k = wedges.size() - 1;
                    for (std::size_t w = 0; w + 1 < wedges.size(); ++w) {
                        if (wedges[w].angle <= a && a < wedges[w + 1].angle) {
                            k = w;
                            break;
                        }
                    }
                }
                owners.push_back(wedges[k].node);
            }
            // Each wedge's elements in ring order from its first one, so
            // that every element moves next to one moved before it.
            const std::size_t n = around.size();
            std::size_t first = 0;
            while (first < n && owners[first] == owners[(first + n - 1) % n]) ++first;
            if (first == n) first = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = (first + i) % n;
                if (owners[at] == t) continue;
                std::array<int, 3> corners = around[at]->corners;
                for (int& c : corners) {
                    if (c == t) c = owners[at];
                }
                ReplaceElementCorners(around[at], corners[0], corners[1], corners[2], -1, -1, -1);
            }
        }

        for (std::size_t k = 0; k < wedges.size(); ++k) {
            if (wedges[k].marker < 0) continue;
            const Wedge& before = wedges[k == 0 ? wedges.size() - 1 : k - 1];
            CMeshJointElement& joint = joints_[std::size_t(wedges[k].joint)];
            if (wedges[k].marker == 1) {
                joint.SetCornerNode1(kJointAllStages, before.node);
                joint.SetCornerNode4(kJointAllStages, wedges[k].node);
                joint.first_base = t;
            } else {
                joint.SetCornerNode3(kJointAllStages, before.node);
                joint.SetCornerNode2(kJointAllStages, wedges[k].node);
                joint.last_base = t;
            }
        }

        // What LinkJointElementsToEdges would give after the loop, done while
        // the vertex's elements are at hand: splitting other vertices keeps
        // the elements at these nodes and the faces of finished joints. A
        // joint's faces once both its ends are split; each node's elements
        // marked with the last joint that has the node as a corner.
        for (const JointsAtVertex::Range at : {starts[v], ends[v]}) {
            for (const int j : at) {
                if (++ends_split[std::size_t(j)] == 2) LinkJointFaces(*this, joints_[std::size_t(j)]);
            }
        }
        for (const int n : group) {
            int last = -1;
            for (const int j : starts[v]) {
                const CMeshJointElement& joint = joints_[std::size_t(j)];
                if (joint.GetCornerNode1(kJointAllStages) == n || joint.GetCornerNode4(kJointAllStages) == n) {
                    last = std::max(last, j);
                }
            }
            for (const int j : ends[v]) {
                const CMeshJointElement& joint = joints_[std::size_t(j)];
                if (joint.GetCornerNode2(kJointAllStages) == n || joint.GetCornerNode3(kJointAllStages) == n) {
                    last = std::max(last, j);
                }
            }
            if (last < 0) continue;
            if (wedges.size() < 2) {
                MarkElementsAtJointNode(n, last);
                continue;
            }
            // The split gave each element around t the node of its wedge,
            // and no other element has one of these nodes: the elements at n
            // are those whose wedge is n's, without walking n's ring again.
            ElementsChanged();
            for (std::size_t i = 0; i < around.size(); ++i) {
                if (owners[i] == n) MarkJointCorners(*this, around[i], n, last);
            }
        }
        AdvanceProgress();
    }

    LinkNeighboursAtVertices(joints_, starts, ends, vertices.size());
    // The nodes with the master or duplicate flag: every vertex and every copy.
    joint_flag_ = int(vertices.size() + copies);
    return true;
}

int QXMesh::LinkJointElementsToEdges() {
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        CMeshJointElement& joint = joints_[i];
        LinkJointFaces(*this, joint);
        int c1 = -1, c2 = -1, c3 = -1, c4 = -1;
        joint.GetCornerNodes(kJointAllStages, c1, c2, c3, c4);
        for (const int c : {c1, c2, c3, c4}) MarkElementsAtJointNode(c, int(i));
    }
    return int(joints_.size());
}

void QXMesh::MarkElementsAtJointNode(int node, int joint) {
    ElementsChanged();
    CMeshEdge* const entry = GetRingEntry(node);
    // The node comes from a file's joint record: bounded as FindEdge is.
    CMeshEdge* e = entry;
    for (std::size_t steps = edges_.LiveCount(); steps > 0 && e != nullptr && e->Touches(node); --steps) {
        if (CMeshElement* el = e->ElementAfter(node)) MarkJointCorners(*this, el, node, joint);
        e = e->NextAt(node);
        if (e == entry) break;
    }
}

void QXMesh::AssignJointMidsideNodes() {
    for (CMeshJointElement& joint : joints_) {
        auto midside = [](const CMeshElement* el, int side) {
            return el != nullptr && side >= 1 && side <= 3 ? el->midsides[std::size_t(side - 1)] : -1;
        };
        const int m1 = midside(joint.faces[1], joint.face_sides[1]);
        const int m2 = midside(joint.faces[0], joint.face_sides[0]);
        joint.SetMidsideNodes(kJointAllStages, m1, m2);
        PairMidsideNodes(m1, m2);
    }
}

void QXMesh::PairMidsideNodes(int m1, int m2) {
    if (GetNode(m1) == nullptr || GetNode(m2) == nullptr || m1 == m2) return;
    const int low = std::min(m1, m2), high = std::max(m1, m2);
    CMeshNode& lo = nodes_[std::size_t(low)];
    lo.group_master = 1;
    lo.duplicate = 0;
    lo.master = -1;
    lo.EditGroup() = {low, high};
    CMeshNode& hi = nodes_[std::size_t(high)];
    hi.duplicate = 1;
    hi.master = low;
    hi.group_master = 0;
    if (hi.lists()) hi.lists()->group.clear();
}

void QXMesh::ClearJointMidsideNodes() {
    for (CMeshJointElement& joint : joints_) joint.SetMidsideNodes(kJointAllStages, -1, -1);
}

int QXMesh::RemoveDuplicateJointNodes() {
    ElementsChanged();
    if (joints_.empty()) return 0;
    std::vector<std::uint8_t> used(nodes_.size(), 0);
    for (const CMeshJointElement& joint : joints_) {
        int c[4] = {-1, -1, -1, -1};
        joint.GetCornerNodes(kJointAllStages, c[0], c[1], c[2], c[3]);
        for (const int n : c) {
            if (n >= 0 && n < int(nodes_.size())) used[std::size_t(n)] = 1;
        }
    }
    // Removing a node never changes which earlier node another one matches
    // first, so every node is decided against the whole array and the array
    // compacts once.
    std::vector<int> renumber(nodes_.size());
    std::iota(renumber.begin(), renumber.end(), 0);
    int removed = 0;
    for (int i = int(nodes_.size()) - 1; i >= kFirstMeshNode; --i) {
        if (!used[std::size_t(i)]) continue;
        const int first = FindNodeAt(nodes_[std::size_t(i)].x(), nodes_[std::size_t(i)].y(), kFirstMeshNode, -1.0);
        if (first > 0 && first < i) {
            renumber[std::size_t(i)] = -1;
            ++removed;
        }
    }
    if (removed == 0) return 0;
    // The elements and joints refer to the old numbers; the regeneration
    // that follows rebuilds both. Everything else that names nodes follows
    // the compaction.
    ClearElements();
    ClearJointState();
    int next = 0;
    for (int& n : renumber) {
        if (n >= 0) n = next++;
    }
    CompactNodes(renumber);
    return removed;
}

void QXMesh::SetCornerJoint(CMeshElement* t, std::size_t corner, int joint) {
    if (t->corner_joints_entry < 0) {
        t->corner_joints_entry = int(corner_joints_.size());
        corner_joints_.push_back({-1, -1, -1});
    }
    corner_joints_[std::size_t(t->corner_joints_entry)][corner] = joint;
}
