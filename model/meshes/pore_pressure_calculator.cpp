/*
 * Works out water pressures at mesh nodes, and on request at element centroids, one stage at a
 * time, then stores them in the mesh. ComputePorePressures feeds a calculator with lines or grid
 * points and runs it for each stage; CalculatePorePressures takes the grid path when grid data was
 * set and the line path otherwise. Both paths fall back on Ru times the weight of the column above
 * a point. Grid queries depend on the state left by the query before them, so their order, and the
 * saved states that stand in for repeated queries, decide the answers.
 */
#include "model/meshes/pore_pressure_calculator.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_exception.h"
#include "model/meshes/element_array_scope.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// Pressures below this are none.
constexpr double kSmallestPressure = 1e-10;

// The test is written as >= so that a NaN fails it and becomes 0, as negative pressures do.
double Clamped(double pressure) { return pressure >= kSmallestPressure ? pressure : 0.0; }

// A later segment of a line takes over the water level unless it lies
// lower by more than this share of the level.
constexpr double kLevelShare = 0.99999999;
// dx below the smallest normal float makes a segment vertical.
constexpr double kVerticalWidth = FLT_MIN;

// A failure inside a stage run, with the cause the user reads.
class StageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// A piezometric line's segments, ends ordered by x, in vertex order, with
// x buckets that list each bucket's segments in that order.
struct CPorePressureCalculator::Line {
    int number = -1;
    bool enough_vertices = false;
    std::vector<std::array<DPoint, 2>> segments;
    // Stays false when no index was asked for or the extent is not finite; ForSegmentsAt then
    // scans all segments.
    bool indexed = false;
    double x0 = 0.0, width = 1.0;
    int buckets = 0;
    // Bucket b's segment numbers are list[offsets[b]] up to but not including list[offsets[b +
    // 1]], so offsets has one entry more than there are buckets.
    std::vector<int> offsets, list;

    Line(const CPiezometricLineEntity& entity, bool with_index) : number(entity.GetNumber()) {
        const int count = entity.get_vertex_count();
        enough_vertices = count >= 2;
        for (int i = 1; i < count; ++i) {
            const CPolyVertex a = entity.get_vertex(i - 1), b = entity.get_vertex(i);
            DPoint left{a.x, a.y}, right{b.x, b.y};
            // With left.x <= right.x, the span test needs two comparisons and dx is never
            // negative. A vertical segment keeps its vertex order.
            if (right.x < left.x) std::swap(left, right);
            segments.push_back({left, right});
        }
        if (with_index && !segments.empty()) BuildIndex();
    }

    // Clamps to the end buckets, so an x outside the line still gets a valid bucket and is turned
    // away later by the span test. With x0 = 0, width 2.5 and 4 buckets, x = 6 gives 2, x = 10
    // gives 3 rather than 4, and x = -1 gives 0. The comparisons are made in double before the
    // cast, so a huge x cannot overflow int, and NaN lands in bucket 0.
    int BucketOf(double x) const {
        const double c = std::floor((x - x0) / width);
        if (!(c > 0.0)) return 0;
        return c >= double(buckets - 1) ? buckets - 1 : int(c);
    }

