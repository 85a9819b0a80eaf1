/*
 * Turns a load and a path of boundary vertices into staged tractions on the group's own polyline,
 * links on the boundary segments and edge loads in the mesh. The load is held in the project
 * settings under group_id_, and magnitudes are computed from that entry each time. While tracking,
 * the tracker fills path_ for a preview; FinishTracking then makes the result lasting.
 * ApplyToSegments has to run before AssignToBoundarySegments, because the first builds the
 * polyline and magnitudes that the second writes to the mesh. The links come from path_, the mesh
 * loads from the finer polyline.
 */
#include "model/objects/loads/traction_group.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/tools/tool_events.h"
#include "model/objects/loads/traction_boundary_lookup.h"
#include "plat/text.h"

// The path: a meshable polyline whose load symbols the group draws while it
// is tracked.
class CQuarvel_TractionGroup::Path : public CQuarvelMeshablePoly {
public:
    Path() { SetShowTractions(true); }
    using CQuarvelMeshablePoly::DrawTractions;
};

namespace {

// The types whose direction the flip flag reverses.
bool HasFlip(int type) {
    return type == CDistributedLoad::kNormal || type == CDistributedLoad::kVertical ||
           type == CDistributedLoad::kHorizontal || type == CDistributedLoad::kLocalAngle;
}

const CDistributedLoad& LoadOf(const CProjectSettings& settings, int group_id) {
    // Static, so that the reference returned for a group without an entry stays valid after the
    // call.
    static const CDistributedLoad none;
    const CDistributedLoad* found = settings.FindDistributedLoad(group_id);
    return found ? *found : none;
}

// Entry s of a per-stage array, the last one standing in for missing ones.
template <class T>
T StageValue(const std::vector<T>& values, int s, T fallback) {
    if (values.empty()) return fallback;
    // With values {1, 0.5}, stage 0 gives 1 and stage 4 gives index min(4, 1) = 1, so 0.5.
    return values[std::min(std::size_t(s), values.size() - 1)];
}

CPointList VerticesOf(const CPolyLine& line) {
    CPointList points;
    line.get_vertex_list(points);
    return points;
}

using StageArray = std::array<double, kStageCount>;

// The mesh node at the point, -1 when there is none.
int NodeAt(QXMesh& mesh, const DPoint& p) { return mesh.FindNodeAt(p.x, p.y, kFirstMeshNode, -1.0); }

}  // namespace

CQuarvel_TractionGroup::CQuarvel_TractionGroup() : path_(std::make_unique<Path>()) {
    SetShowTractions(true);
    SetOutline(false);
    tracker_.Reset();
    enable_grips(true);
    set_type_code(kTypeTractionGroup);
    set_draw_order(kDrawOrder);
    set_extents_class(kExtentsClass);
}

CQuarvel_TractionGroup::~CQuarvel_TractionGroup() = default;

std::string CQuarvel_TractionGroup::get_type_name(bool plural) const {
    return plural ? "Distributed Loads" : "Distributed Load";
}

bool CQuarvel_TractionGroup::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                              int capability_id) const {
    if (capability_id == kCapabilityDataTip) return true;
    // The product menu is offered only while the grips are enabled, whatever the base class would
    // answer.
    if (capability_id == kCapabilityProductMenu) return grips_enabled();
    return CQuarvelMeshablePoly::query_capability(request, mapper, capability_id);
}

void CQuarvel_TractionGroup::copy_from(const CEntity* source) {
    CQuarvelMeshablePoly::copy_from(source);
    const auto* s = dynamic_cast<const CQuarvel_TractionGroup*>(source);
    if (!s || s == this) return;
    tracker_.copy_from(&s->tracker_);
    // The copy keeps the same group id and so refers to the same load entry in the settings; a
    // copy that needs its own load must be given one through SetLoad.
    group_id_ = s->group_id_;
    segment_count_ = s->segment_count_;
    tracking_ = s->tracking_;
    // The vertices go into this group's own path object, so the two groups do not share a path.
    path_->copy_from(s->path_.get());
}

