// The mesh layer's drawing: elements, numbers, midside markers, selected
// nodes, poor elements and the boxes of separate regions.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/core/polygon.h"
#include "framework/entities/dc_state.h"
#include "model/meshes/fe_mesh.h"
#include "model/meshes/mesh_draw_support.h"
#include "model/objects/settings/display_options.h"
#include "plat/parallel_parts.h"

namespace {

// DrawElements and DrawPoorElements both shrink by this one factor, so with the shrink switch on
// the hatch of a poor element covers the shape drawn for it.
constexpr double kShrinkFactor = 0.8;
constexpr plat::Colour kNodeNumberColour = plat::rgb(0, 0, 255);
constexpr plat::Colour kElementNumberColour = plat::rgb(128, 0, 0);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kRegionColour = plat::rgb(255, 104, 32);
// Node numbers sit this far below their node on screen and on paper.
constexpr int kLabelDropScreen = 3;
constexpr int kLabelDropPrinting = 15;
// Boxes round marked elements and regions, in inches.
constexpr double kBoxGrowInches = 0.2;
// The midside markers' radius on paper, in millimetres.
constexpr double kMarkerRadiusMm = 0.4;

// Meshes of fewer triangles are drawn in one pass; pixel work is shared by
// at most so many bands, past which the memory is the limit.
constexpr int kBandedFromElements = 2000;
// The band count is the smaller of this and the usable processors: 16 processors still give 4
// bands, 2 give 2.
constexpr std::size_t kMostDrawBands = 4;
// Nodes sampled for where the bands are cut.
constexpr int kBandSamples = 1024;

// Where the slots of a 6- or 8-noded element go round its outline.
constexpr int kOrder6[6] = {0, 3, 1, 4, 2, 5};
// Slots hold the corners first and then the midsides, while a polygon needs them in turn round the
// outline. After the reordering the odd places 1, 3, 5 and 7 are the midsides, which the marker
// call in DrawElements relies on.
constexpr int kOrder8[8] = {0, 4, 1, 5, 2, 6, 3, 7};

// The label font of the mesh at the symbol scale: 8 points.
plat::Font LabelFont(plat::Dc& dc, double scale) {
    // The size is passed in tenths of a point: scale 1.0 gives 80, which is 8 points, and scale
    // 0.5 gives 40.
    return plat::point_font(int(std::trunc(scale * 80.0)), "Arial", dc);
}

// The text is placed by its top left corner whatever alignment the DC had; the earlier alignment
// is put back, so callers may compute offsets from that corner without disturbing the DC.
void TextTopLeft(plat::Dc& dc, int x, int y, const std::string& text) {
    const unsigned align = dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    dc.TextOut(x, y, text);
    dc.SetTextAlign(align);
}

// The extent is measured with the font selected at the time, so the label font must be on the DC
// before the call. Halves are cut to whole pixels: a text 15 wide starts 7 left of the centre.
void TextCentred(plat::Dc& dc, plat::Point centre, const std::string& text) {
    const plat::Size size = dc.GetTextExtent(text);
    TextTopLeft(dc, centre.x - size.cx / 2, centre.y - size.cy / 2, text);
}

// Each element as numbered, the two halves of a quadrilateral counting once,
// with its material at the stage; excavated elements (material 0) keep their
// numbers and are passed over.
template <class Fn>
void ForEachNumberedElement(const CMeshElement* head, int stage, Fn&& fn) {
    // The triangles form a ring, so the loop tests after the step and ends on coming back to the
    // head, which is itself visited. The number rises before the material is looked at. Pairings
    // 0, 1, -1 in a row give number 1, no number, and number 2; were element 1 excavated, the last
    // would still be 2.
    if (head == nullptr) return;
    int number = 0;
    const CMeshElement* t = head;
    do {
        const CMeshElement* element = t;
        t = t->next;
        if (element->outside || element->pairing == 1) continue;
        ++number;
        const int material = element->materials.Get(stage);
        if (material != 0) fn(element, number, material);
    } while (t != head);
}

// The points must be in slot order, corners before midsides, so this has to run before the outline
// is reordered. Any other count leaves the points as they are.
void Shrink(DPoint* points, int count) {
    switch (count) {
        case 3: ShrinkTriangle(points, kShrinkFactor); break;
        case 4: ShrinkQuad(points, kShrinkFactor); break;
        case 6: ShrinkTriangle6(points, kShrinkFactor); break;
        case 8: ShrinkQuad8(points, kShrinkFactor); break;
        default: break;
    }
}

// The element's corner box on the device grown by the pixels on each side.
plat::Rect DeviceBox(const plat::Point* points, int count, plat::Size grow) {
    // Needs at least one point, since the first one seeds the box.
    plat::Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int k = 1; k < count; ++k) {
        box.left = std::min(box.left, points[k].x);
        box.top = std::min(box.top, points[k].y);
        box.right = std::max(box.right, points[k].x);
        box.bottom = std::max(box.bottom, points[k].y);
    }
    return {box.left - grow.cx, box.top - grow.cy, box.right + grow.cx, box.bottom + grow.cy};
}

