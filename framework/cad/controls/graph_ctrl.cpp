#include "framework/cad/controls/graph_ctrl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/core/dense_solvers.h"
#include "framework/entities/poly_line.h"
#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"

namespace {

// A value on an axis: its decade on a logarithmic one; false for a value a
// logarithmic axis cannot show (not above 0).
bool axis_value(double value, bool log, double& out) {
    if (!log) {
        out = value;
        return std::isfinite(value);
    }
    if (!(value > 0.0) || !std::isfinite(value)) return false;
    out = std::log10(value);
    return true;
}

bool decade_range(const std::vector<CGraphCtrl::Point>& points, bool y, double& low, double& high, int& divisions) {
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const CGraphCtrl::Point& p : points) {
        double v = 0;
        if (!axis_value(y ? p.y : p.x, true, v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi) return false;
    low = std::floor(lo);
    high = std::ceil(hi);
    if (low == high) {
        low -= 1.0;
        high += 1.0;
        divisions = 1;
    } else {
        divisions = int(high - low) - 1;
    }
    return true;
}

// The whole numbers around the points' x or y values; false without points.
bool whole_bounds(const std::vector<CGraphCtrl::Point>& points, bool y, double& low, double& high) {
    if (points.empty()) return false;
    low = DBL_MAX;
    high = -DBL_MAX;
    for (const CGraphCtrl::Point& p : points) {
        low = std::min(low, y ? p.y : p.x);
        high = std::max(high, y ? p.y : p.x);
    }
    low = std::floor(low);
    high = std::ceil(high);
    return true;
}

}  // namespace

CGraphCtrl::CGraphCtrl() = default;
CGraphCtrl::~CGraphCtrl() = default;

void CGraphCtrl::SetLogAxisRange(const std::vector<Point>& pts) {
    if (decade_range(pts, true, y_range.low, y_range.high, y_divisions)) y_nice = true;
}

void CGraphCtrl::SetLogXAxisRange(const std::vector<Point>& pts) {
    if (decade_range(pts, false, x_range.low, x_range.high, x_divisions)) x_nice = true;
}

void CGraphCtrl::SetLinearAxisRange(const std::vector<Point>& pts) {
    double lo = 0, hi = 0, step = 0;
    if (!whole_bounds(pts, false, lo, hi)) return;
    NiceAxisRange(lo, hi, step, x_divisions + 1);
    x_range = {lo, hi};
    x_nice = true;
}

void CGraphCtrl::SetLinearYAxisRange(const std::vector<Point>& pts) {
    double lo = 0, hi = 0, step = 0;
    if (!whole_bounds(pts, true, lo, hi)) return;
    NiceAxisRangeWithStep(lo, hi, step, x_divisions);
    y_range = {lo, hi};
    y_nice = true;
}

CGraphCtrl::Range CGraphCtrl::data_range(bool y) const {
    const bool log = y ? y_log : x_log;
    const bool nice = y ? y_nice : x_nice;
    const Range stored = y ? y_range : x_range;
    Range r{DBL_MAX, -DBL_MAX};
    if (!log && nice) {
        r = stored;
    } else if (log && nice && (stored.low != 0.0 || stored.high != 1.0)) {
        r = stored;
    } else if (!log) {
        r = {DBL_MAX, 0.0};
    }
    for (const Point& p : points) {
        double v = 0;
        if (!axis_value(y ? p.y : p.x, log, v)) continue;
        if (!log && !nice) {
            r.low = std::min(r.low, v);
            r.high = std::max(r.high, v);
            continue;
        }
        r.low = std::min(r.low, v);
        r.high = std::max(r.high, v);
    }
    if (r.low > r.high) return stored;
    if (r.low == r.high) {
        if (r.high > 0) r.low = 0;
        else r.high = 0;
        if (r.low == r.high) r.high = r.low + 1.0;
    }
    return r;
}

CGraphCtrl::Range CGraphCtrl::XRange() const {
    return x_range_fixed || points.size() < 2 ? x_range : data_range(false);
}

CGraphCtrl::Range CGraphCtrl::YRange() const {
    return y_range_fixed || points.size() < 2 ? y_range : data_range(true);
}

std::vector<std::string> CGraphCtrl::labels(bool y) const {
    const Range r = y ? YRange() : XRange();
    const int divisions = y ? y_divisions : x_divisions;
    const bool log = y ? y_log : x_log;
    std::vector<std::string> out;
    for (int k = 0; k < divisions + 2; ++k) {
        const double v = r.low + k * (r.high - r.low) / (divisions + 1);
        out.push_back(log ? TidyNumberText(plat::format_double("%.2e", std::pow(10.0, v)))
                          : plat::format_double("%.2f", v));
    }
    return out;
}

std::vector<std::string> CGraphCtrl::XLabels() const { return labels(false); }
std::vector<std::string> CGraphCtrl::YLabels() const { return labels(true); }

void CGraphCtrl::Draw(plat::Dc& dc, plat::Size size) const {
    const int W = size.cx, H = size.cy;
    const int mx = int(W * margin_x), my = int(H * margin_y);
    const int sx = int(W * shift_x), sy = int(H * shift_y);
    const int xL = mx + sx, xR = W - mx + sx, yT = my - sy, yB = H - my - sy;
    dc.FillSolidRect({0, 0, W, H}, background);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, frame_colour});
    dc.MoveTo(xL, yT);
    dc.LineTo(xL, yB);
    dc.LineTo(xR, yB);
    if (box) {
        dc.LineTo(xR, yT);
        dc.LineTo(xL, yT);
    }
    if (yB < yT) return;
    const double vstep = double(yB - yT) / (y_divisions + 1);
    const double hstep = double(xR - xL) / (x_divisions + 1);
    const int tx = int(tick_x * W), ty = int(tick_y * W);
    for (int i = 1; i <= y_divisions; ++i) {
        const int y = int(yT + i * vstep);
        if (grid_lines) {
            dc.SelectObject(plat::Pen{plat::PS_DOT, 1, grid_colour});
            dc.MoveTo(xL + tx, y);
            dc.LineTo(box ? xR - tx : xR, y);
        }
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, frame_colour});
        dc.MoveTo(xL, y);
        dc.LineTo(xL + tx, y);
        if (box) {
            dc.MoveTo(xR, y);
            dc.LineTo(xR - tx, y);
        }
    }
    for (int i = 1; i <= x_divisions; ++i) {
        const int x = int(xL + i * hstep);
        if (grid_lines) {
            dc.SelectObject(plat::Pen{plat::PS_DOT, 1, grid_colour});
            dc.MoveTo(x, yB - ty);
            dc.LineTo(x, box ? yT + ty : yT);
        }
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, frame_colour});
        dc.MoveTo(x, yB);
        dc.LineTo(x, yB - ty);
        if (box) {
            dc.MoveTo(x, yT);
            dc.LineTo(x, yT + ty);
        }
    }
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(frame_colour);
    plat::Font title = plat::point_font(90, "Arial", dc);
    dc.SelectObject(title);
    const int title_height = dc.GetTextMetrics().height;
    if (!x_title.empty()) {
        const int width = dc.GetTextExtent(x_title).cx;
        const int left = (xL + xR) / 2 - width / 2;
        if (left > 0) {
            dc.SetTextAlign(plat::TA_TOP);
            dc.TextOut(left, H - my / 2 - title_height / 2 - sy + 5, x_title);
        }
    }
    if (!y_title.empty()) {
        plat::Font rotated = title;
        rotated.escapement = rotated.orientation = 900;
        dc.SelectObject(rotated);
        const int width = dc.GetTextExtent(y_title).cx;
        const int start = H / 2 + width / 2;
        if (start < H) {
            dc.SetTextAlign(plat::TA_TOP);
            dc.TextOut(mx / 2 - title_height / 2 - 7, start, y_title);
        }
    }
    dc.SelectObject(plat::point_font(70, "Arial", dc));
    const int label_height = dc.GetTextMetrics().height;
    const std::vector<std::string> ys = YLabels(), xs = XLabels();
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    for (std::size_t k = 0; k < ys.size(); ++k)
        dc.TextOut(xL - 5, int(yB - k * vstep) - label_height / 2, ys[k]);
    dc.SetTextAlign(plat::TA_CENTER | plat::TA_TOP);
    for (std::size_t k = 0; k < xs.size(); ++k)
        dc.TextOut(int(xL + k * hstep), yB + label_height / 2 - 2, xs[k]);
    dc.SetTextAlign(plat::TA_TOP);
    if (points.size() < 2) return;
    const Range xr = XRange(), yr = YRange();
    if (!(xr.high > xr.low) || !(yr.high > yr.low)) return;
    std::vector<plat::Point> mapped;
    std::vector<const Point*> shown;
    for (const Point& p : points) {
        double X = 0, Y = 0;
        // A logarithmic axis leaves out what it cannot show.
        if (!axis_value(p.x, x_log, X) || !axis_value(p.y, y_log, Y)) continue;
        mapped.push_back({int(xL + (X - xr.low) * (xR - xL) / (xr.high - xr.low)),
                          int(yB - (Y - yr.low) * (yB - yT) / (yr.high - yr.low))});
        shown.push_back(&p);
    }
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, curve_colour});
    if (mapped.size() >= 2) dc.Polyline(mapped);
    if (!markers) return;
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, marker_colour});
    dc.SelectObject(plat::Brush::solid(background));
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        const Point& p = *shown[i];
        const int r = p.x_locked && p.y_locked ? marker_radius - 1 : marker_radius;
        const plat::Point c = mapped[i];
        dc.Rectangle(c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
        if (p.selected) {
            dc.SelectObject(plat::Brush::null());
            dc.Rectangle(c.x - r - 1, c.y - r - 1, c.x + r + 2, c.y + r + 2);
            dc.SelectObject(plat::Brush::solid(background));
        }
    }
}

