#pragma once

// Small models without a document for the tests of the mesh data transfer:
// boundaries drawn in an entity manager, every segment divided into equal
// parts, meshed into an analysis mesh, drawn and meshed again after edits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"

namespace transfer_test {

struct TransferModel {
    explicit TransferModel(DPoint origin_at = {0.0, 0.0}) : origin(origin_at) {
        SetUpModelFilterSlots(manager);
        transfer.SetEntityManager(&manager);
    }

    DPoint At(double x, double y) const { return {origin.x + x, origin.y + y}; }
    DPoint At(const DPoint& p) const { return At(p.x, p.y); }

    // A boundary of class T through the points, given relative to the origin.
    template <class T>
    T& Draw(const std::vector<DPoint>& points) {
        CPointList list;
        for (const DPoint& p : points) list.append(At(p));
        return *Add<T>(manager, list);
    }

    void Remove(CEntity& boundary) { manager.remove_entity(&boundary, false); }

    // Every segment of every boundary in `parts` equal pieces, meshed into a
    // new analysis mesh (6-noded triangles when quadratic).
    std::unique_ptr<CStageMesh> Mesh(int parts, bool quadratic = false) {
        std::vector<CEntity*> boundaries;
        CFilterSlotIterator(manager, kSlotAllBoundaries).CollectAll(boundaries);
        for (CEntity* e : boundaries) {
            auto& b = dynamic_cast<CQuarvelMeshablePoly&>(*e);
            const int n = b.get_vertex_count();
            for (int k = b.FirstSegment(); k < n; ++k) {
                const DPoint a = b.SegmentStart(k), z = b.SegmentEnd(k);
                CPointList points;
                for (int i = 1; i < parts && !a.is_equal(z); ++i) {
                    points.append({a.x + (z.x - a.x) * i / parts, a.y + (z.y - a.y) * i / parts});
                }
                b.set_segment_points(k, points);
            }
        }
        auto mesh = std::make_unique<CStageMesh>(&manager);
        AddBoundariesToMesh(manager, *mesh, true);
        EXPECT_TRUE(mesh->GenerateMesh(kMeshTypeGraded, 0, 0.0, quadratic)) << mesh->GetErrorText();
        return mesh;
    }

    DPoint origin;
    GKT_EntityManager manager;
    CMeshDataTransfer transfer;
};

// The node at the point given relative to the model's origin; the test fails
// when there is none.
inline int NodeAt(QXMesh& mesh, const DPoint& p) {
    const int node = CMeshDataTransfer::NodeAt(mesh, p);
    EXPECT_GE(node, kFirstMeshNode) << "no node at " << p.x << ", " << p.y;
    return node;
}

// The boundary nodes on the segment from a to b, ends included, ordered from a.
inline std::vector<int> NodesAlong(const QXMesh& mesh, const DPoint& a, const DPoint& b) {
    std::vector<std::pair<double, int>> found;
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode& n = *mesh.GetNode(i);
        double t = 0.0;
        if (n.boundary && !n.duplicate && IsPointOnSegment({n.x(), n.y()}, a, b, &t, 0.0)) found.push_back({t, i});
    }
    std::sort(found.begin(), found.end());
    std::vector<int> nodes;
    for (const auto& f : found) nodes.push_back(f.second);
    return nodes;
}

inline int RestraintTypeAt(QXMesh& mesh, int node) {
    double dx = 0.0, dy = 0.0;
    return mesh.GetNodeRestraint(node, dx, dy);
}

// The restraint types of the nodes from a to b, ends included.
inline std::vector<int> RestraintTypesAlong(QXMesh& mesh, const DPoint& a, const DPoint& b) {
    std::vector<int> types;
    for (const int node : NodesAlong(mesh, a, b)) types.push_back(RestraintTypeAt(mesh, node));
    return types;
}

// The same type on every node from a to b, with other types at the two ends.
inline std::vector<int> Run(int first, int between, int last, std::size_t count) {
    std::vector<int> types(count, between);
    if (count > 0) {
        types.front() = first;
        types.back() = last;
    }
    return types;
}

// Sets the restraint of every node of the boundary path between the nodes
// at the two points, as the restraint command does.
inline void RestrainAlong(QXMesh& mesh, const DPoint& a, const DPoint& b, int type) {
    for (const int node : NodesAlong(mesh, a, b)) mesh.SetNodeRestraint(node, type, 0.0, 0.0, 255, true);
}

}  // namespace transfer_test
