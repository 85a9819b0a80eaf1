/*
 * Carries a Kessa model over into the document's settings and entities. Import has the model read
 * its file, then ImportRead runs the conversion steps in an order they depend on. Boundaries,
 * grids, lines and sections are built here and handed to the entity manager, while the ground
 * surface and lower boundary are kept for the caller to fetch. What cannot be carried over is
 * gathered in flags, counts and texts along the way, and ShowUnsupportedWarning turns them into
 * one closing message.
 */
#include "io/exchange/kessa/kessa_importer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/core/text_utils.h"
#include "framework/core/units.h"
#include "io/exchange/kessa/kessa_model.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/piezo_number_pool.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// Where a row stands in its boundary: kFirst starts the entity and kLast numbers it and hands it
// over.
enum Position { kFirst, kMiddle, kLast };

constexpr const char* kNoExterior = "Error - Kessa file does not contain\nan exterior boundary. File will not\nbe loaded.";

// The warning's line of each strength type code that has one.
const char* StrengthLine(int code) {
    switch (code) {
        case 1: return "    Undrained F(depth)\n";
        case 2: return "    No Strength\n";
        case 3: return "   Infinite Strength\n";
        case 4: return "    Anisotropic Strength\n";
        case 5: return "    Shear-Normal Function (error fitting)\n";
        case 6: return "    Anisotropic Function\n";
        case 9: return "    Vertical Stress Ratio\n";
        case 10: return "    Barton-Bandis\n";
        case 11: return "    Power Curve (error fitting)\n";
        case 12: return "    Hyperbolic\n";
        case 13: return "    Discrete Function\n";
        case 14: return "    Drained-Undrained\n";
        // Codes without a line of their own, such as 0, 7 and 8, add nothing to the warning even
        // when they are flagged.
        default: return nullptr;
    }
}

// The form must hold exactly one int conversion. Text beyond 159 characters is cut off.
std::string Formatted(const char* form, int value) {
    char text[160];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

CPolyVertex PlainVertex(const DPoint& p) {
    CPolyVertex v;
    v.x = p.x;
    v.y = p.y;
    return v;
}

}  // namespace

CKessaImporter::CKessaImporter(GKT_EntityManager& manager, CKessaModel* model, GKT_Units& units,
                               CQuarvelDoc* document)
    : units_(&units), model_(model), manager_(&manager), document_(document) {
    // Takes the first entity that has both the type code and the class; one that fails the cast is
    // passed over and the search goes on. With no settings found, ImportRead refuses to run.
    for (CEntity* entity : manager.entities())
        if (entity->get_type_code() == kTypeProjectSettings) {
            settings_ = dynamic_cast<CProjectSettings*>(entity);
            if (settings_) break;
        }
}

CKessaImporter::~CKessaImporter() = default;

int CKessaImporter::WaterMethod() const { return model_ ? model_->GetWaterMethod() : 0; }

