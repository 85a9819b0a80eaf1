/*
 * Gives a finite element mesh its materials by stage: it answers which material lies at a point,
 * assigns materials to whole regions, stores them in a keyed block and draws a marker on an
 * excavated region. A region is a set of elements joined across sides that are not stored
 * boundaries. BuildElementGraph numbers the elements and links the neighbours, and Flood walks
 * those links, either to label regions or to spread a material. FindRegions turns the labels into
 * outlines, from which FindRegionAt and PlaceMarker choose. The numbering borrows element_number
 * in the elements themselves, and the Regions destructor clears it again, so a Regions object
 * should live no longer than the operation that needs it.
 */
#include "model/meshes/material_mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// The partner of a quadrilateral's half written second.
CMeshElement* FirstHalf(CMeshElement* e) {
    // A pairing of 1 marks the first half and -1 the second, which follows it in the ring. Plain
    // triangles and first halves give null, so callers loop over an element and its FirstHalf and
    // skip the null. The test against e itself covers a ring of one element.
    return e->pairing == -1 && e->prev != nullptr && e->prev != e && e->prev->pairing == 1 ? e->prev : nullptr;
}

// Every stage's material from a stored array: stages past it repeat its last.
std::array<int, kStageCount> ExpandStages(const std::vector<int>& stored) {
    // The array must hold at least one value. Stored materials 3, 5 give 3 for stage 0 and 5 for
    // each stage after it.
    std::array<int, kStageCount> m{};
    const std::size_t n = std::min(stored.size(), std::size_t(kStageCount));
    for (std::size_t s = 0; s < std::size_t(kStageCount); ++s) m[s] = stored[std::min(s, n - 1)];
    return m;
}

}  // namespace

CMaterialMesh::CMaterialMesh() {
    set_type_code(kTypeMaterialMesh);
    set_draw_order(kDrawOrderMaterialMesh);
    enable_grips(true);
    display().material_fill = true;
    display().element_outlines = false;
}

CMaterialMesh::~CMaterialMesh() = default;

CProjectSettings* CMaterialMesh::GetProjectSettings() const {
    return manager_ != nullptr ? CProjectSettings::Find(*manager_) : nullptr;
}

void CMaterialMesh::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    // A marker that stands alone replaces the mesh; otherwise it is drawn after the mesh so that
    // it lies on top.
    if (!(marker_.on && marker_.alone)) CFEMesh::draw(dc, mapper);
    if (marker_.on) DrawMarker(dc, mapper);
}

// Leaves text as it was when there are no settings, no mapper, no element at the point or no
// record for its material.
void CMaterialMesh::get_data_tip_text(const DPoint& point, int, GKT_ViewMapper* mapper, std::string& text) const {
    const CProjectSettings* settings = GetProjectSettings();
    if (settings == nullptr || mapper == nullptr) return;
    const int stage = GetDisplayStage();
    int material = -1;
    if (!GetMaterialAtPoint(point.x, point.y, stage, material, kEdgeInside)) return;
    if (material == 0) {
        text = "Excavated";
        return;
    }
    // Material numbers start at 1 because 0 means excavated, while the records are counted from 0:
    // material 3 is record 2.
    const CMaterialProperties* record = settings->model_data().GetMaterial(material - 1);
    if (record == nullptr) return;
    text = record->name;
    // The short tip ends with the name; the property list needs both the fullest label mode and a
    // set of units to write the values in.
    if (mapper->get_label_mode() != kDataTipMax || mapper->get_units() == nullptr) return;
    std::string description;
    constexpr int kAllGroups = 7;
    CPropertyDescriber::Of(mapper).DescribeMaterialProperties(description, *settings, *record, *mapper->get_units(),
                                                              stage, nullptr, true, kAllGroups, &point, DBL_MAX,
                                                              DBL_MAX);
    if (!description.empty()) text += "\n" + description;
}

bool CMaterialMesh::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int capability_id) const {
    // A request that PointQueryCapability does not decide counts as a no.
    return PointQueryCapability(*this, capability_id, false).value_or(false);
}

bool CMaterialMesh::contains_point(GKT_Context*, double x, double y, bool) const { return IsPointInMesh(x, y); }

