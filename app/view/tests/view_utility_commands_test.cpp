// Add Bolt and its spot bolts, the bolt modes' toggles, the zooms, the
// symbols' toggles, the drawing aids and the commands that wait for their
// dialogs, driven through the view's commands and input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/rollup_window.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/do_modal.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/entities/entity_filter.h"
#include "model/meshes/material_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Mode = InteractiveMode;

struct Origin {
    const char* name;
    double x0, y0;
};
const Origin kOrigins[] = {{"at the origin", 0.0, 0.0}, {"far from it", 500000.0, 4500000.0}};

class ViewUtilityCommandsTest : public ModelViewFixture {
protected:
    ViewUtilityCommandsTest() : ModelViewFixture("view_utilities") {}

    // A box of 100 by 60 with its corner at (x0, y0), shown 200 by 144 units
    // over the view's 800 by 576 pixels.
    void add_box(double x0, double y0) {
        x0_ = x0, y0_ = y0;
        mapper().set_world_origin(x0 - 50, y0 + 100);
        mapper().set_world_size(200.0, 144.0);
        CPointList box;
        for (const DPoint& p : std::vector<DPoint>{{0, 0}, {100, 0}, {100, 60}, {0, 60}}) box.append(at(p.x, p.y));
        Add<CBound_External>(manager(), box);
        commit("Add box");
    }
    void add_excavation(double left, double bottom, double side) {
        CPointList points;
        for (const DPoint& p : square(left, bottom, side)) points.append(at(p.x, p.y));
        Add<CBound_Excavation>(manager(), points);
        commit("Add excavation");
    }
    // The boundaries and bolts of an earlier case gone, as the user's edit.
    void clear_model() {
        std::vector<CEntity*> gone;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == kTypeExternal || e->get_type_code() == kTypeExcavation ||
                e->get_type_code() == kTypeBolt)
                gone.push_back(e);
        if (gone.empty()) return;
        for (CEntity* e : gone) manager().remove_entity(e, true);
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        doc().CommitEdit("Clear");
    }
    void commit(const char* name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit(name));
    }
    DPoint at(double x, double y) const { return {x0_ + x, y0_ + y}; }
    void click(double x, double y) { click_at(mapper().world_to_device(at(x, y))); }
    Mode mode() const { return static_cast<Mode>(doc().mode); }
    plat::CmdUI state(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui;
    }
    std::vector<CSupport_Bolts*> bolts() const {
        std::vector<CSupport_Bolts*> found;
        for (CEntity* e : manager().entities())
            if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) found.push_back(bolt);
        return found;
    }
    CPropertyDialogs& properties() const { return app->dialogs().properties; }
    CAnalysisDialogs& analysis() const { return app->dialogs().analysis; }

    double x0_ = 0.0, y0_ = 0.0;
};

// Add Bolt asks for the bolt's property and staging, then takes one
// two-point bolt after another; each bolt is its own undo step, and Escape
// keeps those already entered.
TEST_F(ViewUtilityCommandsTest, AddBoltEntersSpotBoltsUntilEscape) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        clear_model();
        add_box(o.x0, o.y0);
        EXPECT_FALSE(state(QV_CMD_ADD_BOLT).enabled()) << "greyed without its dialog";
        CPropertyDialogs::AddBolt shown;
        properties().add_bolt = [&shown](CPropertyDialogs::AddBolt& dialog) {
            shown = dialog;
            dialog.property_index = 1;
            dialog.remove = false;
            return true;
        };
        ASSERT_TRUE(state(QV_CMD_ADD_BOLT).enabled());
        run(QV_CMD_ADD_BOLT);
        EXPECT_EQ(shown.bolts.size(), doc().GetSettings()->model_data().bolts.size());
        EXPECT_EQ(shown.install_stage, 0);
        ASSERT_EQ(mode(), Mode::AddBolt);
        EXPECT_EQ(view().GetSpotBoltCount(), 0);
        EXPECT_EQ(state(QV_CMD_ADD_BOLT).check(), plat::CmdUI::checked);
        EXPECT_TRUE(state(QV_CMD_CANCEL_ADDING_BOLTS).enabled());
        EXPECT_FALSE(state(QV_CMD_DONE_ADDING_BOLTS).enabled());
        GKT_Event popup(kModePopup, 0);
        ASSERT_TRUE(view().DispatchModeEvent(popup));
        EXPECT_EQ(popup.get_prompt_text(), "AddSpotBolt");

        const int before = steps();
        for (int i = 0; i < 3; ++i) {
            click(10 + 10 * i, 10);
            click(10 + 10 * i, 30);
            EXPECT_EQ(mode(), Mode::AddBolt) << "the next bolt follows";
            EXPECT_EQ(view().GetSpotBoltCount(), i + 1);
        }
        EXPECT_FALSE(state(QV_CMD_CANCEL_ADDING_BOLTS).enabled());
        EXPECT_TRUE(state(QV_CMD_DONE_ADDING_BOLTS).enabled());
        click(60, 10);  // a fourth bolt begun
        escape();
        EXPECT_EQ(mode(), Mode::Idle);
        ASSERT_EQ(bolts().size(), 3u) << "the committed bolts stay, the one begun goes";
        EXPECT_EQ(steps(), before + 3);
        EXPECT_EQ(last_step(), "Add Bolt");
        for (const CSupport_Bolts* bolt : bolts()) {
            EXPECT_EQ(bolt->GetPropertyIndex(), 1);
            EXPECT_EQ(bolt->GetRemoveStage(), CSupport_Bolts::kNeverRemoved);
            EXPECT_EQ(bolt->get_vertex_count(), 2);
        }
        const CSupport_Bolts& first = *bolts().front();
        EXPECT_EQ(first.get_vertex_ptr(0)->x, at(10, 10).x);
        EXPECT_EQ(first.get_vertex_ptr(1)->y, at(10, 30).y);
        properties().add_bolt = nullptr;
    }
}

