#include "framework/cad/view/view_cad.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "framework/cad/controls/do_modal.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/frame_services.h"
#include "framework/core/number_formats.h"
#include "framework/core/units.h"
#include "framework/entities/entity.h"
#include "plat/command.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/resources.h"

namespace {

constexpr double kZoomInFactor = 0.9;
constexpr double kSymbolScale = 1.0 / 0.9;
// The tools' filter slot (the document fills it with the drawing tools).
constexpr int kToolSlot = 0;

// The framework's cursor resources.
struct CursorResource {
    int cursor;
    int resource;
};
constexpr CursorResource kCursorResources[] = {
    {GKT_CURSOR_ZOOM_WINDOW, 23064},
    {GKT_CURSOR_ZOOM_MOUSE, 23066},
    {GKT_CURSOR_SELECT, 23071},
    {GKT_CURSOR_PAN, 23065},
};

struct StateCommand {
    unsigned id;
    int state;
};
constexpr StateCommand kToolCommands[] = {
    {GKT_CMD_TOOL_ARROW, GKT_S_ADD_TOOLS_ARROW},
    {GKT_CMD_TOOL_MEASURE, GKT_S_ADD_TOOLS_MEASURE},
    {GKT_CMD_TOOL_PENCIL, GKT_S_ADD_TOOLS_PENCIL},
    {GKT_CMD_TOOL_POLYLINE, GKT_S_ADD_TOOLS_POLYLINE},
    {GKT_CMD_TOOL_POLYGON, GKT_S_ADD_TOOLS_POLYGON},
    {GKT_CMD_TOOL_RECTANGLE, GKT_S_ADD_TOOLS_RECT},
    {GKT_CMD_TOOL_CIRCLE, GKT_S_ADD_TOOLS_CIRCLE},
    {GKT_CMD_TOOL_LOAD_IMAGE, GKT_S_ADD_TOOLS_LOAD_IMAGE},
    {GKT_CMD_TOOL_DIM_ANGLE, GKT_S_ADD_TOOLS_DIM_ANGLE},
    {GKT_CMD_TOOL_DIM_WIDTH, GKT_S_ADD_TOOLS_DIM_WIDTH},
    {GKT_CMD_TOOL_LINE, GKT_S_ADD_TOOLS_LINE},
    {GKT_CMD_TOOL_DIM_LENGTH, GKT_S_ADD_TOOLS_DIM_LENGTH},
    {GKT_CMD_TOOL_DIM_HEIGHT, GKT_S_ADD_TOOLS_DIM_HEIGHT},
    {GKT_CMD_TOOL_WATER_LEVEL, GKT_S_ADD_TOOLS_WATER_LEVEL},
    {GKT_CMD_TOOL_AXES, GKT_S_ADD_TOOLS_AXES},
    {GKT_CMD_TOOL_TEXT_BOX, GKT_S_ADD_TOOLS_TEXT_BOX},
};

}  // namespace

GKT_ContextMenu::~GKT_ContextMenu() = default;

bool GKT_QXContextMenu::LoadMenu(int id) {
    shown_ = plat::Menu();
    if (id <= 0) return false;
    return resources_ ? menu_.LoadMenu(unsigned(id), *resources_) : menu_.LoadMenu(unsigned(id));
}

plat::Menu* GKT_QXContextMenu::show(const QXMenu* popup) {
    if (!popup) return nullptr;
    shown_ = popup->ToMenu();
    return &shown_;
}

plat::Menu* GKT_QXContextMenu::FindPopupByText(const std::string& text) { return show(menu_.FindPopupByText(text)); }

plat::Menu* GKT_QXContextMenu::GetSubMenu(int position) { return show(menu_.GetSubMenu(position)); }

void GKT_DataTip::Activate(bool active) {
    if (active == active_) return;
    active_ = active;
    changed();
}

void GKT_DataTip::UpdateTipText(const std::string& text) {
    if (text == text_ && !popped_) return;
    text_ = text;
    popped_ = false;
    changed();
}

void GKT_DataTip::SetTipBkColor(plat::Colour colour) {
    if (colour == background_) return;
    background_ = colour;
    changed();
}

void GKT_DataTip::Pop() {
    if (popped_) return;
    popped_ = true;
    changed();
}

