#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/image.h"
#include "plat/types.h"

// The subset of GDI the drawing code is written in: integer device pixels,
// rectangles and ellipses with exclusive right and bottom, lines without their
// last pixel, cosmetic and geometric pens, hatch brushes, ROP2 copy, not and
// xor, point fonts in tenths of a point.
namespace plat {

// Pen styles, end caps, joins and pen types (combined as in ExtCreatePen).
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x0,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0x0,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0x0,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000,
};

enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
};

enum : int { R2_NOT = 6, R2_XORPEN = 7, R2_COPYPEN = 13 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };

enum : unsigned {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// GetDeviceCaps indices.
enum : int {
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
};

// Clip results.
enum : int { NULLREGION = 1, SIMPLEREGION = 2 };

enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };

// A pen as CreatePen (style 0..6) or ExtCreatePen (style | PS_GEOMETRIC | end
// cap | join) makes it. Widths 0 and 1 without PS_GEOMETRIC are cosmetic
// one-pixel pens; a wider pen without PS_GEOMETRIC draws solid with round ends.
struct Pen {
    int style = PS_SOLID;
    int width = 1;
    Colour colour = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    enum class Kind { null, solid, hatch };
    Kind kind = Kind::solid;
    Colour colour = rgb(255, 255, 255);
    int hatch = HS_HORIZONTAL;

    static Brush solid(Colour c) { return {Kind::solid, c, HS_HORIZONTAL}; }
    static Brush hatched(int style, Colour c) { return {Kind::hatch, c, style}; }
    static Brush null() { return {Kind::null, 0, HS_HORIZONTAL}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

Pen stock_pen(int object);      // WHITE_PEN, BLACK_PEN, NULL_PEN
Brush stock_brush(int object);  // WHITE_BRUSH .. NULL_BRUSH

// A logical font as CreateFont takes it. height < 0: character height in
// pixels; > 0: cell height; 0: a default size. width 0 keeps the face's
// proportions, otherwise it is the average character width. Escapement in
// tenths of a degree, counter-clockwise.
struct Font {
    std::string face = "Arial";
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    friend bool operator==(const Font&, const Font&) = default;
};

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int ave_char_width = 0;
};

// What a Dc holds between its calls, as a new GDI device context starts:
// the selected objects, the modes and colours, the current position and the
// clip box.
struct DcState {
    Pen pen;
    Brush brush = Brush::solid(rgb(255, 255, 255));
    Font font;
    Colour text = 0;
    Colour bk = rgb(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop = R2_COPYPEN;
    int fill_mode = ALTERNATE;
    unsigned align = TA_LEFT | TA_TOP;
    Point cp;
    Rect clip;
};

class Dc;

// CreatePointFont: the height of tenths_of_point on the device, rounded.
Font point_font(int tenths_of_point, const std::string& face, const Dc& dc);

class Dc {
public:
    virtual ~Dc() = default;

    // Selection answers the object that was selected before.
    virtual Pen SelectObject(const Pen& pen) = 0;
    virtual Brush SelectObject(const Brush& brush) = 0;
    virtual Font SelectObject(const Font& font) = 0;
    void SelectStockObject(int object);
    virtual Pen GetPen() const = 0;
    virtual Brush GetBrush() const = 0;
    virtual Font GetFont() const = 0;

    // Each setter answers the previous value.
    virtual int SetROP2(int mode) = 0;
    virtual int GetROP2() const = 0;
    virtual Colour SetTextColor(Colour colour) = 0;
    virtual Colour GetTextColor() const = 0;
    virtual Colour SetBkColor(Colour colour) = 0;
    virtual Colour GetBkColor() const = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int GetBkMode() const = 0;
    virtual unsigned SetTextAlign(unsigned flags) = 0;
    virtual unsigned GetTextAlign() const = 0;
    virtual int SetPolyFillMode(int mode) = 0;
    virtual int GetPolyFillMode() const = 0;

    virtual Point MoveTo(int x, int y) = 0;
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    virtual bool LineTo(int x, int y) = 0;
    bool LineTo(Point p) { return LineTo(p.x, p.y); }
    // A LineTo to each point in turn, each line as LineTo draws it (not
    // joined as a Polyline's): outlines come by the thousand, and a device
    // may draw them faster together.
    virtual void LineToEach(const Point* points, int count);
    virtual Point GetCurrentPosition() const = 0;
    virtual bool Polyline(const Point* points, int count) = 0;
    bool Polyline(const std::vector<Point>& points) { return Polyline(points.data(), int(points.size())); }
    virtual bool Polygon(const Point* points, int count) = 0;
    bool Polygon(const std::vector<Point>& points) { return Polygon(points.data(), int(points.size())); }

    virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
    bool Rectangle(const Rect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    virtual bool Ellipse(int left, int top, int right, int bottom) = 0;
    bool Ellipse(const Rect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    // An Ellipse of box moved by each point in turn: markers come by the
    // thousand, and a device may draw them faster together.
    virtual void Ellipses(const Point* points, int count, const Rect& box);
    // Counter-clockwise from the ray towards start to the ray towards end.
    virtual bool Arc(const Rect& box, Point start, Point end) = 0;
    virtual bool Chord(const Rect& box, Point start, Point end) = 0;
    virtual bool Pie(const Rect& box, Point start, Point end) = 0;

    // These four ignore the ROP2 mode, as GDI's do.
    virtual void FillRect(const Rect& rect, const Brush& brush) = 0;
    virtual void FillSolidRect(const Rect& rect, Colour colour) = 0;
    // CreatePolygonRgn followed by FillRgn.
    virtual bool FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) = 0;
    virtual void InvertRect(const Rect& rect) = 0;

    // Inverts the frame of last (when given) and then the frame of rect:
    // drawing the same frame twice leaves no trace.
    virtual void DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size) = 0;

    // SRCCOPY of (sx, sy, w, h) of src to (x, y).
    virtual void BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) = 0;
    // The masked transfer of MaskBlt with SRCCOPY in front and the
    // destination behind: (sx, sy, w, h) of src goes to (x, y) except where
    // the mask's pixel at (mx, my) on is white, which leaves the destination.
    // Pixels off the mask count as not set. Copied run by run of each row.
    virtual void MaskBlt(int x, int y, int w, int h, const Image& src, int sx, int sy, const Image& mask, int mx,
                         int my);

    // Text ignores the ROP2 mode. TextOut places the text by SetTextAlign.
    virtual bool TextOut(int x, int y, std::string_view text) = 0;
    // Answers the height of the text; with DT_CALCRECT only sets the
    // rectangle's right and bottom. DT_WORDBREAK wraps each line at spaces to
    // the rectangle's width, splitting a word that is wider on its own.
    virtual int DrawText(std::string_view text, Rect& rect, unsigned format) = 0;
    virtual Size GetTextExtent(std::string_view text) const = 0;
    virtual TextMetrics GetTextMetrics() const = 0;

    virtual int SaveDC() = 0;
    // level > 0: back to that SaveDC; level < 0: that many levels back.
    virtual bool RestoreDC(int level) = 0;
    virtual int IntersectClipRect(int left, int top, int right, int bottom) = 0;
    int IntersectClipRect(const Rect& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
    virtual int GetClipBox(Rect& box) const = 0;

    virtual int GetDeviceCaps(int index) const = 0;
    virtual bool IsPrinting() const = 0;
    // True while output goes to a metafile without an attribute context.
    virtual bool IsMetafile() const = 0;

    // Runs draw once for each of up to bands bands of the clip box's rows,
    // side by side, each on a Dc of its own over the same pixels that starts
    // with this one's objects, modes and colours and its clip cut to the
    // band's rows. What draw draws then lands as drawn here, as long as each
    // pixel comes out the same under any clip that holds it; draw draws no
    // text. work_rows, in any order, are rows where equal shares of the work
    // lie: the bands are cut so that each holds about as many; without them
    // the bands are of one height. False, and nothing run, where this Dc
    // cannot: draw is then for this Dc alone.
    virtual bool DrawInRowBands(int bands, const std::vector<int>& work_rows,
                                const std::function<void(Dc& band)>& draw);
};

// The Dc on cairo and pango, antialiasing off. On an image (or a cairo_t
// whose target is an image surface without transformation) every pixel is
// exact; on other surfaces (PDF, PostScript) the same calls give vector
// output, with the coloured XOR pen approximated.
class CairoDc : public Dc {
public:
    explicit CairoDc(Image& image, int dpi = 96);
    // cairo_context is a cairo_t*; its user space is `size` device pixels at
    // dpi. The context's state is restored when the Dc goes.
    CairoDc(void* cairo_context, Size size, int dpi = 96);
    ~CairoDc() override;
    CairoDc(const CairoDc&) = delete;
    CairoDc& operator=(const CairoDc&) = delete;

    void set_printing(bool printing);
    void set_metafile(bool metafile);
    // Texts laid out are kept for the Dcs that follow on the same thread;
    // this drops them, as before the first drawing.
    static void clear_text_layouts();

