/*
 * Estimates a value at a query point from scattered (x, y, value) points, trying the primary
 * method, then the fallback, then an inverse distance average. Points are collected first; the
 * first query that needs a merged copy, point tree, triangulation or spline builds it, and later
 * queries reuse it. The query state ties the methods together: a spline or triangulation query
 * switches the object to merged points for good, and the first method to set the neighbour count
 * fixes it for those after it. Answers can therefore depend on earlier queries until SetQueryState
 * puts a state back.
 */
#include "model/meshes/pore_pressure_interpolator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/core/dense_solvers.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh_exception.h"
#include "model/meshes/tin_mesh.h"
#include "plat/system.h"
#include "plat/text.h"

namespace {

// Local splines kept before the store starts afresh.
constexpr std::size_t kMostLocalSplines = std::size_t(1) << 18;

// Spline terms (about 7 ns each) that pay for starting one more thread, and
// the points a thread takes at a time.
constexpr double kTermsPerThread = double(1 << 18);
constexpr std::size_t kPointsPerTake = 256;

// The kernel r² log10 r from r²: r² ln r² / (2 ln 10), through the natural
// logarithm, which the C library computes in less time.
constexpr double kHalfOverLn10 = 0.21714724095162590;  // 1 / (2 ln 10)
// With r² = 100 this gives 100 · 4.60517 · 0.217147 = 100, the same as 10² · log10 10. Zero is
// handled apart because log(0) is minus infinity and 0 times that is NaN; the kernel's limit there
// is 0.
double Kernel(double r2) { return r2 > 0.0 ? r2 * std::log(r2) * kHalfOverLn10 : 0.0; }

double SquaredDistance(const DPoint& a, double x, double y) {
    const double dx = a.x - x;
    const double dy = a.y - y;
    return dx * dx + dy * dy;
}

// The containment test with the corners taken relative to the point, so that
// its edge tolerance follows the triangle's size and not the distance from
// the origin.
bool TriangleHolds(const DPoint& a, const DPoint& b, const DPoint& c, double x, double y, int edge_mode) {
    return PointInTriangleXY(a.x - x, a.y - y, b.x - x, b.y - y, c.x - x, c.y - y, 0.0, 0.0, edge_mode);
}

// Frees the spline system on every way out.
struct SplineSystem {
    int size = 0;
    double** matrix = nullptr;
    double* vector = nullptr;
    ~SplineSystem() {
        FreeMatrix(size, matrix);
        FreeVector(size, vector);
    }
};

}  // namespace

// Mixes in one whole index per round, so the order of the list counts; callers sort it first. Two
// lists with the same hash cost only time, since the map still compares the lists themselves.
std::size_t CPorePressureInterpolator::IndexListHash::operator()(const std::vector<int>& list) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const int i : list) {
        h ^= std::uint32_t(i);
        h *= 1099511628211ull;
    }
    return std::size_t(h);
}

CPorePressureInterpolator::CPorePressureInterpolator(CPointSearch search) : search_(search) {}

// Defaulted here rather than in the header because unique_ptr must see the complete CTinMesh to
// delete it, and the header only declares that class.
CPorePressureInterpolator::~CPorePressureInterpolator() = default;

void CPorePressureInterpolator::OnProgressText(const std::string&) {}
void CPorePressureInterpolator::OnProgressStep() {}
void CPorePressureInterpolator::OnProgressDone() {}

void CPorePressureInterpolator::AddPoint(double x, double y, double value) {
    // The tolerance grows with the largest coordinate: a point at x = 500000 raises it to 0.0005.
    // It applies to the merge of the whole set, so one far point loosens the test for points near
    // the origin too.
    tolerance_ = std::max({tolerance_, 1e-9 * std::fabs(x), 1e-9 * std::fabs(y)});
    points_.push_back({x, y});
    values_.push_back(value);
}

