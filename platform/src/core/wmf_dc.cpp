/*
 * Records drawing calls as a placeable Windows metafile in memory. The base class calls the
 * Recorder methods of Impl, whose emit appends 16-bit words to body until finish puts the headers
 * in front. Impl keeps two states: st, what the program has set, and player, what playback so far
 * would have selected. Objects, raster mode and fill mode are written just before drawing and only
 * where the two differ; colours and text settings are written at once. SaveDC and RestoreDC move
 * both states together. After close nothing more is recorded.
 */
#include "plat/wmf_dc.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>

#include "plat/image_export.h"
#include "plat/utf8.h"

#include "draw_text_layout.h"

namespace plat {
namespace {

// Record functions.
enum : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_STRETCHDIB = 0x0F43,
};

constexpr int kDpi = 96;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// Height of a font created with height 0, as the cairo Dc takes it (12 points).
constexpr int kDefaultFontHeight = -16;
// Objects made before the unselected ones are deleted, when no saved state
// may still select them; players allocate the header's count of slots.
constexpr std::size_t kObjectsBeforeFlush = 512;
constexpr std::size_t kMostObjects = 65000;

// Clamps instead of wrapping: 40000 becomes 32767, not a negative coordinate, and -1 becomes
// 0xFFFF.
std::uint16_t word(int v) { return std::uint16_t(std::int16_t(std::clamp(v, -32768, 32767))); }

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// One record as 16-bit words after its size and function.
class Record {
public:
    explicit Record(std::uint16_t function) : function_(function) {}
    Record& add(int v) {
        words_.push_back(word(v));
        return *this;
    }
    // A 32-bit value takes two words, the low one first: 0x00CC0020 gives 0x0020, then 0x00CC.
    Record& add_u(std::uint32_t v) {
        words_.push_back(std::uint16_t(v));
        words_.push_back(std::uint16_t(v >> 16));
        return *this;
    }
    Record& add_colour(Colour c) { return add_u(c & 0xffffff); }
    Record& add_bytes(const std::uint8_t* data, std::size_t n) {
        // Pairs go low byte first and an odd end is padded with zero: bytes 61 62 63 give 0x6261
        // and 0x0063.
        for (std::size_t i = 0; i < n; i += 2)
            words_.push_back(std::uint16_t(data[i] | (i + 1 < n ? data[i + 1] << 8 : 0)));
        return *this;
    }
    std::uint16_t function() const { return function_; }
    const std::vector<std::uint16_t>& words() const { return words_; }

private:
    std::uint16_t function_;
    std::vector<std::uint16_t> words_;
};

// Windows-1252 for the code points it holds, else "?".
std::string to_cp1252(std::string_view utf8) {
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_utf8(utf8, i, cp);
        // A malformed byte advances by one and gives one "?", so decoding picks up again at the
        // next byte.
        i += n ? n : 1;
        if (n == 0) {
            out += '?';
        } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
        } else {
            const auto at = std::find(high.begin(), high.end(), char16_t(cp));
            // The position in the table gives the byte: 0x20AC stands at 0 and becomes 0x80.
            out += at != high.end() ? char(0x80 + (at - high.begin())) : '?';
        }
    }
    return out;
}

using PenKey = std::tuple<int, int, Colour>;
using BrushKey = std::tuple<int, Colour, int>;
using FontKey = std::tuple<std::string, int, int, int, int, int, bool, bool, bool>;

// The pen and brush keys hold just what the create records write, so objects that would give the
// same record share one slot.
PenKey key_of(const Pen& p) { return {p.style & 0xFFFF, p.width, p.colour & 0xffffff}; }
BrushKey key_of(const Brush& b) {
    const int kind = b.kind == Brush::Kind::null ? 1 : b.kind == Brush::Kind::hatch ? 2 : 0;
    return {kind, kind == 1 ? 0 : b.colour & 0xffffff, kind == 2 ? b.hatch : 0};
}
FontKey key_of(const Font& f) {
    // Height 0 is replaced as in select_font, so 0 and -16 mean one font.
    return {f.face, f.height == 0 ? kDefaultFontHeight : f.height, f.width, f.escapement, f.orientation, f.weight,
            f.italic, f.underline, f.strike_out};
}

}  // namespace

