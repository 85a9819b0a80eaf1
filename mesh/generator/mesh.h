#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "mesh/generator/composite_definition.h"
#include "mesh/generator/element_box_index.h"
#include "mesh/generator/element_record.h"
#include "mesh/generator/element_triangle.h"
#include "mesh/generator/groundwater_lists.h"
#include "mesh/generator/imported_node_record.h"
#include "mesh/generator/infinite_element.h"
#include "mesh/generator/joint_element.h"
#include "mesh/generator/liner_element.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/generator/mapped_region.h"
#include "mesh/generator/mesh_boundary.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/mesh_random.h"
#include "mesh/generator/mesh_records.h"
#include "mesh/generator/node_index.h"
#include "mesh/generator/record_pool.h"
#include "mesh/generator/spring_record.h"

class CBoundaryTable;
class CCoincidentPointIndex;
class CStatusSink;
class GKT_TextFile;
struct CQuadConversion;
class CRegionLocator;
class GKT_FileSection;
class GKT_ProgressStep;
struct CPlacementBoundaries;

// Indices of the four bounding nodes; real nodes start at kFirstMeshNode.
enum : int {
    kBoundingNodeLowerLeft = 0,
    kBoundingNodeLowerRight = 1,
    kBoundingNodeUpperRight = 2,
    kBoundingNodeUpperLeft = 3,
    kFirstMeshNode = 4,
};

// Element type codes of the mesh (the project settings number them otherwise).
enum : int {
    kMeshElementT3 = 0,
    kMeshElementQ4 = 1,
    kMeshElementT6 = 2,
    kMeshElementQ8 = 3,
};

// The draw order a mesh carries after its archive form was exchanged.
constexpr int kMeshDrawOrder = 12345;

// Result bits of the element quality checks.
enum : int {
    kQualitySideRatio = 1,
    kQualityMinimumAngle = 2,
    kQualityMaximumAngle = 4,
};

// What the statistics hook of a mesh layer fills: how many elements were
// tested and how many fail each limit, and each measure's values at evenly
// spaced fractions of the elements counted from the worst (entry 0 is the
// worst element's).
struct CMeshQualityStatistics {
    int poor_count = 0;        // elements failing any limit
    int element_count = 0;     // elements tested
    int side_ratio_count = 0;  // elements failing each limit
    int min_angle_count = 0;
    int max_angle_count = 0;
    std::vector<double> min_angles;   // degrees, ascending
    std::vector<double> max_angles;   // degrees, descending
    std::vector<double> side_ratios;  // descending
};

// Walks the neighbours of one node around its ring of edges, counter-clockwise
// from the node's ring entry. Each walk is its own object, so walks may nest.
class CMeshNeighbourIterator {
public:
    CMeshNeighbourIterator(const QXMesh& mesh, int node);

    // The next neighbour and the edge to it; false once the ring is done, for
    // a node without edges and for an index outside the node array.
    bool Next(int& neighbour, CMeshEdge** edge = nullptr);
    void Restart();

private:
    friend class QXMesh;

    const QXMesh& mesh_;
    int node_;
    CMeshEdge* first_ = nullptr;
    CMeshEdge* current_ = nullptr;
    bool started_ = false;
};

// The finite-element mesh of a model: nodes, edges with their rings around
// each node, a ring of counter-clockwise triangles (a quadrilateral is two
// paired triangles), and the queue of changed edges. Node indices 0 to 3 are
// the bounding nodes, placed far outside the model.
//
// Failed allocations raise CMeshException with code kMeshAllocationFailure;
// a cancel from a derived mesh's progress raises code kMeshCancelled.
class QXMesh : public CEntity {
    PLAT_DECLARE_DYNCREATE(QXMesh, CEntity)

public:
    // Which order the triangulation inserts the nodes in.
    enum class InsertionOrder : int { kIndex = 0, kSpatial = 1 };

    QXMesh();
    ~QXMesh() override;
    QXMesh(const QXMesh&) = delete;
    QXMesh& operator=(const QXMesh&) = delete;

    // The entity part only, then the draw order 12345; mesh data never goes
    // into an archive.
    void Serialize(plat::Archive& archive) override;

    // Virtual operations, in this order.

    // The model-mesh layer counts the poor elements; nothing here.
    virtual void ComputeQualityStatistics(CMeshQualityStatistics* statistics);
    // Progress of the contiguity check; nothing here.
    virtual void ContiguityProgress(int done, int total, int stage_number, int stage_count);
    // The stage the mesh's staged data is read at; the stage itself here.
    virtual int MapStage(int stage) const;
    // Forgets the bookkeeping pointers without freeing anything.
    virtual void ResetPointers();
    // False for an index outside the node array.
    virtual bool GetNodeXY(int index, double& x, double& y) const;
    virtual bool GetNodeXYValue(int index, double& x, double& y, double& value) const;
    // Finished elements: triangles and quadrilaterals (counted once) inside
    // the external boundary.
    virtual int GetElementCount() const;
    // A node at the centre of every element whose centre lies in the window
    // (left = x minimum, top = y maximum, right = x maximum, bottom = y
    // minimum), the mapped regions hit dropped, and the mesh regenerated when
    // a node was added; 0.
    virtual int IncreaseElementDensity(double left, double top, double right, double bottom);
    // Some liner has composite layers or a slip joint.
    virtual bool HasLiners() const;
    // The progress texts: shown in the status sink when one is set.
    virtual void ProgressText(const std::string& text);
    virtual void ProgressStep(int unused1, int unused2);
    // Raises the cancel in a mesh that can be cancelled; nothing here.
    virtual void CheckCancel();
    virtual void ProgressEnd();
    virtual void SetChanged(int changed);
    virtual int IsChanged() const;

    // Nodes.

    // Appends a node and answers its index; the first node of an empty mesh
    // comes after the four bounding nodes, which it creates. No duplicate
    // check. Non-finite coordinates are refused: -1, nothing added.
    int AddNode(double x, double y, bool boundary, bool midside);
    // The smallest index from first on of a node within tol (negative: 1e-9
    // relative) of the point in both x and y; -1 when none.
    int FindNodeAt(double x, double y, int first, double tol);
    // Including the four bounding nodes.
    int GetNodeCount() const { return int(nodes_.size()); }
    // Null for an index outside the array.
    const CMeshNode* GetNode(int index) const;
    CMeshNode* GetNode(int index);
    // Moves a node (current coordinates only); false for a bad index or
    // non-finite coordinates.
    bool SetNodeXY(int index, double x, double y);
    // One edge of the node's ring, null when the node has no edges; for a
    // midside node the edge it sits on. Null for an index outside the array.
    CMeshEdge* GetRingEntry(int index) const;
    bool IsBoundaryNode(int index) const;
    void SetBoundaryFlag(int index);
    // The box of the nodes from index 4 on; (0, 0)-(40, 40) with fewer than five nodes.
    void GetNodeExtents(double& min_x, double& min_y, double& max_x, double& max_y) const;

    // Edges and rings.

    // The edge joining a and b in either orientation; null when there is none.
    CMeshEdge* FindEdge(int a, int b) const;
    // The edge joining the two nodes, made when missing; the element becomes
    // its left element when tail is the edge's tail, else its right element.
    // Null for bad or equal node indices.
    CMeshEdge* FindOrCreateEdge(int tail, int head, CMeshElement* element);
    // Where the direction from node to other falls in node's ring: the new
    // edge would go after `before` and before `after`. Both null without a
    // ring, both the one edge of a one-edge ring.
    void FindRingWedge(int node, int other, CMeshEdge*& after, CMeshEdge*& before) const;
    CMeshNeighbourIterator Neighbours(int node) const { return CMeshNeighbourIterator(*this, node); }
    // The walk's step: its next neighbour and the edge to it (see
    // CMeshNeighbourIterator::Next). The walk holds its position.
    bool NextNeighbour(CMeshNeighbourIterator& walk, int& neighbour, CMeshEdge** edge = nullptr) const;

    // Elements and the changed-edge queue.

    // A triangle at the end of the ring with its edges found or made and
    // queued, midside nodes marked, and the material in every stage. Null
    // for corners that are not three distinct nodes.
    CMeshElement* CreateTriangle(int c0, int c1, int c2, int m01, int m12, int m20, int material, int pairing);
    // The same without queueing the edges and without midside nodes.
    CMeshElement* CreateTriangleUnqueued(int c0, int c1, int c2, int pairing);
    void DeleteElement(CMeshElement* element);
    // Takes the element off the edge in the slot; an edge left without
    // elements leaves both rings and the queue and is freed, and the slot
    // becomes null.
    void DetachElementFromEdge(CMeshEdge*& slot, CMeshElement* element);
    CMeshElement* GetFirstElement() const { return element_head_; }
    // Every triangle of the ring.
    int GetTriangleCount() const { return int(elements_.LiveCount()); }
    // For each corner of the element, the joint whose corner node it is, or -1.
    std::array<int, 3> CornerJoints(const CMeshElement* t) const {
        return t->corner_joints_entry < 0 ? std::array<int, 3>{-1, -1, -1}
                                          : corner_joints_[std::size_t(t->corner_joints_entry)];
    }
    void SetCornerJoint(CMeshElement* t, std::size_t corner, int joint);
    int GetEdgeCount() const { return int(edges_.LiveCount()); }

    // Ready-made elements of readers, importers and mapped meshing; each sets
    // the changed flag. Checked triangles that are degenerate or clockwise are
    // dropped (null).
    CMeshElement* AddTriangle3(int a, int b, int c, int material, bool no_check);
    CMeshElement* AddTriangle6(int a, int b, int c, int mab, int mbc, int mca, int material, bool no_check);
    // Two triangles (c, d, a) with pairing +1 and (a, b, c) with -1; answers the second.
    CMeshElement* AddQuad4(int a, int b, int c, int d, int material);
    CMeshElement* AddQuad8(int a, int b, int c, int d, int mab, int mbc, int mcd, int mda, int material);

    CMeshEdge* QueueEdge(CMeshEdge* edge);
    CMeshEdge* UnqueueEdge(CMeshEdge* edge);
    // Only on an empty queue: every element's edges in ring order, their
    // midside nodes reset to -1.
    void QueueAllEdges();
    // Moves the element records into the order of the ring and the edge
    // records into the order in which the elements' sides first name them
    // (the order QueueAllEdges gives), so that walks of the ring and the
    // queue go through memory in turn. Nothing else changes.
    void LayOutRecordsInRingOrder() { LayOutRecords(false); }
    // The same, then QueueAllEdges, the edges queued by their new places.
    void LayOutRecordsAndQueueAllEdges() { LayOutRecords(true); }
    void ClearEdgeQueue();
    CMeshEdge* GetQueueHead() const { return queue_head_; }

    // Lays out the records; queue: and then queues every edge the ring's
    // elements name, when none is queued yet.
    void LayOutRecords(bool queue);

    // Frees every element and edge; the nodes stay, without rings.
    void ClearElements();
    // Frees everything the mesh holds.
    void ClearMesh();

    // Triangulation.

    // Connects every node into counter-clockwise triangles (the bounding nodes
    // must have been placed). Existing elements are freed first. Orientation
    // tests are exact on the nodes' own coordinates, so every triangle turns
    // counter-clockwise in them. Cocircular nodes are told apart by a
    // jittered copy: each coordinate measured from the lower left corner of
    // the real nodes' box moves by up to 1e-10 of itself, so a model
    // jitters alike wherever it sits. Sets the distance tolerance of the
    // generation from the nodes' box.
    void Triangulate(GKT_ProgressStep* step);
    // Puts the bounding nodes around the real nodes at 2.5 times their
    // extents; nothing with fewer than five nodes.
    void PlaceBoundingNodes();
    // 1 when inserted; 0 when the node coincides with a node of the
    // triangulation or no triangle holds it.
    int InsertNode(int node);
    // The triangle that holds the node, walking across the sides the node lies
    // beyond from a triangle of the last inserted node; inside when strictly
    // inside, on_edge (with the side's ends) when on a side within the
    // distance tolerance.
    CMeshElement* LocateNode(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2);
    // Strictly inside, or on a side within the distance tolerance (the first
    // such side in the order 0-1, 1-2, 2-0 with its end nodes).
    bool PointInTriangle(int c0, int c1, int c2, int node, bool& inside, bool& on_edge, int& edge_node1,
                         int& edge_node2) const;
    // The squared circumdiameter of (p, q, r); -1 for a clockwise triangle or
    // one whose height over its longest side is within the distance tolerance.
    double CircumDiameterSquared(int p, int q, int r) const;
    void LegalizeQueuedEdges();
    // Swaps the edge for the other diagonal when the far corner of one
    // triangle lies inside the other's circumcircle and neither new triangle
    // would be flat within the distance tolerance; answers whether it
    // swapped.
    bool LegalizeEdge(CMeshEdge* edge);
    // Nodes that the last triangulation left without edges (they coincide
    // with an earlier node), in index order.
    const std::vector<int>& GetUnconnectedNodes() const { return unconnected_nodes_; }
    int GetUnconnectedNodeCount() const { return int(unconnected_nodes_.size()); }

