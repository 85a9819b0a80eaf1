// Materials, bolts, liners and joints given their properties and stages from
// an object's menu and from the modes that the menus and the Assign
// Properties roll-up start; the triangular load placed by two vertices.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/picked_model_fixture.h"
#include "framework/cad/interaction/event.h"
#include "mesh/generator/liner_element.h"
#include "model/objects/loads/traction_group.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

class AssignCommandsTest : public PickedModelFixture {
protected:
    AssignCommandsTest() : PickedModelFixture("assign_commands") {}

    // The region material at the model point in the stage.
    int material_at(double x, double y, int stage) const {
        CMaterialMesh* regions = doc().GetMaterialMesh();
        if (!regions) return -100;
        const DPoint kept = regions->GetCursorPoint();
        regions->SetCursorPoint(at(x, y));
        const int material = regions->GetMaterialAtCursor(stage);
        regions->SetCursorPoint(kept);
        return material;
    }
    // The mode as the roll-up starts it: its pick phase, or event 413.
    void start_mode(Mode mode) {
        escape();
        doc().mode = static_cast<int>(mode);
        if (mode == Mode::AssignMaterial) {
            GKT_Event entering(kModeEntering, 0);
            view().DispatchModeEvent(entering);
        } else {
            view().BeginPickPhase();
        }
    }
    std::string prompt() {
        GKT_Event event(kModePrompt, 0);
        return view().DispatchModeEvent(event) ? event.get_prompt_text() : "not taken";
    }
    std::string options() {
        GKT_Event event(kModeOptions, 0);
        return view().DispatchModeEvent(event) ? event.get_prompt_text() : "not taken";
    }
    // The item of the shown menu with the command, at any level.
    static const plat::MenuItem* item(const plat::Menu& menu, unsigned id) { return menu.find_command(id); }
    // The liner on the excavation's bottom side, as its code; 0 for none.
    int liner_on_bottom() {
        refind();
        for (int i = 0; i < excavation->get_vertex_count(); ++i) excavation->set_segment_marked(i, 0);
        excavation->set_segment_marked(1, 1);
        CMeshLinerElement liner;
        const bool found = excavation->FindLinerElementOnSegment(liner, doc().GetStageMesh());
        excavation->set_segment_marked(1, 0);
        return found ? liner.property : 0;
    }
    std::vector<CQuarvel_TractionGroup*> groups() const {
        std::vector<CQuarvel_TractionGroup*> found;
        for (CEntity* e : manager().entities())
            if (auto* group = dynamic_cast<CQuarvel_TractionGroup*>(e)) found.push_back(group);
        return found;
    }
};

