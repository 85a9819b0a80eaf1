// The commit: the change flags, the boundary snapshot, the model's rule set
// and the rebuilds an edit's flags name, in their fixed order.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "app/doc_boundary_walk.h"
#include "app/mesh_command_progress.h"
#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_kind_set.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/groundwater/ponded_water.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/load_scale.h"
#include "model/objects/loads/traction_boundary_lookup.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/ssr_search_area.h"
#include "plat/message_box.h"

namespace {

// Colour modes of the views' mappers.
constexpr int kColourModeColour = 101;
// Passed to the mapper by ApplyMaterialColours when greyscale_ is set; kColourModeColour is passed
// otherwise.
constexpr int kColourModeGrey = 103;
// Given as the hatch of each material fill, so that only the material's colour is set from the
// settings.
constexpr int kUndefinedHatch = INT_MAX;
// Shrinks a bolt about its midpoint before the element search: a bolt 10 long is searched over
// 9.99, each end drawn in by 0.005. An end lying exactly on a region border then doesn't reach
// into the elements beyond it.
constexpr double kBoltShortening = 0.999;
// A search area whose absolute area is not above this counts as collapsed and is rebuilt by
// CommitChanges.
constexpr double kSmallestSearchArea = 1e-9;

// The kinds checked for nonzero area and self crossing. They also stand on the first side of the
// overlap and shared segment rules, with kInternal on the second.
const GKT_KindList kClosedOuter = {kTypeExternal, kTypeExcavation};
const GKT_KindList kInternal = {kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage};
// The union of kClosedOuter and kInternal. A kind added to either list belongs here too, and in
// the is_boundary test of FollowJoinedVertices, which names the same six kinds.
const GKT_KindList kAllBoundaries = {kTypeExternal, kTypeExcavation, kTypeMaterial,
                                     kTypeJoint,    kTypeStructuralInterface, kTypeStage};

// Makes a rule from a single list of kinds, with the constructor's last argument set to true.
// Rules that relate two kinds or lists are built directly or through once().
std::unique_ptr<GKT_ValidationRule> each(int kind, GKT_KindList kinds) {
    return std::make_unique<GKT_ValidationRule>(kind, std::move(kinds), true);
}

// Makes a kRuleOnce rule, filling the fields by hand because it may take up to three lists of
// kinds. Lists left out stay empty; the segment overlap rule is the one here that uses all three.
std::unique_ptr<GKT_ValidationRule> once(int kind, GKT_KindList first, GKT_KindList second = {},
                                         GKT_KindList third = {}) {
    auto rule = std::make_unique<GKT_ValidationRule>();
    rule->kind = kind;
    rule->mode = kRuleOnce;
    rule->first_kinds = std::move(first);
    rule->second_kinds = std::move(second);
    rule->third_kinds = std::move(third);
    return rule;
}

// The analysis mesh's edge loads as the load scale reads them.
class StageMeshLoads : public CStageMeshEdgeLoads {
public:
    // Holds the mesh by reference, so the adapter must not outlive it; UpdateLoadScale makes one
    // on the stack for a single ComputeLoadScale call.
    StageMeshLoads(CStageMesh& mesh, int stage_count) : mesh_(mesh), stage_count_(stage_count) {}
    bool HasEdgeLoads() const override { return mesh_.HasEdgeLoads(); }
    // Supplies the stage count that the interface's signature has no place for.
    double ComputeEdgeLoadRange(double* smallest) override { return mesh_.ComputeEdgeLoadRange(stage_count_, smallest); }

private:
    CStageMesh& mesh_;
    int stage_count_;
};

using doc_boundary_walk::count_of_kind;

// Collects the entities of one type code into a separate vector and drops those that are not of
// class Entity. The pointers are borrowed from the manager, so they last only as long as the
// entities stay in it.
template <class Entity>
std::vector<Entity*> entities_of(GKT_EntityManager& manager, int type) {
    CEntityKindSet set(manager);
    set.AddKind(type);
    std::vector<Entity*> out;
    for (CEntity* e : set.entities())
        if (auto* entity = dynamic_cast<Entity*>(e)) out.push_back(entity);
    return out;
}

}  // namespace