// A failed read is reported to the user with the model's own reason, and nothing is converted.
bool CKessaImporter::Import(QXMesh* mesh) {
    if (!model_) return false;
    if (!model_->Read(mesh)) {
        plat::message_box("Could not read the Kessa file \"" + model_->GetPath().string() + "\":\n\n" +
                              model_->GetReadError(),
                          std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return ImportRead();
}

// False does not mean an untouched document: when the exterior is missing, the settings, any
// material boundaries and the pressure grid have already been converted by the time the check is
// made.
bool CKessaImporter::ImportRead() {
    if (!model_ || !settings_) return false;
    ConvertSettings();
    ConvertBoundaries();
    ConvertMaterials();
    ConvertSupportTypes();
    ConvertSeismic();
    ConvertMeshSetup();
    ConvertPressureGrid();
    SetGravityFieldStress();
    if (!exterior_found_) {
        plat::message_box(kNoExterior, std::string(), plat::MB_OK);
        return false;
    }
    ConvertPiezometricLines();
    ground_surface_found_ = model_->GetGroundSurface(ground_surface_);
    lower_boundary_found_ = model_->GetLowerBoundary(lower_boundary_);
    // The tolerance can only grow here: it becomes the largest of its present value and those of
    // the two point lists.
    tolerance_ = std::max({tolerance_, PointsTolerance(ground_surface_), PointsTolerance(lower_boundary_)});
    AddWaterTableCrossings();
    ConvertSupports();
    // Tests the method that ConvertSettings wrote into the settings, so that step has to come
    // first.
    if (settings_->groundwater().method == CGroundwaterSettings::kFiniteElement) ConvertDischargeSections();
    // Without this flag UnsupportedWarningText returns nothing, and the skipped entries would go
    // unreported.
    if (model_->GetSkippedEntryCount() > 0) any_warning_ = true;
    return true;
}

void CKessaImporter::ConvertSettings() {
    settings_->analysis().SetTitle(Text(model_->GetTitle()));
    const int system = model_->GetUnitsCode() == 1 ? kUnitsImperialPsf : kUnitsMetricKPa;
    // Unit defaults are applied only when the system changes, and before the water values below,
    // so that the file's own values have the last word.
    if (units_->get_system() != system) {
        units_->set_system(system);
        if (document_) {
            document_->ApplyUnitSystemDefaults();
        } else {
            settings_->ApplyUnitSystemDefaults(*units_);
        }
    }
    CGroundwaterSettings& water = settings_->groundwater();
    water.unit_weight_of_water = model_->GetGammaW();
    const int method = model_->GetWaterMethod();
    // Only code 1 is translated. The others are stored as they come, which requires both programs
    // to number them alike.
    water.method = method == 1 ? CGroundwaterSettings::kPiezometricLines : method;
    if (method == kFiniteElementWater) {
        settings_->SetDiscretized(model_->GetDiscretized() != 0);
        water.tolerance = model_->GetFeaTolerance();
        water.iterations = model_->GetFeaMaxIterations();
    } else if (IsGridWaterMethod()) {
        water.interpolation_method = model_->GetInterp();
    }
}

// Methods 2 to 4 are those for which ZeroPressureValue has a conversion; the two must be kept in
// step.
bool CKessaImporter::IsGridWaterMethod() const {
    const int method = WaterMethod();
    return method >= 2 && method <= 4;
}

// Walks the model's geometry items, taking kind 0 as exterior and kind 3 as material boundaries.
// Each kind has its own running number, which goes up when a boundary is completed.
void CKessaImporter::ConvertBoundaries() {
    int external_number = 0, material_number = 0;
    CPointList segment_points;
    for (int item = 0; item < model_->GetGeometryItemCount(); ++item) {
        const int kind = model_->GetGeometryItemKind(item);
        if (kind != 0 && kind != 3) continue;
        const int count = model_->GetGeometryVertexCount(item);
        for (int k = 0; k < count; ++k) {
            CKessaGeometryVertex g;
            // A row numbered 0 makes no vertex of its own. Intermediate points are picked up by
            // the look-ahead below, from the vertex they follow.
            if (!model_->GetGeometryVertex(g, item, k) || g.Row == 0) continue;
            CPolyVertex vertex;
            vertex.x = g.X;
            vertex.y = g.Y;
            vertex.selected = vertex.marked = 0;
            vertex.visible = g.FlagB ? 1 : 0;
            vertex.spare = g.FlagA ? 1 : 0;
            vertex.data_index = -1;
            segment_points.remove_all();
            // The ExtraCount rows after a vertex become the intermediate points of its segment.
            // The test against count keeps a too large ExtraCount from running past the item.
            for (int e = 1; e <= g.ExtraCount && k + e < count; ++e) {
                CKessaGeometryVertex extra;
                if (model_->GetGeometryVertex(extra, item, k + e)) segment_points.append({extra.X, extra.Y});
            }
            // A vertex is last when its extra points reach the item's end. With six rows, one at k
            // = 3 with two extras gives 3 + 2 = 5, not below 5, so it is last; with one extra it
            // would be a middle one.
            const int position = k == 0 ? kFirst : k + g.ExtraCount < count - 1 ? kMiddle : kLast;
            if (kind == 0) {
                AddExternalVertex(vertex, segment_points, position, external_number);
                if (position == kLast) {
                    ++external_number;
                    exterior_found_ = true;
                }
            } else {
                AddMaterialVertex(vertex, segment_points, position, kind, material_number);
                if (position == kLast) ++material_number;
            }
        }
        segment_points.remove_all();
    }
    // An item whose last row never came leaves its boundary half-built: it
    // has no place in the model.
    external_.reset();
    material_.reset();
    // The DBL_MAX tests rule out a model that gave no exterior vertex. The range is the water
    // pressure over the full height: an exterior from y 0 to 20 with a unit weight of 9.81 gives
    // 196.2.
    if (lowest_y_ != DBL_MAX && highest_y_ != -DBL_MAX && highest_y_ > lowest_y_)
        normal_stress_range_ = model_->GetGammaW() * (highest_y_ - lowest_y_);
}

void CKessaImporter::AddExternalVertex(const CPolyVertex& vertex, const CPointList& points, int position,
                                       int number) {
    if (position == kFirst && !external_) {
        external_ = std::make_unique<CBound_External>();
        external_->set_group_code(80);
    }
    if (!external_) return;
    external_->append_vertex(vertex);
    highest_y_ = std::max(highest_y_, vertex.y);
    lowest_y_ = std::min(lowest_y_, vertex.y);
    // The points belong to the vertex just appended, hence the index of the last one.
    external_->set_segment_points(external_->get_vertex_count() - 1, points);
    if (position == kLast) {
        external_->SetNumber(number);
        // The manager takes ownership, and release leaves external_ empty so that the next
        // exterior starts a new entity.
        manager_->add_entity(external_.release(), false);
    }
}

// Follows the same course as AddExternalVertex, from kFirst to the handover at kLast, but leaves
// the height range alone because that describes the exterior only.
void CKessaImporter::AddMaterialVertex(const CPolyVertex& vertex, const CPointList& points, int position, int kind,
                                       int number) {
    if (kind != 3) return;
    if (position == kFirst && !material_) {
        material_ = std::make_unique<CBound_Material>();
        material_->set_group_code(80);
    }
    if (!material_) return;
    material_->append_vertex(vertex);
    material_->set_segment_points(material_->get_vertex_count() - 1, points);
    if (position == kLast) {
        material_->SetNumber(number);
        manager_->add_entity(material_.release(), false);
    }
}

void CKessaImporter::ConvertSeismic() {
    CLoadingSettings& loading = settings_->loading();
    // Direction is expressed by the sign: code 1 keeps the coefficient and any other code reverses
    // it, so 0.15 becomes -0.15.
    const double horizontal = model_->GetDirectionCode() == 1 ? model_->GetSeismic() : -model_->GetSeismic();
    loading.SetSeismicCoefficients(horizontal, model_->GetSeismicV());
    loading.SetSeismicStage(1);
    loading.SetSeismicInStage(true);
    // The stress block belongs to the document, so without one there is nothing to update. It is
    // given the loading only after the seismic values are in it.
    if (document_)
        if (CEnt_StressBlock* block = document_->GetStressBlock()) block->SetFieldStress(&loading);
}

void CKessaImporter::ConvertMeshSetup() {
    if (WaterMethod() != kFiniteElementWater) return;
    CModelData& setup = settings_->model_data();
    // The Kessa codes order the element kinds as the mesh does.
    static constexpr int kElementTypes[] = {0, 2, 1, 3};
    const int code = model_->GetGwMeshElementType();
    // Codes 1 and 2 change places in the table, while 0 and 3 stay. A code outside 0 to 3 leaves
    // the element type as it was.
    if (code >= 0 && code <= 3) setup.element_type = kElementTypes[code];
    // A count of none would leave a re-mesh nothing to make.
    if (model_->GetGwMeshElementCount() > 0) setup.approximate_element_count = model_->GetGwMeshElementCount();
}

// Turns a pressure back into the kind of value the grid method stores, the reverse of
// CKessaModel::ReadPorePressures. With a unit weight of 9.81, a pressure of 19.62 at y 10 is 2 +
// 10 = 12 under method 2 and 2 under method 3. A unit weight of zero gives 0 rather than a
// division by zero.
double CKessaImporter::ZeroPressureValue(double y, double pressure) const {
    const double gamma = model_->GetGammaW();
    switch (WaterMethod()) {
        case 2: return gamma == 0.0 ? 0.0 : pressure / gamma + y;
        case 3: return gamma == 0.0 ? 0.0 : pressure / gamma;
        case 4: return pressure;
        default: return 0.0;
    }
}

// Samples a polyline at steps of about 2% of its whole length, keeping its original vertices. No
// points in gives none out, and a single point comes through as it is.
void CKessaImporter::MakeWaterTableGridPoints(const DPoint* p, int count, CPointList& out) {
    if (count < 1) return;
    double length = 0.0;
    for (int j = 0; j + 1 < count; ++j) length += std::hypot(p[j + 1].x - p[j].x, p[j + 1].y - p[j].y);
    // Coinciding points have no spacing to divide by: their one point stands.
    if (length > 0.0)
        for (int j = 0; j + 1 < count; ++j) {
            const double dx = p[j + 1].x - p[j].x, dy = p[j + 1].y - p[j].y;
            const int c = std::max(1, int(std::hypot(dx, dy) / (0.02 * length)));
            // Each segment gives its start but not its end, which is the start of the next; the
            // final point is appended after the loop. No vertex is doubled this way.
            for (int k = 0; k < c; ++k) out.append({p[j].x + double(k) / c * dx, p[j].y + double(k) / c * dy});
        }
    out.append(p[count - 1]);
}

void CKessaImporter::ConvertPressureGrid() {
    if (!IsGridWaterMethod()) return;
    auto grid = std::make_unique<CEnt_WaterPressureGrid>();
    // Runs on through both sources, so the water table's points follow the pore pressures instead
    // of overwriting them, and a pore pressure that cannot be had leaves no gap.
    int n = 0;
    for (int i = 0; i < model_->GetPorePressureCount(); ++i) {
        double x = 0.0, y = 0.0, pressure = 0.0, value = 0.0;
        if (model_->GetPorePressure(i, x, y, pressure, value)) grid->SetPoint(n++, x, y, value, DBL_MAX);
    }
    if (model_->HasWaterTable()) {
        const DPoint* points = nullptr;
        const int* numbers = nullptr;
        const int count = model_->GetWaterTable(points, numbers);
        CPointList along;
        MakeWaterTableGridPoints(points, count, along);
        // The pressure on the water table is zero, so under method 2 a point at y 10 gets the
        // value 10, and under methods 3 and 4 it gets 0.
        for (const DPoint& p : along) grid->SetPoint(n++, p.x, p.y, ZeroPressureValue(p.y, 0.0), DBL_MAX);
    }
    manager_->add_entity(grid.release(), false);
}

void CKessaImporter::SetGravityFieldStress() {
    CLoadingSettings& loading = settings_->loading();
    loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
    loading.gravity.locked_in_in_plane = 0.0;
    loading.gravity.locked_in_out_of_plane = 0.0;
    // Ratios of 1 with nothing locked in make the horizontal stresses equal to the vertical one.
    loading.gravity.ratio_in_plane = 1.0;
    loading.gravity.ratio_out_of_plane = 1.0;
    loading.gravity.use_actual_ground_surface = true;
}

std::string CKessaImporter::Text(const std::string& bytes) {
    std::string text;
    assign_utf8_or_cp1252(text, bytes);
    return text;
}

// Gives each Kessa line with points the number it will have here, normally its id plus one, as
// kWaterTableNumber is kept for the water table. The work is done once, whether PiezoLineNumber or
// ConvertPiezometricLines asks first, so both see the same numbers.
void CKessaImporter::NumberPiezometricLines() {
    if (piezos_numbered_) return;
    piezos_numbered_ = true;
    const int count = model_->GetPiezoCount();
    piezo_numbers_.assign(std::size_t(count), 0);
    std::array<bool, CPiezoNumberPool::kLast + 1> used{};
    used[kWaterTableNumber] = true;
    const auto tag_of = [this](int i, int& points) {
        const DPoint* p = nullptr;
        const int* numbers = nullptr;
        int tag = 0;
        points = model_->GetPiezo(i, p, numbers, tag);
        return tag;
    };
    // First every line whose own number is free, so that a renumbered one
    // takes no number a later line of the file names.
    for (int i = 0; i < count; ++i) {
        int points = 0;
        const int tag = tag_of(i, points);
        // The number is tag + 1, so a tag has to stay below kLast for both the number and the
        // index into used to be in range.
        if (points < 1 || tag < 1 || tag >= CPiezoNumberPool::kLast || used[std::size_t(tag + 1)]) continue;
        used[std::size_t(tag + 1)] = true;
        piezo_numbers_[std::size_t(i)] = tag + 1;
        piezo_by_id_.emplace(tag, tag + 1);
    }
    for (int i = 0; i < count; ++i) {
        int points = 0;
        const int tag = tag_of(i, points);
        // Lines without points keep the number 0, which marks them as not to be added; a line
        // dropped for want of a free number ends up the same way.
        if (points < 1 || piezo_numbers_[std::size_t(i)] != 0) continue;
        // The search starts over for each line and so finds the lowest free number. Given two
        // lines of id 3, the first holds 4 and the second lands here.
        int number = kWaterTableNumber + 1;
        while (number <= CPiezoNumberPool::kLast && used[std::size_t(number)]) ++number;
        if (number > CPiezoNumberPool::kLast) {
            ++piezos_dropped_;
            continue;
        }
        used[std::size_t(number)] = true;
        piezo_numbers_[std::size_t(i)] = number;
        // emplace does not replace an entry, so a repeated id goes on meaning its first line. The
        // refused insertion is also what tells that the id was repeated.
        const bool repeated = !piezo_by_id_.emplace(tag, number).second;
        piezos_renumbered_ += plat::format_c("    Kessa id %d%s: line %d\n", tag, repeated ? " (repeated)" : "", number);
    }
    if (!piezos_renumbered_.empty() || piezos_dropped_ > 0) any_warning_ = true;
}

// Translates a Kessa id into a line number, numbering the lines first if that has not happened
// yet. An id of 5 that belongs to no line gives 6; 0 means that there is no number for it.
int CKessaImporter::PiezoLineNumber(int id) {
    NumberPiezometricLines();
    const auto found = piezo_by_id_.find(id);
    if (found != piezo_by_id_.end()) return found->second;
    // An id of no line keeps the number it names, when there is one.
    return id >= 1 && id < CPiezoNumberPool::kLast ? id + 1 : 0;
}

void CKessaImporter::ConvertPiezometricLines() {
    NumberPiezometricLines();
    const auto add_line = [this](int number, const DPoint* points, int count) {
        auto line = std::make_unique<CPiezometricLineEntity>();
        line->SetNumber(number);
        settings_->groundwater().Reserve(number);
        for (int i = 0; i < count; ++i) line->append_vertex(PlainVertex(points[i]));
        manager_->add_entity(line.release(), false);
    };
    // The water table becomes a line even when ConvertPressureGrid has already sampled it into the
    // grid.
    if (model_->HasWaterTable()) {
        const DPoint* points = nullptr;
        const int* numbers = nullptr;
        const int count = model_->GetWaterTable(points, numbers);
        add_line(kWaterTableNumber, points, count);
    }
    for (int i = 0; i < model_->GetPiezoCount(); ++i) {
        const DPoint* points = nullptr;
        const int* numbers = nullptr;
        int tag = 0;
        const int count = model_->GetPiezo(i, points, numbers, tag);
        // piezo_numbers_ runs parallel to the model's lines; a 0 there means the line was empty or
        // found no free number.
        if (count >= 1 && piezo_numbers_[std::size_t(i)] != 0) add_line(piezo_numbers_[std::size_t(i)], points, count);
    }
}

void CKessaImporter::ConvertDischargeSections() {
    for (int i = 0; i < model_->GetDischargeSectionCount(); ++i) {
        const CKessaDischargeSection* d = model_->GetDischargeSection(i);
        if (!d) continue;
        auto section = std::make_unique<CDischargeSection>();
        section->set_vertex_list({{d->X1, d->Y1}, {d->X2, d->Y2}});
        manager_->add_entity(section.release(), false);
    }
}

// When no ground surface was found, the caller's list is left unchanged; GetLowerBoundaryPoints
// behaves the same way.
bool CKessaImporter::GetGroundSurfacePoints(CPointList& points) const {
    if (!ground_surface_found_) return false;
    points = ground_surface_;
    return true;
}

bool CKessaImporter::GetLowerBoundaryPoints(CPointList& points) const {
    if (!lower_boundary_found_) return false;
    points = lower_boundary_;
    return true;
}

// Records a strength type that has to be named in the warning. Codes from 0 up to
// kOtherStrengthFlag have a flag each; the rest share the last flag, so their own values are kept
// in other_strength_codes_ to be listed by number.
void CKessaImporter::SetStrengthFlag(int code) {
    strength_flags_[std::size_t(code >= 0 && code < kOtherStrengthFlag ? code : kOtherStrengthFlag)] = true;
    if (code < 0 || code >= kOtherStrengthFlag) other_strength_codes_.insert(code);
    material_warning_ = true;
    any_warning_ = true;
}

std::string CKessaImporter::UnsupportedWarningText() const {
    // any_warning_ governs the whole text: a step that only raises a count or a note without
    // setting it would have no effect here.
    if (!any_warning_) return std::string();
    std::string text = "Warning, Kessa model contains functionality\nnot found in Quarvel.\n";
    if (material_warning_) {
        text += "\nKessa file uses the following\nmaterial models not found in Quarvel:\n";
        for (int i = 0; i < kOtherStrengthFlag; ++i)
            if (strength_flags_[std::size_t(i)])
                if (const char* line = StrengthLine(i)) text += line;
        for (const int code : other_strength_codes_) text += Formatted("    Strength type %d\n", code);
    }
    if (fitted_models_note_)
        text +=
            "\nKessa file uses Shear-Normal and/or Power\nCurve material models not found in Quarvel.\n"
            "Quarvel converts these material models to the\nGeneralized Hoek-Brown failure criterion as\n"
            "described in the Online Help.\n";
    if (support_note_)
        text +=
            "\nKessa file uses micropile or user-defined\nsupport models not found in Quarvel. We suggest\n"
            "using a thin layer of solid elements or plastic\nliner elements to model the pile.\n";
    // Holds the file's full material count rather than the number left out, since that is what the
    // sentence quotes.
    if (material_count_cut_ > 0)
        text += Formatted("\nOnly the first 40 of the %d Kessa materials were imported.\n", material_count_cut_);
    if (!piezos_renumbered_.empty())
        text += "\nKessa piezometric lines whose ids repeat or lie past 19\nwere renumbered:\n" + piezos_renumbered_;
    if (piezos_dropped_ > 0)
        text += Formatted("\nOnly maximum of 20 piezo lines is allowed: %d Kessa\npiezometric lines were not imported.\n",
                          piezos_dropped_);
    if (supports_skipped_ > 0)
        text += Formatted("\n%d Kessa supports use support types that were not imported.\n", supports_skipped_);
    if (model_ && model_->GetSkippedEntryCount() > 0)
        text += Formatted(
            "\nKessa file refers to %d missing vertices, materials or support types;\nthose entries were skipped.\n",
            model_->GetSkippedEntryCount());
    return text;
}

// Lists what the user still has to do by hand. Without a mesh that is the restraints and the point
// loads to add after meshing; with one, only the loads that met no node, and restraints_wait plays
// no part. Any text returned begins with a line break, which ShowUnsupportedWarning relies on.
std::string CKessaImporter::MeshWaitText(bool restraints_wait) const {
    const auto force = [](const PointLoad& load) {
        return FormatRoundTrip(load.fx) + ", " + FormatRoundTrip(load.fy) + " at (" + FormatRoundTrip(load.at.x) +
               ", " + FormatRoundTrip(load.at.y) + ")\n";
    };
    std::string text;
    if (!meshed_) {
        if (!restraints_wait && unplaced_point_loads_.empty()) return text;
        text = "\nThe model was imported without a mesh. Once it is meshed:\n";
        if (restraints_wait) text += "    restrain the exterior below the ground surface\n";
        for (const PointLoad& load : unplaced_point_loads_) text += "    add a nodal force of " + force(load);
        return text;
    }
    if (unplaced_point_loads_.empty()) return text;
    text = "\nThese Kessa point loads are at no node of the mesh\nand were not imported:\n";
    for (const PointLoad& load : unplaced_point_loads_) text += "    " + force(load);
    return text;
}

void CKessaImporter::ShowUnsupportedWarning(bool restraints_wait) {
    // One closing message: the warning, then what waits (alone without a warning).
    std::string text = UnsupportedWarningText();
    const std::string waiting = MeshWaitText(restraints_wait);
    // The leading line break sets the waiting part off from the warning above it. When it stands
    // alone, substr(1) drops that break; the test for an empty text is needed because substr(1)
    // throws on an empty string.
    text += text.empty() && !waiting.empty() ? waiting.substr(1) : waiting;
    if (!text.empty()) plat::message_box(text, std::string(), plat::MB_OK);
}
