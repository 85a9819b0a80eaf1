#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/edge_load.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/staged_values.h"
#include "mesh/generator/tests/layered_square.h"

namespace {

using mesh_checks::Centroid;
using mesh_checks::ExcavateWhere;
using mesh_checks::LayeredSquare;
using Factors = CStagedValues<double>;

Factors Ones() { return Factors(1.0); }

// 1.0 up to the stage, the value from it on.
Factors DropAt(int stage, double value) {
    Factors f(1.0);
    f.Set(stage, true, value);
    return f;
}

void ExpectLoad(const CEdgeLoad& load, int stage, double qx_head, double qx_tail, double qy_head, double qy_tail) {
    EXPECT_EQ(load.stage, stage);
    EXPECT_DOUBLE_EQ(load.qx_head, qx_head);
    EXPECT_DOUBLE_EQ(load.qx_tail, qx_tail);
    EXPECT_DOUBLE_EQ(load.qy_head, qy_head);
    EXPECT_DOUBLE_EQ(load.qy_tail, qy_tail);
}

// The 10 x 10 square with a material line at y 5; a bottom edge of the
// external boundary and an edge on the line.
class MeshEdgeLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(model.made);
        bottom_a = model.At(3, 0), bottom_b = model.At(4, 0);
        line_a = model.At(3, 5), line_b = model.At(4, 5);
        ASSERT_GE(bottom_a, 0);
        ASSERT_GE(line_a, 0);
        ASSERT_NE(mesh().FindEdge(bottom_a, bottom_b), nullptr);
        ASSERT_NE(mesh().FindEdge(line_a, line_b), nullptr);
    }
    QXMesh& mesh() { return model.mesh; }
    const CMeshElement* Carrier(int a, int b) {
        CMeshElement* element = nullptr;
        bool liner = false, joint = false, reversed = false;
        int liner_index = -1, joint_index = -1;
        if (!mesh().FindLoadCarrier(mesh().FindEdge(a, b), true, element, liner, liner_index, joint, joint_index,
                                    reversed)) {
            return nullptr;
        }
        return element;
    }
    // The collected record of the edge's carrier, or null.
    const CElementSideLoad* RecordOf(const std::vector<CElementSideLoad>& records, int a, int b) {
        CMeshElement* element = nullptr;
        int number = -1, side = -1, liner_index = -1;
        bool liner = false, orientation = false, reversed = false;
        if (!mesh().FindLoadedElementSide(mesh().FindEdge(a, b), element, number, side, liner, liner_index,
                                          orientation, reversed)) {
            return nullptr;
        }
        for (const CElementSideLoad& r : records) {
            if (r.element_number == number && r.side == side) return &r;
        }
        return nullptr;
    }
    LayeredSquare model;
    int bottom_a = -1, bottom_b = -1, line_a = -1, line_b = -1;
};

