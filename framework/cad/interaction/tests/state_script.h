#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "plat/types.h"
#include "plat/window.h"
#include "platform/testing/fake_window_host.h"

namespace cad_test {

// The prompt line's two controls without a window: the typed text, the
// prompts shown and the focus requests.
class FakePromptBarView : public GKT_PromptBarView {
public:
    static constexpr int kEdit = 1;
    static constexpr int kPrompt = 2;

    bool control_exists(int id) const override { return id == kEdit || id == kPrompt; }
    std::string get_control_text(int id) const override {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void set_control_text(int id, const std::string& text) override {
        texts[id] = text;
        if (id == kPrompt) prompts.push_back(text);
    }
    bool control_has_focus(int id) const override { return focused == id; }
    void focus_control(int id) override { focused = id; }
    void make_image_button(int) override {}
    void set_button_image(int, int, int) override {}
    plat::Rect get_bar_rect() const override { return {}; }
    plat::Rect get_control_rect(int) const override { return {}; }
    void move_control(int, const plat::Rect&) override {}
    void repaint_bar() override {}

    std::map<int, std::string> texts;
    std::vector<std::string> prompts;
    int focused = -1;
};

// The view's window: counts the set-cursor requests states send it.
class ScriptWindow : public plat::Wnd {
public:
    bool on_set_cursor(int hit_test, int mouse_message) override {
        cursor_requests.push_back({hit_test, mouse_message});
        return false;
    }
    std::vector<std::pair<int, int>> cursor_requests;
};

// A document and a stand-in for its CAD view, for driving the interaction
// states with input messages: an 800 x 600 window on a fake host whose mapper
// shows world (0, 0) - (80, 60), so one world unit is 10 pixels and world
// (x, y) lies at device (10 x, 600 - 10 y); a prompt line; and what the view
// does after each message (record an undo step for a completed action).
//
// The document is initialised: the drawing aids have their defaults (snap,
// ortho and tracking on, the grid hidden), and one undo step "Created New
// Document" is recorded.
class StateScript {
public:
    using DocFactory = std::function<std::unique_ptr<GKT_Doc>(const GKT_DocServices&)>;

    explicit StateScript(const DocFactory& make_doc = {}) {
        services.undo_settings = &user.settings;
        services.store = user.store.get();
        services.default_extension = "fea";
        services.snap_registry_key = "Software\\Orvexa\\Test\\Snap";
        document = make_doc ? make_doc(services) : std::make_unique<GKT_Doc>(services);
        document->OnNewDocument();
        mapper.attach(&window, &document->get_units(), &document->get_number_formats(), &document->get_hook_table(),
                      std::string());
        mapper.fit_to_window(&window, nullptr);
        mapper.set_world_origin(0.0, 60.0);
        mapper.set_world_size(80.0, 60.0);
        bar.set_view(&bar_view);
        bar.bind_controls(FakePromptBarView::kEdit, FakePromptBarView::kPrompt, -1, -1);
        machine().set_prompt_bar(&bar);
    }
    ~StateScript() { machine().set_prompt_bar(nullptr); }
    StateScript(const StateScript&) = delete;
    StateScript& operator=(const StateScript&) = delete;

    GKT_Doc& doc() { return *document; }
    GKT_StateMachine& machine() { return *document->get_state_machine(); }
    GKT_EntityManager& entities() { return document->get_entity_manager(); }
    GKT_PolylineInput& input() { return *document->get_context().get_polyline_input(); }
    int state() { return machine().current_state(); }
    int substate() { return machine().current_substate(); }

    // What the view does with an event: send it and, when it completed an
    // action, ask for the action's name and record an undo step under it.
    bool send(GKT_Event& event) {
        machine().dispatch_event(event);
        if (!event.is_handled() || event.get_result() != GKT_RESULT_COMPLETED) return event.is_handled();
        GKT_Event name(ACTION_NAME, GKT_RESULT_COMPLETED);
        machine().dispatch_event(name);
        if (!name.get_prompt_text().empty()) {
            document->save_undo_state(name.get_prompt_text(), true);
            undo_names.push_back(name.get_prompt_text());
        }
        return true;
    }

