#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/recording_sink.h"
#include "mesh/generator/tests/shape_checks.h"

namespace {

using shape_checks::Face;
using shape_checks::Faces;
using shape_checks::Opening;

// Counts the times the busy indicator is shown.
struct BusySink : mesh_checks::RecordingSink {
    int shown = 0;
    void begin_busy() override {
        ++shown;
        RecordingSink::begin_busy();
    }
};

int MidsideNodeCount(const QXMesh& mesh) {
    int count = 0;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) count += mesh.GetNode(i)->midside ? 1 : 0;
    return count;
}

TEST(Regeneration, ASixNodedMeshKeepsItsNodeCount) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, true, true));
    ASSERT_EQ(mesh.GetElementType(), kMeshElementT6);
    const int nodes = mesh.GetNodeCount(), midsides = MidsideNodeCount(mesh);
    const auto boundary = shape_checks::SortedPositions(mesh, true);
    BusySink sink;
    mesh.SetStatusBar(&sink);
    ASSERT_TRUE(mesh.RegenerateForElementType(kMeshElementT6)) << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(MidsideNodeCount(mesh), midsides);
    // Smoothing moves the interior nodes again; the boundary stays.
    EXPECT_EQ(shape_checks::SortedPositions(mesh, true), boundary);
    EXPECT_EQ(sink.shown, 1) << "the busy indicator, never a cursor file";
    EXPECT_EQ(sink.busy, 0);
    EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "Smoothing Mesh"), sink.texts.end());
    mesh_checks::ExpectConsistent(mesh);
    mesh.SetStatusBar(nullptr);
}

TEST(Regeneration, EveryElementTypeComesOutOfTheSameNodes) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, true));
    const auto boundary = shape_checks::SortedPositions(mesh, true);
    for (const int type : {kMeshElementQ8, kMeshElementT3, kMeshElementQ4, kMeshElementT6, kMeshElementT3}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(mesh.RegenerateForElementType(type)) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetElementType(), type);
        const std::vector<Face> faces = Faces(mesh);
        const int quads = shape_checks::CountQuads(faces);
        if (type == kMeshElementQ4 || type == kMeshElementQ8) {
            EXPECT_EQ(quads, int(faces.size()));
        } else {
            EXPECT_EQ(quads, 0);
        }
        EXPECT_EQ(MidsideNodeCount(mesh) > 0, type == kMeshElementT6 || type == kMeshElementQ8);
        std::vector<std::pair<double, double>> corners;
        for (int i = 4; i < mesh.GetNodeCount(); ++i) {
            if (mesh.IsBoundaryNode(i) && !mesh.GetNode(i)->midside)
                corners.emplace_back(mesh.GetNode(i)->x(), mesh.GetNode(i)->y());
        }
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, boundary);
        mesh_checks::ExpectConsistent(mesh);
    }
}

TEST(Regeneration, WithoutATypeNoQuadrilateralsOrMidsideNodesAreMade) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 1, true, false));
    ASSERT_EQ(mesh.GetElementType(), kMeshElementQ8);
    ASSERT_TRUE(mesh.RegenerateForElementType(-1)) << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT3);
    EXPECT_EQ(MidsideNodeCount(mesh), 0);
    EXPECT_EQ(shape_checks::CountQuads(Faces(mesh)), 0);
    mesh_checks::ExpectConsistent(mesh);
}

TEST(Regeneration, AMeshThatWasSixNodedGetsMidsideNodesFromTheGeneration) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, true, false));
    const int nodes = mesh.GetNodeCount();
    // Meshed anew, as the document does, with the midside flag off: the
    // mesh that was quadratic stays so.
    mesh.ClearMesh();
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 0, false, false));
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
    EXPECT_GT(MidsideNodeCount(mesh), 0);
    for (const Face& f : Faces(mesh)) {
        for (const int m : f.first->midsides) EXPECT_GE(m, 0);
    }
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    mesh_checks::ExpectConsistent(mesh);
}

