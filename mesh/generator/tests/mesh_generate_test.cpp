/*
 * Drives QXMesh through its whole path, from boundary points or node lists, through GenerateMesh,
 * to the finished elements, and also through refusal, damage and cancellation. Subclasses of
 * QXMesh override the progress callbacks that GenerateMesh makes while it runs, which lets a test
 * watch a step, alter the mesh in the middle of it or throw out of it. Small helpers build one
 * shared model, snapshot nodes or the whole mesh as values, and check that boundary segments are
 * mesh edges. A failed or cancelled run is judged by comparing the mesh with a snapshot taken
 * before it, so the snapshot has to come after the boundaries are entered and before GenerateMesh.
 * Node numbers in the expectations start at 4 because the first four nodes are the bounding ones
 * around the model.
 */
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/parallel_steps.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/recording_sink.h"

namespace {

using mesh_checks::RecordingSink;

// Raises the cancel at the given progress point, as the analysis mesh does
// when the user cancels, and records the progress it sees.
class CancellingMesh : public QXMesh {
public:
    // Zero-based number of the CheckCancel call that throws. The default of -1 matches no count,
    // since checks starts at 0, so the mesh then runs to its end.
    int cancel_at = -1;
    // Calls to CheckCancel so far, over all runs of this object. After one complete run it is the
    // number of places where that run could have been cancelled.
    int checks = 0;
    // Overall progress at each step, in order of arrival; the last entry tells how far the bar
    // got.
    std::vector<double> fractions;
    bool ended = false;
    // The nodes as the smoothing got them.
    std::vector<DPoint> unsmoothed;

    // The text arrives as its step begins, so copying the nodes at "Smoothing Mesh" gives their
    // places before any sweep has moved them. The copy is indexed by node number and replaces that
    // of an earlier run.
    void ProgressText(const std::string& text) override {
        QXMesh::ProgressText(text);
        if (text != "Smoothing Mesh") return;
        unsmoothed.clear();
        for (int i = 0; i < GetNodeCount(); ++i) unsmoothed.push_back({GetNode(i)->x(), GetNode(i)->y()});
    }
    // The count is compared before it is raised: cancel_at 0 throws at the first check, cancel_at
    // 5 at the sixth. It is raised on the throwing call too.
    void CheckCancel() override {
        if (checks++ == cancel_at) throw CMeshException(kMeshCancelled);
    }
    void ProgressStep(int a, int b) override {
        // The root exists only while a generation is running, hence the test for null. The
        // fraction is read before the base class handles the step, so it is the state the step
        // starts from.
        if (const GKT_ProgressStep* root = GetProgressRoot()) fractions.push_back(root->overall_fraction());
        QXMesh::ProgressStep(a, b);
    }
    void ProgressEnd() override {
        ended = true;
        QXMesh::ProgressEnd();
    }
};

// Corners counter-clockwise from the lower left, given x0 < x1 and y0 < y1, with no repeat of the
// first point at the end.
std::vector<DPoint> Rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

using mesh_checks::DividedEvery;

// The model of the end-to-end case: a 40 x 20 rectangle, a square opening
// and a polyline between them.
void AddModel(QXMesh& mesh, double dx = 0.0, double dy = 0.0) {
    // Takes the points by value, so it can move them in place and hand them back without touching
    // the caller's list.
    auto shift = [&](std::vector<DPoint> p) {
        for (DPoint& q : p) q = {q.x + dx, q.y + dy};
        return p;
    };
    mesh.SetExternalBoundaryPoints(shift(DividedEvery(Rectangle(0, 0, 40, 20), 1.0)), false);
    mesh.AddExcavationBoundaryPoints(shift(DividedEvery(Rectangle(8, 6, 16, 14), 1.0)));
    // The line starts at (24, 2), and the test that loses a boundary edge looks for that point in
    // the error text. Moving the line here means changing the text there.
    mesh.AddInternalBoundaryPoints(shift(DividedEvery({{24, 2}, {30, 10}, {26, 18}}, 1.0, false)), kLineKindMaterial);
}

// Every segment of every boundary polygon joins its nodes by a mesh edge.
void ExpectBoundariesAreEdges(const QXMesh& mesh) {
    // A closed chain of n nodes has n segments, the last one wrapping round through the % n; an
    // open one has n - 1. With 4 nodes, closed checks 0-1, 1-2, 2-3 and 3-0, while open stops
    // after 2-3. An empty chain runs no pass, so the remainder by zero is not reached.
    auto chain = [&](const CMeshBoundary& b, bool closed) {
        const int n = b.count();
        for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
            const int p = b.nodes[std::size_t(i)], q = b.nodes[std::size_t((i + 1) % n)];
            EXPECT_NE(mesh.FindEdge(p, q), nullptr) << "segment " << p << "-" << q;
        }
    };
    chain(mesh.GetExternalBoundary(), true);
    for (int i = 0; i < mesh.GetExcavationCount(); ++i) chain(*mesh.GetExcavation(i), true);
    for (int i = 0; i < mesh.GetInternalBoundaryCount(); ++i) chain(*mesh.GetInternalBoundary(i), false);
}

// The index in the result is the node number, the four bounding nodes included, so two results can
// be compared node by node.
std::vector<DPoint> NodePoints(const QXMesh& mesh) {
    std::vector<DPoint> out;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) out.push_back({mesh.GetNode(i)->x(), mesh.GetNode(i)->y()});
    return out;
}

// Checks the translation in both directions of success: good codes fill all three options, and a
// code outside the range is refused without writing to them.
TEST(MeshGenerate, SettingsCodesBecomeTheGeneratorsArguments) {
    struct Case {
        int mesh_setting, element_setting;
        int mesh_type, quadrilateral;
        bool midside;
    };
    const Case cases[] = {
        {kSettingsMeshGraded, kSettingsElementT3, kMeshTypeGraded, 0, false},
        {kSettingsMeshUniform, kSettingsElementT6, kMeshTypeUniform, 0, true},
        {kSettingsMeshRadial, kSettingsElementQ4, kMeshTypeRadial, 1, false},
        {kSettingsMeshNone, kSettingsElementQ8, kMeshTypeNone, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh_setting);
        CMeshGenerationOptions options;
        ASSERT_TRUE(MeshOptionsFromSettings(c.mesh_setting, c.element_setting, options));
        EXPECT_EQ(options.mesh_type, c.mesh_type);
        EXPECT_EQ(options.quadrilateral, c.quadrilateral);
        EXPECT_EQ(options.midside, c.midside);
    }
    // One code at a time is put just below or just above the range 0 to 3, with the other one
    // valid, so that each argument's check is tried alone. The 99 is no mesh type; finding it
    // again shows that the refused call left the options alone.
    for (const auto& [m, e] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) {
        CMeshGenerationOptions options;
        options.mesh_type = 99;
        EXPECT_FALSE(MeshOptionsFromSettings(m, e, options));
        EXPECT_EQ(options.mesh_type, 99);
    }
}

