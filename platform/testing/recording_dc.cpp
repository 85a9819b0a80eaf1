#include "platform/testing/recording_dc.h"

#include <algorithm>
#include <utility>

#include "platform/src/core/draw_text_layout.h"

namespace {
constexpr int kCharWidth = 7;
constexpr int kCharHeight = 14;
}  // namespace

RecordingDc::RecordingDc(plat::Size size, int dpi) : size_(size), dpi_(dpi) {
    state_.clip = {0, 0, size.cx, size.cy};
}

void RecordingDc::set_clip_box(const plat::Rect& box) { state_.clip = box; }

std::vector<std::size_t> RecordingDc::find(std::string_view name) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].name == name) out.push_back(i);
    return out;
}

std::vector<std::string> RecordingDc::texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (c.name == "TextOut" || c.name == "DrawText") out.push_back(c.text);
    return out;
}

std::size_t RecordingDc::index_of(std::string_view name, std::size_t from) const {
    for (std::size_t i = from; i < calls_.size(); ++i)
        if (calls_[i].name == name) return i;
    return calls_.size();
}

void RecordingDc::log(std::string name, std::vector<int> args, plat::Colour colour, std::string text) {
    calls_.push_back({std::move(name), std::move(args), std::move(text), colour});
}

plat::Pen RecordingDc::SelectObject(const plat::Pen& pen) {
    log("SelectPen", {pen.style, pen.width}, pen.colour);
    return std::exchange(state_.pen, pen);
}

plat::Brush RecordingDc::SelectObject(const plat::Brush& brush) {
    log("SelectBrush", {int(brush.kind), brush.hatch}, brush.colour);
    return std::exchange(state_.brush, brush);
}

plat::Font RecordingDc::SelectObject(const plat::Font& font) {
    log("SelectFont", {font.height, font.width, font.escapement, font.weight}, 0, font.face);
    return std::exchange(state_.font, font);
}

int RecordingDc::SetROP2(int mode) {
    log("SetROP2", {mode});
    return std::exchange(state_.rop2, mode);
}

plat::Colour RecordingDc::SetTextColor(plat::Colour colour) {
    log("SetTextColor", {}, colour);
    return std::exchange(state_.text_colour, colour);
}

plat::Colour RecordingDc::SetBkColor(plat::Colour colour) {
    log("SetBkColor", {}, colour);
    return std::exchange(state_.bk_colour, colour);
}

int RecordingDc::SetBkMode(int mode) {
    log("SetBkMode", {mode});
    return std::exchange(state_.bk_mode, mode);
}

unsigned RecordingDc::SetTextAlign(unsigned flags) {
    log("SetTextAlign", {int(flags)});
    return std::exchange(state_.text_align, flags);
}

int RecordingDc::SetPolyFillMode(int mode) {
    log("SetPolyFillMode", {mode});
    return std::exchange(state_.fill_mode, mode);
}

plat::Point RecordingDc::MoveTo(int x, int y) {
    log("MoveTo", {x, y});
    return std::exchange(state_.position, plat::Point{x, y});
}

bool RecordingDc::LineTo(int x, int y) {
    log("LineTo", {x, y}, state_.pen.colour);
    state_.position = {x, y};
    return true;
}