// Steps that fail may still change the state. With the default methods, a modified Chugh query
// that fails runs the local spline, which sets the neighbour count to 10 and turns merging on;
// later Chugh queries then see the merged points, and a closing inverse distance takes 10
// neighbours, not 4.
void CPorePressureInterpolator::Interpolate(double x, double y, double& value) {
    value = 0.0;
    if (RunMethod(primary_, x, y, value)) return;
    if (fallback_ != primary_ && RunMethod(fallback_, x, y, value)) return;
    if (state_.neighbour_count == kNeighbourCountUnset) state_.neighbour_count = kInverseDistanceNeighbours;
    InterpolateInverseDistance(x, y, value);
}

void CPorePressureInterpolator::InterpolateEach(const DPoint* points, std::size_t count, double* values) {
    std::size_t k = 0;
    // Runs one by one until the state settles, since each query may change what the next one sees.
    // With the local spline and 8 distinct points, the first query sets the count to 10, merges,
    // and solves the global spline, so the remaining points go to the threads together.
    for (; k < count && !IsSettled(); ++k) Interpolate(points[k].x, points[k].y, values[k]);
    if (k < count) EvaluateSplineEach(global_, points + k, count - k, values + k);
}

int CPorePressureInterpolator::ThreadCount() const {
    return threads_ > 0 ? threads_ : plat::usable_processor_count();
}

bool CPorePressureInterpolator::IsSettled() const {
    // A settled query runs the primary method straight to the global spline
    // and leaves every part of the state as it found it.
    if (!state_.merged || !global_tried_ || !global_.solved) return false;
    // With fewer neighbours than points, queries go to local splines, which fill the cache and the
    // scratch list and so cannot run side by side.
    if (state_.neighbour_count < int(global_.points.size())) return false;
    return primary_ == kThinPlateSpline ||
           (primary_ == kLocalThinPlateSpline && state_.neighbour_count != kNeighbourCountUnset);
}

// Codes 0 and 2 run the same routine and differ only in the neighbour count: left unset it exceeds
// any point count and selects the global spline. A count that is already set is kept, so code 0
// also works locally after a query that set 10. An unknown code returns false and passes the query
// on.
bool CPorePressureInterpolator::RunMethod(int code, double x, double y, double& value) {
    switch (code) {
        case kThinPlateSpline:
            return InterpolateThinPlateSpline(x, y, value);
        case kModifiedChugh:
            return InterpolateModifiedChugh(x, y, value);
        case kLocalThinPlateSpline:
            if (state_.neighbour_count == kNeighbourCountUnset) state_.neighbour_count = kLocalSplineNeighbours;
            return InterpolateThinPlateSpline(x, y, value);
        case kTin:
            return InterpolateTin(x, y, value);
        case kInverseDistance:
            if (state_.neighbour_count == kNeighbourCountUnset) state_.neighbour_count = kInverseDistanceNeighbours;
            return InterpolateInverseDistance(x, y, value);
        case kLinearByDepth:
            return InterpolateLinearByDepth(x, y, value);
        case kChugh:
            return InterpolateChugh(x, y, value);
        default:
            return false;
    }
}

CPorePressureInterpolator::View& CPorePressureInterpolator::CurrentView() {
    if (state_.merged) return MergedView();
    if (!given_) {
        // A copy taken at the first unmerged query; points added afterwards do not reach it. It is
        // kept beside the merged view, so a state put back with merged off finds its points and
        // tree unchanged.
        given_ = std::make_unique<View>(search_);
        given_->points = points_;
        given_->values = values_;
    }
    return *given_;
}

CPorePressureInterpolator::View& CPorePressureInterpolator::MergedView() {
    if (!merged_) MergeDuplicatePoints();
    return *merged_;
}

const CScatteredPointIndex& CPorePressureInterpolator::IndexOf(View& view) {
    // The tree is built once from the points as they stand, so a view's points must not change
    // after this.
    if (!view.indexed) {
        view.index.Build(view.points);
        view.indexed = true;
    }
    return view.index;
}

int CPorePressureInterpolator::GetUsedPointCount() { return int(CurrentView().points.size()); }