    // The distance within which two nodes coincide and a triangle counts as
    // flat: 1e-9 of the larger side of the real nodes' box, no more than
    // 1e-9 of their largest coordinate (with which the boundary input merges
    // points) and no less than the spacing of doubles there. Set by each
    // triangulation; 1e-9 before the first.
    double GetDistanceTolerance() const { return distance_tolerance_; }
    double GetBaseTolerance() const { return base_tolerance_; }
    // Triangles visited by point location in the last triangulation.
    std::size_t GetLocationSteps() const { return location_steps_; }
    CMeshRandom& GetRandom() { return random_; }

    // Interior node placement (graded and uniform mesh types).

    // The shortest and longest segment of the excavations and the external
    // boundary, each polygon without its closing segment; answers their mean
    // length. Without segments: shortest sqrt(largest double), longest 0.
    double GetBoundarySegmentLengths(double& shortest, double& longest) const;
    // Jittered nodes on a grid of the mean segment length. False, with the
    // error text naming the model's size and spacing, when the grid is too
    // large to hold; nothing is placed then.
    bool InsertUniformNodes();
    // Nodes at the corners of a quadtree refined around the boundary nodes;
    // sets fractions of the step as it goes. False as for uniform nodes.
    bool InsertGradedNodes(GKT_ProgressStep* step);
    // Whether the point lies too close to a boundary segment to become a
    // graded node.
    bool IsNearBoundary(double x, double y) const;
    // 1 when the point may become a uniform node, 0 when not.
    int AcceptUniformPoint(double x, double y, double spacing) const;

    // Quality limits and element checks.

    void SetQuadQualityLimits(double side_ratio, double min_angle, double max_angle);
    void GetQuadQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const;
    void SetTriangleQualityLimits(double side_ratio, double min_angle, double max_angle);
    void GetTriangleQualityLimits(double& side_ratio, double& min_angle, double& max_angle) const;
    void ResetQualityLimits();
    void SetShowQuality(bool show) { quality_shown_ = show ? 1 : 0; }
    bool IsQualityShown() const { return quality_shown_ != 0; }
    void SetQualityHighlight(bool highlight) { quality_highlight_ = highlight ? 1 : 0; }
    bool GetQualityHighlight() const { return quality_highlight_ != 0; }
    void SetQualityStatDivisions(int divisions) { quality_divisions_ = divisions; }
    int GetQualityStatDivisions() const { return quality_divisions_; }
    // Corners in order; the failures as kQuality* bits, 0 when acceptable.
    // The side ratio and the largest and smallest corner cosines when asked.
    int CheckQuadQuality(const DPoint& p, const DPoint& q, const DPoint& r, const DPoint& s,
                         double* side_ratio = nullptr, double* max_cos = nullptr,
                         double* min_cos = nullptr) const;
    int CheckTriangleQuality(const DPoint& p, const DPoint& q, const DPoint& r, double* side_ratio = nullptr,
                             double* max_cos = nullptr, double* min_cos = nullptr) const;

    // Progress display.

    // Not owned; null shows nothing.
    void SetStatusBar(CStatusSink* sink) { status_ = sink; }
    CStatusSink* GetStatusBar() const { return status_; }
    const std::string& GetProgressText() const { return progress_text_; }

    int GetElementType() const { return element_type_; }
    int GetMeshType() const { return mesh_type_; }
    bool IsCancelRequested() const { return cancel_requested_ != 0; }
    void SetCancelRequested(bool requested) { cancel_requested_ = requested ? 1 : 0; }
    bool IsMaterialTableStale() const { return material_table_stale_ != 0; }

    // Generation from boundary polygons.

    // Places interior nodes by the mesh type (kMeshType*), triangulates,
    // makes every boundary segment a mesh edge, marks the elements outside
    // the model and inside excavations and smooths. False with the reason in
    // GetErrorText() for a bad mesh type, missing or unusable boundaries, a
    // segment that could not be made an edge, or failed midside nodes. A
    // cancel from the progress raises CMeshException out of it, after the
    // progress and the busy indicator are released. The liner data goes
    // first, as before every regeneration.
    bool GenerateMesh(int mesh_type, int quadrilateral, double expansion_factor, bool midside);
    const std::string& GetErrorText() const { return error_text_; }
    // The root of the weighted steps while GenerateMesh runs, null otherwise;
    // a progress display over the steps reads it.
    const GKT_ProgressStep* GetProgressRoot() const { return progress_step_; }

    // Boundary input. Each point becomes a boundary node, found among the
    // nodes from index 4 within the relative tolerance of the polygon's box
    // or added. Closed polygons drop a last point on their first and every
    // point on the one before; a polygon left with fewer than 3 vertices is
    // ignored (an internal line: fewer than 2, and -1 is answered).
    void SetExternalBoundaryFromXY(const DPoint* points, int count, bool restrain);
    void SetExternalBoundaryPoints(const std::vector<DPoint>& points, bool restrain);
    // Without restraints; each node made here takes its point's value.
    void SetExternalBoundaryWithValues(const std::vector<DPoint>& points, const std::vector<double>& values);
    void SetExternalBoundary(const int* nodes, int count, bool restrain);
    void AddExcavationBoundaryPoints(const std::vector<DPoint>& points);
    void AddExcavationBoundary(const int* nodes, int count);
    // The new internal boundary's index, -1 when ignored.
    int AddInternalBoundaryPoints(const std::vector<DPoint>& points, int kind);
    int AddInternalBoundary(const int* nodes, int count, int kind);

    // Boundary queries.
    int GetExternalNodeCount() const { return external_.count(); }
    const CMeshBoundary& GetExternalBoundary() const { return external_; }
    int GetExcavationCount() const { return int(excavations_.size()); }
    int GetInternalBoundaryCount() const { return int(internals_.size()); }
    // Null for an index past the last.
    const CMeshBoundary* GetExcavation(int index) const;
    const CMeshBoundary* GetInternalBoundary(int index) const;
    int CopyExternalBoundaryPoints(std::vector<DPoint>& points) const;
    int GetExternalBoundaryNodes(std::vector<int>& nodes) const;
    // The external nodes, each followed by the midside node of its segment
    // to the next when the elements have midside nodes.
    int GetExternalBoundaryNodesWithMidsides(std::vector<int>& nodes);
    // 0 and nothing copied for an index past the last.
    int GetExcavationBoundaryNodes(int index, std::vector<int>& nodes) const;
    int GetInternalBoundaryNodes(int index, std::vector<int>& nodes) const;
    // 0 for an index past the last.
    int GetInternalBoundaryKind(int index) const;
    // Joints and structural interfaces: kinds 2, 7, 8 and 9.
    static bool IsJointKind(int kind);
    // False for an index outside the internal boundaries or one that is not
    // of a joint kind.
    bool SetJointBoundaryFlag(int index, int flag);

    // Element type queries.
    bool IsQuadratic() const { return element_type_ == kMeshElementT6 || element_type_ == kMeshElementQ8; }
    bool IsTriangular() const { return element_type_ == kMeshElementT3 || element_type_ == kMeshElementT6; }
    bool IsQuadrilateral() const { return element_type_ == kMeshElementQ4 || element_type_ == kMeshElementQ8; }
    void MarkMaterialTableStale() { material_table_stale_ = 1; }

    // Boundary recovery. A node found on a boundary segment joins that
    // boundary's node list, between the segment's ends. Answers false when a
    // boundary segment is still not a mesh edge afterwards (GetErrorText
    // names the first such segment).
    bool RecoverBoundarySegments();
    // The boundary node pairs without an edge, each once in either orientation.
    void CollectMissingBoundarySegments(std::vector<std::pair<int, int>>& pairs) const;
    // The edges that the segment from a to b crosses, in order from a; their
    // number. on_segment gets a node that lies on the segment where the walk
    // met it (the walk stops there), -1 otherwise.
    int FindEdgesCrossingSegment(int a, int b, std::vector<CMeshEdge*>& edges, int* on_segment = nullptr) const;
    // The other diagonal of the edge's two triangles when their quadrilateral
    // is strictly convex; null when it did not swap.
    CMeshEdge* SwapEdge(CMeshEdge* edge);

    // Element marks by centroid: outside the external boundary, inside an excavation.
    void MarkOutsideElements() { MarkElements(true, false); }
    void MarkExcavatedElements() { MarkElements(false, true); }
    // Either mark or both in one pass.
    void MarkElements(bool outside, bool excavated);
    // Calls mark(element, centroid x, centroid y) for every live element,
    // in parts side by side; progress as though one pass marked them all.
    void MarkByCentroids(const std::function<void(CMeshElement*, double, double)>& mark);
    // Gives every element of a region between the external and excavation
    // boundaries the marks that cover most of the region's area, where the
    // marks by centroid disagree within one.
    void ReconcileMarks();

    // Moves every interior node to the mean of its neighbours, sweep by
    // sweep; boundary and bounding nodes stay. A move that would turn one of
    // the node's triangles over or flatten it is shortened, or not made.
    // Stops when no node moved by 1e-4 of the mean length of its edges, or
    // after 50 sweeps.
    bool SmoothMesh();
    // The sweeps the last smoothing made.
    int GetSmoothingSweeps() const { return smoothing_sweeps_; }
    // Turns the triangles inside the external boundary into quadrilaterals
    // (pairs of triangles) with as few triangles left as it can, keeping every
    // boundary node where it is; interior nodes are made anew. The number of
    // triangles made (a quadrilateral counts 2); 0 when there is nothing to
    // convert or the conversion was refused, the triangles then left as they
    // were. Without a quadrilateral in the result the element type becomes
    // the triangle type.
    int CreateQuadrilaterals(GKT_ProgressStep* step);
    // Splits the mesh along the joint boundaries and makes their joint
    // elements (see the joint block below).
    int CreateJointElements();
    // A node in the middle of every element side (none on a quadrilateral's
    // diagonal); the element type becomes its quadratic twin. Imported node
    // records, when given, are carried over to the new nodes. False, with
    // the mesh as it was, for a quadratic mesh, a mesh without elements or a
    // node that could not be made.
    bool GenerateMidsideNodes(GKT_ProgressStep* step, std::vector<CImportedNodeRecord>* records = nullptr);

    // Nodal restraints and prescribed displacements.

    // Direction code of the segment from the first point to the second: 0
    // along +x, 1 along +y, 2 along -x, 3 along -y; a 45-degree segment takes
    // the vertical code.
    static int SegmentDirection(double x1, double y1, double x2, double y2);
    // The side on which the restraint symbol of a node of the type is drawn,
    // from the external boundary through the node.
    int ComputeRestraintSide(int node, int type) const;
    // Unstaged restraint; dx is kept only for types 1 and 3, dy only for 2
    // and 3. A side above 3 is computed. With propagate, a group master passes
    // the restraint to every node of its group. False for a bad index.
    bool SetNodeRestraint(int node, int type, double dx, double dy, int side, bool propagate);
    // Staged restraint of type 1, 2 or 3 (use both only with type 3), passed
    // on to the group when the node is a group master. False, and nothing
    // changed, for node 0, a bad index or a refused type.
    bool SetNodeRestraintStaged(int node, int type, double dx, double dy, const CStagedRestraint& staging);
    // Fixed in x and y with the displacements as passed, unstaged.
    bool SetNodeFixed(int node, double dx, double dy, int side);
    // The type with the displacements; -1 for a bad index.
    int GetNodeRestraint(int node, double& dx, double& dy) const;
    int GetRestraintType(int node) const;
    int GetRestraintSide(int node) const;
    // Copies the staging of a node with a prescribed displacement; false otherwise.
    bool GetNodeRestraintStaging(int node, CStagedRestraint& staging) const;
    // Reads or writes the staged restraints of every node. A section that
    // cannot be read is shown to the user and changes nothing: false.
    bool SerializeStagedRestraints(GKT_FileSection& section, int stage_count);

    // Radial mesh.

    // Rings of nodes around the first excavation out to expansion_factor
    // times the larger side of its box, the outer ring becoming the external
    // boundary, filled with triangles (quadrilaterals when asked) and the
    // excavation with shrinking rings down to a fan at its centre. Needs an
    // excavation and no external boundary; false with the reason otherwise.
    bool GenerateRadialMesh(double expansion_factor, int quadrilaterals, std::string& error);
    // Why the radial mesh cannot be built from the boundaries given; empty when it can be tried.
    std::string RadialInputError(double expansion_factor) const;

protected:
    // The spatial order is the default; the index order is the order of the
    // node array (kept to show that both give the same triangulation).
    void SetInsertionOrder(InsertionOrder order) { insertion_order_ = order; }

    // A progress point of a long operation: shows the step and lets a derived
    // mesh cancel.
    void AdvanceProgress();

private:
    friend class CMeshNeighbourIterator;

