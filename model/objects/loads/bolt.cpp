/*
 * Draws bolts, describes them in data tips and moves them to and from keyed file records. Drawing
 * and tips both begin by looking up the bolt's property index in the project settings, and without
 * a property they fall back to the plain polyline behaviour. With one, the current stage decides
 * the colours, the polyline draws the line, and extra marks go beneath and on top of it. Face
 * plates take a detour: the bolt registers a style under a name built from its colour in the draw
 * context, which then draws the plate through that style.
 */
#include "model/objects/loads/bolt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/keyed_vertices.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"
#include "plat/text.h"

namespace {

constexpr std::int32_t kDrawOrderBolt = 2011;
// The fixed key of the face-plate styles' names.
constexpr const char* kFacePlateStyleKey = "Bolt Face Plate";
constexpr double kInactiveLightness = 0.85;

// The data tip indexes this array with the bolt type clamped to 0..4, so the entries must stay in
// the numeric order of the types. A further type needs a new entry here and a wider clamp there.
const char* const kTypeSuffix[] = {" (End Anchored)", " (Fully Bonded)", " (Plain Strand Cable)",
                                   " (Swellex / Split-Sets)", " (Tieback)"};

// The unit hexagon of a face plate; +x runs along the bolt.
constexpr DPoint kPlate[6] = {{0.1, -1}, {0.1, 1}, {-0.6, 1}, {-0.9, 0.7}, {-0.9, -0.7}, {-0.6, -1}};

std::string FacePlateLine(const CBoltProperties& p) {
    return p.face_plates ? "\nFace plates: attached" : "\nFace plates: not attached";
}

}  // namespace

CBoltFacePlateStyle::CBoltFacePlateStyle(std::string name, plat::Colour colour, plat::Colour highlight)
    : GKT_ShapeStyle(std::move(name)) {
    set_colours(colour, highlight);
    set_labels_on(false);
}

// The name doubles as the lookup key in the draw context, so equal colours must give equal text.
// Pure red gives "Bolt Face Plate - RGB (255, 0, 0)".
std::string CBoltFacePlateStyle::StyleName(plat::Colour colour) {
    return plat::format_c("%s - RGB (%d, %d, %d)", kFacePlateStyleKey, int(plat::red_of(colour)),
                          int(plat::green_of(colour)), int(plat::blue_of(colour)));
}

void CBoltFacePlateStyle::realize(GKT_DrawContext& context) {
    GKT_ShapeStyle::realize(context);
    tinted_ = plat::Brush::solid(GKT_ViewMapper::BlendColours(mapped_pen_colour(), plat::rgb(255, 255, 255), 70));
    white_ = plat::Brush::solid(plat::rgb(255, 255, 255));
    const int w = context.get_device_width(1);
    solid_ = plat::Pen{plat::PS_SOLID, w, mapped_pen_colour()};
    dotted_ = plat::Pen{plat::PS_DOT, w, mapped_fill_colour()};
    // One unit of the plate outline becomes 0.05 of the context's px or py value, kept apart for x
    // and y. With a px of 96 the factor is 4.8, so the plate, which reaches from -0.9 to 0.1 along
    // the bolt, is 4.8 pixels long.
    scale_x_ = 0.05 * context.get_px();
    scale_y_ = 0.05 * context.get_py();
}

// Turns the unit hexagon into the bolt's direction and places it at the first point. The direction
// is normalised, so the plate's size does not follow the bolt's length. For a bolt along +x and
// both scales at 4.8, the corner (-0.6, 1) becomes (-2.88, 4.8) and lands at the offset (-2, -4).
std::vector<plat::Point> CBoltFacePlateStyle::Outline(GKT_DrawContext& context, const CBoltPlateShape& shape) const {
    double u = shape.second.x - shape.first.x, v = shape.second.y - shape.first.y;
    const double length = std::hypot(u, v);
    // A degenerate bolt keeps the plain differences, so its plate collapses.
    if (length > FLT_MIN) {
        u /= length;
        v /= length;
    }
    const GKT_ViewMapper* mapper = context.get_mapper();
    // Without a mapper the corners are laid out around the device origin.
    const plat::Point origin = mapper ? mapper->world_to_device(shape.first) : plat::Point{0, 0};
    std::vector<plat::Point> points;
    points.reserve(6);
    for (const DPoint& p : kPlate) {
        const double x = p.x * scale_x_, y = p.y * scale_y_;
        // The y offset is negated because device y grows downwards while world y grows upwards.
        // The int conversion cuts towards zero.
        points.push_back({origin.x + int(u * x - v * y), origin.y + int(-(v * x + u * y))});
    }
    return points;
}