    // A counting sort: one pass counts the entries of each bucket, a running sum turns the counts
    // into start positions, and a second pass files the segment numbers. A segment is filed in
    // every bucket from its left end to its right end.
    void BuildIndex() {
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (const auto& s : segments) {
            lo = std::min(lo, s[0].x);
            hi = std::max(hi, s[1].x);
        }
        if (!std::isfinite(lo) || !std::isfinite(hi)) return;
        buckets = std::clamp(int(segments.size()), 1, 4096);
        x0 = lo;
        // When all segments are vertical at the same x, the extent is zero; a width of 1 keeps
        // BucketOf from dividing by zero.
        width = hi > lo ? (hi - lo) / buckets : 1.0;
        offsets.assign(std::size_t(buckets) + 1, 0);
        for (const auto& s : segments) {
            // Counts go one place up so that the running sum leaves each bucket's start in its own
            // place. Counts 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5: bucket 1 is
            // empty and bucket 2 covers entries 2 to 4.
            for (int b = BucketOf(s[0].x); b <= BucketOf(s[1].x); ++b) ++offsets[std::size_t(b) + 1];
        }
        for (std::size_t b = 1; b < offsets.size(); ++b) offsets[b] += offsets[b - 1];
        list.resize(std::size_t(offsets.back()));
        std::vector<int> fill(offsets.begin(), offsets.end() - 1);
        // Taking the segments in ascending order keeps vertex order inside each bucket.
        // GetLineHeight depends on it, because its result changes with the order in which segments
        // arrive.
        for (int k = 0; k < int(segments.size()); ++k) {
            const auto& s = segments[std::size_t(k)];
            for (int b = BucketOf(s[0].x); b <= BucketOf(s[1].x); ++b) list[std::size_t(fill[std::size_t(b)]++)] = k;
        }
        indexed = true;
    }

    // fn(segment) for every segment with left.x <= x <= right.x, in vertex order.
    template <class Fn>
    void ForSegmentsAt(double x, Fn&& fn) const {
        // Both ends count, so an x exactly at a shared vertex reaches the segments on both sides
        // of it.
        const auto spans = [&](int k) {
            const auto& s = segments[std::size_t(k)];
            return s[0].x <= x && x <= s[1].x;
        };
        if (!indexed) {
            for (int k = 0; k < int(segments.size()); ++k) {
                if (spans(k)) fn(segments[std::size_t(k)]);
            }
            return;
        }
        // Monotonic bucketing: a segment spanning x is filed in x's bucket.
        const int b = BucketOf(x);
        for (int at = offsets[std::size_t(b)]; at < offsets[std::size_t(b) + 1]; ++at) {
            const int k = list[std::size_t(at)];
            // The bucket also lists segments that only touch part of its width, so each one is
            // tested against x itself.
            if (spans(k)) fn(segments[std::size_t(k)]);
        }
    }
};

// What a grid run keeps from one stage to the next: the interpolator, the
// values of the nodes and the query state they leave, and each element's
// last query. A query depends only on its point and the state before it, so
// a stage that repeats a query from the same state repeats its answer.
struct CPorePressureCalculator::GridRun {
    // An answer may be reused only when both the point and the state before the query match. The
    // state after it is then restored, so that the next query sees what it would have seen had
    // this one run.
    struct Memo {
        DPoint at;
        CPorePressureInterpolator::QueryState before, after;
        double value = 0.0;
        bool valid = false;
    };
    std::unique_ptr<CPorePressureInterpolator> interpolator;
    bool nodes_known = false;
    // Raw interpolated values, not pressures; GridValueToPressure is applied anew in each stage.
    std::vector<double> node_values;
    CPorePressureInterpolator::QueryState after_nodes;
    std::vector<Memo> elements;
};

CPorePressureCalculator::CPorePressureCalculator(bool with_element_values, const CPorePressureOptions& options)
    : with_element_values_(with_element_values), options_(options) {}

CPorePressureCalculator::~CPorePressureCalculator() = default;

void CPorePressureCalculator::SetGrid(std::vector<double> x, std::vector<double> y, std::vector<double> values) {
    grid_x_ = std::move(x);
    grid_y_ = std::move(y);
    grid_values_ = std::move(values);
    // The interpolator, node values and element memos all came from the old points, so they go
    // together and the next grid stage builds new ones.
    grid_.reset();
}

void CPorePressureCalculator::AddPiezometricLine(const CPiezometricLineEntity* line) {
    if (line == nullptr) return;
    lines_.push_back(line);
    // The profile copies the vertices now. Later changes to the line's vertices do not reach the
    // calculation.
    profiles_.push_back(std::make_unique<Line>(*line, options_.search == CPointSearch::kIndexed));
}

const CMaterialProperties* CPorePressureCalculator::Material(int material) const {
    return material > 0 ? settings_->model_data().GetMaterial(material - 1) : nullptr;
}

