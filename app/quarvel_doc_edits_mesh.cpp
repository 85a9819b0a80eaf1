// The edits that act on the analysis mesh (restraints, groundwater
// conditions, joint installation, distributed loads, refinement), the reset
// of the mesh and discretization that boundary edits need, and the checks an
// imported or new external boundary passes.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/doc_boundary_walk.h"
#include "app/product_app.h"
#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/coincident_point_index.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/joint_element.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/staged_values.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/message_box.h"

namespace {

using Mode = InteractiveMode;

// Ask the mesh to choose the side a restraint symbol is drawn on.
constexpr int kComputedSide = 255;
// Relative coordinate tolerance of the node searches.
constexpr double kRelativeTolerance = -1.0;
// Coordinates this many times the model's size lose the precision of the
// solver's single-precision output.
constexpr double kLargeCoordinateRatio = 10000.0;
constexpr char kWarnLargeCoordinatesName[] = "Warn Large Coordinates";

using doc_boundary_walk::boundaries;
using doc_boundary_walk::for_each_segment;
using doc_boundary_walk::is_selected;
using doc_boundary_walk::segment_start;

// The marked segments of a polyline: 1 .. last, and 0 only when closed.
template <class Visit>
void for_each_marked_segment(const CPolyLine& line, Visit visit) {
    for (int i = line.is_closed() ? 0 : 1; i < line.get_vertex_count(); ++i)
        if (line.is_segment_marked(i)) visit(i);
}

// What the restraint tool gives one node: released, restrained, or moved
// by the prescribed displacement (staged when asked).
struct Restraint {
    int code = 0;
    double x = 0.0;
    double y = 0.0;
    const CStagedRestraint* staged = nullptr;

