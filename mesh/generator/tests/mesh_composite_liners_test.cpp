#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/layered_square.h"
#include "mesh/generator/tests/liner_pass_checks.h"

namespace {

using mesh_checks::LayeredSquare;
using mesh_checks::PassState;

// Composite property k is stored as k + 21.
constexpr int kComposite0 = kCompositeLinerOffset;
constexpr int kComposite1 = kCompositeLinerOffset + 1;

template <class Rule>
bool PresenceIs(const CMeshLinerElement& liner, Rule rule) {
    for (int s = 0; s < kStageCount; ++s) {
        if ((liner.presence[std::size_t(s)] != 0) != rule(s)) return false;
    }
    return true;
}

// The square with liners along its bottom: (2, 0)-(3, 0) and (3, 0)-(4, 0)
// with the property given, each installed at its stage.
class MeshCompositeLinersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(model.made); }
    int AddLiner(double x1, double x2, int property, int stage) {
        const int count = mesh.SetLinerElement(model.At(x1, 0), model.At(x2, 0), property, stage, -1, false);
        EXPECT_GT(count, 0);
        return count - 1;
    }
    LayeredSquare model;
    QXMesh& mesh = model.mesh;
};

TEST_F(MeshCompositeLinersTest, ALayerIsInstalledItsDelayAfterItsBaseLiner) {
    const int base = AddLiner(2, 3, kComposite0, 2);
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite0, kCompositeTwoLiners, {2, 4, 0, 0}, {0, 1, 0, 0}, 0));
    const int nodes = mesh.GetNodeCount();
    EXPECT_FALSE(mesh.HasLiners());
    mesh.AddCompositeLinerLayers();

    ASSERT_EQ(mesh.GetLinerElementCount(), 2);
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_FALSE(mesh.HasCompositeNodes());
    const CMeshLinerElement& b = *mesh.GetLinerElement(base);
    const CMeshLinerElement& layer = *mesh.GetLinerElement(1);
    EXPECT_EQ(b.composite_layer, 1);
    EXPECT_EQ(b.property, 3);
    EXPECT_EQ(b.composite_property, kComposite0);
    EXPECT_TRUE(PresenceIs(b, [](int s) { return s >= 2; }));
    EXPECT_EQ(layer.composite_layer, 2);
    EXPECT_EQ(layer.base_liner, base);
    EXPECT_EQ(layer.property, 5);
    EXPECT_EQ(std::make_pair(layer.first_node, layer.last_node), std::make_pair(b.first_node, b.last_node));
    EXPECT_TRUE(PresenceIs(layer, [](int s) { return s >= 3; }));
    EXPECT_FALSE(mesh.IsAddedLiner(1));
    EXPECT_TRUE(mesh.HasLiners());
    EXPECT_TRUE(mesh.IsCompositeLinerPropertyUsed(0));
    EXPECT_FALSE(mesh.IsCompositeLinerPropertyUsed(1));
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(kComposite0, -1));

    // The numbers given while writing go to the base liner's slots.
    ASSERT_TRUE(mesh.SetLinerNumber(base, 40));
    ASSERT_TRUE(mesh.SetLinerNumber(1, 41));
    mesh.RemoveCompositeLinerLayers();
    ASSERT_EQ(mesh.GetLinerElementCount(), 1);
    EXPECT_EQ(b.property, kComposite0);
    EXPECT_EQ(b.composite_layer, 0);
    EXPECT_EQ(b.layer_numbers, (std::array<int, 4>{40, 41, -1, -1}));
    EXPECT_FALSE(mesh.HasLiners());
    EXPECT_TRUE(mesh.HasCompositeLiners());
    EXPECT_EQ(mesh.CountCompositeLiners(), 1);
}

TEST_F(MeshCompositeLinersTest, ADelayPastTheLastStageLeavesTheLayerAbsentToTheEnd) {
    AddLiner(2, 3, kComposite1, 2);
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite1, 1, {0, 1, 2, 0}, {0, 302, 400, 0}, 0));
    mesh.AddCompositeLinerLayers();
    ASSERT_EQ(mesh.GetLinerElementCount(), 3);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(1), [](int s) { return s == 304; }));
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(2), [](int) { return false; }));
    EXPECT_EQ(mesh.GetLinerElement(2)->composite_layer, 3);
}

