#include "model/objects/boundaries/bound_joint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/shape_styles.h"
#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/boundaries/boundary_common.h"
#include "model/objects/boundaries/liner_segment.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

constexpr double kInactiveLightness = 0.85;
constexpr plat::Colour kWhite = 0xFFFFFF;
// Sizes of the end symbols in inches, before the symbol scale.
constexpr double kEndCircleRadius = 0.0575;
constexpr double kEndInnerSize = 0.045;
// The orientation arrows' length in arrowhead lengths.
constexpr double kOrientationArrowSize = 1.9333333333333333;
// The arrows along the interface's normal n = (-dy, dx), its negative side,
// and against it, its positive side.
constexpr plat::Colour kNegativeSideColour = 0x000080;
constexpr plat::Colour kPositiveSideColour = 0x008000;
// The two end-symbol styles of a draw context, under keys of their own.
constexpr const char* kInstalledEndStyle = "Joint End Condition - installed";
constexpr const char* kRemovedEndStyle = "Joint End Condition - removed";

GKT_StylizedPen StyledPen(int style, int width, plat::Colour colour) {
    GKT_StylizedPen pen;
    if (!pen.create(style, width, colour)) pen.create(plat::PS_SOLID, std::max(width, 0), colour);
    return pen;
}

plat::Point Along(plat::Point a, plat::Point b, double f) {
    return {a.x + int(std::lround((b.x - a.x) * f)), a.y + int(std::lround((b.y - a.y) * f))};
}

// The band a flat-capped pen of the width covers along the placed line,
// filled with the brush.
void DrawLinerBand(plat::Dc& dc, const CLinerSegmentPlacement& placed, int width, const plat::Brush& brush) {
    const plat::Point a = placed.start, b = placed.end;
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double length = std::hypot(ux, uy);
    if (!(length > 0.0)) return;
    // Across the device line: the screen's left of a -> b.
    const double lx = uy / length, ly = -ux / length;
    auto at = [&](plat::Point p, double across) {
        return plat::Point{p.x + int(std::lround(lx * across)), p.y + int(std::lround(ly * across))};
    };
    const double half = width / 2.0;
    const plat::Point band[4] = {at(a, -half), at(b, -half), at(b, half), at(a, half)};
    GKT_DcState state(dc);
    dc.SelectObject(plat::stock_pen(plat::NULL_PEN));
    dc.SelectObject(brush);
    dc.Polygon(band, 4);
}

void Stroke(plat::Dc& dc, plat::Point a, plat::Point b) {
    dc.MoveTo(a);
    dc.LineTo(b);
}

// One end of a joint: a circle at the end vertex, with a triangle pointing
// along the joint for a closed end or an inner circle for an open one.
class CJointEndShape : public GKT_Shape {
public:
    DPoint at;
    DPoint towards;
    bool closed = true;
};