namespace {
std::vector<int> flatten(const plat::Point* points, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(points[i].x);
        out.push_back(points[i].y);
    }
    return out;
}
std::vector<int> flatten(const plat::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

bool RecordingDc::Polyline(const plat::Point* points, int count) {
    log("Polyline", flatten(points, count), state_.pen.colour);
    return count >= 2;
}

bool RecordingDc::Polygon(const plat::Point* points, int count) {
    log("Polygon", flatten(points, count), state_.pen.colour);
    return count >= 2;
}

bool RecordingDc::Rectangle(int left, int top, int right, int bottom) {
    log("Rectangle", {left, top, right, bottom}, state_.pen.colour);
    return true;
}

bool RecordingDc::Ellipse(int left, int top, int right, int bottom) {
    log("Ellipse", {left, top, right, bottom}, state_.pen.colour);
    return true;
}

bool RecordingDc::Arc(const plat::Rect& box, plat::Point start, plat::Point end) {
    std::vector<int> a = flatten(box);
    a.insert(a.end(), {start.x, start.y, end.x, end.y});
    log("Arc", std::move(a), state_.pen.colour);
    return true;
}

bool RecordingDc::Chord(const plat::Rect& box, plat::Point start, plat::Point end) {
    std::vector<int> a = flatten(box);
    a.insert(a.end(), {start.x, start.y, end.x, end.y});
    log("Chord", std::move(a), state_.pen.colour);
    return true;
}

bool RecordingDc::Pie(const plat::Rect& box, plat::Point start, plat::Point end) {
    std::vector<int> a = flatten(box);
    a.insert(a.end(), {start.x, start.y, end.x, end.y});
    log("Pie", std::move(a), state_.pen.colour);
    return true;
}

void RecordingDc::FillRect(const plat::Rect& rect, const plat::Brush& brush) {
    log("FillRect", flatten(rect), brush.colour);
}

void RecordingDc::FillSolidRect(const plat::Rect& rect, plat::Colour colour) {
    log("FillSolidRect", flatten(rect), colour);
}

bool RecordingDc::FillPolygonRgn(const plat::Point* points, int count, int fill_mode, const plat::Brush& brush) {
    std::vector<int> a = flatten(points, count);
    a.push_back(fill_mode);
    log("FillPolygonRgn", std::move(a), brush.colour);
    return count >= 3;
}

void RecordingDc::InvertRect(const plat::Rect& rect) { log("InvertRect", flatten(rect)); }

void RecordingDc::DrawDragRect(const plat::Rect& rect, plat::Size size, const plat::Rect* last, plat::Size last_size) {
    std::vector<int> a = flatten(rect);
    a.insert(a.end(), {size.cx, size.cy});
    if (last) {
        const std::vector<int> l = flatten(*last);
        a.insert(a.end(), l.begin(), l.end());
        a.insert(a.end(), {last_size.cx, last_size.cy});
    }
    log("DrawDragRect", std::move(a));
}

void RecordingDc::BitBlt(int x, int y, int w, int h, const plat::Image& src, int sx, int sy) {
    log("BitBlt", {x, y, w, h, sx, sy, src.width(), src.height()});
}

bool RecordingDc::TextOut(int x, int y, std::string_view text) {
    log("TextOut", {x, y}, state_.text_colour, std::string(text));
    return true;
}

int RecordingDc::DrawText(std::string_view text, plat::Rect& rect, unsigned format) {
    const plat::Size extent = GetTextExtent(text);
    if ((format & plat::DT_CALCRECT) && (format & plat::DT_WORDBREAK) && !(format & plat::DT_SINGLELINE)) {
        // Wrapped as every Dc wraps, in the fixed character width.
        plat::detail::DrawTextLayout layout;
        plat::detail::layout_draw_text(
            text, rect, format, [this](std::string_view line) { return GetTextExtent(line).cx; }, kCharHeight,
            layout);
        return layout.result;
    }
    if (format & plat::DT_CALCRECT) {
        rect.right = rect.left + extent.cx;
        rect.bottom = rect.top + extent.cy;
        return extent.cy;
    }
    log("DrawText", {rect.left, rect.top, rect.right, rect.bottom, int(format)}, state_.text_colour,
        std::string(text));
    return extent.cy;
}

plat::Size RecordingDc::GetTextExtent(std::string_view text) const {
    if (text.empty()) return {0, 0};
    return {int(text.size()) * kCharWidth, kCharHeight};
}

plat::TextMetrics RecordingDc::GetTextMetrics() const {
    return {kCharHeight, kCharHeight - 3, 3, kCharWidth};
}

int RecordingDc::SaveDC() {
    saved_.push_back(state_);
    log("SaveDC", {int(saved_.size())});
    return int(saved_.size());
}

bool RecordingDc::RestoreDC(int level) {
    const int depth = int(saved_.size());
    const int target = level > 0 ? level : depth + level + 1;
    if (target < 1 || target > depth) return false;
    state_ = saved_[std::size_t(target - 1)];
    saved_.resize(std::size_t(target - 1));
    log("RestoreDC", {level});
    return true;
}

int RecordingDc::IntersectClipRect(int left, int top, int right, int bottom) {
    log("IntersectClipRect", {left, top, right, bottom});
    plat::Rect& c = state_.clip;
    c = {std::max(c.left, left), std::max(c.top, top), std::min(c.right, right), std::min(c.bottom, bottom)};
    if (c.is_empty()) {
        c = {};
        return plat::NULLREGION;
    }
    return plat::SIMPLEREGION;
}

int RecordingDc::GetClipBox(plat::Rect& box) const {
    box = state_.clip;
    return box.is_empty() ? plat::NULLREGION : plat::SIMPLEREGION;
}

int RecordingDc::GetDeviceCaps(int index) const {
    switch (index) {
        case plat::HORZRES: return size_.cx;
        case plat::VERTRES: return size_.cy;
        case plat::LOGPIXELSX:
        case plat::LOGPIXELSY: return dpi_;
        case plat::BITSPIXEL: return 32;
        case plat::PLANES: return 1;
        case plat::HORZSIZE: return size_.cx * 254 / (dpi_ * 10);
        case plat::VERTSIZE: return size_.cy * 254 / (dpi_ * 10);
        default: return 0;
    }
}
