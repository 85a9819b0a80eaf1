#pragma once

#include "plat/object.h"
#include "plat/types.h"

class GKT_ViewMapper;
namespace plat {
class Dc;
}

// The background grid of a CAD document's views: lines, dots or small
// crosses at every node of a rectangular lattice through the world origin.
class GKT_DrawingGrid : public plat::Object {
public:
    enum Style : int { kLines = 8, kDots = 9, kCrosses = 10 };
    // A grid whose cell is narrower or lower than this many pixels is hidden.
    static constexpr int kMinCellPixels = 6;

    GKT_DrawingGrid();
    ~GKT_DrawingGrid() override;

    // Only 8, 9 and 10 are accepted.
    void set_style(int style);
    int get_style() const { return style_; }
    void set_enabled(bool flag) { enabled_ = flag; }
    bool is_enabled() const { return enabled_; }
    // World distances between nodes; a spacing that is not a positive finite
    // number hides the grid.
    void set_spacing(double x, double y);
    double get_x_spacing() const { return x_spacing_; }
    double get_y_spacing() const { return y_spacing_; }
    void set_colour(plat::Colour colour) { colour_ = colour; }
    plat::Colour get_colour() const { return colour_; }

    // Draws the grid over the visible world window (world y up: top > bottom).
    void draw(plat::Dc& dc, GKT_ViewMapper& mapper, double left, double top, double right,
              double bottom) const;

private:
    bool enabled_ = true;
    double x_spacing_ = 1.0;
    double y_spacing_ = 1.0;
    int style_ = kDots;
    plat::Colour colour_ = 0;
};
