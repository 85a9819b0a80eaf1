// Mapped meshing from the model window, automatically, by picked segments
// and by a click, and the contiguity check, on models far from the origin.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/registry.h"
#include "mesh/generator/mapped_region.h"
#include "mesh/generator/mesh_records.h"
#include "model/meshes/mesh_quality_dialog.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/dialogs/segment_discretization_dialog.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "platform/testing/fake_message_pump.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

CPointList at(std::initializer_list<DPoint> points) {
    CPointList out;
    for (const DPoint& p : points) out.append({kX0 + p.x, kY0 + p.y});
    return out;
}

class MappedMeshTest : public ModelViewFixture {
protected:
    MappedMeshTest() : ModelViewFixture("mapped_mesh") {
        app->dialogs().analysis.auto_map_mesh = [this](const std::string& text) { notices.push_back(text); };
    }

    bool checked(unsigned command) {
        plat::CmdUI ui(command);
        plat::route_update(view(), ui);
        return ui.check() == plat::CmdUI::checked;
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& box : boxes.boxes()) out.push_back(box.text);
        return out;
    }
    CStageMesh& mesh() const { return *doc().GetStageMesh(); }

    // Boundaries committed, then discretized and meshed by the command.
    void mesh_model(const CPointList& external, const std::vector<CPointList>& materials = {}) {
        doc().GetSettings()->model_data().approximate_element_count = 300;
        Add<CBound_External>(manager(), external);
        for (const CPointList& line : materials) Add<CBound_Material>(manager(), line);
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr) << (box_texts().empty() ? "" : box_texts().back());
        boxes.clear();
    }
    // A square of 100, committed and discretized by the command.
    void discretize_square() {
        doc().GetSettings()->model_data().approximate_element_count = 300;
        Add<CBound_External>(manager(), at({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        run(QV_CMD_DISCRETIZE);
    }
    // Two 80 by 80 squares side by side.
    void mesh_two_squares() {
        mesh_model(at({{0, 0}, {80, 0}, {160, 0}, {160, 80}, {80, 80}, {0, 80}}), {at({{80, 0}, {80, 80}})});
    }
    CPolyLine& external() const { return *dynamic_cast<CPolyLine*>(doc().GetExternalBoundary()); }
    CPolyLine& first_of(int type) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) return *dynamic_cast<CPolyLine*>(e);
        throw std::runtime_error("no such boundary");
    }

    std::vector<std::string> notices;
};

const char kAdvice[] =
    "\n\nOnly 3-sided or (convex) 4-sided regions can be map meshed, and the boundaries must be appropriately "
    "discretized.";

TEST_F(MappedMeshTest, AutomaticMappingMapsWhatItCanAndSaysWhatIsLeft) {
    struct Case {
        const char* name;
        CPointList external;
        std::vector<CPointList> materials;
        int mapped;
        std::string notice;
        // A second run: the box it shows first, then the same notice.
        std::vector<std::string> second_boxes;
    };
    const Case cases[] = {
        {"a pentagon", at({{0, 0}, {100, 0}, {130, 60}, {50, 110}, {-30, 60}}), {}, 0,
         std::string("Could not find any region suitable for mapped meshing.") + kAdvice, {}},
        {"a square beside a pentagon", at({{0, 0}, {80, 0}, {160, 0}, {190, 40}, {160, 80}, {80, 80}, {0, 80}}),
         {at({{80, 0}, {80, 80}})}, 1,
         std::string("Mapped meshing was applied to 1 region(s). Some regions could not be map meshed.") + kAdvice,
         {"All possible regions are already mapped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().ResetMeshAndDiscretization(false, false);
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() == kTypeExternal || e->get_type_code() == kTypeMaterial)
                manager().remove_entity(e, true);
        notices.clear();
        mesh_model(c.external, c.materials);
        const int elements = mesh().GetElementCount(), start = steps();
        EXPECT_TRUE(enabled(QV_CMD_AUTOMATIC_MAPPED_MESH));
        run(QV_CMD_AUTOMATIC_MAPPED_MESH);
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(mesh().GetMappedRegionCount(), c.mapped);
        EXPECT_EQ(steps(), start + (c.mapped ? 1 : 0));
        if (!c.mapped) EXPECT_EQ(mesh().GetElementCount(), elements) << "nothing changes";

        notices.clear();
        boxes.clear();
        run(QV_CMD_AUTOMATIC_MAPPED_MESH);
        EXPECT_EQ(box_texts(), c.second_boxes);
        EXPECT_EQ(notices, std::vector<std::string>{c.notice}) << "the regions that are no candidates";
        EXPECT_EQ(mesh().GetMappedRegionCount(), c.mapped);
        EXPECT_EQ(steps(), start + (c.mapped ? 1 : 0));
    }
}

TEST_F(MappedMeshTest, ASecondAutomaticRunFindsEverythingMapped) {
    mesh_two_squares();
    const int start = steps();
    run(QV_CMD_AUTOMATIC_MAPPED_MESH);
    EXPECT_TRUE(notices.empty()) << notices.front();
    EXPECT_TRUE(box_texts().empty()) << box_texts().front();
    EXPECT_EQ(mesh().GetMappedRegionCount(), 2);
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(last_step(), "Automatic Mapped Mesh");
    EXPECT_GT(mesh().GetElementCount(), 0);

    run(QV_CMD_AUTOMATIC_MAPPED_MESH);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"All possible regions are already mapped"});
    EXPECT_EQ(steps(), start + 1);

    // The undo step takes the mapping away again.
    doc().undo_redo(1, true);
    EXPECT_EQ(mesh().GetMappedRegionCount(), 0);
}

