#pragma once

#include "plat/recording_dc.h"

namespace plat {

// What the metafile Dcs' figures share: each drawing call takes the same
// steps in both (its arguments checked, the pen, or pen and brush, made
// current in the player, the figure recorded, the current position or clip
// kept), and only the records differ. A writer hands in its Recorder, which
// writes its own format; nothing is recorded once the writer says it no
// longer records (the metafile is closed).
class MetafileDc : public RecordingDc {
public:
    using Dc::Ellipse;
    using Dc::IntersectClipRect;
    using Dc::LineTo;
    using Dc::MoveTo;
    using Dc::Polygon;
    using Dc::Polyline;
    using Dc::Rectangle;

    Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool Polyline(const Point* points, int count) override;
    bool Polygon(const Point* points, int count) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Arc(const Rect& box, Point start, Point end) override;
    bool Chord(const Rect& box, Point start, Point end) override;
    bool Pie(const Rect& box, Point start, Point end) override;
    void FillRect(const Rect& rect, const Brush& brush) override;
    void FillSolidRect(const Rect& rect, Colour colour) override;
    void InvertRect(const Rect& rect) override;
    int IntersectClipRect(int left, int top, int right, int bottom) override;

protected:
    // One writer's records of the figures, called only while it records.
    class Recorder {
    public:
        virtual bool recording() const = 0;
        // The most points one polygon record holds.
        virtual int most_polygon_points() const = 0;
        // The state's pen (and ROP2 mode) for a line; its pen and brush (and
        // modes) for a figure.
        virtual void use_line() = 0;
        virtual void use_figure() = 0;
        virtual void record_move_to(Point to) = 0;
        virtual void record_line_to(Point to) = 0;
        virtual void record_polyline(const Point* points, int count) = 0;
        virtual void record_polygon(const Point* points, int count) = 0;
        virtual void record_rectangle(const Rect& box) = 0;
        virtual void record_ellipse(const Rect& box) = 0;
        virtual void record_arc(const Rect& box, Point start, Point end) = 0;
        virtual void record_chord(const Rect& box, Point start, Point end) = 0;
        virtual void record_pie(const Rect& box, Point start, Point end) = 0;
        // The rectangle filled by the brush alone, whatever the pen and the
        // ROP2 mode; inverted.
        virtual void record_fill(const Rect& rect, const Brush& brush) = 0;
        virtual void record_invert(const Rect& rect) = 0;
        virtual void record_clip(const Rect& rect) = 0;

    protected:
        ~Recorder() = default;
    };

    MetafileDc() = default;
    // Called by the writer once its recorder is made; it outlives every
    // drawing call.
    void set_recorder(Recorder& recorder) { recorder_ = &recorder; }

private:
    // Null only while the writer is being made.
    Recorder* recording() const;

    Recorder* recorder_ = nullptr;
};

}  // namespace plat
