/*
 * Turns a print job into pages drawn with cairo, either written to a PDF or PostScript file or
 * rendered to images for a preview. Both targets expect begin_document, then begin_page and
 * end_page around each page, then end_document or abort_document. Pages are drawn through a
 * PrinterDc that counts in printer pixels from the corner of the printable area, so drawing code
 * need not know where its output goes. The state of a running document sits in impl_, and a null
 * impl_ means that none is open. The file target works on a temporary file and renames it at the
 * end; the preview records a page and makes its image when the page ends.
 */
#include "plat/print.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace plat {
namespace {

// An inch has 72 points, so at 600 dpi one pixel is 0.12 points. A dpi of zero or less counts as
// 1, which keeps the division defined.
double points_per_pixel(int dpi) { return 72.0 / std::max(1, dpi); }

// The size in points comes from the whole sheet, not from the printable area: 4960 pixels at 600
// dpi give 595.2 points. Each axis uses its own dpi, since the two may differ. With a null write
// function cairo makes a surface whose output goes nowhere, which AttributeContext relies on.
cairo_surface_t* create_surface(CairoFileTarget::Format format, cairo_write_func_t write, void* closure,
                                const PageInfo& page) {
    const double w = page.physical.cx * points_per_pixel(page.dpi_x);
    const double h = page.physical.cy * points_per_pixel(page.dpi_y);
    if (format == CairoFileTarget::Format::postscript) return cairo_ps_surface_create_for_stream(write, closure, w, h);
    return cairo_pdf_surface_create_for_stream(write, closure, w, h);
}

// A context whose user space is the page's printable area in device pixels,
// with the sheet at `scale` device units per device pixel of the printer.
std::unique_ptr<PrinterDc> printer_dc_on(cairo_surface_t* surface, const PageInfo& page, double scale_x,
                                         double scale_y) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale_x, scale_y);
    // The scale is already set, so this offset counts in printer pixels: a printable left of 100
    // at 600 dpi puts the origin 12 points from the sheet's edge.
    cairo_translate(cr, page.printable.left, page.printable.top);
    auto dc = std::make_unique<PrinterDc>(cr, page);
    // Gives up the reference that cairo_create returned; from here on the context lives only
    // through the PrinterDc.
    cairo_destroy(cr);
    return dc;
}

std::unique_ptr<PrinterDc> vector_dc_on(cairo_surface_t* surface, const PageInfo& page) {
    return printer_dc_on(surface, page, points_per_pixel(page.dpi_x), points_per_pixel(page.dpi_y));
}

// The printer's measuring context: a surface of the same kind as the pages
// that keeps nothing, so that measuring agrees with the pages.
struct AttributeContext {
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<PrinterDc> dc;

    AttributeContext(CairoFileTarget::Format format, const PageInfo& page) {
        surface = create_surface(format, nullptr, nullptr, page);
        dc = vector_dc_on(surface, page);
    }
    // A recorded page in printer pixels, as the preview's pages are.
    explicit AttributeContext(const PageInfo& page) {
        const cairo_rectangle_t sheet{0, 0, double(page.physical.cx), double(page.physical.cy)};
        surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &sheet);
        dc = printer_dc_on(surface, page, 1.0, 1.0);
    }
    ~AttributeContext() {
        // The context goes first, because a finished surface takes no more drawing.
        dc.reset();
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    AttributeContext(const AttributeContext&) = delete;
    AttributeContext& operator=(const AttributeContext&) = delete;
};

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

// What one open document owns. The surface keeps this object's address as the closure for write,
// so the object must not move while the surface lives; handing the unique_ptr to impl_ leaves the
// address unchanged.
struct CairoFileTarget::Impl {
    // Empty once there is no temporary file left to remove, which discard checks.
    std::filesystem::path temp;
    std::FILE* file = nullptr;
    // The errno of the first failed write, 0 while none has failed. Cairo only passes on a general
    // write error, so messages take the real reason from here.
    int write_errno = 0;
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<AttributeContext> attribute;
    std::unique_ptr<PrinterDc> page_dc;
    // Counts the pages that ended without an error; end_document refuses a document where this is
    // still 0.
    int pages = 0;

