#include "report/quarvel_info_report.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/rtf_print_report.h"
#include "framework/core/units.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/ruler.h"
#include "report/describers/material_description.h"
#include "report/tests/report_lines.h"

namespace {

using report_test::ExpectLines;
using report_test::Line;
using report_test::Lines;
using report_test::T;

constexpr int kTitle = 3, kHeading = 4, kSub = 5;

void SetPlainMaterial(CMaterialProperties& m, const std::string& name) {
    m.name = name;
    m.initial_loading = CMaterialProperties::kLoadingFieldStress;
    m.elastic_type = CMaterialProperties::kIsotropic;
    m.material_type = CMaterialProperties::kElastic;
    m.failure_criterion = CMaterialProperties::kMohrCoulomb;
    m.youngs_modulus = 10000;
    m.poisson = 0.3;
    m.tensile_strength = 0;
    m.peak_friction = 35;
    m.peak_cohesion = 0.5;
}

// Settings of a plane-strain model with round values.
void SetPlainSettings(CProjectSettings& s) {
    s.analysis().SetTitle("Tunnel");
    s.groundwater().unit_weight_of_water = 0.00981;
    CGravityFieldStress& g = s.loading().gravity;
    g.ground_elevation = 512345.678;
    g.unit_weight = 0.027;
    g.ratio_in_plane = 1;
    g.ratio_out_of_plane = 1.5;
    g.locked_in_in_plane = 0;
    g.locked_in_out_of_plane = 0;
    s.loading().field_stress_type = CLoadingSettings::kGravityFieldStress;
}

std::vector<Line> SettingsLines(const std::string& stages_line) {
    return {
        {kTitle, 0, "Quarvel Analysis Information"},
        T(""),
        {kHeading, 0, "Document Name"},
        T(""),
        T(""),
        T(""),
        {kHeading, 0, "Project Settings"},
        T(""),
        {kSub, 0, "General"},
        T("   Project Title: Tunnel"),
        T(stages_line),
        T("   Analysis Type: Plane Strain"),
        T("   Solver Type: Gaussian Elimination"),
        T("   Units: Metric, stress as MPa"),
        {kSub, 0, "Stress Analysis"},
        T("   Maximum Number of Iterations: 500"),
        T("   Tolerance: 0.001"),
        T("   Number of Load Steps: Automatic"),
        T("   Convergence Type: Absolute Energy"),
        T("   Tensile Failure: Reduces Shear Strength"),
        {kSub, 0, "Groundwater"},
        T("   Method: Piezometric Lines"),
        T("   Pore Fluid Unit Weight: 0.00981 MN/m3"),
        T(""),
        {kHeading, 0, "Field Stress"},
        T(""),
        T("Field stress: gravity"),
        T("Ground surface elevation: 512345.678 m"),
        T("Unit weight of overburden: 0.027 MN/m3"),
        T("Total stress ratio (horizontal/vertical in-plane): 1"),
        T("Total stress ratio (horizontal/vertical out-of-plane): 1.5"),
        T("Locked-in horizontal stress (in-plane): 0"),
        T("Locked-in horizontal stress (out-of-plane): 0"),
    };
}

std::vector<Line> MaterialLines(const std::string& name) {
    return {
        T(""),
        {kSub, 0, "Material: " + name},
        T("Initial element loading: field stress only"),
        T("Elastic type: isotropic"),
        T("Young's modulus: 10000 MPa"),
        T("Poisson's ratio: 0.3 "),
        T("Failure criterion: Mohr-Coulomb"),
        T("Tensile strength: 0 MPa"),
        T("Peak friction angle: 35 degrees"),
        T("Peak cohesion: 0.5 MPa"),
        T("Material type: Elastic"),
        T("Piezo to use: None"),
        T("Ru value: 0 "),
    };
}

std::vector<Line> JointLines(const std::string& name) {
    return {
        T(""),
        {kSub, 0, "Joint: " + name},
        T("Normal stiffness: 100000 MPa/m"),
        T("Shear stiffness: 10000 MPa/m"),
        T("Initial joint deformation: allowed"),
        T("Pressure from Groundwater Analysis: Not Included"),
        T("Additional Pressure Inside Joint: Not Included"),
        T("No slip allowed"),
    };
}

void Append(std::vector<Line>& to, const std::vector<Line>& lines) { to.insert(to.end(), lines.begin(), lines.end()); }

// A three-stage model: a square of two triangles of material 1, the first
// excavated from stage 2, and a sliver of material 2 (a poor element); an
// interface joint carries structural interface 0 (joints 1 and 2 around
// liner 3), which no liner element uses otherwise.
struct MeshedModel {
    GKT_EntityManager manager;
    CProjectSettings settings;
    GKT_Units units{kUnitsMetricMPa};
    CStageMesh mesh{nullptr};
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;

