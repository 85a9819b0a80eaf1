#include "plat/metafile_dc.h"

#include <utility>

namespace plat {

MetafileDc::Recorder* MetafileDc::recording() const {
    return recorder_ && recorder_->recording() ? recorder_ : nullptr;
}

Point MetafileDc::MoveTo(int x, int y) {
    if (Recorder* r = recording()) r->record_move_to({x, y});
    return std::exchange(state().cp, Point{x, y});
}

bool MetafileDc::LineTo(int x, int y) {
    if (Recorder* r = recording()) {
        r->use_line();
        r->record_line_to({x, y});
    }
    state().cp = {x, y};
    return true;
}

bool MetafileDc::Polyline(const Point* points, int count) {
    if (!points || count < 2) return false;
    if (Recorder* r = recording()) {
        r->use_line();
        r->record_polyline(points, count);
    }
    return true;
}

bool MetafileDc::Polygon(const Point* points, int count) {
    if (!points || count < 2 || (recorder_ && count > recorder_->most_polygon_points())) return false;
    if (Recorder* r = recording()) {
        r->use_figure();
        r->record_polygon(points, count);
    }
    return true;
}

bool MetafileDc::Rectangle(int left, int top, int right, int bottom) {
    if (Recorder* r = recording()) {
        r->use_figure();
        r->record_rectangle({left, top, right, bottom});
    }
    return true;
}

bool MetafileDc::Ellipse(int left, int top, int right, int bottom) {
    if (Recorder* r = recording()) {
        r->use_figure();
        r->record_ellipse({left, top, right, bottom});
    }
    return true;
}

bool MetafileDc::Arc(const Rect& box, Point start, Point end) {
    if (Recorder* r = recording()) {
        r->use_line();
        r->record_arc(box, start, end);
    }
    return true;
}

bool MetafileDc::Chord(const Rect& box, Point start, Point end) {
    if (Recorder* r = recording()) {
        r->use_figure();
        r->record_chord(box, start, end);
    }
    return true;
}

bool MetafileDc::Pie(const Rect& box, Point start, Point end) {
    if (Recorder* r = recording()) {
        r->use_figure();
        r->record_pie(box, start, end);
    }
    return true;
}

void MetafileDc::FillRect(const Rect& rect, const Brush& brush) {
    if (Recorder* r = recording()) r->record_fill(rect, brush);
}

void MetafileDc::FillSolidRect(const Rect& rect, Colour colour) { FillRect(rect, Brush::solid(colour & 0xffffff)); }

void MetafileDc::InvertRect(const Rect& rect) {
    if (Recorder* r = recording()) r->record_invert(rect);
}

int MetafileDc::IntersectClipRect(int left, int top, int right, int bottom) {
    if (Recorder* r = recording()) r->record_clip({left, top, right, bottom});
    return narrow_clip({left, top, right, bottom});
}

}  // namespace plat
