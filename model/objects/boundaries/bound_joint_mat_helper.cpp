/*
 * Gives the open internal boundary lines their look, tip text, capability answers and copying, and
 * hides the segments that no longer border ground at a mesh stage. Both concrete classes take
 * their appearance from SetBoundaryAppearance, let the helper base write the tip before
 * BoundaryDataTip settles it, and ask PointQueryCapability before the base. Marking the segments
 * needs a mesh whose nodes lie on the line's vertices, because the end points are looked up there
 * by position.
 */
#include "model/objects/boundaries/bound_joint_mat_helper.h"

#include <vector>

#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/boundary_common.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"

CBound_JointMat_Helper::CBound_JointMat_Helper() {
    set_highlight_colour(0x0000FF);
    set_vertex_colour(0);
    set_line_width(3);
}

CBound_JointMat_Helper::CBound_JointMat_Helper(void*) : CBound_JointMat_Helper() {}

std::string CBound_JointMat_Helper::get_type_name(bool) const { return std::string(); }

void CBound_JointMat_Helper::MarkSegmentsOnMeshEdges(int stage, QXMesh* mesh, bool keep) {
    // With no mesh or no vertices the flags stay as they were. Past this test segment 0 exists, so
    // the next write is in range.
    if (mesh == nullptr || get_vertex_count() == 0) return;
    // Segment i joins vertices i - 1 and i, which makes segment 0 the closing side; an open line
    // has none to show.
    set_segment_visible(0, 0);
    std::vector<int> path;
    for (int i = 1; i <= get_last_index(); ++i) {
        bool visible = true;
        if (!keep) {
            const DPoint a = get_vertex_point(i - 1), b = get_vertex_point(i);
            const int first = mesh->FindNodeAt(a.x, a.y, kFirstMeshNode, -1.0);
            const int last = first < 0 ? -1 : mesh->FindNodeAt(b.x, b.y, kFirstMeshNode, -1.0);
            if (last >= 0) mesh->FindBoundaryNodePath(first, last, path, false, false, true, false, false);
            // Hidden where the ground is gone on both sides and no liner holds the edge.
            for (std::size_t k = 0; last >= 0 && k + 1 < path.size() && visible; ++k) {
                // One hidden edge hides the whole segment and ends the loop: with path 5, 8, 9 and
                // only edge 8-9 bare, the segment goes. The loop tests last because path still
                // holds the previous segment's nodes when an end point is not found; such a
                // segment stays visible. The liner search runs only when the exposed sides equal
                // 3.
                int liner = -1;
                bool reversed = false;
                visible = mesh->GetExposedSides(path[k], path[k + 1], stage) != 3 ||
                          mesh->FindLinerBetweenNodes(path[k], path[k + 1], stage, liner, reversed);
            }
        }
        set_segment_visible(i, visible ? 1 : 0);
    }
}

CBound_Material::CBound_Material() { SetBoundaryAppearance(*this, kTypeMaterial, 0x00FF00, false); }

CBound_Material::CBound_Material(void*) : CBound_Material() {}

std::string CBound_Material::get_type_name(bool plural) const {
    return plural ? "Material boundaries" : "Material boundary";
}

void CBound_Material::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                        std::string& text) const {
    std::string base;
    CBound_JointMat_Helper::get_data_tip_text(point, option, mapper, base);
    BoundaryDataTip(base, *this, text);
}

bool CBound_Material::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                       int capability_id) const {
    if (const auto answer = PointQueryCapability(*this, capability_id, true)) return *answer;
    return CBound_JointMat_Helper::query_capability(request, mapper, capability_id);
}

void CBound_Material::copy_from(const CEntity* source) {
    CBound_JointMat_Helper::copy_from(source);
    // The number comes over only from a source of this class; from another kind this object keeps
    // its own.
    if (const auto* s = dynamic_cast<const CBound_Material*>(source); s && s != this) number_ = s->number_;
}

CBound_Stage::CBound_Stage() {
    SetBoundaryAppearance(*this, kTypeStage, 0xC0C0C0, false);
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
