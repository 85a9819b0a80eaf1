#include "plat/gdi.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "draw_text_layout.h"
#include "plat/parallel_parts.h"

// fontconfig keeps its configuration and font caches for the life of the
// process (pango's shared font map holds them); they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace plat {
namespace {

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr double kPi = 3.141592653589793;

std::uint32_t to_native(Colour c) { return (red_of(c) << 16) | (green_of(c) << 8) | blue_of(c); }

void set_source(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0);
}

// std::lround, rounding half away from zero, without the library call for
// the values of pixels: below 2^30 a value less its truncation is exact.
double rounded(double v) {
    if (!(v > -1e9 && v < 1e9)) return double(std::lround(v));
    const std::int64_t t = std::int64_t(v);
    const double f = v - double(t);
    // Without branches: the halves fall either way.
    return double(t + std::int64_t(f >= 0.5) - std::int64_t(f <= -0.5));
}

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The box around both; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b) {
    if (a.is_empty()) return b;
    if (b.is_empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect normalised(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

struct DPt {
    double x;
    double y;
};

// Points of a pen path held elsewhere.
struct PathView {
    const DPt* pts;
    std::size_t n;
    bool closed;
};

// A pen path in pixel-index coordinates: (x, y) is the centre of pixel (x, y).
struct Path {
    std::vector<DPt> pts;
    bool closed = false;

    operator PathView() const { return {pts.data(), pts.size(), closed}; }
};

// A brush area in edge coordinates: pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct Area {
    std::vector<std::vector<DPt>> polys;
    int fill_mode = ALTERNATE;
};

// Style patterns: cosmetic ones in pixels, geometric ones in pen widths.
struct Pattern {
    const int* lengths = nullptr;
    int count = 0;
};

Pattern pattern_of(int style, bool geometric) {
    static const int dash_c[] = {18, 6}, dot_c[] = {3, 3}, dashdot_c[] = {9, 6, 3, 6},
                     dashdotdot_c[] = {9, 3, 3, 3, 3, 3};
    static const int dash_g[] = {3, 1}, dot_g[] = {1, 1}, dashdot_g[] = {3, 1, 1, 1},
                     dashdotdot_g[] = {3, 1, 1, 1, 1, 1};
    switch (style) {
        case PS_DASH: return geometric ? Pattern{dash_g, 2} : Pattern{dash_c, 2};
        case PS_DOT: return geometric ? Pattern{dot_g, 2} : Pattern{dot_c, 2};
        case PS_DASHDOT: return geometric ? Pattern{dashdot_g, 4} : Pattern{dashdot_c, 4};
        case PS_DASHDOTDOT: return geometric ? Pattern{dashdotdot_g, 6} : Pattern{dashdotdot_c, 6};
        default: return {};
    }
}

// The on/off state of each pixel of one period of a pattern.
struct PixelPattern {
    std::array<bool, 64> on{};
    int period = 0;  // 0: solid

    PixelPattern() = default;
    PixelPattern(Pattern p, int scale) {
        for (int i = 0; i < p.count; ++i)
            for (int k = 0; k < p.lengths[i] * scale && period < int(on.size()); ++k) on[std::size_t(period++)] = i % 2 == 0;
    }
    bool at(std::int64_t pos) const { return period == 0 || on[std::size_t(pos % period)]; }
};

bool hatch_on(int style, int x, int y) {
    const int mx = x & 7, my = y & 7;
    const bool h = my == 0, v = mx == 0, f = ((mx - my) & 7) == 0, b = ((mx + my) & 7) == 0;
    switch (style) {
        case HS_HORIZONTAL: return h;
        case HS_VERTICAL: return v;
        case HS_FDIAGONAL: return f;
        case HS_BDIAGONAL: return b;
        case HS_CROSS: return h || v;
        case HS_DIAGCROSS: return f || b;
        default: return h;
    }
}

// Pixels of the line from (x0, y0) to (x1, y1) without its last pixel, inside
// clip; plot(x, y, pattern_index) for each. The minor coordinate at step i is
// i * minor / major rounded half up, computed directly so that a line far
// outside the clip costs only its visible steps.
template <class Plot>
void line_pixels(int x0, int y0, int x1, int y1, const Rect& clip, Plot&& plot) {
    const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xmajor = adx >= ady;
    const std::int64_t n = xmajor ? adx : ady;
    if (n == 0 || clip.is_empty()) return;
    const std::int64_t minor_len = xmajor ? ady : adx;
    const int smaj = (xmajor ? dx : dy) < 0 ? -1 : 1;
    const int smin = (xmajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t m0 = xmajor ? x0 : y0, n0 = xmajor ? y0 : x0;
    const std::int64_t lo = xmajor ? clip.left : clip.top, hi = (xmajor ? clip.right : clip.bottom) - 1;
    const std::int64_t nlo = xmajor ? clip.top : clip.left, nhi = (xmajor ? clip.bottom : clip.right) - 1;
    std::int64_t begin = smaj > 0 ? lo - m0 : m0 - hi;
    std::int64_t end = smaj > 0 ? hi - m0 + 1 : m0 - lo + 1;
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min(end, n);
    if (begin >= end) return;
    const std::int64_t two_major = 2 * n, step = 2 * minor_len;
    // A line that starts in the clip, as most do, needs no division.
    std::int64_t q = 0, r = n;
    if (begin > 0) {
        const __int128 num = __int128(2) * begin * minor_len + n;
        q = std::int64_t(num / two_major), r = std::int64_t(num % two_major);
    }
    for (std::int64_t i = begin; i < end; ++i) {
        const std::int64_t mn = n0 + smin * q;
        if (mn >= nlo && mn <= nhi) {
            const std::int64_t mj = m0 + smaj * i;
            if (xmajor)
                plot(int(mj), int(mn), i);
            else
                plot(int(mn), int(mj), i);
        } else if ((smin > 0 && mn > nhi) || (smin < 0 && mn < nlo)) {
            break;  // the line has left the clip for good
        }
        r += step;
        if (r >= two_major) {
            r -= two_major;
            ++q;
        }
    }
}

void apply_rop(std::uint32_t& p, int rop, std::uint32_t c) {
    switch (rop) {
        case R2_NOT: p ^= 0x00ffffffu; break;
        case R2_XORPEN: p ^= c; break;
        default: p = c | 0xff000000u; break;
    }
}

// n pixels of one value from p: most spans of a mesh are a few pixels long,
// written by overlapping stores of four where a loop would mostly be its
// tail.
inline void fill_pixels(std::uint32_t* p, int n, std::uint32_t v) {
    if (n < 4) {
        if (n <= 0) return;
        p[0] = v;
        p[n - 1] = v;
        p[n / 2] = v;
        return;
    }
    const std::uint32_t four[4] = {v, v, v, v};
    std::memcpy(p, four, sizeof four);
    std::memcpy(p + n - 4, four, sizeof four);
    if (n <= 8) return;
    std::memcpy(p + 4, four, sizeof four);
    std::memcpy(p + n - 8, four, sizeof four);
    for (int i = 8; i < n - 8; i += 4) std::memcpy(p + i, four, sizeof four);
}

// Pixels whose centres lie inside a convex polygon (edge coordinates), row
// by row: span(y, x_begin, x_end).
template <class Span>
void convex_spans(const DPt* pts, int n, const Rect& clip, Span&& span) {
    double ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < n; ++i) ymin = std::min(ymin, pts[i].y), ymax = std::max(ymax, pts[i].y);
    const int y0 = std::max(clip.top, int(std::ceil(ymin - 0.5))), y1 = std::min(clip.bottom, int(std::ceil(ymax - 0.5)));
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double xl = 1e300, xr = -1e300;
        for (int i = 0; i < n; ++i) {
            const DPt& p = pts[i];
            const DPt& q = pts[i + 1 < n ? i + 1 : 0];
            if ((p.y <= yc && yc < q.y) || (q.y <= yc && yc < p.y)) {
                const double x = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
                xl = std::min(xl, x), xr = std::max(xr, x);
            }
        }
        if (xl > xr) continue;
        const int xa = std::max(clip.left, int(std::ceil(xl - 0.5))), xb = std::min(clip.right, int(std::ceil(xr - 0.5)));
        if (xa < xb) span(y, xa, xb);
    }
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One edge's crossings of the rows down from row ya, as cairo fills them
// (see cairo_fill_spans): x() is the first pixel whose centre is right of
// the crossing. The crossing X = 256 top.x + floor((256 (y - top.y) + 127)
// dx / dy) in fixed point; the first centre (256 i + 128) not left of it is
// pixel (X + 127) >> 8. The quotient and remainder of the division step
// down the rows.
class EdgeRows {
public:
    EdgeRows() = default;
    EdgeRows(Point top, Point bottom, int ya) {
        const std::int64_t dx = std::int64_t(bottom.x) - top.x;
        dy_ = std::int64_t(bottom.y) - top.y;
        const std::int64_t num = (256 * (std::int64_t(ya) - top.y) + 127) * dx;
        q_ = floor_div(num, dy_), r_ = num - q_ * dy_;
        base_ = 256 * std::int64_t(top.x) + 127;
        if (dx != 0) dq_ = floor_div(256 * dx, dy_), dr_ = 256 * dx - dq_ * dy_;
    }
    int x() const { return int((base_ + q_) >> 8); }
    void step() {
        q_ += dq_;
        r_ += dr_;
        const std::int64_t over = -std::int64_t(r_ >= dy_);
        r_ -= dy_ & over;
        q_ -= over;
    }

private:
    std::int64_t dy_ = 1, q_ = 0, r_ = 0, base_ = 0, dq_ = 0, dr_ = 0;
};

// A triangle's rows as cairo_fill_spans gives them, without the row
// buffers: its long edge crosses every row, one of the others each.
template <class Span>
void triangle_spans(const Point* pts, const Rect& clip, Span&& span) {
    Point a = pts[0], b = pts[1], c = pts[2];
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    const int first_row = std::max(clip.top, a.y), end_row = std::min(clip.bottom, c.y);
    if (first_row >= end_row) return;
    EdgeRows along(a, c, first_row);
    const auto rows = [&](EdgeRows& other, int y, int end) {
        for (; y < end; ++y) {
            int xa = along.x(), xb = other.x();
            along.step();
            other.step();
            if (xb < xa) std::swap(xa, xb);
            xa = std::max(clip.left, xa), xb = std::min(clip.right, xb);
            if (xa < xb) span(y, xa, xb);
        }
    };
    const int middle = std::clamp(b.y, first_row, end_row);
    if (first_row < middle) {
        EdgeRows upper(a, b, first_row);
        rows(upper, first_row, middle);
    }
    if (middle < end_row) {
        EdgeRows lower(b, c, middle);
        rows(lower, middle, end_row);
    }
}

// The pixels cairo fills without antialiasing for a polygon of integer
// corners that every row crosses twice, row by row: span(y, x_begin, x_end).
// cairo takes the crossing of row y just above the row's centre, at y +
// 127/256, in its fixed point of 1/256 pixel rounded down, and fills the
// pixels whose centres are not left of it: on an edge the tie is the
// rounding's. A row the outline crosses twice is crossed once by an edge
// going down and once by one going up, so each edge steps its own rows in a
// tight loop into the row buffer of its side, and the rows are filled after,
// a band of rows at a time. The clip takes whole pixels from the crossings.
template <class Span>
void cairo_fill_spans(const Point* pts, int n, const Rect& clip, Span&& span) {
    if (n == 3) {
        triangle_spans(pts, clip, span);
        return;
    }
    constexpr int kBandRows = 512;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < n; ++i) ymin = std::min(ymin, pts[i].y), ymax = std::max(ymax, pts[i].y);
    const int first_row = std::max(clip.top, ymin), end_row = std::min(clip.bottom, ymax);
    // The first pixel whose centre is right of each row's crossing, by the
    // side of its edge: from the left edge the first inside, from the right
    // the first outside.
    int down[kBandRows], up[kBandRows];
    for (int y0 = first_row; y0 < end_row; y0 += kBandRows) {
        const int y1 = std::min(end_row, y0 + kBandRows);
        for (int i = 0; i < n; ++i) {
            Point top = pts[i], bottom = pts[i + 1 < n ? i + 1 : 0];
            if (top.y == bottom.y) continue;
            int* out = top.y < bottom.y ? down : up;
            if (top.y > bottom.y) std::swap(top, bottom);
            const int ya = std::max(top.y, y0), yb = std::min(bottom.y, y1);
            if (ya >= yb) continue;
            EdgeRows crossings(top, bottom, ya);
            int* row = out + (ya - y0);
            for (int k = 0, rows = yb - ya; k < rows; ++k) {
                row[k] = crossings.x();
                crossings.step();
            }
        }
        for (int y = y0; y < y1; ++y) {
            int xa = down[y - y0], xb = up[y - y0];
            if (xb < xa) std::swap(xa, xb);
            xa = std::max(clip.left, xa), xb = std::min(clip.right, xb);
            if (xa < xb) span(y, xa, xb);
        }
    }
}

// The pixels cairo fills without antialiasing for a small polygon of
// integer corners whose rows may cross its outline any number of times, by
// the fill mode, row by row: span(y, x_begin, x_end). Each row takes its
// edges' crossings as cairo_fill_spans has them, in order along the row,
// and the fill rule's inside runs between them. As cairo's scan converter
// does, a run that ends at most a pixel before the next crossing runs on;
// an outline of only level and upright edges cairo fills as boxes, whose
// runs end where the inside does.
template <class Span>
void crossing_spans(const Point* pts, int n, int fill_mode, const Rect& clip, Span&& span) {
    constexpr int kMostEdges = 16;
    struct Edge {
        int top, bottom, dir;
        EdgeRows rows;
    };
    struct Crossing {
        int x, dir;
    };
    if (n > kMostEdges) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < n; ++i) ymin = std::min(ymin, pts[i].y), ymax = std::max(ymax, pts[i].y);
    const int first_row = std::max(clip.top, ymin), end_row = std::min(clip.bottom, ymax);
    Edge edges[kMostEdges];
    int count = 0;
    bool boxes = true;
    for (int i = 0; i < n; ++i) {
        Point top = pts[i], bottom = pts[i + 1 < n ? i + 1 : 0];
        if (top.x != bottom.x && top.y != bottom.y) boxes = false;
        if (top.y == bottom.y) continue;
        const int dir = top.y < bottom.y ? 1 : -1;
        if (dir < 0) std::swap(top, bottom);
        const int ya = std::max(top.y, first_row), yb = std::min(bottom.y, end_row);
        if (ya >= yb) continue;
        edges[count++] = {ya, yb, dir, EdgeRows(top, bottom, ya)};
    }
    const int mask = fill_mode == WINDING ? ~0 : 1;
    const int runs_on = boxes ? 0 : 1;
    Crossing at[kMostEdges];
    for (int y = first_row; y < end_row; ++y) {
        int k = 0;
        for (int i = 0; i < count; ++i) {
            Edge& e = edges[i];
            if (y < e.top || y >= e.bottom) continue;
            // Kept in order along the row as they come.
            const Crossing c{e.rows.x(), e.dir};
            e.rows.step();
            int j = k++;
            for (; j > 0 && at[j - 1].x > c.x; --j) at[j] = at[j - 1];
            at[j] = c;
        }
        int winding = 0, start = 0;
        bool inside = false;
        for (int i = 0; i < k; ++i) {
            winding += at[i].dir;
            if ((winding & mask) == 0) {
                const std::int64_t next = i + 1 < k ? at[i + 1].x : std::int64_t(INT_MAX) + 2;
                if (next > std::int64_t(at[i].x) + runs_on) {
                    const int xa = std::max(clip.left, start), xb = std::min(clip.right, at[i].x);
                    if (xa < xb) span(y, xa, xb);
                    inside = false;
                }
            } else if (!inside) {
                start = at[i].x;
                inside = true;
            }
        }
    }
}

