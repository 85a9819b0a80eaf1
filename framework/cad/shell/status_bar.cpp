#include "framework/cad/shell/status_bar.h"

#include <algorithm>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/view/framework_ids.h"
#include "plat/busy_cursor.h"
#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/frame_host.h"
#include "plat/text.h"
#include "plat/gdi.h"

namespace {

// The system colour of menu texts (dialog.h names only the ones dialogs use).
constexpr int kColorMenuText = 7;

plat::DocTemplate* first_template(const plat::FrameWnd& frame) {
    if (!frame.app()) return nullptr;
    const std::vector<plat::DocTemplate*> templates = frame.app()->templates();
    return templates.empty() ? nullptr : templates.front();
}

}  // namespace

bool HasOpenModelDocument(const plat::FrameWnd& frame) {
    const plat::DocTemplate* t = first_template(frame);
    return t && !t->GetDocuments().empty();
}

GKT_StatusBar::GKT_StatusBar() = default;

GKT_StatusBar::~GKT_StatusBar() = default;

bool GKT_StatusBar::create(plat::FrameWnd& frame, const std::vector<unsigned>& indicators) {
    if (!frame.frame_host() || !frame.set_indicators(indicators)) return false;
    frame_ = &frame;
    return true;
}

plat::FrameHost* GKT_StatusBar::host() const { return frame_ ? frame_->frame_host() : nullptr; }

int GKT_StatusBar::index_of(unsigned id) const { return frame_ ? frame_->CommandToIndex(id) : -1; }

GKT_Doc* GKT_StatusBar::active_document() const { return ActiveGktDocOf(frame_); }

void GKT_StatusBar::make_toggle_panes_owner_drawn() {
    if (!frame_) return;
    for (const int pane : {grid_pane_, snap_pane_, ortho_pane_, osnap_pane_, data_tip_pane_}) {
        if (pane < 0) continue;
        plat::StatusPane info = frame_->status_panes()[static_cast<std::size_t>(pane)];
        // The width stays the indicator text's, now that the pane draws its own.
        if (info.width < 0 && host()) info.width = host()->status_pane_rect(pane).width();
        info.style |= plat::SBPS_OWNERDRAW;
        frame_->SetPaneInfo(pane, info);
    }
    if (coordinates_pane_ >= 0) {
        plat::StatusPane info = frame_->status_panes()[static_cast<std::size_t>(coordinates_pane_)];
        if (info.width < 0 && host()) info.width = host()->status_pane_rect(coordinates_pane_).width();
        info.text.clear();
        frame_->SetPaneInfo(coordinates_pane_, info);
    }
}

void GKT_StatusBar::bind_framework_panes() {
    set_grid_pane(GKT_IND_GRID);
    set_snap_pane(GKT_IND_SNAP);
    set_ortho_pane(GKT_IND_ORTHO);
    set_osnap_pane(GKT_IND_OBJECT_SNAP);
    set_coordinates_pane(GKT_IND_COORDINATES);
    set_data_tip_pane(GKT_IND_DATA_TIPS);
    make_toggle_panes_owner_drawn();
}

void GKT_StatusBar::redraw(int pane) const {
    if (plat::FrameHost* h = host(); h && pane >= 0) h->redraw_status_pane(pane);
}

void GKT_StatusBar::redraw_toggle_panes() const {
    for (const int pane : {grid_pane_, snap_pane_, ortho_pane_, osnap_pane_, data_tip_pane_}) redraw(pane);
}

void GKT_StatusBar::set_coordinates_text(const std::string& text) {
    if (!frame_ || coordinates_pane_ < 0) return;
    frame_->SetPaneText(coordinates_pane_, text);
    redraw(coordinates_pane_);
}

void GKT_StatusBar::set_message_text(const std::string& text) {
    if (!frame_) return;
    frame_->SetPaneText(0, text);
    redraw(0);
}

void GKT_StatusBar::begin_busy() { plat::begin_busy_cursor(); }

void GKT_StatusBar::end_busy() { plat::end_busy_cursor(); }

plat::Rect GKT_StatusBar::coordinates_pane_rect() const {
    plat::FrameHost* h = host();
    if (!h || coordinates_pane_ < 0) return {};
    const plat::Rect r = h->status_pane_rect(coordinates_pane_);
    const plat::Point tl = h->status_bar_to_screen({r.left, r.top});
    return {tl.x, tl.y, tl.x + r.width(), tl.y + r.height()};
}

std::string GKT_StatusBar::pane_text(int pane, GKT_Doc& document) const {
    if (pane == data_tip_pane_) {
        switch (document.get_entity_manager().get_data_tip_mode()) {
        case kDataTipDeveloper:
            return "DEVELOPER TIPS";
        case kDataTipOff:
            return "data tips off";
        case kDataTipMin:
            return "DATA TIPS MIN";
        case kDataTipMax:
            return "DATA TIPS MAX";
        case kDataTipValue:
            return "DATA TIPS QUERY";
        default:
            return {};
        }
    }
    if (!frame_ || pane < 0 || pane >= static_cast<int>(frame_->status_panes().size())) return {};
    return frame_->status_panes()[static_cast<std::size_t>(pane)].text;
}

bool GKT_StatusBar::pane_state(int pane, GKT_Doc& document) const {
    GKT_EntityManager& em = document.get_entity_manager();
    if (pane == grid_pane_) return em.grid_code() == kGridShown;
    if (pane == osnap_pane_) return em.get_option(kOptionTracking);
    if (pane == ortho_pane_) return em.get_option(kOptionOrtho);
    if (pane == data_tip_pane_) return em.get_data_tip_mode() != kDataTipOff;
    if (pane == snap_pane_) return em.get_snap_mode() != kSnapOff;
    return false;
}

