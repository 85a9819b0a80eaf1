/*
 * Turns the chains of a DXF file into model entities and writes entities back as DXF lines and
 * polylines, the layer name standing for the kind in both directions. An import reads the chains
 * through CDxfFile, then walks them once for each chosen kind. Boundaries, joints and interfaces
 * pass through import_boundary, which adds the entity, validates the model and undoes the addition
 * if that fails; piezometric lines and bolts are added without this check. An export writes
 * header, tables, entities and end of file in that order. Kinds, single-kind switch and install
 * stage are used as they stand when Import runs.
 */
#include "exchange/dxf/model_dxf_exchange.h"

#include <cfloat>
#include <cstring>
#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/analysis/dxf_import_error_dialog.h"

namespace {

// strncmp: the first count characters, a name ending early ending there.
bool starts_as(const std::string& name, const char* pattern, std::size_t count) {
    // A pattern shorter than count is compared with its terminating zero too, so the whole name
    // must match; a longer one works as a prefix. With 15, JOINT_FREE has to be the full name,
    // while JOINT_BOTH_CLOSED is settled by JOINT_BOTH_CLOS.
    return std::strncmp(name.c_str(), pattern, count) == 0;
}

// The index of a name is its end condition. EndConditionOf and WriteEntitiesByLayer both build on
// that, so the order can't change in one place only.
constexpr const char* kJointLayers[] = {"JOINT_FREE", "JOINT_BOTH_CLOSED", "JOINT_SECOND_CLOSED",
                                        "JOINT_FIRST_CLOSED"};
constexpr const char* kStructuralLayers[] = {"STRUCTURAL_FREE", "STRUCTURAL_BOTH_CLOSED",
                                             "STRUCTURAL_SECOND_CLOSED", "STRUCTURAL_FIRST_CLOSED"};
// Joint and structural names are compared on 15 and 25 characters.
constexpr std::size_t kJointCharacters = 15;
// The longest structural name has 24 characters, so these layers match in full only:
// STRUCTURAL_FREE_2 is not one of them.
constexpr std::size_t kStructuralCharacters = 25;

// These tests are case-sensitive and expect a name that GetLayerKind has already upper-cased.
// Their patterns exclude one another, so a known layer is taken by one pass of Import at most.
bool IsExcavationLayer(const std::string& name) { return starts_as(name, "EXCAVATION", 10); }
bool IsStageLayer(const std::string& name) { return starts_as(name, "STAGE", 5); }
bool IsExternalLayer(const std::string& name) { return starts_as(name, "EXTERNAL", 8); }
bool IsMaterialLayer(const std::string& name) { return starts_as(name, "MATERIAL", 8); }
bool IsJointLayer(const std::string& name) {
    if (starts_as(name, "JOINT", 5) || starts_as(name, "AJOIN", 5)) return true;
    if (starts_as(name, "PINNED_JOINTS", kJointCharacters) || starts_as(name, "PINNED_AJOINTS", kJointCharacters))
        return true;
    for (const char* layer : kJointLayers)
        if (starts_as(name, layer, kJointCharacters)) return true;
    return false;
}
bool IsStructuralLayer(const std::string& name) {
    for (const char* layer : kStructuralLayers)
        if (starts_as(name, layer, kStructuralCharacters)) return true;
    return false;
}
bool IsPiezoLayer(const std::string& name) { return starts_as(name, "PIEZO", 5); }
bool IsBoltLayer(const std::string& name) { return starts_as(name, "BOLT", 4); }

// The end condition a joint's or interface's layer gives, the names tried in
// this order; pinned names and layers taken as the single kind close both
// ends.
int EndConditionOf(const std::string& name, bool structural) {
    const char* const* layers = structural ? kStructuralLayers : kJointLayers;
    const std::size_t count = structural ? kStructuralCharacters : kJointCharacters;
    // The conditions: 0 both ends open, 1 both closed, 2 the last point
    // closed, 3 the first point closed.
    if (starts_as(name, layers[0], count)) return 0;
    if (starts_as(name, layers[1], count)) return 1;
    if (starts_as(name, layers[3], count)) return 3;
    if (starts_as(name, layers[2], count)) return 2;
    // Has to stay behind the four names, or JOINT_BOTH_CLOSED would give 0 as well. JOINTS and
    // JOINT_FREE_2 end here with 0, while PINNED_JOINTS falls through to 1.
    if (!structural && (starts_as(name, "JOINT", 5) || starts_as(name, "AJOIN", 5))) return 0;
    return 1;
}

// The caller chooses count: segments for a closed chain, whose last point repeats the first,
// segments + 1 for an open one.
void AppendVertices(CPolyLine& line, const DPoint* points, int count) {
    for (int i = 0; i < count; ++i) {
        // Only the segment-visible flag, no data.
        CPolyVertex vertex;
        vertex.x = points[i].x;
        vertex.y = points[i].y;
        line.append_vertex(vertex);
    }
}

// Where each kind goes in an export.
struct ExportKind {
    bool CDxfKinds::*chosen;
    int type;
    const char* layer;  // null: by end condition
    std::uint32_t colour;
    bool closed;  // written with its first vertex again
    bool first_only;
};
// Rows are written in this order. Each fixed layer name also passes GetLayerKind and the import's
// test for its kind, so an exported file reads back; a renamed layer has to keep that prefix.
constexpr ExportKind kExportKinds[] = {
    {&CDxfKinds::excavations, kTypeExcavation, "EXCAVATIONS", 0x808080, true, false},
    {&CDxfKinds::external, kTypeExternal, "EXTERNAL", 0xFF00FF, true, true},
    {&CDxfKinds::materials, kTypeMaterial, "MATERIALS", 0x00FF00, false, false},
    {&CDxfKinds::stages, kTypeStage, "STAGES", 0xC0C0C0, false, false},
    {&CDxfKinds::joints, kTypeJoint, nullptr, 0x00FFFF, false, false},
    {&CDxfKinds::structural_interfaces, kTypeStructuralInterface, nullptr, 0x00FFFF, false, false},
    {&CDxfKinds::bolts, kTypeBolt, "BOLTS", 0xFF0000, false, false},
    {&CDxfKinds::piezometric_lines, kTypePiezometricLine, "PIEZOS", 0xFF0000, false, false},
};

}  // namespace