struct Extent {
    int width = 0;
    int height = 0;
    int baseline = 0;
};

// Texts laid out by pango, kept between the Dcs of a thread: shaping a label
// costs far more than drawing it, and a redraw shows the same labels again,
// as a view shows the same values many times. A layout depends on its text,
// its font and the context it is made in: the font map, the target's font
// options merged with ours, and the linear part of cairo's matrix (hinting).
// Both tables are bounded, the least recently used going first.
class TextLayouts {
public:
    struct Laid {
        PangoLayout* layout = nullptr;
        int width = 0;  // before the font's horizontal scale
        int height = 0;
        int baseline = 0;
    };

    static TextLayouts& of_thread() {
        thread_local TextLayouts layouts;
        return layouts;
    }

    TextLayouts() = default;
    TextLayouts(const TextLayouts&) = delete;
    TextLayouts& operator=(const TextLayouts&) = delete;
    ~TextLayouts() { clear(); }

    void clear() {
        for (Entry& e : entries_) g_object_unref(e.laid.layout);
        index_.clear();
        entries_.clear();
        for (Context& c : contexts_) {
            g_object_unref(c.context);
            cairo_font_options_destroy(c.options);
        }
        contexts_.clear();
    }

    // The context for cr's matrix with `options` (the merged font options);
    // its id keys the layouts made in it and is never given again.
    std::pair<std::uint64_t, PangoContext*> context_for(cairo_t* cr, const cairo_font_options_t* options,
                                                        const cairo_font_options_t* ours) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        PangoFontMap* map = pango_cairo_font_map_get_default();
        for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
            if (it->map == map && it->xx == m.xx && it->yx == m.yx && it->xy == m.xy && it->yy == m.yy &&
                cairo_font_options_equal(it->options, options)) {
                if (it != contexts_.begin()) contexts_.splice(contexts_.begin(), contexts_, it);
                return {contexts_.front().id, contexts_.front().context};
            }
        }
        if (contexts_.size() >= kMaxContexts) {
            // Layouts made in it keep their own reference; they age out.
            g_object_unref(contexts_.back().context);
            cairo_font_options_destroy(contexts_.back().options);
            contexts_.pop_back();
        }
        PangoContext* context = pango_cairo_create_context(cr);
        pango_cairo_context_set_font_options(context, ours);
        contexts_.push_front({++last_id_, map, cairo_font_options_copy(options), m.xx, m.yx, m.xy, m.yy, context});
        return {last_id_, context};
    }

    // `text` laid out in the context `id` in the font `desc`, whose key is
    // `font_key`.
    const Laid& laid_out(std::uint64_t id, PangoContext* context, std::string_view font_key,
                         const PangoFontDescription* desc, PangoAttrList* attrs, std::string_view text) {
        key_.assign(reinterpret_cast<const char*>(&id), sizeof id);
        key_.append(font_key);
        key_.push_back('\0');
        key_.append(text);
        if (auto it = index_.find(key_); it != index_.end()) {
            if (it->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, it->second);
            return it->second->laid;
        }
        if (entries_.size() >= kMaxLayouts) {
            index_.erase(entries_.back().key);
            g_object_unref(entries_.back().laid.layout);
            entries_.pop_back();
        }
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_attributes(layout, attrs);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
        entries_.push_front({key_, {layout, logical.width, logical.height, baseline}});
        index_.emplace(entries_.front().key, entries_.begin());
        return entries_.front().laid;
    }

private:
    // A view's worth of distinct labels; a short label's layout takes about
    // 2 KB, so some 7 MB at most.
    static constexpr std::size_t kMaxLayouts = 4096;
    static constexpr std::size_t kMaxContexts = 8;

    struct Context {
        std::uint64_t id;
        PangoFontMap* map;
        cairo_font_options_t* options;
        double xx, yx, xy, yy;
        PangoContext* context;
    };
    struct Entry {
        std::string key;
        Laid laid;
    };

    std::list<Context> contexts_;
    std::list<Entry> entries_;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
    std::string key_;
    std::uint64_t last_id_ = 0;
};

}  // namespace

struct CairoDc::Impl {
    cairo_t* cr = nullptr;
    Size size;
    int dpi = 96;
    bool printing = false;
    bool metafile = false;

    // Direct pixel access when the target is an untransformed image surface.
    bool raster = false;
    cairo_surface_t* target = nullptr;
    std::uint32_t* data = nullptr;
    int stride = 0;  // in pixels
    Rect device;

    DcState st;
    std::vector<DcState> saved;
    std::int64_t style_pos = 0;  // cosmetic style carried from LineTo to LineTo

    // The font as pango has it, its key among the kept layouts, and the
    // context the text is laid out in for cairo's present matrix.
    Font layout_font;
    bool layout_font_valid = false;
    PangoFontDescription* font_desc = nullptr;
    PangoAttrList* font_attrs = nullptr;
    std::string font_key;
    double x_scale = 1.0;
    cairo_font_options_t* our_options = nullptr;
    cairo_font_options_t* merged_options = nullptr;
    cairo_matrix_t layout_matrix{1, 0, 0, 1, 0, 0};
    std::uint64_t context_id = 0;
    PangoContext* context = nullptr;
    int line_height = -1;
    // The last text measured: a label is measured for its place, its box and
    // its drawing.
    std::string measured_text;
    std::uint64_t measured_context = 0;
    Extent measured;
    std::map<std::string, double> cell_ratio;