// An older snapshot is discarded first, so entries of two edits never mix. The separate flag
// records that a snapshot was taken even when the model had no boundaries and the list is empty,
// which lets RestoreBoundarySnapshot still act after a first boundary was drawn.
void CQuarvelDoc::TakeBoundarySnapshot() {
    DiscardBoundarySnapshot();
    SnapshotBoundaries(get_entity_manager(), boundary_snapshot_);
    boundary_snapshot_taken_ = true;
}

// Puts the boundaries back after a refused commit. The piezo pool is rebuilt even when no snapshot
// was taken, since it has to match the lines now in the manager.
void CQuarvelDoc::RestoreBoundarySnapshot() {
    if (boundary_snapshot_taken_) RestoreBoundaries(get_entity_manager(), boundary_snapshot_, true);
    boundary_snapshot_taken_ = false;
    RebuildPiezoPool();
}

// Ends the snapshot without bringing the old boundaries back. The list goes through
// RestoreBoundaries with false before it is cleared, so the call must come while the copies still
// exist.
void CQuarvelDoc::DiscardBoundarySnapshot() {
    boundary_snapshot_taken_ = false;
    if (boundary_snapshot_.empty()) return;
    RestoreBoundaries(get_entity_manager(), boundary_snapshot_, false);
    boundary_snapshot_.clear();
}

// Refills the document's rule set from scratch on each call, because the choice of rules depends
// on the mesh state and on report_only.
void CQuarvelDoc::BuildValidationRules(bool report_only) {
    CQuarvelValidationRules& rules = validation_rules_;
    rules.clear();
    // Boundary rules are added only while there is no analysis mesh and the settings do not say
    // the model is discretized. The rules for piezometric lines, bolts and discharge sections are
    // added in both cases.
    const bool plain = !stage_mesh_ && !(settings_ && settings_->IsDiscretized());
    if (plain) {
        rules.add_rule(each(kRuleNonzeroArea, kClosedOuter));
        rules.add_rule(each(kRuleNonzeroLength, kAllBoundaries));
        rules.add_rule(each(kRuleCounterclockwise, {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage}));
        rules.add_rule(each(kRuleDuplicateVertices, kAllBoundaries));
        rules.add_rule(each(kRuleNoSelfCrossing, kClosedOuter));
        // Report mode puts a check in place of the deletion of internal boundaries and excavations
        // outside the external one. The discharge section rule at the end is switched in the same
        // way.
        if (report_only)
            rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleInsideOrCrossing, kInternal, kTypeExternal));
        else
            rules.add_rule(once(kRuleDeleteOutsideExternal,
                                {kTypeExcavation, kTypeMaterial, kTypeStage, kTypeJoint, kTypeStructuralInterface}));
    }
    rules.add_rule(each(kRuleNonzeroLength, {kTypePiezometricLine}));
    rules.add_rule(each(kRuleDuplicateVertices, {kTypePiezometricLine}));
    if (plain) {
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleCompletelyInside, kTypeExcavation, kTypeExternal));
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleNotCrossingOrInside, kTypeExcavation, kTypeExcavation));
        rules.add_rule(once(kRuleNoSegmentOverlap, kClosedOuter, kInternal, kClosedOuter));
        rules.add_rule(once(kRuleInsertCrossingVertices, kAllBoundaries));
        rules.add_rule(once(kRuleRemoveSharedSegments, kClosedOuter, kInternal));
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleKeepInsideParts, kTypeExternal, kInternal));
    }
    rules.add_rule(each(kRuleNonzeroLength, {kTypeBolt}));
    rules.add_rule(each(kRuleDuplicateVertices, {kTypeBolt}));
    // Deletion comes before clipping in the list, so the clip rule is left with bolts that have
    // some part to keep.
    rules.add_rule(once(kRuleDeleteOutsideExternal, {kTypeBolt}));
    rules.add_rule(each(kRuleClipLineToExternal, {kTypeBolt}));
    rules.add_rule(each(kRuleNonzeroLength, {kTypeDischargeSection}));
    rules.add_rule(each(kRuleDuplicateVertices, {kTypeDischargeSection}));
    rules.add_rule(once(report_only ? kRuleCheckDischargeSections : kRuleFixDischargeSections, {kTypeDischargeSection}));
}

// Returns true when the report mode rules pass; otherwise message holds the text. No offender is
// asked for, so nothing is selected or shown.
bool CQuarvelDoc::ValidateModel(std::string& message) {
    message.clear();
    BuildValidationRules(true);
    return validation_rules_.run(message, nullptr);
}

