// The analysis mesh's liners, liner moments and hinges, and the numbers of
// its joint and liner elements.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/entities/dc_state.h"
#include "model/meshes/liner_symbol_styles.h"
#include "model/meshes/mesh_draw_support.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/liner_segment.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr plat::Colour kLinerNumberColour = plat::rgb(0, 128, 0);
constexpr plat::Colour kJointNumberColour = plat::rgb(128, 0, 0);
constexpr plat::Colour kLinerSymbolColour = plat::rgb(0, 128, 0);
constexpr plat::Colour kLinerSymbolFill = plat::rgb(255, 0, 0);
constexpr plat::Colour kUnknownLinerColour = plat::rgb(0, 0, 0);
// An absent liner is drawn at least this light.
constexpr double kAbsentLightness = 0.85;
// The painter's flags of a label centred on its point.
constexpr int kCentredLabel = CAnnotationPainter::kAlignCentre | CAnnotationPainter::kAlignMiddle;
// Liners and their symbols reach this far beyond their ends, in inches.
constexpr double kLinerReach = 1.0;

// The colour of the liner's property as its table stores it: composite and
// interface properties from 21 on, liner or (on a joint's side) joint
// properties 1 to 20, each from its record p - 1.
plat::Colour LinerColour(const CPropertyTables* tables, const CMeshLinerElement& liner, bool interface) {
    if (tables == nullptr) return kUnknownLinerColour;
    const int p = liner.property;
    // The limit is tested first, so a composite number can't fall through to the liner or joint
    // tables. An index outside a table is expected to give a null record, which is painted in the
    // unknown colour.
    if (p >= kCompositeLinerOffset) {
        const CCompositeProperty* record =
            interface ? tables->GetStructural(0) : tables->GetComposite(p - kCompositeLinerOffset);
        return record != nullptr ? PlainColour(record->colour) : kUnknownLinerColour;
    }
    if (liner.joint_side > 0) {
        const CJointProperties* record = tables->GetJoint(p - 1);
        return record != nullptr ? PlainColour(record->colour) : kUnknownLinerColour;
    }
    const CLinerProperties* record = tables->GetLiner(p - 1);
    return record != nullptr ? PlainColour(record->colour) : kUnknownLinerColour;
}

// The view's stage, kept within the stages.
int ViewStage(const CModelDisplayOptions* options, int fallback) {
    // The clamp matters because DrawLinerMoments indexes a moment's factors with the result: a
    // stage of -1 becomes 0, and kStageCount becomes kStageCount - 1.
    const int stage = options != nullptr ? options->current_stage : fallback;
    return std::clamp(stage, 0, kStageCount - 1);
}

// The world box that the draw methods test against. The reach is converted to pixels of this dc,
// so the margin stays one inch on the device whatever the zoom.
mesh_draw::WorldBox LinerBox(const GKT_ViewMapper& mapper, const plat::Dc& dc) {
    return mesh_draw::VisibleBox(mapper, dc, GKT_ViewMapper::inches_to_pixels(&dc, kLinerReach, kLinerReach).cx);
}

}  // namespace

void CStageMesh::DrawLiners(plat::Dc& dc, GKT_ViewMapper* mapper) { DrawLinerElements(dc, mapper); }

void CStageMesh::DrawLinerElements(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (mapper == nullptr || options == nullptr || GetLinerElementCount() == 0) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    const int width = mapper->get_draw_context().get_device_width(options->liner_line_width);
    // The mesh's own project settings come first and those found through the mapper second. With
    // neither, tables is null and LinerColour falls back to black.
    const CProjectSettings* settings = GetProjectSettings() != nullptr ? GetProjectSettings()
                                                                       : CProjectSettings::Of(mapper);
    const CPropertyTables* tables = settings != nullptr ? &settings->model_data() : nullptr;
    const bool expand = options->expand_structural_interface;
    // This stage comes from the mesh itself, while moments and hinges take the view's current
    // stage and use the mesh's as a fallback.
    const int stage = GetDisplayStage();
    const mesh_draw::WorldBox box = LinerBox(*mapper, dc);
    // Numbers are collected here and painted after the loop, so that no liner drawn later covers
    // them and one font serves them all.
    std::vector<std::pair<int, plat::Point>> labels;

    GKT_DcState state(dc);
    for (int i = 0; i < GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = GetLinerElement(i);
        // Layers 0 and 1 pass, so a composite liner is drawn once, through its first layer, and
        // the layers on top of it are skipped.
        if (liner == nullptr || liner->property < kFirstLinerProperty || liner->composite_layer > 1) continue;
        const CMeshJointElement* joint = liner->joint_index >= 0 ? GetJointRecord(liner->joint_index) : nullptr;
        // On a joint the liner is drawn between its base nodes. Each end is decided separately: if
        // first_base is set and last_base is -1, the line runs from first_base to last_node.
        const int first = joint != nullptr && liner->first_base >= 0 ? liner->first_base : liner->first_node;
        const int last = joint != nullptr && liner->last_base >= 0 ? liner->last_base : liner->last_node;
        DPoint a, b;
        // The order of the tests matters: both points must have been filled before the box test
        // reads them.
        if (!GetNodeXY(first, a.x, a.y) || !GetNodeXY(last, b.x, b.y) ||
            !box.Meets(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y))) {
            continue;
        }
        // The interface's own liner on its line, its two sides beside it
        // when expanded, any other liner beside its edge.
        const bool main = liner->joint_attached != 0;
        const bool side = !main && joint != nullptr && liner->joint_side > 0;
        const bool interface = main || side;
        // These are the values of an ordinary liner; the two branches below change them for a
        // liner that belongs to an interface.
        int offset = 1;
        bool mark = liner_orientation;
        bool reverse = false;
        int number = liner->number;
        if (main) {
            offset = 0;
            mark = false;
        } else if (side) {
            // When expanded, side 1 gets offset -1 with no mark, and side 2 gets offset 1, runs
            // reversed and carries the orientation mark. Collapsed, both lie at offset 0 on the
            // interface's line.
            const bool second = liner->joint_side == 2;
            offset = expand ? (second ? 1 : -1) : 0;
            mark = second && liner_orientation;
            reverse = second;
            // The -1 of a collapsed side is not painted, since numbered below is false for a side
            // that isn't expanded.
            number = expand ? joint->GetLinerOnSide(second ? 2 : 1) : -1;
        }
        plat::Colour colour = mapper->map_colour(LinerColour(tables, *liner, interface));
        // A liner absent at this stage is still drawn, in a paler shade of its own colour, so its
        // place stays visible.
        if (!liner->IsPresentAt(stage)) {
            colour = mapper->map_colour(GKT_ViewMapper::LightenColourTo(colour, kAbsentLightness));
        }
        dc.SelectObject(plat::Pen{plat::PS_SOLID | plat::PS_GEOMETRIC | plat::PS_ENDCAP_FLAT, width, colour});
        dc.SelectObject(plat::Brush::solid(colour));
        const bool numbered = options->show_liner_numbers && (!side || expand);
        plat::Point label;
        // The label point is asked for only when the number is to be shown; otherwise a null
        // pointer is passed.
        DrawLinerSegment(dc, *mapper, a, b, true, mark, offset, reverse, interface, numbered ? &label : nullptr);
        if (numbered) labels.emplace_back(number, label);
    }
    if (labels.empty()) return;
    CAnnotationPainter painter;
    painter.create_font(dc, 8, mapper->get_symbol_scale(), 0, plat::FW_NORMAL, "Arial", false);
    for (const auto& [number, point] : labels) {
        painter.draw_text(dc, point, std::to_string(number), kCentredLabel, kLinerNumberColour, plat::TRANSPARENT);
    }
}

