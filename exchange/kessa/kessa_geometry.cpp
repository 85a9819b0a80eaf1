/*
 * Derives outlines from the model's geometry items, joins loose segments into chains, and moves
 * the model's cells and boundaries into the finite-element mesh. The surface queries share one
 * path: the exterior item's points are closed into a loop, its top left and right ends are found,
 * and the stretch between them is copied out in loop order. The mesh transfer works through
 * coordinates and depends on its order: nodes go in first, then triangles that look those nodes
 * up, then boundaries given as node lists. It also rebuilds the model's own cell list along the
 * way.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_point_grid.h"
#include "mesh/generator/mesh.h"
#include "plat/message_box.h"

// Uses the same is_equal test as the search in GetUpperExternal, so a loop judged closed here is
// also closed for that search.
bool CKessaModel::PointsEqual(double x1, double y1, double x2, double y2) {
    return DPoint{x1, y1}.is_equal(DPoint{x2, y2});
}

bool CKessaModel::PointsNear(double x1, double y1, double x2, double y2) {
    // The tolerance grows with the largest coordinate but never drops below 1e-6. With a largest
    // coordinate of 5000 it is 0.005; with 0.2 it stays 1e-6, so points close to the origin can
    // still match.
    const double m = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    const double tol = std::max(1e-6, 1e-6 * m);
    return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

// A bad item number gives an empty list and 0, the same answer as an item without usable vertices.
// Vertices whose Row is 0 are left out, so positions in the list need not match positions in
// Vertices.
int CKessaModel::GetGeometryItemPoints(int item, CPointList& out) const {
    out.remove_all();
    if (item < 0 || item >= GetGeometryItemCount()) return 0;
    const CKessaGeometryItem& g = GeometryInfo[std::size_t(item)];
    // The extra place is for the closing point that Extract may append.
    out.set_expected_count(g.Vertices.size() + 1);
    for (const CKessaGeometryVertex& v : g.Vertices)
        if (v.Row != 0) out.append({v.X, v.Y});
    return int(out.get_count());
}

// The first item of Kind 0 that yields a point wins; one that yields none is passed over. On
// failure the list is left empty.
bool CKessaModel::GetExteriorPoints(CPointList& out) const {
    for (int i = 0; i < GetGeometryItemCount(); ++i)
        if (GeometryInfo[std::size_t(i)].Kind == 0 && GetGeometryItemPoints(i, out) > 0) return true;
    out.remove_all();
    return false;
}

// Finds the extreme x values first, then lifts each end to the highest point close to that side.
// With points from x = 0 to 100 the strip is 1 wide: a left pick of (0, 0) moves up to (0, 10) and
// then to (0.5, 12) if those follow.
bool CKessaModel::FindSurfaceEnds(const DPoint* p, int n, double& lx, double& ly, double& rx, double& ry) {
    if (n < 1) return false;
    DPoint l{1e20, 0.0}, r{-1e20, 0.0};
    bool found_l = false, found_r = false;
    for (int i = 0; i < n; ++i) {
        if (p[i].x < l.x) l = p[i], found_l = true;
        if (p[i].x > r.x) r = p[i], found_r = true;
    }
    if (!found_l && !found_r) return false;
    const double w = 0.01 * (r.x - l.x);
    // All points share one x, so there is no left or right end to tell apart.
    if (w == 0.0) return false;
    for (int i = 0; i < n; ++i) {
        if (p[i].x < l.x + w && p[i].y > l.y) l = p[i];
        if (p[i].x > r.x - w && p[i].y > r.y) r = p[i];
    }
    lx = l.x, ly = l.y, rx = r.x, ry = r.y;
    return true;
}

namespace {

// The stretch of a closed list from b forward to a; p[0] is skipped when the
// copy wraps, as it repeats p[n - 1].
bool GetUpperExternal(const DPoint& a, const DPoint& b, const DPoint* p, int n,
                      std::unique_ptr<DPoint[]>& buffer, int& last) {
    // The outputs keep to one rule: last is the index of the final point, not a count, and stays
    // -1 on failure, when buffer is not touched either.
    last = -1;
    int i = -1, j = -1;
    for (int k = 0; k < n && i < 0; ++k)
        if (p[k].is_equal(b)) i = k;
    if (i < 0) return false;
    for (int k = 0; k < n && j < 0; ++k)
        if (p[k].is_equal(a)) j = k;
    // Equal indices mean both ends are the same point, which leaves no stretch to copy.
    if (j < 0 || j == i) return false;
    // n places are enough: the wrapped copy takes n - i + j points, and j is below i there.
    std::unique_ptr<DPoint[]> out(new (std::nothrow) DPoint[std::size_t(n)]);
    if (out == nullptr) {
        plat::message_box("memory alloc error in GetUpperExternal, abort[1]...");
        return false;
    }
    int count = 0;
    if (i < j) {
        for (int k = i; k <= j; ++k) out[std::size_t(count++)] = p[k];
    } else {
        // With n = 5, i = 3 and j = 1 this copies p[3], p[4], p[1], and last becomes 2. When a is
        // the loop's first point, j is 0 and the second loop copies nothing, as p[n - 1] has
        // already supplied that point.
        for (int k = i; k < n; ++k) out[std::size_t(count++)] = p[k];
        for (int k = 1; k <= j; ++k) out[std::size_t(count++)] = p[k];
    }
    buffer = std::move(out);
    last = count - 1;
    return true;
}

bool Extract(const CKessaModel& model, bool ground, std::unique_ptr<DPoint[]>& points, int& last) {
    last = -1;
    CPointList boundary;
    if (!model.GetExteriorPoints(boundary)) return false;
    // Taken by value, so that appending it to the same list below cannot leave a reference to
    // moved storage.
    const DPoint first = boundary[0];
    const DPoint end = boundary[boundary.get_count() - 1];
    if (!CKessaModel::PointsEqual(first.x, first.y, end.x, end.y)) boundary.append(first);
    DPoint l, r;
    if (!CKessaModel::FindSurfaceEnds(boundary.data(), int(boundary.get_count()), l.x, l.y, r.x, r.y))
        return false;
    // The order of the two ends selects the side. The copy runs forward from the second argument
    // to the first, so the ground is the way from right to left and the lower boundary the way
    // from left to right. This gives top and bottom only for a loop listed counterclockwise with y
    // upward.
    return ground ? GetUpperExternal(l, r, boundary.data(), int(boundary.get_count()), points, last)
                  : GetUpperExternal(r, l, boundary.data(), int(boundary.get_count()), points, last);
}

// Empties the list before testing ok, so a failed extraction never leaves earlier points in it.
bool ToList(bool ok, const std::unique_ptr<DPoint[]>& points, int last, CPointList& out) {
    out.remove_all();
    if (!ok) return false;
    for (int i = 0; i <= last; ++i) out.append(points[std::size_t(i)]);
    return true;
}

}  // namespace

bool CKessaModel::ExtractGroundSurface(std::unique_ptr<DPoint[]>& points, int& last) const {
    return Extract(*this, true, points, last);
}

bool CKessaModel::ExtractLowerBoundary(std::unique_ptr<DPoint[]>& points, int& last) const {
    return Extract(*this, false, points, last);
}

bool CKessaModel::GetGroundSurface(CPointList& out) const {
    std::unique_ptr<DPoint[]> points;
    int last = -1;
    const bool ok = ExtractGroundSurface(points, last);
    return ToList(ok, points, last, out);
}

bool CKessaModel::GetLowerBoundary(CPointList& out) const {
    std::unique_ptr<DPoint[]> points;
    int last = -1;
    const bool ok = ExtractLowerBoundary(points, last);
    return ToList(ok, points, last, out);
}

// Each step takes the lowest-numbered free segment that meets the chain: its
// first end at the tail or else its second end at the head, the answer of a
// scan from the first segment after every match. The ends are indexed so the
// step does not scan.
void CKessaModel::ChainSegments(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                                CPointList* chains, int& count) {
    count = 0;
    if (n <= 0) return;
    CKessaPointGrid firsts, seconds;
    firsts.Reserve(std::size_t(n));
    seconds.Reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        firsts.Insert({x1[k], y1[k]}, k);
        seconds.Insert({x2[k], y2[k]}, k);
    }
    std::vector<char> taken(std::size_t(n), 0);
    std::vector<DPoint> front;  // the chain's head, built backwards
    std::vector<DPoint> back;
    auto lowest = [&](const CKessaPointGrid& grid, const DPoint& p, bool first_end) {
        int best = -1;
        grid.ForEachNear(p, [&](int k) {
            // Taken segments stay in the grids and are skipped here. Keeping the smallest number
            // makes the result independent of the order in which the grid visits its entries.
            if (taken[std::size_t(k)] || (best >= 0 && k >= best)) return;
            const DPoint e = first_end ? DPoint{x1[k], y1[k]} : DPoint{x2[k], y2[k]};
            if (e.is_equal(p)) best = k;
        });
        return best;
    };
    // Only moves forward, as a taken segment is never freed again.
    int next_free = 0;
    while (true) {
        while (next_free < n && taken[std::size_t(next_free)]) ++next_free;
        if (next_free >= n) break;
        taken[std::size_t(next_free)] = 1;
        front.clear();
        back.assign({DPoint{x1[next_free], y1[next_free]}, DPoint{x2[next_free], y2[next_free]}});
        while (true) {
            // Until something is put before it, the head is the first end of the starting segment.
            // The reference is last used before either vector grows in this pass.
            const DPoint& head = front.empty() ? back.front() : front.back();
            const int at_tail = lowest(firsts, back.back(), true);
            const int at_head = lowest(seconds, head, false);
            if (at_tail < 0 && at_head < 0) break;
            // Both searches can find the same segment, the one that closes a loop. The tie goes to
            // the tail, so the chain ends by repeating its first point.
            if (at_tail >= 0 && (at_head < 0 || at_tail <= at_head)) {
                taken[std::size_t(at_tail)] = 1;
                back.push_back({x2[at_tail], y2[at_tail]});
            } else {
                taken[std::size_t(at_head)] = 1;
                front.push_back({x1[at_head], y1[at_head]});
            }
        }
        CPointList& chain = chains[count++];
        chain.remove_all();
        chain.set_expected_count(front.size() + back.size());
        for (auto it = front.rbegin(); it != front.rend(); ++it) chain.append(*it);
        for (const DPoint& p : back) chain.append(p);
    }
}

// Cells with more than three vertices are split through a temporary mesh of
// their boundary alone; classes other than 2 are then replaced by their
// triangles, appended as cells that this pass does not visit.
void CKessaModel::TransferCellsToMesh() {
    if (mesh_ == nullptr) return;
    QXMesh& mesh = *mesh_;
    const int vertex_count = GetVertexCount();
    // Vertex numbers in the cells start at 1, hence the shift by one. Marking first gives one
    // AddNode call per used vertex, however many cells share it.
    std::vector<char> marked(std::size_t(vertex_count), 0);
    for (const CKessaPolyline& cell : Cells)
        for (int i = 0; i < cell.Count && i < int(cell.VertexNumbers.size()); ++i) {
            const int v = cell.VertexNumbers[std::size_t(i)];
            if (v >= 1 && v <= vertex_count) marked[std::size_t(v - 1)] = 1;
        }
    for (int v = 0; v < vertex_count; ++v)
        if (marked[std::size_t(v)]) mesh.AddNode(Vertices[std::size_t(v)].x, Vertices[std::size_t(v)].y, true, false);

    // Cells and temporary meshes have their own numbering, so coordinates are the link to this
    // mesh's nodes. A negative result means no node was found there.
    auto node_at = [&](const DPoint& p) { return mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0); };
    // The cells that stay, in order, then the triangles of the split ones.
    std::vector<CKessaPolyline> kept;
    kept.reserve(Cells.size());
    std::vector<CKessaPolyline> appended;
    std::vector<CKessaPolyline> visiting;
    visiting.swap(Cells);
    for (CKessaPolyline& cell : visiting) {
        // Too few vertices, or fewer points than Count claims: the cell stays in the model but
        // adds no triangle to the mesh.
        if (cell.Count < 3 || int(cell.Points.size()) < cell.Count) {
            kept.push_back(std::move(cell));
            continue;
        }
        const int tag = cell.Tag;
        if (cell.Count == 3) {
            const int a = node_at(cell.Points[0]), b = node_at(cell.Points[1]), d = node_at(cell.Points[2]);
            if (a >= 0 && b >= 0 && d >= 0) mesh.AddTriangle3(a, b, d, tag, false);
            kept.push_back(std::move(cell));
            continue;
        }
        // A class 2 cell still sends its triangles to the mesh but remains one whole cell in the
        // model.
        const bool keep = MaterialClass(tag) == 2;
        auto temp = std::make_unique<QXMesh>();
        temp->SetExternalBoundaryFromXY(cell.Points.data(), cell.Count, true);
        temp->GenerateMesh(-1, 0, 0.0, false);
        const int elements = temp->BuildElementArray();
        for (int e = 0; e < elements; ++e) {
            int material = 0;
            int slots[8] = {};
            if (temp->GetElementNodes(e, 0, material, slots, false) < 3) continue;
            DPoint p[3];
            int nodes[3];
            bool found = true;
            for (int k = 0; k < 3; ++k) {
                // The slots number nodes of the temporary mesh and mean nothing in the target
                // mesh, so each corner is read back as coordinates and looked up again.
                temp->GetNodeXY(slots[k], p[k].x, p[k].y);
                nodes[k] = node_at(p[k]);
                found = found && nodes[k] >= 0;
            }
            // A triangle is passed on only when all three corners coincide with nodes already in
            // the target mesh; no node is created here.
            if (!found) continue;
            mesh.AddTriangle3(nodes[0], nodes[1], nodes[2], tag, false);
            if (!keep)
                appended.push_back(TriangleCell(FindVertex(p[0].x, p[0].y), FindVertex(p[1].x, p[1].y),
                                                FindVertex(p[2].x, p[2].y), tag));
        }
        temp->FreeElementArray();
        if (keep) kept.push_back(std::move(cell));
    }
    Cells = std::move(kept);
    for (CKessaPolyline& cell : appended) Cells.push_back(std::move(cell));

    std::vector<int> list;
    for (int i = 0; i < GetGeometryItemCount(); ++i) {
        GetGeometryVertexNumbers(i, list);
        // The list is converted in place, and negative entries stand for vertices without a node.
        // Kinds 0 and 1 are handed over only when complete, while other kinds are split at the
        // gaps.
        const bool all = MapVerticesToNodes(list);
        const int kind = GeometryInfo[std::size_t(i)].Kind;
        if (kind == 0) {
            if (all && !list.empty()) mesh.SetExternalBoundary(list.data(), int(list.size()), false);
        } else if (kind == 1) {
            if (all && !list.empty()) mesh.AddExcavationBoundary(list.data(), int(list.size()));
        } else {
            std::size_t run = 0;
            // Runs one step past the end so that the last run is also flushed. For 5, 6, -1, 9,
            // -1, 12, 13 the runs are 5, 6 and 12, 13; the lone 9 is dropped, as a line needs two
            // nodes.
            for (std::size_t k = 0; k <= list.size(); ++k)
                if (k == list.size() || list[k] < 0) {
                    if (k - run >= 2) mesh.AddInternalBoundary(list.data() + run, int(k - run), kind);
                    run = k + 1;
                }
        }
    }
}
