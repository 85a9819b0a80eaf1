/*
 * Checks how a structural interface, a row of joint elements across a square at y = 5, is expanded
 * into liners for the solver input and taken back afterwards. Each joint element gives one
 * interface liner on new nodes between the joint faces and two flanks tying it to those faces. The
 * first tests call the steps one by one: define the interface, expand it, then re-attach plain
 * liners, since the later steps need the nodes made by the expansion. The fixture tests run the
 * whole pass through WriteWithExpandedLiners and compare snapshots of the mesh state from before
 * and after.
 */
#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/layered_square.h"
#include "mesh/generator/tests/liner_pass_checks.h"

namespace {

using mesh_checks::InterfaceSquare;
using mesh_checks::PassState;

// Compares every stage flag with rule(stage) and stops at the first mismatch. Any nonzero flag
// counts as present.
template <class Rule>
bool PresenceIs(const CMeshLinerElement& liner, Rule rule) {
    for (int s = 0; s < kStageCount; ++s) {
        if ((liner.presence[std::size_t(s)] != 0) != rule(s)) return false;
    }
    return true;
}

// The local array starts uninitialised, hence the fill. Callers pass data() of the returned
// temporary, which lives until the end of the full expression and so outlasts the call that reads
// it.
std::array<std::uint8_t, kStageCount> Always() {
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    return presence;
}

// The interface's joint elements keep property 0; its definition gives the
// interface liner property 4 and the flanks joint properties 1 and 2.
void DefineInterface(QXMesh& mesh) { ASSERT_TRUE(mesh.SetStructuralInterfaceDefinition(0, 3, {1, 2})); }

// The joint elements in the order of the interface, from x = 0 to 10.
std::vector<int> JointsAlong(QXMesh& mesh) {
    std::vector<int> order(std::size_t(mesh.GetJointElementCount()));
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) order[std::size_t(j)] = j;
    // Sorting by first_x means the tests need not assume that joint indices follow the interface,
    // so front() is the end at x = 0 and back() the one at x = 10.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return mesh.GetJointRecord(a)->first_x < mesh.GetJointRecord(b)->first_x; });
    return order;
}