// The materials of a region's menu: "&" only below 10, the region's own
// marked "(assigned)" and greyed; a material chosen there repaints the
// region and is one undo step; the properties item opens on the region's.
TEST_F(AssignCommandsTest, TheRegionMenuListsTheMaterialsAndAssignsOne) {
    add_model();
    const plat::Menu menu = right_click(20, 110, QV_CMD_ASSIGN_MATERIAL_FIRST + 1);
    std::vector<std::string> expected{"&0. Excavate", "&1. Material 1 (assigned)"};
    for (int i = 2; i <= 9; ++i) expected.push_back("&" + std::to_string(i) + ". Material " + std::to_string(i));
    expected.insert(expected.end(), {"10. Material 10", "&More Properties...", "&Material Properties"});
    EXPECT_EQ(texts(menu), expected);
    const plat::MenuItem* own = item(menu, QV_CMD_ASSIGN_MATERIAL_FIRST);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->is_checked());
    EXPECT_FALSE(own->is_enabled());
    EXPECT_TRUE(item(menu, QV_CMD_ASSIGN_EXCAVATE)->is_enabled());
    EXPECT_NE(item(menu, QV_CMD_ASSIGN_MATERIAL_FIRST + 2)->image, nullptr) << "a swatch of the material's colour";
    EXPECT_FALSE(item(menu, QV_CMD_REGION_PROPERTIES)->is_enabled()) << "no material dialog yet";
    EXPECT_FALSE(item(menu, QV_CMD_MORE_MATERIAL_PROPERTIES)->is_enabled()) << "no roll-up yet";

    EXPECT_EQ(material_at(20, 110, 0), 2);
    EXPECT_EQ(material_at(20, 50, 0), 1) << "the region below keeps its own";
    EXPECT_EQ(last_step(), "Assign 'Material 2' to a region");
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    run(GKT_CMD_EDIT_UNDO);
    EXPECT_EQ(material_at(20, 110, 0), 1);

    // Excavated: the excavate item is the assigned one, the region has no
    // properties to open even with the dialog there.
    int opened_on = -1;
    app->dialogs().properties.define_materials = [&opened_on](CPropertyDialogs::DefineMaterials& d) {
        opened_on = d.last_index;
        return false;
    };
    right_click(20, 110, QV_CMD_ASSIGN_EXCAVATE);
    EXPECT_EQ(last_step(), "Excavate material region");
    const plat::Menu excavated = right_click(20, 110);
    EXPECT_EQ(texts(excavated).front(), "&0. Excavate (assigned)");
    EXPECT_FALSE(item(excavated, QV_CMD_ASSIGN_EXCAVATE)->is_enabled());
    EXPECT_FALSE(item(excavated, QV_CMD_REGION_PROPERTIES)->is_enabled());

    const plat::Menu below = right_click(20, 50, QV_CMD_REGION_PROPERTIES);
    EXPECT_TRUE(item(below, QV_CMD_REGION_PROPERTIES)->is_enabled());
    EXPECT_EQ(opened_on, 0) << "on the region's material";

    // In the groundwater view the region's hydraulic properties.
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    view().options().groundwater_conditions = true;
    EXPECT_EQ(texts(right_click(20, 50)).back(), "&Hydraulic Properties");
    // A point in no region offers nothing to assign.
    escape();
    make_context_object(*doc().GetMaterialMesh());
    doc().GetMaterialMesh()->SetCursorPoint(at(300, 300));
    for (unsigned id = QV_CMD_ASSIGN_EXCAVATE; id < QV_CMD_ASSIGN_MATERIAL_FIRST + 10; ++id)
        EXPECT_FALSE(state(id).enabled()) << id;
}

// The region mode of the roll-up: each click assigns, from the current
// stage on when asked, and in a model of one stage always.
TEST_F(AssignCommandsTest, TheRegionModeAssignsFromTheStageOnWhenAskedOrWithOneStage) {
    struct Case {
        const char* name;
        int stages;
        bool later_stages;
        int second_stage;  // the region's material in stage 2 afterwards
    };
    const Case cases[] = {
        {"one stage, this stage only", 1, false, 3},
        {"two stages, this stage only", 2, false, 1},
        {"two stages, from this stage on", 2, true, 3},
    };
    add_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().analysis().SetNumStages(c.stages);
        CToolSettings::MaterialAssignment& tool = doc().GetToolSettings().material;
        tool.material = 3;
        tool.later_stages = c.later_stages ? 1 : 0;
        start_mode(Mode::AssignMaterial);
        EXPECT_EQ(prompt(), "Select region(s) to set 'Material 3' property");
        EXPECT_EQ(options(), "esc=cancel, right-click for more options");
        click_at(device(20, 110));
        EXPECT_EQ(view().GetMode(), Mode::AssignMaterial) << "the mode stays";
        EXPECT_EQ(last_step(), "Assign 'Material 3' to a region");
        settings().analysis().SetNumStages(2);
        EXPECT_EQ(material_at(20, 110, 0), 3);
        EXPECT_EQ(material_at(20, 110, 1), c.second_stage);
        escape();
        run(GKT_CMD_EDIT_UNDO);
        EXPECT_EQ(material_at(20, 110, 0), 1);
    }
    // A window across the upper region: inside only it holds none.
    doc().GetToolSettings().material.material = 0;
    for (const int crossing : {0, 1}) {
        SCOPED_TRACE(crossing);
        start_mode(Mode::AssignMaterial);
        run(crossing ? QV_CMD_ASSIGN_CROSSING : QV_CMD_ASSIGN_INSIDE_ONLY);
        EXPECT_TRUE(state(QV_CMD_ASSIGN_CROSSING).radio() == (crossing == 1));
        EXPECT_EQ(prompt(), "Select region(s) to excavate");
        drag_between(device(-5, 105), device(205, 125));
        EXPECT_EQ(material_at(20, 110, 0), crossing ? 0 : 1);
        escape();
    }
}

