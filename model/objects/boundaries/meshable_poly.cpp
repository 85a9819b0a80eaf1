/*
 * Keeps discretization points and a distributed load beside the segments of a polyline, stores
 * them in sections and hands them to the mesher. Both live in vertex data channels indexed by the
 * segment's end vertex, so inserting or reversing vertices must carry the loads along. The keyed
 * transfer sets the vertices first, because they decide which segment numbers are valid, and then
 * fills the channels. Loads spread to other boundaries through a coincidence search that compares
 * end points. Drawing, picking and applying loads share one pass over the traction symbols, and a
 * pick is remembered until it is committed.
 */
#include "model/objects/boundaries/meshable_poly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/shape_styles.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/boundary_segment_index.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The style under which the traction symbols are drawn.
constexpr std::string_view kTractionStyle = "quarvel segment traction";

// The format must hold exactly one %d, which receives the segment index.
std::string segment_name(const char* format, int segment) { return plat::format_c(format, segment); }

// Items of a sub-section's own level that name a numbered block, e.g. the
// segments of "disc on segment %d start:" lines: each index found, so that a
// block for a segment the line does not have can be refused.
std::vector<int> numbered_blocks(const GKT_FileSection& section, std::string_view prefix) {
    // An indented line "  disc on segment 12 start:" with the prefix "disc on segment " leaves "12
    // start:" and then "12", so 12 is added. Lines of any other shape are passed over, and an
    // index that occurs twice is listed twice.
    std::vector<int> found;
    for (const std::string& line : section.lines()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string_view text(line.c_str() + start, line.size() - start);
        if (text.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = text.substr(prefix.size());
        constexpr std::string_view suffix = " start:";
        if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix) continue;
        const std::string_view digits = rest.substr(0, rest.size() - suffix.size());
        // At most nine digits are taken: 999999999 still fits an int, so std::stoi cannot throw
        // for range here.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 9)
            continue;
        found.push_back(std::stoi(std::string(digits)));
    }
    return found;
}

// Infinities and NaN are both refused; an empty list passes.
bool all_finite(const CPointList& points) {
    for (std::size_t i = 0; i < points.get_count(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    }
    return true;
}

// Static, so that a reference handed out for a segment without a channel item stays valid after
// the call.
const CPointList& empty_points() {
    static const CPointList none;
    return none;
}

}  // namespace

// CSegVertData_Traction

CSegVertData_Traction::CSegVertData_Traction()
    : start_values(0.0), end_values(0.0), raw_start_values(0.0), raw_end_values(0.0) {}

// A source of another type, null or the object itself leaves this one unchanged.
void CSegVertData_Traction::copy_from(const GKT_CObject* source) {
    const auto* s = dynamic_cast<const CSegVertData_Traction*>(source);
    if (!s || s == this) return;
    exists = s->exists;
    direction = s->direction;
    group_id = s->group_id;
    index_in_group = s->index_in_group;
    start_values = s->start_values;
    end_values = s->end_values;
    raw_start_values = s->raw_start_values;
    raw_end_values = s->raw_end_values;
}

// The load's direction vector is left alone, since turning the segment round does not turn the
// load. A second call restores the values, so callers must swap exactly once per reversal.
void CSegVertData_Traction::SwapEnds() {
    std::swap(start_values, end_values);
    std::swap(raw_start_values, raw_end_values);
    same_direction = same_direction ? 0 : 1;
}

// CQuarvelMeshablePoly

CQuarvelMeshablePoly::CQuarvelMeshablePoly() {
    set_show_segment_points(true);
    init_data_channel(kDiscretizationChannel, kDiscretizationChannelKind, true);
    init_data_channel(kTractionChannel, kTractionChannelKind, true);
}

CQuarvelMeshablePoly::~CQuarvelMeshablePoly() = default;

// Gives a channel item its starting content: a load object with exists at 0, or an empty point
// list. Channels other than these two go to the polyline.
bool CQuarvelMeshablePoly::create_vertex_data(int channel, int vertex, CVertexDataItem& item) {
    if (channel == kTractionChannel) {
        item.holder().create(&CSegVertData_Traction::class_info);
        return true;
    }
    if (channel == kDiscretizationChannel) {
        item.points.remove_all();
        return true;
    }
    return CPolyLine::create_vertex_data(channel, vertex, item);
}

