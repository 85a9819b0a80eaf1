/*
 * Paints a frame's toolbars and status bar by hand and lays out dialog bars made of native
 * controls. In the two painted bars a layout step stores rectangles, and painting, hit testing and
 * the rectangle getters work from those, so a change of width has to lay out again before it
 * repaints. Toolbar input passes through a hot and a pressed index before it becomes a command,
 * status bar input is matched to a pane and handed on with its point and flags, and dialog bar
 * controls send command ids. The listener is reached through a pointer to a pointer that is read
 * at the moment of use, so it may be null or change between events.
 */
#include "wx_bars.h"

#include <wx/wx.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"
#include "wx_panel_host.h"
#include "wx_mouse.h"

namespace plat::wx {
namespace {

constexpr int kBorder = 2;
constexpr int kSeparatorWidth = 8;
constexpr int kArrowWidth = 12;
// Used twice: as the space after each pane and as the margin above the panes.
constexpr int kPaneGap = 2;
constexpr int kPanePadding = 4;

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

// The string copies the characters before the temporary buffer from utf8_str() dies at the end of
// the expression.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The handler sees no wheel events, which are not in the list and keep their default handling.
void bind_mouse(wxWindow* window, const std::function<void(wxMouseEvent&)>& handler) {
    // The elements stay typed tags because Bind takes the handler's event class from the tag; a
    // plain wxEventType would lose it.
    for (const wxEventTypeTag<wxMouseEvent>& t :
         {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
          wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_LEAVE_WINDOW})
        window->Bind(t, handler);
}

// Rect's right and bottom lie one past the last pixel, so the differences are the sizes wxRect
// wants.
wxRect wx_rect(const Rect& r) { return wxRect(r.left, r.top, r.width(), r.height()); }

// A sunken (pressed) or raised frame, as the system's flat toolbars and panes draw them.
void draw_edge(wxDC& dc, const Rect& r, bool sunken) {
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // wxDC::DrawLine leaves out its end point. For a rectangle 0,0,10,10 the top line covers x 0
    // to 8 and the left one y 0 to 8.
    dc.SetPen(wxPen(sunken ? dark : light));
    dc.DrawLine(r.left, r.top, r.right - 1, r.top);
    dc.DrawLine(r.left, r.top, r.left, r.bottom - 1);
    dc.SetPen(wxPen(sunken ? light : dark));
    // These two lie on the last pixels inside the rectangle, and the bottom line runs to r.right
    // so that it fills the lower right corner: x 0 to 9 at y 9 in a 10 by 10 frame.
    dc.DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1);
    dc.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

}  // namespace

// Builds the buttons, cuts the strip into one bitmap per cell and sizes the bar. The listener
// argument is the address of the frame's pointer, so that address has to stay valid as long as the
// bar does.
ToolbarWindow::ToolbarWindow(wxWindow* parent, const ToolbarSpec& spec, int index, FrameListener* const* listener,
                             PromptShower prompt)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      spec_(spec),
      index_(index),
      listener_(listener),
      prompt_(std::move(prompt)) {
    // on_paint fills the whole background itself, so the system need not erase it first, which
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    int image = 0;
    for (unsigned command : spec_.buttons) {
        Button b;
        b.command = command;
        // Separators use up no image cell: the commands 10, 0, 20 get the images 0, -1, 1.
        if (command != 0) b.image = image++;
        buttons_.push_back(b);
    }
    for (int i = 0; i < spec_.image_count(); ++i) {
        Image cell(spec_.cell.cx, spec_.cell.cy);
        // Cell i is the part of the strip from i * cx to (i + 1) * cx. With no strip the blit is
        // skipped, yet a bitmap is still stored, so the indexes keep matching.
        if (!spec_.images.empty())
            cell.blit(0, 0, spec_.images, {i * spec_.cell.cx, 0, (i + 1) * spec_.cell.cx, spec_.cell.cy});
        wxBitmap bitmap = wx_bitmap_of(cell, true);
        images_.push_back(bitmap);
        // Pushed in step with images_, because painting uses one index for both lists. An invalid
        // bitmap is stored as it is, not converted.
        disabled_images_.push_back(bitmap.IsOk() ? bitmap.ConvertToDisabled() : bitmap);
    }
    layout();
    Bind(wxEVT_PAINT, &ToolbarWindow::on_paint, this);
    bind_mouse(this, [this](wxMouseEvent& e) { on_mouse(e); });
    // wx requires a window that captures the mouse to handle the loss of it. The press is dropped
    // without a command, and the repaint lets the button up.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        pressed_ = -1;
        Refresh(false);
    });
}