    Impl(cairo_t* context, Size sz, int resolution) : cr(context), size(sz), dpi(resolution > 0 ? resolution : 96) {
        device = {0, 0, size.cx, size.cy};
        target = cairo_get_target(cr);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        double ox = 0, oy = 0, sx = 1, sy = 1;
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_surface_get_device_scale(target, &sx, &sy);
        const bool identity = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0 && ox == 0 &&
                              oy == 0 && sx == 1 && sy == 1;
        if (identity && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            const cairo_format_t f = cairo_image_surface_get_format(target);
            if (f == CAIRO_FORMAT_RGB24 || f == CAIRO_FORMAT_ARGB32) {
                raster = true;
                data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
                stride = cairo_image_surface_get_stride(target) / 4;
                device = intersect(device,
                                   {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
            }
        }
        st.clip = device;
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_save(cr);
        apply_clip();

        our_options = cairo_font_options_create();
        cairo_font_options_set_antialias(our_options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_metrics(our_options, raster ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
        // Pango lays out with the target's options under ours.
        merged_options = cairo_font_options_create();
        cairo_surface_get_font_options(target, merged_options);
        cairo_font_options_merge(merged_options, our_options);
        use_context();
    }

    ~Impl() {
        if (context) g_object_unref(context);
        if (font_desc) pango_font_description_free(font_desc);
        if (font_attrs) pango_attr_list_unref(font_attrs);
        cairo_font_options_destroy(merged_options);
        cairo_font_options_destroy(our_options);
        cairo_restore(cr);
        cairo_restore(cr);
        cairo_destroy(cr);
    }

    void apply_clip() {
        cairo_restore(cr);
        cairo_save(cr);
        const Rect& c = st.clip;
        cairo_rectangle(cr, c.left, c.top, std::max(0, c.width()), std::max(0, c.height()));
        cairo_clip(cr);
    }

    // Raster writes go around cairo: flush before, mark dirty after. Within
    // a batch of shapes that cairo does not draw, once for all of them.
    bool batching = false;
    Rect batch_dirty;
    void begin_pixels() {
        if (!batching) cairo_surface_flush(target);
    }
    void end_pixels(const Rect& r) {
        if (r.is_empty()) return;
        if (!batching) {
            cairo_surface_mark_dirty_rectangle(target, r.left, r.top, r.width(), r.height());
            return;
        }
        batch_dirty = unite(batch_dirty, r);
    }
    void begin_batch() {
        cairo_surface_flush(target);
        batching = true;
        batch_dirty = {};
    }
    void end_batch() {
        batching = false;
        end_pixels(batch_dirty);
    }
    std::uint32_t& px(int x, int y) { return data[std::ptrdiff_t(y) * stride + x]; }

    // Pen properties as GDI gives them.
    bool pen_null() const { return (st.pen.style & PS_STYLE_MASK) == PS_NULL; }
    bool geometric() const { return (st.pen.style & PS_TYPE_MASK) == PS_GEOMETRIC; }
    int pen_width() const { return std::max(1, st.pen.width); }
    int pen_style() const {
        const int s = st.pen.style & PS_STYLE_MASK;
        if (s == PS_INSIDEFRAME) return PS_SOLID;
        if (!geometric() && st.pen.width > 1) return PS_SOLID;
        return s;
    }
    bool cosmetic_raster() const { return raster && st.pen.width <= 1; }
    PixelPattern pixel_pattern() const { return PixelPattern(pattern_of(pen_style(), geometric()), 1); }

    // The pixels of the path's points grown on each side.
    static Rect point_bounds(PathView path, int grow) {
        if (path.n == 0) return {};
        double l = path.pts[0].x, t = path.pts[0].y, r = l, b = t;
        for (std::size_t i = 1; i < path.n; ++i) {
            l = std::min(l, path.pts[i].x), t = std::min(t, path.pts[i].y);
            r = std::max(r, path.pts[i].x), b = std::max(b, path.pts[i].y);
        }
        auto clampi = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        return {clampi(std::floor(l)) - grow, clampi(std::floor(t)) - grow, clampi(std::ceil(r + 1)) + grow,
                clampi(std::ceil(b + 1)) + grow};
    }

    Rect path_bounds(const std::vector<Path>& paths, const Area* area, int grow) const {
        double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
        for (const Path& p : paths)
            for (const DPt& q : p.pts) {
                l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x + 1), b = std::max(b, q.y + 1);
            }
        if (area)
            for (const auto& poly : area->polys)
                for (const DPt& q : poly) {
                    l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), b = std::max(b, q.y);
                }
        if (l > r) return {};
        auto clampi = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        return {clampi(std::floor(l)) - grow, clampi(std::floor(t)) - grow, clampi(std::ceil(r)) + grow,
                clampi(std::ceil(b)) + grow};
    }

    // Cosmetic one-pixel pen on the raster: plot(x, y, on) per pixel.
    template <class Plot>
    void cosmetic_path(PathView path, const Rect& clip, std::int64_t& pos, Plot&& plot) {
        const PixelPattern pat = pixel_pattern();
        const std::size_t n = path.n;
        // Most points are whole pixels already.
        auto ip = [](double v) {
            if (v > -1e9 && v < 1e9) {
                const int i = int(v);
                if (double(i) == v) return i;
            }
            return int(std::lround(v));
        };
        if (n == 1) {
            const int x = ip(path.pts[0].x), y = ip(path.pts[0].y);
            if (clip.contains({x, y})) plot(x, y, true);
            return;
        }
        const std::size_t segments = path.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const DPt& a = path.pts[i];
            const DPt& b = path.pts[(i + 1) % n];
            const int x0 = ip(a.x), y0 = ip(a.y), x1 = ip(b.x), y1 = ip(b.y);
            const std::int64_t base = pos;
            line_pixels(x0, y0, x1, y1, clip, [&](int x, int y, std::int64_t k) { plot(x, y, pat.at(base + k)); });
            pos += std::max(std::abs(std::int64_t(x1) - x0), std::abs(std::int64_t(y1) - y0));
        }
    }

    void build_path(const Path& path, double offset) {
        if (path.pts.empty()) return;
        cairo_move_to(cr, path.pts[0].x + offset, path.pts[0].y + offset);
        if (path.pts.size() == 1) cairo_line_to(cr, path.pts[0].x + offset, path.pts[0].y + offset);
        for (std::size_t i = 1; i < path.pts.size(); ++i) cairo_line_to(cr, path.pts[i].x + offset, path.pts[i].y + offset);
        if (path.closed) cairo_close_path(cr);
    }

    void build_area(cairo_t* c, const Area& area) {
        for (const auto& poly : area.polys) {
            if (poly.empty()) continue;
            cairo_move_to(c, poly[0].x, poly[0].y);
            for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(c, poly[i].x, poly[i].y);
            cairo_close_path(c);
        }
        cairo_set_fill_rule(c, area.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    }

    // Stroke settings of the selected pen on cairo (wide pens, or any pen on
    // a vector surface). dashed: with the style's dashes, else the whole line.
    void set_stroke(cairo_t* c, bool dashed) {
        const int w = pen_width();
        cairo_set_line_width(c, w);
        cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
        cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
        if (geometric()) {
            const int ec = st.pen.style & PS_ENDCAP_MASK, j = st.pen.style & PS_JOIN_MASK;
            cap = ec == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE : ec == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND;
            join = j == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL : j == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND;
        } else if (st.pen.width <= 1) {
            cap = CAIRO_LINE_CAP_BUTT;
            join = CAIRO_LINE_JOIN_MITER;
        }
        cairo_set_line_cap(c, cap);
        cairo_set_line_join(c, join);
        const Pattern p = pattern_of(pen_style(), geometric());
        if (!dashed || p.count == 0) {
            cairo_set_dash(c, nullptr, 0, 0);
            return;
        }
        // Caps lengthen every dash: shorten the dashes so that the visible
        // pattern stays the nominal one.
        const double scale = geometric() ? w : 1.0;
        const double ext = cap == CAIRO_LINE_CAP_BUTT ? 0.0 : double(w);
        double d[6];
        for (int i = 0; i < p.count; ++i)
            d[i] = i % 2 == 0 ? std::max(0.0, p.lengths[i] * scale - ext) : p.lengths[i] * scale + ext;
        cairo_set_dash(c, d, p.count, 0);
    }

    double stroke_offset() const { return pen_width() % 2 == 1 ? 0.5 : 0.0; }
    bool styled() const { return pattern_of(pen_style(), geometric()).count > 0; }

    void set_brush_source(cairo_t* c, const Brush& brush, cairo_pattern_t** made) {
        *made = nullptr;
        if (brush.kind != Brush::Kind::hatch) {
            set_source(c, brush.colour);
            return;
        }
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        auto* p = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tile));
        const int s = cairo_image_surface_get_stride(tile) / 4;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint32_t v = 0;
                if (hatch_on(brush.hatch, x, y))
                    v = to_native(brush.colour) | 0xff000000u;
                else if (st.bk_mode == OPAQUE)
                    v = to_native(st.bk) | 0xff000000u;
                p[y * s + x] = v;
            }
        cairo_surface_mark_dirty(tile);
        *made = cairo_pattern_create_for_surface(tile);
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(*made, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(*made, CAIRO_FILTER_NEAREST);
        cairo_set_source(c, *made);
    }

    // Paint operator for vector output of a non-copy ROP2.
    void set_vector_rop(int rop, Colour colour) {
        if (rop == R2_NOT) {
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            set_source(cr, kWhite);
        } else if (rop == R2_XORPEN) {
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            set_source(cr, colour);
        }
    }

    // Every drawing sets its own source and fill rule: only another
    // operator needs the state saved, which costs as much as a small fill.
    void fill_area_copy(const Area& area, const Brush& brush, int rop) {
        if (brush.kind == Brush::Kind::null) return;
        const bool copy = rop == R2_COPYPEN;
        if (!copy) cairo_save(cr);
        cairo_new_path(cr);
        build_area(cr, area);
        cairo_pattern_t* made = nullptr;
        if (copy)
            set_brush_source(cr, brush, &made);
        else
            set_vector_rop(rop, brush.colour);
        cairo_fill(cr);
        if (made) cairo_pattern_destroy(made);
        if (!copy) cairo_restore(cr);
    }

    void stroke_copy(const std::vector<Path>& paths, int rop) {
        cairo_save(cr);
        const double off = stroke_offset();
        auto stroke = [&](bool dashed, Colour colour) {
            cairo_new_path(cr);
            for (const Path& p : paths) build_path(p, off);
            set_stroke(cr, dashed);
            if (rop == R2_COPYPEN) {
                set_source(cr, colour);
            } else {
                set_vector_rop(rop, colour);
            }
            cairo_stroke(cr);
        };
        if (styled() && st.bk_mode == OPAQUE) stroke(false, st.bk);
        stroke(true, st.pen.colour);
        cairo_restore(cr);
    }