// A mesh read from a file tells the settings its element type; the setting
// then makes elements of the same kind.
TEST(MeshGenerate, AMeshsElementTypeIsTheSettingOfTheSameElements) {
    const std::pair<int, int> cases[] = {{kMeshElementT3, kSettingsElementT3},
                                         {kMeshElementQ4, kSettingsElementQ4},
                                         {kMeshElementT6, kSettingsElementT6},
                                         {kMeshElementQ8, kSettingsElementQ8}};
    for (const auto& [mesh_type, setting] : cases) {
        SCOPED_TRACE(mesh_type);
        int taken = -1;
        ASSERT_TRUE(SettingsElementTypeFromMesh(mesh_type, taken));
        EXPECT_EQ(taken, setting);
        CMeshGenerationOptions options;
        // The second half of the round trip: the setting just obtained goes back through
        // MeshOptionsFromSettings, and the resulting flags must describe the element type the case
        // began with.
        ASSERT_TRUE(MeshOptionsFromSettings(kSettingsMeshUniform, taken, options));
        EXPECT_EQ(options.quadrilateral != 0, mesh_type == kMeshElementQ4 || mesh_type == kMeshElementQ8);
        EXPECT_EQ(options.midside, mesh_type == kMeshElementT6 || mesh_type == kMeshElementQ8);
    }
    // The 7 is outside the valid settings, so an unchanged 7 proves that a refused type writes
    // nothing to the output.
    for (const int other : {-1, 4}) {
        int taken = 7;
        EXPECT_FALSE(SettingsElementTypeFromMesh(other, taken));
        EXPECT_EQ(taken, 7);
    }
}

// Each block uses its own mesh, because the expected node numbers depend on starting from an empty
// one.
TEST(MeshGenerate, BoundaryInputDropsRepeatsAndSharesNodes) {
    {
        SCOPED_TRACE("five points, the last on the first");
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, false);
        EXPECT_EQ(mesh.GetExternalNodeCount(), 4);
        // Four bounding nodes, numbered 0 to 3, come before the first boundary point, so four
        // distinct points give 4 + 4 = 8 nodes and the boundary takes numbers 4 to 7.
        EXPECT_EQ(mesh.GetNodeCount(), 8);
        for (int n = 4; n < 8; ++n) EXPECT_TRUE(mesh.IsBoundaryNode(n));
    }
    {
        SCOPED_TRACE("nodes [7, 8, 9, 7]");
        QXMesh mesh;
        // The nodes get numbers 4 to 9, and lie on a parabola so that no two coincide and no three
        // are on one line. Node 7 is (3, 9), node 8 is (4, 16) and node 9 is (5, 25).
        for (int i = 0; i < 6; ++i) mesh.AddNode(i, i * i, false, false);
        const int nodes[] = {7, 8, 9, 7};
        mesh.SetExternalBoundary(nodes, 4, false);
        std::vector<int> got;
        EXPECT_EQ(mesh.GetExternalBoundaryNodes(got), 3);
        EXPECT_EQ(got, (std::vector<int>{7, 8, 9}));
        EXPECT_TRUE(mesh.IsBoundaryNode(8));
        // Only nodes named in the list become boundary nodes. Node 4 was added with the same call
        // as the others but is not listed, so it stays unmarked.
        EXPECT_FALSE(mesh.IsBoundaryNode(4));
    }
    {
        SCOPED_TRACE("a vertex shared by two polygons");
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(Rectangle(0, 0, 10, 10), false);
        // The first point lies on the external corner (0, 0) and has to reuse that node. Only the
        // other two make new ones: 4 bounding, 4 external and 2 more give 10.
        mesh.AddExcavationBoundaryPoints({{0, 0}, {3, 1}, {1, 3}});
        std::vector<int> excavation;
        ASSERT_EQ(mesh.GetExcavationBoundaryNodes(0, excavation), 3);
        EXPECT_EQ(excavation[0], mesh.GetExternalBoundary().nodes[0]);
        EXPECT_EQ(mesh.GetNodeCount(), 4 + 4 + 2);
    }
    {
        SCOPED_TRACE("coincident consecutive internal points");
        QXMesh mesh;
        // The result is the index of the new line, 0 for the first. The repeated (1, 0) is
        // dropped, so four points give three nodes.
        EXPECT_EQ(mesh.AddInternalBoundaryPoints({{0, 0}, {1, 0}, {1, 0}, {2, 1}}, kLineKindStage), 0);
        std::vector<int> nodes;
        EXPECT_EQ(mesh.GetInternalBoundaryNodes(0, nodes), 3);
        EXPECT_EQ(mesh.GetInternalBoundaryKind(0), kLineKindStage);
        EXPECT_EQ(mesh.GetInternalBoundaryKind(1), 0);
        EXPECT_EQ(mesh.GetInternalBoundaryNodes(1, nodes), 0);
        // The two equal points collapse into one, which makes no segment, so the line is refused
        // with -1 in place of an index.
        EXPECT_EQ(mesh.AddInternalBoundaryPoints({{5, 5}, {5, 5}}, kLineKindStage), -1);
    }
    {
        SCOPED_TRACE("too few points");
        QXMesh mesh;
        // Without the closing repeat two distinct points are left, too few for a polygon. The
        // refusal must come before any node is made: the count stays 0, without even the bounding
        // nodes.
        mesh.SetExternalBoundaryPoints({{0, 0}, {1, 0}, {0, 0}}, false);
        EXPECT_EQ(mesh.GetExternalNodeCount(), 0);
        EXPECT_EQ(mesh.GetNodeCount(), 0);
        const int nodes[] = {4, 5};
        mesh.SetExternalBoundary(nodes, 2, false);
        EXPECT_EQ(mesh.GetExternalNodeCount(), 0);
    }
}

