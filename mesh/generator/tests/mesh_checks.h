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

// Every edge found by walking every node's ring; fails on a broken ring.
inline std::set<const CMeshEdge*> RingEdges(const QXMesh& mesh) {
    std::set<const CMeshEdge*> edges;
    const std::size_t limit = std::size_t(mesh.GetEdgeCount()) + 2;
    for (int n = 0; n < mesh.GetNodeCount(); ++n) {
        const CMeshEdge* first = mesh.GetRingEntry(n);
        if (first == nullptr || mesh.GetNode(n)->midside) continue;
        const CMeshEdge* e = first;
        std::size_t steps = 0;
        double turn = 0.0;
        do {
            EXPECT_TRUE(e->Touches(n)) << "node " << n;
            const CMeshEdge* next = e->NextAt(n);
            EXPECT_EQ(next->PrevAt(n), e) << "node " << n;
            edges.insert(e);
            if (first->NextAt(n) != first) {
                const CMeshNode* p = mesh.GetNode(n);
                const CMeshNode* a = mesh.GetNode(e->FarNode(n));
                const CMeshNode* b = mesh.GetNode(next->FarNode(n));
                double da = std::atan2(a->y() - p->y(), a->x() - p->x());
                double db = std::atan2(b->y() - p->y(), b->x() - p->x());
                double d = db - da;
                while (d <= 0.0) d += 2.0 * M_PI;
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

}  // namespace mesh_checks
