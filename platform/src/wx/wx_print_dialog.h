#pragma once

#include <memory>
#include <string>

#include "plat/print.h"
#include "plat/types.h"

// The system's print dialog for plat's print jobs, over wx's GTK printing.
//
// GTK's print dialog is the print operation itself: the printer's cairo
// context exists only inside the operation, page by page, after the user
// chose. So the job is laid out first, each page recorded by our Dc as
// vector drawing for the application's page set-up; the dialog then shows
// with the job's page count, and the chosen printer (or GTK's "Print to
// File") gets the chosen pages, copies and orientation, each recorded page
// painted onto the printer's context. Cancelling the dialog prints nothing.
namespace plat::wx {

// Where a recorded sheet lands on the printer's paper, whose user space is
// the whole paper in the printer's pixels: the sheet's corner at (x, y),
// scaled by scale.
struct ReplayTransform {
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
};

// page: what the job was laid out for; printer_dpi and paper: the chosen
// printer's resolution and sheet in its pixels. The same sheet takes the
// page as it is (scaled by the resolutions); another paper or orientation,
// chosen in the dialog, takes it fitted and centred.
ReplayTransform replay_transform(const PageInfo& page, int printer_dpi, Size paper);

// Moves the origin of a printer's cairo context (cairo_context, its user
// space the paper in the printer's pixels) onto the paper's corner, keeping
// its scale and any turn of the page. The toolkit's print context starts at
// the corner of its own margins, and wx takes off margins that can differ
// from them (by a landscape page's): the sheet then lay off the paper, its
// right-hand texts beyond its edge. The device space of the toolkit's file
// and spool surfaces is the paper itself, so its corner is the device's origin.
void put_origin_on_paper(void* cairo_context, Size paper);

// The pages of a job as our Dc drew them, kept as vector drawing for a
// printer that asks for them once the job is done. end_document keeps them;
// abort_document drops them.
class RecordedJob : public PrintTarget {
public:
    explicit RecordedJob(const PageInfo& page);
    ~RecordedJob() override;
    RecordedJob(const RecordedJob&) = delete;
    RecordedJob& operator=(const RecordedJob&) = delete;

    PageInfo page_info() const override { return page_; }
    bool begin_document(const std::string& title) override;
    Dc& attribute_dc() override;
    Dc* begin_page() override;
    bool end_page() override;
    bool end_document() override;
    void abort_document() override;

    const std::string& title() const { return title_; }
    int page_count() const;
    // Paints page index (from 0) onto a cairo_t (cairo_context) whose user
    // space is the paper in the printer's pixels; false for no such page.
    bool replay(void* cairo_context, int index, const ReplayTransform& where) const;

protected:
    void drop();

private:
    struct Impl;
    PageInfo page_;
    std::string title_;
    std::unique_ptr<Impl> impl_;
};

// What the dialog printed on, for the application's next job: the sheet in
// millimetres and its orientation (landscape when wider than high).
void apply_printed_paper(double width_mm, double height_mm, PageSetup& setup);

}  // namespace plat::wx

// Makes the print dialog of every interactive print job the system's.
void install_wx_print_dialogs();