TEST(Regeneration, AMeshWithJointsRegeneratedTwiceDoesNotGrow) {
    mesh_checks::JointCrossedSquare fixture;
    ASSERT_TRUE(fixture.made);
    QXMesh& mesh = fixture.mesh;
    const int joints = mesh.GetJointElementCount();
    ASSERT_TRUE(mesh.RegenerateForElementType(kMeshElementT3)) << mesh.GetErrorText();
    const int nodes = mesh.GetNodeCount();
    EXPECT_EQ(mesh.GetJointElementCount(), joints);
    ASSERT_TRUE(mesh.RegenerateForElementType(kMeshElementT3)) << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(mesh.GetJointElementCount(), joints);
    // Quadrilaterals make their interior nodes anew each time; the copies
    // at the joint and the boundary nodes stay as many.
    auto copies = [&] {
        int n = 0;
        for (int i = 0; i < mesh.GetNodeCount(); ++i) n += mesh.GetNode(i)->duplicate ? 1 : 0;
        return n;
    };
    const int copied = copies();
    ASSERT_GT(copied, 0);
    const auto boundary = shape_checks::SortedPositions(mesh, true);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(mesh.RegenerateForElementType(kMeshElementQ4)) << mesh.GetErrorText();
        EXPECT_EQ(copies(), copied);
        EXPECT_EQ(shape_checks::SortedPositions(mesh, true), boundary);
        EXPECT_EQ(mesh.GetJointElementCount(), joints);
    }
    mesh_checks::ExpectConsistent(mesh);
    mesh_checks::ExpectJointFans(mesh);
}

TEST(Regeneration, LinersOfTheOldElementsGoFirst) {
    mesh_checks::JointCrossedSquare fixture;
    ASSERT_TRUE(fixture.made);
    QXMesh& mesh = fixture.mesh;
    // A liner on some interior edge; its nodes and edge do not outlive the elements.
    const CMeshElement* element = mesh.GetFirstElement();
    while (element != nullptr && element->outside) element = element->next;
    ASSERT_NE(element, nullptr);
    ASSERT_GE(mesh.SetLinerElement(element->corners[0], element->corners[1], 2, 0, -1, false), 1);
    ASSERT_TRUE(mesh.RegenerateForElementType(kMeshElementQ4)) << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetLinerElementCount(), 0);
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(2, -1));
}

