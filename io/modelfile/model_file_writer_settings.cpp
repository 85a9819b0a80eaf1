/*
 * Writes the sections for loading, the strength reduction area, stage names, mesh setup,
 * discretization regions and groundwater, along with the beam nodes that differ from their stored
 * ones. The methods do not call one another; they read the writer's settings, mesh and document
 * and send out rows that are either labelled or known by position. Displacement control and
 * changed beam nodes are left out when there is nothing to list, while the other sections are
 * always written.
 */
#include "io/modelfile/model_file_writer.h"

#include <string>

#include "framework/core/formatting.h"
#include "io/modelfile/model_file_document.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

std::string G(double v) { return FormatRoundTrip(v); }

// A position or an elevation: plain digits at real-world coordinates.
std::string Place(double v) { return FormatRoundTrip(v, kPositionDigits); }

const char* GroundwaterMethodName(int method) {
    switch (method) {
    case CGroundwaterSettings::kTotalHeadGrid: return "Total Head Grid";
    case CGroundwaterSettings::kPressureHeadGrid: return "Pressure Head Grid";
    case CGroundwaterSettings::kPorePressureGrid: return "Pore Pressure Grid";
    case CGroundwaterSettings::kFiniteElement: return "Finite Element Analysis";
    // Any method without a case above is written under this name.
    default: return "piezometric lines";
    }
}

// The region kinds of the file: 1 made from an excavation, 2 from the
// external boundary, -1 drawn by the user.
int FileRegionKind(int kind) {
    switch (kind) {
    case kTypeExcavation: return 1;
    case kTypeExternal: return 2;
    default: return -1;
    }
}

}  // namespace

bool CModelFileWriter::WriteLoadingSections() {
    const CLoadingSettings& loading = settings_.loading();
    const int stages = settings_.analysis().GetStageCount();
    double horizontal = 0.0, vertical = 0.0;
    loading.GetSeismicCoefficients(horizontal, vertical);
    Out("\nseismic:\n");
    // The stage number is written even when the flag before it is 0, which keeps the row at four
    // values.
    OutLine(G(horizontal) + ' ' + G(vertical) + plat::format_c(" %d %d", loading.IsSeismicInStage() ? 1 : 0,
                                                               loading.GetSeismicStage()));

    const CConstantFieldStress& c = loading.constant;
    const CGravityFieldStress& g = loading.gravity;
    Out("\nfield stress:\n");
    // Constant and gravity values both go out whatever the field stress type in the first column.
    // The 1 and 0 ahead of the three flags are fixed text with no setting behind them.
    OutLine(std::to_string(loading.field_stress_type) + ' ' + G(c.sigma1) + ' ' + G(c.sigma3) + ' ' + G(c.sigma_z) +
            ' ' + G(c.angle) + ' ' + Place(g.ground_elevation) + ' ' + G(g.unit_weight) + ' ' + G(g.ratio_in_plane) +
            ' ' + G(g.ratio_out_of_plane) + ' ' + G(g.locked_in_in_plane) + ' ' + G(g.locked_in_out_of_plane) +
            plat::format_c(" 1 0 %d %d %d", loading.IsLoadSplit() ? 1 : 0, g.use_actual_ground_surface ? 1 : 0,
                           g.effective_ratios ? 1 : 0));

    Out("\nload split:\n");
    std::string row;
    // Each factor brings its own leading blank, so the row starts with one. With no stages the row
    // is an empty line.
    for (int s = 0; s < stages; ++s) row += ' ' + G(loading.GetLoadSplitFactor(s));
    OutLine(row);

    const std::vector<int>& reset = settings_.analysis().GetDisplacementResetStages();
    if (!reset.empty()) {
        Out("\ndisplacement control:\n");
        Out(plat::format_c("  number: %d\n", int(reset.size())));
        for (const int stage : reset) Out(plat::format_c("    stage: %d\n", stage));
    }
    return true;
}

bool CModelFileWriter::WriteSSRZone() {
    const CAnalysisSettings& a = settings_.analysis();
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    a.GetSearchArea(x1, y1, x2, y2);
    Out("\nSSR_zone:\n");
    // The flag comes from HasSearchArea, whereas WriteElements asks HasValidSearchArea before it
    // splits the elements by area. The corners are written even when the flag is 0.
    OutLine(std::string(a.HasSearchArea() ? "1" : "0") + ' ' + Place(x1) + ' ' + Place(y1) + ' ' + Place(x2) + ' ' +
            Place(y2));
    return true;
}

