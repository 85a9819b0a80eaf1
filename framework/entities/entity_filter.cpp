#include "framework/entities/entity_filter.h"

#include <algorithm>
#include <utility>

#include "framework/entities/view_mapper.h"

namespace {

// Outcode flags in clipping order.
enum : int { kAbove = 1, kBelow = 2, kRight = 4, kLeft = 8 };

}  // namespace

bool CEntityTypeTriple::admits(const CEntity& entity) const {
    return (type_code == kAnyType || type_code == entity.get_type_code()) &&
           (group_code == kAnyGroup || group_code == entity.get_group_code()) &&
           (draw_order == kAnyDrawOrder || draw_order == entity.get_draw_order());
}

CEntityFilter::CEntityFilter() { triples_.reserve(20); }

CEntityFilter::~CEntityFilter() = default;

bool CEntityFilter::match(const CEntity& entity) const {
    if (mode_ < kFilterVertexSelection || mode_ > kFilterDataLinks) return false;
    for (const CEntityTypeTriple& triple : triples_)
        if (triple.admits(entity) && passes_mode(entity)) return true;
    return false;
}

bool CEntityFilter::passes_mode(const CEntity& entity) const {
    if (mode_ != kFilterWholeEntities) return entity.is_visible();
    switch (window_mode_) {
    case kWindowMeets:
        return entity.is_visible() && entity.intersects_window(top_, left_, bottom_, right_, mapper_, view_window_);
    case kWindowInside:
        return entity.is_visible() && GKT_ViewMapper::BoxInsideWindow(entity.get_left(), entity.get_top(), entity.get_right(),
                                                        entity.get_bottom(), left_, top_, right_, bottom_);
    default:
        return true;
    }
}

void CEntityFilter::add_type(int type) { triples_.emplace_back(kAnyDrawOrder, type, kAnyGroup); }

void CEntityFilter::add_triple(int draw_order, int type, int group) { triples_.emplace_back(draw_order, type, group); }

void CEntityFilter::clear() { triples_.clear(); }

void CEntityFilter::copy_triples(CEntityTypeTripleList& target) const { target = triples_; }

bool CEntityFilter::has_type(int type) const {
    return std::any_of(triples_.begin(), triples_.end(),
                       [type](const CEntityTypeTriple& t) { return t.type_code == type; });
}

void CEntityFilter::set_mode(int mode) {
    if (mode >= kFilterVertexSelection && mode <= kFilterDataLinks) mode_ = mode;
}

void CEntityFilter::set_vertex_operation(int operation) {
    if (operation >= kOpSet && operation <= kOpToggle) vertex_operation_ = operation;
}

void CEntityFilter::set_window_mode(int mode) {
    if (mode >= kWindowMeets && mode <= kWindowAnywhere) window_mode_ = mode;
}

void CEntityFilter::set_pick_option(int option) {
    if (option >= kSegmentsAll && option <= kSegmentsHidden) segment_option_ = option;
}

void CEntityFilter::set_window(const DPoint& corner1, const DPoint& corner2) {
    left_ = std::min(corner1.x, corner2.x);
    top_ = std::max(corner1.y, corner2.y);
    right_ = std::max(corner1.x, corner2.x);
    bottom_ = std::min(corner1.y, corner2.y);
}

void CEntityFilter::get_window(double& left, double& top, double& right, double& bottom) const {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

void CEntityFilter::set_device_rect(const plat::Rect& rect) {
    device_rect_ = rect;
    if (device_rect_.left > device_rect_.right) std::swap(device_rect_.left, device_rect_.right);
    if (device_rect_.top > device_rect_.bottom) std::swap(device_rect_.top, device_rect_.bottom);
}

void CEntityFilter::set_view(GKT_ViewMapper* mapper, plat::Wnd* window) {
    mapper_ = mapper;
    view_window_ = window;
}

void CSegmentWindowTest::set_window(double top, double left, double bottom, double right) {
    top_ = top;
    left_ = left;
    bottom_ = bottom;
    right_ = right;
}

void CSegmentWindowTest::set_segment(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
}

int CSegmentWindowTest::outcode(double x, double y) const {
    int code = 0;
    if (y > top_) code |= kAbove;
    if (y < bottom_) code |= kBelow;
    if (x > right_) code |= kRight;
    if (x < left_) code |= kLeft;
    return code;
}

bool CSegmentWindowTest::test() const {
    double x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    int c1 = outcode(x1, y1);
    int c2 = outcode(x2, y2);
    if (!meets_) return c1 == 0 && c2 == 0;
    // Each pass moves an outside end onto an edge and clears that flag, so four
    // passes suffice; the bound only guards against rounding at a corner.
    for (int pass = 0; pass < 8; ++pass) {
        if (c1 & c2) return false;
        if ((c1 | c2) == 0) return true;
        if (c1 == 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(c1, c2);
        }
        if (c1 & kAbove) {
            x1 += (top_ - y1) * (x2 - x1) / (y2 - y1);
            y1 = top_;
        } else if (c1 & kBelow) {
            x1 += (bottom_ - y1) * (x2 - x1) / (y2 - y1);
            y1 = bottom_;
        } else if (c1 & kRight) {
            y1 += (right_ - x1) * (y2 - y1) / (x2 - x1);
            x1 = right_;
        } else {
            y1 += (left_ - x1) * (y2 - y1) / (x2 - x1);
            x1 = left_;
        }
        c1 = outcode(x1, y1);
    }
    return false;
}