// The segments of the left square: the external boundary's bottom, top and
// left side (segments 1, 5 and the closing 0) and the material line between
// the squares (its only segment, 1).
TEST_F(MappedMeshTest, PickedSegmentsMustCloseTheRegionEachCountingOnce) {
    mesh_two_squares();
    struct Case {
        const char* name;
        std::vector<int> external_segments;
        bool material_line, reversed_copy_of_left_side;
        std::vector<std::string> boxes;
        bool mapped;
    };
    const Case cases[] = {
        {"three of four", {1, 5, 0}, false, false,
         {"Four segments forming a closed region must be selected to complete map meshing!"}, false},
        {"the left side twice, once reversed", {1, 0}, true, true,
         {"The four selected segments must form a closed region"}, false},
        {"the closed square", {1, 5, 0}, true, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        run(QV_CMD_MAPPED_RECTANGULAR_MESH);
        ASSERT_EQ(view().GetMode(), InteractiveMode::MapFourSided);
        CPolyLine* copy = nullptr;
        if (c.reversed_copy_of_left_side) {
            copy = Add<CBound_Stage>(manager(), at({{0, 0}, {0, 80}}));
            copy->set_segment_marked(1, 1);
        }
        for (const int s : c.external_segments) external().set_segment_marked(s, 1);
        first_of(kTypeMaterial).set_segment_marked(1, c.material_line ? 1 : 0);
        const int start = steps();
        EXPECT_TRUE(view().DispatchModeEvent(kModeEnter));
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(mesh().GetMappedRegionCount(), c.mapped ? 1 : 0);
        EXPECT_EQ(steps(), start + (c.mapped ? 1 : 0));
        if (c.mapped) EXPECT_EQ(last_step(), "Map mesh rectangular region");
        EXPECT_EQ(view().GetMode() == InteractiveMode::MapFourSided, !c.mapped) << "the mode ends when it mapped";
        if (copy) manager().remove_entity(copy, true);
        doc().CancelOperation();
        for (CEntity* e : manager().entities()) e->clear_segment_marks();
    }
}

// The user's own pick: a window drawn in the view over the left square
// takes its four sides, one of them the material line's, and Enter maps it.
TEST_F(MappedMeshTest, AWindowDrawnOverASquareMapsItsRegion) {
    mesh_two_squares();
    mapper().set_world_origin(kX0 - 20, kY0 + 100);
    mapper().set_world_size(200.0, 144.0);
    const std::string counts = frame().status_panes().at(0).text;
    ASSERT_EQ(counts.rfind("Elements: ", 0), 0u) << counts;
    run(QV_CMD_MAPPED_RECTANGULAR_MESH);
    ASSERT_EQ(view().GetMode(), InteractiveMode::MapFourSided);
    drag_between(mapper().world_to_device({kX0 - 5, kY0 - 5}), mapper().world_to_device({kX0 + 85, kY0 + 85}));
    EXPECT_TRUE(first_of(kTypeMaterial).is_segment_marked(1));
    const int start = steps();
    enter();
    EXPECT_TRUE(box_texts().empty()) << box_texts().front();
    EXPECT_EQ(steps(), start + 1);
    EXPECT_EQ(last_step(), "Map mesh rectangular region");
    ASSERT_EQ(mesh().GetMappedRegionCount(), 1);
    const CMappedRegion* region = mesh().GetMappedRegion(0);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->corner_points.size(), 4u);
    for (const DPoint& corner : region->corner_points)
        EXPECT_TRUE(corner.x - kX0 >= 0 && corner.x - kX0 <= 80) << "a corner of the left square";
    EXPECT_EQ(view().GetMode(), InteractiveMode::Idle);
    EXPECT_NE(frame().status_panes().at(0).text, counts) << "the rebuild reports in the status bar";
    EXPECT_EQ(mesh().GetStatusBar(), nullptr) << "lent for the step only";
}

