/*
 * Records drawing calls as an enhanced metafile, using libEMF for part of the records and writing
 * the rest by hand. EmfDc::create starts libEMF on a scratch file and states the defaults; drawing
 * calls then select the pen, brush or font they need and emit records. A handwritten record is
 * kept in a list while a marker record takes its place in libEMF's stream. close() ends the
 * stream, reads it back and swaps the markers for the kept records in order, so the two sequences
 * must match one to one. After closing, drawing calls write no more records.
 */
#include "plat/emf_dc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "plat/archive.h"
#include "plat/folders.h"
#include "plat/text.h"
#include "plat/utf8.h"

#include "draw_text_layout.h"

// libEMF's Wine-derived headers define hundreds of macros (TextOut, PS_SOLID,
// min, max ...) that clash with our names, so they are included at the very end
// of this file, and only the small emf_* wrappers below are written in their
// terms. Everything above the include sees our own declarations only.
namespace plat {
namespace {

// Handles cross this boundary as plain unsigned numbers because the libEMF types are not visible
// here. The definitions at the end of the file must keep these exact signatures, or they become
// separate overloads and these stay undefined.
unsigned emf_begin(std::FILE* file, const Rect& frame, const std::u16string& description);
void emf_end(unsigned dc);
unsigned emf_stock(int object);
unsigned emf_pen(const Pen& pen);
unsigned emf_brush(const Brush& brush);
unsigned emf_font(const Font& font, int height, const std::u16string& face);
void emf_select(unsigned dc, unsigned object);
void emf_delete(unsigned object);
void emf_marker(unsigned dc);
void emf_text_colour(unsigned dc, Colour colour);
void emf_bk_colour(unsigned dc, Colour colour);
void emf_bk_mode(unsigned dc, int mode);
void emf_text_align(unsigned dc, unsigned flags);
void emf_poly_fill_mode(unsigned dc, int mode);
void emf_move_to(unsigned dc, int x, int y);
void emf_line_to(unsigned dc, int x, int y);
void emf_polyline(unsigned dc, const Point* points, int count);
void emf_polygon(unsigned dc, const Point* points, int count);
void emf_rectangle(unsigned dc, int left, int top, int right, int bottom);
void emf_ellipse(unsigned dc, int left, int top, int right, int bottom);
void emf_arc(unsigned dc, const Rect& box, Point start, Point end);
void emf_save(unsigned dc);
void emf_restore(unsigned dc, int relative);

constexpr int kDpi = 96;
// 1024 x 768 pixels at 96 dpi measure 270.933 x 203.2 mm, the figures of the next two constants.
// Change the dpi, the pixels and both sizes together.
constexpr Size kReferencePixels{1024, 768};
// The reference device in 0.001 mm at 96 dpi: libEMF states 320 x 240 mm, which
// would scale every picture by 0.85 against its 0.01-mm frame.
constexpr Size kReferenceMicrometres{270933, 203200};
// The same size rounded to whole millimetres, for the header fields and device caps that hold no
// finer unit.
constexpr Size kReferenceMillimetres{271, 203};
// Height of a font created with height 0, as the cairo Dc takes it (12 points).
constexpr int kDefaultFontHeight = -16;
// The miter limit that identifies a marker record. It is below 2^24, so a float holds it exactly
// and finish() can compare bit patterns.
constexpr std::int32_t kMarker = 1234567;

constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETROP2 = 20;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_CHORD = 46;
constexpr std::uint32_t EMR_PIE = 47;
constexpr std::uint32_t EMR_SETMITERLIMIT = 58;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t kGmCompatible = 1;
constexpr std::uint32_t kEtoClipped = 4;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kEmfSignature = 0x464D4520;

// Rectangles that do not overlap give a result whose left or top is at or beyond its right or
// bottom, so callers have to test is_empty() before using it.
Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Converts 0.01 mm to pixels, with 2540 units to the inch: 2540 gives 96, and 1000 gives 37.8,
// rounded to 38.
int himetric_to_pixels(int v) {
    return int(std::lround(double(v) * kDpi / 2540.0));
}

// Reads a little-endian value byte by byte, whatever the host's byte order. There is no range
// check, so the caller must know that four bytes exist at this offset.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A record written by us rather than by libEMF.
class Record {
public:
    // The zero holds the place of the record's size, which finish() fills in once the length is
    // known.
    explicit Record(std::uint32_t type) { add(type), add(0); }
    Record& add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    // Negative values keep their two's complement bits, so -1 is stored as 0xFFFFFFFF.
    Record& add(int v) { return add(std::uint32_t(v)); }
    Record& add(const Rect& r) { return add(r.left).add(r.top).add(r.right).add(r.bottom); }
    Record& add(Point p) { return add(p.x).add(p.y); }
    // Adds only two bytes, so an odd number of units leaves the record unaligned until pad() is
    // called.
    Record& add(char16_t unit) {
        bytes_.push_back(std::uint8_t(unit));
        bytes_.push_back(std::uint8_t(unit >> 8));
        return *this;
    }
    Record& pad() {
        while (bytes_.size() % 4) bytes_.push_back(0);
        return *this;
    }
    // Rounds the record up to a multiple of four, as EMF requires, and counts that padding in the
    // size. The bytes are moved out, so the Record is spent afterwards.
    std::vector<std::uint8_t> finish() {
        while (bytes_.size() % 4) bytes_.push_back(0);
        put32(bytes_, 4, std::uint32_t(bytes_.size()));
        return std::move(bytes_);
    }
    // Gives direct access for bulk data such as pixels, which BitBlt appends byte by byte.
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Code points of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::u32string code_points(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_utf8(s, i, cp);
        out += n ? cp : U'\uFFFD';
        // An invalid byte still moves the position on by one, so the loop ends and decoding
        // resumes at the following byte: 0xFF followed by "a" gives U+FFFD and "a".
        i += n ? n : 1;
    }
    return out;
}

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    for (char32_t c : code_points(s)) {
        // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Key of the advance cache. The separator keeps a face name that ends in digits apart from the
// height. Underline, strike-out, escapement and orientation are not in the key, so fonts that
// differ only in those share one table.
std::string font_key(const Font& f) {
    return f.face + '\x1f' + std::to_string(f.height) + ',' + std::to_string(f.width) + ',' + std::to_string(f.weight) +
           (f.italic ? ",i" : ",n");
}

// A memory file for libEMF, which writes only through a FILE*. Without memfd, an
// unnamed file in the private runtime folder.
std::FILE* open_scratch(std::string* error) {
    int fd = ::memfd_create("emf", MFD_CLOEXEC);
    if (fd < 0) {
        const std::filesystem::path folder = maker_folder(runtime_home());
        std::string why;
        if (!ensure_private_folder(folder, &why)) {
            if (error) *error = why;
            return nullptr;
        }
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
            const std::filesystem::path p = folder / ("emf-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(tick) + ".tmp");
            // O_EXCL refuses a name that already exists. In that case the loop tries again with a
            // new counter value and tick; other errors end it.
            fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            // The name is removed at once, and the open descriptor alone keeps the storage alive,
            // so nothing is left behind when it closes.
            if (fd >= 0) ::unlink(p.c_str());
            else if (errno != EEXIST) break;
        }
        if (fd < 0) {
            if (error) *error = std::string("cannot create a temporary file: ") + std::strerror(errno);
            return nullptr;
        }
    }
    // On success the FILE owns the descriptor and fclose releases both. On failure the descriptor
    // is still ours and is closed below, after errno has been turned into the message.
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
        if (error) *error = std::string("cannot open a temporary file: ") + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool read_all(std::FILE* f, std::vector<std::uint8_t>& bytes, std::string* error) {
    // pread goes to the descriptor and bypasses stdio, so data still in the FILE's buffer must be
    // flushed first. ferror also catches a write that failed earlier.
    if (std::fflush(f) != 0 || std::ferror(f)) {
        if (error) *error = "the metafile could not be written";
        return false;
    }
    const int fd = ::fileno(f);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        if (error) *error = std::string("cannot read the metafile back: ") + std::strerror(errno);
        return false;
    }
    bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat reported, which counts as a failure just
        // like a read error.
        if (n <= 0) {
            if (error) *error = "cannot read the metafile back";
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

// The recorder behind an EmfDc. It works on the Dc's own state by reference and keeps beside it
// what the metafile's player has selected, so that objects are created and selected only when a
// drawing call needs them.
struct EmfDc::Impl final : Recorder {
    using State = RecordingDc::State;
    struct Object {
        // Zero means that nothing has been selected yet, which makes use_pen and use_brush select
        // even when the default value already matches.
        unsigned handle = 0;
        // False for stock objects, which are neither counted nor deleted.
        bool owned = false;
    };
    // What the player has selected, which may lag behind State until the next
    // drawing call needs it.
    struct Selected {
        Pen pen;
        Object pen_object;
        Brush brush = Brush::solid(rgb(255, 255, 255));
        Object brush_object;
        // Empty until the first text is drawn, so a picture without text gets no font object.
        std::optional<Font> font;
        Object font_object;
    };

    Impl(State& state, CairoDc& measurer) : st(state), measure(measurer) {}

    std::FILE* file = nullptr;
    unsigned dc = 0;
    bool closed = false;
    // The picture's area in 0.01 mm, as handed to libEMF; device below is the same area in pixels.
    Rect frame;
    Rect device;
    // The Dc's own state and measure.
    State& st;
    Selected sel;
    // One entry for each SaveDC level: the Dc's state and the selection at that moment.
    std::vector<std::pair<State, Selected>> saved;
    // How many selections hold each object of ours: the current one plus each saved level that
    // contains it. The object is deleted when the count reaches zero.
    std::unordered_map<unsigned, int> refs;
    // Records of ours, each standing in for one marker record of libEMF's stream.
    std::vector<std::vector<std::uint8_t>> injected;

    CairoDc& measure;
    // Character widths by font key and code point, so a character is measured once per font.
    std::map<std::string, std::unordered_map<char32_t, int>> advances;

    ~Impl() {
        if (!closed) discard();
    }

    // Gives up the metafile without reading it back. libEMF is ended first because it writes to
    // the FILE, which is closed only after that.
    void discard() {
        closed = true;
        if (dc) emf_end(dc);
        dc = 0;
        if (file) std::fclose(file);
        file = nullptr;
    }

    bool live() const { return !closed; }

    // Keeps the record and writes its marker in one step. The list and the markers must stay in
    // the same order, so nothing else may add to either. Call it only while the metafile is open.
    void inject(std::vector<std::uint8_t> record) {
        injected.push_back(std::move(record));
        emf_marker(dc);
    }

    void acquire(const Object& o) {
        if (o.owned) ++refs[o.handle];
    }
    void release(const Object& o) {
        if (!o.owned) return;
        auto it = refs.find(o.handle);
        // Another selection still holds the object, for example a saved level that RestoreDC may
        // return to.
        if (it == refs.end() || --it->second > 0) return;
        refs.erase(it);
        emf_delete(o.handle);
    }
    // Starts the count at one, which stands for the current selection that is about to take the
    // object.
    Object owned(unsigned handle) {
        refs[handle] = 1;
        return {handle, true};
    }

    void use_pen(const Pen& p) {
        if (sel.pen == p && sel.pen_object.handle) return;
        const Object o = (p.style & PS_STYLE_MASK) == PS_NULL ? Object{emf_stock(NULL_PEN), false} : owned(emf_pen(p));
        // The new pen is selected before the old one is released, because GDI does not allow
        // deleting an object that is still selected. The brush and font follow the same order.
        emf_select(dc, o.handle);
        release(sel.pen_object);
        sel.pen = p;
        sel.pen_object = o;
    }
    void use_brush(const Brush& b) {
        if (sel.brush == b && sel.brush_object.handle) return;
        const Object o = b.kind == Brush::Kind::null ? Object{emf_stock(NULL_BRUSH), false} : owned(emf_brush(b));
        emf_select(dc, o.handle);
        release(sel.brush_object);
        sel.brush = b;
        sel.brush_object = o;
    }
    void use_font(const Font& f) {
        if (sel.font && *sel.font == f) return;
        // Only the created font gets the default height. sel.font keeps the caller's height of 0,
        // so the comparison above matches next time.
        const Object o = owned(emf_font(f, f.height == 0 ? kDefaultFontHeight : f.height, to_utf16(f.face)));
        emf_select(dc, o.handle);
        release(sel.font_object);
        sel.font = f;
        sel.font_object = o;
    }
    void use_state() {
        use_pen(st.pen);
        use_brush(st.brush);
    }

    void set_rop(int mode) {
        // The state tells which mode the player has, so an unchanged mode writes no record. Code
        // that changes the mode for a moment has to set it back through here as well.
        if (mode == st.rop) return;
        st.rop = mode;
        inject(Record(EMR_SETROP2).add(mode).finish());
    }
    void set_align(unsigned flags) {
        if (flags == st.align) return;
        st.align = flags;
        emf_text_align(dc, flags);
    }

    // An area filled by the brush alone, whatever the pen and the ROP2 mode: with
    // a null pen GDI leaves out the right and bottom edge, hence the +1.
    void fill(const Rect& r, const Brush& brush) {
        if (r.is_empty()) return;
        const int rop = st.rop;
        set_rop(R2_COPYPEN);
        use_pen(stock_pen(NULL_PEN));
        use_brush(brush);
        // For {0, 0, 10, 10} this records a rectangle to 11, 11, which covers pixels 0 to 9. The
        // null pen stays selected afterwards, and the next figure brings the Dc's pen back through
        // use_pen.
        emf_rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
        set_rop(rop);
    }

    void invert(const Rect& r) {
        if (r.is_empty()) return;
        const int rop = st.rop;
        // R2_NOT flips what is already there and ignores the brush's colour, but a solid brush is
        // needed for the interior to be painted. Inverting the same area twice restores it.
        set_rop(R2_NOT);
        use_pen(stock_pen(NULL_PEN));
        use_brush(Brush::solid(0));
        emf_rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
        set_rop(rop);
    }

    // The figures' records.
    bool recording() const override { return live(); }
    int most_polygon_points() const override { return std::numeric_limits<int>::max(); }
    // Lines need no brush, so a pending brush change stays pending until a figure with an interior
    // is drawn.
    void use_line() override { use_pen(st.pen); }
    void use_figure() override { use_state(); }
    void record_move_to(Point to) override { emf_move_to(dc, to.x, to.y); }
    void record_line_to(Point to) override { emf_line_to(dc, to.x, to.y); }
    void record_polyline(const Point* points, int count) override { emf_polyline(dc, points, count); }
    void record_polygon(const Point* points, int count) override { emf_polygon(dc, points, count); }
    void record_rectangle(const Rect& b) override { emf_rectangle(dc, b.left, b.top, b.right, b.bottom); }
    void record_ellipse(const Rect& b) override { emf_ellipse(dc, b.left, b.top, b.right, b.bottom); }
    void record_arc(const Rect& box, Point start, Point end) override { emf_arc(dc, box, start, end); }
    // Chords, pies and clip rectangles are written by hand and go through inject, while the
    // figures above use libEMF's own calls.
    void record_chord(const Rect& box, Point start, Point end) override {
        inject(Record(EMR_CHORD).add(box).add(start).add(end).finish());
    }
    void record_pie(const Rect& box, Point start, Point end) override {
        inject(Record(EMR_PIE).add(box).add(start).add(end).finish());
    }
    void record_fill(const Rect& rect, const Brush& brush) override { fill(rect, brush); }
    void record_invert(const Rect& rect) override { invert(rect); }
    void record_clip(const Rect& rect) override { inject(Record(EMR_INTERSECTCLIPRECT).add(rect).finish()); }

    // Width of one character in the Dc's font. The cache key comes from st.font and the width from
    // measure, so measure must hold that same font when this runs.
    int advance(char32_t c) {
        auto& table = advances[font_key(st.font)];
        auto it = table.find(c);
        if (it != table.end()) return it->second;
        std::string one;
        append_utf8(one, c);
        const int w = measure.GetTextExtent(one).cx;
        table.emplace(c, w);
        return w;
    }

    // One line at (x, y) placed by the current alignment. The advances of the
    // single characters are spread over the measured width of the whole line,
    // which includes kerning.
    void text_out(int x, int y, std::string_view text, const Rect* clip) {
        const std::u32string cps = code_points(text);
        if (cps.empty()) return;
        use_font(st.font);
        std::vector<int> widths;
        widths.reserve(cps.size());
        long sum = 0;
        for (char32_t c : cps) {
            widths.push_back(advance(c));
            sum += widths.back();
        }
        const long total = measure.GetTextExtent(text).cx;
        std::u16string units;
        std::vector<int> dx;
        long run = 0;
        int placed = 0;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            run += widths[i];
            // Scales the running position instead of each width, so rounding errors do not add up.
            // Three widths of 10 in a line measured at 28 end at 9, 19 and 28, giving advances of
            // 9, 10 and 9. When all widths are zero, the test avoids a division by zero.
            const int at = sum > 0 ? int((run * total + sum / 2) / sum) : 0;
            char32_t c = cps[i];
            if (c >= 0x10000) {
                c -= 0x10000;
                units += char16_t(0xD800 + (c >> 10));
                units += char16_t(0xDC00 + (c & 0x3FF));
                dx.push_back(at - placed);
                // The advance array needs one entry for each UTF-16 unit, so the second half of a
                // pair gets zero.
                dx.push_back(0);
            } else {
                units += char16_t(c);
                dx.push_back(at - placed);
            }
            placed = at;
        }
        // Written by us: libEMF puts the clipping rectangle into the bounds.
        const std::uint32_t n = std::uint32_t(units.size());
        // The fixed part of the record takes 76 bytes, and the advances follow the string at the
        // next multiple of four. Three units take 6 bytes, rounded up to 8, so the advances start
        // at 84.
        const std::uint32_t string_at = 76, dx_at = string_at + ((2 * n + 3) & ~3u);
        const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
        Record r(EMR_EXTTEXTOUTW);
        r.add(Rect{0, 0, -1, -1}).add(kGmCompatible).add(one).add(one);
        // Without clipping, the option bit is off and an empty rectangle fills the field, which
        // keeps the fixed part at its length.
        r.add(Point{x, y}).add(n).add(string_at).add(clip ? kEtoClipped : 0u).add(clip ? *clip : Rect{0, 0, -1, -1});
        r.add(dx_at);
        for (char16_t u : units) r.add(u);
        // Fills the string up to the offset stored in dx_at; without it an odd number of units
        // would shift the advances by two bytes.
        r.pad();
        for (int w : dx) r.add(w);
        inject(r.finish());
    }

    // Makes the metafile's bytes whole: our records replace libEMF's markers,
    // and the header gets the counts and the 96-dpi reference device.
    bool finish(std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& out, std::string* error) {
        auto fail = [&](const std::string& why) {
            if (error) *error = "the metafile is malformed: " + why;
            return false;
        };
        // Makes sure that the header fields read here lie inside the buffer before anything else
        // is looked at.
        if (raw.size() < 108 || get32(raw, 0) != EMR_HEADER || get32(raw, 40) != kEmfSignature)
            return fail("no header record");
        out.clear();
        out.reserve(raw.size() + 64 * injected.size());
        std::size_t at = 0, used = 0;
        std::uint32_t records = 0;
        bool eof = false;
        while (at < raw.size() && !eof) {
            if (raw.size() - at < 8) return fail("a record is cut off at byte " + std::to_string(at));
            const std::uint32_t type = get32(raw, at), size = get32(raw, at + 4);
            // A size below 8 could keep the loop from moving on, and one beyond the end would copy
            // past the buffer.
            if (size < 8 || size % 4 || size > raw.size() - at)
                return fail("record at byte " + std::to_string(at) + " has size " + std::to_string(size));
            // The value is accepted both as an integer and as float bits, so recognition does not
            // depend on which of the two forms the stream carries.
            const bool marker = type == EMR_SETMITERLIMIT && size == 12 &&
                                (get32(raw, at + 8) == std::uint32_t(kMarker) ||
                                 get32(raw, at + 8) == std::bit_cast<std::uint32_t>(float(kMarker)));
            if (marker) {
                if (used == injected.size()) return fail("more markers than records");
                out.insert(out.end(), injected[used].begin(), injected[used].end());
                ++used;
            } else {
                out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + size));
            }
            // A marker and its replacement are one record each, so the count is the same before
            // and after the swap.
            ++records;
            eof = type == EMR_EOF;
            at += size;
        }
        if (!eof) return fail("no end-of-file record");
        // Records left over mean that some markers never reached the stream, and the picture would
        // lack part of its drawing.
        if (used != injected.size()) return fail("records of ours were lost");
        const std::uint32_t header_size = get32(out, 4);
        // The header is patched only now, because the total size is known after the swap. Its
        // bounds become the whole frame in pixels rather than the extent libEMF worked out.
        put32(out, 8, std::uint32_t(himetric_to_pixels(frame.left)));
        put32(out, 12, std::uint32_t(himetric_to_pixels(frame.top)));
        put32(out, 16, std::uint32_t(himetric_to_pixels(frame.right)));
        put32(out, 20, std::uint32_t(himetric_to_pixels(frame.bottom)));
        put32(out, 48, std::uint32_t(out.size()));
        put32(out, 52, records);
        put32(out, 72, std::uint32_t(kReferencePixels.cx));
        put32(out, 76, std::uint32_t(kReferencePixels.cy));
        put32(out, 80, std::uint32_t(kReferenceMillimetres.cx));
        put32(out, 84, std::uint32_t(kReferenceMillimetres.cy));
        // The micrometre fields exist only in the longer form of the header; in a shorter one
        // these offsets would belong to the next record.
        if (header_size >= 108) {
            put32(out, 100, std::uint32_t(kReferenceMicrometres.cx));
            put32(out, 104, std::uint32_t(kReferenceMicrometres.cy));
        }
        return true;
    }
};

// Returns a Dc that is ready for drawing, or null with error filled in. On failure the scratch
// file is closed, if it was opened at all.
std::unique_ptr<EmfDc> EmfDc::create(const Rect& frame, std::string_view application, std::string_view title,
                                     std::string* error) {
    std::unique_ptr<EmfDc> out(new EmfDc());
    Impl* impl = out->impl_.get();
    impl->file = open_scratch(error);
    if (!impl->file) {
        impl->closed = true;
        return nullptr;
    }
    // The description is the application name, a zero, the title and two zeros. It is passed on as
    // a bare pointer, so the zeros are what marks its end.
    std::u16string description = to_utf16(application);
    description += u'\0';
    description += to_utf16(title);
    description += u'\0';
    description += u'\0';
    impl->frame = frame;
    impl->dc = emf_begin(impl->file, frame, description);
    if (!impl->dc) {
        if (error) *error = "the metafile could not be started";
        impl->discard();
        return nullptr;
    }
    impl->device = {himetric_to_pixels(frame.left), himetric_to_pixels(frame.top), himetric_to_pixels(frame.right),
                    himetric_to_pixels(frame.bottom)};
    Impl& d = *impl;
    // The picture's area serves as the initial clip in the Dc's state; no clip record is written
    // for it.
    d.st.clip = d.device;
    // A player may start from the state of its target: state every default.
    d.use_state();
    emf_text_colour(d.dc, d.st.text);
    emf_bk_colour(d.dc, d.st.bk);
    emf_bk_mode(d.dc, d.st.bk_mode);
    // Written directly, because set_align would find the flags equal to the state and record
    // nothing. The ROP2 record below bypasses set_rop for the same reason.
    emf_text_align(d.dc, d.st.align);
    emf_poly_fill_mode(d.dc, d.st.fill_mode);
    d.inject(Record(EMR_SETROP2).add(d.st.rop).finish());
    return out;
}

// The inverse of himetric_to_pixels: 1024 pixels give 27093, which converts back to 1024.
Rect EmfDc::frame_of(Size pixels) {
    return {0, 0, int(std::lround(pixels.cx * 2540.0 / kDpi)), int(std::lround(pixels.cy * 2540.0 / kDpi))};
}

EmfDc::EmfDc() : impl_(std::make_unique<Impl>(state(), measure())) { set_recorder(*impl_); }
// Defaulted here, where Impl is a complete type, as unique_ptr needs in order to delete it. Impl's
// destructor discards a metafile that was never closed.
EmfDc::~EmfDc() = default;

std::optional<std::vector<std::uint8_t>> EmfDc::close(std::string* error) {
    Impl& d = *impl_;
    if (d.closed) {
        if (error) *error = "the metafile is already closed";
        return std::nullopt;
    }
    // Ending the stream comes first, since finish() insists on an end-of-file record. The Dc
    // counts as closed from here on even if a later step fails, so close() cannot be tried again.
    emf_end(d.dc);
    d.dc = 0;
    d.closed = true;
    std::vector<std::uint8_t> raw, out;
    const bool ok = read_all(d.file, raw, error) && d.finish(raw, out, error);
    // The FILE is closed here on success and failure alike, because Impl's destructor leaves a
    // closed metafile alone.
    std::fclose(d.file);
    d.file = nullptr;
    if (!ok) return std::nullopt;
    return out;
}

// The target is opened only once the bytes are complete, so a malformed metafile leaves the path
// untouched. If writing fails, the Dc is closed all the same and the picture is gone.
bool EmfDc::close_to_file(const std::filesystem::path& path, std::string* error) {
    std::optional<std::vector<std::uint8_t>> bytes = close(error);
    if (!bytes) return false;
    try {
        Archive file(Archive::Mode::store, path);
        file.Write(bytes->data(), bytes->size());
        file.Close();
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

bool EmfDc::is_closed() const { return impl_->closed; }

void EmfDc::record_text_colour(Colour colour) {
    if (impl_->live()) emf_text_colour(impl_->dc, colour);
}
void EmfDc::record_bk_colour(Colour colour) {
    if (impl_->live()) emf_bk_colour(impl_->dc, colour);
}
void EmfDc::record_bk_mode(int mode) {
    if (impl_->live()) emf_bk_mode(impl_->dc, mode);
}
// set_align also stores the flags in the Dc's state and records nothing when they are equal, so
// the state must still hold the old flags at this point. The same goes for record_rop and its
// mode.
void EmfDc::record_text_align(unsigned flags) {
    if (impl_->live()) impl_->set_align(flags);
}
void EmfDc::record_rop(int mode) {
    if (impl_->live()) impl_->set_rop(mode);
}
void EmfDc::record_poly_fill_mode(int mode) {
    if (impl_->live()) emf_poly_fill_mode(impl_->dc, mode);
}

bool EmfDc::FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) {
    Impl& d = *impl_;
    // Bad points are refused even after closing, while a valid call on a closed metafile reports
    // success and records nothing.
    if (!points || count < 3) return false;
    if (!d.live()) return true;
    // The mode and fill rule are set only for this polygon and put back below. Pen and brush need
    // no such step, as the next figure selects what it needs.
    const int rop = d.st.rop, mode = d.st.fill_mode;
    d.set_rop(R2_COPYPEN);
    SetPolyFillMode(fill_mode);
    d.use_pen(stock_pen(NULL_PEN));
    d.use_brush(brush);
    emf_polygon(d.dc, points, count);
    SetPolyFillMode(mode);
    d.set_rop(rop);
    return true;
}

void EmfDc::DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size) {
    if (!impl_->live()) return;
    // Inverting the previous frame's bands a second time erases them before the new frame is
    // drawn.
    if (last)
        for (const Rect& band : drag_frame_bands(*last, last_size)) impl_->invert(band);
    for (const Rect& band : drag_frame_bands(rect, size)) impl_->invert(band);
}

void EmfDc::BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) {
    Impl& d = *impl_;
    if (!d.live() || w <= 0 || h <= 0 || src.empty()) return;
    const Rect wanted{sx, sy, sx + w, sy + h};
    const Rect part = intersect(wanted, src.bounds());
    if (part.is_empty()) return;
    // The destination moves by whatever was cut off the source. With sx = -5, w = 20 and an image
    // 10 wide, columns 0 to 9 remain, x grows by 5 and cx is 10.
    x += part.left - sx;
    y += part.top - sy;
    const int cx = part.width(), cy = part.height();
    const std::uint32_t bits = std::uint32_t(cx) * std::uint32_t(cy) * 4;
    Record r(EMR_STRETCHDIBITS);
    // The bounds include their last pixel, hence the -1; the width and height fields hold the full
    // size.
    r.add(Rect{x, y, x + cx - 1, y + cy - 1}).add(x).add(y).add(0).add(0).add(cx).add(cy);
    // The fixed part is 80 bytes long, the bitmap header that follows takes 40, and so the pixels
    // start at 120. Adding a field means adjusting these offsets.
    r.add(80).add(40).add(120).add(bits).add(0).add(kSrcCopy).add(cx).add(cy);
    // The bitmap header: one plane, 32 bits per pixel, uncompressed. The positive height declares
    // the rows as running from bottom to top, which the loop below has to match.
    r.add(40).add(cx).add(cy).add(std::uint32_t(1 | (32 << 16))).add(0).add(bits).add(0).add(0).add(0).add(0);
    std::vector<std::uint8_t>& b = r.bytes();
    b.reserve(b.size() + bits);
    // Bottom-up rows of 0x00RRGGBB.
    for (int row = part.bottom - 1; row >= part.top; --row)
        for (int col = part.left; col < part.right; ++col) {
            const Colour c = src.pixel(col, row);
            b.push_back(std::uint8_t(blue_of(c)));
            b.push_back(std::uint8_t(green_of(c)));
            b.push_back(std::uint8_t(red_of(c)));
            b.push_back(0);
        }
    d.inject(r.finish());
}

bool EmfDc::TextOut(int x, int y, std::string_view text) {
    if (impl_->live()) impl_->text_out(x, y, text, nullptr);
    return true;
}

int EmfDc::DrawText(std::string_view text, Rect& rect, unsigned format) {
    Impl& d = *impl_;
    detail::DrawTextLayout layout;
    // Runs on a closed metafile too, so the result and a DT_CALCRECT rectangle are still worked
    // out.
    lay_out_text(text, rect, format, layout);
    if (!layout.lines.empty() && d.live()) {
        const unsigned align = d.st.align;
        // The layout gives the left top corner of each line, so the caller's alignment has to be
        // out of the way while the lines are recorded. It is put back afterwards.
        d.set_align(TA_LEFT | TA_TOP);
        const Rect* clip = (format & DT_NOCLIP) ? nullptr : &rect;
        // The line texts point into layout.text, so layout has to live until the loop is done.
        for (const detail::DrawTextLine& line : layout.lines) d.text_out(line.x, line.y, line.text, clip);
        d.set_align(align);
    }
    return layout.result;
}

int EmfDc::SaveDC() {
    Impl& d = *impl_;
    if (d.live()) emf_save(d.dc);
    // The saved copy becomes a further holder of the three objects, which keeps them alive when
    // the current selection moves on.
    d.acquire(d.sel.pen_object);
    d.acquire(d.sel.brush_object);
    d.acquire(d.sel.font_object);
    d.saved.emplace_back(d.st, d.sel);
    // The new depth, counted from one, is the level that can be handed to RestoreDC.
    return int(d.saved.size());
}

bool EmfDc::RestoreDC(int level) {
    Impl& d = *impl_;
    const long n = long(d.saved.size());
    const long index = saved_index(level, d.saved.size());
    if (index < 0) return false;
    // The player gets a relative level: with three saved and index 1 the value is -2. This comes
    // before the deletions below, so that the objects being dropped are no longer selected.
    if (d.live()) emf_restore(d.dc, int(index - n));
    // The player is back at the saved selection; what was selected since, and
    // the levels above the one restored, no longer hold their objects.
    const auto drop = [&](const Impl::Selected& s) {
        if (d.live()) {
            d.release(s.pen_object);
            d.release(s.brush_object);
            d.release(s.font_object);
        }
    };
    drop(d.sel);
    for (long i = n - 1; i > index; --i) drop(d.saved[std::size_t(i)].second);
    restore_state(d.saved[std::size_t(index)].first);
    // The current selection takes over the holds of the restored level, which is why that level is
    // not dropped. If pen A was saved and B selected later, B is deleted here and A is left with
    // one holder.
    d.sel = d.saved[std::size_t(index)].second;
    d.saved.resize(std::size_t(index));
    return true;
}

// Answers with the same reference device that finish() writes into the header, so sizes a caller
// derives from these values agree with the file.
int EmfDc::GetDeviceCaps(int index) const {
    switch (index) {
        case HORZRES: return kReferencePixels.cx;
        case VERTRES: return kReferencePixels.cy;
        case LOGPIXELSX:
        case LOGPIXELSY: return kDpi;
        case HORZSIZE: return kReferenceMillimetres.cx;
        case VERTSIZE: return kReferenceMillimetres.cy;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case RASTERCAPS: return 0x0001;  // RC_BITBLT
        default: return 0;
    }
}


}  // namespace plat