class CJointEndStyle : public GKT_ShapeStyle {
public:
    CJointEndStyle(std::string name, plat::Colour pen, plat::Colour fill) : GKT_ShapeStyle(std::move(name)) {
        set_colours(pen, fill);
        set_labels_on(false);
    }

    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override {
        const auto* end = dynamic_cast<const CJointEndShape*>(&shape);
        plat::Dc* dc = context.get_dc();
        const GKT_ViewMapper* mapper = context.get_mapper();
        if (!end || !dc || !mapper) return;
        const plat::Point c = mapper->world_to_device(end->at);
        const int rx = std::max(1, int(std::lround(kEndCircleRadius * context.get_px())));
        const int ry = std::max(1, int(std::lround(kEndCircleRadius * context.get_py())));
        const double sx = kEndInnerSize * context.get_px(), sy = kEndInnerSize * context.get_py();
        GKT_DcState state(*dc);
        const plat::Pen outline{plat::PS_SOLID, 1, mapped_pen_colour()};
        dc->SelectObject(outline);
        dc->SelectObject(plat::Brush::solid(mapper->map_colour(kWhite)));
        dc->Ellipse(c.x - rx, c.y - ry, c.x + rx + 1, c.y + ry + 1);
        if (end->is_highlighted()) {
            const int old_mode = dc->SetBkMode(plat::TRANSPARENT);
            dc->SelectObject(plat::Brush::null());
            dc->SelectObject(plat::Pen{plat::PS_DOT, 1, mapped_fill_colour()});
            dc->Ellipse(c.x - rx, c.y - ry, c.x + rx + 1, c.y + ry + 1);
            dc->SetBkMode(old_mode);
            dc->SelectObject(outline);
        }
        if (!end->closed) {
            const int ix = int(std::lround(sx)), iy = int(std::lround(sy));
            dc->SelectObject(plat::Brush::null());
            dc->Ellipse(c.x - ix, c.y - iy, c.x + ix + 1, c.y + iy + 1);
            return;
        }
        // The triangle's apex (0, 1) points at the next vertex; y is up.
        const plat::Point next = mapper->world_to_device(end->towards);
        double ux = next.x - c.x, uy = -(next.y - c.y);
        const double length = std::hypot(ux, uy);
        if (length > 0.0) {
            ux /= length;
            uy /= length;
        } else {
            ux = 0.0;
            uy = 1.0;
        }
        const DPoint corners[3] = {{-0.7071, -0.7071}, {0.7071, -0.7071}, {0.0, 1.0}};
        plat::Point points[3];
        for (int i = 0; i < 3; ++i) {
            // Local y runs along (ux, uy), local x along (uy, -ux).
            const double wx = corners[i].x * uy + corners[i].y * ux;
            const double wy = -corners[i].x * ux + corners[i].y * uy;
            points[i] = {c.x + int(std::lround(wx * sx)), c.y - int(std::lround(wy * sy))};
        }
        dc->SelectObject(plat::Brush::solid(mapped_pen_colour()));
        dc->Polygon(points, 3);
    }
};

}  // namespace

CBound_Joint::CBound_Joint() {
    SetBoundaryAppearance(*this, kTypeJoint, 0x009DFF, false);
    init_data_channel(kPropertyChannel, kPropertyChannelKind, true);
    init_data_channel(kStageChannel, kStageChannelKind, true);
}

CBound_Joint::CBound_Joint(void*) : CBound_Joint() {}

std::string CBound_Joint::get_type_name(bool plural) const { return plural ? "Joint boundaries" : "Joint boundary"; }

bool CBound_Joint::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                    int capability_id) const {
    if (const auto answer = PointQueryCapability(*this, capability_id, true)) return *answer;
    return CBound_JointMat_Helper::query_capability(request, mapper, capability_id);
}

void CBound_Joint::copy_from(const CEntity* source) {
    CBound_JointMat_Helper::copy_from(source);
    const auto* s = dynamic_cast<const CBound_Joint*>(source);
    if (!s || s == this) return;
    draw_inactive_ = s->draw_inactive_;
    end_condition_ = s->end_condition_;
    number_ = s->number_;
    mesh_joint_id_ = s->mesh_joint_id_;
    install_stage_ = s->install_stage_;
}

bool CBound_Joint::create_vertex_data(int channel, int vertex, CVertexDataItem& item) {
    if (channel == kPropertyChannel) {
        item.first_value = 0;
        return true;
    }
    if (channel == kStageChannel) {
        item.bytes.assign(kStageCount, 0);
        return true;
    }
    return CBound_JointMat_Helper::create_vertex_data(channel, vertex, item);
}

void CBound_Joint::data_on_insert(int vertex) {
    CBound_JointMat_Helper::data_on_insert(vertex);
    const int count = int(get_data_channel(kPropertyChannel).get_count());
    if (count < 2 || vertex < 0 || vertex >= count) return;
    // The new segment takes the property and stages of the segment it split.
    const int split = vertex == count - 1 ? 0 : vertex + 1;
    copy_channel_item(kPropertyChannel, split, vertex);
    copy_channel_item(kStageChannel, split, vertex);
}

void CBound_Joint::MarkSegmentsOnMeshEdges(int, QXMesh*, bool keep) { draw_inactive_ = keep ? 1 : 0; }

bool CBound_Joint::IsSegmentInactive(int segment, int stage) const {
    const std::vector<std::uint8_t>* stages = nullptr;
    GetSegmentData(segment, nullptr, &stages);
    return stages && stage >= 0 && std::size_t(stage) < stages->size() && (*stages)[std::size_t(stage)] == 1;
}

void CBound_Joint::SetSegmentStages(int segment, const std::vector<std::uint8_t>& stages) {
    if (segment < 0 || std::size_t(segment) >= get_data_channel(kStageChannel).get_count()) return;
    get_channel_item(kStageChannel, segment).bytes = stages;
}

