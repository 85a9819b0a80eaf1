#pragma once

#include <array>
#include <string>

#include "framework/cad/view/view_cad.h"
#include "framework/core/dpoint.h"
#include "framework/entities/entity_filter.h"

// How a typed point is meant: the point itself, a step from the last
// point, or a distance and an angle in degrees from it.
class GKT_PickQuery;

enum class TypedPointKind : int { absolute = 1, relative = 2, distance_angle = 3 };

// The typed numbers of "x,y", "@dx,dy" or "@dist<angle"; false when the
// text holds no two numbers in one of these forms (kind null: "@" is not
// allowed). An exponent belongs to its number ("1e3,2" is 1000 and 2);
// "inf", "nan" and numbers beyond a double are refused.
bool ParseCoordinateText(const std::string& text, DPoint& numbers, TypedPointKind* kind);
// The plain reader of two typed numbers (a zoom window's corners, a point
// to add): no "@"; the first number is x and the next one, after another
// character, is y, whatever follows it. An exponent belongs to its number;
// "inf", "nan" and numbers beyond a double are refused, as is a text
// without two numbers.
bool ParsePlainPointText(const std::string& text, DPoint& point);

// The model view's first layer: the framework's CAD view with the modeler's
// world window, the fit of the drawing to the window, the typed points of
// the command line and the snapped point under the mouse.
class CInterfaceView : public GKT_ViewCAD {
public:
    static constexpr plat::ClassInfo class_info{"CInterfaceView", &GKT_ViewCAD::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // The messages that explain the typed forms: with a kind asked for the
    // three forms, without one the absolute form alone. A blank follows each
    // comma: in the dialog font "x,y" reads as "x.y".
    static constexpr const char kTypedFormsMessage[] =
        "Please enter command line coordinates in the form:\n  - absolute:\t\tx, y   (e.g. 2.5, 10.4)\n"
        "  - relative:\t\t@dx, dy   (e.g. @10.5, -1.0)\n  - distance & angle:\t@dist<angle   (e.g. @5.5<90)\n";
    static constexpr const char kAbsoluteFormMessage[] =
        "Please enter command line coordinates in the form x, y (e.g. 2.5, 10.4)";
    // The snapping looks this far for a point.
    static constexpr double kSnapDistance = 1000.0;
    // The world window's width and height before anything is drawn.
    static constexpr double kFirstWindow = 200.0;

    // A world window of 200 by 200 with (-100, 100) at the top-left of an
    // 800 by 600 device window; the drawing is fitted at the first draw.
    CInterfaceView();

    void OnInitialUpdate() override;
    void OnDraw(plat::Dc& dc) override;
    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_wheel(const plat::WheelInput& wheel) override;
    void on_hover(plat::Point client, unsigned flags) override;
    void on_leave() override;

    // The view's mapper (the framework's get_mapper).
    GKT_ViewMapper* GetMapper() { return get_mapper(); }

    // The whole drawing in the window: the extents' top-left at the
    // window's, scaled so that the drawing fits. Extents without an area
    // keep the first 200 by 200 window, centred on them.
    void ZoomToExtents();
    void FitMapperToExtents();
    bool fit_pending() const { return fit_pending_; }
    // The mapper zooms by the wheel about the point (screen coordinates).
    bool OnMouseWheel(unsigned flags, int delta, plat::Point screen);
    // While an operation runs, the object-snap marker goes to the candidate
    // nearest the point; true when it moved.
    bool OsnapHover(int x, int y);
    // The running operation redraws its rubber band and cursor where the
    // mouse is, while it is over the view.
    void RefreshCursor();
    plat::Point cursor_point() const { return cursor_; }
    DPoint GetCursorWorldPoint();
    // Parses the command line's text; on failure tells the user the forms.
    bool ParseTypedPoint(const std::string& text, DPoint& point, TypedPointKind* kind);
    // The snapped world point at the device point.
    DPoint GetSnappedPoint(plat::Point device, bool all_entities, bool show_marker);
    // The pick, vertex, segment and data-link filters of the framework's
    // editing states; emptied when an interaction ends.
    std::array<CEntityFilter, 4>& filters() { return filters_; }
    void reset_filters();
    // The entity that snap and pick queries leave aside; none here.
    virtual CEntity* snap_filter() { return nullptr; }
    // Points a snap may also land on besides the entities'; none here.
    virtual void add_snap_candidates(GKT_PickQuery& /*query*/) {}
    // Whether an operation runs: the framework's tool, or a derived view's
    // mode.
    virtual bool mode_running() const;

protected:
    // Where the mouse is, for views that route its messages themselves.
    void set_cursor_point(plat::Point point) {
        cursor_ = point;
        pointer_inside_ = true;
    }

private:

    std::array<CEntityFilter, 4> filters_;
    bool fit_pending_ = true;
    // Where the mouse last was over the view (client coordinates).
    plat::Point cursor_{0, 0};
    // The mouse is over the view: it has moved there since it last left.
    bool pointer_inside_ = false;
};
