#pragma once

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/point_list.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/command.h"

// The program's model view over a model whose lower left corner is the
// test's parameter (the origin, or where real models sit), with the user's
// input given in the model's own coordinates.
class PlacedModelTest : public ModelViewFixture, public testing::WithParamInterface<DPoint> {
protected:
    explicit PlacedModelTest(const std::string& name) : ModelViewFixture(name) { show(GetParam()); }

    // 200 by 144 units over the view's 800 by 576 pixels, the model's
    // corner at (x, y) 50 units in from the left and 22 up from the bottom.
    void show(const DPoint& corner) {
        corner_ = corner;
        mapper().set_world_origin(corner.x - 50, corner.y + 122);
        mapper().set_world_size(200.0, 144.0);
    }
    double x0() const { return corner_.x; }
    double y0() const { return corner_.y; }
    DPoint at(double x, double y) const { return {corner_.x + x, corner_.y + y}; }
    CPointList points(std::initializer_list<DPoint> local) const {
        CPointList out;
        for (const DPoint& p : local) out.append(at(p.x, p.y));
        return out;
    }
    CPointList square_at(double left, double bottom, double side) const {
        return points({{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}});
    }
    // The point as the user types it, to the last digit.
    std::string typed(double x, double y) const {
        char text[80];
        std::snprintf(text, sizeof text, "%.17g,%.17g", corner_.x + x, corner_.y + y);
        return text;
    }

    // The box (0, 0) to (100, 100) around the excavation (40, 40) to (60,
    // 60), committed as the user's edit; the external boundary.
    CBound_External* add_box_model() {
        doc().GetSettings()->model_data().approximate_element_count = 300;
        auto* external = Add<CBound_External>(manager(), square_at(0, 0, 100));
        Add<CBound_Excavation>(manager(), square_at(40, 40, 20));
        commit_boundaries();
        return external;
    }
    void commit_boundaries() {
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
    }

    plat::Point device(double x, double y) const { return mapper().world_to_device(at(x, y)); }
    void click(double x, double y) { click_at(device(x, y)); }
    void move_to(double x, double y) { mouse(plat::MouseInput::Kind::move, device(x, y), 0); }
    void drag(double x1, double y1, double x2, double y2) { drag_between(device(x1, y1), device(x2, y2)); }
    // The object a right click marked for its menu.
    void make_context_object(CEntity& entity) {
        entity.enable_grips(true);
        entity.set_grip_edit(true);
        manager().apply_mark_to_entity(&entity, kOpSet, kStateSelected);
    }

    InteractiveMode mode() const { return view().GetMode(); }
    plat::CmdUI state(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui;
    }
    // The running mode's answer to a request (prompt, options, pop-up).
    std::string ask(int code) {
        GKT_Event event(code, 0);
        return view().DispatchModeEvent(event) ? event.get_prompt_text() : "<untaken>";
    }
    int count(int kind) const {
        const auto& entities = manager().entities();
        return int(std::count_if(entities.begin(), entities.end(),
                                 [kind](const CEntity* e) { return e->get_type_code() == kind; }));
    }

private:
    DPoint corner_;
};
