#include "framework/cad/print/page_layout.h"

#include <algorithm>

#include "framework/cad/print/print_settings.h"
#include "framework/core/registry.h"
#include "plat/gdi.h"
#include "plat/print.h"
#include "plat/registry_store.h"

namespace {

constexpr double kMmPerInch = 25.4;

// Device pixels of a length in the cell's unit, cut to whole pixels.
int pixels_of(double length, int dpi, bool inches) {
    const double per_unit = inches ? dpi : dpi / kMmPerInch;
    return int(length * per_unit);
}

}  // namespace

GKT_LayoutCell::GKT_LayoutCell() = default;

GKT_LayoutCell::GKT_LayoutCell(int band, int size_mode, double size) : band_(band), size_mode_(size_mode), size_(size) {}

GKT_LayoutCell::~GKT_LayoutCell() = default;

void GKT_LayoutCell::set_units(bool inches, bool recurse, bool convert) {
    if (convert && inches != is_inches()) {
        const double factor = inches ? 1.0 / kMmPerInch : kMmPerInch;
        if (size_mode_ == size_absolute) size_ *= factor;
        inner_margin_ *= factor;
    }
    inches_ = inches ? 1 : 0;
    if (recurse)
        for (GKT_LayoutCell& c : children_) c.set_units(inches, recurse, convert);
}

void GKT_LayoutCell::reset() {
    band_ = -1;
    size_mode_ = size_share;
    size_ = -1.0;
    border_ = 0;
    inner_margin_ = 0.0;
    split_ = 0;
    direction_ = 0;
    inches_ = 1;
}

void GKT_LayoutCell::make_split(int direction, int size_mode, double size) {
    split_ = 1;
    direction_ = direction;
    size_mode_ = size_mode;
    size_ = size;
}

void GKT_LayoutCell::add_child(const GKT_LayoutCell& cell) {
    children_.push_back(cell);
    children_.back().inches_ = inches_;
}

void GKT_LayoutCell::remove_children() { children_.clear(); }

plat::Rect GKT_LayoutCell::inner_rect(const plat::Rect& rect, int dpi_x, int dpi_y) const {
    const int dx = pixels_of(inner_margin_, dpi_x, is_inches());
    const int dy = pixels_of(inner_margin_, dpi_y, is_inches());
    const plat::Rect r{rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
    if (r.right < r.left || r.bottom < r.top) return {};
    return r;
}

std::vector<int> GKT_LayoutCell::child_sizes(const plat::Rect& rect, int dpi_x, int dpi_y) const {
    const bool across = direction_ == 0;
    const int extent = across ? rect.width() : rect.height();
    const int dpi = across ? dpi_x : dpi_y;
    std::vector<int> sizes(children_.size(), 0);
    int rest = extent;
    // A size that came out negative (an absolute cell never given one) takes nothing.
    auto take = [&rest](int wanted) {
        const int size = std::clamp(wanted, 0, std::max(0, rest));
        rest -= size;
        return size;
    };
    if (extent > 0)
        for (std::size_t i = 0; i < children_.size() && rest > 0; ++i)
            if (children_[i].size_mode_ == size_absolute)
                sizes[i] = take(pixels_of(children_[i].size_, dpi, is_inches()));
    if (rest > 0)
        for (std::size_t i = 0; i < children_.size() && rest > 0; ++i)
            if (children_[i].size_mode_ == size_percent) sizes[i] = take(int(extent * children_[i].size_ * 0.01));
    if (rest > 0) {
        int shares = 0;
        for (const GKT_LayoutCell& c : children_) shares += c.size_mode_ == size_share;
        if (shares > 0) {
            const int each = rest / shares;
            int extra = rest % shares;
            for (std::size_t i = 0; i < children_.size(); ++i)
                if (children_[i].size_mode_ == size_share) {
                    sizes[i] = each + (extra > 0 ? 1 : 0);
                    if (extra > 0) --extra;
                }
        }
    }
    return sizes;
}

std::vector<plat::Rect> GKT_LayoutCell::child_rects(const plat::Rect& rect, int dpi_x, int dpi_y) const {
    const std::vector<int> sizes = child_sizes(rect, dpi_x, dpi_y);
    std::vector<plat::Rect> rects;
    int p = direction_ == 0 ? rect.left : rect.top;
    for (int size : sizes) {
        if (direction_ == 0)
            rects.push_back({p, rect.top, p + size - 1, rect.bottom});
        else
            rects.push_back({rect.left, p, rect.right, p + size - 1});
        p += size;
    }
    return rects;
}

void GKT_LayoutCell::render(plat::Dc& dc, bool measuring, const plat::Rect& rect, plat::PrintInfo& info,
                            GKT_PrintSettings& settings) const {
    if (rect.is_empty()) return;
    const GKT_DeviceMetrics metrics = settings.device_metrics();
    if (is_split()) {
        const std::vector<plat::Rect> rects = child_rects(rect, metrics.dpi_x, metrics.dpi_y);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            children_[i].render(dc, measuring, rects[i], info, settings);
            if (!measuring && get_border()) GKT_DrawCellFrame(dc, rect);
        }
        return;
    }
    if (band_ == -1) return;
    GKT_PrintBand* band = settings.find_band(band_);
    if (!band) return;
    // The band measures the same rectangle it will draw into, so that what
    // it counts per page is what fits.
    const plat::Rect inner = inner_rect(rect, metrics.dpi_x, metrics.dpi_y);
    if (measuring) {
        if (!inner.is_empty()) band->measure(dc, inner, info, settings);
        return;
    }
    if (!inner.is_empty()) {
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(inner);
        band->draw(dc, inner, info, settings);
        dc.RestoreDC(saved);
    }
    if (get_border()) band->draw_frame(dc, rect);
}