    explicit MeshedModel(bool sliver = true) {
        SetPlainSettings(settings);
        CAnalysisSettings& a = settings.analysis();
        a.SetNumStages(3);
        CModelData& tables = settings.model_data();
        SetPlainMaterial(tables.materials[0], "Clay");
        SetPlainMaterial(tables.materials[1], "Sand");
        CMaterialProperties& clay = tables.materials[0];
        clay.stage_factors_on = 1;
        clay.stage_factors[1].marked = 1;
        clay.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
        tables.liners[3].name = "Lining";
        tables.joints[1].name = "Slip";
        tables.joints[2].name = "Back";
        CCompositeProperty& interface = tables.structural_properties[0];
        interface.name = "Interface";
        interface.SetJointPropertyIndex(0, 1);
        interface.SetJointPropertyIndex(1, 2);
        interface.SetLinerPropertyIndex(0, 3);

        const int a0 = mesh.AddNode(0, 0, true, false);
        const int b = mesh.AddNode(10, 0, true, false);
        const int c = mesh.AddNode(10, 10, true, false);
        const int d = mesh.AddNode(0, 10, true, false);
        CMeshElement* first = mesh.AddTriangle3(a0, b, c, 1, true);
        mesh.AddTriangle3(a0, c, d, 1, true);
        first->materials.SetFrom(1, 0);
        if (sliver) {
            const int e = mesh.AddNode(20, 0, true, false);
            const int f = mesh.AddNode(30, 0, true, false);
            const int g = mesh.AddNode(25, 0.5, true, false);
            mesh.AddTriangle3(e, f, g, 2, true);
        }
        mesh.MarkMaterialTableStale();
        const int joints = mesh.AddJointElement(1, 0, a0, b, b, a0, -1, -1);
        if (joints >= 1) mesh.GetJointRecord(joints - 1)->SetStructuralInterface(true);

        report.SetProjectSettings(&settings);
        report.SetUnits(&units);
        report.SetMesh(&mesh);
        report.SetEntityManager(&manager);
        report.SetRecorder(&recorded);
    }
};

}  // namespace

TEST(QuarvelInfoReport, AModelWithoutMeshEndsItsMeshSectionAfterTheElementTypeAndListsEveryRecord) {
    CProjectSettings settings;
    SetPlainSettings(settings);
    GKT_Units units(kUnitsMetricMPa);
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;
    report.SetProjectSettings(&settings);
    report.SetUnits(&units);
    report.SetRecorder(&recorded);
    report.WriteAll();
    const std::vector<Line> lines = Lines(recorded);

    std::vector<Line> expected = SettingsLines("   Single stage model");
    Append(expected, {T(""),
                      {kHeading, 0, "Mesh"},
                      T(""),
                      T("Mesh type: graded"),
                      T("Element type: 3 noded triangles"),
                      T(""),
                      {kHeading, 0, "Material Properties"}});
    ExpectLines(
        std::vector<Line>(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(lines.size(), expected.size()))),
        expected);

    const auto count = [&](int kind, const std::string& start) {
        int n = 0;
        for (const Line& l : lines) n += l.kind == kind && l.text.rfind(start, 0) == 0;
        return n;
    };
    EXPECT_EQ(count(kHeading, "Mesh Quality"), 0);
    EXPECT_EQ(count(kHeading, "Seismic Loading"), 0);
    EXPECT_EQ(count(kSub, "Material: "), 40);
    EXPECT_EQ(count(kSub, "Liner: "), 20);
    EXPECT_EQ(count(kSub, "Joint: "), 20);
    EXPECT_EQ(count(kSub, "Composite name: "), 20);
    EXPECT_EQ(count(kSub, "Structural Interface: "), 20);
    EXPECT_EQ(count(kSub, "Bolt name: "), 20) << "without an entity manager every bolt record";
}

