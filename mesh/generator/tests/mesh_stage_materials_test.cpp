/*
 * Checks how a meshed section behaves as its materials change by stage: whether the remaining
 * ground is one piece, how far a region fill spreads, when liners disappear, and what the material
 * queries answer. The tests build small meshes, write materials straight into the elements or
 * through the mesh's own calls, and read the result back. Material 0 is excavated ground, and
 * stages count from 0 in calls but from 1 in messages.
 */
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/layered_square.h"
#include "plat/types.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using mesh_checks::CountWhere;
using mesh_checks::ExcavateWhere;
using mesh_checks::LayeredSquare;

std::vector<DPoint> Row(double y) {
    std::vector<DPoint> row;
    for (int k = 0; k <= 10; ++k) row.push_back({double(k), y});
    return row;
}

// The 10 x 10 square with material lines at y 3 and y 7; the strip between
// them is excavated in the stages given.
class ContiguityTest : public ::testing::Test {
protected:
    // Both lines go in before the mesh is generated, so that triangle sides follow them and a
    // triangle belongs to one layer. A fatal failure here keeps the test body from running.
    void SetUp() override {
        mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        mesh.AddInternalBoundaryPoints(Row(3), kLineKindMaterial);
        mesh.AddInternalBoundaryPoints(Row(7), kLineKindMaterial);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    }
    // With later set, the change holds from the given stage onward; otherwise only that one stage
    // is excavated and the ground is back in the next. Repeated calls add up, as nothing restores
    // earlier materials.
    void ExcavateStrip(int stage, bool later) {
        mesh_checks::ForEachModelTriangle(mesh, [&](CMeshElement* e) {
            const DPoint c = mesh_checks::Centroid(mesh, e);
            if (c.y <= 3 || c.y >= 7) return;
            if (later) {
                e->materials.SetFrom(stage, 0);
            } else {
                e->materials.Set(stage, 0);
            }
        });
    }
    QXMesh mesh;
    plat::fake::MessageBoxRecorder boxes;
};

// Only stage index 1 loses its strip, and the text calls it stage 2. Three stages are checked, so
// indices 0 and 2 hold one region while index 3 has no result at all.
TEST_F(ContiguityTest, TwoIslandsInOneStageAreNamedInTheWarning) {
    ExcavateStrip(1, false);
    std::string message;
    ASSERT_TRUE(mesh.ContiguityCheck(3, true, message));
    EXPECT_EQ(message,
              "Warning: Mesh must form one contiguous region\n (e.g. no \"floating\" elements are allowed)\n"
              "\nMultiple regions were found in the following stage(s)\nstage 2");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, message);
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONERROR));
    EXPECT_TRUE(mesh.HasDisconnectedStages());
    EXPECT_EQ(mesh.GetContiguityRegions(0).size(), 1u);
    ASSERT_EQ(mesh.GetContiguityRegions(1).size(), 2u);
    EXPECT_EQ(mesh.GetContiguityRegions(2).size(), 1u);
    EXPECT_TRUE(mesh.GetContiguityRegions(3).empty());
    // Each island's box: the strip lies between them.
    for (const QXMesh::ContiguityRegion& r : mesh.GetContiguityRegions(1)) {
        EXPECT_EQ(std::make_tuple(r.x_min, r.x_max), std::make_tuple(0.0, 10.0));
        EXPECT_TRUE((r.y_min == 0.0 && r.y_max == 3.0) || (r.y_min == 7.0 && r.y_max == 10.0));
    }
    mesh.FreeContiguityResults();
    EXPECT_FALSE(mesh.HasDisconnectedStages());
}

// The strip is gone from index 1 on, so of the four indices checked 1, 2 and 3 are broken and
// appear as stages 2, 3 and 4. A check of one stage drops the header and the list.
TEST_F(ContiguityTest, TheWarningAloneForOneStageAndEveryBrokenStageForSeveral) {
    ExcavateStrip(1, true);
    std::string message;
    ASSERT_TRUE(mesh.ContiguityCheck(4, false, message));
    EXPECT_EQ(message, std::string(QXMesh::kContiguityWarning) + QXMesh::kContiguityStagesHeader +
                           "\nstage 2\nstage 3\nstage 4");
    EXPECT_TRUE(boxes.boxes().empty());
    // Index 0 still has its strip after the first change, so it must go too before a check of one
    // stage finds two regions.
    ExcavateStrip(0, true);
    message.clear();
    ASSERT_TRUE(mesh.ContiguityCheck(1, false, message));
    EXPECT_EQ(message, QXMesh::kContiguityWarning);
}

