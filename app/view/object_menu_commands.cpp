// The right click of the idle view: the object under the mouse picked as a
// vertex, a segment or a whole, its pop-up of the object menu chosen by its
// type and the model's state and tracked; the data tips and their levels.
#include <string>

#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/liner_element.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

// The boundary kinds whose vertices a boundary's right click may pick.
constexpr int kVertexPickKinds[] = {kTypeExcavation, kTypeExternal, kTypeStage,
                                    kTypeMaterial,   kTypeStructuralInterface, kTypeJoint};

// What chooses a boundary's menu: discretized, meshed, and whether the view
// shows the finite-element groundwater analysis.
struct ModelState {
    bool discretized = false;
    bool meshed = false;
    bool groundwater = false;
};

ModelState StateOf(const CQuarvelView& view) {
    ModelState state;
    const CQuarvelDoc* doc = view.document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    if (!settings) return state;
    state.discretized = settings->IsDiscretized();
    state.meshed = doc->GetStageMesh() != nullptr;
    state.groundwater = view.ShowsGroundwaterConditions();
    return state;
}

bool IsRegionBoundary(int type) {
    return type == kTypeExcavation || type == kTypeExternal || type == kTypeStage || type == kTypeMaterial;
}

bool IsInterface(int type) { return type == kTypeJoint || type == kTypeStructuralInterface; }

// A joint or interface picked at its first or last vertex.
bool EndVertexSelected(const CEntity& entity) {
    const auto* line = dynamic_cast<const CPolyLine*>(&entity);
    if (!line || line->get_vertex_count() == 0) return false;
    return line->is_vertex_selected(0) || line->is_vertex_selected(line->get_last_index());
}

// What a right click may pick on an object of the type in the state.
struct PickPlan {
    bool boundary_vertices = false;  // the vertices of every boundary kind
    bool own_vertices = false;       // the vertices of the object's kind
    bool segments = false;
    bool whole = true;
};

PickPlan PlanFor(int type, const ModelState& s) {
    PickPlan plan;
    const bool interface_by_segment = (s.discretized && !s.meshed) || (s.meshed && s.groundwater);
    if (IsRegionBoundary(type) || (IsInterface(type) && interface_by_segment)) {
        plan.boundary_vertices = !s.discretized || s.meshed;
        plan.segments = s.discretized || s.meshed;
        plan.whole = !plan.segments;
        return plan;
    }
    if (IsInterface(type)) {
        plan.boundary_vertices = true;
        return plan;
    }
    plan.own_vertices = type == kTypeBolt || type == kTypePiezometricLine || type == kTypeDischargeSection ||
                        type == kTypeSSRSearchArea;
    return plan;
}

// The name of the object menu's pop-up; empty for none.
std::string MenuName(int type, int pick, const ModelState& s, bool end_vertex) {
    const bool vertex = pick == CQuarvelView::kPickVertex, segment = pick == CQuarvelView::kPickSegment;
    const bool whole = pick == CQuarvelView::kPickWhole;
    const auto boundary_vertex = [&]() -> std::string {
        if (s.meshed) return s.groundwater ? "EEMSJ_boundaries_vertex_gw_bcs" : "EEMSJ_boundaries_vertseg_stress_bcs";
        return s.discretized ? "" : "EEMSJ_boundaries_vertex_nomesh";
    };
    if (IsRegionBoundary(type)) {
        if (vertex) return boundary_vertex();
        if (segment) {
            if (!s.meshed) return s.discretized ? "EEMSJ_boundaries_segment_disc" : "";
            return s.groundwater ? "EEMSJ_boundaries_segment_gw_bcs" : "EEMSJ_boundaries_vertseg_stress_bcs";
        }
        if (!whole) return "";
        if (type == kTypeExcavation) return "ExcavationBoundary_whole";
        if (type == kTypeExternal) return "ExternalBoundary_whole";
        return "MaterialStageBoundary_whole";
    }
    if (IsInterface(type)) {
        const bool joint = type == kTypeJoint;
        if (vertex) {
            if (!s.discretized && !s.meshed && end_vertex)
                return joint ? "Joint_end_vertex_nomesh" : "GeoSupport_end_vertex_nomesh";
            return boundary_vertex();
        }
        if (segment) {
            if (s.meshed) return "EEMSJ_boundaries_segment_gw_bcs";
            return s.discretized ? "EEMSJ_boundaries_segment_disc" : "";
        }
        if (!whole) return "";
        if (joint) return s.meshed ? "JointBoundary_mesh" : "JointBoundary_nomesh";
        return s.meshed ? "GeoSupport_mesh" : "GeoSupport_nomesh";
    }
    struct Named {
        int type;
        const char* vertex;
        const char* whole;
    };
    static constexpr Named kByPick[] = {
        {kTypeBolt, "Bolt_vertex", "Bolt_whole"},
        {kTypePiezometricLine, "Piezoline_vertex", "Piezoline_whole"},
        {kTypeDischargeSection, "DischargeSection_vertex", "DischargeSection_whole"},
        {kTypeSSRSearchArea, "SSRzone_vertex", "SSRzone_whole"},
    };
    for (const Named& n : kByPick)
        if (n.type == type) return vertex ? n.vertex : whole ? n.whole : "";
    if (type == kTypeMaterialMesh) return "MaterialsMesh";
    if (type == CEnt_StressBlock::kTypeCode) return "StressBlock";
    if (type == kTypeTractionGroup) return "TractionGroup";
    if (type == CQuarvelDoc::kTypeTraceImage) return "TraceImage";
    return "";
}