// Edges count as meeting, so boxes that merely touch are kept. Both rectangles must have left <=
// right and top <= bottom.
bool RectsMeet(const plat::Rect& a, const plat::Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// The passes.

void CFEMesh::DrawMeshLayer(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    const double s = mapper->get_symbol_scale();
    // On screen the marker radius is 2 pixels from symbol scale 0.5 up and 1 below it.
    // DrawElements leaves the markers out below that scale anyway.
    int rx = s >= 0.5 ? 2 : 1;
    int ry = rx;
    if (dc.IsPrinting()) {
        // The two directions are worked out apart because a printer may have different resolutions
        // across and down. At 600 dpi and scale 1.0, 600 / 25.4 * 0.4 is 9.4, cut to a radius of
        // 9.
        rx = int(std::trunc(dc.GetDeviceCaps(plat::LOGPIXELSX) / 25.4 * kMarkerRadiusMm * s));
        ry = int(std::trunc(dc.GetDeviceCaps(plat::LOGPIXELSY) / 25.4 * kMarkerRadiusMm * s));
    }
    GKT_DcState state(dc);
    // DrawPoorElements takes its outline pen from the DC instead of making one, so the mesh's own
    // line style has to be selected before it is called.
    dc.SelectObject(plat::Pen{get_line_style(), get_line_width(), mapper->map_colour(get_line_colour())});
    dc.SelectObject(LabelFont(dc, s));
    dc.SetBkMode(plat::OPAQUE);
    DrawElements(dc, mapper, rx, ry, mapper->map_colour(kNodeNumberColour), mapper->map_colour(kElementNumberColour),
                 false);
    // The poor elements come after the ordinary ones so that their hatch lies on top of the fills;
    // the region boxes then go over both.
    if (IsQualityShown()) DrawPoorElements(dc, mapper);
    DrawMeshRegions(dc, mapper);
}

void CFEMesh::DrawOverlayLayer(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    // The numbers come first, so the white-filled circles of selected nodes cover a label where
    // the two overlap.
    if (display_.node_numbers) DrawNodeNumbers(dc, mapper);
    DrawSelectedNodes(dc, mapper);
}

// Runs DrawElements in its numbers-only mode, where the marker radii given here are not used. That
// mode also tests the node number switch, so with the switch off nothing is written. The DC gets
// its font and text colour back at the end.
void CFEMesh::DrawNodeNumbers(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    const plat::Colour text = dc.GetTextColor();
    const plat::Font font = dc.SelectObject(LabelFont(dc, mapper->get_symbol_scale()));
    DrawElements(dc, mapper, 1, 1, mapper->map_colour(kNodeNumberColour), mapper->map_colour(kElementNumberColour),
                 true);
    dc.SelectObject(font);
    dc.SetTextColor(text);
}

// Elements.

int CFEMesh::GetElementPoints(const CMeshElement* triangle, int number, int* slots) const {
    // The half with pairing 1 answers 0 because its partner stands for the whole quadrilateral;
    // counting both would draw it twice.
    if (triangle == nullptr || slots == nullptr || triangle->outside || triangle->pairing == 1) return 0;
    std::fill(slots, slots + 8, -1);
    // The element array counts from 0 and the drawn numbers from 1, so element 1 is read at index
    // 0. This works only if the caller numbers as ForEachNumberedElement does, excavated elements
    // included. Without an array the slots are built from the triangle's own links below.
    if (GetElementArrayCount() > 0) {
        int material = 0;
        return GetElementNodesRaw(number - 1, GetDisplayStage(), material, slots);
    }
    const bool quadratic = IsQuadratic();
    for (std::size_t k = 0; k < 3; ++k) slots[k] = triangle->corners[k];
    const CMeshElement* half = triangle->pairing == -1 ? triangle->prev : nullptr;
    // A quadrilateral is kept by its half with pairing -1, and the other half is the previous
    // triangle in the ring. The tests on the neighbour make a lone triangle fall through and be
    // drawn with 3 or 6 nodes.
    if (half != nullptr && half != triangle && half->pairing == 1) {
        slots[3] = half->corners[1];
        if (!quadratic) return 4;
        // Each half gives its first two midsides, the nodes on the outer edges. The third of each
        // lies on the shared diagonal, inside the quadrilateral, and is left out, which makes 4
        // corners and 4 midsides.
        slots[4] = triangle->midsides[0];
        slots[5] = triangle->midsides[1];
        slots[6] = half->midsides[0];
        slots[7] = half->midsides[1];
        return 8;
    }
    if (!quadratic) return 3;
    for (std::size_t k = 0; k < 3; ++k) slots[k + 3] = triangle->midsides[k];
    return 6;
}

bool CFEMesh::IsElementVisible(const DPoint& corner1, const DPoint& corner2, const DPoint* corners,
                               bool quadrilateral) {
    // Compares boxes, not shapes, so an element may pass although only an empty corner of its box
    // is in view. The two world corners may come in either order. An element from x = 0 to 10
    // passes for a view from 10 to 20, as touching counts.
    const int n = quadrilateral ? 4 : 3;
    double left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (int k = 1; k < n; ++k) {
        left = std::min(left, corners[k].x);
        right = std::max(right, corners[k].x);
        bottom = std::min(bottom, corners[k].y);
        top = std::max(top, corners[k].y);
    }
    return right >= std::min(corner1.x, corner2.x) && left <= std::max(corner1.x, corner2.x) &&
           top >= std::min(corner1.y, corner2.y) && bottom <= std::max(corner1.y, corner2.y);
}

void CFEMesh::DrawElements(plat::Dc& dc, GKT_ViewMapper* mapper, int marker_rx, int marker_ry,
                           plat::Colour node_colour, plat::Colour element_colour, bool numbers_only) {
    const CMeshElement* const head = GetFirstElement();
    if (mapper == nullptr || head == nullptr) return;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    const plat::Colour line =
        mapper->map_colour(options != nullptr ? options->mesh_line_colour : CMeshDisplayOptions::kDefaultMeshLineColour);
    const plat::Pen mesh_pen{plat::PS_SOLID, 1, line};
    const plat::Pen null_pen = plat::stock_pen(plat::NULL_PEN);
    // Markers are filled with the line colour on paper and with white on screen.
    const plat::Brush marker_brush = dc.IsPrinting() ? plat::Brush::solid(line) : plat::stock_brush(plat::WHITE_BRUSH);
    const int type = GetElementType();
    const bool markers = !numbers_only && display_.midside_nodes != 0 &&
                         (type == kMeshElementT6 || type == kMeshElementQ8) && mapper->get_symbol_scale() >= 0.5;
    const bool shapes = !numbers_only && (display_.element_outlines || display_.material_fill);
    const bool node_numbers = numbers_only && display_.node_numbers;
    const bool element_numbers = !numbers_only && display_.element_numbers;
    if (!shapes && !markers && !node_numbers && !element_numbers) return;
    const int stage = GetDisplayStage();
    // The brushes are brought up to date once, ahead of the drawing, because the lambda below may
    // run for several bands side by side and should only read them.
    if (display_.material_fill && shapes) UpdateMaterialBrushes(mapper);
    // With outlines off the null pen keeps the polygons from getting a border. This is a reference
    // to one of the two pens, and the marker step further down compares its address.
    const plat::Pen& shape_pen = display_.element_outlines ? mesh_pen : null_pen;

    // Everything that changes during drawing is local to this lambda: the clip rectangle, the
    // selected pen and the selected brush. Each band has its own target, so what is selected in
    // one says nothing about another.
    const auto draw = [&](plat::Dc& target) {
        DPoint corner1, corner2;
        mapper->get_clip_world_rect(corner1, corner2, target);
        GKT_DcState state(target);
        target.SelectObject(shape_pen);
        bool shape_pen_selected = true;
        // The material whose brush is selected; none yet.
        bool brush_selected = false;
        int brush_material = 0;
        if (node_numbers) target.SetTextColor(node_colour);
        if (element_numbers) target.SetTextColor(element_colour);

        ForEachNumberedElement(head, stage, [&](const CMeshElement* element, int number, int material) {
            int slots[8];
            const int count = GetElementPoints(element, number, slots);
            if (count < 3) return;
            // The corners first: most elements of a zoomed view are off it.
            const bool quadrilateral = count == 4 || count == 8;
            const int corners = quadrilateral ? 4 : 3;
            DPoint world[8];
            bool valid = true;
            // The loop stops at the first corner without coordinates. The midsides are fetched
            // only once the corners are known to be in view, which spares the lookups for elements
            // outside it.
            for (int k = 0; k < corners && valid; ++k) valid = GetNodeXY(slots[k], world[k].x, world[k].y);
            if (!valid || !IsElementVisible(corner1, corner2, world, quadrilateral)) return;
            for (int k = corners; k < count && valid; ++k) valid = GetNodeXY(slots[k], world[k].x, world[k].y);
            if (!valid) return;
            // Shrinking follows the visibility test, which therefore judges the element at full
            // size.
            if (display_.shrink_elements) Shrink(world, count);
            plat::Point device[8];
            for (int k = 0; k < count; ++k) device[k] = mapper->world_to_device(world[k]);
            plat::Point outline[9];
            for (int k = 0; k < count; ++k) {
                outline[k] = count == 6 ? device[kOrder6[k]] : count == 8 ? device[kOrder8[k]] : device[k];
            }

            if (shapes) {
                if (!shape_pen_selected) {
                    target.SelectObject(shape_pen);
                    shape_pen_selected = true;
                }
                if (display_.material_fill) {
                    // Neighbours often share a material, so the brush is selected only when the
                    // material changes. The flag also covers the first element and the one after a
                    // marker, when another brush is on the DC.
                    if (!brush_selected || material != brush_material) {
                        target.SelectObject(GetMaterialBrush(material));
                        brush_selected = true;
                        brush_material = material;
                    }
                    target.Polygon(outline, count);
                } else {
                    // A polyline does not close itself, so the first point is repeated at the end;
                    // this is why the outline has 9 places for at most 8 nodes.
                    outline[count] = outline[0];
                    target.Polyline(outline, count + 1);
                }
            }
            if (markers && count >= 6) {
                target.SelectObject(mesh_pen);
                target.SelectObject(marker_brush);
                // The markers have just replaced both pen and brush. The pen still serves the next
                // shape if outlines are on, since it is then the same mesh pen; the brush must be
                // selected again.
                shape_pen_selected = &shape_pen == &mesh_pen;
                brush_selected = false;
                DrawMidsideMarkers(target, marker_rx, marker_ry, outline[1], outline[3], outline[5],
                                   count == 8 ? outline[7] : outline[5], count == 8);
            }
            // Both labels take the device points in slot order, not the outline: node numbers are
            // matched by slot, and the element label averages the leading corners.
            if (node_numbers) DrawElementNodeNumbers(target, element, device, count);
            if (element_numbers) DrawElementLabel(target, number, device, quadrilateral, kLabelPlain);
        });
        if (node_numbers && display_.shrink_elements) DrawLinerNodeNumbers(target, mapper, node_colour);
    };
    // The fills and outlines of a large mesh are pixel work above all: its
    // bands of rows are drawn side by side, each element in its turn within
    // each band, so that every pixel ends as drawn in one pass. The bands
    // are cut where the nodes, sampled, put equal shares of the elements.
    const auto in_bands = [&] {
        const int nodes = GetNodeCount();
        // Whole division makes the stride err towards more samples: 5000 nodes give a stride of 4
        // and 1250 samples, and 2047 nodes give 1 and are all sampled. Below 1024 nodes the
        // maximum keeps the stride from being 0, which would loop for ever.
        const int stride = std::max(1, nodes / kBandSamples);
        std::vector<int> rows;
        rows.reserve(std::size_t(nodes / stride + 1));
        for (int n = 0; n < nodes; n += stride) {
            DPoint p;
            if (GetNodeXY(n, p.x, p.y)) rows.push_back(mapper->world_to_device(p).y);
        }
        return dc.DrawInRowBands(int(std::min<std::size_t>(plat::usable_processors(), kMostDrawBands)), rows, draw);
    };
    const bool shapes_alone = shapes && !markers && !node_numbers && !element_numbers;
    // The order of these tests matters: in_bands does the drawing itself and tells whether it did,
    // so it is tried last and the single pass follows only when it answers false. Numbers and
    // markers keep the drawing to a single pass.
    if (!shapes_alone || GetTriangleCount() < kBandedFromElements || !in_bands()) draw(dc);
}

void CFEMesh::DrawElementNodeNumbers(plat::Dc& dc, const CMeshElement* triangle, const plat::Point* points,
                                     int count) const {
    // The numbers come from GetElementDrawNodes and the places from the caller's points, paired by
    // index up to the shorter count. Slots left at -1 and ids below the first mesh node get no
    // label.
    int nodes[8];
    std::fill(nodes, nodes + 8, -1);
    const int drawn = GetElementDrawNodes(triangle, GetDisplayStage(), nodes);
    for (int i = 0; i < std::min(count, drawn); ++i) {
        if (nodes[i] >= kFirstMeshNode) DrawLabelBelowPoint(dc, points[i].x, points[i].y, std::to_string(nodes[i]));
    }
}

void CFEMesh::DrawLabelBelowPoint(plat::Dc& dc, int x, int y, std::string_view text) {
    const std::string label(text);
    const plat::Size size = dc.GetTextExtent(label);
    TextTopLeft(dc, x - size.cx / 2, y + (dc.IsPrinting() ? kLabelDropPrinting : kLabelDropScreen), label);
}

void CFEMesh::DrawElementLabel(plat::Dc& dc, int number, const plat::Point* points, bool quadrilateral, int kind) {
    const int n = quadrilateral ? 4 : 3;
    // The sums are wider than the coordinates, so adding four large device values cannot overflow.
    // The mean is cut to whole pixels: 10, 20 and 40 give 70 / 3 = 23.
    long long sx = 0, sy = 0;
    for (int k = 0; k < n; ++k) {
        sx += points[k].x;
        sy += points[k].y;
    }
    static const char* const kSuffixes[4] = {"", " (temp)", " (+ve)", " (-ve)"};
    // A kind outside 0 to 3 is written without a suffix instead of reading past the table.
    const char* suffix = kSuffixes[kind >= 0 && kind < 4 ? kind : 0];
    TextCentred(dc, {int(sx / n), int(sy / n)}, std::to_string(number) + suffix);
}

void CFEMesh::DrawMidsideMarkers(plat::Dc& dc, int rx, int ry, plat::Point a, plat::Point b, plat::Point c,
                                 plat::Point d, bool fourth) {
    // One batch: the device sets the ellipse up once for the element's markers.
    const plat::Point centres[4] = {a, b, c, d};
    // The rectangle is the ellipse's box about a centre at the origin. For a triangle the last
    // point is not counted, so the caller may pass any value there.
    dc.Ellipses(centres, fourth ? 4 : 3, plat::Rect{-rx, -ry, rx, ry});
}

// Selection, quality and regions.

void CFEMesh::DrawSelectedNodes(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || selected_nodes_.empty()) return;
    // The radius is 4 pixels at scale 1.0, rounded to the nearest: scale 0.1 gives 0.9, cut to 0,
    // and then nothing is drawn.
    const int r = int(std::trunc(mapper->get_symbol_scale() * 4.0 + 0.5));
    if (r <= 0) return;
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->scale_to_device(dc, 1), kRed});
    dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
    // Going backwards through the ascending selection draws the lowest node last, so its circle is
    // on top where circles overlap.
    for (auto it = selected_nodes_.rbegin(); it != selected_nodes_.rend(); ++it) {
        double x = 0.0, y = 0.0;
        if (!GetNodeXY(*it, x, y)) continue;
        const plat::Point p = mapper->world_to_device(x, y);
        dc.Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    }
}

