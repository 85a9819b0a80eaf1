#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"

// Printing in the class library's terms: the page information of a printer,
// the print information of a job, the printing calls of a printable view and
// the loop that drives them, with the targets a job can go to (PDF and
// PostScript files, preview images, and the system's print dialog).
namespace plat {

// GetDeviceCaps indices that only a printer's context answers.
enum : int { PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113 };

// Orientations as a printer's device mode gives them.
enum : int { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2 };

struct PaperSize {
    std::string name = "A4";
    // Portrait: the width is the shorter side.
    double width_mm = 210.0;
    double height_mm = 297.0;

    static PaperSize a4() { return {"A4", 210.0, 297.0}; }
    static PaperSize letter() { return {"Letter", 215.9, 279.4}; }
    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// A printer's page in its device pixels, as its context answers GetDeviceCaps.
struct PageInfo {
    int dpi_x = 300;  // LOGPIXELSX
    int dpi_y = 300;  // LOGPIXELSY
    // The whole sheet: PHYSICALWIDTH, PHYSICALHEIGHT.
    Size physical{2480, 3508};
    // The printable area on the sheet: its corner is PHYSICALOFFSETX/Y, its
    // size HORZRES/VERTRES. The context's origin lies at its corner.
    Rect printable{0, 0, 2480, 3508};
    int orientation = DMORIENT_PORTRAIT;
    friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

// The application's printer defaults: the page set-up the next job starts from.
struct PageSetup {
    std::string printer_name;  // for the print dialog; the file targets ignore it
    PaperSize paper = PaperSize::a4();
    int orientation = DMORIENT_PORTRAIT;
    int dpi = 300;
    // Edges the printer cannot reach, in millimetres of the sheet held in
    // portrait; a landscape page has them turned with it.
    double unprintable_left_mm = 0.0;
    double unprintable_top_mm = 0.0;
    double unprintable_right_mm = 0.0;
    double unprintable_bottom_mm = 0.0;

    PageInfo page_info() const;
    bool is_portrait() const { return orientation != DMORIENT_LANDSCAPE; }
};

// What a job runs with: CPrintInfo.
class PrintInfo {
public:
    // The last page of a job whose length is not known yet.
    static constexpr int open_page_count = 0xFFFF;

    int min_page = 1;
    int max_page = open_page_count;  // the job's last page
    // The pages asked for (the print dialog's range); clamped to min and max.
    int from_page = 1;
    int to_page = open_page_count;
    int current_page = 1;
    bool continue_printing = true;
    bool preview = false;
    // The page's drawing area in device pixels, set before each OnPrint.
    Rect draw_rect;
    PageInfo page;

    // The class library's DoPreparePrinting: the job's own preparation (an
    // interactive job shows the print dialog here). False cancels the job.
    bool DoPreparePrinting();

    // Set by the job runner.
    std::function<bool(PrintInfo&)> prepare;
};

// The printing calls of a view, in the order the job makes them.
class Printable {
public:
    virtual ~Printable() = default;
    // False cancels the job. The default asks DoPreparePrinting.
    virtual bool OnPreparePrinting(PrintInfo& info);
    virtual void OnBeginPrinting(Dc& dc, PrintInfo& info);
    // Before each page, once with the printer's attribute context and once
    // with the page's. The default is the class library's: a job whose length
    // is open stops after page 1.
    virtual void OnPrepareDC(Dc& dc, PrintInfo* info);
    virtual void OnPrint(Dc& dc, PrintInfo& info) = 0;
    virtual void OnEndPrinting(Dc& dc, PrintInfo& info);
};

// A CairoDc that answers as a printer's context: the physical page, its
// offsets and the printer's resolution, and IsPrinting true. Its user space
// is the printable area in device pixels.
class PrinterDc : public CairoDc {
public:
    // cairo_context: a cairo_t* whose user space is already the printable
    // area in device pixels.
    PrinterDc(void* cairo_context, const PageInfo& page);
    int GetDeviceCaps(int index) const override;
    const PageInfo& page() const { return page_; }

private:
    PageInfo page_;
};

// Where a job's pages go.
class PrintTarget {
public:
    virtual ~PrintTarget();

    virtual PageInfo page_info() const = 0;
    virtual bool is_preview() const { return false; }
    // Called from DoPreparePrinting; an interactive target shows its dialog
    // and sets the range and page it chose. False cancels.
    virtual bool prepare(PrintInfo& info);