void GKT_DataTip::relay(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    switch (input.kind) {
    case Kind::left_down:
    case Kind::left_double:
    case Kind::right_down:
    case Kind::middle_down:
    case Kind::middle_double: Pop(); break;
    default: break;
    }
}

void GKT_DataTip::changed() {
    if (listener_) listener_(*this);
}

GKT_ViewCAD::GKT_ViewCAD() {
    add_commands();
    // The toolkit shows the tip the view keeps up to date.
    data_tip_.set_listener([this](const GKT_DataTip& tip) {
        plat::WindowHost* window = host();
        if (!window) return;
        if (tip.shown())
            window->show_tip(tip.text(), tip.background());
        else
            window->hide_tip();
    });
}

GKT_ViewCAD::~GKT_ViewCAD() {
    if (label_store_) mapper_.save_label_style(*label_store_, label_key_);
}

GKT_Doc* GKT_ViewCAD::get_cad_document() const { return dynamic_cast<GKT_Doc*>(GetDocument()); }

GKT_StateMachine* GKT_ViewCAD::get_state_machine() const { return context_.get_state_machine(); }

int GKT_ViewCAD::current_state() const {
    const GKT_StateMachine* machine = get_state_machine();
    return machine ? machine->current_state() : GKT_S_ROOT;
}

GKT_FrameServices* GKT_ViewCAD::frame_services() const {
    if (frame_services_) return frame_services_;
    plat::FrameWnd* frame = GetParentFrame();
    if (!frame) return nullptr;
    if (auto* child = dynamic_cast<plat::MDIChildWnd*>(frame); child && child->GetMDIFrame()) {
        if (auto* services = dynamic_cast<GKT_FrameServices*>(child->GetMDIFrame())) return services;
    }
    if (auto* services = dynamic_cast<GKT_FrameServices*>(frame)) return services;
    if (frame->app() && frame->app()->main_window())
        return dynamic_cast<GKT_FrameServices*>(frame->app()->main_window());
    return nullptr;
}

void GKT_ViewCAD::set_resources(const plat::ResourceChain* resources) {
    resources_ = resources;
    cursor_loads_.clear();
}

const plat::ResourceChain* GKT_ViewCAD::resources() const {
    if (resources_) return resources_;
    plat::FrameWnd* frame = GetParentFrame();
    return frame && frame->app() ? &frame->app()->resources() : nullptr;
}

plat::CmdTarget& GKT_ViewCAD::command_target() {
    plat::FrameWnd* frame = GetParentFrame();
    if (!frame) return *this;
    if (frame->app() && frame->app()->main_window()) return *frame->app()->main_window();
    if (auto* child = dynamic_cast<plat::MDIChildWnd*>(frame); child && child->GetMDIFrame())
        return *child->GetMDIFrame();
    return *frame;
}

// Commands