// Needs SetMesh and SetProjectSettings first. Exceptions from either path end here as error text;
// after a failure the result arrays may be partly filled and must not be used.
bool CPorePressureCalculator::CalculatePorePressures(int stage) {
    error_.clear();
    if (mesh_ == nullptr || settings_ == nullptr) {
        error_ = "unexpected error in calculate_pore_pressures\nplease contact technical support";
        return false;
    }
    const auto fail = [&](const std::string& cause) {
        error_ = plat::format_c("The pore pressures of stage %d could not be calculated: %s.", stage + 1,
                                cause.c_str());
        return false;
    };
    if (stage < 0 || stage >= kStageCount) return fail("the model has no such stage");
    try {
        // Nodes that no later step reaches keep this zero. Clearing the element results makes
        // GetLastElementIndex answer -1 until a path fills them.
        node_results_.assign(std::size_t(mesh_->GetNodeCount()), 0.0);
        element_results_.clear();
        // No grid points: the lines, or with none the Ru values alone.
        if (grid_x_.empty() && grid_y_.empty() && grid_values_.empty()) {
            ComputeFromPiezometricLines(stage);
        } else {
            // One filled array out of three is enough to come here, so arrays of unequal length
            // end in an error instead of quietly falling back on the lines.
            ComputeFromGrid(stage);
        }
    } catch (const CInterpolationError& e) {
        return fail(e.what());
    } catch (const StageFailure& e) {
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory");
    } catch (const CMeshException&) {
        return fail("there is not enough memory");
    }
    return true;
}

// Folds the segments at x, in vertex order, into one level and one Hu. When nothing spans x, or
// the line is unknown or too short, it returns false and leaves height and hu as the caller set
// them.
bool CPorePressureCalculator::GetLineHeight(int line, double x, double& height, double& hu) const {
    const Line* profile = nullptr;
    for (const auto& p : profiles_) {
        if (p->number == line) {
            profile = p.get();
            break;
        }
    }
    if (profile == nullptr || !profile->enough_vertices) return false;
    bool found = false;
    profile->ForSegmentsAt(x, [&](const std::array<DPoint, 2>& s) {
        const DPoint& left = s[0];
        const DPoint& right = s[1];
        const double dx = right.x - left.x;
        double h = 0.0, c = 0.0;
        if (dx >= kVerticalWidth) {
            const double dy = right.y - left.y;
            // The squared cosine is the automatic Hu: dx = 4 and dy = 3 give 0.8 squared, 0.64,
            // while a flat segment gives 1.
            const double cosine = dx / std::sqrt(dx * dx + dy * dy);
            c = cosine * cosine;
            c = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
            h = left.y + dy * (x - left.x) / dx;
        } else {
            // A vertical segment has no single height at x, so its upper end counts. Its c stays
            // 0, so it cannot raise Hu.
            h = std::max(left.y, right.y);
        }
        if (!found) {
            height = h;
            hu = std::max(0.0, c);
            found = true;
        } else if (h >= kLevelShare * height) {
            height = h;
            // Hu keeps the largest value among the segments that set the level, so it can come
            // from an earlier segment than height does. Where a flat segment at level 10 meets one
            // with c = 0.64, both give 10 and Hu stays 1.
            if (c > hu) hu = c;
        }
    });
    return found;
}

double CPorePressureCalculator::BodyForceColumn(const DPoint& point, int stage, bool& defined) const {
    std::vector<double> heights;
    std::vector<int> materials;
    defined = mesh_->GetColumnAbovePoint(point, stage, heights, materials);
    if (!defined) return 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k + 1 < heights.size() && k < materials.size(); ++k) {
        const CMaterialProperties* m = Material(materials[k]);
        if (m == nullptr) continue;
        // A layer whose initial loading has no body force adds no weight, though its thickness
        // still separates the layers around it.
        if (m->initial_loading != CMaterialProperties::kLoadingFieldStressAndBodyForce &&
            m->initial_loading != CMaterialProperties::kLoadingBodyForce) {
            continue;
        }
        sum += m->unit_weight * (heights[k + 1] - heights[k]);
    }
    return sum;
}

