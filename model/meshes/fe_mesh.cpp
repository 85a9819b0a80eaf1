/*
 * Keeps what a finite element mesh needs for display: its place and layers in a view, the selected
 * and found nodes, the fills of the materials, and the taking over of materials from another mesh.
 * Drawing runs in two passes, the mesh and an overlay, told apart by draw order. selected_nodes_
 * stays ascending and without duplicates, which the lookup and the merging rely on. Fill colours,
 * hatches and brushes are parallel arrays that grow together, the brushes being derived from the
 * other two and the view's colour mode.
 */
#include "model/meshes/fe_mesh.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "framework/core/geometry.h"
#include "framework/entities/view_mapper.h"
#include "plat/image.h"

namespace {

// One value for all meshes, so setting it moves every mesh's overlay. draw() tells the passes
// apart by draw order alone, so it has to differ from a mesh's own order.
int overlay_draw_order = 2007;

// The palette of fills 1 to 20, palette-relative as the tables store colours.
constexpr plat::Colour kPaletteRelative = 0x02000000;
constexpr unsigned char kFillPalette[CFEMesh::kDefaultFillCount][3] = {
    {230, 230, 250}, {192, 220, 192}, {204, 255, 255}, {255, 204, 51},  {255, 204, 204},
    {153, 255, 204}, {255, 51, 153},  {50, 204, 204},  {102, 102, 255}, {255, 255, 153},
    {255, 128, 128}, {192, 192, 255}, {92, 255, 92},   {255, 192, 133}, {16, 160, 64},
    {192, 192, 120}, {255, 224, 92},  {255, 32, 32},   {220, 160, 160}, {128, 64, 0},
};

// The painter's arrows on a mesh: a wider head than its own defaults.
constexpr double kMeshHeadAngle = 17.0;
constexpr double kMeshBarbLength = 0.3;
constexpr double kMeshNotchPosition = 0.22;

}  // namespace

CFEMesh::CFEMesh() {
    fill_colours_.push_back(kPaletteRelative);
    for (const auto& rgb : kFillPalette) fill_colours_.push_back(kPaletteRelative | plat::rgb(rgb[0], rgb[1], rgb[2]));
    fill_hatches_.assign(fill_colours_.size(), kSolidFill);
    // Made last, since MakeBrush reads the colour and hatch stored for its index without checking
    // the range; with no mapper the colours are taken as stored.
    for (int i = 0; i <= GetHighestFillIndex(); ++i) brushes_.push_back(MakeBrush(i, nullptr));
    set_extents_class(kExtentsXY);
    painter_.set_head_angle(kMeshHeadAngle);
    painter_.set_head_lengths(kMeshBarbLength, kMeshNotchPosition);
}

CFEMesh::~CFEMesh() = default;

void CFEMesh::SetOverlayDrawOrder(int order) { overlay_draw_order = order; }

int CFEMesh::GetOverlayDrawOrder() { return overlay_draw_order; }

bool CFEMesh::add_to_extents(GKT_ExtentsQuery& query) const {
    query.add_x(get_left());
    query.add_x(get_right());
    query.add_y(get_top());
    query.add_y(get_bottom());
    return true;
}

int CFEMesh::get_pass_draw_order(int pass) const { return pass == 0 ? get_draw_order() : overlay_draw_order; }

bool CFEMesh::GetMeshBox(double& left, double& top, double& right, double& bottom) const {
    // Node numbers begin at kFirstMeshNode, so a count no higher than that means no nodes. On
    // false the four values are left as they were.
    if (GetNodeCount() <= kFirstMeshNode || has_undefined_extents()) return false;
    left = get_left();
    top = get_top();
    right = get_right();
    bottom = get_bottom();
    return true;
}

bool CFEMesh::GetDeviceBox(const GKT_ViewMapper* mapper, int grow_x, int grow_y, plat::Rect& box) const {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (mapper == nullptr || !GetMeshBox(left, top, right, bottom)) return false;
    const plat::Point a = mapper->world_to_device(left, top);
    const plat::Point b = mapper->world_to_device(right, bottom);
    // The two corners may swap order in device coordinates, where y can run downward, so the
    // smaller and larger are picked per axis before growing.
    box = {std::min(a.x, b.x) - grow_x, std::min(a.y, b.y) - grow_y, std::max(a.x, b.x) + grow_x,
           std::max(a.y, b.y) + grow_y};
    return true;
}