TEST_F(MappedMeshTest, ATriangleMapsByItsThreeSidesAndARegionMustHoldNoOtherSegment) {
    struct Case {
        const char* name;
        unsigned command;
        CPointList external;
        bool excavation;
        std::vector<std::string> boxes;
        std::string step;
    };
    const Case cases[] = {
        {"a triangle", QV_CMD_MAPPED_TRIANGULAR_MESH, at({{0, 0}, {100, 0}, {50, 86.6025403784}}), false, {},
         "Map mesh triangular region"},
        {"a rectangle round an opening", QV_CMD_MAPPED_RECTANGULAR_MESH, at({{0, 0}, {160, 0}, {160, 80}, {0, 80}}),
         true, {"Selected region cannot contain other boundary segments"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().ResetMeshAndDiscretization(false, false);
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() == kTypeExternal || e->get_type_code() == kTypeExcavation)
                manager().remove_entity(e, true);
        if (c.excavation) Add<CBound_Excavation>(manager(), at({{60, 20}, {100, 20}, {100, 60}, {60, 60}}));
        mesh_model(c.external);
        run(c.command);
        for (int s = 0; s < external().get_vertex_count(); ++s) external().set_segment_marked(s, 1);
        const int start = steps();
        EXPECT_TRUE(view().DispatchModeEvent(kModeEnter));
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(mesh().GetMappedRegionCount(), c.step.empty() ? 0 : 1);
        EXPECT_EQ(steps(), start + (c.step.empty() ? 0 : 1));
        if (!c.step.empty()) EXPECT_EQ(last_step(), c.step);
        doc().CancelOperation();
    }
}

TEST_F(MappedMeshTest, AClickMapsTheRegionUnderItOnce) {
    mesh_two_squares();
    run(QV_CMD_MANUAL_MAPPED_MESH);
    ASSERT_EQ(view().GetMode(), InteractiveMode::ManualMappedMesh);
    EXPECT_TRUE(checked(QV_CMD_MANUAL_MAPPED_MESH));
    const DPoint inside{kX0 + 120, kY0 + 40};
    // The view's whole model in sight, then a click inside the right square.
    mapper().set_world_origin(kX0 - 20, kY0 + 100);
    mapper().set_world_size(200.0, 144.0);
    const plat::Point click = mapper().world_to_device(inside);
    GKT_Event down(&view(), &mapper(), kModeButtonDown, 0u, click.x, click.y);
    EXPECT_TRUE(view().DispatchModeEvent(down));
    EXPECT_EQ(last_step(), "Manual Mapped Mesh");
    EXPECT_EQ(mesh().GetMappedRegionCount(), 1);
    EXPECT_EQ(view().GetMode(), InteractiveMode::Idle) << "the mode ends when it mapped";
    EXPECT_FALSE(doc().MappedMeshAtPoint(inside));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Selected region is already mapped meshed"});
    EXPECT_FALSE(doc().MappedMeshAtPoint({kX0 + 500, kY0 + 40})) << "outside every region";
    EXPECT_TRUE(notices.empty());
}

// A rebuild that fails after its trial passed keeps the mesh and its data
// as they were and records nothing.
TEST_F(MappedMeshTest, AFailedRebuildLeavesTheMeshAsItWas) {
    mesh_two_squares();
    auto snapshot = [this] {
        std::vector<double> out;
        for (int n = kFirstMeshNode; n < mesh().GetNodeCount(); ++n) {
            double dx = 0, dy = 0;
            out.push_back(mesh().GetNodeRestraint(n, dx, dy));
            double x = 0, y = 0;
            mesh().GetNodeXY(n, x, y);
            out.push_back(x - kX0);
            out.push_back(y - kY0);
        }
        out.push_back(mesh().GetElementCount());
        return out;
    };
    const std::vector<double> before = snapshot();
    ASSERT_GT(before.back(), 0);
    // Two crossing lines in the right square cannot both be element edges.
    auto node = [this](double x, double y) { return mesh().FindNodeAt(kX0 + x, kY0 + y, kFirstMeshNode, -1); };
    const int a = node(80, 0), b = node(160, 80), c = node(160, 0), d = node(80, 80);
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0 && d >= 0);
    const int first[] = {a, b}, second[] = {c, d};
    mesh().AddInternalBoundary(first, 2, 0);
    mesh().AddInternalBoundary(second, 2, 0);
    const int start = steps();

    EXPECT_FALSE(doc().MappedMeshAtPoint({kX0 + 40, kY0 + 40}));
    ASSERT_EQ(boxes.boxes().size(), 1u) << "the generator's reason";
    EXPECT_NE(boxes.boxes()[0].text.find("could not be made a mesh edge"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_TRUE(notices.empty()) << "the trial passed";
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(mesh().GetMappedRegionCount(), 0);
    EXPECT_EQ(steps(), start);
}

TEST_F(MappedMeshTest, TheContiguityCheckReportsAndTheSecondCommandClearsItsResult) {
    // Three strips, the middle one taken out at the first stage.
    mesh_model(at({{0, 0}, {150, 0}, {150, 60}, {0, 60}}), {at({{50, 0}, {50, 60}}), at({{100, 0}, {100, 60}})});
    ASSERT_EQ(doc().GetSettings()->analysis().GetStageCount(), 1);
    EXPECT_TRUE(enabled(QV_CMD_CONTIGUOUS_MESH_CHECK));
    run(QV_CMD_CONTIGUOUS_MESH_CHECK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The mesh is contiguous");
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONINFORMATION));
    EXPECT_FALSE(checked(QV_CMD_CONTIGUOUS_MESH_CHECK));

    ASSERT_GT(mesh().AssignRegionMaterialAt(kX0 + 75, kY0 + 30, 0, 0, true), 0);
    boxes.clear();
    run(QV_CMD_CONTIGUOUS_MESH_CHECK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text, "The mesh is contiguous");
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONERROR));
    EXPECT_TRUE(mesh().HasDisconnectedStages());
    EXPECT_TRUE(checked(QV_CMD_CONTIGUOUS_MESH_CHECK));

    boxes.clear();
    run(QV_CMD_CONTIGUOUS_MESH_CHECK);
    EXPECT_TRUE(boxes.boxes().empty()) << "the switch clears, it does not check";
    EXPECT_FALSE(mesh().HasDisconnectedStages());
    EXPECT_FALSE(checked(QV_CMD_CONTIGUOUS_MESH_CHECK));
}

