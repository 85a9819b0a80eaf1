#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

using Stages = std::vector<std::uint8_t>;

// 1 for the listed stages, 0 for the others.
Stages Inactive(const std::function<bool(int)>& inactive) {
    Stages s(305, 0);
    for (int i = 0; i < 305; ++i) s[std::size_t(i)] = inactive(i) ? 1 : 0;
    return s;
}

Stages SegmentStages(const CBound_Joint& joint, int segment) {
    const Stages* stages = nullptr;
    joint.GetSegmentData(segment, nullptr, &stages);
    return stages ? *stages : Stages{};
}

void ForEachElement(QXMesh& mesh, const std::function<void(CMeshElement&, DPoint)>& visit) {
    CMeshElement* const head = mesh.GetFirstElement();
    CMeshElement* e = head;
    if (e == nullptr) return;
    do {
        DPoint c{0, 0};
        for (int corner : e->corners) {
            c.x += mesh.GetNode(corner)->x() / 3.0;
            c.y += mesh.GetNode(corner)->y() / 3.0;
        }
        if (!e->outside) visit(*e, c);
        e = e->next;
    } while (e != nullptr && e != head);
}

// A 10 x 10 model crossed by a joint at y = 5 and holding an interface at
// y = 8, meshed from its plain vertices as the material mesh is.
class JointStageTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpModelFilterSlots(manager);
        auto* external = new CBound_External;
        SetVertices(*external, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        manager.add_entity(external, false);
        joint = new CBound_Joint;
        SetVertices(*joint, {{2, 5}, {5, 5}, {8, 5}});
        manager.add_entity(joint, false);
        interface = new CEnt_StructuralInterface;
        SetVertices(*interface, {{3, 8}, {7, 8}});
        manager.add_entity(interface, false);
        std::string error;
        ASSERT_TRUE(BuildBoundaryMesh(manager, mesh, error)) << error;
    }
    // Every element whose centre the predicate takes gets the material from
    // the stage on.
    void SetMaterialFrom(int stage, int material, const std::function<bool(DPoint)>& where) {
        ForEachElement(mesh, [&](CMeshElement& e, DPoint c) {
            if (where(c)) e.materials.SetFrom(stage, material);
        });
    }
    GKT_EntityManager manager;
    CBound_Joint* joint = nullptr;
    CEnt_StructuralInterface* interface = nullptr;
    QXMesh mesh;
};

