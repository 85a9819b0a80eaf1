/*
 * Turns the records of a loaded Vantle2D file into a Quarvel document. Import runs the steps in a
 * fixed order: settings and material, excavations, external boundary, mesh, then restraints and
 * loads, which work on the mesh and geometry made before them. BuildExternalBoundary leaves the
 * corners of the outline in corners_ for ApplyRestraints. Problems that need not stop the import
 * set flags, which ShowWarnings turns into messages at the end. A user who declines to go on after
 * a failed excavation ends the geometry steps early, and Import returns false.
 */
#include "io/exchange/vantle/vantle_importer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "io/exchange/strength/generalized_hoek_brown.h"
#include "io/exchange/vantle/vantle_file.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"

namespace {

constexpr const char* kInvalidHoekBrown =
    "Vantle2D file gives invalid generalized Hoek-Brown values;\nthe material keeps its strength.";
constexpr const char* kNoGeometry =
    "The Vantle2D file holds no excavation and no ground surface:\nthere is no model to import.";

CPointList ToPointList(const std::vector<DPoint>& points) {
    CPointList list;
    for (const DPoint& p : points) list.append(p);
    return list;
}

// The inputs the generalized Hoek-Brown formulas are defined for.
bool ValidHoekBrownInputs(double sigci, double mi, double gsi, double d) {
    // The range tests below would already reject a NaN, but an infinite sigci or mi would pass
    // them, as those two have no upper limit.
    if (!std::isfinite(sigci) || !std::isfinite(mi) || !std::isfinite(gsi) || !std::isfinite(d)) return false;
    // Strength and mi must be above zero, while the limits of GSI (0 and 100) and of D (0 and 1)
    // are themselves allowed.
    return sigci > 0.0 && mi > 0.0 && gsi >= 0.0 && gsi <= 100.0 && d >= 0.0 && d <= 1.0;
}

// The older format closes its chains on the first point; the boundary and
// its loads take each point once, so that n pressures meet n vertices.
std::vector<DPoint> ExcavationPoints(const CVantleExcavation& record) {
    std::vector<DPoint> points = record.vertices;
    // A square stored as five points, the last on the first, comes back as four; one stored as
    // four is unchanged. The size test keeps a single point from being compared with itself and
    // removed. The work is done on a copy, so the file's record stays as read.
    if (points.size() > 1 && points.front().is_equal(points.back())) points.pop_back();
    return points;
}

}  // namespace

// Without a document nothing is looked up. Import tests all the pointers, including a settings
// object that was not found, before it uses them.
CVantleImporter::CVantleImporter(CVantleFile& file, CQuarvelDoc* document) : file_(file), document_(document) {
    if (!document_) return;
    units_ = &document_->get_units();
    manager_ = &document_->get_entity_manager();
    settings_ = CProjectSettings::Find(*manager_);
}

CVantleImporter::~CVantleImporter() = default;

