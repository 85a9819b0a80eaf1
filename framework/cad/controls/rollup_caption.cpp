/*
 * Draws a dialog's own caption band, with close, roll and optional help buttons, and handles its
 * mouse input, hot tracking, window dragging and rolling up to the bare band. Attach makes room at
 * the top of the client area and places the Band control there; Band forwards painting, mouse,
 * timer and activation calls to the caption object. Painting, hit testing and tips share
 * ButtonRect, so the three agree on where a button is. SaveState and RestoreState keep the
 * window's centre as fractions of its parent's area, and optionally the rolled state, in the
 * registry store set beforehand.
 */
#include "framework/cad/controls/rollup_caption.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/registry.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "plat/toolkit.h"

namespace {

// A function-local static is built on first use, so the root can be read or set during the
// start-up of other translation units. Names are appended to it directly, so a new root must end
// with a backslash.
std::string& rollup_root() {
    static std::string root = "Software\\Orvexa\\SharedSettings\\Rollup\\";
    return root;
}

// Held as a plain pointer and never deleted here, so the store must outlive its use. While it is
// null, SaveState and RestoreState return false.
const plat::RegistryStore*& rollup_store() {
    static const plat::RegistryStore* store = nullptr;
    return store;
}

// These names are the stored format: with a changed position name, RestoreState would no longer
// find the old value and would fall back to 0.5.
constexpr const char* kRelativeX = "relative_x";
constexpr const char* kRelativeY = "relative_y";
constexpr const char* kSavedBarState = "saved barstate";
constexpr const char* kRolledUp = "rolled up";

plat::Rect deflated(const plat::Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

plat::Rect offset(const plat::Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

void SetRollupRegistryRoot(const std::string& root) { rollup_root() = root; }
const std::string& GetRollupRegistryRoot() { return rollup_root(); }
void SetRollupRegistryStore(const plat::RegistryStore* store) { rollup_store() = store; }
const plat::RegistryStore* GetRollupRegistryStore() { return rollup_store(); }

// Draws a one-pixel frame inside r. The top and left strips stop one pixel short and the other two
// run the full length, so the top-right and bottom-left corners take the bottom_right colour. An
// empty rectangle draws nothing.
void Draw3dRect(plat::Dc& dc, const plat::Rect& r, plat::Colour top_left, plat::Colour bottom_right) {
    if (r.width() <= 0 || r.height() <= 0) return;
    dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, top_left);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
}

// The control the band is: it paints the caption and hands its mouse and
// timers to it.
class CRollupCaption::Band : public plat::ControlWnd {
public:
    explicit Band(CRollupCaption& caption) : caption_(caption) {}

    void on_paint(plat::Dc& dc) override { caption_.Paint(dc); }

    void on_mouse(const plat::MouseInput& input) override {
        // The band lies at the window's origin: its points are the window's.
        const plat::Point p = input.point;
        // The tip rectangles come from ButtonRect in the window's coordinates, so the event is
        // relayed under the parent's handle and not the band's. This comes before the dispatch,
        // which may close the window.
        if (caption_.tips_ && GetParent()) {
            plat::Message message;
            message.hwnd = GetParent()->GetSafeHwnd();
            message.mouse = input;
            caption_.tips_->tooltip().RelayEvent(message);
        }
        switch (input.kind) {
            case plat::MouseInput::Kind::left_down: caption_.OnLButtonDown(p); break;
            case plat::MouseInput::Kind::left_up: caption_.OnLButtonUp(p); break;
            case plat::MouseInput::Kind::left_double: caption_.OnLButtonDblClk(p); break;
            case plat::MouseInput::Kind::move: caption_.OnMouseMove(p); break;
            default: break;
        }
    }

    void OnTimer(unsigned id) override { caption_.OnTimer(id); }
    // The window's activation reaches its controls; the caption shows it.
    void OnParentActivate(bool active) override { caption_.OnNcActivate(active); }

private:
    CRollupCaption& caption_;
};

// Band only stores the reference here, so handing it the unfinished object is harmless as long as
// its constructor calls nothing on it. No control exists until Attach.
CRollupCaption::CRollupCaption(plat::Dialog* window, CTipsManager* tips)
    : window_(window), tips_(tips), band_(std::make_unique<Band>(*this)) {
    read_colours();
}

// Defined here because destroying the band through its smart pointer needs the complete Band type.
CRollupCaption::~CRollupCaption() = default;

// Also resets the metrics and both fonts, so nothing from an earlier call carries over when
// OnSettingChange runs it again.
void CRollupCaption::read_colours() {
    text_ = arrow_ = plat::GetSysColor(plat::COLOR_BTNTEXT);
    face_ = plat::GetSysColor(plat::COLOR_BTNFACE);
    highlight_ = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    shadow_ = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    dark_shadow_ = plat::GetSysColor(plat::COLOR_3DDKSHADOW);
    // The desktop's caption metrics are not known here: those of the
    // classic look at 96 dpi, with buttons sized to the dialog font's H
    // (about 8 pixels) plus 3 when that is smaller than the caption.
    metrics_ = Metrics{};
    const int h_height = 8;
    if (h_height + 3 < metrics_.caption_height) metrics_.button_width = metrics_.button_height = h_height + 3;
    normal_font_ = plat::dialog_font();
    normal_font_.weight = 400;
    bold_font_ = normal_font_;
    bold_font_.weight = 600;
}

// The last 2 pixels are the separator line that Paint draws below the caption area.
int CRollupCaption::BandHeight() const { return metrics_.frame_height + metrics_.caption_height + 2; }

// Needs an existing window and otherwise does nothing. Each call moves the items down and grows
// the client area by a full band height, so it is to be called once per window.
void CRollupCaption::Attach() {
    if (!window_ || !window_->has_window()) return;
    const int band = BandHeight();
    // The items are moved before the band is created, so the band itself stays at the top.
    for (const auto& item : window_->items()) {
        const plat::Rect r = item->rect();
        item->MoveWindow(offset(r, 0, band), false);
    }
    const plat::Size client = window_->client_size();
    window_->SetClientSize({client.cx, client.cy + band});
    plat::ControlTemplate tmpl;
    tmpl.id = kBandId;
    tmpl.kind = plat::ControlKind::custom;
    tmpl.class_name = "RollupCaption";
    if (plat::DlgItem* item = window_->CreateDlgItem(tmpl, {0, 0, client.cx, band})) band_->SubclassWindow(item);
    // Tips cannot be registered before the window exists; texts set earlier were only stored and
    // are registered now.
    SetButtonTexts(close_tip_, help_tip_);
}

plat::Rect CRollupCaption::window_rect() const {
    if (!window_) return {};
    const plat::Size client = window_->client_size();
    return {0, 0, client.cx, client.cy};
}

// Places the buttons from the right edge: close, then roll, then help, each button width plus 2
// further left. With a window 200 wide, a frame of 3 and buttons of 11, they start at 182, 169 and
// 156. The rectangle is one less than the metrics each way, here 10 wide, which leaves gaps of 3.
// A hidden help button gives an empty rectangle.
plat::Rect CRollupCaption::ButtonRect(Button button) const {
    const Metrics& m = metrics_;
    const plat::Rect w = window_rect();
    int left = 0;
    switch (button) {
        case close: left = w.right - m.frame_width - m.button_width - 4; break;
        case roll: left = w.right - 2 * m.button_width - m.frame_width - 6; break;
        case help:
            if (!help_button_) return {};
            left = w.right - 3 * m.button_width - m.frame_width - 8;
            break;
        default: return {};
    }
    const int top = w.top + (m.caption_height - m.button_height) / 2 + m.frame_height - 1;
    return {left, top, left + m.button_width - 1, top + m.button_height - 1};
}

CRollupCaption::Button CRollupCaption::ButtonAt(plat::Point p) const {
    for (const Button b : {close, roll, help})
        if (ButtonRect(b).contains(p)) return b;
    return none;
}

// Any value other than close and roll yields the help flag, so callers must rule out none first,
// as OnMouseMove does.
bool& CRollupCaption::hot_flag(Button button) {
    return button == close ? close_hot_ : button == roll ? roll_hot_ : help_hot_;
}

bool CRollupCaption::IsHot(Button button) const {
    return button == close ? close_hot_ : button == roll ? roll_hot_ : button == help ? help_hot_ : false;
}

// The band has no item until Attach has subclassed one; before that, state changes are kept
// without drawing.
void CRollupCaption::repaint() {
    if (band_->item()) band_->Invalidate(false);
}

// The timer ids are the Button values that OnMouseMove passes to SetTimer.
void CRollupCaption::kill_timers() {
    if (!band_->item()) return;
    for (const unsigned id : {1u, 2u, 3u}) band_->KillTimer(id);
}

void CRollupCaption::clear_hot() { close_hot_ = roll_hot_ = help_hot_ = false; }

// True only when a button was pressed. A press elsewhere on the band starts a drag and returns
// false, as does a press below the band.
bool CRollupCaption::OnLButtonDown(plat::Point p) {
    if (!active_) OnNcActivate(true);
    const Button b = ButtonAt(p);
    if (b == none) {
        // No title bar of the desktop's: the band drags the window itself.
        if (!window_ || !band_->item() || p.y >= BandHeight()) return false;
        // Pointer and window position are both kept in screen coordinates, and every later move is
        // computed from this pair, so rounding or skipped moves cannot add up.
        dragging_ = true;
        // Where the press was: the window has not moved yet, while the
        // pointer may have gone on by the time the press is handled.
        drag_cursor_ = band_->item()->ClientToScreen(p);
        const plat::Rect at = window_->GetClientScreenRect();
        drag_origin_ = {at.left, at.top};
        band_->item()->SetCapture();
        return false;
    }
    // Only the fact of a press is kept, not the button. The capture brings the release here even
    // when the pointer has left the band.
    pressed_ = true;
    if (band_->item()) band_->item()->SetCapture();
    repaint();
    return true;
}

// Ends a drag, or carries out the button under the pointer. A release without a preceding press
// changes nothing.
bool CRollupCaption::OnLButtonUp(plat::Point p) {
    if (dragging_) {
        // Where the pointer let go: the toolkit may have merged the last
        // moves into the release.
        OnMouseMove(p);
        // Cleared only after the final OnMouseMove, which moves the window only while this is set.
        dragging_ = false;
        if (band_->item()) band_->item()->ReleaseCapture();
        return false;
    }
    if (!pressed_) return true;
    pressed_ = false;
    if (band_->item()) band_->item()->ReleaseCapture();
    const Button b = ButtonAt(p);
    // Releasing away from the buttons cancels the press: the sunken look goes and no action
    // follows.
    if (b == none || !IsHot(b)) {
        repaint();
        return true;
    }
    // Drawn before the action, so that no member is touched after user_close returns.
    repaint();
    if (b == close) {
        if (window_) window_->user_close();
    } else if (b == roll) {
        if (rolled_up_) {
            RollDown();
        } else {
            RollUp();
        }
    } else if (window_) {
        window_->BeginWaitCursor();
        plat::HelpInfo info;
        info.context_type = plat::HELPINFO_WINDOW;
        info.item = window_->GetSafeHwnd();
        info.mouse = band_->item() ? band_->item()->ClientToScreen(p) : p;
        window_->OnHelpInfo(info);
        window_->EndWaitCursor();
    }
    return true;
}

// While dragging, moves the window; otherwise updates the hot button. The result is true during a
// drag or when the button under the pointer was hot already, so the first move onto a button
// returns false.
bool CRollupCaption::OnMouseMove(plat::Point p) {
    if (dragging_ && window_ && band_->item()) {
        // The pointer's own place on the screen: a move's point is relative
        // to where the window was when the move was made, which the moves
        // asked for so far may since have changed.
        const plat::Point now = band_->GetCursorPos();
        // With the window at (100, 100) and the press at (150, 110), a pointer now at (170, 105)
        // puts the window at (120, 95).
        window_->MoveClientTo({drag_origin_.x + now.x - drag_cursor_.x, drag_origin_.y + now.y - drag_cursor_.y});
        return true;
    }
    const Button b = ButtonAt(p);
    bool changed = false;
    bool was_hot = false;
    if (b != none) {
        bool& hot = hot_flag(b);
        was_hot = hot;
        if (!hot) {
            hot = true;
            changed = true;
            // No move arrives once the pointer has left the band, so a timer, with the button as
            // its id, checks whether it is still there.
            if (band_->item()) band_->SetTimer(static_cast<unsigned>(b), kHotTimerMs);
        }
    } else {
        kill_timers();
        changed = close_hot_ || roll_hot_ || help_hot_;
        clear_hot();
    }
    if (changed) repaint();
    return was_hot;
}

// The second press of a double click on a button counts as an ordinary press, so fast clicking
// loses none. Elsewhere on the band it toggles the rolled state.
bool CRollupCaption::OnLButtonDblClk(plat::Point p) {
    if (ButtonAt(p) != none) return OnLButtonDown(p);
    if (p.y >= BandHeight()) return false;
    SetRolledUp(!rolled_up_);
    return true;
}

// Keeps the timer running only while its button is hot and still under the pointer. Otherwise the
// timer stops and all hot flags are cleared; the next move over a button sets its flag again.
void CRollupCaption::OnTimer(unsigned id) {
    if (!close_hot_ && !roll_hot_ && !help_hot_) {
        if (band_->item()) band_->KillTimer(id);
        return;
    }
    const Button timer_button = static_cast<Button>(id);
    if (band_->item() && timer_button >= close && timer_button <= help && IsHot(timer_button)) {
        // The pointer is asked for afresh, since the last mouse point may date from before it left
        // the band.
        const plat::Point cursor = band_->item()->ScreenToClient(band_->GetCursorPos());
        if (ButtonAt(cursor) == timer_button) return;
    }
    if (band_->item()) band_->KillTimer(id);
    clear_hot();
    repaint();
}

bool CRollupCaption::OnNcActivate(bool active) {
    active_ = active;
    repaint();
    return true;
}

void CRollupCaption::OnSettingChange() {
    read_colours();
    repaint();
}

void CRollupCaption::OnDestroy() { kill_timers(); }

// Call it only while rolled down, as SetRolledUp ensures: a second call would store a height of 0
// and lose the real one. Without a window only the flag and the tip change.
void CRollupCaption::RollUp() {
    rolled_up_ = true;
    if (window_ && window_->has_window()) {
        const plat::Size client = window_->client_size();
        // Only the height below the band is saved. With a band of 23 and a client height of 323,
        // 300 is saved and 23 remains; RollDown adds them up to 323 again.
        saved_client_ = {client.cx, std::max(0, client.cy - BandHeight())};
        window_->SetClientSize({client.cx, BandHeight()});
    }
    SetRollTip("Roll Down");
    repaint();
}

// Takes the present width, so a width changed while rolled up is kept. The saved height is added
// to the present one, so this too must run once per RollUp.
void CRollupCaption::RollDown() {
    rolled_up_ = false;
    if (window_ && window_->has_window()) {
        const plat::Size client = window_->client_size();
        window_->SetClientSize({client.cx, client.cy + saved_client_.cy});
    }
    SetRollTip("Roll Up");
    repaint();
}

void CRollupCaption::SetRolledUp(bool rolled_up) {
    if (rolled_up == rolled_up_) return;
    if (rolled_up) {
        RollUp();
    } else {
        RollDown();
    }
}

// Notes that a choice was made even when the visibility stays the same.
void CRollupCaption::SetHelpButton(bool shown) {
    help_choice_made_ = true;
    if (help_button_ == shown) return;
    // Must come before the flag changes: once the button is hidden, ButtonRect(help) is empty and
    // its tip's rectangle could no longer be named.
    if (!shown && tips_) tips_->AddRectTip(ButtonRect(help), std::string());
    help_button_ = shown;
    if (shown && !help_tip_.empty()) SetHelpTip(help_tip_);
    repaint();
}

// Does nothing without a tips manager or a window. The setters store their text first, so Attach
// can supply close and help texts later.
void CRollupCaption::set_tip(const std::string& text, Button button) {
    if (!tips_ || !window_ || !window_->has_window()) return;
    const plat::Rect r = ButtonRect(button);
    if (r.width() > 0) tips_->AddRectTip(r, text);
}

// The text is kept while the button is hidden, and SetHelpButton registers it when the button is
// shown.
void CRollupCaption::SetHelpTip(const std::string& text) {
    help_tip_ = text;
    if (help_button_) set_tip(text, help);
}

void CRollupCaption::SetCloseTip(const std::string& text) {
    close_tip_ = text;
    set_tip(text, close);
}

void CRollupCaption::SetRollTip(const std::string& text) {
    roll_tip_ = text;
    set_tip(text, roll);
}

// Empty texts select the defaults. The roll text is not a parameter because it follows from the
// rolled state.
void CRollupCaption::SetButtonTexts(const std::string& close_text, const std::string& help_text) {
    SetRollTip(rolled_up_ ? "Roll Down" : "Roll Up");
    SetCloseTip(close_text.empty() ? "Close" : close_text);
    SetHelpTip(help_text.empty() ? "Help" : help_text);
}

// A registry name set on the caption takes precedence over the name the caller passes.
std::string CRollupCaption::key_of(const std::string& name) const {
    return GetRollupRegistryRoot() + (registry_name_.empty() ? name : registry_name_);
}

// The area that saved fractions refer to: the parent frame's window, else the parent dialog's
// client area, else the screen, with 1024 by 768 when there is no toolkit. Saving and restoring
// both use it, so a position follows a parent that has moved or changed size.
plat::Rect CRollupCaption::parent_rect() const {
    plat::Wnd* parent = window_ ? window_->GetParent() : nullptr;
    if (const auto* frame = dynamic_cast<const plat::FrameWnd*>(parent); frame && frame->frame_host())
        return frame->frame_host()->window_rect();
    if (const auto* dialog = dynamic_cast<const plat::Dialog*>(parent); dialog && dialog->has_window())
        return dialog->GetClientScreenRect();
    const plat::Size screen = plat::toolkit() ? plat::toolkit()->screen_size() : plat::Size{1024, 768};
    return {0, 0, screen.cx, screen.cy};
}

// Stores the centre as a fraction of the parent's area. For a window from 200 to 400 in a parent
// from 0 to 1000, x is (300 - 0 + 1) / 1000 = 0.301. False means that there is no store or window,
// the key did not open, or a write failed.
bool CRollupCaption::SaveState(const std::string& name, bool with_rolled_state) {
    const plat::RegistryStore* store = GetRollupRegistryStore();
    if (!store || !window_ || !window_->has_window()) return false;
    plat::Rect r = window_->GetClientScreenRect();
    // A rolled-up window is measured at its full height, so the stored centre does not depend on
    // the rolled state.
    if (rolled_up_) r.bottom += saved_client_.cy;
    const plat::Rect p = parent_rect();
    // A parent without area gives the middle, never a division by zero.
    const double x = p.width() > 0 ? double((r.left + r.right) / 2 - p.left + 1) / double(p.width()) : 0.5;
    const double y = p.height() > 0 ? double((r.top + r.bottom) / 2 - p.top + 1) / double(p.height()) : 0.5;
    GKT_Registry registry(*store);
    if (!registry.open_key(key_of(name), true, plat::KEY_ALL_ACCESS)) return false;
    bool ok = registry.write_double(kRelativeX, x);
    // The write stands before the && so that it still runs after an earlier one has failed.
    ok = registry.write_double(kRelativeY, y) && ok;
    if (with_rolled_state) {
        // Marks that a rolled state was stored; RestoreState leaves the state alone without it.
        ok = registry.write_int(kSavedBarState, 1) && ok;
        ok = registry.write_int(kRolledUp, rolled_up_ ? 1 : 0) && ok;
    }
    return ok;
}

// Returns false and leaves the window untouched when there is no store, window or key. Missing
// values count as 0.5, the parent's middle.
bool CRollupCaption::RestoreState(const std::string& name) {
    const plat::RegistryStore* store = GetRollupRegistryStore();
    if (!store || !window_ || !window_->has_window()) return false;
    GKT_Registry registry(*store);
    const std::string key = key_of(name);
    if (!registry.key_exists(key) || !registry.open_key(key, false, plat::KEY_ALL_ACCESS)) return false;
    const double x = registry.read_double(kRelativeX, 0.5);
    const double y = registry.read_double(kRelativeY, 0.5);
    const plat::Rect p = parent_rect();
    const plat::Rect r = window_->GetClientScreenRect();
    // With a parent from 0 to 1000 and x = 0.5 the centre is 500, so a window 200 wide gets its
    // left edge at 400.
    const int cx = p.left + int(std::trunc(p.width() * x));
    const int cy = p.top + int(std::trunc(p.height() * y));
    int left = cx - r.width() / 2;
    int top = cy - r.height() / 2;
    // Kept on the screen.
    const plat::Size screen = plat::toolkit() ? plat::toolkit()->screen_size() : plat::Size{1024, 768};
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // On a screen 1024 wide, a window 300 wide at 800 would end at 1100, so it is moved to 1024 -
    // 1 - 300 = 723.
    if (left + r.width() >= screen.cx) left = screen.cx - 1 - r.width();
    if (top + r.height() >= screen.cy) top = screen.cy - 1 - r.height();
    window_->MoveClientTo({left, top});
    // Rolling comes after the move: the stored centre belongs to the full height, which a
    // rolled-down window still has when its top is computed above.
    if (registry.read_int(kSavedBarState, 0) != 0) SetRolledUp(registry.read_int(kRolledUp, 0) != 0);
    return true;
}

// Draws one button from its state: flat, raised when hot, sunken when hot and pressed. A hidden
// help button has no width and is skipped.
void CRollupCaption::draw_button(plat::Dc& dc, Button button) const {
    const plat::Rect r = ButtonRect(button);
    if (r.width() <= 0) return;
    const bool hot = IsHot(button);
    const bool sunken = hot && pressed_;
    Draw3dRect(dc, r, face_, face_);
    const plat::Rect inner = deflated(r, 1);
    if (sunken) {
        Draw3dRect(dc, inner, shadow_, highlight_);
    } else if (hot) {
        Draw3dRect(dc, inner, highlight_, shadow_);
    } else {
        Draw3dRect(dc, inner, face_, face_);
    }
    // The glyph moves one pixel right and down with a sunken button.
    const int push = sunken ? 1 : 0;
    const plat::Rect glyph = offset(deflated(r, 2), push, push);
    dc.FillSolidRect(glyph, face_);
    if (button == roll) {
        int width = glyph.width();
        // An odd width gives the arrow a one-pixel tip and keeps its base inside the glyph: from 6
        // it becomes 5, half is 2, and the rows are 5, 3 and 1 pixels wide. Without this step,
        // half would be 3 and the base 7.
        if (width % 2 == 0) --width;
        const int half = width / 2;
        const int mid_x = glyph.left + glyph.width() / 2;
        const int mid_y = glyph.top + glyph.height() / 2;
        // Up while rolled down, down while rolled up.
        for (int row = 0; row <= half; ++row) {
            // Row 0 is the widest. Rolled up, it is on top and the rows go down to the tip; rolled
            // down, it is at the bottom and they go up.
            const int y = rolled_up_ ? mid_y - half / 2 + row : mid_y + half / 2 - row;
            const int reach = half - row;
            dc.FillSolidRect({mid_x - reach, y, mid_x + reach + 1, y + 1}, arrow_);
        }
    } else if (button == close) {
        const int size = std::min(glyph.width(), glyph.height());
        const int x0 = glyph.left + (glyph.width() - size) / 2, y0 = glyph.top + (glyph.height() - size) / 2;
        // Each step draws one row of both diagonals, two pixels wide. For size 6, row 0 covers x0
        // to x0 + 1 and x0 + 5 to x0 + 6.
        for (int i = 0; i < size; ++i) {
            dc.FillSolidRect({x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, text_);
            dc.FillSolidRect({x0 + size - 1 - i, y0 + i, x0 + size + 1 - i, y0 + i + 1}, text_);
        }
    } else {
        plat::Rect text = glyph;
        dc.SetTextColor(text_);
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SelectObject(bold_font_);
        dc.DrawText("?", text, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    }
}

// Paints from back to front: the face colour first, because the text is drawn with a transparent
// background, then frame, text and grip, and the buttons over them.
void CRollupCaption::Paint(plat::Dc& dc) {
    const Metrics& m = metrics_;
    const plat::Rect w = window_rect();
    const plat::Rect band{w.left + m.frame_width, w.top + m.frame_height, w.right - m.frame_width,
                          w.top + m.frame_height + m.caption_height};
    dc.FillSolidRect({w.left, w.top, w.right, w.top + BandHeight()}, face_);
    dc.FillSolidRect(band, face_);
    // The frame: face/dark shadow, highlight/shadow, then face rings.
    Draw3dRect(dc, w, face_, dark_shadow_);
    Draw3dRect(dc, deflated(w, 1), highlight_, shadow_);
    // Together with the two frames above, the rings match the larger frame size: for 3 the loop
    // draws one ring, for 4 two.
    const int rings = std::max(m.frame_width, m.frame_height) - 3;
    for (int i = 0; i <= rings; ++i) Draw3dRect(dc, deflated(w, 2 + i), face_, face_);
    // The caption text, and the grip after it.
    const int buttons = help_button_ ? 3 * m.button_width + 12 : 2 * m.button_width + 10;
    // The reserved width ends the text area 4 pixels before the leftmost button, with or without
    // the help button. With buttons of 11 it is 45 or 32.
    plat::Rect text_area{band.left + 4, band.top, band.right - buttons, band.bottom - 2};
    if (window_ && text_area.width() > 0) {
        dc.SelectObject(active_ && bold_when_active_ ? bold_font_ : normal_font_);
        dc.SetTextColor(text_);
        dc.SetBkMode(plat::TRANSPARENT);
        const std::string text = EndEllipsis(dc, window_->GetWindowText(), text_area.width());
        plat::Rect r = text_area;
        dc.DrawText(text, r, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
        // The grip takes what the text leaves, starting 4 pixels after it, and is left out when
        // nothing remains.
        const int grip_left = text_area.left + dc.GetTextExtent(text).cx + 4;
        if (grip_ && grip_left < text_area.right) {
            const int h = text_area.height();
            // The 7 is the grip's height: two bars of 3 rows with one row between them.
            const int y = w.top + (h - 7) / 2 + 2;
            Draw3dRect(dc, {grip_left, y, text_area.right, y + 3}, highlight_, shadow_);
            Draw3dRect(dc, {grip_left, y + 4, text_area.right, y + 7}, highlight_, shadow_);
        }
    }
    for (const Button b : {close, roll, help}) draw_button(dc, b);
    // The line under the band.
    const int line = w.top + m.frame_height + m.caption_height;
    Draw3dRect(dc, {w.left + 4, line, w.right - 4, line + 2}, dark_shadow_, highlight_);
}