TEST_F(JointStageTableTest, JointIsInactiveBeforeItsInstallAndOnceASideIsExcavated) {
    struct Case {
        const char* name;
        int install;
        std::vector<std::pair<int, int>> below;  // (stage, material) from that stage on, below the joint
        std::function<bool(int)> inactive;
    };
    const Case cases[] = {
        {"installed at 3, excavated at 5", 3, {{5, 0}}, [](int s) { return s < 3 || s >= 5; }},
        {"excavated at 1 and refilled at 4", 0, {{1, 0}, {4, 2}}, [](int s) { return s >= 1; }},
        {"never excavated", 2, {}, [](int s) { return s < 2; }},
        {"installed in the last stage", 304, {}, [](int s) { return s < 304; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMaterialFrom(0, 1, [](DPoint) { return true; });
        for (const auto& [stage, material] : c.below) SetMaterialFrom(stage, material, [](DPoint p) { return p.y < 5; });
        joint->SetInstallStage(c.install);
        joint->UpdateStageActivity(&mesh, true);
        const Stages expected = Inactive(c.inactive);
        EXPECT_EQ(SegmentStages(*joint, 1), expected);
        EXPECT_EQ(SegmentStages(*joint, 2), expected);
    }
}

TEST_F(JointStageTableTest, TablesStayWhenTheInstallStageOrTheMeshIsMissing) {
    SetMaterialFrom(5, 0, [](DPoint p) { return p.y < 5; });
    joint->SetInstallStage(3);
    joint->UpdateStageActivity(&mesh, true);
    const Stages before = SegmentStages(*joint, 1);
    for (int stage : {-1, 305, 400}) {
        SCOPED_TRACE(stage);
        joint->SetInstallStage(stage);
        joint->UpdateStageActivity(&mesh, true);
        interface->SetInstallStage(stage);
        interface->UpdateStageActivity(&mesh, true);
        EXPECT_EQ(SegmentStages(*joint, 1), before);
        EXPECT_EQ(SegmentStages(*interface, 1), Stages(305, 0));
    }
    joint->SetInstallStage(0);
    joint->UpdateStageActivity(nullptr, true);
    UpdateJointStagePresence(manager, nullptr, true);
    EXPECT_EQ(SegmentStages(*joint, 1), before);

    // An unmeshed model: the interface's tables stay, the joint's only
    // know the install stage.
    QXMesh empty;
    joint->SetInstallStage(2);
    interface->SetInstallStage(2);
    UpdateJointStagePresence(manager, &empty, true);
    EXPECT_EQ(SegmentStages(*joint, 1), Inactive([](int s) { return s < 2; }));
    EXPECT_EQ(SegmentStages(*interface, 1), Stages(305, 0));
}

TEST_F(JointStageTableTest, SegmentWithoutAMeshEdgeIsNeverRemoved) {
    SetMaterialFrom(5, 0, [](DPoint p) { return p.y < 5; });
    joint->SetInstallStage(2);
    // Discretization points the plain-vertex mesh has no nodes for: the
    // piece to the first point has no edge unless the flag says vertices.
    joint->set_segment_points(1, {{3, 5}, {4, 5}});
    joint->UpdateStageActivity(&mesh, false);
    EXPECT_EQ(SegmentStages(*joint, 1), Inactive([](int s) { return s < 2; }));
    EXPECT_EQ(SegmentStages(*joint, 2), Inactive([](int s) { return s < 2 || s >= 5; }));
    joint->UpdateStageActivity(&mesh, true);
    EXPECT_EQ(SegmentStages(*joint, 1), Inactive([](int s) { return s < 2 || s >= 5; }));

    // A line along the external boundary has the outside on one side.
    CBound_Joint edge;
    SetVertices(edge, {{0, 0}, {10, 0}});
    SetMaterialFrom(0, 0, [](DPoint) { return true; });
    edge.UpdateStageActivity(&mesh, true);
    EXPECT_EQ(SegmentStages(edge, 1), Stages(305, 0));
}

TEST_F(JointStageTableTest, InterfaceInFillIsInactiveUntilTheFillAndNeverAgain) {
    struct Case {
        const char* name;
        int install;
        std::function<bool(int)> inactive;
    };
    const Case cases[] = {
        {"installed at 0", 0, [](int s) { return s < 2; }},
        {"installed at 4", 4, [](int s) { return s < 4; }},
    };
    // Fill everywhere from stage 2, excavated again at stage 6.
    SetMaterialFrom(0, 0, [](DPoint) { return true; });
    SetMaterialFrom(2, 3, [](DPoint) { return true; });
    SetMaterialFrom(6, 0, [](DPoint) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interface->SetInstallStage(c.install);
        UpdateJointStagePresence(manager, &mesh, true);
        EXPECT_EQ(SegmentStages(*interface, 1), Inactive(c.inactive));
    }
    // A vertex whose node is used in a stage makes that stage active.
    Stages stages;
    interface->ComputeNodeStageActivity(mesh, stages);
    EXPECT_EQ(stages, Inactive([](int s) { return s < 2; }));
    SetVertices(*interface, {{30, 30}, {31, 30}});  // no nodes there
    interface->ComputeNodeStageActivity(mesh, stages);
    EXPECT_EQ(stages, Stages(305, 1));
}

// The joint-crossed model meshed with joint elements, for the removal stages.
class JointRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpModelFilterSlots(manager);
        auto* external = new CBound_External;
        SetVertices(*external, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        manager.add_entity(external, false);
        for (const double y : {3.0, 7.0}) {
            auto* j = new CBound_Joint;
            SetVertices(*j, {{2, y}, {5, y}, {8, y}});
            manager.add_entity(j, false);
            joints.push_back(j);
        }
        AddBoundariesToMesh(manager, mesh, true);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
        ASSERT_EQ(mesh.GetJointElementCount(), 4);
    }
    // The remove stage of the joint elements on the segment's base nodes.
    int RemoveStage(const CBound_Joint& j, int segment) {
        const int a = mesh.FindNodeAt(j.SegmentStart(segment).x, j.SegmentStart(segment).y, 4, -1.0);
        const int b = mesh.FindNodeAt(j.SegmentEnd(segment).x, j.SegmentEnd(segment).y, 4, -1.0);
        for (int k = 0; k < mesh.GetJointElementCount(); ++k) {
            const CMeshJointElement& e = *mesh.GetJointRecord(k);
            if (e.HasBaseNodes(a, b)) return e.remove_stage;
        }
        return -2;
    }
    GKT_EntityManager manager;
    std::vector<CBound_Joint*> joints;
    QXMesh mesh;
};

TEST_F(JointRegistrationTest, FirstInactiveStageFromTheInstallStageRemovesTheSegmentsJoints) {
    joints[0]->get_channel_item(CBound_Joint::kStageChannel, 2).bytes = Inactive([](int s) { return s >= 6; });
    // The second joint's bytes before its install stage do not count.
    joints[1]->SetInstallStage(4);
    joints[1]->get_channel_item(CBound_Joint::kStageChannel, 1).bytes = Inactive([](int s) { return s < 4 || s >= 9; });
    RegisterJointStagesInMesh(manager, &mesh);
    EXPECT_EQ(RemoveStage(*joints[0], 1), kJointNeverRemoved);
    EXPECT_EQ(RemoveStage(*joints[0], 2), 6);
    EXPECT_EQ(RemoveStage(*joints[1], 1), 9);
    EXPECT_EQ(RemoveStage(*joints[1], 2), kJointNeverRemoved);
    // The per-stage nodes follow: the end inside the line is split while the
    // joint is present and shared once it is removed (the closed tip always is).
    auto distinct_corners = [](const CMeshJointElement& e, int stage) {
        int c[4];
        e.GetCornerNodes(stage, c[0], c[1], c[2], c[3]);
        std::sort(c, c + 4);
        return int(std::unique(c, c + 4) - c);
    };
    int removed = 0;
    for (int k = 0; k < mesh.GetJointElementCount(); ++k) {
        const CMeshJointElement& e = *mesh.GetJointRecord(k);
        if (e.remove_stage == kJointNeverRemoved) continue;
        ++removed;
        EXPECT_EQ(distinct_corners(e, e.remove_stage - 1), 3);
        EXPECT_EQ(distinct_corners(e, e.remove_stage), 2);
    }
    EXPECT_EQ(removed, 2);
    RegisterJointStagesInMesh(manager, nullptr);  // no mesh: nothing
}

TEST(BoundJoint, ReversingAnInterfaceKeepsTheClosedEndInPlace) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}};
    for (const auto& [before, after] : cases) {
        CEnt_StructuralInterface line;
        SetVertices(line, {{0, 0}, {1, 0}, {3, 0}});
        line.SetSegmentProperty(1, 4);
        line.SetSegmentProperty(2, 7);
        line.SetEndCondition(before);
        line.ReverseOrientation();
        EXPECT_EQ(line.GetEndCondition(), after);
        EXPECT_EQ(line.get_vertex_point(0).x, 3.0);
        // Each property stays on its physical segment.
        EXPECT_EQ(line.GetSegmentProperty(1), 7);
        EXPECT_EQ(line.GetSegmentProperty(2), 4);
    }
}