// With last index 3, a closed line accepts 0 to 3 and an open one 1 to 3.
bool CQuarvelMeshablePoly::IsValidSegment(int segment) const {
    return segment >= FirstSegment() && segment <= get_last_index();
}

// Segment 0 wraps round: with four vertices it runs from vertex 3 to vertex 0, while segment 2
// runs from vertex 1 to vertex 2. The index is not checked here, so callers test it first.
DPoint CQuarvelMeshablePoly::SegmentStart(int segment) const {
    return get_vertex_point(segment == 0 ? get_last_index() : segment - 1);
}

// Accepts index 0 on an open line too, unlike IsValidSegment, so that the item stored there can be
// reached. Callers that need a real segment must test for that themselves.
CSegVertData_Traction* CQuarvelMeshablePoly::GetSegmentTraction(int segment) {
    if (segment < 0 || segment > get_last_index()) return nullptr;
    if (std::size_t(segment) >= get_data_channel(kTractionChannel).get_count()) return nullptr;
    CVertexDataItem& item = get_channel_item(kTractionChannel, segment);
    auto* data = dynamic_cast<CSegVertData_Traction*>(item.holder().object());
    // An item that holds no load object gets a default one on the spot, so within the range checks
    // above this form creates data where the const form returns null.
    if (!data) data = static_cast<CSegVertData_Traction*>(item.holder().create(&CSegVertData_Traction::class_info));
    return data;
}

// Creates nothing: null also means that the item holds no load object yet, which HasTraction reads
// as no load.
const CSegVertData_Traction* CQuarvelMeshablePoly::GetSegmentTraction(int segment) const {
    if (segment < 0 || segment > get_last_index()) return nullptr;
    if (std::size_t(segment) >= get_data_channel(kTractionChannel).get_count()) return nullptr;
    return dynamic_cast<const CSegVertData_Traction*>(
        get_channel_item(kTractionChannel, segment).holder().object());
}

bool CQuarvelMeshablePoly::HasTraction(int segment) const {
    if (!IsValidSegment(segment)) return false;
    const CSegVertData_Traction* t = GetSegmentTraction(segment);
    return t && t->exists != 0;
}

void CQuarvelMeshablePoly::ClearTractions() {
    const CSegVertData_Traction defaults;
    // Starts at 0 rather than at FirstSegment, so that an open line does not keep a load in the
    // item of its absent closing segment.
    for (int i = 0; i <= get_last_index(); ++i) {
        if (CSegVertData_Traction* t = GetSegmentTraction(i)) t->copy_from(&defaults);
    }
}

// The caller must set max beforehand, and can pass the same variable to several boundaries to get
// their common maximum. With max at 5 and a loaded segment of -8 and 3, it becomes 8.
bool CQuarvelMeshablePoly::GetMaxTractionMagnitude(double& max) const {
    bool any = false;
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        if (!HasTraction(i)) continue;
        // Set by the load's presence, not its size: a load of all zeros still gives true.
        any = true;
        const CSegVertData_Traction* t = GetSegmentTraction(i);
        for (int stage = 0; stage < kStageCount; ++stage) {
            max = std::max(max, std::fabs(*t->start_values.GetAt(stage)));
            max = std::max(max, std::fabs(*t->end_values.GetAt(stage)));
        }
    }
    return any;
}

bool CQuarvelMeshablePoly::HasDiscretization() const {
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        if (!get_segment_points(i).is_empty()) return true;
    }
    return false;
}

void CQuarvelMeshablePoly::ClearDiscretization() {
    // Covers item 0 of an open line as well, which HasDiscretization does not look at.
    for (int i = 0; i <= get_last_index(); ++i) {
        if (std::size_t(i) < get_data_channel(kDiscretizationChannel).get_count() &&
            !get_segment_points(i).is_empty())
            get_channel_item(kDiscretizationChannel, i).points.remove_all();
    }
}

