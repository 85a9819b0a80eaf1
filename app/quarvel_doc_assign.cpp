// The assignments the interactive modes make once the user has picked bolts,
// boundary segments or mesh nodes: each changes the model and commits it as
// one undo step under a readable name.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/doc_boundary_walk.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "framework/cad/controls/seismic_loading_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/geometry.h"
#include "mesh/generator/coincident_point_index.h"
#include "mesh/generator/liner_element.h"
#include "mesh/generator/mesh_records.h"
#include "mesh/generator/node_index.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"

namespace {

using Mode = InteractiveMode;

// Relative coordinate tolerance of the node searches.
constexpr double kRelativeTolerance = -1.0;

using doc_boundary_walk::boundaries;
using doc_boundary_walk::for_each_segment;
using doc_boundary_walk::is_selected;
using doc_boundary_walk::for_each_segment;
using doc_boundary_walk::segment_start;

// The points of a segment: its start vertex, its discretization points and
// its end vertex, without repeats.
std::vector<DPoint> segment_run(const CPolyLine& line, int segment) {
    std::vector<DPoint> run = {line.get_vertex_point(segment_start(line, segment))};
    for (const DPoint& p : line.get_segment_points(segment))
        if (p.x != run.back().x || p.y != run.back().y) run.push_back(p);
    const DPoint end = line.get_vertex_point(segment);
    if (end.x != run.back().x || end.y != run.back().y) run.push_back(end);
    return run;
}

int stage_count(const CProjectSettings* settings) { return settings ? settings->analysis().GetStageCount() : 1; }

// Whether a liner along the segment is laid against the segment's way: when
// the first stage with exactly one side open has it on the left (side 2),
// so that the open side is on every liner's right.
bool opens_on_left(QXMesh& mesh, const DPoint& start, const DPoint& end, int stages) {
    const int a = mesh.FindNodeAt(start.x, start.y, kFirstMeshNode, kRelativeTolerance);
    const int b = a < 0 ? -1 : mesh.FindNodeAt(end.x, end.y, kFirstMeshNode, kRelativeTolerance);
    if (b < 0) return false;
    for (int s = 0; s < std::clamp(stages, 1, kStageCount); ++s) {
        const int open = mesh.GetExposedSides(a, b, s);
        if (open < 0 || open == 1) return false;
        if (open == 2) return true;
    }
    return false;
}

// The end of an edit of the selected nodes' data: one undo step when it
// changed something, else the selection dropped; the running operation
// ends either way.
bool finish_node_edit(CQuarvelDoc& doc, CStageMesh& mesh, bool changed, const std::string& name) {
    if (changed) {
        doc.GetChangeFlags().Clear();
        doc.CommitEdit(name);
    } else {
        mesh.ClearNodeSelection();
    }
    doc.CancelOperation();
    return changed;
}

// The positions of the liner ends that may carry a moment or hinge (not on a
// joint's faces), built once for a run of questions.
class LinerEnds {
public:
    explicit LinerEnds(const QXMesh& mesh) {
        for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
            const CMeshLinerElement* liner = mesh.GetLinerElement(i);
            if (!liner || liner->joint_attached != 0 || liner->joint_side != 0) continue;
            for (const int node : {liner->first_node, liner->last_node})
                if (const CMeshNode* n = mesh.GetNode(node)) ends_.Add({n->x(), n->y()}, node);
        }
    }
    bool At(const QXMesh& mesh, int node) {
        const CMeshNode* n = mesh.GetNode(node);
        return n && ends_.Find({n->x(), n->y()}) >= 0;
    }

private:
    CCoincidentPointIndex ends_;
};

// The segments of the boundaries by the grid cells they pass, so that the
// segment holding a point is found among a few candidates: the same answer
// as trying every boundary in list order and its segments in vertex order.
class SegmentsByPosition {
public:
    struct Segment {
        const CPolyLine* line;
        DPoint start;
        DPoint end;
    };