void GKT_ViewCAD::add_commands() {
    on_command(GKT_CMD_ZOOM_ALL, [this] { zoom_all(); });
    on_command(GKT_CMD_ZOOM_IN, [this] {
        zoom_or_scale([this] {
            mapper_.zoom_by_factor(this, kZoomInFactor, nullptr);
            Invalidate();
        });
    });
    // At the finest scale Zoom In would do nothing; with the fixed scale on it opens the scale dialog.
    on_update(GKT_CMD_ZOOM_IN, [this](plat::CmdUI& ui) { ui.Enable(mapper_.is_fixed_scale() || mapper_.can_zoom_in()); });
    on_command(GKT_CMD_ZOOM_OUT, [this] {
        zoom_or_scale([this] {
            mapper_.zoom_by_factor(this, 1.0 / kZoomInFactor, nullptr);
            Invalidate();
        });
    });
    add_state_command(GKT_CMD_PAN, GKT_S_PAN);
    add_state_command(GKT_CMD_ZOOM_WINDOW, GKT_S_ZOOM_WINDOW);
    add_state_command(GKT_CMD_ZOOM_MOUSE, GKT_S_ZOOM_MOUSE);
    add_state_command(GKT_CMD_VERTEX_ADD, GKT_S_VERTEX_ADD);
    add_state_command(GKT_CMD_VERTEX_DELETE, GKT_S_VERTEX_DELETE);
    add_state_command(GKT_CMD_VERTEX_MOVE, GKT_S_VERTEX_MOVE);
    for (const StateCommand& tool : kToolCommands) add_state_command(tool.id, tool.state, true);

    on_command(GKT_CMD_SCALE, [this] { settings_dialog(GKT_DIALOG_SCALE); });
    on_update(GKT_CMD_SCALE, [this](plat::CmdUI& ui) { ui.SetCheck(mapper_.is_fixed_scale() ? 1 : 0); });
    on_command(GKT_CMD_LINK_VIEWS, [this] { mapper_.set_linked_views(!GKT_ViewMapper::GetLinkedViews()); });
    on_update(GKT_CMD_LINK_VIEWS, [](plat::CmdUI& ui) { ui.SetCheck(GKT_ViewMapper::GetLinkedViews() ? 1 : 0); });

    add_data_tip_command(GKT_CMD_DATA_TIPS_MAX, kDataTipMax);
    add_data_tip_command(GKT_CMD_DATA_TIPS_MIN, kDataTipMin);
    add_data_tip_command(GKT_CMD_DATA_TIPS_OFF, kDataTipOff);
    add_data_tip_command(GKT_CMD_DATA_TIPS_VALUE, kDataTipValue);

    on_command(GKT_CMD_TOOL_ERASER, [] {});
    on_update(GKT_CMD_TOOL_ERASER, [this](plat::CmdUI& ui) {
        GKT_EntityManager* manager = context_.get_entity_manager();
        const bool has_tools = manager && manager->filter_list_count(kToolSlot) > 0;
        ui.Enable(has_tools);
        ui.SetCheck(has_tools && current_state() == GKT_S_TOOLS_ERASER ? 1 : 0);
    });
    on_command(GKT_CMD_DONE, [this] { send_simple_event(ENTER_KEY); });
    on_update(GKT_CMD_DONE, [](plat::CmdUI&) {});
    on_command(GKT_CMD_CANCEL, [this] { send_simple_event(ESCAPE_KEY); });
    on_command(GKT_CMD_SELECTION_FILTER, [] {});
    on_update(GKT_CMD_SELECTION_FILTER, [](plat::CmdUI&) {});

    add_option_command(GKT_CMD_SNAP, kOptionSnap);
    add_option_command(GKT_CMD_ORTHO, kOptionOrtho);
    add_option_command(GKT_CMD_OBJECT_SNAP, kOptionTracking);
    on_command(GKT_CMD_GRID_SETTINGS, [this] {
        if (GKT_Doc* doc = get_cad_document()) doc->drawing_aid_dialog(0);
    });
    on_command(GKT_CMD_SNAP_SETTINGS, [this] {
        if (GKT_Doc* doc = get_cad_document()) doc->drawing_aid_dialog(1);
    });
    on_command(GKT_CMD_GRID, [this] {
        if (GKT_EntityManager* manager = context_.get_entity_manager()) manager->set_grid(kGridToggle, true);
        repaint_main_window();
    });
    // Checked while the grid shows, as the GRID pane lights up.
    on_update(GKT_CMD_GRID, [this](plat::CmdUI& ui) {
        GKT_EntityManager* manager = context_.get_entity_manager();
        ui.SetCheck(manager && manager->grid_code() == kGridShown ? 1 : 0);
    });
}

void GKT_ViewCAD::add_state_command(unsigned id, int state, bool tool) {
    const bool zoom = id == GKT_CMD_ZOOM_WINDOW || id == GKT_CMD_ZOOM_MOUSE;
    on_command(id, [this, state, tool, zoom] {
        const auto start = [this, state, tool] {
            if (tool) {
                if (GKT_Doc* doc = get_cad_document()) doc->start_tool_state(state);
            } else if (GKT_StateMachine* machine = get_state_machine()) {
                machine->start_state(state);
            }
        };
        if (zoom)
            zoom_or_scale(start);
        else
            start();
    });
    on_update(id, [this, state](plat::CmdUI& ui) { ui.SetCheck(current_state() == state ? 1 : 0); });
}

void GKT_ViewCAD::add_data_tip_command(unsigned id, int mode) {
    on_command(id, [this, mode] {
        if (GKT_EntityManager* manager = context_.get_entity_manager()) manager->set_data_tip_mode(mode, true);
        repaint_main_window();
    });
    on_update(id, [this, mode](plat::CmdUI& ui) {
        const GKT_EntityManager* manager = context_.get_entity_manager();
        ui.SetCheck(manager && manager->get_data_tip_mode() == mode ? 1 : 0);
    });
}