bool CBound_Joint::IsStagedView(const CModelDisplayOptions* options, int& stage) {
    stage = options ? std::clamp(options->current_stage, 0, kStageCount - 1) : 0;
    return options && options->material_region_mesh && !options->stage_drawing_disabled;
}

void CBound_Joint::UpdateStageActivity(QXMesh* mesh, bool plain_vertices) {
    if (mesh == nullptr || install_stage_ < 0 || install_stage_ >= kStageCount) return;
    std::vector<std::uint8_t> stages;
    for (int i = 1; i <= get_last_index(); ++i) {
        const CPointList& points = get_segment_points(i);
        const DPoint end = plain_vertices || points.is_empty() ? SegmentEnd(i) : points[0];
        mesh->GetEdgeExposedStages(SegmentStart(i), end, stages);
        std::fill(stages.begin(), stages.begin() + install_stage_, std::uint8_t(1));
        // Once removed, a joint segment stays removed.
        const auto first = std::find(stages.begin() + install_stage_, stages.end(), std::uint8_t(1));
        std::fill(first, stages.end(), std::uint8_t(1));
        SetSegmentStages(i, stages);
    }
}

plat::Colour CBound_Joint::GetPropertyAttribute(int property, const CProjectSettings* settings) const {
    const CJointProperties* p = settings ? settings->model_data().GetJoint(property) : nullptr;
    return p ? PlainColour(p->colour) : get_line_colour();
}

std::string CBound_Joint::GetStageText(int property, int stage, const CProjectSettings* settings,
                                       const GKT_ViewMapper* mapper) const {
    const CJointProperties* p = settings ? settings->model_data().GetJoint(property) : nullptr;
    if (!p) return "Joint is not present in this stage";
    std::string text = p->GetName();
    if (mapper && mapper->get_units() && mapper->get_label_mode() == kDataTipMax && stage >= 0 &&
        stage < kStageCount) {
        std::string description;
        CPropertyDescriber::Of(mapper).DescribeJointProperties(description, *settings, *p, *mapper->get_units(), stage,
                                                               nullptr, true, settings->analysis().GetStageCount());
        if (!description.empty()) text += "\n" + description;
    }
    return text;
}

void CBound_Joint::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                     std::string& text) const {
    CBound_JointMat_Helper::get_data_tip_text(point, option, mapper, text);
    if (!text.empty()) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (!settings || !options) return;
    if (settings->groundwater().method == CGroundwaterSettings::kFiniteElement && options->boundary_conditions_shown &&
        !options->stage_drawing_disabled) {
        text = get_type_name(false);
        return;
    }
    int segment = -1;
    bool at_vertex = true;
    get_found_segment(segment, at_vertex);
    const int property = !at_vertex && segment >= 1 && segment <= get_last_index() ? GetSegmentProperty(segment) : -1;
    text = GetStageText(property, options->current_stage, settings, mapper);
}

void CBound_Joint::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    CBound_JointMat_Helper::draw(dc, mapper);
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (mapper && GetOutline() && (!options || options->joint_end_conditions)) DrawEndSymbols(dc, *mapper);
}

// Selection and marks are drawn with the segments.
void CBound_Joint::draw_selected(bool, plat::Dc&, GKT_ViewMapper*) {}
void CBound_Joint::draw_vertex_selection(bool, plat::Dc&, GKT_ViewMapper*) {}
void CBound_Joint::draw_marked_segments(bool, plat::Dc&, GKT_ViewMapper*) {}