    void MoveNode(int index, double x, double y);
    void LinkElementAtEnd(CMeshElement* element);
    void UnlinkElement(CMeshElement* element);
    void InsertIntoRing(int node, CMeshEdge* edge);
    void RemoveFromRing(int node, CMeshEdge* edge);
    void FreeEdge(CMeshEdge* edge);
    CMeshElement* AddReadyTriangle(int a, int b, int c, int mab, int mbc, int mca, int material, bool no_check,
                                   int type);
    CMeshElement* AddReadyQuad(int a, int b, int c, int d, const std::array<int, 4>& midsides, int material,
                               int type);
    // While a ready-made element is added, an edge to one of two coincident
    // nodes (the copies of a split joint vertex) goes into the ring beside the
    // edge to the other copy: their direction cannot order them.
    struct ReadyElementLinks {
        explicit ReadyElementLinks(QXMesh& mesh) : mesh_(mesh) { mesh_.link_beside_copies_ = true; }
        ~ReadyElementLinks() { mesh_.link_beside_copies_ = false; }
        ReadyElementLinks(const ReadyElementLinks&) = delete;
        ReadyElementLinks& operator=(const ReadyElementLinks&) = delete;
        QXMesh& mesh_;
    };
    bool link_beside_copies_ = false;
    CMeshEdge* TakeQueueHead();
    double DoubledArea(int p, int q, int r) const;
    double SquaredLength(int p, int q) const;
    void FanStartPolygon();
    void InsertAllNodes(GKT_ProgressStep* step);
    void QueueUnsettled(CMeshEdge* edge);
    void EndInsertionNumbering() noexcept;
    // The node's own number while a triangulation numbers them by insertion.
    int NodeNumber(int node) const {
        return insertion_order_nodes_.empty() ? node : insertion_order_nodes_[std::size_t(node)];
    }
    std::vector<int> InsertionSequence() const;
    // Turns each element's corners to start at its lowest node (bounding
    // nodes last) and relinks the element ring by the corners: the order
    // then follows the triangulation alone, not the order in which it was made.
    void OrderElementRing();
    std::pair<CMeshElement*, CMeshElement*> FanAcross(int a, int b, int apex, int node);
    CMeshElement* SearchAllElements(int node, bool& inside, bool& on_edge, int& edge_node1, int& edge_node2);
    // A corner of the element the node was located in, or of its neighbours,
    // within the distance tolerance of the node in x and in y; -1 when none.
    int CoincidentCorner(int node, const CMeshElement* element) const;
    // Inside, on a side or within the tolerance of one, from the node's
    // orientations against the sides (none negative).
    void Classify(const int corner[3], const double d[3], int node, bool& inside, bool& on_edge, int& edge_node1,
                  int& edge_node2) const;
    void SetDistanceTolerance();
    // Whether d lies inside the circle of the counter-clockwise (a, b, c).
    // While a triangulation runs, points on one circle within rounding are
    // decided by the jittered copy. Points exactly on one circle count as
    // lifted onto the paraboloid and raised by amounts that fall steeply
    // from the largest point (by x, then y) down, a choice that does not
    // depend on the order of insertion.
    bool InsideCircle(int a, int b, int c, int d) const;
    int SplitTriangle(CMeshElement* triangle, int node);
    int SplitEdge(CMeshEdge* edge, int node, int left_apex, int right_apex);
    static CMeshEdge* SetEdge(CMeshEdge* edge, int tail, int head, CMeshElement* left, CMeshElement* right);
    void LinkInRingAfter(int node, CMeshEdge* edge, CMeshEdge* before);
    static void SetElementOnEdge(CMeshEdge* edge, int from, CMeshElement* element);
    static void SetTriangle(CMeshElement* t, int c0, int c1, int c2, CMeshEdge* e01, CMeshEdge* e12, CMeshEdge* e20);
    static void ResetElement(CMeshElement* t);
    void SwapDiagonal(CMeshEdge* edge, CMeshElement* left, CMeshElement* right, int a, int b, int e, int f);

    std::vector<CMeshNode> nodes_;
    // The nodes' coordinates side by side, the same as the node records'.
    // While a triangulation runs they lie in the order of insertion, as the
    // nodes are numbered then, beside a jittered copy in that order.
    std::vector<DPoint> xy_;
    std::vector<DPoint> jittered_;
    // Each node's entry into its ring, beside the nodes, where the rings'
    // updates reach it without touching the node records.
    std::vector<CMeshEdge*> ring_entries_;
    const DPoint& At(int node) const { return xy_[std::size_t(node)]; }
    // A copy of the nodes for local regeneration and mapped meshing.
    std::vector<CMeshNode> snapshot_nodes_;
    GKT_ProgressStep* progress_step_ = nullptr;
    CMeshRandom random_;
    CMeshElement* element_head_ = nullptr;
    std::uint8_t material_table_stale_ = 1;
    int element_type_ = kMeshElementT3;
    int joint_flag_ = 0;
    int changed_ = 0;
    double distance_tolerance_ = 1e-9;
    double base_tolerance_ = 1e-9;
    std::size_t location_steps_ = 0;
    // The orientations of the node last located against its triangle's sides.
    double located_sides_[3] = {0.0, 0.0, 0.0};
    int smoothing_sweeps_ = 0;
    int last_inserted_ = 0;
    // While a triangulation runs, its records, the copied coordinates and
    // the ring entries number the nodes in the order of insertion; this gives
    // each such number's node.
    std::vector<int> insertion_order_nodes_;
    // The node being inserted by the triangulation, -1 otherwise.
    int settled_node_ = -1;
    // The bounding nodes as a ring (next order) while a triangulation runs.
    std::vector<int> start_polygon_;
    CMeshEdge* queue_head_ = nullptr;
    CStatusSink* status_ = nullptr;
    std::string progress_text_;
    std::size_t progress_base_length_ = 0;
    int mesh_type_ = -1;
    std::uint8_t auto_liner_removal_ = 1;
    // The limits by which an element counts as poorly shaped.
    struct QualityLimits {
        double side_ratio = 10.0;
        double min_angle = 0.0;  // degrees
        double max_angle = 0.0;
        double min_cos = 1.0;  // cosines of the angles
        double max_cos = 1.0;
        void Set(double ratio, double low, double high);
        void Get(double& ratio, double& low, double& high) const;
    };
    QualityLimits quad_limits_;
    QualityLimits tri_limits_;
    std::uint8_t quality_shown_ = 0;
    std::uint8_t quality_highlight_ = 1;
    int quality_divisions_ = 10;
    std::uint8_t cancel_requested_ = 0;
    std::uint8_t groundwater_display_[5] = {1, 1, 1, 1, 1};

    CRecordPool<CMeshElement> elements_;
    // The joints at each corner of the elements that touch a joint, in a
    // table of their own so that the other elements carry one number.
    std::vector<std::array<int, 3>> corner_joints_;
    CRecordPool<CMeshEdge> edges_;
    CMeshNodeIndex node_index_;
    std::vector<int> unconnected_nodes_;
    InsertionOrder insertion_order_ = InsertionOrder::kSpatial;

    // Generation from boundary polygons.
    int AddBoundaryPointNode(const DPoint& point, double tol, const double* value);
    std::vector<int> NodesOfPoints(const std::vector<DPoint>& points, bool closed, const double* values);
    void StoreClosedBoundary(CMeshBoundary& boundary, std::vector<int> nodes);
    // The nodes of a polygon given as nodes, repeats dropped and flagged as
    // boundary nodes; empty when an index is bad or too few remain.
    std::vector<int> BoundaryNodeList(const int* nodes, int count, bool closed);
    // The corner of the triangle that is neither a nor b.
    static int ApexOf(const CMeshElement* triangle, int a, int b);
    void RestrainExternalBoundary();
    bool CheckBoundariesForGeneration(int mesh_type);
    // What is wrong with a mesh just generated: an element that is not
    // counter-clockwise, a quadrilateral with a reflex or flat corner, a
    // boundary segment that is no edge, or an element marked otherwise than
    // its neighbour across an edge that is no external or excavation
    // segment or, for a quadrilateral, than its centroid lies; empty when
    // nothing is.
    std::string GeneratedMeshError();
    // The first quadrilateral, of those given by their -1 halves, that is
    // not convex at every corner by the exact orientation, or whose
    // centroid lies elsewhere than its marks say; empty when none is.
    std::string QuadrilateralError(const std::vector<const CMeshElement*>& halves);
    // A node pair in either order, a joint vertex's copies as their master.
    std::uint64_t NodePairKey(int a, int b) const;
    // The segments of the external and excavation boundaries, as node pairs.
    std::unordered_set<std::uint64_t> MarkingBoundaryPairs() const;
    // An edge whose two elements are marked differently though it is no
    // external or excavation segment; null when none is. The kinds of marks
    // at each node (MarkKind bits), when known, spare a pass.
    const CMeshEdge* EdgeMarkedAcross(const std::vector<std::uint8_t>* kinds = nullptr);
    // One bit for each of the four combinations of an element's marks.
    static std::uint8_t MarkKind(const CMeshElement* e) {
        return std::uint8_t(1u << (e->outside * 2 + e->inside_excavation));
    }
    // Adds the element's kind to its corners' kinds, as parts side by side may.
    static void AddMarkKindAtCorners(const CMeshElement* e, std::vector<std::uint8_t>& kinds);
    // Interior nodes, triangles, recovery, marks, smoothing and quadrilaterals.
    bool BuildTriangles(int mesh_type, int quadrilateral, GKT_ProgressStep& insertion,
                        GKT_ProgressStep& triangulation, GKT_ProgressStep& quadrilaterals);
    bool RecoverSegment(int a, int b, std::vector<std::pair<int, int>>& pending);
    void SetSegmentError(int a, int b);
    // Back to the state the boundary input left: no elements, no nodes past the count.
    void DiscardGeneration(int node_count) noexcept;

    // The stored boundaries as node placement reads them.
    CPlacementBoundaries PlacementBoundaries() const;
    std::vector<DPoint> RealNodeCoordinates() const;
    // Room in the node arrays for this many nodes in all.
    void ReserveNodes(std::size_t count);
    // Gives back the room of the node arrays beyond their nodes.
    void ReleaseSpareNodeRoom();
    // Takes placed nodes and progress into the mesh.
    class PlacementSink;

    CMeshBoundary external_;
    std::vector<CMeshBoundary> excavations_;
    std::vector<CMeshBoundary> internals_;
    // The external nodes were fixed when the boundary was given.
    bool external_restrained_ = false;
    std::string error_text_;

    // Restraints.
    // The nodes before and after the node on the external boundary (its
    // first place there), or a boundary midside node's edge ends; false when
    // the node is on neither.
    bool FindExternalNeighbours(int node, int& prev, int& next) const;
    // Every change of a stored boundary's nodes must forget the places and
    // the boundary neighbours.
    void ForgetExternalPlaces() {
        external_places_.clear();
        boundary_neighbours_.Clear();
        column_segments_.Clear();
        boundary_pairs_.Clear();
    }
    // A node's restraint code: the symbol side in the high byte, the type in the low.
    static int RestraintCode(int type, int side) { return side * 256 + type; }
    void ApplyRestraint(int node, int code, double dx, double dy, const CStagedRestraint* staging);
    // A node of type 4 that gets another type first loses its infinite elements.
    void LeaveInfiniteElements(int node, int type);
    void ApplyRestraintToGroup(int master, int code, double dx, double dy, const CStagedRestraint* staging);
    void WriteStagedRestraints(GKT_FileSection& section, int stage_count);
    void ReadStagedRestraints(GKT_FileSection& section);
    // Each node's first place on the external boundary, -1 when not on it;
    // built on first use.
    mutable std::vector<int> external_places_;

public:
    // Joint elements and coincident nodes.

    // The number of internal boundaries of a joint kind.
    int CountJointBoundaries() const;
    // atan2 of the direction in [0, 2*pi).
    static double DirectionAngle(double x1, double y1, double x2, double y2);
    // Re-attaches the triangle to the edges of its new corners, each side
    // with the midside value given. Where one corner changes, the new sides
    // go into the rings beside the sides they replace: the split of a joint
    // vertex moves a wedge's triangles in ring order this way.
    void ReplaceElementCorners(CMeshElement* element, int a, int b, int c, int m_ab, int m_bc, int m_ca);
    // Joint vertices of the last CreateJointElements that were no mesh node
    // (their segments made no joint element).
    int GetSkippedJointVertexCount() const { return skipped_joint_vertices_; }
    // Records each joint face's element and marks the elements at its nodes;
    // the joint count.
    int LinkJointElementsToEdges();
    void MarkElementsAtJointNode(int node, int joint);
    void AssignJointMidsideNodes();
    void ClearJointMidsideNodes();
    // Removes the duplicated joint nodes in one pass, renumbering the later
    // nodes and the boundaries; the elements and joint elements go with them
    // (a regeneration rebuilds both). The number of nodes removed.
    int RemoveDuplicateJointNodes();
    // The first and last duplicate node made; kJointNeverRemoved and -1 when none.
    int GetFirstDuplicateNode() const { return first_duplicate_; }
    int GetLastDuplicateNode() const { return last_duplicate_; }
    // The number of nodes with the group-master or duplicate flag.
    int GetJointFlag() const { return joint_flag_; }

    int GetJointElementCount() const { return int(joints_.size()); }
    // Null for a bad index.
    const CMeshJointElement* GetJointRecord(int index) const;
    CMeshJointElement* GetJointRecord(int index);

