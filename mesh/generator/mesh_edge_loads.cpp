/*
 * Keeps distributed loads on mesh edges and works out which element, liner or joint takes them.
 * Loads are written between two nodes or on the side of a finished element, as entries that name a
 * stage and hold values at the edge's tail and head. To read them back, DecideLoadCarrier picks
 * the element and any liner or joint, and NumberLoadedSide finds the side. CollectElementSideLoads
 * then turns tail and head values into first and second values along that side, and needs a
 * current element array because its records refer to elements by number.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "mesh/generator/mesh.h"
#include "mesh/generator/node_pair.h"

namespace {

// Stages index arrays of kStageCount entries further on, so an entry with a stage out of range
// must be passed over before any such access.
bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }
bool Gone(const CMeshElement* e) { return e == nullptr || e->outside; }

// The -1 half of a quadrilateral, whose previous element is the +1 half.
bool IsQuadrilateralHalf(const CMeshElement* e) {
    return e->pairing == -1 && e->prev != nullptr && e->prev != e && e->prev->pairing == 1;
}

// Of two elements that both keep a side's load, the one the element array
// numbers first (its place in the ring while there is no array): the same
// element whichever way the side's edge runs, so that a file read back and
// written again carries the load where it did.
CMeshElement* FirstNumbered(CMeshElement* a, CMeshElement* b) {
    // A +1 half has no element number of its own, so its place is that of the -1 half that follows
    // it in the ring.
    const auto place = [](const CMeshElement* e) {
        const CMeshElement* first = e->pairing == 1 && e->next != nullptr && e->next->pairing == -1 ? e->next : e;
        return first->element_number >= 0 ? first->element_number : first->ring_position;
    };
    const int pa = place(a), pb = place(b);
    // If either place is unknown the first argument wins, so the order of the arguments matters
    // then. With places 7 and 4 the second element is returned.
    if (pa < 0 || pb < 0) return a;
    return pb < pa ? b : a;
}

}  // namespace

const std::vector<CEdgeLoad>& CMeshEdge::GetLoads() const {
    // A shared empty list allows a reference to be returned for an edge without extras, so reading
    // allocates nothing for it.
    static const std::vector<CEdgeLoad> none;
    return extras_ ? extras_->loads : none;
}

std::vector<CEdgeLoad>& CMeshEdge::EditLoads() { return EditExtras().loads; }

void CMeshEdge::ClearLoads() {
    if (extras_) {
        // The swap gives the list's storage back, which clear() would not. The extras are released
        // afterwards, once their loads are gone.
        std::vector<CEdgeLoad>().swap(extras_->loads);
        ReleaseEmptyExtras();
    }
    water_loads = 0;
}

// Puts factor times qx and qy on the path between a and b; the start factors belong to a, the end
// factors to b. An entry holds the change from the stage before, not the total. With qx 10 and
// factors 1, 1 and 0.5 there are two entries, +10 at stage 0 and -5 at stage 2.
bool QXMesh::SetEdgeLoads(int a, int b, const CStagedValues<double>& start_factors,
                          const CStagedValues<double>& end_factors, double qx, double qy, int stage_count, bool water) {
    if (stage_count < 0 || stage_count > kStageCount || start_factors.GetRunCount() == 0 ||
        end_factors.GetRunCount() == 0 || !std::isfinite(qx) || !std::isfinite(qy)) {
        return false;
    }
    // Every factor first: a value that is not finite leaves the old loads.
    std::array<std::array<double, 2>, kStageCount> factors{};
    for (int s = 0; s < stage_count; ++s) {
        factors[std::size_t(s)] = {*start_factors.GetAt(s), *end_factors.GetAt(s)};
        // The products are tested because two finite numbers can still overflow when multiplied.
        if (!std::isfinite(factors[std::size_t(s)][0] * qx) || !std::isfinite(factors[std::size_t(s)][1] * qx) ||
            !std::isfinite(factors[std::size_t(s)][0] * qy) || !std::isfinite(factors[std::size_t(s)][1] * qy)) {
            return false;
        }
    }
    std::vector<int> firsts{a}, lasts{b};
    std::vector<CMeshEdge*> edges;
    if (CollectPathEdges(firsts, lasts, edges) == 0) return false;
    // The old load may sit on any edge of the path, while the new one goes on a single edge.
    // Clearing them all keeps the load from counting twice.
    for (CMeshEdge* edge : edges) edge->ClearLoads();
    const int from = GetGroupMaster(a);
    CMeshEdge* target = edges[0];
    // An edge whose head lies in a's node group is preferred, so the second edge is tried when the
    // first does not fit. The direction is then worked out again for the edge taken: if forward is
    // true it runs from a to b and its head gets the end factor.
    if (GetGroupMaster(target->head) != from && edges.size() > 1) target = edges[1];
    const bool forward = GetGroupMaster(target->head) != from;
    double last[4] = {0.0, 0.0, 0.0, 0.0};
    MeshGuardAllocation([&] {
        for (int s = 0; s < stage_count; ++s) {
            const double f1 = factors[std::size_t(s)][0], f2 = factors[std::size_t(s)][1];
            const double at_head = forward ? f2 : f1;
            const double at_tail = forward ? f1 : f2;
            const double now[4] = {at_head * qx, at_tail * qx, at_head * qy, at_tail * qy};
            // The comparison starts from zero, so leading stages without load add no entry, while
            // a load that falls back to zero adds one that cancels the sum so far.
            if (std::equal(now, now + 4, last)) continue;
            target->EditLoads().push_back({now[0] - last[0], now[1] - last[1], now[2] - last[2], now[3] - last[3], s});
            std::copy(now, now + 4, last);
            target->water_loads = water ? 1 : 0;
        }
        return 0;
    });
    return false;
}

bool QXMesh::ClearEdgeLoads(int a, int b) {
    std::vector<int> firsts{a}, lasts{b};
    std::vector<CMeshEdge*> edges;
    if (CollectPathEdges(firsts, lasts, edges) == 0) return false;
    for (CMeshEdge* edge : edges) edge->ClearLoads();
    return true;
}

// The first edge that has loads answers alone; those of further edges are not added. The list is
// emptied at the start, so it is empty when the result is false.
bool QXMesh::GetEdgeLoadsBetween(int a, int b, std::vector<CEdgeLoad>& loads) const {
    loads.clear();
    std::vector<int> firsts{a}, lasts{b};
    std::vector<CMeshEdge*> edges;
    CollectPathEdges(firsts, lasts, edges);
    for (const CMeshEdge* edge : edges) {
        if (!edge->HasLoads()) continue;
        loads = edge->GetLoads();
        return true;
    }
    return false;
}

// Adds up entries that share a stage. Entries alone in their stage, or with an invalid stage, keep
// their order and come first; the sums follow by ascending stage. Stages 3, 1, 3 become 1, 3.
void QXMesh::MergeSameStageLoads(CMeshEdge* edge) {
    if (edge == nullptr || !edge->HasLoads()) return;
    std::vector<CEdgeLoad>& loads = edge->EditLoads();
    std::array<int, kStageCount> count{};
    bool repeated = false;
    for (const CEdgeLoad& load : loads) {
        // The increment stands before the || so that it runs for every valid entry. The other way
        // round, counting would stop at the first repeat and later pairs would be missed.
        if (ValidStage(load.stage)) repeated = ++count[std::size_t(load.stage)] > 1 || repeated;
    }
    if (!repeated) return;
    std::array<CEdgeLoad, kStageCount> sums{};
    std::vector<CEdgeLoad> kept;
    for (const CEdgeLoad& load : loads) {
        if (!ValidStage(load.stage) || count[std::size_t(load.stage)] < 2) {
            kept.push_back(load);
            continue;
        }
        CEdgeLoad& sum = sums[std::size_t(load.stage)];
        sum.qx_head += load.qx_head;
        sum.qx_tail += load.qx_tail;
        sum.qy_head += load.qy_head;
        sum.qy_tail += load.qy_tail;
    }
    for (int s = 0; s < kStageCount; ++s) {
        CEdgeLoad& sum = sums[std::size_t(s)];
        if (count[std::size_t(s)] < 2) continue;
        // Entries that cancel leave nothing behind: qx_head 4 and -4 with zeros elsewhere vanish,
        // so the list can end up empty.
        if (sum.qx_head == 0.0 && sum.qx_tail == 0.0 && sum.qy_head == 0.0 && sum.qy_tail == 0.0) continue;
        sum.stage = s;
        kept.push_back(sum);
    }
    loads = std::move(kept);
}

// Adds to the loads the edge already has: 5 at a stage that holds 3 becomes one entry of 8. The
// values ending in 1 act at the side's first corner, in the element's corner order. Every check
// comes before the first write, so a false result leaves the edge as it was.
bool QXMesh::SetElementSideTraction(int element, int side, int stage, double qx1, double qy1, double qx2, double qy2,
                                    bool water) {
    if (!ValidStage(stage) || !std::isfinite(qx1) || !std::isfinite(qy1) || !std::isfinite(qx2) || !std::isfinite(qy2))
        return false;
    const std::vector<CMeshElement*>& finished = FinishedElements();
    if (element < 0 || element >= int(finished.size())) return false;
    const CMeshElement* t = finished[std::size_t(element)];
    const bool quad = IsQuadrilateralHalf(t);
    // With halves (a, b, c) and (c, d, a) the fourth corner is d. Side 3 then runs from c to d and
    // side 4 from d to a, whereas side 3 of a triangle closes back to its first corner.
    const int fourth = quad ? t->prev->corners[1] : -1;
    int start = -1, end = -1;
    switch (side) {
    case 1: start = t->corners[0], end = t->corners[1]; break;
    case 2: start = t->corners[1], end = t->corners[2]; break;
    case 3: start = t->corners[2], end = quad ? fourth : t->corners[0]; break;
    case 4:
        if (!quad) return false;
        start = fourth, end = t->corners[0];
        break;
    default: return false;
    }
    CMeshEdge* edge = FindEdge(start, end);
    if (edge == nullptr) return false;
    CEdgeLoad load;
    load.stage = stage;
    // The edge is shared and may run against this side. If its tail is the side's start, the first
    // values go to the tail, otherwise to the head.
    if (edge->tail == start) {
        load.qx_head = qx2, load.qy_head = qy2, load.qx_tail = qx1, load.qy_tail = qy1;
    } else {
        load.qx_head = qx1, load.qy_head = qy1, load.qx_tail = qx2, load.qy_tail = qy2;
    }
    MeshGuardAllocation([&] {
        edge->EditLoads().push_back(load);
        return 0;
    });
    // The flag belongs to the whole edge, so the latest call also decides it for loads already
    // there at other stages.
    edge->water_loads = water ? 1 : 0;
    MergeSameStageLoads(edge);
    return true;
}

// Decides by the earliest stage among the edge's loads: first a liner or joint between the nodes,
// then the element beside the edge that takes the load. Read the carrier only after a true result,
// since a false one can leave its liner or joint fields filled in without an element.
bool QXMesh::DecideLoadCarrier(const CMeshEdge* edge, bool check_joints, const BoundaryPairIndex& boundaries,
                               LoadCarrier& carrier) const {
    carrier = LoadCarrier();
    if (edge == nullptr || !edge->HasLoads() || (edge->left == nullptr && edge->right == nullptr)) return false;
    const int tail = GetGroupMaster(edge->tail), head = GetGroupMaster(edge->head);
    int first_stage = kStageCount;
    for (const CEdgeLoad& load : edge->GetLoads()) first_stage = std::min(first_stage, load.stage);

    int liner = -1;
    bool reversed = false;
    // A liner takes precedence: joints are looked at only when none is found, and only if the
    // caller asked for them.
    if (FindLinerBetweenNodes(tail, head, first_stage, liner, reversed)) {
        carrier.liner = true;
        carrier.liner_index = liner;
        carrier.reversed = reversed;
    } else if (check_joints && (BoundaryBits(boundaries, tail, head, true) & kOnStructuralInterface) != 0) {
        const auto range = boundaries.joints_by_base.equal_range(NodePairKey(tail, head));
        int found = -1;
        for (auto it = range.first; it != range.second; ++it) {
            const CMeshJointElement& joint = joints_[std::size_t(it->second)];
            if (!joint.HasBaseNodes(tail, head)) continue;
            // The joint must be in place at the first loaded stage. One installed at stage 2 and
            // removed at 5 qualifies for 2, 3 and 4.
            if (joint.install_stage < 0 || joint.install_stage > first_stage || joint.remove_stage <= first_stage)
                continue;
            // Taking the lowest index makes the result independent of the order in which equal
            // keys come out of the range.
            if (found < 0 || it->second < found) found = it->second;
        }
        if (found >= 0) {
            carrier.joint = true;
            carrier.joint_index = found;
            carrier.reversed = joints_[std::size_t(found)].first_base != head;
        }
    }

    CMeshElement* right = edge->right;
    CMeshElement* left = edge->left;
    if ((right == nullptr || left == nullptr) &&
        (BoundaryBits(boundaries, edge->tail, edge->head, !joints_.empty()) & kOnExternal) == 0) {
        // On a joint the element across is on the other face's edge.
        std::vector<int> firsts{edge->tail}, lasts{edge->head};
        std::vector<CMeshEdge*> edges;
        CollectPathEdges(firsts, lasts, edges);
        for (const CMeshEdge* other : edges) {
            if (other == edge) continue;
            // An edge that runs the opposite way has its left and right exchanged as seen from
            // this one. Only a side that is still missing is filled in, and only from the first
            // other edge.
            const bool same_way = GetGroupMaster(other->tail) == tail;
            if (right == nullptr) right = same_way ? other->right : other->left;
            if (left == nullptr) left = same_way ? other->left : other->right;
            break;
        }
    }

    const bool carried = carrier.liner || carrier.joint;
    CMeshElement* chosen = nullptr;
    // When one side is gone the other is taken whatever its material. If both are gone, the test
    // after this choice returns false.
    if (Gone(right)) {
        chosen = left;
    } else if (Gone(left)) {
        chosen = right;
    } else if (first_stage > kLastStage) {
        chosen = carried ? FirstNumbered(right, left) : nullptr;
    } else {
        // The side where material remains when the other is excavated.
        bool both_had = false;
        bool decided = false;
        int last_right = 0, last_left = 0;
        for (int s = std::max(first_stage, 0); s < kStageCount && !decided; ++s) {
            // Until both sides have had material, the first stage where just one has it decides
            // for that side. From then on the first change of material decides for the side that
            // did not change: with right 2 and left 3 at stage 1, and left 0 at stage 4, right is
            // chosen. A change on both sides in the same stage goes to FirstNumbered.
            const int mr = right->materials.Get(s), ml = left->materials.Get(s);
            if (!both_had) {
                if ((mr > 0) != (ml > 0)) {
                    chosen = mr > 0 ? right : left;
                    decided = true;
                } else if (mr > 0) {
                    both_had = true;
                    last_right = mr;
                    last_left = ml;
                }
                continue;
            }
            const bool right_changes = mr != last_right, left_changes = ml != last_left;
            if (!right_changes && !left_changes) continue;
            chosen = right_changes == left_changes ? FirstNumbered(right, left) : right_changes ? left : right;
            decided = true;
        }
        // No stage decided: both materials stay unchanged to the end, or neither side ever has
        // one. In the second case an element is chosen only if a liner or joint carries the load.
        if (!decided) chosen = both_had || carried ? FirstNumbered(right, left) : nullptr;
    }
    if (Gone(chosen)) return false;
    // A quadrilateral is numbered through its -1 half, and NumberLoadedSide reaches the fourth
    // corner from that half only.
    if (chosen->pairing == 1 && chosen->next != nullptr && chosen->next->pairing == -1) chosen = chosen->next;
    carrier.element = chosen;
    return true;
}

// Compares group masters, so an edge on one face of a joint matches an element on the other. Sides
// count from 1, and 0 means that no side fits. For corners 5, 8, 9, 6 and an edge from tail 6 to
// head 9 the result is side 3, with orientation false because that side runs from head to tail.
int QXMesh::NumberLoadedSide(const CMeshEdge* edge, const CMeshElement* element, bool& orientation) const {
    orientation = false;
    const bool quad = IsQuadrilateralHalf(element);
    std::array<int, 4> corners{};
    for (std::size_t k = 0; k < 3; ++k) corners[k] = GetGroupMaster(element->corners[k]);
    const int count = quad ? 4 : 3;
    if (quad) corners[3] = GetGroupMaster(element->prev->corners[1]);
    const int tail = GetGroupMaster(edge->tail), head = GetGroupMaster(edge->head);
    for (int k = 0; k < count; ++k) {
        const int s = corners[std::size_t(k)], e = corners[std::size_t((k + 1) % count)];
        if ((s == tail && e == head) || (s == head && e == tail)) {
            orientation = head == e;
            return k + 1;
        }
    }
    return 0;
}

// Asks for no joints, so a load on a joint is reported through its element alone. The outputs are
// written only when the result is true.
bool QXMesh::FindLoadedElementSide(const CMeshEdge* edge, CMeshElement*& element, int& element_number, int& side,
                                   bool& liner, int& liner_index, bool& orientation, bool& reversed) const {
    LoadCarrier carrier;
    if (!DecideLoadCarrier(edge, false, BoundaryPairs(), carrier)) return false;
    element = carrier.element;
    element_number = element->element_number;
    side = NumberLoadedSide(edge, element, orientation);
    liner = carrier.liner;
    liner_index = carrier.liner_index;
    reversed = carrier.reversed;
    return true;
}

bool QXMesh::FindLoadCarrier(const CMeshEdge* edge, bool check_joints, CMeshElement*& element, bool& liner,
                             int& liner_index, bool& joint, int& joint_index, bool& reversed) const {
    LoadCarrier carrier;
    if (!DecideLoadCarrier(edge, check_joints, BoundaryPairs(), carrier)) return false;
    element = carrier.element;
    liner = carrier.liner;
    liner_index = carrier.liner_index;
    joint = carrier.joint;
    joint_index = carrier.joint_index;
    reversed = carrier.reversed;
    return true;
}

// Makes one record for each queued edge that has loads and a carrier, in queue order; an edge
// outside the queue gives none. If the array is not current the result is 0 and the caller's list
// is left untouched.
int QXMesh::CollectElementSideLoads(std::vector<CElementSideLoad>& loads) const {
    if (nodes_.empty() || element_head_ == nullptr || !IsElementArrayCurrent()) return 0;
    loads.clear();
    if (queue_head_ == nullptr) return 0;
    const BoundaryPairIndex& boundaries = BoundaryPairs();
    std::array<int, kStageCount> entry_of{};
    MeshGuardAllocation([&] {
        // The queue is taken from its head towards its previous links.
        const CMeshEdge* edge = queue_head_;
        do {
            LoadCarrier carrier;
            if (edge->HasLoads() && DecideLoadCarrier(edge, false, boundaries, carrier)) {
                CElementSideLoad record;
                bool orientation = false;
                record.element_number = carrier.element->element_number;
                record.side = NumberLoadedSide(edge, carrier.element, orientation);
                record.liner = carrier.liner ? 1 : 0;
                record.liner_index = carrier.liner_index;
                record.water = edge->water_loads;
                record.reversed = carrier.reversed && !orientation ? 1 : 0;
                // The first values come from the tail when the side runs from tail to head or the
                // carrier is reversed, otherwise from the head. The record is flagged as reversed
                // only if the side itself does not already run that way.
                const bool tail_first = orientation || carrier.reversed;
                // Maps a stage to its place in this record's lists. Without the reset, a stage met
                // on an earlier edge would point into lists that are still empty here.
                entry_of.fill(-1);
                for (const CEdgeLoad& load : edge->GetLoads()) {
                    if (!ValidStage(load.stage)) continue;
                    // A load counts only at stages where its liner is present or, without a liner,
                    // where the element has material. The record is added even if no stage is
                    // left.
                    const bool active = carrier.liner
                                            ? liners_[std::size_t(carrier.liner_index)].IsPresentAt(load.stage)
                                            : carrier.element->materials.Get(load.stage) != 0;
                    if (!active) continue;
                    const double qx1 = tail_first ? load.qx_tail : load.qx_head;
                    const double qx2 = tail_first ? load.qx_head : load.qx_tail;
                    const double qy1 = tail_first ? load.qy_tail : load.qy_head;
                    const double qy2 = tail_first ? load.qy_head : load.qy_tail;
                    int& at = entry_of[std::size_t(load.stage)];
                    if (at < 0) {
                        at = int(record.stages.size());
                        record.stages.push_back(load.stage);
                        record.qx1.push_back(0.0);
                        record.qx2.push_back(0.0);
                        record.qy1.push_back(0.0);
                        record.qy2.push_back(0.0);
                    }
                    record.qx1[std::size_t(at)] += qx1;
                    record.qx2[std::size_t(at)] += qx2;
                    record.qy1[std::size_t(at)] += qy1;
                    record.qy2[std::size_t(at)] += qy2;
                }
                loads.push_back(std::move(record));
            }
            edge = edge->queue_prev;
        } while (edge != nullptr && edge != queue_head_);
        return 0;
    });
    return int(loads.size());
}
