#include "framework/cad/controls/image_button.h"

#include <algorithm>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/icon_drawing.h"
#include "framework/entities/view_mapper.h"
#include "plat/text.h"

using plat::Colour;
using plat::Dc;
using plat::GetSysColor;
using plat::Image;
using plat::Point;
using plat::Rect;

namespace {

constexpr Colour kBlack = plat::rgb(0, 0, 0);
constexpr Colour kWhite = plat::rgb(255, 255, 255);

CImageButton::Resources& resources() {
    static CImageButton::Resources r;
    return r;
}

Rect deflated(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
Rect offset(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The raised or sunken rectangle: top and left in one colour, right and bottom in the other.
void draw_3d_rect(Dc& dc, const Rect& r, Colour top_left, Colour bottom_right) {
    if (r.is_empty()) return;
    dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, top_left);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
}

void frame_rect(Dc& dc, const Rect& r, Colour colour) { draw_3d_rect(dc, r, colour, colour); }

// Breaks the text at blanks so that no line is wider than width (a word
// wider than that keeps its own line).
std::string word_wrapped(const Dc& dc, const std::string& text, int width) {
    std::string out, line;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += line + '\n';
            line.clear();
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        const std::string word = text.substr(i, j - i);
        const std::string candidate = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && dc.GetTextExtent(candidate).cx > width) {
            out += line + '\n';
            line = word;
        } else {
            line = candidate;
        }
        i = j;
        while (i < text.size() && text[i] == ' ') ++i;
    }
    return out + line;
}

// Every pixel that is not black turns to its grey level; black stays.
CButtonIconPtr grey_copy(const CButtonIcon& icon) {
    auto grey = std::make_shared<CButtonIcon>(icon);
    for (int y = 0; y < grey->colour.height(); ++y)
        for (int x = 0; x < grey->colour.width(); ++x) {
            const Colour c = grey->colour.pixel(x, y);
            if (c == kBlack) continue;
            const auto g = static_cast<unsigned>(0.299 * plat::red_of(c) + 0.587 * plat::green_of(c) +
                                                 0.114 * plat::blue_of(c));
            grey->colour.set_pixel(x, y, plat::rgb(g, g, g));
        }
    return grey;
}

plat::Size icon_size(const CButtonIcon& icon) { return {icon.hot_spot.x * 2, icon.hot_spot.y * 2}; }

}  // namespace

void CImageButton::SetResources(Resources r) { resources() = std::move(r); }

CButtonIconPtr CImageButton::LoadIcon(int icon_id) {
    return resources().load_icon ? resources().load_icon(icon_id) : nullptr;
}

CImageButton::CImageButton() { SetDefaultColors(false); }

CImageButton::~CImageButton() {
    // The buttons this manager made go first, the last made first.
    while (!buttons_.empty()) buttons_.pop_back();
    release_images();
    tooltip_.DestroyWindow();
}

CImageButton* CImageButton::FindSubclassedButton(int control_id) const {
    for (std::size_t i = 0; i < button_ids_.size() && i < buttons_.size(); ++i)
        if (button_ids_[i] == control_id) return buttons_[i].get();
    return nullptr;
}

std::vector<CImageButton*> CImageButton::subclassed_buttons() const {
    std::vector<CImageButton*> out;
    for (const auto& b : buttons_) out.push_back(b.get());
    return out;
}

void CImageButton::release_images() {
    icons_[0].reset();
    icons_[1].reset();
    bitmaps_[0].reset();
    bitmaps_[1].reset();
}

int CImageButton::SetIcons(int first_id, int second_id) {
    CButtonIconPtr first = LoadIcon(first_id);
    CButtonIconPtr second;
    if (second_id == -2 && first && !first->colour.empty())
        second = grey_copy(*first);
    else if (second_id != 0 && second_id != -2)
        second = LoadIcon(second_id);
    return SetIcons(first, second);
}