// An empty result means the model passed.
std::string CQuarvelDoc::validate_model() {
    std::string message;
    return ValidateModel(message) ? std::string() : message;
}

// Moves vertices that shared a place with a vertex moved by the edit, so joined boundaries stay
// joined. It compares the live boundaries with the snapshot and returns how many vertices
// followed. For example, if an external vertex goes from (10, 5) to (12, 5), a material line's
// untouched vertex at (10, 5) goes to (12, 5) too. It returns 0 without a snapshot or when the
// entities no longer pair up.
int CQuarvelDoc::FollowJoinedVertices() {
    if (boundary_snapshot_.empty()) return 0;
    const auto is_boundary = [](int type) {
        return type == kTypeExternal || type == kTypeExcavation || type == kTypeMaterial || type == kTypeStage ||
               type == kTypeJoint || type == kTypeStructuralInterface;
    };
    // The snapshot holds copies in the manager's order: the live entities of
    // the same kinds pair with them one to one unless some came or went.
    std::vector<CEntity*> live;
    {
        CEntityKindSet set(get_entity_manager());
        for (const std::unique_ptr<CEntity>& copy : boundary_snapshot_) set.AddKind(copy->get_type_code());
        live = set.entities();
    }
    // With an entity added or removed, the index no longer matches a copy to its original, so
    // following is given up for the whole edit. A type mismatch in the loop below ends it
    // likewise.
    if (live.size() != boundary_snapshot_.size()) return 0;
    struct Pair {
        const CPolyLine* old;
        CPolyLine* now;
    };
    // Only boundaries with an unchanged vertex count are paired, since an inserted or deleted
    // vertex would shift the indices and look like a move of those after it.
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i]->get_type_code() != boundary_snapshot_[i]->get_type_code()) return 0;
        if (!is_boundary(live[i]->get_type_code())) continue;
        const auto* old = dynamic_cast<const CPolyLine*>(boundary_snapshot_[i].get());
        auto* now = dynamic_cast<CPolyLine*>(live[i]);
        if (old && now && old->get_vertex_count() == now->get_vertex_count()) pairs.push_back({old, now});
    }
    // The moved vertices by their old places, and the largest coordinate.
    struct Move {
        DPoint from, to;
        const CPolyLine* line;
    };
    std::vector<Move> moves;
    // The box takes in both old and new places, so the tolerance suits the extent of the model
    // before and after the edit.
    CSizeBox box;
    for (const Pair& p : pairs)
        for (int v = 0; v < p.now->get_vertex_count(); ++v) {
            const DPoint from = p.old->get_vertex_point(v), to = p.now->get_vertex_point(v);
            box.Add(from);
            box.Add(to);
            // The comparison is exact: the copy and an untouched vertex hold the same numbers, so
            // even a tiny move by the edit counts as one.
            if (from.x != to.x || from.y != to.y) moves.push_back({from, to, p.now});
        }
    if (moves.empty()) return 0;
    const double tol = box.Tolerance();
    // Sorted by old x so that move_from can start with a binary search.
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.from.x < b.from.x; });
    // The first move from the place, other than of the line itself.
    const auto move_from = [&](const DPoint& p, const CPolyLine* line) -> const Move* {
        // With a tolerance of 0.001 and p.x = 10, the scan starts at the first move with x of at
        // least 9.999 and stops after 10.001. Within that strip y is tested too. Moves of the same
        // line are skipped, so a line doesn't drag its own vertices along.
        auto it = std::lower_bound(moves.begin(), moves.end(), p.x - tol,
                                   [](const Move& m, double x) { return m.from.x < x; });
        for (; it != moves.end() && it->from.x <= p.x + tol; ++it)
            if (it->line != line && std::fabs(it->from.y - p.y) <= tol) return &*it;
        return nullptr;
    };
    // The list of moves is complete before this pass and gets no additions from it, so a vertex
    // that follows does not set off further moves.
    int followed = 0;
    for (const Pair& p : pairs) {
        bool changed = false;
        for (int v = 0; v < p.now->get_vertex_count(); ++v) {
            const DPoint from = p.old->get_vertex_point(v), now = p.now->get_vertex_point(v);
            if (from.x != now.x || from.y != now.y) continue;  // moved by the edit itself
            const Move* move = move_from(now, p.now);
            if (!move) continue;
            CPolyVertex* vertex = p.now->get_vertex_ptr(v);
            vertex->x = move->to.x;
            vertex->y = move->to.y;
            changed = true;
            ++followed;
        }
        // The vertices were written directly through the pointer, so the extents have to be
        // computed again.
        if (changed) p.now->recalc_extents();
    }
    return followed;
}

