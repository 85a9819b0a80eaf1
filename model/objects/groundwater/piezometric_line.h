#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/dpoint.h"
#include "framework/entities/poly_line.h"

class CAnnotationPainter;

// An open polyline giving the water table, drawn with two water-level symbols
// carrying its number.
class CPiezometricLineEntity : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(CPiezometricLineEntity, CPolyLine)

public:
    CPiezometricLineEntity();
    ~CPiezometricLineEntity() override;

    std::string get_type_name(bool plural) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;
    void extend_extents(const CPolyVertex& vertex) override;
    void recalc_extents() override;

    // -1 until a number is given.
    int GetNumber() const { return number_; }
    void SetNumber(int number) { number_ = number; }
    bool IsLabelShown() const { return label_shown_ != 0; }
    void SetLabelShown(bool on) { label_shown_ = on ? 1 : 0; }

    // The two label places (world) and their angles (radians).
    DPoint GetLabelPoint(int i) const;
    double GetLabelAngle(int i) const;
    // Places both labels along the line; nothing with fewer than two vertices.
    void LayOutLabels() const;

private:
    void draw_symbol(plat::Dc& dc, GKT_ViewMapper& mapper, int i, plat::Colour colour);

    std::uint8_t label_shown_ = 1;
    std::int32_t number_ = -1;
    std::unique_ptr<CAnnotationPainter> painter_;
    // Laid out again when the extents change; appending vertices one by one
    // only marks the layout due, so that building a long line stays linear.
    mutable DPoint label_point_[2] = {{0, 0}, {0, 0}};
    mutable double label_angle_[2] = {0.0, 0.0};
    mutable bool layout_due_ = false;
};