// Returns nothing when Ru is zero, negative or NaN, or when there is no column. A node of 0 or
// more uses the per-node cache, which only ComputeFromPiezometricLines sizes and resets; other
// callers pass -1.
std::optional<double> CPorePressureCalculator::OverburdenPressure(double ru, const DPoint& point, int stage,
                                                                  int node) {
    if (!(ru > 0.0)) return std::nullopt;
    bool defined = false;
    double sum = 0.0;
    if (node >= 0 && options_.search == CPointSearch::kIndexed) {
        if (!column_known_[std::size_t(node)]) {
            const double column = BodyForceColumn(point, stage, defined);
            // The column is kept without Ru, because elements sharing the node may have materials
            // with different Ru. NaN records an undefined column, so that it too is looked up only
            // once per stage.
            column_[std::size_t(node)] = defined ? column : std::nan("");
            column_known_[std::size_t(node)] = 1;
        }
        sum = column_[std::size_t(node)];
        defined = !std::isnan(sum);
    } else {
        sum = BodyForceColumn(point, stage, defined);
    }
    if (!defined) return std::nullopt;
    return ru * sum;
}

// A material with its own load split sums its factors backwards from the stage and stops after the
// latest stage that initializes. With factors 0.5, 0.3, 0.2, 0.1 and an initialize at the second,
// the fourth stage gives 0.1 + 0.2 + 0.3 = 0.6. Other materials take the project's cumulative
// split, and without any split the factor is 1.
double CPorePressureCalculator::GetStageFactor(int material, int stage) const {
    const CLoadingSettings& loading = settings_->loading();
    if (!loading.IsLoadSplit()) return 1.0;
    const CMaterialProperties* m = Material(material);
    if (m == nullptr || !m->load_split_on) return loading.GetCumulativeLoadSplit(stage);
    if (stage < 0) return 0.0;
    double sum = 0.0;
    for (int s = std::min(stage, kLastStage); s >= 0; --s) {
        const CMaterialLoadSplit& split = m->load_split[std::size_t(s)];
        sum += split.factor;
        if (split.behaviour == CMaterialLoadSplit::kInitialize) break;
    }
    return sum;
}

// The line is tried first and counts only where the point lies strictly below its level. At a
// depth of 10 with Hu 0.64, a water weight of 0.00981 and factor 1, the pressure is 0.0628.
std::optional<double> CPorePressureCalculator::PressureAtPoint(int line, int material, const DPoint& point,
                                                               int stage, bool with_factor, int node) {
    const CMaterialProperties* m = Material(material);
    if (m == nullptr) return std::nullopt;
    double height = 0.0, automatic_hu = 0.0;
    if (GetLineHeight(line, point.x, height, automatic_hu) && height - point.y > 0.0) {
        const double f = with_factor ? GetStageFactor(material, stage) : 1.0;
        const double hu = m->hu_type != 0 ? automatic_hu : m->hu;
        return hu * gamma_w_ * f * (height - point.y);
    }
    // On or above the line, beyond its ends or without it: a line assigned
    // gives no pressure, and staged lines never fall back on Ru.
    if (line > 0 || m->staged_piezo != 0) return std::nullopt;
    std::optional<double> q = OverburdenPressure(m->ru, point, stage, node);
    if (!q) return std::nullopt;
    // The cut-off applies before the stage factor, so a small factor cannot push a real pressure
    // under the limit.
    if (!(*q >= kSmallestPressure)) *q = 0.0;
    return with_factor ? *q * GetStageFactor(material, stage) : *q;
}