TEST_F(MeshEdgeLoadsTest, AUniformLoadOverThreeStagesWritesOneRecord) {
    EXPECT_FALSE(mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 10, -20, 3, false));  // always false
    std::vector<CEdgeLoad> loads;
    ASSERT_TRUE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    ASSERT_EQ(loads.size(), 1u);
    ExpectLoad(loads[0], 0, 10, 10, -20, -20);
    ASSERT_TRUE(mesh().GetEdgeLoadsBetween(bottom_b, bottom_a, loads));  // either way round
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(MeshEdgeLoadsTest, FactorsDroppingToHalfAddARecordOfMinusHalf) {
    mesh().SetEdgeLoads(bottom_a, bottom_b, DropAt(2, 0.5), DropAt(2, 0.5), 10, -20, 3, true);
    std::vector<CEdgeLoad> loads;
    ASSERT_TRUE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    ASSERT_EQ(loads.size(), 2u);
    ExpectLoad(loads[0], 0, 10, 10, -20, -20);
    ExpectLoad(loads[1], 2, -5, -5, 10, 10);
    EXPECT_EQ(mesh().FindEdge(bottom_a, bottom_b)->water_loads, 1);

    // Changes after the stage count are not written.
    mesh().SetEdgeLoads(bottom_a, bottom_b, DropAt(5, 0.5), DropAt(5, 0.5), 10, -20, 3, false);
    ASSERT_TRUE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(MeshEdgeLoadsTest, StartAndEndFactorsFollowTheEdgesDirection) {
    // Full at A, nothing at B, whichever way the edge runs.
    for (const bool a_first : {true, false}) {
        const int a = a_first ? bottom_a : bottom_b, b = a_first ? bottom_b : bottom_a;
        mesh().SetEdgeLoads(a, b, Ones(), Factors(0.0), 4, 0, 1, false);
        const CMeshEdge* edge = mesh().FindEdge(a, b);
        ASSERT_EQ(edge->GetLoads().size(), 1u);
        const CEdgeLoad& load = edge->GetLoads()[0];
        EXPECT_DOUBLE_EQ(edge->head == a ? load.qx_head : load.qx_tail, 4);
        EXPECT_DOUBLE_EQ(edge->head == b ? load.qx_head : load.qx_tail, 0);
    }
}

TEST_F(MeshEdgeLoadsTest, ZeroFactorsWriteNothingAndLeaveTheWaterFlagClear) {
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 10, 0, 3, true);
    mesh().SetEdgeLoads(bottom_a, bottom_b, Factors(0.0), Factors(0.0), 10, 0, 3, true);  // replaces the first
    std::vector<CEdgeLoad> loads{CEdgeLoad()};
    EXPECT_FALSE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(mesh().FindEdge(bottom_a, bottom_b)->HasLoads());
    EXPECT_EQ(mesh().FindEdge(bottom_a, bottom_b)->water_loads, 0);
}

TEST_F(MeshEdgeLoadsTest, BadInputLeavesTheLoadsAsTheyWere) {
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 10, 0, 3, true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), nan, 0, 3, false);
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Factors(nan), 1, 0, 3, false);
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Factors(huge), huge, 0, 3, false);  // overflows
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 1, 0, kStageCount + 1, false);
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 1, 0, -1, false);
    std::vector<CEdgeLoad> loads;
    ASSERT_TRUE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    ASSERT_EQ(loads.size(), 1u);
    ExpectLoad(loads[0], 0, 10, 10, 0, 0);
    EXPECT_EQ(mesh().FindEdge(bottom_a, bottom_b)->water_loads, 1);

    // Nodes without an edge of the model between them: the bounding nodes,
    // nodes far apart, nodes that do not exist.
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{bottom_a, line_a}, std::pair{-1, bottom_a},
                               std::pair{bottom_a, mesh().GetNodeCount()}}) {
        mesh().SetEdgeLoads(a, b, Ones(), Ones(), 10, 0, 3, false);
        EXPECT_FALSE(mesh().GetEdgeLoadsBetween(a, b, loads));
        EXPECT_FALSE(mesh().ClearEdgeLoads(a, b));
    }
    EXPECT_EQ(mesh().FindEdge(0, 1) != nullptr && mesh().FindEdge(0, 1)->HasLoads(), false);

    EXPECT_TRUE(mesh().ClearEdgeLoads(bottom_b, bottom_a));
    EXPECT_FALSE(mesh().GetEdgeLoadsBetween(bottom_a, bottom_b, loads));
    EXPECT_EQ(mesh().FindEdge(bottom_a, bottom_b)->water_loads, 0);
    QXMesh::MergeSameStageLoads(nullptr);
}

