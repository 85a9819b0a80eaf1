/*
 * Carries a mesh's conditions over a re-mesh by storing them as records tied to coordinates and
 * putting them back on the nodes and boundary paths found there afterwards. Capture fills the
 * record arrays; Apply hands them, kind by kind, to its steps and gathers what failed in one
 * report. Boundary segments come from the entity manager, so it has to be set before Capture for
 * any segment to be kept. Each segment's ends are turned into mesh nodes, and its conditions are
 * read along the path between them.
 */
#include "mesh/model/mesh_data_transfer.h"

#include <utility>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/model_kinds.h"

CMeshDataTransfer::~CMeshDataTransfer() = default;

int CMeshDataTransfer::NodeAt(QXMesh& mesh, const DPoint& point) {
    return mesh.FindNodeAt(point.x, point.y, kFirstMeshNode, -1.0);
}

// The entity manager and the search mode stay as set. A further record array must be emptied here
// and tested in IsEmpty too.
void CMeshDataTransfer::Clear() {
    groundwater_.clear();
    segment_restraints_.clear();
    node_restraints_.clear();
    forces_.clear();
    springs_.clear();
    liners_.clear();
    moments_.clear();
    hinges_.clear();
}

bool CMeshDataTransfer::IsEmpty() const {
    return groundwater_.empty() && segment_restraints_.empty() && node_restraints_.empty() && forces_.empty() &&
           springs_.empty() && liners_.empty() && moments_.empty() && hinges_.empty();
}

bool CMeshDataTransfer::Capture(QXMesh& mesh, int stage_count) {
    // Clearing comes before the stage check, so a refused capture also drops the records of the
    // one before.
    Clear();
    if (!IsModelStageCount(stage_count)) return false;
    CaptureBoundarySegments(mesh);
    CaptureNodeRestraints(mesh);
    CaptureNodalForces(mesh, stage_count);
    CaptureSprings(mesh);
    CaptureLiners(mesh, stage_count);
    CaptureLinerMoments(mesh);
    CaptureLinerHinges(mesh);
    return true;
}

CMeshTransferReport CMeshDataTransfer::Apply(QXMesh& mesh, int stage_count, const StepObserver& before_step) {
    CMeshTransferReport report;
    // No step runs, so each record counts as unplaced: 3 segment and 2 node restraints report 5,
    // and the lost lists take the position of each force and spring.
    if (!IsModelStageCount(stage_count)) {
        report.restraints = int(segment_restraints_.size() + node_restraints_.size());
        report.groundwater = int(groundwater_.size());
        report.forces = int(forces_.size());
        report.springs = int(springs_.size());
        for (const CNodalForceRecord& r : forces_) report.lost_forces.push_back(r.position);
        for (const CSpringRecord& r : springs_) report.lost_springs.push_back(r.position);
        report.liners = int(liners_.size());
        report.moments = int(moments_.size());
        report.hinges = int(hinges_.size());
        return report;
    }
    const auto step = [&](Step kind, std::size_t records) {
        if (before_step) before_step(kind, int(records));
    };
    step(Step::restraints, segment_restraints_.size() + node_restraints_.size());
    report.restraints = ApplySegmentRestraints(mesh);
    report.restraints += ApplyNodeRestraints(mesh);
    step(Step::groundwater, groundwater_.size());
    report.groundwater = ApplyGroundwater(mesh, stage_count);
    step(Step::nodal_forces, forces_.size());
    report.forces = ApplyNodalForces(mesh, stage_count, &report.lost_forces);
    step(Step::springs, springs_.size());
    report.springs = ApplySprings(mesh, &report.lost_springs);
    // Liners must go on before the next two steps, since moments and hinges are accepted only at
    // liner ends.
    step(Step::liners, liners_.size());
    report.liners = ApplyLiners(mesh, stage_count);
    step(Step::liner_moments, moments_.size());
    report.moments = ApplyLinerMoments(mesh, stage_count);
    step(Step::liner_hinges, hinges_.size());
    report.hinges = ApplyLinerHinges(mesh, stage_count);
    return report;
}

bool CMeshDataTransfer::WalkModelSegments(std::vector<CBoundarySegment>& segments) const {
    segments.clear();
    if (manager_ == nullptr) return false;
    std::vector<CEntity*> boundaries;
    CFilterSlotIterator(*manager_, kSlotAllBoundaries).CollectAll(boundaries);
    return WalkBoundarySegments(boundaries, segments);
}

void CMeshDataTransfer::CollectLinerBoundaries(std::vector<CEntity*>& boundaries) const {
    boundaries.clear();
    if (manager_ == nullptr) return;
    CEntityMark mark;
    if (!mark.has_slot()) return;
    // Removes leftovers under this mark id, which would otherwise be collected as boundaries.
    manager_->clear_mark(mark.get_id());
    for (const int type : {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage}) {
        manager_->mark_all_of_kind(type, mark.get_id());
    }
    // Marking first and collecting once gives the manager's order across the four types; a
    // collection per type would group the boundaries by type instead.
    CMarkedEntityIterator(*manager_, mark.get_id()).CollectAll(boundaries);
    manager_->clear_mark(mark.get_id());
}

void CMeshDataTransfer::CaptureBoundarySegments(QXMesh& mesh) {
    std::vector<CBoundarySegment> segments;
    if (!WalkModelSegments(segments)) return;
    std::vector<int> path;
    for (const CBoundarySegment& s : segments) {
        const int n1 = NodeAt(mesh, s.start);
        // The second lookup is skipped once the first fails. A segment lacking a node at either
        // end yields neither a restraint nor a groundwater record.
        const int n2 = n1 < 0 ? -1 : NodeAt(mesh, s.end);
        if (n2 < 0) continue;
        CSegmentRestraintRecord restraint;
        restraint.start = s.start;
        restraint.end = s.end;
        // A false answer drops just the restraint record; the groundwater below has its own path
        // test and may still be kept.
        if (CaptureSegmentRestraint(restraint, mesh, s.type, n1, n2)) {
            segment_restraints_.push_back(std::move(restraint));
        }
        // The groundwater conditions follow any boundary between the nodes.
        if (mesh.FindBoundaryNodePath(n1, n2, path, true, true, true, false, false) < 2) continue;
        CSegmentGroundwaterRecord water;
        water.start = s.start;
        water.end = s.end;
        mesh.GetGroundwaterBCOnPath(n1, n2, path, water.start_node, water.end_node, water.interior,
                                    water.first_edge);
        groundwater_.push_back(std::move(water));
    }
}