TEST(MeshInterfaceLiners, SegmentsInARowShareTheirInterfaceNode) {
    InterfaceSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    DefineInterface(mesh);
    const int nodes = mesh.GetNodeCount();
    mesh.ExpandStructuralInterfaces();
    EXPECT_TRUE(mesh.HasCompositeNodes());
    // Ten segments in a row have 11 vertices. Adjoining segments share a node, so 11 nodes are
    // added and not 2 * 10.
    EXPECT_EQ(mesh.GetNodeCount(), nodes + 11);
    ASSERT_EQ(mesh.GetLinerElementCount(), 3 * 10);
    EXPECT_TRUE(mesh.HasAddedLiners());
    const std::vector<int> joints = JointsAlong(mesh);
    // -1 marks the first segment, which has no predecessor to share a node with.
    int previous_last = -1;
    for (const int j : joints) {
        SCOPED_TRACE(j);
        const CMeshJointElement& joint = *mesh.GetJointRecord(j);
        int a = 0, b = 0, m = 0;
        joint.GetInterfaceNodes(a, b, m);
        // New nodes are appended, so an index at or above the old count shows that the node came
        // from the expansion.
        EXPECT_GE(a, nodes);
        EXPECT_EQ(m, -1);
        if (previous_last >= 0) {
            EXPECT_EQ(a, previous_last);
        }
        previous_last = b;
        EXPECT_EQ(mesh.GetNode(a)->x(), joint.first_x);
        // The copy joins the group of the base node it stands beside.
        EXPECT_EQ(mesh.GetNode(a)->master, joint.first_base);
    }
    // The interface liner and its two flanks, in that order per joint element.
    const int j0 = mesh.GetLinerElement(0)->joint_index;
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    // Corners 1 and 2 lie on side 1, corners 3 and 4 on side 2 in the opposite direction: 4 faces
    // 1 at the first end and 3 faces 2 at the last.
    mesh.GetJointRecord(j0)->GetCornerNodes(0, c1, c2, c3, c4);
    const CMeshLinerElement& liner = *mesh.GetLinerElement(0);
    const CMeshLinerElement& side1 = *mesh.GetLinerElement(1);
    const CMeshLinerElement& side2 = *mesh.GetLinerElement(2);
    const int a = liner.first_node, b = liner.last_node;
    // The definition was given 3 and the interface liner carries property 4, while the flanks
    // carry 1 and 2 as they were given.
    EXPECT_EQ(std::make_tuple(liner.property, liner.joint_side, int(liner.joint_attached), liner.slip_joint_number),
              std::make_tuple(4, 0, 1, 0));
    EXPECT_EQ(std::make_tuple(side1.first_node, side1.last_node, side1.first_base, side1.last_base),
              std::make_tuple(a, b, c1, c2));
    // The second flank runs backwards, from b to a, because its base nodes c3 and c4 do: b pairs
    // with c3 and a with c4.
    EXPECT_EQ(std::make_tuple(side2.first_node, side2.last_node, side2.first_base, side2.last_base),
              std::make_tuple(b, a, c3, c4));
    EXPECT_EQ(std::make_tuple(side1.property, side1.joint_side, side1.base_liner, side1.slip_joint_number),
              std::make_tuple(1, 1, 0, 1));
    EXPECT_EQ(std::make_tuple(side2.property, side2.joint_side, side2.base_liner), std::make_tuple(2, 2, 0));
    for (int i = 0; i < 3; ++i) {
        const CMeshLinerElement& l = *mesh.GetLinerElement(i);
        EXPECT_TRUE(l.added);
        EXPECT_EQ(l.composite_layer, 1);
        EXPECT_EQ(l.joint_index, j0);
        EXPECT_TRUE(PresenceIs(l, [](int) { return true; }));
    }
    // Liner 0 has property 4 at this point, yet the query must not report it as used: liners added
    // by the expansion do not count.
    EXPECT_FALSE(mesh.IsLinerPropertyUsed(4, -1));
    EXPECT_TRUE(mesh.IsStructuralPropertyUsed(0, true));

    // The flanks are the slip joints of the writer's queries, given by the joint.
    ASSERT_TRUE(mesh.SetCompositeLinerDefinition(kCompositeLinerOffset, 0, {0, 0, 0, 0}, {}, 0));
    // Two flanks for each of the 10 joint elements; the interface liners themselves are not
    // counted.
    EXPECT_EQ(mesh.CountInterfaceLinersAtStage(0), 20);
    int install = -1, remove = -1, property = -1, index = -1;
    bool added = false;
    std::array<int, 6> corners{};
    // Entry 1, counting from 0, is liner 2: liner 0 is the interface liner and is passed over, and
    // liner 1 is entry 0.
    ASSERT_TRUE(mesh.GetInterfaceLinerAtStage(1, 0, install, remove, corners, property, index, added));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(added);
    EXPECT_EQ(property, 2);
    // The joint face comes first, then the liner's own nodes from last to first, so the four run
    // around the element. The two remaining slots stay -1.
    EXPECT_EQ(corners, (std::array<int, 6>{c3, c4, a, b, -1, -1}));
    // Their numbers go to the joint.
    ASSERT_TRUE(mesh.SetLinerSlipJointNumber(2, 61));
    ASSERT_TRUE(mesh.SetLinerNumber(0, 60));
    // The joint field follows joint_side: liner 2 is on side 2 and fills liner_side2, liner 0 is
    // on side 0 and fills interface_liner.
    EXPECT_EQ(mesh.GetJointRecord(j0)->liner_side2, 61);
    EXPECT_EQ(mesh.GetJointRecord(j0)->interface_liner, 60);
}

