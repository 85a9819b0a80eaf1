#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/quad_conversion.h"
#include "mesh/generator/robust_predicates.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegree = kPi / 180.0;
// A boundary corner this wide gets extra nodes, this much wider two per pair of triangles.
constexpr double kWideCorner = 135.0 * kDegree;
constexpr double kVeryWideCorner = 225.0 * kDegree;
// 144 degrees.
constexpr double kSplitAtBoundary = 2.5132741228718345;
constexpr double kRightAngle = 90.0 * kDegree;
constexpr double kAngleAllowance = 45.0 * kDegree;
// A vertex moved for its angles goes back when a quadrilateral around it ends below this.
constexpr double kLeastMovedQuality = 0.36;
constexpr int kCleanUpRounds = 2;
constexpr int kSmoothingPasses = 3;
// The merge loop reports every 50 merges, from the 49th, by this much.
constexpr double kMergeProgressStep = 0.005;
constexpr double kFrontProgressStart = 0.15;
constexpr double kFrontProgressEnd = 0.55;

DPoint Minus(const DPoint& a, const DPoint& b) { return {a.x - b.x, a.y - b.y}; }

// Whether no vertex comes twice: a pinched neighbourhood is left as it is.
bool Distinct(std::initializer_list<int> vertices) {
    for (auto i = vertices.begin(); i != vertices.end(); ++i) {
        if (std::find(std::next(i), vertices.end(), *i) != vertices.end()) return false;
    }
    return true;
}

double Cross(const DPoint& a, const DPoint& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

double QuadAngle(const DPoint& v, const DPoint& p1, const DPoint& p2) {
    DPoint u1 = Minus(p1, v), u2 = Minus(p2, v);
    const double l1 = std::hypot(u1.x, u1.y), l2 = std::hypot(u2.x, u2.y);
    if (!(l1 > 0.0) || !(l2 > 0.0)) return 0.0;
    u1 = {u1.x / l1, u1.y / l1};
    u2 = {u2.x / l2, u2.y / l2};
    if (std::fabs(u1.x - u2.x) < 1e-9 && std::fabs(u1.y - u2.y) < 1e-9) return 0.0;
    if (std::fabs(u1.x + u2.x) < 1e-9 && std::fabs(u1.y + u2.y) < 1e-9) return kPi;
    const double a = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
    return Cross(u1, u2) > 0.0 ? a : kTwoPi - a;
}

double QuadTriangleQuality(const DPoint& a, const DPoint& b, const DPoint& c) {
    // Relative to the first corner, so that models far from the origin keep their digits.
    const DPoint ab = Minus(b, a), ac = Minus(c, a), bc = Minus(c, b);
    const double squares = ab.x * ab.x + ab.y * ab.y + ac.x * ac.x + ac.y * ac.y + bc.x * bc.x + bc.y * bc.y;
    if (!(squares > 0.0)) return 0.0;
    return 4.0 * std::sqrt(3.0) * (0.5 * Cross(ab, ac)) / squares;
}

double QuadQuality(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    const DPoint corners[4] = {a, b, c, d};
    double q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = QuadTriangleQuality(corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]);
        // Two reflex corners would multiply to a good-looking ratio.
        if (!(q[i] > 0.0)) return 0.0;
    }
    std::sort(q, q + 4);
    return q[0] * q[1] / (q[2] * q[3]);
}

double QuadFlatTolerance(const std::vector<DPoint>& points) {
    if (points.empty()) return 0.0;
    double min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
    for (const DPoint& p : points) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    const double largest = std::max({std::fabs(min_x), std::fabs(max_x), std::fabs(min_y), std::fabs(max_y)});
    const double spacing = std::nextafter(largest, HUGE_VAL) - largest;
    return std::max(1e-9 * std::max(max_x - min_x, max_y - min_y), spacing);
}

bool QuadSoundTriangle(const DPoint& a, const DPoint& b, const DPoint& c, double tolerance) {
    const double m = robust_predicates::Orient2d(a, b, c);
    if (!(m > 0.0)) return false;
    auto squared = [](const DPoint& p, const DPoint& q) {
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    };
    const double longest = std::max({squared(a, b), squared(b, c), squared(c, a)});
    return m * m > tolerance * tolerance * longest;
}

namespace {

// The half-edge copy of a triangulation on which the conversion works.
// Records are addressed by index; a removed one is marked dead and never reused.
class QuadConverter {
public:
    // progress(fraction, always): sets the fraction on the step when there is
    // one and reports; without a step only the reports marked always happen.
    QuadConverter(CQuadConversion& data, std::function<void(double, bool)> progress)
        : data_(data), progress_(std::move(progress)) {}

    bool Run() {
        if (!Build() || !Check()) return false;
        ColourLoops();
        WidenCorners();
        AdvanceFront();
        for (int round = 0; round < kCleanUpRounds; ++round) {
            RemoveDoublets();
            CollapseDiagonalPairs();
            TurnEdges();
            RemoveThreeEdgePairs();
        }
        // The last two passes can leave a vertex with two edges: none survives.
        RemoveDoublets();
        // The rule moves each vertex whatever its faces become. Where that
        // leaves a face turned over, or a quadrilateral that no diagonal
        // divides into two sound triangles, the passes run again from the
        // same places without the moves that would.
        std::vector<DPoint> before(vx_.size());
        for (std::size_t v = 0; v < vx_.size(); ++v) before[v] = vx_[v].p;
        for (int pass = 0; pass < kSmoothingPasses; ++pass) Smooth(false);
        if (!AllFacesSound()) {
            for (std::size_t v = 0; v < vx_.size(); ++v) vx_[v].p = before[v];
            for (int pass = 0; pass < kSmoothingPasses; ++pass) Smooth(true);
        }
        // Likewise the angle rules: a split by the angle alone, where the
        // opposite corner lies on the line of the corner's boundary, runs
        // along it and leaves a flat triangle, and a move tested on the
        // quadrilaterals' quality alone can turn a triangle over.
        {
            const std::size_t half_edges = he_.size();
            undo_ = Undo{};
            FixAngles(false);
            if (!AllFacesSound()) {
                UndoAngles(half_edges);
                FixAngles(true);
            }
        }
        progress_(kFrontProgressEnd, false);
        Output();
        return true;
    }

private:
    struct HalfEdge {
        int next = -1, prev = -1, twin = -1, origin = -1;
        int front_next = -1, front_prev = -1;
        std::uint8_t in_front = 0, constraint = 0, colour = 0, mark = 0, dead = 0;
    };
    struct Vertex {
        DPoint p;
        int number = -1;  // place in the vertex array
        int origin = -1;  // the input vertex, -1 for a new one
        int first = -1;   // for a boundary vertex the half-edge along the border
        int edges = 0;    // half-edges leaving the vertex
        std::uint8_t boundary = 0, front = 0;
    };