CModelDxfExchange::CModelDxfExchange(std::FILE* file, CQuarvelDoc* document, GKT_ViewMapper* mapper)
    : CDxfFile(file), document_(document), mapper_(mapper) {}

CModelDxfExchange::~CModelDxfExchange() = default;

bool CModelDxfExchange::GetLayerKind(std::string& name) {
    // The patterns are upper case, and the layer tests in Import rely on the caller's string being
    // changed here. The counts leave off the plural, so both stage and Stages_2 are known.
    name = plat::upper_ascii(std::move(name));
    static constexpr std::pair<const char*, std::size_t> kKnown[] = {
        {"EXCAVATIONS", 10}, {"EXTERNAL", 8},        {"STAGES", 5},          {"MATERIALS", 8},
        {"JOINTS", 5},       {"AJOINTS", 5},         {"PINNED_JOINTS", 10},  {"PINNED_AJOINTS", 10},
        {"PIEZOS", 5},       {"BOLTS", 4},
    };
    for (const auto& [layer, count] : kKnown)
        if (starts_as(name, layer, count)) return true;
    for (const char* layer : kJointLayers)
        if (starts_as(name, layer, kJointCharacters)) return true;
    return IsStructuralLayer(name);
}

bool CModelDxfExchange::HasKnownLayers() {
    const DPoint* points = nullptr;
    int segments = 0;
    std::string* layer = nullptr;
    bool closed = false;
    // The walk goes on after the first hit, and GetLayerKind stands first in the || so that it
    // runs for each chain. Import starts its own walks right after this one and needs it to have
    // reached the end.
    bool known = false;
    while (ReadNextChain(points, segments, layer, closed, false)) known = GetLayerKind(*layer) || known;
    return known;
}

bool CModelDxfExchange::AskContinue(const std::string& message, const std::string& kind) {
    const std::string text =
        "Error occurred while importing " + kind + ":\n\n" + message + "\n\nContinue importing file?";
    return plat::message_box(text, std::string(), plat::MB_YESNO | plat::MB_ICONWARNING) == plat::IDYES;
}

