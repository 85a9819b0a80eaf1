#pragma once

#include <functional>
#include <vector>

#include "mesh/model/mesh_transfer_records.h"
#include "mesh/model/segment_matching.h"

class CEntity;
class GKT_EntityManager;
class QXMesh;

// Keeps the restraints, prescribed displacements, groundwater conditions,
// nodal forces, springs, liners, liner moments and hinges of an analysis
// mesh across a re-mesh, where node and edge numbers change: by node
// position and by boundary segment. The document captures before its mesh
// goes or is regenerated and applies to the new mesh once it has its
// materials and infinite elements; the records stay until the next capture
// or clear, so boundary edits made while the model has no mesh are bridged.
// Two points coincide by DPoint::is_equal.
class CMeshDataTransfer {
public:
    CMeshDataTransfer() = default;
    virtual ~CMeshDataTransfer();
    CMeshDataTransfer(const CMeshDataTransfer&) = default;
    CMeshDataTransfer& operator=(const CMeshDataTransfer&) = default;
    CMeshDataTransfer(CMeshDataTransfer&&) noexcept = default;
    CMeshDataTransfer& operator=(CMeshDataTransfer&&) noexcept = default;

    // The document's entity manager, whose boundaries the segments are
    // walked on; not owned. Without one no segment is captured or matched.
    void SetEntityManager(GKT_EntityManager* manager) { manager_ = manager; }
    GKT_EntityManager* GetEntityManager() const { return manager_; }

    // The node at the point: the mesh's first node from index 4 whose x and
    // y both lie within the relative tolerance; -1 when none.
    static int NodeAt(QXMesh& mesh, const DPoint& point);

    // Empties every record array.
    void Clear();
    bool IsEmpty() const;

    // Clears, then keeps the mesh's data in this order: boundary segments
    // (restraints and groundwater), node restraints, nodal forces, springs,
    // liners, liner moments, liner hinges. The stage count is the model's
    // (1 to 305); any other keeps nothing: false.
    bool Capture(QXMesh& mesh, int stage_count);
    // The kinds of record Apply puts back, one step each, in its order.
    enum class Step : int { restraints, groundwater, nodal_forces, springs, liners, liner_moments, liner_hinges };
    // Told before each step of Apply, with the number of records the step
    // puts back; a long apply reports its progress through it.
    using StepObserver = std::function<void(Step step, int records)>;

    // Puts the kept data on the mesh in this order: segment restraints, node
    // restraints (staged ones win over what the segments set), groundwater,
    // nodal forces, springs, liners, then liner moments and hinges (accepted
    // only at liner ends). Answers what could not be placed, by kind; a
    // stage count outside 1 to 305 places nothing.
    CMeshTransferReport Apply(QXMesh& mesh, int stage_count, const StepObserver& before_step = nullptr);

    // The steps of Capture.
    void CaptureBoundarySegments(QXMesh& mesh);
    // The restraints of the path from n1 to n2 on a boundary of the type:
    // both ends and the interior state; false (record untouched) without a path.
    static bool CaptureSegmentRestraint(CSegmentRestraintRecord& record, const QXMesh& mesh, int type, int n1,
                                        int n2);
    void CaptureNodeRestraints(const QXMesh& mesh);
    void CaptureNodalForces(const QXMesh& mesh, int stage_count);
    void CaptureSprings(const QXMesh& mesh);
    void CaptureLiners(QXMesh& mesh, int stage_count);
    void CaptureLinerMoments(const QXMesh& mesh);
    void CaptureLinerHinges(const QXMesh& mesh);

    // The steps of Apply; each answers how many of its records it could not place.
    int ApplySegmentRestraints(QXMesh& mesh);
    // The record's states on the boundary path from the node at p1 to the
    // node at p2 (with opposite, its end state at p1 and its start state at
    // p2); false, nothing set, without the nodes or the path.
    static bool ApplySegmentRestraint(const CSegmentRestraintRecord& record, const DPoint& p1, const DPoint& p2,
                                      bool opposite, int type, QXMesh& mesh);
    int ApplyNodeRestraints(QXMesh& mesh);
    int ApplyGroundwater(QXMesh& mesh, int stage_count);
    // A force or spring whose place is no node of the new mesh goes to the
    // new boundary node nearest to it on the model's boundary segment
    // through that place; the places of those that found none join lost.
    int ApplyNodalForces(QXMesh& mesh, int stage_count, std::vector<DPoint>* lost = nullptr);
    int ApplySprings(QXMesh& mesh, std::vector<DPoint>* lost = nullptr);
    int ApplyLiners(QXMesh& mesh, int stage_count);
    // The record's liner on every edge of the boundary path from p1 to p2;
    // false without the nodes or the path.
    static bool ApplyLinerSegment(const CLinerSegmentRecord& record, const DPoint& p1, const DPoint& p2,
                                  QXMesh& mesh, int stage_count, bool reversed);
    int ApplyLinerMoments(QXMesh& mesh, int stage_count);
    int ApplyLinerHinges(QXMesh& mesh, int stage_count);

    // The kept records.
    const std::vector<CSegmentGroundwaterRecord>& GetGroundwaterRecords() const { return groundwater_; }
    const std::vector<CSegmentRestraintRecord>& GetSegmentRestraints() const { return segment_restraints_; }
    const std::vector<CNodeRestraintRecord>& GetNodeRestraints() const { return node_restraints_; }
    const std::vector<CNodalForceRecord>& GetNodalForces() const { return forces_; }
    const std::vector<CSpringRecord>& GetSprings() const { return springs_; }
    const std::vector<CLinerSegmentRecord>& GetLinerRecords() const { return liners_; }
    const std::vector<CLinerMomentRecord>& GetLinerMoments() const { return moments_; }
    const std::vector<CLinerHingeRecord>& GetLinerHinges() const { return hinges_; }

    // How the matching looks for candidates; the plain search is the
    // reference the indexes are proved against.
    void SetSegmentSearch(CSegmentSearch search) { search_ = search; }

    // The segments of filter slot 3's boundaries; false without an external boundary.
    bool WalkModelSegments(std::vector<CBoundarySegment>& segments) const;

private:
    static bool IsModelStageCount(int stage_count) { return stage_count >= 1 && stage_count <= kStageCount; }
    // The external, excavation, material and stage boundaries, in the
    // manager's order.
    void CollectLinerBoundaries(std::vector<CEntity*>& boundaries) const;

    GKT_EntityManager* manager_ = nullptr;
    std::vector<CSegmentGroundwaterRecord> groundwater_;
    std::vector<CSegmentRestraintRecord> segment_restraints_;
    std::vector<CNodeRestraintRecord> node_restraints_;
    std::vector<CNodalForceRecord> forces_;
    std::vector<CSpringRecord> springs_;
    std::vector<CLinerSegmentRecord> liners_;
    std::vector<CLinerMomentRecord> moments_;
    std::vector<CLinerHingeRecord> hinges_;
    CSegmentSearch search_ = CSegmentSearch::kIndexed;
};
