#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/staged_values.h"

class CMeshElement;
class QXMesh;

// Liner property numbers as the mesh stores them: 1 to 20 are the liner
// properties (table index + 1), 21 to 40 the composite liner properties
// (composite index + 21).
enum : int {
    kFirstLinerProperty = 1,
    kLastPlainLinerProperty = 20,
    kCompositeLinerOffset = 21,
    kLastLinerProperty = 40,
};

// The per-stage values a liner carries (results and moments written by
// later passes); all zero until written.
struct CLinerStageValues {
    std::array<std::array<double, kStageCount>, 5> values{};
    std::array<int, kStageCount> codes{};
    std::array<std::array<double, kStageCount>, 2> more_values{};
};

// One liner (beam element) on a mesh edge, running from its first node to
// its last. The elements on either side are kept by the mesh
// (QXMesh::GetLinerEdgeElements), which finds them again after the elements
// change.
class CMeshLinerElement {
public:
    CMeshLinerElement();
    ~CMeshLinerElement();
    CMeshLinerElement(const CMeshLinerElement& other);
    CMeshLinerElement& operator=(const CMeshLinerElement& other);
    CMeshLinerElement(CMeshLinerElement&&) noexcept;
    CMeshLinerElement& operator=(CMeshLinerElement&&) noexcept;

    bool IsPresentAt(int stage) const { return stage >= 0 && stage < kStageCount && presence[std::size_t(stage)] != 0; }
    bool IsComposite() const { return property > kLastPlainLinerProperty; }
    // Null until a value was written.
    const CLinerStageValues* GetStageValues() const { return stage_values_.get(); }
    CLinerStageValues& EditStageValues();

    // The element number in the model file; -1 when made without one.
    int number = -1;
    int first_node = -1;
    int last_node = -1;
    // The end nodes before the composite-layer pass; the end nodes otherwise.
    int first_base = -1;
    int last_base = -1;
    // 0 plain, 1 the base liner of a composite liner, 2 to 4 an added layer.
    int composite_layer = 0;
    int composite_definition = -1;
    int composite_property = -1;
    // Slot 0 the liner's own number, slots 1 to 3 those of its layers 2 to 4.
    std::array<int, 4> layer_numbers{-1, -1, -1, -1};
    // For an added layer, the index of its base liner.
    int base_liner = -1;
    int slip_joint_number = 0;
    int first_midside = -1;
    int second_midside = -1;
    // Added by the writing pass; ignored by the property-use test.
    std::uint8_t added = 0;
    // For a liner on a face of a joint element: side 1 or 2, the attached
    // flag and the joint's index.
    int joint_side = 0;
    std::uint8_t joint_attached = 0;
    int joint_index = -1;
    // 1 in the stages in which the liner exists.
    std::array<std::uint8_t, kStageCount> presence{};
    // See the kFirstLinerProperty numbering.
    int property = 0;
    // Along the liner's model boundary from its first vertex.
    double mid_distance = 0.0;
    double start_distance = 0.0;
    double end_distance = 0.0;
    // Set by the reader when it changed the liner's nodes; the stored nodes
    // are those it had before.
    std::uint8_t changed = 0;
    std::uint8_t spare = 0;
    int stored_first = -1;
    int stored_last = -1;

private:
    friend class QXMesh;
    std::unique_ptr<CLinerStageValues> stage_values_;
    // The element whose corners run from the first node to the last is the
    // left one; both taken at the mesh's element change count in elements_at.
    CMeshElement* left_ = nullptr;
    CMeshElement* right_ = nullptr;
    std::uint64_t elements_at_ = ~std::uint64_t(0);
};

// A liner read before the mesh edge between its nodes exists.
struct CPendingLiner {
    int first_node = -1;
    int last_node = -1;
    int property = 0;
    int install_stage = 0;
    int number = -1;
};

// The liners along one model boundary as the project file's reader gave it:
// per segment the liner on it and whether that liner runs against the
// boundary. External and excavation boundaries are closed (the last segment
// closes the ring), the others open.
struct CLinerChain {
    std::uint8_t used = 1;
    // The reader's boundary kind (CBoundaryTable) and the boundary's place
    // among the reader's boundaries of that kind.
    int kind = 0;
    int index = 0;
    std::uint8_t spare = 0;
    std::vector<DPoint> points;
    std::vector<int> liners;
    std::vector<std::uint8_t> reversed;

    int GetSegmentCount() const { return int(liners.size()); }
};

// The analysis results of one joint element by stage; the largest double
// marks a missing value.
struct CMeshJointResult {
    CMeshJointResult();

    int joint_number = -1;
    std::array<double, kStageCount> normal_stress;
    std::array<double, kStageCount> shear_stress;
    std::array<double, kStageCount> normal_displacement;
    std::array<double, kStageCount> shear_displacement;
    std::array<int, kStageCount> state{};
    std::array<int, 6> nodes{-1, -1, -1, -1, -1, -1};
    std::array<std::array<std::array<double, 2>, kStageCount>, 6> node_values;
};