void GKT_StatusBar::DrawItem(int pane, plat::Dc& dc, const plat::Rect& rect) {
    if (pane == 0 && progress_visible_) {
        draw_progress(dc, rect);
        return;
    }
    if (pane < 0 || pane >= kCachedPanes || !frame_) return;
    const auto at = static_cast<std::size_t>(pane);
    std::string text;
    bool on = false;
    if (HasOpenModelDocument(*frame_)) {
        if (GKT_Doc* document = active_document()) {
            text = pane_text(pane, *document);
            on = pane_state(pane, *document);
            last_texts_[at] = text;
            last_states_[at] = on;
        } else {
            // Between views (a dialog's frame, the preview): what was last shown.
            text = last_texts_[at];
            on = last_states_[at];
        }
        text = plat::upper_ascii(text);
    }
    if (text.empty()) return;
    const plat::Colour old_colour = dc.SetTextColor(plat::GetSysColor(on ? kColorMenuText : plat::COLOR_GRAYTEXT));
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    plat::Rect r = rect;
    dc.DrawText(text, r, plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_LEFT);
    dc.SetBkMode(old_mode);
    dc.SetTextColor(old_colour);
}

bool GKT_StatusBar::hits(int pane, plat::Point point) const {
    plat::FrameHost* h = host();
    return pane >= 0 && h && h->status_pane_rect(pane).contains(point);
}

void GKT_StatusBar::on_pane_mouse(int, const plat::MouseInput& mouse) {
    using Kind = plat::MouseInput::Kind;
    switch (mouse.kind) {
    case Kind::left_down:
        OnLButtonDown(mouse.point);
        break;
    case Kind::left_double:
        OnLButtonDblClk(mouse.point);
        break;
    case Kind::right_down:
        OnRButtonDown(mouse.point);
        break;
    default:
        break;
    }
}

void GKT_StatusBar::OnLButtonDown(plat::Point point) { pane_click(point); }

void GKT_StatusBar::OnLButtonDblClk(plat::Point point) { pane_click(point); }

void GKT_StatusBar::pane_click(plat::Point point) {
    if (!frame_) return;
    GKT_Doc* document = active_document();
    if (hits(data_tip_pane_, point)) {
        // Every open drawing changes its tip mode together.
        if (plat::DocTemplate* t = first_template(*frame_))
            for (plat::Document* d : t->GetDocuments())
                if (auto* cad = dynamic_cast<GKT_Doc*>(d))
                    cad->get_entity_manager().set_data_tip_mode(kDataTipNext, true);
        redraw(data_tip_pane_);
    }
    if (!document) return;
    GKT_EntityManager& em = document->get_entity_manager();
    if (hits(grid_pane_, point)) {
        em.set_grid(kGridToggle, true);
        document->UpdateAllViews(nullptr, 0, nullptr);
        redraw(grid_pane_);
    }
    if (hits(snap_pane_, point)) {
        em.set_snap_mode(kSnapCycle);
        redraw(snap_pane_);
    }
    if (hits(ortho_pane_, point)) {
        em.set_option(kOptionOrtho, kActionToggle, true);
        redraw(ortho_pane_);
    }
    if (hits(osnap_pane_, point)) {
        em.set_option(kOptionTracking, kActionToggle, true);
        redraw(osnap_pane_);
    }
}

void GKT_StatusBar::OnRButtonDown(plat::Point point) {
    GKT_Doc* document = active_document();
    if (!document) return;
    if (hits(grid_pane_, point))
        document->drawing_aid_dialog(0);
    else if (hits(snap_pane_, point) || hits(ortho_pane_, point) || hits(osnap_pane_, point))
        document->drawing_aid_dialog(1);
}

void GKT_StatusBar::set_range(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    position_ = std::clamp(position_, std::min(lower, upper), std::max(lower, upper));
    if (progress_visible_) redraw(0);
}

void GKT_StatusBar::set_step(int step) { step_ = step; }

void GKT_StatusBar::set_position(int position) {
    const int clamped = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    if (clamped == position_) return;
    position_ = clamped;
    if (progress_visible_) redraw(0);
}

double GKT_StatusBar::progress_fraction() const {
    if (upper_ == lower_) return 0;
    return std::clamp(double(position_ - lower_) / double(upper_ - lower_), 0.0, 1.0);
}

void GKT_StatusBar::show() {
    if (progress_visible_ || !frame_ || frame_->status_panes().empty()) return;
    progress_visible_ = true;
    plat::StatusPane info = frame_->status_panes().front();
    message_style_ = info.style;
    info.style |= plat::SBPS_OWNERDRAW;
    frame_->SetPaneInfo(0, info);
    redraw(0);
}

void GKT_StatusBar::hide_progress() {
    if (!progress_visible_) return;
    progress_visible_ = false;
    if (frame_ && !frame_->status_panes().empty()) {
        plat::StatusPane info = frame_->status_panes().front();
        info.style = message_style_;
        frame_->SetPaneInfo(0, info);
    }
    redraw(0);
}

void GKT_StatusBar::draw_progress(plat::Dc& dc, const plat::Rect& rect) const {
    plat::Rect bar{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (bar.width() <= 0 || bar.height() <= 0) return;
    dc.FillSolidRect(bar, plat::GetSysColor(plat::COLOR_BTNFACE));
    const int filled = static_cast<int>(bar.width() * progress_fraction());
    if (filled > 0)
        dc.FillSolidRect({bar.left, bar.top, bar.left + filled, bar.bottom}, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
}
