#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "framework/entities/annotation_painter.h"
#include "framework/entities/poly_line.h"
#include "model/objects/tools/label_painter.h"
#include "plat/types.h"

// Entity type code shared by every drawing tool (filter slot 0 of the manager).
constexpr int kMeasureEntityType = 1000;

// Tool codes; 12059 and 12065 are no tools.
enum : int {
    kToolMeasure = 12050,
    kToolArrow = 12051,
    kToolTextBox = 12052,
    kToolRectangle = 12053,
    kToolCircle = 12054,
    kToolLine = 12055,
    kToolAxes = 12056,
    kToolContourLabel = 12057,
    kToolImage = 12058,
    kToolDimLength = 12060,
    kToolDimAngle = 12061,
    kToolPolyLine = 12062,
    kToolPolyGon = 12063,
    kToolPencil = 12064,
    kToolWaterLevel = 12066,
};

// Dimension styles.
enum : int { kDimAligned = 12101, kDimHorizontal = 12102, kDimVertical = 12103 };
// How a dimension's measured value and the tool text combine.
enum : int { kDimTextThenValue = 12230, kDimValueOnly = 12231, kDimValueThenText = 12232, kDimTextOnly = 12233 };
// Image scaling styles.
enum : int { kImageScaleFirst = 12201, kImageScaleSecond = 12202 };

// Capabilities the tools answer true for (the data-tip capability 110 is not among them).
enum : int { kMeasureCapabilityA = 111, kMeasureCapabilityB = 112 };

// The item type stored under "item_type" for a tool code; null for a code that
// is no tool.
const char* MeasureItemType(int tool_code);

// Whether the segment a-b meets the closed box, by Liang-Barsky clipping: the
// pick and window tests of the tools' lines, in world or in device units.
bool SegmentMeetsBox(double ax, double ay, double bx, double by, double min_x, double min_y, double max_x,
                     double max_y);

// The label font of a tool: point size and the logical-font fields the record
// stores. valid is false for a font of zeros.
struct CMeasureLabelFont {
    int points = 10;
    int weight = 400;
    bool italic = false;
    std::string face = "Arial";
    bool valid = true;
};

// The property record a dialog hands to CMeasure::ApplyProperties. Switches
// are 32-bit fields of which only the low byte counts (MeasureSwitch).
struct CMeasureProperties {
    double arc_begin = 0.0;
    double arc_end = 360.0;
    std::int32_t is_arc = 0;
    std::int32_t is_circle = 0;
    std::int32_t arrow_at_head = 0;
    std::int32_t arrow_at_tail = 0;
    std::int32_t axis_left = 0;
    std::int32_t axis_right = 0;
    std::int32_t axis_top = 0;
    std::int32_t axis_bottom = 0;
    std::int32_t axis_global_coords = 1;
    std::int32_t is_hatched_interior = 0;
    int hatch_style_index = 2;
    std::int32_t is_filled = 0;
    int line_weight = 1;
    plat::Colour fill_colour = plat::rgb(0, 0, 255);
    plat::Colour line_colour = plat::rgb(0, 0, 128);
    DPoint first_point{1.0, 1.0};
    DPoint second_point{0.0, 0.0};
    int font_points = 10;
    int font_weight = 400;
    std::int32_t italic = 0;
    const std::string* face_name = nullptr;
    const std::string* text = nullptr;
};

inline bool MeasureSwitch(std::int32_t value) { return (value & 0xFF) != 0; }

// The file and image settings of CMeasure::ApplyImageSettings.
struct CMeasureImageSettings {
    std::string path;
    std::string alternative_path;
    int scale_style = kImageScaleFirst;
    bool move_locked = false;
    bool transparent = false;
    bool alpha = false;
    plat::Colour transparent_colour = plat::rgb(255, 255, 255);
    int alpha_percent = 20;
    bool behind_geometry = false;
};

// Base of the annotation and measuring tools drawn over the model: a polyline
// whose vertices are the control points, one record of style values shared by
// all tools (each uses a few), a tool code, a text and a label painter. The
// framework's drawing states enter it through the GKT_DrawingTool operations.
class CMeasure : public CPolyLine, public GKT_DrawingTool {
    PLAT_DECLARE_DYNAMIC(CMeasure, CPolyLine)

public:
    CMeasure();
    ~CMeasure() override;

