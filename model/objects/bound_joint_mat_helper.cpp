/*
 * Gives boundary lines a common look and builds the material and stage boundaries on it. The two
 * work alike: the constructor sets the type and colour, data tips start from the base text and
 * pass through BoundaryDataTip, and capability queries try PointQueryCapability before the base
 * class. Each also carries a number that copy_from takes over from a source of its own class.
 */
#include "model/objects/bound_joint_mat_helper.h"

#include "model/objects/boundary_common.h"
#include "model/objects/model_kinds.h"
#include "model/objects/point_query_capability.h"

CBound_JointMat_Helper::CBound_JointMat_Helper() {
    // Derived constructors run after this one, so what they set for the same attributes takes
    // precedence.
    set_highlight_colour(0x0000FF);
    set_vertex_colour(0);
    set_line_width(3);
}

CBound_JointMat_Helper::CBound_JointMat_Helper(void*) : CBound_JointMat_Helper() {}

std::string CBound_JointMat_Helper::get_type_name(bool) const { return std::string(); }

void CBound_JointMat_Helper::MarkSegmentsOnMeshEdges(int, QXMesh*, bool) {
    // The visibility from the mesh needs its boundary-node paths and its
    // liners between nodes, which the mesh does not answer yet: every
    // segment keeps its flag until it does.
}

CBound_Material::CBound_Material() { SetBoundaryAppearance(*this, kTypeMaterial, 0x00FF00, false); }

CBound_Material::CBound_Material(void*) : CBound_Material() {}

std::string CBound_Material::get_type_name(bool plural) const {
    return plural ? "Material boundaries" : "Material boundary";
}

void CBound_Material::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                        std::string& text) const {
    // The base text is collected in a local, because BoundaryDataTip takes it as input and text as
    // its output.
    std::string base;
    CBound_JointMat_Helper::get_data_tip_text(point, option, mapper, base);
    BoundaryDataTip(base, *this, text);
}

bool CBound_Material::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                       int capability_id) const {
    // Tests whether there is an answer, not what it says: a definite no is returned as well.
    if (const auto answer = PointQueryCapability(*this, capability_id, true)) return *answer;
    return CBound_JointMat_Helper::query_capability(request, mapper, capability_id);
}

void CBound_Material::copy_from(const CEntity* source) {
    CBound_JointMat_Helper::copy_from(source);
    // With a source of another class number_ stays as it was.
    if (const auto* s = dynamic_cast<const CBound_Material*>(source); s && s != this) number_ = s->number_;
}

CBound_Stage::CBound_Stage() {
    SetBoundaryAppearance(*this, kTypeStage, 0xC0C0C0, false);
    // The group code is set here in addition to the type; the material boundary's constructor sets
    // none.
    set_group_code(kGroupStageBoundary);
}

CBound_Stage::CBound_Stage(void*) : CBound_Stage() {}

std::string CBound_Stage::get_type_name(bool plural) const { return plural ? "Stage boundaries" : "Stage boundary"; }

void CBound_Stage::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                     std::string& text) const {
    std::string base;
    CBound_JointMat_Helper::get_data_tip_text(point, option, mapper, base);
    BoundaryDataTip(base, *this, text);
}

bool CBound_Stage::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                    int capability_id) const {
    if (const auto answer = PointQueryCapability(*this, capability_id, true)) return *answer;
    return CBound_JointMat_Helper::query_capability(request, mapper, capability_id);
}

void CBound_Stage::copy_from(const CEntity* source) {
    CBound_JointMat_Helper::copy_from(source);
    if (const auto* s = dynamic_cast<const CBound_Stage*>(source); s && s != this) number_ = s->number_;
}