// The load.

void CQuarvel_TractionGroup::SetLoad(CProjectSettings& settings, const CDistributedLoad& load, int lowest_free) {
    const CDistributedLoadTable& table = settings.distributed_loads();
    int id = std::max(lowest_free, 1);
    // The table is ordered by id, so the walk stops at the first gap. With ids 1, 2 and 4 taken
    // and a start at 1, id becomes 3 while the iterator stands on 4, and 3 is used.
    for (auto it = table.lower_bound(id); it != table.end() && it->first == id; ++it) ++id;
    group_id_ = id;
    settings.SetDistributedLoad(id, load);
}

bool CQuarvel_TractionGroup::ToggleFlip(CProjectSettings& settings) const {
    const CDistributedLoad* found = settings.FindDistributedLoad(group_id_);
    if (!found || !HasFlip(found->type)) return false;
    // The entry is changed through a copy and stored again under the same id. A second call brings
    // the direction back, which the preview in OnMouseMove relies on.
    CDistributedLoad load = *found;
    load.flip_angle = load.flip_angle ? 0 : 1;
    settings.SetDistributedLoad(group_id_, load);
    return true;
}

// The path.

const CQuarvelMeshablePoly& CQuarvel_TractionGroup::GetPath() const { return *path_; }

void CQuarvel_TractionGroup::SetPath(const CPointList& points) {
    path_->set_vertex_list(points);
    // A path of n vertices has n - 1 segments; the lower limit keeps an empty path at 0 instead of
    // -1.
    segment_count_ = std::max(0, path_->get_vertex_count() - 1);
}

void CQuarvel_TractionGroup::ClearPath() { path_->remove_all_vertices(); }

// Tracking.

CQuarvel_TractionGroup::State CQuarvel_TractionGroup::GetState() const {
    if (!tracking_) return State::idle;
    return tracker_.GetState() == CEnt_SegmentTracker::State::no_start ? State::start_vertex : State::end_vertex;
}

bool CQuarvel_TractionGroup::StartTracking(GKT_EntityManager& manager, int slot) {
    // Tracking is on whatever the return value says, so a start that could not be found does not
    // end the tool.
    tracking_ = 1;
    tracker_.Reset();
    remove_all_vertices();
    path_->remove_all_vertices();
    return tracker_.CollectStartCandidates(manager, slot);
}

void CQuarvel_TractionGroup::CancelTracking() {
    tracking_ = 0;
    tracker_.Reset();
    path_->remove_all_vertices();
}

// Copies the tracked stretch into path_ and adapts the flip flag in the settings to it. On return,
// flipped tells whether the flag now differs from what it was before the call, so that a caller
// can undo the change. On false the settings are untouched.
bool CQuarvel_TractionGroup::BuildPathFromTracker(CProjectSettings& settings, bool& flipped) {
    flipped = false;
    if (!tracker_.HasRange(false) || !tracker_.GetTrackedPolyline(*path_, false)) return false;
    // The load is given for the boundary's own order (an excavation's from
    // inside): a path the other way round turns it.
    if (tracker_.IsReversed()) flipped = ToggleFlip(settings);
    // The two reasons for turning cancel each other: on a reversed excavation path the flag is
    // toggled twice, flipped goes from true to false, and the table ends as it began. For a type
    // without a flip flag neither call changes anything.
    if (tracker_.GetBoundaryTypeCode() == kTypeExcavation && ToggleFlip(settings)) flipped = !flipped;
    return true;
}

