#include "framework/cad/print/preview_view.h"

#include <algorithm>

#include "framework/cad/controls/qx_menu.h"
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/resources.h"

GKT_PreviewView::GKT_PreviewView(plat::Printable& printable, plat::PageSetup& printer)
    : printable_(printable), printer_(printer), page_(printer.page_info()) {}

GKT_PreviewView::~GKT_PreviewView() = default;

std::vector<GKT_PreviewButtonImage> GKT_PreviewView::button_images(const std::vector<unsigned>& toolbar_buttons) {
    static const GKT_PreviewButtonImage images[] = {
        {GKT_ID_PREVIEW_PRINT, GKT_ID_FILE_PRINT},         {GKT_ID_FILE_PAGE_SETUP, GKT_ID_FILE_PAGE_SETUP},
        {GKT_ID_PREVIEW_ZOOMIN, GKT_ID_PREVIEW_ZOOMIN},   {GKT_ID_PREVIEW_ZOOMOUT, GKT_ID_PREVIEW_ZOOMOUT},
        {GKT_ID_PREVIEW_PREV, GKT_ID_PREVIEW_PREV},       {GKT_ID_PREVIEW_NEXT, GKT_ID_PREVIEW_NEXT},
    };
    std::vector<GKT_PreviewButtonImage> out;
    for (const GKT_PreviewButtonImage& image : images)
        if (std::find(toolbar_buttons.begin(), toolbar_buttons.end(), image.button) != toolbar_buttons.end())
            out.push_back(image);
    return out;
}

std::vector<GKT_PreviewMenuItem> GKT_PreviewView::context_menu() {
    return {{GKT_ID_FILE_PAGE_SETUP, "Page Set&up..."}, {GKT_ID_PREVIEW_PRINT, "&Print..."}, {0, ""},
            {GKT_ID_PREVIEW_CLOSE, "&Close"}};
}

bool GKT_PreviewView::OnPrepareDC() {
    const plat::PageInfo now = printer_.page_info();
    if (now.physical.cx == page_.physical.cx) return false;
    page_ = now;
    stale_ = true;
    return true;
}

void GKT_PreviewView::set_two_pages(bool two) {
    if (two == two_pages_) return;
    two_pages_ = two;
    stale_ = true;
    Invalidate(false);
}

void GKT_PreviewView::set_zoom(int zoom) {
    zoom = std::clamp(zoom, 0, 2);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    scroll_ = {0, 0};
    stale_ = true;
    Invalidate(false);
}

void GKT_PreviewView::clamp_scroll(plat::Size client) {
    scroll_.x = std::clamp(scroll_.x, 0, std::max(0, content_.cx - client.cx));
    scroll_.y = std::clamp(scroll_.y, 0, std::max(0, content_.cy - client.cy));
}

void GKT_PreviewView::scroll_by(int dx, int dy) {
    const plat::Point before = scroll_;
    scroll_.x += dx;
    scroll_.y += dy;
    const plat::Size client = shown_size();
    clamp_scroll(client);
    if (scroll_ == before) return;
    update_scroll_bars(client);
    Invalidate(false);
}

void GKT_PreviewView::on_scroll(plat::ScrollBar bar, int position) {
    const plat::Point to = bar == plat::ScrollBar::horizontal ? plat::Point{position, scroll_.y}
                                                              : plat::Point{scroll_.x, position};
    scroll_by(to.x - scroll_.x, to.y - scroll_.y);
}

void GKT_PreviewView::update_scroll_bars(plat::Size client) {
    const plat::ScrollState bars[2] = {{content_.cx, client.cx, scroll_.x}, {content_.cy, client.cy, scroll_.y}};
    for (int i = 0; i < 2; ++i) {
        if (bars_set_ && bars[i] == bars_[i]) continue;
        bars_[i] = bars[i];
        SetScrollBar(i == 0 ? plat::ScrollBar::horizontal : plat::ScrollBar::vertical, bars[i]);
    }
    bars_set_ = true;
}

plat::Size GKT_PreviewView::shown_size() const {
    if (rendered_for_.cx > 0) return rendered_for_;
    const plat::Rect client = GetClientRect();
    return {client.width(), client.height()};
}

void GKT_PreviewView::on_wheel(const plat::WheelInput& wheel) {
    // A notch of the wheel (120) moves the pages by 60 pixels.
    const int step = -wheel.delta / 2;
    if (wheel.flags & plat::MK_SHIFT)
        scroll_by(step, 0);
    else
        scroll_by(0, step);
}

void GKT_PreviewView::on_key(const plat::KeyInput& key) {
    if (!key.down) return;
    const plat::Size client = shown_size();
    constexpr int line = 40;
    switch (key.vk) {
        case plat::VK_UP: scroll_by(0, -line); break;
        case plat::VK_DOWN: scroll_by(0, line); break;
        case plat::VK_LEFT: scroll_by(-line, 0); break;
        case plat::VK_RIGHT: scroll_by(line, 0); break;
        case plat::VK_PRIOR: scroll_by(0, -client.cy); break;
        case plat::VK_NEXT: scroll_by(0, client.cy); break;
        default: break;
    }
}