// Warns about loose ends of material and stage boundaries, at most once per commit serial, and
// returns true only when the box was shown. A separate rule set is used so that validation_rules_
// stays as the commit built it.
bool CQuarvelDoc::WarnDanglingEnds() {
    if (dangling_warned_at_ == commit_serial_) return false;
    CQuarvelValidationRules rules;
    rules.set_entity_manager(&get_entity_manager());
    rules.add_rule(once(kRuleCheckDanglingEnds, {kTypeMaterial, kTypeStage}));
    std::string first;
    GKT_ValidationResults found;
    rules.run_rules(first, true, &found, nullptr);
    if (found.size() == 0) return false;
    // Recorded only when something was found; a check without findings leaves a later call in the
    // same commit free to look again.
    dangling_warned_at_ = commit_serial_;
    std::string text;
    for (const std::string& line : found.messages) text += (text.empty() ? "" : "\n") + line;
    plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    return true;
}

// Validates if asked, then runs the rebuilds whose flags are set. The order matters: regions come
// before colours, bolts and interfaces, which read the new material mesh, and loads come before
// the load scale. On a failed validation it returns false before any rebuild and leaves the flags
// set; the caller has to restore the boundaries, as CommitEdit does.
bool CQuarvelDoc::CommitChanges(bool return_message, std::string* message) {
    CDocChangeFlags& flags = change_flags_;
    GKT_EntityManager& manager = get_entity_manager();
    // The joined ends follow before the rules see the edit.
    if (flags.validate) FollowJoinedVertices();
    if (flags.validate) {
        BuildValidationRules(flags.reportOnly != 0);
        std::string text;
        CEntity* offender = nullptr;
        if (!validation_rules_.run(text, &offender)) {
            // With return_message the text goes to the caller, and neither a box nor a selection
            // is made.
            if (return_message) {
                if (message) *message = text;
                return false;
            }
            // The selection is cleared first so that the offender alone is selected when the box
            // appears.
            if (offender) {
                manager.clear_mark(kStateSelected);
                offender->change_state_flag(kOpSet, kStateSelected);
                ShowOffender(offender);
                UpdateAllViews(nullptr, 0, nullptr);
            }
            plat::message_box(text, std::string(), plat::MB_OK);
            return false;
        }
    }
    if (flags.rebuildRegions) {
        RebuildMaterialRegions();
        UpdateJointStagePresence(manager, material_mesh_, true);
    }
    // Must follow the region rebuild, which takes the materials of the new regions from this mesh.
    if (flags.dropPreviousRegions) previous_material_mesh_.reset();
    if (flags.materialColours) {
        if (mesh_command_) EnterMeshPhase(MeshCommandPhase::colours, settings_ ? settings_->model_data().materials.size() : 0);
        ApplyMaterialColours();
    }
    if (flags.piezoNumbers) {
        RebuildPiezoPool();
        ClearStalePiezoNumbers();
    }
    if (flags.loads) {
        if (mesh_command_) EnterMeshPhase(MeshCommandPhase::load_groups, count_of_kind(manager, kTypeTractionGroup));
        // The groups are rebuilt on their segments as they are refitted.
        if (settings_) UpdateTractionGroups(*settings_, manager, stage_mesh_);
        // UpdateTractionGroups has run exactly when there are settings, which is what the second
        // argument reports. Only groundwater loads are written to the mesh here.
        ApplyTractionsToMesh(true, settings_ != nullptr);
        UpdateLoadScale();
    }
    // Edited boundaries or new regions can change which elements a bolt or interface passes
    // through, so both updates are forced even if the edit didn't name them.
    if (flags.validate || flags.rebuildRegions) flags.bolts = flags.structuralInterfaces = 1;
    if (flags.bolts) {
        if (mesh_command_) EnterMeshPhase(MeshCommandPhase::bolts, count_of_kind(manager, kTypeBolt));
        UpdateBoltsFromMesh();
    }
    if (flags.structuralInterfaces) {
        if (mesh_command_) EnterMeshPhase(MeshCommandPhase::interfaces, count_of_kind(manager, kTypeStructuralInterface));
        UpdateStructuralFromMesh();
    }
    if (flags.clearGroundwaterConditions && stage_mesh_) stage_mesh_->ClearGroundwaterBCs();
    if (flags.pondedWater) {
        if (mesh_command_) EnterMeshPhase(MeshCommandPhase::ponded_water, settings_ ? settings_->analysis().GetStageCount() : 0);
        RebuildPondedWater();
    }
    // Copies the drawn search area into the settings, and only for a strength reduction analysis
    // that has one.
    if (flags.searchArea && settings_ && settings_->analysis().IsStrengthReduction() &&
        settings_->analysis().HasSearchArea()) {
        if (auto* area = dynamic_cast<CPolyLine*>(manager.filter_list_first(kSlotSSRSearchArea))) {
            const double left = area->get_left(), right = area->get_right();
            const double top = area->get_top(), bottom = area->get_bottom();
            settings_->analysis().SetSearchArea(left, bottom, right, top);
            // The tolerance scales with the coordinates. An area with left and right both at 2 has
            // zero width and is rebuilt. The area test is written as a negated comparison, so a
            // NaN area leads to a rebuild as well.
            const double tolerance = RelativeTolerance4(left, right, top, bottom);
            if (std::fabs(right - left) < tolerance || std::fabs(top - bottom) < tolerance ||
                !(std::fabs(area->get_area()) > kSmallestSearchArea))
                RebuildSSRSearchArea(manager, settings_);
        }
    }
    flags.Clear();
    return true;
}