// Places the buttons from left to right, then fixes the bar's size. With 16 by 15 cells a button
// is 23 by 22: the first spans x 2 to 25, a separator after it 25 to 33, the next button 33 to 56,
// and the bar is 58 by 26. A dropdown button is 12 wider, 35.
void ToolbarWindow::layout() {
    int x = kBorder;
    const int h = spec_.cell.cy + 7;
    for (Button& b : buttons_) {
        const int w = b.command == 0 ? kSeparatorWidth : spec_.cell.cx + 7 + (b.dropdown ? kArrowWidth : 0);
        b.rect = {x, kBorder, x + w, kBorder + h};
        x += w;
    }
    const wxSize s = bar_size();
    SetMinSize(s);
    SetSize(s);
}

// Reads the last button's right edge, so the rectangles must be laid out first. A bar without
// buttons is just its two borders wide.
wxSize ToolbarWindow::bar_size() const {
    const int right = buttons_.empty() ? kBorder : buttons_.back().rect.right;
    return wxSize(right + kBorder, spec_.cell.cy + 7 + 2 * kBorder);
}

Rect ToolbarWindow::button_rect(unsigned command) const {
    // Separators share command 0, so a search for it would find the first of them instead of a
    // button.
    if (command == 0) return {};
    for (const Button& b : buttons_)
        if (b.command == command) return b.rect;
    return {};
}

// The arrow widens the button and shifts those after it, so the bar is laid out again and the
// parent then makes room for its new size.
void ToolbarWindow::set_dropdown(unsigned command) {
    for (Button& b : buttons_)
        if (b.command == command && command != 0) b.dropdown = true;
    layout();
    Refresh(false);
    if (GetParent()) GetParent()->Layout();
}

void ToolbarWindow::set_state(unsigned command, bool enabled, int check) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        // A button whose state is unchanged is not repainted, so repeated calls with the same
        // state cost no drawing. The loop goes on after a match, since a command may sit on
        // several buttons.
        if (b.command != command || command == 0 || (b.enabled == enabled && b.check == check)) continue;
        b.enabled = enabled;
        b.check = check;
        RefreshRect(wx_rect(b.rect), false);
    }
}

bool ToolbarWindow::button_enabled(unsigned command) const {
    for (const Button& b : buttons_)
        if (b.command == command && command != 0) return b.enabled;
    return false;
}

int ToolbarWindow::button_check(unsigned command) const {
    for (const Button& b : buttons_)
        if (b.command == command && command != 0) return b.check;
    return 0;
}

wxBitmap ToolbarWindow::image_of(unsigned command) const {
    // An index past the strip's cells is passed over, so a bar with more buttons than images
    // yields an invalid bitmap here.
    for (const Button& b : buttons_)
        if (b.command == command && command != 0 && b.image >= 0 && b.image < int(images_.size()))
            return images_[b.image];
    return wxBitmap();
}

int ToolbarWindow::button_at(wxPoint p) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const Rect& r = buttons_[i].rect;
        // The right and bottom edges are outside, so where two buttons meet at x 25 that point
        // belongs to the second alone. Separators are never hit, which keeps the hot and pressed
        // indexes on real buttons.
        if (buttons_[i].command != 0 && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return int(i);
    }
    return -1;
}

// The index is not checked, so the caller must pass one that button_at found.
bool ToolbarWindow::on_arrow(int button, wxPoint p) const {
    const Button& b = buttons_[button];
    return b.dropdown && p.x >= b.rect.right - kArrowWidth;
}