// Decides which points to drop, then copies the rest. A dropped point's value is lost, not
// averaged in. A point is also compared with lower ones that are themselves dropped: where the
// first coincides with the second and the second with the third, only the first stays, even if the
// third is farther than the tolerance from it.
void CPorePressureInterpolator::MergeDuplicatePoints() {
    const std::size_t n = points_.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so points at equal y keep the order they were added in and the earliest of a
    // coincident group survives.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return points_[std::size_t(a)].y < points_[std::size_t(b)].y; });
    // From the highest point down, each is compared with the points below it
    // closer in y than the tolerance; the tree keeps those by x, so that only
    // the ones close in x too are asked.
    std::vector<std::uint8_t> removed(n, 0);
    std::set<std::pair<double, int>> window;  // (x, point) of the places low .. at - 1
    std::size_t low = n;
    const auto y_at = [&](std::size_t k) { return points_[std::size_t(order[k])].y; };
    // Stops before place 0: the lowest point has nothing below it to coincide with, so a set that
    // is not empty keeps at least one point.
    for (std::size_t at = n; at-- > 1;) {
        const int i = order[at];
        const DPoint& p = points_[std::size_t(i)];
        if (search_ == CPointSearch::kEveryPoint) {
            for (std::size_t k = at; k-- > 0 && p.y - y_at(k) < tolerance_;) {
                const DPoint& q = points_[std::size_t(order[k])];
                if (CoordsCoincide(p.x, p.y, q.x, q.y, tolerance_)) {
                    removed[std::size_t(i)] = 1;
                    break;
                }
            }
            continue;
        }
        // When the window has not reached this place it is empty and restarts here. Otherwise the
        // point is in it from an earlier step and must leave, or it would be found coincident with
        // itself and dropped.
        if (low > at) {
            low = at;
        } else {
            window.erase({p.x, i});
        }
        // Lower points only join: the window's test weakens as p.y falls.
        while (low > 0 && p.y - y_at(low - 1) < tolerance_) {
            --low;
            window.insert({points_[std::size_t(order[low])].x, order[low]});
        }
        // The index -1 sorts ahead of every real one, so a point exactly at the lower x bound is
        // included. This range only narrows the search; CoordsCoincide decides.
        for (auto it = window.lower_bound({p.x - tolerance_, -1}); it != window.end() && it->first < p.x + tolerance_;
             ++it) {
            if (CoordsCoincide(p.x, p.y, it->first, points_[std::size_t(it->second)].y, tolerance_)) {
                removed[std::size_t(i)] = 1;
                break;
            }
        }
    }
    merged_ = std::make_unique<View>(search_);
    // Copies in the order the points were added, not by elevation, so that ties between equally
    // distant points still go to the one added first.
    for (std::size_t i = 0; i < n; ++i) {
        if (removed[i]) continue;
        merged_->points.push_back(points_[i]);
        merged_->values.push_back(values_[i]);
    }
}