TEST(BoundJoint, SnapshotAndFileKeepWhatEachShould) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* joint = new CBound_Joint;
    SetVertices(*joint, {{0, 0}, {1, 0}, {2, 0}});
    joint->SetInstallStage(3);
    joint->SetMeshJointId(12);
    joint->SetNumber(2);
    joint->get_channel_item(CBound_Joint::kStageChannel, 1).bytes = Stages(305, 1);
    manager.add_entity(joint, false);
    CBoundarySnapshot snapshot;
    SnapshotBoundaries(manager, snapshot);
    joint->SetInstallStage(0);
    joint->SetMeshJointId(-1);
    RestoreBoundaries(manager, snapshot, true);
    CBound_Joint* back = nullptr;
    for (CEntity* e : manager.entities()) back = back ? back : dynamic_cast<CBound_Joint*>(e);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetInstallStage(), 3);
    EXPECT_EQ(back->GetMeshJointId(), 12);
    EXPECT_EQ(SegmentStages(*back, 1), Stages(305, 1));

    // The file keeps the install stage; the stage tables, the number and the
    // mesh joint id are rebuilt after reading.
    CBound_Joint read;
    ReadKeyed(WriteKeyed(*back), read);
    EXPECT_EQ(read.GetInstallStage(), 3);
    EXPECT_EQ(read.GetMeshJointId(), -1);
    EXPECT_EQ(read.GetNumber(), -1);
    EXPECT_EQ(SegmentStages(read, 1), Stages(305, 0));
}

