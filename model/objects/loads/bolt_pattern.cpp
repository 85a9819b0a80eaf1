#include "model/objects/loads/bolt_pattern.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/property_tables.h"
#include "model/objects/tools/tool_events.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

bool PositiveNumber(double v) { return std::isfinite(v) && v > 0.0; }

double Distance(const DPoint& a, const DPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The longest stretch a tracker can give: one boundary all the way round.
double LongestBoundary(GKT_EntityManager& manager) {
    std::vector<CEntity*> boundaries;
    CFilterSlotIterator(manager, kSlotAllBoundaries).CollectAll(boundaries);
    double longest = 0.0;
    for (CEntity* e : boundaries) {
        if (const auto* line = dynamic_cast<const CPolyLine*>(e))
            longest = std::max(longest, line->get_length(line->is_closed()));
    }
    return longest;
}

constexpr char kCollarAtDrillPointMessage[] =
    "A bolt would start at the drill point and have no direction.\nPlace the drill point off the boundary.";

void Refuse(const std::string& message) {
    plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

CEnt_QuarvelBoltPattern::CEnt_QuarvelBoltPattern() {
    activate();
    set_type_code(kTypeBoltPattern);
    set_draw_order(kDrawOrder);
    drill_point_ = UndefinedPoint();
    set_visible(false);
}

CEnt_QuarvelBoltPattern::~CEnt_QuarvelBoltPattern() = default;

void CEnt_QuarvelBoltPattern::Cancel() {
    drill_point_set_ = 0;
    tracker_.Reset();
    ClearPreview();
    set_visible(false);
}

bool CEnt_QuarvelBoltPattern::Start(const CBoltPatternParams& params, const CProjectSettings* settings,
                                    GKT_EntityManager& manager) {
    Cancel();
    if (!PositiveNumber(params.spacing)) {
        Refuse("The bolt spacing must be a positive number.");
        return false;
    }
    if (!PositiveNumber(params.length)) {
        Refuse("The bolt length must be a positive number.");
        return false;
    }
    if (params.kind == CBoltPatternParams::kAngle && !std::isfinite(params.angle)) {
        Refuse("The bolt angle must be a number.");
        return false;
    }
    if (params.property_index < 0 || params.property_index >= CPropertyTables::kTableCount) {
        Refuse(plat::format_c("The bolt property %d does not exist.", params.property_index + 1));
        return false;
    }
    // Every bolt is a preview entity on each mouse move: the count must stay
    // within what a model holds.
    const double longest = LongestBoundary(manager);
    if (longest / params.spacing >= double(kMaxBolts)) {
        Refuse(plat::format_c("A bolt spacing of %g would place more than %d bolts along the longest boundary "
                              "(%g long). Enter a spacing of at least %g.",
                              params.spacing, kMaxBolts, longest, longest / double(kMaxBolts - 1)));
        return false;
    }
    set_visible(true);
    params_ = params;
    const CBoltProperties* property = settings ? settings->model_data().GetBolt(params.property_index) : nullptr;
    params_.bolt_type = property ? property->bolt_type : kBoltEndAnchored;
    if (!params_.remove && settings) params_.remove_stage = settings->analysis().GetStageCount();
    return true;
}

void CEnt_QuarvelBoltPattern::SetDrillPoint(const DPoint& point) {
    drill_point_ = point;
    drill_point_set_ = 1;
}

bool CEnt_QuarvelBoltPattern::TakeStartVertex(GKT_EntityManager& manager, int slot) {
    return tracker_.CollectStartCandidates(manager, slot);
}

void CEnt_QuarvelBoltPattern::OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper) {
    if (!tracker_.OnMouseMove(point, mapper)) {
        ClearPreview();
        return;
    }
    RebuildPreview();
}

bool CEnt_QuarvelBoltPattern::RebuildPreview() {
    CPolyLine stretch;
    bool toggled = false;
    if (!GetRange(stretch, toggled)) {
        ClearPreview();
        return false;
    }
    const bool placed = Generate(stretch);
    if (toggled) params_.flip ^= 1;
    return placed;
}

void CEnt_QuarvelBoltPattern::ToggleFlip() {
    if (params_.kind != CBoltPatternParams::kNormal) return;
    params_.flip ^= 1;
    if (!preview_.empty()) RebuildPreview();
}

bool CEnt_QuarvelBoltPattern::Commit(GKT_EntityManager& manager) {
    if (!RebuildPreview()) {
        ClearPreview();
        return false;
    }
    // A collar at the drill point gives a bolt without a direction: nothing
    // is placed, and the stretch waits for another end.
    for (const std::unique_ptr<CSupport_Bolts>& bolt : preview_)
        if (PointsCoincide(bolt->get_vertex_point(0), bolt->get_vertex_point(1), -1.0)) {
            Refuse(kCollarAtDrillPointMessage);
            return false;
        }
    for (std::unique_ptr<CSupport_Bolts>& bolt : preview_) manager.add_entity(bolt.release(), false);
    preview_.clear();
    manager.notify_changed(nullptr);
    Cancel();
    return true;
}

bool CEnt_QuarvelBoltPattern::GetRange(CPolyLine& stretch, bool& toggled) {
    toggled = false;
    // Without a chosen boundary there is no stretch, only the start.
    if (!tracker_.HasBoundary() || !tracker_.GetTrackedPolyline(stretch, true)) return false;
    if (params_.kind == CBoltPatternParams::kNormal) {
        if (tracker_.IsReversed()) toggled = !toggled;
        if (tracker_.GetBoundaryTypeCode() == kTypeExcavation) toggled = !toggled;
        if (toggled) params_.flip ^= 1;
    }
    return true;
}

bool CEnt_QuarvelBoltPattern::Generate(const CPolyLine& tracked) {
    ClearPreview();
    if (tracked.get_vertex_count() < 2) return false;
    // Repeated vertices add no length and have no normal: without them the
    // bolts stand where they would, and the first one is not lost.
    CPointList points;
    for (int k = 0; k < tracked.get_vertex_count(); ++k) {
        const DPoint p = tracked.get_vertex_point(k);
        if (points.is_empty() || !p.is_equal(points[points.get_count() - 1])) points.append(p);
    }
    if (points.get_count() < 2)
        points = {tracked.get_vertex_point(0), tracked.get_vertex_point(tracked.get_last_index())};
    CPolyLine stretch;
    stretch.set_vertex_list(points);
    const int last = stretch.get_last_index();
    const double total = stretch.get_length(false);
    const double spacing = params_.spacing;
    bool placed = AddBoltAt(stretch, 0, 0.0);
    if (total < 1e-9 || total < spacing) return placed;
    // A stretch that is a whole number of spacings within rounding gets its
    // end point too.
    const double count = std::floor(total / spacing + 1e-9) + 1.0;
    if (!(count <= double(kMaxBolts))) {
        ClearPreview();
        return false;
    }
    const auto length_of = [&](int i) {
        return Distance(stretch.get_vertex_point(i), stretch.get_vertex_point(i + 1));
    };
    int i = 0;
    double d = 0.0;
    double e = length_of(0);
    double tolerance = std::max(1e-9, 1e-9 * e);
    preview_.reserve(std::size_t(count));
    for (int k = 1; k < int(count); ++k) {
        d += spacing;
        while (d - e > tolerance) {
            if (i + 1 >= last) {
                d = e;  // the last bolt lands on the stretch's end
                break;
            }
            d -= e;
            ++i;
            e = length_of(i);
            tolerance = std::max(1e-9, 1e-9 * e);
        }
        placed = AddBoltAt(stretch, i, d) || placed;
    }
    return placed;
}

bool CEnt_QuarvelBoltPattern::AddBoltAt(const CPolyLine& stretch, int segment, double distance) {
    DPoint collar, far_end;
    if (!ComputeBoltEnds(stretch, segment, distance, collar, far_end)) return false;
    auto bolt = std::make_unique<CSupport_Bolts>();
    bolt->SetPropertyIndex(params_.property_index);
    bolt->SetInstallStage(params_.install_stage);
    bolt->SetRemoveStage(params_.remove_stage);
    bolt->set_vertex_list({collar, far_end});
    preview_.push_back(std::move(bolt));
    return true;
}

bool CEnt_QuarvelBoltPattern::ComputeBoltEnds(const CPolyLine& stretch, int segment, double distance, DPoint& collar,
                                              DPoint& far_end) const {
    const DPoint a = stretch.get_vertex_point(segment);
    const DPoint b = stretch.get_vertex_point(segment + 1);
    const double length = Distance(a, b);
    DPoint u{0.0, 0.0};
    if (length > FLT_MIN) u = {(b.x - a.x) / length, (b.y - a.y) / length};
    collar = {a.x + distance * u.x, a.y + distance * u.y};
    DPoint r;
    switch (params_.kind) {
    case CBoltPatternParams::kNormal:
        // A segment without a direction has no normal.
        if (!(length > FLT_MIN)) return false;
        r = {-u.y, u.x};
        if (params_.flip) r = {-r.x, -r.y};
        break;
    case CBoltPatternParams::kDrillPoint: {
        if (!drill_point_set_) return false;
        r = {collar.x - drill_point_.x, collar.y - drill_point_.y};
        const double n = std::hypot(r.x, r.y);
        if (n > FLT_MIN) r = {r.x / n, r.y / n};
        break;
    }
    case CBoltPatternParams::kAngle:
        r = {std::cos(params_.angle * kDegreesToRadians), std::sin(params_.angle * kDegreesToRadians)};
        break;
    default: return false;
    }
    far_end = {collar.x + params_.length * r.x, collar.y + params_.length * r.y};
    return true;
}

CEnt_QuarvelBoltPattern::State CEnt_QuarvelBoltPattern::GetState() const {
    if (!is_visible()) return State::idle;
    if (params_.kind == CBoltPatternParams::kDrillPoint && !drill_point_set_) return State::drill_point;
    if (tracker_.GetState() == CEnt_SegmentTracker::State::no_start) return State::start_vertex;
    return State::end_vertex;
}

bool CEnt_QuarvelBoltPattern::HandleEvent(GKT_Event& event, GKT_EntityManager& manager, GKT_PromptBar* prompt_bar) {
    const State state = GetState();
    if (state == State::idle) return false;
    GKT_ViewMapper* mapper = event.get_mapper();
    switch (event.get_code()) {
    case PROMPT_LINE_PREFIX:
        event.set_prompt_text(state == State::drill_point    ? "Enter drill point "
                              : state == State::start_vertex ? "Pick starting vertex"
                                                             : "Pick ending vertex");
        return true;
    case PROMPT_LINE_SUFFIX:
        event.set_prompt_text(state == State::end_vertex && params_.kind == CBoltPatternParams::kNormal
                                  ? "f=flip angle, esc=cancel"
                                  : "esc=cancel");
        return true;
    case ACTION_NAME: event.set_prompt_text(GetActionName()); return true;
    case ESCAPE_KEY: CancelByEvent(event, [this] { Cancel(); }); return true;
    case MOUSE_MOVE:
        MoveByEvent(event, state == State::end_vertex, [&](DPoint& point) { OnMouseMove(point, mapper); });
        return true;
    case ENTER_KEY: {
        event.set_handled(true);
        if (!prompt_bar) return true;
        if (state == State::drill_point) {
            DPoint point;
            if (prompt_bar->parse_point(point, UndefinedPoint())) SetDrillPoint(point);
        } else if (state == State::end_vertex && prompt_bar->take_keyword("f")) {
            ToggleFlip();
            RedrawEventWindow(event);
        }
        return true;
    }
    case LEFT_BUTTON_DOWN: {
        event.set_handled(true);
        const DPoint point = WorldPointOf(event);
        if (IsUndefinedPoint(point)) return true;
        if (state == State::drill_point) {
            SetDrillPoint(point);
        } else if (state == State::start_vertex) {
            if (!SelectVerticesAtClick(event, manager, kSlotAllBoundaries)) return true;
            TakeStartVertex(manager, kSlotAllBoundaries);
        } else if (Commit(manager)) {
            event.set_result(GKT_RESULT_COMPLETED);
        }
        RedrawEventWindow(event);
        return true;
    }
    default: return false;
    }
}

void CEnt_QuarvelBoltPattern::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    if (params_.kind == CBoltPatternParams::kDrillPoint && drill_point_set_) {
        {
            GKT_DcState state(dc);
            const plat::Point drill = mapper->world_to_device(drill_point_);
            for (const plat::Pen& pen : {plat::Pen{plat::PS_SOLID, 2, plat::rgb(255, 255, 255)},
                                         plat::Pen{plat::PS_DOT, 1, plat::rgb(192, 192, 192)}}) {
                dc.SelectObject(pen);
                for (const std::unique_ptr<CSupport_Bolts>& bolt : preview_) {
                    dc.MoveTo(drill);
                    dc.LineTo(mapper->world_to_device(bolt->get_vertex_point(0)));
                }
            }
        }
        CPolyLine marker;
        marker.set_vertex_list({drill_point_, drill_point_});
        marker.draw_vertex_markers(false, dc, mapper);
    }
    for (const std::unique_ptr<CSupport_Bolts>& bolt : preview_) bolt->draw(dc, mapper);
    tracker_.draw(dc, mapper);
}