    explicit SegmentsByPosition(const std::vector<CPolyLine*>& lines) {
        double left = 0, right = 0, bottom = 0, top = 0;
        for (const CPolyLine* line : lines)
            for_each_segment(*line, [&](int i) {
                const Segment s{line, line->get_vertex_point(segment_start(*line, i)), line->get_vertex_point(i)};
                if (segments_.empty()) {
                    left = right = s.start.x;
                    bottom = top = s.start.y;
                }
                for (const DPoint& p : {s.start, s.end}) {
                    left = std::min(left, p.x);
                    right = std::max(right, p.x);
                    bottom = std::min(bottom, p.y);
                    top = std::max(top, p.y);
                }
                segments_.push_back(s);
            });
        if (segments_.empty()) return;
        x0_ = left;
        y0_ = bottom;
        tol_ = RelativeTolerance4(left, right, bottom, top);
        cell_ = std::max(BucketSide(right - left, top - bottom, double(segments_.size())), 1000 * tol_);
        nx_ = long((right - left) / cell_) + 1;
        ny_ = long((top - bottom) / cell_) + 1;
        cells_.resize(std::size_t(nx_ * ny_));
        for (std::size_t k = 0; k < segments_.size(); ++k) Link(int(k));
    }

    // The first segment that holds the point within the coordinate
    // tolerance; null when none does.
    const Segment* Find(const DPoint& p) const {
        if (segments_.empty()) return nullptr;
        const long cx = Cell(p.x, x0_, nx_), cy = Cell(p.y, y0_, ny_);
        for (const int k : cells_[std::size_t(cy * nx_ + cx)]) {
            const Segment& s = segments_[std::size_t(k)];
            if (IsPointOnSegment(p, s.start, s.end, nullptr, tol_)) return &s;
        }
        return nullptr;
    }

private:
    long Cell(double v, double origin, long count) const {
        return std::clamp(long(std::floor((v - origin) / cell_)), 0L, count - 1);
    }
    // Into every cell the segment, widened by the tolerance, passes: the
    // cells of its box whose square it comes within half a diagonal of.
    void Link(int k) {
        const Segment& s = segments_[std::size_t(k)];
        const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
        const double length = std::hypot(dx, dy);
        const double reach = cell_ * 0.7072 + tol_;
        const long x1 = Cell(std::min(s.start.x, s.end.x) - tol_, x0_, nx_);
        const long x2 = Cell(std::max(s.start.x, s.end.x) + tol_, x0_, nx_);
        const long y1 = Cell(std::min(s.start.y, s.end.y) - tol_, y0_, ny_);
        const long y2 = Cell(std::max(s.start.y, s.end.y) + tol_, y0_, ny_);
        for (long cy = y1; cy <= y2; ++cy)
            for (long cx = x1; cx <= x2; ++cx) {
                const double mx = x0_ + (double(cx) + 0.5) * cell_ - s.start.x;
                const double my = y0_ + (double(cy) + 0.5) * cell_ - s.start.y;
                if (length > 0 && std::fabs(mx * dy - my * dx) / length > reach) continue;
                cells_[std::size_t(cy * nx_ + cx)].push_back(k);
            }
    }

    std::vector<Segment> segments_;
    std::vector<std::vector<int>> cells_;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_ = 1.0;
    double tol_ = 1e-9;
    long nx_ = 1;
    long ny_ = 1;
};

}  // namespace

bool CQuarvelDoc::InstallRemoveBolts(bool install, int stage) {
    if (stage < 0 || stage >= kStageCount) return false;
    GKT_EntityManager& manager = get_entity_manager();
    int changed = 0;
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() != kTypeBolt || !is_selected(*e)) continue;
        auto* bolt = dynamic_cast<CSupport_Bolts*>(e);
        if (!bolt) continue;
        if (install) {
            bolt->SetInstallStage(stage);
            if (stage >= bolt->GetRemoveStage()) bolt->SetRemoveStage(CSupport_Bolts::kNeverRemoved);
        } else {
            bolt->SetRemoveStage(stage);
            if (bolt->GetInstallStage() >= stage) bolt->SetInstallStage(0);
        }
        ++changed;
    }
    manager.clear_mark(kStateSelected);
    if (changed == 0) return false;
    change_flags_.Clear();
    change_flags_.bolts = 1;
    char name[64];
    std::snprintf(name, sizeof name, install ? "Install %s at stage %d" : "Remove %s at stage %d",
                  changed > 1 ? "bolts" : "bolt", stage + 1);
    CommitEdit(name);
    return true;
}

bool CQuarvelDoc::AssignBoltProperty(int property_index) {
    GKT_EntityManager& manager = get_entity_manager();
    bool changed = false;
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() != kTypeBolt || !is_selected(*e)) continue;
        if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) {
            bolt->SetPropertyIndex(property_index);
            changed = true;
        }
    }
    manager.clear_mark(kStateSelected);
    if (!changed) return false;
    change_flags_.Clear();
    change_flags_.bolts = 1;
    const CBoltProperties* record = settings_ ? settings_->model_data().GetBolt(property_index) : nullptr;
    CommitEdit("Assign bolt property \"" + (record ? record->GetName() : std::string()) + "\"");
    return true;
}