TEST(QuarvelInfoReport, AMeshedModelInThreeStages) {
    MeshedModel model;
    CProjectSettings& s = model.settings;
    s.loading().SetLoadSplit(true);
    s.loading().SetLoadSplitFactor(0, 0.5);
    s.loading().SetLoadSplitFactor(1, 0.3);
    s.loading().SetLoadSplitFactor(2, 0.2);
    s.loading().SetSeismicCoefficients(0, 0.1);
    s.loading().SetSeismicStage(2);
    s.analysis().SetDisplacementResetStages({2});
    model.report.WriteAll();

    std::vector<Line> expected = SettingsLines("   Number of Stages: 3");
    Append(expected, {
                         T("Load Split:"),
                         T("Stage 1: 50%"),
                         T("Stage 2: 30%"),
                         T("Stage 3: 20%"),
                         T(""),
                         {kHeading, 0, "Seismic Loading"},
                         T(""),
                         T("Horizontal seismic load coefficient: 0 (positive to the right)"),
                         T("Vertical seismic load coefficient: 0.1 (positive up)"),
                         T("Seismic load applied in: Stage 2"),
                         T(""),
                         {kHeading, 0, "Mesh"},
                         T(""),
                         T("Mesh type: graded"),
                         T("Element type: 3 noded triangles"),
                         T("Number of elements on Stage 1: 3"),
                         T("     Number of nodes on Stage 1: 7"),
                         T("Number of elements on Stage 2: 2"),
                         T("     Number of nodes on Stage 2: 6"),
                         T("Number of elements on Stage 3: 2"),
                         T("     Number of nodes on Stage 3: 6"),
                         T(""),
                         {kHeading, 0, "Mesh Quality"},
                         T(""),
                         T("1 of 3 Elements ( 33.3 % of elements) are poor quality elements "),
                         T("0 of 3 Elements ( 0.0 % of elements) are poor quality elements because of the side length "
                           "ratio"),
                         T("1 of 3 Elements ( 33.3 % of elements) are poor quality elements because of the minimum "
                           "interior angle"),
                         T("1 of 3 Elements ( 33.3 % of elements) are poor quality elements because of the maximum "
                           "interior angle"),
                         T("  (elements can be of poor quality for more than one reason)"),
                         T(""),
                         {kSub, 0, "Mesh Quality Statistics"},
                         T("The worst element has (ratio = 1.99), (min angle = 5.71) (max angle = 168.58)"),
                     });
    for (int i = 1; i <= 10; ++i) {
        const bool worst = i <= 3;
        expected.push_back(T(std::to_string(i * 10) + ".0% of elements have: " +
                             (worst ? "(ratios > 2.0), (min angles < 5.7) (max angles > 168.6)"
                                    : "(ratios > 1.4), (min angles < 45.0) (max angles > 90.0)")));
    }
    Append(expected, {
                         T(""),
                         T("Poor quality elements are those with:"),
                         T("    (maximum side length) / (minimum side length)  > 10.00"),
                         T("    Minimum interior angle < 20.0 degrees"),
                         T("    Maximum interior angle > 120.0 degrees"),
                         T(""),
                         {kHeading, 0, "Reset Displacements"},
                         T(""),
                         T("Displacements reset after: Stage 2"),
                         T(""),
                         {kHeading, 0, "Material Properties"},
                     });
    Append(expected, MaterialLines("Clay"));
    Append(expected, {{kSub, 1, "Properties changed in Stage 2"}, {2, 2, "Young's modulus: 5000 MPa (factor = 0.5)"}});
    Append(expected, MaterialLines("Sand"));
    Append(expected, {
                         T(""),
                         {kHeading, 0, "Liner Properties"},
                         T(""),
                         {kSub, 0, "Liner: Lining"},
                         T("Liner Type: Beam"),
                         T("Formulation: timoshenko"),
                         T("Geometry:"),
                         T("Thickness: 0.1 m"),
                         T("Elastic properties:"),
                         T("Young's modulus: 30000 MPa"),
                         T("Poisson's ratio: 0.2"),
                         T(""),
                         {kHeading, 0, "Joint Properties"},
                     });
    Append(expected, JointLines("Slip"));
    Append(expected, JointLines("Back"));
    Append(expected, {
                         T(""),
                         {kHeading, 0, "Structural Interface Properties"},
                         T(""),
                         {kSub, 0, "Structural Interface: Interface"},
                         {2, 2, "Joint (positive side): Slip"},
                         {2, 2, "Liner: Lining"},
                         {2, 2, "Joint (negative side): Back"},
                     });
    ExpectLines(Lines(model.recorded), expected);
    EXPECT_EQ(model.mesh.GetQualityStatDivisions(), 10) << "the mesh's divisions are set back";
}

