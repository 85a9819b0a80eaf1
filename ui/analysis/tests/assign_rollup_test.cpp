// The Assign roll-up over the composed program's model window: its type
// list, the property buttons and what each choice starts in the view.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/picked_model_fixture.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/resources.h"
#include "plat/ui_thread.h"
#include "ui/properties/assign_rollup.h"

namespace {

using R = CAssignRollup;
using Mode = InteractiveMode;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

class AssignRollupTest : public PickedModelFixture {
protected:
    AssignRollupTest() : PickedModelFixture("assign_rollup") { app->dialogs().properties.assign = OpenAssignRollup; }
    ~AssignRollupTest() override { plat::run_posted_ui_tasks(); }

    R* rollup() const { return dynamic_cast<R*>(frame().rollup(RollupKind::assign)); }
    R& open() {
        run(QV_CMD_ASSIGN_PROPERTIES);
        EXPECT_NE(rollup(), nullptr);
        return *rollup();
    }
    DialogDriver driver() { return runner.driver_of(*rollup()); }
    FakeWindowHost& view_host() { return dynamic_cast<FakeWindowHost&>(*view().host()); }
    Mode mode() const { return static_cast<Mode>(doc().mode); }
    void click(double x, double y) { click_at(device(x, y)); }
    // The shown type's panel, and a click on its button of a property.
    DialogDriver panel() { return runner.driver_of(*rollup()->panel(rollup()->GetCurrentType())); }
    bool press(int index) { return panel().click(CAssignListPanel::kFirstId + index); }
    std::string prompt_line() const {
        return frame().prompt_label().GetText();
    }
    std::vector<std::string> combo_texts() {
        std::vector<std::string> shown;
        const plat::DlgItem* combo = driver().item(R::IDC_TYPE);
        for (int i = 0; i < combo->GetCount(); ++i) shown.push_back(combo->GetLBText(i));
        return shown;
    }
    void choose_type(const std::string& text) { ASSERT_TRUE(driver().select(R::IDC_TYPE, text)); }
    bool shown(int id) { return driver().item(id) && driver().item(id)->IsWindowVisible(); }
    bool pressed(int index) { return rollup()->panel(rollup()->GetCurrentType())->button(index)->GetChecked(); }
    std::string tip(int id) {
        const plat::DlgItem* item = driver().item(id);
        for (const TipRecord& record : rollup()->m_tips.tips())
            if (record.window == item->GetSafeHwnd()) return record.text;
        return "none";
    }
    int material_at(double x, double y, int stage) const {
        CMaterialMesh* regions = doc().GetMaterialMesh();
        const DPoint kept = regions->GetCursorPoint();
        regions->SetCursorPoint(at(x, y));
        const int material = regions->GetMaterialAtCursor(stage);
        regions->SetCursorPoint(kept);
        return material;
    }
    // A liner along the excavation's bottom side, as the Add Liner mode adds it.
    void add_liner() {
        doc().GetToolSettings().liner = CLinerOperation{};
        doc().mode = static_cast<int>(Mode::AddLiner);
        view().BeginPickPhase();
        click_at(device(60, 40));
        enter();
        escape();
        ASSERT_GT(doc().GetStageMesh()->GetLinerElementCount(), 0);
        refind();
    }

