#pragma once

#include <cstdint>
#include <string>

#include "model/objects/boundaries/meshable_poly.h"

// The common base of the open internal lines: material, stage and joint
// boundaries.
class CBound_JointMat_Helper : public CQuarvelMeshablePoly {
    PLAT_DECLARE_DYNCREATE(CBound_JointMat_Helper, CQuarvelMeshablePoly)

public:
    CBound_JointMat_Helper();
    explicit CBound_JointMat_Helper(void* unused);

    std::string get_type_name(bool plural) const override;

    // Operations the helper adds, in declaration order.

    // Sets the segments' visible flags from the mesh at the stage: segment
    // 0 hidden, and each other segment hidden where, along its run of mesh
    // boundary nodes, an edge has no ground on either side and no liner
    // present; keep leaves those visible.
    virtual void MarkSegmentsOnMeshEdges(int stage, QXMesh* mesh, bool keep);
};

// A material boundary: an open line between regions of different materials.
class CBound_Material : public CBound_JointMat_Helper {
    PLAT_DECLARE_DYNCREATE(CBound_Material, CBound_JointMat_Helper)

public:
    CBound_Material();
    explicit CBound_Material(void* unused);

    std::string get_type_name(bool plural) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;

    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }

private:
    std::int32_t number_ = -1;
};

// A stage boundary: an open line along which regions change by stage.
class CBound_Stage : public CBound_JointMat_Helper {
    PLAT_DECLARE_DYNCREATE(CBound_Stage, CBound_JointMat_Helper)

public:
    CBound_Stage();
    explicit CBound_Stage(void* unused);

    std::string get_type_name(bool plural) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;

    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }

private:
    std::int32_t number_ = -1;
};