// After a bolt, Enter on an empty command line ends Add Bolt; before the
// first it does nothing; a second Add Bolt ends the mode; Cancel adds none.
TEST_F(ViewUtilityCommandsTest, EnterAfterABoltOrAddBoltAgainEndsTheMode) {
    add_box(0, 0);
    bool answer = true;
    properties().add_bolt = [&answer](CPropertyDialogs::AddBolt& dialog) {
        dialog.remove = true;
        dialog.remove_stage = 2;
        return answer;
    };
    run(QV_CMD_ADD_BOLT);
    enter();
    EXPECT_EQ(mode(), Mode::AddBolt) << "Enter before the first bolt";
    click(10, 10);
    click(20, 20);
    enter("30,30");
    EXPECT_EQ(mode(), Mode::AddBolt) << "a typed point goes to the bolt";
    enter();
    EXPECT_EQ(mode(), Mode::Idle);
    ASSERT_EQ(bolts().size(), 1u);
    EXPECT_EQ(bolts()[0]->GetRemoveStage(), 2);

    run(QV_CMD_ADD_BOLT);
    ASSERT_EQ(mode(), Mode::AddBolt);
    run(QV_CMD_ADD_BOLT);
    EXPECT_EQ(mode(), Mode::Idle) << "the toggle ends it";
    answer = false;
    run(QV_CMD_ADD_BOLT);
    EXPECT_EQ(mode(), Mode::Idle) << "Cancel in the dialog";
    EXPECT_EQ(bolts().size(), 1u);
}

// A bolt whose two points are the same is no bolt: the drawing takes it
// as degenerate and asks for the second point again.
TEST_F(ViewUtilityCommandsTest, ABoltOfTwoEqualPointsIsNotAdded) {
    add_box(500000, 4500000);
    properties().add_bolt = [](CPropertyDialogs::AddBolt&) { return true; };
    run(QV_CMD_ADD_BOLT);
    const int before = steps();
    click(20, 20);
    click(20, 20);
    EXPECT_EQ(mode(), Mode::AddBolt);
    EXPECT_TRUE(bolts().empty());
    EXPECT_EQ(steps(), before);
    click(20, 40);
    EXPECT_EQ(bolts().size(), 1u) << "a second point elsewhere makes the bolt";
    escape();
}

TEST_F(ViewUtilityCommandsTest, BoltModesToggleOnceABoltExists) {
    add_box(0, 0);
    struct Case {
        unsigned id;
        Mode mode;
    };
    const Case cases[] = {{QV_CMD_DELETE_BOLTS, Mode::DeleteBolts}, {QV_CMD_MOVE_BOLT_ENDS, Mode::MoveBoltEnds}};
    for (const Case& c : cases) EXPECT_FALSE(state(c.id).enabled()) << "no bolt yet: " << c.id;
    CPointList line;
    line.append(at(10, 10));
    line.append(at(10, 30));
    Add<CSupport_Bolts>(manager(), line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(state(c.id).enabled());
        run(c.id);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(doc().mode_state, 2) << "picking";
        EXPECT_EQ(state(c.id).check(), plat::CmdUI::checked);
        run(c.id);
        EXPECT_EQ(mode(), Mode::Idle);
    }
    // Delete Bolts picks the bolt and Enter deletes it.
    run(QV_CMD_DELETE_BOLTS);
    click(10, 20);
    enter();
    EXPECT_TRUE(bolts().empty());
    EXPECT_EQ(mode(), Mode::Idle);
}