void CFEMesh::DrawPoorElements(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CMeshElement* const head = GetFirstElement();
    if (mapper == nullptr || head == nullptr || !IsQualityShown()) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DrawContext& context = mapper->get_draw_context();
    const plat::Brush hatch = plat::Brush::hatched(plat::HS_DIAGCROSS, mapper->map_colour(kRed));
    const plat::Pen marker_pen{plat::PS_SOLID, context.get_device_width(3), mapper->map_colour(kBlue)};
    // Read before any other pen is selected: the boxes below use the marker pen, and each
    // following element needs the caller's pen back for its outline.
    const plat::Pen outline_pen = dc.GetPen();
    // Sorted copies are made for the binary searches, which leaves the member lists in the order
    // they were added.
    std::vector<int> found_elements = found_elements_;
    std::vector<int> found_nodes = found_nodes_;
    std::sort(found_elements.begin(), found_elements.end());
    std::sort(found_nodes.begin(), found_nodes.end());
    const bool found_mode = !found_elements.empty() || !found_nodes.empty();
    const bool highlight = GetQualityHighlight();

    // The worst elements: their corner boxes as drawn.
    struct Worst {
        bool held = false;
        double value;
        double box[4];
    };
    // The starting values lose to any real measure. Angles are compared by cosine, which falls as
    // the angle grows: the smallest angle has the largest cosine (10 degrees 0.985, 30 degrees
    // 0.866) and the largest angle the smallest (150 degrees -0.866).
    Worst ratio{false, 0.0, {}}, min_angle{false, -DBL_MAX, {}}, max_angle{false, DBL_MAX, {}};

    DPoint corner1, corner2;
    mapper->get_clip_world_rect(corner1, corner2, dc);
    plat::Rect clip;
    dc.GetClipBox(clip);
    const plat::Size grow = GKT_ViewMapper::inches_to_pixels(&dc, kBoxGrowInches, kBoxGrowInches);
    const int stage = GetDisplayStage();

    GKT_DcState state(dc);
    ForEachNumberedElement(head, stage, [&](const CMeshElement* element, int number, int) {
        DPoint c[4];
        const int n = GetElementCorners(element, c);
        if (n < 3) return;
        const bool quadrilateral = n == 4;
        // With the highlight on, elements out of view must go through as well, because the worst
        // one may be among them.
        if (!highlight && !IsElementVisible(corner1, corner2, c, quadrilateral)) return;
        if (display_.shrink_elements) Shrink(c, n);
        double side_ratio = 0.0, largest_cos = 0.0, smallest_cos = 0.0;
        const int flags = quadrilateral ? CheckQuadQuality(c[0], c[1], c[2], c[3], &side_ratio, &largest_cos,
                                                           &smallest_cos)
                                        : CheckTriangleQuality(c[0], c[1], c[2], &side_ratio, &largest_cos,
                                                               &smallest_cos);
        bool marked = false;
        if (found_mode) {
            marked = std::binary_search(found_elements.begin(), found_elements.end(), number);
            // An element is marked by its own number or by any of its corner nodes, the fourth
            // coming from the other half of the quadrilateral. In this mode the quality flags do
            // not decide: a marked element is hatched even if it passes the limits.
            int nodes[4] = {element->corners[0], element->corners[1], element->corners[2], -1};
            if (quadrilateral) nodes[3] = element->prev->corners[1];
            for (int k = 0; k < n && !marked; ++k) {
                marked = std::binary_search(found_nodes.begin(), found_nodes.end(), nodes[k]);
            }
            if (!marked) return;
        } else if (flags == 0) {
            return;
        }
        plat::Point device[4];
        for (int k = 0; k < n; ++k) device[k] = mapper->world_to_device(c[k]);
        // Off the device nothing shows: the element is still tracked.
        const bool shown = RectsMeet(DeviceBox(device, n, {3 * grow.cx, 3 * grow.cy}), clip);
        if (shown) {
            // Selected again for each element, since the one before may have left the marker pen
            // and the null brush on the DC.
            dc.SelectObject(outline_pen);
            dc.SelectObject(hatch);
            dc.Polygon(device, n);
        }
        if (!highlight) return;
        auto box_of = [&](Worst& worst, double value) {
            worst.held = true;
            worst.value = value;
            // The box is kept as left, top, right, bottom in world coordinates, where y points up,
            // so entry 1 takes the largest y and entry 3 the smallest.
            worst.box[0] = worst.box[2] = c[0].x;
            worst.box[1] = worst.box[3] = c[0].y;
            for (int k = 1; k < n; ++k) {
                worst.box[0] = std::min(worst.box[0], c[k].x);
                worst.box[2] = std::max(worst.box[2], c[k].x);
                worst.box[1] = std::max(worst.box[1], c[k].y);
                worst.box[3] = std::min(worst.box[3], c[k].y);
            }
        };
        // An element competes only for the measures whose limits it breaks, and may win several.
        // The comparison is strict, so of equal values the first element in the ring is kept.
        if ((flags & kQualitySideRatio) && side_ratio > ratio.value) box_of(ratio, side_ratio);
        if ((flags & kQualityMaximumAngle) && smallest_cos < max_angle.value) box_of(max_angle, smallest_cos);
        if ((flags & kQualityMinimumAngle) && largest_cos > min_angle.value) box_of(min_angle, largest_cos);
        // Leaves only after the worst elements have been updated, so that one off the device can
        // still win.
        if (!shown) return;
        dc.SelectObject(marker_pen);
        dc.SelectObject(plat::Brush::null());
        const plat::Rect box = DeviceBox(device, n, grow);
        if (found_mode && marked) {
            dc.Ellipse(box.left - grow.cx, box.top - grow.cy, box.right + grow.cx, box.bottom + grow.cy);
        } else {
            dc.Rectangle(box);
        }
    });

    if (!highlight) return;
    const std::pair<const Worst*, plat::Colour> marks[3] = {
        {&ratio, plat::rgb(255, 0, 0)}, {&min_angle, plat::rgb(255, 255, 0)}, {&max_angle, plat::rgb(0, 255, 0)}};
    dc.SelectObject(plat::Brush::null());
    // Drawn after the loop so that hatches do not cover them. If one element is worst in more than
    // one measure, its boxes coincide and the later colour shows: green over yellow over red.
    for (const auto& [worst, colour] : marks) {
        if (!worst->held) continue;
        dc.SelectObject(plat::Pen{plat::PS_SOLID, context.get_device_width(5), mapper->map_colour(colour)});
        mapper->draw_world_box(worst->box, kBoxGrowInches);
    }
}

