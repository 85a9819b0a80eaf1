// The add-boundary commands: the modes they enter, their enable and check
// rules, and Add External's shapes built around the excavations.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

class BoundaryAddTest : public ModelViewFixture {
protected:
    BoundaryAddTest() : ModelViewFixture("boundary_add") {}

    GKT_PolylineInput& input() const { return *doc().GetBoundaryInput(); }
    void add_excavation() {
        EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                      {{kX0, kY0}, {kX0 + 20, kY0}, {kX0 + 20, kY0 + 10}, {kX0, kY0 + 10}});
    }
    CModelData& model_data() const { return doc().GetSettings()->model_data(); }
    std::vector<std::string> undo_names() const {
        std::vector<std::string> names;
        doc().get_undo_names(names, true);
        return names;
    }
    // The create-external dialog answers with the type and factor; the
    // factor it was shown is kept.
    void script_dialog(bool ok, int type, double factor = 2.0) {
        app->dialogs().analysis.create_external = [this, ok, type, factor](CAnalysisDialogs::CreateExternal& c) {
            ++asked;
            shown_factor = c.expansion_factor;
            c.type = type;
            c.expansion_factor = factor;
            return ok;
        };
    }
    int asked = 0;
    double shown_factor = 0.0;
};

// Each command enters its mode with a new boundary of its kind, closed or
// open; used again it ends its mode, and another command ends it first.
TEST_F(BoundaryAddTest, EachCommandDrawsItsKindAndIsAToggle) {
    struct Case {
        unsigned command;
        InteractiveMode mode;
        int type;
        bool closed;
    };
    const Case cases[] = {
        {QV_CMD_ADD_EXCAVATION, InteractiveMode::AddExcavation, kTypeExcavation, true},
        {QV_CMD_ADD_EXTERNAL, InteractiveMode::AddExternal, kTypeExternal, true},
        {QV_CMD_ADD_MATERIAL, InteractiveMode::AddMaterialBoundary, kTypeMaterial, false},
        {QV_CMD_ADD_STAGE, InteractiveMode::AddStage, kTypeStage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(state(c.command).enabled());
        EXPECT_EQ(state(c.command).check(), plat::CmdUI::unchecked);
        plat::execute_command(view(), c.command);
        EXPECT_EQ(doc().mode, static_cast<int>(c.mode));
        EXPECT_EQ(doc().mode_state, 12);
        ASSERT_NE(input().get_target(), nullptr);
        EXPECT_EQ(input().get_target()->get_type_code(), c.type);
        EXPECT_EQ(input().is_closed_input(), c.closed);
        EXPECT_FALSE(input().is_lines_only());
        EXPECT_TRUE(input().is_visible());
        EXPECT_EQ(doc().GetChangeFlags().rebuildRegions, 1);
        EXPECT_EQ(state(c.command).check(), plat::CmdUI::checked);
        plat::execute_command(view(), c.command);
        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(input().is_visible());
    }
    plat::execute_command(view(), QV_CMD_ADD_EXCAVATION);
    plat::execute_command(view(), QV_CMD_ADD_STAGE);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddStage));
    EXPECT_EQ(input().get_target()->get_type_code(), kTypeStage);

    // Their dialogs are not there yet.
    for (const unsigned greyed : {QV_CMD_ADD_JOINT, QV_CMD_ADD_STRUCTURAL_INTERFACE, QV_CMD_ADD_PIEZOMETRIC_LINE})
        EXPECT_FALSE(state(greyed).enabled()) << greyed;
}

TEST_F(BoundaryAddTest, RadialMeshesAndAnExternalBoundaryGreyTheirCommands) {
    model_data().mesh_type = kSettingsMeshRadial;
    EXPECT_FALSE(state(QV_CMD_ADD_MATERIAL).enabled());
    EXPECT_FALSE(state(QV_CMD_ADD_STAGE).enabled());
    EXPECT_TRUE(state(QV_CMD_ADD_EXCAVATION).enabled());
    plat::execute_command(view(), QV_CMD_ADD_MATERIAL);
    EXPECT_EQ(doc().mode, 0);
    model_data().mesh_type = kSettingsMeshGraded;
    EXPECT_TRUE(state(QV_CMD_ADD_MATERIAL).enabled());

    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}});
    EXPECT_FALSE(state(QV_CMD_ADD_EXTERNAL).enabled());
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
    EXPECT_EQ(doc().mode, 0);
}