TEST(MeshGenerate, BoundaryQueriesGiveValuesAndMidsideNodes) {
    QXMesh mesh;
    // The values go to the nodes in the order of the points: 1.5 to node 4, 2.5 to node 5 and so
    // on up to 4.5 at node 7.
    mesh.SetExternalBoundaryWithValues(Rectangle(0, 0, 4, 2), {1.5, 2.5, 3.5, 4.5});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh.GetNode(4 + i)->value, 1.5 + i);
    std::vector<DPoint> points;
    EXPECT_EQ(mesh.CopyExternalBoundaryPoints(points), 4);
    EXPECT_EQ(points[2].x, 4.0);
    std::vector<int> nodes;
    // No element has midside nodes yet, so this query gives the four corners alone, like the plain
    // one.
    EXPECT_EQ(mesh.GetExternalBoundaryNodesWithMidsides(nodes), 4);
    // Six-noded elements: each external node is followed by the node at the
    // midpoint of its segment, found among the nodes after both ends.
    const int bottom = mesh.AddNode(2, 0, false, true);
    const int right = mesh.AddNode(4, 1, false, true);
    const int top = mesh.AddNode(2, 2, false, true);
    const int left = mesh.AddNode(0, 1, false, true);
    // The centre (2, 1) is the midpoint of the diagonal 4-6 and of no boundary segment, so it must
    // not turn up in the list although it is a midside node as well.
    const int centre = mesh.AddNode(2, 1, false, true);
    // One six-noded triangle is enough to make the mesh quadratic. It uses neither top nor left,
    // yet both are expected below: the midside nodes are found by their place, not through an
    // element.
    mesh.AddTriangle6(4, 5, 6, bottom, right, centre, 1, false);
    ASSERT_TRUE(mesh.IsQuadratic());
    EXPECT_EQ(mesh.GetExternalBoundaryNodesWithMidsides(nodes), 8);
    EXPECT_EQ(nodes, (std::vector<int>{4, bottom, 5, right, 6, top, 7, left}));
}

TEST(MeshGenerate, RestrainedRectangleIsFixedWithSidesFromItsTurns) {
    QXMesh mesh;
    // Counter-clockwise, with a node in the middle of each side.
    mesh.SetExternalBoundaryPoints({{0, 0}, {2, 0}, {4, 0}, {4, 1.5}, {4, 3}, {2, 3}, {0, 3}, {0, 1.5}}, true);
    const std::vector<int>& nodes = mesh.GetExternalBoundary().nodes;
    ASSERT_EQ(nodes.size(), 8u);
    // Lower corners 0, upper corners 2; along a side the leaving direction.
    const int sides[8] = {0, 0, 0, 1, 2, 2, 2, 3};
    // Walking round from (0, 0), the bottom side gives 0, the middle of the right side 1, the top
    // 2 and the middle of the left side 3. The corners follow the rule above, so (4, 0) is 0 and
    // (4, 3) is 2, although both also end the right side.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        // Both start at 1 so that the zeros below can only have been written by the call.
        double dx = 1, dy = 1;
        EXPECT_EQ(mesh.GetNodeRestraint(nodes[i], dx, dy), kRestraintXY);
        EXPECT_EQ(dx, 0.0);
        EXPECT_EQ(dy, 0.0);
        EXPECT_EQ(mesh.GetRestraintSide(nodes[i]), sides[i]);
    }
    // Without the flag nothing is fixed.
    QXMesh free_mesh;
    free_mesh.SetExternalBoundaryPoints(Rectangle(0, 0, 4, 3), false);
    EXPECT_EQ(free_mesh.GetRestraintType(4), kRestraintFree);
}

TEST(MeshGenerate, RadialMeshIsBuiltAroundTheOnlyExcavation) {
    {
        QXMesh mesh;
        std::vector<DPoint> opening;
        // 24 points, 15 degrees apart, counter-clockwise on a circle of radius 1 about (5, 3). The
        // circle is off the origin, so a mesh built around (0, 0) instead of the opening would not
        // pass.
        for (int k = 0; k < 24; ++k) opening.push_back({5 + std::cos(k * M_PI / 12), 3 + std::sin(k * M_PI / 12)});
        mesh.AddExcavationBoundaryPoints(opening);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeRadial, 0, 3.0, false)) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetMeshType(), kMeshTypeRadial);
        // No external boundary was entered: the radial mesh makes its own, with one node for each
        // of the 24 on the opening. More than 24 * 4 = 96 triangles means that there are several
        // rings between the two.
        EXPECT_EQ(mesh.GetExternalNodeCount(), 24);
        EXPECT_GT(mesh.GetTriangleCount(), 24 * 4);
        EXPECT_EQ(mesh.GetProgressRoot(), nullptr);
        mesh_checks::ExpectConsistent(mesh);
        ExpectBoundariesAreEdges(mesh);
    }
    {
        QXMesh mesh;
        // A radial mesh makes the external boundary itself, so a model that already has one is
        // refused. The nodes and the boundary entered must survive the refusal.
        mesh.SetExternalBoundaryPoints(Rectangle(0, 0, 10, 10), false);
        mesh.AddExcavationBoundaryPoints(Rectangle(4, 4, 6, 6));
        const int nodes = mesh.GetNodeCount();
        EXPECT_FALSE(mesh.GenerateMesh(kMeshTypeRadial, 0, 3.0, false));
        EXPECT_NE(mesh.GetErrorText().find("already has one"), std::string::npos) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetNodeCount(), nodes);
        EXPECT_EQ(mesh.GetExternalNodeCount(), 4);
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
    }
}