// A connected and a broken mesh both return true; the message, which stays empty here, and the
// icon tell them apart. False is the answer when the check cannot be made.
TEST_F(ContiguityTest, AConnectedMeshSaysSo) {
    struct Case {
        int stages;
        const char* text;
    };
    for (const Case& c : {Case{1, "The mesh is contiguous"}, Case{3, "The mesh is contiguous in all stages"}}) {
        SCOPED_TRACE(c.stages);
        boxes.clear();
        std::string message;
        ASSERT_TRUE(mesh.ContiguityCheck(c.stages, true, message));
        EXPECT_TRUE(message.empty());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONINFORMATION));
        EXPECT_FALSE(mesh.HasDisconnectedStages());
    }
    // Nothing is checked or shown for a stage count out of range or without elements.
    boxes.clear();
    std::string message;
    EXPECT_FALSE(mesh.ContiguityCheck(0, true, message));
    EXPECT_FALSE(mesh.ContiguityCheck(kStageCount + 1, true, message));
    QXMesh empty;
    EXPECT_FALSE(empty.ContiguityCheck(3, true, message));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(message.empty());
}

// Reports the progress calls it is given.
class ProgressMesh : public QXMesh {
public:
    void ContiguityProgress(int done, int total, int stage_number, int stage_count) override {
        calls.push_back({done, total, stage_number, stage_count});
    }
    std::vector<std::array<int, 4>> calls;
};

// Three stages of eight units give a total of 24. The done value counts the stages finished
// before, so it is 0, 8 and 16 for stages 1, 2 and 3 and does not move within a stage.
TEST(MeshStageMaterials, ContiguityProgressGivesEightUnitsAStage) {
    ProgressMesh mesh;
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    std::string message;
    ASSERT_TRUE(mesh.ContiguityCheck(3, false, message));
    ASSERT_FALSE(mesh.calls.empty());
    int per_stage[3] = {0, 0, 0};
    for (const auto& [done, total, number, count] : mesh.calls) {
        // The range is asserted first because number - 1 indexes per_stage, and a value outside 1
        // to 3 would write past the array.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 3);
        EXPECT_EQ(done, 8 * (number - 1));
        EXPECT_EQ(total, 24);
        EXPECT_EQ(count, 3);
        ++per_stage[number - 1];
    }
    for (const int n : per_stage) EXPECT_GE(n, 8);
}

// Contiguity spreads through shared sides, so two triangles that touch only at (1, 0) are two
// regions. Ground on both sides of a joint is one region, although the region fill in the next
// test does stop at a joint.
TEST(MeshStageMaterials, RegionsMeetAcrossSidesAndJointsButNotAtCorners) {
    QXMesh corners;
    const int a = corners.AddNode(0, 0, false, false), b = corners.AddNode(1, 0, false, false);
    const int c = corners.AddNode(0, 1, false, false), d = corners.AddNode(2, 0, false, false);
    const int e = corners.AddNode(1, 1, false, false);
    ASSERT_NE(corners.AddTriangle3(a, b, c, 1, false), nullptr);
    ASSERT_NE(corners.AddTriangle3(b, d, e, 1, false), nullptr);  // only node b in common
    std::string message;
    ASSERT_TRUE(corners.ContiguityCheck(1, false, message));
    EXPECT_EQ(corners.GetContiguityRegions(0).size(), 2u);

    mesh_checks::JointCrossedSquare joint;
    ASSERT_TRUE(joint.made);
    message.clear();
    ASSERT_TRUE(joint.mesh.ContiguityCheck(1, false, message));
    EXPECT_EQ(joint.mesh.GetContiguityRegions(0).size(), 1u);
    EXPECT_TRUE(message.empty());
}

