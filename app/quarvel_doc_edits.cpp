// The edits of boundaries, vertices, bolts and joint ends that the
// interactive modes ask for, and the mode saved while a pan interrupts one.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/ssr_search_area.h"
#include "plat/message_box.h"

namespace {

using Mode = InteractiveMode;

const char kVertexMinimumMessage[] =
    "Cannot delete vertices.\n\nMinimum number of vertices is 3 for closed \nboundaries and 2 for non-closed.";

// A bolt direction no longer than the smallest normal single-precision
// number is used as it is.
constexpr double kSmallestNormalFloat = std::numeric_limits<float>::min();

bool is_selected(const CEntity& entity) { return entity.test_state_flag(kStateSelected); }

std::vector<CEntity*> selected_entities(GKT_EntityManager& manager) {
    std::vector<CEntity*> out;
    for (CEntity* e : manager.entities())
        if (is_selected(*e)) out.push_back(e);
    return out;
}

bool contains_kind(const std::vector<int>& kinds, int type) {
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

// The polylines of the kinds, in the manager's order.
std::vector<CPolyLine*> polylines_of(GKT_EntityManager& manager, const std::vector<int>& kinds) {
    std::vector<CPolyLine*> out;
    for (CEntity* e : manager.entities())
        if (contains_kind(kinds, e->get_type_code()))
            if (auto* line = dynamic_cast<CPolyLine*>(e)) out.push_back(line);
    return out;
}

// The length tolerance of the model's size: the box of its boundaries and
// bolts, wherever it lies.
double model_size_tolerance(GKT_EntityManager& manager) {
    CSizeBox box;
    for (CPolyLine* line : polylines_of(manager, {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage,
                                                  kTypeJoint, kTypeStructuralInterface, kTypeBolt}))
        for (int i = 0; i < line->get_vertex_count(); ++i) box.Add(line->get_vertex_point(i));
    return box.Tolerance();
}

// verb + "%d " for several + the common type name, or "boundaries" when the
// kinds differ.
std::string counted_name(const std::string& verb, const std::vector<CEntity*>& entities) {
    std::string name = verb;
    const bool several = entities.size() > 1;
    if (several) name += std::to_string(entities.size()) + " ";
    const bool one_kind = std::all_of(entities.begin(), entities.end(), [&](const CEntity* e) {
        return e->get_type_code() == entities.front()->get_type_code();
    });
    name += one_kind ? entities.front()->get_type_name(several) : std::string("boundaries");
    return name;
}

// The selected vertices of the polylines that have any, and the name of an
// edit of them: verb + type name + " vertex"/" vertices", or verb +
// "boundary vertices" when the kinds differ.
struct VertexSelection {
    std::vector<CPolyLine*> lines;
    int count = 0;
    std::string name(const std::string& verb) const {
        const bool one_kind = std::all_of(lines.begin(), lines.end(), [&](const CPolyLine* l) {
            return l->get_type_code() == lines.front()->get_type_code();
        });
        if (!one_kind) return verb + "boundary vertices";
        return verb + lines.front()->get_type_name(false) + (count < 2 ? " vertex" : " vertices");
    }
};

VertexSelection selected_vertices(GKT_EntityManager& manager, const std::vector<int>& kinds) {
    VertexSelection selection;
    for (CPolyLine* line : polylines_of(manager, kinds)) {
        const int c = line->count_selected_vertices();
        if (c == 0) continue;
        selection.lines.push_back(line);
        selection.count += c;
    }
    return selection;
}

bool keeps_enough(const CPolyLine& line) {
    const int left = line.get_vertex_count() - line.count_selected_vertices();
    return left >= (line.is_closed() ? 3 : 2);
}

// Drops the selected vertices in one pass, each kept vertex with its data
// items: the polyline that deleting them one by one, last first, leaves.
void remove_selected_vertices(CPolyLine& line) {
    const int n = line.get_vertex_count();
    std::vector<int> kept;
    kept.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        if (!line.is_vertex_selected(i)) kept.push_back(i);
    if (int(kept.size()) == n) return;
    // A channel out of step with the vertices is rare: deleting one by one
    // keeps whatever it holds beyond them as it always did.
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        const CVertexDataChannel& channel = line.get_data_channel(c);
        if (channel.is_active() && channel.get_count() != std::size_t(n)) {
            for (int i = n - 1; i >= 0; --i)
                if (line.is_vertex_selected(i)) line.delete_vertex(i);
            return;
        }
    }
    std::vector<CPolyVertex> vertices;
    vertices.reserve(kept.size());
    for (int i : kept) vertices.push_back(line.get_vertex(i));
    std::array<std::vector<CVertexDataItem>, kVertexDataChannelCount> items;
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        if (!line.get_data_channel(c).is_active()) continue;
        items[std::size_t(c)].reserve(kept.size());
        for (int i : kept) items[std::size_t(c)].push_back(std::move(line.get_channel_item(c, i)));
    }
    line.remove_all_vertices();
    for (const CPolyVertex& v : vertices) line.append_vertex(v);
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        if (!line.get_data_channel(c).is_active()) continue;
        for (std::size_t k = 0; k < kept.size(); ++k)
            line.get_channel_item(c, int(k)) = std::move(items[std::size_t(c)][k]);
    }
    line.recalc_extents();
}