// Weights each value by 1/d, not 1/d². Values 10 at distance 1 and 40 at distance 2 give (10 + 20)
// / 1.5 = 20. With no points it answers 0 and still reports success, which is what ends the chain
// of methods with a value.
bool CPorePressureInterpolator::InterpolateInverseDistance(double x, double y, double& value) {
    View& view = CurrentView();
    const int n = int(view.points.size());
    value = 0.0;
    if (n == 0) return true;
    double weighted = 0.0, weights = 0.0;
    const auto take = [&](int i) {
        const double d2 = SquaredDistance(view.points[std::size_t(i)], x, y);
        // A zero distance would divide by zero; false tells the loops to stop and return that data
        // point's own value.
        if (d2 == 0.0) return false;
        const double w = 1.0 / std::sqrt(d2);
        weighted += w * view.values[std::size_t(i)];
        weights += w;
        return true;
    };
    if (state_.neighbour_count < n) {
        SortByDistance(view, x, y, scratch_);
        for (const int i : scratch_) {
            if (!take(i)) {
                value = view.values[std::size_t(i)];
                return true;
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (!take(i)) {
                value = view.values[std::size_t(i)];
                return true;
            }
        }
    }
    value = weighted / weights;
    return true;
}

// Fills the list the caller passes, in practice scratch_, which the spline, inverse distance and
// triangulation queries share. Each refills it before reading, so two such queries on one object
// must not overlap.
void CPorePressureInterpolator::SortByDistance(View& view, double x, double y, std::vector<int>& nearest) {
    IndexOf(view).Nearest({x, y}, state_.neighbour_count, nearest);
}

// Sets up n + 3 equations: one per point, making the spline pass through its value, and three side
// conditions that fix the linear part. The list must not be empty, because its first point seeds
// the bounds. A solve that fails leaves solved false, which callers keep as the result.
void CPorePressureInterpolator::BuildThinPlateSplineSystem(const View& view, const std::vector<int>& used,
                                                           Spline& spline, bool global) const {
    const int n = int(used.size());
    const int size = n + 3;
    spline.solved = false;
    spline.weights.clear();
    const auto refuse = [&] {
        throw CInterpolationError(plat::format_c(
            "there is not enough memory for the %s over %d points (a system of %d equations)",
            global ? "thin plate spline" : "local thin plate spline", n, size));
    };
    // Worked out in double because the product can overflow int. The limit of 2^31 bytes admits
    // 16384 equations, that is 16381 points.
    if (double(size) * double(size) * sizeof(double) > double(kLargestSplineMatrixBytes)) refuse();
    SplineSystem system;
    system.matrix = AllocMatrix(size);
    system.vector = AllocVector(size);
    // Set only once the matrix exists, so the destructor is not given a row count for a matrix
    // that was not allocated.
    system.size = system.matrix ? size : 0;
    if (!system.matrix || !system.vector) refuse();
    // Relative to the middle of the points: the spline is the same, and its
    // linear part keeps its digits far from the origin.
    double min_x = view.points[std::size_t(used[0])].x, max_x = min_x;
    double min_y = view.points[std::size_t(used[0])].y, max_y = min_y;
    for (const int i : used) {
        const DPoint& p = view.points[std::size_t(i)];
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    spline.origin = {0.5 * (min_x + max_x), 0.5 * (min_y + max_y)};
    double** a = system.matrix;
    double* b = system.vector;
    for (int j = 0; j < n; ++j) {
        const DPoint& pj = view.points[std::size_t(used[std::size_t(j)])];
        // The kernel depends on distance alone, so the matrix is symmetric and each pair is
        // computed once. The 3 by 3 corner and the last three right-hand sides are not written in
        // these loops; the side conditions need them zero, so they rest on what AllocMatrix and
        // AllocVector return.
        for (int k = j + 1; k < n; ++k) {
            const double phi = Kernel(SquaredDistance(view.points[std::size_t(used[std::size_t(k)])], pj.x, pj.y));
            a[j][k] = phi;
            a[k][j] = phi;
        }
        a[j][j] = 0.0;
        const double xj = pj.x - spline.origin.x, yj = pj.y - spline.origin.y;
        a[j][n] = 1.0;
        a[j][n + 1] = xj;
        a[j][n + 2] = yj;
        a[n][j] = 1.0;
        a[n + 1][j] = xj;
        a[n + 2][j] = yj;
        b[j] = view.values[std::size_t(used[std::size_t(j)])];
    }
    // The solution replaces b. Fewer than three points, or points all on one line, leave the
    // linear part undetermined and the system singular. A local system, 13 equations for the usual
    // 10 neighbours, is too small to be worth sharing among threads.
    if (!SolveGaussJordan(size, a, b, global ? ThreadCount() : 1)) return;
    spline.weights.assign(b, b + size);
    spline.points.resize(std::size_t(n));
    // The spline keeps its own copy of the points, in weight order, so evaluating it needs neither
    // the view nor the index list.
    for (int j = 0; j < n; ++j) spline.points[std::size_t(j)] = view.points[std::size_t(used[std::size_t(j)])];
    spline.solved = true;
}

// Sums the kernel terms, then adds the linear part from the three weights after the first n. That
// part must use the origin the system was built with; the distances need no shift, being
// differences already. The spline must be solved, or the weights are empty.
double CPorePressureInterpolator::EvaluateSpline(const Spline& spline, double x, double y) {
    const std::size_t n = spline.points.size();
    const DPoint* points = spline.points.data();
    const double* weights = spline.weights.data();
    double value = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double r2 = SquaredDistance(points[k], x, y);
        if (r2 > 0.0) value += weights[k] * Kernel(r2);
    }
    return value + weights[n] + weights[n + 1] * (x - spline.origin.x) + weights[n + 2] * (y - spline.origin.y);
}

void CPorePressureInterpolator::EvaluateSplineEach(const Spline& spline, const DPoint* points, std::size_t count,
                                                   double* values) const {
    const double terms = double(count) * double(spline.points.size());
    // For 10000 points on a spline of 100 there are 1000000 terms, about 3.8 times the price of a
    // thread, so 3 threads run if the processors allow. The calling thread counts as one of them.
    const std::size_t threads = std::size_t(std::clamp(terms / kTermsPerThread, 1.0, double(ThreadCount())));
    // Each point is one thread's alone; the spline and the points are only read.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Threads claim blocks from a shared counter, so a slow one does not hold up the others.
        // For 600 points the blocks start at 0, 256 and 512, and the last is cut to 88 points.
        for (std::size_t at; (at = next.fetch_add(kPointsPerTake)) < count;) {
            const std::size_t end = std::min(count, at + kPointsPerTake);
            for (std::size_t k = at; k < end; ++k) values[k] = EvaluateSpline(spline, points[k].x, points[k].y);
        }
    };
    std::vector<std::thread> workers;
    // Room is reserved first so that no reallocation can throw while started threads are unjoined;
    // destroying a joinable std::thread terminates the program.
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are do all the work
        }
    }
    work();
    // The threads use this call's locals by reference, so all must end before it returns.
    for (std::thread& worker : workers) worker.join();
}