bool GKT_LayoutCell::shows_band(int band) const {
    if (!is_split()) return band_ == band;
    return std::any_of(children_.begin(), children_.end(), [band](const GKT_LayoutCell& c) { return c.shows_band(band); });
}

void GKT_DrawCellFrame(plat::Dc& dc, const plat::Rect& rect) {
    const plat::Pen old = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(0, 0, 0)});
    dc.MoveTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    dc.SelectObject(old);
}

GKT_PageLayout::GKT_PageLayout() { GKT_PageLayout::reset(); }

GKT_PageLayout::GKT_PageLayout(int direction, const std::string& name) {
    GKT_PageLayout::reset();
    direction_ = direction;
    name_ = name;
}

GKT_PageLayout::~GKT_PageLayout() = default;

void GKT_PageLayout::set_units(bool inches, bool recurse, bool convert) {
    if (convert && inches != is_inches()) {
        const double f = inches ? 1.0 / kMmPerInch : kMmPerInch;
        margins_ = {margins_.left * f, margins_.top * f, margins_.right * f, margins_.bottom * f};
    }
    GKT_LayoutCell::set_units(inches, recurse, convert);
}

void GKT_PageLayout::reset() {
    GKT_LayoutCell::reset();
    make_split(0, size_share, -1.0);
    kind_ = 0;
    name_.clear();
    margins_ = {};
    portrait_ = 0;
}

bool GKT_PageLayout::serialize_registry(const plat::RegistryStore& store, bool write, const std::string& parent_key) {
    GKT_Registry registry(store);
    if (!registry.open_key(parent_key + "\\" + name_, write, plat::KEY_ALL_ACCESS)) return false;
    registry.set_storing(write);
    registry.exchange_flag("Print Borders", border_);
    std::int32_t inches = inches_;
    registry.exchange_flag("Measure In Inches", inches);
    if (!write) set_units(inches != 0, false, false);
    registry.exchange_flag("Portrait Orientation", portrait_);
    registry.exchange_double("Margin Left", margins_.left);
    registry.exchange_double("Margin Top", margins_.top);
    registry.exchange_double("Margin Right", margins_.right);
    registry.exchange_double("Margin Bottom", margins_.bottom);
    return true;
}