// Two quadrilaterals side by side, as four paired triangles.
struct TwoQuadrilaterals {
    QXMesh mesh;
    TwoQuadrilaterals() {
        int n[6];
        const double xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
        for (int i = 0; i < 6; ++i) n[i] = mesh.AddNode(xy[i][0], xy[i][1], false, false);
        mesh.AddQuad4(n[0], n[1], n[4], n[5], 1);
        mesh.AddQuad4(n[1], n[2], n[3], n[4], 1);
    }
};

// Fills from a point with material 0 from stage 4 on, and expects the returned count to equal the
// triangles whose centroids lie in the region. Material, stage, joint and excavation lines hold
// the fill back; the diagonals of quadrilaterals and the side they share let it through.
TEST(MeshStageMaterials, ExcavatingARegionStopsAtBoundariesOnly) {
    LayeredSquare material(kLineKindMaterial), stage(kLineKindStage);
    mesh_checks::JointCrossedSquare joint;
    QXMesh opening, around;  // one each, as the first excavates the hole
    std::vector<DPoint> hole;
    // The loops walk the hole counter-clockwise from (3, 3). Each stops one short of its corner,
    // which the next loop supplies, so the 16 points hold no corner twice and the first is not
    // repeated at the end.
    for (int i = 3; i < 7; ++i) hole.push_back({double(i), 3});
    for (int i = 3; i < 7; ++i) hole.push_back({7, double(i)});
    for (int i = 7; i > 3; --i) hole.push_back({double(i), 7});
    for (int i = 7; i > 3; --i) hole.push_back({3, double(i)});
    for (QXMesh* m : {&opening, &around}) {
        m->SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        m->AddExcavationBoundaryPoints(hole);
        ASSERT_TRUE(m->GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    }
    TwoQuadrilaterals quads;
    ASSERT_TRUE(material.made && stage.made && joint.made);

    auto below = [](const DPoint& c) { return c.y < 5; };
    auto in_hole = [](const DPoint& c) { return c.x > 3 && c.x < 7 && c.y > 3 && c.y < 7; };
    auto around_hole = [&](const DPoint& c) { return !in_hole(c); };
    auto everywhere = [](const DPoint&) { return true; };
    struct Case {
        const char* name;
        QXMesh* mesh;
        DPoint at;
        std::function<bool(const DPoint&)> region;
    };
    const Case cases[] = {
        {"a material boundary", &material.mesh, {5, 2}, below},
        {"a stage boundary", &stage.mesh, {5, 2}, below},
        {"a joint", &joint.mesh, {5.2, 2.1}, below},
        {"into an excavation", &opening, {5.1, 5.2}, in_hole},
        {"around an excavation", &around, {1.1, 1.2}, around_hole},
        {"across the diagonals of quadrilaterals", &quads.mesh, {0.2, 0.7}, everywhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int expected = CountWhere(*c.mesh, c.region);
        // A region without triangles would prove nothing, as a fill that did no work would also
        // return 0.
        ASSERT_GT(expected, 0);
        EXPECT_EQ(c.mesh->AssignRegionMaterialAt(c.at.x, c.at.y, 0, 4, true), expected);
        mesh_checks::ForEachModelTriangle(*c.mesh, [&](CMeshElement* e) {
            const bool inside = c.region(mesh_checks::Centroid(*c.mesh, e));
            // Stage 3 shows that earlier stages are left alone, stage 4 that the change starts
            // there, and the last stage that it carries on to the end.
            EXPECT_EQ(e->materials.Get(3), 1);
            EXPECT_EQ(e->materials.Get(4), inside ? 0 : 1);
            EXPECT_EQ(e->materials.Get(kLastStage), inside ? 0 : 1);
        });
    }
    EXPECT_EQ(material.mesh.AssignRegionMaterialAt(50, 50, 0, 4, true), 0);  // in no triangle
    EXPECT_EQ(material.mesh.AssignRegionMaterialAt(5, 2, 41, 4, true), 0);
    EXPECT_EQ(material.mesh.AssignRegionMaterialAt(5, 2, 2, kStageCount, true), 0);
    // One stage only, and an id below 1 taken as excavation.
    EXPECT_EQ(material.mesh.AssignRegionMaterialAt(5, 7, -3, 2, false), CountWhere(material.mesh, [](const DPoint& c) {
                  return c.y > 5;
              }));
    mesh_checks::ForEachModelTriangle(material.mesh, [&](CMeshElement* e) {
        if (mesh_checks::Centroid(material.mesh, e).y < 5) return;
        EXPECT_EQ(e->materials.Get(1), 1);
        EXPECT_EQ(e->materials.Get(2), 0);
        EXPECT_EQ(e->materials.Get(3), 1);
    });
}

// The liner lies between the two layers, so ground on either side can hold it. Excavating the
// upper layer from stage 2 leaves it in place; once the lower one goes from stage 4, no ground is
// left beside it and it remains in stages 0 to 3 only.
TEST(MeshStageMaterials, AnExcavationRemovesTheLinersItLeavesUnsupported) {
    LayeredSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    ASSERT_EQ(mesh.SetLinerElement(model.At(3, 5), model.At(4, 5), 1, 0, -1, false), 1);
    EXPECT_GT(mesh.AssignRegionMaterialAt(5, 7, 0, 2, true), 0);
    EXPECT_TRUE(mesh.GetLinerElement(0)->IsPresentAt(kLastStage));  // the ground below still holds it
    EXPECT_GT(mesh.AssignRegionMaterialAt(5, 2, 0, 4, true), 0);
    for (int s = 0; s < kStageCount; ++s) EXPECT_EQ(mesh.GetLinerElement(0)->IsPresentAt(s), s < 4) << s;
}

// IsMaterialPresent answers from the usage table, which leaves out material 0 and ids beyond its
// range. IsMaterialUsed still finds those, as with 0 at stage 3 and 99 at stage 0. Stage -1 asks
// about the stages as a whole.
TEST(MeshStageMaterials, TheUsageTableNeverHoldsMaterialZeroOrIdsOutsideTheTable) {
    LayeredSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    ExcavateWhere(mesh, [&](const DPoint& c) { return model.Above(c); }, 3);
    mesh.MarkMaterialTableStale();
    EXPECT_FALSE(mesh.IsMaterialPresent(0, -1));
    EXPECT_FALSE(mesh.IsMaterialPresent(0, 5));
    EXPECT_TRUE(mesh.IsMaterialPresent(1, 5));
    EXPECT_FALSE(mesh.IsMaterialPresent(2, -1));
    EXPECT_TRUE(mesh.IsMaterialUsed(0, 3));
    EXPECT_FALSE(mesh.IsMaterialUsed(0, 2));

    // Every element of the upper half takes material 2 from stage 6.
    const int upper = CountWhere(mesh, [&](const DPoint& c) { return model.Above(c); });
    ASSERT_EQ(mesh.AssignRegionMaterialAt(5, 7, 2, 6, true), upper);
    EXPECT_FALSE(mesh.IsMaterialPresent(2, 5));
    EXPECT_TRUE(mesh.IsMaterialPresent(2, 6));
    EXPECT_TRUE(mesh.IsMaterialPresent(2, -1));
    EXPECT_TRUE(mesh.IsMaterialUsed(2, -1));

    // An id past the table, as a file may hold, is kept but never recorded.
    CMeshElement* first = nullptr;
    mesh_checks::ForEachModelTriangle(mesh, [&](CMeshElement* e) {
        if (first == nullptr) first = e;
    });
    // This writes straight into the element, past the range check of the mesh's setters, so the
    // table must be marked stale by hand afterwards.
    first->materials.SetAll(99);
    mesh.MarkMaterialTableStale();
    EXPECT_FALSE(mesh.IsMaterialPresent(99, -1));
    EXPECT_TRUE(mesh.IsMaterialUsed(99, 0));
    struct Case {
        int material, stage;
    };
    // The three setters refuse a bad id or stage outright. Unlike the region fill, which takes -3
    // as excavation, they do not turn a negative id into 0.
    for (const Case& c : {Case{41, 0}, Case{-1, 0}, Case{1, -1}, Case{1, kStageCount}}) {
        EXPECT_FALSE(mesh.SetTriangleMaterialFromStage(0, c.material, c.stage));
        EXPECT_FALSE(mesh.SetElementMaterialFromStage(0, c.material, c.stage));
        EXPECT_FALSE(mesh.SetTriangleMaterial(c.stage, first, c.material, true));
    }
    EXPECT_FALSE(mesh.SetTriangleMaterialFromStage(mesh.GetElementCount(), 1, 0));
    EXPECT_FALSE(mesh.SetTriangleMaterialFromStage(-1, 1, 0));
    EXPECT_EQ(first->materials.Get(0), 99);
}

// While an element array exists, the index names an array entry, and the entry's own copy and its
// triangles change together. After the array is freed, the same call takes the index as a position
// in the ring of triangles.
TEST(MeshStageMaterials, ArrayEntriesAnswerTheMaterialTheyWereGiven) {
    LayeredSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    ASSERT_GT(mesh.BuildElementArray(), 10);
    ASSERT_TRUE(mesh.SetElementMaterialFromStage(7, 3, 5));
    int material = -1;
    ASSERT_TRUE(mesh.GetElementMaterial(4, 7, material));
    EXPECT_EQ(material, 1);
    ASSERT_TRUE(mesh.GetElementMaterial(5, 7, material));
    EXPECT_EQ(material, 3);  // the entry's copy follows its triangles
    EXPECT_EQ(mesh.GetElementRecord(7)->first->materials.Get(5), 3);
    EXPECT_TRUE(mesh.IsMaterialPresent(3, 5));
    EXPECT_FALSE(mesh.SetElementMaterialFromStage(mesh.GetElementArrayCount(), 3, 5));

    // Without an array, the n-th finished element in ring order.
    mesh.FreeElementArray();
    int n = 0;
    CMeshElement* tenth = nullptr;
    mesh_checks::ForEachModelTriangle(mesh, [&](CMeshElement* e) {
        // The count runs from 0, so this picks the triangle at position 10, the index passed to
        // the setter below.
        if (n++ == 10) tenth = e;
    });
    ASSERT_TRUE(mesh.SetElementMaterialFromStage(10, 4, 0));
    EXPECT_EQ(tenth->materials.Get(0), 4);
    int materials[kStageCount];
    const DPoint c = mesh_checks::Centroid(mesh, tenth);
    ASSERT_TRUE(mesh.GetMaterialsAtPoint(c.x, c.y, materials));
    EXPECT_EQ(materials[0], 4);
    EXPECT_TRUE(mesh.GetMaterialAtPoint(c.x, c.y, 0, material, 0));
    EXPECT_EQ(material, 4);
    // Outside the mesh the call fails but still clears its output: materials[0] goes from 4 to 0.
    EXPECT_FALSE(mesh.GetMaterialsAtPoint(30, 30, materials));
    EXPECT_EQ(materials[0], 0);
    EXPECT_FALSE(mesh.GetMaterialAtPoint(30, 30, 0, material, 0));
}

// The three outputs follow the triangle's sides in corner order and hold ring positions, with -1
// for a side on the outline. The return value is the number of neighbours found, 1 for the first
// triangle and 2 for the second.
TEST(MeshStageMaterials, NeighboursAreGivenByRingPosition) {
    TwoQuadrilaterals quads;
    const CMeshElement* first = quads.mesh.GetFirstElement();
    int n0 = 0, n1 = 0, n2 = 0;
    // The +1 half (c, d, a) of the first quadrilateral: across its diagonal
    // (a to c) lies the -1 half, the next triangle in the ring.
    EXPECT_EQ(quads.mesh.GetElementNeighbours(first, n0, n1, n2), 1);
    EXPECT_EQ(std::make_tuple(n0, n1, n2), std::make_tuple(-1, -1, 1));
    int c0 = -1, c1 = -1, c2 = -1, pairing = 0;
    ASSERT_TRUE(quads.mesh.GetTriangleCorners(first, c0, c1, c2, pairing));
    EXPECT_EQ(pairing, 1);
    EXPECT_EQ(quads.mesh.GetElementNeighbours(first->next, n0, n1, n2), 2);
    // (a, b, c): across b to c lies the first half of the second quadrilateral.
    EXPECT_EQ(std::make_tuple(n0, n1, n2), std::make_tuple(-1, 2, 0));
    EXPECT_FALSE(quads.mesh.SetDisplayStage(kStageCount));
    EXPECT_TRUE(quads.mesh.SetDisplayStage(4));
    EXPECT_EQ(quads.mesh.GetDisplayStage(), 4);
}

}  // namespace