    void Apply(QXMesh& mesh, int node) const {
        if (staged)
            mesh.SetNodeRestraintStaged(node, code, x, y, *staged);
        else
            mesh.SetNodeRestraint(node, code, x, y, kComputedSide, false);
    }
};

Restraint make_restraint(bool restrain, int code, double x, double y, const CStagedRestraint* staged) {
    Restraint r;
    r.code = code;
    if (!restrain) {
        r.x = x;
        r.y = y;
        r.staged = staged;
    }
    return r;
}

// The nodes with every node of their coincident groups (the copies a joint
// makes), each once.
std::vector<int> with_coincident(const QXMesh& mesh, const std::vector<int>& nodes) {
    std::vector<int> out = nodes;
    std::vector<int> group;
    for (int node : nodes)
        if (mesh.GetCoincidentGroup(node, group, false) > 0) out.insert(out.end(), group.begin(), group.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The boundary nodes from a to b (the ends unless dropped) with their
// coincident copies; empty when a node or the path is missing.
std::vector<int> nodes_between(CStageMesh& mesh, const DPoint& a, const DPoint& b, bool include_ends) {
    const int first = mesh.FindNodeAt(a.x, a.y, 0, kRelativeTolerance);
    const int last = mesh.FindNodeAt(b.x, b.y, 0, kRelativeTolerance);
    if (first < 0 || last < 0) return {};
    std::vector<int> path;
    if (mesh.FindBoundaryNodePath(first, last, path, true, true, true, true, false) == 0) return {};
    if (!include_ends)
        path.erase(std::remove_if(path.begin(), path.end(), [&](int n) { return n == first || n == last; }),
                   path.end());
    return with_coincident(mesh, path);
}

bool restrain_between(CStageMesh& mesh, const DPoint& a, const DPoint& b, bool include_ends, const Restraint& r) {
    const std::vector<int> nodes = nodes_between(mesh, a, b, include_ends);
    for (int node : nodes) r.Apply(mesh, node);
    return !nodes.empty();
}

// Every segment of the points, ends included.
void restrain_along(CStageMesh& mesh, const CPointList& points, const Restraint& r) {
    for (std::size_t i = 1; i < points.get_count(); ++i) restrain_between(mesh, points[i - 1], points[i], true, r);
}

bool restrain_at(CStageMesh& mesh, const DPoint& p, const Restraint& r) {
    const int node = mesh.FindNodeAt(p.x, p.y, 0, kRelativeTolerance);
    if (node < 0) return false;
    for (int n : with_coincident(mesh, {node})) r.Apply(mesh, n);
    return true;
}

// The boundary vertices by position, so that a picked point finds the
// vertices of every boundary there in one look-up.
class VertexPositions {
public:
    explicit VertexPositions(const std::vector<CPolyLine*>& lines) {
        for (CPolyLine* line : lines)
            for (int i = 0; i < line->get_vertex_count(); ++i) {
                const DPoint p = line->get_vertex_point(i);
                at_[{p.x, p.y}].push_back({line, i});
            }
    }
    const std::vector<std::pair<CPolyLine*, int>>* Find(const DPoint& p) const {
        const auto it = at_.find({p.x, p.y});
        return it == at_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::pair<double, double>, std::vector<std::pair<CPolyLine*, int>>> at_;
};

// The command on the stretch between two points, its nodes looked up there.
void between(CGroundwaterBCCommand& command, const DPoint& a, const DPoint& b) {
    command.nodes_resolved = 0;
    command.first_node = command.second_node = -1;
    command.x1 = a.x;
    command.y1 = a.y;
    command.x2 = b.x;
    command.y2 = b.y;
}

std::vector<CQuarvel_TractionGroup*> selected_groups(GKT_EntityManager& manager) {
    std::vector<CQuarvel_TractionGroup*> groups;
    for (CEntity* e : manager.entities())
        if (e->get_type_code() == kTypeTractionGroup && is_selected(*e))
            if (auto* group = dynamic_cast<CQuarvel_TractionGroup*>(e)) groups.push_back(group);
    return groups;
}

// Whether some element's centre (the mean of all its nodes, as the mesh's
// refinement takes it) lies in the closed box.
bool has_element_centre_in(QXMesh& mesh, double left, double bottom, double right, double top) {
    const int entries = mesh.BuildElementArray();
    bool found = false;
    for (int entry = 0; entry < entries && !found; ++entry) {
        int material = 0;
        int nodes[8];
        const int count = mesh.GetElementNodesRaw(entry, 0, material, nodes);
        DPoint centre;
        if (count == 0 || !mesh.GetNodesCentroid(count, nodes, centre)) continue;
        found = centre.x >= left && centre.x <= right && centre.y >= bottom && centre.y <= top;
    }
    mesh.FreeElementArray();
    return found;
}

// The mesh's joint elements by their two end points, so that each segment
// of a joint finds its element in one look-up: the first element in index
// order whose ends coincide with the points, in either direction.
class JointElementsByEnds {
public:
    explicit JointElementsByEnds(QXMesh& mesh) : mesh_(mesh) {
        const int count = mesh.GetJointElementCount();
        for (int j = 0; j < count; ++j) {
            const CMeshJointElement& joint = *mesh.GetJointRecord(j);
            ends_.Add({joint.first_x, joint.first_y}, 2 * j);
            ends_.Add({joint.last_x, joint.last_y}, 2 * j + 1);
        }
        for (int j = 0; j < count; ++j) {
            const CMeshJointElement& joint = *mesh.GetJointRecord(j);
            by_ends_.emplace(Key(ends_.Find({joint.first_x, joint.first_y}), ends_.Find({joint.last_x, joint.last_y})),
                             j);
        }
    }
    CMeshJointElement* Find(const DPoint& a, const DPoint& b) {
        const int first = ends_.Find(a), last = ends_.Find(b);
        if (first < 0 || last < 0) return nullptr;
        const auto it = by_ends_.find(Key(first, last));
        return it == by_ends_.end() ? nullptr : mesh_.GetJointRecord(it->second);
    }

private:
    static std::pair<int, int> Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

    QXMesh& mesh_;
    CCoincidentPointIndex ends_;
    std::map<std::pair<int, int>, int> by_ends_;
};

}  // namespace

bool CQuarvelDoc::ApplyRestraintToSegment(const CPolyLine& line, int segment, bool restrain, int code, double x,
                                          double y, bool include_ends, const CStagedRestraint* staged) {
    if (!stage_mesh_ || segment < 0 || segment >= line.get_vertex_count()) return false;
    return restrain_between(*stage_mesh_, line.get_vertex_point(segment_start(line, segment)),
                            line.get_vertex_point(segment), include_ends,
                            make_restraint(restrain, code, x, y, staged));
}

bool CQuarvelDoc::ApplyRestraintAtVertex(const CPolyLine& line, int vertex, bool restrain, int code, double x,
                                         double y, const CStagedRestraint* staged) {
    if (!stage_mesh_ || vertex < 0 || vertex >= line.get_vertex_count()) return false;
    return restrain_at(*stage_mesh_, line.get_vertex_point(vertex), make_restraint(restrain, code, x, y, staged));
}

bool CQuarvelDoc::ApplyRestraints() {
    const CToolSettings::RestraintTool& tool = tool_settings_.restraint;
    if (!stage_mesh_ || tool.pick_mode < 0 || tool.pick_mode > 2 || tool.restraint < 0 || tool.restraint > 3)
        return false;
    const bool restrain = tool.option == 1;
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    // A release is never staged.
    const CStagedRestraint* staged =
        !restrain && tool.restraint != kRestraintFree && tool.staged != 0 && stages > 1 ? &tool.displacement : nullptr;
    bool applied = false;
    if (tool.pick_mode == 2) {
        const Restraint r = make_restraint(restrain, tool.restraint, tool.dx, tool.dy, staged);
        for (int node : stage_mesh_->GetSelectedNodes()) {
            r.Apply(*stage_mesh_, node);
            applied = true;
        }
    } else {
        for (CPolyLine* line : boundaries(get_entity_manager())) {
            if (tool.pick_mode == 1) {
                for (int i = 0; i < line->get_vertex_count(); ++i)
                    if (line->is_vertex_selected(i))
                        applied |= ApplyRestraintAtVertex(*line, i, restrain, tool.restraint, tool.dx, tool.dy, staged);
            } else {
                for_each_marked_segment(*line, [&](int i) {
                    applied |=
                        ApplyRestraintToSegment(*line, i, restrain, tool.restraint, tool.dx, tool.dy, true, staged);
                });
            }
        }
    }
    if (!applied) return false;
    static const char* const kNouns[] = {"segments", "vertices", "nodes"};
    const std::string noun = kNouns[tool.pick_mode];
    const std::string verb = restrain ? "Restrain " : "Set displacement on ";
    static const char* const kDirections[] = {"", " in X direction", " in Y direction", " in X,Y directions"};
    const std::string name =
        tool.restraint == kRestraintFree ? "Free boundary " + noun : verb + noun + kDirections[tool.restraint];
    CommitEdit(name);
    return true;
}

void CQuarvelDoc::FreeAlongPolyline(const CPointList& points) {
    if (!stage_mesh_) return;
    restrain_along(*stage_mesh_, points, make_restraint(true, kRestraintFree, 0.0, 0.0, nullptr));
}

void CQuarvelDoc::PinFourPointPolyline(const CPointList& points) {
    if (!stage_mesh_ || points.get_count() != 4) return;
    restrain_along(*stage_mesh_, points, make_restraint(true, kRestraintXY, 0.0, 0.0, nullptr));
}

void CQuarvelDoc::PinAlongPolyline(const CPointList& points) {
    if (!stage_mesh_) return;
    const Restraint r = make_restraint(true, kRestraintXY, 0.0, 0.0, nullptr);
    const std::size_t n = points.get_count();
    restrain_along(*stage_mesh_, points, r);
    std::size_t first_level = n, last_level = n;
    for (std::size_t i = 1; i < n; ++i) {
        if (std::fabs(points[i].x - points[i - 1].x) > std::fabs(points[i].y - points[i - 1].y)) {
            if (first_level == n) first_level = i;
            last_level = i;
        }
    }
    if (first_level == n) return;
    restrain_at(*stage_mesh_, points[first_level - 1], r);
    restrain_at(*stage_mesh_, points[last_level], r);
}

bool CQuarvelDoc::InstallInterfacesAtStage(int stage) {
    int kind = 0;
    if (mode == int(Mode::InstallJointAtStage))
        kind = kTypeJoint;
    else if (mode == int(Mode::InstallStructuralAtStage))
        kind = kTypeStructuralInterface;
    else
        return false;
    bool changed = false;
    for (CEntity* e : get_entity_manager().entities()) {
        if (e->get_type_code() != kind || !is_selected(*e)) continue;
        auto* joint = dynamic_cast<CBound_Joint*>(e);
        if (!joint) continue;
        joint->SetInstallStage(stage);
        if (material_mesh_) joint->UpdateStageActivity(material_mesh_, true);
        if (stage_mesh_) stage_mesh_->InstallJointsOnBoundary(joint->GetMeshJointId(), stage, true);
        changed = true;
    }
    if (!changed) return false;
    get_entity_manager().clear_mark(kStateSelected);
    change_flags_.structuralInterfaces = 1;
    const std::string what = kind == kTypeJoint ? "joint(s)" : "structural interface(s)";
    return CommitEdit("Install " + what + " at stage " + std::to_string(stage + 1));
}

bool CQuarvelDoc::DeleteDistributedLoads() {
    GKT_EntityManager& manager = get_entity_manager();
    const std::vector<CQuarvel_TractionGroup*> groups = selected_groups(manager);
    if (groups.empty()) return false;
    CEntityMark doomed;
    for (CQuarvel_TractionGroup* group : groups) {
        group->ClearFromBoundaries(manager, stage_mesh_);
        group->change_state_flag(kOpSet, doomed.get_id());
    }
    manager.delete_marked(doomed.get_id(), false);
    UpdateLoadScale();
    return CommitEdit("Delete Distributed Load(s)");
}

bool CQuarvelDoc::EditDistributedLoads() {
    if (!settings_ || !app_ || !app_->dialogs().analysis.edit_load) return false;
    GKT_EntityManager& manager = get_entity_manager();
    const std::vector<CQuarvel_TractionGroup*> groups = selected_groups(manager);
    if (groups.empty()) return false;
    const int shown = tool_settings_.edited_group != -1 ? tool_settings_.edited_group : groups.front()->GetGroupId();
    CAnalysisDialogs::LoadEdit edit;
    edit.unit_system = get_units().get_system();
    edit.stage_count = settings_->analysis().GetStageCount();
    edit.several_groups = groups.size() > 1;
    if (const CDistributedLoad* load = settings_->FindDistributedLoad(shown)) edit.load = *load;
    if (!app_->dialogs().analysis.edit_load(edit)) return false;
    for (CQuarvel_TractionGroup* group : groups) {
        const CDistributedLoad* own = settings_->FindDistributedLoad(group->GetGroupId());
        std::uint8_t flip = own ? own->flip_angle : 0;
        if (edit.flip) flip = flip ? 0 : 1;
        CDistributedLoad load = edit.load;
        load.flip_angle = flip;
        settings_->SetDistributedLoad(group->GetGroupId(), load);
        group->Reapply(*settings_, manager, stage_mesh_);
    }
    tool_settings_.distributed_load = edit.load;
    tool_settings_.distributed_load.flip_angle = 0;
    UpdateLoadScale();
    return CommitEdit("Edit Distributed Load(s)");
}

void CQuarvelDoc::ClearInfiltrationAtSelection(int selection_mode) {
    if (!stage_mesh_) return;
    const CToolSettings::GroundwaterTool& tool = tool_settings_.groundwater;
    CGroundwaterBC none;
    CGroundwaterBCCommand command;
    command.condition = &none;
    command.stage = tool.stage;
    command.from_stage_on = tool.later_stages;
    const auto clear = [&](const DPoint& a, const DPoint& b) {
        between(command, a, b);
        stage_mesh_->RemoveEdgeInfiltration(command);
    };
    const std::vector<CPolyLine*> lines = boundaries(get_entity_manager());
    if (selection_mode == 0) {
        for (CPolyLine* line : lines)
            for_each_marked_segment(*line, [&](int i) {
                clear(line->get_vertex_point(segment_start(*line, i)), line->get_vertex_point(i));
            });
        return;
    }
    // A picked vertex or node stands for the segments on either side of every
    // boundary vertex at its position.
    std::vector<DPoint> picked;
    if (selection_mode == 1) {
        for (CPolyLine* line : lines)
            for (int i = 0; i < line->get_vertex_count(); ++i)
                if (line->is_vertex_selected(i)) picked.push_back(line->get_vertex_point(i));
    } else {
        for (int node : stage_mesh_->GetSelectedNodes())
            if (const CMeshNode* n = stage_mesh_->GetNode(node)) picked.push_back({n->x(), n->y()});
    }
    const VertexPositions positions(lines);
    for (const DPoint& p : picked) {
        const auto* found = positions.Find(p);
        if (!found) continue;
        for (const auto& [line, i] : *found) {
            if (line->is_closed() || i > 0) clear(line->get_vertex_point(line->prev_vertex_index(i)), p);
            if (line->is_closed() || i < line->get_last_index())
                clear(p, line->get_vertex_point(line->next_vertex_index(i)));
        }
    }
}

bool CQuarvelDoc::SetGroundwaterCondition() {
    int selection = -1;
    if (mode == int(Mode::GroundwaterBySegments)) selection = 0;
    if (mode == int(Mode::GroundwaterByVertices)) selection = 1;
    if (mode == int(Mode::GroundwaterByNodes)) selection = 2;
    const CToolSettings::GroundwaterTool& tool = tool_settings_.groundwater;
    // A right-click condition applies to what was picked, vertices or segments.
    if (mode == int(Mode::GroundwaterConditionValue) && (tool.selection_mode == 0 || tool.selection_mode == 1))
        selection = tool.selection_mode;
    CGroundwaterBC condition;
    condition.type = tool.type;
    condition.value = tool.value;
    condition.seep = tool.seepage_face;
    if (selection < 0 || !stage_mesh_ || tool.type < kGroundwaterNone || tool.type > kGroundwaterVerticalInfiltration)
        return false;
    if (condition.IsInfiltration() && selection != 0) return false;
    if (condition.type == kGroundwaterNodalFlow && selection == 0) return false;
    if (!condition.IsInfiltration()) ClearInfiltrationAtSelection(selection);
    CGroundwaterBCCommand command;
    command.condition = &condition;
    command.stage = tool.stage;
    command.from_stage_on = tool.later_stages;
    bool applied = false;
    const auto at_node = [&](int node) {
        command.nodes_resolved = 1;
        command.first_node = node;
        command.second_node = -1;
        applied |= stage_mesh_->ApplyNodalGroundwaterBC(command);
    };
    GKT_EntityManager& manager = get_entity_manager();
    if (selection == 2) {
        for (int node : stage_mesh_->GetSelectedNodes()) at_node(node);
    } else {
        for (CPolyLine* line : boundaries(manager)) {
            if (selection == 1) {
                for (int i = 0; i < line->get_vertex_count(); ++i) {
                    if (!line->is_vertex_selected(i)) continue;
                    const DPoint p = line->get_vertex_point(i);
                    const int node = stage_mesh_->FindNodeAt(p.x, p.y, 0, kRelativeTolerance);
                    if (node >= 0) at_node(node);
                }
            } else {
                for_each_marked_segment(*line, [&](int i) {
                    const DPoint a = line->get_vertex_point(segment_start(*line, i));
                    const DPoint b = line->get_vertex_point(i);
                    between(command, a, b);
                    applied |= stage_mesh_->ApplyGroundwaterBCAlongPath(command);
                });
            }
        }
    }
    manager.clear_all_vertex_marks();
    manager.deselect_all_vertices();
    UpdateAllViews(nullptr, 0, nullptr);
    if (!applied) return false;
    static const char* const kNames[] = {"Remove Groundwater BC", "Set Total Head",          "Set Zero Pressure",
                                         "Set Unknown BC",        "Set Nodal Flow",          "Set Normal Infiltration",
                                         "Set Vertical Infiltration"};
    change_flags_.pondedWater = 1;
    CommitEdit(kNames[condition.type]);
    return true;
}

bool CQuarvelDoc::ResetMeshAndDiscretization(bool keep_discretizations, bool keep_regions) {
    GKT_EntityManager& manager = get_entity_manager();
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    bool mesh_or_divisions = false;
    if (stage_mesh_) {
        mesh_data_.Capture(*stage_mesh_, stages);
        CStageMesh* mesh = stage_mesh_;
        stage_mesh_ = nullptr;
        manager.remove_entity(mesh, false);
        // A radial mesh made the external boundary itself.
        if (settings_ && settings_->model_data().mesh_type == kSettingsMeshRadial) {
            CEntityMark doomed;
            manager.mark_all_of_kind(kTypeExternal, doomed.get_id());
            manager.delete_marked(doomed.get_id(), false);
            RebuildMaterialRegions();
        }
        mesh_or_divisions = true;
    }
    if (settings_ && settings_->IsDiscretized() && !keep_discretizations) {
        settings_->SetDiscretized(false);
        if (discretization_) discretization_->ResetBoundaryDiscretizations();
        mesh_or_divisions = true;
    }
    bool regions = false;
    if (discretization_ && discretization_->GetRegionCount() > 0 && !keep_regions) {
        discretization_->RemoveAllRegions();
        regions = true;
    }
    if (mesh_or_divisions) {
        change_flags_.loads = 1;
        change_flags_.pondedWater = 1;
    }
    if (!mesh_or_divisions && !regions) return false;
    SetModifiedFlag(true);
    return true;
}

void CQuarvelDoc::ApplyJointPropertiesToMesh() {
    if (!stage_mesh_ || stage_mesh_->GetJointElementCount() == 0) return;
    JointElementsByEnds joints(*stage_mesh_);
    CFilterSlotIterator slot(get_entity_manager(), kSlotAllBoundaries);
    for (CEntity* e = slot.First(); e; e = slot.Next()) {
        auto* joint = dynamic_cast<CBound_Joint*>(e);
        if (!joint || joint->get_vertex_count() < 2) continue;
        for (int i = 1; i < joint->get_vertex_count(); ++i) {
            int property = -1;
            joint->GetSegmentData(i, &property, nullptr);
            std::vector<DPoint> run = {joint->get_vertex_point(i - 1)};
            for (const DPoint& p : joint->get_segment_points(i))
                if (p.x != run.back().x || p.y != run.back().y) run.push_back(p);
            const DPoint end = joint->get_vertex_point(i);
            if (end.x != run.back().x || end.y != run.back().y) run.push_back(end);
            for (std::size_t k = 1; k < run.size(); ++k)
                if (CMeshJointElement* element = joints.Find(run[k - 1], run[k])) element->property = property;
        }
    }
}

bool CQuarvelDoc::IncreaseElementDensity(const DPoint& corner1, const DPoint& corner2) {
    if (!stage_mesh_ || !settings_) return false;
    const double left = std::min(corner1.x, corner2.x), right = std::max(corner1.x, corner2.x);
    const double bottom = std::min(corner1.y, corner2.y), top = std::max(corner1.y, corner2.y);
    // A window over no element would regenerate nothing: no undo step for it.
    if (!has_element_centre_in(*stage_mesh_, left, bottom, right, top)) return false;
    const int stages = settings_->analysis().GetStageCount();
    // The regeneration makes new edges and drops the liners: what the user
    // put on the mesh goes back by position and segment.
    mesh_data_.Capture(*stage_mesh_, stages);
    bool refined = true;
    try {
        stage_mesh_->IncreaseElementDensity(left, top, right, bottom);
    } catch (const CMeshException&) {
        refined = false;
    }
    // A regeneration that fails leaves the nodes without elements: the
    // model goes back to what the last step recorded, and that is said.
    if (!refined || stage_mesh_->GetElementCount() == 0) {
        std::string text = "The element density could not be increased.";
        if (!stage_mesh_->GetErrorText().empty()) text += "\n\n" + stage_mesh_->GetErrorText();
        if (!revert_to_current_step()) {
            text += "\n\nThe mesh has to be generated again.";
            UpdateAllViews(nullptr, 0, nullptr);
        }
        plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    if (material_mesh_) stage_mesh_->CopyMaterialsFrom(material_mesh_);
    mesh_data_.Apply(*stage_mesh_, stages);
    ApplyTractionsToMesh(false);
    ApplyJointInstallStagesToMesh(get_entity_manager(), settings_, stage_mesh_);
    ApplyJointPropertiesToMesh();
    return CommitEdit("Increase element density");
}

bool CQuarvelDoc::IncreaseDiscretizationDensity(const DPoint& corner1, const DPoint& corner2) {
    if (!discretization_ || !settings_ || !settings_->IsDiscretized()) return false;
    // A window over no boundary would change nothing: no undo step for it.
    bool meets = false;
    for (CPolyLine* line : boundaries(get_entity_manager())) {
        for_each_segment(*line, [&](int i) {
            DPoint from, to;
            meets = meets || CEnt_Discretization::ClipSegmentToBox(line->get_vertex_point(segment_start(*line, i)),
                                                                   line->get_vertex_point(i), corner1, corner2,
                                                                   from, to);
        });
        if (meets) break;
    }
    if (!meets) return false;
    if (!discretization_->IncreaseDensityInBox(corner1, corner2)) {
        plat::message_box(discretization_->GetErrorText(), std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    if (stage_mesh_) {
        ResetMeshAndDiscretization(true, true);
        // The mesher has said why it failed; the previous mesh and its data
        // come back with the divisions they were made from.
        if (!CreateMesh()) {
            if (!revert_to_current_step()) {
                plat::message_box("The previous mesh could not be put back: the model has to be meshed again.",
                                  std::string(), plat::MB_OK | plat::MB_ICONERROR);
                UpdateAllViews(nullptr, 0, nullptr);
            }
            return false;
        }
    }
    return CommitEdit("Increase discretization density");
}

bool CQuarvelDoc::AcceptImportedModel(CEntity*, std::string& message, bool radial_to_graded) {
    if (!ValidateModel(message)) return false;
    if (radial_to_graded && settings_ && settings_->model_data().mesh_type == kSettingsMeshRadial)
        settings_->model_data().mesh_type = kSettingsMeshGraded;
    CheckLargeCoordinates();
    return true;
}

bool CQuarvelDoc::WarnLargeCoordinatesSetting(bool write) {
    const plat::RegistryStore* store = services().store;
    if (!store || !app_) return !write;
    GKT_Registry registry(*store);
    const std::string key = app_->get_registry_key(GKT_KEY_PROMPTS);
    if (write) {
        if (registry.open_key(key, true, plat::KEY_ALL_ACCESS)) registry.write_int(kWarnLargeCoordinatesName, 1);
        return false;
    }
    if (!registry.open_key(key, false, plat::KEY_READ)) return true;
    return registry.read_int(kWarnLargeCoordinatesName, 0) == 0;
}

void CQuarvelDoc::CheckLargeCoordinates() {
    if (!WarnLargeCoordinatesSetting(false)) return;
    CEntity* external = get_entity_manager().filter_list_first(kSlotExternalBoundaries);
    if (!external) return;
    const double left = external->get_left(), right = external->get_right();
    const double top = external->get_top(), bottom = external->get_bottom();
    // A boundary without width or height has no ratio: validation reports it.
    if (!(left != right) || !(top != bottom)) return;
    const double rx = left / (left - right);
    const double ry = top / (top - bottom);
    if (std::fabs(rx) < kLargeCoordinateRatio && std::fabs(ry) < kLargeCoordinateRatio) return;
    if (!app_ || !app_->dialogs().analysis.large_coordinates) return;
    if (app_->dialogs().analysis.large_coordinates()) WarnLargeCoordinatesSetting(true);
}
