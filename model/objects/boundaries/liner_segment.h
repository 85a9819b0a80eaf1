#pragma once

#include "framework/core/dpoint.h"
#include "plat/types.h"

class GKT_ViewMapper;
namespace plat {
class Dc;
}

// Where a liner line lies on the device: from start to end, moved off the
// world segment's line along its unit normal n = (-dy, dx).
struct CLinerSegmentPlacement {
    plat::Point start;
    plat::Point end;
    DPoint normal;
};

// The placement DrawLinerSegment draws with a pen of pen_width pixels. A liner
// lies beside its edge, offset factor 1 putting the pen's edge on the edge's
// line; the layers of an expanded structural interface (interface set) lie
// on the line (0) and a pen's width to either side (+1 along n, -1 against
// it). Without the view's options (hook 0) nothing is offset.
CLinerSegmentPlacement PlaceLinerSegment(const GKT_ViewMapper& mapper, DPoint p1, DPoint p2, bool shorten, int offset,
                                         bool reverse, bool interface, int pen_width);

// Draws one liner line with the DC's current pen, from P1 to P2 (P2 to P1
// when reversed), both ends pulled in by 0.2 of its length when shortened,
// placed as PlaceLinerSegment says. With orientation, the marks of its two
// sides at its middle: a minus toward the normal, a plus against it. The
// label point, when asked, is the device point along the line at which the
// liner's number goes: a quarter, half or three quarters of the way by the
// offset factor, so that the labels of layers drawn side by side do not
// meet.
void DrawLinerSegment(plat::Dc& dc, GKT_ViewMapper& mapper, const DPoint& p1, const DPoint& p2, bool shorten,
                      bool orientation, int offset, bool reverse, bool interface, plat::Point* label_point);
