#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "plat/types.h"

class CProjectSettings;
class CModelDisplayOptions;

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
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    // A data tip, the view's menu and, while its grips are on, the object menu.
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;
    // Every segment's colour, selection and stage look; the base's separate
    // selection passes are folded in here.
    void draw_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void draw_selected(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void draw_vertex_selection(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void draw_marked_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void data_on_insert(int vertex) override;
    bool create_vertex_data(int channel, int vertex, CVertexDataItem& item) override;
    // The stage tables, the joint number and the mesh joint id are not
    // saved: they are rebuilt after reading.
    void TransferSegmentData(GKT_FileSection& section) override;
    void TransferOwnValues(GKT_FileSection& section) override;
    // A joint's visibility is its own: the flag becomes the draw-inactive
    // flag, stage and mesh are not looked at.
    void MarkSegmentsOnMeshEdges(int stage, QXMesh* mesh, bool keep) override;

    // Operations the joint adds, in declaration order.

    // Rebuilds every segment's stage table from the material mesh (segment
    // ends taken at the plain vertices when plain_vertices is set). Nothing
    // without a mesh or with an install stage outside 0..304.
    virtual void UpdateStageActivity(QXMesh* mesh, bool plain_vertices);
    // The tip of a segment of that property in the stage (0-based).
    virtual std::string GetStageText(int property, int stage, const CProjectSettings* settings,
                                     const GKT_ViewMapper* mapper) const;
    // The property's colour; the line colour when the index has no record.
    virtual plat::Colour GetPropertyAttribute(int property, const CProjectSettings* settings) const;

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
    // Whether the segment is inactive in the stage; false for a bad segment
    // or stage.
    bool IsSegmentInactive(int segment, int stage) const;
    // The end-condition symbols at the two ends.
    void DrawEndSymbols(plat::Dc& dc, GKT_ViewMapper& mapper);

protected:
    // Whether the view draws the stage look, and at which stage (0..304).
    static bool IsStagedView(const CModelDisplayOptions* options, int& stage);
    void SetSegmentStages(int segment, const std::vector<std::uint8_t>& stages);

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
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void UpdateStageActivity(QXMesh* mesh, bool plain_vertices) override;
    std::string GetStageText(int property, int stage, const CProjectSettings* settings,
                             const GKT_ViewMapper* mapper) const override;
    plat::Colour GetPropertyAttribute(int property, const CProjectSettings* settings) const override;

    // Turns the line round; end conditions 2 and 3 change places so that the
    // same physical end stays closed.
    void ReverseOrientation();
    // kStageCount bytes, 1 in each stage in which no vertex's mesh node is
    // used by an element with a material; once used, 0 for every later stage.
    void ComputeNodeStageActivity(QXMesh& mesh, std::vector<std::uint8_t>& stages) const;

private:
    void DrawInterfacePiece(plat::Dc& dc, GKT_ViewMapper& mapper, const CModelDisplayOptions& options,
                            const DPoint& a, const DPoint& b, const CProjectSettings* settings, int property,
                            bool highlighted, bool inactive);
};