bool CQuarvel_TractionGroup::OnMouseMove(DPoint& point, CProjectSettings& settings, GKT_ViewMapper* mapper) {
    bool flipped = false;
    if (tracker_.OnMouseMove(point, mapper) && BuildPathFromTracker(settings, flipped)) {
        SetGroupOnSegments(*path_, group_id_);
        // The magnitudes must be computed while the table still holds the turned load. No mesh is
        // passed, so a water load keeps its basic direction in the preview.
        ComputeMagnitudes(settings, *path_, nullptr);
        if (CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper)) {
            double largest = options->largest_load_magnitude;
            path_->GetMaxTractionMagnitude(largest);
            options->largest_load_magnitude = largest;
        }
        // The preview must not leave its mark in the settings, or the load would turn round with
        // each mouse move; FinishTracking, in contrast, keeps the flip.
        if (flipped) ToggleFlip(settings);
        return true;
    }
    // Empties the path so that draw does not go on showing the previous preview.
    path_->remove_all_vertices();
    return false;
}

bool CQuarvel_TractionGroup::FinishTracking(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    bool flipped = false;
    if (!BuildPathFromTracker(settings, flipped)) return false;
    tracking_ = 0;
    // One lookup serves both steps, so the boundaries are gathered only once for them.
    CTractionBoundaryLookup lookup(manager);
    ApplyToSegments(settings, lookup, nullptr);
    AssignToBoundarySegments(settings, lookup, mesh);
    // Counts the path's segments, not those of the finer polyline: a path of three vertices gives
    // 2, however many discretization points lie between them.
    segment_count_ = path_->get_vertex_count() - 1;
    // The tracker's boundaries are the command's; it ends here.
    tracker_.Reset();
    return true;
}

bool CQuarvel_TractionGroup::HandleEvent(GKT_Event& event, GKT_EntityManager& manager, QXMesh* mesh) {
    // The state is read once, before the event is handled, so the click that picks the start
    // vertex cannot also place the load.
    const State state = GetState();
    CProjectSettings* settings = CProjectSettings::Find(manager);
    if (state == State::idle || !settings) return false;
    switch (event.get_code()) {
    case PROMPT_LINE_PREFIX:
        event.set_prompt_text(state == State::start_vertex ? "Pick starting vertex" : "Pick ending vertex");
        return true;
    case PROMPT_LINE_SUFFIX: event.set_prompt_text("esc=cancel"); return true;
    case ACTION_NAME: event.set_prompt_text(GetActionName()); return true;
    case ESCAPE_KEY: CancelByEvent(event, [this] { CancelTracking(); }); return true;
    case MOUSE_MOVE:
        MoveByEvent(event, state == State::end_vertex,
                    [&](DPoint& point) { OnMouseMove(point, *settings, event.get_mapper()); });
        return true;
    case LEFT_BUTTON_DOWN:
        event.set_handled(true);
        if (state == State::start_vertex) {
            if (SelectVerticesAtClick(event, manager, kSlotBoundariesExceptJoints))
                StartTracking(manager, kSlotBoundariesExceptJoints);
        } else if (FinishTracking(*settings, manager, mesh)) {
            event.set_result(GKT_RESULT_COMPLETED);
        }
        RedrawEventWindow(event);
        return true;
    default: return false;
    }
}

// The group's polyline and its loads.

void CQuarvel_TractionGroup::ApplyToSegments(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    CTractionBoundaryLookup lookup(manager);
    ApplyToSegments(settings, lookup, mesh);
}

void CQuarvel_TractionGroup::ApplyToSegments(CProjectSettings& settings, CTractionBoundaryLookup& lookup,
                                             QXMesh* mesh) {
    // The old polyline goes first, so a group with an empty path ends up without vertices and with
    // its symbols hidden, not with its former load.
    remove_all_vertices();
    SetShowTractions(false);
    if (path_->get_vertex_count() == 0) return;
    // The polyline must be complete before the next two calls, which write into the traction data
    // of its segments.
    BuildFromPath(lookup);
    SetGroupOnSegments(*this, group_id_);
    ComputeMagnitudes(settings, *this, mesh);
    SetShowTractions(mesh != nullptr);
}