// Each element computes the pressure at its nodes with its own material and line, and a node ends
// with the mean over the elements that counted. Element values are computed separately at the
// centroid, not averaged from the nodes.
void CPorePressureCalculator::ComputeFromPiezometricLines(int stage) {
    const int elements = mesh_->BuildElementArray();
    const std::size_t nodes = node_results_.size();
    contributions_.assign(nodes, 0);
    column_.assign(nodes, 0.0);
    column_known_.assign(nodes, 0);
    if (with_element_values_) element_results_.assign(std::size_t(elements), 0.0);
    int slots[8];
    for (int e = 0; e < elements; ++e) {
        int material = 0;
        if (!mesh_->GetElementMaterial(stage, e, material) || material <= 0) continue;
        const CMaterialProperties* m = Material(material);
        if (m == nullptr) continue;
        const int line = m->GetStagePiezoNumber(m->staged_piezo != 0 ? stage : 0);
        // An element with neither a line nor Ru stays out of the mean altogether. A node between
        // it and an element giving 0.06 keeps 0.06; had the other element a line with no pressure
        // there, it would count as zero and the mean would be 0.03.
        if (!(line > 0 || m->ru > 0.0)) continue;
        int stage_material = 0;
        const int count = mesh_->GetElementNodes(e, stage, stage_material, slots, false);
        for (int k = 0; k < count; ++k) {
            const int node = slots[k];
            DPoint p;
            if (!mesh_->GetNodeXY(node, p.x, p.y)) continue;
            if (const std::optional<double> pressure = PressureAtPoint(line, material, p, stage, true, node)) {
                node_results_[std::size_t(node)] += *pressure;
            }
            // An undefined pressure counts as none in the node's mean.
            ++contributions_[std::size_t(node)];
        }
        if (with_element_values_) {
            DPoint centroid;
            if (!mesh_->GetNodesCentroid(count, slots, centroid)) continue;
            // Element values carry no stage factor, and a centroid has no place in the per-node
            // cache.
            if (const std::optional<double> pressure = PressureAtPoint(line, material, centroid, stage, false, -1)) {
                element_results_[std::size_t(e)] = *pressure;
            }
        }
    }
    for (std::size_t n = 0; n < nodes; ++n) {
        if (contributions_[n] > 1) node_results_[n] /= contributions_[n];
    }
}

// Builds the node index in two passes over the elements, the first counting and the second
// filling. It reads the mesh's element array, so it must run while ComputeFromGrid holds its
// element array scope.
void CPorePressureCalculator::CollectNodeElements() {
    const int nodes = mesh_->GetNodeCount();
    const int elements = mesh_->GetElementArrayCount();
    node_first_.assign(std::size_t(nodes) + 1, 0);
    int slots[8];
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        if (pass == 1) {
            for (std::size_t n = 1; n < node_first_.size(); ++n) node_first_[n] += node_first_[n - 1];
            node_elements_.resize(std::size_t(node_first_.back()));
            node_materials_.resize(std::size_t(node_first_.back()));
            fill.assign(node_first_.begin(), node_first_.end() - 1);
        }
        for (int e = 0; e < elements; ++e) {
            int material = 0;
            const int count = mesh_->GetElementNodes(e, 0, material, slots, false);
            for (int k = 0; k < count; ++k) {
                const int n = slots[k];
                // Both passes skip the same slots, so the filled entries match the counted ones.
                if (n < 0 || n >= nodes) continue;
                if (pass == 0) {
                    ++node_first_[std::size_t(n) + 1];
                } else {
                    const int at = fill[std::size_t(n)]++;
                    node_elements_[std::size_t(at)] = e;
                    node_materials_[std::size_t(at)] = material;
                }
            }
        }
    }
}

// The returned pointer looks into node_materials_ or into scanned, so it holds only until the
// index is rebuilt or the next scan.
const int* CPorePressureCalculator::CollectNodeMaterials(int node, bool indexed, int elements,
                                                         std::vector<int>& scanned, std::size_t& count) const {
    if (indexed) {
        count = std::size_t(node_first_[std::size_t(node) + 1] - node_first_[std::size_t(node)]);
        return node_materials_.data() + node_first_[std::size_t(node)];
    }
    scanned.clear();
    int slots[8];
    for (int e = 0; e < elements; ++e) {
        int material = 0;
        const int n = mesh_->GetElementNodes(e, 0, material, slots, false);
        if (std::find(slots, slots + n, node) != slots + n) scanned.push_back(material);
    }
    count = scanned.size();
    return scanned.data();
}