void ToolbarWindow::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        const Rect& r = b.rect;
        if (b.command == 0) {
            const int x = (r.left + r.right) / 2;
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
            dc.DrawLine(x, r.top + 2, x, r.bottom - 2);
            continue;
        }
        // A pressed button looks down only while the mouse is still over it; dragged off, it comes
        // up again, and letting go there sends no command.
        const bool down = int(i) == pressed_ && int(i) == hot_;
        if (b.check != CmdUI::unchecked || down) {
            // A checked button at rest gets a light fill under its sunken frame, which tells it
            // from one being pressed.
            if (b.check != CmdUI::unchecked && !down) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
                dc.DrawRectangle(wx_rect(r));
            }
            draw_edge(dc, r, true);
        } else if (int(i) == hot_ && b.enabled) {
            draw_edge(dc, r, false);
        }
        // The image is centred in the part left of the arrow: in a 35 wide dropdown button that is
        // 23, so a 16 wide cell starts 3 in, as on a plain button. While pressed it moves one
        // pixel right and down.
        const int image_right = b.dropdown ? r.right - kArrowWidth : r.right;
        if (b.image >= 0 && b.image < int(images_.size()) && images_[b.image].IsOk()) {
            const wxBitmap& bitmap = b.enabled ? images_[b.image] : disabled_images_[b.image];
            const int x = r.left + (image_right - r.left - spec_.cell.cx) / 2 + (down ? 1 : 0);
            const int y = r.top + (r.height() - spec_.cell.cy) / 2 + (down ? 1 : 0);
            dc.DrawBitmap(bitmap, x, y, true);
        }
        if (b.dropdown) {
            const int cx = image_right + kArrowWidth / 2;
            const int cy = r.top + r.height() / 2;
            const wxPoint arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
            const wxColour ink = b.enabled ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                           : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
            dc.SetPen(wxPen(ink));
            dc.SetBrush(wxBrush(ink));
            dc.DrawPolygon(3, arrow);
        }
    }
}

// Moves the highlight, the tip and the prompt to another button, or to none with -1. Returning
// early on the same button keeps each mouse move from asking the listener for the tip again.
void ToolbarWindow::set_hot(int button) {
    if (button == hot_) return;
    if (hot_ >= 0) RefreshRect(wx_rect(buttons_[hot_].rect), false);
    // The old command's prompt ends before the new one's begins; the other way round, the ending
    // could wipe out the new text.
    if (prompt_ && hot_ >= 0) prompt_(buttons_[hot_].command, false);
    hot_ = button;
    if (hot_ < 0) {
        UnsetToolTip();
        return;
    }
    RefreshRect(wx_rect(buttons_[hot_].rect), false);
    const unsigned command = buttons_[hot_].command;
    // Toolbar tips pass the toolkit's 80-character buffer, as every tip does.
    const std::string tip = *listener_ ? cut_to_tip_buffer((*listener_)->on_tooltip_text(command)) : std::string();
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(wx_text(tip));
    if (prompt_) prompt_(command, true);
}

void ToolbarWindow::on_mouse(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_LEAVE_WINDOW) {
        // During a press the leave event is ignored; the captured mouse keeps sending motion,
        // which sets the hot button to none outside the bar.
        if (pressed_ < 0) set_hot(-1);
        return;
    }
    const int at = button_at(p);
    if (t == wxEVT_MOTION) {
        set_hot(at);
        return;
    }
    // wx reports the second press of a fast pair as a double click, so it counts as a press here
    // and quick clicking loses none.
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) {
        if (at < 0 || !buttons_[at].enabled) return;
        // The arrow acts on the press itself. Nothing is marked as pressed or captured, so the
        // release that follows does nothing.
        if (on_arrow(at, p)) {
            if (*listener_) (*listener_)->on_toolbar_dropdown(index_, buttons_[at].command);
            return;
        }
        pressed_ = at;
        if (!HasCapture()) CaptureMouse();
        RefreshRect(wx_rect(buttons_[at].rect), false);
        return;
    }
    if (t == wxEVT_LEFT_UP && pressed_ >= 0) {
        const int was = pressed_;
        // The press is cleared and the capture released before the command goes out, so whatever
        // the listener does, such as opening a dialog, runs with the mouse free.
        pressed_ = -1;
        if (HasCapture()) ReleaseMouse();
        RefreshRect(wx_rect(buttons_[was].rect), false);
        // Both the place and the state are checked again: the button may have been disabled since
        // the press.
        if (at == was && buttons_[was].enabled && *listener_) (*listener_)->on_frame_command(buttons_[was].command);
    }
}

