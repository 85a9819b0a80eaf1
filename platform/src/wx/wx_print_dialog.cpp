/*
 * Records a print job's pages as cairo vector drawings, then replays them onto the printer's
 * context once the user has confirmed the dialog. Pages are drawn between begin_document and
 * end_document; the printer target's end_document opens the dialog, and wx then calls the printout
 * back for each page wanted. Each callback moves the context's origin to the paper's corner, works
 * out scale and offset, and paints the recording. After a successful print the sheet used is
 * written back into the caller's page set-up.
 */
#include "wx_print_dialog.h"

#include <wx/wx.h>
#include <wx/cmndata.h>
#include <wx/paper.h>
#include <wx/print.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace plat::wx {

ReplayTransform replay_transform(const PageInfo& page, int printer_dpi, Size paper) {
    // The lower bound of 1 keeps a zero resolution from dividing by zero or giving a zero scale.
    const double k = double(std::max(1, printer_dpi)) / std::max(1, page.dpi_x);
    const double sheet_w = page.physical.cx * k;
    const double sheet_h = page.physical.cy * k;
    // Within a percent: the resolutions round the sheet to whole pixels.
    const bool same_sheet = std::abs(sheet_w - paper.cx) <= 0.01 * paper.cx + 1 &&
                            std::abs(sheet_h - paper.cy) <= 0.01 * paper.cy + 1;
    ReplayTransform t;
    t.scale = k;
    // A 2480 x 3508 page at 300 dpi on a 600 dpi printer wants 4960 x 7016, so paper of 4961 x
    // 7016 counts as the same sheet and takes scale 2 with no offset.
    if (same_sheet || paper.cx <= 0 || paper.cy <= 0) return t;
    // The smaller ratio makes both sides fit. That page on 7016 x 4960 paper gets min(2.83, 1.41)
    // = 1.41, leaving x at about 1755 and y at 0.
    t.scale = std::min(double(paper.cx) / page.physical.cx, double(paper.cy) / page.physical.cy);
    t.x = (paper.cx - page.physical.cx * t.scale) / 2;
    t.y = (paper.cy - page.physical.cy * t.scale) / 2;
    return t;
}

void put_origin_on_paper(void* cairo_context, Size paper) {
    auto* cr = static_cast<cairo_t*>(cairo_context);
    if (!cr) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Where the paper's corners fall under the scale and turn alone: the
    // nearest of them goes to the origin.
    double left = 0, top = 0;
    // The fourth corner, (0, 0), maps to 0 and is the starting value. For 600 x 800 paper turned
    // so that device x = -y and device y = x, the corners reach x = -800, so x0 becomes 800 and
    // the sheet spans 0 to 800.
    for (const auto& [x, y] : {std::pair<double, double>{double(paper.cx), 0.0}, {0.0, double(paper.cy)},
                               {double(paper.cx), double(paper.cy)}}) {
        left = std::min(left, m.xx * x + m.xy * y);
        top = std::min(top, m.yx * x + m.yy * y);
    }
    m.x0 = -left;
    m.y0 = -top;
    cairo_set_matrix(cr, &m);
}

void apply_printed_paper(double width_mm, double height_mm, PageSetup& setup) {
    // Written as a negated test so that NaN is refused too; the set-up then stays untouched.
    if (!(width_mm > 0) || !(height_mm > 0)) return;
    setup.orientation = width_mm > height_mm ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Paper is stored upright, with the turn kept in orientation alone: 297 x 210 becomes
    // landscape with a 210 x 297 sheet. The match allows under 1 mm because the printout reports
    // whole millimetres.
    const double shorter = std::min(width_mm, height_mm);
    const double longer = std::max(width_mm, height_mm);
    for (const PaperSize& known : {PaperSize::a4(), PaperSize::letter()})
        if (std::abs(known.width_mm - shorter) < 1.0 && std::abs(known.height_mm - longer) < 1.0) {
            setup.paper = known;
            return;
        }
    setup.paper = {"Custom", shorter, longer};
}