// Returns true only when every excavation was added and no question was answered with a refusal.
// False after the first checks does not mean an untouched document: title, units, stress, material
// and the excavations added so far stay in it.
bool CVantleImporter::Import() {
    if (!document_ || !units_ || !manager_ || !settings_) return false;
    // A file without them (one cut before its excavation data, say) would
    // open as an empty model without a word.
    if (file_.excavations.empty() && file_.ground_surfaces.empty()) {
        plat::message_box(kNoGeometry, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }

    settings_->analysis().SetTitle(file_.project_info.job_title);
    units_->set_system(static_cast<int>(file_.unit_system));

    ImportFieldStress();
    ImportMaterial();
    const bool completed = ImportExcavations();
    // The mesh needs the external boundary, and restraints and loads are given after the mesh
    // exists. An import broken off by the user skips all four.
    if (completed) {
        BuildExternalBoundary();
        MeshModel();
        ApplyRestraints();
        ApplyLoads();
    }
    // Runs for a broken-off import as well, so the views show what was added and the warnings
    // collected so far still appear.
    document_->UpdateAllViews(nullptr, 0, nullptr);
    ShowWarnings();
    return completed;
}

void CVantleImporter::ImportFieldStress() {
    const CVantleProjectInfo& info = file_.project_info;
    const CVantleAnalysisData& data = file_.analysis_data;
    // The return comes before any loading setting is touched, so the document keeps the field
    // stress it had, and the user is told to define one.
    if (info.analysis_type != 0) {
        unsupported_ = complete_plane_strain_ = true;
        return;
    }
    CLoadingSettings& loading = settings_->loading();
    // Only types 0 and 1 are carried over. With another value the loading settings stay as they
    // are, and just the stress symbol is refreshed.
    if (info.stress_type == 0) {
        loading.field_stress_type = CLoadingSettings::kConstantFieldStress;
        loading.constant.sigma1 = data.sigma1;
        loading.constant.sigma3 = data.sigma3;
        loading.constant.sigma_z = data.sigmaz;
        loading.constant.angle = data.angle;
    } else if (info.stress_type == 1) {
        loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
        CGravityFieldStress& gravity = loading.gravity;
        gravity.ratio_in_plane = data.inplane_stress_ratio;
        gravity.ratio_out_of_plane = data.outplane_stress_ratio;
        // The file's gravity values include no locked-in stress, so both are cleared rather than
        // left at what the document held before.
        gravity.locked_in_in_plane = 0.0;
        gravity.locked_in_out_of_plane = 0.0;
        gravity.ground_elevation = data.elevation;
        gravity.unit_weight = data.unit_weight;
        gravity.use_actual_ground_surface = !file_.ground_surfaces.empty();
    }
    if (CEnt_StressBlock* symbol = document_->GetStressBlock()) symbol->SetFieldStress(&loading);
}

// Writes into the document's first material and leaves the others alone. Name, initial loading and
// elasticity are set before the strength, so they hold even when the strength is refused.
void CVantleImporter::ImportMaterial() {
    std::vector<CMaterialProperties>& materials = settings_->model_data().materials;
    if (materials.empty()) return;
    CMaterialProperties& m = materials.front();
    const CVantleProjectInfo& info = file_.project_info;
    const CVantleAnalysisData& data = file_.analysis_data;
    m.SetName("Vantle2D");
    // Body force is added to the initial loading only when the file has a ground surface;
    // otherwise the field stress stands alone.
    m.initial_loading = file_.ground_surfaces.empty() ? CMaterialProperties::kLoadingFieldStress
                                                      : CMaterialProperties::kLoadingFieldStressAndBodyForce;
    m.unit_weight = data.unit_weight;
    if (info.elastic_type == 0) {
        m.elastic_type = CMaterialProperties::kIsotropic;
        m.youngs_modulus = data.Em;
        m.poisson = data.poisson_ratio;
    } else {
        m.elastic_type = CMaterialProperties::kTransverselyIsotropic;
        m.e1 = data.Em1;
        m.e2 = data.Em2;
        m.shear_modulus = data.G12;
        m.anisotropy_angle = data.angle1X;
        m.nu12 = data.pr12;
        m.nu1z = data.pr1Z;
    }
    m.material_type = CMaterialProperties::kElastic;

    if (info.strength_type == 0) {
        m.failure_criterion = CMaterialProperties::kMohrCoulomb;
        m.tensile_strength = data.sigt;
        m.peak_cohesion = data.cohesion;
        m.peak_friction = data.phi;
        // The file gives one set of strength values, so residual equals peak here, as it does in
        // the Hoek-Brown branch below.
        m.residual_cohesion = data.cohesion;
        m.residual_friction = data.phi;
    } else if (info.strength_type == 1) {
        // Starts from the directly given values. With use_gsi set, mb, s and a are replaced by
        // those computed from GSI, mi and D, and ucs by sigci_gsi.
        double ucs = data.sigci_mb, mb = data.mb, s = data.s, a = data.a;
        if (info.use_gsi) {
            if (!ValidHoekBrownInputs(data.sigci_gsi, data.mi, data.GSI, data.D)) {
                // Leaves before the failure criterion is assigned, so the material's criterion and
                // strength values stay a matching set. ShowWarnings reports it later.
                invalid_hoek_brown_ = true;
                return;
            }
            CGeneralizedHoekBrown criterion;
            criterion.SetInputs(data.sigci_gsi, data.mi, data.GSI, data.D);
            // Only receives an output of GetParameters; the strength stored in the material is the
            // file's own sigci_gsi.
            double sigci = 0.0;
            criterion.GetParameters(&sigci, &mb, &s, &a);
            ucs = data.sigci_gsi;
        }
        m.failure_criterion = CMaterialProperties::kGeneralizedHoekBrown;
        m.ghb_ucs = ucs;
        m.ghb_mb = m.ghb_residual_mb = mb;
        m.ghb_s = m.ghb_residual_s = s;
        m.ghb_a = m.ghb_residual_a = a;
    }
}

// Adds the excavations one at a time and validates the model after each, so that a message can be
// tied to the one just added. Answering yes keeps that excavation in the model and goes on; any
// other answer stops the import.
bool CVantleImporter::ImportExcavations() {
    for (const CVantleExcavation& record : file_.excavations) {
        const std::vector<DPoint> points = ExcavationPoints(record);
        auto excavation = std::make_unique<CBound_Excavation>();
        excavation->set_vertex_list(ToPointList(points));
        // The plain pointer is taken before release() empties the unique_ptr, because the
        // orientation is set after the manager has received the entity.
        CBound_Excavation* added = excavation.get();
        manager_->add_entity(excavation.release(), true);
        added->set_orientation(true);
        std::string message;
        if (document_->ValidateModel(message)) continue;
        // Refreshes the views before the question is asked, when the doubtful excavation is
        // already in the model.
        document_->UpdateAllViews(nullptr, 0, nullptr);
        const std::string question =
            "Error occurred while importing " + std::string("Excavation") + ":\n\n" + message +
            "\n\nContinue importing file?";
        if (plat::message_box(question, std::string(), plat::MB_YESNO | plat::MB_ICONWARNING) != plat::IDYES)
            return false;
    }
    return true;
}

// Without a ground surface the outline is the box that CreateBox makes around the excavations.
// With one, the surface forms the top and the sides drop to a common bottom, and the box only
// helps to decide how deep that is. A surface of fewer than two vertices counts as none.
void CVantleImporter::BuildExternalBoundary() {
    const bool has_surface = !file_.ground_surfaces.empty() && file_.ground_surfaces.front().vertices.size() > 1;
    const bool has_excavations = !file_.excavations.empty();
    if (!has_surface && !has_excavations) return;

    auto external = std::make_unique<CBound_External>();
    external->SetExpansionFactor(3.0);
    std::string error;
    // CreateBox is tried only when there are excavations, so boxed also tells whether vertex 0 may
    // be read below.
    const bool boxed = has_excavations && external->CreateBox(*manager_, error);
    if (has_surface) {
        const std::vector<DPoint>& surface = file_.ground_surfaces.front().vertices;
        double x_min = surface.front().x, x_max = x_min, y_min = surface.front().y;
        for (const DPoint& p : surface) {
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
            y_min = std::min(y_min, p.y);
        }
        // The depth below the lowest surface point is half the surface's width: x from 0 to 100
        // with a lowest y of -5 gives -5 - 50 = -55.
        double bottom = y_min - (x_max - x_min) * 0.5;
        // The box can only push the bottom further down: with its vertex 0 at y = -80 the result
        // is -80, with -40 it stays at -55.
        if (boxed) bottom = std::min(external->get_vertex_point(0).y, bottom);
        const DPoint first = surface.front(), last = surface.back();
        CPointList outline = ToPointList(surface);
        // The outline follows the surface from first to last point, drops below the last and
        // crosses to below the first. The first point is not repeated.
        outline.append({last.x, bottom});
        outline.append({first.x, bottom});
        // Down one side, along the bottom and up the other: the part of the outline that is not
        // ground surface, in the four points ApplyRestraints expects.
        corners_ = {last, {last.x, bottom}, {first.x, bottom}, first};
        external->set_vertex_list(outline);
        external->SetCreationType(CBound_External::kCreateUserDefined);
        external->set_orientation(true);
    } else if (!boxed) {
        // No box around excavations whose outline is degenerate.
        return;
    }
    manager_->add_entity(external.release(), true);
    // Comes after the external boundary is in the manager, so that the regions are built with it.
    document_->RebuildMaterialRegions();
}

void CVantleImporter::MeshModel() {
    CModelData& setup = settings_->model_data();
    setup.mesh_type = kSettingsMeshGraded;
    setup.element_type = kSettingsElementT3;
    // The mesh is created only if the discretization succeeds. A failure is not reported here; the
    // steps that follow ask for the stage mesh themselves.
    if (document_->Discretize()) document_->CreateMesh();
    if (CStageMesh* mesh = document_->GetStageMesh()) mesh->ExcavateInteriorElements();
}

void CVantleImporter::ApplyRestraints() {
    // With excavations alone the restraints are left as the earlier steps made them.
    if (!document_->GetStageMesh() || file_.ground_surfaces.empty()) return;
    // The surface and the corner polyline share their two end points. Freeing first and pinning
    // second leaves those points to the pin; the reverse order would free them again.
    document_->FreeAlongPolyline(ToPointList(file_.ground_surfaces.front().vertices));
    if (corners_.get_count() == 4) document_->PinFourPointPolyline(corners_);
}

void CVantleImporter::ApplyLoads() {
    CStageMesh* mesh = document_->GetStageMesh();
    for (const CVantleExcavation& record : file_.excavations) {
        const std::vector<DPoint> points = ExcavationPoints(record);
        const std::size_t n = points.size();
        // One pressure is needed for each side of the closed outline, so a square needs four. On a
        // mismatch the whole record is passed over, since it is unclear which side a value belongs
        // to.
        if (n == 0 || record.pressures.size() != n) continue;
        // The modulo closes the ring: with n = 4, j = 3 loads the side between points[0] and
        // points[3]. The end of the segment is passed before its start, and sides without pressure
        // get no load.
        for (std::size_t j = 0; j < n; ++j)
            if (record.pressures[j] != 0.0)
                AddImportedUniformLoad(points[(j + 1) % n], points[j], record.pressures[j], *settings_, *manager_,
                                       mesh);
    }
    for (const CVantleGroundSurface& record : file_.ground_surfaces) {
        const std::size_t n = record.vertices.size();
        // An open line of n vertices has n - 1 segments. The test for zero must come first,
        // because n - 1 would wrap round to a huge unsigned value.
        if (n == 0 || record.pressures.size() != n - 1) continue;
        // Stops at the last real segment: unlike an excavation, the surface has no side from its
        // last vertex back to the first.
        for (std::size_t j = 0; j + 1 < n; ++j)
            if (record.pressures[j] != 0.0)
                AddImportedUniformLoad(record.vertices[j + 1], record.vertices[j], record.pressures[j], *settings_,
                                       *manager_, mesh);
    }
}

// Shows up to two messages, one for the unsupported analysis type and one for the refused
// strength, so a file with both problems reports both.
void CVantleImporter::ShowWarnings() {
    if (unsupported_) {
        std::string text = "Warning, Vantle2D model contains functionality\n";
        text += "not found in Quarvel.\n";
        if (complete_plane_strain_) {
            text += "\nVantle2D file uses the complete plane\n";
            text += "strain analysis type not found in Quarvel.\n";
            text += "Quarvel can not read the 3D stress field\n";
            text += "associated with analysis type. You will\n";
            text += "have to define the 2D stress field.\n";
        }
        plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    }
    if (invalid_hoek_brown_) plat::message_box(kInvalidHoekBrown, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}
