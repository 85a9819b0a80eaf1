// The report's title, settings, loading, mesh and displacement-reset sections.
#include <exception>
#include <string>
#include <vector>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/project_settings.h"
#include "report/quarvel_info_report.h"

namespace {

using Kind = GKT_InfoLineKind;

// The mesh's statistics divisions for the time of a computation, set back
// however it ends.
class QualityDivisionsScope {
public:
    QualityDivisionsScope(QXMesh& mesh, int divisions) : mesh_(mesh), kept_(mesh.GetQualityStatDivisions()) {
        mesh_.SetQualityStatDivisions(divisions);
    }
    ~QualityDivisionsScope() { mesh_.SetQualityStatDivisions(kept_); }
    QualityDivisionsScope(const QualityDivisionsScope&) = delete;
    QualityDivisionsScope& operator=(const QualityDivisionsScope&) = delete;

private:
    QXMesh& mesh_;
    int kept_;
};

std::string PoorLine(int count, int elements, const char* reason) {
    return FormatString("%d of %d Elements ( %.1f %% of elements) are poor quality elements%s", count, elements,
                        100.0 * double(count) / double(elements), reason);
}

}  // namespace

void CQuarvelInfoReport::WriteTitle() {
    WriteLine("Quarvel Analysis Information", Kind::title);
    WriteLine(std::string(), Kind::text);
    WriteLine("Document Name", Kind::heading);
    WriteLine(std::string(), Kind::text);
    const plat::Document* document = GetDocument();
    if (!document && GetViewer()) document = GetViewer()->GetDocument();
    WriteLine(document ? document->GetTitle() : std::string(), Kind::text);
}

