#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/objects/bound_joint_mat_helper.h"

// A joint boundary: an open line along which the mesh gets joint elements,
// with a joint property per segment, installed at a stage.
class CBound_Joint : public CBound_JointMat_Helper {
    PLAT_DECLARE_DYNCREATE(CBound_Joint, CBound_JointMat_Helper)

public:
    // Channel 2 holds the segment's property index, channel 3 its 305 stage
    // bytes (1: inactive in that stage).
    enum : int { kPropertyChannel = 2, kStageChannel = 3 };
    enum : int { kPropertyChannelKind = 2, kStageChannelKind = 7 };

    CBound_Joint();
    explicit CBound_Joint(void* unused);

    std::string get_type_name(bool plural) const override;
    void copy_from(const CEntity* source) override;
    void data_on_insert(int vertex) override;
    bool create_vertex_data(int channel, int vertex, CVertexDataItem& item) override;
    void TransferSegmentData(GKT_FileSection& section) override;
    void TransferOwnValues(GKT_FileSection& section) override;

    // The segment's property index (-1 or outside the table: none) and stage
    // table; a caller passes either output as null when it needs only one.
    void GetSegmentData(int segment, int* property, const std::vector<std::uint8_t>** stages) const;
    int GetSegmentProperty(int segment) const;
    void SetSegmentProperty(int segment, int property);

    int GetEndCondition() const { return end_condition_; }
    void SetEndCondition(int condition) { end_condition_ = condition; }
    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }
    int GetMeshJointId() const { return mesh_joint_id_; }
    void SetMeshJointId(int id) { mesh_joint_id_ = id; }
    int GetInstallStage() const { return install_stage_; }
    void SetInstallStage(int stage) { install_stage_ = stage; }
    bool GetDrawInactive() const { return draw_inactive_ != 0; }
    void SetDrawInactive(bool on) { draw_inactive_ = on ? 1 : 0; }

private:
    std::uint8_t draw_inactive_ = 1;
    std::int32_t end_condition_ = 1;
    std::int32_t number_ = -1;
    std::int32_t mesh_joint_id_ = -1;
    std::int32_t install_stage_ = 0;
};

// A pile or geotextile line: a joint whose segments carry a structural
// interface (composite) property instead of a joint property.
class CEnt_StructuralInterface : public CBound_Joint {
    PLAT_DECLARE_DYNCREATE(CEnt_StructuralInterface, CBound_Joint)

public:
    CEnt_StructuralInterface();
    explicit CEnt_StructuralInterface(void* unused);

    std::string get_type_name(bool plural) const override;
    void copy_from(const CEntity* source) override;
};