void GKT_ViewCAD::add_option_command(unsigned id, int option) {
    on_command(id, [this, option] {
        if (GKT_EntityManager* manager = context_.get_entity_manager())
            manager->set_option(option, kActionToggle, true);
        repaint_main_window();
    });
    on_update(id, [this, option](plat::CmdUI& ui) {
        const GKT_EntityManager* manager = context_.get_entity_manager();
        ui.SetCheck(manager && manager->get_option(option) ? 1 : 0);
    });
}

void GKT_ViewCAD::zoom_or_scale(const std::function<void()>& zoom) {
    if (mapper_.is_fixed_scale())
        settings_dialog(GKT_DIALOG_SCALE);
    else
        zoom();
}

void GKT_ViewCAD::zoom_all() {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return;
    DPoint top_left, bottom_right;
    manager->get_extents(&mapper_, top_left, bottom_right);
    mapper_.zoom_to_window(top_left.x, top_left.y, bottom_right.x, bottom_right.y, this, nullptr, true);
    Invalidate();
}

void GKT_ViewCAD::repaint_main_window() {
    if (GKT_Doc* doc = get_cad_document(); doc && doc->services().repaint_main_window)
        doc->services().repaint_main_window();
}

int GKT_ViewCAD::settings_dialog(int kind) {
    GKT_Doc* doc = get_cad_document();
    if (kind != GKT_DIALOG_SCALE && kind != GKT_DIALOG_RULER && kind != GKT_DIALOG_LIMITS) return -1;
    const bool metric = !doc || doc->get_units().is_metric();
    switch (kind) {
    case GKT_DIALOG_SCALE: {
        mapper_.set_metric_scale_units(metric);
        // The view's screen device: the paper unit is measured at its resolution.
        plat::Image probe(1, 1);
        plat::CairoDc dc(probe);
        double value = mapper_.get_paper_unit_size(&dc).x;
        if (!mapper_.is_fixed_scale()) value = std::floor(value * 1000.0) / 1000.0;
        double current = value;
        int fixed = mapper_.is_fixed_scale() ? 1 : 0;
        const int result = CDoModal::scale_dialog(metric, value, current, fixed);
        if (result == plat::IDOK) {
            mapper_.set_fixed_scale(fixed > 0);
            mapper_.set_scale_value(value);
            Invalidate();
        }
        return result;
    }
    case GKT_DIALOG_RULER: return CDoModal::ruler_dialog(metric, 1, 0, 1.0, false);
    default: {
        double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
        mapper_.get_visible_extent(left, bottom, right, top);
        const int result = CDoModal::limits_dialog(left, bottom, right, top);
        if (result == plat::IDOK) {
            mapper_.set_visible_window(left, bottom, right, top);
            if (doc) doc->UpdateAllViews(nullptr, 0, nullptr);
        }
        return result;
    }
    }
}

// The class library's operations

void GKT_ViewCAD::OnInitialUpdate() {
    // The class library shows the child frame maximised here; a page of the
    // frame's notebook always fills it.
    GKT_View::OnInitialUpdate();
    if (GKT_Doc* doc = get_cad_document()) context_.set_parent(&doc->get_context());
    mapper_.fit_to_window(this, nullptr);
    mapper_.attach(this, context_.get_units(), context_.get_number_formats(), context_.get_hook_table(),
                   default_title(), -1);
    mapper_.set_symbol_scale(kSymbolScale);
    // The coordinate labels look as the user left them.
    plat::FrameWnd* frame = GetParentFrame();
    plat::WinApp* app = frame ? frame->app() : nullptr;
    if (GKT_AppServices* services = AppServicesOf(app); services && app->registry_store() && !label_store_) {
        label_store_ = app->registry_store();
        label_key_ = services->get_registry_key(GKT_KEY_COORDINATES);
        mapper_.load_label_style(*label_store_, label_key_);
    }
    // The mapper draws nothing until it has a world window: a fresh view
    // shows the whole drawing (an empty one its default extent).
    if (!mapper_.is_ready()) zoom_all();
}