// Shadows the playing side so that it can leave out needless records. It belongs to one WmfDc and
// refers to that Dc's state and measurer, so it must not outlive them.
struct WmfDc::Impl final : Recorder {
    using State = RecordingDc::State;
    // What the player has selected: object slots (-1 none yet) and the mode.
    struct Player {
        int pen = -1, brush = -1, font = -1;
        // The starting modes have to be those a player begins with, as sync_rop and sync_fill_mode
        // stay silent until a change.
        int rop = R2_COPYPEN;
        int fill_mode = ALTERNATE;
    };

    // The size is at least 1 by 1. The opening records spell out the background mode, colours and
    // alignment, so playback does not depend on the target's own settings.
    Impl(Size s, State& state, CairoDc& measurer)
        : size{std::max(1, s.cx), std::max(1, s.cy)}, st(state), measure(measurer) {
        st.clip = {0, 0, size.cx, size.cy};
        emit(Record(META_SETWINDOWORG).add(0).add(0));
        // Parameters stand in reverse of the usual order: height before width here, y before x in
        // record_move_to.
        emit(Record(META_SETWINDOWEXT).add(size.cy).add(size.cx));
        emit(Record(META_SETBKMODE).add(st.bk_mode));
        emit(Record(META_SETBKCOLOR).add_colour(st.bk));
        emit(Record(META_SETTEXTCOLOR).add_colour(st.text));
        emit(Record(META_SETTEXTALIGN).add(int(st.align)));
    }

    void emit(const Record& r) {
        if (closed) return;
        // The 3 covers the two size words and the function: a line record with y and x is 5 words
        // long.
        const std::uint32_t size_words = std::uint32_t(3 + r.words().size());
        max_record = std::max(max_record, size_words);
        body.push_back(std::uint16_t(size_words));
        body.push_back(std::uint16_t(size_words >> 16));
        body.push_back(r.function());
        body.insert(body.end(), r.words().begin(), r.words().end());
    }

    // The lowest free slot, as players allocate them; -1 when all are taken.
    int take_slot() {
        // With slots 0 and 2 taken and 1 freed, the next object is 1; the player makes the same
        // choice, so the numbers agree without being written in the create record.
        const auto free = std::find(used.begin(), used.end(), false);
        if (free != used.end()) {
            *free = true;
            return int(free - used.begin());
        }
        if (used.size() >= kMostObjects) return -1;
        used.push_back(true);
        return int(used.size() - 1);
    }

    // Deletes every object not selected now, once many were made and no
    // saved state may select one of them again.
    void flush_objects() {
        // A saved Player names slots that RestoreDC will count on, so nothing is deleted while a
        // save is open.
        if (!saved.empty() || pens.size() + brushes.size() + fonts.size() < kObjectsBeforeFlush) return;
        const auto drop = [&](auto& cache, int keep) {
            for (auto it = cache.begin(); it != cache.end();) {
                if (it->second == keep) {
                    ++it;
                    continue;
                }
                emit(Record(META_DELETEOBJECT).add(it->second));
                // Freed in step with the record, so take_slot hands the number out again just as
                // the player does.
                used[std::size_t(it->second)] = false;
                it = cache.erase(it);
            }
        };
        drop(pens, player.pen);
        drop(brushes, player.brush);
        drop(fonts, player.font);
    }

    // Brings the player to the object for key. On a miss it writes a create record, and a select
    // record follows unless that slot is current: the same pen used twice yields one create, one
    // select and then nothing.
    template <class Cache, class Key, class Make>
    void select(Cache& cache, const Key& key, int& selected, Make make) {
        if (closed) return;
        auto it = cache.find(key);
        if (it == cache.end()) {
            // Before take_slot, so the new object can reuse a number just freed.
            flush_objects();
            const int slot = take_slot();
            if (slot < 0) return;
            emit(make());
            it = cache.emplace(key, slot).first;
        }
        if (selected == it->second) return;
        emit(Record(META_SELECTOBJECT).add(it->second));
        selected = it->second;
    }