// Every level gets its states from the routing, as each pop-up would when it opens.
void UpdateLevels(QXMenu& popup, plat::CmdTarget& target) {
    UpdateMenuItems(popup, target, true);
    for (int i = 0; i < popup.GetMenuItemCount(); ++i)
        if (QXMenu* sub = popup.GetSubMenu(i)) UpdateLevels(*sub, target);
}

}  // namespace

void CQuarvelView::add_object_menu_commands() {
    struct Level {
        unsigned id;
        int mode;
        void (CQuarvelView::*handler)();
    };
    for (const Level level : {Level{QV_CMD_DATA_TIPS_MAXIMUM, kDataTipMax, &CQuarvelView::OnDataTipsMaximum},
                              Level{QV_CMD_DATA_TIPS_MINIMUM, kDataTipMin, &CQuarvelView::OnDataTipsMinimum},
                              Level{QV_CMD_DATA_TIPS_NONE, kDataTipOff, &CQuarvelView::OnDataTipsNone}}) {
        on_command(level.id, [this, handler = level.handler] { (this->*handler)(); });
        on_update(level.id, [this, mode = level.mode](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            ui.Enable(doc != nullptr);
            ui.SetRadio(doc && doc->get_entity_manager().get_data_tip_mode() == mode);
        });
    }
}

void CQuarvelView::OnDataTipsMaximum() { apply_data_tip_mode(kDataTipMax); }

void CQuarvelView::OnDataTipsMinimum() { apply_data_tip_mode(kDataTipMin); }

void CQuarvelView::OnDataTipsNone() { apply_data_tip_mode(kDataTipOff); }

void CQuarvelView::apply_data_tip_mode(int mode) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->get_entity_manager().set_data_tip_mode(mode, true);
    if (doc->services().repaint_main_window) doc->services().repaint_main_window();
}

void CQuarvelView::ShowObjectMenu(plat::Point screen) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    GKT_QXContextMenu objects(resources());
    const bool loaded = objects.LoadMenu(QV_IDR_CONTEXT_MENU);
    QXMenu* popup = nullptr;
    std::string name;
    // What the last command left selected is not this menu's.
    frame->OnCancelOperation();
    GKT_EntityManager& manager = doc->get_entity_manager();
    const plat::Point client = ScreenToClient(screen);
    if (CEntity* entity = manager.context_entity_at(get_mapper(), client.x, client.y, kAnyGroup)) {
        const int pick = PickForContextMenu(*entity, client);
        if (pick != kPickNothing) {
            if (loaded) ChooseObjectMenu(objects.menu(), pick, popup, name);
            if (!popup && name.empty()) frame->OnCancelOperation();
            doc->UpdateAllViews(nullptr, 0, nullptr);
        } else {
            ClearEntityEditFlags(manager);
        }
    }
    GKT_QXContextMenu modes(resources());
    QXMenu* root = &objects.menu();
    if (!popup && !name.empty()) {
        popup = loaded ? objects.menu().FindPopupByText(name) : nullptr;
        // Nothing shows: nothing may stay picked for a menu that never came.
        if (!popup) {
            frame->OnCancelOperation();
            return;
        }
    }
    if (!popup) {
        root = &modes.menu();
        popup = modes.LoadMenu(kModeMenu) ? modes.menu().FindPopupByText("Default") : nullptr;
        if (!popup) return;
    }
    root->AddToolbarImages(QV_IDR_MENU_IMAGES);
    root->AddToolbarImages(QV_IDR_LOADING_TOOLBAR);
    frame->add_accelerator_texts(*root);
    on_set_cursor(plat::HTCLIENT, 0);
    UpdateLevels(*popup, command_target());
    const int command = TrackPopupMenu(popup->ToMenu(), screen);
    if (command > 0)
        plat::execute_command(command_target(), unsigned(command));
    else
        frame->OnCancelOperation();
}

