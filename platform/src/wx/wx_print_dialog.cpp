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
    const double k = double(std::max(1, printer_dpi)) / std::max(1, page.dpi_x);
    const double sheet_w = page.physical.cx * k;
    const double sheet_h = page.physical.cy * k;
    // Within a percent: the resolutions round the sheet to whole pixels.
    const bool same_sheet = std::abs(sheet_w - paper.cx) <= 0.01 * paper.cx + 1 &&
                            std::abs(sheet_h - paper.cy) <= 0.01 * paper.cy + 1;
    ReplayTransform t;
    t.scale = k;
    if (same_sheet || paper.cx <= 0 || paper.cy <= 0) return t;
    t.scale = std::min(double(paper.cx) / page.physical.cx, double(paper.cy) / page.physical.cy);
    t.x = (paper.cx - page.physical.cx * t.scale) / 2;
    t.y = (paper.cy - page.physical.cy * t.scale) / 2;
    return t;
}

void apply_printed_paper(double width_mm, double height_mm, PageSetup& setup) {
    if (!(width_mm > 0) || !(height_mm > 0)) return;
    setup.orientation = width_mm > height_mm ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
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

// One page of the job as our Dc drew it, in the laid-out printer's pixels.
struct RecordedPage {
    cairo_surface_t* surface = nullptr;
    explicit RecordedPage(cairo_surface_t* s) : surface(s) {}
    RecordedPage(RecordedPage&& other) noexcept : surface(std::exchange(other.surface, nullptr)) {}
    RecordedPage(const RecordedPage&) = delete;
    RecordedPage& operator=(const RecordedPage&) = delete;
    RecordedPage& operator=(RecordedPage&&) = delete;
    ~RecordedPage() {
        if (surface) cairo_surface_destroy(surface);
    }
};

cairo_surface_t* sheet_surface(const PageInfo& page) {
    const cairo_rectangle_t sheet{0, 0, double(page.physical.cx), double(page.physical.cy)};
    return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &sheet);
}

// Our context on a recorded sheet: its user space is the printable area.
std::unique_ptr<PrinterDc> dc_on(cairo_surface_t* surface, const PageInfo& page) {
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, page.printable.left, page.printable.top);
    auto dc = std::make_unique<PrinterDc>(cr, page);
    cairo_destroy(cr);
    return dc;
}

// What GTK's print operation asks for, page by page, once the user chose.
class RecordedPrintout : public wxPrintout {
public:
    RecordedPrintout(const std::string& title, const std::vector<RecordedPage>& pages, const PageInfo& page)
        : wxPrintout(wxString::FromUTF8(title.empty() ? std::string("Quarvel") : title)), pages_(pages),
          page_(page) {}

    void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override {
        *min_page = *from = 1;
        *max_page = *to = int(pages_.size());
    }
    bool HasPage(int number) override { return number >= 1 && number <= int(pages_.size()); }

    bool OnPrintPage(int number) override {
        wxDC* dc = GetDC();
        auto* cr = static_cast<cairo_t*>(dc ? dc->GetHandle() : nullptr);
        if (!cr || !HasPage(number)) return false;
        int dpi_x = 0, dpi_y = 0, w = 0, h = 0;
        GetPPIPrinter(&dpi_x, &dpi_y);
        GetPageSizePixels(&w, &h);
        const ReplayTransform t = replay_transform(page_, dpi_x, {w, h});
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.scale, t.scale);
        cairo_set_source_surface(cr, pages_[std::size_t(number - 1)].surface, 0, 0);
        cairo_rectangle(cr, 0, 0, page_.physical.cx, page_.physical.cy);
        cairo_fill(cr);
        cairo_restore(cr);
        int mm_w = 0, mm_h = 0;
        GetPageSizeMM(&mm_w, &mm_h);
        printed_mm_ = {mm_w, mm_h};
        return true;
    }

    Size printed_mm() const { return printed_mm_; }

private:
    const std::vector<RecordedPage>& pages_;
    PageInfo page_;
    Size printed_mm_;
};

wxPrintData print_data_for(const PageSetup& setup) {
    wxPrintData data;
    if (!setup.printer_name.empty()) data.SetPrinterName(wxString::FromUTF8(setup.printer_name));
    data.SetOrientation(setup.is_portrait() ? wxPORTRAIT : wxLANDSCAPE);
    // A positive quality is the resolution: the pages then need no scaling.
    data.SetQuality(std::max(1, setup.dpi));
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
class GtkPrinterTarget : public PrintTarget {
public:
    GtkPrinterTarget(PageSetup& setup, wxWindow* parent) : setup_(setup), page_(setup.page_info()), parent_(parent) {}
    ~GtkPrinterTarget() override { abort_document(); }

    PageInfo page_info() const override { return page_; }

    bool begin_document(const std::string& title) override {
        title_ = title;
        attribute_surface_ = sheet_surface(page_);
        attribute_ = dc_on(attribute_surface_, page_);
        return true;
    }
    Dc& attribute_dc() override { return *attribute_; }

    Dc* begin_page() override {
        cairo_surface_t* surface = sheet_surface(page_);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            error_ = "cannot record the page";
            return nullptr;
        }
        pages_.emplace_back(surface);
        page_dc_ = dc_on(surface, page_);
        return page_dc_.get();
    }
    bool end_page() override {
        page_dc_.reset();
        if (!pages_.empty()) cairo_surface_flush(pages_.back().surface);
        return true;
    }

    bool end_document() override {
        page_dc_.reset();
        attribute_.reset();
        if (pages_.empty()) {
            drop();
            return true;
        }
        wxPrintDialogData dialog_data(print_data_for(setup_));
        dialog_data.SetMinPage(1);
        dialog_data.SetMaxPage(int(pages_.size()));
        dialog_data.SetAllPages(true);
        wxPrinter printer(&dialog_data);
        RecordedPrintout printout(title_, pages_, page_);
        // Always with the dialog: the native printer never starts unasked.
        const bool printed = printer.Print(parent_, &printout, true);
        if (printed) {
            apply_printed_paper(printout.printed_mm().cx, printout.printed_mm().cy, setup_);
        } else {
            error_ = wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? "The print job was cancelled."
                                                                      : "The printer could not print the pages.";
        }
        drop();
        return printed;
    }

    void abort_document() override {
        page_dc_.reset();
        attribute_.reset();
        drop();
    }

private:
    void drop() {
        pages_.clear();
        if (attribute_surface_) cairo_surface_destroy(std::exchange(attribute_surface_, nullptr));
    }

    PageSetup& setup_;
    PageInfo page_;
    wxWindow* parent_;
    std::string title_;
    cairo_surface_t* attribute_surface_ = nullptr;
    std::unique_ptr<PrinterDc> attribute_;
    std::unique_ptr<PrinterDc> page_dc_;
    std::vector<RecordedPage> pages_;
};

}  // namespace

}  // namespace plat::wx

void install_wx_print_dialogs() {
    plat::set_print_dialog_handler([](plat::PrintInfo&, plat::PageSetup& setup) -> std::unique_ptr<plat::PrintTarget> {
        // No application, no dialog: nothing is printed.
        if (!wxTheApp) return nullptr;
        return std::make_unique<plat::wx::GtkPrinterTarget>(setup, wxTheApp->GetTopWindow());
    });
}
