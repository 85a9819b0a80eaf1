/*
 * Checks what a stage mesh answers besides drawing: data tips for elements and liners, progress
 * and cancelling, and its codes, redraw area and numbering. The tip tests use TipModel, which puts
 * settings into an entity manager, generates a mesh on that manager and connects a view mapper to
 * both through a hook. The progress tests use a mesh without a manager and a dialog that records
 * its calls. Stages are counted from 0 in the code and from 1 in the tip texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

// Returns a fixed text from the name and the stage alone, so the expected tips don't depend on
// units or number formats.
class Describer : public CPropertyDescriber {
public:
    void DescribeMaterialProperties(std::string& text, const CProjectSettings&, const CMaterialProperties& material,
                                    const GKT_Units&, int stage, std::string*, bool, int, const DPoint*, double,
                                    double) const override {
        text = material.name + " values in stage " + std::to_string(stage + 1);
    }
    void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, const GKT_Units&, int stage,
                                 std::string*, bool) const override {
        text = liner.name + " values in stage " + std::to_string(stage + 1);
    }
};

class Hook : public CProjectSettingsHook {
public:
    // Hands out plain pointers that it does not own. The describer stays null until a test sets
    // it.
    CProjectSettings* GetProjectSettings() const override { return settings; }
    const CPropertyDescriber* GetPropertyDescriber() const override { return describer; }
    CProjectSettings* settings = nullptr;
    const CPropertyDescriber* describer = nullptr;
};

// A 10 x 10 analysis mesh of the model's settings at the origin of a
// 200-pixel view of 0..20 x 0..20, every element with the same materials.
struct TipModel {
    // Declared before the mesh, which holds its address, so that it is destroyed after the mesh.
    GKT_EntityManager manager;
    CProjectSettings* settings = new CProjectSettings;
    std::unique_ptr<CStageMesh> mesh;
    tool_test::Canvas canvas;
    Hook hook;
    Describer describer;

    explicit TipModel(int stages) {
        SetUpModelFilterSlots(manager);
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(stages);
        CModelData& tables = settings->model_data();
        tables.materials[0].name = "Clay";
        // Materials and liners are given to the mesh by a number one above their row: material 1
        // is "Clay" and 2 is "Sand". Material 0 means excavated.
        tables.materials[1].name = "Sand";
        tables.materials[2].name = "Rock";
        tables.liners[0].name = "Shotcrete";
        tables.joints[1].name = "Slip";
        tables.liners[2].name = "Steel";
        CCompositeProperty& lining = tables.composite_properties[0];
        lining.name = "Lining";
        lining.SetCompositeType(3);  // one liner, one slip joint
        // Unlike those numbers, the indices inside a composite count from 0: joint 1 is "Slip" and
        // liner 2 is "Steel".
        lining.SetJointPropertyIndex(0, 1);
        lining.SetLinerPropertyIndex(0, 2);
        lining.SetLinerStageDelay(0, 2);
        mesh = std::make_unique<CStageMesh>(&manager);
        mesh->SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
        // The result is kept because a fatal GoogleTest assertion cannot be used in a constructor.
        // The tests assert it before they touch the mesh.
        made = mesh->GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
        hook.settings = settings;
        canvas.mapper.set_hook(&hook, 1, true);
    }

    // Each call sets the material from stage s onwards, so the stages have to go upwards or a
    // later call would overwrite the changes after it. The last entry holds for the remaining
    // stages: {1, 0} is material 1 in stage 0 and excavated from stage 1 on.
    void SetMaterials(const std::vector<int>& by_stage) {
        for (int e = 0; e < mesh->GetElementCount(); ++e) {
            for (int s = 0; s < int(by_stage.size()); ++s) mesh->SetTriangleMaterialFromStage(e, by_stage[std::size_t(s)], s);
        }
    }
    // A liner on the bottom edge from (3, 0) to (4, 0), present in the
    // stages given.
    int AddLiner(int property, std::vector<int> present) {
        // One flag per possible stage, all off at first. The stages passed in have to be below
        // kStageCount, as they index the array directly.
        std::array<std::uint8_t, kStageCount> presence{};
        for (const int s : present) presence[std::size_t(s)] = 1;
        const int a = mesh->FindNodeAt(4, 0, kFirstMeshNode, -1.0);
        const int b = mesh->FindNodeAt(3, 0, kFirstMeshNode, -1.0);
        return mesh->AppendLinerElement(a, b, property, true, presence.data(), 0, 7) - 1;
    }
    // Leaves the mapper's label mode and the mesh's display stage changed, so a test that goes on
    // to call the mesh directly has to set the mode it needs.
    std::string Tip(DPoint at, int mode, int stage = 0) {
        canvas.mapper.set_label_mode(mode);
        mesh->SetDisplayStage(stage);
        std::string text;
        mesh->get_data_tip_text(at, 0, &canvas.mapper, text);
        return text;
    }
    bool made = false;
};

// The first line is for the stage shown, and a further line follows for each later stage whose
// material differs from the one before. {1, 0, 0, 2} seen from stage 1 gives "Excavated" and then
// only "stage 4: Sand". Changes before the shown stage, or past the model's number of stages, are
// left out.
TEST(StageMeshTips, AnElementShowsItsMaterialAndTheLaterChangesWithinTheModelsStages) {
    struct Case {
        const char* name;
        std::vector<int> materials;
        int stage;
        int stage_count;
        int mode;
        std::string expected;
    } cases[] = {
        {"excavated from the stage on", {1, 0}, 1, 5, kDataTipMin, "Excavated"},
        {"excavated, then filled again", {1, 0, 0, 2}, 1, 5, kDataTipMin, "Excavated\nstage 4: Sand"},
        {"changes in stages 3 and 5", {1, 1, 2, 2, 1}, 0, 5, kDataTipMin, "Clay\nstage 3: Sand\nstage 5: Clay"},
        {"changes past the model's stages", {1, 1, 2, 2, 3}, 0, 4, kDataTipMin, "Clay\nstage 3: Sand"},
        {"hovered after the change", {1, 2, 3}, 2, 3, kDataTipMin, "Rock"},
        {"an excavated later stage", {3, 0}, 0, 3, kDataTipMin, "Rock\nstage 2: Excavated"},
        {"the description in the maximum mode", {2}, 0, 1, kDataTipMax, "Sand\nSand values in stage 1"},
        {"no description in the developer mode", {2}, 0, 1, kDataTipDeveloper, "Sand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipModel model(c.stage_count);
        ASSERT_TRUE(model.made);
        // Set in all cases, so a tip without a description is due to its mode and not to a missing
        // describer.
        model.hook.describer = &model.describer;
        model.SetMaterials(c.materials);
        EXPECT_EQ(model.Tip({5.3, 5.4}, c.mode, c.stage), c.expected);
    }
}

TEST(StageMeshTips, OutsideTheElementsTheTipEmptiesAndWithoutSettingsItStays) {
    TipModel model(3);
    ASSERT_TRUE(model.made);
    model.SetMaterials({2});
    std::string text = "old";
    model.mesh->get_data_tip_text({15.0, 15.0}, 0, &model.canvas.mapper, text);
    EXPECT_EQ(text, "");
    // The manager without settings: nothing to name the material with.
    GKT_EntityManager empty;
    // The mapper used below still leads to full settings through its hook. The text staying "old"
    // shows that the material names are looked up through the mesh's own manager.
    CStageMesh bare(&empty);
    bare.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    ASSERT_TRUE(bare.GenerateMesh(kMeshTypeGraded, 0, 1.0, false));
    text = "old";
    bare.get_data_tip_text({5.3, 5.4}, 0, &model.canvas.mapper, text);
    EXPECT_EQ(text, "old");
    // A stage outside the stages leaves it too.
    text = "old";
    // Passes no mapper at all; the call has to return with the text as it was.
    model.mesh->get_data_tip_text({5.3, 5.4}, 0, nullptr, text);
    EXPECT_EQ(text, "old");
}

// Staging lines mark the changes between present and absent. For {1, 2, 4, 5, 6} of 8 stages the
// liner is installed in 2, missing in 4, back in 5 and gone in 8. A removal is reported in the
// first absent stage, so a liner present to the model's last stage has none. The two blanks after
// a removal's number are part of the text.
TEST(StageMeshTips, ALinerShowsItsNameItsStagingAndByModeItsDescriptionAndLines) {
    struct Case {
        const char* name;
        int property;
        std::vector<int> present;
        int stage_count;
        int mode;
        std::string expected;
    } cases[] = {
        {"removed in stage 5 of 5", 1, {0, 1, 2, 3}, 5, kDataTipMin,
         "Liner: Shotcrete\nInstalled in stage: 1\nRemoved in stage: 5  "},
        {"no removal past the model's 4 stages", 1, {0, 1, 2, 3}, 4, kDataTipMin,
         "Liner: Shotcrete\nInstalled in stage: 1"},
        {"installed later and again", 1, {1, 2, 4, 5, 6}, 8, kDataTipMin,
         "Liner: Shotcrete\nInstalled in stage: 2\nRemoved in stage: 4  \nInstalled in stage: 5\nRemoved in stage: "
         "8  "},
        {"the description in the maximum mode", 1, {0}, 1, kDataTipMax,
         "Liner: Shotcrete\nInstalled in stage: 1\nShotcrete values in stage 1"},
        {"a composite liner's layers", kCompositeLinerOffset, {0}, 1, kDataTipMax,
         "Composite Liner: Lining\nInstalled in stage: 1\n\nLayer 1 (joint): Slip\nLayer 2 (liner): Steel with 2 "
         "stage delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipModel model(c.stage_count);
        ASSERT_TRUE(model.made);
        model.hook.describer = &model.describer;
        ASSERT_GE(model.AddLiner(c.property, c.present), 0);
        // The point is the middle of the liner from (3, 0) to (4, 0), well clear of its shortened
        // ends.
        EXPECT_EQ(model.Tip({3.5, 0.0}, c.mode), c.expected);
    }
}

TEST(StageMeshTips, TheDeveloperSeesTheLinerElementAfterTheElementsAndItsResults) {
    TipModel model(2);
    ASSERT_TRUE(model.made);
    model.settings->analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    const int liner = model.AddLiner(1, {0, 1});
    ASSERT_GE(liner, 0);
    const CMeshLinerElement* l = model.mesh->GetLinerElement(liner);
    // Liner elements are numbered on from the mesh's elements and from 1, hence the index plus the
    // element count plus one.
    const std::string element = "\nLiner element: " + std::to_string(liner + model.mesh->GetElementCount() + 1) +
                                "  node 1: " + std::to_string(l->first_node) +
                                "  node 2: " + std::to_string(l->last_node);
    // Asked before any stage values are edited, so the tip ends after the nodes.
    EXPECT_EQ(model.Tip({3.5, 0.0}, kDataTipDeveloper), "Liner: Shotcrete\nInstalled in stage: 1\n\nDeveloper:" + element);
    // Results of the stage shown, with the axisymmetric pair.
    CLinerStageValues& values = model.mesh->EditLinerElement(liner)->EditStageValues();
    // The first index picks the quantity and the second the stage. Rows 0, 1 and 3 come out as
    // axial force, first moment and shear force; row 2 is left alone and shows as 0. In
    // more_values row 1 is the axisymmetric moment.
    values.values[0][1] = 1.5;
    values.values[1][1] = -2.0;
    values.values[3][1] = 0.25;
    values.codes[1] = 3;
    values.more_values[1][1] = 4.0;
    EXPECT_EQ(model.Tip({3.5, 0.0}, kDataTipDeveloper, 1),
              "Liner: Shotcrete\nInstalled in stage: 1\n\nDeveloper:" + element +
                  " yield code: 3\n             Axial F: 1.5  Moment_1: -2  Moment_2: 0  Shear F: 0.25"
                  "  axi_sym_force: 0  axi_sym_moment: 4");
}

// At 10 pixels to a unit the point is 5.5 pixels from the real end at x = 3, but 7.5 from the
// shortened end at 3.2, with a pick box of 6. Only the unshortened liner can therefore be hit from
// there.
TEST(StageMeshTips, TheLinerIsPickedOnItsShortenedSegmentUnlessTheViewShowsItWhole) {
    TipModel model(1);
    ASSERT_TRUE(model.made);
    ASSERT_GE(model.AddLiner(1, {0}), 0);
    // 0.55 short of its end node: within the 6-pixel pick box of the end,
    // beyond it of the end pulled in by a fifth of the liner.
    const DPoint near_end{2.45, 0.0};
    // With the liner missed, the tip falls back to the element's material.
    EXPECT_EQ(model.Tip(near_end, kDataTipMin), "Clay");
    model.canvas.mapper.set_label_mode(kDataTipDeveloper);
    const plat::Point mouse = model.canvas.mapper.world_to_device(near_end);
    // The window passed to intersects_window is all zeros; the place that is tested is the last
    // mouse position kept in the mapper.
    model.canvas.mapper.set_last_mouse(mouse.x, mouse.y);
    EXPECT_FALSE(model.mesh->intersects_window(0, 0, 0, 0, &model.canvas.mapper, nullptr));
    model.mesh->unshortened_liners = true;
    EXPECT_EQ(model.Tip(near_end, kDataTipMin), "Liner: Shotcrete\nInstalled in stage: 1");
    // The Tip call above has switched the mode to the minimum one, so it is set back.
    model.canvas.mapper.set_label_mode(kDataTipDeveloper);
    EXPECT_TRUE(model.mesh->intersects_window(0, 0, 0, 0, &model.canvas.mapper, nullptr));
    // Only the developer, minimum and maximum tips pick liners for the view.
    model.canvas.mapper.set_label_mode(kDataTipOff);
    EXPECT_FALSE(model.mesh->intersects_window(0, 0, 0, 0, &model.canvas.mapper, nullptr));
}

// Records what the mesh shows and cancels on the pump it is told to.
class RecordingDialog : public CProgressDialog {
public:
    // Also passes the call on to the base class, which keeps the percentage that GetPercent
    // returns.
    int SetProgress(int done, int total, const std::string& text) override {
        calls.emplace_back(done, total, text);
        return CProgressDialog::SetProgress(done, total, text);
    }
    // Stands in for a user pressing cancel in the middle of the work. The count goes up first, so
    // 3 means the third pump, and the default of -1 is never reached.
    int PumpMessages() override {
        if (++pumps == cancel_on_pump && mesh != nullptr) mesh->SetCancelRequested(true);
        return 1;
    }
    std::vector<std::tuple<int, int, std::string>> calls;
    int pumps = 0;
    int cancel_on_pump = -1;
    QXMesh* mesh = nullptr;
};

// The text starts with 10 characters and gains one a step, up to 100 after 90 steps. The 91st step
// takes it back to 10 and the progress to 0, and the 92nd starts growing it again. The window gets
// the text without the points, and its messages are pumped once a step.
TEST(StageMeshProgress, TheTextGrowsByAPointPerStepAndStartsAgainPastItsLongest) {
    CStageMesh mesh(nullptr);
    RecordingDialog dialog;
    // Without a window the text is kept and the steps do nothing.
    mesh.ProgressText("0123456789");
    mesh.ProgressStep(-1, -1);
    EXPECT_EQ(mesh.GetStepText(), "0123456789");
    mesh.SetProgressDialog(&dialog);
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 92; ++i) {
        mesh.ProgressStep(-1, -1);
        lengths.push_back(mesh.GetStepText().size());
    }
    ASSERT_EQ(dialog.calls.size(), 92u);
    for (int i = 0; i < 90; ++i) {
        EXPECT_EQ(lengths[std::size_t(i)], std::size_t(11 + i));
        EXPECT_EQ(dialog.calls[std::size_t(i)], std::make_tuple(i + 1, 100, std::string("0123456789")));
    }
    EXPECT_EQ(lengths[90], 10u);
    EXPECT_EQ(dialog.calls[90], std::make_tuple(0, 100, std::string("0123456789")));
    EXPECT_EQ(lengths[91], 11u);
    EXPECT_EQ(dialog.pumps, 92);
    // Given counts go through as they are.
    mesh.ProgressStep(3, 7);
    EXPECT_EQ(dialog.calls.back(), std::make_tuple(3, 7, std::string("0123456789")));

    mesh.ContiguityProgress(5, 20, 2, 3);
    // The percentage in the text is worked out from the counts: 5 of 20 is 25.
    EXPECT_EQ(dialog.calls.back(), std::make_tuple(5, 20, std::string("Contiguous Mesh Check, Stage 2 of 3, (25% done)")));
    EXPECT_EQ(dialog.GetPercent(), 25);
}

TEST(StageMeshProgress, ACancelFromTheWindowRaisesTheMeshesCancel) {
    CStageMesh mesh(nullptr);
    mesh.SetCancelRequested(true);
    // No window, nothing to cancel from.
    EXPECT_NO_THROW(mesh.CheckCancel());
    RecordingDialog dialog;
    mesh.SetProgressDialog(&dialog);
    // Turns the outcome into a number: the code of a mesh exception, or -1 if none was thrown.
    // Other exceptions pass through and fail the test.
    const auto code_of = [](auto&& run) {
        try {
            run();
        } catch (const CMeshException& e) {
            return e.GetCode();
        }
        return -1;
    };
    EXPECT_EQ(code_of([&] { mesh.CheckCancel(); }), kMeshCancelled);
    // The request is still set after the first throw, so this call raises it as well.
    EXPECT_EQ(code_of([&] { mesh.ContiguityProgress(1, 2, 1, 1); }), kMeshCancelled);

    // Cancelled from the window while the mesh is made: the weighted steps
    // reach the window, and the cancel comes out of the generation.
    CStageMesh generated(nullptr);
    RecordingDialog window;
    // The dialog cancels the mesh that reports to it, so both have to be linked before the
    // generation starts.
    window.mesh = &generated;
    window.cancel_on_pump = 3;
    generated.SetProgressDialog(&window);
    generated.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    EXPECT_EQ(code_of([&] { generated.GenerateMesh(kMeshTypeGraded, 0, 1.0, false); }), kMeshCancelled);
    // A lower bound only, as the test does not fix how many pumps pass before the generation gives
    // up.
    EXPECT_GE(window.pumps, 3);
    for (const auto& [done, total, text] : window.calls) EXPECT_LE(done, total);
}

TEST(StageMesh, AnswersTheDataTipOnlyAndRedrawsWithRoomForItsSymbols) {
    TipModel model(1);
    ASSERT_TRUE(model.made);
    CStageMesh& mesh = *model.mesh;
    EXPECT_EQ(mesh.get_type_code(), 1009);
    EXPECT_EQ(mesh.get_pass_draw_order(0), 2004);
    EXPECT_EQ(mesh.get_pass_draw_order(1), 2007);
    EXPECT_TRUE(mesh.uses_draw_passes());
    EXPECT_EQ(mesh.painter().get_head_angle(), 10.0);
    EXPECT_EQ(mesh.painter().get_barb_length(), 0.2);
    EXPECT_EQ(mesh.painter().get_notch_position(), 0.15);
    EXPECT_TRUE(mesh.query_capability(nullptr, &model.canvas.mapper, kCapabilityDataTip));
    EXPECT_FALSE(mesh.query_capability(nullptr, &model.canvas.mapper, kCapabilityViewMenu));
    EXPECT_FALSE(mesh.query_capability(nullptr, &model.canvas.mapper, kCapabilityProductMenu));
    // A point exactly on the edge counts as inside; one 0.01 beyond it does not.
    EXPECT_TRUE(mesh.contains_point(nullptr, 10.0, 0.0, false));
    EXPECT_FALSE(mesh.contains_point(nullptr, 10.01, 5.0, false));
    // trunc(0.11 x 96) + 100 pixels round the mesh's 100-pixel square.
    plat::Rect rect{};
    mesh.get_redraw_rect(rect, &model.canvas.mapper, nullptr);
    // The mesh covers pixels 0 to 100 across and 100 to 200 down. The margin is 10.56 cut to 10,
    // plus 100, which gives 110 on all four sides.
    EXPECT_EQ(rect.left, 0 - 110);
    EXPECT_EQ(rect.top, 100 - 110);
    EXPECT_EQ(rect.right, 100 + 110);
    EXPECT_EQ(rect.bottom, 200 + 110);
}

// The cases run on one mesh and build on each other: the first stores 12, and the next two show
// that 0 and -3 leave it in place. With a single spring the indices 1 and -1 are out of range, so
// setting does nothing and reading gives -1.
TEST(StageMesh, SpringAndLinerNumbersTakeOnlyValidIndicesAndNumbers) {
    TipModel model(1);
    ASSERT_TRUE(model.made);
    CStageMesh& mesh = *model.mesh;
    EXPECT_FALSE(mesh.HasSprings());
    EXPECT_FALSE(mesh.HasNodalForces());
    ASSERT_TRUE(mesh.SetNodalSpring(mesh.FindNodeAt(0, 0, kFirstMeshNode, -1.0), 1e5, 2e5, 0, 0, 0, kStageCount, 1));
    EXPECT_TRUE(mesh.HasSprings());
    struct Case {
        int index, number, expected;
    } cases[] = {{0, 12, 12}, {0, 0, 12}, {0, -3, 12}, {1, 5, -1}, {-1, 5, -1}};
    for (const Case& c : cases) {
        mesh.SetSpringNumber(c.index, c.number);
        EXPECT_EQ(mesh.GetSpringNumber(c.index), c.expected) << c.index << " " << c.number;
    }
    const int liner = model.AddLiner(1, {0});
    EXPECT_TRUE(mesh.SetLinerNumber(liner, 40));
    EXPECT_EQ(mesh.GetLinerElement(liner)->number, 40);
}

}  // namespace
