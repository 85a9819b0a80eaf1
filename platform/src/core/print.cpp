#include "plat/print.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {
namespace {

int mm_to_pixels(double mm, int dpi) { return int(std::lround(mm * dpi / 25.4)); }

PrintDialogHandler& dialog_handler() {
    static PrintDialogHandler handler;
    return handler;
}

}  // namespace

PageInfo PageSetup::page_info() const {
    PageInfo page;
    const int res = dpi > 0 ? dpi : 300;
    page.dpi_x = page.dpi_y = res;
    page.orientation = is_portrait() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    double w = paper.width_mm, h = paper.height_mm;
    double l = unprintable_left_mm, t = unprintable_top_mm, r = unprintable_right_mm, b = unprintable_bottom_mm;
    if (!is_portrait()) {
        // The sheet turned a quarter counter-clockwise: its top edge is now on the left.
        std::swap(w, h);
        const double pl = l, pt = t, pr = r, pb = b;
        l = pt, t = pr, r = pb, b = pl;
    }
    page.physical = {std::max(1, mm_to_pixels(w, res)), std::max(1, mm_to_pixels(h, res))};
    page.printable = {mm_to_pixels(l, res), mm_to_pixels(t, res), page.physical.cx - mm_to_pixels(r, res),
                      page.physical.cy - mm_to_pixels(b, res)};
    if (page.printable.is_empty()) page.printable = {0, 0, page.physical.cx, page.physical.cy};
    return page;
}

bool PrintInfo::DoPreparePrinting() { return prepare ? prepare(*this) : true; }

bool Printable::OnPreparePrinting(PrintInfo& info) { return info.DoPreparePrinting(); }
void Printable::OnBeginPrinting(Dc&, PrintInfo&) {}
void Printable::OnPrepareDC(Dc&, PrintInfo* info) {
    if (info) info->continue_printing = info->max_page != PrintInfo::open_page_count || info->current_page == 1;
}
void Printable::OnEndPrinting(Dc&, PrintInfo&) {}

PrinterDc::PrinterDc(void* cairo_context, const PageInfo& page)
    : CairoDc(cairo_context, Size{page.printable.width(), page.printable.height()}, page.dpi_x), page_(page) {
    set_printing(true);
}

int PrinterDc::GetDeviceCaps(int index) const {
    switch (index) {
        case PHYSICALWIDTH: return page_.physical.cx;
        case PHYSICALHEIGHT: return page_.physical.cy;
        case PHYSICALOFFSETX: return page_.printable.left;
        case PHYSICALOFFSETY: return page_.printable.top;
        case LOGPIXELSX: return page_.dpi_x;
        case LOGPIXELSY: return page_.dpi_y;
        case HORZRES: return page_.printable.width();
        case VERTRES: return page_.printable.height();
        case HORZSIZE: return int(std::lround(page_.printable.width() * 25.4 / std::max(1, page_.dpi_x)));
        case VERTSIZE: return int(std::lround(page_.printable.height() * 25.4 / std::max(1, page_.dpi_y)));
        default: return CairoDc::GetDeviceCaps(index);
    }
}

PrintTarget::~PrintTarget() = default;

bool PrintTarget::prepare(PrintInfo& info) {
    info.page = page_info();
    return true;
}

namespace {

PrintJobResult run_job(Printable& printable, PrintInfo& info, PrintTarget*& target, const PrintJobOptions& options) {
    PrintJobResult result;
    if (!printable.OnPreparePrinting(info) || !target) {
        result.cancelled = true;
        return result;
    }
    info.page = target->page_info();
    info.preview = target->is_preview();
    if (!target->begin_document(options.title)) {
        result.error = target->error();
        return result;
    }
    Dc& attribute = target->attribute_dc();
    printable.OnBeginPrinting(attribute, info);

    // The loop keeps its own count: a view that sets the current page (as a
    // preview does when it counts its pages again) cannot make it run forever.
    const int from = std::max(info.from_page, info.min_page);
    for (int page = from;; ++page) {
        const int last = std::min(info.to_page, info.max_page);
        if (page > last) break;
        info.current_page = page;
        printable.OnPrepareDC(attribute, &info);
        if (!info.continue_printing) break;
        Dc* dc = target->begin_page();
        if (!dc) {
            result.error = target->error();
            break;
        }
        printable.OnPrepareDC(*dc, &info);
        info.draw_rect = {0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)};
        printable.OnPrint(*dc, info);
        if (!target->end_page()) {
            result.error = target->error();
            break;
        }
        ++result.pages;
    }
    printable.OnEndPrinting(attribute, info);
    result.max_page = info.max_page;

    if (!result.error.empty()) {
        target->abort_document();
        return result;
    }
    if (!target->end_document()) {
        result.error = target->error();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

PrintJobResult run_print_job(Printable& printable, PrintTarget& target, const PrintJobOptions& options) {
    PrintInfo info;
    info.from_page = options.from_page;
    info.to_page = options.to_page;
    info.page = target.page_info();
    info.preview = target.is_preview();
    info.prepare = [&target](PrintInfo& i) { return target.prepare(i); };
    PrintTarget* chosen = &target;
    return run_job(printable, info, chosen, options);
}

PrintDialogHandler set_print_dialog_handler(PrintDialogHandler handler) {
    return std::exchange(dialog_handler(), std::move(handler));
}

PrintJobResult run_interactive_print_job(Printable& printable, PageSetup& setup, const std::string& title) {
    std::unique_ptr<PrintTarget> owned;
    PrintTarget* chosen = nullptr;
    bool asked = false;
    PrintInfo info;
    info.page = setup.page_info();
    info.prepare = [&](PrintInfo& i) {
        asked = true;
        const PrintDialogHandler& handler = dialog_handler();
        owned = handler ? handler(i, setup) : nullptr;
        chosen = owned.get();
        if (chosen) i.page = chosen->page_info();
        return chosen != nullptr;
    };
    PrintJobOptions options;
    options.title = title;
    // A view that prepares without asking still goes through the dialog.
    struct AskFirst : Printable {
        Printable& inner;
        bool& asked;
        AskFirst(Printable& p, bool& a) : inner(p), asked(a) {}
        bool OnPreparePrinting(PrintInfo& i) override {
            return inner.OnPreparePrinting(i) && (asked || i.DoPreparePrinting());
        }
        void OnBeginPrinting(Dc& dc, PrintInfo& i) override { inner.OnBeginPrinting(dc, i); }
        void OnPrepareDC(Dc& dc, PrintInfo* i) override { inner.OnPrepareDC(dc, i); }
        void OnPrint(Dc& dc, PrintInfo& i) override { inner.OnPrint(dc, i); }
        void OnEndPrinting(Dc& dc, PrintInfo& i) override { inner.OnEndPrinting(dc, i); }
    } ask_first(printable, asked);
    PrintJobResult result = run_job(ask_first, info, chosen, options);
    if (result.cancelled && !dialog_handler()) result.error = "No print dialog is available.";
    return result;
}

}  // namespace plat
