#include "app/interface_view.h"

#include <cmath>

#include "app/interface_frame.h"
#include "app/product_resources.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/view_mapper.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// Longer than any pair of numbers written in full: such a text is no point.
constexpr std::size_t kMaxTypedLength = 256;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The whole text is one finite number, blanks after it allowed.
bool to_number(const std::string& text, double& value) {
    const char* end = nullptr;
    value = plat::parse_double(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return false;
    while (is_blank(*end)) ++end;
    return *end == '\0';
}

// A number at the start of the text; what follows it is ignored. False
// when no number starts there, or it is not finite.
bool to_leading_number(const std::string& text, double& value) {
    const char* end = nullptr;
    value = plat::parse_double(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(value);
}

// Typed text short enough to be a point, without control characters.
bool is_typed_text(const std::string& text) {
    if (text.size() > kMaxTypedLength) return false;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

// The two numbers of a typed point as text: the first run of number
// characters with its exponent, and everything from where the next run
// starts after another character. A "<" after the first run marks a
// distance and an angle.
struct NumberRuns {
    std::string first;
    std::string second;
    bool angle = false;
};
NumberRuns scan_number_runs(const std::string& text) {
    enum class Scan { before_first, in_first, between, in_second };
    Scan scan = Scan::before_first;
    NumberRuns runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (scan) {
            case Scan::before_first:
                if (IsNumberChar(c)) {
                    runs.first += c;
                    scan = Scan::in_first;
                }
                break;
            case Scan::in_first:
                if (IsNumberChar(c)) {
                    runs.first += c;
                } else if (const std::size_t length = ExponentMarkAt(text, i)) {
                    runs.first += text.substr(i, length);
                    i += length - 1;
                } else {
                    if (c == '<') runs.angle = true;
                    scan = Scan::between;
                }
                break;
            case Scan::between:
                if (c == '<') {
                    runs.angle = true;
                } else if (IsNumberChar(c)) {
                    runs.second += c;
                    scan = Scan::in_second;
                }
                break;
            case Scan::in_second: runs.second += c; break;
        }
    }
    return runs;
}

// The model view's commands that the framework's view already serves; the
// model view replaces them with its own.
const std::pair<unsigned, unsigned> kServedCommands[] = {
    {QV_CMD_ZOOM_IN, GKT_CMD_ZOOM_IN},         {QV_CMD_ZOOM_OUT, GKT_CMD_ZOOM_OUT},
    {QV_CMD_ZOOM_WINDOW, GKT_CMD_ZOOM_WINDOW}, {QV_CMD_ZOOM_MOUSE, GKT_CMD_ZOOM_MOUSE},
    {QV_CMD_PAN, GKT_CMD_PAN},                 {QV_CMD_GRID_SETTINGS, GKT_CMD_GRID_SETTINGS},
    {QV_CMD_SNAP_SETTINGS, GKT_CMD_SNAP_SETTINGS},
};
// The arrow keys' commands: the framework's view pans by the keys.
const std::pair<unsigned, int> kPanKeys[] = {
    {QV_CMD_PAN_DOWN, plat::VK_DOWN},
    {QV_CMD_PAN_LEFT, plat::VK_LEFT},
    {QV_CMD_PAN_RIGHT, plat::VK_RIGHT},
    {QV_CMD_PAN_UP, plat::VK_UP},
};

}  // namespace

bool ParseCoordinateText(const std::string& input, DPoint& numbers, TypedPointKind* kind) {
    if (!is_typed_text(input)) return false;
    std::string text = input;
    TypedPointKind found = TypedPointKind::absolute;
    if (const std::size_t at = text.find('@'); at != std::string::npos) {
        if (!kind) return false;
        text[at] = ' ';
        std::size_t lead = 0;
        while (lead < text.size() && is_blank(text[lead])) ++lead;
        text.erase(0, lead);
        found = text.find('<') != std::string::npos ? TypedPointKind::distance_angle : TypedPointKind::relative;
    }
    const NumberRuns runs = scan_number_runs(text);
    if (runs.first.empty() || runs.second.empty()) return false;
    double a = 0.0, b = 0.0;
    if (!to_number(runs.first, a) || !to_number(runs.second, b)) return false;
    numbers = DPoint{a, b};
    if (kind) *kind = runs.angle ? TypedPointKind::distance_angle : found;
    return true;
}

bool ParsePlainPointText(const std::string& text, DPoint& point) {
    if (!is_typed_text(text) || text.find('@') != std::string::npos) return false;
    const NumberRuns runs = scan_number_runs(text);
    double x = 0.0, y = 0.0;
    if (!to_leading_number(runs.first, x) || !to_leading_number(runs.second, y)) return false;
    point = DPoint{x, y};
    return true;
}

CInterfaceView::CInterfaceView() {
    GKT_ViewMapper& mapper = *mapper_address();
    mapper.set_world_size(kFirstWindow, kFirstWindow);
    mapper.set_world_origin(-kFirstWindow / 2, kFirstWindow / 2);
    mapper.set_device_size(800, 600);
    mapper.set_device_origin(0, 0);
    // The editing states' filters: whole entities picked (24), vertices,
    // segments (option 126) and data links.
    filters_[0].set_mode(kFilterWholeEntities);
    filters_[0].set_state_code(24);
    filters_[1].set_mode(kFilterVertexSelection);
    filters_[2].set_mode(kFilterSegmentMarks);
    filters_[2].set_pick_option(126);
    filters_[3].set_mode(kFilterDataLinks);
    for (CEntityFilter& filter : filters_) filter.set_view(mapper_address(), this);

    for (const auto& [model, framework] : kServedCommands) {
        on_command(model, [this, id = framework] { plat::route_command(*this, id); });
        on_update(model, [this, id = framework](plat::CmdUI& ui) {
            plat::CmdUI served(id);
            plat::route_update(*this, served);
            ui.Enable(served.enabled());
            ui.SetCheck(served.check());
        });
    }
    for (const auto& [command, key] : kPanKeys)
        on_command(command, [this, vk = key] { relay_key(KEY_DOWN, vk, 1, 0); });
    on_command(QV_CMD_LIMITS, [this] { settings_dialog(GKT_DIALOG_LIMITS); });
    // The framework's eraser does nothing in this view, and a text box would
    // stay empty with nothing to type its text in: both wait, greyed, for
    // the model view's editing.
    on_update(GKT_CMD_TOOL_ERASER, [](plat::CmdUI& ui) { ui.Enable(false); });
    on_update(GKT_CMD_TOOL_TEXT_BOX, [](plat::CmdUI& ui) { ui.Enable(false); });
}

void CInterfaceView::OnInitialUpdate() {
    ZoomToExtents();
    GKT_ViewCAD::OnInitialUpdate();
}

void CInterfaceView::OnDraw(plat::Dc& dc) {
    if (fit_pending_) FitMapperToExtents();
    GKT_ViewCAD::OnDraw(dc);
}

void CInterfaceView::on_size(plat::Size size) {
    GKT_ViewCAD::on_size(size);
    get_mapper()->set_device_size(size.cx, size.cy);
}

void CInterfaceView::on_mouse(const plat::MouseInput& input) {
    cursor_ = input.point;
    pointer_inside_ = true;
    // After a click the command line takes what the user types next.
    if (input.kind == plat::MouseInput::Kind::left_up)
        if (plat::MDIChildWnd* child = dynamic_cast<plat::MDIChildWnd*>(GetParentFrame()))
            if (auto* frame = dynamic_cast<CInterfaceFrame*>(child->GetMDIFrame())) frame->FocusPromptBar();
    GKT_ViewCAD::on_mouse(input);
}

void CInterfaceView::on_wheel(const plat::WheelInput& wheel) {
    // A running tool takes the wheel as the framework gives it.
    if (mode_running()) {
        GKT_ViewCAD::on_wheel(wheel);
        return;
    }
    OnMouseWheel(wheel.flags, wheel.delta, wheel.screen);
}

void CInterfaceView::on_hover(plat::Point client, unsigned flags) {
    OsnapHover(client.x, client.y);
    GKT_ViewCAD::on_hover(client, flags);
}

void CInterfaceView::ZoomToExtents() { FitMapperToExtents(); }

void CInterfaceView::FitMapperToExtents() {
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_EntityManager* manager = get_context().get_entity_manager();
    if (!manager) {
        if (GKT_Doc* doc = get_cad_document()) manager = &doc->get_entity_manager();
    }
    const plat::Rect client = GetClientRect();
    if (client.width() > 0 && client.height() > 0) {
        mapper.set_device_size(client.width(), client.height());
        mapper.set_device_origin(client.left, client.top);
    }
    if (manager) {
        DPoint top_left, bottom_right;
        manager->get_extents(&mapper, top_left, bottom_right);
        // Nothing that has extents is drawn: the extents are made up.
        bool drawn = false;
        for (const CEntity* e : manager->entities())
            drawn = drawn || (e->is_active() && e->is_visible() && e->get_extents_class() != kExtentsNone);
        if (!drawn) top_left = bottom_right = DPoint{0.0, 0.0};
        const double width = bottom_right.x - top_left.x, height = top_left.y - bottom_right.y;
        if (width > 0.0 && height > 0.0) {
            mapper.set_world_size(width, height);
            mapper.set_world_origin(top_left);
        } else {
            // Extents without an area (nothing drawn yet, or all on one
            // line) keep the first window about their centre (the origin
            // while nothing is drawn), so that what is typed next shows.
            const double left = (top_left.x + bottom_right.x - kFirstWindow) / 2;
            const double top = (top_left.y + bottom_right.y + kFirstWindow) / 2;
            mapper.zoom_to_window(left, top, left + kFirstWindow, top - kFirstWindow, this, nullptr, false);
        }
    }
    fit_pending_ = false;
}

bool CInterfaceView::OnMouseWheel(unsigned flags, int delta, plat::Point screen) {
    const plat::Point at = ScreenToClient(screen);
    get_mapper()->zoom_by_wheel(this, flags, delta, at.x, at.y, nullptr);
    Invalidate();
    return true;
}

bool CInterfaceView::mode_running() const {
    const GKT_Doc* doc = get_cad_document();
    return doc && !doc->is_idle();
}

bool CInterfaceView::OsnapHover(int x, int y) {
    if (!mode_running()) return false;
    GKT_Doc* doc = get_cad_document();
    // The guides of what it took show over the picture (GKT_ViewCAD::on_hover).
    return doc && doc->get_entity_manager().osnap_hover(get_mapper(), x, y, snap_filter(), nullptr);
}

void CInterfaceView::RefreshCursor() {
    // With the mouse gone from the view, a move replayed at its last point
    // would leave the data tip and the operation's cursor there, where the
    // mouse no longer is; they follow it when it comes back.
    if (!pointer_inside_) return;
    // Through the hooks, so that a derived view's routing sees them.
    on_mouse({plat::MouseInput::Kind::move, cursor_, 0});
    on_set_cursor(plat::HTCLIENT, 0);
}

void CInterfaceView::on_leave() {
    pointer_inside_ = false;
    GKT_ViewCAD::on_leave();
}

DPoint CInterfaceView::GetCursorWorldPoint() { return get_mapper()->device_to_world(cursor_.x, cursor_.y); }

bool CInterfaceView::ParseTypedPoint(const std::string& text, DPoint& point, TypedPointKind* kind) {
    if (text.empty()) return false;
    if (ParseCoordinateText(text, point, kind)) return true;
    plat::message_box(kind ? kTypedFormsMessage : kAbsoluteFormMessage, std::string(),
                      plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;
}

DPoint CInterfaceView::GetSnappedPoint(plat::Point device, bool all_entities, bool show_marker) {
    GKT_PickQuery query(get_mapper(), device.x, device.y);
    query.set_all_entities(all_entities);
    query.set_include_anchors(true);
    query.set_show_marker(show_marker);
    query.set_distance_limit(false, kSnapDistance);
    query.set_excluded_entities(snap_filter(), nullptr);
    add_snap_candidates(query);
    GKT_Doc* doc = get_cad_document();
    return doc ? doc->get_entity_manager().snap_point(&query) : get_mapper()->device_to_world(device.x, device.y);
}

void CInterfaceView::reset_filters() {
    for (CEntityFilter& filter : filters_) {
        filter.clear();
        filter.set_enabled(true);
    }
}
