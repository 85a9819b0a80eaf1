// Discharge sections drawn and deleted, bolt patterns laid along a stretch
// of boundary through their scripted dialog, and the discretization and the
// mesh refined inside a dragged window, through the view's commands and
// input, at the origin and at real-world coordinates.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/placed_model_fixture.h"
#include "framework/cad/interaction/event.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/bolt_pattern.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

class SupportDensityTest : public PlacedModelTest {
protected:
    SupportDensityTest() : PlacedModelTest("discharge_bolt_density") {}
    CProjectSettings& settings() const { return *doc().GetSettings(); }

    void add_boundaries() { external_ = add_box_model(); }
    void mesh_model() {
        add_boundaries();
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr);
    }
    int elements() const { return doc().GetStageMesh() ? doc().GetStageMesh()->GetElementCount() : 0; }
    // The division points of every boundary segment.
    int division_points() const {
        int n = 0;
        for (const CEntity* e : manager().entities())
            if (const auto* line = dynamic_cast<const CPolyLine*>(e); line && e->get_draw_order() == kDrawOrderBoundary)
                for (int i = 0; i < line->get_vertex_count(); ++i) n += int(line->get_segment_points(i).get_count());
        return n;
    }
    void undo() { run(GKT_CMD_EDIT_UNDO); }
    void redo() { run(GKT_CMD_EDIT_REDO); }

    // The Add Bolt Pattern dialog: what it was given, and the answer.
    struct PatternDialog {
        int shown = 0;
        CPropertyDialogs::BoltPattern given;
        CBoltPatternParams answer;
        bool ok = true;
    };
    void install_pattern_dialog(PatternDialog& dialog) {
        app->dialogs().properties.add_bolt_pattern = [&dialog](CPropertyDialogs::BoltPattern& d) {
            ++dialog.shown;
            dialog.given = d;
            const int install = d.params.install_stage;
            d.params = dialog.answer;
            d.params.install_stage = install;
            return dialog.ok;
        };
    }
    CEnt_QuarvelBoltPattern& pattern() const { return *doc().GetBoltPattern(); }

    CBound_External* external_ = nullptr;
};

// A discharge section drawn by clicks and Enter in a finite-element
// groundwater model, one undo step, and Ctrl+Z takes it away; deleted by
// picking, or at once from its own menu.
TEST_P(SupportDensityTest, DischargeSectionsAreDrawnUndoneAndDeleted) {
    add_boundaries();
    EXPECT_FALSE(state(QV_CMD_ADD_DISCHARGE_SECTION).enabled()) << "only for finite-element groundwater";
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    ASSERT_TRUE(state(QV_CMD_ADD_DISCHARGE_SECTION).enabled());
    EXPECT_FALSE(state(QV_CMD_DELETE_DISCHARGE_SECTION).enabled()) << "nothing to delete yet";
    view().options().groundwater_conditions = false;
    const int before = steps();
    run(QV_CMD_ADD_DISCHARGE_SECTION);
    ASSERT_EQ(mode(), Mode::AddDischargeSection);
    EXPECT_EQ(state(QV_CMD_ADD_DISCHARGE_SECTION).check(), plat::CmdUI::checked);
    EXPECT_TRUE(view().options().groundwater_conditions);
    click(20, 80);
    click(20, 20);
    enter();
    EXPECT_EQ(mode(), Mode::Idle);
    ASSERT_EQ(count(kTypeDischargeSection), 1);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Add Discharge section");
    EXPECT_EQ(count(kTypeExternal), 1) << "the boundaries stay";
    undo();
    EXPECT_EQ(count(kTypeDischargeSection), 0);
    redo();
    ASSERT_EQ(count(kTypeDischargeSection), 1);

    ASSERT_TRUE(state(QV_CMD_DELETE_DISCHARGE_SECTION).enabled());
    run(QV_CMD_DELETE_DISCHARGE_SECTION);
    ASSERT_EQ(mode(), Mode::DeleteDischargeSections);
    drag(-5, -5, 105, 105);
    enter();
    EXPECT_EQ(count(kTypeDischargeSection), 0);
    EXPECT_EQ(count(kTypeExternal), 1) << "only discharge sections are picked";
    EXPECT_EQ(mode(), Mode::Idle);

    // From the section's own menu: picked by the right click, deleted at once.
    undo();
    ASSERT_EQ(count(kTypeDischargeSection), 1);
    CEntity* section = nullptr;
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeDischargeSection) section = e;
    ASSERT_NE(section, nullptr);
    make_context_object(*section);
    run(QV_CMD_DELETE_DISCHARGE_HERE);
    EXPECT_EQ(count(kTypeDischargeSection), 0);
    EXPECT_EQ(mode(), Mode::Idle);
}