    // Topology.
    int Next(int h) const { return he_[std::size_t(h)].next; }
    int Prev(int h) const { return he_[std::size_t(h)].prev; }
    int Twin(int h) const { return he_[std::size_t(h)].twin; }
    int Origin(int h) const { return he_[std::size_t(h)].origin; }
    int End(int h) const { return Origin(Next(h)); }
    const DPoint& P(int v) const { return vx_[std::size_t(v)].p; }
    // Around the origin: the next leaving half-edge counter-clockwise, clockwise; -1 at the border.
    int Ccw(int h) const { return Twin(Prev(h)); }
    int Cw(int h) const { return Twin(h) < 0 ? -1 : Next(Twin(h)); }
    int FaceSize(int h) const {
        int n = 0;
        int e = h;
        do {
            ++n;
            e = Next(e);
        } while (e != h && n <= 8);
        return n;
    }
    // The face's interior angle at the half-edge's origin.
    double CornerAngle(int h) const { return QuadAngle(P(Origin(h)), P(End(h)), P(Origin(Prev(h)))); }
    // The half-edges leaving the vertex, counter-clockwise from its first.
    void Around(int v, std::vector<int>& out) const {
        out.clear();
        const int first = vx_[std::size_t(v)].first;
        if (first < 0) return;
        int h = first;
        const int bound = vx_[std::size_t(v)].edges + 1;
        do {
            out.push_back(h);
            h = Ccw(h);
        } while (h >= 0 && h != first && int(out.size()) <= bound);
    }

    int NewHalfEdge(int origin) {
        HalfEdge e;
        e.origin = origin;
        he_.push_back(e);
        return int(he_.size()) - 1;
    }
    void Link(int a, int b) {
        he_[std::size_t(a)].next = b;
        he_[std::size_t(b)].prev = a;
    }
    void Pair(int a, int b) {
        he_[std::size_t(a)].twin = b;
        he_[std::size_t(b)].twin = a;
    }
    int NewVertex(const DPoint& p, int edges) {
        Vertex v;
        v.p = p;
        v.edges = edges;
        v.number = int(order_.size());
        vx_.push_back(v);
        order_.push_back(int(vx_.size()) - 1);
        return int(vx_.size()) - 1;
    }
    // The last vertex takes the removed one's place.
    void RemoveVertex(int v) {
        const int place = vx_[std::size_t(v)].number;
        const int last = order_.back();
        order_[std::size_t(place)] = last;
        vx_[std::size_t(last)].number = place;
        order_.pop_back();
        vx_[std::size_t(v)].number = -1;
        vx_[std::size_t(v)].first = -1;
    }
    void Kill(int h) {
        FrontRemove(h);
        he_[std::size_t(h)].dead = 1;
    }

    // The front: appended at the tail, removed anywhere in constant time.
    void FrontAppend(int h) {
        HalfEdge& e = he_[std::size_t(h)];
        if (e.in_front) return;
        e.in_front = 1;
        e.front_prev = front_tail_;
        e.front_next = -1;
        if (front_tail_ >= 0) {
            he_[std::size_t(front_tail_)].front_next = h;
        } else {
            front_head_ = h;
        }
        front_tail_ = h;
    }
    void FrontRemove(int h) {
        HalfEdge& e = he_[std::size_t(h)];
        if (!e.in_front) return;
        if (e.front_prev >= 0) {
            he_[std::size_t(e.front_prev)].front_next = e.front_next;
        } else {
            front_head_ = e.front_next;
        }
        if (e.front_next >= 0) {
            he_[std::size_t(e.front_next)].front_prev = e.front_prev;
        } else {
            front_tail_ = e.front_prev;
        }
        e.front_next = e.front_prev = -1;
        e.in_front = 0;
    }
    std::vector<int> FrontList() const {
        std::vector<int> list;
        for (int h = front_head_; h >= 0; h = he_[std::size_t(h)].front_next) list.push_back(h);
        return list;
    }

    // The first colour met turning clockwise from the half-edge around its
    // origin; 0 when the turn meets none, so that it always ends.
    int SeenColour(int e) const {
        int h = e;
        const int bound = vx_[std::size_t(Origin(e))].edges + 1;
        for (int i = 0; i <= bound && h >= 0; ++i) {
            if (he_[std::size_t(h)].colour != 0) return he_[std::size_t(h)].colour;
            h = Cw(h);
            if (h == e) break;
        }
        return 0;
    }

    bool Build();
    bool Check() const;
    void ColourLoops();
    void CutOddLoop(int q, int colour);
    void WidenCorners();
    void AdvanceFront();
    bool Deletable(int e) const {
        const int t = Twin(e);
        return t >= 0 && !he_[std::size_t(e)].constraint && FaceSize(t) == 3;
    }
    int ApexAcross(int e) const { return Twin(e) < 0 ? -1 : Origin(Prev(Twin(e))); }
    bool IsFront(int v) const { return v >= 0 && vx_[std::size_t(v)].front != 0; }
    void SplitCentroid(int h);
    int SplitEdge(int e);
    void DeleteEdge(int h);
    bool RemoveDoublet(int v);
    void RemoveDoublets();
    void CollapseDiagonalPairs();
    bool CornerAllowed(int v, int h) const;
    // Closes the hexagon of the six half-edges (in order round it) by the
    // diagonal from the corner where side k starts to the opposite one:
    // first becomes the half that closes sides k to k + 2, second the other.
    void SplitHexagon(const int (&ring)[6], int k, int first, int second);
    void TurnEdges();
    void RemoveThreeEdgePairs();
    // Without guard as the rule says; guarded, a move that leaves a face
    // around the vertex unsound that was sound is not made.
    void Smooth(bool guarded);
    bool AllFacesSound();
    // Without guard as the rules say; guarded, a split that would leave an
    // unsound triangle and a move that would make a sound triangle unsound
    // are not made.
    void FixAngles(bool guarded);
    void MoveForAngles(int v, int trigger, bool guarded);
    void SplitQuad(int h);
    // Takes back the angle rules' splits and moves; the half-edges there were before.
    void UndoAngles(std::size_t half_edges);
    bool SplitLeavesSoundTriangles(int h) const;
    // A triangle that is sound, a quadrilateral that one of its diagonals
    // divides into two sound triangles; larger faces are not judged.
    bool FaceSound(int h) const;
    void Output();