    // A8 coverage of a cairo drawing over box (device coordinates).
    std::vector<std::uint8_t> coverage(const Rect& box, const std::function<void(cairo_t*)>& draw) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width(), box.height());
        cairo_surface_set_device_offset(s, -box.left, -box.top);
        cairo_t* c = cairo_create(s);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        draw(c);
        cairo_destroy(c);
        cairo_surface_flush(s);
        std::vector<std::uint8_t> out(std::size_t(box.width()) * box.height());
        const unsigned char* d = cairo_image_surface_get_data(s);
        const int stride_a = cairo_image_surface_get_stride(s);
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) out[std::size_t(y) * box.width() + x] = d[y * stride_a + x] >= 128;
        cairo_surface_destroy(s);
        return out;
    }

    // The exact NOT and XOR pens on the raster: the shape is rasterised into
    // labels first so that every pixel is changed once.
    void draw_shape_masked(const Area* area, bool with_brush, const std::vector<Path>& outlines) {
        enum : std::uint8_t { none, pen_on, pen_gap, brush_on, brush_gap };
        const bool pen = !pen_null() && !outlines.empty();
        const bool brush = with_brush && area && st.brush.kind != Brush::Kind::null;
        const bool miter = geometric() && (st.pen.style & PS_JOIN_MASK) == PS_JOIN_MITER;
        const Rect box = intersect(path_bounds(outlines, area, (miter ? 5 : 1) * pen_width() + 2), st.clip);
        if (box.is_empty() || (!pen && !brush)) return;
        const int bw = box.width();
        std::vector<std::uint8_t> label(std::size_t(bw) * box.height(), none);
        auto at = [&](int x, int y) -> std::uint8_t& { return label[std::size_t(y - box.top) * bw + (x - box.left)]; };
        if (brush) {
            auto cov = coverage(box, [&](cairo_t* c) {
                build_area(c, *area);
                cairo_fill(c);
            });
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) {
                    if (!cov[std::size_t(y - box.top) * bw + (x - box.left)]) continue;
                    if (st.brush.kind == Brush::Kind::solid || hatch_on(st.brush.hatch, x, y))
                        at(x, y) = brush_on;
                    else if (st.bk_mode == OPAQUE)
                        at(x, y) = brush_gap;
                }
        }
        if (pen) {
            const bool opaque_gaps = st.bk_mode == OPAQUE;
            if (st.pen.width <= 1) {
                std::int64_t pos = 0;
                for (const Path& p : outlines)
                    cosmetic_path(p, box, pos, [&](int x, int y, bool on) {
                        if (on)
                            at(x, y) = pen_on;
                        else if (opaque_gaps)
                            at(x, y) = pen_gap;
                    });
            } else {
                const double off = stroke_offset();
                auto stroked = [&](bool dashed) {
                    return coverage(box, [&](cairo_t* c) {
                        for (const Path& p : outlines) {
                            if (p.pts.empty()) continue;
                            cairo_move_to(c, p.pts[0].x + off, p.pts[0].y + off);
                            for (std::size_t i = 1; i < p.pts.size(); ++i) cairo_line_to(c, p.pts[i].x + off, p.pts[i].y + off);
                            if (p.pts.size() == 1) cairo_line_to(c, p.pts[0].x + off, p.pts[0].y + off);
                            if (p.closed) cairo_close_path(c);
                        }
                        set_stroke(c, dashed);
                        cairo_stroke(c);
                    });
                };
                const auto dash = stroked(true);
                std::vector<std::uint8_t> full;
                if (styled() && opaque_gaps) full = stroked(false);
                for (std::size_t i = 0; i < label.size(); ++i) {
                    if (dash[i])
                        label[i] = pen_on;
                    else if (!full.empty() && full[i])
                        label[i] = pen_gap;
                }
            }
        }
        const std::uint32_t colours[] = {0, to_native(st.pen.colour), to_native(st.bk), to_native(st.brush.colour),
                                         to_native(st.bk)};
        begin_pixels();
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (const std::uint8_t l = at(x, y); l != none) apply_rop(px(x, y), st.rop, colours[l]);
        end_pixels(box);
    }

    // Brush area, then pen outlines, by the current ROP2.
    void draw_shape(const Area* area, const std::vector<Path>& outlines) {
        if (raster && st.rop != R2_COPYPEN) {
            draw_shape_masked(area, true, outlines);
            return;
        }
        if (area) fill_area_copy(*area, st.brush, st.rop);
        if (pen_null() || outlines.empty()) return;
        if (cosmetic_raster()) {
            std::int64_t pos = 0;
            for (const Path& p : outlines) cosmetic_plot(p, pos);
        } else {
            stroke_copy(outlines, st.rop);
        }
    }

    // LineTo with a cosmetic pen: the style runs on from the previous LineTo.
    void cosmetic_line(int x0, int y0, int x1, int y1) {
        const Rect dirty = intersect({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, st.clip);
        const std::int64_t base = style_pos;
        style_pos += std::max(std::abs(std::int64_t(x1) - x0), std::abs(std::int64_t(y1) - y0));
        if (dirty.is_empty()) return;
        const std::uint32_t on = to_native(st.pen.colour), gap = to_native(st.bk);
        const bool opaque = st.bk_mode == OPAQUE;
        const int rop = st.rop;
        begin_pixels();
        if (pen_style() == PS_SOLID && rop == R2_COPYPEN) {
            const std::uint32_t v = on | 0xff000000u;
            line_pixels(x0, y0, x1, y1, st.clip, [&](int x, int y, std::int64_t) { px(x, y) = v; });
        } else {
            const PixelPattern pat = pixel_pattern();
            line_pixels(x0, y0, x1, y1, st.clip, [&](int x, int y, std::int64_t k) {
                if (pat.at(base + k))
                    apply_rop(px(x, y), rop, on);
                else if (opaque)
                    apply_rop(px(x, y), rop, gap);
            });
        }
        end_pixels(dirty);
    }

    // The corners of a wide line's round caps from its ends: k + 1 around the
    // start, then k + 1 around the end. (nx, ny) is the line's normal of
    // length h.
    static void cap_offsets(DPt* out, int k, double nx, double ny, double h) {
        const double base = std::atan2(ny, nx);
        for (int i = 0; i <= k; ++i) {
            const double t = base + kPi * i / k;
            out[i] = {h * std::cos(t), h * std::sin(t)};
        }
        for (int i = 0; i <= k; ++i) {
            const double t = base + kPi + kPi * i / k;
            out[k + 1 + i] = {h * std::cos(t), h * std::sin(t)};
        }
    }

    // Cap corners kept by the line's step and width: a boundary's segments
    // are often a few pixels long, where the cosines and sines cost more
    // than the pixels, and such steps repeat. A slot per step and width, the
    // last one there kept; none for wider pens.
    static constexpr int kMostCachedCapWidth = 8;
    struct RoundCaps {
        std::int64_t dx = 0, dy = 0;
        int width = 0;  // 0: empty
        DPt offsets[2 * kMostCachedCapWidth + 2];
    };
    static constexpr std::size_t kRoundCapSlots = 128;
    std::vector<RoundCaps> round_caps_;  // made on first use

    RoundCaps* round_caps_for(std::int64_t dx, std::int64_t dy, int width) {
        constexpr std::int64_t kMostStep = 1 << 20;
        if (width > kMostCachedCapWidth || dx < -kMostStep || dx > kMostStep || dy < -kMostStep || dy > kMostStep)
            return nullptr;
        if (round_caps_.empty()) round_caps_.resize(kRoundCapSlots);
        const std::uint32_t mixed =
            (std::uint32_t(dx) * 0x9e3779b1u + std::uint32_t(dy)) * 0x85ebca6bu + std::uint32_t(width) * 0xc2b2ae35u;
        const std::size_t slot = (mixed >> 16) % kRoundCapSlots;
        return &round_caps_[slot];
    }

    // The rows a short wide line sets, relative to its start, kept by its
    // step, its pen and the binades its coordinates lie in. Inside one binade
    // every coordinate of its outline and crossings is its start plus the
    // same multiple of that binade's grid step, rounded on the same grid: the
    // line elsewhere in the binades gives the same rows, moved.
    static constexpr int kMostKeptRows = 32;
    struct LineRows {
        struct Row {
            int y, x_begin, x_end;
        };
        std::int64_t dx = 0, dy = 0;
        int style = 0, width = 0;  // width 0: empty
        int x_binade = 0, y_binade = 0;
        int count = 0;
        Rect bounds;                // of the rows, from the line's start
        bool inside_reach = false;  // bounds inside what the line may touch
        Row rows[kMostKeptRows];
    };
    static constexpr std::size_t kLineRowSlots = 256;
    std::vector<LineRows> line_rows_;  // made on first use

    // The slot for a line from (x0, y0) over (dx, dy) with a rectangle
    // around every coordinate it computes; null when it may not be kept.
    LineRows* line_rows_for(std::int64_t dx, std::int64_t dy, const Rect& around, int& x_binade, int& y_binade) {
        constexpr int kMostStep = 12, kMostCoordinate = 1 << 20;
        if (st.pen.width > kMostCachedCapWidth || dx < -kMostStep || dx > kMostStep || dy < -kMostStep ||
            dy > kMostStep || around.left < 1 || around.top < 1 || around.right > kMostCoordinate ||
            around.bottom > kMostCoordinate)
            return nullptr;
        const auto binade = [](int v) { return int(std::bit_width(unsigned(v))); };
        x_binade = binade(around.left), y_binade = binade(around.top);
        if (binade(around.right) != x_binade || binade(around.bottom) != y_binade) return nullptr;
        if (line_rows_.empty()) line_rows_.resize(kLineRowSlots);
        std::uint32_t mixed = std::uint32_t(dx) * 0x9e3779b1u + std::uint32_t(dy);
        mixed = mixed * 0x85ebca6bu + std::uint32_t(st.pen.width) * 0xc2b2ae35u + std::uint32_t(st.pen.style);
        mixed = mixed * 0x27d4eb2fu + std::uint32_t(x_binade * 64 + y_binade);
        return &line_rows_[(mixed >> 16) % kLineRowSlots];
    }

    // Kept rows copied as they are, for a line whose rows lie inside the clip
    // and inside the rectangle the line may touch, as most do; false for
    // others, which take the clipped way.
    bool kept_rows_inside(const LineRows& kept, int x0, int y0) {
        const Rect placed{x0 + kept.bounds.left, y0 + kept.bounds.top, x0 + kept.bounds.right,
                          y0 + kept.bounds.bottom};
        const Rect& clip = st.clip;
        if (st.rop != R2_COPYPEN || !kept.inside_reach || placed.left < clip.left || placed.top < clip.top ||
            placed.right > clip.right || placed.bottom > clip.bottom)
            return false;
        begin_pixels();
        const std::uint32_t on = to_native(st.pen.colour) | 0xff000000u;
        // Held apart from the pixels, which the compiler cannot tell from them.
        const std::ptrdiff_t pitch = stride;
        const int count = kept.count;
        std::uint32_t* const start = data + std::ptrdiff_t(y0) * pitch + x0;
        for (int i = 0; i < count; ++i) {
            const LineRows::Row r = kept.rows[i];
            std::uint32_t* const row = start + std::ptrdiff_t(r.y) * pitch;
            for (int x = r.x_begin; x < r.x_end; ++x) row[x] = on;
        }
        end_pixels(placed);
        return true;
    }

    // A solid wide LineTo on the raster: the stroke outline of one segment is
    // convex, so its pixels are set once, for every ROP2.
    bool wide_solid_line(int x0, int y0, int x1, int y1) {
        if (!raster || pen_style() != PS_SOLID || st.pen.width <= 1) return false;
        // Every coordinate computed lies within w + 2 of the ends.
        const int wi = st.pen.width;
        const Rect around{std::min(x0, x1) - wi - 2, std::min(y0, y1) - wi - 2, std::max(x0, x1) + wi + 2,
                          std::max(y0, y1) + wi + 2};
        int x_binade = 0, y_binade = 0;
        LineRows* rows = line_rows_for(std::int64_t(x1) - x0, std::int64_t(y1) - y0, around, x_binade, y_binade);
        const bool kept = rows && rows->width == wi && rows->style == st.pen.style &&
                          rows->dx == std::int64_t(x1) - x0 && rows->dy == std::int64_t(y1) - y0 &&
                          rows->x_binade == x_binade && rows->y_binade == y_binade;
        if (kept && kept_rows_inside(*rows, x0, y0)) return true;
        const double w = st.pen.width, h = w / 2, off = stroke_offset();
        const Rect dirty = intersect({std::min(x0, x1) - int(w) - 1, std::min(y0, y1) - int(w) - 1,
                                      std::max(x0, x1) + int(w) + 2, std::max(y0, y1) + int(w) + 2},
                                     st.clip);
        if (dirty.is_empty()) return true;
        const std::uint32_t c = to_native(st.pen.colour);
        const int rop = st.rop;
        const auto fill_row = [&](int y, int xa, int xb) {
            std::uint32_t* row = data + std::ptrdiff_t(y) * stride;
            if (rop == R2_COPYPEN)
                std::fill(row + xa, row + xb, c | 0xff000000u);
            else
                for (int x = xa; x < xb; ++x) apply_rop(row[x], rop, c);
        };
        const auto draw_rows = [&](const LineRows& kept) {
            begin_pixels();
            for (int i = 0; i < kept.count; ++i) {
                const LineRows::Row& r = kept.rows[i];
                const int y = y0 + r.y;
                if (y < dirty.top || y >= dirty.bottom) continue;
                const int xa = std::max(dirty.left, x0 + r.x_begin), xb = std::min(dirty.right, x0 + r.x_end);
                if (xa < xb) fill_row(y, xa, xb);
            }
            end_pixels(dirty);
        };
        if (kept) {
            draw_rows(*rows);
            return true;
        }
        const DPt a{x0 + off, y0 + off}, b{x1 + off, y1 + off};
        const int ec = geometric() ? (st.pen.style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
        // The direction and the normal of length h.
        struct Axes {
            double len, ux, uy, nx, ny;
        };
        const auto axes = [&] {
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double ux = len > 0 ? (b.x - a.x) / len : 1, uy = len > 0 ? (b.y - a.y) / len : 0;
            return Axes{len, ux, uy, -uy * h, ux * h};
        };
        DPt poly[72];
        int n = 0;
        if (ec == PS_ENDCAP_ROUND) {
            // Half circles around both ends, fine enough for the width.
            const int k = std::clamp(int(w), 4, 32);
            const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
            RoundCaps* kept = round_caps_for(dx, dy, st.pen.width);
            const DPt* offsets = nullptr;
            DPt made[2 * 32 + 2];
            if (kept && kept->width == st.pen.width && kept->dx == dx && kept->dy == dy) {
                offsets = kept->offsets;
            } else {
                const Axes u = axes();
                DPt* out = kept ? kept->offsets : made;
                cap_offsets(out, k, u.nx, u.ny, h);
                if (kept) kept->dx = dx, kept->dy = dy, kept->width = st.pen.width;
                offsets = out;
            }
            for (int i = 0; i <= k; ++i) poly[n++] = {a.x + offsets[i].x, a.y + offsets[i].y};
            for (int i = k + 1; i <= 2 * k + 1; ++i) poly[n++] = {b.x + offsets[i].x, b.y + offsets[i].y};
        } else {
            const Axes u = axes();
            if (u.len == 0 && ec == PS_ENDCAP_FLAT) return true;
            const double ex = ec == PS_ENDCAP_SQUARE ? u.ux * h : 0, ey = ec == PS_ENDCAP_SQUARE ? u.uy * h : 0;
            poly[n++] = {a.x - ex + u.nx, a.y - ey + u.ny};
            poly[n++] = {a.x - ex - u.nx, a.y - ey - u.ny};
            poly[n++] = {b.x + ex - u.nx, b.y + ey - u.ny};
            poly[n++] = {b.x + ex + u.nx, b.y + ey + u.ny};
        }
        if (rows) {
            // Kept whole, then drawn from what is kept.
            rows->width = 0;
            int count = 0;
            bool fits = true;
            convex_spans(poly, n, around, [&](int y, int xa, int xb) {
                if (count < kMostKeptRows)
                    rows->rows[count++] = {y - y0, xa - x0, xb - x0};
                else
                    fits = false;
            });
            if (fits) {
                rows->count = count;
                Rect& b = rows->bounds;
                b = {};
                for (int i = 0; i < count; ++i) {
                    const LineRows::Row& r = rows->rows[i];
                    b = unite(b, {r.x_begin, r.y, r.x_end, r.y + 1});
                }
                // The rectangle the line may touch, from its start, as dirty
                // has it.
                const Rect reach{std::min(0, x1 - x0) - wi - 1, std::min(0, y1 - y0) - wi - 1,
                                 std::max(0, x1 - x0) + wi + 2, std::max(0, y1 - y0) + wi + 2};
                rows->inside_reach = b.left >= reach.left && b.top >= reach.top && b.right <= reach.right &&
                                     b.bottom <= reach.bottom;
                rows->dx = std::int64_t(x1) - x0, rows->dy = std::int64_t(y1) - y0;
                rows->style = st.pen.style, rows->width = wi;
                rows->x_binade = x_binade, rows->y_binade = y_binade;
                draw_rows(*rows);
                return true;
            }
        }
        begin_pixels();
        convex_spans(poly, n, dirty, fill_row);
        end_pixels(dirty);
        return true;
    }

    void cosmetic_plot(const Path& p, std::int64_t& pos) {
        const std::uint32_t on = to_native(st.pen.colour), gap = to_native(st.bk);
        const bool opaque = st.bk_mode == OPAQUE;
        const int rop = st.rop;
        const Rect box = intersect(path_bounds({p}, nullptr, 1), st.clip);
        if (box.is_empty()) {
            // Keep the style position moving for lines wholly outside.
            cosmetic_path(p, box, pos, [](int, int, bool) {});
            return;
        }
        begin_pixels();
        cosmetic_path(p, box, pos, [&](int x, int y, bool is_on) {
            if (is_on)
                apply_rop(px(x, y), rop, on);
            else if (opaque)
                apply_rop(px(x, y), rop, gap);
        });
        end_pixels(box);
    }

    // A small polygon with a solid or no brush and a cosmetic or no pen,
    // copied onto the raster pixel for pixel as cairo fills it, without the
    // path, the allocations and the compositing of a cairo fill, which cost
    // many times the few pixels of a mesh element or an arrow's head. Where
    // every row crosses its outline twice (convex ones among them) its fill
    // is the span between the crossings by either fill mode; others take
    // the fill rule along each row. False when the polygon is not such a
    // one.
    bool fast_polygon(const Point* points, int count) {
        constexpr int kMostPoints = 16;
        if (!raster || st.rop != R2_COPYPEN || count > kMostPoints || st.brush.kind == Brush::Kind::hatch) return false;
        const bool pen = !pen_null();
        if (pen && st.pen.width > 1) return false;
        // Rows cross twice when the outline turns between rising and falling
        // twice at most.
        int turns = 0, first = 0, last = 0;
        int left = points[0].x, top = points[0].y, right = left, bottom = top;
        for (int i = 0; i < count; ++i) {
            const Point& p = points[i];
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            const int dy = points[i + 1 < count ? i + 1 : 0].y - p.y;
            if (dy == 0) continue;
            const int sign = dy > 0 ? 1 : -1;
            if (first == 0) first = sign;
            if (last != 0 && sign != last) ++turns;
            last = sign;
        }
        if (last != first) ++turns;
        // cairo cuts an edge that crosses a side of the clip into a part
        // along the side, which takes the rows its cut rounds to: those are
        // left to cairo, as are edges whose height in its fixed point passes
        // 32 bits.
        constexpr int kFixedRange = 1 << 21;
        if (left < st.clip.left || right > st.clip.right || top < -kFixedRange || bottom > kFixedRange) return false;
        // The pixels of the corners grown by one, as point_bounds has them.
        const Rect box = intersect({left - 1, top - 1, right + 2, bottom + 2}, st.clip);
        if (box.is_empty()) return true;
        begin_pixels();
        if (st.brush.kind == Brush::Kind::solid) {
            const std::uint32_t fill = to_native(st.brush.colour) | 0xff000000u;
            // Held apart from the pixels, which the compiler cannot tell from them.
            std::uint32_t* const pixels = data;
            const std::ptrdiff_t pitch = stride;
            const auto fill_span = [pixels, pitch, fill](int y, int xa, int xb) {
                fill_pixels(pixels + std::ptrdiff_t(y) * pitch + xa, xb - xa, fill);
            };
            if (turns <= 2)
                cairo_fill_spans(points, count, st.clip, fill_span);
            else
                crossing_spans(points, count, st.fill_mode, st.clip, fill_span);
        }
        if (pen) {
            const std::uint32_t on = to_native(st.pen.colour) | 0xff000000u;
            if (pattern_of(pen_style(), geometric()).count == 0) {
                for (int i = 0; i < count; ++i) solid_line(points[i], points[i + 1 < count ? i + 1 : 0], box, on);
            } else {
                const std::uint32_t gap = to_native(st.bk) | 0xff000000u;
                const bool opaque = st.bk_mode == OPAQUE;
                DPt pts[kMostPoints];
                for (int i = 0; i < count; ++i) pts[i] = {double(points[i].x), double(points[i].y)};
                std::int64_t pos = 0;
                cosmetic_path({pts, std::size_t(count), true}, box, pos, [&](int x, int y, bool is_on) {
                    if (is_on)
                        px(x, y) = on;
                    else if (opaque)
                        px(x, y) = gap;
                });
            }
        }
        end_pixels(box);
        return true;
    }

    // A solid cosmetic line's pixels in clip, as line_pixels has them, copied
    // onto the raster: a line wholly inside steps a pointer, unchecked.
    void solid_line(Point a, Point b, const Rect& clip, std::uint32_t colour) {
        if (!clip.contains(a) || !clip.contains(b)) {
            line_pixels(a.x, a.y, b.x, b.y, clip, [&](int x, int y, std::int64_t) { px(x, y) = colour; });
            return;
        }
        const int dx = b.x - a.x, dy = b.y - a.y;
        const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const bool xmajor = adx >= ady;
        const int n = xmajor ? adx : ady, minor = xmajor ? ady : adx;
        const std::ptrdiff_t step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -std::ptrdiff_t(stride) : stride;
        const std::ptrdiff_t major_step = xmajor ? step_x : step_y, minor_step = xmajor ? step_y : step_x;
        std::uint32_t* p = &px(a.x, a.y);
        const int two_major = 2 * n, step = 2 * minor;
        int r = n;
        // Without branches: a slanting line steps its minor way at no
        // pattern a predictor could follow.
        for (int i = 0; i < n; ++i) {
            *p = colour;
            r += step;
            const int over = -int(r >= two_major);
            r -= two_major & over;
            p += major_step + (minor_step & std::ptrdiff_t(over));
        }
    }

    // The cosines and sines of whole ellipses' points, by their count.
    static constexpr int kMaxCachedEllipsePoints = 256;
    mutable std::vector<std::vector<DPt>> unit_circles_;  // by count

    // Ellipse points in pixel-index coordinates, counter-clockwise on screen.
    std::vector<DPt> ellipse_points(const Rect& box, double t0, double sweep, bool full) const {
        std::vector<DPt> pts;
        ellipse_points(box, t0, sweep, full, pts);
        return pts;
    }
    void ellipse_points(const Rect& box, double t0, double sweep, bool full, std::vector<DPt>& pts) const {
        const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
        const double rx = (box.width() - 1) / 2.0, ry = (box.height() - 1) / 2.0;
        const int n = std::max(8, int(std::ceil(sweep * std::max(rx, ry) / 1.5)));
        pts.clear();
        const bool to_pixels = cosmetic_raster();
        const int last = full ? n - 1 : n;
        // Markers are drawn by the thousand at a few sizes: small whole
        // ellipses keep the cosines and sines of their point count.
        const bool whole = full && t0 == 0 && sweep == 2 * kPi && n <= kMaxCachedEllipsePoints;
        const std::vector<DPt>* unit = nullptr;
        if (whole) {
            if (unit_circles_.size() <= std::size_t(n)) unit_circles_.resize(std::size_t(n) + 1);
            std::vector<DPt>& cached = unit_circles_[std::size_t(n)];
            if (cached.empty())
                for (int i = 0; i < n; ++i) {
                    const double a = t0 + sweep * i / n;
                    cached.push_back({std::cos(a), std::sin(a)});
                }
            unit = &cached;
        }
        for (int i = 0; i <= last; ++i) {
            double c = 0, s = 0;
            if (unit) {
                c = (*unit)[std::size_t(i)].x;
                s = (*unit)[std::size_t(i)].y;
            } else {
                const double a = t0 + sweep * i / n;
                c = std::cos(a);
                s = std::sin(a);
            }
            DPt q{cx + rx * c, cy - ry * s};
            if (to_pixels) q = {rounded(q.x), rounded(q.y)};
            if (!pts.empty() && pts.back().x == q.x && pts.back().y == q.y) continue;
            pts.push_back(q);
        }
        if (full && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    }

    // A small whole ellipse with a solid or no brush and a cosmetic or no pen
    // copied onto the raster: markers are drawn by the thousand at a few
    // sizes, and a cairo fill with its path and allocations costs many times
    // their few pixels. The pixels its fill and outline set, relative to its
    // box, are found once per outline and then stamped inside the clip; an
    // outline whose rounding differs at another place makes its own. False
    // when the ellipse is not such a one.
    struct EllipseStamp {
        struct Span {
            int y, x_begin, x_end;
        };
        struct Dot {
            int x, y;
            std::int64_t style_pos;  // below 0: on whatever the style
        };
        std::vector<DPt> corners;  // the rounded outline, relative to the box
        std::vector<Span> fill;
        std::vector<Dot> outline;
        // The pixels of a whole ellipse with a solid pen and brush, the fill
        // inside the box with the outline over it: each pixel's place from
        // the box's corner on a raster of the stride, the fill's first.
        std::vector<Point> whole;
        std::size_t whole_fill = 0;
        std::vector<std::ptrdiff_t> whole_at;
        int whole_stride = 0;
        // No point of the outline lies near enough to a rounding boundary
        // for the box's place to move it: the stamp holds anywhere.
        bool anywhere = false;
        // Otherwise the offsets from the centre that lie so near, each as
        // ellipse_points makes it, with where it rounded, relative to the
        // box, where the stamp last held: where they round alike, so does
        // the whole outline.
        struct Unclear {
            bool vertical;
            double offset;
            double at;
        };
        std::vector<Unclear> unclear;
        // Beyond these distances of the box's centre from zero (x, then y)
        // every unclear offset's sum is the exact half it nears, which
        // rounds away from zero: alike, relative to the box, wherever the
        // centre's sign is the same. The signs of the centre where the stamp
        // last held beyond both, 0 where it did not.
        double beyond_x = 0, beyond_y = 0;
        int held_x = 0, held_y = 0;
    };
    std::unordered_map<std::uint64_t, EllipseStamp> ellipse_stamps_;  // by width and height
    EllipseStamp* last_stamp_ = nullptr;
    std::uint64_t last_stamp_key_ = 0;
    std::vector<DPt> ellipse_scratch_;

    // The state a stamped ellipse needs: a cosmetic pen on the raster, the
    // copy mode and a solid or no brush.
    bool can_stamp_ellipses() const {
        return cosmetic_raster() && st.rop == R2_COPYPEN && st.brush.kind != Brush::Kind::hatch;
    }
    static bool stampable(const Rect& box) {
        constexpr int kMostSize = 64;
        // Past cairo's fixed-point range its own fill holds.
        constexpr int kFixedRange = 1 << 23;
        return box.width() <= kMostSize && box.height() <= kMostSize && box.left >= -kFixedRange &&
               box.top >= -kFixedRange && box.right <= kFixedRange && box.bottom <= kFixedRange;
    }

    // The stamp of the box's size, made or checked for the box's place.
    EllipseStamp& ellipse_stamp(const Rect& box) {
        const std::uint64_t key = (std::uint64_t(std::uint32_t(box.width())) << 32) | std::uint32_t(box.height());
        if (!last_stamp_ || key != last_stamp_key_) {
            last_stamp_ = &ellipse_stamps_[key];
            last_stamp_key_ = key;
        }
        EllipseStamp& stamp = *last_stamp_;
        if (stamp.anywhere || held_alike(stamp, box)) return stamp;
        if (unclear_round_alike(stamp, box)) {
            note_held(stamp, box);
            return stamp;
        }
        ellipse_points(box, 0, 2 * kPi, true, ellipse_scratch_);
        for (DPt& q : ellipse_scratch_) q = {q.x - box.left, q.y - box.top};
        const auto same = [](const DPt& a, const DPt& b) { return a.x == b.x && a.y == b.y; };
        if (!std::equal(stamp.corners.begin(), stamp.corners.end(), ellipse_scratch_.begin(), ellipse_scratch_.end(),
                        same)) {
            make_stamp(stamp, box.width(), box.height());
            make_whole(stamp, box.width(), box.height());
            stamp.unclear = unclear_offsets(box);
            stamp.anywhere = stamp.unclear.empty();
            absorbing_bounds(stamp, box);
        }
        for (EllipseStamp::Unclear& u : stamp.unclear) u.at = unclear_rounding(box, u);
        note_held(stamp, box);
        return stamp;
    }

    // How far from zero the centre must lie for each unclear offset's sum
    // to be the exact half it nears: the sum at least a power of two whose
    // ulp is over four times the offset's distance from the offset that
    // would make that half, so that the nearest double is the half; and the
    // offset more, so that the sum has the centre's sign.
    static void absorbing_bounds(EllipseStamp& stamp, const Rect& box) {
        const double half_x = (box.width() - 1) % 2 ? 0.5 : 0.0, half_y = (box.height() - 1) % 2 ? 0.5 : 0.0;
        stamp.beyond_x = stamp.beyond_y = 0;
        for (const EllipseStamp::Unclear& u : stamp.unclear) {
            const double half = u.vertical ? half_y : half_x;
            const double offset = u.vertical ? -u.offset : u.offset;
            const double to_half = std::floor(half + offset) + 0.5 - half;
            const double off = std::abs(offset - to_half);
            double power = 1;
            while (std::ldexp(power, -52) <= 4 * off) power *= 2;
            double& beyond = u.vertical ? stamp.beyond_y : stamp.beyond_x;
            beyond = std::max(beyond, power + std::abs(offset));
        }
    }

    // The centre's sign on an axis when it lies beyond the bound, else 0.
    static int side_beyond(int low, int high, double beyond) {
        const double centre = (low + high - 1) / 2.0;
        return centre >= beyond ? 1 : centre <= -beyond ? -1 : 0;
    }
    static void note_held(EllipseStamp& stamp, const Rect& box) {
        stamp.held_x = side_beyond(box.left, box.right, stamp.beyond_x);
        stamp.held_y = side_beyond(box.top, box.bottom, stamp.beyond_y);
    }
    // The stamp holds at the box without its offsets rounded again.
    static bool held_alike(const EllipseStamp& stamp, const Rect& box) {
        return stamp.held_x != 0 && stamp.held_y != 0 &&
               side_beyond(box.left, box.right, stamp.beyond_x) == stamp.held_x &&
               side_beyond(box.top, box.bottom, stamp.beyond_y) == stamp.held_y;
    }

    // Where an offset from the box's centre rounds, as ellipse_points rounds
    // it, relative to the box.
    static double unclear_rounding(const Rect& box, const EllipseStamp::Unclear& u) {
        if (u.vertical) return rounded((box.top + box.bottom - 1) / 2.0 - u.offset) - box.top;
        return rounded((box.left + box.right - 1) / 2.0 + u.offset) - box.left;
    }

    static bool unclear_round_alike(const EllipseStamp& stamp, const Rect& box) {
        if (stamp.unclear.empty()) return false;
        for (const EllipseStamp::Unclear& u : stamp.unclear) {
            if (unclear_rounding(box, u) != u.at) return false;
        }
        return true;
    }

    // The stamp's pixels at the box, inside visible (the box within the
    // clip), between begin_pixels and end_pixels.
    void stamp_pixels(EllipseStamp& stamp, const Rect& box, const Rect& visible, bool brush, bool pen) {
        const bool solid_pen = pen && pen_style() == PS_SOLID;
        if (brush && solid_pen && visible == box) {
            // Whole, with both: each pixel set once, by its place.
            if (stamp.whole_stride != stride) {
                stamp.whole_at.clear();
                for (const Point& p : stamp.whole) stamp.whole_at.push_back(std::ptrdiff_t(p.y) * stride + p.x);
                stamp.whole_stride = stride;
            }
            const std::uint32_t fill = to_native(st.brush.colour) | 0xff000000u;
            const std::uint32_t on = to_native(st.pen.colour) | 0xff000000u;
            std::uint32_t* const corner = data + std::ptrdiff_t(box.top) * stride + box.left;
            const std::ptrdiff_t* at = stamp.whole_at.data();
            const std::ptrdiff_t* const outline = at + stamp.whole_fill;
            const std::ptrdiff_t* const end = at + stamp.whole_at.size();
            for (; at < outline; ++at) corner[*at] = fill;
            for (; at < end; ++at) corner[*at] = on;
            return;
        }
        if (brush) {
            const std::uint32_t fill = to_native(st.brush.colour) | 0xff000000u;
            for (const EllipseStamp::Span& span : stamp.fill) {
                const int y = box.top + span.y;
                if (y < visible.top || y >= visible.bottom) continue;
                const int xa = std::max(visible.left, box.left + span.x_begin);
                const int xb = std::min(visible.right, box.left + span.x_end);
                std::uint32_t* row = data + std::ptrdiff_t(y) * stride;
                if (xa < xb) std::fill(row + xa, row + xb, fill);
            }
        }
        if (solid_pen) {
            const std::uint32_t on = to_native(st.pen.colour) | 0xff000000u;
            if (visible == box) {
                std::uint32_t* const corner = data + std::ptrdiff_t(box.top) * stride + box.left;
                for (const EllipseStamp::Dot& dot : stamp.outline) corner[std::ptrdiff_t(dot.y) * stride + dot.x] = on;
            } else {
                for (const EllipseStamp::Dot& dot : stamp.outline) {
                    const int x = box.left + dot.x, y = box.top + dot.y;
                    if (visible.contains({x, y})) px(x, y) = on;
                }
            }
        } else if (pen) {
            const PixelPattern pat = pixel_pattern();
            const std::uint32_t on = to_native(st.pen.colour) | 0xff000000u, gap = to_native(st.bk) | 0xff000000u;
            const bool opaque = st.bk_mode == OPAQUE;
            for (const EllipseStamp::Dot& dot : stamp.outline) {
                const int x = box.left + dot.x, y = box.top + dot.y;
                if (!visible.contains({x, y})) continue;
                if (dot.style_pos < 0 || pat.at(dot.style_pos))
                    px(x, y) = on;
                else if (opaque)
                    px(x, y) = gap;
            }
        }
    }

    bool fast_ellipse(const Rect& box) {
        if (!can_stamp_ellipses() || !stampable(box)) return false;
        const bool brush = st.brush.kind == Brush::Kind::solid, pen = !pen_null();
        // The outline's points lie in the box and the fill inside them.
        const Rect visible = intersect(box, st.clip);
        if (visible.is_empty() || (!brush && !pen)) return true;
        EllipseStamp& stamp = ellipse_stamp(box);
        begin_pixels();
        stamp_pixels(stamp, box, visible, brush, pen);
        end_pixels(visible);
        return true;
    }

    // The ellipse of box at each point, as Ellipse draws them one by one,
    // the raster taken and given back once. False when they are not such
    // ones.
    bool fast_ellipses(const Point* points, int count, const Rect& box) {
        if (!can_stamp_ellipses() || count <= 0) return false;
        const auto at = [&](int i) {
            return Rect{box.left + points[i].x, box.top + points[i].y, box.right + points[i].x,
                        box.bottom + points[i].y};
        };
        if (!stampable(at(0))) return false;
        EllipseStamp& stamp = ellipse_stamp(at(0));
        const bool brush = st.brush.kind == Brush::Kind::solid, pen = !pen_null();
        begin_batch();
        for (int i = 0; i < count; ++i) {
            const Rect placed = at(i);
            if (!stampable(placed)) {
                // Cairo draws this one: the raster is handed back around it.
                end_batch();
                general_ellipse(placed);
                begin_batch();
                continue;
            }
            const Rect visible = intersect(placed, st.clip);
            if (visible.is_empty() || (!brush && !pen)) continue;
            // A stamp that does not hold anywhere is checked, or made
            // again, at each place it is drawn, as Ellipse does.
            stamp_pixels(stamp.anywhere ? stamp : ellipse_stamp(placed), placed, visible, brush, pen);
            end_pixels(visible);
        }
        end_batch();
        return true;
    }

    // LineTo each point in turn with a solid wide pen on the raster, the
    // raster taken and given back once. False for other pens.
    bool wide_solid_lines(const Point* points, int count) {
        if (!raster || pen_null() || pen_style() != PS_SOLID || st.pen.width <= 1) return false;
        begin_batch();
        for (int i = 0; i < count; ++i) {
            const Point from = std::exchange(st.cp, points[i]);
            wide_solid_line(from.x, from.y, points[i].x, points[i].y);
        }
        end_batch();
        return true;
    }

    void general_ellipse(const Rect& box) {
        const Path path{ellipse_points(box, 0, 2 * kPi, true), true};
        const Area area = centre_area(path.pts);
        draw_shape(&area, {path});
    }

    // The offsets from the centre of a whole ellipse of the box's size whose
    // rounding may depend on where the box lies in the fixed range; none
    // when the outline rounds to the same pixels, relative to its box,
    // anywhere. Each point is the centre, a whole or half pixel, plus an
    // offset that does not depend on the place; the sum rounds to the pixel
    // nearest the exact sum unless it comes within an ulp of a half pixel,
    // an ulp being at most 2^-29 at 2^23. Offsets this far from every half
    // pixel round alike everywhere, and so do the dropped repeats that follow.
    static std::vector<EllipseStamp::Unclear> unclear_offsets(const Rect& box) {
        constexpr double kMargin = 1.0 / (1 << 20);
        const double rx = (box.width() - 1) / 2.0, ry = (box.height() - 1) / 2.0;
        const double half_x = (box.width() - 1) % 2 ? 0.5 : 0.0, half_y = (box.height() - 1) % 2 ? 0.5 : 0.0;
        const int n = std::max(8, int(std::ceil(2 * kPi * std::max(rx, ry) / 1.5)));
        const auto clear = [](double v) {
            const double from_half = std::abs(v - std::floor(v) - 0.5);
            return from_half > kMargin;
        };
        std::vector<EllipseStamp::Unclear> unclear;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            const double x = rx * std::cos(a), y = ry * std::sin(a);
            if (!clear(half_x + x)) unclear.push_back({false, x, 0.0});
            if (!clear(half_y - y)) unclear.push_back({true, y, 0.0});
        }
        return unclear;
    }

    // The stamp of the outline in ellipse_scratch_ (relative to a box of
    // w by h): cairo's fill of it and the cosmetic pen's pixels along it.
    void make_stamp(EllipseStamp& stamp, int w, int h) {
        stamp.corners = ellipse_scratch_;
        stamp.fill.clear();
        stamp.outline.clear();
        const Rect frame{-1, -1, w + 1, h + 1};
        const Area area = centre_area(stamp.corners);
        const std::vector<std::uint8_t> cov = coverage(frame, [&](cairo_t* c) {
            build_area(c, area);
            cairo_fill(c);
        });
        const int fw = frame.width();
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < fw;) {
                if (!cov[std::size_t(y) * fw + x]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < fw && cov[std::size_t(y) * fw + end]) ++end;
                stamp.fill.push_back({y + frame.top, x + frame.left, end + frame.left});
                x = end;
            }
        const std::vector<DPt>& c = stamp.corners;
        if (c.size() == 1) {
            stamp.outline.push_back({int(c[0].x), int(c[0].y), -1});
            return;
        }
        // As the cosmetic pen walks a closed path, its style running on.
        std::int64_t pos = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const DPt& a = c[i];
            const DPt& b = c[(i + 1) % c.size()];
            const int x0 = int(a.x), y0 = int(a.y), x1 = int(b.x), y1 = int(b.y);
            line_pixels(x0, y0, x1, y1, frame,
                        [&](int x, int y, std::int64_t k) { stamp.outline.push_back({x, y, pos + k}); });
            pos += std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        }
    }

    // The stamp's whole pixels: its fill clipped to the box, then its
    // outline, which lies in the box, over the fill.
    static void make_whole(EllipseStamp& stamp, int w, int h) {
        enum : std::uint8_t { kNone, kFill, kOutline };
        std::vector<std::uint8_t> cell(std::size_t(w) * std::size_t(h), kNone);
        const auto at = [&](int x, int y) -> std::uint8_t& {
            return cell[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        };
        for (const EllipseStamp::Span& span : stamp.fill)
            if (span.y >= 0 && span.y < h)
                for (int x = std::max(0, span.x_begin); x < std::min(w, span.x_end); ++x) at(x, span.y) = kFill;
        for (const EllipseStamp::Dot& dot : stamp.outline)
            if (dot.x >= 0 && dot.x < w && dot.y >= 0 && dot.y < h) at(dot.x, dot.y) = kOutline;
        stamp.whole.clear();
        for (const std::uint8_t kind : {kFill, kOutline}) {
            if (kind == kOutline) stamp.whole_fill = stamp.whole.size();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (at(x, y) == kind) stamp.whole.push_back({x, y});
        }
        stamp.whole_stride = 0;
    }

    // The parametric angle of the point where the ray from the box centre
    // towards p meets the ellipse.
    static double ray_angle(const Rect& box, Point p) {
        const double ecx = (box.left + box.right) / 2.0, ecy = (box.top + box.bottom) / 2.0;
        const double rx = std::max(0.5, box.width() / 2.0), ry = std::max(0.5, box.height() / 2.0);
        return std::atan2(rx * -(p.y - ecy), ry * (p.x - ecx));
    }

    static Area centre_area(const std::vector<DPt>& pts) {
        Area a;
        a.polys.emplace_back();
        for (const DPt& q : pts) a.polys.back().push_back({q.x + 0.5, q.y + 0.5});
        return a;
    }

    enum class ArcKind { arc, chord, pie };
    bool arc_shape(const Rect& raw, Point start, Point end, ArcKind kind) {
        const Rect box = normalised(raw.left, raw.top, raw.right, raw.bottom);
        if (box.width() < 1 || box.height() < 1) return true;
        const double t0 = ray_angle(box, start);
        double sweep = ray_angle(box, end) - t0;
        if (sweep <= 0) sweep += 2 * kPi;
        Path path{ellipse_points(box, t0, sweep, false), kind != ArcKind::arc};
        if (kind == ArcKind::pie) {
            DPt c{(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0};
            if (cosmetic_raster()) c = {double(std::lround(c.x)), double(std::lround(c.y))};
            path.pts.push_back(c);
        }
        if (kind == ArcKind::arc) {
            draw_shape(nullptr, {path});
        } else {
            const Area area = centre_area(path.pts);
            draw_shape(&area, {path});
        }
        return true;
    }

    // Text.
    double ratio_for(const std::string& face) {
        auto it = cell_ratio.find(face);
        if (it != cell_ratio.end()) return it->second;
        PangoFontDescription* d = pango_font_description_from_string(face.c_str());
        pango_font_description_set_family(d, face.c_str());
        pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
        PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
        const double cell = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double(PANGO_SCALE);
        pango_font_metrics_unref(m);
        pango_font_description_free(d);
        const double ratio = cell > 0 ? cell / 1000.0 : 1.15;
        cell_ratio.emplace(face, ratio);
        return ratio;
    }

    void ensure_font() {
        if (layout_font_valid && layout_font == st.font) return;
        const Font& f = st.font;
        const std::string face = f.face.empty() ? "Sans" : f.face;
        double em = 12.0 * dpi / 72.0;
        if (f.height < 0) em = -double(f.height);
        if (f.height > 0) em = f.height / ratio_for(face);
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, face.c_str());
        pango_font_description_set_weight(d, PangoWeight(f.weight <= 0 ? 400 : std::clamp(f.weight, 100, 1000)));
        pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(d, std::max(1.0, em) * PANGO_SCALE);
        PangoAttrList* attrs = pango_attr_list_new();
        if (f.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (f.strike_out) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        x_scale = 1.0;
        if (f.width > 0) {
            PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
            const double acw = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
            pango_font_metrics_unref(m);
            if (acw > 0) x_scale = f.width / acw;
        }
        if (font_desc) pango_font_description_free(font_desc);
        if (font_attrs) pango_attr_list_unref(font_attrs);
        font_desc = d;
        font_attrs = attrs;
        font_key = face;
        font_key.push_back('\0');
        font_key += std::to_string(pango_font_description_get_size(d)) + ' ' +
                    std::to_string(int(pango_font_description_get_weight(d))) + (f.italic ? "i" : "") +
                    (f.underline ? "u" : "") + (f.strike_out ? "s" : "");
        layout_font = f;
        layout_font_valid = true;
        line_height = -1;
        measured_context = 0;
    }

    void use_context() {
        cairo_get_matrix(cr, &layout_matrix);
        const auto [id, ctx] = TextLayouts::of_thread().context_for(cr, merged_options, our_options);
        if (context) g_object_unref(context);
        context_id = id;
        context = PANGO_CONTEXT(g_object_ref(ctx));
    }

    // Layouts follow the linear part of cairo's matrix (hinting).
    void sync_layout_matrix() {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xx != layout_matrix.xx || m.yy != layout_matrix.yy || m.xy != layout_matrix.xy ||
            m.yx != layout_matrix.yx) {
            use_context();
        }
    }

    // Pango gives an empty line the height of the untransformed font, which
    // on a scaled context (a printer's page) is not the height of its text:
    // a space has the line's height without a width.
    const TextLayouts::Laid& laid_out(std::string_view text) {
        ensure_font();
        sync_layout_matrix();
        return TextLayouts::of_thread().laid_out(context_id, context, font_key, font_desc, font_attrs,
                                                 text.empty() ? std::string_view(" ") : text);
    }

    Extent measure(std::string_view text) {
        ensure_font();
        sync_layout_matrix();
        if (measured_context == context_id && measured_text == text) return measured;
        const TextLayouts::Laid& laid = laid_out(text);
        measured.width = text.empty() ? 0 : int(std::lround(laid.width * x_scale));
        measured.height = laid.height;
        measured.baseline = laid.baseline;
        measured_text.assign(text);
        measured_context = context_id;
        return measured;
    }

    int font_line_height() {
        ensure_font();
        if (line_height < 0) line_height = measure("").height;
        return line_height;
    }

    // One line of text with its top-left corner (before rotation) moved by
    // the alignment from (x, y).
    void show_text(double x, double y, std::string_view text, unsigned align) {
        const Extent e = measure(text);
        int dx = 0, dy = 0;
        if ((align & TA_CENTER) == TA_CENTER)
            dx = -(e.width / 2);
        else if (align & TA_RIGHT)
            dx = -e.width;
        if ((align & TA_BASELINE) == TA_BASELINE)
            dy = -e.baseline;
        else if (align & TA_BOTTOM)
            dy = -e.height;
        // Only the matrix and the source change, and every drawing sets its
        // own source.
        cairo_matrix_t before;
        cairo_get_matrix(cr, &before);
        cairo_translate(cr, x, y);
        if (st.font.escapement != 0) cairo_rotate(cr, -st.font.escapement * kPi / 1800.0);
        cairo_translate(cr, dx, dy);
        if (st.bk_mode == OPAQUE) {
            cairo_rectangle(cr, 0, 0, e.width, e.height);
            set_source(cr, st.bk);
            cairo_fill(cr);
        }
        if (x_scale != 1.0) cairo_scale(cr, x_scale, 1.0);
        PangoLayout* layout = laid_out(text).layout;
        cairo_move_to(cr, 0, 0);
        set_source(cr, st.text);
        pango_cairo_show_layout(cr, layout);
        cairo_set_matrix(cr, &before);
    }
};