StatusBarWindow::StatusBarWindow(wxWindow* parent, FrameListener* const* listener)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), listener_(listener) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, bar_height()));
    Bind(wxEVT_PAINT, &StatusBarWindow::on_paint, this);
    // The stretching pane depends on the bar's width, so a new size needs new rectangles. Skip
    // lets wx do its own size handling too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        layout();
        Refresh(false);
        e.Skip();
    });
    bind_mouse(this, [this](wxMouseEvent& e) { on_mouse(e); });
}

// Follows the font but not below 22: a character height of 12 gives 22, one of 17 gives 25.
int StatusBarWindow::bar_height() const { return std::max(22, GetCharHeight() + 8); }

void StatusBarWindow::set_panes(const std::vector<StatusPane>& panes) {
    panes_ = panes;
    layout();
    Refresh(false);
}

void StatusBarWindow::set_pane(int pane, const StatusPane& info) {
    if (pane < 0 || pane >= pane_count()) return;
    panes_[pane] = info;
    layout();
    Refresh(false);
}

void StatusBarWindow::set_pane_text(int pane, const std::string& text) {
    // The same text again returns before any measuring or painting.
    if (pane < 0 || pane >= pane_count() || panes_[pane].text == text) return;
    panes_[pane].text = text;
    // A pane as wide as its text changes the others' places.
    if (panes_[pane].width < 0 && !(panes_[pane].style & SBPS_STRETCH)) {
        layout();
        Refresh(false);
    } else {
        redraw_pane(pane);
    }
}

const std::string& StatusBarWindow::pane_text(int pane) const {
    // A static string, because the result is a reference and has to outlive the call when the pane
    // does not exist.
    static const std::string none;
    return pane >= 0 && pane < pane_count() ? panes_[pane].text : none;
}

Rect StatusBarWindow::pane_rect(int pane) const {
    return pane >= 0 && pane < int(rects_.size()) ? rects_[pane] : Rect{};
}

void StatusBarWindow::redraw_pane(int pane) {
    if (pane < 0 || pane >= int(rects_.size())) return;
    RefreshRect(wx_rect(rects_[pane]), false);
    // Paints at once instead of waiting for the event loop, so the pane is up to date on return
    // even if the caller goes on working.
    Update();
}

// Gives each pane its width, a negative one meaning its text plus padding, then lets the first
// stretching pane take the rest.
void StatusBarWindow::layout() {
    const int total = std::max(0, GetClientSize().x);
    std::vector<int> widths;
    int used = 0;
    int stretch = -1;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const StatusPane& p = panes_[i];
        int w = p.width;
        if (w < 0) w = GetTextExtent(wx_text(p.text)).x + 2 * kPanePadding;
        if ((p.style & SBPS_STRETCH) && stretch < 0) stretch = int(i);
        widths.push_back(w);
        used += w + kPaneGap;
    }
    // With a total of 400 and panes of 100 (stretching), 50 and 60, used is 216, so the first gets
    // 400 - 116 = 284 and the panes span 0 to 284, 286 to 336 and 338 to 398. At a total of 200 it
    // keeps its 100, and the last panes run past the edge.
    if (stretch >= 0) widths[stretch] = std::max(widths[stretch], total - (used - widths[stretch]));
    rects_.clear();
    int x = 0;
    const int h = bar_height();
    for (int w : widths) {
        rects_.push_back({x, kPaneGap, x + w, h});
        x += w + kPaneGap;
    }
}

