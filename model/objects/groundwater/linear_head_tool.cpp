/*
 * Lets the user follow a stretch of boundary and writes a linearly varying total head along it
 * into the mesh. SetParameters stores the values and starts the picking, mouse moves copy the
 * tracked polyline into the tool's own vertices, and Apply checks the stretch and the heads before
 * it writes. HandleEvent drives these steps by the state that GetState derives from picking_ and
 * the tracker. For the writing, stretch vertices become parameters, parameters become staged
 * heads, and the heads go to the mesh nodes segment by segment.
 */
#include "model/objects/groundwater/linear_head_tool.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/tool_events.h"
#include "plat/message_box.h"

namespace {

using CGroundwaterBCList = CStagedValues<CGroundwaterBC>;

// Matches in either direction, because a boundary may run opposite to the way the user followed
// it.
bool SameSegment(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    return (a.is_equal(c) && b.is_equal(d)) || (a.is_equal(d) && b.is_equal(c));
}

// A model without project settings counts as one stage, which makes HeadsAt use the unstaged
// heads.
int ModelStageCount(GKT_EntityManager& manager) {
    const CProjectSettings* settings = CProjectSettings::Find(manager);
    return settings ? settings->analysis().GetStageCount() : 1;
}

}  // namespace

CEnt_LinearlyVariedHead::CEnt_LinearlyVariedHead() {
    set_type_code(kTypeLinearlyVariedHead);
    set_draw_order(kDrawOrder);
    set_extents_class(kExtentsClass);
    // While grips are off, query_capability also refuses the product menu.
    enable_grips(false);
}

CEnt_LinearlyVariedHead::~CEnt_LinearlyVariedHead() = default;

void CEnt_LinearlyVariedHead::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (picking_) tracker_.draw(dc, mapper);
}

void CEnt_LinearlyVariedHead::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                                std::string& text) const {
    CPolyLine::get_data_tip_text(point, option, mapper, text);
}

bool CEnt_LinearlyVariedHead::query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                               int capability_id) const {
    // Answered before the base class is asked, so the tool offers no tip whatever the base would
    // say.
    if (capability_id == kCapabilityDataTip) return false;
    if (capability_id == kCapabilityProductMenu) return grips_enabled();
    return CQuarvelMeshablePoly::query_capability(request, mapper, capability_id);
}

bool CEnt_LinearlyVariedHead::SetParameters(GKT_EntityManager& manager, const CLinearHeadParams& params) {
    params_ = params;
    // Every stage has its heads, whatever the record held.
    params_.start_heads.resize(std::size_t(kStageCount), 0.0);
    params_.end_heads.resize(std::size_t(kStageCount), 0.0);
    picking_ = 1;
    tracker_.Reset();
    remove_all_vertices();
    return tracker_.CollectStartCandidates(manager, kSlotAllBoundaries);
}

void CEnt_LinearlyVariedHead::OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper) {
    CPolyLine tracked;
    // Without a tracked range the old stretch is dropped, so the vertices do not keep showing
    // where the mouse was before.
    if (!tracker_.OnMouseMove(point, mapper) || !tracker_.GetTrackedPolyline(tracked, false)) {
        remove_all_vertices();
        return;
    }
    CPointList points;
    tracked.get_vertex_list(points);
    set_vertex_list(points);
}

bool CEnt_LinearlyVariedHead::BuildStretch(bool require_vertex_end) {
    CPolyLine tracked;
    // A failure here leaves the tool's vertices as they are, whereas OnMouseMove removes them.
    if (!tracker_.HasRange(require_vertex_end) || !tracker_.GetTrackedPolyline(tracked, false)) return false;
    CPointList points;
    tracked.get_vertex_list(points);
    set_vertex_list(points);
    return true;
}