void CBound_Joint::draw_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || get_vertex_count() < 2) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    int stage = 0;
    const bool staged = IsStagedView(CModelDisplayOptions::Of(mapper), stage);
    const int width = mapper->get_draw_context().get_device_width(get_line_width());
    const plat::Pen white{plat::PS_SOLID, width, mapper->map_colour(kWhite)};
    const plat::Pen dotted{plat::PS_DOT, 1, mapper->map_colour(get_highlight_colour())};
    const bool selected = test_state_flag(kStateSelected);
    GKT_DcState state(dc);
    for (int i = closed ? 0 : 1; i <= get_last_index(); ++i) {
        const int start_vertex = i == 0 ? get_last_index() : i - 1;
        const plat::Point a = mapper->world_to_device(get_vertex_point(start_vertex));
        const plat::Point b = mapper->world_to_device(get_vertex_point(i));
        if (selected || is_segment_marked(i)) {
            dc.SelectObject(white);
            Stroke(dc, a, b);
            dc.SelectObject(dotted);
            Stroke(dc, a, b);
            continue;
        }
        plat::Colour colour = GetPropertyAttribute(GetSegmentProperty(i), settings);
        if (staged && IsSegmentInactive(i, stage)) {
            if (!draw_inactive_) continue;
            colour = GKT_ViewMapper::LightenColour(colour, kInactiveLightness);
        }
        const bool start_selected = is_vertex_selected(start_vertex), end_selected = is_vertex_selected(i);
        const plat::Point from = start_selected ? Along(a, b, 1.0 / 3.0) : a;
        const plat::Point to = end_selected ? Along(b, a, 1.0 / 3.0) : b;
        const GKT_StylizedPen pen = StyledPen(get_line_style(), width, mapper->map_colour(colour));
        dc.SelectObject(pen.pen());
        Stroke(dc, from, to);
        dc.SelectObject(dotted);
        if (start_selected) Stroke(dc, a, from);
        if (end_selected) Stroke(dc, to, b);
    }
}

void CBound_Joint::DrawEndSymbols(plat::Dc& dc, GKT_ViewMapper& mapper) {
    const int last = get_last_index();
    if (last < 1) return;
    int stage = 0;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(&mapper);
    const bool staged = IsStagedView(options, stage);
    const bool first_removed = staged && IsSegmentInactive(1, stage);
    const bool last_removed = staged && IsSegmentInactive(last, stage);
    // An inactive end goes with its segment when inactive segments are hidden.
    const bool draw_first = !(first_removed && !draw_inactive_);
    const bool draw_last = !(last_removed && !draw_inactive_);
    if (!draw_first && !draw_last) return;

    GKT_DrawContext& context = mapper.get_draw_context();
    if (!context.get_dc()) context.prepare(dc, mapper);
    if (!context.has_style(kInstalledEndStyle))
        context.add_style(std::make_unique<CJointEndStyle>(kInstalledEndStyle, 0x000000, get_highlight_colour()));
    if (!context.has_style(kRemovedEndStyle))
        context.add_style(std::make_unique<CJointEndStyle>(kRemovedEndStyle, 0x808080, get_highlight_colour()));

    const bool selected = test_state_flag(kStateSelected);
    CJointEndShape end;
    if (draw_first) {
        end.at = get_vertex_point(0);
        end.towards = get_vertex_point(1);
        end.closed = end_condition_ == 1 || end_condition_ == 2;
        end.highlight = selected || is_vertex_selected(0) ? 1 : 0;
        context.draw_shape(first_removed ? kRemovedEndStyle : kInstalledEndStyle, end);
    }
    if (draw_last) {
        end.at = get_vertex_point(last);
        end.towards = get_vertex_point(last - 1);
        end.closed = end_condition_ == 1 || end_condition_ == 3;
        end.highlight = selected || is_vertex_selected(last) ? 1 : 0;
        context.draw_shape(last_removed ? kRemovedEndStyle : kInstalledEndStyle, end);
    }
}

void CBound_Joint::GetSegmentData(int segment, int* property, const std::vector<std::uint8_t>** stages) const {
    const bool valid = segment >= 0 && std::size_t(segment) < get_data_channel(kPropertyChannel).get_count();
    if (property) *property = valid ? get_channel_item(kPropertyChannel, segment).first_value : -1;
    if (stages) *stages = valid ? &get_channel_item(kStageChannel, segment).bytes : nullptr;
}

int CBound_Joint::GetSegmentProperty(int segment) const {
    int property = -1;
    GetSegmentData(segment, &property, nullptr);
    return property;
}

void CBound_Joint::SetSegmentProperty(int segment, int property) {
    if (segment < 0 || std::size_t(segment) >= get_data_channel(kPropertyChannel).get_count()) return;
    get_channel_item(kPropertyChannel, segment).first_value = property;
}

void CBound_Joint::TransferOwnValues(GKT_FileSection& section) {
    int condition = end_condition_;
    int stage = install_stage_;
    section.exchange_int("end condition", condition, true);
    section.exchange_int("joint install stage", stage, true);
    end_condition_ = condition;
    install_stage_ = stage;
}