void CFEMesh::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    int horizontal = 0, vertical = 0;
    ComputeLabelMargins(horizontal, vertical);
    // The box is grown so that labels reaching past the mesh are redrawn too; without a mapper or
    // a mesh box the base class decides.
    if (!GetDeviceBox(mapper, horizontal, vertical, rect)) CEntity::get_redraw_rect(rect, mapper, window);
}

void CFEMesh::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    if (mapper->get_draw_layer() == get_draw_order()) {
        DrawMeshLayer(dc, mapper);
    } else {
        DrawOverlayLayer(dc, mapper);
    }
}

void CFEMesh::ComputeLabelMargins(int& horizontal, int& vertical) {
    // The same font on the same device every time: measured once.
    static const auto margins = [] {
        plat::Image image{1, 1, plat::rgb(255, 255, 255)};
        plat::CairoDc dc{image, 96};
        CAnnotationPainter painter;
        painter.create_font(dc, 8, 1.0, 0, plat::FW_NORMAL, "Arial", false);
        dc.SelectObject(painter.get_label_font());
        const plat::TextMetrics metrics = dc.GetTextMetrics();
        // 9.5 mm in device pixels: at 96 per inch that is 35.9, cut to 35.
        const int border_x = int(std::trunc(9.5 / 25.4 * dc.GetDeviceCaps(plat::LOGPIXELSX)));
        const int border_y = int(std::trunc(9.5 / 25.4 * dc.GetDeviceCaps(plat::LOGPIXELSY)));
        return std::pair<int, int>{border_x + 8 * metrics.ave_char_width + 50, border_y + 2 * metrics.height + 50};
    }();
    horizontal = margins.first;
    vertical = margins.second;
}

// Selection.

bool CFEMesh::IsNodeSelected(int node) const {
    return std::binary_search(selected_nodes_.begin(), selected_nodes_.end(), node);
}

int CFEMesh::SelectNodesInRect(double left, double top, double right, double bottom, bool boundary_only) {
    std::vector<int> inside;
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        const CMeshNode* n = GetNode(i);
        if (boundary_only && !n->boundary) continue;
        // y grows upward here, so bottom is the smaller bound; nodes on the edges count as inside.
        // Going up by number leaves inside ascending, as the symmetric difference requires.
        if (n->x() >= left && n->x() <= right && n->y() >= bottom && n->y() <= top) inside.push_back(i);
    }
    if (inside.empty()) return 0;
    // Those selected leave, the others join: the symmetric difference of
    // two ascending lists.
    std::vector<int> toggled;
    toggled.reserve(selected_nodes_.size() + inside.size());
    // With 5 and 8 selected and 8 and 9 inside, 5 and 9 remain.
    std::set_symmetric_difference(selected_nodes_.begin(), selected_nodes_.end(), inside.begin(), inside.end(),
                                  std::back_inserter(toggled));
    selected_nodes_ = std::move(toggled);
    // Counts the nodes in the rectangle, those just deselected included.
    return int(inside.size());
}

bool CFEMesh::SelectNodeAt(const DPoint& point) { return SelectNodes({point}, {}) > 0; }

int CFEMesh::SelectNodesAlongBoundary(const DPoint& a, const DPoint& b) {
    std::vector<int> path;
    const int count = BoundaryPathNodes(a, b, path);
    // Nodes already selected stay selected here, unlike in SelectNodesInRect, and are still part
    // of the count.
    if (count > 0) JoinSelection(path, selected_nodes_.size());
    return count;
}

int CFEMesh::BoundaryPathNodes(const DPoint& a, const DPoint& b, std::vector<int>& path) {
    path.clear();
    // One tolerance for both ends, taken from all four coordinates. If either end has no node, the
    // path stays empty and 0 is returned.
    const double tol = RelativeTolerance4(a.x, a.y, b.x, b.y);
    const int first = FindNodeAt(a.x, a.y, kFirstMeshNode, tol);
    const int last = FindNodeAt(b.x, b.y, kFirstMeshNode, tol);
    if (first < kFirstMeshNode || last < kFirstMeshNode) return 0;
    return FindBoundaryNodePath(first, last, path, true, true, true, true, true);
}