TEST(QuarvelInfoReport, AMeshOfGoodElementsSaysSo) {
    MeshedModel model(false);
    model.report.WriteMeshInfo();
    const std::vector<Line> lines = Lines(model.recorded);
    const std::vector<Line> tail = {T(""),
                                    {kHeading, 0, "Mesh Quality"},
                                    T(""),
                                    T("All elements are of good quality"),
                                    T("Poor quality elements are those with:"),
                                    T("    (maximum side length) / (minimum side length)  > 10.00"),
                                    T("    Minimum interior angle < 20.0 degrees"),
                                    T("    Maximum interior angle > 120.0 degrees")};
    ASSERT_GE(lines.size(), tail.size());
    ExpectLines(std::vector<Line>(lines.end() - std::ptrdiff_t(tail.size()), lines.end()), tail);
}

TEST(QuarvelInfoReport, TheQualityDivisionsAreSetBackWhenTheStatisticsFail) {
    class FailingMesh : public CStageMesh {
    public:
        FailingMesh() : CStageMesh(nullptr) {}
        void ComputeQualityStatistics(CMeshQualityStatistics*) override {
            seen = GetQualityStatDivisions();
            throw std::bad_alloc();
        }
        int seen = 0;
    };
    CProjectSettings settings;
    FailingMesh mesh;
    mesh.SetQualityStatDivisions(6);
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;
    report.SetProjectSettings(&settings);
    report.SetMesh(&mesh);
    report.SetRecorder(&recorded);
    report.WriteMeshInfo();
    EXPECT_EQ(mesh.seen, 7) << "one division more while computing";
    EXPECT_EQ(mesh.GetQualityStatDivisions(), 6);
    for (const GKT_InfoLine& l : recorded) EXPECT_EQ(l.text.find("Elements ("), std::string::npos) << l.text;
    EXPECT_EQ(recorded.back().text, "    Maximum interior angle > 120.0 degrees");
}