    bool mouse(int code, int x, int y, unsigned flags = 0) {
        GKT_Event event(&window, &mapper, code, flags, x, y);
        return send(event);
    }
    void move(int x, int y, unsigned flags = 0) { mouse(MOUSE_MOVE, x, y, flags); }
    // Down and up at a point, after a move there.
    void click(int x, int y, unsigned flags = 0) {
        move(x, y, flags);
        mouse(LEFT_BUTTON_DOWN, x, y, flags | plat::MK_LBUTTON);
        mouse(LEFT_BUTTON_UP, x, y, flags);
    }
    void click_world(double x, double y) { click(device_x(x), device_y(y)); }
    bool key(int code, int vk) {
        GKT_Event event(&window, &mapper, code, vk);
        return send(event);
    }
    bool wheel(int x, int y, int delta, unsigned flags = 0) {
        const plat::Point screen = window.ClientToScreen({x, y});
        GKT_Event event(&window, &mapper, MOUSE_WHEEL, flags, screen.x, screen.y, delta);
        const bool handled = send(event);
        move(x, y, flags);
        return handled;
    }
    // What the prompt line sends: the code alone, without view or mapper.
    bool prompt_key(int code) {
        GKT_Event event(code, GKT_RESULT_RETURN);
        return send(event);
    }
    // Types into the prompt line and presses Enter there.
    bool type(const std::string& text) {
        bar_view.set_control_text(FakePromptBarView::kEdit, text);
        return prompt_key(ENTER_KEY);
    }
    bool escape() { return prompt_key(ESCAPE_KEY); }
    std::string typed_text() const { return bar_view.get_control_text(FakePromptBarView::kEdit); }

    int cursor() {
        GKT_Event event(&window, &mapper, SET_CURSOR, &window, plat::HTCLIENT, int(plat::MouseInput::Kind::move));
        send(event);
        return event.get_cursor();
    }
    std::pair<int, std::string> context_menu() {
        GKT_Event event(&window, &mapper, CONTEXT_MENU, 0u, 400, 300);
        send(event);
        return {event.get_prompt_id(), event.get_prompt_text()};
    }
    std::string prompt() const { return bar_view.get_control_text(FakePromptBarView::kPrompt); }

    int device_x(double x) const { return mapper.world_to_device(x, 0.0).x; }
    int device_y(double y) const { return mapper.world_to_device(0.0, y).y; }
    DPoint world(int x, int y) const { return mapper.device_to_world(x, y); }

    // The fixed vertices of the polyline input (without the rubber-band vertex).
    std::vector<DPoint> fixed_vertices() {
        std::vector<DPoint> points;
        for (int i = 0; i + 1 < input().get_vertex_count(); ++i) points.push_back(input().get_vertex_point(i));
        return points;
    }

    // Every entity but the polyline input, in drawing order.
    std::vector<CEntity*> drawn_entities() {
        std::vector<CEntity*> found;
        for (CEntity* e : entities().entities())
            if (e != &input()) found.push_back(e);
        return found;
    }

    ScratchUser user;
    GKT_DocServices services;
    std::unique_ptr<GKT_Doc> document;
    ScriptWindow window;
    FakeWindowHost host{{800, 600}, &window};
    GKT_ViewMapper mapper;
    FakePromptBarView bar_view;
    GKT_PromptBar bar;
    std::vector<std::string> undo_names;
};

inline testing::AssertionResult SamePoint(const DPoint& a, const DPoint& b) {
    if (std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

inline testing::AssertionResult SamePoints(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " points, not " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        testing::AssertionResult same = SamePoint(a[i], b[i]);
        if (!same) return same << " at " << i;
    }
    return testing::AssertionSuccess();
}

}  // namespace cad_test