void GKT_ViewCAD::OnUpdate(plat::Wnd*, long, plat::Object*) {
    kept_valid_ = false;
    Invalidate(true);
}

void GKT_ViewCAD::OnDraw(plat::Dc& dc) {
    if (!mapper_.is_ready()) return;
    mapper_.apply_fixed_scale(dc);
    if (GKT_EntityManager* manager = context_.get_entity_manager()) manager->draw_all(dc, &mapper_);
}

void GKT_ViewCAD::OnBeginPrinting(plat::Dc& dc, plat::PrintInfo&) {
    mapper_.fit_print_window(dc);
    mapper_.set_device_size_keep_centre(dc.GetDeviceCaps(plat::HORZRES), dc.GetDeviceCaps(plat::VERTRES));
}

void GKT_ViewCAD::OnEndPrinting(plat::Dc&, plat::PrintInfo&) { mapper_.restore_view(); }

void GKT_ViewCAD::OnEndPrintPreview() {}

bool GKT_ViewCAD::OnEraseBkgnd(plat::Dc& dc) {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (manager && !manager->cache_not_ready()) return true;
    const plat::Rect client = GetClientRect();
    dc.FillSolidRect(client, manager ? manager->get_background_colour() : plat::Colour(0xFFFFFF));
    return true;
}

// Messages

void GKT_ViewCAD::on_paint(plat::Dc& dc) {
    bool all_stale = false;
    const std::vector<plat::Rect> stale = drag_frame().take_stale(all_stale);
    if (!drag_frame().has_frame() && !drag_frame().has_overlay()) {
        kept_valid_ = false;
        OnDraw(dc);
        return;
    }
    // A tracker's frame or the guide lines move over a drawing that stays:
    // the drawing is made once (again where it changed), and each move shows
    // it with the frame inverted over it and the guides on top.
    const plat::Rect client = GetClientRect();
    if (!kept_valid_ || all_stale || drag_frame().kept().width() < client.right ||
        drag_frame().kept().height() < client.bottom) {
        // At the screen's size, so that the shared buffer is not made again.
        plat::Image image(std::max(dc.GetDeviceCaps(plat::HORZRES), client.right),
                          std::max(dc.GetDeviceCaps(plat::VERTRES), client.bottom));
        {
            plat::CairoDc memory(image, dc.GetDeviceCaps(plat::LOGPIXELSX));
            memory.IntersectClipRect(client);
            OnDraw(memory);
        }
        drag_frame().keep_paint(image);
        kept_valid_ = true;
    } else {
        for (const plat::Rect& r : stale) {
            plat::CairoDc memory(drag_frame().kept(), dc.GetDeviceCaps(plat::LOGPIXELSX));
            memory.IntersectClipRect(r);
            memory.IntersectClipRect(client);
            OnDraw(memory);
        }
    }
    drag_frame().paint(dc);
}

void GKT_ViewCAD::update_guides(plat::Point point) {
    GKT_EntityManager* manager = context_.get_entity_manager();
    std::vector<plat::OverlayLine> lines;
    if (manager && pointer_in_view_) lines = manager->guide_lines_at(mapper_, point);
    drag_frame().set_overlay(std::move(lines));
    invalidate_drag_frame();
}

void GKT_ViewCAD::on_size(plat::Size size) {
    kept_valid_ = false;
    if (mapper_.is_ready())
        mapper_.set_device_size_keep_centre(size.cx, size.cy);
    else if (mapper_.get_window())
        // A window that gets its size after the first update: the device
        // window follows the client area until the mapper is ready.
        mapper_.fit_to_window(this, nullptr);
}

void GKT_ViewCAD::on_mouse(const plat::MouseInput& input) {
    data_tip_.relay(input);
    using Kind = plat::MouseInput::Kind;
    switch (input.kind) {
    case Kind::move:
        OnMouseMove(input.flags, input.point);
        pointer_in_view_ = true;
        update_guides(input.point);
        break;
    case Kind::left_down: OnLButtonDown(input.flags, input.point); break;
    case Kind::left_up: OnLButtonUp(input.flags, input.point); break;
    case Kind::left_double: OnLButtonDblClk(input.flags, input.point); break;
    case Kind::middle_down: OnMButtonDown(input.flags, input.point); break;
    case Kind::middle_up: OnMButtonUp(input.flags, input.point); break;
    default: break;
    }
}