TEST(QuarvelInfoReport, SettingsSectionsByTheirChoices) {
    struct Case {
        const char* name;
        std::function<void(CProjectSettings&)> make;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"a groundwater-only finite-element analysis",
         [](CProjectSettings& s) {
             s.groundwater().method = CGroundwaterSettings::kFiniteElement;
             s.groundwater().stress_with_groundwater = 0;
             s.groundwater().iterations = 300;
             s.groundwater().tolerance = 1e-5;
         },
         {"   Method: Finite Element Analysis", "   Maximum Number of Iterations: 300", "   Tolerance: 1e-05"},
         {"Stress Analysis", "   Convergence Type: Absolute Energy"}},
        {"project texts only when given",
         [](CProjectSettings& s) {
             s.analysis().SetAuthor("Ann");
             s.analysis().SetSolverType(7);
             s.analysis().SetAnalysisType(1);
             s.analysis().SetLoadSteps(4);
             s.analysis().SetConvergenceCriterion(1);
             s.analysis().SetBrittleFailure(false);
         },
         {"   Author: Ann", "   Analysis Type: Axisymmetric", "   Number of Load Steps: 4",
          "   Convergence Type: Square Root Energy", "   Tensile Failure: Does Not Reduce Shear Strength",
          "Total stress ratio (horizontal/vertical): 1"},
         {"   Analysis: ", "   Comments: ", "   Company: ", "   Solver Type: ",
          "Locked-in horizontal stress (in-plane): 0"}},
        {"a grid method names its interpolation",
         [](CProjectSettings& s) { s.groundwater().method = CGroundwaterSettings::kTotalHeadGrid; },
         {"   Method: Grid (Total Head)", "   Grid Interpolation: "},
         {}},
        {"strength reduction, automatic, at real-world coordinates",
         [](CProjectSettings& s) {
             CAnalysisSettings& a = s.analysis();
             a.SetStrengthReduction(true);
             a.SetInitialSRF(1.2);
             a.SetHasSearchArea(true);
             a.SetSearchArea(512345.678, 4500000.25, 512300.5, 4500100.125);
         },
         {"Strength Reduction", "   Inital Estimate of SRF: 1.2", "   Step Size: Automatic",
          "      Tolerance (SRF): 0.01", "   Limit SSR Search Area: Yes", "      minx: 512300.5",
          "      maxx: 512345.678", "      miny: 4500000.25", "      maxy: 4500100.125",
          "   Accelerate SSR Analysis: Yes", "   Convergence Parameters: Automatic"},
         {"   Step Size: Custom"}},
        {"strength reduction, custom and user-defined",
         [](CProjectSettings& s) {
             CAnalysisSettings& a = s.analysis();
             a.SetStrengthReduction(true);
             a.SetAutoSRF(false);
             a.SetAccelerateSRF(0);
             a.SetUserDefinedSRF(1);
             a.SetConvergenceTypeSRF(0);
         },
         {"   Step Size: Custom", "      Final SRF: 2", "      Step Size: 0.2", "   Limit SSR Search Area: No",
          "   Accelerate SSR Analysis: No", "   Convergence Parameters: User-Defined",
          "      Tolerance (Stress Analysis): 0.001", "      Maximum Number of Iterations: 500",
          "      Convergence Type: Absolute Energy"},
         {}},
        {"a constant field stress in plane strain",
         [](CProjectSettings& s) {
             s.loading().field_stress_type = CLoadingSettings::kConstantFieldStress;
             CConstantFieldStress& c = s.loading().constant;
             c.sigma1 = 10;
             c.sigma3 = 5;
             c.sigma_z = 7;
             c.angle = 30;
         },
         {"Field stress: constant", "Sigma one: 10 MPa (compression positive)",
          "Sigma three: 5 MPa (compression positive)", "Sigma Z: 7 MPa (compression positive)",
          "Angle from the horizontal to sigma 1: 30 degrees (counter-clockwise)"},
         {"Field stress: gravity"}},
        {"gravity on the actual ground surface with effective ratios",
         [](CProjectSettings& s) {
             s.loading().gravity.use_actual_ground_surface = true;
             s.loading().gravity.effective_ratios = true;
         },
         {"Using actual ground surface", "Effective stress ratio (horizontal/vertical in-plane): 1"},
         {"Ground surface elevation: 512345.678 m"}},
        {"a seismic stage outside the stages and a reset stage 0",
         [](CProjectSettings& s) {
             s.loading().SetSeismicCoefficients(0.2, 0);
             s.loading().SetSeismicStage(7);
             s.analysis().SetDisplacementResetStages({0, 1});
         },
         {"Seismic load applied in: Stage 7", "Displacements reset after: Stage 0",
          "Displacements reset after: Stage 1"},
         {}},
        {"the seismic load with the load split",
         [](CProjectSettings& s) {
             s.loading().SetSeismicCoefficients(0.2, 0);
             s.loading().SetSeismicInStage(false);
         },
         {"Seismic load applied when load split is applied"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProjectSettings settings;
        SetPlainSettings(settings);
        c.make(settings);
        CQuarvelInfoReport report;
        std::vector<GKT_InfoLine> recorded;
        report.SetProjectSettings(&settings);
        report.SetRecorder(&recorded);
        report.WriteAnalysisSettings();
        report.WriteLoading();
        report.WriteDisplacementReset();
        const auto has = [&](const std::string& start) {
            for (const GKT_InfoLine& l : recorded)
                if (l.text.rfind(start, 0) == 0) return true;
            return false;
        };
        for (const std::string& line : c.present) EXPECT_TRUE(has(line)) << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(has(line)) << line;
    }
}

TEST(QuarvelInfoReport, RecordsListedByTheMeshAndBoltsByTheirMarkedEntities) {
    MeshedModel model;
    CModelData& tables = model.settings.model_data();
    tables.bolts[0].name = "Rockbolt";
    tables.bolts[2].name = "Cable";
    // A bolt of record 2, one whose record is outside the table and an
    // unmarked one of record 0.
    const auto add_bolt = [&](int property, bool marked) {
        auto* bolt = new CSupport_Bolts;
        bolt->SetPropertyIndex(property);
        model.manager.add_entity(bolt, false);
        if (marked) bolt->change_state_flag(kOpSet, kStateMark25);
    };
    model.report.WriteBolts();
    EXPECT_TRUE(model.recorded.empty()) << "no bolt section without a marked bolt";
    add_bolt(2, true);
    add_bolt(35, true);
    add_bolt(-1, true);
    add_bolt(0, false);
    model.report.WriteBolts();
    std::vector<std::string> names;
    for (const GKT_InfoLine& l : model.recorded)
        if (l.kind == GKT_InfoLineKind::sub_heading) names.push_back(l.text);
    EXPECT_EQ(names, std::vector<std::string>{"Bolt name: Cable"});
    ASSERT_GE(model.recorded.size(), 3u);
    EXPECT_EQ(model.recorded[1].text, "Bolt Properties");

    // Materials no element uses are not listed; the heading stays.
    model.recorded.clear();
    model.report.WriteMaterials();
    names.clear();
    for (const GKT_InfoLine& l : model.recorded)
        if (l.kind != GKT_InfoLineKind::text) names.push_back(l.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Material Properties", "Material: Clay", "Properties changed in Stage 2",
                                               "Material: Sand"}));
}

