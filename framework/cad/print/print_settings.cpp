/*
 * Runs a print or preview job by rendering the current page layout with the bands set for that
 * job. Preparing fills the band list, beginning may run a measuring pass, each page is then drawn,
 * and ending notifies multi-page bands and empties the list. Measuring and drawing share one
 * device metrics record, which holds good only while a pass is running. Outside a pass the metrics
 * come from the application's printer, whose orientation is set from the profile.
 */
#include "framework/cad/print/print_settings.h"

#include <algorithm>
#include <cmath>

#include "plat/gdi.h"
#include "plat/message_box.h"
#include "plat/print.h"

namespace {

// Rounds to the nearest pixel, halves upwards. At 600 dpi a 10 mm margin is 10 * 600 / 25.4 =
// 236.2, so 236, and half an inch is 300.
int margin_pixels(double margin, int dpi, bool inches) {
    const double per_unit = inches ? dpi : dpi / 25.4;
    return int(std::floor(margin * per_unit + 0.5));
}

}  // namespace

GKT_DeviceMetrics DeviceMetricsOf(const plat::Dc& dc) {
    GKT_DeviceMetrics m;
    m.offset_x = dc.GetDeviceCaps(plat::PHYSICALOFFSETX);
    m.offset_y = dc.GetDeviceCaps(plat::PHYSICALOFFSETY);
    m.dpi_x = dc.GetDeviceCaps(plat::LOGPIXELSX);
    m.dpi_y = dc.GetDeviceCaps(plat::LOGPIXELSY);
    m.physical_width = dc.GetDeviceCaps(plat::PHYSICALWIDTH);
    m.physical_height = dc.GetDeviceCaps(plat::PHYSICALHEIGHT);
    m.printable_width = dc.GetDeviceCaps(plat::HORZRES);
    m.printable_height = dc.GetDeviceCaps(plat::VERTRES);
    return m;
}

GKT_PrintBand::~GKT_PrintBand() = default;

void GKT_PrintBand::measure(plat::Dc&, const plat::Rect&, plat::PrintInfo&, GKT_PrintSettings&) {}
void GKT_PrintBand::draw(plat::Dc&, const plat::Rect&, plat::PrintInfo&, GKT_PrintSettings&) {}
void GKT_PrintBand::end_printing() {}
void GKT_PrintBand::draw_frame(plat::Dc& dc, const plat::Rect& rect) { GKT_DrawCellFrame(dc, rect); }

GKT_PrintSettings::GKT_PrintSettings() : locale_in_inches_(plat::user_measures_in_inches()) {}

GKT_PrintSettings::~GKT_PrintSettings() = default;

void GKT_PrintSettings::load_profiles() {
    remove_all_profiles();
    // Clearing has just set the index to -1, so it must be set after that call. Index 0 counts as
    // a current profile only once the list has an entry.
    current_ = 0;
    add_default_profile();
}

void GKT_PrintSettings::save_profiles() {}

bool GKT_PrintSettings::prepare_printing(plat::View*, GKT_PrintBand* band, plat::PrintInfo& info) {
    set_band(band);
    // With no multi-page band nothing would count the pages, so the job is fixed at one. Otherwise
    // the maximum is left for the measuring pass to settle.
    if (!has_multipage_band()) info.max_page = 1;
    return info.DoPreparePrinting();
}

void GKT_PrintSettings::begin_printing(plat::Dc& dc, plat::PrintInfo& info, GKT_PrintBand*) {
    // Set before the early return, so a preview counts as printing too although it skips the
    // measuring pass here.
    printing_ = true;
    if (info.preview) return;
    if (has_multipage_band()) measure_page(dc, info);
}

void GKT_PrintSettings::end_printing(GKT_PrintBand*) {
    printing_ = false;
    for (GKT_PrintBand* band : bands_)
        if (band->is_multi_page()) band->end_printing();
    // The bands are not owned, so dropping the pointers here keeps none of them beyond the job.
    bands_.clear();
}

void GKT_PrintSettings::print_preview(plat::View* view, GKT_PrintBand* band) {
    // The list must be filled first, because the choice of toolbar depends on whether it holds a
    // multi-page band.
    set_band(band);
    const bool multi_page = has_multipage_band();
    apply_profile_orientation(band);
    const int toolbar = multi_page ? GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE : GKT_IDR_PREVIEW_TOOLBAR;
    // A starter that was never set and one that returns false end in the same message.
    if (!preview_starter_ || !preview_starter_(view, toolbar))
        plat::message_box("Command failed.", std::string(), plat::MB_OK | plat::MB_ICONERROR);
}

void GKT_PrintSettings::before_print_command(GKT_PrintBand* band) { apply_profile_orientation(band); }

void GKT_PrintSettings::print_page(plat::Dc& dc, plat::PrintInfo& info) {
    // An open page count means the pages were not counted. A real print then stops without
    // drawing, while a preview goes on and draws the page.
    if (info.max_page == plat::PrintInfo::open_page_count && !info.preview) {
        info.continue_printing = false;
        return;
    }
    metrics_ = DeviceMetricsOf(dc);
    // From here until the flag is cleared, device_metrics() answers with this context's values,
    // which bands and the page hooks may ask for while they run.
    in_pass_ = true;
    before_page(dc, info, metrics_);
    if (const GKT_PageLayout* profile = current_profile()) {
        const plat::Rect rect = page_rect(profile->get_margins(), profile->is_inches(), metrics_);
        profile->render(dc, false, rect, info, *this);
    }
    after_page(dc, info, metrics_);
    in_pass_ = false;
}