int CImageButton::SetIcons(CButtonIconPtr first, CButtonIconPtr second) {
    release_images();
    const auto unreadable = [](const CButtonIconPtr& icon) {
        return !icon || icon->colour.empty() || icon->hot_spot.x <= 0 || icon->hot_spot.y <= 0;
    };
    int result = 0;
    if (unreadable(first) || (second && unreadable(second))) {
        result = 1;
    } else {
        icons_[0] = std::move(first);
        icons_[1] = std::move(second);
    }
    Invalidate();
    return result;
}

int CImageButton::SetBitmaps(const Image* first, Colour transparent, const Image* second, Colour second_transparent) {
    release_images();
    if (!first || first->empty() || (second && second->empty())) {
        Invalidate();
        return 1;
    }
    const auto masked = [](const Image& image, Colour key) {
        auto b = std::make_unique<Bitmap>();
        b->colour = image;
        b->transparent = key;
        b->mask = Image(image.width(), image.height(), kBlack);
        // White in the mask where the bitmap has the key; those pixels turn
        // black, so that AND with the mask and OR with the bitmap draws it
        // without its background.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == key) {
                    b->mask.set_pixel(x, y, kWhite);
                    b->colour.set_pixel(x, y, kBlack);
                }
        return b;
    };
    bitmaps_[0] = masked(*first, transparent);
    if (second) bitmaps_[1] = masked(*second, second_transparent);
    Invalidate();
    return 0;
}

void CImageButton::SetBorderOptions(bool always_border, bool focus_frame) {
    always_border_ = always_border;
    focus_frame_ = focus_frame;
    Invalidate();
}

void CImageButton::SetTooltipText(const char* text, bool activate) {
    if (!text || !item()) return;
    if (!tooltip_.has_window()) {
        if (!tooltip_.Create(this)) return;
        tooltip_.Activate(false);
        tooltip_.SetMaxTipWidth(400);
    }
    if (tooltip_.GetToolCount() == 0) {
        plat::ToolInfo tool;
        tool.hwnd = GetSafeHwnd();
        tool.id = 1;
        tool.rect = GetClientRect();
        tooltip_.AddTool(tool);
    }
    tooltip_.UpdateTipText(text, GetSafeHwnd(), 1);
    tooltip_.Activate(activate);
}

void CImageButton::AddToolbarButton(CImageButton& button, int toolbar_id, int command_id, bool first_line_only) {
    CToolbarStrip strip;
    if (!resources().load_toolbar || !resources().load_toolbar(toolbar_id, strip)) return;
    int image = -1, n = 0;
    for (const int command : strip.commands) {
        if (command == 0) continue;  // separators have no image
        if (command == command_id) {
            image = n;
            break;
        }
        ++n;
    }
    constexpr int kWidth = 16;
    if (image < 0 || (image + 1) * kWidth > strip.bitmap.width()) return;
    // The image list takes light grey as its mask colour.
    auto icon = std::make_shared<CButtonIcon>();
    const int h = strip.bitmap.height();
    icon->colour = Image(kWidth, h);
    icon->mask = Image(kWidth, h, kBlack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = strip.bitmap.pixel(image * kWidth + x, y);
            icon->colour.set_pixel(x, y, c);
            if (c == plat::rgb(0xC0, 0xC0, 0xC0)) icon->mask.set_pixel(x, y, kWhite);
        }
    icon->hot_spot = {kWidth / 2, h / 2};
    button.SetIcons(icon, nullptr);
    std::string prompt = resources().load_string ? resources().load_string(command_id) : std::string();
    if (first_line_only) {
        const std::size_t newline = prompt.find('\n');
        if (newline != std::string::npos) prompt.resize(newline);
    }
    button.SetTooltipText(prompt, true);
}

void CImageButton::SetCheck(int state, bool redraw) {
    if (!check_mode_) return;
    checked_ = state == 1 || state == 2;
    if (redraw) Invalidate();
}