bool CMaterialMesh::IsPointInMesh(double x, double y) const {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!GetMeshBox(left, top, right, bottom)) return false;
    // The tolerance is taken from the box and the point together, so it follows the size of the
    // coordinates in use.
    const double t = PointsTolerance(CPointList{{left, top}, {right, bottom}, {x, y}});
    // A cheap rejection before the search through the elements. World y grows upward, so top is
    // the larger value.
    if (x < left - t || x > right + t || y < bottom - t || y > top + t) return false;
    int material = 0;
    // Only the return value counts and the material is dropped, so a point in an excavated element
    // is still in the mesh.
    return GetMaterialAtPoint(x, y, 0, material, kEdgeInside);
}

int CMaterialMesh::GetMaterialAtCursor(int stage) const {
    // The result -1 means no element under the cursor, which callers must keep apart from 0, an
    // excavated one.
    int material = -1;
    return GetMaterialAtPoint(cursor_.x, cursor_.y, stage, material, kEdgeInside) ? material : -1;
}

// Regions.

CMaterialMesh::Regions::~Regions() {
    // The element numbers stay only while they are the element array's,
    // which does not number a quadrilateral's first half.
    const bool array = mesh != nullptr && mesh->GetElementArrayCount() > 0;
    // BuildElementGraph has overwritten these numbers, and clearing them here covers every way out
    // of the methods that hold a Regions.
    for (CMeshElement* e : elements) {
        if (!array) e->element_number = -1;
        if (CMeshElement* first = FirstHalf(e)) first->element_number = -1;
    }
}

// Fills elements with one entry for each triangle or quadrilateral that is not outside, and across
// with the entries a flood may step to from each. With no elements or no real nodes, elements
// stays empty, and the callers treat that as nothing to do.
void CMaterialMesh::BuildElementGraph(Regions& regions) const {
    regions.elements.clear();
    regions.mesh = this;
    CMeshElement* const head = GetFirstElement();
    if (head == nullptr || GetNodeCount() <= kFirstMeshNode) return;
    // The elements numbered in ring order, a quadrilateral's halves alike.
    CMeshElement* e = head;
    do {
        e->element_number = -1;
        // A quadrilateral enters the list once, through its second half, and the first half is
        // given the same number. A neighbour met across a side of either half therefore leads to
        // the same entry.
        if (!e->outside && e->pairing != 1) {
            e->element_number = int(regions.elements.size());
            if (CMeshElement* first = FirstHalf(e)) first->element_number = e->element_number;
            regions.elements.push_back(e);
        }
        e = e->next;
    } while (e != head);
    const int n = int(regions.elements.size());
    // A flood goes on only to elements of real nodes.
    std::vector<std::uint8_t> real(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const CMeshElement* o = regions.elements[std::size_t(k)];
        // Node numbers below kFirstMeshNode do not belong to the mesh proper, so an element with
        // such a corner is not real.
        real[std::size_t(k)] = std::all_of(o->corners.begin(), o->corners.end(), [](int c) { return c >= kFirstMeshNode; });
    }
    // The boundary flags in one small array: the sides are visited in ring
    // order, their nodes anywhere in the node array.
    std::vector<std::uint8_t> boundary(static_cast<std::size_t>(GetNodeCount()));
    for (int i = 0; i < GetNodeCount(); ++i) boundary[std::size_t(i)] = GetNode(i)->boundary;
    // Six places are enough: two halves with three sides each. Links fill a row from the front and
    // -1 marks a place without a neighbour.
    regions.across.assign(std::size_t(n), {-1, -1, -1, -1, -1, -1});
    std::vector<std::uint8_t> filled(std::size_t(n), 0);
    const auto link = [&](int from, int to) {
        regions.across[std::size_t(from)][filled[std::size_t(from)]++] = to;
    };
    // Each side once, from the element on its left, never over a stored boundary.
    for (int k = 0; k < n; ++k) {
        CMeshElement* const halves[2] = {regions.elements[std::size_t(k)], FirstHalf(regions.elements[std::size_t(k)])};
        for (const CMeshElement* half : halves) {
            if (half == nullptr) continue;
            for (const CMeshEdge* edge : half->edges) {
                // Both elements of a side list it, so only the one on its left handles it. Without
                // this test each link would be entered twice and could overrun the row.
                if (edge == nullptr || edge->left != half) continue;
                const CMeshElement* other = edge->right;
                // An equal number means the diagonal between the two halves of one quadrilateral,
                // which is no way out of it.
                if (other == nullptr || other->outside || other->element_number < 0 || other->element_number == k) {
                    continue;
                }
                const int o = other->element_number;
                if (!real[std::size_t(o)] && !real[std::size_t(k)]) continue;
                // The two flags are a quick test that spares most sides the search. They do not
                // settle the matter, since a side can join two boundary nodes and still run
                // through the interior, so IsBoundarySegment decides.
                if (boundary[std::size_t(edge->tail)] && boundary[std::size_t(edge->head)] &&
                    IsBoundarySegment(edge->tail, edge->head, false)) {
                    continue;
                }
                // The links have a direction. An element that is not real gets none leading to it,
                // but it keeps its own links to real neighbours, so a flood can start there and
                // never arrive there.
                if (real[std::size_t(o)]) link(k, o);
                if (real[std::size_t(k)]) link(o, k);
            }
        }
    }
}