void CFEMesh::DrawMeshRegions(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    const std::vector<ContiguityRegion>& regions = GetContiguityRegions(GetDisplayStage());
    if (regions.size() < 2) return;
    mesh_draw::MapperOnDc on_dc(*mapper, dc);
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, mapper->get_draw_context().get_device_width(8),
                              mapper->map_colour(kRegionColour)});
    dc.SelectObject(plat::Brush::null());
    for (const ContiguityRegion& region : regions) {
        const double box[4] = {region.x_min, region.y_max, region.x_max, region.y_min};
        mapper->draw_world_box(box, kBoxGrowInches);
    }
}

// Liners and joints.

void CFEMesh::DrawLinerNodeNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, plat::Colour colour) {
    if (mapper == nullptr) return;
    // The text colour stays changed on return, so a caller that needs the old one has to restore
    // it. A node shared by two such liners is written twice at the same place.
    dc.SetTextColor(colour);
    for (int i = 0; i < GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = GetLinerElement(i);
        if (liner == nullptr || !liner->joint_attached) continue;
        for (const int node : {liner->first_node, liner->last_node}) {
            double x = 0.0, y = 0.0;
            if (node < kFirstMeshNode || !GetNodeXY(node, x, y)) continue;
            const plat::Point p = mapper->world_to_device(x, y);
            DrawLabelBelowPoint(dc, p.x, p.y, std::to_string(node));
        }
    }
}

