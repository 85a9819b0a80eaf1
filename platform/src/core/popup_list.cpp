#include "plat/popup_list.h"

#include <algorithm>

#include "plat/dialog.h"
#include "plat/gdi.h"

namespace plat {

int popup_list_rows(const PopupList& list) { return std::clamp(list.count, 1, std::max(1, list.max_visible)); }

Size popup_list_size(const PopupList& list) {
    return {std::max(list.width, 2 * kPopupListFrame + 1),
            popup_list_rows(list) * std::max(1, list.item_height) + 2 * kPopupListFrame};
}

Rect popup_list_item_rect(const PopupList& list, int top, int index) {
    const int height = std::max(1, list.item_height);
    const int y = kPopupListFrame + (index - top) * height;
    return {kPopupListFrame, y, popup_list_size(list).cx - kPopupListFrame, y + height};
}

int popup_list_item_at(const PopupList& list, int top, Point point) {
    const Size size = popup_list_size(list);
    if (point.x < kPopupListFrame || point.x >= size.cx - kPopupListFrame || point.y < kPopupListFrame ||
        point.y >= size.cy - kPopupListFrame)
        return -1;
    const int index = top + (point.y - kPopupListFrame) / std::max(1, list.item_height);
    return index < list.count ? index : -1;
}

int popup_list_step(const PopupList& list, int hot, int vk) {
    if (list.count <= 0) return -2;
    const int page = std::max(1, popup_list_rows(list) - 1);
    int to = hot;
    switch (vk) {
        case VK_UP: to = hot < 0 ? 0 : hot - 1; break;
        case VK_DOWN: to = hot + 1; break;
        case VK_PRIOR: to = hot < 0 ? 0 : hot - page; break;
        case VK_NEXT: to = hot < 0 ? page : hot + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = list.count - 1; break;
        default: return -2;
    }
    return std::clamp(to, 0, list.count - 1);
}

int popup_list_scroll_to(const PopupList& list, int top, int index) {
    const int rows = popup_list_rows(list);
    const int last_top = std::max(0, list.count - rows);
    if (index >= 0 && index < top) top = index;
    if (index >= top + rows) top = index - rows + 1;
    return std::clamp(top, 0, last_top);
}

Image paint_popup_list(const PopupList& list, int top, int hot) {
    const Size size = popup_list_size(list);
    Image image(size.cx, size.cy, GetSysColor(COLOR_WINDOW));
    CairoDc dc(image);
    dc.FillSolidRect({0, 0, size.cx, size.cy}, GetSysColor(COLOR_WINDOWTEXT));
    const Rect rows{kPopupListFrame, kPopupListFrame, size.cx - kPopupListFrame, size.cy - kPopupListFrame};
    dc.FillSolidRect(rows, GetSysColor(COLOR_WINDOW));
    if (!list.draw_item) return image;
    dc.SaveDC();
    dc.IntersectClipRect(rows);
    for (int i = std::max(0, top); i < list.count && i < top + popup_list_rows(list); ++i) {
        const Rect r = popup_list_item_rect(list, top, i);
        dc.SaveDC();
        dc.IntersectClipRect(r);
        list.draw_item(dc, i, r, i == hot);
        dc.RestoreDC(-1);
    }
    dc.RestoreDC(-1);
    return image;
}

}  // namespace plat