void CImageButton::SetDefaultColors(bool redraw) {
    for (auto& pair : colours_) {
        pair[0] = GetSysColor(plat::COLOR_BTNFACE);
        pair[1] = GetSysColor(plat::COLOR_BTNTEXT);
    }
    if (redraw) Invalidate();
}

void CImageButton::SetDropDown(PopupTracker tracker, CommandPost post) {
    popup_ = std::move(tracker);
    post_ = std::move(post);
}

void CImageButton::PreSubclassWindow() {
    const unsigned type = GetStyle() & plat::BS_TYPEMASK;
    check_mode_ = (type & 0x2) != 0;
    is_default_ = type == plat::BS_DEFPUSHBUTTON;
    ModifyStyle(plat::BS_TYPEMASK, plat::BS_OWNERDRAW);
}

unsigned CImageButton::OnSetButtonStyle(unsigned style) {
    // The button stays owner-drawn; its default look was fixed at subclassing.
    return (style & ~0x14u) | 0x0Bu;
}

unsigned CImageButton::OnGetDlgCode(unsigned standard) {
    return standard | (is_default_ ? plat::DLGC_DEFPUSHBUTTON : plat::DLGC_UNDEFPUSHBUTTON);
}

bool CImageButton::OnSetCheck(int check) {
    if (!check_mode_) return false;
    SetCheck(check, true);
    return true;
}

bool CImageButton::OnGetCheck(int& check) const {
    if (!check_mode_) return false;
    check = GetCheck();
    return true;
}

bool CImageButton::PreTranslateMessage(plat::Message& message) {
    if (tooltip_.has_window()) tooltip_.RelayEvent(message);
    return false;
}

bool CImageButton::OnChildNotify(int code) {
    if (code != plat::BN_CLICKED) return false;
    SetFocus();
    if (check_mode_) {
        checked_ = !checked_;
        Invalidate();
    } else if (popup_) {
        menu_showing_ = true;
        Invalidate();
        const Rect r = GetWindowRect();
        const int command = popup_({r.left, r.bottom});
        menu_showing_ = false;
        Invalidate();
        if (command != 0 && post_) post_(command);
    }
    // The parent still hears of the click.
    return false;
}

void CImageButton::on_mouse(const plat::MouseInput& input) {
    // A double click presses the button a second time.
    if (input.kind == plat::MouseInput::Kind::left_double) {
        plat::MouseInput down = input;
        down.kind = plat::MouseInput::Kind::left_down;
        DefaultWith(down);
    } else {
        Default();
    }
    if (input.kind != plat::MouseInput::Kind::move || !item()) return;
    if ((input.flags & plat::MK_LBUTTON) && !hot_) return;
    plat::Dialog* parent = GetParent();
    const Point cursor = parent->ScreenToClient(GetCursorPos());
    if (parent->window_from_point(cursor) == item() && IsWindowEnabled()) {
        if (!hot_) {
            hot_ = true;
            Invalidate();
            TrackMouseLeave();
        }
    } else {
        leave_hot();
    }
}

void CImageButton::leave_hot() {
    if (!hot_) return;
    hot_ = false;
    Invalidate();
}

void CImageButton::OnMouseLeave() { leave_hot(); }
void CImageButton::OnKillFocus() { leave_hot(); }
void CImageButton::OnCancelMode() { leave_hot(); }

void CImageButton::OnEnable(bool enabled) {
    if (!enabled) leave_hot();
}

void CImageButton::OnParentActivate(bool active) {
    if (!active) leave_hot();
}

void CImageButton::OnSysColorChange() { SetDefaultColors(true); }

void CImageButton::OnDestroy() {
    hot_ = false;
    tooltip_.DestroyWindow();
}

void CImageButton::OnDrawBackground(Dc& dc, const Rect& rect) {
    const int pair = hot_ || pressed_ ? 0 : (focused_ ? 2 : 1);
    dc.FillSolidRect(rect, colours_[pair][0]);
}

