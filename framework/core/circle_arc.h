#pragma once

#include "framework/core/dpoint.h"

class CPointList;

// Circles through points and circular arcs as point runs. Angles are in
// degrees, counter-clockwise from the positive x axis. A count n is the number
// of angular steps; the arc forms fill (replace the content of) the output.

// False with centre (0, 0) and radius 0 when the points are collinear.
bool CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                       double& cx, double& cy, double& radius);
// reversed exchanges the first and third point before solving; the tolerance
// is relative with no lower bound.
bool ArcCenterFrom3Points(const DPoint& p1, const DPoint& p2, const DPoint& p3, DPoint& centre,
                          bool reversed);

// From start through the middle point to end: start, n rotated points (the
// last at end up to rounding), then end itself. n <= 0 means 20. Degenerate
// points give a straight run, a circle over a diameter or the single point.
void ArcThrough3Points(const DPoint& start, const DPoint& middle, const DPoint& end, int n,
                       CPointList& out);

// Counter-clockwise from the start angle to the end angle; equal angles give
// the full circle.
void ArcFromCenterRadiusAngles(const DPoint& centre, double radius, double startAngle,
                               double endAngle, int n, CPointList& out);

// The DXF bulge between two vertices: tan(included angle / 4), positive for a
// counter-clockwise arc from start to end.
void ArcFromBulge(const DPoint& start, const DPoint& end, double bulge, int n, CPointList& out);

// From start around the centre to the ray through end, in the given sense.
void ArcFromCenterAndEndpoints(const DPoint& start, const DPoint& end, const DPoint& centre, int n,
                               CPointList& out, bool counterClockwise);

// From start around the centre through the sweep (negative: clockwise).
void ArcFromCenterStartSweep(const DPoint& start, const DPoint& centre, double sweep, int n,
                             CPointList& out);

// The forms above with the step count chosen from a target segment length:
// the length of the 20-step arc over the target, truncated, at least 2 and at
// most kMaxArcSteps. A target that is not a positive number keeps 20 steps.
constexpr int kMaxArcSteps = 100000;
void ArcThrough3PointsBySegmentLength(const DPoint& start, const DPoint& middle, const DPoint& end,
                                      double segmentLength, CPointList& out);
void ArcFromCenterAndEndpointsBySegmentLength(const DPoint& start, const DPoint& end,
                                              const DPoint& centre, double segmentLength,
                                              CPointList& out, bool counterClockwise);
void ArcFromCenterStartSweepBySegmentLength(const DPoint& start, const DPoint& centre,
                                            double sweep, double segmentLength, CPointList& out);