TEST(MeshInterfaceLiners, AClosedEndAddsNoNode) {
    InterfaceSquare model(kLineKindJointFirstClosed);
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    DefineInterface(mesh);
    const int nodes = mesh.GetNodeCount();
    mesh.ExpandStructuralInterfaces();
    // One fewer than the 11 of an interface with open ends, because the closed end reuses the
    // corner node that both joint faces share there.
    EXPECT_EQ(mesh.GetNodeCount(), nodes + 10);
    const int first = JointsAlong(mesh).front();
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0, a = 0, b = 0, m = 0;
    mesh.GetJointRecord(first)->GetCornerNodes(0, c1, c2, c3, c4);
    mesh.GetJointRecord(first)->GetInterfaceNodes(a, b, m);
    ASSERT_EQ(c1, c4);
    EXPECT_EQ(a, c1);
    EXPECT_GE(b, nodes);
}

TEST(MeshInterfaceLiners, LinersAreInstalledWithTheirJointAndFlanksLeaveWithTheirGround) {
    InterfaceSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    ASSERT_TRUE(mesh.InstallJointsOnBoundary(0, 3, true));
    // The ground above the interface (its side-2 face) is excavated from stage 4.
    mesh_checks::ExcavateWhere(mesh, [](const DPoint& c) { return c.y > 5; }, 4);
    // One joint element has lost its side-2 face element.
    const int faceless = JointsAlong(mesh)[5];
    // Without this element there is no ground whose excavation could remove the side-2 flank, so
    // that flank must stay present after stage 4.
    mesh.GetJointRecord(faceless)->faces[0] = nullptr;
    DefineInterface(mesh);
    mesh.ExpandStructuralInterfaces();
    ASSERT_EQ(mesh.GetLinerElementCount(), 30);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const CMeshLinerElement& l = *mesh.GetLinerElement(i);
        const bool gone_at_4 = l.joint_side == 2 && l.joint_index != faceless;
        // Every liner appears at stage 3 with its joint. A side-2 flank over excavated ground is
        // therefore present at stage 3 alone, and the others from stage 3 onwards.
        EXPECT_TRUE(PresenceIs(l, [&](int s) { return s >= 3 && !(gone_at_4 && s >= 4); }));
        std::array<int, 6> nodes{};
        if (l.joint_side == 0) continue;
        EXPECT_FALSE(mesh.GetLinerJointNodes(i, 2, nodes));
        ASSERT_TRUE(mesh.GetLinerJointNodes(i, 3, nodes));
        const CMeshJointElement& joint = *mesh.GetJointRecord(l.joint_index);
        // Side 1 rests on corners 1 and 2, side 2 on corners 3 and 4.
        const int c = l.joint_side == 1 ? 1 : 3;
        EXPECT_EQ(nodes[0], joint.GetCornerNode(c, 3));
        EXPECT_EQ(nodes[1], joint.GetCornerNode(c + 1, 3));
        EXPECT_EQ(nodes[2], l.last_node);
        EXPECT_EQ(nodes[3], l.first_node);
    }
    // Nothing for liners that rest on no joint face, or are not there.
    std::array<int, 6> nodes{};
    // Liner 0 is an interface liner, and 30 is one past the last index.
    EXPECT_FALSE(mesh.GetLinerJointNodes(0, 3, nodes));
    EXPECT_FALSE(mesh.GetLinerJointNodes(30, 3, nodes));
    // Neither call may change anything: liner 0 is no flank and -1 is no liner.
    mesh.ClearFlankPresenceOnExcavatedFace(0);
    mesh.ClearFlankPresenceOnExcavatedFace(-1);
    EXPECT_TRUE(PresenceIs(*mesh.GetLinerElement(0), [](int s) { return s >= 3; }));
}