// An index outside the channel is ignored without a report. Index 0 is accepted even on an open
// line.
void CQuarvelMeshablePoly::set_segment_points(int segment, const CPointList& points) {
    if (segment < 0 || std::size_t(segment) >= get_data_channel(kDiscretizationChannel).get_count()) return;
    get_channel_item(kDiscretizationChannel, segment).points = points;
}

void CQuarvelMeshablePoly::copy_segment_points(int segment, CPointList& points) const {
    points = get_segment_points(segment);
}

// The reference points into the channel itself, so it follows later changes to that segment. Take
// a copy to keep or edit the points.
const CPointList& CQuarvelMeshablePoly::get_segment_points(int segment) const {
    if (segment < 0 || std::size_t(segment) >= get_data_channel(kDiscretizationChannel).get_count())
        return empty_points();
    return get_channel_item(kDiscretizationChannel, segment).points;
}

void CQuarvelMeshablePoly::data_on_insert(int vertex) {
    // The base goes first, because the count and the indexes below are those of the line with the
    // new vertex already in it.
    CPolyLine::data_on_insert(vertex);
    const std::size_t count = get_data_channel(kTractionChannel).get_count();
    // With fewer than two items there is no neighbouring segment to take a load from.
    if (count < 2 || vertex < 0 || std::size_t(vertex) >= count) return;
    // The new segment i is the first part of the segment that was split, which
    // now ends at vertex i + 1 (at vertex 0 when i is the last vertex). Both
    // parts run as the whole did, so the new one keeps its direction against
    // the load's path too: a refit takes the path's direction from it.
    const int split = vertex == int(count) - 1 ? 0 : vertex + 1;
    // With five items after the insertion, a new vertex 2 copies from item 3, and a new vertex 4
    // copies from item 0.
    const CSegVertData_Traction* from = GetSegmentTraction(split);
    if (!from) return;
    CVertexDataItem& item = get_channel_item(kTractionChannel, vertex);
    auto* fresh = static_cast<CSegVertData_Traction*>(item.holder().create(&CSegVertData_Traction::class_info));
    fresh->copy_from(from);
    // Set by hand, because copy_from leaves this flag out and the fresh object starts with 1.
    fresh->same_direction = from->same_direction;
}

void CQuarvelMeshablePoly::data_on_reverse(int channel) {
    CPolyLine::data_on_reverse(channel);
    // The call comes for one channel at a time. Swapping for the other channel as well would turn
    // the loads round twice and so undo the change.
    if (channel != kTractionChannel) return;
    // Each load stays on its physical segment, now seen from its other end.
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        if (CSegVertData_Traction* t = GetSegmentTraction(i)) t->SwapEnds();
    }
}

// A source that is a polyline but not a meshable one gives only what the base copies; the pick and
// the display flags then stay. TransferKeyed uses this method both to save and to restore the
// boundary.
void CQuarvelMeshablePoly::copy_from(const CEntity* source) {
    CPolyLine::copy_from(source);
    const auto* s = dynamic_cast<const CQuarvelMeshablePoly*>(source);
    if (!s || s == this) return;
    picked_value_ = s->picked_value_;
    picked_segment_ = s->picked_segment_;
    outline_ = s->outline_;
    show_tractions_ = s->show_tractions_;
}

bool CQuarvelMeshablePoly::add_to_extents(GKT_ExtentsQuery& query) const {
    if (!outline_) return true;
    return CPolyLine::add_to_extents(query);
}

bool CQuarvelMeshablePoly::intersects_window(double top, double left, double bottom, double right,
                                             GKT_ViewMapper*, plat::Wnd*) const {
    if (!outline_) return false;
    // The tip text is built from the segment found last, so an earlier hit is dropped before the
    // new test.
    forget_found_segment();
    return segments_in_window(is_closed(), top, left, bottom, right, kSegmentsVisible, nullptr);
}

// Keyed form.

void CQuarvelMeshablePoly::TransferOwnValues(GKT_FileSection&) {}