void CFEMesh::DrawJointNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, int base) {
    if (mapper == nullptr) return;
    const int stage = GetDisplayStage();
    for (int i = 0; i < GetJointElementCount(); ++i) {
        const CMeshJointElement* joint = GetJointRecord(i);
        // A joint is drawn up to the stage before its removal: with remove_stage 3, at stages 0, 1
        // and 2. Skipped joints still use up their number, so with base 120 the joint at index 2
        // is 123 at any stage.
        if (joint == nullptr || stage >= joint->remove_stage) continue;
        const plat::Point a = mapper->world_to_device(joint->first_x, joint->first_y);
        const plat::Point b = mapper->world_to_device(joint->last_x, joint->last_y);
        // Each end is given twice so that the four-point mean of DrawElementLabel falls on the
        // middle of the joint: x values 10, 10, 30, 30 give 20.
        const plat::Point ends[4] = {a, a, b, b};
        DrawElementLabel(dc, base + i + 1, ends, true, joint->IsStructuralInterface() ? kLabelTemporary : kLabelPlain);
    }
}

int CFEMesh::DrawLinerNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, int base) {
    const int count = GetLinerElementCount();
    if (mapper == nullptr) return count;
    // Liner numbers go on after the joints: with base 100 and 5 joints, the joints take 101 to 105
    // and the first liner 106. A liner absent at the stage keeps its place in the count.
    const int first = GetJointElementCount() + base + 1;
    const int stage = GetDisplayStage();
    for (int i = 0; i < count; ++i) {
        const CMeshLinerElement* liner = GetLinerElement(i);
        DPoint p1, p2;
        if (liner == nullptr || !liner->IsPresentAt(stage) || !GetNodeXY(liner->first_node, p1.x, p1.y) ||
            !GetNodeXY(liner->last_node, p2.x, p2.y)) {
            continue;
        }
        int number = first + i;
        const char* suffix = "";
        double place = 0.5;
        // An attached joint is tested first, so the side matters only without one. These liners
        // show their own number or property instead of the running one, and the differing
        // fractions along the liner keep labels apart where liners with the same ends coincide.
        if (liner->joint_attached) {
            number = liner->number;
            suffix = " (liner)";
            place = 0.25;
        } else if (liner->joint_side == 1) {
            number = liner->property;
            suffix = " (+ve)";
            place = 0.7;
        } else if (liner->joint_side == 2) {
            number = liner->property;
            suffix = " (-ve)";
            place = 0.2;
        }
        // The place is measured from the first node: with x from 0 to 8 and a fraction of 0.25 the
        // label is centred at x = 2.
        const DPoint at{p1.x + place * (p2.x - p1.x), p1.y + place * (p2.y - p1.y)};
        TextCentred(dc, mapper->world_to_device(at), std::to_string(number) + suffix);
    }
    return count;
}
