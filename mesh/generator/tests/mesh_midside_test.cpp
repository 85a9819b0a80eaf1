/*
 * Checks how a mesh of linear elements gains and loses the nodes halfway along its sides. Most
 * tests mesh a square, note the nodes, sides or records beforehand, call GenerateMidsideNodes and
 * then compare the counts, element links, restraints or copied records with what was noted. A
 * triangle keeps three midside slots in step with its corners and edges, and a quadrilateral is a
 * pair of triangles whose common diagonal has no midside node. Others cover refused calls,
 * progress checks, removal and joint elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "mesh/generator/imported_node_record.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/shape_checks.h"

namespace {

using shape_checks::Face;
using shape_checks::Faces;
using shape_checks::Opening;

// Counts the cancel checks, one per progress report.
class CountingMesh : public QXMesh {
public:
    // Runs on over the life of the mesh, so a test that wants the checks of one call takes the
    // difference before and after it.
    int checks = 0;
    void CheckCancel() override { ++checks; }
};

// The face sides inside the model.
std::set<std::pair<int, int>> SideKeys(const QXMesh& mesh) {
    // The count of each side is dropped, which leaves one key per side however many faces meet
    // there. The size of the set is then the number of midside nodes to expect.
    std::set<std::pair<int, int>> keys;
    for (const auto& [side, count] : shape_checks::Sides(Faces(mesh))) keys.insert(side);
    return keys;
}

TEST(MidsideNodes, EverySideGetsOneNodeThatItsElementsShare) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, false));
    // Taken before the midside nodes exist. New nodes are numbered from here on, so a midside
    // index below this value would be a corner node.
    const int nodes = mesh.GetNodeCount();
    const std::set<std::pair<int, int>> sides = SideKeys(mesh);
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr));
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
    EXPECT_EQ(mesh.GetNodeCount(), nodes + int(sides.size()));
    std::map<std::pair<int, int>, int> midside_of;
    for (const Face& f : Faces(mesh)) {
        for (int s = 0; s < 3; ++s) {
            // Side s runs from corner s to the next one round the triangle: side 2 joins corners 2
            // and 0. The same s selects the midside slot and the edge, so the three arrays have to
            // stay in step.
            const int a = f.first->corners[std::size_t(s)], b = f.first->corners[std::size_t((s + 1) % 3)];
            const int m = f.first->midsides[std::size_t(s)];
            ASSERT_GE(m, nodes);
            EXPECT_EQ(f.first->edges[std::size_t(s)]->midside, m);
            EXPECT_TRUE(mesh.GetNode(m)->midside);
            EXPECT_DOUBLE_EQ(mesh.GetNode(m)->x(), (mesh.GetNode(a)->x() + mesh.GetNode(b)->x()) / 2);
            EXPECT_DOUBLE_EQ(mesh.GetNode(m)->y(), (mesh.GetNode(a)->y() + mesh.GetNode(b)->y()) / 2);
            // An existing entry is left alone by emplace. When the neighbouring element comes to
            // the same side, it->second is still the node recorded by the first element, and a
            // second node there shows as a mismatch.
            const auto [it, fresh] = midside_of.emplace(shape_checks::Key(a, b), m);
            EXPECT_EQ(it->second, m) << "a shared side with two midside nodes";
        }
    }
    EXPECT_EQ(midside_of.size(), sides.size());
    // A midside node is a boundary node exactly on a boundary segment.
    const CMeshBoundary& outline = mesh.GetExternalBoundary();
    // The remainder closes the outline, joining its last node to its first. Without it the midside
    // node of the closing segment would be expected off the boundary.
    std::set<std::pair<int, int>> segments;
    for (int i = 0; i < outline.count(); ++i) {
        segments.insert(
            shape_checks::Key(outline.nodes[std::size_t(i)], outline.nodes[std::size_t((i + 1) % outline.count())]));
    }
    // The side itself is looked up, not its two ends, because a side cutting across a corner of
    // the square can join two boundary nodes and still be no boundary segment.
    for (const auto& [side, m] : midside_of) EXPECT_EQ(mesh.IsBoundaryNode(m), segments.count(side) == 1);
    mesh_checks::ExpectConsistent(mesh);
}

TEST(MidsideNodes, AnEightNodedQuadrilateralHasFourAndItsDiagonalNone) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 1, true, false));
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ8);
    const std::vector<Face> faces = Faces(mesh);
    // Stops the loop below from passing on an empty or nearly empty list of faces.
    ASSERT_GT(shape_checks::CountQuads(faces), 50);
    std::set<int> all;
    for (const Face& f : faces) {
        ASSERT_TRUE(f.quad());
        std::set<int> mine;
        // Both halves are stored with the diagonal as side 2, so slots 0 and 1 of each half hold
        // the outer sides: 2 + 2 = 4 nodes per quadrilateral.
        for (const CMeshElement* half : {f.first, f.second}) {
            EXPECT_GE(half->midsides[0], 0);
            EXPECT_GE(half->midsides[1], 0);
            EXPECT_EQ(half->midsides[2], -1);
            EXPECT_EQ(half->edges[2]->midside, -1) << "the diagonal";
            mine.insert(half->midsides[0]);
            mine.insert(half->midsides[1]);
        }
        // A set drops repeats, so fewer than four here means that two sides of one quadrilateral
        // were given the same node.
        EXPECT_EQ(mine.size(), 4u);
        all.insert(mine.begin(), mine.end());
    }
    // Neighbours add the same node for a shared side, so the set of nodes is as large as the set
    // of sides. Separate nodes on a shared side would make it larger.
    EXPECT_EQ(all.size(), SideKeys(mesh).size());
    // The element array gives eight nodes.
    const int entries = mesh.BuildElementArray();
    ASSERT_GT(entries, 0);
    int material = 0;
    int nodes[8];
    // The array is built before this read and freed after it. The return value is the number of
    // nodes written, so the buffer needs room for eight.
    EXPECT_EQ(mesh.GetElementNodesRaw(0, 0, material, nodes), 8);
    mesh.FreeElementArray();
}

TEST(MidsideNodes, ElementsOutsideTheModelGetNone) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, true, false));
    int outside = 0;
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        if (!e->outside) continue;
        ++outside;
        for (const int m : e->midsides) EXPECT_EQ(m, -1);
    }
    EXPECT_GT(outside, 0);
    // CountElements(true) leaves out the elements outside the model and CountElements(false) takes
    // them in, so the difference must match the number counted by hand.
    EXPECT_EQ(mesh.CountElements(false) - mesh.CountElements(true), outside);
}

TEST(MidsideNodes, AQuadraticMeshOrOneWithoutElementsIsRefusedUnchanged) {
    QXMesh mesh;
    // Setting the outline already makes nodes but no elements, which gives the refusal something
    // to leave unchanged.
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    // No elements yet: false, and the type and nodes as they were.
    const int boundary_nodes = mesh.GetNodeCount();
    EXPECT_FALSE(mesh.GenerateMidsideNodes(nullptr));
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
    EXPECT_EQ(mesh.GetNodeCount(), boundary_nodes);

    // The last argument asks for quadratic elements straight away, so the mesh is T6 before
    // GenerateMidsideNodes is called and the call has nothing to convert.
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, true)) << mesh.GetErrorText();
    const int nodes = mesh.GetNodeCount();
    EXPECT_FALSE(mesh.GenerateMidsideNodes(nullptr));
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
}

// A midside node on the external boundary takes the type and displacement of the side's first end,
// unless either end is free. Here the ends are x by 0.25 and y by -0.5, and the node between them
// gets x by 0.25.
TEST(MidsideNodes, RestraintsComeFromTheExternalSideOnly) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, true));
    // Along the bottom: (1,0) fixed in x by 0.25, (2,0) in y, (3,0) free.
    const int a = shape_checks::NodeAt(mesh, 1, 0), b = shape_checks::NodeAt(mesh, 2, 0),
              c = shape_checks::NodeAt(mesh, 3, 0), d = shape_checks::NodeAt(mesh, 4, 0);
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0 && d >= 0);
    // The corners are restrained before the midside nodes are generated, since the new nodes take
    // their restraints from the corners during that call.
    ASSERT_TRUE(mesh.SetNodeRestraint(a, kRestraintX, 0.25, 0.0, -1, false));
    ASSERT_TRUE(mesh.SetNodeRestraint(b, kRestraintY, 0.0, -0.5, -1, false));
    ASSERT_TRUE(mesh.SetNodeRestraint(d, kRestraintXY, 0.0, 0.0, -1, false));
    // The opening's corners restrained too: its midside nodes still take nothing.
    const int o1 = shape_checks::NodeAt(mesh, 4, 4), o2 = shape_checks::NodeAt(mesh, 5, 4);
    ASSERT_TRUE(mesh.SetNodeRestraint(o1, kRestraintXY, 0.0, 0.0, -1, false));
    ASSERT_TRUE(mesh.SetNodeRestraint(o2, kRestraintXY, 0.0, 0.0, -1, false));
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr));

    double dx = 0.0, dy = 0.0;
    // FindEdge needs the two nodes to be joined by an edge, which is why neighbouring points one
    // unit apart along the bottom were chosen.
    const int ab = mesh.FindEdge(a, b)->midside, bc = mesh.FindEdge(b, c)->midside, cd = mesh.FindEdge(c, d)->midside;
    EXPECT_EQ(mesh.GetNodeRestraint(ab, dx, dy), kRestraintX) << "the first end's restraint";
    EXPECT_EQ(dx, 0.25);
    EXPECT_EQ(mesh.GetNodeRestraint(bc, dx, dy), kRestraintFree) << "free when the second end is";
    EXPECT_EQ(mesh.GetNodeRestraint(cd, dx, dy), kRestraintFree) << "the free first end's type";
    for (const int m : {ab, bc, cd}) EXPECT_TRUE(mesh.IsBoundaryNode(m));
    // Both ends are fixed in x and y, so a free result shows that the kind of boundary decides
    // here and not the ends.
    const int opening = mesh.FindEdge(o1, o2)->midside;
    EXPECT_TRUE(mesh.IsBoundaryNode(opening));
    EXPECT_EQ(mesh.GetRestraintType(opening), kRestraintFree);
}

CImportedNodeRecord Record(int node, int kind, double x1) {
    CImportedNodeRecord r;
    r.addressing = 1;
    // The node number also goes into the condition's value, so node 4 carries 40. A copy can then
    // be traced back to the corner it came from, whatever node it is now attached to.
    r.node = node;
    r.condition.type = kind;
    r.condition.value = 10.0 * node;
    r.x1 = x1;
    return r;
}

TEST(MidsideNodes, ImportedRecordsAreCopiedByTheirKinds) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, false));
    // The bottom row from (0,0): nodes 4 to 9 of the outline, in order.
    const std::vector<int>& outline = mesh.GetExternalBoundary().nodes;
    const int n0 = outline[0], n1 = outline[1], n2 = outline[2], n3 = outline[3], n4 = outline[4], n5 = outline[5];
    std::vector<CImportedNodeRecord> records = {
        Record(n0, kGroundwaterTotalHead, 1.0), Record(n1, kGroundwaterTotalHead, 2.0),
        Record(n2, kGroundwaterUnknown, 3.0),   Record(n3, kGroundwaterZeroPressure, 4.0),
        Record(n4, kGroundwaterNodalFlow, 5.0),
        // n5 has none.
    };
    // A later record for a node wins.
    records.push_back(Record(n3, kGroundwaterZeroPressure, 4.5));
    // Counted after the repeated record is added. The call appends its copies to this same vector,
    // so the entries from this index on are the new ones.
    const std::size_t before = records.size();
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr, &records));
    // Collects the appended records for the midside node between two neighbouring corners.
    // Returning a list lets the tests tell no copy from one copy or several.
    auto copies_of = [&](int first, int second) {
        const int m = mesh.FindEdge(first, second)->midside;
        std::vector<CImportedNodeRecord> found;
        for (std::size_t i = before; i < records.size(); ++i) {
            if (records[i].node == m) found.push_back(records[i]);
        }
        return found;
    };
    const auto same = copies_of(n0, n1);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].Kind(), kGroundwaterTotalHead);
    EXPECT_EQ(same[0].x1, 1.0) << "the first corner's values";
    EXPECT_EQ(same[0].condition.value, 10.0 * n0);
    EXPECT_EQ(same[0].addressing, 1);
    // One unknown end is enough to make the copy unknown, while the values still come from the
    // first corner: x1 is 2.0, from n1.
    const auto unknown = copies_of(n1, n2);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].Kind(), kGroundwaterUnknown);
    EXPECT_EQ(unknown[0].x1, 2.0);
    const auto unknown_first = copies_of(n2, n3);
    ASSERT_EQ(unknown_first.size(), 1u);
    EXPECT_EQ(unknown_first[0].Kind(), kGroundwaterUnknown);
    EXPECT_TRUE(copies_of(n3, n4).empty()) << "kinds that differ, neither unknown";
    EXPECT_TRUE(copies_of(n4, n5).empty()) << "a corner without a record";
    // Copies are expected for n0-n1, n1-n2 and n2-n3, so the total also rules out stray records on
    // sides elsewhere in the mesh.
    EXPECT_EQ(records.size(), before + 3);
    // Defaults of a record nobody filled.
    const CImportedNodeRecord fresh;
    EXPECT_EQ(fresh.node, -1);
    EXPECT_EQ(fresh.second_node, -1);
    EXPECT_EQ(fresh.made, 1);
    EXPECT_EQ(fresh.x2, std::numeric_limits<double>::max());
    EXPECT_EQ(fresh.Kind(), kGroundwaterNone);
}

TEST(MidsideNodes, ProgressWithoutAStepComesAtLeastEveryElement) {
    CountingMesh mesh;
    mesh.SetExternalBoundaryPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 1.0, false)) << mesh.GetErrorText();
    ASSERT_EQ(mesh.CountElements(true), 2);
    // Read after GenerateMesh, so that any checks made while meshing are left out of the
    // difference. The two triangles then need at least two checks.
    const int before = mesh.checks;
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr));
    EXPECT_GE(mesh.checks - before, 2);
}

TEST(MidsideNodes, RemovalTakesThemAllAwayAgain) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 1, false, true));
    const int nodes = mesh.GetNodeCount();
    // With no midside nodes to take away the call reports false, and the generation after it still
    // has a linear mesh to work on.
    EXPECT_FALSE(mesh.RemoveMidsideNodes()) << "a linear mesh";
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr));
    ASSERT_GT(mesh.GetNodeCount(), nodes);
    ASSERT_TRUE(mesh.RemoveMidsideNodes());
    EXPECT_EQ(mesh.GetElementType(), kMeshElementQ4);
    // Back at the count noted before generation, so the added nodes are gone from the mesh itself
    // and not merely unlinked from the elements.
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        for (const int m : e->midsides) EXPECT_EQ(m, -1);
    }
    mesh_checks::ExpectConsistent(mesh);
    // A reader's flag.
    EXPECT_TRUE(mesh.MarkMidsideNode(5));
    EXPECT_TRUE(mesh.GetNode(5)->midside);
    // Node numbers end at GetNodeCount() - 1, so the count itself is the first number refused.
    EXPECT_FALSE(mesh.MarkMidsideNode(mesh.GetNodeCount()));
}

TEST(MidsideNodes, JointElementsTakeTheMidsideNodesOfTheirFaces) {
    mesh_checks::JointCrossedSquare fixture;
    ASSERT_TRUE(fixture.made);
    QXMesh& mesh = fixture.mesh;
    ASSERT_TRUE(mesh.GenerateMidsideNodes(nullptr));
    // Without joint elements the loop below would check nothing and still pass.
    ASSERT_GT(mesh.GetJointElementCount(), 0);
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> nodes{};
        EXPECT_EQ(mesh.GetJointElement(j, -1, install, limit, property, nodes), 6);
        // The last two of the six entries are midside nodes, one for each face of the joint. They
        // must differ even where the faces lie together, or the joint would tie its two sides to
        // each other.
        EXPECT_GE(nodes[4], 0);
        EXPECT_GE(nodes[5], 0);
        EXPECT_NE(nodes[4], nodes[5]);
        EXPECT_TRUE(mesh.GetNode(nodes[4])->midside);
    }
}

}  // namespace
