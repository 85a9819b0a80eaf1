#pragma once

#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// A line chart drawn by the program itself: curves of (x, y) points with a
// legend when there are several, axis titles and an optional logarithmic y
// axis; it copies its picture to the clipboard.
class CChart2D : public plat::ControlWnd {
public:
    struct Series {
        std::vector<std::pair<double, double>> points;
        std::string label;
    };

    // "0.0e-#0": one decimal, the exponent's sign only when negative.
    static std::string LogLabel(double value);
    // Whether the chart shows a legend for so many series.
    static bool HasLegend(std::size_t series) { return series > 1; }

    void Draw(plat::Dc& dc, plat::Size size) const;
    bool CopyToClipboard() const;
    void on_paint(plat::Dc& dc) override;

    std::vector<Series> series;
    std::string x_title, y_title;
    bool log_y = false;
    // The curves' colours, one per series in turn.
    static const std::vector<plat::Colour>& Palette();
};

// "Plot Function": the chart of one or more curves with a title, axis
// titles and a button (and Ctrl+C) that copies it.
class CFunctionPlotDialog : public CTipsDialog {
public:
    enum : int { IDD = 10057, IDC_TITLE = 16462, IDC_FRAME = 16628, IDC_COPY_CHART = 16503 };

    explicit CFunctionPlotDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetTitle(const std::string& text) { title_ = text; }
    void SetXAxisTitle(const std::string& text) { chart_.x_title = text; }
    void SetYAxisTitle(const std::string& text) { chart_.y_title = text; }
    // The style is kept for callers that give one; every curve is a line.
    void AddSeries(const std::vector<std::pair<double, double>>& points, const std::string& label, int style = 0);
    void SetLogScale() { chart_.log_y = true; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(plat::Message& message) override;

    const CChart2D& chart() const { return chart_; }
    const std::string& title() const { return title_; }

private:
    CChart2D chart_;
    std::string title_;
    std::vector<int> styles_;
    CImageButton buttons_;
};