// Zoom Excavation fits the excavations and zooms out three steps: they fill
// 0.9 cubed of the view along the axis that limits them.
TEST_F(ViewUtilityCommandsTest, ZoomExcavationLeavesTheExcavationsSeventyThreePercentOfTheView) {
    const Origin far_out{"a million from the origin", 1.0e6, 1.0e6};
    for (const Origin& o : {kOrigins[0], kOrigins[1], far_out}) {
        SCOPED_TRACE(o.name);
        clear_model();
        add_box(o.x0, o.y0);
        EXPECT_FALSE(state(QV_CMD_ZOOM_EXCAVATION).enabled()) << "no excavation";
        add_excavation(10, 10, 10);
        add_excavation(30, 20, 10);
        ASSERT_TRUE(state(QV_CMD_ZOOM_EXCAVATION).enabled());
        run(QV_CMD_ZOOM_EXCAVATION);
        const GKT_ViewMapper::WorldBox shown = mapper().get_visible_window();
        const double width = shown.right - shown.left, height = shown.top - shown.bottom;
        // The union is 30 wide and 20 high; the view's aspect is 800 by 576.
        EXPECT_NEAR(30.0 / width, 0.729, 0.005);
        EXPECT_GT(height, 20.0);
        EXPECT_NEAR((shown.left + shown.right) / 2, at(25, 0).x, 1e-6 * width);
        EXPECT_NEAR((shown.top + shown.bottom) / 2, at(0, 20).y, 1e-6 * height);
    }
}

TEST_F(ViewUtilityCommandsTest, ZoomAllShowsTheModelClearOfTheRulerAndZoomsStepAboutTheCentre) {
    add_box(500000, 4500000);
    doc().GetRuler()->set_visible(true);
    mapper().set_world_origin(0, 0);
    run(QV_CMD_ZOOM_ALL);
    const plat::Rect ruler = view().GetRulerMargins();
    ASSERT_GT(ruler.left, 0);
    const plat::Point low = mapper().world_to_device(at(0, 0)), high = mapper().world_to_device(at(100, 60));
    const plat::Rect client = view().GetClientRect();
    EXPECT_GE(low.x, ruler.left) << "clear of the ruler's band";
    EXPECT_LE(low.y, client.bottom - ruler.bottom);
    EXPECT_LE(high.x, client.right);
    EXPECT_GE(high.y, 0);

    // The crash recovery's Zoom All to every view does the same.
    const DPoint fitted = mapper().get_world_origin();
    mapper().set_world_origin(0, 0);
    app->send_command_to_all_views(QV_CMD_ZOOM_ALL);
    EXPECT_EQ(mapper().get_world_origin().x, fitted.x);
    EXPECT_EQ(mapper().get_world_origin().y, fitted.y);

    const GKT_ViewMapper::WorldBox before = mapper().get_visible_window();
    run(QV_CMD_ZOOM_IN);
    const GKT_ViewMapper::WorldBox in = mapper().get_visible_window();
    EXPECT_NEAR((in.right - in.left) / (before.right - before.left), 0.9, 1e-9);
    EXPECT_NEAR(in.left + in.right, before.left + before.right, 1e-6);
    run(QV_CMD_ZOOM_OUT);
    const GKT_ViewMapper::WorldBox out = mapper().get_visible_window();
    EXPECT_NEAR(out.right - out.left, before.right - before.left, 1e-6);
    for (const unsigned id : {QV_CMD_ZOOM_ALL, QV_CMD_ZOOM_IN, QV_CMD_ZOOM_OUT}) EXPECT_TRUE(state(id).enabled());
    mapper().set_fixed_scale(true);
    EXPECT_FALSE(state(QV_CMD_ZOOM_IN).enabled()) << "the fixed scale does not zoom";
    EXPECT_FALSE(state(QV_CMD_ZOOM_OUT).enabled());
    EXPECT_TRUE(state(QV_CMD_ZOOM_ALL).enabled());
    mapper().set_fixed_scale(false);
}