TEST_F(MeshEdgeLoadsTest, SideLoadsOfOneStageAreSummedAndCancellingOnesGo) {
    ASSERT_GT(mesh().BuildElementArray(), 0);
    const CMeshElement* t = mesh().GetElementRecord(0)->first;
    ASSERT_EQ(t->pairing, 0);
    const int start = t->corners[0], end = t->corners[1];
    const CMeshEdge* edge = mesh().FindEdge(start, end);
    ASSERT_NE(edge, nullptr);

    EXPECT_TRUE(mesh().SetElementSideTraction(0, 1, 2, 1, 2, 3, 4, false));
    EXPECT_TRUE(mesh().SetElementSideTraction(0, 1, 2, 10, 20, 30, 40, true));
    EXPECT_TRUE(mesh().SetElementSideTraction(0, 1, 4, 5, 5, 5, 5, true));
    EXPECT_TRUE(mesh().SetElementSideTraction(0, 1, 4, -5, -5, -5, -5, true));
    ASSERT_EQ(edge->GetLoads().size(), 1u);
    const CEdgeLoad& load = edge->GetLoads()[0];
    // Values 1 at the side's start corner, 2 at its end.
    const bool tail_is_start = edge->tail == start;
    ExpectLoad(load, 2, tail_is_start ? 33 : 11, tail_is_start ? 11 : 33, tail_is_start ? 44 : 22,
               tail_is_start ? 22 : 44);
    EXPECT_EQ(edge->water_loads, 1);

    // The other sides of the triangle, and what does not exist.
    EXPECT_TRUE(mesh().SetElementSideTraction(0, 2, 0, 1, 0, 1, 0, false));
    EXPECT_NE(mesh().FindEdge(t->corners[1], t->corners[2])->GetLoads().size(), 0u);
    EXPECT_TRUE(mesh().SetElementSideTraction(0, 3, 0, 1, 0, 1, 0, false));
    EXPECT_NE(mesh().FindEdge(t->corners[2], t->corners[0])->GetLoads().size(), 0u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(mesh().SetElementSideTraction(0, 4, 0, 1, 0, 1, 0, false));  // a triangle has three
    EXPECT_FALSE(mesh().SetElementSideTraction(0, 0, 0, 1, 0, 1, 0, false));
    EXPECT_FALSE(mesh().SetElementSideTraction(-1, 1, 0, 1, 0, 1, 0, false));
    EXPECT_FALSE(mesh().SetElementSideTraction(mesh().GetElementArrayCount(), 1, 0, 1, 0, 1, 0, false));
    EXPECT_FALSE(mesh().SetElementSideTraction(0, 1, kStageCount, 1, 0, 1, 0, false));
    EXPECT_FALSE(mesh().SetElementSideTraction(0, 1, -1, 1, 0, 1, 0, false));
    EXPECT_FALSE(mesh().SetElementSideTraction(0, 1, 0, nan, 0, 1, 0, false));
    EXPECT_EQ(edge->GetLoads().size(), 1u);
}

TEST(MeshEdgeLoads, AQuadrilateralHasFourSides) {
    QXMesh mesh;
    int n[4];
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) n[i] = mesh.AddNode(xy[i][0], xy[i][1], false, false);
    ASSERT_NE(mesh.AddQuad4(n[0], n[1], n[2], n[3], 1), nullptr);
    // (a, b, c) is counted, its previous element (c, d, a) gives the fourth corner.
    for (int side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        const int start = n[side - 1], end = n[side % 4];
        EXPECT_TRUE(mesh.SetElementSideTraction(0, side, 1, side, 0, 0, 0, false));
        const CMeshEdge* edge = mesh.FindEdge(start, end);
        ASSERT_NE(edge, nullptr);
        ASSERT_EQ(edge->GetLoads().size(), 1u);
        EXPECT_DOUBLE_EQ(edge->tail == start ? edge->GetLoads()[0].qx_tail : edge->GetLoads()[0].qx_head, side);
    }
    EXPECT_FALSE(mesh.SetElementSideTraction(0, 5, 1, 1, 0, 0, 0, false));
    EXPECT_FALSE(mesh.SetElementSideTraction(1, 1, 1, 1, 0, 0, 0, false));  // one element
}