    ScriptedDialogRunner runner;
};

// The combo lists what the model has, in a fixed order; a single type
// disables it; a remembered type that is not listed, or out of range,
// shows Materials.
TEST_F(AssignRollupTest, TheTypeListFollowsWhatTheModelHas) {
    settings().analysis().SetNumStages(2);
    add_model();
    open();
    EXPECT_EQ(rollup()->GetWindowText(), "Assign");
    EXPECT_EQ(combo_texts(), (std::vector<std::string>{"Materials", "Bolts", "Joints", "Structural"}));
    EXPECT_TRUE(driver().item(R::IDC_TYPE)->IsWindowEnabled());
    EXPECT_EQ(state(QV_CMD_ASSIGN_PROPERTIES).check(), plat::CmdUI::checked);
    run(QV_CMD_ASSIGN_PROPERTIES);
    EXPECT_EQ(rollup(), nullptr) << "the command closes an open roll-up";
    EXPECT_EQ(mode(), Mode::Idle);

    mesh_model();
    add_liner();
    struct Case {
        int remembered;
        const char* shown;
    };
    for (const Case c : {Case{4, "Joints"}, Case{3, "Composite Liners"}, Case{7, "Materials"}, Case{-1, "Materials"}}) {
        SCOPED_TRACE(c.remembered);
        doc().GetToolSettings().assignment_kind = c.remembered;
        open();
        EXPECT_EQ(combo_texts(), (std::vector<std::string>{"Materials", "Bolts", "Liners", "Composite Liners",
                                                           "Joints", "Structural"}));
        EXPECT_EQ(driver().item(R::IDC_TYPE)->GetLBText(driver().item(R::IDC_TYPE)->GetCurSel()), c.shown);
        EXPECT_EQ(mode(), Mode::AssignOpen);
        run(QV_CMD_ASSIGN_PROPERTIES);
    }

    // Regions alone: Materials only, the combo greyed, Excavate and the
    // stage box shown.
    for (CEntity* e : std::vector<CEntity*>{joint, structural, bolts[0], bolts[1]}) manager().remove_entity(e, true);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Remove"));
    doc().ResetMeshAndDiscretization(false, false);
    doc().GetToolSettings().assignment_kind = 1;
    open();
    EXPECT_EQ(combo_texts(), (std::vector<std::string>{"Materials"}));
    EXPECT_FALSE(driver().item(R::IDC_TYPE)->IsWindowEnabled());
    EXPECT_TRUE(shown(R::IDC_EXCAVATE));
    EXPECT_TRUE(shown(R::IDC_THIS_STAGE_ONLY));
    EXPECT_FALSE(shown(R::IDC_INSTALL));
    EXPECT_EQ(tip(R::IDC_THIS_STAGE_ONLY),
              "Apply material assignment to current stage only.\nDo not propagate to subsequent stages");
}

// The object menus' "More Properties" open the roll-up on their type when
// the model has it, else on Materials; with the roll-up open they close it.
TEST_F(AssignRollupTest, MorePropertiesOpensOnItsType) {
    add_model();
    struct Case {
        unsigned command;
        const char* shown;
    };
    for (const Case c : {Case{QV_CMD_MORE_JOINT_PROPERTIES, "Joints"},
                         Case{QV_CMD_MORE_STRUCTURAL_PROPERTIES, "Structural"},
                         Case{QV_CMD_MORE_BOLT_PROPERTIES, "Bolts"},
                         Case{QV_CMD_MORE_LINER_PROPERTIES, "Materials"}}) {
        SCOPED_TRACE(c.shown);
        ASSERT_TRUE(state(c.command).enabled());
        run(c.command);
        ASSERT_NE(rollup(), nullptr);
        const plat::DlgItem* combo = driver().item(R::IDC_TYPE);
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), c.shown);
        run(c.command);
        EXPECT_EQ(rollup(), nullptr);
    }
}