Pen stock_pen(int object) {
    switch (object) {
        case WHITE_PEN: return {PS_SOLID, 1, kWhite};
        case NULL_PEN: return {PS_NULL, 1, 0};
        default: return {PS_SOLID, 1, 0};
    }
}

Brush stock_brush(int object) {
    switch (object) {
        case LTGRAY_BRUSH: return Brush::solid(rgb(192, 192, 192));
        case GRAY_BRUSH: return Brush::solid(rgb(128, 128, 128));
        case DKGRAY_BRUSH: return Brush::solid(rgb(64, 64, 64));
        case BLACK_BRUSH: return Brush::solid(0);
        case NULL_BRUSH: return Brush::null();
        default: return Brush::solid(kWhite);
    }
}

Font point_font(int tenths_of_point, const std::string& face, const Dc& dc) {
    Font f;
    f.face = face;
    const long long n = (long long)(dc.GetDeviceCaps(LOGPIXELSY)) * tenths_of_point;
    // MulDiv rounds half away from zero.
    const long long h = (n >= 0 ? n + 360 : n - 360) / 720;
    f.height = -int(h < 0 ? -h : h);
    return f;
}

bool Dc::DrawInRowBands(int, const std::vector<int>&, const std::function<void(Dc&)>&) { return false; }