TEST(MeshGenerate, ElementTypeQueriesFollowTheElementsMade) {
    struct Case {
        const char* name;
        int type;
        bool quadratic, triangular, quadrilateral;
    };
    const Case cases[] = {
        {"three-noded triangles", kMeshElementT3, false, true, false},
        {"four-noded quadrilaterals", kMeshElementQ4, false, false, true},
        {"six-noded triangles", kMeshElementT6, true, true, false},
        {"eight-noded quadrilaterals", kMeshElementQ8, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        // The corners become nodes 4 to 7, after the four bounding nodes.
        for (const DPoint& p : Rectangle(0, 0, 2, 2)) mesh.AddNode(p.x, p.y, true, false);
        // These become nodes 8 to 11, at (1, 1), (1.5, 1), (1.5, 2) and (1, 2). They only serve as
        // distinct nodes to pass as midsides; the queries below ask for the kind of element, not
        // for its shape.
        for (const DPoint& p : Rectangle(1, 1, 2, 2)) mesh.AddNode(p.x - 0.5 + 0.5 * (p.x == 1), p.y, false, true);
        switch (c.type) {
            case kMeshElementT3: mesh.AddTriangle3(4, 5, 6, 1, false); break;
            case kMeshElementQ4: mesh.AddQuad4(4, 5, 6, 7, 1); break;
            case kMeshElementT6: mesh.AddTriangle6(4, 5, 6, 8, 9, 10, 1, false); break;
            default: mesh.AddQuad8(4, 5, 6, 7, 8, 9, 10, 11, 1); break;
        }
        // One element decides the answer for the whole mesh. The three flags follow from the type:
        // quadratic for T6 and Q8, triangular for T3 and T6, quadrilateral for Q4 and Q8.
        EXPECT_EQ(mesh.GetElementType(), c.type);
        EXPECT_EQ(mesh.IsQuadratic(), c.quadratic);
        EXPECT_EQ(mesh.IsTriangular(), c.triangular);
        EXPECT_EQ(mesh.IsQuadrilateral(), c.quadrilateral);
    }
}

TEST(MeshGenerate, JointKindsAndTheirFlag) {
    QXMesh mesh;
    const int material = mesh.AddInternalBoundaryPoints({{0, 0}, {1, 0}}, kLineKindMaterial);
    const int joint = mesh.AddInternalBoundaryPoints({{0, 1}, {1, 1}}, kLineKindJointClosed);
    // The loop runs past both ends of the joint kinds, so values such as -1, 0 and 10 are shown to
    // be no joints too.
    for (int kind = -1; kind <= 10; ++kind) {
        EXPECT_EQ(QXMesh::IsJointKind(kind), kind == 2 || kind == 7 || kind == 8 || kind == 9) << kind;
    }
    // The flag belongs to joints only: the material line exists, but setting its flag is refused.
    EXPECT_FALSE(mesh.SetJointBoundaryFlag(material, 1));
    EXPECT_TRUE(mesh.SetJointBoundaryFlag(joint, 1));
    EXPECT_EQ(mesh.GetInternalBoundary(joint)->flag, 1);
    // The two lines have indices 0 and 1, so 2 is the first index past the end and -1 lies before
    // the start. Both are refused.
    EXPECT_FALSE(mesh.SetJointBoundaryFlag(2, 1));
    EXPECT_FALSE(mesh.SetJointBoundaryFlag(-1, 1));
}

// The excavations of two points or of points on one line are accepted as input; it is GenerateMesh
// that refuses them. Each case therefore enters its boundaries first and looks for the reason only
// after the call.
TEST(MeshGenerate, RefusedGenerationsSayWhyAndKeepTheNodes) {
    struct Case {
        const char* name;
        int mesh_type;
        std::vector<DPoint> external;
        std::vector<DPoint> excavation;
        const char* message_part;
    };
    const Case cases[] = {
        {"mesh type 5", 5, Rectangle(0, 0, 4, 3), {}, "mesh type 5"},
        {"no boundary node", kMeshTypeNone, {}, {}, "no boundary nodes"},
        {"no external boundary", kMeshTypeNone, {}, {{1, 1}, {2, 1}, {2, 2}}, "no external boundary"},
        {"external on one line", kMeshTypeNone, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}, "on one line"},
        {"excavation of two points", kMeshTypeNone, Rectangle(0, 0, 4, 3), {{1, 1}, {2, 1}}, "fewer than 3"},
        {"excavation on one line", kMeshTypeNone, Rectangle(0, 0, 4, 3), {{1, 1}, {2, 1}, {3, 1}}, "on one line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXMesh mesh;
        RecordingSink sink;
        mesh.SetStatusBar(&sink);
        // An empty list means that the case has no such boundary, so the setter is not called at
        // all and the mesh is left without it.
        if (!c.external.empty()) mesh.SetExternalBoundaryPoints(c.external, false);
        if (!c.excavation.empty()) mesh.AddExcavationBoundaryPoints(c.excavation);
        const std::vector<DPoint> before = NodePoints(mesh);
        // The call asks for quadrilaterals. That the element type is still T3 below shows that a
        // refused call does not take over its arguments, and the mesh type of -1 that no
        // generation counts as done.
        EXPECT_FALSE(mesh.GenerateMesh(c.mesh_type, 1, 1.0, false));
        EXPECT_NE(mesh.GetErrorText().find(c.message_part), std::string::npos) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
        ASSERT_EQ(NodePoints(mesh).size(), before.size());
        EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
        EXPECT_EQ(mesh.GetMeshType(), -1);
        EXPECT_EQ(mesh.GetProgressRoot(), nullptr);
        EXPECT_EQ(sink.busy, 0);
    }
}

// Whatever a step of the generation did to the mesh, a triangle turned over
// or a boundary segment lost at the end makes it fail with what it found,
// and the boundary input stays.
TEST(MeshGenerate, ADamagedMeshAtTheEndFailsTheGeneration) {
    // One kind of damage for each of the two checks at the end of a generation: the orientation of
    // the triangles and the presence of the boundary segments.
    enum Damage { kTurnTriangle, kLoseBoundaryEdge };
    // Damages the mesh as the last step begins.
    class DamagingMesh : public QXMesh {
    public:
        explicit DamagingMesh(Damage damage) : damage_(damage) {}
        void ProgressText(const std::string& text) override {
            QXMesh::ProgressText(text);
            // This text comes when the triangles are complete and before the final checks. Damage
            // done earlier would change the input of the later steps instead of testing those
            // checks.
            if (text != "Setting Boundary Conditions") return;
            if (damage_ == kLoseBoundaryEdge) {
                // The line's first segment becomes the other diagonal of its two triangles.
                const CMeshBoundary* line = GetInternalBoundary(0);
                int a = line->nodes[0], b = line->nodes[1];
                CMeshEdge* edge = nullptr;
                // The flag is set only if the edge was found and the swap took place. Otherwise
                // the test stops at its assertion on damaged, and does not mistake an undamaged
                // mesh for a failed check.
                if (FindEdgeBetweenNodes(a, b, &edge)) damaged = SwapEdge(edge) != nullptr;
                return;
            }
            // An interior node moves across one of its neighbours.
            for (int n = kFirstMeshNode; n < GetNodeCount(); ++n) {
                // Moving a boundary node would damage the model's outline as well; an interior
                // node changes only the triangles around it.
                if (IsBoundaryNode(n)) continue;
                int m;
                CMeshNeighbourIterator walk(*this, n);
                if (!walk.Next(m)) continue;
                const CMeshNode* a = GetNode(n);
                const CMeshNode* b = GetNode(m);
                // The node goes to the far side of its neighbour, half the length of their edge
                // beyond it. From (0, 0) with the neighbour at (2, 0) it lands on (3, 0), which
                // turns over triangles around it while the connections stay the same.
                SetNodeXY(n, b->x() + 0.5 * (b->x() - a->x()), b->y() + 0.5 * (b->y() - a->y()));
                damaged = true;
                return;
            }
        }
        bool damaged = false;

    private:
        Damage damage_;
    };
    struct Case {
        const char* name;
        Damage damage;
        const char* message_start;
    };
    const Case cases[] = {
        {"a turned triangle", kTurnTriangle, "The generated mesh has a clockwise or flat element with corners at ("},
        {"a lost boundary edge", kLoseBoundaryEdge, "The boundary segment from (24, 2) to ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagingMesh mesh(c.damage);
        RecordingSink sink;
        mesh.SetStatusBar(&sink);
        AddModel(mesh);
        const std::vector<DPoint> before = NodePoints(mesh);
        EXPECT_FALSE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
        // Guards the expectations that follow: they mean something only if the damage was really
        // done.
        ASSERT_TRUE(mesh.damaged);
        // Searching backwards from position 0 can match only at position 0, so this tests that the
        // message starts with the given text. The coordinates after it depend on the mesh and are
        // left open.
        EXPECT_EQ(mesh.GetErrorText().rfind(c.message_start, 0), 0u) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
        const std::vector<DPoint> after = NodePoints(mesh);
        ASSERT_EQ(after.size(), before.size());
        // The boundary input must return to exactly the same coordinates, with no tolerance. The
        // bounding nodes before kFirstMeshNode are not compared.
        for (std::size_t i = kFirstMeshNode; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x) << i;
            EXPECT_EQ(after[i].y, before[i].y) << i;
        }
        EXPECT_EQ(sink.busy, 0);
    }
}

// Everything a generation may change, as text: nodes with their flags and
// restraints, the triangles with their marks, joints and liners.
std::string WholeMesh(const QXMesh& mesh) {
    // The text is for comparing with ==. std::to_string writes six decimals, so a node moved by
    // less than about 5e-7 can give the same text; coordinates that must match exactly are
    // compared as numbers in other tests.
    std::string text = std::to_string(mesh.GetElementType()) + " " + std::to_string(mesh.GetMeshType()) + "\n";
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode* n = mesh.GetNode(i);
        text += std::to_string(n->x()) + "," + std::to_string(n->y()) + " " + std::to_string(n->boundary) +
                std::to_string(n->duplicate) + std::to_string(n->master) + " " + std::to_string(n->restraint) + "\n";
    }
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        for (int c : e->corners) text += std::to_string(c) + " ";
        for (int m : e->midsides) text += std::to_string(m) + " ";
        text += std::to_string(e->outside) + std::to_string(e->inside_excavation) + std::to_string(e->pairing) + "\n";
    }
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        int c1, c2, c3, c4;
        // The corners are asked for over all stages, so the text does not depend on a stage chosen
        // by the caller.
        mesh.GetJointRecord(j)->GetCornerNodes(kJointAllStages, c1, c2, c3, c4);
        text += "joint " + std::to_string(c1) + " " + std::to_string(c2) + " " + std::to_string(c3) + " " +
                std::to_string(c4) + "\n";
    }
    for (int l = 0; l < mesh.GetLinerElementCount(); ++l) {
        const CMeshLinerElement* liner = mesh.GetLinerElement(l);
        text += "liner " + std::to_string(liner->first_node) + " " + std::to_string(liner->last_node) + " " +
                std::to_string(liner->property) + "\n";
    }
    return text;
}