// A material's button starts the region pick with that material; a click
// assigns it as one undo step; the same button again returns to the open
// state. With "This stage only" the later stages keep theirs.
TEST_F(AssignRollupTest, AMaterialButtonAssignsItToClickedRegions) {
    settings().analysis().SetNumStages(2);
    add_model();
    open();
    EXPECT_EQ(prompt_line(), "Click on material property to assign: [esc=cancel]");
    for (const bool stage_only : {false, true}) {
        SCOPED_TRACE(stage_only);
        if (stage_only) driver().click(R::IDC_THIS_STAGE_ONLY);
        view_host().set_focused(false);
        ASSERT_TRUE(press(1));
        EXPECT_TRUE(pressed(1));
        EXPECT_TRUE(view().HasFocus()) << "the keys go back to the model";
        EXPECT_EQ(mode(), Mode::AssignMaterial);
        EXPECT_EQ(doc().GetToolSettings().material.material, 2);
        EXPECT_EQ(doc().GetToolSettings().material.later_stages, stage_only ? 0 : 1);
        EXPECT_EQ(prompt_line().rfind("Select region(s) to set 'Material 2' property", 0), 0u)
            << prompt_line();
        // Each pass on a region of its own, still of material 1.
        const double y = stage_only ? 50 : 110;
        const int before = steps();
        click(20, y);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), "Assign 'Material 2' to a region");
        EXPECT_EQ(material_at(20, y, 0), 2);
        EXPECT_EQ(material_at(20, y, 1), stage_only ? 1 : 2);
        ASSERT_TRUE(press(1));
        EXPECT_FALSE(pressed(1));
        EXPECT_EQ(mode(), Mode::AssignOpen);
        EXPECT_EQ(prompt_line(), "Click on material property to assign: [esc=cancel]");
    }
    // Showing Materials again unchecks the box and propagates.
    choose_type("Bolts");
    choose_type("Materials");
    EXPECT_EQ(driver().item(R::IDC_THIS_STAGE_ONLY)->GetCheck(), 0);
    EXPECT_EQ(doc().GetToolSettings().material.later_stages, 1);

    // Excavate: material 0 and its own prompt; a click excavates.
    ASSERT_TRUE(driver().click(R::IDC_EXCAVATE));
    EXPECT_EQ(mode(), Mode::AssignMaterial);
    EXPECT_EQ(doc().GetToolSettings().material.material, 0);
    EXPECT_EQ(prompt_line().rfind("Select region(s) to excavate", 0), 0u) << prompt_line();
    click(20, 110);
    EXPECT_EQ(last_step(), "Excavate material region");
    EXPECT_LE(material_at(20, 110, 0), 0);
    // A material button releases Excavate.
    press(0);
    EXPECT_FALSE(rollup()->excavate_button().GetChecked());
    EXPECT_TRUE(pressed(0));
}

