// The model-wide settings commands of a model window, their dialogs
// answered by scripted providers: what OK writes back and does to the
// model, the one undo step it leaves, and Cancel changing nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/liner_element.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/dialogs/water_pressure_grid_dialog.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"

namespace {

using Settings = CAnalysisDialogs::ProjectSettings;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr const char kUnitQuestion[] =
    "Warning: The unit system has changed.\n\nWould you like to reset unit-dependent values\nto defaults "
    "appropriate for the new units?\n\n(this will reset the Field Stress settings, and ALL\n properties for "
    "Materials, Bolts, Liners and Joints)\n";

CPointList at(std::initializer_list<DPoint> local) {
    CPointList out;
    for (const DPoint& p : local) out.append({kX0 + p.x, kY0 + p.y});
    return out;
}

class ProjectSettingsTest : public ModelViewFixture {
protected:
    ProjectSettingsTest() : ModelViewFixture("project_settings") {}

    CProjectSettings& settings() const { return *doc().GetSettings(); }
    CModelData& tables() const { return settings().model_data(); }
    FakeTabWindow& tabs(CChildFrame& frame) const {
        return *static_cast<FakeChildHost*>(frame.child_host())->tab_window();
    }
    int count_of(int kind) const { return manager().count_entities(kAnyDrawOrder, kind, kAnyGroup); }

    // The dialog answers OK after the edit (Cancel when ok is false); what
    // it was shown is kept.
    void script(std::function<void(Settings&)> edit, bool ok = true) {
        app->dialogs().analysis.project_settings = [this, edit, ok](Settings& s) {
            shown = s;
            shown_mode = doc().mode;
            if (edit) edit(s);
            return ok;
        };
    }
    void set_stages(int count) {
        settings().analysis().SetNumStages(count);
        window().SetNumStageTabs(count);
        doc().GetChangeFlags().Clear();
        ASSERT_TRUE(doc().CommitEdit("Stages"));
    }
    CSupport_Bolts* add_bolt(double x, int remove_stage) {
        auto* bolt = Add<CSupport_Bolts>(manager(), at({{x, 40}, {x, 50}}));
        bolt->SetRemoveStage(remove_stage);
        return bolt;
    }
    void add_model() {
        tables().approximate_element_count = 300;
        Add<CBound_External>(manager(), at({{0, 0}, {100, 0}, {100, 60}, {0, 60}}));
        Add<CBound_Excavation>(manager(), at({{45, 25}, {55, 25}, {55, 35}, {45, 35}}));
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }
    // The marks of stage index s of material 0, joint 0 and liner 0.
    std::vector<int> marks(int s) const {
        const std::size_t i = std::size_t(s);
        return {tables().materials[0].stage_factors[i].marked, tables().materials[0].hydraulic_stage_factors[i].active,
                tables().joints[0].stage_factors[i].defined, tables().liners[0].stage_factors[i].marked};
    }
    // Marks stage index s of material 0, joint 0 and liner 0, their staged
    // switches on.
    void mark_stage(int s) {
        const std::size_t i = std::size_t(s);
        tables().materials[0].stage_factors_on = 1;
        tables().materials[0].hydraulic_stage_factors_on = 1;
        tables().joints[0].staged_slip = 1;
        tables().liners[0].staged = 1;
        tables().materials[0].stage_factors[i].marked = 1;
        tables().materials[0].hydraulic_stage_factors[i].active = 1;
        tables().joints[0].stage_factors[i].defined = 1;
        tables().liners[0].stage_factors[i].marked = 1;
    }

