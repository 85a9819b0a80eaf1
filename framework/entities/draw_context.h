#pragma once

#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/dpoint.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;
class GKT_ShapeStyle;
class GKT_Shape;

// An angle with its unit: radians (unit 1, the default) or degrees (any other unit).
class GKT_Angle {
public:
    GKT_Angle() = default;
    GKT_Angle(double value, int unit = 1) : value_(value), unit_(unit) {}

    double value() const { return value_; }
    int unit() const { return unit_; }
    bool is_radians() const { return unit_ == 1; }
    double get_radians() const { return unit_ == 1 ? value_ : value_ * 0.017453292519943295; }
    double cos() const;
    double sin() const;

private:
    double value_ = 0.0;
    int unit_ = 1;
};

// Eight integers set in one call: two boxes given by their corner pairs.
struct GKT_IntBox {
    int v[8] = {};
    void set(int a, int b, int c, int d, int e, int f, int g, int h) {
        v[0] = a; v[1] = b; v[2] = c; v[3] = d;
        v[4] = e; v[5] = f; v[6] = g; v[7] = h;
    }
};

struct GKT_Segment {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    DPoint point_at(double t) const { return {x1 + t * (x2 - x1), y1 + t * (y2 - y1)}; }
};

// A point symbol drawn by the context at a world point, optionally moved off it
// by a number of large symbol radii.
class GKT_Symbol {
public:
    enum Kind : int { circle_plus = 0, circle_minus = 1, double_circle = 2, circle_diamond = 3 };

    GKT_Symbol() = default;
    virtual ~GKT_Symbol() = default;
    GKT_Symbol(const GKT_Symbol&) = default;
    GKT_Symbol& operator=(const GKT_Symbol&) = default;

    // Kind 0, no offset, no direction; position and angle stay.
    virtual void reset();

    bool has_offset() const { return offset_factor != DBL_MAX; }
    bool has_direction() const { return direction.x != DBL_MAX && direction.y != DBL_MAX; }

    int kind = circle_plus;
    DPoint position;
    double offset_factor = DBL_MAX;  // in large symbol radii; DBL_MAX: none
    GKT_Angle offset_angle;          // used when there is no direction
    DPoint direction{DBL_MAX, DBL_MAX};  // world orientation, y up
};

// Horizontal 0 text starts at the anchor, 1 centred, 2 ends there; vertical 0
// text above the anchor, 1 centred, 2 below.
struct GKT_LabelAlignment {
    int horizontal = 1;
    int vertical = 0;
    friend bool operator==(const GKT_LabelAlignment&, const GKT_LabelAlignment&) = default;
};

// The per-device drawing state of a view mapper: sizes fixed on screen or on
// paper (line widths in screen pixels, symbols in millimetres, arrowheads and
// labels in inches), taken in the device's pixel density times the mapper's
// symbol scale, and the registry of named shape styles.
class GKT_DrawContext {
public:
    GKT_DrawContext();
    virtual ~GKT_DrawContext();
    GKT_DrawContext(const GKT_DrawContext&) = delete;
    GKT_DrawContext& operator=(const GKT_DrawContext&) = delete;

    // Recomputes every size for dc and mapper and empties the style registry
    // (the styles' users register them again at their next draw). Neither is owned.
    void prepare(plat::Dc& dc, GKT_ViewMapper& mapper);

    plat::Dc* get_dc() const { return dc_; }
    GKT_ViewMapper* get_mapper() const { return mapper_; }
    int get_logpixels_x() const { return logpixels_x_; }
    int get_logpixels_y() const { return logpixels_y_; }
    // Pixels per inch times the symbol scale.
    double get_px() const { return px_; }
    double get_py() const { return py_; }
    int get_large_radius() const { return r1_; }  // 1.5 mm
    int get_small_radius() const { return r2_; }  // 1 mm
    double get_arrow_length_x() const { return arrow_x_; }  // 0.152 inch
    double get_arrow_length_y() const { return arrow_y_; }
    // Tip, back left, notch, back right; the head points along -x from (0, 0).
    const DPoint* get_arrow_template() const { return arrow_template_; }

    // The device width of a line of i screen pixels (cached for 0..9).
    int get_device_width(int i) const;

    // With the dc's current pen and brush.
    void draw_symbol(const GKT_Symbol& symbol);
    // The device point a symbol is drawn at.
    plat::Point symbol_point(const GKT_Symbol& symbol) const;

    // Draws text beside the device point (x, y), moved by (dx * sx, -dy * sy),
    // aligned by the world direction (dx, dy). The caller selects font, text
    // colour and background mode.
    void draw_label(std::string_view text, int x, int y, double dx, double dy, double sx, double sy);
    // The text's rectangle draw_label uses.
    plat::Rect label_rect(std::string_view text, int x, int y, double dx, double dy, double sx, double sy);
    static GKT_LabelAlignment label_alignment(double dx, double dy);
    // rect has its top-left corner at the anchor.
    static void align_rect(plat::Rect& rect, int horizontal, int vertical);

    // A line from (x, y) along the world direction (dx, dy) by (lx, ly) device
    // pixels with a filled arrowhead at the far end, or at (x, y) pointing back
    // at it when head_at_start. The head is outlined with outline and filled with
    // brush; the line is drawn with pen. The dc's pen and brush are restored.
    void draw_arrow(int x, int y, double dx, double dy, double lx, double ly, bool head_at_start,
                    const plat::Pen& outline, const plat::Pen& pen, const plat::Brush& brush);
    static plat::Point offset_point(int x, int y, double dx, double dy, double lx, double ly);
    static plat::Point offset_point(plat::Point p, double dx, double dy, double lx, double ly) {
        return offset_point(p.x, p.y, dx, dy, lx, ly);
    }

    // The style registry. Names compare exactly; the first registered wins.
    bool has_style(std::string_view name) const;
    bool find_style(std::string_view name, int& index) const;
    int style_count() const { return int(styles_.size()); }
    GKT_ShapeStyle* get_style(int index) const;
    // Takes ownership and realizes the style for this context. Null is ignored.
    void add_style(std::unique_ptr<GKT_ShapeStyle> style);
    void draw_shape(std::string_view name, const GKT_Shape& shape);
    // rect in device pixels (left, top, right, bottom; top < bottom).
    bool shape_hits_rect(std::string_view name, const GKT_Shape& shape, const plat::Rect& rect);
    // Resets rect and grows it by the shape; rect untouched when the name is unknown.
    void get_shape_bounds(std::string_view name, const GKT_Shape& shape, plat::Rect& rect);

private:
    void clear_styles();

    plat::Dc* dc_ = nullptr;
    GKT_ViewMapper* mapper_ = nullptr;
    int logpixels_x_ = 96;
    int logpixels_y_ = 96;
    double px_ = 96.0;
    double py_ = 96.0;
    double arrow_x_ = 0.0;
    double arrow_y_ = 0.0;
    int widths_[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int r1_ = 0;
    int r2_ = 0;
    DPoint arrow_template_[4];
    std::vector<std::unique_ptr<GKT_ShapeStyle>> styles_;
    // Name -> index of its first registration.
    std::map<std::string, int, std::less<>> style_index_;
};
