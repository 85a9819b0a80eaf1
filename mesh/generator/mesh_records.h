#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/generator/edge_load.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/staged_values.h"

class CMeshEdge;
class CMeshElement;
class QXMesh;

// Restraint types in the low byte of a node's restraint code; the high byte is
// the side on which the restraint symbol is drawn.
enum : int {
    kRestraintFree = 0,
    kRestraintX = 1,
    kRestraintY = 2,
    kRestraintXY = 3,
    kRestraintInfinite = 4,
};

// Coordinates of a node that was never placed.
constexpr double kUnsetCoordinate = -1e30;

// Staged nodal forces, made on first use.
struct CNodalForceTable {
    std::array<double, kStageCount> fx{};
    std::array<double, kStageCount> fy{};
};

// One mesh node. The coordinates change only through the mesh, which keeps
// its node index in step with them; the mesh also keeps each node's entry
// into its ring of edges (QXMesh::GetRingEntry). The staged lists cost
// nothing until one is written: reading an unwritten list gives its default.
class CMeshNode {
public:
    // Unset coordinates.
    CMeshNode();
    CMeshNode(double x, double y, bool boundary, bool midside);
    ~CMeshNode();
    CMeshNode(const CMeshNode& other);
    CMeshNode& operator=(const CMeshNode& other);
    CMeshNode(CMeshNode&&) noexcept;
    CMeshNode& operator=(CMeshNode&&) noexcept;

    double x() const { return x_; }
    double y() const { return y_; }

    // x restrained (type 1 or 3) with a non-zero dx, or a non-zero dy.
    bool HasNonZeroDisplacement() const;
    // ... and the restraint's staging is in force.
    bool HasPrescribedDisplacement() const;
    int GetRestraintType() const { return restraint & 0xFF; }

    // Groundwater condition by stage: none in every stage until written.
    CGroundwaterBC GetGroundwater(int stage) const;
    const CStagedValues<CGroundwaterBC>* GetGroundwaterList() const {
        return extras_ ? extras_->groundwater.get() : nullptr;
    }
    CStagedValues<CGroundwaterBC>& EditGroundwater();
    // Back to none in every stage, holding no list.
    void ClearGroundwater() {
        if (extras_) extras_->groundwater.reset();
    }

    // The restraint's staging: factors 1, nothing freed, not staged until written.
    const CStagedRestraint& GetStaging() const;
    bool HasStaging() const { return extras_ != nullptr && extras_->staging != nullptr; }
    CStagedRestraint& EditStaging();

    // The nodes of a group of coincident nodes, kept on its master, and the
    // joint elements that use the node: empty until written.
    const std::vector<int>& GetGroup() const;
    std::vector<int>& EditGroup();
    const std::vector<int>& GetJointElements() const;
    std::vector<int>& EditJointElements();

    double dx = 0.0;
    double dy = 0.0;
    double value = 0.0;  // scalar carried by the node (a data value of a point set)
    std::unique_ptr<CNodalForceTable> forces;
    int master = -1;
    std::uint16_t restraint = 0;  // type | side << 8
    std::uint8_t boundary = 0;
    std::uint8_t midside = 0;
    std::uint8_t group_master = 0;
    std::uint8_t duplicate = 0;

private:
    friend class QXMesh;

    struct Lists {
        std::vector<int> group;
        std::vector<int> joint_elements;
    };
    // What few nodes carry, in one record made on first write, so that the
    // many nodes without pay for a single pointer.
    struct Extras {
        std::unique_ptr<CStagedValues<CGroundwaterBC>> groundwater;
        std::unique_ptr<CStagedRestraint> staging;
        Lists lists;
    };
    Extras& EditExtras();
    Lists& EditLists() { return EditExtras().lists; }
    // Null until written.
    Lists* lists() { return extras_ ? &extras_->lists : nullptr; }
    void ResetStaging() {
        if (extras_) extras_->staging.reset();
    }

    double x_ = kUnsetCoordinate;
    double y_ = kUnsetCoordinate;
    std::unique_ptr<Extras> extras_;
};

// An edge between two nodes with its two places in the nodes' rings. Each
// ring is circular and doubly linked through the links of the edge's end at
// that node; next goes around the node counter-clockwise.
class CMeshEdge {
public:
    CMeshEdge() = default;
    ~CMeshEdge() = default;
    CMeshEdge(const CMeshEdge&) = delete;
    CMeshEdge& operator=(const CMeshEdge&) = delete;

    int FarNode(int node) const { return node == tail ? head : tail; }
    bool Touches(int node) const { return node == tail || node == head; }
    // The ring links of the end at node (the tail's when node is both).
    CMeshEdge*& NextAt(int node) { return node == tail ? next_at_tail : next_at_head; }
    CMeshEdge*& PrevAt(int node) { return node == tail ? prev_at_tail : prev_at_head; }
    CMeshEdge* NextAt(int node) const { return node == tail ? next_at_tail : next_at_head; }
    CMeshEdge* PrevAt(int node) const { return node == tail ? prev_at_tail : prev_at_head; }
    // The element that follows the edge counter-clockwise around node.
    CMeshElement* ElementAfter(int node) const { return node == tail ? left : right; }
    bool IsQueued() const { return queue_next != nullptr; }