// Each mode's edit at Enter (a click for the regions) under its undo name.
TEST_F(AssignCommandsTest, EachModesEditHasItsUndoName) {
    settings().analysis().SetNumStages(3);
    add_model();
    mesh_model();
    window().SetStage(1);
    CToolSettings& tool = doc().GetToolSettings();
    struct Case {
        const char* name;
        Mode mode;
        std::function<void()> set_up;
        std::vector<DPoint> picks;
        const char* undo_name;
    };
    const Case cases[] = {
        {"bolt property", Mode::SetBoltProperty, [&] { tool.assigned_bolt = 1; }, {{160, 70}},
         "Assign bolt property \"Bolt 2\""},
        {"a bolt removed", Mode::RemoveBoltsAtStage, {}, {{160, 70}}, "Remove bolt at stage 2"},
        {"two bolts installed", Mode::InstallBoltsAtStage, {}, {{160, 70}, {160, 40}}, "Install bolts at stage 2"},
        {"liners added", Mode::AddLiner, [&] { tool.liner = CLinerOperation{}; }, {{60, 40}},
         "Add liners with 'Liner 1' property"},
        {"liners set", Mode::SetLinerProperty,
         [&] {
             tool.liner.composite = 1;
             tool.liner.composite_index = 1;
         },
         {{60, 40}}, "Set liners to 'Composite 2' property"},
        {"liners reversed", Mode::ReverseLiner, {}, {{60, 40}}, "Reverse liners orientation"},
        {"liners removed", Mode::RemoveLinerAtStage, {}, {{60, 40}}, "Remove liners at stage 2"},
        {"liners installed", Mode::InstallLinerAtStage, {}, {{60, 40}}, "Install liners at stage 2"},
        {"liners deleted", Mode::DeleteLiner, {}, {{60, 40}}, "Delete liners"},
        {"joint property", Mode::SetJointProperty, [&] { tool.assigned_joint.property_index = 2; }, {{115, 20}},
         "Assign 'Joint 3' joint property"},
        {"joint segment property", Mode::SetJointSegmentProperty,
         [&] { tool.assigned_joint.property_index = 1; }, {{145, 20}}, "Assign 'Joint 2' joint property"},
        {"joint installed", Mode::InstallJointAtStage, {}, {{115, 20}}, "Install joint(s) at stage 2"},
        {"region excavated", Mode::AssignMaterial, [&] { tool.material.material = 0; }, {{20, 110}},
         "Excavate material region"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set_up) c.set_up();
        start_mode(c.mode);
        const int before = steps();
        enter();
        EXPECT_EQ(steps(), before) << "Enter with nothing picked changes nothing";
        for (const DPoint& p : c.picks) click_at(device(p.x, p.y));
        if (c.mode != Mode::AssignMaterial) enter();
        EXPECT_EQ(last_step(), c.undo_name);
        EXPECT_EQ(steps(), before + 1);
    }
    EXPECT_EQ(liner_on_bottom(), 0) << "the liner deleted last";
}