// A refused call changes nothing: not the elements, the joints, the liners,
// nor the element and mesh types that describe the elements kept.
TEST(MeshGenerate, RefusalsLeaveAMeshWithJointsAndLinersAsItWas) {
    mesh_checks::JointCrossedSquare model;
    ASSERT_TRUE(model.made) << model.mesh.GetErrorText();
    QXMesh& mesh = model.mesh;
    // The two ends of the liner are looked up by their coordinates, since the numbers of the nodes
    // depend on how the model was meshed.
    const int a = mesh.FindNodeAt(3, 0, kFirstMeshNode, -1), b = mesh.FindNodeAt(4, 0, kFirstMeshNode, -1);
    ASSERT_EQ(mesh.SetLinerElement(a, b, 3, 0, -1, false), 1);
    const std::string before = WholeMesh(mesh);
    // Without joints in the mesh, the comparison of the texts would say nothing about them.
    ASSERT_GT(mesh.GetJointElementCount(), 0);

    struct Case {
        const char* name;
        int mesh_type, quadrilateral;
        const char* message_part;
    };
    const Case cases[] = {
        {"mesh type 5", 5, 0, "mesh type 5"},
        {"quadrilateral flag 2", kMeshTypeGraded, 2, "quadrilateral"},
        {"quadrilateral flag -1", kMeshTypeNone, -1, "quadrilateral"},
        {"radial mesh without an excavation", kMeshTypeRadial, 0, "excavation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each of these calls fails on its arguments or on the model's boundaries. The checks have
        // to come before the old elements are cleared, or the text would differ afterwards.
        EXPECT_FALSE(mesh.GenerateMesh(c.mesh_type, c.quadrilateral, 1.5, false));
        EXPECT_NE(mesh.GetErrorText().find(c.message_part), std::string::npos) << mesh.GetErrorText();
        EXPECT_EQ(WholeMesh(mesh), before);
        EXPECT_EQ(mesh.GetProgressRoot(), nullptr);
    }
    mesh_checks::ExpectConsistent(mesh);
    // And the model meshes again as before.
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    // The joint elements are made anew from the joint lines, so the refusals must have left the
    // lines intact as well.
    EXPECT_GT(mesh.GetJointElementCount(), 0);
}

TEST(MeshGenerate, ModelMeshFollowsItsBoundariesAndMarksItsRegions) {
    CancellingMesh mesh;
    RecordingSink sink;
    mesh.SetStatusBar(&sink);
    AddModel(mesh);
    // Holds the four bounding nodes and the boundary nodes. Nodes made by the generation are
    // numbered after these, which is what the loops below rely on to tell the two groups apart.
    const std::vector<DPoint> before = NodePoints(mesh);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    ASSERT_GT(mesh.GetNodeCount(), int(before.size()) + 100);
    mesh_checks::ExpectConsistent(mesh);
    ExpectBoundariesAreEdges(mesh);
    EXPECT_EQ(mesh.GetProgressRoot(), nullptr);
    EXPECT_EQ(sink.busy, 0);
    EXPECT_TRUE(mesh.ended);
    EXPECT_TRUE(mesh.IsMaterialTableStale());
    EXPECT_TRUE(mesh.IsChanged());
    // Without quadrilaterals and midside nodes the triangulation's share
    // ends at 0.95 of its weight: the bar never reaches the end.
    ASSERT_FALSE(mesh.fractions.empty());
    // That is (32 + 47.5) / 82, about 0.97: 32 of the 82 parts come from the earlier work and 95
    // percent of 50 from the triangulation.
    EXPECT_DOUBLE_EQ(mesh.fractions.back(), (32.0 + 0.95 * 50.0) / 82.0);
    // Smoothing moved no boundary node and the interior ones, which it moved,
    // stay inside the model; the bounding nodes lie around it.
    const std::vector<DPoint> after = NodePoints(mesh);
    // Starts at 4 because the bounding nodes are placed anew around the model by the generation.
    for (std::size_t i = 4; i < before.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].y, before[i].y);
    }
    int moved = 0;
    for (int i = int(before.size()); i < mesh.GetNodeCount(); ++i) {
        EXPECT_FALSE(mesh.IsBoundaryNode(i));
        EXPECT_GT(after[std::size_t(i)].x, 0.0);
        EXPECT_LT(after[std::size_t(i)].x, 40.0);
        // Adds 1 for a node whose x differs from its place before smoothing. The at() throws if
        // the copy is shorter than the mesh, which would mean nodes were added after smoothing
        // began.
        moved += after[std::size_t(i)].x != mesh.unsmoothed.at(std::size_t(i)).x;
    }
    EXPECT_GT(moved, 0);
    // The model's centre is (20, 10) and it measures 40 by 20. The bounding nodes lie three times
    // that away from the centre: 20 - 3 * 40 = -100 and 10 + 3 * 20 = 70.
    EXPECT_EQ(after[0].x, -100.0);
    EXPECT_EQ(after[2].y, 70.0);
    // The marks follow the regions: outside the rectangle, inside the square.
    double excavated_area = 0.0, model_area = 0.0;
    // Testing the centroid is enough, because the boundaries are edges of the mesh: no triangle
    // lies across one, so it is wholly on the side where its centroid is.
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        double cx = 0.0, cy = 0.0;
        for (int c : e->corners) {
            cx += mesh.GetNode(c)->x() / 3.0;
            cy += mesh.GetNode(c)->y() / 3.0;
        }
        const bool in_model = cx > 0 && cx < 40 && cy > 0 && cy < 20;
        const bool in_square = cx > 8 && cx < 16 && cy > 6 && cy < 14;
        EXPECT_EQ(e->outside != 0, !in_model) << cx << "," << cy;
        EXPECT_EQ(e->inside_excavation != 0, in_square) << cx << "," << cy;
        // Area2 gives twice the area, hence the division.
        const double area = double(mesh_checks::Area2(mesh, e->corners[0], e->corners[1], e->corners[2])) / 2.0;
        if (in_model) model_area += area;
        if (in_square) excavated_area += area;
    }
    // The opening counts towards the model here, since its centroids are inside the rectangle too:
    // 40 * 20 = 800 in all, of which 8 * 8 = 64 in the opening. A gap or an overlap between
    // triangles would change the sums.
    EXPECT_NEAR(model_area, 800.0, 1e-9);
    EXPECT_NEAR(excavated_area, 64.0, 1e-9);
    const auto elements = mesh_checks::Elements(mesh);
    const auto outside = std::count_if(elements.begin(), elements.end(), [](const CMeshElement* e) { return e->outside != 0; });
    // Elements outside the model do not count as elements, but those in the excavation do.
    EXPECT_EQ(mesh.GetElementCount(), mesh.GetTriangleCount() - int(outside));
}