// Only total head depends on elevation: a head of 12 at y = 7 with a water weight of 0.00981 gives
// 0.04905. An unknown grid type gives 0.
double CPorePressureCalculator::GridValueToPressure(double value, double y) const {
    switch (grid_type_) {
        case CGroundwaterSettings::kTotalHeadGrid: return (value - y) * gamma_w_;
        case CGroundwaterSettings::kPressureHeadGrid: return value * gamma_w_;
        case CGroundwaterSettings::kPorePressureGrid: return value;
        default: return 0.0;
    }
}

void CPorePressureCalculator::Interpolate(const DPoint& point, double& value) {
    grid_->interpolator->Interpolate(point.x, point.y, value);
}

// Checks the points, prepares the interpolator, then settles the nodes before the elements. That
// order must stay, because the element queries start from the state the node queries leave.
void CPorePressureCalculator::ComputeFromGrid(int stage) {
    const std::size_t points = grid_x_.size();
    if (points == 0 || grid_y_.size() != points || grid_values_.size() != points) {
        throw StageFailure("the water pressure grid holds no data");
    }
    for (std::size_t i = 0; i < points; ++i) {
        if (!std::isfinite(grid_x_[i]) || !std::isfinite(grid_y_[i]) || !std::isfinite(grid_values_[i])) {
            throw StageFailure(
                plat::format_c("point %d of the water pressure grid is not a finite number", int(i) + 1));
        }
    }
    const bool shared = options_.share_across_stages;
    // With sharing on, the interpolation method and thread count are read only here, when the run
    // is created. Changing the method after the first stage takes effect only once SetGrid has
    // dropped the run.
    if (!grid_ || !shared) {
        grid_ = std::make_unique<GridRun>();
        grid_->interpolator = std::make_unique<CPorePressureInterpolator>(options_.search);
        grid_->interpolator->SetPrimaryMethod(interpolation_);
        grid_->interpolator->SetThreadCount(options_.threads);
        grid_->interpolator->Reserve(points);
        for (std::size_t i = 0; i < points; ++i) grid_->interpolator->AddPoint(grid_x_[i], grid_y_[i], grid_values_[i]);
    }
    CPorePressureInterpolator& interpolator = *grid_->interpolator;
    // Each stage asks as a new interpolator would.
    interpolator.SetQueryState({});

    const CElementArrayScope scope(*mesh_);
    const int elements = scope.GetCount();
    const int nodes = mesh_->GetNodeCount();
    const bool indexed = options_.search == CPointSearch::kIndexed;
    if (indexed) CollectNodeElements();

    std::vector<double> factors(CPropertyTables::kMaterialCount + 1, 1.0);
    // Place m holds material id m, counted from 1. The factors are worked out once per stage
    // instead of once for each node and element.
    for (int m = 1; m < int(factors.size()); ++m) factors[std::size_t(m)] = GetStageFactor(m, stage);
    const auto factor_of = [&](int m) {
        return m < int(factors.size()) ? factors[std::size_t(m)] : GetStageFactor(m, stage);
    };

    // Which nodes use the grid depends on their first-stage materials and not on the stage being
    // run, so values stored by one stage cover the grid nodes of the next.
    const bool reuse_nodes = shared && grid_->nodes_known;
    // Puts the interpolator where the skipped node queries would have left it, so the element
    // queries go on as if they had run.
    if (reuse_nodes) interpolator.SetQueryState(grid_->after_nodes);
    if (shared && !reuse_nodes) grid_->node_values.assign(std::size_t(nodes), 0.0);
    std::vector<int> scanned;
    int slots[8];
    // Queries answered together after their loop: the node or element, its
    // point, and a node's stage factor.
    struct Asked {
        int index;
        DPoint at;
        double factor;
    };
    std::vector<Asked> asked;
    // answers[k] belongs to asked[k], so the callers match them up by position.
    const auto answer_asked = [&] {
        std::vector<DPoint> at(asked.size());
        for (std::size_t k = 0; k < asked.size(); ++k) at[k] = asked[k].at;
        std::vector<double> answers(asked.size());
        interpolator.InterpolateEach(at.data(), at.size(), answers.data());
        return answers;
    };
    // Nodes before kFirstMeshNode are not computed and keep the zero they were given at the start.
    for (int i = kFirstMeshNode; i < nodes; ++i) {
        std::size_t count = 0;
        const int* materials = CollectNodeMaterials(i, indexed, elements, scanned, count);
        bool grid = false;
        double ru_sum = 0.0, factor_sum = 0.0;
        int ru_count = 0, used = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const CMaterialProperties* m = Material(materials[k]);
            if (m == nullptr) continue;
            ++used;
            factor_sum += factor_of(materials[k]);
            // One grid material is enough to make the node a grid node, whatever Ru its other
            // materials have. Otherwise Ru is averaged over the materials that have one, while the
            // factor is averaged over all of them: factors 1 and 0.5 with Ru 0.2 and none give
            // factor 0.75 and Ru 0.2.
            if (m->use_grid_values) {
                grid = true;
            } else if (m->ru > 0.0) {
                ru_sum += m->ru;
                ++ru_count;
            }
        }
        const double factor = used > 0 ? factor_sum / used : 1.0;
        DPoint p;
        mesh_->GetNodeXY(i, p.x, p.y);
        double pressure = 0.0;
        if (grid) {
            if (!reuse_nodes) {
                // The factor travels with the query, because the loop has moved on to other nodes
                // by the time the answers arrive.
                asked.push_back({i, p, factor});
                continue;
            }
            pressure = GridValueToPressure(grid_->node_values[std::size_t(i)], p.y);
        } else if (ru_count > 0) {
            if (const std::optional<double> q = OverburdenPressure(ru_sum / ru_count, p, stage, -1)) pressure = *q;
        }
        node_results_[std::size_t(i)] = factor * Clamped(pressure);
    }
    // The grid nodes are asked in node order, all at once.
    const std::vector<double> node_answers = answer_asked();
    for (std::size_t k = 0; k < asked.size(); ++k) {
        const Asked& a = asked[k];
        if (shared) grid_->node_values[std::size_t(a.index)] = node_answers[k];
        node_results_[std::size_t(a.index)] = a.factor * Clamped(GridValueToPressure(node_answers[k], a.at.y));
    }
    if (shared && !reuse_nodes) {
        grid_->nodes_known = true;
        // Taken before any element query can move the state on.
        grid_->after_nodes = interpolator.GetQueryState();
    }

    if (!with_element_values_) return;
    asked.clear();
    element_results_.assign(std::size_t(elements), 0.0);
    // Memos are filed by element number, so a change in the element count discards them all.
    if (shared && grid_->elements.size() != std::size_t(elements)) grid_->elements.assign(std::size_t(elements), {});
    for (int e = 0; e < elements; ++e) {
        int material = 0;
        // Elements use their material in the running stage, unlike the nodes, which go by the
        // first stage.
        if (!mesh_->GetElementMaterial(stage, e, material) || material <= 0) continue;
        const CMaterialProperties* m = Material(material);
        if (m == nullptr) continue;
        int stage_material = 0;
        const int count = mesh_->GetElementNodes(e, stage, stage_material, slots, false);
        DPoint centroid;
        if (!mesh_->GetNodesCentroid(count, slots, centroid)) continue;
        double pressure = 0.0;
        if (m->use_grid_values) {
            GridRun::Memo* memo = shared ? &grid_->elements[std::size_t(e)] : nullptr;
            double v = 0.0;
            if (memo && memo->valid && memo->at.x == centroid.x && memo->at.y == centroid.y &&
                memo->before == interpolator.GetQueryState()) {
                v = memo->value;
                interpolator.SetQueryState(memo->after);
            } else if (interpolator.IsSettled()) {
                // The state stays as it is: asked with the others after the loop.
                asked.push_back({e, centroid, 1.0});
                continue;
            } else {
                // While the state can still change, the query has to run at once, since the next
                // element's answer depends on what it leaves.
                const CPorePressureInterpolator::QueryState before = interpolator.GetQueryState();
                Interpolate(centroid, v);
                if (memo) *memo = {centroid, before, interpolator.GetQueryState(), v, true};
            }
            pressure = GridValueToPressure(v, centroid.y);
        } else if (const std::optional<double> q = OverburdenPressure(m->ru, centroid, stage, -1)) {
            pressure = *q;
        }
        element_results_[std::size_t(e)] = Clamped(pressure);
    }
    const std::vector<double> answers = answer_asked();
    // The batched queries leave the state alone, so the same state is stored as both before and
    // after, and a later stage that reaches it can reuse the answer.
    const CPorePressureInterpolator::QueryState settled = interpolator.GetQueryState();
    for (std::size_t k = 0; k < asked.size(); ++k) {
        const Asked& a = asked[k];
        if (shared) grid_->elements[std::size_t(a.index)] = {a.at, settled, settled, answers[k], true};
        element_results_[std::size_t(a.index)] = Clamped(GridValueToPressure(answers[k], a.at.y));
    }
}