// A bolt's menu: its property marked, the stage items of the current stage;
// each item is one edit of that bolt.
TEST_F(AssignCommandsTest, TheBoltMenuAssignsItsPropertyAndStages) {
    add_model();
    settings().analysis().SetNumStages(3);
    window().SetStage(1);
    const plat::Menu menu = right_click(160, 70, QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST + 1);
    const plat::MenuItem* own = item(menu, QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text, "&1. Bolt 1 (assigned)");
    EXPECT_TRUE(own->is_checked());
    EXPECT_FALSE(own->is_enabled());
    EXPECT_EQ(item(menu, QV_CMD_ASSIGN_BOLT_PROPERTY_FIRST + 4)->text, "&5. Bolt 5");
    EXPECT_EQ(item(menu, QV_CMD_INSTALL_BOLT_HERE)->text, "Install bolt at stage 2");
    EXPECT_EQ(item(menu, QV_CMD_REMOVE_BOLT_HERE)->text, "Remove bolt at stage 2");
    EXPECT_FALSE(item(menu, QV_CMD_BOLT_PROPERTIES_HERE)->is_enabled()) << "no bolt dialog yet";
    refind();
    EXPECT_EQ(bolts[0]->GetPropertyIndex(), 1);
    EXPECT_EQ(bolts[1]->GetPropertyIndex(), 0) << "only the right-clicked bolt";
    EXPECT_EQ(last_step(), "Assign bolt property \"Bolt 2\"");
    EXPECT_EQ(view().GetMode(), Mode::Idle);

    right_click(160, 70, QV_CMD_REMOVE_BOLT_HERE);
    EXPECT_EQ(last_step(), "Remove bolt at stage 2");
    refind();
    EXPECT_EQ(bolts[0]->GetRemoveStage(), 1);

    int opened_on = -1;
    app->dialogs().properties.define_bolts = [&opened_on](CPropertyDialogs::DefineBolts& d) {
        opened_on = d.last_index;
        return false;
    };
    right_click(160, 70, QV_CMD_BOLT_PROPERTIES_HERE);
    EXPECT_EQ(opened_on, 1);
}

// A liner's segment: the liner's items after the segment's, its property
// marked; choosing another sets it; a composite shows its own properties.
TEST_F(AssignCommandsTest, TheLinerItemsOfASegmentSetItsProperty) {
    add_model();
    mesh_model();
    for (const unsigned id : {QV_CMD_DELETE_LINER, QV_CMD_REVERSE_LINER, QV_CMD_SHOW_LINER_ORIENTATION})
        EXPECT_FALSE(state(id).enabled()) << "no liners yet";
    int first = -1, second = -1;
    ASSERT_TRUE(excavation->GetSegmentEndNodes(1, doc().GetStageMesh(), first, second));
    ASSERT_GT(doc().GetStageMesh()->SetLinerElement(first, second, kCompositeLinerOffset, 0, -1, false), 0);
    for (const unsigned id : {QV_CMD_DELETE_LINER, QV_CMD_REVERSE_LINER, QV_CMD_SHOW_LINER_ORIENTATION})
        EXPECT_TRUE(state(id).enabled()) << id;

    const plat::Menu menu = right_click(60, 40, QV_CMD_ASSIGN_LINER_FIRST + 1);
    const std::vector<std::string> shown = texts(menu);
    EXPECT_EQ(shown.front(), "&Free Restraint") << "the segment's own items first";
    const plat::MenuItem* properties = item(menu, QV_CMD_LINER_PROPERTIES_HERE);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->text, "&Composite Properties...");
    ASSERT_NE(properties->image, nullptr);
    const plat::Colour composite = PlainColour(tables().composite_properties[0].colour);
    EXPECT_EQ(properties->image->pixel(properties->image->width() / 2, properties->image->height() / 2), composite);
    EXPECT_EQ(item(menu, QV_CMD_ASSIGN_COMPOSITE_FIRST)->text, "&1. Composite 1 (assigned)");
    EXPECT_FALSE(item(menu, QV_CMD_ASSIGN_COMPOSITE_FIRST)->is_enabled());
    EXPECT_EQ(item(menu, QV_CMD_ASSIGN_LINER_FIRST)->text, "&1. Liner 1");
    EXPECT_EQ(item(menu, QV_CMD_INSTALL_LINER_HERE)->text, "&Install Liner At Stage 1");
    EXPECT_EQ(liner_on_bottom(), 2);
    EXPECT_EQ(last_step(), "Set liners to 'Liner 2' property");

    const plat::Menu plain = right_click(60, 40, QV_CMD_REVERSE_LINER_HERE);
    EXPECT_EQ(item(plain, QV_CMD_LINER_PROPERTIES_HERE)->text, "&Liner Properties...");
    EXPECT_EQ(item(plain, QV_CMD_ASSIGN_LINER_FIRST + 1)->text, "&2. Liner 2 (assigned)");
    EXPECT_EQ(last_step(), "Reverse liners orientation");
    // A segment without a liner has the segment's items only.
    EXPECT_EQ(item(right_click(80, 60), QV_CMD_LINER_PROPERTIES_HERE), nullptr);
}