// Boundary points closer than the coincidence tolerance of a 100 x 60
// model (1e-9 of its largest coordinate) merge; those a little farther
// apart stay two nodes and are joined by the short edges they force. (The
// graded placement refines to its deepest level round every pair, which
// takes its time: one gap with it.)
TEST(MeshGenerate, CloseBoundaryPointsMergeOrMesh) {
    // The tolerance is 1e-9 * 100 = 1e-7. The gap of 5e-8 is below it and merges; the other three
    // are above it, the nearest by half.
    for (const double gap : {5e-8, 1.5e-7, 2e-7, 3e-7}) {
        for (const int type : {kMeshTypeGraded, kMeshTypeNone}) {
            if (type == kMeshTypeGraded && gap != 1.5e-7) continue;
            SCOPED_TRACE(testing::Message() << "gap " << gap << ", mesh type " << type);
            std::vector<DPoint> outline = DividedEvery(Rectangle(0, 0, 100, 60), 2.0);
            std::vector<DPoint> with_pairs;
            for (const DPoint& p : outline) {
                with_pairs.push_back(p);
                // A twin above each point of the right side, and left of each of the top.
                if (p.x == 100 && p.y > 0) with_pairs.push_back({100, p.y + gap});
                // The outline runs up the right side and then leftwards along the top, so each
                // twin follows its point in the direction of travel. Put on the other side, it
                // would make the outline double back on itself.
                if (p.y == 60 && p.x < 100 && p.x > 0) with_pairs.push_back({p.x - gap, 60});
            }
            QXMesh mesh;
            mesh.SetExternalBoundaryPoints(with_pairs, false);
            mesh.AddExcavationBoundaryPoints(DividedEvery(Rectangle(40, 20, 60, 40), 2.0));
            const int twins = int(with_pairs.size() - outline.size());
            // With a point every 2 units there are 30 twins on the right side and 49 on the top.
            // The check makes sure that the exact comparisons with 100 and 60 did find the sides.
            ASSERT_GT(twins, 40);
            EXPECT_EQ(mesh.GetExternalNodeCount(), gap < 1e-7 ? int(outline.size()) : int(with_pairs.size()));
            ASSERT_TRUE(mesh.GenerateMesh(type, 0, 1.0, false)) << mesh.GetErrorText();
            mesh_checks::ExpectConsistent(mesh);
            ExpectBoundariesAreEdges(mesh);
            // A node left out of the triangulation would still be counted in the mesh but belong
            // to no element; close pairs are where this could happen.
            EXPECT_EQ(mesh.GetUnconnectedNodeCount(), 0);
        }
    }
}