TEST(BoundJoint, MeshEdgeMarkingOnlyStoresTheDrawInactiveFlag) {
    CBound_Joint joint;
    SetVertices(joint, {{0, 0}, {1, 0}});
    QXMesh mesh;
    CBound_JointMat_Helper& helper = joint;
    helper.MarkSegmentsOnMeshEdges(3, &mesh, false);
    EXPECT_FALSE(joint.GetDrawInactive());
    EXPECT_TRUE(joint.is_segment_visible(1));
    helper.MarkSegmentsOnMeshEdges(0, nullptr, true);
    EXPECT_TRUE(joint.GetDrawInactive());
}

class Describer : public CPropertyDescriber {
public:
    void DescribeJointProperties(std::string& text, const CProjectSettings&, const CJointProperties& p,
                                 const GKT_Units&, int stage, std::string*, bool, int count) const override {
        text = p.GetName() + " in stage " + std::to_string(stage + 1) + " of " + std::to_string(count);
    }
    void DescribeStructuralInterface(std::string& text, const CProjectSettings&,
                                     const CCompositeProperty&) const override {
        text = "Liner: Liner 1";
    }
};

class DescribingHook : public settings_test::SettingsHook {
public:
    const CPropertyDescriber* GetPropertyDescriber() const override { return describer; }
    const CPropertyDescriber* describer = nullptr;
};

// A joint from (5, 10) over (10, 10) to (15, 10) in the 200 x 200 canvas.
class JointViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.mapper.set_hook(&options, 0, true);
        canvas.mapper.set_hook(&hook, 1, true);
        hook.settings.analysis().SetNumStages(5);
        CPropertyTables& tables = hook.settings.model_data();
        tables.joints[0].colour = kJoint0;
        tables.joints[1].colour = kJoint1;
        tables.liners[0].colour = kLiner;
        tables.structural_properties[0].colour = kInterface;
        tables.structural_properties[0].SetJointPropertyIndex(0, 0);
        tables.structural_properties[0].SetJointPropertyIndex(1, 1);
        tables.structural_properties[0].SetLinerPropertyIndex(0, 0);
    }
    // Without vertex markers, which would hide the end symbols' colours.
    static void Place(CBound_Joint& line) {
        SetVertices(line, {{5, 10}, {10, 10}, {15, 10}});
        line.set_show_vertex_markers(false);
    }
    std::string TipAt(CBound_Joint& line, double x) {
        line.forget_found_segment();
        EXPECT_TRUE(line.intersects_window(10.2, x - 0.2, 9.8, x + 0.2, &canvas.mapper, nullptr));
        std::string tip;
        line.get_data_tip_text({x, 10}, 0, &canvas.mapper, tip);
        return tip;
    }
    static constexpr plat::Colour kJoint0 = plat::rgb(200, 0, 0);
    static constexpr plat::Colour kJoint1 = plat::rgb(0, 0, 200);
    static constexpr plat::Colour kLiner = plat::rgb(0, 160, 0);
    static constexpr plat::Colour kInterface = plat::rgb(120, 0, 120);
    tool_test::Canvas canvas;
    CModelDisplayOptions options;
    DescribingHook hook;
};

TEST_F(JointViewTest, TipsNameThePropertyOrSayTheLineIsNotPresent) {
    CBound_Joint joint;
    Place(joint);
    joint.SetSegmentProperty(1, 1);
    joint.SetSegmentProperty(2, -1);
    CEnt_StructuralInterface interface;
    Place(interface);
    interface.SetSegmentProperty(2, 99);
    const Describer describer;
    struct Case {
        const char* name;
        CBound_Joint* line;
        double x;
        int mode;
        const CPropertyDescriber* describer;
        std::string expected;
    };
    const Case cases[] = {
        {"joint property", &joint, 7, kDataTipMin, nullptr, "Joint 2"},
        {"property -1", &joint, 12, kDataTipMin, nullptr, "Joint is not present in this stage"},
        {"no describer in Max", &joint, 7, kDataTipMax, nullptr, "Joint 2"},
        {"described in Max", &joint, 7, kDataTipMax, &describer, "Joint 2\nJoint 2 in stage 3 of 5"},
        {"described in Min", &joint, 7, kDataTipMin, &describer, "Joint 2"},
        {"interface", &interface, 7, kDataTipMax, &describer,
         "Structural Interface: " + hook.settings.model_data().structural_properties[0].name + "\nLiner: Liner 1"},
        {"interface outside the table", &interface, 12, kDataTipMin, nullptr,
         "Structural interface is not present in this stage"},
    };
    options.current_stage = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.mapper.set_label_mode(c.mode);
        hook.describer = c.describer;
        EXPECT_EQ(TipAt(*c.line, c.x), c.expected);
    }
    canvas.mapper.set_label_mode(kDataTipMin);
    hook.settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
    options.boundary_conditions_shown = true;
    EXPECT_EQ(TipAt(joint, 7), "Joint boundary");
    EXPECT_EQ(TipAt(interface, 7), "Structural interface");
}