std::unique_ptr<CPolyLine> make_entity(int kind) {
    if (std::unique_ptr<CPolyLine> boundary = CBoundaryList::CreateBoundary(kind)) return boundary;
    switch (kind) {
        case kTypeBolt: return std::make_unique<CSupport_Bolts>();
        case kTypePiezometricLine: return std::make_unique<CPiezometricLineEntity>();
        case kTypeDischargeSection: return std::make_unique<CDischargeSection>();
        case kTypeSSRSearchArea: return std::make_unique<CEnt_SSRzone>();
        default: return nullptr;
    }
}

// End conditions by which end is closed.
int end_condition(bool start_closed, bool end_closed) {
    if (start_closed) return end_closed ? kEndsClosed : kEndFirstClosedLastOpen;
    return end_closed ? kEndFirstOpenLastClosed : kEndsOpen;
}
bool start_closed(int condition) { return condition == kEndsClosed || condition == kEndFirstClosedLastOpen; }
bool end_closed(int condition) { return condition == kEndsClosed || condition == kEndFirstOpenLastClosed; }

}  // namespace

std::vector<int> CQuarvelDoc::GetPickableKinds(InteractiveMode mode) {
    const std::vector<int> boundaries = {kTypeExternal, kTypeExcavation, kTypeMaterial,
                                         kTypeStage,    kTypeJoint,      kTypeStructuralInterface};
    const int code = int(mode);
    const auto in = [code](int first, int last) { return code >= first && code <= last; };
    switch (mode) {
        case Mode::AddBoltPattern:
        case Mode::CustomDiscretize:
        case Mode::MapFourSided:
        case Mode::MapThreeSided:
        case Mode::RestrainBySegments:
        case Mode::RestrainByVertices:
        case Mode::DisplaceBySegments:
        case Mode::DisplaceByVertices:
        case Mode::GroundwaterBySegments:
        case Mode::GroundwaterByVertices:
        case Mode::LinearTotalHead: return boundaries;
        case Mode::SetBoltProperty:
        case Mode::RemoveBoltsAtStage:
        case Mode::InstallBoltsAtStage:
        case Mode::StretchBolts:
        case Mode::DeleteBolts:
        case Mode::MoveBoltEnds: return {kTypeBolt};
        case Mode::AddTriangularLoad:
        case Mode::AddUniformLoad:
        case Mode::AddPondedWaterLoad:
            return {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage, kTypeStructuralInterface};
        case Mode::DeleteDistributedLoad:
        case Mode::EditDistributedLoad: return {kTypeTractionGroup};
        case Mode::AddVertices:
        case Mode::DeleteBoundaries:
        case Mode::DeleteVertices:
        case Mode::MoveBoundaries:
        case Mode::MoveVertices:
        case Mode::Rotate:
        case Mode::Scale:
        case Mode::EditCoordinates:
        case Mode::ConvertBoundary: {
            std::vector<int> kinds = boundaries;
            kinds.push_back(kTypePiezometricLine);
            return kinds;
        }
        case Mode::CopyBoundaries:
            return {kTypeExcavation, kTypeMaterial, kTypeStage, kTypeJoint, kTypeStructuralInterface,
                    kTypePiezometricLine};
        case Mode::DeleteDischargeSections:
        case Mode::MoveDischargeVertices: return {kTypeDischargeSection};
        case Mode::MoveSSRCorner: return {kTypeSSRSearchArea};
        default: break;
    }
    if (in(int(Mode::SetStructuralProperty), int(Mode::ReverseStructural))) return {kTypeStructuralInterface};
    if (in(int(Mode::AddLiner), int(Mode::InstallLinerAtStage)))
        return {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage};
    if (in(int(Mode::SetJointProperty), int(Mode::InstallJointAtStage))) return {kTypeJoint};
    return {};
}