void Dc::SelectStockObject(int object) {
    if (object >= WHITE_PEN && object <= NULL_PEN)
        SelectObject(stock_pen(object));
    else
        SelectObject(stock_brush(object));
}

void Dc::LineToEach(const Point* points, int count) {
    for (int i = 0; i < count; ++i) LineTo(points[i]);
}

void Dc::Ellipses(const Point* points, int count, const Rect& box) {
    for (int i = 0; i < count; ++i)
        Ellipse(box.left + points[i].x, box.top + points[i].y, box.right + points[i].x, box.bottom + points[i].y);
}

void Dc::MaskBlt(int x, int y, int w, int h, const Image& src, int sx, int sy, const Image& mask, int mx, int my) {
    const Colour set = rgb(255, 255, 255);
    const auto kept = [&](int column, int row) {
        const int px = mx + column, py = my + row;
        return px >= 0 && py >= 0 && px < mask.width() && py < mask.height() && mask.pixel(px, py) == set;
    };
    for (int row = 0; row < h; ++row) {
        int column = 0;
        while (column < w) {
            while (column < w && kept(column, row)) ++column;
            const int start = column;
            while (column < w && !kept(column, row)) ++column;
            if (column > start) BitBlt(x + start, y + row, column - start, 1, src, sx + start, sy + row);
        }
    }
}