TEST_F(JointViewTest, InactiveSegmentsAreLightenedOrLeftOut) {
    const plat::Rect first{55, 90, 95, 110}, second{105, 90, 145, 110};
    const plat::Colour light = GKT_ViewMapper::LightenColour(kJoint0, 0.85);
    struct Case {
        const char* name;
        bool draw_inactive;
        bool material_mesh;
        int stage;
        bool second_plain, second_light;
    };
    const Case cases[] = {
        {"active stage", false, true, 1, true, false},
        {"inactive, drawn lightened", true, true, 3, false, true},
        {"inactive, not drawn", false, true, 3, false, false},
        {"no material mesh: no stages", false, false, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool_test::Canvas view;
        view.mapper.set_hook(&options, 0, true);
        view.mapper.set_hook(&hook, 1, true);
        options.current_stage = c.stage;
        options.material_region_mesh = c.material_mesh;
        options.joint_end_conditions = false;
        CBound_Joint joint;
        Place(joint);
        joint.SetDrawInactive(c.draw_inactive);
        joint.get_channel_item(CBound_Joint::kStageChannel, 2).bytes = Inactive([](int s) { return s >= 3; });
        joint.draw(view.dc, &view.mapper);
        EXPECT_GT(view.count(kJoint0, first), 0);
        EXPECT_EQ(view.count(kJoint0, second) > 0, c.second_plain);
        EXPECT_EQ(view.count(light, second) > 0, c.second_light);
        if (!c.second_plain && !c.second_light) EXPECT_EQ(view.not_white(second), 0);
    }

    // A segment without a property keeps the joint's own colour.
    CBound_Joint joint;
    Place(joint);
    joint.SetSegmentProperty(1, -1);
    joint.SetSegmentProperty(2, 40);
    joint.draw(canvas.dc, &canvas.mapper);
    EXPECT_GT(canvas.count(joint.get_line_colour(), first), 0);
    EXPECT_GT(canvas.count(joint.get_line_colour(), second), 0);
}

TEST_F(JointViewTest, EndSymbolsShowTheEndConditionAndTheStage) {
    const plat::Rect start{40, 90, 60, 110}, end{140, 90, 160, 110};
    const plat::Colour grey = plat::rgb(128, 128, 128), black = 0;
    options.material_region_mesh = true;
    options.current_stage = 3;
    CBound_Joint joint;
    Place(joint);
    joint.SetSegmentProperty(1, 1);
    joint.SetSegmentProperty(2, 1);
    joint.SetEndCondition(2);  // first closed, last open
    joint.get_channel_item(CBound_Joint::kStageChannel, 2).bytes = Inactive([](int s) { return s >= 3; });
    joint.draw(canvas.dc, &canvas.mapper);
    tool_test::expect_like_reviewed_picture(canvas.image, "joint_end_symbols.png", {canvas.image.bounds()});
    // The closed first end is installed: a black triangle in a black ring.
    EXPECT_GT(canvas.count(black, {47, 97, 54, 104}), 10);
    // The open last end is removed: grey rings, an empty centre.
    EXPECT_GT(canvas.count(grey, end), 10);
    EXPECT_EQ(canvas.count(black, end), 0);
    EXPECT_EQ(canvas.count(grey, {149, 99, 152, 102}), 0);

    joint.SetDrawInactive(false);  // the removed end goes with its segment
    tool_test::Canvas hidden;
    hidden.mapper.set_hook(&options, 0, true);
    hidden.mapper.set_hook(&hook, 1, true);
    joint.draw(hidden.dc, &hidden.mapper);
    EXPECT_EQ(hidden.count(grey, end), 0);
    EXPECT_GT(hidden.count(black, start), 10);

    options.joint_end_conditions = false;
    tool_test::Canvas none;
    none.mapper.set_hook(&options, 0, true);
    none.mapper.set_hook(&hook, 1, true);
    joint.draw(none.dc, &none.mapper);
    EXPECT_EQ(none.count(black, start), 0);
}

TEST_F(JointViewTest, ExpandedInterfaceShowsItsLayersAndOrientation) {
    options.expand_structural_interface = true;
    options.structural_orientations = true;
    options.joint_end_conditions = false;
    options.liner_line_width = 4;
    CEnt_StructuralInterface interface;
    SetVertices(interface, {{5, 10}, {15, 10}});
    interface.set_show_vertex_markers(false);
    interface.draw(canvas.dc, &canvas.mapper);
    tool_test::expect_like_reviewed_picture(canvas.image, "structural_interface_expanded.png", {canvas.image.bounds()});
    // Slip joint 1, the negative side, lies along the normal (left of the
    // line's direction: above), the liner in the middle, slip joint 0, the
    // positive side, below.
    EXPECT_GT(canvas.count(kJoint1, {60, 93, 90, 97}), 20);
    EXPECT_EQ(canvas.count(kJoint1, {60, 103, 90, 107}), 0);
    EXPECT_GT(canvas.count(kLiner, {60, 99, 90, 101}), 20);
    EXPECT_GT(canvas.count(kJoint0, {60, 103, 90, 107}), 20);
    // The arrows at the middle: the negative side's up, the positive side's down.
    EXPECT_GT(canvas.count(plat::Colour(0x000080), {95, 70, 106, 96}), 0);
    EXPECT_EQ(canvas.count(plat::Colour(0x000080), {95, 104, 106, 130}), 0);
    EXPECT_GT(canvas.count(plat::Colour(0x008000), {95, 104, 106, 130}), 0);

    // Highlighted: the layers become hatched bands over the same places.
    interface.set_state_flag(kStateSelected);
    tool_test::Canvas selected;
    selected.mapper.set_hook(&options, 0, true);
    selected.mapper.set_hook(&hook, 1, true);
    interface.draw(selected.dc, &selected.mapper);
    selected.save("structural_interface_selected");
    const int hatched = selected.count(kJoint1, {60, 93, 90, 97});
    EXPECT_GT(hatched, 0);
    EXPECT_LT(hatched, canvas.count(kJoint1, {60, 93, 90, 97}));

    // Stage drawing switched off: the joint line alone.
    options.stage_drawing_disabled = true;
    tool_test::Canvas plain;
    plain.mapper.set_hook(&options, 0, true);
    plain.mapper.set_hook(&hook, 1, true);
    interface.clear_state_flag(kStateSelected);
    interface.draw(plain.dc, &plain.mapper);
    EXPECT_EQ(plain.count(kJoint1, {60, 90, 90, 110}), 0);
}

// Over a stage mesh an interface is drawn in pieces between the mesh's nodes
// along it, each with its own orientation arrows.
TEST_F(JointViewTest, AnInterfaceOverAStageMeshIsDrawnInPiecesAlongItsNodes) {
    options.structural_orientations = true;
    options.joint_end_conditions = false;
    CEnt_StructuralInterface interface;
    SetVertices(interface, {{5, 10}, {15, 10}});
    interface.set_show_vertex_markers(false);
    const plat::Colour navy(0x000080);
    const auto arrow_above = [&](tool_test::Canvas& c, double x) {
        const int px = int(x * 10);
        return c.count(navy, {px - 3, 70, px + 4, 96}) > 0;
    };
    interface.draw(canvas.dc, &canvas.mapper);
    EXPECT_TRUE(arrow_above(canvas, 10));

    // The mesh holds the interface with a node every 2.5.
    GKT_EntityManager model;
    SetUpModelFilterSlots(model);
    Add<CBound_External>(model, square(0, 0, 20));
    Add<CEnt_StructuralInterface>(model, {{5, 10}, {7.5, 10}, {10, 10}, {12.5, 10}, {15, 10}});
    QXMesh mesh;
    std::string error;
    ASSERT_TRUE(BuildBoundaryMesh(model, mesh, error)) << error;
    options.stage_mesh = &mesh;
    tool_test::Canvas pieces;
    pieces.mapper.set_hook(&options, 0, true);
    pieces.mapper.set_hook(&hook, 1, true);
    interface.draw(pieces.dc, &pieces.mapper);
    pieces.save("structural_interface_pieces");
    for (double mid : {6.25, 8.75, 11.25, 13.75}) EXPECT_TRUE(arrow_above(pieces, mid)) << mid;
    EXPECT_FALSE(arrow_above(pieces, 10));

    // A segment the mesh does not hold is drawn whole.
    SetVertices(interface, {{5, 12}, {15, 12}});
    tool_test::Canvas off;
    off.mapper.set_hook(&options, 0, true);
    off.mapper.set_hook(&hook, 1, true);
    interface.draw(off.dc, &off.mapper);
    EXPECT_GT(off.count(navy, {97, 50, 104, 76}), 0);
}

}  // namespace