    // Staging. Each neighbour list names the joint elements sharing that end's base node.
    void LinkJointNeighbours();
    void FindJointEndNodes();
    bool FindJointByNodes(int c1, int c2, int c3, int c4, int& first_base, int& last_base) const;
    // Install stage 0 to 304; remove stage 0 to 304 or kJointNeverRemoved.
    bool InstallJointsOnBoundary(int internal_index, int install_stage, bool update_nodes);
    bool RemoveJointsOnStretch(int internal_index, int first_vertex, int vertex_count, int remove_stage,
                               bool update_nodes);
    // The calls above in order, each without the node update, in one pass
    // over the joints; the nodes are updated once when update_nodes is set
    // and a joint changed. Whether any joint changed.
    struct JointInstall {
        int internal_index;
        int install_stage;
    };
    struct JointRemoval {
        int internal_index;
        int first_vertex;
        int vertex_count;
        int remove_stage;
    };
    bool InstallJointsOnBoundaries(const std::vector<JointInstall>& installs, bool update_nodes);
    bool RemoveJointsOnStretches(const std::vector<JointRemoval>& removals, bool update_nodes);
    void UpdateJointStageNodes();
    // a and b (b may be -1) join the master's group as duplicates; false for bad indices.
    bool AddToCoincidentGroup(int master, int a, int b);
    bool RebuildJointNodeGroups();
    bool IsJointNodeAtStage(int stage, int node) const;

    // Group-aware queries.
    int GetCoincidentGroup(int node, std::vector<int>& list, bool include_self) const;
    int GetCoincidentNodes(int node, std::vector<int>& list) const { return GetCoincidentGroup(node, list, true); }
    int GetGroupMaster(int node) const;
    static bool MatchSegmentWithCopies(int a, int b, int c, int d, bool use_copies, const std::vector<int>& group_c,
                                       const std::vector<int>& group_d);
    // The live edge between the nodes or copies of them; the copies found
    // replace the caller's indices.
    bool FindEdgeBetweenNodes(int& first, int& last, CMeshEdge** edge = nullptr) const;
    static bool IsDeadEdge(const CMeshEdge* edge);
    // Every live edge between a copy of firsts[0] and a copy of lasts[0],
    // with the two copies each joins; the number of edges.
    int CollectPathEdges(std::vector<int>& firsts, std::vector<int>& lasts, std::vector<CMeshEdge*>& edges) const;
    CMeshElement* FindElementAcrossJoint(int a, int b) const;

    // Joint element access for the document, the reader and the writer.
    bool SetJointElementProperty(double x1, double y1, double x2, double y2, int property);
    bool IsJointPropertyUsed(int property, int stage, bool include_interfaces) const;
    // The properties IsJointPropertyUsed finds, from one pass over the
    // joints: a flag per property below count.
    std::vector<char> UsedJointProperties(int count, int stage, bool include_interfaces) const;
    // Appends a read joint element; -1 and nothing stored for a node index
    // outside the nodes (midsides may be -1), a negative id or property.
    int AddJointElement(int id, int property, int c1, int c2, int c3, int c4, int m1, int m2);
    bool SetJointRemoveStage(int id, int stage);
    bool SetJointInstallStage(int id, int stage);
    // Nodes: the four corners and the two midsides at the stage (-1 all
    // stages, -2 the base nodes); 6 with a side-1 midside node, else 4; -1
    // for a bad index or stage.
    int GetJointElement(int index, int stage, int& install_stage, int& stage_limit, int& property,
                        std::array<int, 6>& nodes, int* number = nullptr, int* interface_flag = nullptr) const;
    bool SetJointElementNumber(int index, int number);
    bool HasStructuralInterfaces() const;
    bool GetInterfaceLiners(int index, int& side1, int& side2) const;
    // Rows of 5 ints: number, interface liner, side-1 liner, side-2 liner, install stage.
    int CollectStructuralJoints(std::vector<int>& rows) const;
    // A trailing incomplete row and rows with a stage outside 0..304 are
    // ignored; the number of joint elements changed.
    int ReadStructuralJoints(const std::vector<int>& rows);
    bool IsStructuralPropertyUsed(int property, bool of_liners) const;

private:
    // Forgets every joint element, group and duplicate mark.
    void ClearJointState() noexcept;
    bool SplitJointVertices();
    // Ascending by angle; the wedge type is the splitting pass's own.
    template <class W>
    static void SortWedgesByAngle(std::vector<W>& wedges);
    // ReplaceElementCorners with node for the corner t; the midside values stay.
    void MoveElementCorner(CMeshElement* element, int t, int node);
    // Links the edge into node's ring right after (or before) beside.
    void InsertBesideInRing(int node, CMeshEdge* edge, CMeshEdge* beside, bool after);
    // InsertIntoRing, but next to an edge to a copy of the new edge's far
    // node (the same point) on that edge's empty side.
    void InsertIntoRingBesideCopy(int node, CMeshEdge* edge);
    // The lower of two midside nodes on a joint becomes the master of both.
    void PairMidsideNodes(int m1, int m2);
    std::vector<CMeshJointElement> joints_;
    int first_duplicate_ = kJointNeverRemoved;
    int last_duplicate_ = -1;
    int skipped_joint_vertices_ = 0;

public:
    // Column, boundary and node queries.

    // The nodes next to the node along the external boundary, the
    // excavations and the internal boundaries that are not of a joint kind,
    // each once, in the order the boundaries are stored; false (and an empty
    // list) when there is none.
    bool FindBoundaryNeighbours(int node, std::vector<int>& neighbours) const;

    // The boundary crossings straight above the point: heights ascending
    // from the point's own y, one material per interval between consecutive
    // heights (the material of the element just below the upper crossing at
    // the stage, -1 when none is found). False when no boundary lies above.
    bool GetColumnAbovePoint(const DPoint& point, int stage, std::vector<double>& heights,
                             std::vector<int>& materials) const;

    // In a quadratic mesh, every midside node on a segment of a stored
    // boundary gets the boundary flag; nothing in a linear mesh.
    void MarkBoundaryMidsideNodes();
    // In a quadratic mesh, the midside node of the edge between the two
    // nodes (its group's master when it is a duplicate); -1 otherwise.
    int GetMidsideNodeBetween(int a, int b) const;
    // The mean of the nodes' coordinates; false for no nodes or an invalid one.
    bool GetNodesCentroid(int count, const int* nodes, DPoint& centroid) const;
    // Whether one of the nodes lies in the closed box; false at the first invalid node.
    bool HasNodeInBox(int count, const int* nodes, double min_x, double min_y, double max_x, double max_y) const;
    // Whether the point lies in the triangle's box widened by 1e-7 on every side.
    static bool IsPointInTriangleBox(double x, double y, const DPoint& a, const DPoint& b, const DPoint& c);
    // Every triangle not outside the model, in ring order (both halves of a
    // quadrilateral), with its materials of stages 0 to stage_count - 1
    // (clamped to the stages there are). Nothing at all without nodes.
    void GetElementTriangles(std::vector<CElementTriangle>& triangles, int stage_count) const;

    // The stage flags of a joint along the edge between the nodes at a and
    // b: flags is sized to kStageCount and cleared; flag s is 1 when the
    // element on either side has a material below 1 in stage s. False, all
    // flags 0, when a node or the edge is missing or a side has no element
    // of the model (an outside element counts as none).
    bool GetEdgeExposedStages(const DPoint& a, const DPoint& b, std::vector<std::uint8_t>& flags);
    // flags sized to length (0..kStageCount) and set to 1; each element of
    // the model with the node as a corner clears the stages in which its
    // material is not 0. Nothing but the all-1 flags for a bad node.
    void GetStagesNodeUnused(int node, std::vector<std::uint8_t>& flags, int length) const;

    // The switch read by the liner support test; stored in the project file
    // after kAutoLinerRemovalKey.
    static constexpr const char* kAutoLinerRemovalKey = "auto_liner_removal:";
    void SetAutoLinerRemoval(bool on) { auto_liner_removal_ = on ? 1 : 0; }
    bool GetAutoLinerRemoval() const { return auto_liner_removal_ != 0; }

private:
    // Each node's neighbours along the non-joint boundaries, built on first
    // use: node n's run is list[offsets[n] .. offsets[n + 1]). Code that
    // changes a stored boundary's nodes in place must call
    // ForgetExternalPlaces.
    struct BoundaryNeighbourIndex {
        std::vector<int> offsets;
        std::vector<int> list;
        std::size_t node_count = 0;
        void Clear() {
            offsets.clear();
            list.clear();
        }
    };
    const BoundaryNeighbourIndex& BoundaryNeighbours() const;
    mutable BoundaryNeighbourIndex boundary_neighbours_;

    // The stored boundaries' segments in the order the column query tests
    // them, bucketed by the x interval they cover; a bucket lists its
    // segments in that order.
    struct ColumnSegmentIndex {
        struct Segment {
            DPoint a, b;
            int node_a = -1, node_b = -1;
        };
        std::vector<Segment> segments;
        std::vector<int> offsets;
        std::vector<int> list;
        double origin = 0.0;
        double width = 1.0;
        std::size_t node_count = 0;
        bool built = false;
        int BucketOf(double x) const;
        void Clear() {
            segments.clear();
            offsets.clear();
            list.clear();
            built = false;
        }
    };
    const ColumnSegmentIndex& ColumnSegments() const;
    // The material of the element just below a crossing of the segment a-b
    // at (x, y), through the coincident copies of a joint.
    // Lists reused from one crossing to the next.
    struct CrossingScratch {
        std::vector<int> firsts, lasts;
        std::vector<CMeshEdge*> edges;
    };
    int MaterialBelowCrossing(int a, int b, double x, double y, int stage, CrossingScratch& scratch) const;
    mutable ColumnSegmentIndex column_segments_;

public:
    // The element array: one entry per finished element, in ring order.
    // Every change of the elements makes it stale; a stale array answers as
    // if there were none until it is built again.

    // The number of entries (0 without nodes or elements).
    int BuildElementArray();
    // Frees the array, clears the triangles' positions and every node's joint list.
    void FreeElementArray();
    // 0 when there is no array or it is stale.
    int GetElementArrayCount() const;
    // False without a (current) array, for an entry outside it or a stage past the last.
    bool GetElementMaterial(int stage, int entry, int& material) const;
    bool GetElementStageMaterials(int entry, int* materials) const;
    // The material at the stage (stage 0 for a negative one) and the eight
    // node slots; the number of nodes by the element type, 0 when refused.
    int GetElementNodesRaw(int entry, int stage, int& material, int* nodes) const;
    // As the raw form, with the joint-side nodes of the stage, or with
    // master set every duplicate of a group of coincident nodes replaced by
    // its master.
    int GetElementNodes(int entry, int stage, int& material, int* nodes, bool master) const;
    // The node slots of the finished element the triangle belongs to, with
    // the joint-side nodes of the stage; the slots in use, 0 for an outside
    // triangle or the +1 half of a quadrilateral.
    int GetElementDrawNodes(const CMeshElement* triangle, int stage, int* nodes) const;
    // The node that stands for the node at the stage, given the side links
    // of the triangle it is a corner of.
    int GetStageNode(int node, bool midside, const int* side_links, int stage) const;
    // False / nothing without a current array or for an entry outside it.
    bool IsElementMarked(int entry) const;
    void MarkElement(int entry);
    // The entry itself, null when refused.
    const CMeshElementRecord* GetElementRecord(int entry) const;

private:
    // Every change of the elements' list, corners, pairing or marks must
    // call it, so that the element array is never read past the change.
    void ElementsChanged() { ++element_changes_; }
    bool IsElementArrayCurrent() const { return element_array_changes_ == element_changes_ && !element_array_.empty(); }
    void FillElementRecord(CMeshElement* triangle, CMeshElementRecord& record) const;
    int NodeCountOf(const CMeshElementRecord& record) const;
    void ReplaceJointSideNodes(const CMeshElementRecord& record, int stage, int* nodes, int count) const;
    void RebuildNodeJointLists();
    // Calls fn(index, joint) for the joints that may use the node until it
    // answers true; whether one did.
    template <class Fn>
    bool ForEachJointOfNode(int node, Fn&& fn) const;
    bool IsNodeOfPresentJoint(int stage, int node) const;
    // The joint's corner value of the stage at the place the node holds
    // among its all-stage corners; the node itself when it holds none.
    int JointCornerAtStage(int joint, int node, int stage) const;
    // The stage midside value of the first joint whose all-stage midsides hold the node.
    int JointMidsideAtStage(int node, int stage) const;
    std::vector<CMeshElementRecord> element_array_;

public:
    // Infinite elements around the external boundary.

