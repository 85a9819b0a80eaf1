#pragma once

// Checks of a mesh's structure that the tests of several mesh operations
// share. They recompute everything from the node coordinates and the records
// and use nothing of the mesh's own geometry code.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"

namespace mesh_checks {

inline std::vector<const CMeshElement*> Elements(const QXMesh& mesh) {
    std::vector<const CMeshElement*> out;
    const CMeshElement* e = mesh.GetFirstElement();
    if (e == nullptr) return out;
    do {
        out.push_back(e);
        e = e->next;
    } while (e != mesh.GetFirstElement() && out.size() <= std::size_t(mesh.GetTriangleCount()));
    return out;
}

inline long double Area2(const QXMesh& mesh, int a, int b, int c) {
    const CMeshNode* p = mesh.GetNode(a);
    const CMeshNode* q = mesh.GetNode(b);
    const CMeshNode* r = mesh.GetNode(c);
    return ((long double)q->x() - p->x()) * ((long double)r->y() - p->y()) -
           ((long double)q->y() - p->y()) * ((long double)r->x() - p->x());
}

// The element that precedes the edge counter-clockwise around node.
inline const CMeshElement* ElementBefore(const CMeshEdge* e, int node) {
    return node == e->tail ? e->right : e->left;
}

// Every edge found by walking every node's ring; fails on a broken ring. A
// ring is a fan: its edges counter-clockwise through one full turn, each edge
// of the node in it once, and between two edges that follow each other either
// the element that has both or none. Edges to coincident nodes (the copies of
// a split joint vertex) may share a direction; only an empty gap can lie
// between two such edges, so the step from one to the next turns by nothing.
inline std::set<const CMeshEdge*> RingEdges(const QXMesh& mesh) {
    std::set<const CMeshEdge*> edges;
    // The ends whose rings hold each edge: 1 the tail, 2 the head.
    std::map<const CMeshEdge*, int> ends_seen;
    const std::size_t limit = std::size_t(mesh.GetEdgeCount()) + 2;
    for (int n = 0; n < mesh.GetNodeCount(); ++n) {
        const CMeshEdge* first = mesh.GetRingEntry(n);
        if (first == nullptr || mesh.GetNode(n)->midside) continue;
        const CMeshEdge* e = first;
        std::size_t steps = 0;
        double turn = 0.0;
        do {
            EXPECT_TRUE(e->Touches(n)) << "node " << n;
            int& seen = ends_seen[e];
            const int end = n == e->tail ? 1 : 2;
            EXPECT_FALSE(seen & end) << "an edge twice in the ring of node " << n;
            seen |= end;
            const CMeshEdge* next = e->NextAt(n);
            EXPECT_EQ(next->PrevAt(n), e) << "node " << n;
            EXPECT_EQ(e->ElementAfter(n), ElementBefore(next, n))
                << "ring of node " << n << " is no fan between its edges to " << e->FarNode(n) << " and "
                << next->FarNode(n);
            edges.insert(e);
            if (first->NextAt(n) != first) {
                const CMeshNode* p = mesh.GetNode(n);
                const CMeshNode* a = mesh.GetNode(e->FarNode(n));
                const CMeshNode* b = mesh.GetNode(next->FarNode(n));
                const double ax = a->x() - p->x(), ay = a->y() - p->y();
                const double bx = b->x() - p->x(), by = b->y() - p->y();
                double d = 0.0;
                // Exactly one direction (cross 0, dot positive): no turn.
                if (ax * by - ay * bx != 0.0 || ax * bx + ay * by <= 0.0) {
                    d = std::atan2(by, bx) - std::atan2(ay, ax);
                    while (d <= 0.0) d += 2.0 * M_PI;
                }
                EXPECT_TRUE(d > 0.0 || e->ElementAfter(n) == nullptr)
                    << "an element between two edges in one direction at node " << n;
                turn += d;
            }
            e = next;
        } while (e != first && ++steps < limit);
        EXPECT_LT(steps, limit) << "ring of node " << n << " does not close";
        // Counter-clockwise order: one full turn around the node.
        if (first->NextAt(n) != first) {
            EXPECT_NEAR(turn, 2.0 * M_PI, 1e-6) << "ring of node " << n << " is not in counter-clockwise order";
        }
    }
    for (const auto& [e, seen] : ends_seen) {
        EXPECT_EQ(seen, 3) << "edge " << e->tail << "-" << e->head << " not in the rings of both its ends";
    }
    return edges;
}

// Elements counter-clockwise with their edges on the right sides, every edge
// in both rings with its elements in the element ring, and no element
// referring to an edge that is not live.
inline void ExpectConsistent(const QXMesh& mesh) {
    const std::vector<const CMeshElement*> elements = Elements(mesh);
    ASSERT_EQ(int(elements.size()), mesh.GetTriangleCount());
    const std::set<const CMeshElement*> element_set(elements.begin(), elements.end());
    const std::set<const CMeshEdge*> edges = RingEdges(mesh);
    EXPECT_EQ(int(edges.size()), mesh.GetEdgeCount());
    for (const CMeshElement* t : elements) {
        EXPECT_EQ(t->next->prev, t);
        EXPECT_GT(Area2(mesh, t->corners[0], t->corners[1], t->corners[2]), 0.0L)
            << "clockwise or flat triangle " << t->corners[0] << " " << t->corners[1] << " " << t->corners[2];
        for (int s = 0; s < 3; ++s) {
            const CMeshEdge* e = t->edges[std::size_t(s)];
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(edges.count(e)) << "an element refers to an edge that is not live";
            const int a = t->corners[std::size_t(s)], b = t->corners[std::size_t((s + 1) % 3)];
            if (e->tail == a) {
                EXPECT_EQ(e->head, b);
                EXPECT_EQ(e->left, t);
            } else {
                EXPECT_EQ(e->tail, b);
                EXPECT_EQ(e->head, a);
                EXPECT_EQ(e->right, t);
            }
        }
    }
    for (const CMeshEdge* e : edges) {
        EXPECT_TRUE(e->left != nullptr || e->right != nullptr) << "an edge without elements";
        for (const CMeshElement* t : {e->left, e->right}) {
            if (t != nullptr) {
                EXPECT_TRUE(element_set.count(t)) << "an edge refers to a freed element";
                EXPECT_GE(t->SideOf(e), 0);
            }
        }
    }
}

// At every point that joints split into a group of coincident nodes: the
// elements of each node of the group in one fan around it (one gap in its
// ring, leaving aside those between edges to two copies of one node), each
// fan ending where the next one starts (at a copy of the same node), the
// fans together once around the point or, at the edge of the elements, once
// along a chain from the first to the last; the elements outside the model,
// like those inside an excavation, on one node of the group. A node of the
// group without elements is a wedge without any (one outside a mesh that has
// no elements there).
inline void ExpectJointFans(const QXMesh& mesh) {
    using Point = std::pair<double, double>;
    auto far_point = [&](const CMeshEdge* e, int g) {
        const CMeshNode* q = mesh.GetNode(e->FarNode(g));
        return Point{q->x(), q->y()};
    };
    for (int n = 0; n < mesh.GetNodeCount(); ++n) {
        const CMeshNode* node = mesh.GetNode(n);
        std::vector<int> group;
        if (!node->group_master || node->midside || mesh.GetCoincidentNodes(n, group) < 2) continue;
        double turn = 0.0;
        std::set<int> with_outside, with_excavated;
        std::multiset<Point> starts, ends;
        for (const int g : group) {
            const CMeshEdge* first = mesh.GetRingEntry(g);
            if (first == nullptr) continue;
            const CMeshNode* p = mesh.GetNode(g);
            int gaps = 0;
            const CMeshEdge* e = first;
            std::size_t steps = 0;
            do {
                const CMeshEdge* next = e->NextAt(g);
                if (const CMeshElement* t = e->ElementAfter(g)) {
                    const CMeshNode* a = mesh.GetNode(e->FarNode(g));
                    const CMeshNode* b = mesh.GetNode(next->FarNode(g));
                    const double ax = a->x() - p->x(), ay = a->y() - p->y();
                    const double bx = b->x() - p->x(), by = b->y() - p->y();
                    turn += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
                    if (t->outside) with_outside.insert(g);
                    if (t->inside_excavation) with_excavated.insert(g);
                } else if (far_point(e, g) != far_point(next, g)) {
                    ++gaps;
                    ends.insert(far_point(e, g));
                    starts.insert(far_point(next, g));
                }
                e = next;
            } while (e != first && ++steps <= std::size_t(mesh.GetEdgeCount()));
            EXPECT_EQ(gaps, 1) << "the elements of node " << g << " of the group at " << n << " are not one fan";
        }
        ASSERT_FALSE(starts.empty()) << "no elements at the group at " << n;
        // The borders of the fans that meet none of another: none around the
        // point, the two ends of the chain at the edge of the elements.
        int open = 0;
        for (const Point& q : ends) {
            const std::size_t met = starts.count(q);
            EXPECT_LE(met, 1u) << "fans overlap at the group at " << n;
            if (met == 0) ++open;
        }
        EXPECT_LE(open, 1) << "the fans of the group at " << n << " are no chain";
        if (open == 0) {
            EXPECT_NEAR(turn, 2.0 * M_PI, 1e-6) << "the fans of the group at " << n << " do not go once around it";
        } else {
            EXPECT_LT(turn, 2.0 * M_PI) << "the fans of the group at " << n << " overlap";
        }
        EXPECT_LE(with_outside.size(), 1u) << "the elements outside the model at " << n << " are split";
        EXPECT_LE(with_excavated.size(), 1u) << "the excavated elements at " << n << " are split";
    }
}

// Whether d lies strictly inside the circumcircle of the counter-clockwise
// triangle a, b, c, by more than a relative margin.
inline bool StrictlyInCircle(const QXMesh& mesh, int a, int b, int c, int d, long double margin) {
    const CMeshNode* nd = mesh.GetNode(d);
    long double m[3][3];
    long double scale = 0.0L;
    int row = 0;
    for (int n : {a, b, c}) {
        const CMeshNode* p = mesh.GetNode(n);
        const long double dx = (long double)p->x() - nd->x(), dy = (long double)p->y() - nd->y();
        m[row][0] = dx;
        m[row][1] = dy;
        m[row][2] = dx * dx + dy * dy;
        scale = std::max(scale, m[row][2]);
        ++row;
    }
    const long double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det > margin * scale * scale;
}

// No interior edge has the far node of its other triangle strictly inside the
// circumcircle of a triangle; answers the number of such edges.
inline int CountNonDelaunayEdges(const QXMesh& mesh, long double margin = 1e-9L) {
    int bad = 0;
    for (const CMeshEdge* e : RingEdges(mesh)) {
        if (e->left == nullptr || e->right == nullptr) continue;
        int f = -1;
        for (int c : e->right->corners) {
            if (c != e->tail && c != e->head) f = c;
        }
        const auto& l = e->left->corners;
        if (StrictlyInCircle(mesh, l[0], l[1], l[2], f, margin)) ++bad;
    }
    return bad;
}

// The triangles as sets of corners, independent of ring order and rotation.
inline std::set<std::tuple<int, int, int>> TriangleSet(const QXMesh& mesh) {
    std::set<std::tuple<int, int, int>> out;
    for (const CMeshElement* t : Elements(mesh)) {
        std::array<int, 3> c = t->corners;
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.insert({c[0], c[1], c[2]});
    }
    return out;
}

// The triangles in ring order with their corners as stored.
inline std::vector<std::array<int, 3>> TriangleList(const QXMesh& mesh) {
    std::vector<std::array<int, 3>> out;
    for (const CMeshElement* t : Elements(mesh)) out.push_back(t->corners);
    return out;
}

// Triangles and edges that a triangulation of the bounding box with v
// connected nodes (the four bounding nodes included) must have.
inline void ExpectCoversBox(const QXMesh& mesh) {
    int connected = 0;
    for (int n = 0; n < mesh.GetNodeCount(); ++n) {
        if (mesh.GetRingEntry(n) != nullptr) ++connected;
    }
    EXPECT_EQ(mesh.GetTriangleCount(), 2 * connected - 6);
    EXPECT_EQ(mesh.GetEdgeCount(), 3 * connected - 7);
}

// Points every `step` (or a little less) along the polygon's sides, from
// its first corner; an open path ends at its last corner.
inline std::vector<DPoint> DividedEvery(const std::vector<DPoint>& corners, double step, bool closed = true) {
    std::vector<DPoint> out;
    const std::size_t sides = closed ? corners.size() : corners.size() - 1;
    for (std::size_t i = 0; i < sides; ++i) {
        const DPoint& a = corners[i];
        const DPoint& b = corners[(i + 1) % corners.size()];
        const int n = std::max(1, int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / step)));
        for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    if (!closed) out.push_back(corners.back());
    return out;
}

}  // namespace mesh_checks