TEST_F(MeshEdgeLoadsTest, TheLoadGoesToTheElementThatStays) {
    struct Case {
        const char* name;
        bool below_goes;
        int load_from;
    };
    const Case cases[] = {
        {"below excavated, load from stage 0", true, 0},
        {"below excavated, load from stage 5", true, 5},
        {"above excavated, load from stage 0", false, 0},
        {"above excavated, load from stage 1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayeredSquare square;
        ASSERT_TRUE(square.made);
        QXMesh& m = square.mesh;
        ExcavateWhere(m, [&](const DPoint& p) { return c.below_goes ? square.Below(p) : square.Above(p); }, 3);
        const int a = square.At(3, 5), b = square.At(4, 5);
        Factors starts(0.0);
        starts.Set(c.load_from, true, 1.0);
        m.SetEdgeLoads(a, b, starts, starts, 0, -7, 8, false);
        CMeshElement* element = nullptr;
        bool liner = true, joint = true, reversed = false;
        int liner_index = 0, joint_index = 0;
        ASSERT_TRUE(m.FindLoadCarrier(m.FindEdge(a, b), true, element, liner, liner_index, joint, joint_index,
                                      reversed));
        EXPECT_FALSE(liner);
        EXPECT_FALSE(joint);
        EXPECT_EQ(square.Below(Centroid(m, element)), !c.below_goes);
    }
}

// Where both elements keep their material the load is carried by the one
// the element array numbers first, its ends in that element's order: the
// same record whichever way the edge between them runs, so that a file read
// back and written again carries it where it did.
TEST_F(MeshEdgeLoadsTest, ALoadBetweenTwoElementsThatStayGoesToTheFirstNumbered) {
    // Every edge along the material line, full at its left end.
    std::vector<std::pair<int, int>> edges;
    for (int x = 0; x < 10; ++x) {
        const int a = model.At(x, 5), b = model.At(x + 1, 5);
        if (a < 0 || b < 0 || mesh().FindEdge(a, b) == nullptr) continue;
        edges.emplace_back(a, b);
        mesh().SetEdgeLoads(a, b, Ones(), Factors(0.0), 4, 0, 1, false);
    }
    ASSERT_GE(edges.size(), 5u);
    ASSERT_GT(mesh().BuildElementArray(), 0);
    std::vector<CElementSideLoad> records;
    ASSERT_EQ(mesh().CollectElementSideLoads(records), int(edges.size()));
    for (const auto& [a, b] : edges) {
        SCOPED_TRACE(a);
        const CMeshEdge* edge = mesh().FindEdge(a, b);
        ASSERT_TRUE(edge->left != nullptr && edge->right != nullptr);
        const int first = std::min(edge->left->element_number, edge->right->element_number);
        const CMeshElement* carrier = mesh().GetElementRecord(first)->first;
        const auto r = std::find_if(records.begin(), records.end(), [&](const CElementSideLoad& x) {
            if (x.element_number != first || x.side < 1) return false;
            const int s = carrier->corners[std::size_t(x.side - 1)], e = carrier->corners[std::size_t(x.side % 3)];
            return (s == a && e == b) || (s == b && e == a);
        });
        ASSERT_NE(r, records.end()) << "not on the first numbered element";
        const bool from_a = carrier->corners[std::size_t(r->side - 1)] == a;
        EXPECT_DOUBLE_EQ(r->qx1[0], from_a ? 4 : 0);
        EXPECT_DOUBLE_EQ(r->qx2[0], from_a ? 0 : 4);
    }
}

TEST_F(MeshEdgeLoadsTest, AnExternalEdgesLoadGoesToItsOneElement) {
    ExcavateWhere(mesh(), [](const DPoint&) { return true; }, 1);
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Factors(0.0), 6, 0, 3, false);
    const CMeshElement* element = Carrier(bottom_a, bottom_b);
    ASSERT_NE(element, nullptr);
    const CMeshEdge* edge = mesh().FindEdge(bottom_a, bottom_b);
    EXPECT_TRUE(element == edge->left || element == edge->right);

    // In the collection only the stages in which it has material.
    mesh().SetEdgeLoads(bottom_a, bottom_b, DropAt(2, 0.5), Factors(0.0), 6, 0, 3, false);
    ASSERT_GT(mesh().BuildElementArray(), 0);
    std::vector<CElementSideLoad> records;
    ASSERT_EQ(mesh().CollectElementSideLoads(records), 1);
    const CElementSideLoad& r = records[0];
    EXPECT_EQ(r.element_number, element->element_number);
    EXPECT_EQ(r.stages, std::vector<int>{0});
    // Counter-clockwise around the element above it, the bottom edge runs
    // from x 3 to x 4: full at its start, nothing at its end.
    ASSERT_GE(r.side, 1);
    EXPECT_EQ(element->corners[std::size_t(r.side - 1)], bottom_a);
    EXPECT_EQ(element->corners[std::size_t(r.side % 3)], bottom_b);
    EXPECT_DOUBLE_EQ(r.qx1[0], 6);
    EXPECT_DOUBLE_EQ(r.qx2[0], 0);
    EXPECT_EQ(r.liner, 0);
    EXPECT_EQ(r.reversed, 0);
}