#define NOMINMAX
#include <libEMF/emf.h>

namespace plat {
namespace {

unsigned emf_begin(std::FILE* file, const Rect& frame, const std::u16string& description) {
    const RECT r{frame.left, frame.top, frame.right, frame.bottom};
    // Copied unit by unit, so it works whatever type WCHAR is. The zeros inside the description
    // are kept because the copy goes by length.
    std::vector<WCHAR> text(description.begin(), description.end());
    return unsigned(CreateEnhMetaFileWithFILEW(0, file, &r, text.data()));
}

// Frees libEMF's handle but leaves the FILE open; close() still reads from it and closes it
// itself.
void emf_end(unsigned dc) {
    HENHMETAFILE m = CloseEnhMetaFileWithFILE(HDC(dc));
    if (m) DeleteEnhMetaFile(m);
}

unsigned emf_stock(int object) { return unsigned(GetStockObject(object)); }

// Geometric pens keep their full style bits and are at least 1 wide. Other pens keep only the line
// style, and width 0 is allowed, which GDI draws one pixel wide. The mask leaves the 24 colour
// bits.
unsigned emf_pen(const Pen& pen) {
    if ((pen.style & PS_TYPE_MASK) == PS_GEOMETRIC) {
        LOGBRUSH brush{BS_SOLID, pen.colour & 0xffffff, 0};
        return unsigned(ExtCreatePen(DWORD(pen.style), DWORD(std::max(1, pen.width)), &brush, 0, nullptr));
    }
    return unsigned(CreatePen(pen.style & PS_STYLE_MASK, std::max(0, pen.width), pen.colour & 0xffffff));
}

unsigned emf_brush(const Brush& b) {
    if (b.kind == Brush::Kind::hatch) {
        // GDI's hatch styles run from 0 to 5, so values outside are pulled to the nearer end. Null
        // brushes do not get here, since use_brush takes the stock object for them.
        LOGBRUSH brush{BS_HATCHED, b.colour & 0xffffff, INT(std::clamp(b.hatch, 0, 5))};
        return unsigned(CreateBrushIndirect(&brush));
    }
    return unsigned(CreateSolidBrush(b.colour & 0xffffff));
}

unsigned emf_font(const Font& f, int height, const std::u16string& face) {
    LOGFONTW lf{};
    // Comes from the parameter instead of f.height, because use_font has already replaced a height
    // of 0.
    lf.lfHeight = height;
    lf.lfWidth = f.width;
    lf.lfEscapement = f.escapement;
    lf.lfOrientation = f.orientation;
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strike_out;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // Leaves room for the terminating zero, which the zero-initialised structure already contains;
    // longer face names are cut.
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    for (std::size_t i = 0; i < n; ++i) lf.lfFaceName[i] = face[i];
    return unsigned(CreateFontIndirectW(&lf));
}

void emf_select(unsigned dc, unsigned object) { SelectObject(HDC(dc), HGDIOBJ(object)); }
void emf_delete(unsigned object) { DeleteObject(HGDIOBJ(object)); }
// Writes the record that finish() later replaces. Drawing code should reach it through inject, as
// a marker without a kept record makes close() fail.
void emf_marker(unsigned dc) { SetMiterLimit(HDC(dc), float(kMarker), nullptr); }
void emf_text_colour(unsigned dc, Colour colour) { SetTextColor(HDC(dc), colour); }
void emf_bk_colour(unsigned dc, Colour colour) { SetBkColor(HDC(dc), colour); }
void emf_bk_mode(unsigned dc, int mode) { SetBkMode(HDC(dc), mode); }
void emf_text_align(unsigned dc, unsigned flags) { SetTextAlign(HDC(dc), flags); }
void emf_poly_fill_mode(unsigned dc, int mode) { SetPolyFillMode(HDC(dc), mode); }
void emf_move_to(unsigned dc, int x, int y) { MoveToEx(HDC(dc), x, y, nullptr); }
void emf_line_to(unsigned dc, int x, int y) { ::LineTo(HDC(dc), x, y); }

// Converts to libEMF's point type by copying. count must not be negative, since the cast would
// turn it into a huge size.
std::vector<POINT> points_of(const Point* points, int count) {
    std::vector<POINT> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out[std::size_t(i)] = {points[i].x, points[i].y};
    return out;
}

void emf_polyline(unsigned dc, const Point* points, int count) {
    const std::vector<POINT> p = points_of(points, count);
    ::Polyline(HDC(dc), p.data(), count);
}

void emf_polygon(unsigned dc, const Point* points, int count) {
    const std::vector<POINT> p = points_of(points, count);
    ::Polygon(HDC(dc), p.data(), count);
}

void emf_rectangle(unsigned dc, int left, int top, int right, int bottom) {
    ::Rectangle(HDC(dc), left, top, right, bottom);
}

void emf_ellipse(unsigned dc, int left, int top, int right, int bottom) {
    ::Ellipse(HDC(dc), left, top, right, bottom);
}

void emf_arc(unsigned dc, const Rect& box, Point start, Point end) {
    ::Arc(HDC(dc), box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
}

void emf_save(unsigned dc) { ::SaveDC(HDC(dc)); }
// relative is negative and counts back from the latest save: -1 is the last one.
void emf_restore(unsigned dc, int relative) { ::RestoreDC(HDC(dc), relative); }

}  // namespace
}  // namespace plat