bool CModelFileWriter::WriteChangedBeamNodes() {
    if (mesh_ == nullptr) return true;
    // Rows are gathered first because their number must stand ahead of them, and because the
    // heading is dropped when there are none.
    std::string rows;
    int count = 0;
    for (int i = 0; i < mesh_->GetLinerElementCount(); ++i) {
        int first = 0, last = 0, stored_first = 0, stored_last = 0;
        if (!mesh_->GetChangedBeamNodes(i, first, last, stored_first, stored_last)) continue;
        // Skips an element whose end nodes both equal the stored ones. Ends 12 and 15 stored as 12
        // and 14 give the row 12 15 12 14.
        if (first == stored_first && last == stored_last) continue;
        rows += plat::format_c("%d %d %d %d\n", first, last, stored_first, stored_last);
        ++count;
    }
    if (count == 0) return true;
    Out("\nChanged_Beam_Nodes:\n");
    Out(plat::format_c("%d\n", count));
    Out(rows);
    return true;
}

bool CModelFileWriter::WriteStageNames() {
    const std::vector<std::string>& names = settings_.analysis().GetStageNames();
    Out("\nstage_names:\n");
    // The number of names tells how many lines follow, so each name has to stay on exactly one
    // line.
    Out(plat::format_c("  number: %d\n", int(names.size())));
    for (const std::string& name : names) {
        std::string line;
        for (const char c : name) {
            // Line breaks are dropped without a blank in their place: a name of two lines, A and
            // B, becomes AB.
            if (c != '\r' && c != '\n') line += c;
        }
        // An empty line would read as no name.
        OutLine(line.empty() ? " " : line);
    }
    return true;
}

bool CModelFileWriter::WriteMeshSetup() {
    const CModelData& m = settings_.model_data();
    Out("\nmesh setup:\n");
    // The three factors of a solid analysis have no place in this model.
    OutLine(plat::format_c("%d %d %d %d ", m.mesh_type, m.element_type, m.excavation_nodes, m.external_nodes) +
            G(m.expansion_factor) + ' ' + G(m.gradation_factor));
    return true;
}

void CModelFileWriter::WriteDiscRegions() {
    const CModelData& m = settings_.model_data();
    const CEnt_Discretization* discretization = document_.GetDiscretization();
    // Without a discretization the count is 0, so the loop below never touches the null pointer,
    // yet the heading and both setup lines are still written.
    const int count = discretization != nullptr ? discretization->GetRegionCount() : 0;
    Out("\ndisc regions:\n");
    Out(plat::format_c("  %d %d\n", m.advanced_discretization != 0 ? 1 : 0, m.approximate_element_count));
    Out(plat::format_c("  %d\n", count));
    for (int i = 0; i < count; ++i) {
        const CDiscretizationRegion* region = discretization->GetRegion(i);
        const int points = int(region->polygon.get_count());
        // The region's line ends with its number of points, which is the number of coordinate
        // lines after it.
        OutLine(plat::format_c("    %d, ", FileRegionKind(region->kind)) + G(region->element_length) + ", " +
                G(region->gradation) + plat::format_c(", %d", points));
        for (int p = 0; p < points; ++p) OutLine("      " + Place(region->polygon[std::size_t(p)].x) + ", " +
                                                 Place(region->polygon[std::size_t(p)].y));
    }
}

bool CModelFileWriter::WriteGroundwaterSetup() {
    const CGroundwaterSettings& g = settings_.groundwater();
    std::string method;
    g.GetInterpolationMethodName(method);
    Out("\ngroundwater setup:\n");
    Out("gw_interp: " + method + "\n");
    // The std::string is needed because two C strings cannot be joined with a plus sign.
    Out(std::string("gw_type: ") + GroundwaterMethodName(g.method) + "\n");
    Out("pore_fluid_uw: " + G(g.unit_weight_of_water) + "\n");
    Out(std::string("water_and_stress: ") + (g.stress_with_groundwater != 0 ? "1" : "0") + "\n");
    Out("tolerance_water: " + G(g.tolerance) + "\n");
    Out(plat::format_c("iterations_water: %d\n", g.iterations));
    return true;
}