// Each toggle inverts its symbol; Ground Level only with a gravity field
// stress, and greyed and unchecked otherwise even while the labels show.
TEST_F(ViewUtilityCommandsTest, TogglesInvertTheirSymbols) {
    add_box(0, 0);
    CLoadingSettings& loading = doc().GetSettings()->loading();
    struct Case {
        const char* name;
        unsigned id;
        CEntity* symbol;
        int field_stress;
        bool enabled;
    };
    const Case cases[] = {
        {"stress block", QV_CMD_STRESS_BLOCK, doc().GetStressBlock(), CLoadingSettings::kConstantFieldStress, true},
        {"ruler", QV_CMD_RULER, doc().GetRuler(), CLoadingSettings::kConstantFieldStress, true},
        {"ground level, gravity", QV_CMD_GROUND_LEVEL, doc().GetGroundElevation(),
         CLoadingSettings::kGravityFieldStress, true},
        {"ground level, constant", QV_CMD_GROUND_LEVEL, doc().GetGroundElevation(),
         CLoadingSettings::kConstantFieldStress, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.symbol, nullptr);
        loading.field_stress_type = c.field_stress;
        c.symbol->set_visible(true);
        EXPECT_EQ(state(c.id).enabled(), c.enabled);
        EXPECT_EQ(state(c.id).check(), c.enabled ? plat::CmdUI::checked : plat::CmdUI::unchecked);
        run(c.id);
        EXPECT_EQ(c.symbol->is_visible(), !c.enabled);
        EXPECT_EQ(state(c.id).check(), plat::CmdUI::unchecked);
    }
}

TEST_F(ViewUtilityCommandsTest, DrawingAidDialogsGiveTheCommandLineTheFocusAfterwards) {
    struct Case {
        unsigned id;
        int dialog;
    };
    const Case cases[] = {{QV_CMD_GRID_SETTINGS, CDoModal::IDD_GRID},
                          {QV_CMD_SNAP_SETTINGS, CDoModal::IDD_SNAP},
                          {QV_CMD_LIMITS, CDoModal::IDD_LIMITS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        plat::fake::ScriptedDialogRunner runner;
        bool shown = false;
        runner.expect(c.dialog, [&shown](plat::fake::DialogDriver& d) {
            shown = true;
            d.click(plat::IDCANCEL);
        });
        view().SetFocus();
        EXPECT_TRUE(state(c.id).enabled());
        run(c.id);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(frame().get_prompt_bar().input_has_focus());
    }
}

// The commands whose dialogs or windows come later are greyed until the
// program has them; with them they do their part.
TEST_F(ViewUtilityCommandsTest, AwaitedDialogsGreyTheirCommandsUntilInstalled) {
    add_box(0, 0);
    for (const unsigned id : {QV_CMD_DISPLAY_OPTIONS, QV_CMD_ASSIGN_PROPERTIES, QV_CMD_SELECTION_FILTER,
                              QV_CMD_SELECTION_FILTER_HERE})
        EXPECT_FALSE(state(id).enabled()) << id;

    struct Rollup : CRollupWindow {
        void BringToFront() override {}
        void Destroy() override {}
        void CancelInput(bool) override {}
    };
    int made = 0;
    properties().assign = [&made](CMainFrame&, plat::Document&) {
        ++made;
        return std::make_unique<Rollup>();
    };
    ASSERT_NE(doc().GetMaterialMesh(), nullptr);
    ASSERT_TRUE(state(QV_CMD_ASSIGN_PROPERTIES).enabled());
    run(QV_CMD_ASSIGN_PROPERTIES);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(mode(), Mode::AssignOpen);
    EXPECT_EQ(state(QV_CMD_ASSIGN_PROPERTIES).check(), plat::CmdUI::checked);
    run(QV_CMD_ASSIGN_PROPERTIES);
    EXPECT_EQ(frame().rollup(RollupKind::assign), nullptr) << "a second time closes it";
    EXPECT_EQ(mode(), Mode::Idle);

    // The selection filter: the kinds of the running pick that the model
    // holds, each as the pick takes it; OK keeps the pick to those left.
    add_excavation(10, 10, 10);
    CAnalysisDialogs::SelectionFilter shown;
    analysis().selection_filter = [&shown](CAnalysisDialogs::SelectionFilter& dialog) {
        shown = dialog;
        for (auto& kind : dialog.kinds) kind.selectable = kind.code == kTypeExcavation;
        return true;
    };
    EXPECT_FALSE(state(QV_CMD_SELECTION_FILTER).enabled()) << "no selection operation";
    run(QV_CMD_DELETE_BOUNDARIES);
    ASSERT_EQ(mode(), Mode::DeleteBoundaries);
    ASSERT_TRUE(state(QV_CMD_SELECTION_FILTER).enabled());
    ASSERT_TRUE(state(QV_CMD_SELECTION_FILTER_HERE).enabled());
    run(QV_CMD_SELECTION_FILTER);
    std::vector<int> codes;
    for (const auto& kind : shown.kinds) {
        codes.push_back(kind.code);
        EXPECT_TRUE(kind.selectable);
    }
    EXPECT_NE(std::find(codes.begin(), codes.end(), kTypeExternal), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), kTypeExcavation), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), kTypeJoint), codes.end()) << "no joint in the model";
    const CEntityFilter* filter = GetModePickFilter(view(), Mode::DeleteBoundaries);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->has_type(kTypeExcavation));
    EXPECT_FALSE(filter->has_type(kTypeExternal));
}

}  // namespace
