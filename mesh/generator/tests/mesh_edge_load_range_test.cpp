#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"
#include "mesh/generator/tests/layered_square.h"

namespace {

using Factors = CStagedValues<double>;

// before up to the stage, after from it on.
Factors From(int stage, double before, double after) {
    Factors f(before);
    f.Set(stage, true, after);
    return f;
}

class MeshEdgeLoadRangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(model.made); }
    QXMesh& mesh() { return model.mesh; }
    mesh_checks::LayeredSquare model;
};

TEST_F(MeshEdgeLoadRangeTest, WithoutLoadsTheRangeIsNothing) {
    EXPECT_FALSE(mesh().HasEdgeLoads());
    double smallest = 0.0;
    EXPECT_EQ(mesh().ComputeEdgeLoadRange(3, &smallest), 0.0);
    EXPECT_EQ(smallest, std::sqrt(DBL_MAX));
    EXPECT_FALSE(QXMesh().HasEdgeLoads());
}

TEST_F(MeshEdgeLoadRangeTest, TheRangeFollowsTheLoadThroughTheStagesInForce) {
    const int a = model.At(3, 0), b = model.At(4, 0), c = model.At(3, 5), d = model.At(4, 5);
    // (3, 4) from stage 0 at the start and from stage 2 at the end; (0, 6)
    // doubled at stage 4 on the line.
    mesh().SetEdgeLoads(a, b, Factors(1.0), From(2, 0.0, 1.0), 3, 4, 5, false);
    mesh().SetEdgeLoads(c, d, Factors(1.0), From(4, 1.0, 2.0), 0, 6, 5, false);
    EXPECT_TRUE(mesh().HasEdgeLoads());
    double smallest = -1.0;
    EXPECT_DOUBLE_EQ(mesh().ComputeEdgeLoadRange(5, &smallest), 12.0);
    EXPECT_EQ(smallest, 0.0) << "the end of the first edge carries nothing before stage 2";
    // Stages from 4 on are not in a four-stage model.
    EXPECT_DOUBLE_EQ(mesh().ComputeEdgeLoadRange(4, nullptr), 6.0);
    EXPECT_DOUBLE_EQ(mesh().ComputeEdgeLoadRange(1, &smallest), 6.0);
    EXPECT_EQ(mesh().ComputeEdgeLoadRange(0, nullptr), 0.0);
}

TEST_F(MeshEdgeLoadRangeTest, ALoadThatStartsOnlyAtItsFarEndIsNoLoadAtTheHead) {
    const int a = model.At(3, 0), b = model.At(4, 0);
    // Nothing at A in any stage: whichever end the edge's head is, either
    // the head sums stay zero or the tail does.
    mesh().SetEdgeLoads(a, b, Factors(0.0), Factors(1.0), 2, 0, 3, false);
    const CMeshEdge* edge = mesh().FindEdge(a, b);
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(edge->HasLoads());
    const bool head_loaded = edge->GetLoads()[0].qx_head != 0.0;
    EXPECT_EQ(mesh().HasEdgeLoads(), head_loaded);
    EXPECT_DOUBLE_EQ(mesh().ComputeEdgeLoadRange(3, nullptr), 2.0);
}

}  // namespace