void CQuarvelInfoReport::WriteAnalysisSettings() {
    if (!settings_) return;
    const CAnalysisSettings& a = settings_->analysis();
    const CGroundwaterSettings& water = settings_->groundwater();
    WriteSectionHeading("Project Settings", true);
    WriteLine("General", Kind::sub_heading);
    WriteLine("   Project Title: " + a.GetTitle(), Kind::text);
    const std::pair<const char*, const std::string*> texts[] = {{"   Analysis: ", &a.GetAnalysisText()},
                                                                {"   Comments: ", &a.GetComments()},
                                                                {"   Author: ", &a.GetAuthor()},
                                                                {"   Company: ", &a.GetCompany()}};
    for (const auto& [caption, text] : texts)
        if (!text->empty()) WriteLine(caption + *text, Kind::text);
    WriteLine(a.GetStageCount() == 1 ? std::string("   Single stage model")
                                     : FormatString("   Number of Stages: %d", a.GetStageCount()),
              Kind::text);
    if (a.GetAnalysisType() == CAnalysisSettings::kPlaneStrain) WriteLine("   Analysis Type: Plane Strain", Kind::text);
    if (a.GetAnalysisType() == CAnalysisSettings::kAxisymmetric)
        WriteLine("   Analysis Type: Axisymmetric", Kind::text);
    switch (a.GetSolverType()) {
    case CAnalysisSettings::kSolverGauss: WriteLine("   Solver Type: Gaussian Elimination", Kind::text); break;
    case CAnalysisSettings::kSolverConjugateGradient:
        WriteLine("   Solver Type: Conjugate Gradient", Kind::text);
        break;
    case CAnalysisSettings::kSolverJacobiConjugateGradient:
        WriteLine("   Solver Type: Pre-Conjugate Gradient", Kind::text);
        break;
    default: break;
    }
    WriteLine("   Units: " + UnitSystemDescription(units().get_system()), Kind::text);

    const bool groundwater_only =
        water.method == CGroundwaterSettings::kFiniteElement && water.stress_with_groundwater == 0;
    if (!groundwater_only) {
        WriteLine("Stress Analysis", Kind::sub_heading);
        WriteLine(FormatString("   Maximum Number of Iterations: %d", a.GetMaxIterations()), Kind::text);
        WriteLine(FormatString("   Tolerance: %g", a.GetTolerance()), Kind::text);
        WriteLine(a.GetLoadSteps() == 0 ? std::string("   Number of Load Steps: Automatic")
                                        : FormatString("   Number of Load Steps: %d", a.GetLoadSteps()),
                  Kind::text);
        WriteLine(a.GetConvergenceCriterion() != 0 ? "   Convergence Type: Square Root Energy"
                                                   : "   Convergence Type: Absolute Energy",
                  Kind::text);
        WriteLine(a.GetBrittleFailure() ? "   Tensile Failure: Reduces Shear Strength"
                                        : "   Tensile Failure: Does Not Reduce Shear Strength",
                  Kind::text);
    }

    WriteLine("Groundwater", Kind::sub_heading);
    switch (water.method) {
    case CGroundwaterSettings::kPiezometricLines: WriteLine("   Method: Piezometric Lines", Kind::text); break;
    case CGroundwaterSettings::kTotalHeadGrid: WriteLine("   Method: Grid (Total Head)", Kind::text); break;
    case CGroundwaterSettings::kPressureHeadGrid: WriteLine("   Method: Grid (Pressure Head)", Kind::text); break;
    case CGroundwaterSettings::kPorePressureGrid: WriteLine("   Method: Grid (Pore Pressure)", Kind::text); break;
    case CGroundwaterSettings::kFiniteElement: WriteLine("   Method: Finite Element Analysis", Kind::text); break;
    default: break;
    }
    WriteLine(FormatString("   Pore Fluid Unit Weight: %g %s", water.unit_weight_of_water,
                           units().unit_weight_label(kUnitWord).c_str()),
              Kind::text);
    if (water.method >= CGroundwaterSettings::kTotalHeadGrid &&
        water.method <= CGroundwaterSettings::kPorePressureGrid) {
        std::string name;
        water.GetInterpolationMethodName(name);
        WriteLine("   Grid Interpolation: " + name, Kind::text);
    } else if (water.method == CGroundwaterSettings::kFiniteElement) {
        WriteLine(FormatString("   Maximum Number of Iterations: %d", water.iterations), Kind::text);
        WriteLine(FormatString("   Tolerance: %g", water.tolerance), Kind::text);
    }

    if (!a.IsStrengthReduction()) return;
    WriteLine("Strength Reduction", Kind::sub_heading);
    WriteLine(FormatString("   Inital Estimate of SRF: %g", a.GetInitialSRF()), Kind::text);
    if (a.IsAutoSRF()) {
        WriteLine(std::string("   Step Size: ") + "Automatic", Kind::text);
        WriteLine(FormatString("      Tolerance (SRF): %g", a.GetDeltaFS()), Kind::text);
    } else {
        WriteLine(std::string("   Step Size: ") + "Custom", Kind::text);
        WriteLine(FormatString("      Final SRF: %g", a.GetFinalSRF()), Kind::text);
        WriteLine(FormatString("      Step Size: %g", a.GetSRFStep()), Kind::text);
    }
    if (a.HasSearchArea()) {
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        a.GetSearchArea(xmin, ymin, xmax, ymax);
        WriteLine("   Limit SSR Search Area: Yes", Kind::text);
        // Corners of the model's coordinates: every digit that reads back.
        WriteLine("      minx: " + FormatRoundTrip(xmin, kShownDigits), Kind::text);
        WriteLine("      maxx: " + FormatRoundTrip(xmax, kShownDigits), Kind::text);
        WriteLine("      miny: " + FormatRoundTrip(ymin, kShownDigits), Kind::text);
        WriteLine("      maxy: " + FormatRoundTrip(ymax, kShownDigits), Kind::text);
    } else {
        WriteLine("   Limit SSR Search Area: No", Kind::text);
    }
    WriteLine(a.GetAccelerateSRF() != 0 ? "   Accelerate SSR Analysis: Yes" : "   Accelerate SSR Analysis: No",
              Kind::text);
    if (a.GetUserDefinedSRF() != 0) {
        WriteLine("   Convergence Parameters: User-Defined", Kind::text);
        WriteLine(FormatString("      Tolerance (Stress Analysis): %g", a.GetToleranceSRF()), Kind::text);
        WriteLine(FormatString("      Maximum Number of Iterations: %d", a.GetMaxIterationsSRF()), Kind::text);
        WriteLine(a.GetConvergenceTypeSRF() != 0 ? "      Convergence Type: Square Root Energy"
                                                 : "      Convergence Type: Absolute Energy",
                  Kind::text);
    } else {
        WriteLine("   Convergence Parameters: Automatic", Kind::text);
    }
}

void CQuarvelInfoReport::WriteLoading() {
    if (!settings_) return;
    const CLoadingSettings& loading = settings_->loading();
    WriteSectionHeading("Field Stress", true);
    WriteFieldStress(&loading.gravity, &loading.constant);
    if (loading.IsLoadSplit()) {
        WriteLine("Load Split:", Kind::text);
        const CAnalysisSettings& a = settings_->analysis();
        for (int s = 0; s < a.GetStageCount(); ++s)
            WriteLine(FormatString("%s: %g%%", a.GetStageName(s).c_str(), 100.0 * loading.GetLoadSplitFactor(s)),
                      Kind::text);
    }
    double horizontal = 0.0, vertical = 0.0;
    loading.GetSeismicCoefficients(horizontal, vertical);
    if (horizontal == 0.0 && vertical == 0.0) return;
    WriteSectionHeading("Seismic Loading", true);
    WriteLine(FormatString("Horizontal seismic load coefficient: %g (positive to the right)", horizontal), Kind::text);
    WriteLine(FormatString("Vertical seismic load coefficient: %g (positive up)", vertical), Kind::text);
    WriteLine(loading.IsSeismicInStage() ? "Seismic load applied in: " + StageNameOfNumber(loading.GetSeismicStage())
                                         : std::string("Seismic load applied when load split is applied"),
              Kind::text);
}