bool CPorePressureInterpolator::InterpolateThinPlateSpline(double x, double y, double& value) {
    // Stays set after the query, even one that fails: from here on inverse distance, Chugh and
    // linear by depth see the merged points too.
    state_.merged = true;
    View& view = MergedView();
    const int n = int(view.points.size());
    if (n == 0) return false;
    // A count equal to the number of points already means the global spline: 10 neighbours of 10
    // points take it, of 11 points a local one.
    if (state_.neighbour_count < n) {
        SortByDistance(view, x, y, scratch_);
        // The system is that of the points, whatever order the search met
        // them in: one spline per list of points.
        std::sort(scratch_.begin(), scratch_.end());
        auto found = local_.find(scratch_);
        if (found == local_.end()) {
            // Cleared before the new entry goes in, so the iterator taken from emplace stays
            // valid.
            if (local_.size() >= kMostLocalSplines) local_.clear();
            Spline spline;
            BuildThinPlateSplineSystem(view, scratch_, spline, false);
            // Unsolved splines are stored as well, so a list of points that fails is not solved
            // again. If the build throws, nothing is stored.
            found = local_.emplace(scratch_, std::move(spline)).first;
        }
        if (!found->second.solved) return false;
        value = EvaluateSpline(found->second, x, y);
        return true;
    }
    if (!global_tried_) {
        all_merged_.resize(std::size_t(n));
        std::iota(all_merged_.begin(), all_merged_.end(), 0);
        BuildThinPlateSplineSystem(view, all_merged_, global_, true);
        // Marked only after the build returns: if it throws for lack of memory, the next query
        // tries again.
        global_tried_ = true;
    }
    // A global spline that could not be solved stays so: every later query fails.
    if (!global_.solved) return false;
    value = EvaluateSpline(global_, x, y);
    return true;
}