// Replaces each path segment by the boundary segment that joins the same two points, with its
// discretization points in between, and strings the pieces together in path order.
void CQuarvel_TractionGroup::BuildFromPath(const CTractionBoundaryLookup& lookup) {
    CPointList points;
    CPointList piece;
    for (int a = 1; a < path_->get_vertex_count(); ++a) {
        const DPoint p = path_->get_vertex_point(a - 1);
        const DPoint q = path_->get_vertex_point(a);
        CQuarvelMeshablePoly* boundary = nullptr;
        int segment = -1;
        // A path segment that no boundary segment joins any more adds nothing.
        if (!lookup.FindPathSegment(p, q, boundary, segment)) continue;
        const DPoint start = boundary->SegmentStart(segment);
        const DPoint end = boundary->SegmentEnd(segment);
        piece.remove_all();
        piece.append(start);
        for (const DPoint& d : boundary->get_segment_points(segment)) piece.append(d);
        piece.append(end);
        // The path may run against the boundary. For a boundary segment from x = 0 to 3 with
        // points at 1 and 2, a path from 3 to 0 reads the piece at indices 3, 2, 1, 0 and so
        // yields 3, 2, 1, 0.
        const bool backwards = !(p.is_equal(start) && q.is_equal(end));
        const std::size_t n = piece.get_count();
        for (std::size_t k = 0; k < n; ++k) {
            const DPoint& point = piece[backwards ? n - 1 - k : k];
            // The first point repeats the previous piece's last one; after a
            // piece that is gone it starts the line anew.
            if (k == 0 && !points.is_empty() && point.is_equal(points[points.get_count() - 1])) continue;
            points.append(point);
        }
    }
    set_vertex_list(points);
}

void CQuarvel_TractionGroup::SetGroupOnSegments(CQuarvelMeshablePoly& polyline, int group_id) {
    // Segment i runs from vertex i - 1 to vertex i, so numbering starts at 1 while the position in
    // the group starts at 0. On path_ the position counts path segments, on the group's own
    // polyline it counts the finer pieces.
    for (int i = 1; i < polyline.get_vertex_count(); ++i) {
        CSegVertData_Traction* t = polyline.GetSegmentTraction(i);
        if (!t) continue;
        t->exists = 1;
        t->index_in_group = i - 1;
        t->group_id = group_id;
    }
}

void CQuarvel_TractionGroup::ComputeMagnitudes(const CProjectSettings& settings, CQuarvelMeshablePoly& polyline,
                                               QXMesh* mesh) const {
    const CDistributedLoad& load = LoadOf(settings, group_id_);
    const int stage_count = settings.analysis().GetStageCount();
    // With a single stage the per-stage factors and heads are ignored, even when the load is
    // marked as staged.
    const bool staged = load.is_staged && stage_count > 1;
    if (load.is_groundwater)
        ComputeWaterMagnitudes(load, staged, settings.groundwater().unit_weight_of_water, stage_count, polyline, mesh);
    else
        ComputeLoadMagnitudes(load, staged, polyline);
}

// Sums the segment lengths, then divides by the total. For (0,0), (3,4), (3,9) the running lengths
// are 0, 5 and 10, which gives 0, 0.5 and 1.
std::vector<double> CQuarvel_TractionGroup::ComputePathFractions(const CPointList& v) {
    const std::size_t n = v.get_count();
    std::vector<double> t(n, 0.0);
    if (n == 0) return t;
    double total = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        total += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
        t[i] = total;
    }
    // The condition is written as i + 1 < n because n is unsigned. A total of zero or one that is
    // not finite puts the inner vertices at 0 rather than dividing by it.
    for (std::size_t i = 1; i + 1 < n; ++i) t[i] = total > 0.0 && std::isfinite(total) ? t[i] / total : 0.0;
    // Set outright and not divided, so the path's end has exactly the fraction 1, also on a path
    // without length.
    t[n - 1] = 1.0;
    return t;
}

