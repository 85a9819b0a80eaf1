/*
 * Fills an entity manager with one model for the list tests: project settings with three stages,
 * six boundaries, two bolts, a discharge section and two load groups, twelve entities in all. The
 * order matters: filter slots and settings come first and the loads last, because they are laid on
 * boundaries that must already be in the manager. Tests rely on the exact counts, indices and
 * property values set here.
 */
#pragma once

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace listed_objects {

// Every kind of model object the four lists carry, at real-world
// coordinates, with discretization, per-segment data and loads over three
// stages.
inline void BuildModel(GKT_EntityManager& m) {
    SetUpModelFilterSlots(m);
    auto* settings = new CProjectSettings;
    settings->analysis().SetNumStages(3);
    m.add_entity(settings, false);
    const double x = 1e6, y = 5e5;
    auto* external = Add<CBound_External>(m, square(x, y, 100));
    // The points at 25, 50 and 75 cut the 100 long bottom into four equal parts; with the four
    // corners the boundary has 7 mesher points.
    external->set_segment_points(1, {{x + 25, y}, {x + 50, y}, {x + 75, y}});
    Add<CBound_Excavation>(m, square(x + 40, y + 40, 10));
    Add<CBound_Material>(m, {{x, y + 20}, {x + 100, y + 20}});
    Add<CBound_Stage>(m, {{x, y + 70}, {x + 100, y + 70}});
    auto* joint = Add<CBound_Joint>(m, {{x + 10, y + 10}, {x + 30, y + 30}, {x + 30, y + 60}});
    joint->SetEndCondition(kEndFirstClosedLastOpen);
    // Three vertices make two segments; the second gets property 4, so the record carries a value
    // that belongs to one segment.
    joint->SetSegmentProperty(2, 4);
    auto* interface = Add<CEnt_StructuralInterface>(m, {{x + 80, y + 10}, {x + 80, y + 90}});
    interface->SetEndCondition(kEndFirstOpenLastClosed);
    for (int i = 0; i < 2; ++i) {
        auto* bolt = new CSupport_Bolts;
        bolt->set_vertex_list({{x + 45, y + 50 + i}, {x + 45, y + 52 + i}});
        // The bolts get properties 1 and 2 and stages 0 and 1, so a test can tell them apart.
        bolt->SetPropertyIndex(i + 1);
        bolt->SetInstallStage(i);
        m.add_entity(bolt, false);
    }
    auto* discharge = new CDischargeSection;
    discharge->set_vertex_list({{x, y + 5}, {x + 50, y + 5}, {x + 100, y + 5}});
    discharge->SetInterpreterId(0);
    discharge->SetFirstDischargeId(0);
    m.add_entity(discharge, false);

    // A uniform load on the external boundary's bottom and a staged
    // triangular one along the material boundary.
    external->set_segment_marked(1, 1);
    CDistributedLoad uniform;
    uniform.type = CDistributedLoad::kVertical;
    uniform.magnitude1 = 0.5;
    AddUniformLoadToMarkedSegments(uniform, m, kSlotBoundariesExceptJoints, *settings, nullptr);
    // The mark was there to pick the segment for the load; the model is left without it.
    external->set_segment_marked(1, 0);
    CDistributedLoad staged;
    staged.type = CDistributedLoad::kLocalAngle;
    staged.angle = 30;
    staged.triangular = 1;
    staged.magnitude1 = 1;
    staged.magnitude2 = 3;
    staged.is_staged = 1;
    staged.stage_factors[1] = 0.5;
    auto* group = new CQuarvel_TractionGroup;
    m.add_entity(group, false);
    group->SetLoad(*settings, staged);
    // The path runs between the material boundary's two ends, so the load covers exactly its one
    // segment.
    group->SetPath({{x, y + 20}, {x + 100, y + 20}});
    group->ApplyToSegments(*settings, m, nullptr);
    group->AssignToBoundarySegments(*settings, m, nullptr);
}

}  // namespace listed_objects
