#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/dpoint.h"
#include "model/meshes/centroid_index.h"
#include "model/meshes/scattered_point_index.h"

class CTinMesh;

// What the interpolator raises when a structure it must build cannot be
// had (memory): the text names the method and the point count.
class CInterpolationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns scattered data points (x, y, value) into a value at any point by one
// of seven methods. A method that cannot answer hands over to the fallback
// method, and inverse distance answers last, so every query gets a value.
//
// The answer to a query depends only on the points, the query point and the
// query state (GetQueryState): the neighbour count, once set, and whether the
// coincident points were merged. Ties between points at the same distance go
// to the point added first, and nothing reorders the points, so the searches
// over the point tree answer exactly as scans over every point would. The
// structures the methods build (the merged points, the trees, the
// triangulation, the global spline, the elevation order, the local splines)
// depend on the points alone: they are built at first need and kept, and a
// query state put back with SetQueryState answers as a fresh interpolator in
// that state would.
class CPorePressureInterpolator {
public:
    enum : int {
        kThinPlateSpline = 0,
        kModifiedChugh = 1,
        kLocalThinPlateSpline = 2,
        kTin = 3,
        kInverseDistance = 4,
        kLinearByDepth = 5,
        kChugh = 6,
    };
    static constexpr int kNeighbourCountUnset = INT_MAX;
    static constexpr int kLocalSplineNeighbours = 10;
    static constexpr int kInverseDistanceNeighbours = 4;
    // The global spline's matrix stays below this size (2 GiB of doubles);
    // a larger one is refused as memory that cannot be had.
    static constexpr std::size_t kLargestSplineMatrixBytes = std::size_t(1) << 31;

    struct QueryState {
        int neighbour_count = kNeighbourCountUnset;
        bool merged = false;
        bool operator==(const QueryState&) const = default;
    };

    explicit CPorePressureInterpolator(CPointSearch search = CPointSearch::kIndexed);
    virtual ~CPorePressureInterpolator();
    CPorePressureInterpolator(const CPorePressureInterpolator&) = delete;
    CPorePressureInterpolator& operator=(const CPorePressureInterpolator&) = delete;

    // Progress of the builds; nothing here.
    virtual void OnProgressText(const std::string& text);
    virtual void OnProgressStep();
    virtual void OnProgressDone();

    // The fallback stays 2.
    void SetPrimaryMethod(int code) { primary_ = code; }
    int GetPrimaryMethod() const { return primary_; }
    int GetFallbackMethod() const { return fallback_; }

    // Points are added before the first query; later ones are not seen by the
    // structures already built.
    void Reserve(std::size_t count) { points_.reserve(count); }
    void AddPoint(double x, double y, double value);
    int GetPointCount() const { return int(points_.size()); }
    // max(1e-9, 1e-9 x the largest absolute coordinate added).
    double GetTolerance() const { return tolerance_; }

    // The primary method, then the fallback, then inverse distance. A
    // structure that cannot be built raises CInterpolationError.
    void Interpolate(double x, double y, double& value);
    // As Interpolate for each point in turn, leaving the same state. Once the
    // answers depend on the point alone (IsSettled), the rest are computed
    // side by side, each value exactly as Interpolate computes it.
    void InterpolateEach(const DPoint* points, std::size_t count, double* values);
    // True when the next queries leave the state as it is and each answer
    // depends on its point alone (the solved global spline answers), so that
    // they may be asked in any order, or all at once by InterpolateEach.
    bool IsSettled() const;
    // The most threads InterpolateEach and the global spline's solve use;
    // 0 takes one per processor the program may run on.
    void SetThreadCount(int threads) { threads_ = threads; }

    // Each method alone: true when it produced a value.
    bool InterpolateThinPlateSpline(double x, double y, double& value);
    bool InterpolateModifiedChugh(double x, double y, double& value);
    bool InterpolateTin(double x, double y, double& value);
    bool InterpolateInverseDistance(double x, double y, double& value);
    bool InterpolateLinearByDepth(double x, double y, double& value);
    bool InterpolateChugh(double x, double y, double& value);

    int GetNeighbourCount() const { return state_.neighbour_count; }
    const QueryState& GetQueryState() const { return state_; }
    void SetQueryState(const QueryState& state) { state_ = state; }
    // The point count the methods now see: after a merge, the points kept.
    int GetUsedPointCount();
    // Null until a triangulation query built it.
    const CTinMesh* GetTin() const { return tin_.get(); }
    int GetTinTriangleCount() const { return tin_triangles_; }

private:
    // The points as given, or those a merge of coincident points kept.
    struct View {
        std::vector<DPoint> points;
        std::vector<double> values;
        CScatteredPointIndex index;
        bool indexed = false;
        std::vector<int> by_elevation;  // ascending y, ties by index; built on first use
        explicit View(CPointSearch search) : index(search) {}
    };
    struct Spline {
        bool solved = false;
        DPoint origin;
        std::vector<double> weights;  // n weights, then a0, a1, a2
        std::vector<DPoint> points;   // the n points, in weight order
    };
    struct IndexListHash {
        std::size_t operator()(const std::vector<int>& list) const;
    };

    bool RunMethod(int code, double x, double y, double& value);
    View& CurrentView();
    View& MergedView();
    const CScatteredPointIndex& IndexOf(View& view);
    // The merged points: of two points that coincide within the tolerance,
    // the one later in ascending elevation goes.
    void MergeDuplicatePoints();
    bool BuildTin();
    // The neighbour count's nearest points, nearest first, ties to the lower index.
    void SortByDistance(View& view, double x, double y, std::vector<int>& nearest);
    // The view's order by ascending elevation, ties by index.
    static void SortByElevation(View& view);
    // Solves the spline through the view's points of the list.
    void BuildThinPlateSplineSystem(const View& view, const std::vector<int>& used, Spline& spline,
                                    bool global) const;
    static double EvaluateSpline(const Spline& spline, double x, double y);
    int ThreadCount() const;
    // The spline at every point, on as many threads as the work is worth.
    void EvaluateSplineEach(const Spline& spline, const DPoint* points, std::size_t count, double* values) const;
    bool Chugh(double x, double y, double& value, bool modified);

    int primary_ = kModifiedChugh;
    int fallback_ = kLocalThinPlateSpline;
    QueryState state_;
    CPointSearch search_;
    std::vector<DPoint> points_;
    std::vector<double> values_;
    double tolerance_ = 1e-9;
    int threads_ = 0;

    std::unique_ptr<View> given_;
    std::unique_ptr<View> merged_;
    // The triangulation of the merged points.
    std::unique_ptr<CTinMesh> tin_;
    int tin_triangles_ = 0;
    std::vector<DPoint> hull_points_;
    std::vector<double> hull_values_;
    std::vector<std::array<DPoint, 3>> tin_corners_;
    std::vector<std::array<double, 3>> tin_values_;
    CTriangleGrid tin_grid_;
    // The spline over every merged point, once.
    bool global_tried_ = false;
    Spline global_;
    std::vector<int> all_merged_;
    // Local splines by the list of points they pass through.
    std::unordered_map<std::vector<int>, Spline, IndexListHash> local_;
    std::vector<int> scratch_;
};
