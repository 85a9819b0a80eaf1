#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/fake_window_host.h"

// A model of the objects a right click meets, far from the origin: the
// external boundary (0, 0) to (200, 120), split at y = 100 by a material
// boundary; an excavation (40, 40) to (80, 80); a joint from (100, 20) to
// (160, 20) through (130, 20); a structural interface from (100, 90) to
// (140, 90) through (120, 90); two bolts. 250 by 180 units fill the view's
// 800 by 576 pixels (the ruler hidden), so a pixel is 0.3125 units.
class PickedModelFixture : public ModelViewFixture {
protected:
    static constexpr double kX0 = 500000.0, kY0 = 4500000.0;

    explicit PickedModelFixture(const std::string& name) : ModelViewFixture(name) {
        mapper().set_world_origin(kX0 - 10, kY0 + 130);
        mapper().set_world_size(250.0, 180.0);
        manager().set_data_tip_mode(kDataTipMax, false);
    }

    static DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }
    static CPointList at(const std::vector<DPoint>& points) {
        CPointList moved;
        for (const DPoint& p : points) moved.append(at(p.x, p.y));
        return moved;
    }
    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    FakeWindowHost& host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }
    CProjectSettings& settings() const { return *doc().GetSettings(); }
    CModelData& tables() const { return settings().model_data(); }

    // The boundaries committed as one edit, so that the regions are there.
    void add_model() {
        tables().approximate_element_count = 300;
        external = Add<CBound_External>(manager(), at({{0, 0}, {200, 0}, {200, 120}, {0, 120}}));
        material = Add<CBound_Material>(manager(), at({{0, 100}, {200, 100}}));
        excavation = Add<CBound_Excavation>(manager(), at({{40, 40}, {80, 40}, {80, 80}, {40, 80}}));
        joint = Add<CBound_Joint>(manager(), at({{100, 20}, {130, 20}, {160, 20}}));
        structural = Add<CEnt_StructuralInterface>(manager(), at({{100, 90}, {120, 90}, {140, 90}}));
        bolts = {Add<CSupport_Bolts>(manager(), at({{150, 60}, {170, 80}})),
                 Add<CSupport_Bolts>(manager(), at({{150, 40}, {170, 40}}))};
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        refind();
    }
    // Discretized and meshed by the command; the objects are found anew.
    void mesh_model() {
        run(QV_CMD_DISCRETIZE_AND_MESH);
        ASSERT_NE(doc().GetStageMesh(), nullptr) << (boxes_shown().empty() ? "" : boxes_shown().back());
        refind();
    }
    // A commit or an undo may give the model new objects in place of the old.
    void refind() {
        external = excavation = nullptr;
        material = nullptr;
        joint = structural = nullptr;
        bolts.clear();
        for (CEntity* e : manager().entities()) {
            switch (e->get_type_code()) {
            case kTypeExternal: external = dynamic_cast<CQuarvelMeshablePoly*>(e); break;
            case kTypeExcavation: excavation = dynamic_cast<CQuarvelMeshablePoly*>(e); break;
            case kTypeMaterial: material = dynamic_cast<CQuarvelMeshablePoly*>(e); break;
            case kTypeJoint: joint = dynamic_cast<CBound_Joint*>(e); break;
            case kTypeStructuralInterface: structural = dynamic_cast<CBound_Joint*>(e); break;
            case kTypeBolt: bolts.push_back(dynamic_cast<CSupport_Bolts*>(e)); break;
            default: break;
            }
        }
    }

    // The object a right click marked for its menu.
    void make_context_object(CEntity& entity) {
        entity.enable_grips(true);
        entity.set_grip_edit(true);
        manager().apply_mark_to_entity(&entity, kOpSet, kStateSelected);
    }
    bool selected(const CEntity* entity) const { return entity->test_state_flag(kStateSelected); }
    // The right click at the model point, the user choosing the command
    // (0: dismissing the menu, as with no answer left); the menu shown,
    // empty when none showed.
    plat::Menu right_click(double x, double y, int command = 0) {
        const std::size_t shown = host().shown_menus().size();
        if (command != 0) host().answer_popup(command);
        view().on_context_menu(host().client_to_screen(device(x, y)));
        return host().shown_menus().size() == shown ? plat::Menu() : host().shown_menus().back().menu;
    }
    static std::vector<std::string> texts(const plat::Menu& menu) {
        std::vector<std::string> all;
        for (int i = 0; i < menu.item_count(); ++i)
            if (!menu.item_at(i)->is_separator()) all.push_back(menu.item_at(i)->text);
        return all;
    }
    plat::CmdUI state(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui, true);
        return ui;
    }

    CQuarvelMeshablePoly* external = nullptr;
    CQuarvelMeshablePoly* material = nullptr;
    CQuarvelMeshablePoly* excavation = nullptr;
    CBound_Joint* joint = nullptr;
    CBound_Joint* structural = nullptr;
    std::vector<CSupport_Bolts*> bolts;
};