    CQuadConversion& data_;
    std::function<void(double, bool)> progress_;
    double tolerance_ = 0.0;
    std::vector<std::uint8_t> sound_before_;
    // What the angle rules changed, to be taken back: the splits (the
    // half-edge at the corner and the face's other three, in order) and the
    // moves (the vertex and its place before).
    struct Undo {
        std::vector<std::array<int, 4>> splits;
        std::vector<std::pair<int, DPoint>> moves;
    };
    Undo undo_;
    std::vector<HalfEdge> he_;
    std::vector<Vertex> vx_;
    std::vector<int> order_;
    int front_head_ = -1;
    int front_tail_ = -1;
    std::vector<int> scratch_;
    // Vertices that the doublet pass must look at again.
    std::vector<int> pending_;
};

bool QuadConverter::Build() {
    const std::size_t n = data_.coordinates.size();
    tolerance_ = QuadFlatTolerance(data_.coordinates);
    vx_.reserve(n + n / 4);
    order_.reserve(n + n / 4);
    for (std::size_t i = 0; i < n; ++i) {
        NewVertex(data_.coordinates[i], 0);
        vx_.back().origin = int(i);
        if (i < data_.fixed.size() && data_.fixed[i]) vx_.back().boundary = 1;
    }
    he_.reserve(3 * data_.triangles.size() + data_.triangles.size());
    // Where a walk around a vertex starts, and so which of several equal
    // choices the passes take, follows the order of the half-edges: built
    // from the triangles sorted by their corners, the result depends on the
    // triangulation alone, not on the order in which it was made (which
    // differs with the place of the model).
    std::vector<std::array<int, 3>> sorted;
    sorted.reserve(data_.triangles.size());
    for (const std::array<int, 3>& t : data_.triangles) {
        for (int c : t) {
            if (c < 0 || std::size_t(c) >= n) return false;
        }
        if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) return false;
        std::array<int, 3> r = t;
        std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
        sorted.push_back(r);
    }
    std::sort(sorted.begin(), sorted.end());
    for (const std::array<int, 3>& t : sorted) {
        const int a = NewHalfEdge(t[0]), b = NewHalfEdge(t[1]), c = NewHalfEdge(t[2]);
        Link(a, b);
        Link(b, c);
        Link(c, a);
    }
    // Twins through the half-edges that each vertex owns.
    std::vector<int> offsets(n + 1, 0);
    for (const HalfEdge& e : he_) ++offsets[std::size_t(e.origin) + 1];
    for (std::size_t v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
    std::vector<int> owned(he_.size());
    std::vector<int> fill(offsets.begin(), offsets.end() - 1);
    for (std::size_t h = 0; h < he_.size(); ++h) owned[std::size_t(fill[std::size_t(he_[h].origin)]++)] = int(h);
    for (std::size_t h = 0; h < he_.size(); ++h) {
        const int from = he_[h].origin, to = End(int(h));
        int found = -1;
        for (int k = offsets[std::size_t(to)]; k < offsets[std::size_t(to) + 1]; ++k) {
            const int g = owned[std::size_t(k)];
            if (End(g) == from) {
                // A second half-edge the same way: not a surface.
                if (found >= 0) return false;
                found = g;
            }
        }
        if (found < 0) continue;
        if (Twin(found) >= 0 && Twin(found) != int(h)) return false;
        Pair(int(h), found);
    }
    for (std::size_t v = 0; v < n; ++v) {
        Vertex& vertex = vx_[v];
        vertex.edges = offsets[v + 1] - offsets[v];
        for (int k = offsets[v]; k < offsets[v + 1]; ++k) {
            const int h = owned[std::size_t(k)];
            if (Twin(h) < 0) {
                // Two borders through one vertex: the walk around it would see one fan only.
                if (vertex.first >= 0 && Twin(vertex.first) < 0) return false;
                vertex.first = h;
            } else if (vertex.first < 0) {
                vertex.first = h;
            }
        }
    }
    // The boundary segments that are edges become the constraints and the front.
    for (const std::pair<int, int>& s : data_.segments) {
        if (s.first < 0 || s.second < 0 || std::size_t(s.first) >= n || std::size_t(s.second) >= n) continue;
        Vertex& a = vx_[std::size_t(s.first)];
        a.boundary = a.front = 1;
        vx_[std::size_t(s.second)].boundary = vx_[std::size_t(s.second)].front = 1;
        Around(s.first, scratch_);
        for (int h : scratch_) {
            if (End(h) != s.second) continue;
            HalfEdge& e = he_[std::size_t(h)];
            if (!(e.in_front && e.constraint)) {
                e.constraint = 1;
                FrontAppend(h);
            }
            break;
        }
    }
    return true;
}

bool QuadConverter::Check() const {
    for (std::size_t h = 0; h < he_.size(); ++h) {
        const HalfEdge& e = he_[h];
        if (Prev(e.next) != int(h) || Next(e.prev) != int(h)) return false;
        if (e.twin >= 0) {
            if (Twin(e.twin) != int(h) || Origin(e.twin) != End(int(h)) || End(e.twin) != e.origin) return false;
            if (e.constraint && !he_[std::size_t(e.twin)].constraint) return false;
        }
        if (e.in_front && (!vx_[std::size_t(e.origin)].front || !vx_[std::size_t(End(int(h)))].front)) return false;
    }
    std::vector<int> around;
    for (std::size_t v = 0; v < vx_.size(); ++v) {
        const Vertex& vertex = vx_[v];
        if (vertex.first < 0) continue;
        Around(int(v), around);
        for (int h : around) {
            if (Origin(h) != int(v)) return false;
        }
        // Every half-edge is met once, and an interior walk comes back round.
        if (int(around.size()) != vertex.edges) return false;
        if (Twin(vertex.first) >= 0 && Ccw(around.back()) != vertex.first) return false;
    }
    return true;
}

void QuadConverter::ColourLoops() {
    int c = 1;
    const int bound = int(he_.size()) + 2;
    for (const int s : FrontList()) {
        if (he_[std::size_t(s)].colour != 0) continue;
        he_[std::size_t(s)].colour = std::uint8_t(c);
        c = 3 - c;
        int last = s;
        int current = s;
        bool closed = false;
        for (int steps = 0; steps < bound && !closed; ++steps) {
            int h = Next(current);
            // Clockwise round the end of the current one to the next constraint.
            for (int turns = 0; turns < bound; ++turns) {
                if (h == s || he_[std::size_t(h)].constraint || Twin(h) < 0) break;
                h = Next(Twin(h));
            }
            if (h == s) {
                closed = true;
            } else if (he_[std::size_t(h)].constraint) {
                he_[std::size_t(h)].colour = std::uint8_t(c);
                c = 3 - c;
                last = h;
            }
            // A border that is no constraint is followed uncoloured.
            current = h;
        }
        if (!closed || c == he_[std::size_t(s)].colour) continue;
        CutOddLoop(last, c);
    }
}

void QuadConverter::CutOddLoop(int q, int colour) {
    if (FaceSize(q) != 3) return;
    if (IsFront(Origin(Prev(q)))) SplitCentroid(q);
    const int before = Prev(q), after = Next(q);
    const int opposite = Origin(before);
    const std::uint8_t q_colour = he_[std::size_t(q)].colour;
    for (const int e : {before, after}) {
        HalfEdge& edge = he_[std::size_t(e)];
        if (edge.in_front) {
            FrontRemove(e);
            edge.colour = 3;
            continue;
        }
        edge.constraint = 1;
        const int t = edge.twin;
        if (t >= 0) {
            he_[std::size_t(t)].constraint = 1;
            if (!he_[std::size_t(t)].in_front) {
                he_[std::size_t(t)].colour = e == before ? q_colour : std::uint8_t(colour);
                FrontAppend(t);
            }
        }
        vx_[std::size_t(opposite)].front = 1;
    }
    FrontRemove(q);
    he_[std::size_t(q)].colour = 3;
}

void QuadConverter::WidenCorners() {
    for (const int s : FrontList()) {
        if (he_[std::size_t(s)].dead) continue;
        const int v = Origin(s);
        // The constraint that arrives at the corner.
        int p = Prev(s);
        const int bound = vx_[std::size_t(v)].edges + 2;
        for (int i = 0; i < bound && p >= 0 && !he_[std::size_t(p)].constraint; ++i) {
            p = Twin(p) < 0 ? -1 : Prev(Twin(p));
        }
        if (p < 0 || !he_[std::size_t(p)].constraint) continue;
        const double corner = QuadAngle(P(v), P(End(s)), P(Origin(p)));
        if (corner < kWideCorner) continue;
        // The fan from the arriving constraint to s, pair by pair.
        int h1 = Next(p);
        for (int guard = 0; h1 != s && guard < 256; ++guard) {
            if (Twin(h1) < 0) break;
            const int h2 = Next(Twin(h1));
            if (FaceSize(h1) != 3 || FaceSize(h2) != 3) {
                h1 = h2;
                continue;
            }
            const double a1 = CornerAngle(h1), a2 = CornerAngle(h2);
            const int o1 = Next(h1), o2 = Next(h2);
            auto free_edge = [&](int e) { return !he_[std::size_t(e)].in_front && !he_[std::size_t(e)].constraint; };
            if (a1 + a2 > kWideCorner && free_edge(o1) && free_edge(o2)) {
                // The new half-edge from v to the midpoint starts the pair of halves tested next.
                int spoke = SplitEdge(a1 > a2 ? o1 : o2);
                if (corner >= kVeryWideCorner) SplitEdge(spoke);
                h1 = spoke;
                continue;
            }
            h1 = h2;
        }
    }
}

void QuadConverter::AdvanceFront() {
    bool p_next = true;
    long merges = 0;
    double fraction = kFrontProgressStart;
    while (front_head_ >= 0) {
        const int r = front_head_;
        FrontRemove(r);
        if (he_[std::size_t(r)].dead || FaceSize(r) != 3) continue;
        const int k = he_[std::size_t(r)].colour;
        const int n = Next(r), p = Prev(r);
        const int apex = Origin(p);
        int target = -1;
        int split = -1;  // the half-edge across which the triangle is split first
        if (IsFront(apex)) {
            if (SeenColour(p) == k) {
                const int z = ApexAcross(p);
                if (IsFront(z) && SeenColour(Prev(Twin(p))) == k) split = Twin(p);
                target = p;
            } else {
                const int z = ApexAcross(n);
                if (IsFront(z) && SeenColour(Prev(Twin(n))) != k) split = Twin(n);
                target = n;
            }
        } else if (IsFront(ApexAcross(p))) {
            if (SeenColour(Prev(Twin(p))) == k) split = Twin(p);
            target = p;
        } else if (IsFront(ApexAcross(n))) {
            if (SeenColour(Prev(Twin(n))) != k) split = Twin(n);
            target = n;
        } else {
            target = p_next ? p : n;
            p_next = !p_next;
        }
        // A constraint, the border or an edge into a quadrilateral cannot go:
        // the other side then, without a split, or the triangle stays.
        if (!Deletable(target)) {
            split = -1;
            target = target == p ? n : p;
            if (!Deletable(target)) continue;
        }
        if (split >= 0) SplitCentroid(split);
        DeleteEdge(target);

        const int q_next = Next(r), q_opposite = Next(q_next), q_prev = Prev(r);
        auto pass_on = [&](int e, int colour) {
            HalfEdge& edge = he_[std::size_t(e)];
            if (edge.in_front) {
                FrontRemove(e);
                return;
            }
            const int t = edge.twin;
            if (t >= 0 && !edge.constraint && !he_[std::size_t(t)].in_front) {
                he_[std::size_t(t)].colour = std::uint8_t(colour);
                FrontAppend(t);
            }
        };
        pass_on(q_prev, k);
        pass_on(q_next, k);
        pass_on(q_opposite, 3 - k);
        for (const int e : {r, q_next, q_opposite, q_prev}) {
            FrontRemove(e);
            he_[std::size_t(e)].colour = 0;
        }
        vx_[std::size_t(Origin(q_opposite))].front = 1;
        vx_[std::size_t(Origin(q_prev))].front = 1;
        ++merges;
        if (merges >= 49 && (merges - 49) % 50 == 0) {
            fraction += kMergeProgressStep;
            progress_(fraction <= kFrontProgressEnd ? fraction : -1.0, true);
        }
    }
}

void QuadConverter::SplitCentroid(int h) {
    const int n = Next(h), p = Prev(h);
    const int a = Origin(h), b = Origin(n), c = Origin(p);
    const DPoint& pa = P(a);
    const DPoint g{pa.x + ((P(b).x - pa.x) + (P(c).x - pa.x)) / 3.0, pa.y + ((P(b).y - pa.y) + (P(c).y - pa.y)) / 3.0};
    const int centre = NewVertex(g, 3);
    const int bg = NewHalfEdge(b), ga = NewHalfEdge(centre), cg = NewHalfEdge(c), gb = NewHalfEdge(centre),
              ag = NewHalfEdge(a), gc = NewHalfEdge(centre);
    Link(h, bg);
    Link(bg, ga);
    Link(ga, h);
    Link(n, cg);
    Link(cg, gb);
    Link(gb, n);
    Link(p, ag);
    Link(ag, gc);
    Link(gc, p);
    Pair(bg, gb);
    Pair(ga, ag);
    Pair(cg, gc);
    vx_[std::size_t(centre)].first = ga;
    ++vx_[std::size_t(a)].edges;
    ++vx_[std::size_t(b)].edges;
    ++vx_[std::size_t(c)].edges;
}

int QuadConverter::SplitEdge(int e) {
    // e from P to Q in the triangle (e, n, p) opposite R; its twin in
    // (t, tn, tp) opposite S. Answers the new half-edge from R to M.
    const int n = Next(e), p = Prev(e);
    const int from = Origin(e), to = End(e), r = Origin(p);
    const DPoint& a = P(from);
    const DPoint mid{a.x + (P(to).x - a.x) / 2.0, a.y + (P(to).y - a.y) / 2.0};
    const int t = Twin(e);
    const int m = NewVertex(mid, t >= 0 ? 4 : 2);
    const int e2 = NewHalfEdge(m), m1 = NewHalfEdge(m), m2 = NewHalfEdge(r);
    Link(e, m1);
    Link(m1, p);
    Link(p, e);
    Link(e2, n);
    Link(n, m2);
    Link(m2, e2);
    Pair(m1, m2);
    ++vx_[std::size_t(r)].edges;
    vx_[std::size_t(m)].first = e2;
    if (t >= 0) {
        const int tn = Next(t), tp = Prev(t);
        const int s = Origin(tp);
        const int t2 = NewHalfEdge(m), mt1 = NewHalfEdge(m), mt2 = NewHalfEdge(s);
        // t now runs from Q to M, t2 from M to P.
        Link(t, mt1);
        Link(mt1, tp);
        Link(tp, t);
        Link(t2, tn);
        Link(tn, mt2);
        Link(mt2, t2);
        Pair(mt1, mt2);
        Pair(e, t2);
        Pair(e2, t);
        ++vx_[std::size_t(s)].edges;
    }
    // On a border edge e2 is m's half-edge along the border, where its walk starts.
    return m2;
}

void QuadConverter::DeleteEdge(int h) {
    const int t = Twin(h);
    const int hp = Prev(h), hn = Next(h), tp = Prev(t), tn = Next(t);
    Link(hp, tn);
    Link(tp, hn);
    const int a = Origin(h), b = Origin(t);
    if (vx_[std::size_t(a)].first == h) vx_[std::size_t(a)].first = tn;
    if (vx_[std::size_t(b)].first == t) vx_[std::size_t(b)].first = hn;
    --vx_[std::size_t(a)].edges;
    --vx_[std::size_t(b)].edges;
    Kill(h);
    Kill(t);
}

bool QuadConverter::RemoveDoublet(int v) {
    Vertex& vertex = vx_[std::size_t(v)];
    if (vertex.number < 0 || vertex.boundary || vertex.edges != 2 || vertex.first < 0) return false;
    const int h1 = vertex.first, h2 = Ccw(h1);
    if (h2 < 0 || Ccw(h2) != h1 || FaceSize(h1) + FaceSize(h2) - 4 < 3) return false;
    const int t1 = Twin(h1), t2 = Twin(h2);
    const int a = End(h1), b = End(h2);
    Link(Prev(t2), Next(h2));
    Link(Prev(t1), Next(h1));
    if (vx_[std::size_t(a)].first == t1) vx_[std::size_t(a)].first = Next(h1);
    if (vx_[std::size_t(b)].first == t2) vx_[std::size_t(b)].first = Next(h2);
    --vx_[std::size_t(a)].edges;
    --vx_[std::size_t(b)].edges;
    for (const int e : {h1, h2, t1, t2}) Kill(e);
    RemoveVertex(v);
    // A neighbour left with two edges may lie at a place already passed.
    for (const int n : {a, b}) {
        if (!vx_[std::size_t(n)].boundary && vx_[std::size_t(n)].edges == 2) pending_.push_back(n);
    }
    return true;
}

void QuadConverter::RemoveDoublets() {
    pending_.clear();
    for (std::size_t place = 0; place < order_.size();) {
        if (!RemoveDoublet(order_[place])) ++place;
    }
    while (!pending_.empty()) {
        const int v = pending_.back();
        pending_.pop_back();
        RemoveDoublet(v);
    }
}

bool QuadConverter::CornerAllowed(int v, int h) const {
    if (!vx_[std::size_t(v)].boundary) return true;
    // The wedge between the boundary edges on either side of h.
    const int bound = vx_[std::size_t(v)].edges + 2;
    int right = h;
    for (int i = 0; i < bound && !he_[std::size_t(right)].constraint; ++i) {
        const int next = Cw(right);
        if (next < 0) break;
        right = next;
    }
    int left = Prev(h);
    for (int i = 0; i < bound && !he_[std::size_t(left)].constraint; ++i) {
        const int twin = Twin(left);
        if (twin < 0) break;
        left = Prev(twin);
    }
    const double angle = QuadAngle(P(v), P(End(right)), P(Origin(left)));
    const int n = vx_[std::size_t(v)].edges;
    if (angle < kPi) return true;
    if (angle < 225.0 * kDegree) return n >= 3;
    if (angle < 315.0 * kDegree) return n >= 4;
    return n >= 5;
}

void QuadConverter::CollapseDiagonalPairs() {
    std::vector<int> around;
    for (std::size_t place = 0; place < order_.size(); ++place) {
        const int v = order_[place];
        if (vx_[std::size_t(v)].boundary || vx_[std::size_t(v)].edges != 3) continue;
        Around(v, around);
        for (const int h : around) {
            if (vx_[std::size_t(v)].edges != 3) break;
            if (FaceSize(h) != 4) continue;
            const int a = Next(h), b = Next(a), c = Next(b);
            const int corner_a = Origin(a), o = Origin(b), corner_b = Origin(c);
            if (vx_[std::size_t(o)].boundary || vx_[std::size_t(o)].edges != 3) continue;
            const int th = Twin(h), ta = Twin(a), tb = Twin(b), tc = Twin(c);
            if (th < 0 || ta < 0 || tb < 0 || tc < 0) continue;
            if (!CornerAllowed(corner_a, a) || !CornerAllowed(corner_b, c)) continue;
            // o goes into v: its half-edges leave v, and the quadrilateral's
            // edges fold onto the ones beside them.
            std::vector<int> of_o;
            Around(o, of_o);
            for (const int e : of_o) he_[std::size_t(e)].origin = v;
            Pair(th, ta);
            Pair(tb, tc);
            if (vx_[std::size_t(v)].first == h) vx_[std::size_t(v)].first = tc;
            if (vx_[std::size_t(corner_a)].first == a) vx_[std::size_t(corner_a)].first = th;
            if (vx_[std::size_t(corner_b)].first == c) vx_[std::size_t(corner_b)].first = tb;
            vx_[std::size_t(v)].edges = 4;
            --vx_[std::size_t(corner_a)].edges;
            --vx_[std::size_t(corner_b)].edges;
            for (const int e : {h, a, b, c}) Kill(e);
            RemoveVertex(o);
            break;
        }
    }
}

void QuadConverter::SplitHexagon(const int (&ring)[6], int k, int first, int second) {
    const int a = Origin(ring[k]), b = Origin(ring[(k + 3) % 6]);
    he_[std::size_t(first)].origin = b;
    he_[std::size_t(second)].origin = a;
    for (const auto& [from, closing] : {std::pair<int, int>{k, first}, {k + 3, second}}) {
        Link(ring[from % 6], ring[(from + 1) % 6]);
        Link(ring[(from + 1) % 6], ring[(from + 2) % 6]);
        Link(ring[(from + 2) % 6], closing);
        Link(closing, ring[from % 6]);
    }
}

void QuadConverter::TurnEdges() {
    std::vector<int> around;
    for (std::size_t place = 0; place < order_.size(); ++place) {
        const int v = order_[place];
        if (vx_[std::size_t(v)].boundary) continue;
        Around(v, around);
        for (const int h : around) {
            if (he_[std::size_t(h)].dead || Origin(h) != v) continue;
            const int t = Twin(h);
            if (t < 0 || FaceSize(h) != 4 || FaceSize(t) != 4) continue;
            const int b = End(h);
            auto count = [&](int x) { return vx_[std::size_t(x)].edges; };
            if (count(v) + count(b) <= 8) continue;
            // The hexagon B, C, D, V, E, F around the edge.
            const int bc = Next(h), cd = Next(bc), dv = Next(cd);
            const int ve = Next(t), ef = Next(ve), fb = Next(ef);
            const int c = Origin(cd), d = Origin(dv), e = Origin(ef), f = Origin(fb);
            if (!Distinct({v, b, c, d, e, f})) continue;
            bool interior = true;
            for (const int x : {v, b, c, d, e, f}) interior = interior && !vx_[std::size_t(x)].boundary;
            if (!interior) continue;
            const int at_vb = count(v) + count(b), at_ce = count(c) + count(e), at_df = count(d) + count(f);
            // The hexagon's sides from B on; the new diagonal runs from the
            // corner where side k starts to the one opposite, h and t
            // becoming its two halves: k = 1 gives (C, D, V, E) and
            // (E, F, B, C), k = 2 gives (D, V, E, F) and (F, B, C, D).
            const int ring[6] = {bc, cd, dv, ve, ef, fb};
            int k = 0;
            if (at_ce + 3 <= at_vb && at_ce <= at_df) {
                k = 1;
            } else if (at_df + 3 <= at_vb && at_df <= at_ce) {
                k = 2;
            } else {
                continue;
            }
            const int from = Origin(ring[k]), to = Origin(ring[k + 3]);
            SplitHexagon(ring, k, t, h);
            if (vx_[std::size_t(v)].first == h) vx_[std::size_t(v)].first = ve;
            if (vx_[std::size_t(b)].first == t) vx_[std::size_t(b)].first = bc;
            --vx_[std::size_t(v)].edges;
            --vx_[std::size_t(b)].edges;
            ++vx_[std::size_t(from)].edges;
            ++vx_[std::size_t(to)].edges;
        }
    }
}

void QuadConverter::RemoveThreeEdgePairs() {
    std::vector<int> around;
    for (std::size_t place = 0; place < order_.size();) {
        const int v = order_[place];
        bool removed = false;
        if (!vx_[std::size_t(v)].boundary && vx_[std::size_t(v)].edges == 3) {
            Around(v, around);
            for (const int h : around) {
                const int w = End(h);
                const int t = Twin(h);
                if (t < 0 || vx_[std::size_t(w)].boundary || vx_[std::size_t(w)].edges != 3) continue;
                // (V, W, X1, Y1), (W, V, Y2, X2) and the third quadrilaterals at V and W.
                const int v_third = Ccw(h), w_third = Ccw(t);
                if (v_third < 0 || w_third < 0) continue;
                if (FaceSize(h) != 4 || FaceSize(t) != 4 || FaceSize(v_third) != 4 || FaceSize(w_third) != 4) continue;
                const int wx1 = Next(h), x1y1 = Next(wx1);
                const int vy2 = Next(t), y2x2 = Next(vy2), x2w = Next(y2x2);
                const int y1p = Next(v_third), py2 = Next(y1p);
                const int x2q = Next(w_third), qx1 = Next(x2q);
                if (Next(py2) != Twin(vy2) || Next(qx1) != Twin(wx1)) continue;
                const int x1 = Origin(x1y1), y1 = Origin(y1p), y2 = Origin(y2x2), x2 = Origin(x2q);
                if (!Distinct({x1, y1, Origin(py2), y2, x2, Origin(qx1)})) continue;
                const int removed_edges[5] = {h, v_third, vy2, wx1, Twin(x2w)};
                auto count = [&](int x) { return vx_[std::size_t(x)].edges; };
                const bool x1_y2 = count(x1) + count(y2) < count(x2) + count(y1);
                // Two of the ten half-edges become the new diagonal.
                const int d1 = h, d2 = t;
                for (const int e : removed_edges) {
                    if (e != h) {
                        Kill(e);
                        Kill(Twin(e));
                    }
                }
                he_[std::size_t(d1)].dead = 0;
                he_[std::size_t(d2)].dead = 0;
                // (X1, Y1, P, Y2) and (Y2, X2, Q, X1), or (Y1, P, Y2, X2) and (X2, Q, X1, Y1).
                const int ring[6] = {x1y1, y1p, py2, y2x2, x2q, qx1};
                SplitHexagon(ring, x1_y2 ? 0 : 1, d1, d2);
                Pair(d1, d2);
                he_[std::size_t(d1)].in_front = he_[std::size_t(d2)].in_front = 0;
                vx_[std::size_t(x1)].first = x1y1;
                vx_[std::size_t(y1)].first = y1p;
                vx_[std::size_t(y2)].first = y2x2;
                vx_[std::size_t(x2)].first = x2q;
                for (const int x : {x1, y1, x2, y2}) --vx_[std::size_t(x)].edges;
                ++vx_[std::size_t(Origin(d1))].edges;
                ++vx_[std::size_t(Origin(d2))].edges;
                RemoveVertex(v);
                RemoveVertex(w);
                removed = true;
                break;
            }
        }
        if (!removed) ++place;
    }
}

void QuadConverter::Smooth(bool guarded) {
    std::vector<int> around;
    for (std::size_t place = 0; place < order_.size(); ++place) {
        const int v = order_[place];
        Vertex& vertex = vx_[std::size_t(v)];
        if (vertex.boundary) continue;
        Around(v, around);
        if (around.empty()) continue;
        // Summed relative to the vertex: models far from the origin keep their digits.
        const DPoint at = vertex.p;
        double sx = 0.0, sy = 0.0;
        for (const int h : around) {
            const DPoint n1 = Minus(P(End(h)), at), n2 = Minus(P(Origin(Prev(h))), at);
            if (FaceSize(h) == 4) {
                const DPoint o = Minus(P(Origin(Next(Next(h)))), at);
                sx += (n1.x + 2.0 * o.x + n2.x) / 4.0;
                sy += (n1.y + 2.0 * o.y + n2.y) / 4.0;
            } else {
                sx += (n1.x + n2.x) / 2.0;
                sy += (n1.y + n2.y) / 2.0;
            }
        }
        const double faces = double(around.size());
        if (guarded) {
            sound_before_.clear();
            for (const int h : around) sound_before_.push_back(FaceSound(h));
        }
        vertex.p = {at.x + sx / faces, at.y + sy / faces};
        for (std::size_t k = 0; guarded && k < around.size(); ++k) {
            if (sound_before_[k] && !FaceSound(around[k])) {
                vertex.p = at;
                break;
            }
        }
    }
}

bool QuadConverter::AllFacesSound() {
    bool sound = true;
    for (HalfEdge& e : he_) e.mark = 0;
    for (std::size_t h = 0; h < he_.size() && sound; ++h) {
        if (he_[h].dead || he_[h].mark) continue;
        int e = int(h);
        do {
            he_[std::size_t(e)].mark = 1;
            e = Next(e);
        } while (e != int(h) && !he_[std::size_t(e)].mark);
        sound = FaceSound(int(h));
    }
    for (HalfEdge& e : he_) e.mark = 0;
    return sound;
}

void QuadConverter::SplitQuad(int h) {
    // The diagonal from h's origin to the opposite corner.
    const int a = Next(h), b = Next(a), c = Next(b);
    const int v = Origin(h), o = Origin(b);
    const int ov = NewHalfEdge(o), vo = NewHalfEdge(v);
    undo_.splits.push_back({h, a, b, c});
    Link(a, ov);
    Link(ov, h);
    Link(c, vo);
    Link(vo, b);
    Pair(ov, vo);
    ++vx_[std::size_t(v)].edges;
    ++vx_[std::size_t(o)].edges;
}

void QuadConverter::UndoAngles(std::size_t half_edges) {
    for (auto split = undo_.splits.rbegin(); split != undo_.splits.rend(); ++split) {
        const auto [h, a, b, c] = *split;
        Link(a, b);
        Link(c, h);
        --vx_[std::size_t(Origin(h))].edges;
        --vx_[std::size_t(Origin(b))].edges;
    }
    he_.resize(half_edges);
    for (auto move = undo_.moves.rbegin(); move != undo_.moves.rend(); ++move) {
        vx_[std::size_t(move->first)].p = move->second;
    }
    undo_ = Undo{};
}

bool QuadConverter::SplitLeavesSoundTriangles(int h) const {
    const int a = Next(h), b = Next(a), c = Next(b);
    const DPoint &v = P(Origin(h)), &o = P(Origin(b));
    return QuadSoundTriangle(v, P(Origin(a)), o, tolerance_) && QuadSoundTriangle(o, P(Origin(c)), v, tolerance_);
}

bool QuadConverter::FaceSound(int h) const {
    const int size = FaceSize(h);
    if (size != 3 && size != 4) return true;
    const DPoint& a = P(Origin(h));
    const DPoint& b = P(Origin(Next(h)));
    const DPoint& c = P(Origin(Next(Next(h))));
    if (size == 3) return QuadSoundTriangle(a, b, c, tolerance_);
    const DPoint& d = P(Origin(Prev(h)));
    return (QuadSoundTriangle(a, b, c, tolerance_) && QuadSoundTriangle(c, d, a, tolerance_)) ||
           (QuadSoundTriangle(b, c, d, tolerance_) && QuadSoundTriangle(d, a, b, tolerance_));
}

void QuadConverter::MoveForAngles(int v, int trigger, bool guarded) {
    std::vector<int> around;
    Around(v, around);
    double deviations = 0.0;
    for (const int h : around) {
        if (FaceSize(h) != 4) continue;
        const double deviation = kRightAngle - CornerAngle(h);
        if (std::fabs(deviation) > kAngleAllowance) deviations += deviation;
    }
    Vertex& vertex = vx_[std::size_t(v)];
    const DPoint to = Minus(P(Origin(Next(Next(trigger)))), vertex.p);
    const double length = std::hypot(to.x, to.y);
    if (!(length > 0.0) || vertex.edges <= 0) return;
    const double distance = double(around.size()) * length / (double(vertex.edges) * kTwoPi) * deviations;
    const DPoint before = vertex.p;
    sound_before_.clear();
    for (const int h : around) sound_before_.push_back(guarded && FaceSize(h) == 3 && FaceSound(h));
    undo_.moves.push_back({v, before});
    vertex.p = {before.x + distance * to.x / length, before.y + distance * to.y / length};
    for (std::size_t k = 0; k < around.size(); ++k) {
        const int h = around[k];
        const int size = FaceSize(h);
        if (sound_before_[k] && !FaceSound(h)) {
            vertex.p = before;
            return;
        }
        if (size != 4) continue;
        const int a = Next(h), b = Next(a), c = Next(b);
        if (QuadQuality(P(v), P(Origin(a)), P(Origin(b)), P(Origin(c))) < kLeastMovedQuality) {
            vertex.p = before;
            return;
        }
    }
}

void QuadConverter::FixAngles(bool guarded) {
    std::vector<int> around;
    for (std::size_t place = 0; place < order_.size(); ++place) {
        const int v = order_[place];
        Around(v, around);
        for (const int h : around) {
            if (FaceSize(h) != 4) continue;
            const double angle = CornerAngle(h);
            if (vx_[std::size_t(v)].boundary) {
                if (angle > kSplitAtBoundary && (!guarded || SplitLeavesSoundTriangles(h))) SplitQuad(h);
            } else if (std::fabs(angle - kRightAngle) > kAngleAllowance) {
                MoveForAngles(v, h, guarded);
            }
        }
    }
}

void QuadConverter::Output() {
    data_.coordinates.assign(order_.size(), DPoint{});
    data_.origins.assign(order_.size(), -1);
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const Vertex& v = vx_[std::size_t(order_[i])];
        data_.coordinates[i] = v.p;
        data_.origins[i] = v.origin;
    }
    data_.faces.clear();
    data_.faces.reserve(he_.size() / 3);
    auto number = [&](int h) { return vx_[std::size_t(Origin(h))].number; };
    for (std::size_t h = 0; h < he_.size(); ++h) {
        if (he_[h].dead || he_[h].mark) continue;
        const int size = FaceSize(int(h));
        int e = int(h);
        for (int i = 0; i < size; ++i, e = Next(e)) he_[std::size_t(e)].mark = 1;
        const int a = number(Next(int(h))), b = number(Next(Next(int(h)))), c = number(Next(Next(Next(int(h)))));
        if (size == 4) {
            data_.faces.push_back({a, b, c, number(int(h))});
        } else if (size == 3) {
            data_.faces.push_back({a, a, b, number(int(h))});
        } else if (size > 4) {
            // Never made by the steps above; kept whole as a fan of triangles.
            int f = Next(int(h));
            for (int i = 0; i + 2 < size; ++i, f = Next(f)) {
                data_.faces.push_back({number(Next(f)), number(Next(f)), number(Next(Next(f))), number(int(h))});
            }
        }
    }
    he_.clear();
    vx_.clear();
    order_.clear();
}

}  // namespace

