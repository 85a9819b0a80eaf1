#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/shape_styles.h"

class CBoltProperties;
class CProjectSettings;
class GKT_FileSection;

// The segment of a bolt handed to the face-plate style.
class CBoltPlateShape : public GKT_Shape {
public:
    DPoint first;   // the collar
    DPoint second;  // the far end
};

// A face plate at a bolt's collar: a small hexagon along the bolt, tinted in
// the bolt's colour, white with a dotted outline when selected. One style per
// colour serves every bolt of that colour in a draw context.
class CBoltFacePlateStyle : public GKT_ShapeStyle {
public:
    CBoltFacePlateStyle(std::string name, plat::Colour colour, plat::Colour highlight);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;

    // The plate's corners in device pixels.
    std::vector<plat::Point> Outline(GKT_DrawContext& context, const CBoltPlateShape& shape) const;

    // The name of the style of a colour (RGB parts of the unmapped colour).
    static std::string StyleName(plat::Colour colour);

private:
    plat::Brush tinted_, white_;
    plat::Pen solid_, dotted_;
    double scale_x_ = 0.0;
    double scale_y_ = 0.0;
};

// A rock bolt: a two-vertex line from its collar (vertex 0) to its far end,
// with a bolt property, an install stage and a remove stage (0-based).
class CSupport_Bolts : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(CSupport_Bolts, CPolyLine)

public:
    // A remove stage at or above the stage count means never removed.
    enum : int { kNeverRemoved = 305, kNoStage = -1 };

    CSupport_Bolts();
    ~CSupport_Bolts() override;

    std::string get_type_name(bool plural) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;

    int GetPropertyIndex() const { return property_index_; }
    void SetPropertyIndex(int index) { property_index_ = index; }
    int GetInstallStage() const { return install_stage_; }
    void SetInstallStage(int stage) { install_stage_ = stage; }
    int GetRemoveStage() const { return remove_stage_; }
    void SetRemoveStage(int stage) { remove_stage_ = stage; }
    int GetInterpretId() const { return interpret_id_; }
    void SetInterpretId(int id) { interpret_id_ = id; }
    void SetDefaultStages();

    // Null without settings or for an index outside the bolt table.
    const CBoltProperties* GetProperties(const CProjectSettings* settings) const;
    // 0 when the property cannot be found.
    int GetBoltType(const CProjectSettings* settings) const;
    bool IsActiveInStage(int stage) const;
    static void ScaleAboutMidpoint(const DPoint& a, const DPoint& b, double factor, DPoint& out_a, DPoint& out_b);
    // The share of the bolt, from its far end, that a tieback bonds: 0..1.
    static double TiebackBondFraction(const CBoltProperties& properties, double length);

    // The keyed record: "stage in", "stage out", "property", "interpret id",
    // "vertices". A damaged record raises GKT_FileSectionException and leaves
    // the bolt as it was.
    void TransferKeyed(GKT_FileSection& section);

    // The solver input writer's data, never saved.
    int crossing_count = -1;
    std::vector<std::int32_t> solver_elements{-1};
    std::vector<std::int32_t> crossed_elements{-1};
    std::vector<DPoint> crossing_points{DPoint{0.0, 0.0}};

private:
    // Sets the line and vertex colours; returns the stage colour, unmapped.
    plat::Colour ApplyStageColours(GKT_ViewMapper& mapper, const CBoltProperties& properties, bool active);
    void DrawTiebackBond(plat::Dc& dc, GKT_ViewMapper& mapper, const CBoltProperties& properties, bool active);
    void DrawDecorations(plat::Dc& dc, GKT_ViewMapper& mapper, const CBoltProperties& properties,
                         plat::Colour stage_colour);

    std::int32_t property_index_ = 0;
    std::int32_t install_stage_ = 0;
    std::int32_t remove_stage_ = kNeverRemoved;
    std::int32_t interpret_id_ = -1;
};
