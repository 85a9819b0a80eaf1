#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

#include "framework/core/progress.h"
#include "mesh/generator/hilbert_curve.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/parallel_steps.h"
#include "mesh/generator/robust_predicates.h"

namespace {

// The start polygon: the four bounding nodes in next order.
constexpr int kStartPolygon[4] = {kBoundingNodeUpperRight, kBoundingNodeLowerRight, kBoundingNodeLowerLeft,
                                  kBoundingNodeUpperLeft};

// The bounding box's margin on each side, in widths and heights of the nodes' extents.
constexpr double kBoundingMargin = 2.5;

double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

// Jitter of a coordinate: up to this share of the base tolerance times the
// coordinate measured from the lower left corner of the nodes' box.
constexpr double kJitterShare = 0.1;

// In-circle values within this share of the magnitude of their terms count
// as points on one circle.
constexpr double kCircleTieShare = 1e-12;

// Nodes in a round of their own before the rounds of growing density start.
constexpr std::size_t kSmallestRound = 64;

// The two triangles and three edges that a split adds, all made before any
// record changes, so that a failed allocation leaves the mesh as it was;
// freed again unless kept.
struct SplitRecords {
    CRecordPool<CMeshElement>& elements;
    CRecordPool<CMeshEdge>& edges;
    CMeshElement* triangles[2] = {};
    CMeshEdge* new_edges[3] = {};
    bool kept = false;
    SplitRecords(CRecordPool<CMeshElement>& element_pool, CRecordPool<CMeshEdge>& edge_pool)
        : elements(element_pool), edges(edge_pool) {}
    SplitRecords(const SplitRecords&) = delete;
    SplitRecords& operator=(const SplitRecords&) = delete;
    void Make() {
        for (CMeshElement*& t : triangles) t = elements.Make();
        for (CMeshEdge*& e : new_edges) e = edges.Make();
        kept = true;
    }
    ~SplitRecords() {
        if (kept) return;
        for (CMeshElement* t : triangles) elements.Free(t);
        for (CMeshEdge* e : new_edges) edges.Free(e);
    }
};

// A rank that scatters the nodes evenly over the rounds: a hash of the
// node's place on the curve, so that nodes at one place share it. The place
// is measured from the nodes' box, never the raw coordinates, so that a model
// moved elsewhere is inserted in the same order and its elements come out in
// the same order.
std::uint32_t ScatterRank(std::uint32_t curve_key) {
    std::uint64_t z = curve_key * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

// Sorts keys[begin, end) by their high 32 bits, keeping the order of equal
// ones (three passes of 11 bits, whose counts stay in the first-level cache).
void SortByHighHalf(std::vector<std::uint64_t>& keys, std::size_t begin = 0, std::size_t end = std::size_t(-1)) {
    if (end > keys.size()) end = keys.size();
    if (end - begin < 2) return;
    if (end - begin < 4096) {
        std::stable_sort(keys.begin() + std::ptrdiff_t(begin), keys.begin() + std::ptrdiff_t(end),
                         [](std::uint64_t a, std::uint64_t b) { return (a >> 32) < (b >> 32); });
        return;
    }
    constexpr int kDigitBits = 11;
    constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
    const std::size_t n = end - begin;
    std::vector<std::uint64_t> buffer(n);
    std::uint64_t* from = keys.data() + begin;
    std::uint64_t* to = buffer.data();
    for (int shift = 32; shift < 64; shift += kDigitBits) {
        std::size_t count[kDigitMask + 2] = {};
        for (std::size_t i = 0; i < n; ++i) ++count[((from[i] >> shift) & kDigitMask) + 1];
        for (std::size_t b = 1; b <= kDigitMask + 1; ++b) count[b] += count[b - 1];
        for (std::size_t i = 0; i < n; ++i) to[count[(from[i] >> shift) & kDigitMask]++] = from[i];
        std::swap(from, to);
    }
    // An odd number of passes leaves the result in the buffer.
    if (from != keys.data() + begin) std::copy(from, from + n, keys.data() + begin);
}

std::uint32_t Quantize(double v, double low, double scale) {
    const double q = std::floor((v - low) * scale);
    if (!(q > 0.0)) return 0;
    return q >= 65535.0 ? 65535u : std::uint32_t(q);
}

}  // namespace

double QXMesh::DoubledArea(int p, int q, int r) const {
    return robust_predicates::Orient2d(At(p), At(q), At(r));
}

double QXMesh::SquaredLength(int p, int q) const {
    const DPoint& a = At(p);
    const DPoint& b = At(q);
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

double QXMesh::CircumDiameterSquared(int p, int q, int r) const {
    const double m = DoubledArea(p, q, r);
    if (!(m > 0.0)) return -1.0;
    const double pq = SquaredLength(p, q), rp = SquaredLength(r, p), qr = SquaredLength(q, r);
    // The height over the longest side is m over that side's length.
    const double longest = std::max({pq, rp, qr});
    if (!(m * m > distance_tolerance_ * distance_tolerance_ * longest)) return -1.0;
    return pq * rp * qr / (m * m);
}

void QXMesh::SetDistanceTolerance() {
    double min_x, min_y, max_x, max_y;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    const double extent = std::max(max_x - min_x, max_y - min_y);
    const double largest = std::max({std::fabs(min_x), std::fabs(max_x), std::fabs(min_y), std::fabs(max_y)});
    const double spacing = std::nextafter(largest, HUGE_VAL) - largest;
    distance_tolerance_ = std::max(base_tolerance_ * std::min(extent, largest), spacing);
    if (!(distance_tolerance_ > 0.0) || !std::isfinite(distance_tolerance_)) distance_tolerance_ = base_tolerance_;
}

void QXMesh::PlaceBoundingNodes() {
    if (nodes_.size() < std::size_t(kFirstMeshNode + 1)) return;
    double min_x, min_y, max_x, max_y;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    double w = kBoundingMargin * (max_x - min_x);
    double h = kBoundingMargin * (max_y - min_y);
    // Nodes on one line or at one point would give a flat or empty box: make
    // it at least a thousandth as high as wide, and a box of some size around
    // a single point.
    if (w == 0.0 && h == 0.0) {
        const double m = std::max({std::fabs(min_x), std::fabs(max_x), std::fabs(min_y), std::fabs(max_y)});
        w = h = kBoundingMargin * std::max(1.0, 1e-3 * m);
    } else {
        w = std::max(w, 1e-3 * h);
        h = std::max(h, 1e-3 * w);
    }
    const double corners[4][2] = {
        {min_x - w, min_y - h}, {max_x + w, min_y - h}, {max_x + w, max_y + h}, {min_x - w, max_y + h}};
    for (int i = 0; i < 4; ++i) MoveNode(i, corners[i][0], corners[i][1]);
}

bool QXMesh::PointInTriangle(int c0, int c1, int c2, int node, bool& inside, bool& on_edge, int& edge_node1,
                             int& edge_node2) const {
    inside = on_edge = false;
    edge_node1 = edge_node2 = -1;
    const int corner[3] = {c0, c1, c2};
    const DPoint& p = At(node);
    double d[3];
    for (int s = 0; s < 3; ++s) {
        d[s] = robust_predicates::Orient2d(At(corner[s]), At(corner[(s + 1) % 3]), p);
        if (d[s] < 0.0) return false;
    }
    Classify(corner, d, node, inside, on_edge, edge_node1, edge_node2);
    return true;
}

void QXMesh::Classify(const int corner[3], const double d[3], int node, bool& inside, bool& on_edge,
                      int& edge_node1, int& edge_node2) const {
    inside = d[0] > 0.0 && d[1] > 0.0 && d[2] > 0.0;
    on_edge = false;
    edge_node1 = edge_node2 = -1;
    // Exactly on a side; two such sides meet at a corner the node is on.
    for (int s = 0; s < 3; ++s) {
        if (d[s] != 0.0 || d[(s + 1) % 3] == 0.0 || d[(s + 2) % 3] == 0.0) continue;
        on_edge = true;
        edge_node1 = corner[s];
        edge_node2 = corner[(s + 1) % 3];
        return;
    }
    if (!inside) return;
    // Within the tolerance of a side, which the node then splits: d is the
    // distance from the side's line times the side's length.
    const DPoint& p = At(node);
    const double t2 = distance_tolerance_ * distance_tolerance_;
    for (int s = 0; s < 3; ++s) {
        const DPoint& a = At(corner[s]);
        const DPoint& b = At(corner[(s + 1) % 3]);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length2 = Dot(ex, ey, ex, ey);
        if (!(d[s] * d[s] < t2 * length2)) continue;
        const double along = Dot(ex, ey, p.x - a.x, p.y - a.y);
        if (along >= 0.0 && along <= length2) {
            on_edge = true;
            edge_node1 = corner[s];
            edge_node2 = corner[(s + 1) % 3];
            return;
        }
    }
}

CMeshElement* QXMesh::LocateNode(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2) {
    inside = on_edge = false;
    edge_node1 = edge_node2 = -1;
    if (GetNode(node) == nullptr || element_head_ == nullptr) return nullptr;
    CMeshElement* t = nullptr;
    if (GetNode(last_inserted_) != nullptr) {
        if (const CMeshEdge* entry = ring_entries_[std::size_t(last_inserted_)]) {
            if (entry->Touches(last_inserted_)) t = entry->left != nullptr ? entry->left : entry->right;
        }
    }
    if (t == nullptr) t = element_head_;
    const DPoint& p = At(node);
    // Each step crosses a side the node lies strictly beyond. In an
    // empty-circle triangulation such a walk never comes back to a triangle;
    // one longer than the mesh has elements meets a triangulation that is
    // not, and a plain search ends it. The side entered by is known to have
    // the node on its inner side, by the sign the step found.
    const std::size_t limit = elements_.LiveCount() + 16;
    double d[3] = {0.0, 0.0, 0.0};
    int entered = -1;
    double entered_side = 0.0;
    unsigned turn = 0;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        ++location_steps_;
        // The sides in turn from a rotating start, so that no order of
        // testing can lead the walk in a circle.
        const int first = int(turn++ % 3u);
        int crossing = -1;
        for (int k = 0; k < 3; ++k) {
            const int s = (first + k) % 3;
            if (s == entered) {
                d[s] = entered_side;
                continue;
            }
            d[s] = robust_predicates::Orient2d(At(t->corners[std::size_t(s)]), At(t->corners[std::size_t((s + 1) % 3)]),
                                               p);
            if (d[s] < 0.0) {
                crossing = s;
                break;
            }
        }
        if (crossing < 0) {
            Classify(t->corners.data(), d, node, inside, on_edge, edge_node1, edge_node2);
            std::copy(std::begin(d), std::end(d), located_sides_);
            return t;
        }
        const CMeshEdge* side = t->edges[std::size_t(crossing)];
        CMeshElement* next = side->left == t ? side->right : side->left;
        // Beyond the hull: no triangle of a convex triangulation holds the node.
        if (next == nullptr) break;
        entered = next->SideOf(side);
        entered_side = -d[crossing];
        t = next;
    }
    return SearchAllElements(node, inside, on_edge, edge_node1, edge_node2);
}

CMeshElement* QXMesh::SearchAllElements(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2) {
    const DPoint& p = At(node);
    CMeshElement* t = element_head_;
    do {
        double d[3];
        bool holds = true;
        for (int s = 0; s < 3 && holds; ++s) {
            d[s] = robust_predicates::Orient2d(At(t->corners[std::size_t(s)]), At(t->corners[std::size_t((s + 1) % 3)]),
                                               p);
            holds = d[s] >= 0.0;
        }
        if (holds) {
            Classify(t->corners.data(), d, node, inside, on_edge, edge_node1, edge_node2);
            std::copy(std::begin(d), std::end(d), located_sides_);
            return t;
        }
        t = t->next;
    } while (t != element_head_);
    return nullptr;
}

int QXMesh::CoincidentCorner(int node, const CMeshElement* element) const {
    const DPoint& p = At(node);
    auto coincides = [&](int c) {
        if (c < 0 || c == node) return false;
        const DPoint& q = At(c);
        return std::fabs(p.x - q.x) < distance_tolerance_ && std::fabs(p.y - q.y) < distance_tolerance_;
    };
    for (int c : element->corners) {
        if (coincides(c)) return c;
    }
    // A node within the tolerance of a corner across a side (in x and in y,
    // so closer than 1.5 times it) lies as close to that side's line.
    const double reach2 = 2.25 * distance_tolerance_ * distance_tolerance_;
    for (int s = 0; s < 3; ++s) {
        const CMeshEdge* side = element->edges[std::size_t(s)];
        if (side == nullptr) continue;
        const DPoint& a = At(element->corners[std::size_t(s)]);
        const DPoint& b = At(element->corners[std::size_t((s + 1) % 3)]);
        const double length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (!(located_sides_[s] * located_sides_[s] < reach2 * length2)) continue;
        const CMeshElement* across = side->left == element ? side->right : side->left;
        if (across == nullptr) continue;
        const int apex = ApexOf(across, side->tail, side->head);
        if (coincides(apex)) return apex;
    }
    return -1;
}

int QXMesh::InsertNode(int node) {
    if (GetNode(node) == nullptr) return 0;
    bool inside = false, on_edge = false;
    int n1 = -1, n2 = -1;
    CMeshElement* t = LocateNode(node, inside, on_edge, n1, n2);
    if (t == nullptr) return 0;
    // A node at the place of a corner would only make slivers.
    if (CoincidentCorner(node, t) >= 0) return 0;
    if (inside && !on_edge) return SplitTriangle(t, node);
    if (!on_edge) return 0;
    CMeshEdge* edge = FindEdge(n1, n2);
    if (edge == nullptr) return 0;
    const int a = edge->tail, b = edge->head;
    CMeshElement* left = edge->left;
    CMeshElement* right = edge->right;
    const int e = left ? ApexOf(left, a, b) : -1;
    const int f = right ? ApexOf(right, a, b) : -1;
    // The node lies on the side or within the tolerance of it, in one of its
    // triangles: the four triangles around it turn counter-clockwise unless
    // a neighbour is itself within the tolerance of flat, and then the node
    // goes into the triangle that holds it.
    if ((left && !(DoubledArea(a, node, e) > 0.0 && DoubledArea(e, node, b) > 0.0)) ||
        (right && !(DoubledArea(b, node, f) > 0.0 && DoubledArea(f, node, a) > 0.0))) {
        if (!inside) return 0;
        return SplitTriangle(t, node);
    }
    if (left && right) return SplitEdge(edge, node, e, f);
    DeleteElement(left);
    DeleteElement(right);
    if (left) {
        const auto [t1, t2] = FanAcross(a, b, e, node);
        QueueUnsettled(t1->edges[0]);
        QueueUnsettled(t2->edges[1]);
    }
    if (right) {
        const auto [t1, t2] = FanAcross(b, a, f, node);
        QueueUnsettled(t2->edges[1]);
        QueueUnsettled(t1->edges[0]);
    }
    return 1;
}

// The triangles (a, node, apex) and (apex, node, b) of one side of a split
// edge, with the sides away from the node queued.
std::pair<CMeshElement*, CMeshElement*> QXMesh::FanAcross(int a, int b, int apex, int node) {
    CMeshElement* t1 = CreateTriangleUnqueued(a, node, apex, 0);
    CMeshElement* t2 = CreateTriangleUnqueued(apex, node, b, 0);
    QueueEdge(t1->edges[2]);
    QueueEdge(t2->edges[2]);
    return {t1, t2};
}

// The triangle becomes three around the node. The records and ring places are
// those that deleting the triangle and creating (c0, c1, node), (c1, c2,
// node) and (c2, c0, node) would give, without searching the rings for them.
int QXMesh::SplitTriangle(CMeshElement* t, int node) {
    const int c0 = t->corners[0], c1 = t->corners[1], c2 = t->corners[2];
    CMeshEdge* e01 = t->edges[0];
    CMeshEdge* e12 = t->edges[1];
    CMeshEdge* e20 = t->edges[2];
    CMeshElement* ta = t;
    SplitRecords made(elements_, edges_);
    made.Make();
    CMeshElement* tb = made.triangles[0];
    CMeshElement* tc = made.triangles[1];
    UnlinkElement(t);
    ResetElement(ta);
    CMeshEdge* to1 = SetEdge(made.new_edges[0], c1, node, ta, tb);
    CMeshEdge* to0 = SetEdge(made.new_edges[1], node, c0, ta, tc);
    CMeshEdge* to2 = SetEdge(made.new_edges[2], c2, node, tb, tc);
    // Around the node: towards c1, c2 and c0, counter-clockwise, from c1.
    to1->NextAt(node) = to2;
    to2->NextAt(node) = to0;
    to0->NextAt(node) = to1;
    to1->PrevAt(node) = to0;
    to2->PrevAt(node) = to1;
    to0->PrevAt(node) = to2;
    ring_entries_[std::size_t(node)] = to1;
    LinkInRingAfter(c0, to0, e01);
    LinkInRingAfter(c1, to1, e12);
    LinkInRingAfter(c2, to2, e20);
    SetElementOnEdge(e12, c1, tb);
    SetElementOnEdge(e20, c2, tc);
    SetTriangle(ta, c0, c1, node, e01, to1, to0);
    SetTriangle(tb, c1, c2, node, e12, to2, to1);
    SetTriangle(tc, c2, c0, node, e20, to0, to2);
    LinkElementAtEnd(ta);
    LinkElementAtEnd(tb);
    LinkElementAtEnd(tc);
    QueueEdge(e01);
    QueueEdge(e12);
    QueueEdge(e20);
    return 1;
}

// The edge a-b of (a, b, e) and (b, a, f) becomes a-node and node-b, and the
// two triangles four around the node: (a, node, e), (e, node, b), (b, node,
// f) and (f, node, a). The records, ring places, ring entries, element ring
// and queue are those that deleting the two and fanning the four from the
// node would give, without searching the rings for them.
int QXMesh::SplitEdge(CMeshEdge* ab, int node, int e, int f) {
    CMeshElement* left = ab->left;
    CMeshElement* right = ab->right;
    const int a = ab->tail, b = ab->head;
    const int sl = left->SideOf(ab), sr = right->SideOf(ab);
    CMeshEdge* be = left->edges[std::size_t((sl + 1) % 3)];
    CMeshEdge* ea = left->edges[std::size_t((sl + 2) % 3)];
    CMeshEdge* af = right->edges[std::size_t((sr + 1) % 3)];
    CMeshEdge* fb = right->edges[std::size_t((sr + 2) % 3)];
    SplitRecords made(elements_, edges_);
    made.Make();
    CMeshElement* t1 = left;
    CMeshElement* t2 = made.triangles[0];
    CMeshElement* t3 = right;
    CMeshElement* t4 = made.triangles[1];
    CMeshEdge* nb = made.new_edges[0];
    CMeshEdge* en = made.new_edges[1];
    CMeshEdge* fn = made.new_edges[2];
    // The ends' links of a-b before its record becomes a-node.
    CMeshEdge* const before_a = ab->PrevAt(a);
    CMeshEdge* const after_a = ab->NextAt(a);
    CMeshEdge* const before_b = ab->PrevAt(b);
    CMeshEdge* const after_b = ab->NextAt(b);
    UnqueueEdge(ab);
    UnlinkElement(left);
    UnlinkElement(right);
    ResetElement(t1);
    ResetElement(t3);
    // The new edge a-node is a new edge: no midside node, loads or conditions.
    ab->~CMeshEdge();
    CMeshEdge* an = new (ab) CMeshEdge();
    SetEdge(an, a, node, t1, t4);
    SetEdge(nb, node, b, t2, t3);
    SetEdge(en, node, e, t1, t2);
    SetEdge(fn, node, f, t3, t4);
    // At a the new edge keeps the old one's place; at b node-b takes it.
    an->PrevAt(a) = before_a;
    an->NextAt(a) = after_a;
    before_a->NextAt(a) = an;
    after_a->PrevAt(a) = an;
    nb->PrevAt(b) = before_b;
    nb->NextAt(b) = after_b;
    before_b->NextAt(b) = nb;
    after_b->PrevAt(b) = nb;
    // Around the node: towards b, e, a and f, counter-clockwise.
    CMeshEdge* ring[4] = {nb, en, an, fn};
    for (int k = 0; k < 4; ++k) {
        ring[k]->NextAt(node) = ring[(k + 1) % 4];
        ring[k]->PrevAt(node) = ring[(k + 3) % 4];
    }
    LinkInRingAfter(e, en, ea);
    LinkInRingAfter(f, fn, fb);
    ring_entries_[std::size_t(a)] = after_a;
    ring_entries_[std::size_t(b)] = after_b;
    ring_entries_[std::size_t(node)] = an;
    SetElementOnEdge(be, b, t2);
    SetElementOnEdge(af, a, t4);
    SetTriangle(t1, a, node, e, an, en, ea);
    SetTriangle(t2, e, node, b, en, nb, be);
    SetTriangle(t3, b, node, f, nb, fn, fb);
    SetTriangle(t4, f, node, a, fn, an, af);
    LinkElementAtEnd(t1);
    LinkElementAtEnd(t2);
    LinkElementAtEnd(t3);
    LinkElementAtEnd(t4);
    QueueEdge(ea);
    QueueEdge(be);
    QueueUnsettled(an);
    QueueUnsettled(nb);
    QueueEdge(fb);
    QueueEdge(af);
    return 1;
}

CMeshEdge* QXMesh::SetEdge(CMeshEdge* e, int tail, int head, CMeshElement* left, CMeshElement* right) {
    e->tail = tail;
    e->head = head;
    e->left = left;
    e->right = right;
    return e;
}

void QXMesh::LinkInRingAfter(int node, CMeshEdge* edge, CMeshEdge* before) {
    CMeshEdge* after = before->NextAt(node);
    before->NextAt(node) = edge;
    edge->PrevAt(node) = before;
    edge->NextAt(node) = after;
    after->PrevAt(node) = edge;
}

void QXMesh::SetElementOnEdge(CMeshEdge* edge, int from, CMeshElement* element) {
    if (edge->tail == from) {
        edge->left = element;
    } else {
        edge->right = element;
    }
}

void QXMesh::SetTriangle(CMeshElement* t, int c0, int c1, int c2, CMeshEdge* e01, CMeshEdge* e12, CMeshEdge* e20) {
    t->corners = {c0, c1, c2};
    t->edges = {e01, e12, e20};
}

void QXMesh::ResetElement(CMeshElement* t) {
    t->pairing = 0;
    t->inside_excavation = t->outside = t->joint_flag = 0;
    t->midsides = {-1, -1, -1};
    t->materials.SetAll(1);
    t->ring_position = t->element_number = -1;
    t->corner_joints_entry = -1;
}

// Every edge at a node just inserted satisfies the criterion once its
// neighbourhood does (the edges that the insertion and its swaps make at the
// node are those of the empty-circle triangulation), so testing them again
// would only repeat a third of the work.
void QXMesh::QueueUnsettled(CMeshEdge* edge) {
    if (settled_node_ >= 0 && edge->Touches(settled_node_)) return;
    QueueEdge(edge);
}

int QXMesh::ApexOf(const CMeshElement* triangle, int a, int b) {
    int apex = -1;
    for (int c : triangle->corners) {
        if (c != a && c != b) apex = c;
    }
    return apex;
}

void QXMesh::LegalizeQueuedEdges() {
    while (queue_head_ != nullptr) {
        CMeshEdge* edge = TakeQueueHead();
        if (edge->left != nullptr && edge->right != nullptr) LegalizeEdge(edge);
    }
}

bool QXMesh::InsideCircle(int a, int b, int c, int d) const {
    if (!jittered_.empty()) {
        // The nodes' own coordinates decide unless the four points lie on
        // one circle within a share of the determinant's terms far above
        // the rounding of its evaluation (so the sign is right) and far
        // below what any real model places: such ties the jitter breaks.
        const DPoint& pd = At(d);
        const double adx = At(a).x - pd.x, ady = At(a).y - pd.y;
        const double bdx = At(b).x - pd.x, bdy = At(b).y - pd.y;
        const double cdx = At(c).x - pd.x, cdy = At(c).y - pd.y;
        const double alift = adx * adx + ady * ady;
        const double blift = bdx * bdx + bdy * bdy;
        const double clift = cdx * cdx + cdy * cdy;
        const double bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
        const double det = alift * bc + blift * ca + clift * ab;
        const double terms = alift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                             blift * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                             clift * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
        if (std::fabs(det) > kCircleTieShare * terms) return det > 0.0;
    }
    const std::vector<DPoint>& xy = jittered_.empty() ? xy_ : jittered_;
    const DPoint& pa = xy[std::size_t(a)];
    const DPoint& pb = xy[std::size_t(b)];
    const DPoint& pc = xy[std::size_t(c)];
    const DPoint& pd = xy[std::size_t(d)];
    const double sign = robust_predicates::InCircle(pa, pb, pc, pd);
    if (sign != 0.0) return sign > 0.0;
    // On the circle. Raising one lifted point by a small amount changes the
    // determinant by the orientation of the three others (with a sign by its
    // place); raising d moves it outside. Each raise is infinitely larger than
    // those of the points below it, so the largest point decides unless its
    // three others lie on a line, and then the next.
    const DPoint* points[4] = {&pa, &pb, &pc, &pd};
    int order[4] = {0, 1, 2, 3};
    std::sort(std::begin(order), std::end(order), [&](int i, int j) {
        return points[i]->x != points[j]->x ? points[i]->x > points[j]->x : points[i]->y > points[j]->y;
    });
    for (int i : order) {
        double o = 0.0;
        switch (i) {
            case 0: o = robust_predicates::Orient2d(pd, pb, pc); break;
            case 1: o = robust_predicates::Orient2d(pa, pd, pc); break;
            case 2: o = robust_predicates::Orient2d(pa, pb, pd); break;
            default: o = -robust_predicates::Orient2d(pa, pb, pc); break;
        }
        if (o != 0.0) return o > 0.0;
    }
    return false;
}

bool QXMesh::LegalizeEdge(CMeshEdge* edge) {
    if (edge == nullptr) return false;
    CMeshElement* left = edge->left;
    CMeshElement* right = edge->right;
    if (left == nullptr || right == nullptr) return false;
    const int a = edge->tail, b = edge->head;
    const int e = ApexOf(left, a, b), f = ApexOf(right, a, b);
    // The pair (a, b, e), (b, a, f) becomes (a, f, e), (b, e, f) when f lies
    // inside the circle of (a, b, e), which is when the new pair's smaller
    // circumdiameter is below the old pair's.
    if (!InsideCircle(a, b, e, f)) return false;
    const double m1 = DoubledArea(a, f, e);
    const double m2 = DoubledArea(b, e, f);
    if (!(m1 > 0.0) || !(m2 > 0.0)) return false;
    // Neither new triangle may be flat within the tolerance over the new edge.
    const double limit = distance_tolerance_ * distance_tolerance_ * SquaredLength(e, f);
    if (!(m1 * m1 > limit) || !(m2 * m2 > limit)) return false;
    SwapDiagonal(edge, left, right, a, b, e, f);
    return true;
}

// The edge a-b of the triangles (a, b, e) and (b, a, f) becomes f-e of
// (a, f, e) and (b, e, f). The rings, the element ring and the queue end as
// deleting both triangles and creating the new ones would leave them; the
// records are reused instead of found again in the rings.
void QXMesh::SwapDiagonal(CMeshEdge* ab, CMeshElement* left, CMeshElement* right, int a, int b, int e, int f) {
    const int sl = left->SideOf(ab), sr = right->SideOf(ab);
    CMeshEdge* be = left->edges[std::size_t((sl + 1) % 3)];
    CMeshEdge* ea = left->edges[std::size_t((sl + 2) % 3)];
    CMeshEdge* af = right->edges[std::size_t((sr + 1) % 3)];
    CMeshEdge* fb = right->edges[std::size_t((sr + 2) % 3)];
    UnqueueEdge(ab);
    RemoveFromRing(a, ab);
    RemoveFromRing(b, ab);
    UnlinkElement(left);
    UnlinkElement(right);
    CMeshElement* t1 = left;
    CMeshElement* t2 = right;
    ResetElement(t1);
    ResetElement(t2);
    // The swapped edge is a new edge: no midside node, loads or conditions.
    ab->~CMeshEdge();
    CMeshEdge* fe = new (ab) CMeshEdge();
    fe->tail = f;
    fe->head = e;
    fe->left = t1;
    fe->right = t2;
    // Around f the new edge lies between f-b and f-a, around e between e-a and e-b.
    LinkInRingAfter(f, fe, fb);
    LinkInRingAfter(e, fe, ea);
    SetElementOnEdge(af, a, t1);
    SetElementOnEdge(ea, e, t1);
    SetElementOnEdge(be, b, t2);
    SetElementOnEdge(fb, f, t2);
    SetTriangle(t1, a, f, e, af, fe, ea);
    SetTriangle(t2, b, e, f, be, fe, fb);
    LinkElementAtEnd(t1);
    LinkElementAtEnd(t2);
    QueueUnsettled(af);
    QueueUnsettled(ea);
    QueueUnsettled(fb);
    QueueUnsettled(be);
}

void QXMesh::FanStartPolygon() {
    const int count = int(start_polygon_.size());
    auto next = [&](int i) { return (i + 1) % count; };
    auto prev = [&](int i) { return (i + count - 1) % count; };
    int p = 0, q = next(0), r = prev(0);
    bool from_r = true;
    while (q != r) {
        const int np = start_polygon_[std::size_t(p)];
        const int nq = start_polygon_[std::size_t(q)];
        const int nr = start_polygon_[std::size_t(r)];
        CMeshElement* t = CreateTriangleUnqueued(np, nr, nq, 0);
        QueueEdge(t->edges[1]);
        if (from_r) {
            p = r;
            r = prev(r);
        } else {
            p = q;
            q = next(q);
        }
        from_r = !from_r;
    }
}

std::vector<int> QXMesh::InsertionSequence() const {
    const std::size_t n = nodes_.size();
    std::vector<int> order;
    if (insertion_order_ == InsertionOrder::kIndex || n <= std::size_t(kFirstMeshNode)) {
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = int(i);
        return order;
    }
    double min_x, min_y, max_x, max_y;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    const double sx = max_x > min_x ? 65536.0 / (max_x - min_x) : 0.0;
    const double sy = max_y > min_y ? 65536.0 / (max_y - min_y) : 0.0;
    // Rounds of growing density, each along a Hilbert curve: every round
    // fills the gaps of the ones before, so that a new node meets few long
    // triangles (few swaps), and follows the curve (short walks). Keys hold
    // the rank in the high half and the index in the low half, so that nodes
    // at one place keep their index order.
    const std::size_t m = n - kFirstMeshNode;
    std::vector<std::uint32_t> curve(m);
    std::vector<std::uint64_t> keys(m);
    for (std::size_t i = 0; i < m; ++i) {
        const DPoint& p = xy_[i + kFirstMeshNode];
        curve[i] = hilbert_curve::Key(Quantize(p.x, min_x, sx), Quantize(p.y, min_y, sy));
        keys[i] = (std::uint64_t(ScatterRank(curve[i])) << 32) | std::uint64_t(i);
    }
    SortByHighHalf(keys);
    for (std::uint64_t& k : keys) {
        const std::size_t i = std::size_t(k & 0xFFFFFFFFu);
        k = (std::uint64_t(curve[i]) << 32) | std::uint64_t(i);
    }
    // Only the keys are needed from here on, and the sorts' buffers come after.
    curve.clear();
    curve.shrink_to_fit();
    // The last seven eighths of each prefix form a round.
    std::size_t end = m;
    while (end > 0) {
        const std::size_t begin = end > kSmallestRound ? end / 8 : 0;
        SortByHighHalf(keys, begin, end);
        end = begin;
    }
    order.reserve(n);
    for (int i = 0; i < kFirstMeshNode; ++i) order.push_back(i);
    for (std::uint64_t k : keys) order.push_back(int(k & 0xFFFFFFFFu) + kFirstMeshNode);
    return order;
}

void QXMesh::AdvanceProgress() {
    ProgressStep(-1, -1);
    CheckCancel();
}

void QXMesh::Triangulate(GKT_ProgressStep* step) {
    if (nodes_.size() < std::size_t(kFirstMeshNode)) return;
    // Whatever happens, the records get the nodes' own numbers back, and the
    // copied coordinates and the start polygon go.
    struct Restore {
        QXMesh& mesh;
        ~Restore() {
            mesh.EndInsertionNumbering();
            mesh.start_polygon_.clear();
            mesh.settled_node_ = -1;
        }
    };
    MeshGuardAllocation([&] {
        if (element_head_ != nullptr || edges_.LiveCount() != 0) ClearElements();
        // Each node inserted adds two triangles and three edges to the two
        // and five of the start polygon's fan: the records in one block.
        elements_.Reserve(2 * nodes_.size() - 6);
        edges_.Reserve(3 * nodes_.size() - 7);
        unconnected_nodes_.clear();
        location_steps_ = 0;
        SetDistanceTolerance();
        std::vector<int> order = InsertionSequence();
        double min_x, min_y, max_x, max_y;
        GetNodeExtents(min_x, min_y, max_x, max_y);
        {
            Restore restore{*this};
            // While the nodes are numbered by insertion, everything a node's
            // insertion touches lies close together in memory.
            insertion_order_nodes_ = std::move(order);
            const std::vector<int>& node_of = insertion_order_nodes_;
            // The jitter is drawn node by node in index order. Then both
            // copies go into the order of insertion with no third array: the
            // jitter through the nodes' coordinates, which the node records
            // hold as well and give back.
            // Each step in parts side by side, a part's draws from where
            // its first node's are in the sequence.
            std::vector<DPoint> jittered(xy_.size());
            const std::size_t count = xy_.size();
            RunOverParts(count, [&](std::size_t k, std::size_t parts) {
                const auto [begin, end] = PartOf(k, parts, count);
                CMeshRandom random = random_;
                random.Skip(2 * std::uint64_t(begin));
                for (std::size_t i = begin; i < end; ++i) {
                    const double u1 = random.Uniform();
                    const double u2 = random.Uniform();
                    const DPoint q{xy_[i].x - min_x, xy_[i].y - min_y};
                    jittered[i] = {q.x + u1 * (kJitterShare * base_tolerance_ * q.x),
                                   q.y + u2 * (kJitterShare * base_tolerance_ * q.y)};
                }
            });
            random_.Skip(2 * std::uint64_t(count));
            RunOverParts(node_of.size(), [&](std::size_t k, std::size_t parts) {
                const auto [begin, end] = PartOf(k, parts, node_of.size());
                for (std::size_t i = begin; i < end; ++i) xy_[i] = jittered[std::size_t(node_of[i])];
            });
            RunOverParts(node_of.size(), [&](std::size_t k, std::size_t parts) {
                const auto [begin, end] = PartOf(k, parts, node_of.size());
                for (std::size_t i = begin; i < end; ++i) {
                    const CMeshNode& node = nodes_[std::size_t(node_of[i])];
                    jittered[i] = {node.x_, node.y_};
                }
            });
            xy_.swap(jittered);
            jittered_ = std::move(jittered);
            start_polygon_.assign(std::begin(kStartPolygon), std::end(kStartPolygon));
            if (step) {
                step->set_fraction(0.2);
                AdvanceProgress();
            }
            FanStartPolygon();
            if (step) {
                step->set_fraction(0.3);
                AdvanceProgress();
            }
            LegalizeQueuedEdges();
            InsertAllNodes(step);
            // The size measures, left out while swaps replaced triangles,
            // come with the corners' own numbers as the numbering ends.
            if (step) {
                step->set_fraction(0.7);
                AdvanceProgress();
            }
        }
        OrderElementRing();
        SetChanged(1);
        if (step) {
            step->set_fraction(0.8);
            AdvanceProgress();
        }
        return 0;
    });
}

void QXMesh::OrderElementRing() {
    if (element_head_ == nullptr) return;
    // The bounding nodes rank after every real node, so that the model's
    // elements come first and each element starts at a node of the model.
    const std::size_t count = nodes_.size();
    auto rank = [count](int node) {
        return node < kFirstMeshNode ? std::uint32_t(std::size_t(node) + count) : std::uint32_t(node);
    };
    // Counting by first rank, then the few elements of each by their other
    // two: the first pass turns the corners and counts, the second places
    // each element, both in the order of memory, far quicker than following
    // the ring, and in parts side by side. The buckets' elements land in any
    // order, which their sort by the other two ranks settles: no two
    // elements have the same three corners.
    std::vector<std::uint32_t> start(count + kFirstMeshNode + 1, 0);
    auto add = [](std::uint32_t& counter) {
        return std::atomic_ref<std::uint32_t>(counter).fetch_add(1, std::memory_order_relaxed);
    };
    elements_.SortFreed();
    const std::size_t m = elements_.LiveCount();
    RunOverParts(m, [&](std::size_t part, std::size_t parts) {
        elements_.ForEachLiveOfPart(part, parts, [&](CMeshElement* e) {
            const std::uint32_t r[3] = {rank(e->corners[0]), rank(e->corners[1]), rank(e->corners[2])};
            const std::ptrdiff_t lowest = std::min_element(std::begin(r), std::end(r)) - std::begin(r);
            // The sides turn with the corners: side k runs from corner k to k + 1.
            std::rotate(e->corners.begin(), e->corners.begin() + lowest, e->corners.end());
            std::rotate(e->edges.begin(), e->edges.begin() + lowest, e->edges.end());
            std::rotate(e->midsides.begin(), e->midsides.begin() + lowest, e->midsides.end());
            if (e->corner_joints_entry >= 0) {
                std::array<int, 3>& joints = corner_joints_[std::size_t(e->corner_joints_entry)];
                std::rotate(joints.begin(), joints.begin() + lowest, joints.end());
            }
            add(start[r[lowest] + 1]);
        });
    });
    const std::size_t buckets = start.size() - 1;
    for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    // Placing moves each bucket's start to the next one's, so that bucket
    // b then runs from start[b - 1] (or 0) to start[b]. Each element is
    // placed with its other two ranks, so that the few of a bucket are
    // sorted without going back to their records.
    struct Placed {
        std::uint64_t ranks;
        CMeshElement* element;
    };
    std::vector<Placed> sorted(m);
    RunOverParts(m, [&](std::size_t part, std::size_t parts) {
        elements_.ForEachLiveOfPart(part, parts, [&](CMeshElement* e) {
            sorted[add(start[rank(e->corners[0])])] = {
                std::uint64_t(rank(e->corners[1])) << 32 | rank(e->corners[2]), e};
        });
    });
    // Elements that would share their corners keep an order of their own.
    auto before = [](const Placed& x, const Placed& y) {
        return x.ranks < y.ranks || (x.ranks == y.ranks && std::less<const CMeshElement*>()(x.element, y.element));
    };
    RunOverParts(m, [&](std::size_t part, std::size_t parts) {
        for (auto [b, last] = PartOf(part, parts, buckets); b < last; ++b) {
            const std::size_t first = b == 0 ? 0 : start[b - 1];
            // A bucket mostly holds the few elements around one node; a node
            // with a wide fan is sorted as any range.
            if (start[b] - first > 16) {
                std::sort(sorted.begin() + std::ptrdiff_t(first), sorted.begin() + std::ptrdiff_t(start[b]), before);
                continue;
            }
            for (std::size_t i = first + 1; i < start[b]; ++i) {
                const Placed p = sorted[i];
                std::size_t j = i;
                for (; j > first && before(p, sorted[j - 1]); --j) sorted[j] = sorted[j - 1];
                sorted[j] = p;
            }
        }
    });
    RunOverParts(m, [&](std::size_t part, std::size_t parts) {
        for (auto [i, last] = PartOf(part, parts, m); i < last; ++i) {
            sorted[i].element->next = sorted[i + 1 == m ? 0 : i + 1].element;
            sorted[i].element->prev = sorted[i == 0 ? m - 1 : i - 1].element;
        }
    });
    element_head_ = sorted[0].element;
    ElementsChanged();
}

void QXMesh::InsertAllNodes(GKT_ProgressStep* step) {
    last_inserted_ = start_polygon_[0];
    const int count = int(nodes_.size());
    for (int k = 0; k < count; ++k) {
        if (k % 20 == 0) {
            if (step) step->set_fraction(0.3 + 0.4 * double(k) / double(count));
            AdvanceProgress();
        }
        // The start polygon's nodes come first.
        if (k < int(start_polygon_.size())) continue;
        settled_node_ = k;
        if (InsertNode(k)) {
            last_inserted_ = k;
            LegalizeQueuedEdges();
            settled_node_ = -1;
        } else {
            settled_node_ = -1;
            ClearEdgeQueue();
            unconnected_nodes_.push_back(insertion_order_nodes_[std::size_t(k)]);
        }
    }
    std::sort(unconnected_nodes_.begin(), unconnected_nodes_.end());
}

void QXMesh::EndInsertionNumbering() noexcept {
    if (insertion_order_nodes_.empty()) return;
    const std::vector<int>& node_of = insertion_order_nodes_;
    edges_.SortFreed();
    elements_.SortFreed();
    RunTwoInParts(
        elements_.LiveCount() + edges_.LiveCount(),
        [&](std::size_t k, std::size_t parts) {
            edges_.ForEachLiveOfPart(k, parts, [&](CMeshEdge* e) {
                e->tail = node_of[std::size_t(e->tail)];
                e->head = node_of[std::size_t(e->head)];
            });
        },
        [&](std::size_t k, std::size_t parts) {
            elements_.ForEachLiveOfPart(k, parts, [&](CMeshElement* t) {
                for (int& c : t->corners) c = node_of[std::size_t(c)];
            });
        });
    // The copies go before the ring entries' new array is made, so that
    // they never sit beside it: the coordinates come back in index order
    // from the node records.
    jittered_.clear();
    jittered_.shrink_to_fit();
    for (std::size_t i = 0; i < xy_.size(); ++i) xy_[i] = {nodes_[i].x_, nodes_[i].y_};
    // Ring entries move to their nodes' places: into a new array when there
    // is room for one (independent stores), else cycle by cycle in place.
    std::vector<int>& order = insertion_order_nodes_;
    std::vector<CMeshEdge*> entries;
    if (order.size() == ring_entries_.size()) {
        try {
            entries.resize(order.size());
        } catch (const std::bad_alloc&) {
            entries.clear();
        }
    }
    if (!entries.empty()) {
        for (std::size_t k = 0; k < order.size(); ++k) entries[std::size_t(order[k])] = ring_entries_[k];
        ring_entries_.swap(entries);
    } else {
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k] < 0) continue;
            CMeshEdge* carried = ring_entries_[k];
            std::size_t at = k;
            while (order[at] >= 0) {
                const std::size_t to = std::size_t(order[at]);
                order[at] = ~order[at];
                std::swap(carried, ring_entries_[to]);
                at = to;
            }
        }
        for (int& o : order) o = ~o;
    }
    last_inserted_ = order[std::size_t(last_inserted_)];
    order.clear();
    order.shrink_to_fit();
}