void GKT_ViewCAD::on_key(const plat::KeyInput& key) {
    if (key.down)
        OnKeyDown(key.vk, key.repeat, 0);
    else
        OnKeyUp(key.vk, key.repeat, 0);
}

void GKT_ViewCAD::on_wheel(const plat::WheelInput& wheel) { OnMouseWheel(wheel.flags, wheel.delta, wheel.screen); }

bool GKT_ViewCAD::on_set_cursor(int hit_test, int mouse_message) { return OnSetCursor(this, hit_test, mouse_message); }

void GKT_ViewCAD::on_context_menu(plat::Point screen) { OnContextMenu(screen); }

void GKT_ViewCAD::on_hover(plat::Point client, unsigned flags) {
    // A hover is reported once per request: the next rest needs a new one.
    hover_tracking_ = false;
    mouse_event(MOUSE_HOVER_POINT, flags, client);
    // A vertex rested on has become a reference of the tracking.
    pointer_in_view_ = true;
    update_guides(client);
}

void GKT_ViewCAD::on_leave() {
    if (GKT_FrameServices* services = frame_services()) services->set_coordinates_text(std::string());
    hover_tracking_ = false;
    data_tip_.Pop();
    pointer_in_view_ = false;
    update_guides({});
}

bool GKT_ViewCAD::mouse_event(int code, unsigned flags, plat::Point point) {
    GKT_Event event(this, &mapper_, code, flags, point.x, point.y);
    return send_event(event);
}

bool GKT_ViewCAD::key_event(int code, int key) {
    GKT_Event event(this, &mapper_, code, key);
    return send_event(event);
}

bool GKT_ViewCAD::OnLButtonDown(unsigned flags, plat::Point point) {
    return mouse_event(LEFT_BUTTON_DOWN, flags, point);
}

bool GKT_ViewCAD::OnLButtonDblClk(unsigned flags, plat::Point point) {
    return mouse_event(LEFT_BUTTON_DOUBLE_DOWN, flags, point);
}

bool GKT_ViewCAD::OnLButtonUp(unsigned flags, plat::Point point) {
    const bool handled = mouse_event(LEFT_BUTTON_UP, flags, point);
    if (GKT_StateMachine* machine = get_state_machine(); machine && machine->get_prompt_bar())
        machine->get_prompt_bar()->focus_input();
    return handled;
}

bool GKT_ViewCAD::OnMButtonDown(unsigned flags, plat::Point point) {
    const bool handled = mouse_event(MIDDLE_BUTTON_DOWN, flags, point);
    if (current_state() == GKT_S_PAN) data_tip_.Activate(false);
    return handled;
}

bool GKT_ViewCAD::OnMButtonUp(unsigned flags, plat::Point point) { return mouse_event(MIDDLE_BUTTON_UP, flags, point); }

bool GKT_ViewCAD::OnMouseMove(unsigned flags, plat::Point point) {
    GKT_Event event(this, &mapper_, MOUSE_MOVE, flags, point.x, point.y);
    const bool handled = send_event(event);
    show_coordinates(event);
    track_mouse_hover();
    update_data_tip(flags, point);
    return handled;
}

void GKT_ViewCAD::show_coordinates(const GKT_Event& move) {
    GKT_FrameServices* services = frame_services();
    const GKT_NumberFormats* formats = context_.get_number_formats();
    if (!services || !formats) return;
    const DPoint world = move.has_world_point() ? move.get_world_point() : mapper_.device_to_world(move.get_device_point());
    services->set_coordinates_text(formats->format_point(world.x, world.y, std::string(), ",  ", std::string()));
}

bool GKT_ViewCAD::OnMouseWheel(unsigned flags, int delta, plat::Point screen) {
    const bool handled = relay_wheel(flags, delta, screen);
    return handled;
}

bool GKT_ViewCAD::relay_wheel(unsigned flags, int delta, plat::Point screen) {
    GKT_Event event(this, &mapper_, MOUSE_WHEEL, flags, screen.x, screen.y, delta);
    const bool handled = send_event(event);
    // The rubber band and the coordinates follow the zoom.
    OnMouseMove(flags, ScreenToClient(screen));
    return handled;
}