// Over several stages the check speaks of all of them; Cancel in its window
// ends it without a word and leaves no result behind.
TEST_F(MappedMeshTest, TheContiguityCheckCoversEveryStageUntilCancelled) {
    mesh_model(at({{0, 0}, {150, 0}, {150, 60}, {0, 60}}), {at({{50, 0}, {50, 60}})});
    doc().GetSettings()->analysis().SetNumStages(3);
    plat::fake::ScriptedDialogRunner runner;
    run(QV_CMD_CONTIGUOUS_MESH_CHECK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The mesh is contiguous in all stages");
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONINFORMATION));

    plat::fake::FakeMessagePump pump;
    pump.main = &frame();
    bool pressed = false;
    pump.queue.push_back([&] {
        for (plat::Dialog* window : plat::modeless_dialogs())
            if (window->GetWindowText() == "Contiguous mesh check ...")
                pressed = runner.driver_of(*window).click(plat::IDCANCEL);
        return true;
    });
    boxes.clear();
    run(QV_CMD_CONTIGUOUS_MESH_CHECK);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    EXPECT_FALSE(mesh().IsCancelRequested());
    EXPECT_FALSE(mesh().HasDisconnectedStages());
    EXPECT_FALSE(checked(QV_CMD_CONTIGUOUS_MESH_CHECK));
}