bool CQuarvelDoc::ApplyLinerOperation(int stage, int code, const CLinerOperation& record) {
    if (!stage_mesh_ || code < kLinerAdd || code > kLinerSetProperty) return false;
    const int stages = stage_count(settings_);
    if (code == kLinerAdd) stage = record.install_stage;
    if ((code == kLinerAdd || code == kLinerInstall || code == kLinerRemove) && (stage < 0 || stage >= kStageCount))
        return false;
    const int property =
        record.composite ? record.composite_index + kCompositeLinerOffset : record.liner_index + kFirstLinerProperty;
    bool processed = false;
    for (CPolyLine* line : boundaries(get_entity_manager())) {
        const int kind = line->get_type_code();
        if (kind != kTypeExternal && kind != kTypeExcavation && kind != kTypeStage && kind != kTypeMaterial) continue;
        for_each_segment(*line, [&](int i) {
            if (!line->is_segment_marked(i)) return;
            processed = true;
            const std::vector<DPoint> run = segment_run(*line, i);
            const bool reverse =
                code == kLinerAdd && material_mesh_ && opens_on_left(*material_mesh_, run.front(), run.back(), stages);
            for (std::size_t k = 1; k < run.size(); ++k) {
                const int a = stage_mesh_->FindNodeAt(run[k - 1].x, run[k - 1].y, kFirstMeshNode, kRelativeTolerance);
                const int b = stage_mesh_->FindNodeAt(run[k].x, run[k].y, kFirstMeshNode, kRelativeTolerance);
                if (a < 0 || b < 0) continue;
                switch (code) {
                case kLinerAdd:
                    stage_mesh_->DeleteLinerElement(a, b);
                    stage_mesh_->SetLinerElement(a, b, property, stage, -1, false);
                    if (reverse) stage_mesh_->ReverseLinerElement(a, b);
                    if (record.remove && stages > 1)
                        stage_mesh_->RemoveLinerElementFromStage(a, b, record.remove_stage);
                    break;
                case kLinerDelete: stage_mesh_->DeleteLinerElement(a, b); break;
                case kLinerReverse: stage_mesh_->ReverseLinerElement(a, b); break;
                case kLinerInstall: stage_mesh_->InstallLinerElementAtStage(a, b, stage); break;
                case kLinerRemove: stage_mesh_->RemoveLinerElementFromStage(a, b, stage); break;
                default: stage_mesh_->SetLinerElementProperty(a, b, property); break;
                }
            }
        });
    }
    if (!processed) return false;
    if (code == kLinerDelete) {
        // Moments and hinges live on liner ends: those left without one go.
        LinerEnds ends(*stage_mesh_);
        std::vector<CLinerMoment> moments;
        stage_mesh_->CopyLinerMoments(moments);
        for (const CLinerMoment& m : moments)
            if (!ends.At(*stage_mesh_, m.node)) stage_mesh_->RemoveLinerMoment(m.node);
        std::vector<CLinerHinge> hinges;
        stage_mesh_->CopyLinerHinges(hinges);
        for (const CLinerHinge& h : hinges)
            if (!ends.At(*stage_mesh_, h.node)) stage_mesh_->RemoveLinerHinge(h.node);
    }
    std::string property_name;
    if (settings_) {
        const CPropertyTables& tables = settings_->model_data();
        if (record.composite) {
            if (const CCompositeProperty* p = tables.GetComposite(record.composite_index)) property_name = p->GetName();
        } else if (const CLinerProperties* p = tables.GetLiner(record.liner_index)) {
            property_name = p->GetName();
        }
    }
    std::string name;
    switch (code) {
    case kLinerAdd: name = "Add liners with '" + property_name + "' property"; break;
    case kLinerDelete: name = "Delete liners"; break;
    case kLinerReverse: name = "Reverse liners orientation"; break;
    case kLinerInstall: name = "Install liners at stage " + std::to_string(stage + 1); break;
    case kLinerRemove: name = "Remove liners at stage " + std::to_string(stage + 1); break;
    default: name = "Set liners to '" + property_name + "' property"; break;
    }
    change_flags_.Clear();
    CommitEdit(name);
    get_entity_manager().clear_all_vertex_marks();
    return true;
}