bool QXMesh::ConvertTrianglesToQuads(CQuadConversion& data, GKT_ProgressStep* step) {
    return MeshGuardAllocation([&] {
        QuadConverter converter(data, [&](double fraction, bool always) {
            if (step != nullptr && fraction >= 0.0) step->set_fraction(fraction);
            if (step != nullptr || always) AdvanceProgress();
        });
        return converter.Run();
    });
}

int QXMesh::JoinLeftoverEdges(const std::vector<std::pair<int, int>>& records) {
    // The records of each node, ascending, so that a partner is found without a scan.
    std::unordered_map<int, std::vector<int>> of_node;
    for (std::size_t i = 0; i < records.size(); ++i) {
        of_node[records[i].first].push_back(int(i));
        of_node[records[i].second].push_back(int(i));
    }
    std::vector<std::uint8_t> active(records.size(), 1);
    int made = 0;
    for (std::size_t j = 0; j < records.size(); ++j) {
        if (!active[j]) continue;
        const auto [a, b] = records[j];
        int partner = -1;
        for (const int shared : {a, b}) {
            for (const int k : of_node[shared]) {
                if (k <= int(j) || !active[std::size_t(k)] || (partner >= 0 && k >= partner)) continue;
                const auto [c, d] = records[std::size_t(k)];
                const int other = c == shared ? d : c;
                if (other != a && other != b) {
                    partner = k;
                    break;
                }
            }
        }
        if (partner < 0) continue;
        const auto [c, d] = records[std::size_t(partner)];
        const int third = c == a || c == b ? d : c;
        std::array<int, 3> t{a, b, third};
        CPointList corners;
        for (const int n : t) corners.append(xy_[std::size_t(n)]);
        const int shape = ClassifyPolygon(corners);
        active[j] = active[std::size_t(partner)] = 0;
        // A flat triangle would break the mesh; the records then make nothing.
        if (shape == kPolygonConvexRight) {
            std::swap(t[1], t[2]);
        } else if (shape != kPolygonConvexLeft) {
            continue;
        }
        if (CreateTriangle(t[0], t[1], t[2], -1, -1, -1, 1, 0)) ++made;
    }
    return made;
}