// Add Liner: its dialog first (greyed until the program has one), then the
// segments picked; Cancel leaves the view idle.
TEST_F(AssignCommandsTest, AddLinerTakesTheDialogsChoice) {
    add_model();
    settings().analysis().SetNumStages(3);
    EXPECT_FALSE(state(QV_CMD_ADD_LINER).enabled());
    CPropertyDialogs::AddLiner given;
    bool ok = false;
    app->dialogs().properties.add_liner = [&](CPropertyDialogs::AddLiner& add) {
        given = add;
        add.choice.liner_index = 3;
        return ok;
    };
    EXPECT_FALSE(state(QV_CMD_ADD_LINER).enabled()) << "without a mesh";
    mesh_model();
    window().SetStage(2);
    ASSERT_TRUE(state(QV_CMD_ADD_LINER).enabled());
    run(QV_CMD_ADD_LINER);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(given.stage_count, 3);
    EXPECT_EQ(given.choice.install_stage, 2);
    EXPECT_EQ(given.liners.size(), tables().liners.size());
    ok = true;
    run(QV_CMD_ADD_LINER);
    EXPECT_EQ(view().GetMode(), Mode::AddLiner);
    EXPECT_EQ(state(QV_CMD_ADD_LINER).check(), plat::CmdUI::checked);
    EXPECT_EQ(prompt(), "Select boundary segments to add liners to");
    click_at(device(60, 40));
    enter();
    EXPECT_EQ(last_step(), "Add liners with 'Liner 4' property");
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(liner_on_bottom(), 4);
    // The command again while its picking runs only ends it.
    run(QV_CMD_ADD_LINER);
    ASSERT_EQ(view().GetMode(), Mode::AddLiner);
    given.stage_count = 0;
    run(QV_CMD_ADD_LINER);
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(given.stage_count, 0) << "without the dialog";
}

// A joint's end: the item of its state marked; closing and opening act on
// the picked end before meshing, and are greyed with a mesh.
TEST_F(AssignCommandsTest, JointEndsOpenAndCloseOnlyBeforeMeshing) {
    add_model();
    ASSERT_EQ(joint->GetEndCondition(), 1) << "both ends closed";
    const plat::Menu closed = right_click(100, 20, QV_CMD_OPEN_JOINT_END);
    EXPECT_TRUE(item(closed, QV_CMD_CLOSE_JOINT_END)->is_checked());
    EXPECT_FALSE(item(closed, QV_CMD_OPEN_JOINT_END)->is_checked());
    refind();
    EXPECT_EQ(joint->GetEndCondition(), 3) << "the start opened, the end still closed";
    const plat::Menu opened = right_click(100, 20);
    EXPECT_TRUE(item(opened, QV_CMD_OPEN_JOINT_END)->is_checked());
    EXPECT_FALSE(item(opened, QV_CMD_CLOSE_JOINT_END)->is_checked());
    const plat::Menu other_end = right_click(160, 20);
    EXPECT_TRUE(item(other_end, QV_CMD_CLOSE_JOINT_END)->is_checked());

    mesh_model();
    const int before = steps();
    escape();
    joint->get_vertex_ptr(0)->selected = 1;
    for (const unsigned id : {QV_CMD_CLOSE_JOINT_END, QV_CMD_OPEN_JOINT_END, QV_CMD_CLOSE_END, QV_CMD_OPEN_END}) {
        EXPECT_FALSE(state(id).enabled()) << id;
        run(id);
    }
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(joint->GetEndCondition(), 3);
}