std::string CQuarvelDoc::TypeNameOfKind(int kind, bool plural) {
    const std::unique_ptr<CPolyLine> entity = make_entity(kind);
    return entity ? entity->get_type_name(plural) : std::string();
}

bool CQuarvelDoc::HasSelectedBoundaryGeometry() {
    CFilterSlotIterator boundaries(get_entity_manager(), kSlotAllBoundaries);
    for (CEntity* e = boundaries.First(); e; e = boundaries.Next())
        if (is_selected(*e) || e->count_selected_vertices() > 0) return true;
    return false;
}

bool CQuarvelDoc::DeleteSelectedBoundaries() {
    GKT_EntityManager& manager = get_entity_manager();
    const std::vector<CEntity*> selected = selected_entities(manager);
    if (selected.empty()) return false;
    const std::string name = counted_name("Delete ", selected);
    const bool boundary = HasSelectedBoundaryGeometry();
    if (boundary) change_flags_.MarkGeometryEdited();
    manager.delete_marked(kStateSelected, true);
    if (boundary) ResetMeshAndDiscretization(false, false);
    return CommitEdit(name);
}

bool CQuarvelDoc::CheckVertexDeletion() {
    const VertexSelection selection = selected_vertices(get_entity_manager(), GetPickableKinds(Mode(mode)));
    for (const CPolyLine* line : selection.lines) {
        if (keeps_enough(*line)) continue;
        plat::message_box(kVertexMinimumMessage, std::string(), plat::MB_OK);
        return false;
    }
    return true;
}

bool CQuarvelDoc::DeleteSelectedVertices() {
    const VertexSelection selection = selected_vertices(get_entity_manager(), GetPickableKinds(Mode(mode)));
    if (selection.count == 0) return false;
    const std::string name = selection.name("Delete ");
    const bool boundary = HasSelectedBoundaryGeometry();
    if (boundary) change_flags_.MarkGeometryEdited();
    for (CPolyLine* line : selection.lines)
        if (keeps_enough(*line)) remove_selected_vertices(*line);
    if (boundary) ResetMeshAndDiscretization(false, false);
    return CommitEdit(name);
}

bool CQuarvelDoc::MoveSelectedVertices() {
    const VertexSelection selection = selected_vertices(get_entity_manager(), GetPickableKinds(Mode(mode)));
    if (selection.count == 0) return false;
    if (HasSelectedBoundaryGeometry()) {
        change_flags_.MarkGeometryEdited();
        ResetMeshAndDiscretization(false, false);
    }
    return CommitEdit(selection.name("Move "));
}

bool CQuarvelDoc::CopyMoveBoundaries() {
    const std::vector<CEntity*> selected = selected_entities(get_entity_manager());
    if (selected.empty()) return false;
    const std::string name = counted_name(mode == int(Mode::CopyBoundaries) ? "Copy " : "Move ", selected);
    if (HasSelectedBoundaryGeometry()) {
        change_flags_.MarkGeometryEdited();
        ResetMeshAndDiscretization(false, false);
    }
    return CommitEdit(name);
}