bool QXMesh::SoundFaces(CQuadConversion& data) {
    const double tolerance = QuadFlatTolerance(data.coordinates);
    auto sound = [&](int a, int b, int c) {
        return QuadSoundTriangle(data.coordinates[std::size_t(a)], data.coordinates[std::size_t(b)],
                                 data.coordinates[std::size_t(c)], tolerance);
    };
    std::vector<std::array<int, 4>> faces;
    faces.reserve(data.faces.size());
    for (const std::array<int, 4>& f : data.faces) {
        const bool quad = f[0] != f[1] && f[1] != f[2] && f[2] != f[3] && f[3] != f[0] && f[0] != f[2] && f[1] != f[3];
        if (quad) {
            if (sound(f[3], f[0], f[1]) && sound(f[0], f[1], f[2]) && sound(f[1], f[2], f[3]) &&
                sound(f[2], f[3], f[0])) {
                faces.push_back(f);
                continue;
            }
            // A reflex or flat corner: the diagonal from it is the one that
            // can leave two sound triangles.
            bool split = false;
            for (int k = 0; k < 2 && !split; ++k) {
                const int a = f[std::size_t(k)], b = f[std::size_t(k + 1)], c = f[std::size_t(k + 2)],
                          d = f[std::size_t((k + 3) % 4)];
                if (sound(a, b, c) && sound(c, d, a)) {
                    faces.push_back({a, a, b, c});
                    faces.push_back({c, c, d, a});
                    split = true;
                }
            }
            if (!split) return false;
            continue;
        }
        if (f[0] == f[1] && f[1] != f[2] && f[1] != f[3] && f[2] != f[3] && !sound(f[1], f[2], f[3])) return false;
        faces.push_back(f);
    }
    data.faces = std::move(faces);
    return true;
}