namespace {

// Calls reach(w) for every element the flood from k reaches, k first, each
// once; visited marks them. An explicit stack: a region may hold any number
// of elements.
template <class Reach>
void Flood(const std::vector<std::array<int, 6>>& across, int k, std::vector<std::uint8_t>& visited,
           std::vector<int>& stack, Reach&& reach) {
    // The caller keeps visited from one flood to the next, so a later flood takes only what the
    // earlier ones left.
    visited[std::size_t(k)] = 1;
    stack.assign(1, k);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        reach(v);
        for (const int w : across[std::size_t(v)]) {
            if (w >= 0 && !visited[std::size_t(w)]) {
                // Marked when pushed and not when popped, so an element with several visited
                // neighbours is never on the stack twice.
                visited[std::size_t(w)] = 1;
                stack.push_back(w);
            }
        }
    }
}

}  // namespace

// Numbers the regions in the order in which the ring first meets them; region[k] is the label of
// elements[k]. The count is raised from its present value, so a newly made Regions is expected.
void CMaterialMesh::LabelRegions(Regions& regions) const {
    BuildElementGraph(regions);
    const std::size_t n = regions.elements.size();
    regions.region.assign(n, -1);
    std::vector<std::uint8_t> visited(n, 0);
    std::vector<int> stack;
    for (std::size_t k = 0; k < n; ++k) {
        if (visited[k]) continue;
        const int label = regions.count++;
        Flood(regions.across, int(k), visited, stack, [&](int v) { regions.region[std::size_t(v)] = label; });
    }
}

// The materials pass by position through plain triangles, so the two meshes need not share nodes
// or elements.
void CMaterialMesh::TransferMaterialsFrom(const QXMesh& source, int stage_count) {
    std::vector<CElementTriangle> triangles;
    source.GetElementTriangles(triangles, stage_count);
    CopyMaterialsFromTriangles(triangles);
}

void CMaterialMesh::CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles) {
    CopyMaterialsFromTriangles(triangles, CTriangleSearch::kIndexed);
}