namespace {

// The caller owns the returned surface. Its extents are the whole sheet, margins included.
cairo_surface_t* sheet_surface(const PageInfo& page) {
    const cairo_rectangle_t sheet{0, 0, double(page.physical.cx), double(page.physical.cy)};
    return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &sheet);
}

// Our context on a recorded sheet: its user space is the printable area.
std::unique_ptr<PrinterDc> dc_on(cairo_surface_t* surface, const PageInfo& page) {
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, page.printable.left, page.printable.top);
    auto dc = std::make_unique<PrinterDc>(cr, page);
    // Gives up only this function's reference; the dc has to hold its own to go on drawing.
    cairo_destroy(cr);
    return dc;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

}  // namespace

// The attribute pair is a spare sheet that is never replayed. page_dc draws on the last entry of
// pages, which owns the recordings.
struct RecordedJob::Impl {
    Surface attribute_surface;
    std::unique_ptr<PrinterDc> attribute;
    std::unique_ptr<PrinterDc> page_dc;
    std::vector<Surface> pages;
};

RecordedJob::RecordedJob(const PageInfo& page) : page_(page), impl_(std::make_unique<Impl>()) {}

RecordedJob::~RecordedJob() { abort_document(); }

bool RecordedJob::begin_document(const std::string& title) {
    title_ = title;
    // Pages left from an earlier document go first, so a job object can be used again.
    drop();
    impl_->attribute_surface.reset(sheet_surface(page_));
    impl_->attribute = dc_on(impl_->attribute_surface.get(), page_);
    return true;
}

// Valid only after begin_document and until the document is ended or aborted.
Dc& RecordedJob::attribute_dc() { return *impl_->attribute; }

// The job keeps ownership: the pointer is good until end_page or the next begin_page. On failure
// no page is added.
Dc* RecordedJob::begin_page() {
    Surface surface(sheet_surface(page_));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error_ = "cannot record the page";
        return nullptr;
    }
    impl_->page_dc = dc_on(surface.get(), page_);
    impl_->pages.push_back(std::move(surface));
    return impl_->page_dc.get();
}

bool RecordedJob::end_page() {
    // The context goes before the flush, so the recording is complete when it is replayed.
    impl_->page_dc.reset();
    if (!impl_->pages.empty()) cairo_surface_flush(impl_->pages.back().get());
    return true;
}

bool RecordedJob::end_document() {
    impl_->page_dc.reset();
    impl_->attribute.reset();
    impl_->attribute_surface.reset();
    return true;
}

void RecordedJob::abort_document() {
    impl_->page_dc.reset();
    impl_->attribute.reset();
    drop();
}

void RecordedJob::drop() {
    impl_->pages.clear();
    impl_->attribute_surface.reset();
}

int RecordedJob::page_count() const { return int(impl_->pages.size()); }