    // sqrt(|w| |h| / pi) of the node extents; with larger, half the larger side.
    double GetMeshSizeMeasure(bool larger) const;
    // The sum of the unit right-hand normals of the segments prev-p and
    // p-next, normalised; a segment of zero length adds nothing. False when
    // the sum is zero.
    static bool VertexOutwardDirection(const DPoint& prev, const DPoint& p, const DPoint& next, DPoint& direction);
    // The unit right-hand normal of a to b; (0, 0) for a zero-length segment.
    static DPoint SegmentNormal(const DPoint& a, const DPoint& b);
    // 1 when off: makes them; 0 when on: removes them and pins the external
    // boundary. Anything else, or the state they are in: nothing.
    void SetInfiniteElements(int state);
    bool HasInfiniteElements() const { return has_infinite_elements_ != 0; }
    // The id of a new infinite node for the mesh node, or with reuse of the
    // one it has; -1 for an invalid node or coordinates.
    int AddInfiniteNodeForNode(int mesh_node, double x, double y, bool reuse);
    int GetInfiniteNodeIdByNode(int mesh_node) const;
    // Readers. Ids below 0 or already used, invalid nodes and coordinates,
    // slots naming no mesh node or no infinite node are refused: false,
    // nothing stored.
    bool AddInfiniteNode(int id, double x, double y);
    bool SetInfiniteNodeId(int mesh_node, int id);
    // The element's mesh nodes become nodes of an infinite element (type 4).
    bool AddInfiniteElement4(const int* slots);
    bool AddInfiniteElement6(const int* slots);
    int GetInfiniteElementCount() const { return int(infinite_elements_.size()); }
    int GetInfiniteNodeCount() const { return int(infinite_nodes_.size()); }
    // The id of infinite node i with its point; -1 for an index outside the list.
    int GetInfiniteNode(int index, double& x, double& y) const;
    // 4 or 6 with the six slots; 0 for an index outside the list.
    int GetInfiniteElementNodes(int index, int* nodes) const;
    // Null for an index outside the list.
    const CMeshInfiniteNode* GetInfiniteNodeRecord(int index) const;
    bool GetInfiniteNodeXY(int id, double& x, double& y) const;
    bool SetInfiniteNodeXY(int id, double x, double y);
    bool RemoveInfiniteNodeById(int id);
    // The unit vector from the mesh node to its infinite node.
    bool GetInfiniteNodeVector(int mesh_node, double& dx, double& dy) const;
    // A negative node empties both lists. Otherwise the node's infinite node
    // and elements go (a 6-noded element's midside node takes the type),
    // infinite nodes left unused go and free their nodes, and the ends of
    // the remaining runs are re-aimed along their own segment. Nothing
    // changes at a node without infinite elements. The infinite node count.
    int RemoveInfiniteElementsAtNode(int mesh_node, int type);
    void ConvertInfiniteElementsToQuadratic();
    void ConvertInfiniteElementsToLinear();
    // Ids become the mesh node count plus the place in the list.
    void RenumberInfiniteNodes() const;

private:
    void CreateInfiniteElements();
    void RemoveInfiniteElements();
    // The external nodes with their midside nodes and coincident copies.
    std::vector<int> ExpandedExternalNodes();
    // count 4 or 6, the slots in the order of CMeshInfiniteElement.
    bool AddInfiniteElement(const int* slots, int count);
    int InfiniteNodePlace(int id) const;
    int InfiniteNodePlaceByNode(int mesh_node) const;
    // Restraint code for a node of the infinite elements' making: no
    // displacement, unstaged.
    void SetInfiniteRestraint(int node, int type, int side);
    // The symbol side of a restraint of the type on a straight boundary of
    // the direction (SegmentDirection).
    static int StraightRestraintSide(int direction, int type);
    // Ids follow the node count lazily: every operation on the infinite
    // elements first renumbers when the count changed since the last time,
    // so that adding many nodes costs no renumbering per node.
    void SyncInfiniteIds() const;
    mutable std::vector<CMeshInfiniteNode> infinite_nodes_;
    mutable std::vector<CMeshInfiniteElement> infinite_elements_;
    mutable int infinite_numbered_count_ = -1;
    // Every infinite node's id is the node count plus its place, as the
    // renumbering leaves them; a removal from the middle or a reader's own
    // ids end it, and lookups search the list until the next renumbering.
    mutable bool infinite_ids_by_place_ = true;
    std::uint8_t has_infinite_elements_ = 0;
    std::uint64_t element_changes_ = 0;
    std::uint64_t element_array_changes_ = 0;

public:
    // Elements along a segment. Both queries cut the segment from (x1, y1)
    // to (x2, y2) into the pieces that lie inside single elements of the
    // element array (built for the query when there is none, and freed
    // again): elements gets each piece's entry, points the piece's first
    // point at 2k and its second at 2k + 1. The number of pieces; 0, both
    // lists empty, when no element is met or a coordinate is not finite.

    // For bolts: the pieces chained along the segment from (x1, y1), each
    // starting where the one before ended. A piece on an edge shared by two
    // elements stays with the element first in entry order.
    int FindElementsAlongSegment(double x1, double y1, double x2, double y2, std::vector<int>& elements,
                                 std::vector<DPoint>& points);
    // For discharge sections: the pieces in entry order, each running in the
    // segment's direction. Of a piece on an edge shared by two elements the
    // one that is excavated later stays, the earlier-listed when neither is
    // ever excavated.
    int FindSectionElements(double x1, double y1, double x2, double y2, std::vector<int>& elements,
                            std::vector<DPoint>& points);
    // The distinct points where the segment meets the sides of the polygon
    // of n corners (corners[n] repeats corners[0]): 0, 1 or 2, the first two
    // of them, or with more than two the two farthest apart, in xs and ys.
    static int IntersectSegmentWithPolygon(double x1, double y1, double x2, double y2, int n, const DPoint* corners,
                                           double* xs, double* ys);
    // Moves the two points farthest apart (the first such pair on a tie) to
    // places 0 and 1, in their order.
    static void KeepFarthestPair(double* xs, double* ys, int count);

protected:
    // Which elements a segment query tests: those the box index finds near
    // the segment, or every element of the array (the rule the index must
    // answer alike, kept to show that it does).
    enum class SegmentElementVisit : int { kIndexed = 0, kEveryElement = 1 };
    void SetSegmentElementVisit(SegmentElementVisit visit) { segment_visit_ = visit; }

private:
    struct SegmentPiece {
        int element;
        DPoint a, b;
    };
    int RunSegmentQuery(double x1, double y1, double x2, double y2, bool section, std::vector<int>& elements,
                        std::vector<DPoint>& points);
    // The pieces of every element in entry order, before ordering; answers
    // the merge tolerance.
    double CollectSegmentPieces(const DPoint& p1, const DPoint& p2, bool section, std::vector<SegmentPiece>& pieces);
    void ChainSegmentPieces(const DPoint& p1, double merge, std::vector<SegmentPiece>& pieces) const;
    void ResolveSectionPieces(const DPoint& p1, const DPoint& p2, std::vector<SegmentPiece>& pieces) const;
    // The box index over the current element array, built when stale.
    const CElementBoxIndex& ElementBoxes();
    CElementBoxIndex element_boxes_;
    std::uint64_t element_boxes_changes_ = 0;
    std::uint64_t element_boxes_moves_ = 0;
    // Counts node moves, which make the element boxes stale.
    std::uint64_t node_moves_ = 0;
    SegmentElementVisit segment_visit_ = SegmentElementVisit::kIndexed;
    std::vector<int> segment_candidates_;

public:
    // Groundwater boundary conditions on nodes and edges.

    using CGroundwaterBCList = CStagedValues<CGroundwaterBC>;

    // True when the stage lies in 0..304, the condition is valid and not a
    // total head with an interpolation code, and the first node (with
    // with_second_node also the second) is a node past the bounding nodes.
    // Nodes not yet resolved are first looked up at the command's points
    // and stored in it.
    bool ValidateGroundwaterBCCommand(CGroundwaterBCCommand& command, bool with_second_node);
    // The command's condition at its first node, at its stage. False, and
    // nothing changed, for an infiltration, a failed validation or a node
    // off the boundaries.
    bool ApplyNodalGroundwaterBC(CGroundwaterBCCommand& command);
    // Every node and edge back to no condition in every stage; the node count.
    int ClearGroundwaterBCs();
    // The infiltration of every edge at the stage on the element side that
    // carries it, in edge-ring order; nothing without a current element
    // array. The number of sides.
    int CollectGroundwaterBCs(int stage, std::vector<CInfiltrationSide>& sides) const;
    // Imported lists: each node's or element side's edge condition for all
    // stages. The whole list is refused (false, nothing set) when an entry
    // names a node, element or side that is not there or an invalid condition.
    bool SetNodalGroundwaterBCsFromList(const std::vector<CNodalGroundwaterEntry>& list);
    bool SetEdgeGroundwaterBCsFromList(const std::vector<CEdgeGroundwaterEntry>& list);

    // Along the boundary stretch between two nodes: the run of boundary
    // nodes that FindBoundaryNodePath gives (excavations, the external
    // boundary, the internal boundaries; no midside nodes, no copies). Two
    // nodes that are not on one straight run of a boundary have no stretch.

    // The command's condition along the stretch of its two nodes (see
    // ApplyGroundwaterBCOnPath). False, nothing changed, for a failed
    // validation or no stretch; false when an edge of it is missing.
    bool ApplyGroundwaterBCAlongPath(CGroundwaterBCCommand& command);
    // The infiltration of the stretch's edges cleared at the command's stage
    // (see RemoveEdgeInfiltrationOnPath); the condition is not read but must
    // be valid. False, nothing changed, for a failed validation or no stretch.
    bool RemoveEdgeInfiltration(CGroundwaterBCCommand& command);
    // The conditions of the stretch from first to second (see
    // GetGroundwaterBCOnPath); without a stretch only the ends' lists, the
    // others none.
    void GetGroundwaterBCAlongBoundary(int first, int second, CGroundwaterBCList& first_list,
                                       CGroundwaterBCList& second_list, CGroundwaterBCList& interior,
                                       CGroundwaterBCList& edges) const;
    // Puts such lists back on the stretch and interpolates its total heads
    // (see SetGroundwaterBCOnPath). Without a stretch only the ends take
    // their lists: false. Bounding nodes and bad stage counts are refused:
    // false, nothing changed.
    bool SetGroundwaterBCAlongBoundary(int first, int second, int stage_count, const CGroundwaterBCList& first_list,
                                       const CGroundwaterBCList& second_list, const CGroundwaterBCList& interior,
                                       const CGroundwaterBCList& edges);
    // InterpolateTotalHeadOnPath on the stretch with its midside nodes.
    void InterpolateTotalHeadAlongBoundary(int first, int second, int stage_count);
    // Writes or reads the conditions of stages 1 to stage_count inside the
    // caller's section. A section that cannot be read is shown to the user
    // and changes nothing: false.
    bool SerializeGroundwaterBCs(GKT_FileSection& parent, int stage_count);
    // The edge's midside node in a quadratic mesh, else -1.
    int GetEdgeMidsideNode(const CMeshEdge* edge) const;
    // Which condition symbols the model mesh draws; all on at first.
    void SetDisplayFlags(bool total_head, bool zero_pressure, bool nodal_flow, bool infiltration, bool unknown);
    bool IsGroundwaterSymbolShown(int type) const;

    // The same along a path of boundary nodes that the caller found, in
    // order from the stretch's first node (no midside nodes, no copies);
    // the command's or the given stage applies from the stage on or at that
    // stage only.

    // Nodal conditions go to the path's nodes and clear its edges;
    // infiltration goes to the edges (normal infiltration negated on an edge
    // that runs along the path) and clears the nodes. Midside nodes follow
    // their edge. False when an edge is missing; the rest is still set.
    bool ApplyGroundwaterBCOnPath(const std::vector<int>& path, const CGroundwaterBCCommand& command);
    // From the stage on: every stage at which an edge of the path carries
    // an infiltration gets none. For one stage: that stage gets none.
    void RemoveEdgeInfiltrationOnPath(const std::vector<int>& path, int stage, bool from_stage_on);
    // The conditions of a stretch from first to second along the path, as
    // the stretch's own direction sees them: the ends' lists, one list for
    // the nodes between them and one for the edges.
    void GetGroundwaterBCOnPath(int first, int second, const std::vector<int>& path, CGroundwaterBCList& first_list,
                                CGroundwaterBCList& second_list, CGroundwaterBCList& interior,
                                CGroundwaterBCList& edges) const;
    // Puts such lists back, each cut after the stage count (1 to 305), then
    // interpolates the total heads along the path. False when an edge is
    // missing (no interpolation), for no path or a bad stage count.
    bool SetGroundwaterBCOnPath(int first, int second, const std::vector<int>& path, int stage_count,
                                const CGroundwaterBCList& first_list, const CGroundwaterBCList& second_list,
                                const CGroundwaterBCList& interior, const CGroundwaterBCList& edges);
    // Total heads between the path's ends by elevation or by distance, in
    // each stage below the stage count where both ends and the second node
    // carry a total head with the same interpolation code. The path includes
    // the midside nodes.
    void InterpolateTotalHeadOnPath(const std::vector<int>& path, int stage_count);
    // The path with each edge's midside node between its two nodes in a
    // quadratic mesh; the path itself otherwise.
    std::vector<int> PathWithMidsides(const std::vector<int>& path) const;

private:
    // Every edge of the edge ring in ring order: the changed-edge queue once
    // it holds every edge, else the edges as the queue would take them.
    void CollectRingEdges(std::vector<CMeshEdge*>& edges) const;
    void WriteGroundwaterBCs(GKT_FileSection& parent, int stage_count);
    void ReadGroundwaterBCs(GKT_FileSection& parent, int stage_count);

public:
    // Liner elements: one record per mesh edge that carries a liner. A lookup
    // by node pair first passes the pair through FindEdgeBetweenNodes (which
    // may move it to coincident copies that have a live edge) and matches a
    // liner in either order. Stages outside 0..304 and property numbers
    // outside 1..40 are refused: false or -1, nothing changed.