    // Each answers false (or null) with error() saying why.
    virtual bool begin_document(const std::string& title) = 0;
    // The printer's context outside the pages, for measuring; valid from
    // begin_document until end_document or abort_document.
    virtual Dc& attribute_dc() = 0;
    // A fresh context for one page, valid until end_page.
    virtual Dc* begin_page() = 0;
    virtual bool end_page() = 0;
    virtual bool end_document() = 0;
    // Drops what was printed; a file target leaves an existing file as it was.
    virtual void abort_document() = 0;

    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// A PDF or PostScript file of the pages. The file is written beside its
// final name and renamed over it only when the whole document succeeded.
class CairoFileTarget : public PrintTarget {
public:
    enum class Format { pdf, postscript };

    CairoFileTarget(std::filesystem::path path, Format format, const PageInfo& page);
    ~CairoFileTarget() override;
    CairoFileTarget(const CairoFileTarget&) = delete;
    CairoFileTarget& operator=(const CairoFileTarget&) = delete;

    PageInfo page_info() const override { return page_; }
    bool begin_document(const std::string& title) override;
    Dc& attribute_dc() override;
    Dc* begin_page() override;
    bool end_page() override;
    bool end_document() override;
    void abort_document() override;

    const std::filesystem::path& path() const { return path_; }

private:
    struct Impl;
    std::filesystem::path path_;
    Format format_;
    PageInfo page_;
    std::unique_ptr<Impl> impl_;
};

// Pages rendered into images, as a preview window shows them: each page is
// the whole sheet scaled by `scale` (1.0: one image pixel per device pixel).
class PreviewTarget : public PrintTarget {
public:
    PreviewTarget(const PageInfo& page, double scale);
    ~PreviewTarget() override;
    PreviewTarget(const PreviewTarget&) = delete;
    PreviewTarget& operator=(const PreviewTarget&) = delete;

    PageInfo page_info() const override { return page_; }
    bool is_preview() const override { return true; }
    bool begin_document(const std::string& title) override;
    Dc& attribute_dc() override;
    Dc* begin_page() override;
    bool end_page() override;
    bool end_document() override;
    void abort_document() override;

    double scale() const { return scale_; }
    // The size of a page's image.
    Size page_size() const;
    // Only the job's pages first .. last (1 = the job's first page) become
    // images; the others are drawn and dropped, which costs little.
    void render_only(int first, int last) {
        first_rendered_ = first;
        last_rendered_ = last;
    }
    const std::vector<Image>& pages() const { return pages_; }
    // Which of the job's pages each image is.
    const std::vector<int>& page_numbers() const { return page_numbers_; }

private:
    struct Impl;
    PageInfo page_;
    double scale_;
    int first_rendered_ = 1;
    int last_rendered_ = PrintInfo::open_page_count;
    int pages_seen_ = 0;
    std::vector<Image> pages_;
    std::vector<int> page_numbers_;
    std::unique_ptr<Impl> impl_;
};

struct PrintJobOptions {
    std::string title;
    // The pages wanted; clamped to the job's min and max pages.
    int from_page = 1;
    int to_page = PrintInfo::open_page_count;
};

struct PrintJobResult {
    bool ok = false;
    bool cancelled = false;  // the preparation said no; nothing was started
    int pages = 0;           // pages that went to the target
    int max_page = 0;        // the job's last page when it ended
    std::string error;
};

// The class library's print loop: OnPreparePrinting, OnBeginPrinting, then
// for each page OnPrepareDC (stopping when it clears the continue flag),
// OnPrint, and OnEndPrinting. The last page is read again before each page,
// so that a job may set it while it prints.
PrintJobResult run_print_job(Printable& printable, PrintTarget& target, const PrintJobOptions& options = {});

// The system's print dialog: shown for the job about to run (its min and max
// pages are set), it answers the target of the printer and the range the user
// chose, or null when the user cancels. The toolkit adapter installs one;
// without one, nothing is printed: the native printer is never used without
// a dialog.
using PrintDialogHandler = std::function<std::unique_ptr<PrintTarget>(PrintInfo& info, PageSetup& setup)>;

// Installs a handler (an empty one removes it) and answers the previous one.
PrintDialogHandler set_print_dialog_handler(PrintDialogHandler handler);

// A job through the print dialog; cancelled when there is no dialog or the
// user cancels it.
PrintJobResult run_interactive_print_job(Printable& printable, PageSetup& setup, const std::string& title = {});

// The user's locale as printing uses it, read from the environment's locale
// (LC_TIME, LC_MEASUREMENT) without changing the program's own locale.
// strftime formats of the date and of the time (D_FMT, T_FMT); empty when
// they cannot be read.
std::string user_date_format();
std::string user_time_format();
// strftime in the user's time locale; empty for an empty format.
std::string format_user_time(const std::string& format, const std::tm& time);
// True when the user's locale measures in inches, and when it cannot be read.
bool user_measures_in_inches();

}  // namespace plat