int CQuarvelView::PickForContextMenu(CEntity& entity, plat::Point device) {
    CQuarvelDoc* doc = document();
    if (!doc) return kPickNothing;
    GKT_EntityManager& manager = doc->get_entity_manager();
    GKT_ViewMapper& mapper = *get_mapper();
    const ModelState state = StateOf(*this);
    const int type = entity.get_type_code();
    const PickPlan plan = PlanFor(type, state);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    mapper.get_pick_rect(device, x1, y1, x2, y2);
    const DPoint world = mapper.device_to_world(device);

    int pick = kPickNothing;
    if (plan.boundary_vertices || plan.own_vertices) {
        CEntityFilter vertices;
        vertices.set_view(&mapper, this);
        vertices.set_mode(kFilterVertexSelection);
        vertices.set_vertex_operation(kOpSet);
        vertices.set_window({x1, y1}, {x2, y2});
        if (plan.own_vertices)
            vertices.add_type(type);
        else
            for (const int kind : kVertexPickKinds) vertices.add_type(kind);
        if (manager.pick_nearest_selected_vertex(world, vertices)) {
            // The nearest vertex may be another object's.
            if (entity.count_selected_vertices() > 0)
                pick = kPickVertex;
            else
                manager.deselect_all_vertices();
        }
    }
    if (pick == kPickNothing && plan.segments) {
        CEntityFilter segments;
        segments.set_view(&mapper, this);
        segments.set_mode(kFilterSegmentMarks);
        segments.set_pick_option(kSegmentsVisible);
        segments.set_vertex_operation(kOpSet);
        segments.set_window_mode(kWindowMeets);
        segments.set_window({x1, y1}, {x2, y2});
        segments.add_type(type);
        manager.pick_nearest_marked_segment(world, segments);
        if (entity.count_marked_segments() > 0)
            pick = kPickSegment;
        else
            manager.clear_all_vertex_marks();
    } else if (pick == kPickNothing && plan.whole) {
        if (type == kTypeMaterialMesh) {
            if (auto* mesh = dynamic_cast<CMaterialMesh*>(&entity)) mesh->SetCursorPoint(world);
        } else if (type == kTypeTractionGroup) {
            // A load is picked as a whole group through its vertices' data.
            if (auto* group = dynamic_cast<CPolyLine*>(&entity))
                for (int i = 1; i < group->get_vertex_count(); ++i) group->set_vertex_data_link(i, 1);
        }
        manager.apply_mark_to_entity(&entity, kOpSet, kStateSelected);
        pick = kPickWhole;
    }
    if (state.meshed && (IsRegionBoundary(type) || IsInterface(type)) && (pick == kPickVertex || pick == kPickSegment))
        doc->SelectMeshNodesFromBoundaries();
    return pick;
}

void CQuarvelView::ChooseObjectMenu(QXMenu& menu, int pick, QXMenu*& popup, std::string& name) {
    popup = nullptr;
    name.clear();
    CEntity* object = GetContextObject();
    CQuarvelDoc* doc = document();
    if (!object || !doc) return;
    const ModelState state = StateOf(*this);
    const int type = object->get_type_code();
    name = MenuName(type, pick, state, EndVertexSelected(*object));
    if (name.empty()) return;
    const bool whole = pick == kPickWhole;
    if (type == kTypeMaterialMesh) {
        if ((popup = menu.FindPopupByText(name))) FillMaterialMenu(*popup);
    } else if (type == kTypeBolt && whole) {
        if ((popup = menu.FindPopupByText(name)))
            FillBoltMenu(*popup, static_cast<const CSupport_Bolts*>(object)->GetPropertyIndex());
    } else if (type == kTypeJoint && whole) {
        if ((popup = menu.FindPopupByText(name))) FillJointMenu(*popup);
    } else if (type == kTypeStructuralInterface && whole) {
        if ((popup = menu.FindPopupByText(name)))
            if (QXMenu* records = popup->FindPopupByText("&Assign Property")) {
                BuildStructuralPropertyMenu(*records);
                records->AppendMenu(plat::MF_STRING, QV_CMD_MORE_STRUCTURAL_PROPERTIES, "&More Properties...");
            }
    } else if (IsRegionBoundary(type) && pick == kPickSegment && state.meshed && !state.groundwater) {
        // A liner on the segment brings its own items into the segment's menu.
        CMeshLinerElement liner;
        const auto* boundary = dynamic_cast<const CQuarvelMeshablePoly*>(object);
        const QXMenu* liners = menu.FindPopupByText("Liners_on_segment");
        if (boundary && liners && boundary->FindLinerElementOnSegment(liner, doc->GetStageMesh()) &&
            (popup = menu.FindPopupByText(name))) {
            popup->AppendFromMenu(liners, true, 0);
            FillLinerMenu(*popup, liner.property);
        }
    }
}

bool CQuarvelView::GetDataTip(std::string& text, plat::Point device) {
    text.clear();
    CQuarvelDoc* doc = document();
    const InteractiveMode mode = GetMode();
    if (!doc || (mode != InteractiveMode::Idle && mode != InteractiveMode::CustomDiscretize)) return false;
    // A framework tool at work shows none either.
    if (CInterfaceView::mode_running()) return false;
    GKT_EntityManager& manager = doc->get_entity_manager();
    if (manager.get_data_tip_mode() == kDataTipOff) return false;
    CEntity* found = nullptr;
    if (!manager.data_tip_text(device.x, device.y, get_mapper(), text, found, this, kAnyGroup)) {
        text.clear();
        return false;
    }
    // Custom discretizing tells only of the boundaries it works on.
    if (mode == InteractiveMode::CustomDiscretize && !dynamic_cast<const CQuarvelMeshablePoly*>(found)) text.clear();
    return !text.empty();
}