void CQuarvel_TractionGroup::ComputeLoadMagnitudes(const CDistributedLoad& load, bool staged,
                                                   CQuarvelMeshablePoly& polyline) const {
    const double m1 = load.magnitude1;
    // A load that is not triangular gets the same magnitude at both ends, so the linear formula
    // below gives a constant.
    const double m2 = load.triangular ? load.magnitude2 : load.magnitude1;
    // The second end follows its own factors only for a triangular load that asks for them;
    // otherwise one set scales both ends alike.
    const std::vector<double>& end_factors =
        load.triangular && load.stage_factors_on_second_end ? load.stage_factors_end2 : load.stage_factors;
    StageArray at_start{}, at_end{};
    for (int s = 0; s < kStageCount; ++s) {
        // With magnitudes 10 and 20 and factors {1, 0.5} for both ends, stage 1 gets 5 and 10, and
        // each later stage repeats that through StageValue.
        at_start[std::size_t(s)] = staged ? StageValue(load.stage_factors, s, 1.0) * m1 : m1;
        at_end[std::size_t(s)] = staged ? StageValue(end_factors, s, 1.0) * m2 : m2;
    }
    const CPointList v = VerticesOf(polyline);
    // Linear along the whole path, not segment by segment.
    const std::vector<double> t = ComputePathFractions(v);
    StageArray starts{}, ends{};
    for (int i = 1; i < int(v.get_count()); ++i) {
        CSegVertData_Traction* traction = polyline.GetSegmentTraction(i);
        if (!traction) continue;
        // Taken from each segment's own end points, so the direction can change along a bent path
        // while the magnitudes run on.
        traction->direction = load.GetUnitDirection(v[std::size_t(i - 1)], v[std::size_t(i)]);
        if (!staged) {
            // Every stage holds the same value: one run, as the per-stage
            // arrays would make it, without the 305-stage pass per segment.
            // (A value that is not a number stays on the arrays' road, which
            // keeps it per stage.)
            const double start = m1 + (m2 - m1) * t[std::size_t(i - 1)];
            const double end = m1 + (m2 - m1) * t[std::size_t(i)];
            if (!std::isnan(start) && !std::isnan(end)) {
                traction->start_values.SetAll(start);
                traction->end_values.SetAll(end);
                traction->raw_start_values = traction->start_values;
                traction->raw_end_values = traction->end_values;
                continue;
            }
        }
        for (std::size_t s = 0; s < starts.size(); ++s) {
            const double rise = at_end[s] - at_start[s];
            // The interpolation is done stage by stage: a stage with end magnitudes 5 and 10 has a
            // rise of 5, and a vertex at fraction 0.5 gets 7.5.
            starts[s] = at_start[s] + rise * t[std::size_t(i - 1)];
            ends[s] = at_start[s] + rise * t[std::size_t(i)];
        }
        traction->start_values.SetFromArray(starts.data(), kStageCount);
        traction->end_values.SetFromArray(ends.data(), kStageCount);
        // Nothing is clipped: the raw values are the values.
        traction->raw_start_values = traction->start_values;
        traction->raw_end_values = traction->end_values;
    }
}