bool CQuarvelDoc::ApplyLinerHingesMoments(bool moments, bool remove) {
    if (!stage_mesh_) return false;
    bool changed = false;
    if (stage_mesh_->HasSelectedNodes()) {
        LinerEnds ends(*stage_mesh_);
        for (const int node : stage_mesh_->GetSelectedNodes()) {
            if (remove) {
                changed |= moments ? stage_mesh_->RemoveLinerMoment(node) : stage_mesh_->RemoveLinerHinge(node);
            } else if (ends.At(*stage_mesh_, node)) {
                if (moments) {
                    CLinerMoment moment = tool_settings_.moment;
                    moment.node = node;
                    changed |= stage_mesh_->AddLinerMoment(moment, false);
                } else {
                    CLinerHinge hinge = tool_settings_.hinge;
                    hinge.node = node;
                    changed |= stage_mesh_->AddLinerHinge(hinge, false);
                }
            }
        }
    }
    return finish_node_edit(*this, *stage_mesh_, changed,
                            std::string(remove ? "Delete" : "Add") + " liner " + (moments ? "moments" : "hinges"));
}

bool CQuarvelDoc::ApplyNodalForces(bool remove) {
    if (!stage_mesh_) return false;
    bool changed = false;
    const std::vector<int> nodes = stage_mesh_->GetSelectedNodes();
    if (remove) {
        for (const int node : nodes) changed |= stage_mesh_->DeleteNodalForces(node);
    } else if (!nodes.empty()) {
        const CToolSettings::NodalForceTool& tool = tool_settings_.nodal_force;
        const CDistributedLoad& load = tool.load;
        const bool relative = load.type == CDistributedLoad::kNormal || load.type == CDistributedLoad::kLocalAngle;
        // The segment each node lies on, through an index of the boundaries'
        // segments rather than a walk of every segment for every node.
        const SegmentsByPosition segments(tool.pick == 0 ? boundaries(get_entity_manager())
                                                         : std::vector<CPolyLine*>{});
        std::vector<const SegmentsByPosition::Segment*> on(nodes.size(), nullptr);
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (const CMeshNode* n = stage_mesh_->GetNode(nodes[k])) on[k] = segments.Find({n->x(), n->y()});
        std::vector<double> factors{1.0};
        if (stage_count(settings_) > 1 && load.is_staged && !load.stage_factors.empty()) factors = load.stage_factors;
        if (factors.size() > std::size_t(kStageCount)) factors.resize(std::size_t(kStageCount));
        const DPoint fixed = load.GetUnitDirection({0.0, 0.0}, {1.0, 0.0});
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            DPoint d = fixed;
            if (relative) {
                // A boundary-relative direction needs the node's segment.
                if (!on[k]) continue;
                d = load.GetUnitDirection(on[k]->start, on[k]->end);
                if (on[k]->line->get_type_code() == kTypeExcavation) d = {-d.x, -d.y};
            }
            const double fx = -d.x * load.magnitude1, fy = -d.y * load.magnitude1;
            for (int s = 0; s < kStageCount; ++s) {
                const double f = factors[std::min(std::size_t(s), factors.size() - 1)];
                changed |= stage_mesh_->SetNodalForce(nodes[k], s, fx * f, fy * f);
            }
        }
    }
    if (changed && settings_) {
        std::vector<CStageNodalLoad> forces;
        settings_->SetHasNodalForces(stage_mesh_->GetNodalForcesAtStage(0, forces) > 0);
    }
    return finish_node_edit(*this, *stage_mesh_, changed, std::string(remove ? "Delete" : "Add") + " nodal forces");
}

bool CQuarvelDoc::ApplyNodalSprings(bool remove) {
    if (!stage_mesh_) return false;
    bool changed = false;
    const CToolSettings::SpringTool& tool = tool_settings_.spring;
    const bool one_stage = stage_count(settings_) <= 1;
    const int install = one_stage ? 0 : tool.install_stage;
    const int remove_stage = one_stage || !tool.remove ? kStageCount : tool.remove_stage;
    for (const int node : stage_mesh_->GetSelectedNodes()) {
        if (remove)
            changed |= stage_mesh_->DeleteNodalSpring(node);
        else
            changed |= stage_mesh_->SetNodalSpring(node, tool.kx, tool.ky, tool.fx, tool.fy, install, remove_stage, -1);
    }
    if (changed && settings_) settings_->SetHasNodalSprings(stage_mesh_->GetSpringCount() > 0);
    return finish_node_edit(*this, *stage_mesh_, changed, std::string(remove ? "Delete" : "Add") + " nodal springs");
}

