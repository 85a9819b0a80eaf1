/*
 * Puts one set of conditions on a mesh of the tunnel model and checks the same set again after the
 * model is edited and meshed finer. RestraintAt, Lines and the constants beside them are the
 * single description of what belongs where: PutConditions writes from it and
 * ExpectConditionsInPlace compares with it, so a change there reaches both sides. They use
 * coordinates relative to the model's origin, and Probe converts mesh nodes to these. The check
 * runs on the old mesh first, so a failure on the new one points to the transfer or the new mesh,
 * not to how the conditions were laid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/meshes/tests/model_mesh_fixture.h"

// The whole road of a re-mesh on the drawn tunnel model: conditions put on
// its analysis mesh by where they are, captured, the boundaries edited and
// discretized finer, meshed again into a new analysis mesh that takes its
// materials from the material mesh, and the data applied. Every condition is
// then checked by position, on the old mesh and on the new one alike.

namespace {

using model_mesh_test::TunnelModel;

constexpr int kStages = 3;
// Wide enough for rounding at the far origin, where doubles are about 1e-9 apart, and far smaller
// than any distance between the model's points.
constexpr double kOnLine = 1e-6;

struct Segment {
    DPoint a, b;
};

// A boundary line of the model in model coordinates relative to its origin,
// with the liner laid along it from a to b.
struct Line {
    const char* name;
    std::vector<Segment> segments;
    // Also picks out the material boundary: property 5 is the line that gets infiltration, so no
    // other line may use it.
    int liner_property;
};

// Twenty-four points, 15 degrees apart, at radius 6 around (50, 30). Points 0, 6, 12 and 18 are
// (56, 30), (50, 36), (44, 30) and (50, 24), the loaded places below.
std::vector<DPoint> Circle() {
    std::vector<DPoint> points;
    for (int k = 0; k < 24; ++k) {
        const double a = 2 * TunnelModel::kPi * k / 24;
        points.push_back({50 + 6 * std::cos(a), 30 + 6 * std::sin(a)});
    }
    return points;
}

std::vector<Line> Lines() {
    std::vector<Segment> opening;
    const std::vector<DPoint> circle = Circle();
    // Segment k runs from the point before k to k. Adding 23 instead of subtracting 1 keeps the
    // index from going negative: segment 0 runs from point 23 to point 0 and closes the ring.
    for (int k = 0; k < 24; ++k) opening.push_back({circle[std::size_t((k + 23) % 24)], circle[std::size_t(k)]});
    // Top and bottom are single segments here although the drawn boundary has an extra vertex on
    // the top before the edit and on the bottom after it. This lets the same lines describe both
    // meshes.
    return {
        {"bottom", {{{0, 0}, {100, 0}}}, 1},
        {"top", {{{100, 60}, {0, 60}}}, 3},
        {"material boundary", {{{0, 45}, {40, 47}}, {{40, 47}, {100, 45}}}, 5},
        {"excavation", opening, 2},
    };
}

// Holds references, so the model and the mesh must outlive it.
struct Probe {
    TunnelModel& model;
    QXMesh& mesh;

    DPoint Local(int node) const {
        const CMeshNode& n = *mesh.GetNode(node);
        return {n.x() - model.origin.x, n.y() - model.origin.y};
    }
    static bool Near(const DPoint& p, double x, double y) {
        return std::fabs(p.x - x) < kOnLine && std::fabs(p.y - y) < kOnLine;
    }
    static bool On(const DPoint& p, const Segment& s) { return IsPointOnSegment(p, s.a, s.b, nullptr, kOnLine); }
    // The corner nodes on the segment, ordered from its start.
    std::vector<int> Corners(const Segment& s) const {
        std::vector<std::pair<double, int>> found;
        for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
            const CMeshNode& n = *mesh.GetNode(i);
            double t = 0.0;
            // Nodes are collected in index order, which says nothing about position; t, the place
            // along the segment, is what the sort below goes by.
            if (n.boundary && !n.midside && IsPointOnSegment(Local(i), s.a, s.b, &t, kOnLine)) found.push_back({t, i});
        }
        std::sort(found.begin(), found.end());
        std::vector<int> nodes;
        for (const auto& f : found) nodes.push_back(f.second);
        return nodes;
    }
};

// Where the conditions are, by position alone.
CRestraintState RestraintAt(const DPoint& p) {
    CRestraintState s;
    // The order of the tests decides at points that meet several of them. The top comes before the
    // sides, so (0, 60) is free and not held in x, and the two bottom corners come before the
    // bottom line, so they are held both ways. Points that match none keep the default state.
    if (Probe::Near(p, 56, 30)) {
        s.type = kRestraintX;
        s.dx = 0.01;
        s.staging.staged = 1;
        s.staging.factor1.Set(1, true, 0.5);
    } else if (std::fabs(p.y - 60) < kOnLine) {
        s.type = kRestraintFree;
    } else if (Probe::Near(p, 0, 0) || Probe::Near(p, 100, 0)) {
        s.type = kRestraintXY;
    } else if (std::fabs(p.y) < kOnLine) {
        s.type = kRestraintY;
    } else if (std::fabs(p.x) < kOnLine || std::fabs(p.x - 100) < kOnLine) {
        s.type = kRestraintX;
    }
    return s;
}

const std::array<DPoint, 4> kLoaded{{{56, 30}, {50, 36}, {44, 30}, {50, 24}}};
// One corner of the outline and one end of the material boundary.
const std::array<DPoint, 2> kSprung{{{100, 60}, {0, 45}}};
const DPoint kMomentAt{50, 36}, kHingeAt{44, 30};
constexpr double kHead = 70.0, kInfiltration = 1e-3;

bool IsLoaded(const DPoint& p) {
    for (const DPoint& q : kLoaded) {
        if (Probe::Near(p, q.x, q.y)) return true;
    }
    return false;
}

// A failed assertion leaves only this function. The check of the old mesh that follows it then
// shows which conditions are absent.
void PutConditions(TunnelModel& model, QXMesh& mesh) {
    Probe probe{model, mesh};
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        if (!mesh.IsBoundaryNode(i)) continue;
        const DPoint p = probe.Local(i);
        const CRestraintState s = RestraintAt(p);
        if (s.IsStaged()) {
            ASSERT_TRUE(mesh.SetNodeRestraintStaged(i, s.type, s.dx, s.dy, s.staging));
        } else {
            // Passes zero displacements, so RestraintAt may give a displacement only together with
            // staging; otherwise the comparison of dx would fail on the old mesh already.
            ASSERT_TRUE(mesh.SetNodeRestraint(i, s.type, 0.0, 0.0, 255, false));
        }
        if (std::fabs(p.y - 60) < kOnLine) mesh.GetNode(i)->EditGroundwater().SetAll({kGroundwaterTotalHead, kHead});
        if (IsLoaded(p)) {
            // The force is (1, 2) in stage 0 and (1, 5) in all later ones, so the new mesh must
            // match to the last stage although only three stages are captured.
            for (int st = 0; st < kStageCount; ++st) ASSERT_TRUE(mesh.SetNodalForce(i, st, 1.0, st == 0 ? 2.0 : 5.0));
        }
    }
    for (const DPoint& p : kSprung) {
        const int node = CMeshDataTransfer::NodeAt(mesh, model.At(p.x, p.y));
        ASSERT_TRUE(mesh.SetNodalSpring(node, 1e5, 2e5, 0.0, -1.0, 1, kStageCount, 4));
    }
    const CGroundwaterBC infiltration{kGroundwaterNormalInfiltration, kInfiltration};
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    for (const Line& line : Lines()) {
        for (const Segment& s : line.segments) {
            const DPoint a = model.At(s.a.x, s.a.y), b = model.At(s.b.x, s.b.y);
            ASSERT_TRUE(mesh.AddLinerAlongPath(a, b, line.liner_property, presence.data(), false)) << line.name;
            // Only the material boundary goes on to get the infiltration.
            if (line.liner_property != 5) continue;
            CGroundwaterBCCommand command;
            command.x1 = a.x, command.y1 = a.y, command.x2 = b.x, command.y2 = b.y;
            // The command keeps a pointer, so infiltration has to live until the call below is
            // done.
            command.condition = &infiltration;
            ASSERT_TRUE(mesh.ApplyGroundwaterBCAlongPath(command));
        }
    }
    CLinerMoment moment;
    moment.moment = 25.0;
    ASSERT_TRUE(mesh.AddLinerMomentAtPoint(model.At(kMomentAt.x, kMomentAt.y), moment, true));
    CLinerHinge hinge;
    // Lies within the three stages, so the transfer has no reason to leave the hinge out.
    hinge.install_stage = 1;
    ASSERT_TRUE(mesh.AddLinerHingeAtPoint(model.At(kHingeAt.x, kHingeAt.y), hinge, true));
}

void ExpectConditionsInPlace(TunnelModel& model, QXMesh& mesh) {
    const Probe probe{model, mesh};
    int loaded = 0;
    for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
        const DPoint p = probe.Local(i);
        SCOPED_TRACE(::testing::Message() << "node at " << p.x << ", " << p.y);
        const CMeshNode& node = *mesh.GetNode(i);
        // Restraints and groundwater are compared on boundary nodes only, while forces are checked
        // on every node, so a force that strayed inside would show.
        if (node.boundary) {
            const CRestraintState want = RestraintAt(p);
            double dx = 0.0, dy = 0.0;
            ASSERT_EQ(mesh.GetNodeRestraint(i, dx, dy), want.type);
            ASSERT_EQ(dx, want.dx);
            ASSERT_EQ(node.GetStaging().IsEqual(want.staging), true);
            const bool top = std::fabs(p.y - 60) < kOnLine;
            for (int s = 0; s < kStages; ++s) {
                const CGroundwaterBC bc = node.GetGroundwater(s);
                ASSERT_EQ(bc.type, top ? kGroundwaterTotalHead : kGroundwaterNone) << "stage " << s;
                if (top) {
                    ASSERT_EQ(bc.value, kHead);
                }
            }
        }
        // Checked both ways: a loaded place must have forces and any other node must have none.
        ASSERT_EQ(node.forces != nullptr, IsLoaded(p));
        if (node.forces == nullptr) continue;
        ++loaded;
        for (int s = 0; s < kStageCount; ++s) {
            ASSERT_EQ(node.forces->fx[std::size_t(s)], 1.0);
            ASSERT_EQ(node.forces->fy[std::size_t(s)], s == 0 ? 2.0 : 5.0) << "stage " << s;
        }
    }
    // One node at each of the four places; without this count a mesh lacking a node there would
    // pass unnoticed.
    EXPECT_EQ(loaded, 4);

    ASSERT_EQ(mesh.GetSpringCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CMeshSpring& spring = *mesh.GetSpringRecord(i);
        const DPoint p = probe.Local(spring.node);
        // The springs may come in either order.
        EXPECT_TRUE(Probe::Near(p, kSprung[0].x, kSprung[0].y) || Probe::Near(p, kSprung[1].x, kSprung[1].y));
        EXPECT_EQ(std::vector<double>({spring.kx, spring.ky, spring.fx, spring.fy}),
                  std::vector<double>({1e5, 2e5, 0.0, -1.0}));
        EXPECT_EQ(spring.install_stage, 1);
    }

    // Every edge of the lined lines carries one liner of the line's
    // property, laid the way the line runs; no liner lies elsewhere.
    int lined_edges = 0;
    for (const Line& line : Lines()) {
        SCOPED_TRACE(line.name);
        for (const Segment& seg : line.segments) {
            const std::vector<int> corners = probe.Corners(seg);
            // Two corners are the least that make an edge. With fewer, the loops below would check
            // nothing.
            ASSERT_GE(corners.size(), 2u);
            // Written as k + 1 < size because the size is unsigned and size - 1 would wrap around
            // for an empty list.
            for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
                const int index = mesh.FindLinerOnNodes(corners[k], corners[k + 1]);
                ASSERT_GE(index, 0) << "no liner from " << probe.Local(corners[k]).x << ", "
                                    << probe.Local(corners[k]).y;
                const CMeshLinerElement& liner = *mesh.GetLinerElement(index);
                ASSERT_EQ(liner.property, line.liner_property);
                // The liner must start at the corner nearer to the start of the segment, which
                // checks its direction as well as its place.
                ASSERT_EQ(liner.first_node, corners[k]);
                ASSERT_EQ(liner.presence[kLastStage], 1);
                ++lined_edges;
            }
            // Normal infiltration on the material boundary, the same flow
            // across each of its edges.
            for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
                const CMeshEdge* edge = mesh.FindEdge(corners[k], corners[k + 1]);
                ASSERT_NE(edge, nullptr);
                const CGroundwaterBC bc = edge->GetGroundwater(1);
                // The sign of the value depends on which way the mesh edge runs. An edge whose
                // tail is the earlier corner holds -0.001 and one running the other way 0.001;
                // both give 0.001 here. This keeps the check valid after the material boundary is
                // redrawn in reverse. Edges of the other lines give 0, and -0.0 compares equal to
                // 0.0.
                const double along = edge->tail == corners[k] ? -bc.value : bc.value;
                ASSERT_EQ(along, line.liner_property == 5 ? kInfiltration : 0.0);
            }
        }
    }
    // Equal counts rule out liners beyond the edges walked above.
    EXPECT_EQ(mesh.GetLinerElementCount(), lined_edges);

    std::vector<CLinerMoment> moments;
    ASSERT_EQ(mesh.CopyLinerMoments(moments), 1);
    EXPECT_TRUE(Probe::Near(probe.Local(moments[0].node), kMomentAt.x, kMomentAt.y));
    EXPECT_EQ(moments[0].moment, 25.0);
    std::vector<CLinerHinge> hinges;
    ASSERT_EQ(mesh.CopyLinerHinges(hinges), 1);
    EXPECT_TRUE(Probe::Near(probe.Local(hinges[0].node), kHingeAt.x, kHingeAt.y));
    EXPECT_EQ(hinges[0].install_stage, 1);
}

// Returns the first boundary of the type. When there is none it throws, and so does the cast for
// an entity of another class, so the caller gets a valid reference or an exception.
CQuarvelMeshablePoly& BoundaryOfType(GKT_EntityManager& manager, int type) {
    for (CEntity* e = manager.filter_list_first(kSlotAllBoundaries); e;
         e = manager.filter_list_next(kSlotAllBoundaries)) {
        if (e->get_type_code() == type) return dynamic_cast<CQuarvelMeshablePoly&>(*e);
    }
    throw std::logic_error("no boundary of the type");
}

// The vertex at the point, -1 when none.
int VertexAt(const CQuarvelMeshablePoly& boundary, const DPoint& p) {
    for (int i = 0; i < boundary.get_vertex_count(); ++i) {
        if (boundary.get_vertex_point(i).is_equal(p)) return i;
    }
    return -1;
}

// A vertex at the point, put in before the vertex at `before`.
bool InsertVertex(CQuarvelMeshablePoly& boundary, const DPoint& before, const DPoint& point) {
    const int at = VertexAt(boundary, before);
    if (at < 0) return false;
    // Copies the neighbour, so the new vertex takes over whatever else that one holds and differs
    // only in position.
    CPolyVertex vertex = boundary.get_vertex(at);
    vertex.x = point.x;
    vertex.y = point.y;
    return boundary.insert_vertex(at, vertex);
}

TEST(MeshDataModel, EveryConditionComesBackInPlaceAfterTheModelIsEditedAndMeshedFiner) {
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const int element_type : {kSettingsElementT3, kSettingsElementT6}) {
            SCOPED_TRACE(::testing::Message() << "at " << origin.x << ", element type " << element_type);
            TunnelModel model(origin, kStages, element_type);
            std::string error;
            ASSERT_TRUE(model.Build(error)) << error;
            // The top gets a vertex at its middle, to be joined later.
            CQuarvelMeshablePoly& external = BoundaryOfType(model.manager, kTypeExternal);
            ASSERT_TRUE(InsertVertex(external, model.At(0, 60), model.At(50, 60)));
            std::unique_ptr<CStageMesh> old_mesh = model.MeshBoundaries(error);
            ASSERT_NE(old_mesh, nullptr) << error;
            ASSERT_TRUE(model.AssignThreeStages());
            // Comes after the stages are assigned, since the mesh takes over what the material
            // mesh holds at this moment.
            old_mesh->CopyMaterialsFrom(model.materials.get());
            PutConditions(model, *old_mesh);
            {
                // The block ends this trace before the new mesh is checked, so a failure names the
                // right mesh.
                SCOPED_TRACE("the old mesh");
                ExpectConditionsInPlace(model, *old_mesh);
            }

            CMeshDataTransfer transfer;
            transfer.SetEntityManager(&model.manager);
            // Must come before the edits below, while the old mesh still matches the boundaries.
            ASSERT_TRUE(transfer.Capture(*old_mesh, kStages));

            // The bottom split at x = 30, the top's two halves joined, the
            // material boundary drawn again the other way round.
            ASSERT_TRUE(InsertVertex(external, model.At(100, 0), model.At(30, 0)));
            ASSERT_TRUE(external.delete_vertex(VertexAt(external, model.At(50, 60))));
            model.manager.remove_entity(&BoundaryOfType(model.manager, kTypeMaterial), false);
            // Starts at (100, 45) while the line in Lines starts at (0, 45). Liners and flow must
            // still come back in the old direction.
            EnterBoundary(model.manager, std::make_unique<CBound_Material>(),
                          {model.At(100, 45), model.At(40, 47), model.At(0, 45)});
            model.settings->model_data().excavation_nodes = 150;

            const std::unique_ptr<CStageMesh> mesh = model.MeshBoundaries(error);
            ASSERT_NE(mesh, nullptr) << error;
            // Makes sure that the new mesh is really finer, so that conditions have to spread over
            // edges the old one did not have.
            ASSERT_GT(mesh->GetElementCount(), 2 * old_mesh->GetElementCount());
            // The old material mesh was built from the boundaries before the edit. A new one is
            // built from the present ones, filled from the old one, and only then copied to the
            // analysis mesh.
            CMaterialMesh materials;
            materials.SetEntityManager(&model.manager);
            ASSERT_TRUE(BuildBoundaryMesh(model.manager, materials, error)) << error;
            materials.TransferMaterialsFrom(*model.materials, kStages);
            mesh->CopyMaterialsFrom(&materials);
            std::array<int, kStageCount> stages{};
            // The point in the excavation must show the staged assignment: material 2 in stage 0
            // and 0 in stage 1.
            ASSERT_TRUE(mesh->GetMaterialsAtPoint(model.InExcavation().x, model.InExcavation().y, stages.data()));
            EXPECT_EQ(stages[0], 2);
            EXPECT_EQ(stages[1], 0);

            const CMeshTransferReport report = transfer.Apply(*mesh, kStages);
            EXPECT_EQ(report.Total(), 0);
            SCOPED_TRACE("the new mesh");
            ExpectConditionsInPlace(model, *mesh);
        }
    }
}

}  // namespace