// One routine serves both directions: the exchange calls write the given variable or overwrite it,
// depending on the section. The vertices must be in place before the call, since the range of
// segments is taken from them at the start.
void CQuarvelMeshablePoly::TransferSegmentData(GKT_FileSection& section) {
    const bool reading = section.is_reading();
    const int first = FirstSegment();
    const int last = get_last_index();
    {
        GKT_FileSubSection disc(section, "discretizations");
        if (disc.begin()) {
            // When writing, this is the value stored. When reading, it is only a start value that
            // the required entry replaces.
            bool exist = HasDiscretization();
            disc.exchange_bool("discretizations exist", exist, true);
            if (reading) {
                // Refused before any points are taken: the loop below asks only for valid
                // segments, so a block for another one would otherwise go unnoticed.
                for (int s : numbered_blocks(disc, "disc on segment ")) {
                    if (!IsValidSegment(s))
                        disc.throw_error(segment_name("disc on segment %d: the boundary has no such segment", s));
                }
            }
            if (exist) {
                for (int i = first; i <= last; ++i) {
                    // A copy, so that points read from the section reach the segment only after
                    // the check for finite numbers.
                    CPointList points = get_segment_points(i);
                    const std::string name = segment_name("disc on segment %d", i);
                    if (reading) {
                        // Without an array for this segment, its points stay as they are.
                        if (!disc.exchange_point_array(name, points, true)) continue;
                        if (!all_finite(points)) disc.throw_error(name + ": a point is not a finite number");
                        set_segment_points(i, points);
                    } else {
                        disc.exchange_point_array(name, points, true);
                    }
                }
            }
            disc.end();
        } else if (reading) {
            section.throw_error("missing \"discretizations\" in \"segment vertex data\"");
        }
    }
    {
        GKT_FileSubSection tractions(section, "tractions");
        if (tractions.begin()) {
            bool exist = false;
            // Stops at the first loaded segment, as one is enough to make the flag true.
            for (int i = first; i <= last && !exist; ++i) exist = HasTraction(i);
            tractions.exchange_bool("tractions exist", exist, true);
            if (reading) {
                for (int s : numbered_blocks(tractions, "traction on ")) {
                    if (!IsValidSegment(s))
                        tractions.throw_error(segment_name("traction on %d: the boundary has no such segment", s));
                }
            }
            if (exist) {
                for (int i = first; i <= last; ++i) {
                    GKT_FileSubSection one(tractions, "traction on %d", i);
                    if (!one.begin()) continue;  // reading: that segment stays as it was
                    CSegVertData_Traction* t = GetSegmentTraction(i);
                    bool on = t->exists != 0;
                    // Written for unloaded segments too once any segment is loaded; those blocks
                    // hold just this flag.
                    one.exchange_bool("exists", on, true);
                    if (reading) t->exists = on ? 1 : 0;
                    // Only the link to the load's group is exchanged, as an id and an index. The
                    // magnitudes and the direction are not part of this block.
                    if (on) {
                        int group = t->group_id;
                        int index = t->index_in_group;
                        one.exchange_int("group id", group, true);
                        one.exchange_int("index in group", index, true);
                        // Optional for this one value, so a block without it still reads and the
                        // flag keeps its value. The former setting is put back straight after.
                        const bool was_optional = one.set_optional(true);
                        one.exchange_bool("same direction", t->same_direction, false);
                        one.set_optional(was_optional);
                        t->group_id = group;
                        t->index_in_group = index;
                    }
                    one.end();
                }
            }
            tractions.end();
        } else if (reading) {
            section.throw_error("missing \"tractions\" in \"segment vertex data\"");
        }
    }
}