void CQuarvelInfoReport::WriteFieldStress(const CGravityFieldStress* gravity, const CConstantFieldStress* constant) {
    if (!settings_ || !gravity || !constant) return;
    const int analysis = settings_->analysis().GetAnalysisType();
    const CLoadingSettings& loading = settings_->loading();
    const std::string pressure = units().pressure_label(kUnitWord);
    if (loading.field_stress_type == CLoadingSettings::kConstantFieldStress) {
        WriteLine("Field stress: constant", Kind::text);
        if (analysis == CAnalysisSettings::kPlaneStrain) {
            WriteLine(FormatString("Sigma one: %g %s (compression positive)", constant->sigma1, pressure.c_str()),
                      Kind::text);
            WriteLine(FormatString("Sigma three: %g %s (compression positive)", constant->sigma3, pressure.c_str()),
                      Kind::text);
            WriteLine(FormatString("Sigma Z: %g %s (compression positive)", constant->sigma_z, pressure.c_str()),
                      Kind::text);
            WriteLine(
                FormatString("Angle from the horizontal to sigma 1: %g degrees (counter-clockwise)", constant->angle),
                Kind::text);
        } else if (analysis == CAnalysisSettings::kAxisymmetric) {
            WriteLine(
                FormatString("Horizontal Stress: %g %s (compression positive)", constant->sigma1, pressure.c_str()),
                Kind::text);
            WriteLine(FormatString("Vertical Stress: %g %s (compression positive)", constant->sigma3, pressure.c_str()),
                      Kind::text);
        }
        return;
    }
    if (loading.field_stress_type != CLoadingSettings::kGravityFieldStress) return;
    WriteLine("Field stress: gravity", Kind::text);
    if (gravity->use_actual_ground_surface) {
        WriteLine("Using actual ground surface", Kind::text);
    } else {
        // An elevation of the model's coordinates: every digit that reads back.
        WriteLine(FormatString("Ground surface elevation: %s %s", FormatRoundTrip(gravity->ground_elevation, kShownDigits).c_str(),
                               units().length_label(kUnitWord).c_str()),
                  Kind::text);
        WriteLine(FormatString("Unit weight of overburden: %g %s", gravity->unit_weight,
                               units().unit_weight_label(kUnitWord).c_str()),
                  Kind::text);
    }
    const std::string ratio = std::string(loading.gravity.effective_ratios ? "Effective " : "Total ") + "stress ratio";
    if (analysis == CAnalysisSettings::kPlaneStrain) {
        WriteLine(ratio + FormatString(" (horizontal/vertical in-plane): %g", gravity->ratio_in_plane), Kind::text);
        WriteLine(ratio + FormatString(" (horizontal/vertical out-of-plane): %g", gravity->ratio_out_of_plane),
                  Kind::text);
        WriteLine(FormatString("Locked-in horizontal stress (in-plane): %g", gravity->locked_in_in_plane), Kind::text);
        WriteLine(FormatString("Locked-in horizontal stress (out-of-plane): %g", gravity->locked_in_out_of_plane),
                  Kind::text);
    } else if (analysis == CAnalysisSettings::kAxisymmetric) {
        WriteLine(ratio + FormatString(" (horizontal/vertical): %g", gravity->ratio_in_plane), Kind::text);
    }
}