// The triangular load: its dialog, the start vertex, the end vertex
// placing it; "f" flips its angle while the end is sought, Escape leaves
// no load behind.
TEST_F(AssignCommandsTest, TheTriangularLoadFlipsWhileItsEndIsSoughtAndEscapeDropsIt) {
    add_model();
    mesh_model();
    EXPECT_FALSE(state(QV_CMD_ADD_TRIANGULAR_LOAD).enabled()) << "no load dialog yet";
    CAnalysisDialogs::LoadAdd given;
    int type = CDistributedLoad::kNormal;
    app->dialogs().analysis.add_load = [&](CAnalysisDialogs::LoadAdd& add) {
        given = add;
        add.load.type = type;
        add.load.magnitude1 = 10;
        add.load.magnitude2 = 20;
        return true;
    };
    const std::size_t loads = groups().size();
    run(QV_CMD_ADD_TRIANGULAR_LOAD);
    EXPECT_EQ(given.load.triangular, 1);
    EXPECT_EQ(given.load.is_groundwater, 0);
    EXPECT_EQ(view().GetMode(), Mode::AddTriangularLoad);
    EXPECT_EQ(prompt(), "Pick starting vertex");
    EXPECT_EQ(options(), "esc=cancel");
    CQuarvel_TractionGroup* placed = view().GetTemporaryTractionGroup();
    ASSERT_NE(placed, nullptr);
    const int id = placed->GetGroupId();
    enter("f");
    EXPECT_EQ(settings().FindDistributedLoad(id)->flip_angle, 0) << "no flip before the start vertex";
    click_at(device(40, 40));
    EXPECT_EQ(doc().mode_state, 9);
    EXPECT_EQ(prompt(), "Pick ending vertex");
    EXPECT_EQ(options(), "f=flip angle, esc=cancel");
    EXPECT_TRUE(state(QV_CMD_FLIP_LOAD_ANGLE).enabled());
    enter("F");
    EXPECT_EQ(settings().FindDistributedLoad(id)->flip_angle, 1);
    EXPECT_EQ(state(QV_CMD_FLIP_LOAD_ANGLE).check(), plat::CmdUI::checked);
    run(QV_CMD_FLIP_LOAD_ANGLE);
    EXPECT_EQ(settings().FindDistributedLoad(id)->flip_angle, 0);
    escape();
    EXPECT_EQ(groups().size(), loads);
    EXPECT_EQ(settings().FindDistributedLoad(id), nullptr);
    EXPECT_EQ(view().GetTemporaryTractionGroup(), nullptr);

    // A load of a global angle has no flip; placed, it is one undo step.
    type = CDistributedLoad::kGlobalAngle;
    const int before = steps();
    run(QV_CMD_ADD_TRIANGULAR_LOAD);
    click_at(device(40, 40));
    EXPECT_EQ(options(), "esc=cancel");
    EXPECT_FALSE(state(QV_CMD_FLIP_LOAD_ANGLE).enabled());
    mouse(plat::MouseInput::Kind::move, device(80, 40), 0);
    click_at(device(80, 40));
    EXPECT_EQ(view().GetMode(), Mode::Idle);
    EXPECT_EQ(groups().size(), loads + 1);
    EXPECT_EQ(last_step(), "Add Triangular Load");
    EXPECT_EQ(steps(), before + 1);
}

// "More Properties..." opens the roll-up on its kind of property: greyed
// while the program has no roll-up, the materials' also without regions.
TEST_F(AssignCommandsTest, MorePropertiesChoosesTheRollupsPage) {
    const unsigned items[] = {QV_CMD_MORE_MATERIAL_PROPERTIES, QV_CMD_MORE_BOLT_PROPERTIES,
                              QV_CMD_MORE_LINER_PROPERTIES, QV_CMD_MORE_COMPOSITE_PROPERTIES,
                              QV_CMD_MORE_JOINT_PROPERTIES};
    for (const unsigned id : items) EXPECT_FALSE(state(id).enabled()) << id;
    app->dialogs().properties.assign = [](CMainFrame&, plat::Document&) { return std::unique_ptr<CRollupWindow>(); };
    EXPECT_FALSE(state(QV_CMD_MORE_MATERIAL_PROPERTIES).enabled()) << "no regions";
    add_model();
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(state(items[page]).enabled());
        run(items[page]);
        EXPECT_EQ(doc().GetToolSettings().assignment_kind, page);
    }
}

}  // namespace