void CBoltFacePlateStyle::draw(GKT_DrawContext& context, const GKT_Shape& shape) {
    const auto* plate = dynamic_cast<const CBoltPlateShape*>(&shape);
    plat::Dc* dc = context.get_dc();
    // A shape of another type, or a context without a device, draws nothing.
    if (!plate || !dc) return;
    const std::vector<plat::Point> points = Outline(context, *plate);
    GKT_DcState state(*dc);
    dc->SelectObject(plate->is_highlighted() ? white_ : tinted_);
    dc->SelectObject(plate->is_highlighted() ? dotted_ : solid_);
    dc->Polygon(points);
}

CSupport_Bolts::CSupport_Bolts() {
    set_highlight_colour(plat::rgb(255, 0, 0));
    set_line_width(3);
    set_group_code(kGroupStageBoundary);
    set_type_code(kTypeBolt);
    set_draw_order(kDrawOrderBolt);
    enable_grips(true);
    set_marks_drawn_apart(true);
    SetDefaultStages();
}

CSupport_Bolts::~CSupport_Bolts() = default;

// Resets the property index along with the stages, but leaves the interpret id alone. The result
// is active from stage 0 up to stage 304.
void CSupport_Bolts::SetDefaultStages() {
    property_index_ = 0;
    install_stage_ = 0;
    remove_stage_ = kNeverRemoved;
}

std::string CSupport_Bolts::get_type_name(bool plural) const { return plural ? "Bolts" : "Bolt"; }

const CBoltProperties* CSupport_Bolts::GetProperties(const CProjectSettings* settings) const {
    return settings ? settings->model_data().GetBolt(property_index_) : nullptr;
}

int CSupport_Bolts::GetBoltType(const CProjectSettings* settings) const {
    const CBoltProperties* p = GetProperties(settings);
    // A missing property reads as end anchored, so a caller that must tell the two apart has to
    // ask GetProperties.
    return p ? p->bolt_type : kBoltEndAnchored;
}

// The install stage is included and the remove stage is not: a bolt installed in 2 and removed in
// 5 is active in 2, 3 and 4.
bool CSupport_Bolts::IsActiveInStage(int stage) const {
    // Any negative install stage means the bolt is in no stage.
    return install_stage_ >= 0 && install_stage_ <= stage && stage < remove_stage_;
}

// Moves both ends towards or away from the middle. With the ends (0, 0) and (10, 0) and a factor
// of 0.8 the results are (1, 0) and (9, 0).
void CSupport_Bolts::ScaleAboutMidpoint(const DPoint& a, const DPoint& b, double factor, DPoint& out_a,
                                        DPoint& out_b) {
    const DPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    out_a = {m.x + factor * (a.x - m.x), m.y + factor * (a.y - m.y)};
    out_b = {m.x + factor * (b.x - m.x), m.y + factor * (b.y - m.y)};
}

double CSupport_Bolts::TiebackBondFraction(const CBoltProperties& p, double length) {
    const double f = p.bond_length_by_percentage ? p.bond_length_percentage * 0.01 : p.bond_length / length;
    // A bond of 3 on a bolt of 12 gives 0.25, and one of 15 gives 1.25, which is cut to 1.
    // Dividing by a zero length gives infinity or NaN; this is tested before the clamp, which
    // would let NaN through, and counts as fully bonded.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 1.0;
}

bool CSupport_Bolts::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int capability_id) const {
    // A capability that the helper gives no answer for is reported as not supported.
    return PointQueryCapability(*this, capability_id, true).value_or(false);
}

