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

plat::Rect CGraphCtrl::PlotArea(const CGraphCtrl& g, plat::Size size) {
    const int W = size.cx, H = size.cy;
    const int mx = int(W * g.margin_x), my = int(H * g.margin_y);
    const int sx = int(W * g.shift_x), sy = int(H * g.shift_y);
    return {mx + sx, my - sy, W - mx + sx, H - my - sy};
}

CGraphCtrl::Mapping CGraphCtrl::mapping(plat::Size size) const {
    return {PlotArea(*this, size), XRange(), YRange()};
}

bool CGraphCtrl::map(const Mapping& m, const Point& p, plat::Point& out) const {
    const Range& xr = m.x;
    const Range& yr = m.y;
    double X = 0, Y = 0;
    if (!(xr.high > xr.low) || !(yr.high > yr.low) || !axis_value(p.x, x_log, X) || !axis_value(p.y, y_log, Y))
        return false;
    out = {int(m.area.left + (X - xr.low) * (m.area.right - m.area.left) / (xr.high - xr.low)),
           int(m.area.bottom - (Y - yr.low) * (m.area.bottom - m.area.top) / (yr.high - yr.low))};
    return true;
}

bool CGraphCtrl::ToClient(const Point& p, plat::Size size, plat::Point& out) const {
    return map(mapping(size), p, out);
}

void CGraphCtrl::Draw(plat::Dc& dc, plat::Size size) const {
    const int W = size.cx, H = size.cy;
    const int mx = int(W * margin_x), my = int(H * margin_y);
    const int sy = int(H * shift_y);
    const plat::Rect area = PlotArea(*this, size);
    const int xL = area.left, xR = area.right, yT = area.top, yB = area.bottom;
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
    std::vector<plat::Point> mapped;
    std::vector<const Point*> shown;
    mapped.reserve(points.size());
    shown.reserve(points.size());
    const Mapping m = mapping(size);
    for (const Point& p : points) {
        plat::Point at;
        // A logarithmic axis leaves out what it cannot show.
        if (!map(m, p, at)) continue;
        mapped.push_back(at);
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

void CGraphCtrl::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    plat::DlgItem* self = item();
    if (!self) return;
    const plat::Rect client = self->GetClientRect();
    const plat::Size size{client.width(), client.height()};
    switch (input.kind) {
        case Kind::left_down: {
            self->SetFocus();
            if (!points_draggable || points.empty()) break;
            const Mapping m = mapping(size);
            for (std::size_t i = 0; i < points.size(); ++i) {
                plat::Point at;
                if (!map(m, points[i], at)) continue;
                if (std::abs(input.point.x - at.x) > marker_radius || std::abs(input.point.y - at.y) > marker_radius)
                    continue;
                // A point locked both ways ends the search with nothing picked.
                if (points[i].x_locked && points[i].y_locked) break;
                points[i].selected = true;
                dragged_point = int(i);
                self->SetCapture();
                self->Invalidate();
                break;
            }
            break;
        }
        case Kind::move:
            if (dragged_point >= 0 && dragged_point < int(points.size())) {
                if (client.contains(input.point)) drag_to(input.point, size);
                break;
            }
            OnNearestPoint(nearest_point(input.point, size));
            break;
        case Kind::left_up:
            for (Point& p : points) p.selected = false;
            dragged_point = -1;
            self->Invalidate();
            if (self->HasCapture()) self->ReleaseCapture();
            break;
        default: Default(); break;
    }
}

int CGraphCtrl::nearest_point(plat::Point at, plat::Size size) const {
    int best = -1;
    long long best_distance = 0;
    const Mapping m = mapping(size);
    for (std::size_t i = 0; i < points.size(); ++i) {
        plat::Point p;
        if (!map(m, points[i], p)) continue;
        const long long dx = p.x - at.x, dy = p.y - at.y, d = dx * dx + dy * dy;
        if (best < 0 || d < best_distance) {
            best = int(i);
            best_distance = d;
        }
    }
    return best;
}

void CGraphCtrl::drag_to(plat::Point at, plat::Size size) {
    const plat::Rect a = PlotArea(*this, size);
    if (a.right <= a.left || a.bottom <= a.top) return;
    const Range xr = XRange(), yr = YRange();
    Point& p = points[std::size_t(dragged_point)];
    double X = xr.low + double(at.x - a.left) * (xr.high - xr.low) / (a.right - a.left);
    double Y = yr.low + double(a.bottom - at.y) * (yr.high - yr.low) / (a.bottom - a.top);
    if (x_range_fixed) X = std::clamp(X, std::min(x_range.low, x_range.high), std::max(x_range.low, x_range.high));
    if (y_range_fixed) Y = std::clamp(Y, std::min(y_range.low, y_range.high), std::max(y_range.low, y_range.high));
    const double x = p.x_locked ? p.x : x_log ? std::pow(10.0, X) : X;
    const double y = p.y_locked ? p.y : y_log ? std::pow(10.0, Y) : Y;
    if (keep_x_increasing) {
        const std::size_t i = std::size_t(dragged_point);
        if ((i + 1 < points.size() && !(x < points[i + 1].x)) || (i > 0 && !(x > points[i - 1].x))) return;
    }
    p.x = x;
    p.y = y;
    if (item()) item()->Invalidate();
    OnPointDragged(dragged_point);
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
    std::vector<Point> read;
    if (grid_) {
        std::vector<CPolyVertex> rows;
        grid_->GetPoints(rows, false);
        read.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Point p = i < points.size() ? points[i] : Point{};
            p.x = rows[i].x;
            p.y = rows[i].y;
            read.push_back(p);
        }
    }
    points = std::move(read);
    highlighted_ = -1;
    if (dragged_point >= int(points.size())) dragged_point = -1;
    if (item()) item()->Invalidate();
}

void CGridLinkedGraph::OnNearestPoint(int index) {
    if (!grid_ || index < 0 || index == highlighted_ || index + 1 >= grid_->GetRowCount()) return;
    highlighted_ = index;
    grid_->SetSelectedRange(index + 1, 1, index + 1, grid_->GetColumnCount() - 1);
    grid_->EnsureVisible(index + 1, 1);
    if (grid_->item()) grid_->item()->Invalidate();
}

void CGridLinkedGraph::OnPointDragged(int index) {
    if (!grid_ || index < 0 || index >= int(points.size())) return;
    grid_->SetPoint(index, points[std::size_t(index)].x, points[std::size_t(index)].y);
    if (grid_->item()) grid_->item()->Invalidate();
}