// Splits the merged points into hull and inner ones, triangulates them, and copies the corners and
// values into flat arrays, so that queries need not ask the mesh. A false return leaves tin_ null,
// so each later query tries again.
bool CPorePressureInterpolator::BuildTin() {
    const View& view = MergedView();
    const std::size_t n = view.points.size();
    if (n < 3) return false;
    CPointList cloud;
    cloud.set_expected_count(n);
    for (const DPoint& p : view.points) cloud.append(p);
    std::vector<std::size_t> hull;
    // Points all on one line enclose no area and give no triangles, so the query passes to the
    // next method.
    if (!ConvexHull(cloud, hull) || hull.size() < 3) return false;
    std::vector<std::uint8_t> on_hull(n, 0);
    hull_points_.clear();
    hull_values_.clear();
    for (const std::size_t i : hull) {
        on_hull[i] = 1;
        hull_points_.push_back(view.points[i]);
        hull_values_.push_back(view.values[i]);
    }
    std::vector<DPoint> inner;
    std::vector<double> inner_values;
    for (std::size_t i = 0; i < n; ++i) {
        if (on_hull[i]) continue;
        inner.push_back(view.points[i]);
        inner_values.push_back(view.values[i]);
    }
    tin_ = std::make_unique<CTinMesh>();
    tin_->SetOwner(this);
    try {
        tin_triangles_ = tin_->Generate(hull_points_, hull_values_, inner, inner_values);
    } catch (const CMeshException&) {
        // Drops the unfinished mesh, because a tin_ that is not null is what tells InterpolateTin
        // the triangulation is ready.
        tin_.reset();
        tin_triangles_ = 0;
        throw CInterpolationError(
            plat::format_c("there is not enough memory for the tin triangulation of %d points", int(n)));
    }
    tin_corners_.assign(std::size_t(tin_triangles_), {});
    tin_values_.assign(std::size_t(tin_triangles_), {});
    int nodes[8];
    for (int e = 0; e < tin_triangles_; ++e) {
        int material = 0;
        tin_->GetElementNodes(e, 0, material, nodes, false);
        for (int c = 0; c < 3; ++c) {
            double px = 0.0, py = 0.0, pv = 0.0;
            tin_->GetNodeXYValue(nodes[c], px, py, pv);
            tin_corners_[std::size_t(e)][std::size_t(c)] = {px, py};
            tin_values_[std::size_t(e)][std::size_t(c)] = pv;
        }
    }
    if (search_ == CPointSearch::kIndexed) tin_grid_.Build(tin_corners_);
    return true;
}

bool CPorePressureInterpolator::InterpolateTin(double x, double y, double& value) {
    state_.merged = true;
    if (!tin_ && !BuildTin()) return false;
    // The mesh exists but has no triangles; since tin_ is kept, it is not generated again.
    if (tin_triangles_ == 0) return false;
    if (search_ == CPointSearch::kIndexed) {
        tin_grid_.Candidates({x, y}, scratch_);
    } else {
        scratch_.resize(std::size_t(tin_triangles_));
        std::iota(scratch_.begin(), scratch_.end(), 0);
    }
    // Stops at the first triangle that holds the point and yields a value, writing straight into
    // the caller's value. Where triangles overlap at an edge, the order of the candidates decides.
    const auto pass = [&](int edge_mode) {
        for (const int e : scratch_) {
            const auto& t = tin_corners_[std::size_t(e)];
            if (!TriangleHolds(t[0], t[1], t[2], x, y, edge_mode)) continue;
            const double xs[3] = {t[0].x, t[1].x, t[2].x};
            const double ys[3] = {t[0].y, t[1].y, t[2].y};
            if (InterpolateOnTriangle(xs, ys, tin_values_[std::size_t(e)].data(), x, y, value)) return true;
        }
        return false;
    };
    // A point strictly inside a triangle lies in the hull; only a point on
    // an edge needs the hull's own test, which the scan makes first. The
    // hull, like the triangles, is taken relative to the point.
    if (pass(kEdgeNoTest)) return true;
    if (!pass(kEdgeInside)) return false;
    CPointList hull;
    for (const DPoint& p : hull_points_) hull.append({p.x - x, p.y - y});
    if (PointInPolygon(0.0, 0.0, hull, kEdgeInside, 0.0)) return true;
    // The second pass has already written a value, so it is cleared before the query is reported
    // as failed.
    value = 0.0;
    return false;
}

void CPorePressureInterpolator::SortByElevation(View& view) {
    view.by_elevation.resize(view.points.size());
    std::iota(view.by_elevation.begin(), view.by_elevation.end(), 0);
    std::stable_sort(view.by_elevation.begin(), view.by_elevation.end(),
                     [&](int a, int b) { return view.points[std::size_t(a)].y < view.points[std::size_t(b)].y; });
}