// The polyline part is copied from whatever source is given, while the bolt's own fields change
// only when the source is another bolt. The copy takes over the interpret id and the solver data
// too.
void CSupport_Bolts::copy_from(const CEntity* source) {
    CPolyLine::copy_from(source);
    const auto* s = dynamic_cast<const CSupport_Bolts*>(source);
    if (!s || s == this) return;
    property_index_ = s->property_index_;
    install_stage_ = s->install_stage_;
    remove_stage_ = s->remove_stage_;
    interpret_id_ = s->interpret_id_;
    crossing_count = s->crossing_count;
    solver_elements = s->solver_elements;
    crossed_elements = s->crossed_elements;
    crossing_points = s->crossing_points;
}

void CSupport_Bolts::TransferKeyed(GKT_FileSection& section) {
    // The locals carry the values in both directions. On reading they hold the new ones until the
    // last check has passed, so a record that lacks "property" throws while the members still have
    // their old stages.
    int in = install_stage_, out = remove_stage_, property = property_index_, id = interpret_id_;
    CPointList vertices;
    if (!section.is_reading()) {
        section.exchange_int("stage in", in, true);
        section.exchange_int("stage out", out, true);
        section.exchange_int("property", property, true);
        section.exchange_int("interpret id", id, true);
        get_vertex_list(vertices);
        section.exchange_point_array("vertices", vertices, true);
        return;
    }
    // Everything is read and checked before the bolt changes.
    if (!section.exchange_int("stage in", in, true)) section.throw_error("missing \"stage in\"");
    if (!section.exchange_int("stage out", out, true)) section.throw_error("missing \"stage out\"");
    // An index outside the property table is kept as stored: lookups fail
    // softly, and one such bolt must not lose the model its other bolts.
    if (!section.exchange_int("property", property, true)) section.throw_error("missing \"property\"");
    if (!section.exchange_int("interpret id", id, true)) section.throw_error("missing \"interpret id\"");
    vertices = ReadKeyedVertices(section, 2, 2, "a bolt");
    install_stage_ = in;
    remove_stage_ = out;
    property_index_ = property;
    interpret_id_ = id;
    set_vertex_list(vertices);
}

// Has to run before the polyline is drawn, which uses the colours set here. The unmapped colour is
// returned because DrawDecorations names the plate style by it and maps it itself.
plat::Colour CSupport_Bolts::ApplyStageColours(GKT_ViewMapper& mapper, const CBoltProperties& p, bool active) {
    plat::Colour stage_colour = PlainColour(p.colour);
    if (!active) stage_colour = GKT_ViewMapper::LightenColour(stage_colour, kInactiveLightness);
    const plat::Colour mapped = mapper.map_colour(stage_colour, !active);
    set_line_colour(mapped);
    set_vertex_colour(mapped);
    return stage_colour;
}

void CSupport_Bolts::DrawTiebackBond(plat::Dc& dc, GKT_ViewMapper& mapper, const CBoltProperties& p, bool active) {
    if (p.bolt_type != kBoltTieback || get_vertex_count() != 2) return;
    const DPoint a = get_vertex_point(0), b = get_vertex_point(1);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Written as a negated comparison so that a NaN length is turned away as well as a zero one.
    if (!(length > FLT_MIN)) return;
    const double f = TiebackBondFraction(p, length);
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(&mapper);
    const int w = options ? options->line_thickness : 1;
    GKT_DcState state(dc);
    // The band is wider than the line, so it shows on both sides: a thickness of 1 gives 3, and 3
    // gives 7.
    dc.SelectObject(plat::Pen{get_line_style(), mapper.scale_to_device(dc, 2 * w + 1),
                              active ? plat::rgb(128, 128, 128) : plat::rgb(192, 192, 192)});
    dc.MoveTo(mapper.world_to_device(b));
    // The band runs from the far end back towards the collar. With a at (0, 0), b at (10, 0) and a
    // fraction of 0.3 it ends at (7, 0).
    dc.LineTo(mapper.world_to_device(DPoint{b.x - f * (b.x - a.x), b.y - f * (b.y - a.y)}));
}