void CModelDxfExchange::show_import_error(const std::string& text) {
    CDXFImportErrorDialog dialog;
    dialog.m_text = text;
    dialog.DoModal();
}

// Adds one boundary on trial. count is a number of vertices, not of segments. The result says
// whether to go on, not whether the entity stayed: a rejected chain answered with Yes gives true
// but leaves imported_ as it was.
bool CModelDxfExchange::import_boundary(std::unique_ptr<CPolyLine> entity, const DPoint* points, int count,
                                        const char* kind, bool counter_clockwise, bool external) {
    GKT_EntityManager& manager = document_->get_entity_manager();
    // Taken before the entity is added, since a rejected chain is undone from these copies.
    CBoundarySnapshot copies;
    SnapshotBoundaries(manager, copies);
    AppendVertices(*entity, points, count);
    // release() gives the entity away, so a plain pointer is kept for the orientation and the
    // check. It must not be used after RestoreBoundaries, which may take the entity out.
    CPolyLine* added = entity.get();
    manager.add_entity(entity.release(), true);
    if (counter_clockwise) added->set_orientation(true);
    std::string message;
    const bool valid =
        external ? document_->AcceptImportedModel(added, message, true) : document_->ValidateModel(message);
    if (valid) {
        RestoreBoundaries(manager, copies, false);
        ++imported_;
        return true;
    }
    // The user sees what the chain would have made before answering.
    document_->UpdateAllViews(nullptr, 0, nullptr);
    const bool go_on = AskContinue(message, kind);
    // Undone whichever way the user answered: No only ends the import, and chains accepted earlier
    // stay.
    RestoreBoundaries(manager, copies, true);
    return go_on;
}

bool CModelDxfExchange::ImportExcavation(const DPoint* points, int segments) {
    // Passing segments leaves out the repeated last point: a square comes as 4 segments with 5
    // points and becomes 4 vertices.
    return import_boundary(std::make_unique<CBound_Excavation>(), points, segments, "Excavation", true, false);
}

bool CModelDxfExchange::ImportStage(const DPoint* points, int segments) {
    // A stage may be open, so its last point counts too: 3 segments give 4 vertices.
    return import_boundary(std::make_unique<CBound_Stage>(), points, segments + 1, "Stage Boundary", true, false);
}

bool CModelDxfExchange::ImportExternal(const DPoint* points, int segments) {
    // A model has one external boundary; the rules check its others only.
    if (document_->GetExternalBoundary()) {
        document_->UpdateAllViews(nullptr, 0, nullptr);
        // Turned down before an entity is made, so there is nothing to restore.
        return AskContinue(kSecondExternal, "External Boundary");
    }
    return import_boundary(std::make_unique<CBound_External>(), points, segments, "External Boundary", true, true);
}

bool CModelDxfExchange::ImportMaterial(const DPoint* points, int segments) {
    return import_boundary(std::make_unique<CBound_Material>(), points, segments + 1, "Material Boundary", true,
                           false);
}

bool CModelDxfExchange::ImportJoint(const DPoint* points, int segments, int end_condition) {
    auto joint = std::make_unique<CBound_Joint>();
    joint->SetEndCondition(end_condition);
    // A joint keeps the direction it was drawn in. Turning it round would swap its first and last
    // point, and with them the meaning of conditions 2 and 3.
    return import_boundary(std::move(joint), points, segments + 1, "Joint Boundary", false, false);
}

bool CModelDxfExchange::ImportStructural(const DPoint* points, int segments, int end_condition) {
    auto structural = std::make_unique<CEnt_StructuralInterface>();
    structural->SetEndCondition(end_condition);
    return import_boundary(std::move(structural), points, segments + 1, "Structural Interface", false, false);
}

bool CModelDxfExchange::ImportPiezometricLine(const DPoint* points, int segments) {
    CProjectSettings* settings = document_->GetSettings();
    // Missing settings are handled like used-up numbers: the chain is dropped and the import goes
    // on.
    const int number = settings ? settings->groundwater().Allocate() : -1;
    if (number < 0) {
        // Said once, when the import ends.
        piezo_numbers_ran_out_ = true;
        return true;
    }
    auto line = std::make_unique<CPiezometricLineEntity>();
    line->SetNumber(number);
    AppendVertices(*line, points, segments + 1);
    document_->get_entity_manager().add_entity(line.release(), false);
    ++imported_;
    return true;
}