void CQuarvelMeshablePoly::TransferKeyed(GKT_FileSection& section) {
    // The writing order must match the reading order below: own values, vertices, segment data.
    if (!section.is_reading()) {
        TransferOwnValues(section);
        CPointList vertices;
        get_vertex_list(vertices);
        section.exchange_point_array("vertices", vertices, true);
        GKT_FileSubSection data(section, "segment vertex data");
        data.begin();
        TransferSegmentData(data);
        data.end();
        return;
    }
    // A damaged record must leave the boundary as it was.
    std::unique_ptr<plat::Object> made = GetRuntimeClass()->CreateObject();
    auto* before = dynamic_cast<CQuarvelMeshablePoly*>(made.get());
    if (before) before->copy_from(this);
    try {
        TransferOwnValues(section);
        CPointList vertices;
        if (!section.exchange_point_array("vertices", vertices, true)) section.throw_error("missing \"vertices\"");
        if (!all_finite(vertices)) section.throw_error("vertices: a point is not a finite number");
        // Must come before the segment data, whose valid indexes follow from these vertices.
        set_vertex_list(vertices);
        GKT_FileSubSection data(section, "segment vertex data");
        if (!data.begin()) section.throw_error("missing \"segment vertex data\"");
        TransferSegmentData(data);
        data.end();
    } catch (...) {
        // Runs for an exception of any type, not just the section's own, and the same exception
        // then goes on to the caller.
        if (before) copy_from(before);
        throw;
    }
}

// Mesher input and coincidences.

void CQuarvelMeshablePoly::GetMeshPoints(bool with_discretization, CPointList& points) const {
    points.remove_all();
    if (!with_discretization) {
        get_vertex_list(points);
        return;
    }
    for (int i = 0; i <= get_last_index(); ++i) {
        // False only for index 0 of an open line, which then adds vertex 0 alone. With one point d
        // on each segment, an open line of three vertices gives v0, d1, v1, d2, v2, and a closed
        // one gives d0, v0, d1, v1, d2, v2.
        if (IsValidSegment(i)) {
            const CPointList& disc = get_segment_points(i);
            for (std::size_t k = 0; k < disc.get_count(); ++k) points.append(disc[k]);
        }
        points.append(get_vertex_point(i));
    }
}

bool CQuarvelMeshablePoly::FindCoincidentSegments(GKT_EntityManager& manager, int segment,
                                                  std::vector<CQuarvelMeshablePoly*>& entities,
                                                  std::vector<int>& segments) const {
    entities.clear();
    segments.clear();
    // Tested before the index is built, so that a wrong segment does not cost a walk through the
    // boundaries. The result lists are already empty by then.
    if (!IsValidSegment(segment)) return false;
    const CBoundarySegmentIndex index(manager);
    return FindCoincidentSegments(index, segment, entities, segments);
}

bool CQuarvelMeshablePoly::FindCoincidentSegments(const CBoundarySegmentIndex& index, int segment,
                                                  std::vector<CQuarvelMeshablePoly*>& entities,
                                                  std::vector<int>& segments) const {
    entities.clear();
    segments.clear();
    if (!IsValidSegment(segment)) return false;
    std::vector<CBoundarySegmentIndex::Match> found;
    index.FindSegments(SegmentStart(segment), SegmentEnd(segment), this, found);
    // The two lists run in parallel: segments[k] is an index into entities[k].
    for (const CBoundarySegmentIndex::Match& m : found) {
        entities.push_back(m.entity);
        segments.push_back(m.segment);
    }
    return !entities.empty();
}

bool CQuarvelMeshablePoly::CopyTractionToCoincidentSegments(GKT_EntityManager& manager, int segment, int channel,
                                                            int mode) {
    // The arguments are checked here as well as in the index form, to avoid building an index for
    // a call that must fail.
    if (channel != kTractionChannel || mode < 0 || mode > 2 || !IsValidSegment(segment)) return false;
    const CBoundarySegmentIndex index(manager);
    return CopyTractionToCoincidentSegments(index, segment, channel, mode);
}