void CImageButton::OnDrawBorder(Dc& dc, const Rect& rect) {
    if (pressed_)
        draw_3d_rect(dc, rect, GetSysColor(plat::COLOR_BTNSHADOW), GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    else if (always_border_ || hot_)
        draw_3d_rect(dc, rect, GetSysColor(plat::COLOR_BTNHIGHLIGHT), GetSysColor(plat::COLOR_BTNSHADOW));
}

void CImageButton::draw_image(Image& into, Point at, bool use_first, bool disabled) const {
    const int which = use_first || !(icons_[1] || bitmaps_[1]) ? 0 : 1;
    const Image* colour = nullptr;
    const Image* mask = nullptr;
    if (icons_[0]) {
        colour = &icons_[which]->colour;
        mask = &icons_[which]->mask;
    } else if (bitmaps_[0]) {
        colour = &bitmaps_[which]->colour;
        mask = &bitmaps_[which]->mask;
    }
    if (!colour) return;
    if (disabled)
        BlitDisabledIcon(into, *colour, *mask, at);
    else
        BlitMaskedIcon(into, *colour, *mask, at);
}

void CImageButton::DrawItem(plat::DrawItemStruct& dis) {
    const Rect item_rect = dis.item_rect;
    const int w = item_rect.width(), h = item_rect.height();
    if (w <= 0 || h <= 0 || !dis.dc) return;
    Image off(w, h, GetSysColor(plat::COLOR_BTNFACE));
    plat::CairoDc dc(off);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(plat::dialog_font());

    const bool selected = dis.item_state & plat::ODS_SELECTED;
    pressed_ = check_mode_ ? (selected || checked_) : (selected || menu_showing_);
    focused_ = dis.item_state & plat::ODS_FOCUS;
    disabled_ = dis.item_state & plat::ODS_DISABLED;

    Rect r{0, 0, w, h};
    if (always_border_) {
        if (is_default_ && !focused_) {
            draw_3d_rect(dc, r, GetSysColor(plat::COLOR_BTNFACE), GetSysColor(plat::COLOR_BTNHIGHLIGHT));
            r = deflated(r, 1);
        } else if (is_default_ || (focused_ && focus_frame_)) {
            frame_rect(dc, r, kBlack);
            r = deflated(r, 1);
        }
    }
    OnDrawBackground(dc, r);
    OnDrawBorder(dc, r);

    const std::string caption = GetWindowText();
    const bool shift = pressed_ && !check_mode_;
    Rect caption_rect = r;
    plat::Size image_size{};
    if (icons_[0]) image_size = icon_size(*icons_[0]);
    else if (bitmaps_[0]) image_size = {bitmaps_[0]->colour.width(), bitmaps_[0]->colour.height()};
    if (image_size.cx > 0) {
        Point at = caption.empty() ? Point{(w - image_size.cx) / 2, (h - image_size.cy) / 2}
                                   : Point{3, (h - image_size.cy) / 2};
        if (!caption.empty()) caption_rect.left = 3 + image_size.cx;
        if (shift) at = {at.x + 1, at.y + 1};
        const bool first = check_mode_ ? (pressed_ || checked_) : (hot_ || pressed_);
        draw_image(off, at, first, disabled_);
    }

    if (!caption.empty()) {
        if (shift) caption_rect = offset(caption_rect, 1, 1);
        const std::string text = word_wrapped(dc, caption, caption_rect.width());
        Rect extent = caption_rect;
        dc.DrawText(text, extent, plat::DT_CENTER | plat::DT_CALCRECT);
        // Centred both ways in the caption rectangle.
        const int dy = (caption_rect.height() - extent.height()) / 2;
        Rect place{caption_rect.left, caption_rect.top + dy, caption_rect.right, caption_rect.top + dy + extent.height()};
        if (disabled_) {
            Rect etched = offset(place, 1, 1);
            dc.SetTextColor(GetSysColor(plat::COLOR_BTNHIGHLIGHT));
            dc.DrawText(text, etched, plat::DT_CENTER);
            dc.SetTextColor(GetSysColor(plat::COLOR_BTNSHADOW));
            dc.DrawText(text, place, plat::DT_CENTER);
        } else {
            dc.SetTextColor(hot_ || pressed_ ? colours_[0][1] : colours_[1][1]);
            dc.DrawText(text, place, plat::DT_CENTER);
        }
    }
    dis.dc->BitBlt(item_rect.left, item_rect.top, w, h, off, 0, 0);
}

bool SubclassDialogButtons(CImageButton& manager, plat::Dialog* dialog, std::initializer_list<int> excluded) {
    if (!dialog) return false;
    // Buttons of an earlier window of the dialog have nothing left to draw.
    for (std::size_t i = manager.buttons_.size(); i-- > 0;)
        if (!manager.buttons_[i] || !manager.buttons_[i]->item()) {
            manager.buttons_.erase(manager.buttons_.begin() + static_cast<std::ptrdiff_t>(i));
            manager.button_ids_.erase(manager.button_ids_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::vector<int> ids;
    for (const auto& item : dialog->items()) {
        const std::string cls = plat::lower_ascii(item->class_name());
        const unsigned type = item->GetStyle() & plat::BS_TYPEMASK;
        if (cls == "button" && (type == plat::BS_PUSHBUTTON || type == plat::BS_DEFPUSHBUTTON))
            ids.push_back(item->GetDlgCtrlID());
    }
    for (const int id : excluded) {
        if (id == 0 || id == -1) break;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    }
    bool all = true;
    for (const int id : ids) {
        auto button = std::make_unique<CImageButton>();
        manager.button_ids_.push_back(id);
        if (button->SubclassDlgItem(id, dialog)) {
            manager.buttons_.push_back(std::move(button));
        } else {
            manager.buttons_.push_back(nullptr);
            all = false;
        }
    }
    return all;
}

CHoverButton::CHoverButton() { read_colours(); }
CHoverButton::~CHoverButton() = default;

void CHoverButton::read_colours() {
    colours_[kHighlight] = GetSysColor(plat::COLOR_HIGHLIGHT);
    colours_[kFace] = GetSysColor(plat::COLOR_BTNFACE);
    colours_[kShadow] = GetSysColor(plat::COLOR_BTNSHADOW);
    colours_[kGreyText] = GetSysColor(plat::COLOR_GRAYTEXT);
    colours_[kText] = GetSysColor(plat::COLOR_BTNTEXT);
    colours_[kButtonHighlight] = GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    colours_[kDarkShadow] = GetSysColor(plat::COLOR_3DDKSHADOW);
    colours_[kDimText] = GKT_ViewMapper::BlendColours(colours_[kText], colours_[kFace], 10);
}

void CHoverButton::OnSysColorChange() {
    read_colours();
    Invalidate();
}

void CFlatToggleButton::SetChecked(bool checked) {
    checked_ = checked;
    if (item()) Invalidate();
}

void CFlatToggleButton::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    const bool inside = GetClientRect().contains(input.point);
    switch (input.kind) {
        case Kind::move: {
            const bool was_hot = hot_;
            if (inside && !hot_) {
                hot_ = true;
                if (!pressed_) SetTimer(kHotTimer, kHotTimerMs);
            } else if (!inside && pressed_ && hot_) {
                hot_ = false;
            }
            if (hot_ != was_hot) Invalidate();
            break;
        }
        case Kind::left_down:
        case Kind::left_double:
            pressed_ = true;
            SetCapture();
            Invalidate();
            break;
        case Kind::left_up:
            if (!pressed_) break;
            ReleaseCapture();
            pressed_ = false;
            Invalidate();
            if (inside) {
                checked_ = !checked_;
                Invalidate();
                if (item()) GetParent()->notify_command(*item(), plat::BN_CLICKED);
            }
            break;
        default: Default(); break;
    }
}

void CFlatToggleButton::OnTimer(unsigned timer_id) {
    if (timer_id != kHotTimer) return;
    if (GetWindowRect().contains(GetCursorPos())) return;
    KillTimer(kHotTimer);
    hot_ = false;
    Invalidate();
}

void CFlatToggleButton::OnDestroy() { KillTimer(kHotTimer); }

void CHoverButton::DrawItem(plat::DrawItemStruct& dis) {
    const Rect item_rect = dis.item_rect;
    const int w = item_rect.width(), h = item_rect.height();
    if (w <= 0 || h <= 0 || !dis.dc) return;
    Image off(w, h, colours_[kFace]);
    plat::CairoDc dc(off);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(plat::dialog_font());
    Rect r{0, 0, w, h};

    const bool pushed_in = pressed_ && hot_;
    if (pushed_in) {
        dc.FillSolidRect(r, colours_[kButtonHighlight]);
    } else if (checked_) {
        // The 8 x 8 checkerboard: face and button highlight in alternate pixels.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) off.set_pixel(x, y, (x + y) % 2 == 0 ? colours_[kButtonHighlight] : colours_[kFace]);
    }
    if (checked_ || pushed_in)
        draw_3d_rect(dc, r, colours_[kShadow], colours_[kButtonHighlight]);
    else if (hot_ || always_framed)
        draw_3d_rect(dc, r, colours_[kButtonHighlight], colours_[kShadow]);
    r = deflated(r, 2);
    if (pushed_in) r = offset(r, 1, 1);

    const plat::TextMetrics tm = dc.GetTextMetrics();
    int content_right = r.left;
    if (!caption_only && !icon) {
        const int sw = dc.GetTextExtent("wwwi").cx + (hatched ? 4 : 0);
        const int sh = tm.height - (hatched ? 0 : 2);
        const int top = std::max(r.top + 1, r.top + (r.height() - sh) / 2);
        const Rect swatch{r.left + 2, top, r.left + 2 + sw, top + sh};
        frame_rect(dc, swatch, kBlack);
        const Rect inside = deflated(swatch, 1);
        if (!hatched || hatch_style == kNoHatch) {
            dc.FillSolidRect(inside, swatch_colour);
        } else if (hatch_style >= 1 && hatch_style <= 5) {
            dc.FillSolidRect(inside, kWhite);
            dc.SetBkColor(kWhite);
            dc.FillRect(inside, plat::Brush::hatched(hatch_style, swatch_colour));
        } else if (hatch_style == 0) {
            dc.FillSolidRect(inside, kWhite);
            for (const int y : {inside.top + inside.height() / 3, inside.top + 2 * inside.height() / 3})
                dc.FillSolidRect({inside.left, y, inside.right, y + 1}, swatch_colour);
        }
        content_right = swatch.right;
    } else if (icon && !icon->colour.empty()) {
        const plat::Size s = icon_size(*icon);
        const Point at{r.left + 2, r.top + (r.height() - 16) / 2};
        BlitMaskedIcon(off, icon->colour, icon->mask, at);
        content_right = at.x + (s.cx > 0 ? 16 : 0);
    }

    const std::string caption = GetWindowText();
    if (!caption.empty()) {
        Rect text_rect{caption_only ? r.left + 2 : content_right + 4, r.top, r.right - 2, r.bottom};
        dc.SetTextColor(hot_ ? colours_[kHighlight] : (checked_ ? colours_[kText] : colours_[kDimText]));
        const std::string shown = EndEllipsis(dc, caption, text_rect.width());
        unsigned format = plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX;
        if (caption_only) format |= plat::DT_CENTER;
        dc.DrawText(shown, text_rect, format);
    }
    dis.dc->BitBlt(item_rect.left, item_rect.top, w, h, off, 0, 0);
}