    // Groundwater condition by stage: none in every stage until written.
    CGroundwaterBC GetGroundwater(int stage) const;
    const CStagedValues<CGroundwaterBC>* GetGroundwaterList() const {
        return extras_ ? extras_->groundwater.get() : nullptr;
    }
    CStagedValues<CGroundwaterBC>& EditGroundwater();
    // Back to none in every stage, holding no list.
    void ClearGroundwater();

    int tail = -1;  // first node
    int head = -1;  // second node
    // Has the edge from tail to head in its counter-clockwise boundary.
    CMeshElement* left = nullptr;
    // Has the edge from head to tail in its counter-clockwise boundary.
    CMeshElement* right = nullptr;
    CMeshEdge* prev_at_tail = nullptr;
    CMeshEdge* next_at_tail = nullptr;
    CMeshEdge* prev_at_head = nullptr;
    CMeshEdge* next_at_head = nullptr;
    CMeshEdge* queue_next = nullptr;
    CMeshEdge* queue_prev = nullptr;
    int midside = -1;
    std::uint8_t water_loads = 0;

    // Staged distributed loads: none until written.
    bool HasLoads() const { return extras_ != nullptr && !extras_->loads.empty(); }
    const std::vector<CEdgeLoad>& GetLoads() const;
    std::vector<CEdgeLoad>& EditLoads();
    // The loads and the water flag.
    void ClearLoads();

private:
    // What few edges carry, in one record made on first write, so that the
    // many edges without pay for a single pointer.
    struct Extras {
        std::unique_ptr<CStagedValues<CGroundwaterBC>> groundwater;
        std::vector<CEdgeLoad> loads;
    };
    Extras& EditExtras();
    // Frees the record once it holds nothing (after the loads were cleared,
    // which frees them anyway).
    void ReleaseEmptyExtras();
    std::unique_ptr<Extras> extras_;
};

// An element's material id in each stage: 1 everywhere at creation, 0 means
// excavated. Held as runs, so that a uniform element stores one number.
class CElementMaterials {
public:
    int Get(int stage) const;
    void SetAll(int material);
    // This stage only.
    void Set(int stage, int material);
    // From the stage to the last stage.
    void SetFrom(int stage, int material);
    // Stage s gets materials[s] for s < count and materials[count - 1] after;
    // nothing for a count outside 1 to 305.
    void SetFromArray(const int* materials, int count);
    // Writes all 305 stages.
    void CopyTo(int* materials) const;
    bool IsUniform() const { return (word_ & 1u) != 0; }
    // Calls fn(first, last, material) for each run of stages, in stage order.
    template <class Fn>
    void ForEachRun(Fn&& fn) const {
        const std::vector<Run>& changes = Changes();
        int first = 0;
        int material = Base();
        for (const Run& run : changes) {
            if (run.first > first) fn(first, run.first - 1, material);
            first = run.first;
            material = run.material;
        }
        fn(first, kStageCount - 1, material);
    }

    CElementMaterials() = default;
    ~CElementMaterials();
    CElementMaterials(const CElementMaterials&) = delete;
    CElementMaterials& operator=(const CElementMaterials&) = delete;
    CElementMaterials(CElementMaterials&& other) noexcept : word_(other.word_) { other.word_ = Uniform(1); }
    CElementMaterials& operator=(CElementMaterials&& other) noexcept;

private:
    struct Run {
        std::int16_t first;
        std::int32_t material;
    };
    // The material from stage 0 and the changes after it, ascending by
    // first stage, each value unlike the one before.
    struct Changed {
        int base;
        std::vector<Run> changes;
    };
    static const std::vector<Run>& NoChanges();
    static std::uintptr_t Uniform(int material) {
        return std::uintptr_t(std::intptr_t(material)) << 1 | 1u;
    }
    const Changed* changed() const { return IsUniform() ? nullptr : reinterpret_cast<const Changed*>(word_); }
    int Base() const { return IsUniform() ? int(std::intptr_t(word_) >> 1) : changed()->base; }
    const std::vector<Run>& Changes() const { return IsUniform() ? NoChanges() : changed()->changes; }
    void SetChanges(int base, std::vector<Run>&& changes);

    // One word on every element: the material itself (shifted, the low bit
    // set) while it is the same in every stage, else a Changed record.
    std::uintptr_t word_ = Uniform(1);
};

// One triangle, counter-clockwise; a quadrilateral is two paired triangles.
class CMeshElement {
public:
    CMeshElement() = default;
    CMeshElement(const CMeshElement&) = delete;
    CMeshElement& operator=(const CMeshElement&) = delete;

    // Which side (0 for corners 0-1, 1 for 1-2, 2 for 2-0) the edge is; -1 when none.
    int SideOf(const CMeshEdge* edge) const;

    std::int8_t pairing = 0;  // 0 triangle, +1 and -1 the halves of a quadrilateral
    std::uint8_t inside_excavation = 0;
    std::uint8_t outside = 0;
    std::uint8_t joint_flag = 0;
    std::array<int, 3> corners{-1, -1, -1};
    std::array<CMeshEdge*, 3> edges{};  // sides 0-1, 1-2, 2-0
    CMeshElement* prev = nullptr;
    CMeshElement* next = nullptr;
    std::array<int, 3> midsides{-1, -1, -1};  // sides 0-1, 1-2, 2-0
    int ring_position = -1;
    int element_number = -1;
    // Where the mesh keeps the joints at the corners (QXMesh::CornerJoints);
    // -1 for the many elements that touch no joint.
    int corner_joints_entry = -1;
    CElementMaterials materials;
};