// Install and Remove by type: the modes, the tips and which buttons show.
TEST_F(AssignRollupTest, InstallAndRemoveStartTheStageModesOfTheType) {
    settings().analysis().SetNumStages(2);
    add_model();
    mesh_model();
    add_liner();
    open();
    struct Case {
        const char* type;
        Mode install, remove;  // remove Idle: no Remove button
        const char* install_tip;
    };
    const Case cases[] = {
        {"Bolts", Mode::InstallBoltsAtStage, Mode::RemoveBoltsAtStage,
         "Install bolt(s) at this stage\nNote: Bolts will be automatically removed in excavated regions"},
        {"Liners", Mode::InstallLinerAtStage, Mode::RemoveLinerAtStage, "Install liner(s) at this stage"},
        {"Composite Liners", Mode::InstallLinerAtStage, Mode::RemoveLinerAtStage,
         "Install composite liner(s) at this stage"},
        {"Joints", Mode::InstallJointAtStage, Mode::Idle,
         "Activate selected joints starting from current stage.\nExcavated joint segments are automatically "
         "removed\nfrom analysis in subsequent stages"},
        {"Structural", Mode::InstallStructuralAtStage, Mode::Idle,
         "Activate selected structural interfaces starting from current stage.\nExcavated joint segments are "
         "automatically removed from analysis\nin subsequent stages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        choose_type(c.type);
        const bool interface = c.remove == Mode::Idle;
        EXPECT_FALSE(shown(R::IDC_EXCAVATE));
        EXPECT_EQ(shown(R::IDC_REMOVE), !interface);
        EXPECT_EQ(shown(R::IDC_BY_SEGMENTS), interface);
        EXPECT_EQ(tip(R::IDC_INSTALL), c.install_tip);
        ASSERT_TRUE(driver().click(R::IDC_INSTALL));
        EXPECT_EQ(mode(), c.install);
        EXPECT_EQ(doc().mode_state, 2) << "the pick phase";
        if (interface) {
            EXPECT_FALSE(driver().item(R::IDC_BY_SEGMENTS)->IsWindowEnabled());
        } else {
            ASSERT_TRUE(driver().click(R::IDC_REMOVE));
            EXPECT_EQ(mode(), c.remove);
            EXPECT_FALSE(rollup()->excavate_button().GetChecked());
            ASSERT_TRUE(driver().click(R::IDC_REMOVE));
        }
        if (interface) driver().click(R::IDC_INSTALL);
        EXPECT_EQ(mode(), Mode::AssignOpen) << "the pressed button again";
    }
    EXPECT_EQ(tip(R::IDC_BY_SEGMENTS), "Assign Structural property to individual segments rather than the whole boundary");
}

// Bolts picked in the view and Enter inside the roll-up: the property goes
// to them as one step and the pick goes on.
TEST_F(AssignRollupTest, EnterInTheRollupAppliesThePick) {
    add_model();
    open();
    choose_type("Bolts");
    ASSERT_TRUE(press(1));
    EXPECT_EQ(mode(), Mode::SetBoltProperty);
    EXPECT_EQ(doc().GetToolSettings().assigned_bolt, 1);
    click(160, 70);
    const int before = steps();
    rollup()->OnOK();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Assign bolt property \"Bolt 2\"");
    EXPECT_EQ(rollup()->panel(R::kBolts)->items().size(), tables().bolts.size());
}

// "Assign by segments" during a joint pick restarts it by segments with the
// same property; the box is remembered for the next opening.
TEST_F(AssignRollupTest, BySegmentsRestartsARunningJointPick) {
    add_model();
    open();
    choose_type("Joints");
    ASSERT_TRUE(press(2));
    EXPECT_EQ(mode(), Mode::SetJointProperty);
    click(115, 20);
    ASSERT_TRUE(driver().click(R::IDC_BY_SEGMENTS));
    EXPECT_EQ(mode(), Mode::SetJointSegmentProperty);
    EXPECT_EQ(doc().GetToolSettings().assigned_joint.property_index, 2);
    EXPECT_FALSE(selected(joint)) << "an empty selection";
    EXPECT_TRUE(pressed(2));
    run(QV_CMD_ASSIGN_PROPERTIES);
    doc().GetToolSettings().assignment_kind = R::kJoints;
    open();
    EXPECT_EQ(driver().item(R::IDC_BY_SEGMENTS)->GetCheck(), 1);
}

// The first Escape ends the pick and the window stays; the second closes
// it, leaving no mode, no selection and propagation on; the type is
// remembered.
TEST_F(AssignRollupTest, TheFirstEscapeEndsThePickTheSecondCloses) {
    settings().analysis().SetNumStages(2);
    add_model();
    open();
    driver().click(R::IDC_THIS_STAGE_ONLY);
    choose_type("Bolts");
    press(0);
    click(160, 70);
    ASSERT_TRUE(selected(bolts[0]) || selected(bolts[1]));
    for (const bool by_frame : {true, false}) {
        SCOPED_TRACE(by_frame ? "Escape in the view" : "Escape in the roll-up");
        if (!pressed(0)) press(0);
        ASSERT_EQ(mode(), Mode::SetBoltProperty);
        if (by_frame)
            ASSERT_TRUE(frame().on_frame_key(plat::KeyInput{plat::VK_ESCAPE, true}, 0));
        else
            rollup()->OnCancel();
        plat::run_posted_ui_tasks();
        ASSERT_NE(rollup(), nullptr);
        EXPECT_EQ(mode(), Mode::AssignOpen);
        EXPECT_FALSE(pressed(0));
    }
    doc().GetToolSettings().material.later_stages = 0;
    rollup()->OnCancel();
    plat::run_posted_ui_tasks();
    EXPECT_EQ(rollup(), nullptr);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(doc().mode_state, 0);
    EXPECT_EQ(doc().GetToolSettings().material.later_stages, 1);
    EXPECT_EQ(doc().GetToolSettings().assignment_kind, R::kBolts);
    for (const CSupport_Bolts* bolt : bolts) EXPECT_FALSE(selected(bolt));
    EXPECT_EQ(prompt_line(), "");
}