int QXMesh::CreateQuadrilaterals(GKT_ProgressStep* step) {
    int quadrilaterals = 0;
    const int made = ConvertMeshToQuads(step, quadrilaterals);
    // Triangles are never called quadrilaterals: without any, the type says triangles.
    if (quadrilaterals == 0) element_type_ = IsQuadratic() ? kMeshElementT6 : kMeshElementT3;
    return made;
}

int QXMesh::ConvertMeshToQuads(GKT_ProgressStep* step, int& quadrilaterals) {
    if (nodes_.size() <= std::size_t(kFirstMeshNode) || element_head_ == nullptr) return 0;
    return MeshGuardAllocation([&] {
        CQuadConversion data;
        const std::size_t vertices = nodes_.size() - kFirstMeshNode;
        data.coordinates.assign(xy_.begin() + kFirstMeshNode, xy_.end());
        data.fixed.resize(vertices);
        for (std::size_t v = 0; v < vertices; ++v) data.fixed[v] = nodes_[v + kFirstMeshNode].boundary;
        const CMeshElement* e = element_head_;
        do {
            if (!e->outside) {
                // A triangle of the model on a bounding node: there is no model to convert.
                for (const int c : e->corners) {
                    if (c < kFirstMeshNode) return 0;
                }
                data.triangles.push_back(
                    {e->corners[0] - kFirstMeshNode, e->corners[1] - kFirstMeshNode, e->corners[2] - kFirstMeshNode});
            }
            e = e->next;
        } while (e != element_head_);
        if (data.triangles.empty()) return 0;
        if (step != nullptr) {
            step->set_fraction(0.1);
            AdvanceProgress();
        }

        auto add_chain = [&](const CMeshBoundary& b, bool closed, bool both) {
            const int n = b.count();
            const int segments = closed ? (n > 1 && b.nodes.front() != b.nodes.back() ? n : n - 1) : n - 1;
            for (int i = 0; i < segments; ++i) {
                const int a = b.nodes[std::size_t(i)], c = b.nodes[std::size_t((i + 1) % n)];
                if (a < kFirstMeshNode || c < kFirstMeshNode || a == c || FindEdge(a, c) == nullptr) continue;
                data.segments.emplace_back(a - kFirstMeshNode, c - kFirstMeshNode);
                if (both) data.segments.emplace_back(c - kFirstMeshNode, a - kFirstMeshNode);
            }
        };
        for (const CMeshBoundary& b : excavations_) add_chain(b, true, true);
        for (const CMeshBoundary& b : internals_) add_chain(b, false, true);
        add_chain(external_, true, false);
        if (step != nullptr) {
            step->set_fraction(0.15);
            AdvanceProgress();
        }
        if (!ConvertTrianglesToQuads(data, step)) return 0;

        // Every face must become sound elements before anything of the mesh
        // changes: a quadrilateral only when each of its corners is convex
        // and not flat, else the two triangles of the diagonal that leaves
        // both sound; a triangle only when it is sound itself.
        if (!SoundFaces(data)) return 0;

        if (step != nullptr) {
            step->set_fraction(0.6);
            AdvanceProgress();
        }
        ClearElements();
        std::vector<int> renumber(nodes_.size(), -1);
        int kept = 0;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (int(i) < kFirstMeshNode || nodes_[i].boundary) renumber[i] = kept++;
        }
        CompactNodes(renumber);

        // Each vertex's node: a boundary node where it stays, a new node for every other.
        const std::size_t count = data.coordinates.size();
        std::vector<int> node_of(count, -1);
        for (std::size_t v = 0; v < count; ++v) {
            const int origin = data.origins[v];
            const int old_node = origin < 0 ? -1 : origin + kFirstMeshNode;
            if (old_node >= 0 && renumber[std::size_t(old_node)] >= 0) {
                node_of[v] = renumber[std::size_t(old_node)];
            } else {
                node_of[v] = AddNode(data.coordinates[v].x, data.coordinates[v].y, false, false);
            }
            if (v % 100 == 0 && step != nullptr) {
                step->set_fraction(0.7 + 0.1 * double(v) / double(count));
                AdvanceProgress();
            }
        }

        int made = 0;
        std::vector<std::pair<int, int>> leftovers;
        for (std::size_t i = 0; i < data.faces.size(); ++i) {
            const std::array<int, 4>& f = data.faces[i];
            const int w = node_of[std::size_t(f[0])], s = node_of[std::size_t(f[1])], u = node_of[std::size_t(f[2])],
                      v = node_of[std::size_t(f[3])];
            if (u == v) {
                // Dropped.
            } else if (w == s && s != u && s != v) {
                if (CreateTriangle(s, u, v, -1, -1, -1, 1, 0)) ++made;
            } else if (w != s && w != u && w != v && s != u && s != v) {
                CreateTriangle(w, s, u, -1, -1, -1, 1, 1);
                CreateTriangle(u, v, w, -1, -1, -1, 1, -1);
                made += 2;
                ++quadrilaterals;
            } else {
                leftovers.emplace_back(u, v);
            }
            if (i % 500 == 0 && step != nullptr) {
                step->set_fraction(0.8 + 0.2 * double(i) / double(data.faces.size()));
                AdvanceProgress();
            }
        }
        made += JoinLeftoverEdges(leftovers);
        SetChanged(1);
        return made;
    });
}