// The dialog gets the units, a copy of the bolt table, the stage count and
// the last parameters with the current stage to install at; OK stores what
// it returns, a pattern never removed at the stage count. Without the
// dialog, in an axisymmetric model or without a boundary, the command is
// greyed.
TEST_P(SupportDensityTest, TheDialogGivesTheParametersAndTheRemoveStage) {
    PatternDialog dialog;
    install_pattern_dialog(dialog);
    Add<CPiezometricLineEntity>(manager(), square_at(0, 0, 10));
    EXPECT_FALSE(state(QV_CMD_ADD_BOLT_PATTERN).enabled()) << "a piezometric line alone";
    add_boundaries();
    ASSERT_TRUE(state(QV_CMD_ADD_BOLT_PATTERN).enabled());
    settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(state(QV_CMD_ADD_BOLT_PATTERN).enabled()) << "axisymmetric";
    settings().analysis().SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    settings().analysis().SetNumStages(4);
    window().SetStage(2);
    settings().model_data().bolts[1].SetBulges({0.5, 1.5, 2.5});
    settings().model_data().bolts[1].SetName("Anchor");

    struct Case {
        const char* name;
        bool remove;
        int remove_stage;  // as the dialog returns it
        int stored;        // what the pattern is removed at
    };
    const Case cases[] = {{"never removed", false, 1, 4}, {"removed at stage 3", true, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.answer.remove = c.remove ? 1 : 0;
        dialog.answer.remove_stage = c.remove_stage;
        dialog.answer.spacing = 5.0;
        run(QV_CMD_ADD_BOLT_PATTERN);
        ASSERT_EQ(mode(), Mode::AddBoltPattern);
        EXPECT_EQ(state(QV_CMD_ADD_BOLT_PATTERN).check(), plat::CmdUI::checked);
        EXPECT_EQ(dialog.given.stage_count, 4);
        EXPECT_EQ(dialog.given.params.install_stage, 2);
        EXPECT_EQ(dialog.given.units, &doc().get_units());
        EXPECT_EQ(dialog.given.bolts, settings().model_data().bolts);
        EXPECT_EQ(dialog.given.bolts[1].GetBulges(), (std::vector<double>{0.5, 1.5, 2.5}));
        EXPECT_EQ(doc().GetToolSettings().bolt_pattern.remove_stage, c.stored);
        EXPECT_EQ(pattern().GetParams().remove_stage, c.stored);
        EXPECT_EQ(pattern().GetParams().install_stage, 2);
        escape();
    }
    // The command again while its mode runs only ends the mode.
    run(QV_CMD_ADD_BOLT_PATTERN);
    ASSERT_EQ(mode(), Mode::AddBoltPattern);
    const int shown = dialog.shown;
    run(QV_CMD_ADD_BOLT_PATTERN);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(dialog.shown, shown) << "without the dialog";
    // Cancel leaves the view idle and the parameters as they were.
    dialog.ok = false;
    dialog.answer.spacing = 9.0;
    run(QV_CMD_ADD_BOLT_PATTERN);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(doc().GetToolSettings().bolt_pattern.spacing, 5.0);
    app->dialogs().properties.add_bolt_pattern = nullptr;
    EXPECT_FALSE(state(QV_CMD_ADD_BOLT_PATTERN).enabled()) << "greyed without the dialog";
}

// Each orientation's road through the mode: the drill point first for the
// radial pattern, clicked or typed (absolute form only); then the start
// vertex, and the end along the boundary, where Flip Angle is offered only
// for bolts normal to the boundary. The click there places the bolts as
// one step.
TEST_P(SupportDensityTest, EachOrientationPlacesItsBoltsAlongTheStretch) {
    add_boundaries();
    PatternDialog dialog;
    install_pattern_dialog(dialog);
    dialog.answer.spacing = 5.0;
    dialog.answer.length = 4.0;
    dialog.answer.angle = -60.0;
    struct Case {
        const char* name;
        int kind;
        const char* drill;  // typed drill point; null: clicked at (50, 50)
        const char* options;
        bool flip;
    };
    const std::string drill = typed(50, 50);
    const Case cases[] = {
        {"normal", CBoltPatternParams::kNormal, nullptr, "f=flip angle, esc=cancel", true},
        {"radial, clicked", CBoltPatternParams::kDrillPoint, nullptr, "esc=cancel", false},
        {"radial, typed", CBoltPatternParams::kDrillPoint, drill.c_str(), "esc=cancel", false},
        {"angle", CBoltPatternParams::kAngle, nullptr, "esc=cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.answer.kind = c.kind;
        const int bolts = count(kTypeBolt);
        const int before = steps();
        run(QV_CMD_ADD_BOLT_PATTERN);
        ASSERT_EQ(mode(), Mode::AddBoltPattern);
        if (c.kind == CBoltPatternParams::kDrillPoint) {
            EXPECT_EQ(doc().mode_state, 1);
            EXPECT_EQ(ask(kModePrompt), "Enter drill point ");
            EXPECT_EQ(ask(kModePopup), "FullSnap");
            // A relative point is no drill point: said, and asked again.
            boxes.clear();
            enter("@1,1");
            EXPECT_EQ(doc().mode_state, 1);
            EXPECT_EQ(boxes_shown().size(), 1u);
            if (c.drill)
                enter(c.drill);
            else
                click(50, 50);
            EXPECT_TRUE(pattern().HasDrillPoint());
            EXPECT_NEAR(pattern().GetDrillPoint().x - x0(), 50, 0.25);
            EXPECT_NEAR(pattern().GetDrillPoint().y - y0(), 50, 0.25);
        }
        ASSERT_EQ(doc().mode_state, 2);
        EXPECT_EQ(ask(kModePrompt), "Pick starting vertex");
        EXPECT_FALSE(state(QV_CMD_FLIP_PATTERN_ANGLE).enabled());
        // Along the excavation's floor, from its left corner.
        click(40, 40);
        ASSERT_EQ(doc().mode_state, 9);
        EXPECT_EQ(ask(kModePrompt), "Pick ending vertex");
        EXPECT_EQ(ask(kModeOptions), c.options);
        EXPECT_EQ(state(QV_CMD_FLIP_PATTERN_ANGLE).enabled(), c.flip);
        move_to(50, 39);
        move_to(60, 39);
        EXPECT_EQ(pattern().GetPreview().size(), 5u);
        click(60, 39);
        EXPECT_EQ(mode(), Mode::Idle);
        // Every bolt reaches into the ground below the floor.
        ASSERT_EQ(count(kTypeBolt), bolts + 5);
        for (const CEntity* e : manager().entities())
            if (const auto* bolt = dynamic_cast<const CSupport_Bolts*>(e))
                EXPECT_LT(bolt->get_vertex_point(1).y - y0(), 40.0 - 1.0);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(last_step(), "Add bolt pattern");
    }
}

// Flip Angle puts bolts normal to the boundary on its other side, by the
// command or "f" typed; Escape deletes the preview and puts the boundaries
// back as they were.
TEST_P(SupportDensityTest, FlipTurnsTheBoltsAndEscapeLeavesNothing) {
    add_boundaries();
    PatternDialog dialog;
    install_pattern_dialog(dialog);
    dialog.answer.spacing = 25.0;
    run(QV_CMD_ADD_BOLT_PATTERN);
    click(0, 0);
    move_to(100, 2);
    ASSERT_EQ(pattern().GetPreview().size(), 5u);
    const auto far_y = [&] { return pattern().GetPreview()[2]->get_vertex_point(1).y - y0(); };
    const double first = far_y();
    run(QV_CMD_FLIP_PATTERN_ANGLE);
    EXPECT_EQ(state(QV_CMD_FLIP_PATTERN_ANGLE).check(), plat::CmdUI::checked);
    EXPECT_DOUBLE_EQ(far_y(), -first);
    enter("F");
    EXPECT_DOUBLE_EQ(far_y(), first);

    const std::vector<DPoint> vertices = VerticesOf(*external_);
    const int entities = int(manager().entities().size());
    const int before = steps();
    escape();
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_TRUE(pattern().GetPreview().empty());
    EXPECT_EQ(int(manager().entities().size()), entities);
    EXPECT_EQ(count(kTypeBolt), 0);
    EXPECT_EQ(steps(), before);
    CPolyLine* external = nullptr;
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeExternal) external = dynamic_cast<CPolyLine*>(e);
    ASSERT_NE(external, nullptr);
    const std::vector<DPoint> now = VerticesOf(*external);
    ASSERT_EQ(now.size(), vertices.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i].is_equal(vertices[i])) << i;
    EXPECT_EQ(external->count_selected_vertices(), 0);
}