    // Cairo calls this whenever it has output, which can be during drawing, at the end of a page
    // or on finishing. After one failure every later call fails at once, so nothing is written
    // behind a gap and the first cause is kept.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<Impl*>(closure);
        if (self->write_errno) return CAIRO_STATUS_WRITE_ERROR;
        if (std::fwrite(data, 1, length, self->file) != length) {
            // A short write can leave errno at 0. EIO takes its place then, because 0 in
            // write_errno means that no write failed.
            self->write_errno = errno ? errno : EIO;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    // Finishes the surface and closes the file; false when anything failed.
    bool close(std::string& error) {
        // Both contexts go before the surface is finished, since the page's context draws on it.
        page_dc.reset();
        attribute.reset();
        bool ok = true;
        if (surface) {
            // Finishing makes cairo send the rest of the document through write, so the file must
            // still be open here, and the status tells the whole story only afterwards.
            cairo_surface_finish(surface);
            const cairo_status_t status = cairo_surface_status(surface);
            cairo_surface_destroy(surface);
            surface = nullptr;
            if (status != CAIRO_STATUS_SUCCESS && error.empty()) {
                error = write_errno ? "cannot write " + temp.string() + ": " + errno_text(write_errno)
                                    : std::string("cannot make the document: ") + cairo_status_to_string(status);
                ok = false;
            }
        }
        if (file) {
            // The order matters: fflush hands the buffered bytes to the system and fsync then
            // waits for the disk. The other way round, the buffered tail would miss the fsync.
            if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) {
                if (error.empty()) error = "cannot write " + temp.string() + ": " + errno_text(errno);
                ok = false;
            }
            if (std::fclose(file) != 0) {
                if (error.empty()) error = "cannot write " + temp.string() + ": " + errno_text(errno);
                ok = false;
            }
            file = nullptr;
        }
        return ok;
    }

    // Each step checks whether it has something to release, so this works after close as well as
    // after a begin_document that failed halfway. Errors are dropped because the document is being
    // given up anyway.
    void discard() {
        std::string ignored;
        close(ignored);
        if (!temp.empty()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            temp.clear();
        }
    }
};

CairoFileTarget::CairoFileTarget(std::filesystem::path path, Format format, const PageInfo& page)
    : path_(std::move(path)), format_(format), page_(page) {}

// A document still open here is abandoned, and whatever stood at path_ before stays as it was.
CairoFileTarget::~CairoFileTarget() {
    if (impl_) impl_->discard();
}

// The document is built in a local Impl that reaches impl_ only at the end, so a failure on the
// way leaves no document open. One that is still running is aborted first.
bool CairoFileTarget::begin_document(const std::string& title) {
    if (impl_) abort_document();
    error_.clear();
    auto impl = std::make_unique<Impl>();
    // The temporary file is made in the target's own folder, because rename works only within one
    // file system. For "out/a.pdf" the pattern becomes "out/.a.pdf.XXXXXX".
    const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    const std::string name = std::string(".").append(path_.filename().string()).append(".XXXXXX");
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error_ = "cannot create a file in " + folder.string() + ": " + errno_text(errno);
        return false;
    }
    // Taken after mkstemp, which has written the real name over the X's in pattern.
    impl->temp = pattern;
    // mkstemp makes the file private; the document gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // On success the FILE owns fd and fclose closes it; only the failure branch below has to close
    // fd itself.
    impl->file = ::fdopen(fd, "wb");
    if (!impl->file) {
        error_ = "cannot write " + impl->temp.string() + ": " + errno_text(errno);
        ::close(fd);
        impl->discard();
        return false;
    }
    impl->surface = create_surface(format_, &Impl::write, impl.get(), page_);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) {
        error_ =
            std::string("cannot make the document: ") + cairo_status_to_string(cairo_surface_status(impl->surface));
        impl->discard();
        return false;
    }
    if (format_ == Format::pdf && !title.empty())
        cairo_pdf_surface_set_metadata(impl->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    if (format_ == Format::postscript && !title.empty())
        cairo_ps_surface_dsc_comment(impl->surface, ("%%Title: " + title).c_str());
    impl->attribute = std::make_unique<AttributeContext>(format_, page_);
    impl_ = std::move(impl);
    return true;
}

// Callable only while a document is open, since impl_ is not checked. It serves measuring between
// pages too, as it does not depend on a page's context.
Dc& CairoFileTarget::attribute_dc() { return *impl_->attribute->dc; }

