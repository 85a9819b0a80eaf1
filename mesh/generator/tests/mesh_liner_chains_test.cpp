/*
 * Tests how a mesh orders its liners into chains along boundaries and how it answers queries for
 * joint results. The fixture meshes a box with one rectangular opening and looks up the node at
 * each corner. The chain test puts liners between those nodes, describes the boundaries through an
 * in-memory table and checks the chain built from it, including after a deletion. The joint test
 * appends result records directly to the mesh and reads them back per joint and stage. Chains
 * refer to liners by index, so liners must exist before the chains are built.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/boundary_table.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

namespace {

// The value the joint getters are expected to return when there is no record, no value or no such
// stage.
constexpr double kMissing = std::numeric_limits<double>::max();

// A reader's boundary table of fixed rows.
class TableOfRows : public CBoundaryTable {
public:
    struct Row {
        int kind;
        std::vector<DPoint> points;
        std::vector<int> ids;
        int vertex_count = -1;  // the points' count unless given
    };
    std::vector<Row> rows;

    int GetBoundaryCount() const override { return int(rows.size()); }
    int GetBoundaryVertexCount(int row) const override {
        const Row& r = rows[std::size_t(row)];
        return r.vertex_count >= 0 ? r.vertex_count : int(r.points.size());
    }
    int GetBoundaryKind(int row) const override { return rows[std::size_t(row)].kind; }
    // Replaces the caller's vector, so nothing from an earlier row remains in it.
    int GetBoundaryPoints(int row, std::vector<DPoint>& points) const override {
        points = rows[std::size_t(row)].points;
        return int(points.size());
    }
    int GetBoundaryVertexIds(int row, std::vector<int>& ids) const override {
        ids = rows[std::size_t(row)].ids;
        return int(ids.size());
    }
};

// A box far from the origin with a square opening of side 2 (and 3 on its
// right side), meshed on the plain vertices.
class MeshLinerChainsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.SetExternalBoundaryPoints({{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 20}, {x0, y0 + 20}}, false);
        // The sides are 2, 3, 2 and 3 long, so the corners lie at distances 0, 2, 5 and 7 along
        // the boundary.
        opening = {{x0 + 8, y0 + 8}, {x0 + 10, y0 + 8}, {x0 + 10, y0 + 11}, {x0 + 8, y0 + 11}};
        mesh.AddExcavationBoundaryPoints(opening);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false)) << mesh.GetErrorText();
        // Nodes exist only once the mesh is generated; ids[i] is the node at opening[i].
        for (const DPoint& p : opening) ids.push_back(mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0));
    }
    // Whole numbers of this size are exact in a double, so the side lengths carry no rounding
    // despite the distance from the origin.
    const double x0 = 351000, y0 = 5.2e6;
    QXMesh mesh;
    std::vector<DPoint> opening;
    std::vector<int> ids;
};

// Builds chains from four rows of which just the last yields one: the external row carries no
// liner, the joint row is passed over and the third row's ids do not match its points.
TEST_F(MeshLinerChainsTest, LinersGetTheirDistancesAlongTheirBoundary) {
    // Liners on the opening's second and third segments, the third laid against the boundary.
    ASSERT_EQ(mesh.SetLinerElement(ids[1], ids[2], 1, 0, 31, false), 1);
    // Given from corner 3 to corner 2, against the order of the opening's points, so its chain
    // entry must be marked reversed.
    ASSERT_EQ(mesh.SetLinerElement(ids[3], ids[2], 1, 0, 32, false), 2);
    TableOfRows table;
    const std::vector<DPoint> outer{{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 20}, {x0, y0 + 20}};
    std::vector<int> outer_ids;
    for (const DPoint& p : outer) outer_ids.push_back(mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0));
    table.rows = {
        {CBoundaryTable::kExternal, outer, outer_ids},
        {CBoundaryTable::kJoint, opening, ids},        // joints get no chain
        {CBoundaryTable::kExcavation, opening, {ids[0], ids[1]}},  // counts disagree: not read
        {CBoundaryTable::kExcavation, opening, ids},
    };
    mesh.BuildLinerChains(table);
    ASSERT_EQ(mesh.GetLinerChainCount(), 1);
    int kind = -1, index = -1;
    ASSERT_TRUE(mesh.GetLinerChainBoundary(0, kind, index));
    EXPECT_EQ(kind, CBoundaryTable::kExcavation);
    // The index counts rows of the same kind from 0, and the row refused for its counts still
    // takes number 0.
    EXPECT_EQ(index, 1);  // the second excavation row read
    EXPECT_EQ(mesh.GetLinerChainSegmentCount(0), 4);  // closed
    std::vector<DPoint> points;
    EXPECT_EQ(mesh.GetLinerChainPoints(0, points), 4);
    const CLinerChain& chain = *mesh.GetLinerChain(0);
    // One entry per segment, holding the liner's index or -1 where the segment has no liner.
    EXPECT_EQ(chain.liners, std::vector<int>({-1, 0, 1, -1}));
    EXPECT_EQ(chain.reversed, std::vector<std::uint8_t>({0, 0, 1, 0}));

    const CMeshLinerElement& second = *mesh.GetLinerElement(0);
    // The liner covers the side of length 3 after the first side of length 2: it starts at 2, ends
    // at 2 + 3 = 5 and has its middle at 3.5.
    EXPECT_DOUBLE_EQ(second.start_distance, 2.0);
    EXPECT_DOUBLE_EQ(second.end_distance, 5.0);
    EXPECT_DOUBLE_EQ(second.mid_distance, 3.5);
    // Measured along the boundary although the liner runs the other way.
    const CMeshLinerElement& third = *mesh.GetLinerElement(1);
    EXPECT_DOUBLE_EQ(third.start_distance, 5.0);
    EXPECT_DOUBLE_EQ(third.end_distance, 7.0);
    EXPECT_DOUBLE_EQ(third.mid_distance, 6.0);

    // Deleting a liner keeps the chain's references right.
    ASSERT_TRUE(mesh.DeleteLinerElement(ids[1], ids[2]));
    // Liner 0 is gone, so its segment falls back to -1, and the former liner 1 moves down to index
    // 0.
    EXPECT_EQ(mesh.GetLinerChain(0)->liners, std::vector<int>({-1, -1, 0, -1}));
    EXPECT_EQ(mesh.GetLinerChain(1), nullptr);
    EXPECT_FALSE(mesh.GetLinerChainBoundary(1, kind, index));
    EXPECT_EQ(mesh.GetLinerChainSegmentCount(-1), 0);

    // Without liners there is no chain.
    mesh.ClearLinerData();
    mesh.BuildLinerChains(table);
    EXPECT_EQ(mesh.GetLinerChainCount(), 0);
}

// Looks up stage values by joint number; with two records for joint 7, the earlier one answers.
TEST_F(MeshLinerChainsTest, JointResultsComeFromTheFirstRecordOfTheJoint) {
    EXPECT_EQ(mesh.GetJointNormalStress(7, 0), kMissing);
    CMeshJointResult& first = mesh.AppendJointResult(7);
    first.normal_stress[3] = -1.5;
    first.shear_displacement[3] = 0.25;
    mesh.AppendJointResult(7).normal_stress[3] = 9.0;  // a later record of the same joint
    EXPECT_EQ(mesh.GetJointResultCount(), 2);
    EXPECT_EQ(mesh.GetJointNormalStress(7, 3), -1.5);
    EXPECT_EQ(mesh.GetJointShearDisplacement(7, 3), 0.25);
    // The record exists but this value was never set, so it reads as missing rather than as zero.
    EXPECT_EQ(mesh.GetJointShearStress(7, 3), kMissing);
    EXPECT_EQ(mesh.GetJointNormalDisplacement(7, 3), kMissing);
    // One past the last stage is answered as missing, like an absent record.
    EXPECT_EQ(mesh.GetJointNormalStress(7, kStageCount), kMissing);
    for (int s : {0, 150, kStageCount - 1}) {
        EXPECT_EQ(mesh.GetJointNormalStress(8, s), kMissing);
        EXPECT_EQ(mesh.GetJointShearStress(8, s), kMissing);
        EXPECT_EQ(mesh.GetJointNormalDisplacement(8, s), kMissing);
        EXPECT_EQ(mesh.GetJointShearDisplacement(8, s), kMissing);
    }
    mesh.ClearLinerData();
    EXPECT_EQ(mesh.GetJointResultCount(), 0);
    EXPECT_EQ(mesh.GetJointNormalStress(7, 3), kMissing);
}

}  // namespace