// What the tool refuses: a spacing that would place more bolts along the
// longest boundary than a model holds (said, no mode); a stretch of no
// length (the mode waits at its end).
TEST_P(SupportDensityTest, RefusedPatternsPlaceNoBolts) {
    add_boundaries();
    PatternDialog dialog;
    install_pattern_dialog(dialog);
    dialog.answer.spacing = 1e-6;
    boxes.clear();
    run(QV_CMD_ADD_BOLT_PATTERN);
    EXPECT_EQ(mode(), Mode::Idle);
    ASSERT_EQ(boxes_shown().size(), 1u);
    EXPECT_NE(boxes_shown()[0].find("would place more than 100000 bolts"), std::string::npos);

    dialog.answer.spacing = 10.0;
    run(QV_CMD_ADD_BOLT_PATTERN);
    click(0, 0);
    ASSERT_EQ(doc().mode_state, 9);
    const int before = steps();
    // The mouse never left the start: no stretch.
    click(0, 0);
    EXPECT_EQ(mode(), Mode::AddBoltPattern);
    EXPECT_EQ(doc().mode_state, 9);
    EXPECT_EQ(count(kTypeBolt), 0);
    EXPECT_EQ(steps(), before);
    escape();

    // A drill point on the stretch itself: the bolt there would have no
    // direction, so nothing is placed and the mode waits for another end.
    dialog.answer.kind = CBoltPatternParams::kDrillPoint;
    dialog.answer.spacing = 5.0;
    run(QV_CMD_ADD_BOLT_PATTERN);
    click(50, 40);
    click(40, 40);
    move_to(50, 39);
    move_to(60, 39);
    boxes.clear();
    click(60, 39);
    EXPECT_EQ(boxes_shown().size(), 1u);
    EXPECT_EQ(mode(), Mode::AddBoltPattern);
    EXPECT_EQ(doc().mode_state, 9);
    EXPECT_EQ(count(kTypeBolt), 0);
    EXPECT_EQ(steps(), before);
    escape();
}