void StatusBarWindow::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    dc.SetFont(GetFont());
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    for (std::size_t i = 0; i < panes_.size() && i < rects_.size(); ++i) {
        const StatusPane& p = panes_[i];
        const Rect& r = rects_[i];
        if (!(p.style & SBPS_NOBORDERS)) draw_edge(dc, r, !(p.style & SBPS_POPOUT));
        // One pixel in from each side, so that neither text nor a listener's drawing covers the
        // frame.
        const Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (p.style & SBPS_OWNERDRAW) {
            // The drawing goes into the paint DC's own native context, so without one the pane
            // keeps just its background and frame.
            if (*listener_ && gc && gc->GetNativeContext()) {
                const wxSize s = GetClientSize();
                CairoDc cdc(gc->GetNativeContext(), {std::max(1, s.x), std::max(1, s.y)});
                // The bar's own font, which measured the panes' widths.
                const wxFont bar_font = GetFont();
                // The size is passed in tenths of a point, and 0.5 rounds it to the nearest: 10.5
                // points becomes 105.
                cdc.SelectObject(point_font(int(bar_font.GetFractionalPointSize() * 10 + 0.5),
                                            std::string(bar_font.GetFaceName().utf8_str()), cdc));
                cdc.IntersectClipRect(inner.left, inner.top, inner.right, inner.bottom);
                (*listener_)->on_draw_status_pane(int(i), cdc, inner);
            }
            // Leaves out the text drawing below even when there was no listener to paint the pane.
            continue;
        }
        // A disabled pane keeps its frame and its place but shows no text.
        if (p.style & SBPS_DISABLED) continue;
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.SetClippingRegion(wx_rect(inner));
        const wxSize extent = dc.GetTextExtent(wx_text(p.text));
        // The 1 taken off is the pixel inner already moved in, so the text starts kPanePadding
        // from the pane's edge, matching the padding counted on both sides in layout.
        dc.DrawText(wx_text(p.text), inner.left + kPanePadding - 1, inner.top + (inner.height() - extent.y) / 2);
        dc.DestroyClippingRegion();
    }
}

void StatusBarWindow::on_mouse(wxMouseEvent& event) {
    MouseInput input;
    // mouse_kind both fills in the kind and says whether the event is one to pass on.
    if (!*listener_ || !mouse_kind(event, input.kind)) return;
    input.point = {event.GetX(), event.GetY()};
    input.flags = mouse_flags(event);
    // The point stays in the bar's coordinates, not the pane's. One in the gap between panes or
    // above them reaches no pane and is dropped.
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const Rect& r = rects_[i];
        if (input.point.x >= r.left && input.point.x < r.right && input.point.y >= r.top && input.point.y < r.bottom) {
            (*listener_)->on_status_pane_mouse(int(i), input);
            return;
        }
    }
}

// Creates the native controls as children of the panel, which destroys them with itself, and keeps
// each one's spec beside its window, since later calls look controls up by id.
DialogBarPanel::DialogBarPanel(wxWindow* parent, unsigned bar_id, const std::vector<BarControl>& controls,
                               FrameListener* const* listener, ButtonImageSource images, ScreenOrigin origin)
    : wxPanel(parent, wxID_ANY),
      bar_id_(bar_id),
      listener_(listener),
      images_(std::move(images)),
      origin_(std::move(origin)) {
    for (const BarControl& spec : controls) {
        Control c;
        c.spec = spec;
        switch (spec.kind) {
            case BarControl::Kind::static_text:
                // Its rectangle is the layout's: a longer text ends in an
                // ellipsis, never grows the control over its neighbours.
                c.window = new wxStaticText(this, wxID_ANY, wx_text(spec.text), wxDefaultPosition, wxDefaultSize,
                                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
                break;
            case BarControl::Kind::edit: {
                auto* edit = new wxTextCtrl(this, wxID_ANY, wx_text(spec.text), wxDefaultPosition, wxDefaultSize,
                                            wxTE_PROCESS_ENTER);
                edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { command(IDOK); });
                // Escape is not skipped, so the edit and wx's default handling never see it; other
                // keys go on as usual.
                edit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
                    if (e.GetKeyCode() == WXK_ESCAPE)
                        command(IDCANCEL);
                    else
                        e.Skip();
                });
                c.window = edit;
                break;
            }
            case BarControl::Kind::push_button: {
                // GTK shows a bitmap given later only on a button made with a label.
                const std::string label = spec.text.empty() ? std::string(" ") : spec.text;
                auto* button = new wxButton(this, wxID_ANY, wx_text(label), wxDefaultPosition, wxDefaultSize,
                                            wxBU_EXACTFIT);
                // Copied so that the handler holds the id itself: spec refers to the caller's
                // list, which may be gone by the time of a click.
                const int id = spec.id;
                button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { command(unsigned(id)); });
                c.window = button;
                break;
            }
        }
        // A hidden control still counts in layout, so showing it later needs no shifting of the
        // others.
        if (!spec.visible) c.window->Hide();
        controls_.push_back(c);
    }
    layout();
}