TEST(QuarvelInfoReport, TheMaterialsInUseAreTheMeshsAnswers) {
    // The usage table the section reads gives the answers of the scan over
    // the elements, for used and unused materials and stages.
    MeshedModel model;
    for (int id = 1; id <= CPropertyTables::kMaterialCount; ++id)
        EXPECT_EQ(model.mesh.IsMaterialPresent(id, -1), model.mesh.IsMaterialUsed(id, -1)) << id;
}

TEST(QuarvelInfoReport, CompositeLayersWithAnIndexOutsideTheTablesNameNothing) {
    CProjectSettings settings;
    CModelData& tables = settings.model_data();
    CCompositeProperty& composite = tables.composite_properties[0];
    composite.SetCompositeType(4);
    composite.SetJointPropertyIndex(0, 99);
    composite.SetLinerPropertyIndex(0, -3);
    composite.SetLinerPropertyIndex(1, 1);
    tables.liners[1].name = "Steel";
    CQuarvelInfoReport report;
    std::vector<GKT_InfoLine> recorded;
    report.SetProjectSettings(&settings);
    report.SetRecorder(&recorded);
    report.WriteCompositeLayers(&composite);
    ExpectLines(Lines(recorded), {T("Layer 1 (joint): "), T("Layer 2 (liner): "), T("Layer 3 (liner): Steel")});
}

TEST(QuarvelInfoReport, AStructuralInterfaceNamingLayersOutsideTheTablesStillMarksNothingOutside) {
    // The interface in use names a joint outside the table: the marks are
    // dropped, so no layer is listed for it, and nothing is read outside.
    MeshedModel model;
    model.settings.model_data().structural_properties[0].SetJointPropertyIndex(1, 40);
    model.report.WriteLiners();
    model.report.WriteJoints();
    model.report.WriteStructuralInterfaces();
    std::vector<std::string> headings;
    for (const GKT_InfoLine& l : model.recorded)
        if (l.kind != GKT_InfoLineKind::text) headings.push_back(l.text);
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Structural Interface Properties", "Structural Interface: Interface"}));
    EXPECT_EQ(model.recorded.back().text, "Joint (negative side): ");
}

TEST(QuarvelInfoReport, ReportedKindsAreTheBoundariesSupportsAndAreas) {
    const CQuarvelInfoReport report;
    CBound_Excavation excavation;
    CSupport_Bolts bolt;
    CEnt_Ruler ruler;
    EXPECT_TRUE(report.IsReportedEntityKind(excavation));
    EXPECT_TRUE(report.IsReportedEntityKind(bolt));
    EXPECT_FALSE(report.IsReportedEntityKind(ruler));
    struct Kind : CEntity {
        explicit Kind(int code) { set_type_code(code); }
    };
    for (const int code : {1020, 1025, 1026, 1014, 1006}) EXPECT_TRUE(report.IsReportedEntityKind(Kind(code))) << code;
    for (const int code : {1008, 1009, 1012, 1017, 1019, 1001})
        EXPECT_FALSE(report.IsReportedEntityKind(Kind(code))) << code;
}