    Settings shown;
    int shown_mode = -1;
};

// Five stages to three, the window on stage 5 and a second window on stage
// 2: bolts that stay to the end stay so, a bolt removed at index 4 keeps
// it, tabs 4 and 5 go in both windows, the window beyond the count shows
// the new last stage, the marks of indices 3 and 4 go, the seismic stage
// and the displacement resets keep within the stages.
TEST_F(ProjectSettingsTest, FewerStagesFollowInTheModelAndEveryWindow) {
    set_stages(5);
    toolkit.frames().at(0)->command(plat::ID_WINDOW_NEW);
    ASSERT_EQ(doc().GetViews().size(), 2u);
    auto& second = *dynamic_cast<CChildFrame*>(doc().GetViews().at(1)->GetParentFrame());
    second.SetStage(1);
    window().SetStage(4);
    CSupport_Bolts* to_the_end = add_bolt(10, 5);
    CSupport_Bolts* at_index_4 = add_bolt(20, 4);
    CSupport_Bolts* never = add_bolt(30, CSupport_Bolts::kNeverRemoved);
    for (int s : {2, 3, 4}) mark_stage(s);
    settings().loading().SetSeismicStage(5);
    settings().analysis().SetDisplacementResetStages({2, 4, 5});
    const int before = steps();
    doc().mode = int(InteractiveMode::ZoomWindow);
    script([](Settings& s) { s.analysis.SetNumStages(3); });
    boxes.clear();
    boxes.answer_next(plat::IDNO);
    run(QV_CMD_PROJECT_SETTINGS);

    // The bolt removed at index 4 is removed after the new last stage: No
    // keeps its stage.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Reducing the number of stages from 5 to 3 leaves these supports installed or removed after stage 3:\n"
              "\n1 bolt removed after stage 3"
              "\n\nYes: install or remove them at stage 3, the last stage."
              "\nNo: keep their stages: those installed after stage 3 are never installed, those removed after "
              "stage 3 stay to the end."
              "\nCancel: keep 5 stages and the other settings as they were.");
    EXPECT_EQ(shown_mode, 0) << "the running mode ended before the dialog";
    EXPECT_EQ(shown.analysis.GetStageCount(), 5);
    EXPECT_EQ(shown.current_stage, 4);
    EXPECT_EQ(settings().analysis().GetStageCount(), 3);
    EXPECT_EQ(settings().analysis().GetStageNames().size(), 3u);
    EXPECT_EQ(to_the_end->GetRemoveStage(), 3);
    EXPECT_EQ(at_index_4->GetRemoveStage(), 4);
    EXPECT_EQ(never->GetRemoveStage(), CSupport_Bolts::kNeverRemoved);
    EXPECT_EQ(marks(2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(marks(3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(marks(4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(settings().loading().GetSeismicStage(), 3);
    EXPECT_EQ(settings().analysis().GetDisplacementResetStages(), std::vector<int>{2});
    EXPECT_EQ(tabs(window()).labels(), (std::vector<std::string>{"Stage 1", "Stage 2", "Stage 3"}));
    EXPECT_EQ(tabs(second).labels(), (std::vector<std::string>{"Stage 1", "Stage 2", "Stage 3"}));
    EXPECT_EQ(window().GetStage(), 2);
    EXPECT_EQ(view().GetCurrentStage(), 2);
    EXPECT_EQ(tabs(window()).active_tab(), 2);
    EXPECT_EQ(second.GetStage(), 1);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Project Settings");
    EXPECT_TRUE(doc().IsModified());
}

// Three stages to two with a liner and two bolts installed at stage 3: the
// question names them; Cancel changes nothing, Yes installs them at stage
// 2, and the undo step brings them back.
TEST_F(ProjectSettingsTest, FewerStagesAskWhatBecomesOfTheSupportsAfterTheLastStage) {
    add_model();
    set_stages(3);
    ASSERT_TRUE(doc().Discretize());
    ASSERT_TRUE(doc().CreateMesh());
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    CPolyLine* excavation = nullptr;
    for (CEntity* e : manager().entities())
        if (e->get_type_code() == kTypeExcavation) excavation = dynamic_cast<CPolyLine*>(e);
    auto* boundary = dynamic_cast<CQuarvelMeshablePoly*>(excavation);
    ASSERT_NE(boundary, nullptr);
    CStageMesh* mesh = doc().GetStageMesh();
    int first = -1, second = -1;
    ASSERT_TRUE(boundary->GetSegmentEndNodes(1, mesh, first, second));
    ASSERT_GT(mesh->SetLinerElement(first, second, kFirstLinerProperty, 2, -1, false), 0);
    const int liners = mesh->GetLinerElementCount();
    CSupport_Bolts* bolts[] = {add_bolt(10, CSupport_Bolts::kNeverRemoved), add_bolt(20, CSupport_Bolts::kNeverRemoved)};
    for (CSupport_Bolts* bolt : bolts) bolt->SetInstallStage(2);
    ASSERT_TRUE(doc().CommitEdit("Supports at stage 3"));
    const std::string question =
        "Reducing the number of stages from 3 to 2 leaves these supports installed or removed after stage 2:\n"
        "\n2 bolts installed after stage 2"
        "\n" + std::to_string(liners) + (liners == 1 ? " liner element" : " liner elements") +
        " installed after stage 2"
        "\n\nYes: install or remove them at stage 2, the last stage."
        "\nNo: keep their stages: those installed after stage 2 are never installed, those removed after stage 2 "
        "stay to the end."
        "\nCancel: keep 3 stages and the other settings as they were.";
    const auto liner_at = [this](int stage) {
        const CStageMesh* m = doc().GetStageMesh();
        for (int i = 0; i < m->GetLinerElementCount(); ++i)
            if (!m->GetLinerElement(i)->IsPresentAt(stage)) return false;
        return m->GetLinerElementCount() > 0;
    };
    ASSERT_FALSE(liner_at(1));

    script([](Settings& s) {
        s.analysis.SetNumStages(2);
        s.analysis.SetTitle("Two stages");
    });
    const int before = steps();
    boxes.clear();
    boxes.answer_next(plat::IDCANCEL);
    run(QV_CMD_PROJECT_SETTINGS);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().empty() ? "" : boxes.boxes()[0].text, question);
    EXPECT_EQ(settings().analysis().GetStageCount(), 3);
    EXPECT_NE(settings().analysis().GetTitle(), "Two stages");
    EXPECT_EQ(bolts[0]->GetInstallStage(), 2);
    EXPECT_EQ(steps(), before);

    boxes.clear();
    boxes.answer_next(plat::IDYES);
    run(QV_CMD_PROJECT_SETTINGS);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(settings().analysis().GetStageCount(), 2);
    for (CSupport_Bolts* bolt : bolts) {
        EXPECT_EQ(bolt->GetInstallStage(), 1);
        EXPECT_EQ(bolt->GetRemoveStage(), CSupport_Bolts::kNeverRemoved);
    }
    EXPECT_TRUE(liner_at(1)) << "installed at stage 2";
    EXPECT_FALSE(liner_at(0));
    EXPECT_EQ(steps(), before + 1);

    doc().undo_redo(1, true);
    EXPECT_EQ(settings().analysis().GetStageCount(), 3);
    EXPECT_FALSE(liner_at(1));
}

// The same count relabels the tabs of the new names; the marks beyond the
// last stage go even so.
TEST_F(ProjectSettingsTest, TheSameCountRelabelsTheTabs) {
    set_stages(3);
    mark_stage(3);
    mark_stage(2);
    script([](Settings& s) { s.analysis.SetStageNames({"Stage 1", "Excavate", "Stage 3"}); });
    run(QV_CMD_PROJECT_SETTINGS);
    EXPECT_EQ(tabs(window()).labels(), (std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"}));
    EXPECT_EQ(marks(2), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(marks(3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(last_step(), "Project Settings");
}

// Three hundred stages to one and back by undo, and forward again by redo:
// the tabs, the staged records and the bolts' remove stages follow.
TEST_F(ProjectSettingsTest, ThreeHundredStagesToOneAndBackByUndo) {
    set_stages(300);
    add_bolt(10, 300);
    add_bolt(20, 150);
    mark_stage(200);
    doc().GetChangeFlags().Clear();
    ASSERT_TRUE(doc().CommitEdit("Bolts"));
    window().SetStage(299);
    script([](Settings& s) { s.analysis.SetNumStages(1); });
    // The bolt removed at index 150 keeps its stage: No to the question.
    boxes.answer_next(plat::IDNO);
    run(QV_CMD_PROJECT_SETTINGS);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    const auto remove_stages = [this] {
        std::vector<int> out;
        for (CEntity* e : manager().entities())
            if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) out.push_back(bolt->GetRemoveStage());
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int stages;
        std::vector<int> remove;
        int mark;
    };
    const Step walk[] = {
        {"reduced", [] {}, 1, {1, 150}, 0},
        {"undone", [this] { doc().undo_redo(1, true); }, 300, {150, 300}, 1},
        {"redone", [this] { doc().undo_redo(1, false); }, 1, {1, 150}, 0},
    };
    for (const Step& s : walk) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(settings().analysis().GetStageCount(), s.stages);
        EXPECT_EQ(tabs(window()).tab_count(), s.stages);
        EXPECT_LT(window().GetStage(), s.stages);
        EXPECT_EQ(remove_stages(), s.remove);
        EXPECT_EQ(marks(200), std::vector<int>(4, s.mark));
    }
}

// Axisymmetric: every material isotropic, the groundwater display off, the
// kinds the dialog returns removed (joints with the mesh, the
// discretization and its regions), a code of no excluded kind ignored.
// The dialog is told what the model holds.
TEST_F(ProjectSettingsTest, AxisymmetricRemovesTheExcludedKindsWithTheMesh) {
    add_model();
    Add<CBound_Joint>(manager(), at({{10, 10}, {30, 10}}));
    add_bolt(10, 305);
    Add<CPiezometricLineEntity>(manager(), at({{0, 50}, {100, 50}}));
    auto* grid = new CEnt_WaterPressureGrid();
    grid->SetPoint(0, kX0 + 1, kY0 + 1, 3);
    manager().add_entity(grid);
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Objects"));
    run(QV_CMD_DISCRETIZE_AND_MESH);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    tables().materials[2].elastic_type = CMaterialProperties::kOrthotropic;
    tables().materials[3].failure_criterion = CMaterialProperties::kModifiedCamClay;
    tables().composite_properties[0].SetCompositeType(4);
    settings().loading().SetLoadSplit(true);
    view().options().groundwater_conditions = true;
    script([](Settings& s) {
        s.analysis.SetAnalysisType(CAnalysisSettings::kAxisymmetric);
        s.delete_types = {kTypeJoint, kTypeBolt, kTypePiezometricLine, kTypeProjectSettings};
    });
    run(QV_CMD_PROJECT_SETTINGS);

    EXPECT_TRUE(shown.stage_mesh_exists);
    EXPECT_TRUE(shown.cam_clay_materials);
    EXPECT_TRUE(shown.joints_exist);
    EXPECT_TRUE(shown.bolts_exist);
    EXPECT_TRUE(shown.slip_composites_exist);
    EXPECT_TRUE(shown.piezo_lines_exist);
    EXPECT_TRUE(shown.pressure_grid_exists);
    EXPECT_TRUE(shown.load_split);
    EXPECT_TRUE(shown.non_isotropic_materials);
    EXPECT_EQ(shown.units, &doc().get_units());

    EXPECT_EQ(settings().analysis().GetAnalysisType(), CAnalysisSettings::kAxisymmetric);
    for (const CMaterialProperties& m : tables().materials) EXPECT_TRUE(m.IsIsotropic()) << m.name;
    EXPECT_FALSE(view().options().groundwater_conditions);
    EXPECT_EQ(count_of(kTypeJoint), 0);
    EXPECT_EQ(count_of(kTypeBolt), 0);
    EXPECT_EQ(count_of(kTypePiezometricLine), 0);
    EXPECT_EQ(count_of(CEnt_WaterPressureGrid::kTypeCode), 1) << "not in the list";
    EXPECT_EQ(count_of(kTypeExcavation), 1);
    EXPECT_EQ(CProjectSettings::Find(manager()), doc().GetSettings()) << "a code of no excluded kind";
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_FALSE(settings().IsDiscretized());
    EXPECT_EQ(last_step(), "Project Settings");
}

// The analysis and groundwater values go back and the search area is
// drawn from them; leaving the finite-element method turns the groundwater
// display off. A model of nothing tells the dialog of nothing.
TEST_F(ProjectSettingsTest, TheValuesGoBack) {
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    view().options().groundwater_conditions = true;
    script([](Settings& s) {
        s.analysis.SetTitle("Tunnel");
        s.analysis.SetLoadSteps(12);
        s.analysis.SetStrengthReduction(true);
        s.analysis.SetHasSearchArea(true);
        s.analysis.SetSearchArea(kX0, kY0, kX0 + 10, kY0 + 5);
        s.groundwater_method = CGroundwaterSettings::kPressureHeadGrid;
        s.interpolation_method = 4;
        s.pore_fluid_unit_weight = 0.01;
        s.stress_with_groundwater = 0;
        s.groundwater_iterations = 77;
        s.groundwater_tolerance = 1e-4;
    });
    run(QV_CMD_PROJECT_SETTINGS);
    const bool facts[] = {shown.stage_mesh_exists,     shown.cam_clay_materials,    shown.joints_exist,
                          shown.bolts_exist,           shown.slip_composites_exist, shown.piezo_lines_exist,
                          shown.pressure_grid_exists,  shown.load_split,            shown.non_isotropic_materials};
    for (const bool fact : facts) EXPECT_FALSE(fact);
    EXPECT_EQ(settings().analysis().GetTitle(), "Tunnel");
    EXPECT_EQ(settings().analysis().GetLoadSteps(), 12);
    EXPECT_EQ(count_of(kTypeSSRSearchArea), 1);
    const CGroundwaterSettings& water = settings().groundwater();
    EXPECT_EQ(shown.groundwater_method, CGroundwaterSettings::kFiniteElement);
    EXPECT_EQ(water.method, CGroundwaterSettings::kPressureHeadGrid);
    EXPECT_EQ(water.interpolation_method, 4);
    EXPECT_EQ(water.unit_weight_of_water, 0.01);
    EXPECT_EQ(water.stress_with_groundwater, 0);
    EXPECT_EQ(water.iterations, 77);
    EXPECT_EQ(water.tolerance, 1e-4);
    EXPECT_FALSE(view().options().groundwater_conditions);
    EXPECT_EQ(last_step(), "Project Settings");
}

// A change of units: the system new models take is stored, the question
// asked exactly; No keeps every number under the new units, Yes resets
// them to the new system's defaults; the ruler follows metric or not.
TEST_F(ProjectSettingsTest, AChangeOfUnitsAsksWhetherToResetTheValues) {
    struct Case {
        const char* name;
        int system;
        int answer;
        const char* stored;
        bool reset;
        int ticks;
    };
    const Case cases[] = {
        {"kPa, No", kUnitsMetricKPa, plat::IDNO, "Metric kPa", false, 1},
        {"psf, Yes", kUnitsImperialPsf, plat::IDYES, "Imperial psf", true, 0},
        {"MPa, Yes", kUnitsMetricMPa, plat::IDYES, "Metric MPa", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tables().materials[0].unit_weight = 0.123;
        boxes.clear();
        boxes.answer_next(c.answer);
        const int system = c.system;
        script([system](Settings& s) { s.unit_system = system; });
        run(QV_CMD_PROJECT_SETTINGS);
        EXPECT_EQ(doc().get_units().get_system(), c.system);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kUnitQuestion);
        GKT_Registry registry(store);
        ASSERT_TRUE(registry.open_key(app->get_registry_key(GKT_KEY_ROOT) + "UnitSystem", false, plat::KEY_READ));
        EXPECT_EQ(registry.read_string("UnitSystem", ""), c.stored);
        CMaterialProperties defaults;
        defaults.ApplyUnitDefaults(GKT_Units(c.system));
        EXPECT_EQ(tables().materials[0].unit_weight, c.reset ? defaults.unit_weight : 0.123);
        EXPECT_EQ(doc().GetRuler()->GetDecimalTicks(), c.ticks);
        EXPECT_EQ(last_step(), "Project Settings");
    }
    // The same system again, or a code of no system, changes nothing and
    // asks nothing.
    for (const int system : {int(kUnitsMetricMPa), 0, 99}) {
        SCOPED_TRACE(system);
        boxes.clear();
        script([system](Settings& s) { s.unit_system = system; });
        run(QV_CMD_PROJECT_SETTINGS);
        EXPECT_EQ(doc().get_units().get_system(), kUnitsMetricMPa);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// Cancel changes nothing of the model, whatever the dialog's copies were
// given: not the settings, the units, the objects nor the undo list.
TEST_F(ProjectSettingsTest, CancelChangesNothing) {
    set_stages(4);
    add_bolt(10, 4);
    mark_stage(3);
    CProjectSettings kept;
    kept.copy_from(doc().GetSettings());
    const int before = steps();
    const int entities = manager().get_entity_count();
    script(
        [](Settings& s) {
            s.analysis.SetNumStages(2);
            s.analysis.SetAnalysisType(CAnalysisSettings::kAxisymmetric);
            s.unit_system = kUnitsImperialPsf;
            s.groundwater_method = CGroundwaterSettings::kTotalHeadGrid;
            s.delete_types = {kTypeBolt};
        },
        false);
    run(QV_CMD_PROJECT_SETTINGS);
    EXPECT_TRUE(settings().SameSettings(kept));
    EXPECT_EQ(doc().get_units().get_system(), kUnitsMetricMPa);
    EXPECT_EQ(manager().get_entity_count(), entities);
    EXPECT_EQ(tabs(window()).tab_count(), 4);
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Field Stress: the values and the material table go back; a change of
// type turns field-stress-only loading into field stress with body force
// (and back), other loadings untouched, and shows the ground-elevation
// labels exactly for gravity.
TEST_F(ProjectSettingsTest, FieldStressTypeChangeFlipsTheInitialLoading) {
    using M = CMaterialProperties;
    struct Case {
        const char* name;
        int type;
        bool ok;
        std::vector<int> loading;  // materials 0 to 3 afterwards
        bool labels;
        bool step;
    };
    const Case cases[] = {
        {"to gravity", CLoadingSettings::kGravityFieldStress, true,
         {M::kLoadingFieldStressAndBodyForce, M::kLoadingFieldStressAndBodyForce, M::kLoadingBodyForce,
          M::kLoadingNone},
         true, true},
        {"gravity again", CLoadingSettings::kGravityFieldStress, true,
         {M::kLoadingFieldStressAndBodyForce, M::kLoadingFieldStressAndBodyForce, M::kLoadingBodyForce,
          M::kLoadingNone},
         true, true},
        {"back to constant, cancelled", CLoadingSettings::kConstantFieldStress, false,
         {M::kLoadingFieldStressAndBodyForce, M::kLoadingFieldStressAndBodyForce, M::kLoadingBodyForce,
          M::kLoadingNone},
         true, false},
        {"back to constant", CLoadingSettings::kConstantFieldStress, true,
         {M::kLoadingFieldStress, M::kLoadingFieldStress, M::kLoadingBodyForce, M::kLoadingNone}, false, true},
    };
    const int start[] = {M::kLoadingFieldStress, M::kLoadingFieldStressAndBodyForce, M::kLoadingBodyForce,
                         M::kLoadingNone};
    for (int i = 0; i < 4; ++i) tables().materials[std::size_t(i)].initial_loading = start[i];
    settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(enabled(QV_CMD_FIELD_STRESS)) << "without its dialog";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisDialogs::FieldStress seen;
        app->dialogs().analysis.field_stress = [&](CAnalysisDialogs::FieldStress& f) {
            seen = f;
            f.type = c.type;
            f.constant.sigma1 = c.ok ? 7.5 : -1.0;
            f.gravity.use_actual_ground_surface = true;
            f.materials[5].name = "own";
            return c.ok;
        };
        ASSERT_TRUE(enabled(QV_CMD_FIELD_STRESS));
        view().options().groundwater_conditions = true;
        const int before = steps();
        run(QV_CMD_FIELD_STRESS);
        EXPECT_TRUE(seen.axisymmetric);
        EXPECT_EQ(seen.materials.size(), tables().materials.size());
        EXPECT_FALSE(view().options().groundwater_conditions);
        std::vector<int> loading;
        for (int i = 0; i < 4; ++i) loading.push_back(tables().materials[std::size_t(i)].initial_loading);
        EXPECT_EQ(loading, c.loading);
        EXPECT_EQ(doc().GetGroundElevation()->is_visible(), c.labels);
        EXPECT_EQ(steps(), before + (c.step ? 1 : 0));
        if (!c.step) continue;
        EXPECT_EQ(settings().loading().field_stress_type, c.type);
        EXPECT_EQ(settings().loading().constant.sigma1, 7.5);
        EXPECT_TRUE(settings().loading().gravity.use_actual_ground_surface);
        EXPECT_EQ(tables().materials[5].name, "own");
        EXPECT_EQ(last_step(), "Define field stress parameters");
    }
}

// Load Split: offered with more than one stage; the factors and the
// materials go back; switched off the factors reset to the first stage's
// whole load.
TEST_F(ProjectSettingsTest, LoadSplitOffResetsTheFactors) {
    CLoadingSettings& loading = settings().loading();
    app->dialogs().analysis.load_split = [](CAnalysisDialogs::LoadSplit& l) {
        l.enabled = !l.enabled;
        l.factors = {0.25, 0.75};
        l.materials[1].name = "split";
        return true;
    };
    EXPECT_FALSE(enabled(QV_CMD_LOAD_SPLIT)) << "one stage";
    set_stages(3);
    ASSERT_TRUE(enabled(QV_CMD_LOAD_SPLIT));
    loading.SetLoadSplitFactor(2, 0.5);
    run(QV_CMD_LOAD_SPLIT);
    EXPECT_TRUE(loading.IsLoadSplit());
    EXPECT_EQ(loading.LoadSplitFactors(), (std::vector<double>{0.25, 0.75, 0.0}));
    EXPECT_EQ(tables().materials[1].name, "split");
    EXPECT_EQ(last_step(), "Define load split");
    run(QV_CMD_LOAD_SPLIT);
    EXPECT_FALSE(loading.IsLoadSplit());
    EXPECT_EQ(loading.LoadSplitFactors(), std::vector<double>{1.0});
    EXPECT_EQ(last_step(), "Define load split");
    // Cancel: nothing.
    app->dialogs().analysis.load_split = [](CAnalysisDialogs::LoadSplit& l) {
        l.enabled = true;
        return false;
    };
    const int before = steps();
    run(QV_CMD_LOAD_SPLIT);
    EXPECT_FALSE(loading.IsLoadSplit());
    EXPECT_EQ(steps(), before);
}

// Water Pressure Grid: offered for the grid methods of a plane-strain
// model; the dialog edits the model's grid, shows it, and OK records one
// step.
TEST_F(ProjectSettingsTest, WaterPressureGridEditsTheModelsGrid) {
    struct Rule {
        int method;
        int analysis;
        bool enabled;
    };
    const Rule rules[] = {
        {CGroundwaterSettings::kPiezometricLines, CAnalysisSettings::kPlaneStrain, false},
        {CGroundwaterSettings::kTotalHeadGrid, CAnalysisSettings::kPlaneStrain, true},
        {CGroundwaterSettings::kPressureHeadGrid, CAnalysisSettings::kPlaneStrain, true},
        {CGroundwaterSettings::kPorePressureGrid, CAnalysisSettings::kPlaneStrain, true},
        {CGroundwaterSettings::kFiniteElement, CAnalysisSettings::kPlaneStrain, false},
        {CGroundwaterSettings::kTotalHeadGrid, CAnalysisSettings::kAxisymmetric, false},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.method * 10 + r.analysis);
        settings().groundwater().method = r.method;
        settings().analysis().SetAnalysisType(r.analysis);
        EXPECT_EQ(enabled(QV_CMD_WATER_PRESSURE_GRID), r.enabled);
    }
    settings().groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    settings().analysis().SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    auto* grid = new CEnt_WaterPressureGrid();
    grid->SetPoint(0, kX0 + 1, kY0 + 2, 3);
    grid->SetPoint(1, kX0 + 4, kY0 + 5, 6);
    manager().add_entity(grid);
    view().options().water_pressure_grid = false;
    for (const int button : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(button);
        const int before = steps();
        plat::fake::ScriptedDialogRunner runner;
        std::size_t rows = 0;
        runner.expect(CWaterPressureGridDialog::IDD, [&](plat::fake::DialogDriver& d) {
            rows = dynamic_cast<CWaterPressureGridDialog&>(d.dialog()).working_points().size();
            d.click(button);
        });
        run(QV_CMD_WATER_PRESSURE_GRID);
        EXPECT_EQ(runner.shown().size(), 1u);
        EXPECT_EQ(rows, 2u) << "the model's grid in the table";
        EXPECT_TRUE(view().options().water_pressure_grid);
        EXPECT_EQ(count_of(CEnt_WaterPressureGrid::kTypeCode), 1);
        EXPECT_EQ(steps(), before + (button == plat::IDOK ? 1 : 0));
    }
    EXPECT_EQ(last_step(), "Define water pressure grid");
}

// Without their dialogs the commands are greyed.
TEST_F(ProjectSettingsTest, CommandsWithoutTheirDialogsAreGreyed) {
    set_stages(2);
    for (const unsigned id : {QV_CMD_PROJECT_SETTINGS, QV_CMD_FIELD_STRESS, QV_CMD_LOAD_SPLIT})
        EXPECT_FALSE(enabled(id)) << id;
    script(nullptr);
    EXPECT_TRUE(enabled(QV_CMD_PROJECT_SETTINGS));
}

}  // namespace