// A stretch tracked against the boundary's order places the same bolts,
// normal to the boundary on the same side.
TEST_P(SupportDensityTest, AStretchTrackedBackwardsPlacesTheSameBolts) {
    add_boundaries();
    PatternDialog dialog;
    install_pattern_dialog(dialog);
    dialog.answer.spacing = 5.0;
    std::vector<std::vector<DPoint>> placed;
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        run(QV_CMD_ADD_BOLT_PATTERN);
        click(backwards ? 60 : 40, 40);
        move_to(50, 39);
        move_to(backwards ? 40 : 60, 39);
        click(backwards ? 40 : 60, 39);
        EXPECT_EQ(mode(), Mode::Idle);
        std::vector<DPoint> ends;
        for (const CEntity* e : manager().entities())
            if (const auto* bolt = dynamic_cast<const CSupport_Bolts*>(e))
                for (int i = 0; i < 2; ++i) {
                    const DPoint p = bolt->get_vertex_point(i);
                    ends.push_back({p.x - x0(), p.y - y0()});
                }
        std::sort(ends.begin(), ends.end(),
                  [](const DPoint& a, const DPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        placed.push_back(ends);
        undo();
    }
    ASSERT_EQ(placed[0].size(), 10u);
    ASSERT_EQ(placed[1].size(), placed[0].size());
    for (std::size_t i = 0; i < placed[0].size(); ++i) {
        EXPECT_NEAR(placed[1][i].x, placed[0][i].x, 1e-6) << i;
        EXPECT_NEAR(placed[1][i].y, placed[0][i].y, 1e-6) << i;
        EXPECT_LE(placed[0][i].y, 40.0 + 1e-6) << "into the ground below the floor";
    }
}

// Increase Mesh Element Density: a single click does nothing; a dragged
// window refines the mesh inside it in one step and ends the mode.
TEST_P(SupportDensityTest, ElementDensityRefinesTheDraggedWindowOnly) {
    add_boundaries();
    EXPECT_FALSE(state(QV_CMD_INCREASE_ELEMENT_DENSITY).enabled()) << "no mesh";
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_TRUE(state(QV_CMD_INCREASE_ELEMENT_DENSITY).enabled());
    const int before_elements = elements();
    const int before = steps();
    run(QV_CMD_INCREASE_ELEMENT_DENSITY);
    ASSERT_EQ(mode(), Mode::IncreaseElementDensity);
    EXPECT_EQ(ask(kModePrompt), "Draw a window around the desired area");
    click(20, 20);
    enter();
    EXPECT_EQ(mode(), Mode::IncreaseElementDensity);
    EXPECT_EQ(steps(), before);
    drag(0, 0, 30, 30);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_GT(elements(), before_elements);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Increase element density");
}

// Increase Discretization Density (Ctrl+E) halves the divisions inside the
// window and meshes a meshed model again in the same step; a window that
// meets no boundary changes nothing; a mesh that cannot be made again has
// said why and leaves the model as it was, its mesh included.
TEST_P(SupportDensityTest, DiscretizationDensityRemeshesInOneStepOrChangesNothing) {
    // A material boundary, which the radial mesher refuses.
    Add<CBound_Material>(manager(), points({{0, 20}, {100, 20}}));
    mesh_model();
    ASSERT_TRUE(state(QV_CMD_INCREASE_DISCRETIZATION_DENSITY).enabled());
    const int points = division_points();
    const int meshed = elements();
    int before = steps();

    run(QV_CMD_INCREASE_DISCRETIZATION_DENSITY);
    ASSERT_EQ(mode(), Mode::IncreaseDiscretizationDensity);
    // A click on a boundary is no window.
    click(50, 0);
    EXPECT_EQ(mode(), Mode::IncreaseDiscretizationDensity);
    EXPECT_EQ(division_points(), points);
    drag(10, 25, 30, 35);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before) << "no boundary in the window";
    EXPECT_EQ(division_points(), points);

    run(QV_CMD_INCREASE_DISCRETIZATION_DENSITY);
    drag(-5, -5, 50, 50);
    EXPECT_EQ(mode(), Mode::Idle);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Increase discretization density");
    EXPECT_GT(division_points(), points);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_GT(elements(), meshed);
    undo();
    EXPECT_EQ(division_points(), points);
    EXPECT_EQ(elements(), meshed);

    // Set to mesh radially, the model cannot be meshed again.
    const int mesh_type = settings().model_data().mesh_type;
    settings().model_data().mesh_type = kSettingsMeshRadial;
    before = steps();
    boxes.clear();
    run(QV_CMD_INCREASE_DISCRETIZATION_DENSITY);
    drag(-5, -5, 50, 50);
    EXPECT_EQ(boxes_shown().size(), 1u);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(division_points(), points);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(elements(), meshed);
    EXPECT_EQ(settings().model_data().mesh_type, mesh_type) << "the settings of the last step too";
}

INSTANTIATE_TEST_SUITE_P(Places, SupportDensityTest, testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

}  // namespace