    void select_pen(const Pen& p) {
        select(pens, key_of(p), player.pen, [&] {
            const int style = p.style & 0xFFFF;
            return Record(META_CREATEPENINDIRECT).add(style).add(p.width).add(0).add_colour(p.colour);
        });
    }
    void select_brush(const Brush& b) {
        const BrushKey key = key_of(b);
        select(brushes, key, player.brush, [&] {
            return Record(META_CREATEBRUSHINDIRECT).add(std::get<0>(key)).add_colour(std::get<1>(key)).add(
                std::get<2>(key));
        });
    }
    void select_font(const Font& f) {
        select(fonts, key_of(f), player.font, [&] {
            Record r(META_CREATEFONTINDIRECT);
            r.add(f.height == 0 ? kDefaultFontHeight : f.height).add(f.width).add(f.escapement).add(f.orientation);
            r.add(f.weight);
            std::array<std::uint8_t, 8> flags{std::uint8_t(f.italic), std::uint8_t(f.underline),
                                              std::uint8_t(f.strike_out), 0, 0, 0, 0, 0};
            r.add_bytes(flags.data(), flags.size());
            std::array<std::uint8_t, 32> face{};
            const std::string name = to_cp1252(f.face);
            // At most 31 bytes are copied, which keeps the last of the 32 a terminating zero.
            std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 31), face.begin());
            r.add_bytes(face.data(), face.size());
            return r;
        });
    }
    void sync_rop(int rop) {
        if (closed || player.rop == rop) return;
        emit(Record(META_SETROP2).add(rop));
        player.rop = rop;
    }
    void sync_fill_mode(int mode) {
        if (closed || player.fill_mode == mode) return;
        emit(Record(META_SETPOLYFILLMODE).add(mode));
        player.fill_mode = mode;
    }
    // The state's pen and brush for a figure.
    void prepare_figure() {
        select_pen(st.pen);
        select_brush(st.brush);
        sync_rop(st.rop);
        sync_fill_mode(st.fill_mode);
    }
    // A fill of the rectangle with the brush, whatever the pen and mode.
    void fill(const Rect& r, const Brush& brush, int rop) {
        if (r.is_empty()) return;
        // Only the player's selection changes; st keeps the program's pen and brush, and the next
        // use_line or prepare_figure selects what it needs again.
        select_pen(stock_pen(NULL_PEN));
        select_brush(brush);
        sync_rop(rop);
        // A figure without an outline leaves its right and bottom pixels out.
        emit(Record(META_RECTANGLE).add(r.bottom + 1).add(r.right + 1).add(r.top).add(r.left));
    }
    Record& add_points(Record& r, const Point* points, int count) {
        for (int i = 0; i < count; ++i) r.add(points[i].x).add(points[i].y);
        return r;
    }

    // The figures' records.
    bool recording() const override { return !closed; }
    // A record's count of points is a 16-bit word.
    int most_polygon_points() const override { return 32767; }
    void use_line() override {
        // A line has no inside, so the brush and fill mode are left as they are.
        select_pen(st.pen);
        sync_rop(st.rop);
    }
    void use_figure() override { prepare_figure(); }
    void record_move_to(Point to) override { emit(Record(META_MOVETO).add(to.y).add(to.x)); }
    void record_line_to(Point to) override { emit(Record(META_LINETO).add(to.y).add(to.x)); }
    void record_polyline(const Point* points, int count) override {
        // A record holds at most 32767 points; longer lines go on from the last.
        for (int first = 0; first < count - 1;) {
            // 40000 points give a record of 32767, then one of 7234 starting at index 32766; the
            // shared point keeps the line joined. Fewer than 2 points write nothing.
            const int n = std::min(count - first, 32767);
            Record r(META_POLYLINE);
            r.add(n);
            emit(add_points(r, points + first, n));
            first += n - 1;
        }
    }
    void record_polygon(const Point* points, int count) override {
        Record r(META_POLYGON);
        r.add(count);
        emit(add_points(r, points, count));
    }
    void record_rectangle(const Rect& b) override { emit(box_record(META_RECTANGLE, b)); }
    void record_ellipse(const Rect& b) override { emit(box_record(META_ELLIPSE, b)); }
    void record_arc(const Rect& box, Point start, Point end) override { emit(arc_record(META_ARC, box, start, end)); }
    void record_chord(const Rect& box, Point start, Point end) override {
        emit(arc_record(META_CHORD, box, start, end));
    }
    void record_pie(const Rect& box, Point start, Point end) override { emit(arc_record(META_PIE, box, start, end)); }
    void record_fill(const Rect& rect, const Brush& brush) override { fill(rect, brush, R2_COPYPEN); }
    // R2_NOT flips the destination whatever the brush colour, so a solid stock brush will do.
    void record_invert(const Rect& rect) override { fill(rect, stock_brush(BLACK_BRUSH), R2_NOT); }
    void record_clip(const Rect& rect) override { emit(box_record(META_INTERSECTCLIPRECT, rect)); }
    // A record of a box: its sides from the bottom up.
    static Record box_record(std::uint16_t function, const Rect& b) {
        Record r(function);
        r.add(b.bottom).add(b.right).add(b.top).add(b.left);
        return r;
    }
    static Record arc_record(std::uint16_t function, const Rect& box, Point start, Point end) {
        Record r(function);
        r.add(end.y).add(end.x).add(start.y).add(start.x).add(box.bottom).add(box.right).add(box.top).add(box.left);
        return r;
    }

    std::vector<std::uint8_t> finish() {
        // Before closed is set, as emit ignores records after that.
        emit(Record(META_EOF));
        closed = true;
        std::vector<std::uint8_t> out;
        const auto put16 = [&](std::uint16_t v) {
            out.push_back(std::uint8_t(v));
            out.push_back(std::uint8_t(v >> 8));
        };
        const auto put32 = [&](std::uint32_t v) {
            put16(std::uint16_t(v));
            put16(std::uint16_t(v >> 16));
        };
        // The placeable header: key, handle, box, units per inch, reserved, checksum.
        const std::array<std::uint16_t, 10> placeable = {
            std::uint16_t(kPlaceableKey), std::uint16_t(kPlaceableKey >> 16), 0, 0, 0, word(size.cx), word(size.cy),
            std::uint16_t(kDpi), 0, 0};
        std::uint16_t checksum = 0;
        // XOR of the ten words, which then follows them as the eleventh.
        for (const std::uint16_t w : placeable) {
            put16(w);
            checksum ^= w;
        }
        put16(checksum);
        // The header: memory metafile, 9 words, version 3.0, the whole size,
        // the objects, the largest record, no parameters.
        put16(1);
        put16(9);
        put16(0x0300);
        // Counted in words without the placeable header: nine for this header plus the body.
        put32(std::uint32_t(9 + body.size()));
        // used never shrinks, so its size is the most objects alive at once, the number of slots a
        // player needs.
        put16(std::uint16_t(used.size()));
        put32(max_record);
        put16(0);
        for (const std::uint16_t w : body) put16(w);
        body.clear();
        return out;
    }

    Size size;
    // The Dc's own state and measure.
    State& st;
    Player player;
    // One entry for each open SaveDC; its index plus one is the level SaveDC returned.
    std::vector<std::pair<State, Player>> saved;
    std::vector<std::uint16_t> body;
    std::uint32_t max_record = 3;
    bool closed = false;
    std::vector<bool> used;
    std::map<PenKey, int> pens;
    std::map<BrushKey, int> brushes;
    std::map<FontKey, int> fonts;
    CairoDc& measure;
};