    // CEntity's interface.

    void set_grip_edit(bool editing) override;
    int get_anchor_count() const override;
    DPoint get_anchor(int index) const override;
    // The tool record; false (nothing written) for a code without an item type.
    // Reading errors are GKT_FileSectionExceptions of the section.
    bool exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context) override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    bool translate(double dx, double dy) override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void copy_from(const CEntity* source) override;
    bool backup_geometry() override;
    bool restore_geometry() override;

    // Operations the tools add, in declaration order.

    virtual void SetFirstPoint(double x, double y);
    virtual void SetSecondPoint(double x, double y);
    virtual DPoint GetFirstPoint() const;
    virtual DPoint GetSecondPoint() const;
    virtual void ApplyProperties(CMeasureProperties& properties);
    virtual void SetAxisSpacing(double x_spacing, double y_spacing, bool fixed);
    virtual void ApplyImageSettings(const CMeasureImageSettings& settings);
    // Dimension tools: vertices from index 2, then the switches and the style;
    // polylines: vertices from index 2 only.
    virtual void SetExtraPoints(const CPointList& points, bool extension_line, bool primary_line,
                                int dimension_style);
    virtual void SetDimensionOptions(int convert_to_inches, int decimals, bool swap_arrows, bool behind_text_line);
    // Arrow and dimensions: "dim_text_flag", "is_dimension_units", "is_exterior_line";
    // box tools and polygons take exterior_line; text box and water level take
    // value as "rotation_degrees_ccw".
    virtual void SetLabelOptions(int value, bool dimension_units, bool exterior_line);
    // "text_outline" is on when outline > 0.
    virtual void SetTextStyle(int line_style, int outline, plat::Colour text_colour);
    virtual void SetDimensionPoint(double x, double y);
    virtual bool IsImageReady() const;
    // Five stored flags with no effect on behaviour.
    virtual bool GetFlagA() const;
    virtual bool GetFlagB() const;
    virtual bool GetFlagC() const;
    virtual bool GetFlagD() const;
    virtual bool GetFlagE() const;
    virtual void NormalizeBox();
    virtual void SetText(const std::string& text);
    // Every tool's draw does nothing while this answers true.
    virtual bool IsHidden() const;
    virtual void DrawSelectionLine(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Set while the drawing states enter the tool; not part of the record.
    void SetInProgress(bool flag) override;
    // The box tools' square constraint: the second corner moves so that both
    // sides take the larger length. Not part of the record.
    void SetSquare(bool flag) override;

    // Accessors; setters with a range ignore values outside it.

    bool IsInProgress() const { return m_in_progress; }
    bool GetSquare() const { return m_square; }
    int GetToolCode() const { return m_tool_code; }
    void SetToolCode(int code);
    int GetDimensionStyle() const { return m_dimension_style; }
    void SetDimensionStyle(int style) override;
    void SetNumDecimalPlaces(int places) { m_num_decimal_places = places; }
    int GetDimTextFlag() const { return m_dim_text_flag; }
    void SetDimTextFlag(int flag);
    bool GetTextOutline() const { return m_text_outline; }
    void SetTextOutline(bool on) { m_text_outline = on; }
    int GetLineWeight() const { return m_line_weight; }
    bool GetHatchedInterior() const { return m_is_hatched_interior; }
    void SetHatchStyleIndex(int index);
    bool GetFilled() const { return m_is_filled; }
    int GetImageScaleStyle() const { return m_image_scale_style; }
    void SetImageScaleStyle(int style);
    bool GetTransparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }
    bool GetAlpha() const { return m_alpha; }
    void SetAlpha(bool on) { m_alpha = on; }
    int GetAlphaPercent() const { return m_alpha_percent; }
    void SetAlphaPercent(int percent) { m_alpha_percent = percent; }
    plat::Colour GetTransparentColor() const { return m_transparent_colour; }
    void SetTransparentColor(plat::Colour colour) { m_transparent_colour = colour; }
    void SetImageBehindGeometry(bool on) { m_image_behind_geometry = on; }

    const std::string& GetShortTypeName() const { return m_short_type_name; }
    const std::string& GetText() const { return m_text; }
    int GetHatchStyleIndex() const { return m_hatch_style_index; }
    int GetNumDecimalPlaces() const { return m_num_decimal_places; }
    plat::Colour GetFillColor() const { return m_fill_colour; }
    plat::Colour GetTextColor() const { return m_text_colour; }
    bool GetMoveLocked() const { return m_move_locked; }
    const std::string& GetFileName() const { return m_file_name; }
    const std::string& GetPathName() const { return m_path_name; }

    CLabelPainter& GetLabelPainter() { return m_painter; }
    const CLabelPainter& GetLabelPainter() const { return m_painter; }
    // The font the record stores; the painter draws with it once it is set here.
    const CMeasureLabelFont& GetLabelFont() const { return m_label_font; }
    void SetLabelFont(const CMeasureLabelFont& font);
    // True for the tools whose record stores the painter's font (text box,
    // contour labels, both dimensions); the others store 12, 400, 0, "Arial".
    bool StoresLabelFont() const;

    // Shared operations.

    double GetLength() const;
    // Degrees counter-clockwise from +x in [0, 360); 0 for coinciding points.
    double GetAngle() const;
    void DrawArrowHeads(plat::Dc& dc, GKT_ViewMapper* mapper);

    // Arrow sizes of the label painter, inches.
    static constexpr double kArrowAlongInches = 0.2;
    static constexpr double kArrowAcrossInches = 0.15;
    static constexpr double kArrowHeadDegrees = 17.0;