CairoDc::CairoDc(Image& image, int dpi) {
    cairo_surface_t* s = static_cast<cairo_surface_t*>(image.native_surface());
    if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    else cairo_surface_reference(s);
    cairo_t* cr = cairo_create(s);
    cairo_surface_destroy(s);
    impl_ = std::make_unique<Impl>(cr, Size{image.width(), image.height()}, dpi);
}

CairoDc::CairoDc(void* cairo_context, Size size, int dpi)
    : impl_(std::make_unique<Impl>(cairo_reference(static_cast<cairo_t*>(cairo_context)), size, dpi)) {}

CairoDc::~CairoDc() = default;

void CairoDc::clear_text_layouts() { TextLayouts::of_thread().clear(); }

void CairoDc::set_printing(bool printing) { impl_->printing = printing; }
void CairoDc::set_metafile(bool metafile) { impl_->metafile = metafile; }

Pen CairoDc::SelectObject(const Pen& pen) { return std::exchange(impl_->st.pen, pen); }
Brush CairoDc::SelectObject(const Brush& brush) { return std::exchange(impl_->st.brush, brush); }
Font CairoDc::SelectObject(const Font& font) { return std::exchange(impl_->st.font, font); }
Pen CairoDc::GetPen() const { return impl_->st.pen; }
Brush CairoDc::GetBrush() const { return impl_->st.brush; }
Font CairoDc::GetFont() const { return impl_->st.font; }

int CairoDc::SetROP2(int mode) {
    if (mode != R2_NOT && mode != R2_XORPEN && mode != R2_COPYPEN) return 0;
    return std::exchange(impl_->st.rop, mode);
}
int CairoDc::GetROP2() const { return impl_->st.rop; }
Colour CairoDc::SetTextColor(Colour c) { return std::exchange(impl_->st.text, c & 0xffffff); }
Colour CairoDc::GetTextColor() const { return impl_->st.text; }
Colour CairoDc::SetBkColor(Colour c) { return std::exchange(impl_->st.bk, c & 0xffffff); }
Colour CairoDc::GetBkColor() const { return impl_->st.bk; }
int CairoDc::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(impl_->st.bk_mode, mode);
}
int CairoDc::GetBkMode() const { return impl_->st.bk_mode; }
unsigned CairoDc::SetTextAlign(unsigned flags) { return std::exchange(impl_->st.align, flags); }
unsigned CairoDc::GetTextAlign() const { return impl_->st.align; }
int CairoDc::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(impl_->st.fill_mode, mode);
}
int CairoDc::GetPolyFillMode() const { return impl_->st.fill_mode; }

Point CairoDc::MoveTo(int x, int y) {
    impl_->style_pos = 0;
    return std::exchange(impl_->st.cp, Point{x, y});
}

bool CairoDc::LineTo(int x, int y) {
    Impl& d = *impl_;
    const Point from = std::exchange(d.st.cp, Point{x, y});
    if (d.pen_null()) return true;
    if (d.cosmetic_raster()) {
        d.cosmetic_line(from.x, from.y, x, y);
        return true;
    }
    if (d.wide_solid_line(from.x, from.y, x, y)) return true;
    const Path path{{{double(from.x), double(from.y)}, {double(x), double(y)}}, false};
    d.draw_shape(nullptr, {path});
    return true;
}

void CairoDc::LineToEach(const Point* points, int count) {
    if (!points || count <= 0) return;
    if (!impl_->wide_solid_lines(points, count)) Dc::LineToEach(points, count);
}

Point CairoDc::GetCurrentPosition() const { return impl_->st.cp; }

bool CairoDc::Polyline(const Point* points, int count) {
    if (!points || count < 2) return false;
    Path path;
    for (int i = 0; i < count; ++i) path.pts.push_back({double(points[i].x), double(points[i].y)});
    impl_->draw_shape(nullptr, {path});
    return true;
}

bool CairoDc::Polygon(const Point* points, int count) {
    if (!points || count < 2) return false;
    if (impl_->fast_polygon(points, count)) return true;
    Path path;
    path.closed = true;
    Area area;
    area.fill_mode = impl_->st.fill_mode;
    area.polys.emplace_back();
    for (int i = 0; i < count; ++i) {
        path.pts.push_back({double(points[i].x), double(points[i].y)});
        area.polys.back().push_back({double(points[i].x), double(points[i].y)});
    }
    impl_->draw_shape(&area, {path});
    return true;
}