WmfDc::WmfDc(Size size) : impl_(std::make_unique<Impl>(size, state(), measure())) { set_recorder(*impl_); }
WmfDc::~WmfDc() = default;

std::vector<std::uint8_t> WmfDc::close() {
    // Works once; a finished metafile is never empty because of its headers, so close_to_file can
    // take an empty result to mean closed before.
    if (impl_->closed) return {};
    return impl_->finish();
}

bool WmfDc::close_to_file(const std::filesystem::path& path, std::string* error) {
    const std::vector<std::uint8_t> bytes = close();
    if (bytes.empty()) {
        if (error) *error = path.string() + ": the metafile was closed before";
        return false;
    }
    return write_file_replacing(path, bytes, error);
}

bool WmfDc::is_closed() const { return impl_->closed; }

void WmfDc::record_text_colour(Colour colour) { impl_->emit(Record(META_SETTEXTCOLOR).add_colour(colour)); }
void WmfDc::record_bk_colour(Colour colour) { impl_->emit(Record(META_SETBKCOLOR).add_colour(colour)); }
void WmfDc::record_bk_mode(int mode) { impl_->emit(Record(META_SETBKMODE).add(mode)); }
void WmfDc::record_text_align(unsigned flags) { impl_->emit(Record(META_SETTEXTALIGN).add(int(flags))); }

bool WmfDc::FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) {
    Impl& d = *impl_;
    // A polygon needs three points, and its count has to fit a signed 16-bit word.
    if (!points || count < 3 || count > 32767) return false;
    d.select_pen(stock_pen(NULL_PEN));
    d.select_brush(brush);
    d.sync_rop(R2_COPYPEN);
    d.sync_fill_mode(fill_mode == WINDING ? WINDING : ALTERNATE);
    Record r(META_POLYGON);
    r.add(count);
    d.emit(d.add_points(r, points, count));
    return true;
}