// Define Mesh Quality opens on the mesh; OK shows the quality, the switch
// hides it again.
TEST_F(MappedMeshTest, DefiningTheQualityShowsItAndTheSwitchHidesIt) {
    mesh_two_squares();
    EXPECT_TRUE(enabled(QV_CMD_DEFINE_MESH_QUALITY));
    {
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(CMeshQualityDialog::IDD, [](plat::fake::DialogDriver& d) { d.click(plat::IDOK); });
        run(QV_CMD_DEFINE_MESH_QUALITY);
        EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog showed";
    }
    EXPECT_TRUE(checked(QV_CMD_SHOW_MESH_QUALITY));
    run(QV_CMD_SHOW_MESH_QUALITY);
    EXPECT_FALSE(checked(QV_CMD_SHOW_MESH_QUALITY));
}

// Who may start what: custom discretization before the mesh, mapping and
// the checks on it, the reset while custom divisions are stored.
TEST_F(MappedMeshTest, CommandsAreOfferedByTheModelsState) {
    const unsigned commands[] = {QV_CMD_CUSTOM_DISCRETIZE,      QV_CMD_RESET_CUSTOM_DISCRETIZATION,
                                 QV_CMD_MAPPED_RECTANGULAR_MESH, QV_CMD_MAPPED_TRIANGULAR_MESH,
                                 QV_CMD_MANUAL_MAPPED_MESH,      QV_CMD_AUTOMATIC_MAPPED_MESH,
                                 QV_CMD_CONTIGUOUS_MESH_CHECK,   QV_CMD_SHOW_MESH_QUALITY,
                                 QV_CMD_DEFINE_MESH_QUALITY};
    auto offered = [&] {
        std::vector<bool> out;
        for (const unsigned id : commands) out.push_back(enabled(id));
        return out;
    };
    using V = std::vector<bool>;
    EXPECT_EQ(offered(), V(9, false)) << "an empty model";

    discretize_square();
    EXPECT_EQ(offered(), V({true, false, false, false, false, false, false, false, false})) << "discretized";

    // Two divisions of the closing (left) side kept as custom ones.
    external().set_segment_marked(0, 1);
    CEnt_Discretization working(&manager());
    ASSERT_TRUE(working.DiscretizeByCount(2));
    doc().GetCustomDivisions()->StoreCustomDivisions();
    external().set_segment_marked(0, 0);
    run(QV_CMD_CUSTOM_DISCRETIZE);
    EXPECT_TRUE(checked(QV_CMD_CUSTOM_DISCRETIZE));
    EXPECT_EQ(offered(), V({true, true, false, false, false, false, false, false, false})) << "custom divisions";
    run(QV_CMD_CUSTOM_DISCRETIZE);
    EXPECT_FALSE(checked(QV_CMD_CUSTOM_DISCRETIZE)) << "the second command ends the mode";

    run(QV_CMD_RESET_CUSTOM_DISCRETIZATION);
    EXPECT_EQ(last_step(), "Reset custom discretizations");
    EXPECT_FALSE(doc().GetCustomDivisions()->HasCustomDivisions());
    EXPECT_TRUE(doc().GetSettings()->IsDiscretized());
    EXPECT_GT(external().get_segment_points(0).get_count(), 3u) << "the left side discretized as the others";

    run(QV_CMD_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(offered(), V({false, false, true, true, true, true, true, true, true})) << "meshed";
}

// Enter in Custom Discretize divides the marked segments as the dialog says
// and ends the mode; without a marked segment it waits.
TEST_F(MappedMeshTest, EnterInCustomDiscretizeDividesTheMarkedSegments) {
    discretize_square();
    run(QV_CMD_CUSTOM_DISCRETIZE);
    const int start = steps();
    EXPECT_TRUE(view().DispatchModeEvent(kModeEnter));
    EXPECT_EQ(view().GetMode(), InteractiveMode::CustomDiscretize) << "nothing marked yet";
    EXPECT_EQ(steps(), start);

    external().set_segment_marked(0, 1);
    {
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(CSegmentDiscretizationDialog::IDD, [](plat::fake::DialogDriver& d) {
            d.click(CSegmentDiscretizationDialog::IDC_BY_COUNT);
            d.item(CSegmentDiscretizationDialog::IDC_COUNT)->SetWindowText("4");
            d.click(plat::IDOK);
        });
        EXPECT_TRUE(view().DispatchModeEvent(kModeEnter));
        EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog showed";
    }
    EXPECT_EQ(last_step(), "Custom discretize segment(s)");
    EXPECT_EQ(steps(), start + 1);
    EXPECT_TRUE(doc().GetCustomDivisions()->HasCustomDivisions());
    EXPECT_EQ(external().get_segment_points(0).get_count(), 3u) << "four elements";
    EXPECT_EQ(view().GetMode(), InteractiveMode::Idle);
}

// The application keeps the dialog's choice between a number of elements and
// a factor, written only when the user changed it.
TEST_F(MappedMeshTest, TheCustomDiscretizationChoiceIsStoredWhenItChanges) {
    discretize_square();
    ASSERT_EQ(doc().GetToolSettings().custom_discretization.by_count, 0) << "by factor unless the user chose";
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), true, plat::KEY_ALL_ACCESS));
    constexpr char kName[] = "Custom Discretize By Factor";
    struct Case {
        const char* name;
        int choice;
        int stored;  // -1: nothing written
    };
    const Case cases[] = {
        {"by count, a change", CSegmentDiscretizationDialog::IDC_BY_COUNT, 0},
        {"by count again", CSegmentDiscretizationDialog::IDC_BY_COUNT, -1},
        {"by factor, a change", CSegmentDiscretizationDialog::IDC_BY_FACTOR, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.delete_value(kName);
        run(QV_CMD_CUSTOM_DISCRETIZE);
        external().set_segment_marked(1, 1);
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(CSegmentDiscretizationDialog::IDD, [&](plat::fake::DialogDriver& d) {
            d.click(c.choice);
            d.click(plat::IDOK);
        });
        EXPECT_TRUE(view().DispatchModeEvent(kModeEnter));
        EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog showed";
        EXPECT_EQ(last_step(), "Custom discretize segment(s)");
        EXPECT_EQ(registry.value_type(kName) == plat::REG_BINARY, c.stored >= 0);
        if (c.stored < 0) continue;
        bool by_factor = c.stored == 0;
        app->ExchangeCustomDiscretizeByFactor(by_factor, false);
        EXPECT_EQ(by_factor, c.stored == 1);
    }
}