// Carries out one user edit: commit, then the undo state under action_name. The serial rises even
// for a refused edit, so WarnDanglingEnds may warn again.
bool CQuarvelDoc::CommitEdit(const std::string& action_name) {
    ++commit_serial_;
    // Read before the commit, since a region rebuild replaces the mesh and the marker state with
    // it.
    const bool highlighted_before = material_mesh_ && material_mesh_->IsMarkerOn();
    if (!CommitChanges(false, nullptr)) {
        RestoreBoundarySnapshot();
        return false;
    }
    // The edit is accepted, so the old boundaries are let go before the undo state is saved.
    DiscardBoundarySnapshot();
    EnterMeshPhase(MeshCommandPhase::snapshot, CMeshCommandProgress::kCommandElements);
    save_undo_state(action_name, true);
    // If the marker is still on, it is placed again to fit the current regions; if the rebuild
    // lost it, toggling brings it back.
    if (material_mesh_) {
        if (material_mesh_->IsMarkerOn())
            material_mesh_->PlaceMarker();
        else if (highlighted_before)
            material_mesh_->ToggleMarker();
    }
    return true;
}

// Replaces the region mesh and carries the materials over from the previous one. On return
// material_mesh_ is null if there is no external boundary or the mesh could not be built.
void CQuarvelDoc::RebuildMaterialRegions() {
    GKT_EntityManager& manager = get_entity_manager();
    if (material_mesh_) {
        // The first mesh set aside is kept through repeated rebuilds until dropPreviousRegions
        // releases it, and meshes made in between are removed. Materials therefore come from the
        // state before the first rebuild, even if one of the later builds fails.
        if (previous_material_mesh_) {
            manager.remove_entity(material_mesh_, true);
        } else {
            // The mesh must leave the manager before previous_material_mesh_ takes ownership, or
            // it would have two owners.
            manager.detach_entity(material_mesh_);
            previous_material_mesh_.reset(material_mesh_);
        }
        material_mesh_ = nullptr;
    }
    if (!manager.has_entity_of_kind(kTypeExternal)) return;
    auto mesh = std::make_unique<CMaterialMesh>();
    mesh->SetEntityManager(&manager);
    std::string error;
    // A region mesh that cannot be made leaves the model without regions:
    // the boundaries passed validation, so the generator has said why.
    if (!BuildBoundaryMesh(manager, *mesh, error)) return;
    if (previous_material_mesh_ && settings_)
        mesh->TransferMaterialsFrom(*previous_material_mesh_, settings_->analysis().GetStageCount());
    // The raw pointer is taken before release() empties the unique_ptr; from then on the manager
    // holds the mesh.
    material_mesh_ = mesh.get();
    manager.add_entity(mesh.release(), true);
    ApplyMaterialColours();
}