bool CQuarvelDoc::AddDrawnBoundary() {
    GKT_PolylineInput* input = boundary_input_;
    if (!input || input->get_vertex_count() == 0) return false;
    GKT_EntityManager& manager = get_entity_manager();
    input->hide();
    manager.reset_snap_marker();
    manager.reference_lines().clear();
    std::unique_ptr<CPolyLine> made = input->take_target();
    if (!made) {
        input->show();
        return false;
    }
    CPolyLine* entity = made.get();
    manager.add_entity(made.release(), false);
    change_flags_.Clear();
    change_flags_.MarkGeometryEdited();
    change_flags_.reportOnly = 1;
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    const auto interface_choice = [&](const CToolSettings::InterfaceChoice& choice) {
        auto* joint = dynamic_cast<CBound_Joint*>(entity);
        if (!joint) return;
        for (int i = 1; i < joint->get_vertex_count(); ++i) joint->SetSegmentProperty(i, choice.property_index);
        if (stages > 1) joint->SetInstallStage(choice.install_stage);
    };
    bool accepted = true;
    std::string message;
    std::string name;
    switch (entity->get_type_code()) {
        case kTypeExcavation:
            entity->set_orientation(true);
            name = "Add Excavation";
            break;
        case kTypeExternal:
            entity->set_orientation(true);
            accepted = AcceptImportedModel(entity, message, true);
            name = "Add External boundary";
            break;
        case kTypeStage: name = "Add Stage boundary"; break;
        case kTypeMaterial: name = "Add Material boundary"; break;
        case kTypeStructuralInterface:
            interface_choice(tool_settings_.new_structural);
            name = "Add " + entity->get_type_name(false);
            break;
        case kTypeJoint:
            interface_choice(tool_settings_.new_joint);
            name = "Add Joint boundary";
            break;
        case kTypeBolt: name = "Add Bolt"; break;
        case kTypePiezometricLine: name = "Add Piezometric line"; break;
        case kTypeDischargeSection: name = "Add Discharge section"; break;
        default: accepted = false; break;
    }
    bool committed = false;
    if (accepted) {
        // A failed commit puts the snapshot back, which takes the new entity
        // away when the snapshot was taken before it was drawn.
        const bool snapshot = HasBoundarySnapshot();
        committed = CommitEdit(name);
        if (!committed && !snapshot) manager.remove_entity(entity, true);
    } else {
        if (!message.empty()) {
            ShowOffender(entity);
            plat::message_box(message, std::string(), plat::MB_OK);
        }
        manager.remove_entity(entity, true);
    }
    input->show();
    UpdateAllViews(nullptr, 0, nullptr);
    return committed;
}

bool CQuarvelDoc::StretchBolts() {
    if (!app_ || !app_->dialogs().analysis.stretch_bolts) return false;
    double length = tool_settings_.bolt_stretch;
    if (!app_->dialogs().analysis.stretch_bolts(length, get_units())) return false;
    tool_settings_.bolt_stretch = length;
    GKT_EntityManager& manager = get_entity_manager();
    // Short against the model, not against its distance from the origin.
    const double t = model_size_tolerance(manager);
    bool changed = false;
    std::vector<CPolyLine*> vanished;
    for (CPolyLine* bolt : polylines_of(manager, {kTypeBolt})) {
        if (bolt->get_vertex_count() != 2) continue;
        const bool first = bolt->is_vertex_selected(0);
        const bool second = bolt->is_vertex_selected(1);
        if (!first && !second) continue;
        DPoint a = bolt->get_vertex_point(0);
        DPoint b = bolt->get_vertex_point(1);
        double ux = b.x - a.x, uy = b.y - a.y;
        const double d = std::hypot(ux, uy);
        if (d > kSmallestNormalFloat) {
            ux /= d;
            uy /= d;
        }
        if (first) a = {a.x - length * ux, a.y - length * uy};
        if (second) b = {b.x + length * ux, b.y + length * uy};
        // In place: the ends keep their selection and attached data.
        for (const auto& [index, p] : {std::pair{0, a}, std::pair{1, b}}) {
            CPolyVertex* v = bolt->get_vertex_ptr(index);
            v->x = p.x;
            v->y = p.y;
        }
        bolt->recalc_extents();
        changed = true;
        if (std::fabs(b.x - a.x) < 2 * t && std::fabs(b.y - a.y) < 2 * t) vanished.push_back(bolt);
    }
    if (!changed) return false;
    if (!vanished.empty()) {
        CEntityMark doomed;
        for (CPolyLine* bolt : vanished) bolt->change_state_flag(kOpSet, doomed.get_id());
        manager.delete_marked(doomed.get_id(), true);
    }
    return CommitEdit("Stretch Bolts");
}