bool GKT_ViewCAD::OnKeyDown(int key, int, unsigned) { return key_event(KEY_DOWN, key); }

bool GKT_ViewCAD::OnKeyUp(int key, int, unsigned) { return key_event(KEY_UP, key); }

void GKT_ViewCAD::relay_key(int code, int key, int repeat, unsigned flags) {
    if (code == KEY_DOWN)
        OnKeyDown(key, repeat, flags);
    else if (code == KEY_UP)
        OnKeyUp(key, repeat, flags);
}

bool GKT_ViewCAD::OnSetCursor(plat::Wnd* window, int hit_test, int mouse_message) {
    GKT_Event event(this, &mapper_, SET_CURSOR, window, hit_test, mouse_message);
    if (send_event(event) && set_cursor_by_id(event.get_cursor())) return true;
    hover_tracking_ = false;
    return false;
}

void GKT_ViewCAD::OnContextMenu(plat::Point screen) {
    if (plat::FrameWnd* frame = GetParentFrame()) frame->ActivateFrame();
    data_tip_.Pop();
    show_context_menu(screen.x, screen.y);
}

void GKT_ViewCAD::track_mouse_hover() {
    if (hover_tracking_) return;
    hover_tracking_ = true;
    TrackMouseHover();
}

void GKT_ViewCAD::update_data_tip(unsigned flags, plat::Point point) {
    std::string text;
    const GKT_EntityManager* manager = context_.get_entity_manager();
    if (manager && manager->get_data_tip_mode() != kDataTipOff && IsTopLevelActive() && (flags & plat::MK_MBUTTON) == 0)
        data_tip_text_at(text, point);
    if (text.empty()) {
        data_tip_.Activate(false);
        return;
    }
    const plat::Colour background =
        mapper_.get_colour_mode() == GKT_COLOUR_NORMAL ? plat::GetSysColor(plat::COLOR_INFOBK) : plat::Colour(0xFFFFFF);
    data_tip_.SetTipBkColor(background);
    data_tip_.UpdateTipText(text);
    data_tip_.Activate(true);
}

bool GKT_ViewCAD::data_tip_text_at(std::string& text, plat::Point point) {
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager || current_state() != GKT_S_IDLE) return false;
    CEntity* found = nullptr;
    return manager->data_tip_text(point.x, point.y, &mapper_, text, found, this, kAnyGroup);
}

