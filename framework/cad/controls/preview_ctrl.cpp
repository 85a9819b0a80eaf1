#include "framework/cad/controls/preview_ctrl.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "framework/cad/document/cad_doc.h"
#include "framework/entities/entity.h"

namespace {

GKT_PreviewRulerMaker& ruler_maker() {
    static GKT_PreviewRulerMaker maker;
    return maker;
}

// Neither half of the coordinate's bits equals that of the largest double.
bool coordinate_set(double value) {
    std::uint64_t bits = 0, max_bits = 0;
    const double largest = DBL_MAX;
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&max_bits, &largest, sizeof max_bits);
    return std::uint32_t(bits) != std::uint32_t(max_bits) && std::uint32_t(bits >> 32) != std::uint32_t(max_bits >> 32);
}

}  // namespace

GKT_PreviewCtrl::GKT_PreviewCtrl() : view_{DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX} {
    manager_.set_grid(kGridHidden, false);
    manager_.set_sort_on_add(true);
}

GKT_PreviewCtrl::~GKT_PreviewCtrl() {
    tooltip_.DestroyWindow();
    manager_.delete_all();
}

void GKT_PreviewCtrl::set_ruler_maker(GKT_PreviewRulerMaker maker) { ruler_maker() = std::move(maker); }

bool GKT_PreviewCtrl::attach(plat::Dialog* dialog, GKT_Context* context, int control_id) {
    if (!dialog || !SubclassDlgItem(control_id, dialog)) return false;
    dialog_ = dialog;
    mapper_.fit_to_window(this, nullptr);
    mapper_.attach(this, context ? context->get_units() : nullptr, context ? context->get_number_formats() : nullptr,
                   context ? context->get_hook_table() : nullptr, "Dialog", -1);
    // The tip window: one tool over the whole control, shown only with a data tip.
    if (tooltip_.Create(this)) {
        plat::ToolInfo tool;
        tool.hwnd = GetSafeHwnd();
        tool.id = 0;
        tool.rect = GetClientRect();
        if (tooltip_.AddTool(tool)) {
            tooltip_.SetMaxTipWidth(32767);
            tooltip_.SetDelayTime(plat::TTDT_AUTOPOP, 32767);
            tooltip_.SetDelayTime(plat::TTDT_INITIAL, 50);
            tooltip_.SetDelayTime(plat::TTDT_RESHOW, 50);
        }
        tooltip_.Activate(false);
    }
    return true;
}

bool GKT_PreviewCtrl::add_scale_ruler() {
    if (ruler_) return true;
    const GKT_PreviewRulerMaker& maker = ruler_maker();
    if (!maker.make) return false;
    std::unique_ptr<CEntity> ruler = maker.make();
    if (!ruler) return false;
    ruler->set_visible(true);
    ruler_ = ruler.release();
    manager_.add_entity(ruler_, true);
    return true;
}

void GKT_PreviewCtrl::set_view_rect(double x1, double y1, double x2, double y2) {
    view_[0] = x1;
    view_[1] = y1;
    view_[2] = x2;
    view_[3] = y2;
}

bool GKT_PreviewCtrl::view_rect_set() const {
    for (double v : view_)
        if (!coordinate_set(v)) return false;
    return true;
}

bool GKT_PreviewCtrl::copy_to_clipboard() {
    manager_.set_clipboard_mode(kClipboardDefault, 1);
    return manager_.copy_to_clipboard(this, &mapper_);
}

void GKT_PreviewCtrl::paint(plat::Dc& dc) {
    if (!dialog_) return;
    plat::Rect margins{0, 0, 0, 0};
    if (ruler_ && ruler_->is_visible() && ruler_maker().pixel_size) {
        const plat::Size size = ruler_maker().pixel_size(*ruler_, *this);
        margins = {size.cx, 0, 0, size.cy};
    }
    if (view_rect_set()) {
        mapper_.zoom_to_window(view_[0], view_[1], view_[2], view_[3], this, &margins, false);
    } else {
        DPoint top_left, bottom_right;
        manager_.get_extents(&mapper_, top_left, bottom_right);
        mapper_.zoom_to_window(top_left.x, top_left.y, bottom_right.x, bottom_right.y, this, &margins, true);
        mapper_.zoom_by_factor(this, kFitZoomOut, nullptr);
    }
    const int saved = dc.SaveDC();
    const plat::Rect client = GetClientRect();
    dc.IntersectClipRect(client.left, client.top, client.right, client.bottom);
    manager_.draw_all(dc, &mapper_);
    dc.RestoreDC(saved);
}

void GKT_PreviewCtrl::on_size(plat::Size size) {
    if (mapper_.is_ready()) mapper_.set_device_size_keep_centre(size.cx, size.cy);
    // The tip's tool keeps covering the whole control.
    plat::ToolInfo tool;
    if (tooltip_.has_window() && tooltip_.GetToolInfo(tool, GetSafeHwnd(), 0)) {
        tool.rect = {0, 0, size.cx, size.cy};
        tooltip_.SetToolInfo(tool);
    }
}

void GKT_PreviewCtrl::on_mouse(const plat::MouseInput& input) {
    if (input.kind == plat::MouseInput::Kind::move && dialog_) {
        std::string text;
        CEntity* found = nullptr;
        manager_.data_tip_text(input.point.x, input.point.y, &mapper_, text, found, this, kAnyGroup);
        if (tooltip_.has_window()) {
            if (!text.empty()) {
                const plat::Colour wanted = mapper_.get_colour_mode() == GKT_COLOUR_NORMAL
                                                ? plat::GetSysColor(plat::COLOR_INFOBK)
                                                : plat::rgb(255, 255, 255);
                if (tooltip_.GetTipBkColor() != wanted) tooltip_.SetTipBkColor(wanted);
                tooltip_.UpdateTipText(text, GetSafeHwnd(), 0);
                tooltip_.Activate(true);
            } else {
                tooltip_.Activate(false);
            }
        }
    }
    Default();
}

bool GKT_PreviewCtrl::PreTranslateMessage(plat::Message& message) {
    if (tooltip_.has_window() && message.hwnd == GetSafeHwnd()) tooltip_.RelayEvent(message);
    return false;
}