// Computes the water pressure at both ends of each segment from the head above the point. The
// direction is found once per segment and holds for all its stages, while the values differ by
// stage.
void CQuarvel_TractionGroup::ComputeWaterMagnitudes(const CDistributedLoad& load, bool staged, double unit_weight,
                                                    int stage_count, CQuarvelMeshablePoly& polyline,
                                                    QXMesh* mesh) const {
    StageArray head{};
    std::array<bool, kStageCount> applies{};
    for (int s = 0; s < kStageCount; ++s) {
        head[std::size_t(s)] = staged ? StageValue(load.total_head_by_stage, s, 0.0) : load.total_head;
        // A load that is not staged applies everywhere, and so does a staged one with an empty
        // list; otherwise a 0 in the list switches the stage off.
        applies[std::size_t(s)] = !staged || StageValue(load.apply_total_head_by_stage, s, std::uint8_t(1)) != 0;
    }
    const CPointList v = VerticesOf(polyline);
    StageArray raw_starts{}, raw_ends{}, starts{}, ends{};
    for (int i = 1; i < int(v.get_count()); ++i) {
        CSegVertData_Traction* traction = polyline.GetSegmentTraction(i);
        if (!traction) continue;
        const DPoint p = v[std::size_t(i - 1)], q = v[std::size_t(i)];
        // The water stands on the open side: the first stage with exactly
        // one side open decides, side 2 (the left) turning the load round.
        bool reversed = false;
        if (mesh) {
            const int a = NodeAt(*mesh, p), b = NodeAt(*mesh, q);
            // If either node is missing the loop does not run and the load is not turned. A stage
            // that reports neither 1 nor 2 decides nothing, and the next one is asked.
            for (int s = 0; a >= 0 && b >= 0 && s < stage_count; ++s) {
                const int exposed = mesh->GetExposedSides(a, b, s);
                if (exposed == 1) break;
                if (exposed == 2) {
                    reversed = true;
                    break;
                }
            }
        }
        DPoint direction = load.GetUnitDirection(p, q);
        // Only the direction is turned; the pressures below depend on height alone.
        if (reversed) direction = {-direction.x, -direction.y};
        traction->direction = direction;
        for (std::size_t s = 0; s < starts.size(); ++s) {
            // With a unit weight of 10 and a head of 12, a point at y = 9 gets 30 and one at y =
            // 14 gets -20. The raw value stays -20, while the value used as load is cut to 0.
            raw_starts[s] = applies[s] ? unit_weight * (head[s] - p.y) : 0.0;
            raw_ends[s] = applies[s] ? unit_weight * (head[s] - q.y) : 0.0;
            starts[s] = std::max(raw_starts[s], 0.0);
            ends[s] = std::max(raw_ends[s], 0.0);
        }
        traction->raw_start_values.SetFromArray(raw_starts.data(), kStageCount);
        traction->raw_end_values.SetFromArray(raw_ends.data(), kStageCount);
        traction->start_values.SetFromArray(starts.data(), kStageCount);
        traction->end_values.SetFromArray(ends.data(), kStageCount);
    }
}

bool CQuarvel_TractionGroup::HasNonZeroLoad(int stage_count) const {
    // Keeps the stage index inside the per-stage values; a count of 0 or less leaves no stage to
    // look at, and the answer is false.
    const int stages = std::clamp(stage_count, 0, int(kStageCount));
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        const CSegVertData_Traction* t = GetSegmentTraction(i);
        if (!t) continue;
        for (int s = 0; s < stages; ++s) {
            // The clipped values are tested, not the raw ones, so a water load whose head lies
            // below all the points counts as zero.
            if (*t->start_values.GetAt(s) != 0.0 || *t->end_values.GetAt(s) != 0.0) return true;
        }
    }
    return false;
}

void CQuarvel_TractionGroup::MarkAllSegments() {
    // Each segment is marked on its end vertex, so vertex 0 is left out. The mark on vertex 1 is
    // the one apply_vertex_data reads for the whole group.
    for (int i = 1; i < get_vertex_count(); ++i) set_vertex_data_link(i, 1);
}

// Boundary links and the mesh.

void CQuarvel_TractionGroup::AssignToBoundarySegments(const CProjectSettings& settings, GKT_EntityManager& manager,
                                                      QXMesh* mesh) {
    CTractionBoundaryLookup lookup(manager);
    AssignToBoundarySegments(settings, lookup, mesh);
}

