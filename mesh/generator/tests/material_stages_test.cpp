/*
 * Checks at which stages an edge counts as exposed and a node as unused once part of a mesh loses
 * its material. The fixture's square is excavated on one side of its diagonal, so the answers
 * change at one known stage. They come as one flag per stage and are compared with vectors built
 * from a condition on the stage number. A separate hand-made six-node triangle covers midside
 * nodes.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/staged_values.h"

namespace {

using Flags = std::vector<std::uint8_t>;

Flags FlagsWhere(const std::function<bool(int)>& on) {
    Flags f(kStageCount, 0);
    for (int s = 0; s < kStageCount; ++s) f[std::size_t(s)] = on(s) ? 1 : 0;
    return f;
}

// A 4 x 4 square far from the origin, split by its diagonal, meshed without
// interior nodes; the half below the diagonal is excavated from stage 7.
class MaterialStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.SetExternalBoundaryPoints({{x0, y0}, {x0 + 4, y0}, {x0 + 4, y0 + 4}, {x0, y0 + 4}}, false);
        mesh.AddInternalBoundaryPoints({{x0, y0}, {x0 + 4, y0 + 4}}, kLineKindMaterial);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a mesh
        // that was not made.
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false)) << mesh.GetErrorText();
        CMeshElement* const head = mesh.GetFirstElement();
        CMeshElement* e = head;
        ASSERT_NE(e, nullptr);
        do {
            double cx = 0, cy = 0;
            for (int c : e->corners) {
                cx += mesh.GetNode(c)->x() / 3.0;
                cy += mesh.GetNode(c)->y() / 3.0;
            }
            // Relative to the square's corner, the lower triangle's centroid is (8/3, 4/3) and
            // passes, while the upper one's is (4/3, 8/3) and keeps its material. Comparing
            // without subtracting x0 and y0 would fail for both, as y is millions larger than x.
            if (!e->outside && cy - y0 < cx - x0) e->materials.SetFrom(7, 0);
            e = e->next;
        } while (e != nullptr && e != head);
    }
    const double x0 = 512000, y0 = 6.1e6;
    QXMesh mesh;
};

TEST_F(MaterialStagesTest, EdgeIsExposedWhereEitherSideIsExcavated) {
    Flags flags;
    EXPECT_TRUE(mesh.GetEdgeExposedStages({x0, y0}, {x0 + 4, y0 + 4}, flags));
    EXPECT_EQ(flags, FlagsWhere([](int s) { return s >= 7; }));
    EXPECT_TRUE(mesh.GetEdgeExposedStages({x0 + 4, y0 + 4}, {x0, y0}, flags));  // either way round
    EXPECT_EQ(flags, FlagsWhere([](int s) { return s >= 7; }));

    struct Case {
        const char* name;
        DPoint a, b;
    };
    // The last pair is the other diagonal, which would cross the meshed one and so cannot be an
    // edge.
    const Case refused[] = {
        {"no node at the end", {x0, y0}, {x0 + 2, y0 + 2}},
        {"one node twice", {x0, y0}, {x0, y0}},
        {"the outside on one side", {x0, y0}, {x0 + 4, y0}},
        {"no edge between the nodes", {x0 + 4, y0}, {x0, y0 + 4}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Wrong in both size and values, so a refusal must itself write kStageCount zeros.
        flags.assign(3, 1);
        EXPECT_FALSE(mesh.GetEdgeExposedStages(c.a, c.b, flags));
        EXPECT_EQ(flags, Flags(kStageCount, 0));
    }
}

TEST_F(MaterialStagesTest, NodeIsUnusedWhereNoElementWithAMaterialHoldsIt) {
    Flags flags;
    const int below = mesh.FindNodeAt(x0 + 4, y0, 4, -1.0);  // only the excavated half's
    const int shared = mesh.FindNodeAt(x0, y0, 4, -1.0);
    ASSERT_GE(below, 4);
    ASSERT_GE(shared, 4);
    mesh.GetStagesNodeUnused(below, flags, kStageCount);
    EXPECT_EQ(flags, FlagsWhere([](int s) { return s >= 7; }));
    mesh.GetStagesNodeUnused(shared, flags, kStageCount);
    // The upper triangle also has this corner and keeps its material, so the node stays in use at
    // every stage.
    EXPECT_EQ(flags, Flags(kStageCount, 0));
    // The last argument sets the number of flags: 10 gives stages 0 to 9, the last three of them
    // unused.
    mesh.GetStagesNodeUnused(below, flags, 10);
    EXPECT_EQ(flags, Flags({0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
    mesh.GetStagesNodeUnused(-3, flags, 400);
    EXPECT_EQ(flags, Flags(kStageCount, 1));
    mesh.GetStagesNodeUnused(below, flags, -1);
    EXPECT_TRUE(flags.empty());
}

// Only the elements with the node as a corner count: a midside node is
// nobody's corner, so every stage answers 1 for it.
TEST(MaterialStages, AMidsideNodeIsNoElementsCorner) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, false, false), b = mesh.AddNode(2, 0, false, false),
              c = mesh.AddNode(0, 2, false, false);
    const int ab = mesh.AddNode(1, 0, false, true), bc = mesh.AddNode(1, 1, false, true),
              ca = mesh.AddNode(0, 1, false, true);
    ASSERT_NE(mesh.AddTriangle6(a, b, c, ab, bc, ca, 2, false), nullptr);
    Flags flags;
    for (int midside : {ab, bc, ca}) {
        mesh.GetStagesNodeUnused(midside, flags, kStageCount);
        EXPECT_EQ(flags, Flags(kStageCount, 1));
    }
    // The corner's zeros show that the element does count, so the ones above come from the midside
    // role alone.
    mesh.GetStagesNodeUnused(b, flags, kStageCount);
    EXPECT_EQ(flags, Flags(kStageCount, 0));
}

}  // namespace