TEST_F(MeshCompositeLinersTest, ASlipLinerGetsItsOwnNodesAndTheQueriesGiveBothSides) {
    const int a = model.At(2, 0), b = model.At(3, 0), c = model.At(4, 0);
    AddLiner(2, 3, kComposite0, 0);
    AddLiner(3, 4, kComposite0, 0);
    ASSERT_TRUE(mesh.ClearLinerPresenceFrom(1, 5));
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite0, kCompositeOneLinerWithSlip, {6, 0, 0, 0}, {}, 9));
    const int nodes = mesh.GetNodeCount();
    mesh.AddCompositeLinerLayers();

    // No layer, one copy of each node, the shared middle node copied once.
    ASSERT_EQ(mesh.GetLinerElementCount(), 2);
    ASSERT_EQ(mesh.GetNodeCount(), nodes + 3);
    EXPECT_TRUE(mesh.HasCompositeNodes());
    const CMeshLinerElement& first = *mesh.GetLinerElement(0);
    const CMeshLinerElement& second = *mesh.GetLinerElement(1);
    const int a2 = first.first_node, b2 = first.last_node, c2 = second.last_node;
    EXPECT_EQ(second.first_node, b2);
    for (const auto& [node, copy] : {std::pair{a, a2}, std::pair{b, b2}, std::pair{c, c2}}) {
        EXPECT_GE(copy, nodes);
        EXPECT_EQ(mesh.GetNode(copy)->x(), mesh.GetNode(node)->x());
        EXPECT_EQ(mesh.GetNode(copy)->y(), mesh.GetNode(node)->y());
        EXPECT_TRUE(mesh.IsBoundaryNode(copy));
        std::vector<int> group;
        EXPECT_EQ(mesh.GetCoincidentGroup(copy, group, true), 2);
        EXPECT_EQ(group, (std::vector<int>{node, copy}));
    }
    EXPECT_EQ(std::make_pair(first.first_base, first.last_base), std::make_pair(a, b));
    EXPECT_EQ(first.property, 7);
    EXPECT_GE(first.slip_joint_number, 1);

    // The ground side first, then the liner side from its last node back.
    ASSERT_EQ(mesh.CountInterfaceLinersAtStage(0), 2);
    int install = -1, remove = -1, property = -1, liner = -1;
    bool added = true;
    std::array<int, 6> joint_nodes{};
    ASSERT_TRUE(mesh.GetInterfaceLinerAtStage(0, 0, install, remove, joint_nodes, property, liner, added));
    EXPECT_EQ(joint_nodes, (std::array<int, 6>{a, b, b2, a2, -1, -1}));
    EXPECT_EQ(std::make_tuple(install, remove, property, liner, added), std::make_tuple(0, kStageCount, 9, 0, false));
    ASSERT_TRUE(mesh.GetInterfaceLinerAtStage(1, 3, install, remove, joint_nodes, property, liner, added));
    EXPECT_EQ(std::make_tuple(install, remove, liner), std::make_tuple(0, 5, 1));
    EXPECT_FALSE(mesh.GetInterfaceLinerAtStage(2, 0, install, remove, joint_nodes, property, liner, added));
    EXPECT_EQ(mesh.CountInterfaceLinersAtStage(5), 1);
    EXPECT_EQ(mesh.CountLinersInstalledAtStage(0), 2);
    EXPECT_EQ(mesh.CountLinersInstalledAtStage(1), 0);
    ASSERT_TRUE(mesh.GetLinerInstalledAtStage(1, 0, joint_nodes, property, liner));
    EXPECT_EQ(joint_nodes, (std::array<int, 6>{b, c, c2, b2, -1, -1}));
    ASSERT_TRUE(mesh.SetLinerSlipJointNumber(1, 17));
    ASSERT_EQ(mesh.CountLinersRemovedAtStage(5), 1);
    int slip = -1;
    ASSERT_TRUE(mesh.GetLinerRemovedAtStage(0, 5, slip));
    EXPECT_EQ(slip, 17);
    EXPECT_EQ(mesh.CountLinersRemovedAtStage(0), 0);
    EXPECT_EQ(mesh.CountInterfaceLinersAtStage(kStageCount), 0);

    mesh.RemoveCompositeLinerLayers();
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(mesh.GetNode(a)->GetGroup(), std::vector<int>{});
    EXPECT_FALSE(mesh.GetNode(a)->group_master);
    EXPECT_EQ(std::make_pair(first.first_node, first.last_node), std::make_pair(a, b));
    EXPECT_FALSE(mesh.HasCompositeNodes());
}