void CQuarvelInfoReport::WriteMeshInfo() {
    if (!settings_) return;
    const CModelData& setup = settings_->model_data();
    WriteSectionHeading("Mesh", true);
    switch (setup.mesh_type) {
    case kSettingsMeshGraded: WriteLine("Mesh type: graded", Kind::text); break;
    case kSettingsMeshUniform: WriteLine("Mesh type: uniform", Kind::text); break;
    case kSettingsMeshRadial:
        WriteLine(FormatString("Mesh type: radial, with expansion factor = %g", setup.expansion_factor), Kind::text);
        break;
    case kSettingsMeshNone: WriteLine("Mesh type: no internal nodes", Kind::text); break;
    default: break;
    }
    switch (setup.element_type) {
    case kSettingsElementT3: WriteLine("Element type: 3 noded triangles", Kind::text); break;
    case kSettingsElementT6: WriteLine("Element type: 6 noded triangles", Kind::text); break;
    case kSettingsElementQ4: WriteLine("Element type: 4 noded quadrilaterals", Kind::text); break;
    case kSettingsElementQ8: WriteLine("Element type: 8 noded quadrilaterals", Kind::text); break;
    default: break;
    }
    if (!mesh_) return;
    const CAnalysisSettings& a = settings_->analysis();
    int nodes = 0, elements = 0;
    if (a.GetStageCount() == 1) {
        mesh_->CountStageElementsAndNodes(0, nodes, elements);
        WriteLine(FormatString("Number of elements: %d", elements), Kind::text);
        WriteLine(FormatString("Number of nodes: %d", nodes), Kind::text);
    } else {
        // Every stage's counts from one pass over the elements.
        std::vector<int> stage_nodes, stage_elements;
        mesh_->CountElementsAndNodesByStage(a.GetStageCount(), stage_nodes, stage_elements);
        for (int s = 0; s < int(stage_nodes.size()); ++s) {
            const std::string name = a.GetStageName(s);
            WriteLine(FormatString("Number of elements on %s: %d", name.c_str(), stage_elements[std::size_t(s)]),
                      Kind::text);
            WriteLine(FormatString("     Number of nodes on %s: %d", name.c_str(), stage_nodes[std::size_t(s)]),
                      Kind::text);
        }
    }

    WriteSectionHeading("Mesh Quality", true);
    // One division more than the mesh's setting: the worst element and a
    // line for each division's share.
    const int n = mesh_->GetQualityStatDivisions() + 1;
    CMeshQualityStatistics q;
    bool computed = false;
    try {
        const QualityDivisionsScope divisions(*mesh_, n);
        mesh_->ComputeQualityStatistics(&q);
        computed = true;
    } catch (const std::exception&) {
        // A mesh too large to sort its qualities shows its limits only.
    }
    if (computed && q.element_count > 0 && q.poor_count > 0) {
        WriteLine(PoorLine(q.poor_count, q.element_count, " "), Kind::text);
        WriteLine(PoorLine(q.side_ratio_count, q.element_count, " because of the side length ratio"), Kind::text);
        WriteLine(PoorLine(q.min_angle_count, q.element_count, " because of the minimum interior angle"), Kind::text);
        WriteLine(PoorLine(q.max_angle_count, q.element_count, " because of the maximum interior angle"), Kind::text);
        WriteLine("  (elements can be of poor quality for more than one reason)", Kind::text);
        const std::size_t values = std::size_t(n);
        if (n >= 1 && q.side_ratios.size() == values && q.min_angles.size() == values &&
            q.max_angles.size() == values) {
            WriteLine(std::string(), Kind::text);
            WriteLine("Mesh Quality Statistics", Kind::sub_heading);
            WriteLine(FormatString("The worst element has (ratio = %.2f), (min angle = %.2f) (max angle = %.2f)",
                                   q.side_ratios[0], q.min_angles[0], q.max_angles[0]),
                      Kind::text);
            for (int i = 1; i < n; ++i) {
                const std::size_t k = std::size_t(i);
                WriteLine(
                    FormatString("%.1f%% of elements have: (ratios > %.1f), (min angles < %.1f) (max angles > "
                                 "%.1f)",
                                 100.0 * double(i) / double(n - 1), q.side_ratios[k], q.min_angles[k], q.max_angles[k]),
                    Kind::text);
            }
            WriteLine(std::string(), Kind::text);
        }
    } else if (computed) {
        WriteLine("All elements are of good quality", Kind::text);
    }
    double ratio = 0.0, min_angle = 0.0, max_angle = 0.0;
    if (mesh_->IsTriangular())
        mesh_->GetTriangleQualityLimits(ratio, min_angle, max_angle);
    else
        mesh_->GetQuadQualityLimits(ratio, min_angle, max_angle);
    WriteLine("Poor quality elements are those with:", Kind::text);
    WriteLine(FormatString("    (maximum side length) / (minimum side length)  > %.2f", ratio), Kind::text);
    WriteLine(FormatString("    Minimum interior angle < %.1f degrees", min_angle), Kind::text);
    WriteLine(FormatString("    Maximum interior angle > %.1f degrees", max_angle), Kind::text);
}

void CQuarvelInfoReport::WriteDisplacementReset() {
    if (!settings_) return;
    const std::vector<int>& stages = settings_->analysis().GetDisplacementResetStages();
    if (stages.empty()) return;
    WriteSectionHeading("Reset Displacements", true);
    for (const int number : stages) WriteLine("Displacements reset after: " + StageNameOfNumber(number), Kind::text);
}