TEST_F(MeshEdgeLoadsTest, TheCollectionNeedsACurrentElementArray) {
    mesh().SetEdgeLoads(bottom_a, bottom_b, Ones(), Ones(), 6, 0, 3, false);
    std::vector<CElementSideLoad> records(2);
    EXPECT_EQ(mesh().CollectElementSideLoads(records), 0);
    EXPECT_EQ(records.size(), 2u);  // untouched
    ASSERT_GT(mesh().BuildElementArray(), 0);
    EXPECT_EQ(mesh().CollectElementSideLoads(records), 1);
    mesh().AddTriangle3(mesh().AddNode(20, 0, false, false), mesh().AddNode(21, 0, false, false),
                        mesh().AddNode(20, 1, false, false), 1, false);
    EXPECT_EQ(mesh().CollectElementSideLoads(records), 0);  // the array is out of date
    EXPECT_EQ(records.size(), 1u);

    QXMesh empty;
    EXPECT_EQ(empty.CollectElementSideLoads(records), 0);
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(MeshEdgeLoadsTest, ALinersLoadIsTheLiners) {
    ASSERT_EQ(mesh().SetLinerElement(line_a, line_b, 2, 0, -1, false), 1);
    ASSERT_TRUE(mesh().RemoveLinerElementFromStage(line_a, line_b, 4));
    Factors starts(1.0);
    starts.Set(5, true, 2.0);
    mesh().SetEdgeLoads(line_a, line_b, starts, starts, 0, -3, 8, false);
    CMeshElement* element = nullptr;
    bool liner = false, joint = true, reversed = false;
    int liner_index = -1, joint_index = 0;
    ASSERT_TRUE(mesh().FindLoadCarrier(mesh().FindEdge(line_a, line_b), true, element, liner, liner_index, joint,
                                       joint_index, reversed));
    EXPECT_TRUE(liner);
    EXPECT_EQ(liner_index, 0);
    EXPECT_FALSE(joint);

    ASSERT_GT(mesh().BuildElementArray(), 0);
    std::vector<CElementSideLoad> records;
    ASSERT_EQ(mesh().CollectElementSideLoads(records), 1);
    const CElementSideLoad* r = RecordOf(records, line_a, line_b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->liner, 1);
    EXPECT_EQ(r->liner_index, 0);
    EXPECT_EQ(r->stages, std::vector<int>{0});  // gone by stage 5
    EXPECT_DOUBLE_EQ(r->qy1[0], -3);
    EXPECT_DOUBLE_EQ(r->qy2[0], -3);
}

}  // namespace
