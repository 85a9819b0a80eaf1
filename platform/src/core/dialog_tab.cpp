#include "plat/dialog.h"

#include <string>
#include <vector>

#include "dialog_internal.h"
#include "plat/image_list.h"

namespace plat {
namespace {

// The look of the toolkit's tab strip: one row of tabs along the top, the
// selected one raised by two pixels and joined to the page's frame.
constexpr int kTextPadding = 6;
constexpr int kFirstTabLeft = 2;
constexpr int kRaise = 2;
constexpr int kMinTabWidth = 24;

struct TabLayout {
    int strip_height = 0;  // the page's frame starts here
    std::vector<Rect> tabs;
};

// The gap between a tab's image and its text.
constexpr int kImageGap = 3;

// The width of the tab's image and its gap; 0 without one.
int image_room(const DlgItem& tab, int index) {
    const ImageList* images = tab.GetImageList();
    if (!images || !images->created() || tab.GetItemImage(index) < 0) return 0;
    return images->image_size().cx + kImageGap;
}

TabLayout layout_tabs(const DlgItem& tab) {
    Image scratch(1, 1);
    CairoDc dc(scratch);
    dc.SelectObject(dialog_font());
    TabLayout layout;
    const ImageList* images = tab.GetImageList();
    const int image_height = images && images->created() ? images->image_size().cy : 0;
    layout.strip_height = std::max(dc.GetTextMetrics().height, image_height) + 7 + kRaise;
    layout.tabs.reserve(static_cast<std::size_t>(tab.GetItemCount()));
    int x = kFirstTabLeft;
    for (int i = 0; i < tab.GetItemCount(); ++i) {
        const int width =
            std::max(kMinTabWidth, dc.GetTextExtent(tab.GetItemText(i, 0)).cx + image_room(tab, i) + 2 * kTextPadding);
        layout.tabs.push_back({x, kRaise, x + width, layout.strip_height});
        x += width;
    }
    return layout;
}

// The raised edge of a tab or of the page: light on the left and top, dark
// on the right (and at the bottom when the edge has one).
void draw_raised_edge(Dc& dc, const Rect& r, bool bottom) {
    const Colour light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const Colour shadow = GetSysColor(COLOR_BTNSHADOW);
    const Colour dark = GetSysColor(COLOR_3DDKSHADOW);
    const int foot = bottom ? r.bottom - 1 : r.bottom;
    dc.FillSolidRect({r.left, r.top, r.left + 1, foot}, light);
    dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, light);
    dc.FillSolidRect({r.right - 1, r.top, r.right, foot}, dark);
    dc.FillSolidRect({r.right - 2, r.top + 1, r.right - 1, foot}, shadow);
    if (bottom) {
        dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, dark);
        dc.FillSolidRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, shadow);
    }
}

}  // namespace

bool DlgItem::GetItemRect(int index, Rect& rect) const {
    if (kind_ != ControlKind::tab || index < 0 || index >= static_cast<int>(rows_.size())) return false;
    rect = layout_tabs(*this).tabs[static_cast<std::size_t>(index)];
    return true;
}

int DlgItem::HitTest(Point point) const {
    if (kind_ != ControlKind::tab) return -1;
    const TabLayout layout = layout_tabs(*this);
    // The raised selected tab covers the edges of its neighbours.
    if (selection_ >= 0 && selection_ < static_cast<int>(layout.tabs.size())) {
        Rect raised = layout.tabs[static_cast<std::size_t>(selection_)];
        raised = {raised.left - kRaise, 0, raised.right + kRaise, raised.bottom};
        if (raised.contains(point)) return selection_;
    }
    for (std::size_t i = 0; i < layout.tabs.size(); ++i)
        if (layout.tabs[i].contains(point)) return static_cast<int>(i);
    return -1;
}

Rect DlgItem::page_rect() const {
    const int top = layout_tabs(*this).strip_height;
    return {2, top + 2, std::max(2, rect_.width() - 2), std::max(top + 2, rect_.height() - 2)};
}

void paint_tab_control(const DlgItem& tab, Dc& dc) {
    const Rect client{0, 0, tab.rect().width(), tab.rect().height()};
    const TabLayout layout = layout_tabs(tab);
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    draw_raised_edge(dc, {0, layout.strip_height, client.right, client.bottom}, true);
    dc.SelectObject(dialog_font());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(tab.IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const int selected = tab.GetCurSel();
    const auto draw_tab = [&](int index) {
        Rect r = layout.tabs[static_cast<std::size_t>(index)];
        // The selected tab stands out over the frame's top line, which it opens.
        if (index == selected) r = {r.left - kRaise, 0, r.right + kRaise, r.bottom + 1};
        dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
        draw_raised_edge(dc, r, false);
        const std::string label = tab.GetItemText(index, 0);
        const int room = image_room(tab, index);
        // The image and the text, centred together.
        const int content = room + dc.GetTextExtent(label).cx;
        const int left = r.left + std::max(kTextPadding, (r.width() - content) / 2);
        if (room > 0) {
            const ImageList* images = tab.GetImageList();
            images->Draw(dc, tab.GetItemImage(index), {left, r.top + (r.height() - images->image_size().cy) / 2});
        }
        Rect text = room > 0 ? Rect{left + room, r.top, r.right, r.bottom} : r;
        dc.DrawText(label, text, (room > 0 ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
    };
    for (int i = 0; i < static_cast<int>(layout.tabs.size()); ++i)
        if (i != selected) draw_tab(i);
    if (selected >= 0 && selected < static_cast<int>(layout.tabs.size())) draw_tab(selected);
}

bool Dialog::change_tab(DlgItem& tab, int index) {
    if (index < 0 || index >= tab.GetItemCount() || index == tab.GetCurSel()) return false;
    const WindowHandle handle = tab.GetSafeHwnd();
    const auto send = [&](int code) {
        NotifyMessage nm{handle, tab.GetDlgCtrlID(), code, 0, 0};
        long result = 0;
        if (!tab.subclass() || !tab.subclass()->OnNotifyReflect(nm, result)) OnNotify(nm, result);
        return result;
    };
    if (send(TCN_SELCHANGING) != 0 || window_from_handle(handle) != &tab) return false;
    tab.SetCurSel(index);
    send(TCN_SELCHANGE);
    return true;
}

bool Dialog::user_next_tab(bool previous) {
    if (!enabled_) return false;
    for (const auto& item : items_) {
        if (item->kind() != ControlKind::tab || !item->IsWindowVisible() || !item->IsWindowEnabled()) continue;
        const int count = item->GetItemCount();
        if (count > 1) {
            const int current = std::max(0, item->GetCurSel());
            change_tab(*item, (current + (previous ? count - 1 : 1)) % count);
        }
        return true;
    }
    return false;
}

}  // namespace plat