// The pointer returned is valid until end_page, which destroys the context behind it.
Dc* CairoFileTarget::begin_page() {
    if (!impl_) {
        error_ = "the document was not begun";
        return nullptr;
    }
    if (format_ == Format::postscript) {
        // Comments added after this call go into the page's setup section, so this has to happen
        // before anything is drawn on the page.
        cairo_ps_surface_dsc_begin_page_setup(impl_->surface);
        cairo_ps_surface_dsc_comment(impl_->surface, page_.orientation == DMORIENT_LANDSCAPE
                                                         ? "%%PageOrientation: Landscape"
                                                         : "%%PageOrientation: Portrait");
    }
    impl_->page_dc = vector_dc_on(impl_->surface, page_);
    return impl_->page_dc.get();
}

bool CairoFileTarget::end_page() {
    if (!impl_ || !impl_->page_dc) {
        error_ = "no page was begun";
        return false;
    }
    impl_->page_dc.reset();
    cairo_surface_show_page(impl_->surface);
    // A cairo surface keeps its error once it has one, so a write that failed while the page was
    // being drawn shows up here as well.
    if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) {
        error_ = impl_->write_errno ? "cannot write " + impl_->temp.string() + ": " + errno_text(impl_->write_errno)
                                    : std::string("cannot make the page: ") +
                                          cairo_status_to_string(cairo_surface_status(impl_->surface));
        return false;
    }
    ++impl_->pages;
    return true;
}

bool CairoFileTarget::end_document() {
    if (!impl_) {
        error_ = "the document was not begun";
        return false;
    }
    if (impl_->pages == 0) {
        // An empty document would replace a good file with nothing to read.
        error_ = "The document has no pages to print.";
        abort_document();
        return false;
    }
    if (!impl_->close(error_)) {
        impl_->discard();
        impl_.reset();
        return false;
    }
    std::error_code ec;
    // The rename swaps the finished file in at one stroke: path_ names either the old file or the
    // complete new one, not a half-written document.
    std::filesystem::rename(impl_->temp, path_, ec);
    if (ec) {
        error_ = "cannot write " + path_.string() + ": " + ec.message();
        impl_->discard();
        impl_.reset();
        return false;
    }
    impl_->temp.clear();
    impl_.reset();
    return true;
}

void CairoFileTarget::abort_document() {
    if (!impl_) return;
    impl_->discard();
    impl_.reset();
}

struct PreviewTarget::Impl {
    std::unique_ptr<AttributeContext> attribute;
    cairo_surface_t* recording = nullptr;
    std::unique_ptr<PrinterDc> page_dc;

    ~Impl() { drop_page(); }
    // Does nothing when no page is open, so the destructor, begin_page and end_page can all call
    // it freely. The context goes before the recording it draws on.
    void drop_page() {
        page_dc.reset();
        if (recording) cairo_surface_destroy(recording);
        recording = nullptr;
    }
};

namespace {

// Replays a page recorded in printer pixels into rows [top, top + rows) of
// the sheet, one image pixel per printer pixel.
Image replay_rows(cairo_surface_t* recording, int width, int top, int rows) {
    // White stands for the paper; the recording has an alpha channel and is painted over it.
    Image band(width, rows, rgb(255, 255, 255));
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(band.native_surface()));
    // Shifts the recording up so that sheet row top lands on image row 0.
    cairo_set_source_surface(cr, recording, 0, -top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(static_cast<cairo_surface_t*>(band.native_surface()));
    return band;
}

// The sheet at less than one image pixel per printer pixel. Each image pixel
// lies halfway between the average and the darkest of the printer pixels it
// covers, so that hairlines stay visible without text turning into blots.
void reduce_into(Image& out, cairo_surface_t* recording, Size sheet, double scale) {
    constexpr int block = 32;  // image rows per band
    // Bands keep the full-resolution image small: at scale 0.25, 32 image rows need 128 printer
    // rows in memory instead of the whole sheet.
    for (int oy0 = 0; oy0 < out.height(); oy0 += block) {
        const int oy1 = std::min(out.height(), oy0 + block);
        const int sy0 = int(std::floor(oy0 / scale));
        const int sy1 = std::min(sheet.cy, std::max(sy0 + 1, int(std::floor(oy1 / scale))));
        const Image band = replay_rows(recording, sheet.cx, sy0, sy1 - sy0);
        auto* surface = static_cast<cairo_surface_t*>(band.native_surface());
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int oy = oy0; oy < oy1; ++oy) {
            // One image row ends where the next begins, so printer rows are neither skipped nor
            // counted twice. At scale 0.4 image rows 0, 1 and 2 cover printer rows 0-1, 2-4 and
            // 5-6. The columns below are split the same way.
            const int ya = std::max(sy0, int(std::floor(oy / scale)));
            const int yb = std::min(sy1, std::max(ya + 1, int(std::floor((oy + 1) / scale))));
            for (int ox = 0; ox < out.width(); ++ox) {
                const int xa = int(std::floor(ox / scale));
                const int xb = std::min(sheet.cx, std::max(xa + 1, int(std::floor((ox + 1) / scale))));
                unsigned sum[3] = {0, 0, 0}, low[3] = {255, 255, 255};
                int n = 0;
                for (int y = ya; y < yb; ++y) {
                    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y - sy0) * stride);
                    for (int x = xa; x < xb; ++x) {
                        const std::uint32_t p = row[x];
                        const unsigned ch[3] = {(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu};
                        for (int k = 0; k < 3; ++k) sum[k] += ch[k], low[k] = std::min(low[k], ch[k]);
                        ++n;
                    }
                }
                // Clipping at the sheet's edge can leave a pixel with nothing to cover; it then
                // stays white.
                if (n == 0) continue;
                unsigned v[3];
                // A black line through one of four white pixels gives an average of 191 and a
                // darkest value of 0, hence 95: clearly visible, but not black.
                for (int k = 0; k < 3; ++k) v[k] = (sum[k] / unsigned(n) + low[k]) / 2;
                out.set_pixel(ox, oy, rgb(v[0], v[1], v[2]));
            }
        }
    }
}

}  // namespace