void DialogBarPanel::command(unsigned id) {
    if (*listener_) (*listener_)->on_frame_command(id);
}

const DialogBarPanel::Control* DialogBarPanel::find(int id) const {
    for (const Control& c : controls_)
        if (c.spec.id == id) return &c;
    return nullptr;
}

DialogBarPanel::Control* DialogBarPanel::find(int id) {
    return const_cast<Control*>(static_cast<const DialogBarPanel*>(this)->find(id));
}

// Places the controls in a row, 4 apart, in a bar as high as the tallest plus 6. If the tallest is
// 30, the bar is 36: buttons and edits are 30 high at y 3, and a text 18 high sits at y 9.
void DialogBarPanel::layout() {
    int h = 0;
    for (const Control& c : controls_) h = std::max(h, c.window->GetBestSize().y);
    height_ = h + 6;
    int x = 4;
    for (Control& c : controls_) {
        // A control placed by move_control keeps its place and takes no room in the row, though
        // its height still counts above.
        if (c.moved) continue;
        const wxSize best = c.window->GetBestSize();
        // A negative width means the control's own best size; a given one is still raised to
        // min_width.
        const int w = c.spec.width >= 0 ? std::max(c.spec.width, min_width(c)) : best.x;
        const int ch = c.spec.kind == BarControl::Kind::static_text ? best.y : h;
        c.window->SetSize(x, (height_ - ch) / 2, w, ch);
        x += w + 4;
    }
    SetMinSize(wxSize(-1, height_));
}

bool DialogBarPanel::control_exists(int id) const { return find(id) != nullptr; }

std::string DialogBarPanel::get_control_text(int id) const {
    const Control* c = find(id);
    if (!c) return std::string();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(c->window)) return utf8(edit->GetValue());
    // An image button has had its native label emptied, so its text is read from the spec.
    return c->image ? c->spec.text : utf8(c->window->GetLabel());
}

void DialogBarPanel::set_control_text(int id, const std::string& text) {
    Control* c = find(id);
    if (!c) return;
    // Kept for every kind of control, and for an image button the sole place the text goes: a
    // native label would appear beside the picture.
    c->spec.text = text;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(c->window))
        edit->ChangeValue(wx_text(text));
    else if (!c->image) {
        c->window->SetLabel(wx_text(text));
        // A text cut to fit its room shows whole in its tip.
        if (text.empty())
            c->window->UnsetToolTip();
        else
            c->window->SetToolTip(wx_text(text));
    }
}

bool DialogBarPanel::control_has_focus(int id) const {
    const Control* c = find(id);
    return c && wxWindow::FindFocus() == c->window;
}

void DialogBarPanel::focus_control(int id) {
    if (Control* c = find(id)) c->window->SetFocus();
}

void DialogBarPanel::make_image_button(int id) {
    Control* c = find(id);
    if (!c || c->spec.kind != BarControl::Kind::push_button) return;
    // Marks the button before it has a picture; from here on its text is kept in the spec and its
    // label is left alone.
    c->image = true;
}