protected:
    std::string m_short_type_name;
    double m_arc_begin = 0.0;
    double m_arc_end = 360.0;
    bool m_is_arc = false;
    bool m_is_circle = false;
    bool m_arrow_at_head = false;
    bool m_arrow_at_tail = false;
    bool m_axis_left = false;
    bool m_axis_right = false;
    bool m_axis_top = false;
    bool m_axis_bottom = false;
    bool m_axis_global_coords = true;
    bool m_is_hatched_interior = false;
    int m_hatch_style_index = 2;
    bool m_is_filled = false;
    plat::Colour m_fill_colour = plat::rgb(0, 0, 255);
    int m_line_weight = 1;
    int m_pen_line_style = 0;
    plat::Colour m_text_colour = 0;
    bool m_text_outline = true;
    int m_rotation_degrees_ccw = 0;
    int m_dim_text_flag = kDimValueOnly;
    bool m_is_dimension_units = false;
    bool m_is_exterior_line = true;
    int m_convert_to_inches = 0;
    int m_num_decimal_places = 1;
    bool m_swap_arrows = false;
    bool m_is_behind_text_line = false;
    bool m_is_extension_line = false;
    bool m_is_dimension_primary_line = false;
    int m_dimension_style = kDimAligned;
    bool m_image_behind_geometry = false;
    std::string m_file_name;
    std::string m_path_name;
    int m_image_scale_style = kImageScaleFirst;
    bool m_transparent = false;
    bool m_alpha = false;
    plat::Colour m_transparent_colour = plat::rgb(255, 255, 255);
    int m_alpha_percent = 20;
    double m_x_axis_spacing = 1.0;
    double m_y_axis_spacing = 1.0;
    bool m_is_axis_spacing = false;
    bool m_move_locked = false;
    std::array<bool, 5> m_flags{};
    std::string m_text;
    int m_tool_code = kToolMeasure;
    CLabelPainter m_painter;
    CMeasureLabelFont m_label_font;
    bool m_in_progress = false;
    bool m_square = false;
};

// Registers a tool class with the drawing-tool list's factory under its item
// type, once the class's header is part of the program. Place it in the class
// body; the class needs a default constructor.
#define MEASURE_DECLARE_TOOL(cls, item_type)                                                  \
public:                                                                                       \
    static std::unique_ptr<CEntity> measure_create_tool_() { return std::make_unique<cls>(); } \
                                                                                              \
private:                                                                                      \
    inline static const GKT_DrawingToolRegistrar measure_tool_registrar_{item_type,           \
                                                                         &cls::measure_create_tool_}; \
                                                                                              \
public:
