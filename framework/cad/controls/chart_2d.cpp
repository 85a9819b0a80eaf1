#include "framework/cad/controls/chart_2d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/dense_solvers.h"
#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"

namespace {

constexpr int kFontTenths = 70;  // "Arial,7"
constexpr int kTicks = 5;

struct Bounds {
    double lo = DBL_MAX, hi = -DBL_MAX;
    bool empty() const { return lo > hi; }
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// A point's y on the axis; false where a logarithm cannot go.
bool axis_y(double y, bool log, double& out) {
    if (!std::isfinite(y)) return false;
    if (!log) {
        out = y;
        return true;
    }
    if (!(y > 0.0)) return false;
    out = std::log10(y);
    return true;
}

}  // namespace

const std::vector<plat::Colour>& CChart2D::Palette() {
    static const std::vector<plat::Colour> colours{
        plat::rgb(255, 0, 0),   plat::rgb(0, 0, 255),   plat::rgb(0, 160, 0),  plat::rgb(200, 0, 200),
        plat::rgb(0, 170, 170), plat::rgb(230, 130, 0), plat::rgb(90, 90, 90), plat::rgb(140, 70, 20),
    };
    return colours;
}

std::string CChart2D::LogLabel(double value) {
    std::string text = plat::format_double("%.1e", value);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

void CChart2D::Draw(plat::Dc& dc, plat::Size size) const {
    const int W = size.cx, H = size.cy;
    dc.FillSolidRect({0, 0, W, H}, plat::rgb(255, 255, 255));
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::rgb(0, 0, 0));
    dc.SelectObject(plat::point_font(kFontTenths, "Arial", dc));
    const int text_h = dc.GetTextMetrics().height;

    Bounds xs, ys;
    for (const Series& s : series)
        for (const auto& [x, y] : s.points) {
            double v = 0;
            if (!std::isfinite(x) || !axis_y(y, log_y, v)) continue;
            xs.add(x);
            ys.add(v);
        }
    if (xs.empty()) xs = {0, 1};
    if (ys.empty()) ys = {0, 1};
    double x_lo = xs.lo, x_hi = xs.hi, x_step = 0;
    NiceAxisRange(x_lo, x_hi, x_step, kTicks);
    double y_lo = ys.lo, y_hi = ys.hi, y_step = 0;
    if (log_y) {
        y_lo = std::floor(ys.lo);
        y_hi = std::ceil(ys.hi);
        if (y_hi <= y_lo) y_hi = y_lo + 1;
        y_step = std::max(1.0, std::ceil((y_hi - y_lo) / 8));
    } else {
        NiceAxisRange(y_lo, y_hi, y_step, kTicks);
    }
    if (!(x_step > 0)) x_step = (x_hi - x_lo) / kTicks;
    if (!(y_step > 0)) y_step = (y_hi - y_lo) / kTicks;

    const auto y_text = [&](double v) { return log_y ? LogLabel(std::pow(10.0, v)) : plat::format_double("%g", v); };
    int label_w = 0;
    for (double v = y_lo; v <= y_hi + y_step * 1e-9; v += y_step) label_w = std::max(label_w, dc.GetTextExtent(y_text(v)).cx);
    // The legend takes a strip on the right.
    int legend_w = 0;
    if (HasLegend(series.size()))
        for (const Series& s : series) legend_w = std::max(legend_w, dc.GetTextExtent(s.label).cx + 30);
    const int left = 8 + text_h + 4 + label_w + 4, right = W - 10 - legend_w;
    const int top = 10, bottom = H - 8 - text_h - 4 - text_h - 4;
    if (right <= left || bottom <= top) return;
    const auto px = [&](double x) { return left + int((x - x_lo) / (x_hi - x_lo) * (right - left)); };
    const auto py = [&](double v) { return bottom - int((v - y_lo) / (y_hi - y_lo) * (bottom - top)); };

    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(0, 0, 0)});
    dc.SelectObject(plat::Brush::null());
    dc.Rectangle(left, top, right + 1, bottom + 1);
    dc.SetTextAlign(plat::TA_CENTER | plat::TA_TOP);
    for (double x = x_lo; x <= x_hi + x_step * 1e-9; x += x_step) {
        const int at = px(x);
        dc.MoveTo(at, bottom);
        dc.LineTo(at, bottom + 3);
        dc.TextOut(at, bottom + 4, plat::format_double("%g", std::fabs(x) < x_step * 1e-9 ? 0.0 : x));
    }
    dc.SetTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    for (double v = y_lo; v <= y_hi + y_step * 1e-9; v += y_step) {
        const int at = py(v);
        dc.MoveTo(left - 3, at);
        dc.LineTo(left, at);
        dc.TextOut(left - 4, at - text_h / 2, y_text(v));
    }
    dc.SetTextAlign(plat::TA_CENTER | plat::TA_TOP);
    dc.TextOut((left + right) / 2, H - 4 - text_h, x_title);
    plat::Font rotated = plat::point_font(kFontTenths, "Arial", dc);
    rotated.escapement = rotated.orientation = 900;
    dc.SelectObject(rotated);
    dc.TextOut(6, (top + bottom) / 2, y_title);
    dc.SelectObject(plat::point_font(kFontTenths, "Arial", dc));
    dc.SetTextAlign(plat::TA_TOP);

    const auto& palette = Palette();
    for (std::size_t i = 0; i < series.size(); ++i) {
        std::vector<plat::Point> line;
        for (const auto& [x, y] : series[i].points) {
            double v = 0;
            // A logarithmic axis leaves out what it cannot show.
            if (!std::isfinite(x) || !axis_y(y, log_y, v)) continue;
            line.push_back({px(x), py(v)});
        }
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, palette[i % palette.size()]});
        if (line.size() >= 2) dc.Polyline(line);
        if (!HasLegend(series.size())) continue;
        const int y = top + int(i) * (text_h + 2) + text_h / 2;
        dc.MoveTo(right + 8, y);
        dc.LineTo(right + 24, y);
        dc.TextOut(right + 28, y - text_h / 2, series[i].label);
    }
}