bool CQuarvelMeshablePoly::CopyTractionToCoincidentSegments(const CBoundarySegmentIndex& index, int segment,
                                                            int channel, int mode) {
    if (channel != kTractionChannel || mode < 0 || mode > 2) return false;
    std::vector<CQuarvelMeshablePoly*> others;
    std::vector<int> their_segments;
    // Also rejects an invalid segment, so the channel item below is read only for a valid one.
    if (!FindCoincidentSegments(index, segment, others, their_segments)) return false;
    const DPoint start = SegmentStart(segment);
    const CVertexDataItem& source = get_channel_item(kTractionChannel, segment);
    for (std::size_t k = 0; k < others.size(); ++k) {
        CQuarvelMeshablePoly* other = others[k];
        const int j = their_segments[k];
        CVertexDataItem& target = other->get_channel_item(kTractionChannel, j);
        // The holder's copy makes a fresh object, whose same-direction flag is 1.
        target = source;
        // Both segments join the same two points, so different starts mean opposite runs. A load
        // of 10 to 20 on a segment from (0,0) to (5,0) becomes 20 to 10 on one from (5,0) to
        // (0,0), with its same-direction flag at 0.
        if (!start.is_equal(other->SegmentStart(j))) {
            if (auto* t = other->GetSegmentTraction(j)) t->SwapEnds();
        }
        if (mode == 0) other->set_segment_marked(j, 0);
        if (mode == 1) other->set_segment_marked(j, 1);
    }
    return true;
}

// Adds to the lists without emptying them, unlike FindCoincidentSegments, so a caller can gather
// several vertices and must clear the lists itself when it wants just one.
void CQuarvelMeshablePoly::FindCoincidentVertices(int vertex, GKT_EntityManager& manager, int slot,
                                                  std::vector<CEntity*>& entities, std::vector<int>& segments) const {
    if (vertex < 0 || vertex > get_last_index()) return;
    const DPoint v = get_vertex_point(vertex);
    // The manager keeps the position of this walk, since the next call gets only the slot. Nothing
    // inside the loop may start another walk over the same slot.
    for (CEntity* e = manager.filter_list_first(slot); e; e = manager.filter_list_next(slot)) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line || line->get_vertex_count() == 0) continue;
        const int last = line->get_last_index();
        for (int j = line->is_closed() ? 0 : 1; j <= last; ++j) {
            const DPoint start = line->get_vertex_point(j == 0 ? last : j - 1);
            const DPoint end = line->get_vertex_point(j);
            // A vertex between two segments is reported twice: vertex 2 of a line matches segment
            // 2 by its end and segment 3 by its start.
            if (v.is_equal(start) || v.is_equal(end)) {
                entities.push_back(e);
                segments.push_back(j);
            }
        }
    }
}

// After a null mesh or an invalid segment, first and second are untouched. Otherwise both are
// written even when the result is false, and a negative one marks the node that was not found.
bool CQuarvelMeshablePoly::GetSegmentEndNodes(int segment, QXMesh* mesh, int& first, int& second) const {
    if (!mesh || !IsValidSegment(segment)) return false;
    const DPoint a = SegmentStart(segment);
    const CPointList& disc = get_segment_points(segment);
    // Mesh edges end at discretization points, so with points at one third and two thirds of the
    // segment, the second node is sought at one third.
    const DPoint b = disc.is_empty() ? SegmentEnd(segment) : disc[0];
    first = mesh->FindNodeAt(a.x, a.y, 4, -1.0);
    second = mesh->FindNodeAt(b.x, b.y, 4, -1.0);
    return first >= 0 && second >= 0;
}

bool CQuarvelMeshablePoly::FindLinerElementOnSegment(CMeshLinerElement& liner, QXMesh* stage_mesh) const {
    if (stage_mesh == nullptr) return false;
    int segment = FirstSegment();
    while (segment <= get_last_index() && !is_segment_marked(segment)) ++segment;
    int first = -1, second = -1;
    // With no marked segment the loop ends one past the last index, which this call rejects as
    // invalid, so that case needs no test of its own.
    if (!GetSegmentEndNodes(segment, stage_mesh, first, second)) return false;
    if (!stage_mesh->FindEdgeBetweenNodes(first, second)) return false;
    const int found = stage_mesh->FindLinerOnNodes(first, second);
    if (found < 0) return false;
    // Copied out, so the caller's liner does not depend on the mesh afterwards. It is written only
    // on success.
    liner = *stage_mesh->GetLinerElement(found);
    return true;
}

// Drawing, picking and tips.

