#pragma once

#include "framework/core/dpoint.h"
#include "framework/entities/shape_styles.h"
#include "plat/gdi.h"

// A liner moment at a node: its point and its value.
class CMomentSymbolShape : public GKT_Shape {
public:
    DPoint point{0.0, 0.0};
    double moment = 0.0;
};

// A liner hinge at a node.
class CHingeSymbolShape : public GKT_Shape {
public:
    DPoint point{0.0, 0.0};
};

// Draws a liner moment: a dot at the node, a half circle round it with an
// arrow at its top (the right half for a moment of 0 or more, the left half
// for a negative one) and, with labels on, "M = " and the value beside it.
// The outline is the style colour darkened, the fill the style colour
// lightened; sizes of 0.09, 0.03 and 0.06 inch at the symbol scale.
class CMomentSymbolStyle : public GKT_ShapeStyle {
public:
    explicit CMomentSymbolStyle(std::string name);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;

    const plat::Pen& pen() const { return pen_; }
    const plat::Brush& brush() const { return brush_; }
    // The arc's radii, the dot's and the hinge's outer circle's, in device pixels.
    double arc_x() const { return arc_x_; }
    double arc_y() const { return arc_y_; }
    double dot_x() const { return dot_x_; }
    double dot_y() const { return dot_y_; }
    double ring_x() const { return ring_x_; }
    double ring_y() const { return ring_y_; }

protected:
    plat::Pen pen_;
    plat::Brush brush_;
    double arc_x_ = 0.0, arc_y_ = 0.0;
    double dot_x_ = 0.0, dot_y_ = 0.0;
    double ring_x_ = 0.0, ring_y_ = 0.0;
};

// Draws a liner hinge: a white circle with a dot of the style colour in it.
class CHingeSymbolStyle : public CMomentSymbolStyle {
public:
    explicit CHingeSymbolStyle(std::string name);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;
};