bool CModelDxfExchange::ImportBolt(const DPoint* points, int segments) {
    // A point would make a bolt of no length.
    const double tol = GetJoinTolerance();
    // points[1] exists only from one segment up, so that is tested first. The exact comparison
    // still works when the tolerance is 0 and the last test is off. Such a chain is skipped
    // without a message and not counted.
    if (segments < 1 || (points[0].x == points[1].x && points[0].y == points[1].y) ||
        (tol > 0.0 && PointsCoincide(points[0], points[1], tol)))
        return true;
    auto bolt = std::make_unique<CSupport_Bolts>();
    // Only the first segment makes the bolt; further points of the chain are ignored.
    AppendVertices(*bolt, points, 2);
    document_->InitEntityStages(*bolt, install_stage_);
    document_->get_entity_manager().add_entity(bolt.release(), true);
    ++imported_;
    return true;
}

bool CModelDxfExchange::Import() {
    imported_ = 0;
    piezo_numbers_ran_out_ = false;
    if (!document_) return false;
    const DPoint* points = nullptr;
    int segments = 0;
    std::string* layer = nullptr;
    bool closed = false;
    // All chains are read through once here, so that a read error anywhere in the file shows
    // before the model is changed.
    if (ReadNextChain(points, segments, layer, closed, true))
        while (ReadNextChain(points, segments, layer, closed, false)) {
        }
    if (!GetReadError().empty()) {
        const std::string error = GetReadError();
        ReleaseChains();
        show_import_error(IsInvalidLineError() ? error + "\n\n" + kNoGeometryText : error);
        return false;
    }
    bool single_kind = single_kind_;
    // One known layer anywhere in the file switches the single-kind rule off; chains on unknown
    // layers are then skipped.
    if (HasKnownLayers()) single_kind = false;

    enum class Kind { excavation, stage, external, material, joint, structural, piezo, bolt };
    struct Pass {
        bool CDxfKinds::*chosen;
        Kind kind;
        bool (*takes)(const std::string&);
        bool closed_only;
    };
    static constexpr Pass kPasses[] = {
        {&CDxfKinds::excavations, Kind::excavation, IsExcavationLayer, true},
        {&CDxfKinds::stages, Kind::stage, IsStageLayer, false},
        {&CDxfKinds::external, Kind::external, IsExternalLayer, true},
        {&CDxfKinds::materials, Kind::material, IsMaterialLayer, false},
        {&CDxfKinds::joints, Kind::joint, IsJointLayer, false},
        {&CDxfKinds::structural_interfaces, Kind::structural, IsStructuralLayer, false},
        {&CDxfKinds::piezometric_lines, Kind::piezo, IsPiezoLayer, false},
        {&CDxfKinds::bolts, Kind::bolt, IsBoltLayer, false},
    };
    const CProjectSettings* settings = document_->GetSettings();
    // A radial mesh takes its one excavation and nothing else.
    const bool radial = settings && settings->model_data().mesh_type == kSettingsMeshRadial;
    bool stopped = false;
    for (const Pass& pass : kPasses) {
        if (stopped) break;
        if (!(kinds_.*pass.chosen) || (radial && pass.kind != Kind::excavation)) continue;
        // Each pass goes over all chains again, which relies on ReadNextChain starting over once
        // it has returned false. A break leaves the walk in the middle, so it has to end the
        // remaining passes too.
        while (ReadNextChain(points, segments, layer, closed, false)) {
            const bool known = GetLayerKind(*layer);
            // GetLayerKind has to run before takes, which needs the upper-cased name. A chain is
            // taken when its layer belongs to this pass or, in a single-kind import, when its name
            // is unknown.
            if (!pass.takes(*layer) && !(single_kind && !known)) continue;
            // An open excavation or external chain is passed over without a question;
            // kNoGeometryText names this cause if nothing else comes in.
            if (pass.closed_only && !closed) continue;
            bool go_on = true;
            switch (pass.kind) {
                case Kind::excavation: go_on = ImportExcavation(points, segments); break;
                case Kind::stage: go_on = ImportStage(points, segments); break;
                case Kind::external: go_on = ImportExternal(points, segments); break;
                case Kind::material: go_on = ImportMaterial(points, segments); break;
                case Kind::joint: go_on = ImportJoint(points, segments, EndConditionOf(*layer, false)); break;
                case Kind::structural:
                    go_on = ImportStructural(points, segments, EndConditionOf(*layer, true));
                    break;
                case Kind::piezo: go_on = ImportPiezometricLine(points, segments); break;
                case Kind::bolt: go_on = ImportBolt(points, segments); break;
            }
            if (!go_on) {
                stopped = true;
                break;
            }
        }
    }
    ReleaseChains();
    if (stopped) return false;
    if (piezo_numbers_ran_out_)
        plat::message_box(kTooManyPiezoLines, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    // This is also the outcome when each chain was rejected and the user kept answering Yes.
    if (imported_ == 0) {
        show_import_error(kNoGeometryText);
        return false;
    }
    return true;
}

bool CModelDxfExchange::Export(const std::filesystem::path&) {
    if (!document_) return true;
    GKT_EntityManager& manager = document_->get_entity_manager();
    // Having nothing to export counts as success: true comes back and nothing is written.
    if (!manager.has_entity(kDrawOrderBoundary, kAnyType, kAnyGroup) && !manager.has_entity_of_kind(kTypeBolt))
        return true;
    for (int axis = 0; axis < 3; ++axis) SetAxis(axis, 0.0, 0.0, 1.0);
    DPoint top_left, bottom_right;
    if (mapper_) manager.get_extents(mapper_, top_left, bottom_right);
    // One per cent on each side: x from 0 to 200 becomes -2 to 202. top_left.y is the larger y,
    // hence the reversed difference below.
    const double margin_x = 0.01 * (bottom_right.x - top_left.x);
    const double margin_y = 0.01 * (top_left.y - bottom_right.y);
    WriteHeader(top_left.x - margin_x, bottom_right.y - margin_y, bottom_right.x + margin_x, top_left.y + margin_y,
                DBL_MAX, DBL_MAX);
    WriteTables();
    BeginEntities();
    WriteEntitiesByLayer();
    WriteEndOfFile();
    return true;
}

void CModelDxfExchange::WriteEntitiesByLayer() {
    GKT_EntityManager& manager = document_->get_entity_manager();
    for (const ExportKind& kind : kExportKinds) {
        if (!(kinds_.*kind.chosen) || !manager.has_entity_of_kind(kind.type)) continue;
        const CEntityMark mark;
        // Cleared first, so that entities still carrying this mark from earlier use are not
        // written as the current kind.
        manager.clear_mark(mark.get_id());
        manager.mark_all_of_kind(kind.type, mark.get_id());
        CMarkedEntityIterator marked(manager, mark.get_id());
        for (CEntity* e = marked.First(); e; e = marked.Next()) {
            const auto* line = dynamic_cast<const CPolyLine*>(e);
            if (!line) continue;
            CPointList points;
            line->get_vertex_list(points);
            if (kind.type == kTypeBolt) {
                if (points.get_count() < 2) continue;
                WriteLine({points[0].x, points[0].y, 0.0}, {points[1].x, points[1].y, 0.0}, 0.0, kind.colour,
                          kind.layer);
                continue;
            }
            std::string layer = kind.layer ? kind.layer : "";
            if (!kind.layer) {
                const auto* joint = dynamic_cast<const CBound_Joint*>(line);
                const int condition = joint ? joint->GetEndCondition() : -1;
                // Keeps the index within the four names; -1 stands for an entity that is no
                // CBound_Joint. A joint with condition 2 goes to JOINT_SECOND_CLOSED, which
                // EndConditionOf reads back as 2.
                if (condition < 0 || condition > 3) continue;
                layer = (kind.type == kTypeJoint ? kJointLayers : kStructuralLayers)[condition];
            }
            // The counterpart of the point dropped on import: 4 vertices are written as 5 points.
            // An empty list has no first point to repeat.
            if (kind.closed && !points.is_empty()) points.append(points[0]);
            WritePolyline(points, kind.colour, layer, 0.0, 0.0, 0.0);
            // Leaves the inner loop only, so the mark is still cleared below.
            if (kind.first_only) break;
        }
        manager.clear_mark(mark.get_id());
    }
}