void CSupport_Bolts::DrawDecorations(plat::Dc& dc, GKT_ViewMapper& mapper, const CBoltProperties& p,
                                     plat::Colour stage_colour) {
    if (get_vertex_count() != 2) return;
    GKT_DrawContext& context = mapper.get_draw_context();
    // The context is prepared only while it has no device, so bolts drawn later through the same
    // context skip this step.
    if (!context.get_dc()) context.prepare(dc, mapper);
    const bool selected = test_state_flag(kStateSelected);
    const DPoint a = get_vertex_point(0), b = get_vertex_point(1);
    if ((p.bolt_type == kBoltPlainStrandCable || p.bolt_type == kBoltSwellex) && p.face_plates) {
        // An inactive bolt passes its lightened colour, so it gets a style apart from that of
        // active bolts with the same property.
        const std::string name = CBoltFacePlateStyle::StyleName(stage_colour);
        if (!context.has_style(name))
            context.add_style(std::make_unique<CBoltFacePlateStyle>(name, stage_colour, get_highlight_colour()));
        CBoltPlateShape plate;
        plate.first = a;
        plate.second = b;
        // Selecting the collar vertex alone is enough to highlight the plate.
        plate.highlight = selected || is_vertex_selected(0) ? 1 : 0;
        context.draw_shape(name, plate);
    }
    if (p.bolt_type == kBoltPlainStrandCable && p.bulges_on) {
        const plat::Colour colour = mapper.map_colour(selected ? get_highlight_colour() : stage_colour);
        GKT_DcState state(dc);
        dc.SelectObject(plat::Brush::solid(colour));
        dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper.scale_to_device(dc, 1), colour});
        GKT_Symbol symbol;
        symbol.kind = GKT_Symbol::circle_diamond;
        for (double location : p.GetBulges()) {
            // Bulge locations are percentages measured from the collar: 25 on a bolt from (0, 0)
            // to (8, 0) puts the symbol at (2, 0).
            const double t = location * 0.01;
            symbol.position = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            context.draw_symbol(symbol);
        }
    }
}

void CSupport_Bolts::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    // Without a mapper there are no settings, so no properties.
    const CBoltProperties* p = GetProperties(CProjectSettings::Of(mapper));
    if (!p) {
        CPolyLine::draw(dc, mapper);
        return;
    }
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    // Without display options the bolt is judged as of stage 0.
    const bool active = IsActiveInStage(options ? options->current_stage : 0);
    // The order matters here: the wide bond band goes first so that the line covers its middle,
    // the colours are set before the polyline is drawn, and plates and bulges come last to lie on
    // top.
    DrawTiebackBond(dc, *mapper, *p, active);
    const plat::Colour stage_colour = ApplyStageColours(*mapper, *p, active);
    CPolyLine::draw(dc, mapper);
    DrawDecorations(dc, *mapper, *p, stage_colour);
}