void CQuarvel_TractionGroup::AssignToBoundarySegments(const CProjectSettings& settings,
                                                      CTractionBoundaryLookup& lookup, QXMesh* mesh) {
    // The path's own data must carry the group id and positions first, since they are what is
    // copied to the boundary segments below.
    SetGroupOnSegments(*path_, group_id_);
    // Each coincident segment's copy records which way it runs against the path.
    for (int i = 1; i < path_->get_vertex_count(); ++i)
        path_->CopyTractionToCoincidentSegments(lookup.segments(), i, kTractionChannel, 2);
    // Links collected earlier do not contain the new ones; without this call a later
    // ClearFromBoundaries with the same lookup could miss them.
    lookup.LinksChanged(group_id_);
    if (!mesh) return;
    const int stage_count = settings.analysis().GetStageCount();
    const bool water = LoadOf(settings, group_id_).is_groundwater != 0;
    // Goes over the group's own polyline, whose pieces end at the discretization points where the
    // mesh nodes are looked up. Its magnitudes must be up to date by now.
    for (int i = 1; i < get_vertex_count(); ++i) ApplySegmentLoadToMesh(*mesh, *this, i, stage_count, water);
}

void CQuarvel_TractionGroup::Reapply(CProjectSettings& settings, GKT_EntityManager& manager, QXMesh* mesh) {
    // Only the values are renewed; the polyline and path_ are used as they stand, so this does not
    // suit a change of the boundaries' geometry.
    ComputeMagnitudes(settings, *this, mesh);
    AssignToBoundarySegments(settings, manager, mesh);
}

void CQuarvel_TractionGroup::ApplySegmentLoadToMesh(QXMesh& mesh, CQuarvelMeshablePoly& polyline, int segment,
                                                    int stage_count, bool water) {
    if (!polyline.IsValidSegment(segment)) return;
    const int a = NodeAt(mesh, polyline.SegmentStart(segment));
    const int b = NodeAt(mesh, polyline.SegmentEnd(segment));
    if (a < 0 || b < 0) return;
    // The old load goes before the segment's data is examined, so a segment without a traction
    // ends with an unloaded edge. When a node is missing, the mesh is left alone.
    mesh.ClearEdgeLoads(a, b);
    const CSegVertData_Traction* t = polyline.GetSegmentTraction(segment);
    if (!t || !t->exists) return;
    // The direction is the surface's normal away from the load: the load
    // pushes against it.
    mesh.SetEdgeLoads(a, b, t->start_values, t->end_values, -t->direction.x, -t->direction.y, stage_count, water);
}

void CQuarvel_TractionGroup::ClearFromBoundaries(GKT_EntityManager& manager, QXMesh* mesh) {
    CTractionBoundaryLookup lookup(manager);
    ClearFromBoundaries(lookup, mesh);
}

void CQuarvel_TractionGroup::ClearFromBoundaries(CTractionBoundaryLookup& lookup, QXMesh* mesh) {
    std::vector<CTractionBoundaryLookup::Link> links;
    // The list is the caller's own copy, so the links can be reset while it is walked. The lookup
    // need not be told: its later answers check the group id, which is -1 from here on.
    lookup.LinkedSegments(group_id_, links);
    for (const CTractionBoundaryLookup::Link& link : links) {
        CSegVertData_Traction* t = link.boundary->GetSegmentTraction(link.segment);
        t->exists = 0;
        t->group_id = -1;
        t->index_in_group = -1;
        if (!mesh) continue;
        // Every element edge of the segment, discretization point to point.
        DPoint from = link.boundary->SegmentStart(link.segment);
        int a = NodeAt(*mesh, from);
        const CPointList& inner = link.boundary->get_segment_points(link.segment);
        // The extra round takes the segment's end point: three inner points make four edges, the
        // last from inner[2] to the end.
        for (std::size_t k = 0; k <= inner.get_count(); ++k) {
            const DPoint to = k < inner.get_count() ? inner[k] : link.boundary->SegmentEnd(link.segment);
            const int b = NodeAt(*mesh, to);
            if (a >= 0 && b >= 0) mesh->ClearEdgeLoads(a, b);
            // Moves on even when no node was found, so one missing node leaves out only the two
            // edges that meet there.
            a = b;
        }
    }
}