    int GetLinerElementCount() const { return int(liners_.size()); }
    // Null for a bad index.
    const CMeshLinerElement* GetLinerElement(int index) const;
    // For edits of a liner's fields; the lookups by node pair and number are
    // rebuilt on their next use, so edit first and look up after.
    CMeshLinerElement* EditLinerElement(int index);
    // The elements either side of the liner's edge (left: its corners run
    // from the first node to the last), found again from the edge when the
    // elements changed since they were set; false for a bad index.
    bool GetLinerEdgeElements(int index, CMeshElement*& left, CMeshElement*& right) const;
    // Elements of a liner that rests on something other than its own edge
    // (the faces of a joint element).
    bool SetLinerEdgeElements(int index, CMeshElement* left, CMeshElement* right);
    // The first liner whose end nodes are the pair, in either order, as
    // given (no copies); -1 when none.
    int FindLinerOnNodes(int a, int b) const;
    // The first liner with the number; -1 when none.
    int FindLinerByNumber(int number) const;

    // With a live edge, the liner found by number (number >= 0) or by the
    // pair gets the property and the install stage and the liner count is
    // answered; without one a new liner is appended and the new count
    // answered. Without an edge the request waits in the pending list when
    // keep_pending is set; -1.
    int SetLinerElement(int first, int last, int property, int install_stage, int number, bool keep_pending);
    // Appends a liner on the nodes as given, with its elements. With
    // use_presence, present where presence[s] is set and the liner is
    // supported; otherwise installed at start_stage. The new count; -1 for
    // bad nodes, property, stage or a missing presence list.
    int AppendLinerElement(int first, int last, int property, bool use_presence, const std::uint8_t* presence,
                           int start_stage, int number);
    // A liner with the presence (kStageCount bytes) on every live edge of the
    // boundary path between the nodes at the two points, turned round when
    // reverse is set. False when a node or the path is missing.
    bool AddLinerAlongPath(const DPoint& first, const DPoint& last, int property, const std::uint8_t* presence,
                           bool reverse);
    // 1 when present at the stage afterwards, 0 when removed at once because
    // unsupported, -1 when not found or refused.
    int InstallLinerElementAtStage(int first, int last, int stage);
    // Absent before the stage, present from it until the first stage at which
    // it is not supported; false when that is the stage itself or refused.
    bool SetLinerInstallStage(int index, int stage);
    // Absent from the stage to the last stage.
    bool ClearLinerPresenceFrom(int index, int stage);
    bool RemoveLinerElementFromStage(int first, int last, int stage);
    // The presence byte of the liner with the number at the stage, or from it on.
    bool SetLinerPresence(int number, int stage, bool present, bool from_on);
    bool SetLinerElementProperty(int first, int last, int property);
    bool ReverseLinerElement(int first, int last);
    // Swaps the end nodes, the base nodes and the side elements.
    bool ReverseLiner(int index);
    bool DeleteLinerElement(int first, int last);
    // A liner not added by the writing pass has the property and is present
    // at the stage (any stage, present or not, when negative).
    bool IsLinerPropertyUsed(int property, int stage) const;
    // The properties IsLinerPropertyUsed finds at the stage, from one pass
    // over the liners: a flag per property id below count.
    std::vector<char> UsedLinerProperties(int count, int stage) const;
    void ApplyLinerRemovalAfterMaterialChange();
    void ApplyLinerRemovalAtStage(int stage);
    // True when automatic removal is off, or unless both of its elements
    // exist in the model and both have material 0 at the stage.
    bool IsLinerSupportedAtStage(int index, int stage) const;
    // The elements either side of the live edge between the nodes (the
    // pair's own edge first, then through the copies); both null and false
    // when none.
    bool FindLinerEdgeElements(int first, int last, CMeshElement*& left, CMeshElement*& right) const;
    // The reader's changed-node row: the liner on the old pair (in that
    // order) takes the new nodes, true; otherwise every pending liner on the
    // old pair is made on the new nodes, false. Either way the liner keeps
    // the old pair as its stored nodes.
    bool ReplaceLinerNodes(int old_first, int old_last, int new_first, int new_last);
    void ClearPendingLiners();
    int GetPendingLinerCount() const { return int(pending_liners_.size()); }
    const CPendingLiner* GetPendingLiner(int index) const;
    // The liners, the liner chains, the joint results and the pending list;
    // run before every regeneration and before midside nodes are removed.
    void ClearLinerData();
    // Every liner with the changed flag takes its stored nodes back.
    void RestoreChangedBeamNodes();
    bool GetChangedBeamNodes(int index, int& current_first, int& current_last, int& stored_first,
                             int& stored_last) const;
    // Sides of the path between the nodes, walking from the first to the
    // last: side 1 on the right, side 2 on the left. Bit 1 when side 1 is
    // open (excavated) or undecided, bit 2 the same for side 2; -1 when the
    // nodes have no live edge.
    int GetExposedSides(int first, int last, int stage) const;
    // Bit 1 when side 1 has material, bit 2 for side 2; the pair becomes the
    // copies on whose edge a side with material was last found. The edges
    // are collected into the caches only while those are empty, so that all
    // stages can be tested on one collection.
    int GetPathExposureAtStage(int& first, int& last, int stage, std::vector<CMeshEdge*>& edges,
                               std::vector<int>& firsts, std::vector<int>& lasts) const;
    // The side code (1 or 2) of the first stage at which exactly one side of
    // the path between the nodes at the points has material; false when no
    // stage has that.
    bool FindMaterialSideOfPath(const DPoint& first, const DPoint& last, int& side);

    // Liner chains and joint results.

    // For every boundary of the reader's table (joints aside) that carries
    // liners: its points and the liner on each segment; every such liner
    // gets its distances along the boundary. Nothing without liners.
    void BuildLinerChains(const CBoundaryTable& table);
    int GetLinerChainCount() const { return int(liner_chains_.size()); }
    // Null for a bad index.
    const CLinerChain* GetLinerChain(int index) const;
    int GetLinerChainSegmentCount(int index) const;
    int GetLinerChainPoints(int index, std::vector<DPoint>& points) const;
    bool GetLinerChainBoundary(int index, int& kind, int& boundary) const;
    // Filled by the analysis results; a record with the number and every
    // value missing.
    CMeshJointResult& AppendJointResult(int joint_number);
    int GetJointResultCount() const { return int(joint_results_.size()); }
    // From the first record with the joint number; the largest double when
    // there is none or for a stage outside 0..304.
    double GetJointNormalStress(int joint_number, int stage) const;
    double GetJointShearStress(int joint_number, int stage) const;
    double GetJointNormalDisplacement(int joint_number, int stage) const;
    double GetJointShearDisplacement(int joint_number, int stage) const;
    // The first liner present at the stage whose base nodes are the two
    // nodes or their coincident copies; reversed when its first base node is
    // a copy of the last node.
    bool FindLinerBetweenNodes(int first, int last, int stage, int& liner, bool& reversed) const;

    // Boundary paths and outlines.

    // Whether the pair is a segment of a stored boundary (any internal kind
    // included); on_external tells the external boundary. With copies, any
    // member of a node's group of coincident nodes stands for it.
    bool IsBoundaryEdge(int a, int b, bool with_copies, bool& on_external) const;
    bool IsExternalBoundaryEdge(int a, int b, bool with_copies) const;
    // The run of boundary nodes from first to last along one stored
    // boundary (excavations, then the external boundary, then the internal
    // boundaries, as enabled) whose inner nodes lie on the straight segment
    // between the two, as group masters; with midsides the midside node of
    // each step, with copies each node followed by its coincident copies.
    // Its length, 0 when there is none.
    int FindBoundaryNodePath(int first, int last, std::vector<int>& nodes, bool use_excavations, bool use_external,
                             bool use_internal, bool with_midsides, bool with_copies) const;
    // The same between the first nodes at the two points (relative
    // tolerance), with midsides in a quadratic mesh.
    int FindBoundaryPathBetweenPoints(double x1, double y1, double x2, double y2, bool use_excavations,
                                      bool use_external, bool use_internal, std::vector<int>& nodes);
    // The sides of the elements active at the stage (material not 0, inside
    // the model) whose neighbour is missing, outside or inactive, as the
    // nodes the elements use at that stage; with midsides split at the
    // midside node. The number of pairs.
    int CollectStageOutlineEdges(std::vector<std::pair<int, int>>& pairs, int stage, bool with_midsides);
    // The same for stage_count stages from first_stage at once, pairs[i]
    // for stage first_stage + i; nothing for stages outside 0..304.
    void CollectStageOutlineEdges(std::vector<std::vector<std::pair<int, int>>>& pairs, int first_stage,
                                  int stage_count, bool with_midsides);

private:
    // A liner's elements found again after the elements changed.
    void RefreshLinerElements(CMeshLinerElement& liner) const;
    // The liner on the pair through the edge lookup (the moved pair first,
    // then the pair as given); -1 when the pair has no live edge or no liner.
    int FindLinerThroughEdge(int first, int last) const;
    void RemoveLinerAt(int index);
    // Which sides of the collected path edges are open (1) or have material
    // (2) at the stage; 0 undecided. material_edge: the edge on which a side
    // with material was last found, -1 when none.
    void DecidePathSides(const std::vector<CMeshEdge*>& edges, const std::vector<int>& firsts, int stage,
                         int& side1, int& side2, int& material_edge) const;
    struct LinerIndex {
        std::unordered_multimap<std::uint64_t, int> by_nodes;
        std::unordered_multimap<std::uint64_t, int> by_base;
        std::unordered_map<int, int> by_number;
        bool built = false;
        void Clear() {
            by_nodes.clear();
            by_base.clear();
            by_number.clear();
            built = false;
        }
    };
    const LinerIndex& Liners() const;
    void IndexLiner(int index) const;
    std::vector<CMeshLinerElement> liners_;
    std::vector<CPendingLiner> pending_liners_;
    // The pending liners by their ordered node pair; the list only grows
    // until it is cleared.
    std::unordered_multimap<std::uint64_t, int> pending_index_;
    std::vector<CLinerChain> liner_chains_;
    std::vector<CMeshJointResult> joint_results_;
    std::unordered_map<int, int> joint_result_index_;
    mutable LinerIndex liner_index_;

    // The stored boundaries' segments and node places, built on first use
    // and rebuilt when the boundaries, the nodes or the joints change.
    enum : std::uint8_t {
        kOnExternal = 1,
        kOnExcavation = 2,
        kOnInternal = 4,
        kOnStructuralInterface = 8,
    };
    struct BoundaryPairIndex {
        // The kOn* bits of each segment, by its node pair and by the pair of
        // its nodes' group roots.
        std::unordered_map<std::uint64_t, std::uint8_t> exact;
        std::unordered_map<std::uint64_t, std::uint8_t> by_root;
        // The joint elements by the pair of their base nodes, in joint order.
        std::unordered_multimap<std::uint64_t, int> joints_by_base;
        // Per group master, the (boundary, position) places it holds, in
        // search order: excavations, the external boundary, the internal
        // boundaries. Node n's run is places[offsets[n] .. offsets[n + 1]).
        std::vector<int> offsets;
        std::vector<std::pair<int, int>> places;
        std::uint64_t stamp = 0;
        bool built = false;
        void Clear() {
            exact.clear();
            by_root.clear();
            joints_by_base.clear();
            offsets.clear();
            places.clear();
            built = false;
        }
    };
    const BoundaryPairIndex& BoundaryPairs() const;
    std::uint64_t BoundaryStamp() const;
    // The node that stands for a group of coincident nodes: a duplicate's
    // master, any other node itself.
    int GroupRoot(int node) const;
    // The kOn* bits of the pair; with copies through the group roots.
    std::uint8_t BoundaryBits(const BoundaryPairIndex& index, int a, int b, bool with_copies) const;
    // Boundary code c: excavation c, then the external boundary, then
    // internal boundary c - excavations - 1. The nodes as group masters.
    bool FindPathOnBoundary(int code, int first, int last, const std::vector<int>& first_places,
                            const std::vector<int>& last_places, std::vector<int>& path) const;
    mutable BoundaryPairIndex boundary_pairs_;

public:
    // Stage materials, regions and the contiguity check. Material ids are 0
    // (excavated) or 1 to 40; ids outside 0..40 are refused by the setters
    // and never recorded in the usage table.