// The first element of a region that finds a source triangle decides the materials of the whole
// region. Flood marks the region as visited, so its other elements are not looked up again.
void CMaterialMesh::CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles,
                                               CTriangleSearch search) {
    Regions regions;
    BuildElementGraph(regions);
    const std::size_t n = regions.elements.size();
    if (n == 0 || triangles.empty()) return;
    const CTriangleArrayIndex index(triangles, search);
    std::vector<std::uint8_t> visited(n, 0);
    std::vector<int> stack;
    for (std::size_t k = 0; k < n; ++k) {
        if (visited[k]) continue;
        const CMeshElement* e = regions.elements[k];
        DPoint c[3];
        for (int i = 0; i < 3; ++i) {
            const CMeshNode* node = GetNode(e->corners[std::size_t(i)]);
            c[i] = {node->x(), node->y()};
        }
        // The centroid, then a point toward each corner.
        const DPoint tests[4] = {
            {(c[0].x + c[1].x + c[2].x) / 3.0, (c[0].y + c[1].y + c[2].y) / 3.0},
            {(2.0 * c[2].x + c[0].x + c[1].x) / 4.0, (2.0 * c[2].y + c[0].y + c[1].y) / 4.0},
            {(2.0 * c[0].x + c[1].x + c[2].x) / 4.0, (2.0 * c[0].y + c[1].y + c[2].y) / 4.0},
            {(2.0 * c[1].x + c[2].x + c[0].x) / 4.0, (2.0 * c[1].y + c[2].y + c[0].y) / 4.0},
        };
        // The later points serve when the centroid falls in no source triangle. For corners (0,0),
        // (4,0), (0,4) the tests are (1.33,1.33), (1,2), (1,1) and (2,1), all inside the element.
        int hit = -1;
        for (const DPoint& p : tests) {
            if ((hit = FindTriangleAt(index, p)) >= 0) break;
        }
        // Unheld, the element keeps its materials and a later element of its
        // region may still decide the region.
        if (hit < 0) continue;
        // Each run sets its material from its first stage on, and a later run overwrites the tail
        // of the one before. Materials 3, 3, 5 give 3 from stage 0 and then 5 from stage 2, so the
        // order of the runs matters.
        const std::vector<CMaterialRun> runs = MaterialRuns(ExpandStages(triangles[std::size_t(hit)].materials));
        Flood(regions.across, int(k), visited, stack, [&](int v) {
            for (const CMaterialRun& run : runs) SetElementMaterialFromStage(v, run.material, run.first_stage);
        });
    }
}