bool CQuarvelDoc::AssignInterfaceProperty() {
    GKT_EntityManager& manager = get_entity_manager();
    int kind = 0;
    int property = 0;
    if (mode == int(Mode::SetJointProperty) || mode == int(Mode::SetJointSegmentProperty)) {
        kind = kTypeJoint;
        property = tool_settings_.assigned_joint.property_index;
    } else if (mode == int(Mode::SetStructuralProperty) || mode == int(Mode::SetStructuralSegmentProperty)) {
        kind = kTypeStructuralInterface;
        property = tool_settings_.assigned_structural.property_index;
    } else {
        return false;
    }
    bool changed = false;
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() != kind) continue;
        auto* joint = dynamic_cast<CBound_Joint*>(e);
        if (!joint) continue;
        const bool whole = is_selected(*joint);
        for (int i = 1; i < joint->get_vertex_count(); ++i) {
            if ((!whole && !joint->is_segment_marked(i)) || joint->GetSegmentProperty(i) == property) continue;
            joint->SetSegmentProperty(i, property);
            changed = true;
        }
    }
    if (!changed) return false;
    if (stage_mesh_) ApplyJointPropertiesToMesh();
    manager.clear_all_vertex_marks();
    manager.clear_mark(kStateSelected);
    std::string record_name;
    if (settings_) {
        const CPropertyTables& tables = settings_->model_data();
        if (kind == kTypeJoint) {
            if (const CJointProperties* p = tables.GetJoint(property)) record_name = p->GetName();
        } else if (const CCompositeProperty* p = tables.GetStructural(property)) {
            record_name = p->GetName();
        }
    }
    char name[160];
    std::snprintf(name, sizeof name,
                  kind == kTypeJoint ? "Assign '%s' joint property" : "Assign '%s' structural property",
                  record_name.c_str());
    change_flags_.Clear();
    CommitEdit(name);
    return true;
}

void CQuarvelDoc::SelectMeshNodesFromBoundaries() {
    if (!stage_mesh_) return;
    stage_mesh_->ClearNodeSelection();
    // Every pick looked up through the mesh's node index, the selection
    // sorted once for all of them.
    std::vector<DPoint> vertices;
    std::vector<std::pair<DPoint, DPoint>> segments;
    for (CPolyLine* line : boundaries(get_entity_manager())) {
        for (int i = 0; i < line->get_vertex_count(); ++i)
            if (line->is_vertex_selected(i)) vertices.push_back(line->get_vertex_point(i));
        for_each_segment(*line, [&](int i) {
            if (line->is_segment_marked(i))
                segments.emplace_back(line->get_vertex_point(segment_start(*line, i)), line->get_vertex_point(i));
        });
    }
    stage_mesh_->SelectNodes(vertices, segments);
}

bool CQuarvelDoc::CanSetSeismicLoading() const {
    return settings_ && app_ && bool(app_->dialogs().services.seismic_loading);
}

void CQuarvelDoc::OnSeismicLoading() {
    if (!CanSetSeismicLoading()) return;
    CancelOperation();
    if (auto* view = dynamic_cast<GKT_ViewCAD*>(active_model_view()))
        if (CModelDisplayOptions* options = CModelDisplayOptions::Of(view->get_mapper());
            options && options->groundwater_conditions) {
            options->groundwater_conditions = false;
            view->Invalidate(true);
        }
    CLoadingSettings& loading = settings_->loading();
    CSeismicLoadingDialog dialog;
    loading.GetSeismicCoefficients(dialog.m_horizontal, dialog.m_vertical);
    dialog.m_stage_count = settings_->analysis().GetStageCount();
    dialog.m_stage = loading.GetSeismicStage();
    dialog.m_application = loading.IsSeismicInStage() ? CSeismicLoadingDialog::kAppliedInStage
                                                      : CSeismicLoadingDialog::kAppliedWithBodyForce;
    if (app_->dialogs().services.seismic_loading(dialog) != plat::IDOK) return;
    loading.SetSeismicStage(int(dialog.m_stage));
    loading.SetSeismicInStage(dialog.m_application != CSeismicLoadingDialog::kAppliedWithBodyForce);
    loading.SetSeismicCoefficients(dialog.m_horizontal, dialog.m_vertical);
    if (stress_block_) stress_block_->SetFieldStress(&loading);
    change_flags_.Clear();
    CommitEdit("Set seismic loading");
    UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelDoc::RegisterAssignmentCommands() {
    plat::CmdTarget::on_command(QV_CMD_SEISMIC_LOADING, [this] { OnSeismicLoading(); });
    plat::CmdTarget::on_update(QV_CMD_SEISMIC_LOADING,
                               [this](plat::CmdUI& ui) { ui.Enable(CanSetSeismicLoading()); });
}