// Sets the fills on both meshes, whichever exist, and then has each rebuild its brushes through
// the mapper.
void CQuarvelDoc::ApplyMaterialColours() {
    if (!settings_) return;
    GKT_ViewMapper mapper;
    mapper.set_colour_mode(greyscale_ ? kColourModeGrey : kColourModeColour);
    const std::vector<CMaterialProperties>& materials = settings_->model_data().materials;
    for (CFEMesh* mesh : {static_cast<CFEMesh*>(material_mesh_), static_cast<CFEMesh*>(stage_mesh_)}) {
        if (!mesh) continue;
        // Material numbers start at 1, so materials[0] fills number 1; UpdateBoltsFromMesh treats
        // 0 as an element without material.
        for (std::size_t i = 0; i < materials.size(); ++i)
            mesh->SetMaterialFill(int(i) + 1, materials[i].colour, kUndefinedHatch);
        mesh->UpdateMaterialBrushes(&mapper);
    }
}

// Writes the groups' segment loads to the analysis mesh. With groundwater_only, groups whose load
// is not groundwater, or whose load is not found, are passed over. groups_rebuilt says the groups
// already sit on their segments.
void CQuarvelDoc::ApplyTractionsToMesh(bool groundwater_only, bool groups_rebuilt) {
    if (!stage_mesh_ || !settings_) return;
    GKT_EntityManager& manager = get_entity_manager();
    std::vector<CEntity*> groups;
    CFilterSlotIterator(manager, kSlotTractionGroups).CollectAll(groups);
    if (groups.empty()) return;
    // One lookup of the boundaries' segments for every group.
    std::optional<CTractionBoundaryLookup> lookup;
    // The lookup is built only if the groups still need fitting, and then once rather than for
    // each group.
    if (!groups_rebuilt) lookup.emplace(manager);
    const int stages = settings_->analysis().GetStageCount();
    for (CEntity* e : groups) {
        auto* group = dynamic_cast<CQuarvel_TractionGroup*>(e);
        if (!group) continue;
        if (lookup) group->ApplyToSegments(*settings_, *lookup, stage_mesh_);
        const CDistributedLoad* load = settings_->FindDistributedLoad(group->GetGroupId());
        const bool water = load && load->is_groundwater != 0;
        if (!water && groundwater_only) continue;
        // The index names the segment by its later vertex: a group of four vertices gives segments
        // 1, 2 and 3, and one with a single vertex gives none.
        for (int i = 1; i < group->get_vertex_count(); ++i)
            CQuarvel_TractionGroup::ApplySegmentLoadToMesh(*stage_mesh_, *group, i, stages, water);
    }
}

// Finds the largest load and hands it to each model view, so that all of them draw to the same
// scale. Without an analysis mesh the edge loads are left out.
void CQuarvelDoc::UpdateLoadScale() {
    if (!settings_) return;
    double largest = 0.0;
    if (stage_mesh_) {
        StageMeshLoads loads(*stage_mesh_, settings_->analysis().GetStageCount());
        ComputeLoadScale(get_entity_manager(), *settings_, &loads, largest);
    } else {
        ComputeLoadScale(get_entity_manager(), *settings_, nullptr, largest);
    }
    for (plat::View* view : GetViews())
        if (auto* model_view = dynamic_cast<CQuarvelViewLink*>(view)) model_view->SetLargestLoadMagnitude(largest);
}