// A long section's graded grid has more cells along it than a square
// grid over the whole extent could hold; only the cells that reach the
// model are kept, and it meshes.
TEST(MeshGenerate, ALongSectionMeshesAtItsSpacing) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(DividedEvery(Rectangle(0, 0, 3000, 1), 1.0), false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    // The outline has 2 * 3001 = 6002 points, and a polygon of n points without inner nodes splits
    // into n - 2 triangles, here 6000. More than that shows that the grid did place nodes inside
    // the strip.
    EXPECT_GT(mesh.GetElementCount(), 2 * 3000);
    ExpectBoundariesAreEdges(mesh);
}

TEST(MeshGenerate, FreshMeshesOfOneModelAreIdentical) {
  for (int type : {kMeshTypeGraded, kMeshTypeUniform, kMeshTypeNone}) {
    SCOPED_TRACE(type);
    QXMesh first, second;
    // Large offsets leave fewer digits for the small distances, so a result that depended on
    // anything but the input would show more readily here.
    AddModel(first, 2.5e5, 6.1e6);
    AddModel(second, 2.5e5, 6.1e6);
    ASSERT_TRUE(first.GenerateMesh(type, 0, 1.0, false)) << first.GetErrorText();
    ASSERT_TRUE(second.GenerateMesh(type, 0, 1.0, false));
    mesh_checks::ExpectConsistent(first);
    ExpectBoundariesAreEdges(first);
    const std::vector<DPoint> a = NodePoints(first), b = NodePoints(second);
    ASSERT_EQ(a.size(), b.size());
    // The coordinates are compared exactly: the same input must give the same bits, and the same
    // triangles, not merely a similar mesh.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    EXPECT_EQ(mesh_checks::TriangleList(first), mesh_checks::TriangleList(second));
  }
}