int CFEMesh::SelectNodes(const std::vector<DPoint>& points, const std::vector<std::pair<DPoint, DPoint>>& runs) {
    std::vector<int> added;
    std::vector<int> group;
    int found = 0;
    for (const DPoint& point : points) {
        const int node = FindNodeAt(point.x, point.y, kFirstMeshNode, -1.0);
        if (node < kFirstMeshNode) continue;
        ++found;
        // Nodes at the same place are selected together; a node with no such group stands for
        // itself.
        if (GetCoincidentGroup(node, group, true) == 0) group.assign(1, node);
        added.insert(added.end(), group.begin(), group.end());
    }
    std::vector<int> path;
    for (const auto& [a, b] : runs) {
        if (BoundaryPathNodes(a, b, path) == 0) continue;
        ++found;
        added.insert(added.end(), path.begin(), path.end());
    }
    // Merged once after everything is gathered; overlaps between groups and runs are dropped
    // there. The result counts the points and runs that met something, not the nodes.
    JoinSelection(added, selected_nodes_.size());
    return found;
}

// The first sorted_count entries must already be ascending; nodes may come in any order and
// repeat, but must not be selected_nodes_ itself, which is changed here. Only the new tail is
// sorted and then merged: 4, 9 joined by 9, 2 gives 2, 4, 9.
void CFEMesh::JoinSelection(const std::vector<int>& nodes, std::size_t sorted_count) {
    selected_nodes_.resize(sorted_count);
    selected_nodes_.insert(selected_nodes_.end(), nodes.begin(), nodes.end());
    const auto middle = selected_nodes_.begin() + std::ptrdiff_t(sorted_count);
    std::sort(middle, selected_nodes_.end());
    std::inplace_merge(selected_nodes_.begin(), middle, selected_nodes_.end());
    selected_nodes_.erase(std::unique(selected_nodes_.begin(), selected_nodes_.end()), selected_nodes_.end());
}

void CFEMesh::AddFoundElement(int number) {
    // -1 is the signal to empty the list; other numbers are appended in the order they come,
    // repeats included.
    if (number == -1) {
        found_elements_.clear();
    } else {
        found_elements_.push_back(number);
    }
}

void CFEMesh::AddFoundNode(int node) {
    if (node == -1) {
        found_nodes_.clear();
    } else {
        found_nodes_.push_back(node);
    }
}

// Fills.

plat::Colour CFEMesh::GetFillColour(int index) const {
    return index >= 0 && index <= GetHighestFillIndex() ? fill_colours_[std::size_t(index)] : 0;
}

int CFEMesh::GetFillHatch(int index) const {
    return index >= 0 && index <= GetHighestFillIndex() ? fill_hatches_[std::size_t(index)] : kSolidFill;
}

plat::Brush CFEMesh::MakeBrush(int index, const GKT_ViewMapper* mapper) const {
    // Drawing ignores the palette-relative high byte.
    plat::Colour colour = fill_colours_[std::size_t(index)] & 0xFFFFFFu;
    if (mapper != nullptr) colour = mapper->map_colour(colour, false);
    const int hatch = fill_hatches_[std::size_t(index)];
    return hatch == kSolidFill ? plat::Brush::solid(colour) : plat::Brush::hatched(hatch, colour);
}

void CFEMesh::SetMaterialFill(int index, plat::Colour colour, int hatch) {
    if (index < 0 || index > kMaterialCount) return;
    // The brushes are made again under the next drawing's colour mode.
    brush_colour_mode_ = -1;
    const int highest = GetHighestFillIndex();
    if (index > highest) {
        // The gap up to index is filled so that the arrays have no holes: with 20 the highest and
        // index 23, fills 21 and 22 repeat the colours of 1 and 2 and take the new hatch.
        for (int j = highest + 1; j < index; ++j) {
            fill_colours_.push_back(fill_colours_[std::size_t(j % highest)]);
            fill_hatches_.push_back(hatch);
            brushes_.push_back(MakeBrush(j, nullptr));
        }
        fill_colours_.push_back(colour);
        fill_hatches_.push_back(hatch);
        brushes_.push_back(MakeBrush(index, nullptr));
        return;
    }
    fill_colours_[std::size_t(index)] = colour;
    fill_hatches_[std::size_t(index)] = hatch;
    brushes_[std::size_t(index)] = MakeBrush(index, nullptr);
}

