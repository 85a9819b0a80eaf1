/*
 * Finds the mesh elements that a straight segment crosses and the two end points of its piece in
 * each. Both public queries run through one routine, which gathers pieces element by element and
 * then either chains them end to end from the segment's start or, for a section, settles shared
 * edges and turns the pieces along the segment. The element array has to be current while this
 * happens, so it is built for the call if needed and freed again. The box index is kept between
 * calls and rebuilt when the elements or node positions have changed.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/robust_predicates.h"

namespace {

// Tolerances are this share of the largest coordinate involved, so they grow with distance from
// the origin: 5e-4 at a coordinate of 500000. In the element tests it is also the absolute floor,
// which keeps them above zero near the origin.
constexpr double kRelative = 1e-9;
// The merge tolerance doubles until a piece continues the chain. With finite
// points it covers any gap long before this many doublings (it is infinite
// after about 1080 of them), so the bound only makes the end explicit.
constexpr int kMaxMergeDoublings = 1100;

bool IsFinite(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

double SquaredDistance(const DPoint& a, const DPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// -1, 0 or +1 as d lies below -tol, within tol or above it.
int Sense(double d, double tol) {
    if (d < -tol) return -1;
    return d > tol ? 1 : 0;
}

// Direction is ignored, because two elements sharing an edge may list the same piece with its ends
// the other way round.
bool SamePiece(const DPoint& a1, const DPoint& b1, const DPoint& a2, const DPoint& b2, double tol) {
    return (PointsCoincide(a1, a2, tol) && PointsCoincide(b1, b2, tol)) ||
           (PointsCoincide(a1, b2, tol) && PointsCoincide(b1, a2, tol));
}

// One element's polygon as the queries read it.
struct ElementPolygon {
    // Room for four corners and the first one repeated, so that side k always runs from corner k
    // to corner k + 1.
    DPoint corners[5];
    int n = 0;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    double scale = 0;  // largest absolute corner coordinate
};

}  // namespace

// Walks the sides in order and writes at most two points, so xs and ys need room for two. The
// corners must be closed: corners[n] is read and has to repeat corners[0]. Returns 0 for missing
// arrays or no sides, 1 where the segment ends inside or only touches a corner, and 2 for a
// crossing.
int QXMesh::IntersectSegmentWithPolygon(double x1, double y1, double x2, double y2, int n, const DPoint* corners,
                                        double* xs, double* ys) {
    if (n < 1 || corners == nullptr || xs == nullptr || ys == nullptr) return 0;
    double scale = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    for (int k = 0; k <= n; ++k) scale = std::max({scale, std::fabs(corners[k].x), std::fabs(corners[k].y)});
    double tol = kRelative * scale;
    // The scale is zero when every coordinate is zero; the negated test also catches a NaN.
    if (!(tol > 0.0)) tol = kRelative;

    // At most one hit per side.
    std::vector<double> far_x, far_y;
    // Elements have three or four sides and fit here, so the usual call allocates nothing; only
    // polygons of more than eight sides use the vectors.
    double near_x[8], near_y[8];
    double* hx = near_x;
    double* hy = near_y;
    if (n > 8) {
        far_x.resize(std::size_t(n));
        far_y.resize(std::size_t(n));
        hx = far_x.data();
        hy = far_y.data();
    }
    int hits = 0;
    const DPoint p1{x1, y1}, p2{x2, y2};
    // Each corner's side of the line is computed once and carried over to the next polygon side as
    // its start.
    double side_of_corner = robust_predicates::Orient2d(p1, p2, corners[0]);
    for (int i = 0; i < n; ++i) {
        // A side whose ends lie strictly on one side of the segment's line
        // does not meet it, though the relative tolerance may snap a meeting
        // just beyond the side's end onto that end: millimetres at map
        // coordinates, where it would report a corner beyond the segment.
        const double side_of_next = robust_predicates::Orient2d(p1, p2, corners[i + 1]);
        const bool apart = (side_of_corner > 0.0 && side_of_next > 0.0) || (side_of_corner < 0.0 && side_of_next < 0.0);
        side_of_corner = side_of_next;
        if (apart) continue;
        double xi = 0, yi = 0, t = 0;
        if (IntersectLines(x1, y1, x2, y2, corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y, xi, yi, t,
                           0.0) != kLinesMeetOnBoth) {
            continue;
        }
        // A segment through a corner meets both sides that share it. Neighbouring sides repeat the
        // latest hit, and the closing side can repeat the very first, so those two are compared.
        if (hits > 0 && (CoordsCoincide(xi, yi, hx[0], hy[0], tol) ||
                         CoordsCoincide(xi, yi, hx[hits - 1], hy[hits - 1], tol))) {
            continue;
        }
        hx[hits] = xi;
        hy[hits] = yi;
        ++hits;
    }
    // Hits near a corner can lie just over the tolerance apart and leave three or more. The two
    // farthest apart span the whole crossing.
    if (hits >= 3) {
        KeepFarthestPair(hx, hy, hits);
        hits = 2;
    }
    for (int k = 0; k < hits; ++k) {
        xs[k] = hx[k];
        ys[k] = hy[k];
    }
    return hits;
}

// Moves the two points farthest apart to the front and leaves the rest behind them in no set
// order. For x values 1, 0, 4 on a level line the best pair is positions 1 and 2, and the swaps
// give 0, 4, 1. At a tie the pair found first stays.
void QXMesh::KeepFarthestPair(double* xs, double* ys, int count) {
    if (xs == nullptr || ys == nullptr || count < 2) return;
    double best = -1.0;
    int first = 0, second = 1;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const double dx = xs[j] - xs[i], dy = ys[j] - ys[i];
            const double d = dx * dx + dy * dy;
            if (d > best) {
                best = d;
                first = i;
                second = j;
            }
        }
    }
    std::swap(xs[0], xs[first]);
    std::swap(ys[0], ys[first]);
    if (second == 0) second = first;
    std::swap(xs[1], xs[second]);
    std::swap(ys[1], ys[second]);
}

// Returns the cached index while the element count and both change counters match those of the
// last build; otherwise it rebuilds a box per element. Box e belongs to element_array_[e], so the
// array must be current when this is called.
const CElementBoxIndex& QXMesh::ElementBoxes() {
    if (element_boxes_.Size() == element_array_.size() && !element_boxes_.IsEmpty() &&
        element_boxes_changes_ == element_changes_ && element_boxes_moves_ == node_moves_) {
        return element_boxes_;
    }
    MeshGuardAllocation([&] {
        std::vector<CElementBoxIndex::Box> boxes(element_array_.size());
        for (std::size_t e = 0; e < element_array_.size(); ++e) {
            const CMeshElementRecord& record = element_array_[e];
            const int count = NodeCountOf(record);
            // Only corner nodes shape the box: three for elements of 3 or 6 nodes, otherwise four.
            // They come first in the record, and the segment query reads its polygon by the same
            // rule.
            const int n = count == 3 || count == 6 ? 3 : 4;
            CElementBoxIndex::Box& box = boxes[e];
            const DPoint& first = xy_[std::size_t(record.nodes[0])];
            box = {first.x, first.y, first.x, first.y};
            for (int k = 1; k < n; ++k) {
                const DPoint& c = xy_[std::size_t(record.nodes[std::size_t(k)])];
                box.min_x = std::min(box.min_x, c.x);
                box.min_y = std::min(box.min_y, c.y);
                box.max_x = std::max(box.max_x, c.x);
                box.max_y = std::max(box.max_y, c.y);
            }
        }
        element_boxes_.Build(std::move(boxes));
        return 0;
    });
    // Stamped only once the build has returned, so the counters never vouch for boxes that were
    // not finished.
    element_boxes_changes_ = element_changes_;
    element_boxes_moves_ = node_moves_;
    return element_boxes_;
}

// Fills pieces with the part of the segment in each element, in candidate order and with no common
// direction yet. Returns the largest tolerance among the elements that passed the box test, which
// the chaining uses as its first merge distance.
double QXMesh::CollectSegmentPieces(const DPoint& p1, const DPoint& p2, bool section,
                                    std::vector<SegmentPiece>& pieces) {
    pieces.clear();
    const double min_x = std::min(p1.x, p2.x), max_x = std::max(p1.x, p2.x);
    const double min_y = std::min(p1.y, p2.y), max_y = std::max(p1.y, p2.y);
    // The box tolerance counts the segment's coordinates as signed values.
    const double segment_scale = std::max({0.0, p1.x, p2.x, p1.y, p2.y});

    std::vector<int>& candidates = segment_candidates_;
    if (segment_visit_ == SegmentElementVisit::kIndexed) {
        // Every element whose box passes the test below lies within the
        // largest box tolerance of the segment's box.
        const CElementBoxIndex& boxes = ElementBoxes();
        const double reach = std::max(kRelative, kRelative * std::max(segment_scale, boxes.LargestMagnitude()));
        boxes.Query(min_x - reach, min_y - reach, max_x + reach, max_y + reach, candidates);
    } else {
        candidates.resize(element_array_.size());
        for (std::size_t e = 0; e < candidates.size(); ++e) candidates[e] = int(e);
    }

    // The element's polygon; false when its box misses the segment's.
    ElementPolygon poly;
    // Overwrites the shared polygon, which the inside test below reads, so an element must be
    // loaded before any point is tested against it.
    auto load = [&](int entry) {
        const CMeshElementRecord& record = element_array_[std::size_t(entry)];
        const int count = NodeCountOf(record);
        poly.n = count == 3 || count == 6 ? 3 : 4;
        poly.scale = 0.0;
        for (int k = 0; k < poly.n; ++k) {
            const DPoint& c = xy_[std::size_t(record.nodes[std::size_t(k)])];
            poly.corners[k] = c;
            poly.scale = std::max({poly.scale, std::fabs(c.x), std::fabs(c.y)});
            if (k == 0) {
                poly.min_x = poly.max_x = c.x;
                poly.min_y = poly.max_y = c.y;
            } else {
                poly.min_x = std::min(poly.min_x, c.x);
                poly.max_x = std::max(poly.max_x, c.x);
                poly.min_y = std::min(poly.min_y, c.y);
                poly.max_y = std::max(poly.max_y, c.y);
            }
        }
        poly.corners[poly.n] = poly.corners[0];
        const double b = std::max(kRelative, kRelative * std::max(segment_scale, poly.scale));
        return !(poly.max_x < min_x - b || poly.min_x > max_x + b || poly.max_y < min_y - b || poly.min_y > max_y + b);
    };
    const int edge_mode = section ? 1 : 0;
    auto inside = [&](const DPoint& p) {
        return PointInPolygonRaw(p.x, p.y, std::size_t(poly.n), poly.corners, edge_mode, 0.0);
    };

    double merge = kRelative;
    for (const int entry : candidates) {
        if (!load(entry)) continue;
        const double mean_x = (poly.corners[0].x + poly.corners[1].x + poly.corners[2].x) / 3.0;
        const double mean_y = (poly.corners[0].y + poly.corners[1].y + poly.corners[2].y) / 3.0;
        // The tolerance follows the element's own place, taken as the mean of its first three
        // corners, also for a four-sided element.
        const double tol = std::max(kRelative, kRelative * std::max(std::fabs(mean_x), std::fabs(mean_y)));
        merge = std::max(merge, tol);
        double xs[2], ys[2];
        const int hits = IntersectSegmentWithPolygon(p1.x, p1.y, p2.x, p2.y, poly.n, poly.corners, xs, ys);
        // With one hit the piece runs between it and the end that lies inside, p1 being tried
        // first. A hit on either end of the segment is a mere touch and gives no piece, nor does a
        // hit with both ends outside, as at a corner.
        if (hits == 1) {
            const DPoint hit{xs[0], ys[0]};
            const bool first_inside = inside(p1);
            if ((first_inside || inside(p2)) && !PointsCoincide(hit, p1, tol) && !PointsCoincide(hit, p2, tol)) {
                pieces.push_back(first_inside ? SegmentPiece{entry, p1, hit} : SegmentPiece{entry, hit, p2});
            }
        } else if (hits == 2) {
            const DPoint a{xs[0], ys[0]}, b{xs[1], ys[1]};
            if (PointsCoincide(a, b, tol)) continue;
            // A bolt's piece along an edge shared with an element listed earlier is that element's.
            if (!section && std::any_of(pieces.begin(), pieces.end(), [&](const SegmentPiece& listed) {
                    return SamePiece(listed.a, listed.b, a, b, tol);
                })) {
                continue;
            }
            pieces.push_back({entry, a, b});
        }
    }
    // A segment that meets no side leaves no hits above, so it is looked for here by its ends. The
    // first candidate holding both takes it whole, and load must come first in the condition.
    if (pieces.empty()) {
        // A segment wholly inside one element.
        for (const int entry : candidates) {
            if (load(entry) && inside(p1) && inside(p2)) {
                pieces.push_back({entry, p1, p2});
                break;
            }
        }
    }
    // Each piece was checked against its own element's tolerance; this drops those too short for
    // the largest one, which the chaining could not tell from a point.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&](const SegmentPiece& piece) { return PointsCoincide(piece.a, piece.b, merge); }),
                 pieces.end());
    return merge;
}

// Orders the pieces greedily into a path: the one with an end nearest p1 goes first, then each
// next one is whichever continues from the last end. Pieces are turned where needed so that a is
// where the path enters. The merge distance must be above zero, since it grows by doubling.
void QXMesh::ChainSegmentPieces(const DPoint& p1, double merge, std::vector<SegmentPiece>& pieces) const {
    if (pieces.empty()) return;
    // Compared with squared distances, so an end 1e15 or more away is not taken; if none is
    // nearer, the first piece stays in front as it is.
    double best = 1e30;
    int nearest = -1;
    bool nearest_is_second = false;
    for (int k = 0; k < int(pieces.size()); ++k) {
        const SegmentPiece& piece = pieces[std::size_t(k)];
        for (const bool second : {false, true}) {
            const double d = SquaredDistance(second ? piece.b : piece.a, p1);
            if (d < best) {
                best = d;
                nearest = k;
                nearest_is_second = second;
            }
        }
    }
    if (nearest >= 0) {
        std::swap(pieces[0], pieces[std::size_t(nearest)]);
        if (nearest_is_second) std::swap(pieces[0].a, pieces[0].b);
    }
    const int count = int(pieces.size());
    for (int k = 1; k < count; ++k) {
        const DPoint end = pieces[std::size_t(k - 1)].b;
        double tol = merge;
        int found = -1;
        bool reversed = false;
        // The smallest tolerance that finds a piece wins, so close ends are joined before gaps are
        // bridged. From 1e-9, a gap of 1e-6 takes about ten doublings. At each tolerance the a
        // ends are tried before the b ends, and only pieces from k on, so those already placed
        // stay put.
        for (int doubling = 0; doubling <= kMaxMergeDoublings && found < 0; ++doubling, tol *= 2.0) {
            for (int j = k; j < count && found < 0; ++j) {
                if (PointsCoincide(pieces[std::size_t(j)].a, end, tol)) found = j;
            }
            for (int j = k; j < count && found < 0; ++j) {
                if (PointsCoincide(pieces[std::size_t(j)].b, end, tol)) {
                    found = j;
                    reversed = true;
                }
            }
        }
        if (found < 0) continue;
        std::swap(pieces[std::size_t(k)], pieces[std::size_t(found)]);
        if (reversed) std::swap(pieces[std::size_t(k)].a, pieces[std::size_t(k)].b);
    }
}

// Leaves one element for each piece on a shared edge, then turns the pieces to run from p1 to p2.
// They keep the order in which they were collected and are not sorted along the segment.
void QXMesh::ResolveSectionPieces(const DPoint& p1, const DPoint& p2, std::vector<SegmentPiece>& pieces) const {
    // The first stage at which the element's material is 0, or kStageCount if there is none, so
    // that an element never excavated ranks after all others.
    auto first_excavated = [&](int entry) {
        const CElementMaterials& materials = element_array_[std::size_t(entry)].materials;
        for (int s = 0; s < kStageCount; ++s) {
            if (materials.Get(s) == 0) return s;
        }
        return kStageCount;
    };
    // A piece on an edge shared by two elements is listed by both; one goes.
    std::vector<std::uint8_t> gone(pieces.size(), 0);
    for (int j = int(pieces.size()) - 1; j >= 1; --j) {
        if (gone[std::size_t(j)]) continue;
        const SegmentPiece& later = pieces[std::size_t(j)];
        const double tol = RelativeTolerance4(later.a.x, later.a.y, later.b.x, later.b.y);
        for (int i = j - 1; i >= 0; --i) {
            if (gone[std::size_t(i)]) continue;
            const SegmentPiece& earlier = pieces[std::size_t(i)];
            if (!SamePiece(earlier.a, earlier.b, later.a, later.b, tol)) continue;
            // The element excavated first gives the piece up; at a tie, and
            // when neither is ever excavated, the later one.
            const bool earlier_goes = first_excavated(earlier.element) < first_excavated(later.element);
            // If the earlier element is excavated at stage 2 and the later one never, 2 is below
            // kStageCount and the earlier one goes. Marking instead of erasing keeps the positions
            // valid for the rest of the loop.
            gone[std::size_t(earlier_goes ? i : j)] = 1;
            break;
        }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (!gone[k]) pieces[kept++] = pieces[k];
    }
    pieces.resize(kept);

    const double tol = RelativeTolerance4(p1.x, p1.y, p2.x, p2.y);
    const int sense_x = Sense(p2.x - p1.x, tol), sense_y = Sense(p2.y - p1.y, tol);
    for (SegmentPiece& piece : pieces) {
        // On a segment from (0, 0) to (10, 0) the senses are 1 and 0; a piece from x = 6 to x = 4
        // has -1 in x and is swapped.
        if (Sense(piece.b.x - piece.a.x, tol) != sense_x || Sense(piece.b.y - piece.a.y, tol) != sense_y) {
            std::swap(piece.a, piece.b);
        }
    }
}

// Both outputs are cleared first, so a query that returns 0 leaves them empty. On success
// elements[k] is a position in the element array, and its piece runs from points[2k] to points[2k
// + 1].
int QXMesh::RunSegmentQuery(double x1, double y1, double x2, double y2, bool section, std::vector<int>& elements,
                            std::vector<DPoint>& points) {
    elements.clear();
    points.clear();
    if (!IsFinite(x1, y1, x2, y2)) return 0;
    // Remembers whether this call built the array, so that one the caller already had is left in
    // place at the end.
    const bool built = !IsElementArrayCurrent();
    if (built) BuildElementArray();
    // The build may still leave no current array; the query then finds nothing.
    if (!IsElementArrayCurrent()) return 0;
    const DPoint p1{x1, y1}, p2{x2, y2};
    std::vector<SegmentPiece> pieces;
    const double merge = CollectSegmentPieces(p1, p2, section, pieces);
    if (section) {
        ResolveSectionPieces(p1, p2, pieces);
    } else {
        ChainSegmentPieces(p1, merge, pieces);
    }
    elements.reserve(pieces.size());
    points.reserve(2 * pieces.size());
    for (const SegmentPiece& piece : pieces) {
        elements.push_back(piece.element);
        points.push_back(piece.a);
        points.push_back(piece.b);
    }
    if (built) FreeElementArray();
    return int(elements.size());
}

// The bolt form: a piece on a shared edge goes to the element listed first, and the pieces come
// back chained from the first point.
int QXMesh::FindElementsAlongSegment(double x1, double y1, double x2, double y2, std::vector<int>& elements,
                                     std::vector<DPoint>& points) {
    return RunSegmentQuery(x1, y1, x2, y2, false, elements, points);
}

// The section form: excavation stages decide who keeps a shared edge, and each piece points the
// way the segment runs.
int QXMesh::FindSectionElements(double x1, double y1, double x2, double y2, std::vector<int>& elements,
                                std::vector<DPoint>& points) {
    return RunSegmentQuery(x1, y1, x2, y2, true, elements, points);
}