// Fits each bolt's install and remove stages to the material along it. A bolt needs material in
// every element it crosses at its install stage, and is removed at the first later stage where one
// is missing.
void CQuarvelDoc::UpdateBoltsFromMesh() {
    if (!material_mesh_) return;
    CMaterialMesh& mesh = *material_mesh_;
    // Needed by the segment search below and freed after the loop; a return added inside the loop
    // would skip that release.
    mesh.BuildElementArray();
    std::vector<int> crossed;
    std::vector<DPoint> points;
    for (CSupport_Bolts* bolt : entities_of<CSupport_Bolts>(get_entity_manager(), kTypeBolt)) {
        const int install = bolt->GetInstallStage();
        const int remove = bolt->GetRemoveStage();
        // An empty or reversed span, such as install 3 and remove 3, makes the bolt uninstalled.
        if (install >= remove) {
            bolt->SetInstallStage(CSupport_Bolts::kNoStage);
            bolt->SetRemoveStage(CSupport_Bolts::kNeverRemoved);
            continue;
        }
        if (install == CSupport_Bolts::kNoStage || bolt->get_vertex_count() < 2) continue;
        DPoint a, b;
        CSupport_Bolts::ScaleAboutMidpoint(bolt->get_vertex_point(0), bolt->get_vertex_point(1), kBoltShortening, a,
                                           b);
        // A bolt that crosses no elements keeps its stages, as nothing can be judged from the
        // mesh.
        if (mesh.FindElementsAlongSegment(a.x, a.y, b.x, b.y, crossed, points) == 0) continue;
        const auto every_filled = [&](int stage) {
            for (int entry : crossed) {
                int material = 0;
                if (!mesh.GetElementMaterial(stage, entry, material) || material == 0) return false;
            }
            return true;
        };
        if (!every_filled(install)) {
            bolt->SetInstallStage(CSupport_Bolts::kNoStage);
            bolt->SetRemoveStage(CSupport_Bolts::kNeverRemoved);
            continue;
        }
        const int last = std::min(remove, int(CSupport_Bolts::kNeverRemoved));
        // With install 1, remove 5 and an element emptied at stage 3, stage 2 passes and remove
        // becomes 3. The upper bound keeps the scan from putting off a removal that is already
        // set.
        for (int s = install + 1; s < last; ++s) {
            if (!every_filled(s)) {
                bolt->SetRemoveStage(s);
                break;
            }
        }
    }
    mesh.FreeElementArray();
}

// Raises the install stage of interfaces that start before the first stage whose activity entry is
// 0. With entries 1, 1, 0, 0 that stage is 2: an install stage of 0 becomes 2, while 3 stays. If
// no entry is 0 the bound is 0.
void CQuarvelDoc::UpdateStructuralFromMesh() {
    if (!material_mesh_ || !settings_) return;
    const int stages = settings_->analysis().GetStageCount();
    bool changed = false;
    std::vector<std::uint8_t> activity;
    for (auto* interface :
         entities_of<CEnt_StructuralInterface>(get_entity_manager(), kTypeStructuralInterface)) {
        interface->ComputeNodeStageActivity(*material_mesh_, activity);
        int first_used = 0;
        for (int s = 0; s < stages && s < int(activity.size()); ++s) {
            if (activity[std::size_t(s)] == 0) {
                first_used = s;
                break;
            }
        }
        if (interface->GetInstallStage() < first_used) {
            interface->SetInstallStage(first_used);
            changed = true;
        }
    }
    // The raised stages are already below the stage count; this call is what passes them on to the
    // analysis mesh.
    if (changed) ClampInstallStages();
}

// Resets install stages outside the stage range to 0: with three stages, both -1 and 3 become 0.
// The analysis mesh is updated even if no stage was out of range, which UpdateStructuralFromMesh
// relies on.
void CQuarvelDoc::ClampInstallStages() {
    if (!settings_) return;
    const int stages = settings_->analysis().GetStageCount();
    GKT_EntityManager& manager = get_entity_manager();
    CEntityKindSet set(manager);
    set.AddKind(kTypeJoint);
    set.AddKind(kTypeStructuralInterface);
    for (CEntity* e : set.entities()) {
        auto* joint = dynamic_cast<CBound_Joint*>(e);
        if (!joint) continue;
        const int install = joint->GetInstallStage();
        if (install >= 0 && install < stages) continue;
        joint->SetInstallStage(0);
        // The activity was worked out for the old install stage, so it is refreshed right after
        // the change.
        joint->UpdateStageActivity(material_mesh_, true);
    }
    if (stage_mesh_) ApplyJointInstallStagesToMesh(manager, settings_, stage_mesh_);
}

// Rebuilds the water for each stage if the model has any; the views are redrawn in either case.
void CQuarvelDoc::RebuildPondedWater() {
    if (!settings_) return;
    CEnt_PondedWater* water = CEnt_PondedWater::Find(get_entity_manager());
    const bool finite_element = settings_->groundwater().method == CGroundwaterSettings::kFiniteElement;
    const int stages = settings_->analysis().GetStageCount();
    if (water)
        water->RebuildStages(stage_mesh_, stages, finite_element);
    UpdateAllViews(nullptr, 0, nullptr);
}

// Does nothing without an entity or an active model view; CommitChanges has selected the entity by
// then.
void CQuarvelDoc::ShowOffender(CEntity* entity) {
    if (!entity) return;
    if (CQuarvelViewLink* view = active_model_view()) view->ShowEntity(*entity);
}