TEST(MeshInterfaceLiners, PlainLinersEndingWhereAnInterfaceLinerEndsAreMovedOntoIt) {
    InterfaceSquare model;
    ASSERT_TRUE(model.made);
    QXMesh& mesh = model.mesh;
    // Up the right side to the interface's end, and along the bottom.
    ASSERT_TRUE(mesh.AddLinerAlongPath({10, 4}, {10, 5}, 3, Always().data(), false));
    ASSERT_TRUE(mesh.AddLinerAlongPath({2, 0}, {3, 0}, 3, Always().data(), false));
    ASSERT_EQ(mesh.GetLinerElementCount(), 2);
    // A copy, not a reference, since the re-attachment below overwrites the node in the record.
    const CMeshLinerElement up = *mesh.GetLinerElement(0);
    DefineInterface(mesh);
    mesh.ExpandStructuralInterfaces();
    mesh.ReattachPlainLinerEnds();
    int a = 0, b = 0, m = 0;
    mesh.GetJointRecord(JointsAlong(mesh).back())->GetInterfaceNodes(a, b, m);

    const CMeshLinerElement& moved = *mesh.GetLinerElement(0);
    EXPECT_EQ(moved.first_node, up.first_node);
    // The liner ended on the boundary node at (10, 5) and now ends on the interface's own node
    // there. Its other end, at (10, 4), touches no interface and stays.
    EXPECT_EQ(moved.last_node, b);
    EXPECT_TRUE(moved.changed);
    int first = 0, last = 0, stored_first = 0, stored_last = 0;
    // The stored pair keeps the original ends, from which RestoreChangedBeamNodes puts them back.
    ASSERT_TRUE(mesh.GetChangedBeamNodes(0, first, last, stored_first, stored_last));
    EXPECT_EQ(std::make_pair(stored_first, stored_last), std::make_pair(up.first_node, up.last_node));
    EXPECT_FALSE(mesh.GetChangedBeamNodes(1, first, last, stored_first, stored_last));
    EXPECT_FALSE(mesh.GetLinerElement(1)->changed);
    mesh.RestoreChangedBeamNodes();
    EXPECT_EQ(mesh.GetLinerElement(0)->last_node, up.last_node);
}

// A model with everything the pass changes: a structural interface, a
// composite liner with a slip joint and a layer, a plain liner at the
// interface's end and one the reader marked as changed.
class LinerPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(model.made);
        ASSERT_TRUE(mesh.AddLinerAlongPath({10, 4}, {10, 5}, 3, Always().data(), false));
        ASSERT_TRUE(mesh.AddLinerAlongPath({2, 0}, {4, 0}, kCompositeLinerOffset + 2, Always().data(), false));
        ASSERT_TRUE(mesh.AddLinerAlongPath({0, 1}, {0, 2}, 5, Always().data(), false));
        // The paths give 1 + 2 + 1 segments: liner 0 is the plain one, 1 and 2 are composite, and
        // 3 is the one marked as changed.
        ASSERT_EQ(mesh.GetLinerElementCount(), 4);
        CMeshLinerElement& read = *mesh.EditLinerElement(3);
        read.changed = 1;
        read.stored_first = 70;
        read.stored_last = 71;
        // Numbers set beforehand let the tests tell a real restoration from a mere reset to zero.
        mesh.SetLinerNumber(0, 5);
        mesh.SetLinerSlipJointNumber(1, 3);
        mesh.GetJointRecord(0)->liner_side1 = 12;
        mesh.SetChanged(0);
        definitions.composites.push_back({kCompositeLinerOffset + 2, 4, {0, 1, 0, 0}, {0, 2, 0, 0}, 7});
        definitions.interfaces.push_back({0, 3, {1, 2}});
    }
    InterfaceSquare model;
    // Bound to a member of model, so it must stay declared after it: members are initialised in
    // order of declaration.
    QXMesh& mesh = model.mesh;
    CLinerPassDefinitions definitions;
};