// Drag feedback is no part of the picture and leaves no record.
void WmfDc::DrawDragRect(const Rect&, Size, const Rect*, Size) {}

void WmfDc::BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) {
    Impl& d = *impl_;
    // Only the part of the source inside src is written. With sx -2 and w 10 from a wide image,
    // part runs from 0 to 8, and the destination moves right by 2 to stay in register.
    const Rect part = intersect({sx, sy, sx + w, sy + h}, src.bounds());
    if (part.is_empty() || d.closed) return;
    // Copied out so that the record carries just these pixels and its source offset can be 0,0.
    Image copy(part.width(), part.height());
    copy.blit(0, 0, src, part);
    const std::optional<PackedDib> dib = DdbToDib(copy, BI_RGB);
    if (!dib) return;
    Record r(META_STRETCHDIB);
    r.add_u(kSrcCopy).add(0).add(part.height()).add(part.width()).add(0).add(0);
    r.add(part.height()).add(part.width()).add(y + part.top - sy).add(x + part.left - sx);
    d.emit(r.add_bytes(dib->data(), dib->size()));
}

bool WmfDc::TextOut(int x, int y, std::string_view text) {
    Impl& d = *impl_;
    const std::string bytes = to_cp1252(text);
    // The limit applies after conversion, where one code point is one byte: an accented letter of
    // two UTF-8 bytes counts as 1.
    if (bytes.size() > 32767) return false;
    d.select_font(d.st.font);
    Record r(META_TEXTOUT);
    r.add(int(bytes.size()));
    r.add_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    d.emit(r.add(y).add(x));
    return true;
}

int WmfDc::DrawText(std::string_view text, Rect& rect, unsigned format) {
    Impl& d = *impl_;
    detail::DrawTextLayout layout;
    lay_out_text(text, rect, format, layout);
    if (layout.lines.empty() || d.closed) return layout.result;
    const bool clipped = (format & DT_NOCLIP) == 0;
    // The save brackets the clip, since a clip can be undone only by restoring; with DT_NOCLIP
    // neither is needed.
    const int saved = clipped ? SaveDC() : 0;
    if (clipped) IntersectClipRect(rect);
    // The layout gives each line's top left corner, so the program's alignment has to step aside
    // until the lines are out.
    const unsigned align = SetTextAlign(TA_LEFT | TA_TOP);
    for (const detail::DrawTextLine& line : layout.lines) TextOut(line.x, line.y, line.text);
    SetTextAlign(align);
    if (clipped) RestoreDC(saved);
    return layout.result;
}

int WmfDc::SaveDC() {
    Impl& d = *impl_;
    d.emit(Record(META_SAVEDC));
    d.saved.emplace_back(d.st, d.player);
    // Both halves are saved, since playback of META_RESTOREDC resets the player's selection as
    // well. The first save returns 1.
    return int(d.saved.size());
}

bool WmfDc::RestoreDC(int level) {
    Impl& d = *impl_;
    const long n = long(d.saved.size());
    const long index = saved_index(level, d.saved.size());
    if (index < 0) return false;
    // The record counts back from the newest save: with 3 saved and index 1 it writes -2, and
    // resize then drops the last two.
    d.emit(Record(META_RESTOREDC).add(int(index - n)));
    // The player is back at the saved selection and modes.
    restore_state(d.saved[std::size_t(index)].first);
    // The caches stay as they are: objects created since the save still exist in the player.
    d.player = d.saved[std::size_t(index)].second;
    d.saved.resize(std::size_t(index));
    return true;
}

int WmfDc::GetDeviceCaps(int index) const {
    const Size& s = impl_->size;
    switch (index) {
        case HORZRES: return s.cx;
        case VERTRES: return s.cy;
        case LOGPIXELSX:
        case LOGPIXELSY: return kDpi;
        // Pixels to millimetres at 96 per inch, rounded: 960 gives 254.
        case HORZSIZE: return int(s.cx * 25.4 / kDpi + 0.5);
        case VERTSIZE: return int(s.cy * 25.4 / kDpi + 0.5);
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case RASTERCAPS: return 0x0001;  // RC_BITBLT
        default: return 0;
    }
}

}  // namespace plat
