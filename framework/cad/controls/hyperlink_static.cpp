#include "framework/cad/controls/hyperlink_static.h"

#include <utility>

#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr unsigned kHoverTimer = 1;
constexpr int kHoverMilliseconds = 15;
constexpr int kNoAssociation = 31;

CHyperLinkStatic::Opener& installed_opener() {
    static CHyperLinkStatic::Opener opener;
    return opener;
}

plat::Size text_extent(const std::string& text) {
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(plat::dialog_font());
    return dc.GetTextExtent(text);
}

}  // namespace

CHyperLinkStatic::Opener CHyperLinkStatic::SetOpener(Opener opener) {
    return std::exchange(installed_opener(), std::move(opener));
}

CHyperLinkStatic::CHyperLinkStatic() = default;
CHyperLinkStatic::~CHyperLinkStatic() = default;

void CHyperLinkStatic::PreSubclassWindow() {
    ModifyStyle(0, plat::SS_NOTIFY);
    if (target_.empty()) target_ = GetWindowText();
    if (GetWindowText().empty()) SetWindowText(target_);
    fit_size();
    cursor_ = plat::IDC_ARROW;
    tooltip_.Create(this);
    plat::ToolInfo tool;
    tool.hwnd = GetSafeHwnd();
    tool.id = 1;
    tool.rect = GetClientRect();
    tool.text = target_;
    tooltip_.AddTool(tool);
}

void CHyperLinkStatic::SetURL(const std::string& target) {
    target_ = target;
    if (!item()) return;
    fit_size();
    tooltip_.UpdateTipText(target_, GetSafeHwnd(), 1);
}

void CHyperLinkStatic::SetVisited(bool visited) {
    visited_ = visited;
    Invalidate();
}

void CHyperLinkStatic::fit_size() {
    if (!adjust_to_fit_ || !item()) return;
    const plat::Rect r = item()->rect();
    const plat::Size text = text_extent(GetWindowText());
    plat::Rect fitted = r;
    if (GetStyle() & plat::SS_CENTERIMAGE) {
        fitted.top = r.top + (r.height() - text.cy) / 2;
        fitted.bottom = fitted.top + text.cy;
    } else {
        fitted.bottom = r.top + text.cy;
    }
    switch (GetStyle() & plat::SS_TYPEMASK) {
        case plat::SS_CENTER:
            fitted.left = r.left + (r.width() - text.cx) / 2;
            fitted.right = fitted.left + text.cx;
            break;
        case plat::SS_RIGHT: fitted.left = r.right - text.cx; break;
        default: fitted.right = r.left + text.cx; break;
    }
    MoveWindow(fitted, true);
    // The tooltip's tool keeps covering the whole control.
    plat::ToolInfo tool;
    if (tooltip_.GetToolInfo(tool, GetSafeHwnd(), 1)) {
        tool.rect = GetClientRect();
        tooltip_.SetToolInfo(tool);
    }
}

bool CHyperLinkStatic::PreTranslateMessage(plat::Message& message) {
    if (relay_) tooltip_.RelayEvent(message);
    return false;
}

void CHyperLinkStatic::OnCtlColor(plat::CtlColor& colours) {
    colours.text = visited_ ? visited_colour_ : link_colour_;
    colours.underline = underline_;
    colours.background = plat::GetSysColor(plat::COLOR_BTNFACE);
    colours.bk_mode = plat::OPAQUE;
    colours.hollow_brush = true;
}

bool CHyperLinkStatic::OnSetCursor() {
    SetCursor(cursor_);
    return true;
}

void CHyperLinkStatic::on_mouse(const plat::MouseInput& input) {
    Default();
    if (input.kind != plat::MouseInput::Kind::move || hover_ || !item()) return;
    hover_ = true;
    underline_ = true;
    SetTimer(kHoverTimer, kHoverMilliseconds);
    Invalidate();
}

void CHyperLinkStatic::OnTimer(unsigned timer_id) {
    if (timer_id != kHoverTimer) return;
    const plat::Point p = GetCursorPos();
    const plat::Rect r = GetWindowRect();
    // The window's edges count as inside.
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return;
    KillTimer(kHoverTimer);
    hover_ = false;
    underline_ = false;
    Invalidate();
}

bool CHyperLinkStatic::OnChildNotify(int code) {
    if (code != plat::STN_CLICKED) return false;
    if (target_.empty()) return true;
    const int result = GotoURL(target_, plat::SW_SHOW);
    if (result > 32) {
        SetVisited(true);
    } else {
        MessageBeep(plat::MB_ICONWARNING);
        plat::message_box(ErrorText(result), std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    }
    return true;
}

void CHyperLinkStatic::OnDestroy() { KillTimer(kHoverTimer); }

// The desktop's opener takes the target as one argument. No command line
// is ever built from the target.
int CHyperLinkStatic::GotoURL(const std::string& target, int) {
    const Opener& opener = installed_opener();
    return opener ? opener(target) : kNoAssociation;
}

std::string CHyperLinkStatic::ErrorText(int code) {
    std::string reason;
    switch (code) {
        case 0: reason = "The operating system is out\nof memory or resources."; break;
        case 2: reason = "The specified file was not found."; break;
        case 3: reason = "The specified path was not found."; break;
        case 5: reason = "The operating system denied\naccess to the specified file."; break;
        case 8: reason = "There was not enough memory to complete the operation."; break;
        case 11: reason = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
        case 26: reason = "A sharing violation occurred. "; break;
        case 27: reason = "The filename association is\nincomplete or invalid."; break;
        case 28: reason = "The DDE transaction could not\nbe completed because the request timed out."; break;
        case 29: reason = "The DDE transaction failed."; break;
        case 30:
            reason = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
            break;
        case 31: reason = "There is no application associated\nwith the given filename extension."; break;
        case 32: reason = "The specified dynamic-link library was not found."; break;
        default: reason = plat::format_c("Unknown Error (%d) occurred.", code); break;
    }
    return "Unable to open hyperlink:\n\n" + reason;
}