TEST_F(MeshCompositeLinersTest, ASlipLinerMeetingAPlainLinerSharesTheNode) {
    const int a = model.At(2, 0), b = model.At(3, 0);
    AddLiner(2, 3, kComposite0, 0);
    AddLiner(3, 4, 3, 0);
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite0, 4, {6, 7, 0, 0}, {0, 0, 0, 0}, 9));
    const int nodes = mesh.GetNodeCount();
    mesh.AddCompositeLinerLayers();
    ASSERT_EQ(mesh.GetNodeCount(), nodes + 1);
    const CMeshLinerElement& slip = *mesh.GetLinerElement(0);
    EXPECT_NE(slip.first_node, a);
    EXPECT_EQ(slip.last_node, b);
    // Type 4 has one layer beside the base, on the base's liner-side nodes.
    ASSERT_EQ(mesh.GetLinerElementCount(), 3);
    EXPECT_EQ(mesh.GetLinerElement(2)->first_node, slip.first_node);
    EXPECT_EQ(mesh.GetLinerElement(2)->property, 8);
    EXPECT_EQ(mesh.GetLinerElement(1)->first_node, b);
}

// A six-noded triangle with a slip liner along its first side: the node
// halfway along is its first midside node, and the copy its second.
TEST(MeshCompositeLiners, AQuadraticSlipLinerCopiesItsMidsideNode) {
    QXMesh mesh;
    const int a = mesh.AddNode(0, 0, true, false), b = mesh.AddNode(2, 0, true, false);
    const int c = mesh.AddNode(1, 2, true, false);
    const int ab = mesh.AddNode(1, 0, true, true), bc = mesh.AddNode(1.5, 1, true, true);
    const int ca = mesh.AddNode(0.5, 1, true, true);
    ASSERT_NE(mesh.AddTriangle6(a, b, c, ab, bc, ca, 1, false), nullptr);
    ASSERT_TRUE(mesh.IsQuadratic());
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    ASSERT_EQ(mesh.AddLinerRecord(3, a, b, presence.data(), kComposite0, {-1, -1, -1, -1}, 0), 1);
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite0, kCompositeOneLinerWithSlip, {0, 0, 0, 0}, {}, 2));
    const std::vector<std::string> before = PassState(mesh, false);
    mesh.AddCompositeLinerLayers();
    ASSERT_EQ(mesh.GetNodeCount(), 10 + 3);
    const CMeshLinerElement& liner = *mesh.GetLinerElement(0);
    EXPECT_EQ(liner.first_midside, ab);
    EXPECT_GE(liner.second_midside, 10);
    EXPECT_TRUE(mesh.GetNode(liner.second_midside)->midside);
    int install = 0, remove = 0, property = 0, index = 0;
    bool added = false;
    std::array<int, 6> nodes{};
    ASSERT_TRUE(mesh.GetInterfaceLinerAtStage(0, 0, install, remove, nodes, property, index, added));
    EXPECT_EQ(nodes[4], ab);
    EXPECT_EQ(nodes[5], liner.second_midside);
    mesh.RemoveCompositeLinerLayers();
    EXPECT_EQ(PassState(mesh, false), before);
}

TEST_F(MeshCompositeLinersTest, ExpansionAndRemovalLeaveTheMeshAsItWas) {
    AddLiner(2, 3, kComposite0, 0);
    AddLiner(3, 4, kComposite0, 1);
    AddLiner(4, 5, 2, 0);
    AddLiner(7, 8, kComposite1, 3);
    AddLiner(8, 9, 30, 0);  // a composite property without a definition
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite0, 6, {6, 7, 8, 9}, {0, 1, 2, 3}, 9));
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kComposite1, kCompositeFourLiners, {1, 2, 3, 4}, {0, 0, 5, 9}, 0));
    const std::vector<std::string> before = PassState(mesh, false);
    mesh.AddCompositeLinerLayers();
    EXPECT_EQ(mesh.GetLinerElementCount(), 5 + 2 * 3 + 3);
    EXPECT_NE(PassState(mesh, false), before);
    mesh.RemoveCompositeLinerLayers();
    EXPECT_EQ(PassState(mesh, false), before);
    // Again, for the next write.
    mesh.AddCompositeLinerLayers();
    mesh.RemoveCompositeLinerLayers();
    EXPECT_EQ(PassState(mesh, false), before);
}