// Around excavations the dialog's Box, Circle and Hull are built at once
// and shown whole; a radial mesh becomes graded.
TEST_F(BoundaryAddTest, AddExternalBuildsTheChosenShapeAroundTheExcavations) {
    add_excavation();
    for (const int type : {CBound_External::kCreateBox, CBound_External::kCreateCircle, CBound_External::kCreateHull}) {
        SCOPED_TRACE(type);
        model_data().mesh_type = kSettingsMeshRadial;
        model_data().expansion_factor = 3.0;
        script_dialog(true, type);
        mapper().set_world_origin(kX0 + 5000, kY0 + 5000);
        plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
        EXPECT_EQ(asked, 1);
        asked = 0;
        EXPECT_EQ(shown_factor, 3.0);
        EXPECT_EQ(doc().mode, 0);
        auto* external = dynamic_cast<CBound_External*>(doc().GetExternalBoundary());
        ASSERT_NE(external, nullptr);
        EXPECT_EQ(external->GetCreationType(), type);
        EXPECT_EQ(external->GetExpansionFactor(), 2.0);
        EXPECT_EQ(model_data().expansion_factor, 2.0);
        EXPECT_EQ(model_data().mesh_type, kSettingsMeshGraded);
        // Around the excavation, and all of it in sight.
        EXPECT_LT(external->get_left(), kX0);
        EXPECT_GT(external->get_right(), kX0 + 20);
        EXPECT_LT(external->get_bottom(), kY0);
        EXPECT_GT(external->get_top(), kY0 + 10);
        const GKT_ViewMapper::WorldBox shown = mapper().get_visible_window();
        EXPECT_LE(shown.left, external->get_left());
        EXPECT_GE(shown.right, external->get_right());
        EXPECT_LE(shown.bottom, external->get_bottom());
        EXPECT_GE(shown.top, external->get_top());
        const std::vector<std::string> names = undo_names();
        EXPECT_NE(std::find(names.begin(), names.end(), "Add External Boundary"), names.end());
        manager().remove_entity(external);
    }
}

// Without an excavation, with User Defined, or without the dialog the
// boundary is drawn; Cancel ends the command.
TEST_F(BoundaryAddTest, AddExternalDrawsOrEndsOtherwise) {
    script_dialog(true, CBound_External::kCreateBox);
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExternal));
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);

    add_excavation();
    script_dialog(false, CBound_External::kCreateBox);
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(doc().GetExternalBoundary(), nullptr);

    script_dialog(true, CBound_External::kCreateUserDefined, 4.0);
    model_data().mesh_type = kSettingsMeshRadial;
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExternal));
    const auto* drawn = dynamic_cast<const CBound_External*>(input().get_target());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetCreationType(), CBound_External::kCreateUserDefined);
    EXPECT_EQ(drawn->GetExpansionFactor(), 4.0);
    EXPECT_EQ(model_data().mesh_type, kSettingsMeshRadial);
    EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);

    app->dialogs().analysis.create_external = nullptr;
    plat::execute_command(view(), QV_CMD_ADD_EXTERNAL);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExternal));
}

// A kind the operation does not know, or a shape that cannot be built,
// adds nothing.
TEST_F(BoundaryAddTest, AnExternalBoundaryThatCannotBeBuiltAddsNothing) {
    const std::size_t entities = manager().entities().size();
    EXPECT_FALSE(doc().AddExternalBoundary(std::make_unique<CBound_External>(), 4));
    EXPECT_FALSE(doc().AddExternalBoundary(std::make_unique<CBound_External>(), -1));
    boxes.clear();
    EXPECT_FALSE(doc().AddExternalBoundary(std::make_unique<CBound_External>(), CBound_External::kCreateBox));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Cannot create the external boundary"), std::string::npos);
    EXPECT_EQ(manager().entities().size(), entities);
    EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
}

// User Defined takes the boundary as it was drawn, one undo step.
TEST_F(BoundaryAddTest, AUserDefinedExternalBoundaryGoesInAsDrawn) {
    const CPointList drawn{{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}};
    auto external = std::make_unique<CBound_External>();
    SetVertices(*external, drawn);
    const int steps_before = steps();
    ASSERT_TRUE(doc().AddExternalBoundary(std::move(external), CBound_External::kCreateUserDefined));
    const auto* added = dynamic_cast<const CPolyLine*>(doc().GetExternalBoundary());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->get_vertex_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(added->get_vertex_point(i).x, drawn[std::size_t(i)].x) << i;
        EXPECT_EQ(added->get_vertex_point(i).y, drawn[std::size_t(i)].y) << i;
    }
    EXPECT_EQ(steps(), steps_before + 1);
    EXPECT_EQ(last_step(), "Add External Boundary");
}

}  // namespace