void DialogBarPanel::set_button_image(int id, int toolbar_id, int command) {
    Control* c = find(id);
    auto* button = c ? dynamic_cast<wxButton*>(c->window) : nullptr;
    if (!button || !images_) return;
    show_bitmap(c, images_(toolbar_id, command));
}

void DialogBarPanel::set_button_picture(int id, const Image& image) {
    Control* c = find(id);
    // An empty image is ignored, and the button keeps what it shows.
    if (c && image.width() > 0 && image.height() > 0) show_bitmap(c, wx_bitmap_of(image, true));
}

void DialogBarPanel::show_bitmap(Control* c, const wxBitmap& bitmap) {
    auto* button = c ? dynamic_cast<wxButton*>(c->window) : nullptr;
    if (!button || !bitmap.IsOk()) return;
    c->image = true;
    // The bitmap first: GTK's button loses its image widget when the label goes first.
    button->SetBitmap(bitmap);
    button->SetLabel(wxString());
    // The picture may change the button's best size. In the row that calls for a new layout; a
    // control moved by hand is instead widened in place.
    if (!c->moved) {
        layout();
    } else if (button->GetSize().x < min_width(*c)) {
        const wxRect r = button->GetRect();
        // GetRight is the last pixel inside, hence the 1. A button at x 100 and 20 wide that needs
        // 32 moves to 120 - 32 = 88, so its right edge stays at 120.
        button->SetSize(r.GetRight() + 1 - min_width(*c), r.y, min_width(*c), r.height);
    }
}

void DialogBarPanel::set_text_style(int id, const BarTextStyle& style) {
    Control* c = find(id);
    if (!c || c->spec.kind != BarControl::Kind::static_text) return;
    // Red is in the lowest byte, then green, then blue: 0x0000FF is pure red.
    c->window->SetForegroundColour(wxColour(style.colour & 0xFF, (style.colour >> 8) & 0xFF, (style.colour >> 16) & 0xFF));
    // Starts from the panel's font, not the control's present one, so bold or underline from an
    // earlier style does not linger.
    wxFont font = GetFont();
    font.SetWeight(style.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetUnderlined(style.underline);
    c->window->SetFont(font);
    c->window->Refresh();
}

// The bar and its controls are given in screen coordinates through the bar's
// one origin, the inverse of move_control's: each control's own screen
// position may still be the one before the frame moved. The origin is the
// frame's, which stays put while a window manager moves the frame between
// a layout's reading of a rectangle and its moving a control there.
Rect DialogBarPanel::get_bar_rect() const {
    const wxPoint origin = origin_(this);
    const wxSize size = GetSize();
    return {origin.x, origin.y, origin.x + size.x, origin.y + size.y};
}

Rect DialogBarPanel::get_control_rect(int id) const {
    const Control* c = find(id);
    if (!c) return {};
    // GetRect is relative to the panel, so adding the panel's screen origin gives screen
    // coordinates.
    const wxRect r = c->window->GetRect();
    const wxPoint origin = origin_(this);
    return {origin.x + r.x, origin.y + r.y, origin.x + r.x + r.width, origin.y + r.y + r.height};
}

int DialogBarPanel::min_width(const Control& c) const {
    // A GTK button narrower than its theme's minimum squeezes the box that
    // holds its image and label below that box's own minimum (a
    // Gtk-CRITICAL on every layout); the texts and edits may be narrower.
    return c.spec.kind == BarControl::Kind::push_button ? c.window->GetBestSize().x : 0;
}

void DialogBarPanel::move_control(int id, const Rect& rect) {
    Control* c = find(id);
    if (!c) return;
    const wxPoint at = wxPoint(rect.left, rect.top) - origin_(this);
    // Takes the control out of the row for good: nothing sets this back, and later layouts pass
    // over it.
    c->moved = true;
    // Too narrow a button grows to the left, keeping the right edge it was given.
    const int width = std::max(rect.width(), min_width(*c));
    c->window->SetSize(at.x + rect.width() - width, at.y, width, rect.height());
}

void DialogBarPanel::repaint_bar() {
    Refresh();
    Update();
}

}  // namespace plat::wx