void CSupport_Bolts::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                       std::string& text) const {
    CPolyLine::get_data_tip_text(point, option, mapper, text);
    // Text supplied by the base class stands alone, and no bolt details are added to it.
    if (!text.empty() || !mapper) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    const GKT_Units* units = mapper->get_units();
    const CBoltProperties* p = GetProperties(settings);
    if (!p || !units) return;
    // An unknown type is shown as the nearest known one, for example 9 as a tieback. The same
    // clamped value picks the suffix and the property lines below.
    const int type = std::clamp(p->bolt_type, 0, 4);
    text = p->name + kTypeSuffix[type];
    // Ids and stages are stored from 0 and shown from 1. The default id of -1 prints no number.
    if (interpret_id_ >= 0) text += plat::format_c("\nBolt Number: %d", interpret_id_ + 1);
    if (install_stage_ < 0) {
        text += "\nRemoved in all stages";
    } else {
        text += plat::format_c("\nInstalled in stage: %d", install_stage_ + 1);
        // With four stages, a remove stage of 2 prints as 3, while 305 prints nothing because the
        // model never gets that far.
        if (remove_stage_ < settings->analysis().GetStageCount())
            text += plat::format_c("\nRemoved in stage: %d  ", remove_stage_ + 1);
    }
    const std::string length = units->length_label(kUnitWord);
    const DPoint a = get_vertex_count() > 0 ? get_vertex_point(0) : DPoint{0, 0};
    // A missing second vertex falls back to the first, so the length shows as 0.
    const DPoint b = get_vertex_count() > 1 ? get_vertex_point(1) : a;
    text += plat::format_c("\nBolt length: %.3g %s", std::hypot(b.x - a.x, b.y - a.y), length.c_str());
    // The other label modes end with the length; the property values follow only in the fullest
    // mode.
    if (mapper->get_label_mode() != kDataTipMax) return;

    const std::string mm = units->very_small_length_label(kUnitWord);
    const std::string pressure = units->pressure_label(kUnitWord);
    const std::string force = units->force_label(kUnitWord);
    const std::string bond = units->bond_strength_label(kUnitWord);
    // The format must take a double and then a string, in that order. Values without a unit are
    // therefore appended directly.
    auto line = [&text](const char* format, double value, const std::string& unit) {
        text += plat::format_c(format, value, unit.c_str());
    };
    switch (type) {
        case kBoltEndAnchored:
        case kBoltFullyBonded:
            line("\nDiameter: %g %s", p->diameter, mm);
            line("\nBolt modulus: %g %s", p->modulus, pressure);
            line("\nTensile capacity: %g %s", p->tensile_capacity, force);
            line("\nResidual Tensile capacity: %g %s",
                 type == kBoltFullyBonded ? p->residual_fully_bonded : p->residual_end_anchored, force);
            line("\nPre-tensioning: %g %s", p->pretension, force);
            // End anchored, fully bonded and tieback bolts read their spacing from this field,
            // while cables and Swellex bolts read cable_spacing.
            line("\nOut-of-plane spacing: %g %s", p->spacing, length);
            break;
        case kBoltPlainStrandCable:
            line("\nBorehole diameter: %g %s", p->borehole_diameter, mm);
            line("\nCable diameter: %g %s", p->cable_diameter, mm);
            line("\nYoung's modulus of cable: %g %s", p->cable_modulus, pressure);
            line("\nCable peak: %g %s", p->cable_peak, force);
            text += plat::format_c("\nWater cement ratio: %g", p->water_cement_ratio);
            line("\nOut-of-plane spacing: %g %s", p->cable_spacing, length);
            text += FacePlateLine(*p);
            if (p->bulges_on) {
                text += "\nBulges: ";
                text += p->bulge_kind == kBulgeNutCase ? "21 mm Nut Case" : "25 mm Garford Bulb";
                text += "\nBulge Locations: ";
                int i = 1;
                for (double location : p->GetBulges()) text += plat::format_c("\n   Bulge %d: %g%%", i++, location);
            }
            break;
        case kBoltSwellex:
            line("\nTensile Capacity: %g %s", p->swellex_capacity, force);
            line("\nResidual tensile capacity: %g %s", p->residual_swellex, force);
            line("\nTributary area: %g %s", p->tributary_area, units->very_small_area_label(kUnitWord));
            // Swellex bolts share the modulus field with the plain strand cable.
            line("\nYoung's modulus of bolt: %g %s", p->cable_modulus, pressure);
            line("\nBond Strength: %g %s", p->swellex_bond_strength, bond);
            line("\nShear Stiffness: %g %s", p->shear_stiffness, bond);
            line("\nOut-of-plane spacing: %g %s", p->cable_spacing, length);
            text += FacePlateLine(*p);
            break;
        case kBoltTieback:
            line("\nBolt diameter: %g %s", p->diameter, mm);
            line("\nBolt modulus: %g %s", p->modulus, pressure);
            line("\nTensile capacity: %g %s", p->tensile_capacity, force);
            // Tiebacks share the residual capacity field with end anchored bolts.
            line("\nResidual Tensile capacity: %g %s", p->residual_end_anchored, force);
            line("\nOut-of-plane spacing: %g %s", p->spacing, length);
            line("\nBond Shear Stiffness: %g %s", p->shear_stiffness, bond);
            line("\nBond Strength: %g %s", p->tieback_bond_strength, bond);
            line("\nPre-tensioning: %g %s", p->pretension, force);
            // This is the same choice as in TiebackBondFraction, so the tip names the value that
            // sets the drawn band.
            if (p->bond_length_by_percentage)
                text += plat::format_c("\nBond Length: %d%% (of bolt)", p->bond_length_percentage);
            else
                line("\nBond Length: %g %s", p->bond_length, length);
            break;
    }
}