void CChart2D::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect client = item()->GetClientRect();
    // The frame's edge stays visible around the chart.
    const int w = std::max(1, client.width() - 2), h = std::max(1, client.height() - 2);
    plat::Image buffer(w, h);
    plat::CairoDc off(buffer);
    Draw(off, {w, h});
    dc.BitBlt(1, 1, w, h, buffer, 0, 0);
}

bool CChart2D::CopyToClipboard() const {
    plat::Clipboard* clipboard = plat::system_clipboard();
    if (!clipboard || !item()) return false;
    const plat::Rect client = item()->GetClientRect();
    if (client.width() <= 2 || client.height() <= 2) return false;
    plat::Image picture(client.width() - 2, client.height() - 2);
    plat::CairoDc dc(picture);
    Draw(dc, {picture.width(), picture.height()});
    return clipboard->put_image(picture);
}

CFunctionPlotDialog::CFunctionPlotDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CFunctionPlotDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Plot Function";
    t.size = {269, 257};
    t.style |= plat::WS_THICKFRAME;
    // The title on top, the chart taking what is free, Copy Chart at the
    // bottom left and Done at the bottom right.
    plat::ControlTemplate& title = t.add(ControlKind::static_text, IDC_TITLE, "", 7, 7, 255, 10);
    title.style |= plat::SS_CENTER;
    title.anchor = plat::ANCHOR_LEFT | plat::ANCHOR_TOP | plat::ANCHOR_RIGHT;
    plat::ControlTemplate& frame = t.add(ControlKind::static_text, IDC_FRAME, "", 7, 20, 255, 208);
    frame.style |= plat::WS_BORDER;
    frame.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::push_button, IDC_COPY_CHART, "&Copy Chart", 7, 236, 56, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "Done", 212, 236, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

void CFunctionPlotDialog::AddSeries(const std::vector<std::pair<double, double>>& points, const std::string& label,
                                    int style) {
    chart_.series.push_back({points, label});
    styles_.push_back(style);
}

bool CFunctionPlotDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (CImageButton* done = buttons_.FindSubclassedButton(plat::IDOK)) done->SetIcons(8027, 0);
    m_tips.AddTip(IDC_COPY_CHART, "Copy chart to clipboard (Ctrl+C)");
    SetDlgItemText(IDC_TITLE, title_);
    chart_.SubclassDlgItem(IDC_FRAME, this);
    return true;
}

bool CFunctionPlotDialog::OnCommand(int id, int code) {
    if (id == IDC_COPY_CHART && code == plat::BN_CLICKED) {
        chart_.CopyToClipboard();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CFunctionPlotDialog::PreTranslateMessage(plat::Message& message) {
    if (message.kind == plat::Message::Kind::key && message.key.down && message.key.vk == 'C' &&
        IsKeyDown(plat::VK_CONTROL)) {
        chart_.CopyToClipboard();
        return true;
    }
    return CTipsDialog::PreTranslateMessage(message);
}