void CBound_Joint::TransferSegmentData(GKT_FileSection& section) {
    CBound_JointMat_Helper::TransferSegmentData(section);
    GKT_FileSubSection properties(section, "segment joint property");
    if (!properties.begin()) {
        if (section.is_reading()) section.throw_error("missing \"segment joint property\"");
        return;
    }
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        int property = GetSegmentProperty(i);
        properties.exchange_int(plat::format_c("segment %d property", i), property, true);
        SetSegmentProperty(i, property);
    }
    properties.end();
}

CEnt_StructuralInterface::CEnt_StructuralInterface() {
    set_type_code(kTypeStructuralInterface);
    set_line_colour(0x808000);
}

CEnt_StructuralInterface::CEnt_StructuralInterface(void*) : CEnt_StructuralInterface() {}

std::string CEnt_StructuralInterface::get_type_name(bool plural) const {
    return plural ? "Structural interfaces" : "Structural interface";
}

void CEnt_StructuralInterface::ReverseOrientation() {
    reverse_vertices();
    const int condition = GetEndCondition();
    if (condition == 2) SetEndCondition(3);
    if (condition == 3) SetEndCondition(2);
}

void CEnt_StructuralInterface::ComputeNodeStageActivity(QXMesh& mesh, std::vector<std::uint8_t>& stages) const {
    stages.assign(kStageCount, 1);
    std::vector<std::uint8_t> unused;
    for (int v = 0; v < get_vertex_count(); ++v) {
        const DPoint p = get_vertex_point(v);
        const int node = mesh.FindNodeAt(p.x, p.y, 4, -1.0);
        if (node < 0) continue;
        mesh.GetStagesNodeUnused(node, unused, kStageCount);
        for (int s = 0; s < kStageCount; ++s) stages[std::size_t(s)] &= unused[std::size_t(s)];
    }
    // Once in use, an interface stays in use.
    const auto first = std::find(stages.begin(), stages.end(), std::uint8_t(0));
    std::fill(first, stages.end(), std::uint8_t(0));
}

void CEnt_StructuralInterface::UpdateStageActivity(QXMesh* mesh, bool) {
    const int install = GetInstallStage();
    // Over a mesh without nodes no vertex could be found in use: that says
    // nothing of the interface, so its tables stay.
    if (mesh == nullptr || mesh->GetNodeCount() <= 4 || install < 0 || install >= kStageCount) return;
    std::vector<std::uint8_t> stages;
    ComputeNodeStageActivity(*mesh, stages);
    std::fill(stages.begin(), stages.begin() + install, std::uint8_t(1));
    for (int i = 1; i <= get_last_index(); ++i) SetSegmentStages(i, stages);
}

plat::Colour CEnt_StructuralInterface::GetPropertyAttribute(int property, const CProjectSettings* settings) const {
    const CCompositeProperty* p = settings ? settings->model_data().GetStructural(property) : nullptr;
    return p ? PlainColour(p->colour) : get_line_colour();
}

std::string CEnt_StructuralInterface::GetStageText(int property, int stage, const CProjectSettings* settings,
                                                   const GKT_ViewMapper* mapper) const {
    const CCompositeProperty* p = settings ? settings->model_data().GetStructural(property) : nullptr;
    if (!p) return "Structural interface is not present in this stage";
    std::string text = "Structural Interface: " + p->GetName();
    if (mapper && mapper->get_label_mode() == kDataTipMax && stage >= 0 && stage < kStageCount) {
        std::string description;
        CPropertyDescriber::Of(mapper).DescribeStructuralInterface(description, *settings, *p);
        if (!description.empty()) text += "\n" + description;
    }
    return text;
}