void GKT_PrintSettings::measure_page(plat::Dc& dc, plat::PrintInfo& info) {
    // Uses the same margins and rectangle as print_page, so what is measured matches what is
    // drawn. The page hooks are not called in this pass.
    if (!dc.IsPrinting()) return;
    metrics_ = DeviceMetricsOf(dc);
    in_pass_ = true;
    if (const GKT_PageLayout* profile = current_profile()) {
        const plat::Rect rect = page_rect(profile->get_margins(), profile->is_inches(), metrics_);
        // Reset before rendering, so that each measuring pass starts its page count afresh.
        page_count_started_ = false;
        profile->render(dc, true, rect, info, *this);
    }
    in_pass_ = false;
}

void GKT_PrintSettings::set_band(GKT_PrintBand* band) {
    bands_.clear();
    if (band) bands_.push_back(band);
}

void GKT_PrintSettings::apply_profile_orientation(GKT_PrintBand*) {
    if (const GKT_PageLayout* profile = current_profile()) set_printer_orientation(!profile->is_portrait());
}

void GKT_PrintSettings::add_default_profile() { profiles_.emplace_back(0, "Default"); }

void GKT_PrintSettings::before_page(plat::Dc&, plat::PrintInfo&, const GKT_DeviceMetrics&) {}
void GKT_PrintSettings::after_page(plat::Dc&, plat::PrintInfo&, const GKT_DeviceMetrics&) {}

void GKT_PrintSettings::remove_all_profiles() {
    profiles_.clear();
    current_ = -1;
}

void GKT_PrintSettings::select_profile(int index, bool apply) {
    // Stored unchecked: an index outside the list simply means there is no current profile, and
    // the test below keeps it from being used as a subscript.
    current_ = index;
    if (apply && has_current_profile()) set_printer_orientation(!profiles_[std::size_t(index)].is_portrait());
}

void GKT_PrintSettings::add_band(GKT_PrintBand* band) {
    if (band) bands_.push_back(band);
}

// The first match in list order wins, so a later band with the same number is never found.
GKT_PrintBand* GKT_PrintSettings::find_band(int band_number) const {
    for (GKT_PrintBand* band : bands_)
        if (band->get_band_number() == band_number) return band;
    return nullptr;
}

bool GKT_PrintSettings::has_multipage_band() const {
    return std::any_of(bands_.begin(), bands_.end(), [](const GKT_PrintBand* b) { return b->is_multi_page(); });
}

GKT_DeviceMetrics GKT_PrintSettings::device_metrics() const {
    if (in_pass_) return metrics_;
    GKT_DeviceMetrics metrics;
    bool portrait = true;
    if (query_printer_page(metrics, portrait)) return metrics;
    // Resolutions and sizes of 1 rather than 0 let callers divide by them even without a printer.
    return GKT_DeviceMetrics{0, 0, 1, 1, 1, 1, 1, 1};
}

bool GKT_PrintSettings::query_printer_page(GKT_DeviceMetrics& metrics, bool& portrait) const {
    // On failure neither output is touched, so callers keep the values they passed in.
    if (!printer_) return false;
    const plat::PageInfo page = printer_->page_info();
    metrics.offset_x = page.printable.left;
    metrics.offset_y = page.printable.top;
    metrics.dpi_x = page.dpi_x;
    metrics.dpi_y = page.dpi_y;
    metrics.physical_width = page.physical.cx;
    metrics.physical_height = page.physical.cy;
    metrics.printable_width = page.printable.width();
    metrics.printable_height = page.printable.height();
    portrait = printer_->is_portrait();
    return true;
}

bool GKT_PrintSettings::set_printer_orientation(bool landscape) {
    if (!printer_) return false;
    printer_->orientation = landscape ? plat::DMORIENT_LANDSCAPE : plat::DMORIENT_PORTRAIT;
    return true;
}

// Example: paper 4960 x 7016 at 600 dpi, offsets 100, printable 4760 x 6816, margins 10 mm. Each
// margin is 236, above the edge of 100, and the result is 136, 136, 4623, 6679.
plat::Rect GKT_PrintSettings::page_rect(const GKT_PageMargins& margins, bool inches, const GKT_DeviceMetrics& m) {
    int left = margin_pixels(margins.left, m.dpi_x, inches);
    int right = margin_pixels(margins.right, m.dpi_x, inches);
    int top = margin_pixels(margins.top, m.dpi_y, inches);
    int bottom = margin_pixels(margins.bottom, m.dpi_y, inches);
    const int edge_left = m.offset_x;
    const int edge_top = m.offset_y;
    const int edge_right = m.physical_width - m.printable_width - m.offset_x;
    const int edge_bottom = m.physical_height - m.printable_height - m.offset_y;
    left = std::max(left, edge_left);
    top = std::max(top, edge_top);
    right = std::max(right, edge_right);
    bottom = std::max(bottom, edge_bottom);
    // The bottom margin gives way first, and the top only if that is not enough. On paper 1000
    // high with edges of 50, margins of 700 and 400 become 700 and 50. Left and right follow the
    // same rule, right first.
    if (top + bottom > m.physical_height) {
        bottom = edge_bottom;
        if (top + bottom > m.physical_height) top = edge_top;
    }
    if (left + right > m.physical_width) {
        right = edge_right;
        if (left + right > m.physical_width) left = edge_left;
    }
    // Subtracting the offsets moves the origin from the paper's corner to the printable area's.
    // The final -1 makes right and bottom the last pixel inside the margins.
    return {left - m.offset_x, top - m.offset_y, m.physical_width - m.offset_x - right - 1,
            m.physical_height - m.offset_y - bottom - 1};
}
