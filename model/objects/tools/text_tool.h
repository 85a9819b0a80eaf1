#pragma once

#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "model/objects/tools/label_painter.h"
#include "model/objects/tools/measure.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// The names found between "<<" and ">>" in a text, left to right; an opening
// "<<" without its ">>" ends the scan.
std::vector<std::string> ScanFieldNames(const std::string& text);

// A text in a label box: vertex 0 is the anchor (the label's top-left corner
// before rotation), vertex 1 the control point of the leader line, shown when
// the text holds a field name.
class CMeasure_TextBox : public CMeasure {
    MEASURE_DECLARE_TOOL(CMeasure_TextBox, "Text Box")

public:
    CMeasure_TextBox();
    ~CMeasure_TextBox() override;

    // Both rescan the field names of the text they bring.
    bool exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context) override;
    void copy_from(const CEntity* source) override;
    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void ApplyProperties(CMeasureProperties& properties) override;
    // value is "rotation_degrees_ccw".
    void SetLabelOptions(int value, bool dimension_units, bool exterior_line) override;
    bool GetFlagA() const override;
    bool GetFlagB() const override;
    bool GetFlagC() const override;
    bool GetFlagD() const override;
    bool GetFlagE() const override;
    // Also scans the text's field names.
    void SetText(const std::string& text) override;

    const std::vector<std::string>& GetFieldNames() const { return m_field_names; }
    bool HasFieldNames() const { return !m_field_names.empty(); }
    int GetRotation() const { return m_rotation_degrees_ccw; }
    // The leader is drawn: a field name and either "is_exterior_line" or a grip drag.
    bool ShowsLeader() const;

    // The label box's four device corners turned with the text; false when the
    // font is too small to draw (no mapper's dc is needed: dc is measured on).
    bool GetTextCorners(plat::Dc& dc, GKT_ViewMapper& mapper, plat::Point corners[4]) const;

    // What a pick at the device point answers: the move cursor, the control
    // point's cursor or the arrow (the dc measures the text).
    int CursorAt(plat::Dc& dc, GKT_ViewMapper& mapper, plat::Point device_point) const;

protected:
    void PreparePainter(CLabelPainter& painter) const;

    std::vector<std::string> m_field_names;
};

// The contour label: a text box under its own item type.
class CMeasure_ContourLabels : public CMeasure_TextBox {
    MEASURE_DECLARE_TOOL(CMeasure_ContourLabels, "Contour Label")

public:
    CMeasure_ContourLabels();
    ~CMeasure_ContourLabels() override;
};