void GKT_PreviewView::on_context_menu(plat::Point screen) {
    if (!command_target_) return;
    const plat::ResourceChain* chain = QXMenu::GetResourceChain();
    plat::Loaded<plat::ToolbarSpec> strip;
    if (chain) strip = chain->load_toolbar(GKT_IDR_PREVIEW_IMAGES);
    QXMenu popup;
    for (const GKT_PreviewMenuItem& item : context_menu()) {
        if (item.id == 0) {
            popup.AppendMenu(plat::MF_SEPARATOR);
            continue;
        }
        // The print item shows the image of the print command.
        const unsigned image_command = item.id == GKT_ID_PREVIEW_PRINT ? GKT_ID_FILE_PRINT : item.id;
        const int cell = strip ? strip.value->image_index(image_command) : -1;
        if (cell < 0) {
            popup.AppendMenu(plat::MF_STRING, item.id, item.text);
            continue;
        }
        const plat::Size size = strip.value->cell;
        plat::Image image(size.cx, size.cy);
        image.blit(0, 0, strip.value->images, {cell * size.cx, 0, (cell + 1) * size.cx, size.cy});
        popup.AppendItemWithImage(item.text, plat::MF_STRING, item.id, image);
    }
    const plat::Menu menu = popup.ToMenu();
    // The target may end the preview, and this view with it.
    const std::function<void(unsigned)> target = command_target_;
    if (const int id = TrackPopupMenu(menu, screen); id > 0) target(unsigned(id));
}

void GKT_PreviewView::next_page() {
    if (count_ > 0 && current_ + (two_pages_ ? 2 : 1) > count_) return;
    ++current_;
    stale_ = true;
    Invalidate(false);
}

void GKT_PreviewView::refresh() {
    stale_ = true;
    Invalidate(false);
}

void GKT_PreviewView::prev_page() {
    if (current_ <= 1) return;
    --current_;
    stale_ = true;
    Invalidate(false);
}

void GKT_PreviewView::run_preview(plat::Size client) {
    const int shown = two_pages_ ? 2 : 1;
    const double across = double(client.cx - gap * (shown + 1)) / (double(page_.physical.cx) * shown);
    const double down = double(client.cy - 2 * gap) / page_.physical.cy;
    const double fitted = std::max(0.01, std::min(across, down));
    // The screen's 96 pixels an inch over the printer's.
    const double scale = zoom_ == 0 ? fitted : zoom_ * 96.0 / std::max(1, page_.dpi_x);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The job runs from the first page, as a view counting its pages
        // expects; only the shown pages become images.
        plat::PreviewTarget target(page_, scale);
        target.render_only(current_, current_ + shown - 1);
        plat::PrintJobOptions options;
        options.to_page = current_ + shown - 1;
        const plat::PrintJobResult result = plat::run_print_job(printable_, target, options);
        error_ = result.error;
        count_ = result.ok ? std::max(1, result.max_page == plat::PrintInfo::open_page_count ? result.pages : result.max_page)
                           : 0;
        pages_ = target.pages();
        // The page count may have shrunk below the current page.
        if (count_ > 0 && current_ > count_) {
            current_ = std::max(1, count_ - shown + 1);
            continue;
        }
        break;
    }
    rects_.clear();
    int x = gap;
    for (const plat::Image& image : pages_) {
        const int y = std::max(gap, (client.cy - image.height()) / 2);
        rects_.push_back({x, y, x + image.width(), y + image.height()});
        x += image.width() + gap;
    }
    // Centre the row of pages.
    const int spare = client.cx - x;
    if (spare > 0)
        for (plat::Rect& r : rects_) r.left += spare / 2, r.right += spare / 2;
    content_ = {x, 0};
    for (const plat::Rect& r : rects_) content_.cy = std::max(content_.cy, r.bottom + gap);
    rendered_for_ = client;
    clamp_scroll(client);
    stale_ = false;
}

plat::Image GKT_PreviewView::render(plat::Size client) {
    plat::Image image(std::max(1, client.cx), std::max(1, client.cy), background);
    if (client.cx <= 2 * gap || client.cy <= 2 * gap) return image;
    if (stale_ || !(rendered_for_ == client)) run_preview(client);
    clamp_scroll(client);
    update_scroll_bars(client);
    shown_rects_.clear();
    for (const plat::Rect& r : rects_)
        shown_rects_.push_back({r.left - scroll_.x, r.top - scroll_.y, r.right - scroll_.x, r.bottom - scroll_.y});
    plat::CairoDc dc(image);
    for (std::size_t i = 0; i < pages_.size() && i < shown_rects_.size(); ++i) {
        const plat::Rect& r = shown_rects_[i];
        dc.FillSolidRect({r.left + 3, r.top + 3, r.right + 3, r.bottom + 3}, plat::rgb(64, 64, 64));
        dc.BitBlt(r.left, r.top, r.width(), r.height(), pages_[i], 0, 0);
        dc.SelectStockObject(plat::BLACK_PEN);
        dc.SelectStockObject(plat::NULL_BRUSH);
        dc.Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    }
    return image;
}

void GKT_PreviewView::on_paint(plat::Dc& dc) {
    // As the class library paints a view: the context is prepared, then drawn.
    OnPrepareDC();
    const plat::Rect client = GetClientRect();
    const plat::Image image = render({client.width(), client.height()});
    dc.BitBlt(0, 0, image.width(), image.height(), image, 0, 0);
}
