#include "framework/cad/controls/color_label.h"

namespace {

// The one tool of the tooltip: the whole control.
constexpr std::uint64_t kToolId = 1;

}  // namespace

CColorLabel::CColorLabel() = default;
CColorLabel::~CColorLabel() = default;

void CColorLabel::AttachToBar(plat::DialogBarView* bar, int id) {
    bar_ = bar;
    bar_id_ = id;
    if (bar_) bar_->set_text_style(bar_id_, current_style());
}

plat::BarTextStyle CColorLabel::current_style() const {
    plat::BarTextStyle style;
    style.colour = text_set_ ? text_colour_ : idle_colour_;
    style.bold = text_set_ && bold_;
    style.underline = text_set_ && underline_;
    return style;
}

void CColorLabel::repaint() {
    if (bar_) bar_->set_text_style(bar_id_, current_style());
    if (item()) Invalidate();
}

void CColorLabel::SetText(const std::string& text) {
    text_set_ = true;
    if (bar_) bar_->set_control_text(bar_id_, text);
    if (item()) SetWindowText(text);
    repaint();
}

std::string CColorLabel::GetText() const {
    if (bar_) return bar_->get_control_text(bar_id_);
    return item() ? GetWindowText() : std::string();
}

void CColorLabel::SetTextColor(plat::Colour colour) {
    text_colour_ = colour;
    repaint();
}

void CColorLabel::SetBold(bool bold) {
    bold_ = bold;
    if (text_set_) repaint();
}

void CColorLabel::SetUnderline(bool underline) {
    underline_ = underline;
    if (text_set_) repaint();
}

void CColorLabel::SetTooltip(const std::string& text, bool activate) {
    if (!tooltip_.has_window()) return;
    tooltip_.UpdateTipText(text, GetSafeHwnd(), kToolId);
    tooltip_.Activate(activate);
}

void CColorLabel::PreSubclassWindow() {
    // The notify style brings the mouse to the control, and so to the tip.
    ModifyStyle(0, plat::SS_NOTIFY);
    if (tooltip_.has_window()) return;
    tooltip_.Create(this);
    plat::ToolInfo tool;
    tool.hwnd = GetSafeHwnd();
    tool.id = kToolId;
    tool.rect = GetClientRect();
    tooltip_.AddTool(tool);
    tooltip_.Activate(false);
    tooltip_.SetMaxTipWidth(kMaxTipWidth);
}

bool CColorLabel::PreTranslateMessage(plat::Message& message) {
    tooltip_.RelayEvent(message);
    return false;
}

void CColorLabel::OnCtlColor(plat::CtlColor& colours) {
    const plat::BarTextStyle style = current_style();
    colours.text = style.colour;
    colours.bold = style.bold;
    colours.underline = style.underline;
    colours.background = plat::GetSysColor(plat::COLOR_BTNFACE);
    colours.bk_mode = plat::TRANSPARENT;
}

void CColorLabel::OnDestroy() { tooltip_.DestroyWindow(); }