TEST_F(MappedMeshTest, TheModesAnswerFromTheModeTable) {
    struct Case {
        InteractiveMode mode;
        int sub_state;
        const char* prompt;
        const char* options;
        int cursor;
    };
    const Case cases[] = {
        {InteractiveMode::CustomDiscretize, 2, "Select segments to discretize", "enter=done, esc=cancel", 50003},
        {InteractiveMode::MapFourSided, 2, "Select the 4 segments bounding the region to re-mesh",
         "enter=done, esc=cancel", 50003},
        {InteractiveMode::MapThreeSided, 2, "Select the 3 segments bounding the region to re-mesh",
         "enter=done, esc=cancel", 50003},
        {InteractiveMode::ManualMappedMesh, 0, "Click inside a triangular or quadrilateral region to map mesh it",
         "esc=cancel", 16005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        doc().mode = static_cast<int>(c.mode);
        doc().mode_state = c.sub_state;
        for (const int code : {kModePrompt, kModeOptions, kModeCursor}) {
            GKT_Event event(code, 0);
            EXPECT_TRUE(view().DispatchModeEvent(event)) << code;
            if (code == kModeCursor)
                EXPECT_EQ(event.get_cursor(), c.cursor);
            else
                EXPECT_EQ(event.get_prompt_text(), code == kModePrompt ? c.prompt : c.options);
        }
    }
    doc().CancelOperation();
}

}  // namespace