PreviewTarget::PreviewTarget(const PageInfo& page, double scale) : page_(page), scale_(scale > 0 ? scale : 1.0) {}

PreviewTarget::~PreviewTarget() = default;

// The tiny subtraction stops rounding noise from adding a pixel: a product of 850.0000000001 still
// gives 850. Neither side falls below 1, however small the scale.
Size PreviewTarget::page_size() const {
    return {std::max(1, int(std::ceil(page_.physical.cx * scale_ - 1e-9))),
            std::max(1, int(std::ceil(page_.physical.cy * scale_ - 1e-9)))};
}

// Results of an earlier document are dropped here. After end_document pages_ and page_numbers_
// stay available, while abort_document empties them.
bool PreviewTarget::begin_document(const std::string&) {
    error_.clear();
    pages_.clear();
    page_numbers_.clear();
    pages_seen_ = 0;
    impl_ = std::make_unique<Impl>();
    impl_->attribute = std::make_unique<AttributeContext>(page_);
    return true;
}

Dc& PreviewTarget::attribute_dc() { return *impl_->attribute->dc; }

Dc* PreviewTarget::begin_page() {
    if (!impl_) {
        error_ = "the document was not begun";
        return nullptr;
    }
    impl_->drop_page();
    // The page is recorded in printer pixels and drawn at the preview's
    // scale when it is complete.
    const cairo_rectangle_t sheet{0, 0, double(page_.physical.cx), double(page_.physical.cy)};
    impl_->recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &sheet);
    impl_->page_dc = printer_dc_on(impl_->recording, page_, 1.0, 1.0);
    return impl_->page_dc.get();
}

bool PreviewTarget::end_page() {
    if (!impl_ || !impl_->page_dc) {
        error_ = "no page was begun";
        return false;
    }
    impl_->page_dc.reset();
    // Counted before the range test, so skipped pages use up their numbers: with a range of 3 to
    // 4, a five-page document leaves 3 and 4 in page_numbers_.
    ++pages_seen_;
    if (pages_seen_ < first_rendered_ || pages_seen_ > last_rendered_) {
        impl_->drop_page();
        return true;
    }
    const Size size = page_size();
    Image image(size.cx, size.cy, rgb(255, 255, 255));
    // Below 1 several printer pixels share one image pixel and reduce_into blends them. From 1
    // upwards the recorded drawing is replayed directly at the larger size.
    if (scale_ < 1.0) {
        reduce_into(image, impl_->recording, page_.physical, scale_);
    } else {
        cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(image.native_surface()));
        cairo_scale(cr, scale_, scale_);
        cairo_set_source_surface(cr, impl_->recording, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(static_cast<cairo_surface_t*>(image.native_surface()));
    }
    impl_->drop_page();
    pages_.push_back(std::move(image));
    page_numbers_.push_back(pages_seen_);
    return true;
}

bool PreviewTarget::end_document() {
    impl_.reset();
    return true;
}

void PreviewTarget::abort_document() {
    impl_.reset();
    pages_.clear();
    page_numbers_.clear();
}

}  // namespace plat
