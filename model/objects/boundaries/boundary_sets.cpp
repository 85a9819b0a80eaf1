/*
 * Fixes which entity kinds count as boundaries for the filter slots, the mesher and the snapshots,
 * and runs the geometry repairs so that a failure can be undone. ValidateBoundaries first copies
 * the entities, then stores and drops the divisions of a discretized model, runs the rules, and
 * either puts the copies back or applies the stored divisions to the repaired lines. The snapshot
 * has to come first, since the steps after it change the live entities.
 */
#include "model/objects/boundaries/boundary_sets.h"

#include <initializer_list>

#include "framework/cad/drawing/entity_kind_set.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/poly_line.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/boundaries/quarvel_validation_rules.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

// Copying and deleting both go by this list. A kind handled by only one of them would be lost or
// doubled on a restore.
constexpr std::initializer_list<int> kSnapshotKinds = {
    kTypeExternal, kTypeExcavation, kTypeStage,        kTypeMaterial,         kTypeJoint,
    kTypeStructuralInterface, kTypePiezometricLine, kTypeBolt, kTypeDischargeSection,
};

// The boundaries that lose their discretization around a validation: every
// kind but the structural interfaces.
constexpr std::initializer_list<int> kDiscretizedKinds = {kTypeExternal, kTypeMaterial, kTypeExcavation, kTypeStage,
                                                          kTypeJoint};

void mark_snapshot_kinds(CEntityKindSet& set) {
    for (int kind : kSnapshotKinds) set.AddKind(kind);
}

}  // namespace

void SetUpModelFilterSlots(GKT_EntityManager& manager) {
    manager.set_filter_slot_kind(kSlotProjectSettings, kTypeProjectSettings);
    manager.set_filter_slot_kind(kSlotExternalBoundaries, kTypeExternal);
    const int all[] = {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage, kTypeJoint, kTypeStructuralInterface};
    const int no_joints[] = {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage, kTypeStructuralInterface};
    // A slot collects several kinds through one call per kind with the same slot number; joints go
    // into the first slot but not the second.
    for (int kind : all)
        manager.set_filter_slot(kSlotAllBoundaries, kAnyDrawOrder, kind, kAnyGroup, kind == kTypeStructuralInterface);
    for (int kind : no_joints)
        manager.set_filter_slot(kSlotBoundariesExceptJoints, kAnyDrawOrder, kind, kAnyGroup,
                                kind == kTypeStructuralInterface);
    manager.set_filter_slot_kind(kSlotPondedWater, kTypePondedWater);
    manager.set_filter_slot_kind(kSlotPiezometricLines, kTypePiezometricLine);
    manager.set_filter_slot_kind(kSlotSSRSearchArea, kTypeSSRSearchArea);
    manager.set_filter_slot_kind(kSlotTractionGroups, kTypeTractionGroup);
}

int InternalLineKind(const CEntity& entity, bool with_discretization) {
    const int type = entity.get_type_code();
    if (type != kTypeStage && type != kTypeMaterial && type != kTypeJoint && type != kTypeStructuralInterface)
        return -1;
    if (!with_discretization) return 3;
    if (type == kTypeStage) return 4;
    if (type == kTypeMaterial) return 3;
    // Only joints and structural interfaces get this far. One that is not a CBound_Joint has no
    // end condition to ask for, so -1 leads to the default 3.
    const auto* joint = dynamic_cast<const CBound_Joint*>(&entity);
    switch (joint ? joint->GetEndCondition() : -1) {
    case kEndsOpen:
        return 2;
    case kEndsClosed:
        return 7;
    case kEndFirstClosedLastOpen:
        return 8;
    case kEndFirstOpenLastClosed:
        return 9;
    default:
        return 3;
    }
}

void SnapshotBoundaries(GKT_EntityManager& manager, CBoundarySnapshot& snapshot) {
    CEntityKindSet set(manager);
    mark_snapshot_kinds(set);
    for (CEntity* e : set.entities()) {
        std::unique_ptr<plat::Object> made = e->GetRuntimeClass()->CreateObject();
        // Until the release below, both pointers name the same object. If the cast fails, copy is
        // null and made still destroys the object, so made may give it up only after the test.
        std::unique_ptr<CEntity> copy(dynamic_cast<CEntity*>(made.get()));
        if (!copy) continue;
        made.release();
        copy->copy_from(e);
        // The copy keeps no pass's temporary mark, the set's own included:
        // put back, it would be taken in by the next pass that holds the id.
        ClearTemporaryMarks(*copy);
        snapshot.push_back(std::move(copy));
    }
}