    // Rebuilds the usage table when it is stale.
    void RebuildMaterialTable();
    // From the usage table; never for material 0. Stage -1 (any negative) for any stage.
    bool IsMaterialPresent(int material, int stage);
    // By scanning the finished elements.
    bool IsMaterialUsed(int material, int stage) const;
    // The entry of the element array (the element number without one) takes
    // the material from the stage on; the entry's own copy follows.
    bool SetElementMaterialFromStage(int entry, int material, int first_stage);
    // The n-th finished element in ring order (both halves of a quadrilateral).
    bool SetTriangleMaterialFromStage(int element, int material, int first_stage);
    // One triangle, at the stage or from it on.
    bool SetTriangleMaterial(int stage, CMeshElement* triangle, int material, bool later_stages);
    // Every triangle inside an excavation gets material 0 in every stage.
    void ExcavateInteriorElements();
    // The materials of the first triangle of the model holding the point
    // (edges included); false and zeros when none. materials holds kStageCount ints.
    bool GetMaterialsAtPoint(double x, double y, int* materials) const;
    // The first triangle of the model in ring order whose widened box holds
    // the point and which holds it by the edge mode (kEdge*).
    bool GetMaterialAtPoint(double x, double y, int stage, int& material, int edge_mode) const;
    // Gives the region around the point, up to the stored boundaries and the
    // bounding nodes, the material at the stage (or from it on); an
    // excavation then removes the liners no longer supported. The number of
    // triangles in the region, 0 when the point lies in no triangle.
    int AssignRegionMaterialAt(double x, double y, int material, int stage, bool later_stages);
    // The ring positions of the triangles across the three sides (across a
    // joint where the side has none), -1 where none; how many were found.
    int GetElementNeighbours(const CMeshElement* triangle, int& n0, int& n1, int& n2) const;
    // Whether a and b are consecutive nodes of a stored boundary; with the
    // switch through the groups of coincident nodes.
    bool IsBoundarySegment(int a, int b, bool with_copies) const;
    bool GetTriangleCorners(const CMeshElement* triangle, int& c0, int& c1, int& c2, int& pairing) const;
    // Floods each stage's active elements into regions and keeps their
    // boxes; a stage with several regions is named in the message, which is
    // shown when asked (through the platform's message box). False, nothing
    // checked, without elements or for a stage count outside 1..305.
    bool ContiguityCheck(int stage_count, bool show, std::string& message);
    bool HasDisconnectedStages() const;
    void FreeContiguityResults() { contiguity_regions_.clear(); }
    struct ContiguityRegion {
        double x_min, y_max, x_max, y_min;
    };
    // The regions the last check found in the stage; empty past its stages.
    const std::vector<ContiguityRegion>& GetContiguityRegions(int stage) const;
    bool SetDisplayStage(int stage);
    int GetDisplayStage() const { return display_stage_; }

    static constexpr int kMaterialCount = 40;
    static constexpr const char* kContiguityWarning =
        "Warning: Mesh must form one contiguous region\n (e.g. no \"floating\" elements are allowed)\n";
    static constexpr const char* kContiguityStagesHeader = "\nMultiple regions were found in the following stage(s)";
    static constexpr const char* kContiguousOneStage = "The mesh is contiguous";
    static constexpr const char* kContiguousAllStages = "The mesh is contiguous in all stages";

private:
    // Every triangle of the ring in order with its neighbours' ring
    // positions; the triangles' ring positions are set while it lives and
    // cleared after unless the element array is current.
    class RingTable;
    // The finished elements (pairing 0 or -1, inside the model) in ring
    // order, kept until the elements change.
    const std::vector<CMeshElement*>& FinishedElements() const;
    mutable std::vector<CMeshElement*> finished_elements_;
    mutable std::uint64_t finished_elements_at_ = ~std::uint64_t(0);
    // The first triangle of the model in ring order holding the point; null when none.
    const CMeshElement* FindModelTriangleAt(double x, double y, int edge_mode) const;
    std::array<std::array<std::uint8_t, kMaterialCount + 1>, kStageCount> material_table_{};
    std::vector<std::vector<ContiguityRegion>> contiguity_regions_;
    int display_stage_ = 0;

public:
    // Edge loads: staged distributed loads on the mesh edges between two
    // nodes (every live edge between them and their coincident copies), and
    // their element side loads for the solver input.

    // Replaces the loads between the nodes by the increments of the load
    // (qx, qy) times the factors at A (start) and B (end), stage by stage.
    // Always false: callers must not read it as a failure.
    bool SetEdgeLoads(int a, int b, const CStagedValues<double>& start_factors,
                      const CStagedValues<double>& end_factors, double qx, double qy, int stage_count, bool water);
    // True when there were edges between the nodes.
    bool ClearEdgeLoads(int a, int b);
    bool GetEdgeLoadsBetween(int a, int b, std::vector<CEdgeLoad>& loads) const;

    // The size of the edge loads, for scaling their symbols; the analysis
    // mesh answers these for its model's stage count.

    // Whether the running sum of the head x or head y values of any loaded
    // edge's records (those of stages 0..304, in order) becomes nonzero.
    bool HasEdgeLoads() const;
    // The largest magnitude at either end of a loaded edge, over the running
    // sums (records in order, each counted from its stage on) of the stages
    // 0 .. stage_count - 1; smallest, when given, gets the smallest such
    // magnitude (the square root of the largest double without loads).
    double ComputeEdgeLoadRange(int stage_count, double* smallest) const;
    // The reader's side load: element numbered as the compact element array
    // does, side 1 to 3 (4 for a quadrilateral); false when either does not
    // exist, for a stage outside 0..304 or a value that is not finite.
    bool SetElementSideTraction(int element, int side, int stage, double qx1, double qy1, double qx2, double qy2,
                                bool water);
    // The records of one stage become one, dropped when it sums to zero.
    static void MergeSameStageLoads(CMeshEdge* edge);
    // One record per loaded edge whose carrier can be decided, in queue
    // order; 0 and the output untouched without nodes, elements or a
    // current element array.
    int CollectElementSideLoads(std::vector<CElementSideLoad>& loads) const;
    // The carrier of the edge's loads without the joint test, with the side
    // numbering; orientation is set when the edge's head is the side's end.
    bool FindLoadedElementSide(const CMeshEdge* edge, CMeshElement*& element, int& element_number, int& side,
                               bool& liner, int& liner_index, bool& orientation, bool& reversed) const;
    // The carrier of the edge's loads, with the joint test unless told otherwise.
    bool FindLoadCarrier(const CMeshEdge* edge, bool check_joints, CMeshElement*& element, bool& liner,
                         int& liner_index, bool& joint, int& joint_index, bool& reversed) const;

private:
    struct LoadCarrier {
        CMeshElement* element = nullptr;
        bool liner = false;
        int liner_index = -1;
        bool joint = false;
        int joint_index = -1;
        bool reversed = false;
    };
    bool DecideLoadCarrier(const CMeshEdge* edge, bool check_joints, const BoundaryPairIndex& boundaries,
                           LoadCarrier& carrier) const;
    // The element side (1 to 4) whose corners are the edge's nodes, with
    // orientation set when the edge's head is the side's end; 0 when none.
    int NumberLoadedSide(const CMeshEdge* edge, const CMeshElement* element, bool& orientation) const;

public:
    // Element shapes and regeneration.

    // Quadrilateral conversion on plain arrays (see CQuadConversion); false,
    // the arrays as they were, when the half-edge structure built from them
    // is not consistent.
    bool ConvertTrianglesToQuads(CQuadConversion& data, GKT_ProgressStep* step);
    // Triangles from leftover two-node records: each active record with the
    // first later active one that shares a node and brings a third; the
    // number of triangles made.
    int JoinLeftoverEdges(const std::vector<std::pair<int, int>>& records);

    // False when the element type is not quadratic; the liner data goes first.
    bool RemoveMidsideNodes();
    // False for an index outside the nodes.
    bool MarkMidsideNode(int index);
    // Triangles of the ring; with inside_only those not outside the model.
    int CountElements(bool inside_only) const;

    // The elements (a quadrilateral once) and nodes that take part in the
    // stage: material not 0, inside the model. False, counts 0, without
    // nodes or elements or for a stage outside 0..304.
    bool CountStageElementsAndNodes(int stage, int& node_count, int& element_count) const;
    // The same counts for each of the first stage_count stages (at most
    // 305), from one pass over the elements; false, counts 0, without nodes
    // or elements.
    bool CountElementsAndNodesByStage(int stage_count, std::vector<int>& node_counts,
                                      std::vector<int>& element_counts) const;
    // Rebuilds the elements over the existing nodes for the element type
    // (kMeshElement*, or -1 for the current type without quadrilaterals and
    // midside nodes), with the mapped regions rebuilt. False, with the reason
    // in GetErrorText() and no elements left, when a boundary segment cannot
    // be made an edge or the joints or midside nodes cannot be made. The
    // liner data goes first.
    bool RegenerateForElementType(int type);

    // Mapped meshing.

    // The new region's status (kMappedRegionDefined) or 0 when it is
    // refused (with a message when show_messages). side1 and side2 get the
    // segment counts of sides 1 and 2 once the sides are searched.
    int AddMappedRegion(int& side1, int& side2, int c1, int c2, int c3, int c4, bool show_messages);
    // Marks the last region generated (mode: the generation mode recorded
    // as the mesh type) and, with rebuild, regenerates the mesh for it.
    bool GenerateMappedMesh(int mode, int side1, int side2, bool rebuild);
    // Whether a region already holds the corners or crosses the polygon of them.
    bool FindMappedRegion(int c1, int c2, int c3, int c4) const;
    void RemoveLastMappedRegion();
    void ClearMappedRegions();
    int GetMappedRegionCount() const { return int(mapped_regions_.size()); }
    const CMappedRegion* GetMappedRegion(int index) const;
    void CopyMappedRegions(std::vector<CMappedRegion>& regions) const;
    // The regions of a reader that checked them against the mesh's nodes.
    void SetMappedRegions(std::vector<CMappedRegion> regions) { mapped_regions_ = std::move(regions); }
    // The text block of the regions (nothing without regions).
    void WriteMappedRegions(GKT_TextFile& file) const;
    // Replaces the regions by those of the text after the header; a block
    // that cannot be read leaves no region and gives false with the reason.
    bool ReadMappedRegions(GKT_TextFile& file, std::string& error);
    // The nodes from a to b along the straight chord between them that lie
    // on a stored boundary, ordered by their place on it; the count.
    int CollectBoundaryNodesOnChord(int a, int b, std::vector<int>& nodes) const;
    // The run from a to b of a generated side of one of the first count regions; the count.
    int FindSideInMappedRegions(int count, int a, int b, std::vector<int>& nodes) const;
    bool BuildMappedRegions();
    void ReleaseMappedRegionBoundaries();
    // Deletes the elements with a test point inside the region (an index of the list).
    void RemoveElementsInMappedRegion(int region);
    bool IsElementInMappedRegion(const CMeshElement* element, const std::vector<DPoint>& corner_points) const;
    // Deletes the nodes without the boundary flag inside the region's
    // corner polygon; the references of elements and edges follow.
    // The renumbering always follows, so the switch only says whether
    // elements may exist.
    void RemoveNodesInMappedRegion(int region, bool renumber);
    // Drops the generated regions that contain the point.
    void RemoveMappedRegionsAtPoint(double x, double y);
    // Boundary sides of generated regions go in as internal boundaries and
    // their interior nodes go, so that a triangulation meets each region
    // with nodes on its sides only; every boundary node ends before every
    // other node.
    void InsertMappedRegionSides();
    int GetSnapshotNodeCount() const { return int(snapshot_nodes_.size()); }
    // Removes the nodes whose entry is -1 and gives every other node the
    // number in its entry (ascending); everything that names nodes follows.
    // No element corner may be removed.
    void CompactNodes(const std::vector<int>& renumber);

private:
    // The element types without and with midside nodes of the same shape.
    static int LinearElementType(int type);
    // The node references of live elements and queued edges after a removal.
    void RenumberAfterNodeRemoval(const std::vector<int>& renumber);
    void RenumberJointNodes(const std::vector<int>& renumber);
    // Springs, liner moments and hinges, liners and pending liners; those
    // on a node that goes go with it.
    void RenumberNodeConditions(const std::vector<int>& renumber);
    void AppendNodeRecord(const CMeshNode& node);
    // The first region of the locator that holds a test point of the
    // element (its corners off the boundaries, its centroid); -1 when none.
    int FirstRegionOfElement(const CMeshElement* element, const CRegionLocator& locator) const;
    void RemoveElementsInRegions(const std::vector<int>& regions);
    void RemoveNodesInRegions(const std::vector<int>& regions);
    // CreateQuadrilaterals without the type rule; counts the quadrilaterals made.
    int ConvertMeshToQuads(GKT_ProgressStep* step, int& quadrilaterals);
    // Makes every face of the conversion's result a sound element (see
    // QuadSoundTriangle): a quadrilateral with a reflex or flat corner
    // becomes its two triangles. False when some face cannot.
    static bool SoundFaces(CQuadConversion& data);
    std::vector<CMappedRegion> mapped_regions_;

public:
    // Nodal forces and springs. Node indices outside the node array and
    // stages outside 0..304 are refused: false, 0 or -1, nothing changed.

    // Stores the pair at the stage, making the node's zeroed force table on
    // first use; non-finite forces are refused.
    bool SetNodalForce(int node, int stage, double fx, double fy);
    // False also when the node has no force table.
    bool GetNodalForce(int node, int stage, double& fx, double& fy) const;
    // All stages of the source's table into the target's; false when the
    // source has none.
    bool CopyNodalForces(int source, int target);
    // False when the node had no table.
    bool DeleteNodalForces(int node);
    void DeleteAllNodalForces();
    // The forces (not changes) at the stage as MapStage gives it, one record
    // per node with a table, in node order; the count.
    int GetNodalForcesAtStage(int stage, std::vector<CStageNodalLoad>& list) const;
    // The change of every node's force over the stage before (the forces
    // themselves at stage 0), for the nodes whose change is not zero, in
    // node order. A node at the position of a liner end is replaced by that
    // liner's node, which is listed once, with the change of the first node
    // that reached it. The count.
    int CollectStageNodalLoads(int stage, std::vector<CStageNodalLoad>& list) const;