TEST(QuarvelInfoReport, ADialogsPrintoutHasSmallUnderlinedHeadingsAtTheMargin) {
    MeshedModel model;
    CRtfPrintReport printout;
    printout.BeginDocument();
    CQuarvelInfoReport report;
    report.SetProjectSettings(&model.settings);
    report.SetUnits(&model.units);
    report.SetRtfReport(&printout);
    report.WriteMaterialStageChanges(&model.settings.model_data().materials[0], true, true, 3, nullptr, DBL_MAX,
                                     DBL_MAX);
    const std::string& rtf = printout.GetRtf();
    EXPECT_NE(rtf.find("\n\\par\\plain\\f3\\fs14     \\plain\\f3\\fs16\\ul Properties changed in Stage 2 \\ul0"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\n\\par\\plain\\f3\\fs14          \\plain\\f3\\fs16 Young's modulus: 5000 MPa (factor = 0.5) "),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\plain\\f3\\fs16 Elastic type: isotropic "), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("Piezo to use"), std::string::npos) << "groups 3 leave the groundwater out";
}

TEST(QuarvelInfoReport, TheLineKindsOfTheReportAndOfADialog) {
    const CReportLineKinds report = GetReportLineKinds(false);
    const CReportLineKinds dialog = GetReportLineKinds(true);
    EXPECT_EQ(report.base_indent, 1);
    EXPECT_EQ(report.text, GKT_InfoLineKind::text);
    EXPECT_EQ(report.heading, GKT_InfoLineKind::sub_heading);
    EXPECT_EQ(dialog.base_indent, 0);
    EXPECT_EQ(dialog.text, GKT_InfoLineKind::small_text);
    EXPECT_EQ(dialog.heading, GKT_InfoLineKind::small_heading);
}

TEST(QuarvelInfoReport, StageChangesOfLinersAndJointsAndAMaterialsOwnFieldStress) {
    MeshedModel model;
    CModelData& tables = model.settings.model_data();
    CLinerProperties& liner = tables.liners[0];
    liner.name = "Shotcrete";
    model.report.WriteLinerStageChanges(&liner, true, false);
    EXPECT_EQ(model.recorded.size(), 7u) << "no stage factors: the description only";

    model.recorded.clear();
    CJointProperties& joint = tables.joints[0];
    joint.staged_slip = 1;
    joint.stage_factors[2].defined = 1;
    joint.stage_factors[2].factors[CJointStageFactors::kShearStiffness] = 2;
    model.settings.analysis().SetStageNames({"Stage 1", "Stage 2", "Bolting {north}"});
    model.report.WriteJointStageChanges(&joint, true, false);
    ASSERT_GE(model.recorded.size(), 2u);
    const std::vector<Line> lines = Lines(model.recorded);
    const std::vector<Line> tail(lines.end() - 2, lines.end());
    ExpectLines(tail, {{kSub, 1, "Properties changed in Bolting {north}"},
                       {2, 2, "Shear stiffness: 20000 MPa/m (factor = 2)"}});

    model.recorded.clear();
    CMaterialProperties& sand = tables.materials[1];
    sand.SetCustomFieldStress(true);
    sand.own_gravity.ground_elevation = 4500000.25;
    sand.own_gravity.use_actual_ground_surface = false;
    model.report.WriteMaterialStageChanges(&sand, true, false, kDescribeAll, nullptr, DBL_MAX, DBL_MAX);
    std::vector<std::string> texts;
    for (const GKT_InfoLine& l : model.recorded) texts.push_back(l.text);
    const auto at = std::find(texts.begin(), texts.end(), "Custom Field Stress:");
    ASSERT_NE(at, texts.end());
    ASSERT_GE(texts.end() - at, 3);
    EXPECT_EQ(*(at + 1), "Field stress: gravity");
    EXPECT_EQ(*(at + 2), "Ground surface elevation: 4500000.25 m");
}