void CGraphCtrl::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect client = item()->GetClientRect();
    // Drawn off screen and copied in one go: no flicker while it redraws.
    plat::Image buffer(std::max(1, client.width()), std::max(1, client.height()));
    plat::CairoDc off(buffer);
    Draw(off, {client.width(), client.height()});
    dc.BitBlt(0, 0, buffer.width(), buffer.height(), buffer, 0, 0);
}

bool CGraphCtrl::OnEditCopy() {
    plat::Clipboard* clipboard = plat::system_clipboard();
    if (!clipboard || !item()) return false;
    const plat::Rect client = item()->GetClientRect();
    if (client.width() <= 0 || client.height() <= 0) return false;
    plat::Image picture(client.width(), client.height());
    plat::CairoDc dc(picture);
    Draw(dc, {client.width(), client.height()});
    return clipboard->put_image(picture);
}

bool DDX_GraphControl(plat::Dialog* dialog, int id, CGraphCtrl& graph) {
    return graph.item() || graph.SubclassDlgItem(id, dialog);
}

void CGridLinkedGraph::RedrawFromGrid() {
    points.clear();
    if (grid_) {
        std::vector<CPolyVertex> rows;
        grid_->GetPoints(rows, false);
        points.reserve(rows.size());
        for (const CPolyVertex& row : rows) points.push_back({row.x, row.y});
    }
    if (item()) item()->Invalidate();
}
