#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/interactive_mode.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/ui_thread.h"

struct Origin {
    const char* name;
    double x0, y0;
};
inline constexpr Origin kOrigins[] = {{"at the origin", 0.0, 0.0}, {"far from it", 500000.0, 4500000.0}};

// A model window showing a drawn model of 100 by 60 units with its lower
// left corner at (x0, y0): the external box, two excavations of 10 (left
// and right) and a material boundary across the box at y = 45. The view
// shows 200 by 144 units over its 800 by 576 pixels.
class DrawnModelFixture : public ModelViewFixture {
protected:
    explicit DrawnModelFixture(const std::string& name) : ModelViewFixture(name) {}
    ~DrawnModelFixture() override { plat::run_posted_ui_tasks(); }

    void draw_model(const Origin& origin) {
        clear_model();
        x0_ = origin.x0, y0_ = origin.y0;
        mapper().set_world_origin(x0_ - 50, y0_ + 100);
        mapper().set_world_size(200.0, 144.0);
        external = Add<CBound_External>(manager(), points({{0, 0}, {100, 0}, {100, 60}, {0, 60}}));
        left = Add<CBound_Excavation>(manager(), points({{20, 20}, {30, 20}, {30, 30}, {20, 30}}));
        right = Add<CBound_Excavation>(manager(), points({{70, 20}, {80, 20}, {80, 30}, {70, 30}}));
        material = Add<CBound_Material>(manager(), points({{0, 45}, {100, 45}}));
        commit("Add model");
    }
    // The boundaries of an earlier case gone, as the user's edit.
    void clear_model() {
        std::vector<CEntity*> gone;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() >= kTypeExcavation && e->get_type_code() <= kTypeJoint) gone.push_back(e);
        if (gone.empty()) return;
        for (CEntity* e : gone) manager().remove_entity(e, true);
        commit("Clear");
    }
    void commit(const char* name) {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit(name));
    }

    CPointList points(const std::vector<DPoint>& model_points) const {
        CPointList list;
        for (const DPoint& p : model_points) list.append(at(p.x, p.y));
        return list;
    }
    DPoint at(double x, double y) const { return {x0_ + x, y0_ + y}; }
    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    void click(double x, double y) { click_at(device(x, y)); }
    // A window from the first model point to the second.
    void drag(double x1, double y1, double x2, double y2) { drag_between(device(x1, y1), device(x2, y2)); }
    InteractiveMode mode() const { return static_cast<InteractiveMode>(doc().mode); }
    bool selected(const CEntity* e) const { return e->test_state_flag(kStateSelected); }
    CAnalysisDialogs& analysis() const { return app->dialogs().analysis; }

    double x0_ = 0.0, y0_ = 0.0;
    CEntity* external = nullptr;
    CEntity* left = nullptr;
    CEntity* right = nullptr;
    CEntity* material = nullptr;
};