void RestoreBoundaries(GKT_EntityManager& manager, CBoundarySnapshot& snapshot, bool restore) {
    // An empty snapshot is that of a model without any of these kinds: put
    // back, it leaves none.
    if (restore) {
        {
            // The set ends with this block, so its mark serves only the old entities and is out of
            // use before the copies come in.
            CEntityKindSet set(manager);
            mark_snapshot_kinds(set);
            manager.delete_marked(set.get_mark(), false);
        }
        // Ownership passes to the manager, leaving null pointers for the clear below. Without
        // restore that clear destroys the copies instead.
        for (std::unique_ptr<CEntity>& copy : snapshot) manager.add_entity(copy.release(), false);
    }
    snapshot.clear();
}

bool ValidateBoundaries(GKT_EntityManager& manager, CProjectSettings* settings, bool intersection,
                        std::string& message) {
    message.clear();
    CBoundarySnapshot snapshot;
    SnapshotBoundaries(manager, snapshot);

    // The repairs move and split segments: their points are dropped, and the
    // user's own divisions are kept by their end points and applied again.
    CEnt_Discretization discretization(&manager);
    // A null settings pointer counts as not discretized, and both the storing and the reapplying
    // of divisions are skipped.
    const bool discretized = settings && settings->IsDiscretized();
    if (discretized) {
        CEntityKindSet set(manager);
        for (int kind : kDiscretizedKinds) set.AddKind(kind);
        std::vector<CQuarvelMeshablePoly*> lines;
        for (CEntity* e : set.entities()) {
            if (auto* b = dynamic_cast<CQuarvelMeshablePoly*>(e)) lines.push_back(b);
        }
        // StoreCustomDivisions records marked segments only, so every segment is marked for that
        // call and unmarked after it. It must run before ClearDiscretization, because it copies
        // the points that the clearing drops.
        for (CQuarvelMeshablePoly* b : lines) {
            for (int i = b->FirstSegment(); i <= b->get_last_index(); ++i) b->set_segment_marked(i, 1);
        }
        discretization.StoreCustomDivisions();
        for (CQuarvelMeshablePoly* b : lines) {
            for (int i = b->FirstSegment(); i <= b->get_last_index(); ++i) b->set_segment_marked(i, 0);
            b->ClearDiscretization();
        }
    }
    {
        CEntityKindSet set(manager);
        // Segments that MarkSegmentsOnMeshEdges hid, segment 0 among them, are shown again before
        // the rules run.
        for (int kind : {kTypeMaterial, kTypeStage, kTypeJoint}) set.AddKind(kind);
        for (CEntity* e : set.entities()) {
            auto* line = dynamic_cast<CPolyLine*>(e);
            for (int i = 0; line && i < line->get_vertex_count(); ++i) line->set_segment_visible(i, 1);
        }
    }

    const GKT_KindList a = {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeJoint, kTypeStructuralInterface,
                            kTypeStage};
    // The internal lines alone. The rules that pair the external boundary with other lines take
    // this list, so excavations are not among those lines.
    const GKT_KindList b = {kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage};
    CQuarvelValidationRules rules;
    rules.set_entity_manager(&manager);
    rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleCounterclockwise, a, true));
    rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleDuplicateVertices, a, true));
    rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleDeleteOutsideExternal, b, false));
    // Four rules run without the flag and seven with it.
    if (intersection) {
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleNoSegmentOverlap, kTypeExternal, b));
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleInsertCrossingVertices, a, false));
        rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleRemoveSharedSegments, kTypeExternal, b));
    }
    rules.add_rule(std::make_unique<GKT_ValidationRule>(kRuleKeepInsideParts, kTypeExternal, b));

    const bool passed = rules.run(message, nullptr);
    rules.clear();
    // The restore puts in other objects, so a pointer to a boundary taken before the call does not
    // name the restored one. The stored divisions are not applied here, as the copies date from
    // before the points were dropped.
    if (!passed) {
        RestoreBoundaries(manager, snapshot, true);
        return false;
    }
    // This waits for the rules because divisions are found by end points: a segment that was split
    // or moved matches no record of its old ends.
    if (discretized) discretization.ApplyCustomDiscretizations();
    snapshot.clear();
    return true;
}