bool GKT_ViewCAD::send_event(GKT_Event& event) {
    GKT_StateMachine* machine = get_state_machine();
    if (!machine) return false;
    try {
        machine->dispatch_event(event);
        if (!event.is_handled() || event.get_result() != GKT_RESULT_COMPLETED) return event.is_handled();
        // Asked once: the question carries the completed result too, and a
        // state that answers it while it stays current must not be asked again.
        GKT_Event name(ACTION_NAME, GKT_RESULT_COMPLETED);
        machine->dispatch_event(name);
        if (!name.get_prompt_text().empty()) {
            if (GKT_Doc* doc = get_cad_document()) doc->save_undo_state(name.get_prompt_text(), true);
        }
        return true;
    } catch (const std::exception& error) {
        // Nothing reaches the event loop; the machine's stack is as before the offer.
        plat::message_box(std::string("The action could not be completed: ") + error.what(), std::string(),
                          plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
}

void GKT_ViewCAD::send_simple_event(int code) {
    GKT_Event event(this, &mapper_, code, 0);
    send_event(event);
}

bool GKT_ViewCAD::cursor_loads(int resource_id) {
    const auto it = cursor_loads_.find(resource_id);
    if (it != cursor_loads_.end()) return it->second;
    const plat::ResourceChain* chain = resources();
    const bool loads = chain && chain->load_cursor(unsigned(resource_id)).ok();
    cursor_loads_[resource_id] = loads;
    return loads;
}

bool GKT_ViewCAD::set_cursor_by_id(int cursor_id) {
    switch (cursor_id) {
    case GKT_CURSOR_HIDDEN: SetCursor(GKT_CURSOR_HIDDEN); return true;
    case GKT_CURSOR_ARROW: SetCursor(plat::IDC_ARROW); return true;
    default: break;
    }
    for (const CursorResource& c : kCursorResources) {
        if (c.cursor != cursor_id) continue;
        if (!cursor_loads(c.resource)) return false;
        SetCursor(c.resource);
        return true;
    }
    return false;
}

// Context menus

std::unique_ptr<GKT_ContextMenu> GKT_ViewCAD::create_context_menu() {
    return std::make_unique<GKT_QXContextMenu>(resources());
}

plat::Menu* GKT_ViewCAD::build_context_menu(GKT_ContextMenu& menu, int x, int y) {
    GKT_Event event(this, &mapper_, CONTEXT_MENU, 0u, x, y);
    if (!send_event(event)) return nullptr;
    if (!menu.LoadMenu(event.get_prompt_id())) return nullptr;
    return menu.FindPopupByText(event.get_prompt_text());
}

plat::Menu* GKT_ViewCAD::entity_context_menu(GKT_ContextMenu& menu, int x, int y, CEntity*& entity) {
    entity = nullptr;
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (!manager) return nullptr;
    const plat::Point client = ScreenToClient({x, y});
    std::string text;
    CEntity* found = nullptr;
    manager->find_entity_at(client.x, client.y, &mapper_, kCapabilityViewMenu, text, found, this, kAnyGroup);
    if (!found || found->get_context_popup_index() == -1 || found->get_context_menu_id() == 0) return nullptr;
    entity = found;
    plat::Menu* popup =
        menu.LoadMenu(found->get_context_menu_id()) ? menu.GetSubMenu(found->get_context_popup_index()) : nullptr;
    // The user sees what the menu applies to.
    picked_ = {found, found->test_state_flag(kStateSelected)};
    found->change_state_flag(kOpSet, kStateSelected);
    if (GKT_Doc* doc = get_cad_document()) doc->UpdateAllViews(nullptr, 0, nullptr);
    return popup;
}

plat::Menu* GKT_ViewCAD::extra_context_menu(GKT_ContextMenu&, int, int) { return nullptr; }

void GKT_ViewCAD::prepare_context_menu(plat::Menu&) {}

void GKT_ViewCAD::update_popup(plat::Menu& popup) {
    plat::CmdTarget& target = command_target();
    for (int i = 0; i < popup.item_count(); ++i) {
        plat::MenuItem* item = popup.item_at(i);
        if (item->popup) {
            update_popup(*item->popup);
            continue;
        }
        if (item->is_separator()) continue;
        plat::CmdUI ui(item->id);
        ui.Enable(item->is_enabled());
        ui.SetCheck(item->is_checked() ? plat::CmdUI::checked : plat::CmdUI::unchecked);
        plat::route_update(target, ui, true);
        item->flags = ui.enabled() ? item->flags & ~(plat::MF_GRAYED | plat::MF_DISABLED) : item->flags | plat::MF_GRAYED;
        item->flags = ui.check() != plat::CmdUI::unchecked ? item->flags | plat::MF_CHECKED : item->flags & ~plat::MF_CHECKED;
        if (ui.text_set()) item->text = ui.text();
    }
}

void GKT_ViewCAD::show_context_menu(int x, int y) {
    std::unique_ptr<GKT_ContextMenu> menu = create_context_menu();
    if (!menu) return;
    picked_ = {};
    CEntity* picked = nullptr;
    plat::Menu* popup = build_context_menu(*menu, x, y);
    if (!popup) popup = entity_context_menu(*menu, x, y, picked);
    if (!popup) popup = extra_context_menu(*menu, x, y);
    int command = 0;
    if (popup) {
        prepare_context_menu(*popup);
        OnSetCursor(this, plat::HTCLIENT, -1);
        update_popup(*popup);
        command = TrackPopupMenu(*popup, {x, y});
    }
    // Also when no menu came of the pick: the entity must not stay selected.
    GKT_EntityManager* manager = context_.get_entity_manager();
    if (picked && picked_.entity == picked && manager && manager->contains(picked)) {
        picked->change_state_flag(picked_.was_selected ? kOpSet : kOpClear, kStateSelected);
        if (GKT_Doc* doc = get_cad_document()) doc->UpdateAllViews(nullptr, 0, nullptr);
    }
    picked_ = {};
    if (command <= 0) return;
    context_entity_ = picked && manager && manager->contains(picked) ? picked : nullptr;
    plat::execute_command(command_target(), unsigned(command));
    context_entity_ = nullptr;
}
