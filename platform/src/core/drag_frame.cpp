#include "plat/gdi.h"

#include <algorithm>
#include <utility>

namespace plat {

std::vector<Rect> drag_frame_bands(const Rect& rect, Size size) {
    std::vector<Rect> bands;
    if (rect.is_empty()) return bands;
    const int cx = std::max(0, size.cx), cy = std::max(0, size.cy);
    const Rect inner{rect.left + cx, rect.top + cy, rect.right - cx, rect.bottom - cy};
    if (inner.is_empty()) {
        bands.push_back(rect);
        return bands;
    }
    const Rect candidates[] = {
        {rect.left, rect.top, rect.right, inner.top},
        {rect.left, inner.bottom, rect.right, rect.bottom},
        {rect.left, inner.top, inner.left, inner.bottom},
        {inner.right, inner.top, rect.right, inner.bottom},
    };
    for (const Rect& r : candidates)
        if (!r.is_empty()) bands.push_back(r);
    return bands;
}

void DragFrame::set_frame(const Rect& rect, Size border) {
    const Rect next = rect.is_empty() ? Rect{} : rect;
    if (next == frame_ && (next.is_empty() || border == border_)) return;
    if (!frame_.is_empty()) invalid_.push_back(frame_);
    if (!next.is_empty()) invalid_.push_back(next);
    frame_ = next;
    border_ = next.is_empty() ? Size{} : border;
}

void DragFrame::clear() { set_frame({}, {}); }

void DragFrame::DrawDragRect(const Rect& rect, Size size, const Rect*, Size) {
    // The kept frame is the one on screen, whatever the tracker remembers.
    set_frame(rect, size);
}

std::vector<Rect> DragFrame::take_invalid() { return std::exchange(invalid_, {}); }

namespace {

// The pixels a line may touch, a pixel beyond its ends.
Rect line_bounds(const OverlayLine& line) {
    return {std::min(line.from.x, line.to.x) - 1, std::min(line.from.y, line.to.y) - 1,
            std::max(line.from.x, line.to.x) + 2, std::max(line.from.y, line.to.y) + 2};
}

}  // namespace

void DragFrame::set_overlay(std::vector<OverlayLine> lines) {
    if (lines == overlay_) return;
    for (const OverlayLine& line : overlay_) invalid_.push_back(line_bounds(line));
    for (const OverlayLine& line : lines) invalid_.push_back(line_bounds(line));
    overlay_ = std::move(lines);
}

std::vector<Rect> DragFrame::take_stale(bool& all) {
    all = std::exchange(all_stale_, false);
    return std::exchange(stale_, {});
}

void DragFrame::paint(Dc& dc) const {
    if (!kept_.empty()) dc.BitBlt(0, 0, kept_.width(), kept_.height(), kept_, 0, 0);
    for (const Rect& band : drag_frame_bands(frame_, border_)) dc.InvertRect(band);
    if (overlay_.empty()) return;
    const int old_mode = dc.SetBkMode(TRANSPARENT);
    const Pen old_pen = dc.GetPen();
    for (const OverlayLine& line : overlay_) {
        dc.SelectObject(Pen{line.style, 1, line.colour});
        dc.MoveTo(line.from);
        dc.LineTo(line.to);
    }
    dc.SelectObject(old_pen);
    dc.SetBkMode(old_mode);
}

}  // namespace plat