bool RecordedJob::replay(void* cairo_context, int index, const ReplayTransform& where) const {
    auto* cr = static_cast<cairo_t*>(cairo_context);
    if (!cr || index < 0 || index >= page_count()) return false;
    cairo_save(cr);
    // Translating before scaling keeps the offset in printer pixels: with scale 2 and x 10, a
    // recorded x of 100 lands at 210.
    cairo_translate(cr, where.x, where.y);
    cairo_scale(cr, where.scale, where.scale);
    cairo_set_source_surface(cr, impl_->pages[std::size_t(index)].get(), 0, 0);
    cairo_rectangle(cr, 0, 0, page_.physical.cx, page_.physical.cy);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

namespace {

// What GTK's print operation asks for, page by page, once the user chose.
class RecordedPrintout : public wxPrintout {
public:
    // Holds the job by reference, so the job must outlive the printout.
    explicit RecordedPrintout(const RecordedJob& job)
        : wxPrintout(wxString::FromUTF8(job.title().empty() ? std::string("Quarvel") : job.title())), job_(job) {}

    void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override {
        *min_page = *from = 1;
        *max_page = *to = job_.page_count();
    }
    bool HasPage(int number) override { return number >= 1 && number <= job_.page_count(); }

    bool OnPrintPage(int number) override {
        wxDC* dc = GetDC();
        void* cr = dc ? dc->GetHandle() : nullptr;
        int dpi_x = 0, dpi_y = 0, w = 0, h = 0;
        GetPPIPrinter(&dpi_x, &dpi_y);
        GetPageSizePixels(&w, &h);
        put_origin_on_paper(cr, {w, h});
        // wx counts pages from 1, the recording from 0. Returning false makes wx cancel the job.
        if (!job_.replay(cr, number - 1, replay_transform(job_.page_info(), dpi_x, {w, h}))) return false;
        int mm_w = 0, mm_h = 0;
        GetPageSizeMM(&mm_w, &mm_h);
        // Each page overwrites this, so the last one printed decides what is reported.
        printed_mm_ = {mm_w, mm_h};
        return true;
    }

    Size printed_mm() const { return printed_mm_; }

private:
    const RecordedJob& job_;
    Size printed_mm_;
};

wxPrintData print_data_for(const PageSetup& setup) {
    wxPrintData data;
    if (!setup.printer_name.empty()) data.SetPrinterName(wxString::FromUTF8(setup.printer_name));
    data.SetOrientation(setup.is_portrait() ? wxPORTRAIT : wxLANDSCAPE);
    // A positive quality is the resolution: the pages then need no scaling.
    data.SetQuality(std::max(1, setup.dpi));
    // The paper database is searched in tenths of a millimetre, so A4 is 2100 x 2970; the custom
    // size below is in whole millimetres.
    const wxSize tenths(int(std::lround(setup.paper.width_mm * 10)), int(std::lround(setup.paper.height_mm * 10)));
    const wxPaperSize id = wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(tenths) : wxPAPER_NONE;
    if (id != wxPAPER_NONE) {
        data.SetPaperId(id);
    } else {
        data.SetPaperId(wxPAPER_NONE);
        data.SetPaperSize(wxSize(int(std::lround(setup.paper.width_mm)), int(std::lround(setup.paper.height_mm))));
    }
    return data;
}

// The job's pages are recorded; the dialog and the printer come at its end.
class GtkPrinterTarget : public RecordedJob {
public:
    // The page layout is fixed here, so a sheet chosen in the dialog changes only later jobs.
    // setup is kept by reference and must live until end_document.
    GtkPrinterTarget(PageSetup& setup, wxWindow* parent)
        : RecordedJob(setup.page_info()), setup_(setup), parent_(parent) {}

    bool end_document() override {
        // Closes the drawing contexts but keeps the pages for the printout. An empty job then
        // succeeds without showing a dialog.
        RecordedJob::end_document();
        if (page_count() == 0) return true;
        wxPrintDialogData dialog_data(print_data_for(setup_));
        dialog_data.SetMinPage(1);
        dialog_data.SetMaxPage(page_count());
        dialog_data.SetAllPages(true);
        wxPrinter printer(&dialog_data);
        RecordedPrintout printout(*this);
        // Always with the dialog: the native printer never starts unasked.
        const bool printed = printer.Print(parent_, &printout, true);
        if (printed) {
            apply_printed_paper(printout.printed_mm().cx, printout.printed_mm().cy, setup_);
        } else {
            error_ = wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? "The print job was cancelled."
                                                                      : "The printer could not print the pages.";
        }
        // Only now, as the printout reads the pages during Print.
        drop();
        return printed;
    }

private:
    PageSetup& setup_;
    wxWindow* parent_;
};

}  // namespace

}  // namespace plat::wx

void install_wx_print_dialogs() {
    // The handler only creates the target; the dialog waits for its end_document.
    plat::set_print_dialog_handler([](plat::PrintInfo&, plat::PageSetup& setup) -> std::unique_ptr<plat::PrintTarget> {
        // No application, no dialog: nothing is printed.
        if (!wxTheApp) return nullptr;
        return std::make_unique<plat::wx::GtkPrinterTarget>(setup, wxTheApp->GetTopWindow());
    });
}