bool CEnt_LinearlyVariedHead::Apply(GKT_EntityManager& manager, QXMesh* mesh, int stage_count) {
    // This refusal and the one for the heads come before picking_ is cleared, so the user can go
    // on and click another end.
    if (!BuildStretch(true)) return false;
    // The per-stage head vectors hold kStageCount entries, so the upper limit keeps later indexing
    // inside them; a count of 0 is treated as one stage.
    const int stages = std::clamp(stage_count, 1, int(kStageCount));
    if (!HeadsAreNumbers(stages)) {
        plat::message_box("The total heads must be numbers.", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    picking_ = 0;
    if (mesh != nullptr) {
        ClearAdjacentInfiltration(manager, *mesh);
        WriteConditions(*mesh, stages);
    }
    // The tracker's boundaries belong to this one command.
    tracker_.Reset();
    return true;
}

// By elevation, vertices at y 10, 14 and 20 give 0, 0.4 and 1. By distance, segments of length 3
// and 9 give 0, 0.25 and 1.
std::vector<double> CEnt_LinearlyVariedHead::ComputeParameters() const {
    const int n = get_vertex_count();
    std::vector<double> t(std::size_t(n), 0.0);
    // Also keeps back() below from being called on an empty vector.
    if (n < 2) return t;
    t.back() = 1.0;
    const DPoint first = get_vertex_point(0), last = get_vertex_point(n - 1);
    if (params_.vary_by_vertical_distance) {
        const double rise = last.y - first.y;
        // Level ends would mean dividing by almost nothing. The inner vertices keep 0 and take the
        // start head, while the last vertex keeps 1.
        if (std::fabs(rise) < RelativeTolerance4(first.x, first.y, last.x, last.y)) return t;
        // The ends are left out and stay exactly 0 and 1. Inner values are not limited to that
        // range: y 25 between ends at 10 and 20 gives 1.5, a head beyond the end head.
        for (int i = 1; i + 1 < n; ++i) t[std::size_t(i)] = (get_vertex_point(i).y - first.y) / rise;
        return t;
    }
    // Running length from the start vertex to each vertex, so the last entry is the length of the
    // whole stretch.
    std::vector<double> along(std::size_t(n), 0.0);
    for (int i = 1; i < n; ++i) {
        const DPoint a = get_vertex_point(i - 1), b = get_vertex_point(i);
        along[std::size_t(i)] = along[std::size_t(i - 1)] + std::hypot(b.x - a.x, b.y - a.y);
    }
    // A stretch of no length has nothing to divide by: its inner vertices
    // take the start's head.
    if (!(along.back() > 0.0)) return t;
    for (int i = 1; i + 1 < n; ++i) t[std::size_t(i)] = along[std::size_t(i)] / along.back();
    return t;
}

void CEnt_LinearlyVariedHead::ClearAdjacentInfiltration(GKT_EntityManager& manager, QXMesh& mesh) const {
    const int n = get_vertex_count();
    // Keyed by polyline and vertex index, so a segment that is met from two stretch vertices is
    // cleared once.
    std::set<std::pair<const CEntity*, int>> seen;
    std::vector<std::pair<DPoint, DPoint>> cleared;
    std::vector<CEntity*> entities;
    std::vector<int> segments;
    for (int j = 0; j < n; ++j) {
        entities.clear();
        segments.clear();
        FindCoincidentVertices(j, manager, kSlotAllBoundaries, entities, segments);
        const DPoint p = get_vertex_point(j);
        for (std::size_t k = 0; k < entities.size(); ++k) {
            const auto* line = dynamic_cast<const CPolyLine*>(entities[k]);
            const int v = segments[k];
            if (line == nullptr) continue;
            // Index v stands for the segment that ends at vertex v, hence the step back to the
            // previous vertex for its start.
            const DPoint a = line->get_vertex_point(line->prev_vertex_index(v)), b = line->get_vertex_point(v);
            // Segments that coincide with the stretch before or after vertex j belong to the
            // stretch itself and are not cleared.
            if (j > 0 && SameSegment(a, b, get_vertex_point(j - 1), p)) continue;
            if (j + 1 < n && SameSegment(a, b, p, get_vertex_point(j + 1))) continue;
            if (seen.insert({line, v}).second) cleared.push_back({a, b});
        }
    }
    // The commands below hold only the address of this condition, so it has to outlive the loop.
    const CGroundwaterBC none;
    for (const auto& [a, b] : cleared) {
        CGroundwaterBCCommand command;
        command.x1 = a.x;
        command.y1 = a.y;
        command.x2 = b.x;
        command.y2 = b.y;
        command.condition = &none;
        // Together with stage 0 this reaches every stage from the first one on.
        command.from_stage_on = 1;
        command.stage = 0;
        mesh.RemoveEdgeInfiltration(command);
    }
}

CGroundwaterBCList CEnt_LinearlyVariedHead::HeadsAt(double t, int stage_count) const {
    const int code = params_.vary_by_vertical_distance ? kHeadInterpolationElevation : kHeadInterpolationDistance;
    // Heads of 100 and 120 with t = 0.25 give 105. The code goes with each condition and tells
    // whether the nodes in between vary by elevation or by distance.
    auto head = [&](double start, double end) { return CGroundwaterBC{kGroundwaterTotalHead, start + t * (end - start), 0, code}; };
    CGroundwaterBCList list;
    // With one stage the plain heads apply even if staging is switched on. HeadsAreNumbers makes
    // the same test and must change along with it, or Apply would check other values than the ones
    // written.
    if (!params_.staged || stage_count < 2) {
        list.SetAll(head(params_.start_head, params_.end_head));
        return list;
    }
    // A run wherever a stage's head differs from the stage before.
    std::vector<CGroundwaterBC> values(static_cast<std::size_t>(stage_count));
    for (int s = 0; s < stage_count; ++s) {
        values[std::size_t(s)] = head(params_.start_heads[std::size_t(s)], params_.end_heads[std::size_t(s)]);
    }
    list.SetFromArray(values);
    return list;
}

// Rejects infinities as well as NaN, and looks only at the heads that HeadsAt will use.
bool CEnt_LinearlyVariedHead::HeadsAreNumbers(int stage_count) const {
    if (!params_.staged || stage_count < 2) return std::isfinite(params_.start_head) && std::isfinite(params_.end_head);
    for (int s = 0; s < stage_count; ++s) {
        if (!std::isfinite(params_.start_heads[std::size_t(s)]) || !std::isfinite(params_.end_heads[std::size_t(s)]))
            return false;
    }
    return true;
}

void CEnt_LinearlyVariedHead::WriteConditions(QXMesh& mesh, int stage_count) const {
    const int n = get_vertex_count();
    if (n < 2) return;
    const std::vector<double> t = ComputeParameters();
    std::vector<CGroundwaterBCList> heads;
    heads.reserve(std::size_t(n));
    // Computed once per vertex, so two segments that meet at a vertex write the same head to it.
    for (int i = 0; i < n; ++i) heads.push_back(HeadsAt(t[std::size_t(i)], stage_count));
    const CGroundwaterBCList none{CGroundwaterBC{}};
    for (int e = 1; e < n; ++e) {
        const DPoint a = get_vertex_point(e - 1), b = get_vertex_point(e);
        const int first = mesh.FindNodeAt(a.x, a.y, kFirstMeshNode, -1.0);
        const int second = mesh.FindNodeAt(b.x, b.y, kFirstMeshNode, -1.0);
        // A segment with no mesh node at one of its ends is skipped; the others are still written.
        if (first < 0 || second < 0) continue;
        const CGroundwaterBCList& start = heads[std::size_t(e - 1)];
        // The start's heads are passed twice: for the first node, and for the nodes between the
        // ends, which are interpolated.
        mesh.SetGroundwaterBCAlongBoundary(first, second, stage_count, start, heads[std::size_t(e)], start, none);
    }
}

CEnt_LinearlyVariedHead::State CEnt_LinearlyVariedHead::GetState() const {
    // Tested first, because the tracker's state means nothing until SetParameters has started the
    // picking.
    if (!picking_) return State::idle;
    return tracker_.GetState() == CEnt_SegmentTracker::State::no_start ? State::start_vertex : State::end_vertex;
}

bool CEnt_LinearlyVariedHead::HandleEvent(GKT_Event& event, GKT_EntityManager& manager, QXMesh* mesh) {
    // Read once, before the event acts, so the click that fixes the start is not taken as the end
    // as well.
    const State state = GetState();
    if (state == State::idle) return false;
    GKT_ViewMapper* mapper = event.get_mapper();
    switch (event.get_code()) {
    case PROMPT_LINE_PREFIX:
        event.set_prompt_text(state == State::start_vertex ? "Pick starting vertex" : "Pick ending vertex");
        return true;
    case ACTION_NAME: event.set_prompt_text(GetActionName()); return true;
    case ESCAPE_KEY:
        CancelByEvent(event, [&] {
            picking_ = 0;
            tracker_.Reset();
        });
        return true;
    case MOUSE_MOVE:
        MoveByEvent(event, state == State::end_vertex, [&](DPoint& point) { OnMouseMove(point, mapper); });
        return true;
    case LEFT_BUTTON_DOWN: {
        // Set before the checks below, so a click without a usable position is still used up by
        // the tool.
        event.set_handled(true);
        DPoint point = WorldPointOf(event);
        if (IsUndefinedPoint(point)) return true;
        if (state == State::start_vertex) {
            if (!mapper) return true;
            SelectVerticesAtClick(event, manager, kSlotAllBoundaries);
            const CLinearHeadParams params = params_;
            // Starts afresh with the same values, so that the tracker looks for its start in the
            // vertex selection the click has just changed.
            SetParameters(manager, params);
        } else {
            // The click's own position decides where the stretch ends.
            OnMouseMove(point, mapper);
            // After a refusal no result is set and the tool goes on waiting for an end vertex.
            if (Apply(manager, mesh, ModelStageCount(manager))) event.set_result(GKT_RESULT_COMPLETED);
        }
        RedrawEventWindow(event);
        return true;
    }
    default: return false;
    }
}
