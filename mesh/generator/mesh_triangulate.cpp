#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"

namespace {

// The start polygon: the four bounding nodes in next order.
constexpr int kStartPolygon[4] = {kBoundingNodeUpperRight, kBoundingNodeLowerRight, kBoundingNodeLowerLeft,
                                  kBoundingNodeUpperLeft};

// Jitter of a coordinate: up to this share of the base tolerance times the coordinate.
constexpr double kJitterShare = 0.1;

// The bounding box's margin on each side, in widths and heights of the nodes' extents.
constexpr double kBoundingMargin = 2.5;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

// Position along a Hilbert curve over a 65536 x 65536 grid.
std::uint64_t HilbertKey(std::uint32_t x, std::uint32_t y) {
    constexpr std::uint32_t n = 1u << 16;
    std::uint64_t d = 0;
    for (std::uint32_t s = n / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1u : 0u;
        const std::uint32_t ry = (y & s) ? 1u : 0u;
        d += std::uint64_t(s) * s * ((3u * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

std::uint32_t Quantize(double v, double low, double scale) {
    const double q = std::floor((v - low) * scale);
    if (!(q > 0.0)) return 0;
    return q >= 65535.0 ? 65535u : std::uint32_t(q);
}

}  // namespace

double QXMesh::DoubledArea(int p, int q, int r) const {
    const CMeshNode& np = nodes_[std::size_t(p)];
    const CMeshNode& nq = nodes_[std::size_t(q)];
    const CMeshNode& nr = nodes_[std::size_t(r)];
    return (np.y() - nr.y()) * (nr.x() - nq.x()) - (np.x() - nr.x()) * (nr.y() - nq.y());
}

double QXMesh::CircumDiameterSquared(int p, int q, int r) const {
    const double m = DoubledArea(p, q, r);
    if (!(m > area_tolerance_)) return -1.0;
    const CMeshNode& np = nodes_[std::size_t(p)];
    const CMeshNode& nq = nodes_[std::size_t(q)];
    const CMeshNode& nr = nodes_[std::size_t(r)];
    const double pq = (nq.x() - np.x()) * (nq.x() - np.x()) + (nq.y() - np.y()) * (nq.y() - np.y());
    const double rp = (np.x() - nr.x()) * (np.x() - nr.x()) + (np.y() - nr.y()) * (np.y() - nr.y());
    const double qr = (nr.x() - nq.x()) * (nr.x() - nq.x()) + (nr.y() - nq.y()) * (nr.y() - nq.y());
    return pq * rp * qr / (m * m);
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
    for (int i = 0; i < 4; ++i) {
        CMeshNode& node = nodes_[std::size_t(i)];
        node.initial_x_ = corners[i][0];
        node.initial_y_ = corners[i][1];
        MoveNode(i, corners[i][0], corners[i][1]);
    }
}

bool QXMesh::PointInTriangle(int c0, int c1, int c2, int node, bool& inside, bool& on_edge, int& edge_node1,
                             int& edge_node2) const {
    inside = on_edge = false;
    edge_node1 = edge_node2 = -1;
    const int corner[3] = {c0, c1, c2};
    const CMeshNode& p = nodes_[std::size_t(node)];
    double d[3];
    for (int s = 0; s < 3; ++s) {
        const CMeshNode& a = nodes_[std::size_t(corner[s])];
        const CMeshNode& b = nodes_[std::size_t(corner[(s + 1) % 3])];
        d[s] = Cross(b.x() - a.x(), b.y() - a.y(), p.x() - a.x(), p.y() - a.y());
    }
    if (d[0] > 0.0 && d[1] > 0.0 && d[2] > 0.0) {
        inside = true;
        return true;
    }
    for (int s = 0; s < 3; ++s) {
        if (!(std::fabs(d[s]) < area_tolerance_)) continue;
        const CMeshNode& a = nodes_[std::size_t(corner[s])];
        const CMeshNode& b = nodes_[std::size_t(corner[(s + 1) % 3])];
        const double ex = b.x() - a.x(), ey = b.y() - a.y();
        const double along = Dot(ex, ey, p.x() - a.x(), p.y() - a.y());
        if (along >= 0.0 && along <= Dot(ex, ey, ex, ey)) {
            on_edge = true;
            edge_node1 = corner[s];
            edge_node2 = corner[(s + 1) % 3];
            return true;
        }
    }
    return false;
}

CMeshElement* QXMesh::LocateNode(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2) {
    inside = on_edge = false;
    edge_node1 = edge_node2 = -1;
    if (GetNode(node) == nullptr || element_head_ == nullptr) return nullptr;
    int from = GetNode(last_inserted_) != nullptr ? last_inserted_ : kStartPolygon[0];
    // Each step moves to another node; a walk longer than the mesh has
    // elements goes round in circles, and a plain search ends it.
    const std::size_t limit = elements_.LiveCount() + 16;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        CMeshEdge* after = nullptr;
        CMeshEdge* before = nullptr;
        FindRingWedge(from, node, after, before);
        if (before == nullptr) break;
        CMeshElement* t = before->ElementAfter(from);
        if (t == nullptr) return nullptr;
        if (PointInTriangle(t->corners[0], t->corners[1], t->corners[2], node, inside, on_edge, edge_node1,
                            edge_node2)) {
            return t;
        }
        from = after->FarNode(from);
    }
    return SearchAllElements(node, inside, on_edge, edge_node1, edge_node2);
}

CMeshElement* QXMesh::SearchAllElements(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2) {
    CMeshElement* t = element_head_;
    do {
        if (PointInTriangle(t->corners[0], t->corners[1], t->corners[2], node, inside, on_edge, edge_node1,
                            edge_node2)) {
            return t;
        }
        t = t->next;
    } while (t != element_head_);
    return nullptr;
}

bool QXMesh::CoincidesWithCorner(int node, const CMeshElement* element) const {
    const CMeshNode& p = nodes_[std::size_t(node)];
    for (int c : element->corners) {
        const CMeshNode& q = nodes_[std::size_t(c)];
        if (std::fabs(p.initial_x() - q.initial_x()) < area_tolerance_ &&
            std::fabs(p.initial_y() - q.initial_y()) < area_tolerance_) {
            return true;
        }
    }
    return false;
}

int QXMesh::InsertNode(int node) {
    CMeshNode* p = GetNode(node);
    if (p == nullptr) return 0;
    area_tolerance_ = std::fabs((p->x() + p->y()) * base_tolerance_) * tolerance_scale_;
    if (area_tolerance_ == 0.0) area_tolerance_ = base_tolerance_ * tolerance_scale_ * tolerance_scale_;
    bool inside = false, on_edge = false;
    int n1 = -1, n2 = -1;
    CMeshElement* t = LocateNode(node, inside, on_edge, n1, n2);
    if (t == nullptr) return 0;
    // A node at the place of a corner, before the jitter moved both apart,
    // would only make slivers.
    if (CoincidesWithCorner(node, t)) return 0;
    if (inside) return SplitTriangle(t, node);
    for (int end : {n1, n2}) {
        const CMeshNode& q = nodes_[std::size_t(end)];
        if (std::fabs(p->x() - q.x()) < area_tolerance_ && std::fabs(p->y() - q.y()) < area_tolerance_) return 0;
    }
    CMeshEdge* edge = FindEdge(n1, n2);
    if (edge == nullptr) return 0;
    const int a = edge->tail, b = edge->head;
    CMeshElement* left = edge->left;
    CMeshElement* right = edge->right;
    auto apex = [a, b](const CMeshElement* e) {
        for (int c : e->corners) {
            if (c != a && c != b) return c;
        }
        return -1;
    };
    const int e = left ? apex(left) : -1;
    const int f = right ? apex(right) : -1;
    // The on-edge band is as wide as the area tolerance, which is fixed in
    // coordinate units: where elements are small against it, the node can lie
    // beyond a thin neighbour, and the split would turn that one clockwise.
    // Such a node is inserted into the triangle that strictly holds it.
    if ((left && !(DoubledArea(a, node, e) > 0.0 && DoubledArea(e, node, b) > 0.0)) ||
        (right && !(DoubledArea(b, node, f) > 0.0 && DoubledArea(f, node, a) > 0.0))) {
        return InsertStrictlyInside(node);
    }
    DeleteElement(left);
    DeleteElement(right);
    if (left) {
        CMeshElement* t1 = CreateTriangleUnqueued(a, node, e, CircumDiameterSquared(a, node, e), 0);
        CMeshElement* t2 = CreateTriangleUnqueued(e, node, b, CircumDiameterSquared(e, node, b), 0);
        QueueEdge(t1->edges[2]);
        QueueEdge(t2->edges[2]);
        QueueEdge(t1->edges[0]);
        QueueEdge(t2->edges[1]);
    }
    if (right) {
        CMeshElement* t1 = CreateTriangleUnqueued(b, node, f, CircumDiameterSquared(b, node, f), 0);
        CMeshElement* t2 = CreateTriangleUnqueued(f, node, a, CircumDiameterSquared(f, node, a), 0);
        QueueEdge(t1->edges[2]);
        QueueEdge(t2->edges[2]);
        QueueEdge(t2->edges[1]);
        QueueEdge(t1->edges[0]);
    }
    return 1;
}

int QXMesh::SplitTriangle(CMeshElement* t, int node) {
    const int c0 = t->corners[0], c1 = t->corners[1], c2 = t->corners[2];
    DeleteElement(t);
    CMeshElement* a = CreateTriangleUnqueued(c0, c1, node, CircumDiameterSquared(c0, c1, node), 0);
    CMeshElement* b = CreateTriangleUnqueued(c1, c2, node, CircumDiameterSquared(c1, c2, node), 0);
    CMeshElement* c = CreateTriangleUnqueued(c2, c0, node, CircumDiameterSquared(c2, c0, node), 0);
    QueueEdge(a->edges[0]);
    QueueEdge(b->edges[0]);
    QueueEdge(c->edges[0]);
    return 1;
}

int QXMesh::InsertStrictlyInside(int node) {
    CMeshElement* t = element_head_;
    do {
        bool inside = false, on_edge = false;
        int n1 = -1, n2 = -1;
        PointInTriangle(t->corners[0], t->corners[1], t->corners[2], node, inside, on_edge, n1, n2);
        if (inside) return CoincidesWithCorner(node, t) ? 0 : SplitTriangle(t, node);
        t = t->next;
    } while (t != element_head_);
    return 0;
}

void QXMesh::LegalizeQueuedEdges() {
    while (queue_head_ != nullptr) {
        CMeshEdge* edge = TakeQueueHead();
        if (edge->left != nullptr && edge->right != nullptr) LegalizeEdge(edge);
    }
}

bool QXMesh::LegalizeEdge(CMeshEdge* edge) {
    if (edge == nullptr) return false;
    CMeshElement* left = edge->left;
    CMeshElement* right = edge->right;
    if (left == nullptr || right == nullptr) return false;
    const int a = edge->tail, b = edge->head;
    int e = -1, f = -1;
    for (int c : left->corners) {
        if (c != a && c != b) e = c;
    }
    for (int c : right->corners) {
        if (c != a && c != b) f = c;
    }
    const double m1 = DoubledArea(a, f, e);
    const double m2 = DoubledArea(b, e, f);
    // Keep the edge unless the quadrilateral a-f-b-e is strictly convex.
    if (!(m1 > area_tolerance_) || !(m2 > area_tolerance_)) return false;
    const CMeshNode& na = nodes_[std::size_t(a)];
    const CMeshNode& nb = nodes_[std::size_t(b)];
    const CMeshNode& ne = nodes_[std::size_t(e)];
    const CMeshNode& nf = nodes_[std::size_t(f)];
    auto square = [](const CMeshNode& p, const CMeshNode& q) {
        return (q.x() - p.x()) * (q.x() - p.x()) + (q.y() - p.y()) * (q.y() - p.y());
    };
    const double ef = square(ne, nf);
    const double new1 = square(na, ne) * square(na, nf) * ef / (m1 * m1);
    const double new2 = square(nb, nf) * square(nb, ne) * ef / (m2 * m2);
    const double new_size = std::min(new1, new2);
    double old_size = std::min(left->size, right->size);
    if (old_size < 0.0) old_size = std::max(left->size, right->size);
    if (!(old_size > new_size)) return false;
    SwapDiagonal(edge, left, right, a, b, e, f, new1, new2);
    return true;
}

void QXMesh::SwapDiagonal(CMeshEdge*, CMeshElement* left, CMeshElement* right, int a, int b, int e, int f,
                          double size1, double size2) {
    DeleteElement(left);
    DeleteElement(right);
    CMeshElement* t1 = CreateTriangleUnqueued(a, f, e, size1, 0);
    CMeshElement* t2 = CreateTriangleUnqueued(b, e, f, size2, 0);
    QueueEdge(t1->edges[0]);
    QueueEdge(t1->edges[2]);
    QueueEdge(t2->edges[2]);
    QueueEdge(t2->edges[0]);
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
        CMeshElement* t = CreateTriangleUnqueued(np, nr, nq, CircumDiameterSquared(np, nr, nq), 0);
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
    order.reserve(n);
    for (int i = 0; i < kFirstMeshNode && std::size_t(i) < n; ++i) order.push_back(i);
    if (insertion_order_ == InsertionOrder::kIndex || n <= std::size_t(kFirstMeshNode)) {
        for (std::size_t i = kFirstMeshNode; i < n; ++i) order.push_back(int(i));
        return order;
    }
    double min_x, min_y, max_x, max_y;
    min_x = max_x = nodes_[kFirstMeshNode].initial_x();
    min_y = max_y = nodes_[kFirstMeshNode].initial_y();
    for (std::size_t i = kFirstMeshNode; i < n; ++i) {
        min_x = std::min(min_x, nodes_[i].initial_x());
        max_x = std::max(max_x, nodes_[i].initial_x());
        min_y = std::min(min_y, nodes_[i].initial_y());
        max_y = std::max(max_y, nodes_[i].initial_y());
    }
    const double sx = max_x > min_x ? 65536.0 / (max_x - min_x) : 0.0;
    const double sy = max_y > min_y ? 65536.0 / (max_y - min_y) : 0.0;
    // Curve position in the high half, the index in the low half: nodes at one
    // place keep their index order.
    std::vector<std::uint64_t> keys(n - kFirstMeshNode);
    for (std::size_t i = kFirstMeshNode; i < n; ++i) {
        const std::uint64_t h = HilbertKey(Quantize(nodes_[i].initial_x(), min_x, sx),
                                           Quantize(nodes_[i].initial_y(), min_y, sy));
        keys[i - kFirstMeshNode] = (h << 32) | std::uint64_t(i);
    }
    std::sort(keys.begin(), keys.end());
    for (std::uint64_t k : keys) order.push_back(int(k & 0xFFFFFFFFu));
    return order;
}

void QXMesh::AdvanceProgress() {
    ProgressStep(-1, -1);
    CheckCancel();
}

void QXMesh::Triangulate(GKT_ProgressStep* step) {
    if (nodes_.size() < std::size_t(kFirstMeshNode)) return;
    // Whatever happens, the nodes end where they were and the start polygon goes.
    struct Restore {
        QXMesh& mesh;
        ~Restore() {
            for (std::size_t i = 0; i < mesh.nodes_.size(); ++i) {
                CMeshNode& node = mesh.nodes_[i];
                node.x_ = node.initial_x_;
                node.y_ = node.initial_y_;
            }
            mesh.node_index_.Invalidate();
            mesh.start_polygon_.clear();
        }
    };
    MeshGuardAllocation([&] {
        if (element_head_ != nullptr || edges_.LiveCount() != 0) ClearElements();
        unconnected_nodes_.clear();
        for (CMeshNode& node : nodes_) {
            node.initial_x_ = node.x_;
            node.initial_y_ = node.y_;
        }
        {
            Restore restore{*this};
            start_polygon_.assign(std::begin(kStartPolygon), std::end(kStartPolygon));
            for (std::size_t i = 0; i < nodes_.size(); ++i) {
                CMeshNode& node = nodes_[i];
                const double u1 = random_.Uniform();
                const double u2 = random_.Uniform();
                node.x_ = node.x_ + u1 * (kJitterShare * base_tolerance_ * node.x_);
                node.y_ = node.y_ + u2 * (kJitterShare * base_tolerance_ * node.y_);
            }
            node_index_.Invalidate();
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
            if (step) {
                step->set_fraction(0.7);
                AdvanceProgress();
            }
        }
        SetChanged(1);
        if (step) {
            step->set_fraction(0.8);
            AdvanceProgress();
        }
        return 0;
    });
}

void QXMesh::InsertAllNodes(GKT_ProgressStep* step) {
    // The area tolerance is a length times 1e-9; in a model less than a unit
    // across it would be as large as the elements' areas, so it shrinks with
    // the model there.
    double min_x, min_y, max_x, max_y;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    const double extent = std::max(max_x - min_x, max_y - min_y);
    tolerance_scale_ = extent > 0.0 && extent < 1.0 ? extent : 1.0;
    last_inserted_ = start_polygon_[0];
    const std::vector<int> order = InsertionSequence();
    const double count = double(nodes_.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k % 20 == 0) {
            if (step) step->set_fraction(0.3 + 0.4 * double(k) / count);
            AdvanceProgress();
        }
        const int i = order[k];
        if (std::find(start_polygon_.begin(), start_polygon_.end(), i) != start_polygon_.end()) continue;
        if (InsertNode(i)) {
            last_inserted_ = i;
            LegalizeQueuedEdges();
        } else {
            ClearEdgeQueue();
            unconnected_nodes_.push_back(i);
        }
    }
    std::sort(unconnected_nodes_.begin(), unconnected_nodes_.end());
}