// Without a model view to take the picks the choice would do nothing: the
// button releases, the window stays open and beeps.
TEST_F(AssignRollupTest, AChoiceWithoutAModelViewReleasesItsButton) {
    add_model();
    open();
    window().SetActiveView(nullptr, false);
    const int beeps = driver().host().beeps();
    press(1);
    EXPECT_FALSE(pressed(1));
    EXPECT_EQ(mode(), Mode::AssignOpen);
    EXPECT_EQ(prompt_line(), "Click on material property to assign: [esc=cancel]");
    EXPECT_EQ(driver().host().beeps(), beeps + 1);
    window().SetActiveView(&view(), false);
}

// Closing the model closes the roll-up with it.
TEST_F(AssignRollupTest, ClosingTheModelClosesTheRollup) {
    add_model();
    open();
    doc().OnCloseDocument();
    plat::run_posted_ui_tasks();
    EXPECT_EQ(frame().rollup(RollupKind::assign), nullptr);
    EXPECT_TRUE(plat::modeless_dialogs().empty());
}

// The panel: a child dialog in the frame; ids 1000 + index, one button
// pressed at most; a list longer than the frame gets a scroll bar and steps
// by rows and pages, never past either end; the wheel leaves it.
TEST_F(AssignRollupTest, ThePanelPressesOneButtonAndScrollsByRows) {
    add_model();
    tables().bolts.resize(2);
    doc().GetToolSettings().assignment_kind = R::kBolts;
    open();
    CAssignListPanel& bolts_panel = *rollup()->panel(R::kBolts);
    ASSERT_TRUE(bolts_panel.is_child());
    EXPECT_TRUE(bolts_panel.IsWindowVisible());
    EXPECT_FALSE(rollup()->panel(R::kMaterials)->IsWindowVisible());
    EXPECT_FALSE(bolts_panel.scrolls());
    const plat::Rect frame_rect = driver().item(R::IDC_PANEL_FRAME)->rect();
    EXPECT_EQ(bolts_panel.client_size().cx, frame_rect.width());
    EXPECT_EQ(panel().item(CAssignListPanel::kFirstId + 1)->GetWindowText(), "Bolt 2");
    EXPECT_EQ(panel().item(CAssignListPanel::kFirstId + 2), nullptr);
    const plat::Rect first = panel().item(CAssignListPanel::kFirstId)->rect();
    EXPECT_EQ(first.left, 4);
    EXPECT_EQ(first.top, 4);
    EXPECT_EQ(first.right, frame_rect.width() - 5) << "the full width";
    EXPECT_EQ(first.height(), CAssignListPanel::MeasureRowHeight());

    struct Press {
        int index;
        bool first, second;
        Mode mode;
    };
    for (const Press p : {Press{0, true, false, Mode::SetBoltProperty}, Press{0, false, false, Mode::AssignOpen},
                          Press{0, true, false, Mode::SetBoltProperty}, Press{1, false, true, Mode::SetBoltProperty}}) {
        press(p.index);
        EXPECT_EQ(pressed(0), p.first);
        EXPECT_EQ(pressed(1), p.second);
        EXPECT_EQ(mode(), p.mode);
    }
    panel().escape();
    EXPECT_EQ(mode(), Mode::AssignOpen) << "Escape in the panel is Escape in the roll-up";
    EXPECT_NE(rollup(), nullptr);

    choose_type("Materials");
    CAssignListPanel& materials = *rollup()->panel(R::kMaterials);
    EXPECT_FALSE(bolts_panel.IsWindowVisible());
    ASSERT_TRUE(materials.scrolls()) << "forty materials";
    const int h = materials.row_height();
    EXPECT_EQ(materials.content_height(), 40 * (h + 1) + 7);
    EXPECT_EQ(materials.GetScrollInfo().max, materials.content_height());
    EXPECT_EQ(materials.scroll_page(), frame_rect.height());
    EXPECT_EQ(panel().item(CAssignListPanel::kFirstId)->rect().right,
              frame_rect.width() - plat::GetSystemMetrics(plat::SM_CXVSCROLL) - 5)
        << "narrowed by the bar";
    const int max = materials.content_height() - materials.scroll_page();
    const int top39 = panel().item(CAssignListPanel::kFirstId + 39)->rect().top;
    struct Step {
        int code, thumb, position;
    };
    for (const Step st : {Step{plat::SB_LINEUP, 0, 0}, Step{plat::SB_LINEDOWN, 0, h},
                          Step{plat::SB_PAGEDOWN, 0, h + materials.scroll_page()}, Step{plat::SB_PAGEUP, 0, h},
                          Step{plat::SB_PAGEUP, 0, 0}, Step{plat::SB_THUMBTRACK, 5, 5},
                          Step{plat::SB_THUMBPOSITION, 100000, max}, Step{plat::SB_LINEDOWN, 0, max},
                          Step{plat::SB_PAGEDOWN, 0, max}, Step{plat::SB_ENDSCROLL, 0, max}}) {
        SCOPED_TRACE(st.code);
        materials.user_vscroll(st.code, st.thumb);
        EXPECT_EQ(materials.scroll_position(), st.position);
        EXPECT_EQ(panel().item(CAssignListPanel::kFirstId + 39)->rect().top, top39 - st.position)
            << "the buttons move with the list";
    }
    plat::WheelInput wheel;
    wheel.delta = -120;
    EXPECT_TRUE(materials.user_wheel(wheel));
    EXPECT_EQ(materials.scroll_position(), max) << "the wheel leaves the list";
    ASSERT_TRUE(press(39)) << "the last row, scrolled into the frame, takes a click";
    EXPECT_EQ(mode(), Mode::AssignMaterial);
    EXPECT_EQ(doc().GetToolSettings().material.material, 40);

    const plat::WindowHandle handle = materials.GetSafeHwnd();
    run(QV_CMD_ASSIGN_PROPERTIES);
    EXPECT_EQ(plat::window_from_handle(handle), nullptr) << "the panels go with the roll-up";
}

}  // namespace

namespace {

// The combo's and Excavate's icons are pictures of their own: drawn, masked
// round, and no two alike.
TEST(AssignTypeIcons, EachTypeAndExcavateHasAPictureOfItsOwn) {
    std::vector<int> ids;
    for (const CAssignRollup::TypeEntry& type : CAssignRollup::kTypes) ids.push_back(type.icon);
    ids.push_back(CAssignRollup::kExcavateIcon);
    std::vector<CButtonIconPtr> icons;
    for (const int id : ids) {
        SCOPED_TRACE(id);
        CButtonIconPtr icon = AssignTypeIcon(id);
        ASSERT_EQ(icon->colour.width(), 16);
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool background = icon->colour.pixel(x, y) == plat::kResourceMaskColour;
                EXPECT_EQ(icon->mask.pixel(x, y) == plat::rgb(255, 255, 255), background);
                drawn += background ? 0 : 1;
            }
        EXPECT_GT(drawn, 15);
        for (const CButtonIconPtr& other : icons) EXPECT_FALSE(other->colour.same_pixels(icon->colour));
        icons.push_back(icon);
    }
}

}  // namespace