bool CQuarvelMeshablePoly::TractionSymbolPass(plat::Dc* dc, TractionQuery& query) {
    // The result is true when a symbol was drawn, measured, picked or applied to, depending on the
    // mode. Without a mapper, its display options or the show flag nothing happens in any mode.
    GKT_ViewMapper* mapper = query.mapper;
    if (!show_tractions_ || !mapper) return false;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (!options) return false;
    GKT_DrawContext& context = mapper->get_draw_context();
    // Added on first use and found by name in later passes over the same context.
    if (!context.has_style(kTractionStyle)) {
        auto style = std::make_unique<GKT_LineStyle>(std::string(kTractionStyle));
        style->set_colours(plat::rgb(255, 0, 0), plat::rgb(255, 0, 0));
        style->set_labels_on(options->boundary_condition_values);
        style->set_decimals(2);
        context.add_style(std::move(style));
    }
    GKT_LineShape shape;
    // Keeps the stage a valid index into the staged values, whatever the options hold.
    const int stage = std::clamp(options->current_stage, 0, kLastStage);
    bool any = false;
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        if (!HasTraction(i)) continue;
        const CSegVertData_Traction* t = GetSegmentTraction(i);
        const double v0 = *t->start_values.GetAt(stage);
        const double v1 = *t->end_values.GetAt(stage);
        shape.reset();
        shape.scale = options->load_scale_factor;
        shape.use_reference = options->relative_load_sizes ? 1 : 0;
        shape.reference = options->largest_load_magnitude;
        shape.set_start_magnitude(v0);
        shape.set_end_magnitude(v1);
        shape.start = SegmentStart(i);
        shape.end = SegmentEnd(i);
        // A segment with attached data draws its symbol highlighted.
        shape.highlight = has_vertex_data_link(i) ? 1 : 0;
        // A negative value turns the arrow round: -5 with direction (0, -1) is drawn along (0, 1).
        DPoint d0 = v0 < 0 ? DPoint{-t->direction.x, -t->direction.y} : t->direction;
        DPoint d1 = v1 < 0 ? DPoint{-t->direction.x, -t->direction.y} : t->direction;
        // An end with value 0 has no sign of its own and takes the other end's direction. For 0
        // and -4 both ends point against the load's direction, so the symbol stays on one side of
        // the segment. When both are 0, both keep the load's direction.
        if (v0 == 0.0) d0 = d1;
        if (v1 == 0.0) d1 = d0;
        shape.start_direction = d0;
        shape.end_direction = d1;
        switch (query.mode) {
        case 0:
            // The device context only decides whether to draw; the symbol itself goes through the
            // mapper's drawing context.
            if (dc) {
                context.draw_shape(kTractionStyle, shape);
                any = true;
            }
            break;
        case 1: {
            plat::Rect r{};
            context.get_shape_bounds(kTractionStyle, shape, r);
            // Grows the caller's rectangle. The query starts with its limits inverted, so the
            // first symbol sets all four sides and later ones only widen them.
            query.bounds.left = std::min(query.bounds.left, r.left);
            query.bounds.top = std::min(query.bounds.top, r.top);
            query.bounds.right = std::max(query.bounds.right, r.right);
            query.bounds.bottom = std::max(query.bounds.bottom, r.bottom);
            any = true;
            break;
        }
        case 2:
        case 3: {
            // This break leaves the switch, not the loop, so the search goes on with the next
            // segment.
            if (!context.shape_hits_rect(kTractionStyle, shape, query.hit_box)) break;
            if (query.mode == 2) {
                // The first symbol hit wins and ends the pass. Nothing is changed on the segment
                // yet; commit_vertex_data does that from these two fields.
                picked_value_ = query.value;
                picked_segment_ = i;
                return true;
            }
            // Unlike a pick, this acts on every loaded segment whose symbol meets the box.
            change_vertex_data_link(query.operation, i, query.value);
            any = true;
            break;
        }
        default:
            return false;
        }
    }
    return any;
}

bool CQuarvelMeshablePoly::DrawTractions(plat::Dc& dc, GKT_ViewMapper* mapper) {
    TractionQuery query;
    query.mapper = mapper;
    query.mode = 0;
    return TractionSymbolPass(&dc, query);
}