void CFEMesh::UpdateMaterialBrushes(const GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    const int mode = mapper->get_colour_mode();
    // -1 marks the brushes as outdated, so it never counts as a match.
    if (mode == brush_colour_mode_ && brush_colour_mode_ != -1) return;
    brush_colour_mode_ = mode;
    for (int i = 0; i <= GetHighestFillIndex(); ++i) brushes_[std::size_t(i)] = MakeBrush(i, mapper);
}

const plat::Brush& CFEMesh::GetMaterialBrush(int material) const {
    const int fills = GetHighestFillIndex() + 1;
    // Materials past the last fill start over: with fills 0 to 20, material 25 gets brush 4.
    return brushes_[std::size_t(material < 0 ? 0 : material % fills)];
}

// Materials by centroid.

std::vector<CMaterialRun> MaterialRuns(const std::array<int, kStageCount>& materials) {
    std::vector<CMaterialRun> runs;
    for (int s = 0; s < kStageCount; ++s) {
        // Materials 3, 3, 5, 5, 3 in the first five stages give runs starting at stages 0, 2 and
        // 4; stage 0 always opens one.
        if (s == 0 || materials[std::size_t(s)] != materials[std::size_t(s - 1)]) {
            runs.push_back({s, materials[std::size_t(s)]});
        }
    }
    return runs;
}

void CFEMesh::CopyMaterialsFrom(QXMesh* source) { CopyMaterialsFrom(source, CTriangleSearch::kIndexed); }

void CFEMesh::CopyMaterialsFrom(QXMesh* source, CTriangleSearch search) {
    if (source == nullptr) return;
    const int count = source->BuildElementArray();
    if (count > 0 && GetFirstElement() != nullptr) {
        // Built after BuildElementArray, since its constructor reads the corners through that
        // array.
        const CCentroidIndex index(*source, search);
        std::array<int, kStageCount> materials{};
        // Each source element's runs, made when it is first hit: a small mesh's
        // neighbours pass back and forth between a few source elements, and
        // every making reads all the stages.
        struct Span {
            int first = -1;  // into made; -1 not made yet, -2 unreadable
            int count = 0;
        };
        std::vector<Span> spans(static_cast<std::size_t>(count));
        std::vector<CMaterialRun> made;
        int start = 0;
        int entry = 0;
        const CMeshElement* const head = GetFirstElement();
        const CMeshElement* e = head;
        do {
            // The finished elements, numbered as the element array numbers them.
            if (e->outside || e->pairing == 1) {
                // continue goes straight to the while test, so the step to the next element has to
                // be made first.
                e = e->next;
                continue;
            }
            DPoint c{0.0, 0.0};
            for (const int n : e->corners) {
                const CMeshNode* node = GetNode(n);
                c.x += node->x();
                c.y += node->y();
            }
            c.x /= 3.0;
            c.y /= 3.0;
            const int hit = index.Find(c, start);
            // An element with no hit, or one whose source element cannot be read, keeps the
            // materials it has.
            if (hit >= 0 && hit < count) {
                Span& span = spans[std::size_t(hit)];
                if (span.first == -1) {
                    // Marked before reading, so that an element whose materials cannot be read is
                    // not tried again.
                    span.first = -2;
                    if (source->GetElementStageMaterials(hit, materials.data())) {
                        const std::vector<CMaterialRun> runs = MaterialRuns(materials);
                        span = {int(made.size()), int(runs.size())};
                        made.insert(made.end(), runs.begin(), runs.end());
                    }
                }
                if (span.first >= 0) {
                    for (int k = span.first; k < span.first + span.count; ++k) {
                        const CMaterialRun& run = made[std::size_t(k)];
                        SetElementMaterialFromStage(entry, run.material, run.first_stage);
                    }
                    start = hit;
                }
            }
            // Counted even without a hit, or the elements after it would be given the wrong
            // entries.
            ++entry;
            e = e->next;
        } while (e != head);
        ApplyLinerRemovalAfterMaterialChange();
    }
    // Freed also when nothing was copied; a caller that still needs the source's element array has
    // to build it again.
    source->FreeElementArray();
}