bool CairoDc::Rectangle(int left, int top, int right, int bottom) {
    Impl& d = *impl_;
    const Rect r = normalised(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1) return true;
    Area area;
    // Without a pen GDI fills one pixel less to the right and bottom.
    const Rect inner = d.pen_null() ? Rect{r.left, r.top, r.right - 1, r.bottom - 1}
                                    : Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (!inner.is_empty())
        area.polys.push_back({{double(inner.left), double(inner.top)},
                              {double(inner.right), double(inner.top)},
                              {double(inner.right), double(inner.bottom)},
                              {double(inner.left), double(inner.bottom)}});
    const double l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    Path frame{{{l, t}, {rr, t}, {rr, b}, {l, b}}, true};
    if (r.width() == 1 || r.height() == 1) frame = Path{{{l, t}, {rr, b}}, false};
    if (d.cosmetic_raster() && (r.width() == 1 || r.height() == 1)) {
        // A one-pixel-wide frame is its line, last pixel included.
        frame.pts.back() = {rr + (r.width() == 1 ? 0 : 1), b + (r.height() == 1 ? 0 : 1)};
        if (r.width() == 1 && r.height() == 1) frame.pts = {{l, t}};
    }
    d.draw_shape(&area, {frame});
    return true;
}

bool CairoDc::Ellipse(int left, int top, int right, int bottom) {
    Impl& d = *impl_;
    const Rect r = normalised(left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1) return true;
    if (!d.fast_ellipse(r)) d.general_ellipse(r);
    return true;
}

void CairoDc::Ellipses(const Point* points, int count, const Rect& box) {
    const Rect r = normalised(box.left, box.top, box.right, box.bottom);
    if (!points || r.width() < 1 || r.height() < 1) return;
    if (!impl_->fast_ellipses(points, count, r)) Dc::Ellipses(points, count, box);
}

bool CairoDc::Arc(const Rect& box, Point start, Point end) { return impl_->arc_shape(box, start, end, Impl::ArcKind::arc); }
bool CairoDc::Chord(const Rect& box, Point start, Point end) {
    return impl_->arc_shape(box, start, end, Impl::ArcKind::chord);
}
bool CairoDc::Pie(const Rect& box, Point start, Point end) { return impl_->arc_shape(box, start, end, Impl::ArcKind::pie); }

namespace {

// A fill or copy of so many pixels is split in bands of rows side by side:
// a window's background and its blit from the off-screen picture are
// megabytes that one processor moves at less than the memory's speed.
constexpr std::size_t kSideBySidePixels = std::size_t(1) << 18;
constexpr int kPixelBands = 4;

std::size_t pixels_of(const Rect& r) { return std::size_t(r.width()) * std::size_t(r.height()); }

// rows(top, bottom) for bands of r's rows, side by side.
template <class Rows>
void in_row_bands(const Rect& r, Rows rows) {
    const int bands = std::min(kPixelBands, r.height());
    run_in_parts(pixels_of(r), bands, [&](int k) {
        rows(r.top + r.height() * k / bands, r.top + r.height() * (k + 1) / bands);
    });
}

}  // namespace

void CairoDc::FillRect(const Rect& rect, const Brush& brush) {
    const Rect r = intersect(rect, impl_->st.clip);
    if (r.is_empty()) return;
    Impl& d = *impl_;
    if (d.raster && brush.kind == Brush::Kind::solid && pixels_of(r) >= kSideBySidePixels) {
        // Pixel for pixel as cairo fills a rectangle of whole pixels.
        const std::uint32_t fill = to_native(brush.colour) | 0xff000000u;
        d.begin_pixels();
        in_row_bands(r, [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) fill_pixels(&d.px(r.left, y), r.width(), fill);
        });
        d.end_pixels(r);
        return;
    }
    Area area;
    area.polys.push_back({{double(r.left), double(r.top)},
                          {double(r.right), double(r.top)},
                          {double(r.right), double(r.bottom)},
                          {double(r.left), double(r.bottom)}});
    impl_->fill_area_copy(area, brush, R2_COPYPEN);
}

void CairoDc::FillSolidRect(const Rect& rect, Colour colour) { FillRect(rect, Brush::solid(colour)); }

bool CairoDc::FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) {
    if (!points || count < 3) return false;
    Area area;
    area.fill_mode = fill_mode;
    area.polys.emplace_back();
    for (int i = 0; i < count; ++i) area.polys.back().push_back({double(points[i].x), double(points[i].y)});
    impl_->fill_area_copy(area, brush, R2_COPYPEN);
    return true;
}

void CairoDc::InvertRect(const Rect& rect) {
    Impl& d = *impl_;
    const Rect r = intersect(rect, d.st.clip);
    if (r.is_empty()) return;
    if (d.raster) {
        d.begin_pixels();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) d.px(x, y) ^= 0x00ffffffu;
        d.end_pixels(r);
        return;
    }
    cairo_save(d.cr);
    cairo_rectangle(d.cr, r.left, r.top, r.width(), r.height());
    d.set_vector_rop(R2_NOT, kWhite);
    cairo_fill(d.cr);
    cairo_restore(d.cr);
}

void CairoDc::DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size) {
    if (last)
        for (const Rect& band : drag_frame_bands(*last, last_size)) InvertRect(band);
    for (const Rect& band : drag_frame_bands(rect, size)) InvertRect(band);
}

void CairoDc::BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) {
    Impl& d = *impl_;
    auto* s = static_cast<cairo_surface_t*>(src.native_surface());
    if (!s || w <= 0 || h <= 0) return;
    // Pixels outside the source stay as they were.
    const Rect part = intersect({x, y, x + w, y + h}, {x - sx, y - sy, x - sx + src.width(), y - sy + src.height()});
    if (part.is_empty()) return;
    const Rect copied = intersect(part, d.st.clip);
    if (d.raster && s != d.target && !copied.is_empty() && pixels_of(copied) >= kSideBySidePixels &&
        cairo_image_surface_get_format(s) == cairo_image_surface_get_format(d.target)) {
        // The same format: cairo's copy is the bytes.
        cairo_surface_flush(s);
        const auto* from = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
        const std::ptrdiff_t pitch = cairo_image_surface_get_stride(s) / 4;
        d.begin_pixels();
        in_row_bands(copied, [&](int top, int bottom) {
            for (int row = top; row < bottom; ++row) {
                const std::uint32_t* in = from + std::ptrdiff_t(row - y + sy) * pitch + (copied.left - x + sx);
                std::memcpy(&d.px(copied.left, row), in, std::size_t(copied.width()) * sizeof(std::uint32_t));
            }
        });
        d.end_pixels(copied);
        return;
    }
    cairo_save(d.cr);
    cairo_set_operator(d.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(d.cr, s, x - sx, y - sy);
    cairo_pattern_set_filter(cairo_get_source(d.cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(d.cr, part.left, part.top, part.width(), part.height());
    cairo_fill(d.cr);
    cairo_restore(d.cr);
}

bool CairoDc::TextOut(int x, int y, std::string_view text) {
    impl_->show_text(x, y, text, impl_->st.align);
    return true;
}

int CairoDc::DrawText(std::string_view text, Rect& rect, unsigned format) {
    Impl& d = *impl_;
    detail::DrawTextLayout layout;
    detail::layout_draw_text(
        text, rect, format, [&](std::string_view line) { return d.measure(line).width; }, d.font_line_height(), layout);
    if (layout.lines.empty()) return layout.result;
    const bool clip = !(format & DT_NOCLIP);
    if (clip) {
        cairo_save(d.cr);
        cairo_rectangle(d.cr, rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height()));
        cairo_clip(d.cr);
    }
    for (const detail::DrawTextLine& line : layout.lines) d.show_text(line.x, line.y, line.text, TA_LEFT | TA_TOP);
    if (clip) cairo_restore(d.cr);
    return layout.result;
}

Size CairoDc::GetTextExtent(std::string_view text) const {
    const Extent e = impl_->measure(text);
    return {e.width, e.height};
}

TextMetrics CairoDc::GetTextMetrics() const {
    Impl& d = *impl_;
    const Extent e = d.measure("");
    PangoFontMetrics* m = pango_context_get_metrics(d.context, d.font_desc, nullptr);
    const double acw = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    TextMetrics tm;
    tm.height = e.height;
    tm.ascent = e.baseline;
    tm.descent = e.height - e.baseline;
    tm.ave_char_width = int(std::lround(acw * d.x_scale));
    return tm;
}

int CairoDc::SaveDC() {
    impl_->saved.push_back(impl_->st);
    return int(impl_->saved.size());
}

bool CairoDc::RestoreDC(int level) {
    Impl& d = *impl_;
    const long n = long(d.saved.size());
    const long index = level < 0 ? n + level : long(level) - 1;
    if (level == 0 || index < 0 || index >= n) return false;
    d.st = d.saved[std::size_t(index)];
    d.saved.resize(std::size_t(index));
    d.apply_clip();
    return true;
}

int CairoDc::IntersectClipRect(int left, int top, int right, int bottom) {
    Impl& d = *impl_;
    d.st.clip = intersect(d.st.clip, {left, top, right, bottom});
    if (d.st.clip.is_empty()) d.st.clip = {d.st.clip.left, d.st.clip.top, d.st.clip.left, d.st.clip.top};
    d.apply_clip();
    return d.st.clip.is_empty() ? NULLREGION : SIMPLEREGION;
}

int CairoDc::GetClipBox(Rect& box) const {
    box = impl_->st.clip;
    return box.is_empty() ? NULLREGION : SIMPLEREGION;
}

int CairoDc::GetDeviceCaps(int index) const {
    const Impl& d = *impl_;
    switch (index) {
        case HORZRES: return d.size.cx;
        case VERTRES: return d.size.cy;
        case LOGPIXELSX:
        case LOGPIXELSY: return d.dpi;
        case HORZSIZE: return int(std::lround(d.size.cx * 25.4 / d.dpi));
        case VERTSIZE: return int(std::lround(d.size.cy * 25.4 / d.dpi));
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case RASTERCAPS: return 0x0001;  // RC_BITBLT; never RC_PALETTE
        default: return 0;
    }
}

bool CairoDc::IsPrinting() const { return impl_->printing; }
bool CairoDc::IsMetafile() const { return impl_->metafile; }

bool CairoDc::DrawInRowBands(int bands, const std::vector<int>& work_rows, const std::function<void(Dc& band)>& draw) {
    // Fewer rows than this to a band of one height gain less than the
    // threads cost.
    constexpr int kLeastBandRows = 64;
    Impl& d = *impl_;
    const Rect clip = d.st.clip;
    if (!d.raster || d.printing || d.metafile || bands < 2 || clip.height() < 2 * kLeastBandRows) return false;
    // The first row of each band, and the clip's end.
    std::vector<int> tops{clip.top};
    if (work_rows.empty()) {
        bands = std::min(bands, clip.height() / kLeastBandRows);
        for (int k = 1; k < bands; ++k) tops.push_back(clip.top + clip.height() * k / bands);
    } else {
        std::vector<int> rows;
        rows.reserve(work_rows.size());
        for (int row : work_rows) rows.push_back(std::clamp(row, clip.top, clip.bottom - 1));
        std::sort(rows.begin(), rows.end());
        for (int k = 1; k < bands; ++k) {
            const int top = rows[rows.size() * std::size_t(k) / std::size_t(bands)];
            if (top > tops.back()) tops.push_back(top);
        }
    }
    tops.push_back(clip.bottom);
    // Each band has a surface of its own over the pixels, so that no cairo
    // object is shared between the threads.
    const cairo_format_t format = cairo_image_surface_get_format(d.target);
    const int width = cairo_image_surface_get_width(d.target), height = cairo_image_surface_get_height(d.target);
    std::vector<std::unique_ptr<CairoDc>> dcs;
    for (std::size_t k = 0; k + 1 < tops.size(); ++k) {
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(d.data), format,
                                                                 width, height, d.stride * 4);
        cairo_t* cr = cairo_create(s);
        cairo_surface_destroy(s);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            return false;
        }
        dcs.push_back(std::make_unique<CairoDc>(cr, d.size, d.dpi));
        cairo_destroy(cr);
        Impl& b = *dcs.back()->impl_;
        if (!b.raster) return false;
        b.st = d.st;
        b.style_pos = d.style_pos;
        b.st.clip = {clip.left, tops[k], clip.right, tops[k + 1]};
        b.apply_clip();
    }
    d.begin_pixels();
    // What the bands drew is this surface's, even when a band throws.
    struct Drawn {
        Impl& d;
        std::vector<std::unique_ptr<CairoDc>>& bands;
        Rect clip;
        ~Drawn() {
            for (const std::unique_ptr<CairoDc>& band : bands) cairo_surface_flush(band->impl_->target);
            d.end_pixels(clip);
        }
    } drawn{d, dcs, clip};
    run_in_parts(std::size_t(clip.width()) * std::size_t(clip.height()), int(dcs.size()),
                 [&](int k) { draw(*dcs[std::size_t(k)]); });
    return true;
}

}  // namespace plat