TEST(MeshGenerate, CancelAtAnyStepReleasesEverythingAndMeshesAgain) {
    // Runs with the default cancel_at, so nothing is cancelled and checks ends as the number of
    // progress points.
    CancellingMesh reference;
    AddModel(reference);
    ASSERT_TRUE(reference.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    // Progress points spread over every phase, the first and the last included.
    const int points = reference.checks;
    ASSERT_GT(points, 20);
    std::set<int> cancel_points = {0, 1, points - 2, points - 1};
    // Adds 15 points spread evenly. With 160 checks these are 10, 20 and so on up to 150. The
    // result stays below points, so each one is reached, and the set removes values that fall
    // together.
    for (int k = 1; k < 16; ++k) cancel_points.insert(points * k / 16);
    for (int cancel_at : cancel_points) {
        SCOPED_TRACE(cancel_at);
        CancellingMesh mesh;
        RecordingSink sink;
        mesh.SetStatusBar(&sink);
        AddModel(mesh);
        const int boundary_nodes = mesh.GetNodeCount();
        mesh.cancel_at = cancel_at;
        bool cancelled = false;
        // A cancel leaves GenerateMesh as an exception and not as a result of false, so the
        // cleaning up has to work while the exception passes through.
        try {
            mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
        } catch (const CMeshException& e) {
            EXPECT_EQ(e.GetCode(), kMeshCancelled);
            cancelled = true;
        }
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(mesh.GetProgressRoot(), nullptr);
        EXPECT_EQ(sink.busy, 0);
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
        EXPECT_EQ(mesh.GetNodeCount(), boundary_nodes);
        // Back to -1, so the second run on the same object goes through. Its node count must equal
        // the reference, which leftovers of the cancelled run would raise.
        mesh.cancel_at = -1;
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        ExpectBoundariesAreEdges(mesh);
        EXPECT_EQ(mesh.GetNodeCount(), reference.GetNodeCount());
        mesh_checks::ExpectConsistent(mesh);
    }
}

// A mesh whose sweeps share threads: a cancel amid them
// stops them all and leaves the model as it was, and the model meshes again.
TEST(MeshGenerate, ACancelAmidSharedSweepsLeavesTheModelAsItWas) {
    // Once at the origin and once at large coordinates, with the same model.
    for (const DPoint at : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        SCOPED_TRACE(at.x);
        auto add = [&](QXMesh& mesh) {
            mesh.SetExternalBoundaryPoints(DividedEvery(Rectangle(at.x, at.y, at.x + 64, at.y + 40), 1.0), false);
            mesh.AddExcavationBoundaryPoints(DividedEvery(Rectangle(at.x + 24, at.y + 14, at.x + 36, at.y + 24), 1.0));
        };
        // Cancels at the first progress step after the given text.
        class CancelAfter : public QXMesh {
        public:
            std::string text;
            bool armed = false;
            void ProgressText(const std::string& t) override {
                QXMesh::ProgressText(t);
                // Stays set once the text has been seen, so later progress texts do not disarm it
                // before the next check.
                armed = armed || t == text;
            }
            void CheckCancel() override {
                if (armed) throw CMeshException(kMeshCancelled);
            }
        };
        QXMesh reference;
        add(reference);
        ASSERT_TRUE(reference.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << reference.GetErrorText();
        int free_nodes = 0;
        // Counts the nodes that smoothing may move. Their number decides how many threads share a
        // sweep, which the next assertion asks about.
        for (int i = kFirstMeshNode; i < reference.GetNodeCount(); ++i) free_nodes += reference.GetNode(i)->boundary ? 0 : 1;
        // Shared unless no mesh's sweeps would be (one processor).
        ASSERT_TRUE(SweepLanesFor(std::size_t(free_nodes)) > 1 || SweepLanesFor(std::size_t(1) << 30) == 1);
        // The uncancelled run makes 50 sweeps, so a cancel at the first check after the smoothing
        // text leaves work to be cut short.
        ASSERT_EQ(reference.GetSmoothingSweeps(), 50);

        CancelAfter mesh;
        mesh.text = "Smoothing Mesh";
        add(mesh);
        const int boundary_nodes = mesh.GetNodeCount();
        try {
            mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
            // Reached only if GenerateMesh returned instead of throwing.
            ADD_FAILURE() << "not cancelled";
        } catch (const CMeshException& e) {
            EXPECT_EQ(e.GetCode(), kMeshCancelled);
        }
        EXPECT_EQ(mesh.GetTriangleCount(), 0);
        EXPECT_EQ(mesh.GetNodeCount(), boundary_nodes);
        // Both are reset before the next run: with only armed cleared, the next "Smoothing Mesh"
        // would set it again and cancel that run too.
        mesh.armed = false;
        mesh.text.clear();
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetNodeCount(), reference.GetNodeCount());
        EXPECT_EQ(mesh.GetTriangleCount(), reference.GetTriangleCount());
        mesh_checks::ExpectConsistent(mesh);
    }
}

// Input that can be repaired has to mesh, and input that cannot has to be refused with a message
// naming the trouble. Lines that cross without a common point are refused, while lines that meet
// in a vertex of one of them are accepted.
TEST(MeshGenerate, BadBoundariesGiveAMeshOrAClearError) {
    struct Case {
        const char* name;
        std::vector<DPoint> external;
        std::vector<std::vector<DPoint>> excavations;
        std::vector<std::vector<DPoint>> internals;
        bool meshes;
        const char* message_part;
    };
    const std::vector<DPoint> box = Rectangle(0, 0, 10, 10);
    const Case cases[] = {
        {"zero-length segments", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}}, {}, {}, true, ""},
        {"self-crossing external", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {}, {}, false, "could not be made"},
        {"self-crossing excavation", box, {{{2, 2}, {8, 8}, {8, 2}, {2, 8}}}, {}, false, "could not be made"},
        {"excavation outside", box, {{{12, 2}, {15, 2}, {15, 5}}}, {}, false, "outside the external"},
        {"excavation across the external", box, {{{8, 2}, {15, 2}, {15, 5}, {8, 5}}}, {}, false, "could not be made"},
        {"crossing internal lines", box, {}, {{{1, 5}, {9, 5}}, {{5, 1}, {5, 9}}}, false, "could not be made"},
        {"internal lines sharing a vertex", box, {}, {{{1, 5}, {5, 5}, {9, 5}}, {{5, 1}, {5, 5}, {5, 9}}}, true, ""},
        {"internal line ending on a segment", box, {}, {{{5, 0}, {5, 9}}}, true, ""},
        {"internal line through a vertex", box, {}, {{{1, 1}, {9, 9}}, {{1, 9}, {5, 5}, {9, 1}}}, true, ""},
        {"tiny model", Rectangle(0, 0, 1e-6, 1e-6), {{{2e-7, 2e-7}, {4e-7, 2e-7}, {4e-7, 4e-7}}}, {}, true, ""},
        {"huge model", Rectangle(-1e8, -1e8, 1e8, 1e8), {{{-1e7, -1e7}, {1e7, -1e7}, {0, 1e7}}}, {}, true, ""},
        {"far from the origin", Rectangle(1e8, 1e8, 1e8 + 10, 1e8 + 10), {}, {{{1e8 + 1, 1e8 + 5}, {1e8 + 9, 1e8 + 5}}},
         true, ""},
        {"vertices 1e-7 apart", {{0, 0}, {10, 0}, {10, 10}, {1e-7, 10}, {0, 10}}, {{{4, 4}, {4 + 1e-7, 4}, {6, 6}}}, {},
         true, ""},
    };
    for (const Case& c : cases) {
      // The outcome must not depend on how inner nodes are placed, so each case runs with no
      // placement, graded and uniform, and expects the same result from all three.
      for (int type : {kMeshTypeNone, kMeshTypeGraded, kMeshTypeUniform}) {
        SCOPED_TRACE(c.name + std::string(" type ") + std::to_string(type));
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(c.external, false);
        for (const auto& e : c.excavations) mesh.AddExcavationBoundaryPoints(e);
        for (const auto& l : c.internals) mesh.AddInternalBoundaryPoints(l, kLineKindMaterial);
        const bool meshed = mesh.GenerateMesh(type, 0, 1.0, false);
        EXPECT_EQ(meshed, c.meshes) << mesh.GetErrorText();
        if (meshed) {
            mesh_checks::ExpectConsistent(mesh);
            EXPECT_GT(mesh.GetElementCount(), 0);
        } else {
            EXPECT_NE(mesh.GetErrorText().find(c.message_part), std::string::npos) << mesh.GetErrorText();
            EXPECT_EQ(mesh.GetTriangleCount(), 0);
        }
        // For a line that passes through another's vertex, such as (1, 1) to (9, 9) through (5,
        // 5), this holds only if the boundary has taken up that node: the whole length cannot be
        // one edge with a node in its middle.
        if (meshed) ExpectBoundariesAreEdges(mesh);
      }
    }
}

}  // namespace