    // Updates the node's first spring, or appends one. Refused as well: a
    // remove stage before the install stage or past kStageCount, values that
    // are not finite.
    bool SetNodalSpring(int node, double kx, double ky, double fx, double fy, int install_stage, int remove_stage,
                        int id);
    // Removes every spring of the node; true when there was one.
    bool DeleteNodalSpring(int node);
    int GetSpringCount() const { return int(springs_.size()); }
    // 1, or 0 for an index outside the springs.
    int GetSpring(int index, int& node, double& kx, double& ky, double& fx, double& fy) const;
    int GetSpringInstallStage(int index) const;
    int GetSpringRemoveStage(int index) const;
    // Null for a bad index.
    const CMeshSpring* GetSpringRecord(int index) const;
    // The writer's element number of the spring; false for a bad index.
    bool SetSpringElementNumber(int index, int number) {
        if (index < 0 || index >= GetSpringCount()) return false;
        springs_[std::size_t(index)].number = number;
        return true;
    }
    // Every spring with the id is removed from the stage (0 to kStageCount,
    // not before its install stage); true when one was.
    bool SetSpringRemoveStageById(int id, int stage);

    // A new midside node's restraint from the edge's end nodes (through
    // their copies that share a live edge): free when the last node is free,
    // else the first node's type 1 to 3 with its displacements, unstaged.
    // False, and nothing changed, without a live edge, for a bad midside
    // node or when the first node is an infinite-element node.
    bool SetMidsideRestraint(int first, int last, int midside);

private:
    // Springs, liner moments and hinges go with the nodes they name.
    void ClearNodeConditions();
    // The index of each node's first spring.
    const std::unordered_map<int, int>& SpringsByNode() const;
    std::vector<CMeshSpring> springs_;
    mutable std::unordered_map<int, int> springs_by_node_;
    mutable bool springs_by_node_built_ = false;

public:
    // Liner moments and hinges: one record per node, never both on a node.

    // Refused (false): a node outside the array, not a boundary node, a
    // duplicate of a group of coincident nodes, or, with the flag, no liner
    // end at its position; a moment or factor that is not finite. Otherwise
    // the record replaces the node's moment or is appended, and the node's
    // hinge goes.
    bool AddLinerMoment(const CLinerMoment& moment, bool only_at_liner_end);
    // The record on the node at the point (relative tolerance).
    bool AddLinerMomentAtPoint(const DPoint& point, const CLinerMoment& moment, bool only_at_liner_end);
    // The same rules; refused also for stages outside 0..304 (a removed
    // hinge's remove stage not before its install stage). The node's moment goes.
    bool AddLinerHinge(const CLinerHinge& hinge, bool only_at_liner_end);
    bool AddLinerHingeAtPoint(const DPoint& point, const CLinerHinge& hinge, bool only_at_liner_end);
    // False when the node has none.
    bool RemoveLinerMoment(int node);
    bool RemoveLinerHinge(int node);
    bool HasLinerMoments() const { return !liner_moments_.empty(); }
    bool HasLinerHinges() const { return !liner_hinges_.empty(); }
    // The records in the order of addition; the count.
    int CopyLinerMoments(std::vector<CLinerMoment>& moments) const;
    int CopyLinerHinges(std::vector<CLinerHinge>& hinges) const;
    // The node of the first liner not on a joint face (in liner order, its
    // first node before its last) that ends at the node's position
    // (relative tolerance); false when none does or the node does not exist.
    bool FindLinerEndNode(int node, int& end_node) const;
    // Write or read the list inside the caller's block. A block that cannot
    // be read (a node that is not a free boundary node, a node twice or
    // holding the other kind, a bad stage or value) is shown to the user and
    // changes nothing: false.
    bool SerializeLinerMoments(GKT_FileSection& parent, int stage_count);
    bool SerializeLinerHinges(GKT_FileSection& parent, int stage_count);

private:
    // Whether the node may carry a moment or hinge (without the liner-end test).
    bool IsLinerConditionNode(int node) const;
    // The place of the node's record in the list; -1 when none.
    int FindLinerMomentPlace(int node) const;
    int FindLinerHingePlace(int node) const;
    void ForgetLinerConditionPlaces() { liner_condition_places_built_ = false; }
    // Liner ends in the order FindLinerEndNode tries them; with slip set
    // only the ends of liners without a slip joint.
    void CollectLinerEnds(CCoincidentPointIndex& ends, bool without_slip) const;
    std::vector<CLinerMoment> liner_moments_;
    std::vector<CLinerHinge> liner_hinges_;
    mutable std::unordered_map<int, int> liner_moment_places_;
    mutable std::unordered_map<int, int> liner_hinge_places_;
    mutable bool liner_condition_places_built_ = false;

public:
    // Composite and structural-interface liners while the project-file writer
    // produces the solver input: the layers of composite liners with their
    // slip-joint nodes, and the liners of structural interfaces, added for
    // the write and taken back out after it.

    // The writer's one entry. Resets the liner numbers, takes the
    // definitions (refused ones are left out), adds the composite layers and
    // the interface liners and re-attaches plain liner ends, runs
    // write_solver_input, removes what was added, runs write_interface_part
    // (only when the first succeeded) and restores the re-attached liner
    // ends. Whatever happens, an exception included, the mesh is left as it
    // was found; after a failure also the liner and joint numbers and the
    // definitions. False when a write failed or a pass is already running.
    bool WriteWithExpandedLiners(const CLinerPassDefinitions& definitions,
                                 const std::function<bool()>& write_solver_input,
                                 const std::function<bool()>& write_interface_part);

    // Replace the definition with the property code or append one. Refused:
    // a code outside 21..40, a type outside 0..9, a layer of the type whose
    // liner lies outside 0..19, a negative delay or slip joint.
    bool SetCompositeLinerDefinition(int property_code, int type, const std::array<int, 4>& liners,
                                     const std::array<int, 4>& delays, int slip_joint);
    // Refused: a negative code or joint, a liner outside 0..19.
    bool SetStructuralInterfaceDefinition(int property_code, int liner, const std::array<int, 2>& joints);
    int GetCompositeDefinitionCount() const { return int(composite_definitions_.size()); }
    int GetStructuralInterfaceDefinitionCount() const { return int(interface_definitions_.size()); }
    void AddCompositeLinerLayers();
    // Appends layer 2..4 of the base liner with the liner property table
    // index, installed delay stages after it; the new liner's index, -1 when
    // refused.
    int AddLayerLiner(int liner_property_index, int delay, int base_liner, int layer);
    void RemoveCompositeLinerLayers();
    bool HasCompositeNodes() const { return pass_node_count_ > 0; }
    // The reader's full restore of a liner: the new liner count, -1 for bad
    // nodes, property, slip joint number or a missing presence list.
    int AddLinerRecord(int number, int first, int last, const std::uint8_t* presence, int property,
                       const std::array<int, 4>& layer_numbers, int slip_joint_number);
    bool HasCompositeLiners() const;
    int CountCompositeLiners() const;
    // For a joint-attached liner also the joint's interface-liner number.
    bool SetLinerNumber(int liner, int number);
    // For a liner on a joint face also the joint's liner link of that side.
    bool SetLinerSlipJointNumber(int liner, int number);
    // -1 for a bad index.
    int GetLinerSlipJointNumber(int liner) const;
    bool IsAddedLiner(int liner) const;
    // Every liner: layer numbers -1, slip joint number 0.
    void ResetLinerLayerNumbers();
    // A base liner (composite layer 1) that is neither added nor on a joint
    // has the composite property n (stored as n + 21).
    bool IsCompositeLinerPropertyUsed(int n) const;

    // The slip-joint queries of the writer: over the liners of composite
    // layer 1 with a slip joint number, and only while a composite
    // definition exists. Nodes: first base, last base, last and first node,
    // then both midside nodes in a quadratic mesh (else -1, -1); for an added
    // liner the joint's nodes (GetLinerJointNodes) and its own property,
    // else the definition's slip joint property. Stages outside 0..304 and
    // n outside the count answer 0 or false.
    int CountInterfaceLinersAtStage(int stage) const;
    // install: the first stage of the present run holding the stage;
    // remove: the first absent stage after it, kStageCount when none.
    bool GetInterfaceLinerAtStage(int n, int stage, int& install, int& remove, std::array<int, 6>& nodes,
                                  int& property, int& liner, bool& added) const;
    // Present at the stage and not at the one before (stage 0: present).
    int CountLinersInstalledAtStage(int stage) const;
    bool GetLinerInstalledAtStage(int n, int stage, std::array<int, 6>& nodes, int& property, int& liner) const;
    // Absent at the stage and present at the one before.
    int CountLinersRemovedAtStage(int stage) const;
    bool GetLinerRemovedAtStage(int n, int stage, int& slip_joint_number) const;

    // Every structural-interface joint element with a definition and an
    // install stage in 0..304 gets its interface nodes and three liners: the
    // interface liner and the two flanks tying it to each face.
    void ExpandStructuralInterfaces();
    // A flank (joint side 1 or 2) is absent where the face element it rests
    // on has no material; nothing when that element is missing.
    void ClearFlankPresenceOnExcavatedFace(int liner);
    bool HasAddedLiners() const;
    // Plain liners ending exactly where an added or composite liner ends
    // take that liner's node, keeping their own as stored nodes.
    void ReattachPlainLinerEnds();
    // For a liner on a joint face present at the stage: the joint's corners
    // on its side, its last and first node, its midside nodes in a quadratic
    // mesh (else -1); false otherwise.
    bool GetLinerJointNodes(int liner, int stage, std::array<int, 6>& nodes) const;

private:
    // Saved at the start of a write and put back at its end, so that the
    // pass leaves nothing behind.
    struct LinerPassUndo {
        struct Numbers {
            int number;
            std::array<int, 4> layer_numbers;
            int slip_joint_number;
        };
        struct JointNumbers {
            int interface_liner, liner_side1, liner_side2, number;
        };
        struct Midsides {
            int liner, first, second;
        };
        struct Stored {
            int liner;
            int first_node, last_node;
            std::uint8_t changed;
            int stored_first, stored_last;
        };
        std::vector<Numbers> liner_numbers;
        std::vector<JointNumbers> joint_numbers;
        std::vector<CCompositeDefinition> composites;
        std::vector<CStructuralInterfaceDefinition> interfaces;
        // Kept by the expansions themselves.
        std::vector<Midsides> midsides;
        std::vector<Stored> stored;
        std::vector<int> new_masters;
        std::vector<int> expanded_joints;
        int joint_flag = 0;
        bool joint_flag_saved = false;
    };
    class LinerPass;
    // Appends a liner of checked nodes and property and indexes it; its index.
    int PushLiner(int number, int first, int last, int property);
    // A liner to change without forgetting the lookups; null for a bad index.
    CMeshLinerElement* GetLiner(int index) {
        return index >= 0 && index < int(liners_.size()) ? &liners_[std::size_t(index)] : nullptr;
    }
    void SaveLinerNumbers(LinerPassUndo& undo) const;
    void RestoreLinerNumbers(const LinerPassUndo& undo);
    // The node and its copy at the same point: the copy joins the group of
    // coincident nodes that the node belongs to, started at the node when it
    // has none.
    void JoinCoincidentGroup(int node, int copy);
    const CCompositeDefinition* FindCompositeDefinition(int property_code) const;
    const CStructuralInterfaceDefinition* FindInterfaceDefinition(int property_code) const;
    bool IsSlipLiner(const CMeshLinerElement& liner) const;
    void FillSlipNodes(int liner, int stage, std::array<int, 6>& nodes, int& property) const;
    // The qualifying liners of one query kind at one stage, kept until the
    // liners change.
    enum class SlipQuery : int { kPresent = 0, kInstalled = 1, kRemoved = 2 };
    const std::vector<int>& SlipLinersAt(SlipQuery kind, int stage) const;
    // Every change of a liner's presence, layer, slip joint number or the
    // liner count must call it.
    void LinersEdited() { ++liner_edits_; }
    // Forgets the lookups by node pair and number; nothing to do when they
    // were not built, so that changes in a row cost nothing each.
    void ForgetLinerLookups() {
        if (liner_index_.built) liner_index_.Clear();
    }

    std::vector<CCompositeDefinition> composite_definitions_;
    std::vector<CStructuralInterfaceDefinition> interface_definitions_;
    // Per node before the pass: 0 untouched, 1 to be duplicated, -1 shared,
    // else its duplicate.
    std::vector<int> composite_node_map_;
    // The node count before the pass; 0 when no pass is active.
    int pass_node_count_ = 0;
    bool pass_running_ = false;
    LinerPassUndo pass_undo_;
    std::uint64_t liner_edits_ = 0;
    struct SlipLists {
        std::uint64_t edits = ~std::uint64_t(0);
        std::array<int, 3> stages{-1, -1, -1};
        std::array<std::vector<int>, 3> lists;
    };
    mutable SlipLists slip_lists_;
};
