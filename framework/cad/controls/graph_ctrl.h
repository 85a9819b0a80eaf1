#pragma once

#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/types.h"

class CRowEditGrid;
struct CPolyVertex;

// A small XY line graph drawn by the program itself: a framed plot area
// with interior ticks, dotted grid lines, tick labels, axis titles and a
// polyline through the points with square markers; linear or logarithmic
// axes with automatic or fixed ranges. It copies its picture to the
// clipboard.
class CGraphCtrl : public plat::ControlWnd {
public:
    static constexpr const char* kClassName = "ZTGraph_Control";
    static constexpr int kCopyCommand = 57634;

    struct Point {
        double x = 0.0, y = 0.0;
        bool selected = false, x_locked = false, y_locked = false;
    };
    // An axis's range; a logarithmic one in decades.
    struct Range {
        double low = 0.0, high = 1.0;
    };

    CGraphCtrl();
    ~CGraphCtrl() override;

    // Decades around the points' y values (one more on each side when they
    // lie in one decade); y divisions one less than the decades. Points not
    // above 0 count for nothing.
    void SetLogAxisRange(const std::vector<Point>& points);
    void SetLogXAxisRange(const std::vector<Point>& points);
    // Whole numbers around the x values widened to tidy ends.
    void SetLinearAxisRange(const std::vector<Point>& points);
    void SetLinearYAxisRange(const std::vector<Point>& points);

    // The ranges the labels and the curve use.
    Range XRange() const;
    Range YRange() const;
    // The tick labels of an axis, lowest first.
    std::vector<std::string> XLabels() const;
    std::vector<std::string> YLabels() const;

    // Draws the whole graph for a client size.
    void Draw(plat::Dc& dc, plat::Size size) const;
    // The picture of the client size on the clipboard; false when it cannot go.
    bool OnEditCopy();

    // The plot area of a client size, where the axes' ends lie.
    static plat::Rect PlotArea(const CGraphCtrl& graph, plat::Size size);
    // A point's place in the client area; false when an axis cannot show it.
    bool ToClient(const Point& point, plat::Size size, plat::Point& out) const;

    void on_paint(plat::Dc& dc) override;
    // The left button picks a point's marker and drags it.
    void on_mouse(const plat::MouseInput& input) override;

    std::vector<Point> points;
    plat::Colour background = plat::rgb(255, 255, 255);
    plat::Colour frame_colour = plat::rgb(0, 0, 0);
    double margin_x = 0.13, margin_y = 0.13;
    double shift_x = 0.02, shift_y = 0.02;
    double tick_x = 0.02, tick_y = 0.02;
    bool box = true;
    int x_divisions = 4, y_divisions = 4;
    bool grid_lines = true;
    plat::Colour grid_colour = plat::rgb(200, 220, 255);
    plat::Colour curve_colour = plat::rgb(255, 55, 55);
    std::string x_title, y_title;
    Range x_range, y_range;
    int marker_radius = 3;
    plat::Colour marker_colour = plat::rgb(130, 0, 0);
    bool markers = true;
    bool x_range_fixed = false, y_range_fixed = false;
    bool x_log = false, y_log = false;
    bool x_nice = false, y_nice = false;
    // The point being dragged; -1 for none.
    int dragged_point = -1;
    // A drag never moves a point's x to or past a neighbour's.
    bool keep_x_increasing = false;
    bool points_draggable = true;

protected:
    // A drag moved the point.
    virtual void OnPointDragged(int index) { (void)index; }
    // The mouse moved, no point dragged: the point nearest it (-1 for none).
    virtual void OnNearestPoint(int index) { (void)index; }

private:
    // The plot area and the ranges of a client size, worked out once for
    // every point drawn or tested.
    struct Mapping {
        plat::Rect area;
        Range x, y;
    };
    Mapping mapping(plat::Size size) const;
    bool map(const Mapping& m, const Point& p, plat::Point& out) const;
    void drag_to(plat::Point at, plat::Size size);
    int nearest_point(plat::Point at, plat::Size size) const;
    Range data_range(bool y) const;
    std::vector<std::string> labels(bool y) const;
};

// Subclasses the dialog's control with the graph once.
bool DDX_GraphControl(plat::Dialog* dialog, int id, CGraphCtrl& graph);

// A graph of a point table's rows.
class CGridLinkedGraph : public CGraphCtrl {
public:
    void SetGrid(CRowEditGrid* grid) { grid_ = grid; }
    // The table's rows up to the first bad one, repainted; a point keeps
    // its locks and its selection by its place.
    void RedrawFromGrid();

protected:
    // The dragged point written into its table row.
    void OnPointDragged(int index) override;
    // The table row of the point nearest the mouse highlighted.
    void OnNearestPoint(int index) override;

private:
    int highlighted_ = -1;
    CRowEditGrid* grid_ = nullptr;
};
