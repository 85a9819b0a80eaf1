#include "framework/entities/drawing_grid.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"

namespace {

bool usable_spacing(double s) { return std::isfinite(s) && s > 0.0; }

}  // namespace

GKT_DrawingGrid::GKT_DrawingGrid() = default;

GKT_DrawingGrid::~GKT_DrawingGrid() = default;

void GKT_DrawingGrid::set_style(int style) {
    if (style == kLines || style == kDots || style == kCrosses) style_ = style;
}

void GKT_DrawingGrid::set_spacing(double x, double y) {
    x_spacing_ = x;
    y_spacing_ = y;
}

void GKT_DrawingGrid::draw(plat::Dc& dc, GKT_ViewMapper& mapper, double left, double top,
                           double right, double bottom) const {
    if (!enabled_) return;
    // A zero or broken spacing would never leave the node loops.
    if (!usable_spacing(x_spacing_) || !usable_spacing(y_spacing_)) return;
    const double sx = x_spacing_;
    const double sy = y_spacing_;
    // One node outside the window on the left and at the top.
    const double x0 = sx * (std::floor(left / sx) - 1.0);
    const double y0 = (std::floor(top / sy) + 1.0) * sy;
    if (!std::isfinite(x0) || !std::isfinite(y0)) return;

    const plat::Point d1 = mapper.world_to_device(x0 + sx, y0 + sy);
    const plat::Point d0 = mapper.world_to_device(x0, y0);
    if (std::abs(d1.x - d0.x) < kMinCellPixels || std::abs(d1.y - d0.y) < kMinCellPixels) return;

    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, colour_});

    // Nodes as x0 + i * spacing: the spacing added up would drift, and one
    // that no longer changes a huge coordinate would never end the loop.
    std::vector<double> xs;
    for (long i = 0;; ++i) {
        const double x = x0 + double(i) * sx;
        if (!(x <= right)) break;
        xs.push_back(x);
    }
    std::vector<double> ys;
    for (long j = 0;; ++j) {
        const double y = y0 - double(j) * sy;
        if (!(y >= bottom)) break;
        ys.push_back(y);
    }

    if (style_ == kLines) {
        const double y_end = y0 - bottom <= sy ? y0 - sy : bottom;
        for (double x : xs) {
            dc.MoveTo(mapper.world_to_device(x, y0));
            dc.LineTo(mapper.world_to_device(x, y_end));
        }
        for (double y : ys) {
            dc.MoveTo(mapper.world_to_device(x0, y));
            dc.LineTo(mapper.world_to_device(right, y));
        }
    } else {
        // The mapping is separable: a column's device x does not depend on y,
        // so each column and row is mapped once instead of once per node.
        std::vector<int> px(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) px[i] = mapper.world_to_device(xs[i], y0).x;
        std::vector<int> py(ys.size());
        for (std::size_t j = 0; j < ys.size(); ++j) py[j] = mapper.world_to_device(x0, ys[j]).y;
        const bool crosses = style_ == kCrosses;
        for (int x : px) {
            for (int y : py) {
                if (crosses) {
                    dc.MoveTo(x - 1, y);
                    dc.LineTo(x + 2, y);
                    dc.MoveTo(x, y + 1);
                    dc.LineTo(x, y - 2);
                } else {
                    dc.MoveTo(x, y);
                    dc.LineTo(x + 1, y);
                }
            }
        }
    }

    dc.SelectObject(old_pen);
}