// Registers or finds the symbol style first, since each shape below is drawn by style name, and
// gives up if there is none. It then walks a copy of the mesh's moments and draws one symbol per
// node that passes the tests.
void CStageMesh::DrawLinerMoments(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || !HasLinerMoments()) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    if (mesh_draw::UseStyle<CMomentSymbolStyle>(context, kLinerMomentStyle, kLinerSymbolColour, kLinerSymbolFill,
                                                display().boundary_condition_values) == nullptr) {
        return;
    }
    const int stage = ViewStage(CModelDisplayOptions::Of(mapper), GetDisplayStage());
    const mesh_draw::WorldBox box = LinerBox(*mapper, dc);
    std::vector<CLinerMoment> moments;
    CopyLinerMoments(moments);
    for (const CLinerMoment& moment : moments) {
        CMomentSymbolShape shape;
        // Selected nodes are left out here. The coordinates must be read before the box test,
        // which uses the point they fill.
        if (IsNodeSelected(moment.node) || !GetNodeXY(moment.node, shape.point.x, shape.point.y) ||
            !box.Contains(shape.point)) {
            continue;
        }
        // A staged moment is scaled by the factor of the shown stage: 10 with a factor of 0.5 is
        // drawn as 5. An unstaged one is drawn at its full value in each stage.
        shape.moment = moment.staged ? moment.moment * moment.factors[std::size_t(stage)] : moment.moment;
        context.draw_shape(kLinerMomentStyle, shape);
    }
}

// Works like DrawLinerMoments, with a style and a shape of its own, but a hinge has no size to
// scale and is instead filtered by stage.
void CStageMesh::DrawLinerHinges(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || !HasLinerHinges()) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    if (mesh_draw::UseStyle<CHingeSymbolStyle>(context, kLinerHingeStyle, kLinerSymbolColour, kLinerSymbolFill,
                                               false) == nullptr) {
        return;
    }
    const int stage = ViewStage(CModelDisplayOptions::Of(mapper), GetDisplayStage());
    const mesh_draw::WorldBox box = LinerBox(*mapper, dc);
    std::vector<CLinerHinge> hinges;
    CopyLinerHinges(hinges);
    for (const CLinerHinge& hinge : hinges) {
        // A hinge shows from its install stage up to, but not including, its remove stage:
        // installed at 2 and removed at 5, it is drawn at 2, 3 and 4. The remove stage counts only
        // when is_removed is set.
        if (hinge.install_stage > stage || (hinge.is_removed && stage >= hinge.remove_stage)) continue;
        CHingeSymbolShape shape;
        if (IsNodeSelected(hinge.node) || !GetNodeXY(hinge.node, shape.point.x, shape.point.y) ||
            !box.Contains(shape.point)) {
            continue;
        }
        context.draw_shape(kLinerHingeStyle, shape);
    }
}

void CStageMesh::DrawJointAndLinerNumbers(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    // The old colour and font are kept and put back after both sets of numbers are painted, so the
    // caller's dc leaves as it came. An early return added between would have to restore them too.
    const plat::Colour text = dc.SetTextColor(mapper->map_colour(kJointNumberColour));
    const plat::Font font =
        dc.SelectObject(plat::point_font(int(std::trunc(mapper->get_symbol_scale() * 80.0)), "Arial", dc));
    // Both number painters get the element count as their base, the count that LinerDisplayNumber
    // also adds in.
    const int base = GetElementCount();
    DrawJointNumbers(dc, mapper, base);
    DrawLinerNumbers(dc, mapper, base);
    dc.SelectObject(font);
    dc.SetTextColor(text);
}