void CEnt_StructuralInterface::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    CBound_Joint::draw(dc, mapper);
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (!mapper || !options || options->stage_drawing_disabled || !GetOutline()) return;
    if (!options->expand_structural_interface && !options->structural_orientations) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    int stage = 0;
    const bool staged = IsStagedView(options, stage);
    const bool selected = test_state_flag(kStateSelected);
    std::vector<int> nodes;
    for (int i = 1; i <= get_last_index(); ++i) {
        const bool highlighted = selected || is_segment_marked(i);
        const bool inactive = staged && IsSegmentInactive(i, stage);
        const DPoint a = SegmentStart(i), b = SegmentEnd(i);
        const int property = GetSegmentProperty(i);
        // Over a stage mesh the pieces are the mesh's nodes along the segment.
        QXMesh* mesh = options->stage_mesh;
        if (mesh && mesh->FindBoundaryPathBetweenPoints(a.x, a.y, b.x, b.y, false, false, true, nodes) >= 2) {
            for (std::size_t n = 1; n < nodes.size(); ++n) {
                const CMeshNode* from = mesh->GetNode(nodes[n - 1]);
                const CMeshNode* to = mesh->GetNode(nodes[n]);
                DrawInterfacePiece(dc, *mapper, *options, DPoint{from->x(), from->y()}, DPoint{to->x(), to->y()},
                                   settings, property, highlighted, inactive);
            }
            continue;
        }
        DrawInterfacePiece(dc, *mapper, *options, a, b, settings, property, highlighted, inactive);
    }
}

void CEnt_StructuralInterface::DrawInterfacePiece(plat::Dc& dc, GKT_ViewMapper& mapper,
                                                  const CModelDisplayOptions& options, const DPoint& a,
                                                  const DPoint& b, const CProjectSettings* settings, int property,
                                                  bool highlighted, bool inactive) {
    GKT_DrawContext& context = mapper.get_draw_context();
    if (!context.get_dc()) context.prepare(dc, mapper);
    GKT_DcState state(dc);
    const CCompositeProperty* p = settings ? settings->model_data().GetStructural(property) : nullptr;
    if (options.expand_structural_interface && p) {
        const int width = context.get_device_width(options.liner_line_width);
        auto colour_of = [&](plat::Colour stored) {
            const plat::Colour plain = PlainColour(stored);
            return mapper.map_colour(inactive ? GKT_ViewMapper::LightenColour(plain, kInactiveLightness) : plain);
        };
        const CPropertyTables& tables = settings->model_data();
        // Joint 0 is the positive side, joint 1 the negative side, as the
        // properties dialog, the report and the mesh (joint 0 on side 1, the
        // right-hand side) have them; the negative side lies along n, where
        // a liner has its minus mark.
        const CJointProperties* positive = tables.GetJoint(p->GetJointPropertyIndex(0));
        const CJointProperties* negative = tables.GetJoint(p->GetJointPropertyIndex(1));
        const CLinerProperties* liner = tables.GetLiner(p->GetLinerPropertyIndex(0));
        const struct {
            int side;
            const plat::Colour* stored;
        } layers[3] = {{1, negative ? &negative->colour : nullptr},
                       {0, liner ? &liner->colour : nullptr},
                       {-1, positive ? &positive->colour : nullptr}};
        const int old_mode = dc.SetBkMode(highlighted ? plat::TRANSPARENT : dc.GetBkMode());
        for (const auto& layer : layers) {
            if (!layer.stored) continue;
            const plat::Colour colour = colour_of(*layer.stored);
            if (highlighted) {
                // A hatched band over the same place a flat-capped pen covers.
                DrawLinerBand(dc, PlaceLinerSegment(mapper, a, b, false, layer.side, false, true, width), width,
                              plat::Brush::hatched(plat::HS_DIAGCROSS, colour));
            } else {
                dc.SelectObject(plat::Pen{plat::PS_SOLID | plat::PS_GEOMETRIC | plat::PS_ENDCAP_FLAT, width, colour});
                DrawLinerSegment(dc, mapper, a, b, false, false, layer.side, false, true, nullptr);
            }
        }
        dc.SetBkMode(old_mode);
    }
    if (options.structural_orientations) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        if (!(length > 0.0)) return;
        const plat::Point mid = mapper.world_to_device(DPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
        const double nx = -dy / length, ny = dx / length;
        const double lx = kOrientationArrowSize * context.get_arrow_length_x();
        const double ly = kOrientationArrowSize * context.get_arrow_length_y();
        const plat::Brush white = plat::Brush::solid(mapper.map_colour(kWhite));
        const plat::Pen positive{plat::PS_SOLID, 1, mapper.map_colour(kPositiveSideColour)};
        const plat::Pen negative{plat::PS_SOLID, 1, mapper.map_colour(kNegativeSideColour)};
        context.draw_arrow(mid.x, mid.y, nx, ny, lx, ly, false, negative, negative, white);
        context.draw_arrow(mid.x, mid.y, -nx, -ny, lx, ly, false, positive, positive, white);
    }
}