// Sets a material in every region the rectangle selects. With crossing on, touching a region is
// enough; with it off, all corners of the region's elements must lie inside. Returns true only if
// some element changed, and false for a stage out of range.
bool CMaterialMesh::AssignMaterialToRegions(double left, double top, double right, double bottom, bool crossing,
                                            int material, int stage, bool from_stage_on) {
    if (stage < 0 || stage >= kStageCount) return false;
    Regions regions;
    LabelRegions(regions);
    if (regions.elements.empty()) return false;
    // The rectangle may be given from any corner to the opposite one.
    const double x0 = std::min(left, right), x1 = std::max(left, right);
    const double y0 = std::min(top, bottom), y1 = std::max(top, bottom);
    const DPoint box[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<std::uint8_t> inside(std::size_t(regions.count), 0), outside(std::size_t(regions.count), 0);
    // Tells when a region needs no more tests: with crossing, one hit selects it; without, corners
    // both inside and outside rule it out.
    const auto decided = [&](int r) {
        return crossing ? inside[std::size_t(r)] != 0 : inside[std::size_t(r)] != 0 && outside[std::size_t(r)] != 0;
    };
    for (std::size_t k = 0; k < regions.elements.size(); ++k) {
        const int r = regions.region[k];
        if (decided(r)) continue;
        CMeshElement* const halves[2] = {regions.elements[k], FirstHalf(regions.elements[k])};
        for (const CMeshElement* half : halves) {
            if (half == nullptr) continue;
            DPoint c[3];
            for (int i = 0; i < 3; ++i) {
                const CMeshNode* node = GetNode(half->corners[std::size_t(i)]);
                c[i] = {node->x(), node->y()};
                const bool in = c[i].x >= x0 && c[i].x <= x1 && c[i].y >= y0 && c[i].y <= y1;
                (in ? inside : outside)[std::size_t(r)] = 1;
            }
            // A corner inside has already selected the region. The costlier tests below are for a
            // rectangle that overlaps an element without holding any of its corners.
            if (!crossing || inside[std::size_t(r)]) continue;
            bool touched = false;
            for (int b = 0; b < 4 && !touched; ++b) {
                // Catches a rectangle lying wholly within the element, where no sides cross; the
                // side tests catch one that only cuts through it.
                touched = ::PointInTriangle(c[0], c[1], c[2], box[b], kEdgeNoTest);
                const DPoint& p = box[b];
                const DPoint& q = box[(b + 1) % 4];
                for (int i = 0; i < 3 && !touched; ++i) {
                    const DPoint& a = c[i];
                    const DPoint& d = c[(i + 1) % 3];
                    touched = SegmentsIntersectLoose(p.x, p.y, q.x, q.y, a.x, a.y, d.x, d.y);
                }
            }
            if (touched) inside[std::size_t(r)] = 1;
        }
    }
    bool changed = false;
    // A second pass, because without crossing a single corner outside, perhaps in the region's
    // last element, rules out the whole region.
    for (std::size_t k = 0; k < regions.elements.size(); ++k) {
        const int r = regions.region[k];
        const bool selected = crossing ? inside[std::size_t(r)] != 0
                                       : inside[std::size_t(r)] != 0 && outside[std::size_t(r)] == 0;
        if (!selected) continue;
        CMeshElement* const halves[2] = {regions.elements[k], FirstHalf(regions.elements[k])};
        for (CMeshElement* half : halves) {
            // The call stands before the assignment and does not depend on changed, so every half
            // is set even after the first change.
            if (half != nullptr && SetTriangleMaterial(stage, half, material, from_stage_on)) changed = true;
        }
    }
    return changed;
}

// Gives one entry for each region, at the index of its label. The outline is the convex hull of
// the region's boundary nodes, and valid tells whether all those nodes lie on it. An L-shaped
// region fails: of (0,0), (4,0), (4,2), (2,2), (2,4), (0,4) the hull drops (2,2), which is on no
// side.
void CMaterialMesh::FindRegions(std::vector<CMeshRegion>& found) const {
    found.clear();
    Regions regions;
    LabelRegions(regions);
    found.resize(std::size_t(regions.count));
    // Each region's boundary nodes in ring and corner order, each once.
    std::vector<std::vector<int>> nodes(std::size_t(regions.count));
    std::vector<std::vector<int>> sorted(std::size_t(regions.count));
    for (std::size_t k = 0; k < regions.elements.size(); ++k) {
        const std::size_t r = std::size_t(regions.region[k]);
        CMeshElement* const halves[2] = {regions.elements[k], FirstHalf(regions.elements[k])};
        for (const CMeshElement* half : halves) {
            if (half == nullptr) continue;
            for (const int c : half->corners) {
                const CMeshNode* node = GetNode(c);
                if (node == nullptr || !node->boundary) continue;
                // The sorted list serves only to find repeats quickly, while nodes keeps the order
                // in which they were met.
                std::vector<int>& seen = sorted[r];
                const auto at = std::lower_bound(seen.begin(), seen.end(), c);
                if (at != seen.end() && *at == c) continue;
                seen.insert(at, c);
                nodes[r].push_back(c);
            }
        }
    }
    // A length of the model's size: a region is found alike at the origin
    // and at map coordinates.
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
    GetNodeExtents(min_x, min_y, max_x, max_y);
    CSizeBox extent;
    extent.Add({min_x, min_y});
    extent.Add({max_x, max_y});
    const double t = extent.Tolerance();
    for (std::size_t r = 0; r < found.size(); ++r) {
        CPointList points;
        for (const int n : nodes[r]) points.append({GetNode(n)->x(), GetNode(n)->y()});
        std::vector<std::size_t> hull;
        // Such a region keeps its entry with an empty outline, so that the indices still match the
        // labels.
        if (points.get_count() < 3 || !ConvexHull(points, hull)) continue;
        std::vector<DPoint>& outline = found[r].outline;
        for (const std::size_t i : hull) outline.push_back(points[i]);
        // From the last vertex down: the vertex before each one goes when it
        // lies within the tolerance of the line from its own predecessor.
        for (int n = int(outline.size()) - 1; n >= 0 && outline.size() >= 3; --n) {
            if (n >= int(outline.size())) continue;
            const int count = int(outline.size());
            const int v = n == 0 ? count - 1 : n - 1;
            const int u = v == 0 ? count - 1 : v - 1;
            const DPoint& pn = outline[std::size_t(n)];
            const DPoint& pv = outline[std::size_t(v)];
            const DPoint& pu = outline[std::size_t(u)];
            // The cross product is the distance from that line times the chord.
            const double chord = std::hypot(pn.x - pu.x, pn.y - pu.y);
            // After an erasure the same vertex n has moved down one place, and the loop's step
            // meets it again with a new predecessor. From (0,0), (2,0), (4,0), (4,4) the point
            // (2,0) goes, and (4,0) is then tested against (0,0).
            if (std::fabs(CrossProduct2D(pv.x - pn.x, pv.y - pn.y, pu.x - pv.x, pu.y - pv.y)) < t * chord) {
                outline.erase(outline.begin() + v);
            }
        }
        std::uint8_t valid = outline.empty() ? 0 : 1;
        for (std::size_t i = 0; i < points.get_count() && valid; ++i) {
            const DPoint& p = points[i];
            const bool vertex = std::any_of(outline.begin(), outline.end(),
                                            [&](const DPoint& o) { return PointsCoincide(p, o, t); });
            if (vertex) continue;
            bool on_side = false;
            for (std::size_t s = 0; s < outline.size() && !on_side; ++s) {
                on_side = IsPointOnSegment(p, outline[s], outline[(s + 1) % outline.size()], nullptr, t);
            }
            if (!on_side) valid = 0;
        }
        found[r].valid = valid;
    }
}

// Takes the smallest outline that holds the point. Hulls of regions that are not convex can cover
// their neighbours, so several may hold it, and the valid flag is not asked for. Without a match,
// outline is left as it was.
bool CMaterialMesh::FindRegionAt(const DPoint& point, std::vector<DPoint>& outline) const {
    std::vector<CMeshRegion> regions;
    FindRegions(regions);
    const CMeshRegion* best = nullptr;
    double best_area = 0.0;
    for (const CMeshRegion& region : regions) {
        CPointList polygon;
        for (const DPoint& p : region.outline) polygon.append(p);
        double area = 0.0;
        if (!PointInPolygon(point.x, point.y, polygon, kEdgeNoTest, 0.0) || !PolygonArea(polygon, area)) continue;
        if (best == nullptr || area < best_area) {
            best = &region;
            best_area = area;
        }
    }
    if (best == nullptr) return false;
    outline = best->outline;
    return true;
}

// The keyed block.

bool CMaterialMesh::SerializeMaterials(GKT_FileSection& section, std::vector<CElementTriangle>& triangles,
                                       int* stage_count) {
    // Writing and reading use the same keys, so a key changed in one branch must be changed in the
    // other. Errors end in the handler below, which shows a message and returns false.
    static constexpr const char* kElementFormat = "element %d";
    const bool reading = section.is_reading();
    try {
        if (!reading) {
            int count = int(triangles.size());
            // Without a stage count none is written, and the records then carry no material lines.
            int stages = stage_count != nullptr ? std::clamp(*stage_count, 0, kStageCount) : 0;
            section.exchange_int("num elements", count, true);
            section.exchange_int("num valid stages", stages, true);
            for (int i = 0; i < count; ++i) {
                CElementTriangle& t = triangles[std::size_t(i)];
                GKT_FileSubSection sub(section, kElementFormat, i);
                sub.begin();
                sub.exchange_point("P1", t.corners[0], true);
                sub.exchange_point("P2", t.corners[1], true);
                sub.exchange_point("P3", t.corners[2], true);
                GKT_FileSubSection materials(sub, "materials");
                materials.begin();
                // Stages past the stored ones repeat the last, as a transfer reads them.
                for (int s = 0; s < stages && !t.materials.empty(); ++s) {
                    // Stored materials 2, 7 written for four stages give 2, 7, 7, 7. The keys
                    // count from 1, so index 0 is \"stage 1\".
                    int m = t.materials[std::min(std::size_t(s), t.materials.size() - 1)];
                    materials.exchange_int(plat::format_c("stage %d", s + 1), m, true);
                }
                materials.end();
                sub.end();
            }
            return true;
        }
        triangles.clear();
        int count = 0, stages = 0;
        section.exchange_int("num elements", count, true);
        section.exchange_int("num valid stages", stages, true);
        // A record takes at least its start and end lines.
        if (count < 0 || std::size_t(count) > section.lines().size()) {
            section.throw_error(plat::format_c("\"num elements\" is %d; expected 0 to %zu, what the block can hold",
                                               count, section.lines().size()));
        }
        // The limit is checked before any record is read, as the number of stages sets the size of
        // each materials array.
        if (stages < 0 || stages > kStageCount) {
            section.throw_error(
                plat::format_c("\"num valid stages\" is %d; expected 0 to %d", stages, kStageCount));
        }
        // Sized in advance so that each record lands at its own number; a number without a record
        // leaves a default triangle in its place.
        triangles.resize(std::size_t(count));
        std::vector<int> present;
        // Record 0 is tried whenever the count allows one, and the section is asked which other
        // numbers it holds.
        if (count > 0) present.push_back(0);
        for (const int number : section.present_numbered_sub_sections(kElementFormat, count - 1)) {
            present.push_back(number);
        }
        for (const int i : present) {
            GKT_FileSubSection sub(section, kElementFormat, i);
            if (!sub.begin()) continue;
            CElementTriangle& t = triangles[std::size_t(i)];
            sub.exchange_point("P1", t.corners[0], true);
            sub.exchange_point("P2", t.corners[1], true);
            sub.exchange_point("P3", t.corners[2], true);
            // Without its materials a record has nothing to hand over.
            GKT_FileSubSection materials(sub, "materials");
            if (materials.begin()) {
                t.materials.assign(std::size_t(stages), 0);
                for (int s = 0; s < stages; ++s) {
                    materials.exchange_int(plat::format_c("stage %d", s + 1), t.materials[std::size_t(s)], true);
                }
                materials.end();
            }
            sub.end();
        }
        // Handed back only after all records have been read, so a failed read leaves the caller's
        // value alone.
        if (stage_count != nullptr) *stage_count = stages;
        return true;
    } catch (const GKT_FileSectionException& error) {
        plat::message_box(BlockErrorText(error, reading), std::string(), plat::MB_OK | plat::MB_ICONERROR);
        // A failed read gives no partly filled list, while a failed write leaves the caller's
        // triangles in place.
        if (reading) triangles.clear();
        return false;
    }
}

// The marker.

bool CMaterialMesh::ToggleMarker() {
    // Switching off always succeeds. Switching on succeeds only if PlaceMarker finds a region, so
    // the result tells whether the marker really changed.
    if (marker_.on) {
        marker_.on = false;
        return true;
    }
    // Must be set before the call, since PlaceMarker does nothing for a marker that is off.
    marker_.on = true;
    return PlaceMarker();
}

// Puts the marker in the largest valid region that is excavated in at least one stage. It is
// switched off first and comes on again only when such a region is found, so a changed mesh can
// make it disappear.
bool CMaterialMesh::PlaceMarker() {
    if (!marker_.on) return false;
    marker_.on = false;
    std::vector<CMeshRegion> regions;
    FindRegions(regions);
    double best_area = -1.0;
    for (const CMeshRegion& region : regions) {
        // A valid region has all its boundary nodes on a convex outline, so the centroid computed
        // below lies within that outline.
        if (!region.valid) continue;
        CPointList polygon;
        for (const DPoint& p : region.outline) polygon.append(p);
        DPoint centroid;
        double area = 0.0;
        if (PolygonCentroid(polygon, &centroid, &area) != kCentroidDone) continue;
        std::array<int, kStageCount> materials{};
        GetMaterialsAtPoint(centroid.x, centroid.y, materials.data());
        // The starting area of -1 lets the first fitting region win, and of two equal areas the
        // earlier one stays.
        if (std::find(materials.begin(), materials.end(), 0) == materials.end() || !(area > best_area)) continue;
        best_area = area;
        marker_.on = true;
        marker_.centre = centroid;
        // A fifth of the radius of the circle with the same area: an area of 314.16 has the radius
        // 10 and gives 2.
        marker_.radius = 0.2 * std::sqrt(area / M_PI);
        for (std::size_t s = 0; s < marker_.stages.size(); ++s) marker_.stages[s] = materials[s] == 0 ? 1 : 0;
    }
    return marker_.on;
}

bool CMaterialMesh::IsMarkerShownAt(int stage) const {
    return marker_.on && stage >= 0 && stage < kStageCount && marker_.stages[std::size_t(stage)] != 0;
}

bool CMaterialMesh::GetMarkerRect(plat::Rect& rect) const {
    if (!marker_.on) return false;
    // The rectangle comes from DrawMarker, so it describes the marker as it was last drawn.
    rect = marker_.rect;
    return true;
}

void CMaterialMesh::DrawMarker(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || !marker_.on) return;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    // The stage of the view goes before the mesh's own, so the marker follows what this view
    // shows.
    if (!IsMarkerShownAt(options != nullptr ? options->current_stage : GetDisplayStage())) return;
    // Never smaller than 4 mm nor larger than 20 mm on the device.
    const DPoint floor = mapper->mm_to_world_on_dc(4.0, 4.0);
    const DPoint cap = mapper->mm_to_world_on_dc(20.0, 20.0);
    // The larger floor and the smaller cap are taken, so the limits hold along both axes. With a
    // floor of 4 and a cap of 20 world units, a radius of 1 becomes 4 and one of 50 becomes 20.
    const double d =
        std::min(std::max(marker_.radius, std::max(std::fabs(floor.x), std::fabs(floor.y))),
                 std::min(std::fabs(cap.x), std::fabs(cap.y)));
    const DPoint& c = marker_.centre;
    const double a = 2.0 * d / 3.0;  // half the width of an eye
    const double b = d;              // half its height
    // For d = 3 the eyes are centred 3 to the left and right of the marker, each 4 wide and 6
    // high, with a gap of 2 between them.
    const DPoint centres[2] = {{c.x - d, c.y}, {c.x + d, c.y}};
    const auto device_box = [&](const DPoint& centre, double half_w, double half_h) {
        const plat::Point p = mapper->world_to_device(centre.x - half_w, centre.y + half_h);
        const plat::Point q = mapper->world_to_device(centre.x + half_w, centre.y - half_h);
        // World y runs up and device y down, so the corners are sorted to give a proper rectangle
        // whichever way the mapping turns them.
        return plat::Rect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    };
    const plat::Pen outline_pen{plat::PS_SOLID, mapper->get_draw_context().get_device_width(3), plat::rgb(0, 0, 0)};
    const plat::Pen old_pen = dc.SelectObject(outline_pen);
    const plat::Brush old_brush = dc.SelectObject(plat::Brush::solid(plat::rgb(255, 255, 255)));
    plat::Rect covered{0, 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        const plat::Rect eye = device_box(centres[i], a, b);
        dc.Ellipse(eye);
        covered = i == 0 ? eye
                         : plat::Rect{std::min(covered.left, eye.left), std::min(covered.top, eye.top),
                                      std::max(covered.right, eye.right), std::max(covered.bottom, eye.bottom)};
    }
    // The union of both eyes with a margin of 30 device units all round, kept for GetMarkerRect.
    marker_.rect = {covered.left - 30, covered.top - 30, covered.right + 30, covered.bottom + 30};
    // The pupils look at the mouse.
    const plat::Point mouse = mapper->get_last_mouse();
    // With no mouse position the target is the marker's own centre; atan2 of two zeros is 0, so
    // the pupils look to the right.
    const DPoint at = mouse.x == GKT_ViewMapper::kNoMouse ? c : mapper->device_to_world(mouse);
    double angle = std::atan2(at.y - c.y, at.x - c.x);
    if (!std::isfinite(angle)) angle = 0.0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    // The distance from an eye's centre to its rim in the direction of the angle. With a = 2 and b
    // = 3 it is 2 sideways and 3 straight up.
    const double polar = a * b / std::sqrt((b * cs) * (b * cs) + (a * sn) * (a * sn));
    const double pupil = d / 3.0;
    for (const DPoint& centre : centres) {
        // Drawn back from the rim by its own radius: for d = 3 the pupil's radius is 1, and
        // looking sideways its centre lies 1 from the eye's centre, so it just touches the rim.
        const DPoint p{centre.x + (polar - pupil) * cs, centre.y + (polar - pupil) * sn};
        const plat::Rect box = device_box(p, pupil, pupil);
        // Selected anew for each eye, because the highlight of the one before leaves the null pen
        // and the white brush in the context.
        dc.SelectObject(outline_pen);
        dc.SelectObject(plat::Brush::solid(plat::rgb(0, 0, 0)));
        dc.Ellipse(box);
        // Cutting 6/16 from each side leaves a highlight a quarter of the pupil's size: a box 32
        // wide loses 12 at each side and keeps 8.
        const int dx = (box.right - box.left) * 6 / 16, dy = (box.bottom - box.top) * 6 / 16;
        dc.SelectObject(plat::stock_pen(plat::NULL_PEN));
        dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
        dc.Ellipse(box.left + dx, box.top + dy, box.right - dx, box.bottom - dy);
    }
    // The caller's pen and brush go back last, so that none of the marker's own objects stay
    // selected in the context.
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
}