bool CQuarvelMeshablePoly::pick_vertex_data(const plat::Rect& pick_box, GKT_ViewMapper* mapper) {
    // Cleared before any early return, so that a failed pick leaves nothing for commit_vertex_data
    // to apply.
    picked_value_ = kNothingPicked;
    picked_segment_ = -1;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    // In this state draw leaves out the segments' own symbols, so they must not be picked either.
    if (options && options->boundary_conditions_shown) return false;
    TractionQuery query;
    query.mapper = mapper;
    query.mode = 2;
    query.hit_box = pick_box;
    return TractionSymbolPass(nullptr, query);
}

bool CQuarvelMeshablePoly::apply_vertex_data(int mode, int operation, const DPoint& point, GKT_ViewMapper* mapper) {
    // This mode is the caller's and must be 1; it is unrelated to the query mode 3 set below.
    if (mode != 1 || !mapper) return false;
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (options && options->boundary_conditions_shown) return false;
    TractionQuery query;
    query.mapper = mapper;
    query.mode = 3;
    query.operation = operation;
    // The view's pick box around the point: a one-pixel box would meet a
    // symbol's line only where the line passes strictly inside it.
    const plat::Point at = mapper->world_to_device(point);
    query.hit_box = mapper->get_pick_box(at.x, at.y);
    return TractionSymbolPass(nullptr, query);
}

void CQuarvelMeshablePoly::commit_vertex_data() {
    // The range is tested again because the line may have lost vertices since the pick.
    if (picked_segment_ < 0 || picked_segment_ > get_last_index()) return;
    if (picked_value_ == kNothingPicked || picked_value_ == kNothingPicked2) return;
    change_vertex_data_link(kOpSet, picked_segment_, picked_value_);
}

void CQuarvelMeshablePoly::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (options) set_line_width(options->boundary_line_width);
    if (outline_) {
        // Segment points are hidden only when a mesh exists and the option to show discretizations
        // with it is off. Without options they are shown.
        set_show_segment_points(!(options && options->model_has_mesh && !options->discretizations_with_mesh));
        CPolyLine::draw(dc, mapper);
    }
    // Outside the outline test, so a boundary with its outline off can still show its loads. The
    // pass itself checks the show flag.
    if (options && !options->model_has_mesh && !options->boundary_conditions_shown && options->distributed_loads)
        DrawTractions(dc, mapper);
}

void CQuarvelMeshablePoly::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    text.clear();
    int segment = -1;
    bool at_vertex = false;
    get_found_segment(segment, at_vertex);
    if (segment < 0 || segment > get_last_index()) return;
    if (at_vertex) {
        // Vertices are numbered from 1 in the tip, so index 0 reads "Vertex: 1".
        if (mapper && mapper->get_label_mode() == kDataTipMax) text += plat::format_c("\nVertex: %d", segment + 1);
        if (mapper && mapper->get_label_option()) {
            const int decimals = std::clamp(mapper->label_style().decimals, 0, 15);
            // Builds the number format in a first step: 3 decimals give "%.3f", which then formats
            // both coordinates.
            const std::string format = plat::format_c("%%.%df", decimals);
            const DPoint p = get_vertex_point(segment);
            text += "\nCoordinates: " + plat::format_c(format.c_str(), p.x) + ", " +
                    plat::format_c(format.c_str(), p.y);
        }
    } else {
        const CProjectSettings* settings = CProjectSettings::Of(mapper);
        const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
        const bool has_mesh = options && options->model_has_mesh;
        // The tip counts the parts, not the points: three points divide a segment into four, and a
        // segment without points counts as one.
        if (settings && settings->IsDiscretized() && !has_mesh && IsValidSegment(segment))
            text += plat::format_c("\nSegment discretizations:  %d", int(get_segment_points(segment).get_count()) + 1);
    }
    // Each piece above begins with a line break, so the type name forms the first line. With
    // nothing to tell, the text stays empty instead of showing the name alone.
    if (!text.empty()) text = get_type_name(false) + text;
}