    using Dc::Ellipse;
    using Dc::IntersectClipRect;
    using Dc::LineTo;
    using Dc::MoveTo;
    using Dc::Polygon;
    using Dc::Polyline;
    using Dc::Rectangle;

    Pen SelectObject(const Pen& pen) override;
    Brush SelectObject(const Brush& brush) override;
    Font SelectObject(const Font& font) override;
    Pen GetPen() const override;
    Brush GetBrush() const override;
    Font GetFont() const override;
    int SetROP2(int mode) override;
    int GetROP2() const override;
    Colour SetTextColor(Colour colour) override;
    Colour GetTextColor() const override;
    Colour SetBkColor(Colour colour) override;
    Colour GetBkColor() const override;
    int SetBkMode(int mode) override;
    int GetBkMode() const override;
    unsigned SetTextAlign(unsigned flags) override;
    unsigned GetTextAlign() const override;
    int SetPolyFillMode(int mode) override;
    int GetPolyFillMode() const override;

    Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    void LineToEach(const Point* points, int count) override;
    Point GetCurrentPosition() const override;
    bool Polyline(const Point* points, int count) override;
    bool Polygon(const Point* points, int count) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    void Ellipses(const Point* points, int count, const Rect& box) override;
    bool Arc(const Rect& box, Point start, Point end) override;
    bool Chord(const Rect& box, Point start, Point end) override;
    bool Pie(const Rect& box, Point start, Point end) override;
    void FillRect(const Rect& rect, const Brush& brush) override;
    void FillSolidRect(const Rect& rect, Colour colour) override;
    bool FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) override;
    void InvertRect(const Rect& rect) override;
    void DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size) override;
    void BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) override;

    bool TextOut(int x, int y, std::string_view text) override;
    int DrawText(std::string_view text, Rect& rect, unsigned format) override;
    Size GetTextExtent(std::string_view text) const override;
    TextMetrics GetTextMetrics() const override;

    int SaveDC() override;
    bool RestoreDC(int level) override;
    int IntersectClipRect(int left, int top, int right, int bottom) override;
    int GetClipBox(Rect& box) const override;

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override;
    bool IsMetafile() const override;
    // On an image: the bands draw on threads of their own.
    bool DrawInRowBands(int bands, const std::vector<int>& work_rows,
                        const std::function<void(Dc& band)>& draw) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A line drawn over a window's kept picture (a guide line of the snapping).
struct OverlayLine {
    Point from, to;
    Colour colour = 0;
    int style = PS_SOLID;
    friend bool operator==(const OverlayLine&, const OverlayLine&) = default;
};

// The frame of the trackers (DrawDragRect) and the overlay lines, without
// drawing outside paint: the view keeps the image of its last full paint
// here, a moved frame or changed overlay turns its old and new places into
// invalid areas, and a tracker-only repaint shows the kept image with the
// frame inverted over it and the overlay on top. What else the window
// invalidates is noted as stale, for the view to draw into the kept image.
class DragFrame {
public:
    // Called at the end of every full paint with what it showed.
    void keep_paint(const Image& painted) { kept_ = painted; }
    const Image& kept() const { return kept_; }
    Image& kept() { return kept_; }

    // The lines over the kept image; an empty list clears them.
    void set_overlay(std::vector<OverlayLine> lines);
    const std::vector<OverlayLine>& overlay() const { return overlay_; }
    bool has_overlay() const { return !overlay_.empty(); }

    // What the window invalidated otherwise: a rectangle, or all of it.
    void mark_stale(const Rect& rect) { stale_.push_back(rect); }
    void mark_all_stale() { all_stale_ = true; }
    // The stale areas since the last call; all: the whole window is.
    std::vector<Rect> take_stale(bool& all);

    // An empty rectangle clears the frame.
    void set_frame(const Rect& rect, Size border);
    void clear();
    // The tracker's call: moves the frame from last to rect.
    void DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size);

    bool has_frame() const { return !frame_.is_empty(); }
    Rect frame() const { return frame_; }
    Size border() const { return border_; }

    // The areas to repaint since the last call (without erasing).
    std::vector<Rect> take_invalid();

    // The tracker-only repaint: the kept image, then the frame and the overlay.
    void paint(Dc& dc) const;

private:
    Image kept_;
    Rect frame_;
    Size border_;
    std::vector<Rect> invalid_;
    std::vector<OverlayLine> overlay_;
    std::vector<Rect> stale_;
    bool all_stale_ = false;
};

// The pixels of a drag frame: rect less rect deflated by size, as up to four
// bands that do not overlap.
std::vector<Rect> drag_frame_bands(const Rect& rect, Size size);

}  // namespace plat