TEST_F(MeshCompositeLinersTest, DefinitionsAndRecordsOutsideTheirTablesAreRefused) {
    struct Case {
        const char* name;
        int code, type;
        std::array<int, 4> liners, delays;
        int slip;
        bool stored;
    };
    const Case cases[] = {
        {"code of a plain liner", 20, 0, {0, 0, 0, 0}, {}, 0, false},
        {"code past the last", 41, 0, {0, 0, 0, 0}, {}, 0, false},
        {"type past the last", 21, 10, {0, 0, 0, 0}, {}, 0, false},
        {"negative type", 21, -1, {0, 0, 0, 0}, {}, 0, false},
        {"layer outside the liner table", 21, 1, {0, 0, 20, 0}, {}, 0, false},
        {"negative layer", 21, 5, {0, -1, 0, 0}, {}, 0, false},
        {"negative delay", 21, 0, {0, 0, 0, 0}, {0, -1, 0, 0}, 0, false},
        {"negative slip joint", 21, 3, {0, 0, 0, 0}, {}, -1, false},
        {"a layer the type does not use", 21, 0, {0, 0, 99, -5}, {0, 0, -1, 0}, 0, true},
        {"an interface type", 22, 8, {4, 99, 99, 99}, {}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = mesh.GetCompositeDefinitionCount();
        EXPECT_EQ(mesh.SetCompositeLinerDefinition(c.code, c.type, c.liners, c.delays, c.slip), c.stored);
        EXPECT_EQ(mesh.GetCompositeDefinitionCount(), count + (c.stored ? 1 : 0));
    }
    // Replacing keeps one definition per code.
    EXPECT_TRUE(mesh.SetCompositeLinerDefinition(21, 0, {1, 1, 0, 0}, {}, 0));
    EXPECT_EQ(mesh.GetCompositeDefinitionCount(), 2);
    EXPECT_FALSE(mesh.SetStructuralInterfaceDefinition(-1, 0, {0, 0}));
    EXPECT_FALSE(mesh.SetStructuralInterfaceDefinition(1, 20, {0, 0}));
    EXPECT_FALSE(mesh.SetStructuralInterfaceDefinition(1, 0, {0, -1}));
    EXPECT_TRUE(mesh.SetStructuralInterfaceDefinition(1, 0, {0, 1}));
    EXPECT_TRUE(mesh.SetStructuralInterfaceDefinition(1, 2, {3, 4}));
    EXPECT_EQ(mesh.GetStructuralInterfaceDefinitionCount(), 1);

    // An interface type gives its liners the first layer and nothing else.
    AddLiner(2, 3, 22, 0);
    const int nodes = mesh.GetNodeCount();
    mesh.AddCompositeLinerLayers();
    EXPECT_EQ(mesh.GetLinerElementCount(), 1);
    EXPECT_EQ(mesh.GetNodeCount(), nodes);
    EXPECT_EQ(mesh.GetLinerElement(0)->property, 5);
    EXPECT_EQ(mesh.AddLayerLiner(0, 0, 5, 2), -1);
    EXPECT_EQ(mesh.AddLayerLiner(0, 0, 0, 5), -1);
    EXPECT_EQ(mesh.AddLayerLiner(20, 0, 0, 2), -1);
    EXPECT_EQ(mesh.AddLayerLiner(0, -1, 0, 2), -1);
    mesh.RemoveCompositeLinerLayers();
    EXPECT_EQ(mesh.GetLinerElement(0)->property, 22);

    // The reader's records.
    std::array<std::uint8_t, kStageCount> presence{};
    presence[4] = 7;
    const int a = model.At(2, 0), b = model.At(3, 0);
    EXPECT_EQ(mesh.AddLinerRecord(5, a, a, presence.data(), 3, {}, 0), -1);
    EXPECT_EQ(mesh.AddLinerRecord(5, a, mesh.GetNodeCount(), presence.data(), 3, {}, 0), -1);
    EXPECT_EQ(mesh.AddLinerRecord(5, a, b, nullptr, 3, {}, 0), -1);
    EXPECT_EQ(mesh.AddLinerRecord(5, a, b, presence.data(), 41, {}, 0), -1);
    EXPECT_EQ(mesh.AddLinerRecord(5, a, b, presence.data(), 3, {}, -1), -1);
    ASSERT_EQ(mesh.AddLinerRecord(5, a, b, presence.data(), 23, {5, 6, 7, -1}, 2), 2);
    const CMeshLinerElement& read = *mesh.GetLinerElement(1);
    EXPECT_EQ(std::make_pair(read.first_base, read.last_base), std::make_pair(a, b));
    EXPECT_EQ(read.layer_numbers, (std::array<int, 4>{5, 6, 7, -1}));
    EXPECT_TRUE(PresenceIs(read, [](int s) { return s == 4; }));
    EXPECT_EQ(mesh.GetLinerSlipJointNumber(1), 2);
    EXPECT_EQ(mesh.GetLinerSlipJointNumber(2), -1);
    EXPECT_TRUE(mesh.HasLiners());
    mesh.ResetLinerLayerNumbers();
    EXPECT_FALSE(mesh.HasLiners());
    EXPECT_EQ(read.layer_numbers, (std::array<int, 4>{-1, -1, -1, -1}));
    // Clearing the liner data forgets the definitions.
    mesh.ClearLinerData();
    EXPECT_EQ(mesh.GetCompositeDefinitionCount(), 0);
    EXPECT_EQ(mesh.GetStructuralInterfaceDefinitionCount(), 0);
}

}  // namespace