// Keyed form.

void CQuarvel_TractionGroup::TransferKeyed(GKT_FileSection& section, CDistributedLoadTable& table, int stage_count) {
    // Reading works on local copies, so a record refused further down leaves the group's members
    // as they were.
    int id = group_id_;
    int segments = segment_count_;
    section.exchange_int("group id", id, true);
    section.exchange_int("num segments", segments, true);
    GKT_FileSubSection sub(section, "settings");
    if (!section.is_reading()) {
        const auto it = table.find(id);
        // Works on a copy, because TransferKeyed is also the reading routine and the table's entry
        // should not be touched by writing.
        CDistributedLoad load = it != table.end() ? it->second : CDistributedLoad();
        sub.begin();
        load.TransferKeyed(sub, stage_count);
        sub.end();
        return;
    }
    if (id < 1) section.throw_error(plat::format_c("\"group id\" must be a positive number: %d", id));
    if (segments < 1) section.throw_error(plat::format_c("\"num segments\" must be at least 1: %d", segments));
    if (!sub.begin()) section.throw_error("missing \"settings\"");
    CDistributedLoad load;
    load.TransferKeyed(sub, stage_count);
    sub.end();
    // The table and the members change only here, after the checks and the whole sub-section have
    // been passed.
    table.insert_or_assign(id, std::move(load));
    group_id_ = id;
    segment_count_ = segments;
}

// Drawing, tips and picking.

void CQuarvel_TractionGroup::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (tracking_) {
        // While tracking, the group's own polyline is empty, so the preview comes from path_
        // together with the tracker's drawing.
        if (path_->get_vertex_count() > 0) path_->DrawTractions(dc, mapper);
        tracker_.draw(dc, mapper);
        return;
    }
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    // Outside tracking, the symbols are drawn by the group only while it is selected.
    if (!options || !test_state_flag(kStateSelected) || !GetShowTractions()) return;
    if (options->boundary_conditions_shown || !options->distributed_loads) return;
    DrawTractions(dc, mapper);
}

void CQuarvel_TractionGroup::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    const CDistributedLoad* load = settings ? settings->FindDistributedLoad(group_id_) : nullptr;
    if (!load) return;
    text = load->is_groundwater ? "Ponded Water Load" : "Distributed Load";
    const GKT_Units* units = mapper->get_units();
    if (mapper->get_label_mode() != kDataTipMax || !units) return;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    text += "\n" + load->Describe(*units, options ? options->current_stage : 0);
}

bool CQuarvel_TractionGroup::apply_vertex_data(int mode, int operation, const DPoint& point, GKT_ViewMapper* mapper) {
    if (mode != 1 || !GetShowTractions() || get_vertex_count() <= 1) return false;
    // Read before the base class handles the hit, since that call may change the mark on this very
    // vertex.
    const bool was_marked = get_vertex_data_link(1) == 1;
    if (!CQuarvelMeshablePoly::apply_vertex_data(mode, operation, point, mapper)) return false;
    // A hit stands for the whole group: set and toggle turn it over (a set on
    // a marked group unmarks it), clear unmarks it.
    const bool mark = (operation == kOpSet || operation == kOpToggle) && !was_marked;
    // Overwrites whatever the base class did to the segment that was hit, so that all segments and
    // the selected flag agree.
    for (int i = 1; i < get_vertex_count(); ++i) set_vertex_data_link(i, mark ? 1 : -1);
    if (mark)
        set_state_flag(kStateSelected);
    else
        clear_state_flag(kStateSelected);
    return true;
}