TEST_F(LinerPassTest, AFailingWriteLeavesTheMeshExactlyAsItWas) {
    const std::vector<std::string> before = PassState(mesh, true);
    const int nodes = mesh.GetNodeCount();
    bool interface_part = false;
    auto failing = [&] {
        // The expanded model is what the solver input is written from.
        EXPECT_GT(mesh.GetNodeCount(), nodes + 11);
        EXPECT_TRUE(mesh.HasAddedLiners());
        // The 4 liners of the fixture and 30 from the interface; the composite layers must add
        // more on top.
        EXPECT_GT(mesh.GetLinerElementCount(), 4 + 30);
        mesh.SetLinerNumber(2, 90);
        mesh.SetJointElementNumber(0, 91);
        return false;
    };
    // The second callback would set interface_part, so the flag staying false shows that a failed
    // solver write ends the pass before the interface part.
    EXPECT_FALSE(mesh.WriteWithExpandedLiners(definitions, failing, [&] { return interface_part = true; }));
    EXPECT_FALSE(interface_part);
    EXPECT_EQ(PassState(mesh, true), before);

    // The interface part fails after the solver input was written.
    EXPECT_FALSE(mesh.WriteWithExpandedLiners(definitions, [] { return true; }, [] { return false; }));
    EXPECT_EQ(PassState(mesh, true), before);

    // An exception out of the write.
    auto throwing = [&]() -> bool {
        // A number given before the throw has to be undone as well, and the exception must still
        // reach the caller.
        mesh.SetLinerNumber(1, 92);
        throw std::runtime_error("disk gone");
    };
    EXPECT_THROW(mesh.WriteWithExpandedLiners(definitions, throwing, [] { return true; }), std::runtime_error);
    EXPECT_EQ(PassState(mesh, true), before);
    EXPECT_EQ(mesh.GetCompositeDefinitionCount(), 0);
    EXPECT_EQ(mesh.GetStructuralInterfaceDefinitionCount(), 0);
}

TEST_F(LinerPassTest, AWriteKeepsOnlyItsNumbers) {
    // With false the comparison has to hold across a successful write, which keeps its new
    // numbers; the failure test passes true and expects those unchanged too.
    const std::vector<std::string> before = PassState(mesh, false);
    const int nodes = mesh.GetNodeCount();
    bool nested = true;
    auto solver_input = [&] {
        // A pass started inside a running one must be refused. The flag starts as true, so it
        // turns false only if the inner call really returned false.
        nested = mesh.WriteWithExpandedLiners(definitions, [] { return true; }, [] { return true; });
        // The layer of the first composite liner gets its number.
        for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
            if (mesh.GetLinerElement(i)->composite_layer == 2) mesh.SetLinerNumber(i, 100 + i);
        }
        return true;
    };
    bool interface_part = false;
    auto interface = [&] {
        // Written after the layers are gone, with the re-attached ends still in place.
        EXPECT_EQ(mesh.GetNodeCount(), nodes);
        int first = 0, last = 0, stored_first = 0, stored_last = 0;
        EXPECT_TRUE(mesh.GetChangedBeamNodes(0, first, last, stored_first, stored_last));
        // The node count is back to its old value, but the liner still names the removed interface
        // node, so this index must not be used to look up a node here.
        EXPECT_GE(last, nodes);
        interface_part = true;
        return true;
    };
    ASSERT_TRUE(mesh.WriteWithExpandedLiners(definitions, solver_input, interface));
    EXPECT_FALSE(nested);
    EXPECT_TRUE(interface_part);
    EXPECT_EQ(PassState(mesh, false), before);
    // The layer liner is gone by now, but its number survives on the base liner; layer 2 is stored
    // at index 1.
    EXPECT_GE(mesh.GetLinerElement(1)->layer_numbers[1], 100);
    EXPECT_GE(mesh.GetLinerSlipJointNumber(1), 1);
    EXPECT_EQ(mesh.GetLinerSlipJointNumber(3), 0);
    // Unlike after a failed write, the composite definition stays on the mesh.
    EXPECT_EQ(mesh.GetCompositeDefinitionCount(), 1);
    EXPECT_FALSE(mesh.HasCompositeNodes());
}

}  // namespace