TEST(Regeneration, StageCountsLeaveOutAnExcavationFromItsStage) {
    QXMesh mesh;
    ASSERT_TRUE(shape_checks::MeshSquare(mesh, 1, true, true));
    ASSERT_EQ(mesh.GetElementType(), kMeshElementQ8);
    // The opening is dug out from stage 1.
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        if (e->inside_excavation) const_cast<CMeshElement*>(e)->materials.SetFrom(1, 0);
    }
    auto expected = [&](int stage, int& nodes) {
        std::set<int> used;
        int elements = 0;
        for (const Face& f : Faces(mesh)) {
            if (f.first->materials.Get(stage) == 0) continue;
            ++elements;
            used.insert(f.nodes.begin(), f.nodes.end());
            for (const CMeshElement* half : {f.first, f.second}) {
                if (half == nullptr) continue;
                for (int s = 0; s < (f.quad() ? 2 : 3); ++s) used.insert(half->midsides[std::size_t(s)]);
            }
        }
        nodes = int(used.size());
        return elements;
    };
    int nodes = 0, elements = 0, want_nodes = 0;
    ASSERT_TRUE(mesh.CountStageElementsAndNodes(0, nodes, elements));
    EXPECT_EQ(elements, expected(0, want_nodes));
    EXPECT_EQ(elements, int(Faces(mesh).size()));
    EXPECT_EQ(nodes, want_nodes);
    EXPECT_EQ(nodes, mesh.GetNodeCount() - 4) << "every node at stage 0";
    ASSERT_TRUE(mesh.CountStageElementsAndNodes(1, nodes, elements));
    EXPECT_EQ(elements, expected(1, want_nodes));
    EXPECT_EQ(nodes, want_nodes);
    EXPECT_LT(elements, int(Faces(mesh).size()));
    EXPECT_LT(nodes, mesh.GetNodeCount() - 4);
    EXPECT_FALSE(mesh.CountStageElementsAndNodes(305, nodes, elements));
    EXPECT_EQ(nodes + elements, 0);
    QXMesh empty;
    EXPECT_FALSE(empty.CountStageElementsAndNodes(0, nodes, elements));

    // Every stage at once gives the counts of each stage, with the opening
    // filled again from stage 3 and a stage past the last one asked.
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        if (e->inside_excavation) const_cast<CMeshElement*>(e)->materials.SetFrom(3, 2);
    }
    std::vector<int> stage_nodes, stage_elements;
    ASSERT_TRUE(mesh.CountElementsAndNodesByStage(5, stage_nodes, stage_elements));
    ASSERT_EQ(stage_nodes.size(), 5u);
    ASSERT_EQ(stage_elements.size(), 5u);
    for (int s = 0; s < 5; ++s) {
        ASSERT_TRUE(mesh.CountStageElementsAndNodes(s, nodes, elements));
        EXPECT_EQ(stage_elements[std::size_t(s)], elements) << "stage " << s;
        EXPECT_EQ(stage_nodes[std::size_t(s)], nodes) << "stage " << s;
    }
    EXPECT_LT(stage_elements[2], stage_elements[3]);
    EXPECT_EQ(stage_nodes[3], stage_nodes[0]);
    ASSERT_TRUE(mesh.CountElementsAndNodesByStage(400, stage_nodes, stage_elements));
    EXPECT_EQ(stage_nodes.size(), std::size_t(kStageCount));
    EXPECT_EQ(stage_nodes.back(), stage_nodes[0]);
    EXPECT_FALSE(empty.CountElementsAndNodesByStage(3, stage_nodes, stage_elements));
    EXPECT_EQ(stage_nodes, std::vector<int>(3, 0));
}

TEST(Regeneration, JointsInfiniteElementsAndMappedRegionsTogether) {
    mesh_checks::JointCrossedSquare fixture;
    ASSERT_TRUE(fixture.made);
    QXMesh& mesh = fixture.mesh;
    mesh.SetInfiniteElements(1);
    ASSERT_TRUE(mesh.HasInfiniteElements());
    const int infinite = mesh.GetInfiniteElementCount();
    ASSERT_GT(infinite, 0);
    const int joints = mesh.GetJointElementCount();
    // The lower half below the joint: corners (0,0), (10,0), (10,5), (0,5).
    int s1 = 0, s2 = 0;
    ASSERT_EQ(mesh.AddMappedRegion(s1, s2, shape_checks::NodeAt(mesh, 0, 0), shape_checks::NodeAt(mesh, 10, 0),
                                   shape_checks::NodeAt(mesh, 10, 5), shape_checks::NodeAt(mesh, 0, 5), false),
              kMappedRegionDefined);
    EXPECT_EQ(s1, 10);
    EXPECT_EQ(s2, 5);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, true)) << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetJointElementCount(), joints);
    EXPECT_EQ(mesh.GetInfiniteElementCount(), infinite);
    mesh_checks::ExpectConsistent(mesh);
    mesh_checks::ExpectJointFans(mesh);
    for (const int type : {kMeshElementQ8, kMeshElementT3}) {
        ASSERT_TRUE(mesh.RegenerateForElementType(type)) << mesh.GetErrorText();
        EXPECT_EQ(mesh.GetJointElementCount(), joints);
        EXPECT_EQ(mesh.GetInfiniteElementCount(), infinite);
        // The lower half is the structured grid: 10 x 5 cells.
        int below = 0;
        for (const Face& f : Faces(mesh)) {
            double cy = 0.0;
            for (const int n : f.nodes) cy += shape_checks::At(mesh, n).y / double(f.nodes.size());
            if (cy < 5.0) below += f.quad() ? 2 : 1;
        }
        EXPECT_EQ(below, 100);
        mesh_checks::ExpectConsistent(mesh);
        mesh_checks::ExpectJointFans(mesh);
    }
}

}  // namespace