bool CQuarvelDoc::ConvertBoundaries() {
    const int target = tool_settings_.conversion_target;
    if (target != kTypePiezometricLine && (target < kTypeStage || target > kTypeJoint)) return false;
    GKT_EntityManager& manager = get_entity_manager();
    std::vector<CPolyLine*> sources;
    for (CEntity* e : selected_entities(manager))
        if (contains_kind(GetPickableKinds(Mode::ConvertBoundary), e->get_type_code()))
            if (auto* line = dynamic_cast<CPolyLine*>(e)) sources.push_back(line);
    if (sources.empty()) return false;
    // The numbers the new lines need are counted first, so that a refusal
    // leaves every boundary where it was.
    if (target == kTypePiezometricLine && settings_) {
        int free = settings_->groundwater().CountFree();
        for (CPolyLine* line : sources)
            if (auto* piezo = dynamic_cast<CPiezometricLineEntity*>(line))
                if (settings_->groundwater().IsUsed(piezo->GetNumber())) ++free;
        if (free < int(sources.size())) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Could not convert boundaries to Piezometric lines.\n"
                          "Only maximum of %d piezo lines is allowed",
                          int(CPiezoNumberPool::kLast));
            plat::message_box(text, std::string(), plat::MB_OK);
            CancelOperation();
            return false;
        }
    }
    struct Shape {
        CPointList points;
        bool closed = false;
    };
    std::vector<Shape> shapes(sources.size());
    CEntityMark doomed;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        sources[k]->get_vertex_list(shapes[k].points);
        shapes[k].closed = sources[k]->is_closed();
        if (auto* piezo = dynamic_cast<CPiezometricLineEntity*>(sources[k]); piezo && settings_)
            settings_->groundwater().Release(piezo->GetNumber());
        sources[k]->change_state_flag(kOpSet, doomed.get_id());
    }
    manager.delete_marked(doomed.get_id(), true);
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    for (const Shape& shape : shapes) {
        std::unique_ptr<CPolyLine> made = make_entity(target);
        made->set_vertex_list(shape.points);
        if (shape.closed) made->set_closed(true);
        if (auto* joint = dynamic_cast<CBound_Joint*>(made.get())) {
            const CToolSettings::InterfaceChoice& choice =
                target == kTypeJoint ? tool_settings_.new_joint : tool_settings_.new_structural;
            joint->SetEndCondition(choice.end_condition);
            for (int i = 1; i < joint->get_vertex_count(); ++i) joint->SetSegmentProperty(i, choice.property_index);
            if (stages > 1) joint->SetInstallStage(choice.install_stage);
        }
        if (auto* piezo = dynamic_cast<CPiezometricLineEntity*>(made.get()); piezo && settings_)
            piezo->SetNumber(settings_->groundwater().Allocate());
        manager.add_entity(made.release(), true);
    }
    const bool committed = CommitEdit("Convert to " + TypeNameOfKind(target, shapes.size() > 1));
    CancelOperation();
    return committed;
}

bool CQuarvelDoc::ChangeJointEndCondition(bool close) {
    bool changed = false;
    for (CPolyLine* line : polylines_of(get_entity_manager(), {kTypeJoint, kTypeStructuralInterface})) {
        auto* joint = dynamic_cast<CBound_Joint*>(line);
        if (!joint || joint->get_vertex_count() == 0) continue;
        const bool first = joint->is_vertex_selected(0);
        const bool last = joint->is_vertex_selected(joint->get_last_index());
        if (!first && !last) continue;
        const int before = joint->GetEndCondition();
        bool s = start_closed(before), e = end_closed(before);
        if (first) s = close;
        if (last) e = close;
        const int after = end_condition(s, e);
        if (after == before) continue;
        joint->SetEndCondition(after);
        changed = true;
    }
    return changed && CommitEdit("Change Joint End Condition");
}

bool CQuarvelDoc::GetSelectedJointEndsOpen(bool& open) {
    int seen = 0, open_ends = 0;
    for (CPolyLine* line : polylines_of(get_entity_manager(), {kTypeJoint, kTypeStructuralInterface})) {
        auto* joint = dynamic_cast<CBound_Joint*>(line);
        if (!joint || joint->get_vertex_count() == 0) continue;
        const int condition = joint->GetEndCondition();
        if (joint->is_vertex_selected(0)) {
            ++seen;
            open_ends += start_closed(condition) ? 0 : 1;
        }
        if (joint->get_last_index() > 0 && joint->is_vertex_selected(joint->get_last_index())) {
            ++seen;
            open_ends += end_closed(condition) ? 0 : 1;
        }
    }
    if (seen == 0 || (open_ends != 0 && open_ends != seen)) return false;
    open = open_ends == seen;
    return true;
}

void CQuarvelDoc::SaveModeForInterrupt() {
    saved_mode = mode;
    saved_mode_state = mode_state;
    mode_saved_ = 1;
}

void CQuarvelDoc::RestoreInterruptedMode() {
    mode = saved_mode;
    mode_state = saved_mode_state;
    mode_saved_ = 0;
}