bool CPorePressureInterpolator::InterpolateLinearByDepth(double, double y, double& value) {
    View& view = CurrentView();
    const std::size_t n = view.points.size();
    if (n == 0) return false;
    // Empty means not sorted yet: with at least one point, a finished order is not empty.
    if (view.by_elevation.empty()) SortByElevation(view);
    const std::vector<int>& order = view.by_elevation;
    const auto y_of = [&](std::size_t k) { return view.points[std::size_t(order[k])].y; };
    // Outside the range of elevations the end value is held, not extrapolated. These two tests
    // also guarantee that a point lies on each side of y below.
    if (y <= y_of(0)) {
        value = view.values[std::size_t(order[0])];
        return true;
    }
    if (y >= y_of(n - 1)) {
        value = view.values[std::size_t(order[n - 1])];
        return true;
    }
    // The first point above y.
    const auto above = std::upper_bound(order.begin(), order.end(), y,
                                        [&](double level, int i) { return level < view.points[std::size_t(i)].y; });
    const std::size_t i = std::size_t(above - order.begin());
    // Here the lower neighbour is at or below y and the upper strictly above, so the divisor is
    // positive. Values 5 at y = 10 and 25 at y = 20 give t = 0.4 at y = 14, and 0.6 · 5 + 0.4 · 25
    // = 13.
    const double t = (y - y_of(i - 1)) / (y_of(i) - y_of(i - 1));
    value = (1.0 - t) * view.values[std::size_t(order[i - 1])] + t * view.values[std::size_t(order[i])];
    return true;
}

bool CPorePressureInterpolator::InterpolateChugh(double x, double y, double& value) { return Chugh(x, y, value, false); }

bool CPorePressureInterpolator::InterpolateModifiedChugh(double x, double y, double& value) {
    return Chugh(x, y, value, true);
}

// Picks four points around the query and averages what the triangles formed from them give. The
// modified form counts only triangles that hold the query point; the plain form extends all four
// planes to it, so it can extrapolate.
bool CPorePressureInterpolator::Chugh(double x, double y, double& value, bool modified) {
    View& view = CurrentView();
    if (view.points.empty()) return false;
    const CScatteredPointIndex& index = IndexOf(view);
    const int at = index.FirstCoincident({x, y});
    if (at >= 0) {
        value = view.values[std::size_t(at)];
        return true;
    }
    std::array<int, 4> kept;
    index.QuadrantNearest({x, y}, kept);
    for (const int k : kept) {
        // All four places must be filled; with one missing the query goes to the next method.
        if (k < 0) return false;
    }
    const auto v = [&](int q) { return view.values[std::size_t(kept[std::size_t(q)])]; };
    const auto p = [&](int q) { return view.points[std::size_t(kept[std::size_t(q)])]; };
    // Four equal values are returned exactly, without rounding. In the modified form this also
    // answers where no triangle holds the point.
    if (v(1) == v(0) && v(2) == v(1) && v(3) == v(2)) {
        value = v(0);
        return true;
    }
    // Each row leaves out one of the four points: 3, 0, 1, then 2. When they form a convex
    // quadrilateral, a point inside it and off the diagonals lies in two of these triangles, so
    // the modified form averages two results.
    static constexpr int kTriangles[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
    double sum = 0.0;
    int count = 0;
    for (const auto& t : kTriangles) {
        const DPoint a = p(t[0]), b = p(t[1]), c = p(t[2]);
        double result = 0.0;
        if (modified) {
            if (!TriangleHolds(a, b, c, x, y, kEdgeInside)) continue;
            const double xs[3] = {a.x, b.x, c.x};
            const double ys[3] = {a.y, b.y, c.y};
            const double vs[3] = {v(t[0]), v(t[1]), v(t[2])};
            if (!InterpolateOnTriangle(xs, ys, vs, x, y, result)) continue;
        } else {
            // The plane relative to the query point: its value there is the
            // constant term, and far from the origin the system keeps its digits.
            const double m[9] = {1.0, a.x - x, a.y - y, 1.0, b.x - x, b.y - y, 1.0, c.x - x, c.y - y};
            double rhs[3] = {v(t[0]), v(t[1]), v(t[2])};
            // Corners on one line define no plane; that triangle is left out of both the sum and
            // the count, so the average covers only the triangles that answered.
            if (!Solve3x3(m, rhs)) continue;
            result = rhs[0];
        }
        sum += result;
        ++count;
    }
    if (count == 0) return false;
    value = sum / count;
    return true;
}