// All stages are computed into local arrays first, and the mesh is written only after the last one
// succeeds, so an early return leaves it untouched.
bool ComputePorePressures(const CProjectSettings& settings, GKT_EntityManager& manager, CStageMesh& mesh,
                          bool with_element_values, std::string& error, const CPorePressureOptions& options) {
    error.clear();
    const CGroundwaterSettings& groundwater = settings.groundwater();
    // The groundwater analysis computes its own pore pressures.
    if (groundwater.method == CGroundwaterSettings::kFiniteElement) return true;
    CPorePressureCalculator calculator(with_element_values, options);
    calculator.SetMesh(&mesh);
    calculator.SetProjectSettings(&settings);
    calculator.SetUnitWeightOfWater(groundwater.unit_weight_of_water);
    if (groundwater.method != CGroundwaterSettings::kPiezometricLines) {
        calculator.SetInterpolationMethod(groundwater.interpolation_method);
        calculator.SetGridValueType(groundwater.method);
        // The first water pressure grid found is the only one used. If there is none, the
        // calculator gets no points and takes the line path without lines, which leaves Ru alone.
        for (CEntity* entity : manager.entities()) {
            if (entity->get_type_code() != CEnt_WaterPressureGrid::kTypeCode) continue;
            const auto* grid = dynamic_cast<const CEnt_WaterPressureGrid*>(entity);
            if (grid == nullptr) continue;
            std::vector<double> x, y, values;
            x.reserve(grid->points().size());
            y.reserve(grid->points().size());
            values.reserve(grid->points().size());
            for (const CWaterPressurePoint& p : grid->points()) {
                x.push_back(p.x);
                y.push_back(p.y);
                values.push_back(p.value);
            }
            calculator.SetGrid(std::move(x), std::move(y), std::move(values));
            break;
        }
    } else {
        for (CEntity* e = manager.filter_list_first(kSlotPiezometricLines); e != nullptr;
             e = manager.filter_list_next(kSlotPiezometricLines)) {
            if (const auto* line = dynamic_cast<const CPiezometricLineEntity*>(e)) calculator.AddPiezometricLine(line);
        }
    }
    const int stages = settings.analysis().GetStageCount();
    std::vector<std::vector<double>> nodal(std::size_t(std::max(stages, 0)));
    std::vector<std::optional<std::vector<double>>> element(nodal.size());
    for (int s = 0; s < stages; ++s) {
        if (!calculator.CalculatePorePressures(s)) {
            error = calculator.GetErrorText();
            return false;
        }
        // A copy, because the next stage overwrites the calculator's results.
        nodal[std::size_t(s)] = calculator.NodeResults();
        // Left empty when there are no element values, so the mesh's element pressures for that
        // stage are not replaced below.
        if (calculator.GetLastElementIndex() >= 0) element[std::size_t(s)] = calculator.ElementResults();
    }
    for (int s = 0; s < stages; ++s) {
        mesh.SetNodalPorePressures(s, std::move(nodal[std::size_t(s)]));
        if (element[std::size_t(s)]) mesh.SetElementPorePressures(s, std::move(*element[std::size_t(s)]));
    }
    return true;
}
