/*
 * Sets, reads and clears the groundwater conditions of the mesh, stage by stage, and converts
 * infiltration to and from element sides. Infiltration set along a path is held by edges and the
 * other conditions by nodes, both in lists of runs over the stages. A normal infiltration is
 * signed by its edge's own direction, so the path functions flip it whenever edge and path run the
 * same way, both when writing and when reading. Setting a path also fills in the heads between its
 * ends, which requires the end and interior conditions to be stored first.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"

namespace {

using CGroundwaterBCList = QXMesh::CGroundwaterBCList;

bool ValidStage(int stage) { return stage >= 0 && stage <= kLastStage; }
// A count is one more than its last stage, so it begins at 1 where a stage begins at 0.
bool ValidStageCount(int count) { return count >= 1 && count <= kStageCount; }

CGroundwaterBCList NoneList() { return CGroundwaterBCList(CGroundwaterBC{}); }

// A list that every lookup can read: one without runs stands for none.
CGroundwaterBCList Usable(const CGroundwaterBCList& list) {
    return list.GetRunCount() > 0 ? list : NoneList();
}

// Calls fn on the value of every run that some stage reads, once each.
template <class Fn>
void EditRuns(CGroundwaterBCList& list, Fn&& fn) {
    std::vector<const CGroundwaterBC*> seen;
    for (int r = 0; r < list.GetRunCount(); ++r) {
        CGroundwaterBC* value = list.GetAt(list.GetRunFirstStage(r));
        // Compared by address: a value reached through two runs must be edited once, as a second
        // negation would turn 3 into -3 and back into 3.
        if (std::find(seen.begin(), seen.end(), value) != seen.end()) continue;
        seen.push_back(value);
        fn(*value);
    }
}

// Normal infiltration is signed by the edge's direction: a list read or
// written along an edge that runs the other way is negated.
void NegateNormalInfiltration(CGroundwaterBCList& list) {
    EditRuns(list, [](CGroundwaterBC& bc) {
        // Vertical infiltration does not depend on which way the edge runs and keeps its sign.
        if (bc.type == kGroundwaterNormalInfiltration) bc.value = -bc.value;
    });
}

// The unit normal of the edge from its head to its tail, turned a quarter
// turn counter-clockwise; zero for an edge of no length.
DPoint EdgeNormal(const DPoint& tail, const DPoint& head) {
    // For a tail at (0, 0) and a head at (2, 0) the difference is (-2, 0), scaled to (-1, 0), and
    // the result is (0, -1): the normal points to the right of the way from tail to head.
    double dx = tail.x - head.x, dy = tail.y - head.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) return {0.0, 0.0};
    dx /= length;
    dy /= length;
    return {-dy, dx};
}

// Calls fn(edge, earlier, i) on the live edge between path nodes i - 1 and
// i, earlier being the copy of node i - 1 that the edge joins; true when
// every such edge exists.
template <class Fn>
bool ForEachPathEdge(const QXMesh& mesh, const std::vector<int>& path, Fn&& fn) {
    bool every_edge = true;
    for (std::size_t i = 1; i < path.size(); ++i) {
        // Copies, because the search takes both by reference and can exchange them for the node
        // copies that the edge joins. An edge that does not exist is skipped and the rest of the
        // path is still visited.
        int earlier = path[i - 1], later = path[i];
        CMeshEdge* edge = nullptr;
        if (!mesh.FindEdgeBetweenNodes(earlier, later, &edge)) {
            every_edge = false;
            continue;
        }
        fn(edge, earlier, i);
    }
    return every_edge;
}

}  // namespace

// Fills the vector with each live edge once, in an order that does not depend on whether the queue
// is filled. The queue is tried first and accepted only if it holds exactly the live edges by
// number.
void QXMesh::CollectRingEdges(std::vector<CMeshEdge*>& edges) const {
    edges.clear();
    const int live = GetEdgeCount();
    // Once generation has queued every edge, the queue is the edge ring:
    // first in, first out, from the head along the previous links.
    if (queue_head_ != nullptr) {
        CMeshEdge* e = queue_head_;
        do {
            edges.push_back(e);
            e = e->queue_prev;
        } while (e != queue_head_ && int(edges.size()) <= live);
        // The walk stops one past the live count, so with 100 live edges a longer queue ends at
        // 101 entries. That list, like one that is too short, is thrown away and collected anew
        // from the elements.
        if (int(edges.size()) == live) return;
        edges.clear();
    }
    // Otherwise the order the queue would get: every element's sides in ring order.
    const CMeshElement* element = element_head_;
    if (element == nullptr) return;
    std::unordered_set<const CMeshEdge*> taken;
    taken.reserve(std::size_t(live));
    do {
        for (CMeshEdge* edge : element->edges) {
            // An edge between two elements is met twice; its first meeting fixes its place in the
            // order.
            if (edge != nullptr && taken.insert(edge).second) edges.push_back(edge);
        }
        element = element->next;
    } while (element != element_head_);
}

// Besides checking, it turns the command's coordinates into node numbers and stores them in the
// command, so that a repeated call does not search again.
bool QXMesh::ValidateGroundwaterBCCommand(CGroundwaterBCCommand& command, bool with_second_node) {
    if (!ValidStage(command.stage) || command.condition == nullptr || !command.condition->IsValid()) return false;
    // A varying head needs a path with two ends to vary between, so a command of this kind carries
    // a constant head only.
    if (command.condition->type == kGroundwaterTotalHead &&
        command.condition->interpolation != kHeadInterpolationNone) {
        return false;
    }
    if (!command.nodes_resolved) {
        command.first_node = FindNodeAt(command.x1, command.y1, kFirstMeshNode, -1.0);
        command.second_node = FindNodeAt(command.x2, command.y2, kFirstMeshNode, -1.0);
        // Set even when no node was found; the range test below then refuses the command on this
        // and on later calls.
        command.nodes_resolved = 1;
    }
    auto real = [&](int node) { return node >= kFirstMeshNode && node < GetNodeCount(); };
    return real(command.first_node) && (!with_second_node || real(command.second_node));
}

// Sets one node's condition for one stage or from that stage on. Infiltration is refused because
// it belongs to edges, and so is a node that is not on a boundary.
bool QXMesh::ApplyNodalGroundwaterBC(CGroundwaterBCCommand& command) {
    if (!ValidateGroundwaterBCCommand(command, false) || command.condition->IsInfiltration()) return false;
    if (!IsBoundaryNode(command.first_node)) return false;
    nodes_[std::size_t(command.first_node)].EditGroundwater().Set(command.stage, command.from_stage_on != 0,
                                                                   *command.condition);
    return true;
}

// Returns the number of nodes in the mesh, not the number of conditions that were removed.
int QXMesh::ClearGroundwaterBCs() {
    for (CMeshNode& node : nodes_) node.ClearGroundwater();
    edges_.ForEachLive([](CMeshEdge* edge) { edge->ClearGroundwater(); });
    return GetNodeCount();
}

int QXMesh::GetEdgeMidsideNode(const CMeshEdge* edge) const {
    return edge != nullptr && IsQuadratic() ? edge->midside : -1;
}

void QXMesh::SetDisplayFlags(bool total_head, bool zero_pressure, bool nodal_flow, bool infiltration, bool unknown) {
    // IsGroundwaterSymbolShown reads the flags by position, so the order here and the indices
    // there must change together. Both kinds of infiltration share the fourth flag.
    const bool flags[5] = {total_head, zero_pressure, nodal_flow, infiltration, unknown};
    for (int k = 0; k < 5; ++k) groundwater_display_[k] = flags[k] ? 1 : 0;
}

bool QXMesh::IsGroundwaterSymbolShown(int type) const {
    switch (type) {
        case kGroundwaterTotalHead: return groundwater_display_[0] != 0;
        case kGroundwaterZeroPressure: return groundwater_display_[1] != 0;
        case kGroundwaterNodalFlow: return groundwater_display_[2] != 0;
        case kGroundwaterNormalInfiltration:
        case kGroundwaterVerticalInfiltration: return groundwater_display_[3] != 0;
        case kGroundwaterUnknown: return groundwater_display_[4] != 0;
        default: return false;
    }
}

int QXMesh::CollectGroundwaterBCs(int stage, std::vector<CInfiltrationSide>& sides) const {
    sides.clear();
    // Element numbers are used below as indices into element_array_, which must therefore match
    // the present elements; otherwise the answer is an empty list.
    if (!IsElementArrayCurrent() || !ValidStage(stage)) return 0;
    std::vector<CMeshEdge*> edges;
    CollectRingEdges(edges);
    for (const CMeshEdge* edge : edges) {
        const CGroundwaterBC bc = edge->GetGroundwater(stage);
        if (!bc.IsInfiltration()) continue;
        // The element that takes the side: the left one when it can, the
        // second half for the first half of a quadrilateral.
        const CMeshElement* element = nullptr;
        for (const CMeshElement* candidate : {edge->left, edge->right}) {
            if (candidate == nullptr || candidate->outside || candidate->ring_position < 0) continue;
            // Without a material in this stage the element cannot take the side, and the one
            // across the edge is tried.
            if (candidate->materials.Get(stage) == 0) continue;
            if (candidate->pairing == 1) {
                candidate = candidate->next;
                if (candidate == nullptr || candidate->pairing != -1) continue;
            }
            element = candidate;
            break;
        }
        if (element == nullptr || element->element_number < 0) continue;
        const CMeshElementRecord& record = element_array_[std::size_t(element->element_number)];
        const int count = NodeCountOf(record);
        // Records with 3 or 6 nodes are triangles and the others quadrilaterals. Only the corners,
        // which come first in the record, are compared with the edge.
        const int corners = count == 3 || count == 6 ? 3 : 4;
        int side = 0;
        bool along = false;
        for (int k = 0; k < corners; ++k) {
            const int a = record.nodes[std::size_t(k)], b = record.nodes[std::size_t((k + 1) % corners)];
            if ((edge->tail == a && edge->head == b) || (edge->tail == b && edge->head == a)) {
                // Sides count from 1: in a record with corners 10, 11, 12 the edge between 12 and
                // 10 is side 3. The flag tells whether the edge runs in the same sense as the
                // corners.
                side = k + 1;
                along = edge->tail == a;
                break;
            }
        }
        const DPoint n = EdgeNormal(xy_[std::size_t(edge->tail)], xy_[std::size_t(edge->head)]);
        CInfiltrationSide out;
        out.element = element->element_number + 1;
        out.side = side;
        out.seep = bc.seep;
        const double v = bc.value;
        if (bc.type == kGroundwaterVerticalInfiltration) {
            // The element's inward normal is -n along the side, n against it.
            const double inward_y = along ? -n.y : n.y;
            out.qx = 0.0;
            out.qy = -v;
            // The rate is the downward flow projected on the inward normal. With v = 3, a level
            // top side has an inward normal of (0, -1) and gets qn = 3, water entering; a level
            // bottom side gets qn = -3.
            out.qn = inward_y * -v;
        } else {
            out.qx = v * n.x;
            out.qy = v * n.y;
            // The stored value acts along n, which points out of the element when the edge runs
            // along the side, hence the change of sign.
            out.qn = along ? -v : v;
        }
        sides.push_back(out);
    }
    return int(sides.size());
}

// Checks the whole list before writing, so one bad entry leaves all nodes as they were. Each
// condition is set for all stages.
bool QXMesh::SetNodalGroundwaterBCsFromList(const std::vector<CNodalGroundwaterEntry>& list) {
    for (const CNodalGroundwaterEntry& entry : list) {
        if (entry.node < kFirstMeshNode || entry.node >= GetNodeCount() || !entry.condition.IsValid()) return false;
    }
    for (const CNodalGroundwaterEntry& entry : list) {
        nodes_[std::size_t(entry.node)].EditGroundwater().SetAll(entry.condition);
    }
    return true;
}

// Collects the changes first and applies them only when the whole list is valid, so a refused list
// alters no edge. Elements count from 0 here, while the sides that CollectGroundwaterBCs returns
// carry element numbers from 1.
bool QXMesh::SetEdgeGroundwaterBCsFromList(const std::vector<CEdgeGroundwaterEntry>& list) {
    // The finished elements numbered once, in ring order: each triangle and
    // the second half of each quadrilateral.
    std::vector<const CMeshElement*> finished;
    if (const CMeshElement* e = element_head_) {
        do {
            if (!e->outside && e->pairing != 1) finished.push_back(e);
            e = e->next;
        } while (e != element_head_);
    }
    struct Change {
        CMeshEdge* edge;
        CGroundwaterBC bc;
    };
    std::vector<Change> changes;
    changes.reserve(list.size());
    for (const CEdgeGroundwaterEntry& entry : list) {
        if (entry.element < 0 || entry.element >= int(finished.size())) return false;
        if (!std::isfinite(entry.qx) || !std::isfinite(entry.qy) || !std::isfinite(entry.qn)) return false;
        const CMeshElement* element = finished[std::size_t(entry.element)];
        // In the ring the first half stands right before the second; its pairing is checked as
        // well before it is used as the partner.
        const CMeshElement* first_half = element->pairing == -1 ? element->prev : nullptr;
        const bool quadrilateral = first_half != nullptr && first_half != element && first_half->pairing == 1;
        const int corners[4] = {element->corners[0], element->corners[1], element->corners[2],
                                quadrilateral ? first_half->corners[1] : -1};
        const int count = quadrilateral ? 4 : 3;
        if (entry.side < 1 || entry.side > count) return false;
        // The remainder closes the outline: side 4 of a quadrilateral runs from corners[3] to
        // corners[0], and side 3 of a triangle from corners[2] to corners[0].
        const int a = corners[entry.side - 1], b = corners[entry.side % count];
        CMeshEdge* edge = FindEdge(a, b);
        if (edge == nullptr) return false;
        // The rates as CollectGroundwaterBCs gives them back: a normal rate
        // along the element's inward normal, signed here by the edge's
        // direction; a vertical rate qy = -value whichever way the edge runs.
        CGroundwaterBC bc;
        bc.seep = entry.seep;
        // A nonzero qx can come only from a normal rate. On a level side a normal rate has qx = 0
        // and is stored as a vertical one, which describes the same flow there: qy = 2 becomes a
        // vertical value of -2.
        if (entry.qx != 0.0) {
            bc.type = kGroundwaterNormalInfiltration;
            bc.value = edge->tail == a ? -entry.qn : entry.qn;
        } else {
            bc.type = kGroundwaterVerticalInfiltration;
            bc.value = -entry.qy;
        }
        changes.push_back({edge, bc});
    }
    for (const Change& change : changes) change.edge->EditGroundwater().SetAll(change.bc);
    return true;
}

// Returns false without a change for bad arguments, but also when some path edge does not exist;
// in that case the edges found, their nodes and the first node have been set.
bool QXMesh::ApplyGroundwaterBCOnPath(const std::vector<int>& path, const CGroundwaterBCCommand& command) {
    if (path.empty() || command.condition == nullptr || !ValidStage(command.stage)) return false;
    for (const int node : path) {
        if (GetNode(node) == nullptr) return false;
    }
    const CGroundwaterBC& condition = *command.condition;
    // The condition goes to nodes or to edges, and the other kind is set to none, so infiltration
    // and a nodal condition from an earlier call do not remain together on the path.
    const CGroundwaterBC node_value = condition.IsInfiltration() ? CGroundwaterBC{} : condition;
    const CGroundwaterBC edge_value = condition.IsInfiltration() ? condition : CGroundwaterBC{};
    const bool from_on = command.from_stage_on != 0;
    auto set_node = [&](int node) {
        nodes_[std::size_t(node)].EditGroundwater().Set(command.stage, from_on, node_value);
    };
    const bool every_edge = ForEachPathEdge(*this, path, [&](CMeshEdge* edge, int earlier, std::size_t i) {
        CGroundwaterBC value = edge_value;
        // Makes a positive rate point to the left of the path's direction on each edge. On a path
        // from (0, 0) to (2, 0), an edge with its tail at the start has the normal (0, -1), so 3
        // is stored as -3 and the flow points up.
        if (value.type == kGroundwaterNormalInfiltration && edge->tail == earlier) value.value = -value.value;
        edge->EditGroundwater().Set(command.stage, from_on, value);
        set_node(path[i]);
        const int midside = GetEdgeMidsideNode(edge);
        if (GetNode(midside) != nullptr) set_node(midside);
    });
    // The loop sets the later node of each edge, which leaves out the first. A path of a single
    // node has no edges and is set by this line alone.
    set_node(path.front());
    return every_edge;
}

void QXMesh::RemoveEdgeInfiltrationOnPath(const std::vector<int>& path, int stage, bool from_stage_on) {
    if (!ValidStage(stage)) return;
    ForEachPathEdge(*this, path, [&](CMeshEdge* edge, int, std::size_t) {
        // An edge without a list has no condition in any stage.
        if (edge->GetGroundwaterList() == nullptr) return;
        CGroundwaterBCList& list = edge->EditGroundwater();
        if (!from_stage_on) {
            list.Set(stage, false, CGroundwaterBC{});
            return;
        }
        // Goes through the stages singly because later runs may hold other conditions:
        // infiltration is replaced by none, and anything else stays.
        for (int s = stage; s <= kLastStage; ++s) {
            if (list.GetAt(s)->IsInfiltration()) *list.SplitAt(s) = CGroundwaterBC{};
        }
    });
}

// Reads a path back in the form that SetGroundwaterBCOnPath takes. The first edge stands for all
// edges and one node for the whole interior; the other edges and interior nodes are not compared
// with them.
void QXMesh::GetGroundwaterBCOnPath(int first, int second, const std::vector<int>& path,
                                    CGroundwaterBCList& first_list, CGroundwaterBCList& second_list,
                                    CGroundwaterBCList& interior, CGroundwaterBCList& edges) const {
    auto list_of = [&](int node) {
        const CMeshNode* n = GetNode(node);
        return n != nullptr && n->GetGroundwaterList() != nullptr ? *n->GetGroundwaterList() : NoneList();
    };
    first_list = list_of(first);
    second_list = list_of(second);
    interior = NoneList();
    edges = NoneList();
    if (path.size() < 2) return;

    int start = path[0], next = path[1];
    CMeshEdge* edge = nullptr;
    const bool has_edge = FindEdgeBetweenNodes(start, next, &edge);
    if (has_edge && edge->GetGroundwaterList() != nullptr) {
        edges = *edge->GetGroundwaterList();
        // Turns the edge's own sign into the path's, undoing the negation made when the condition
        // was written. start is compared after the search, when it names the node copy that the
        // edge really joins.
        if (edge->tail == start) NegateNormalInfiltration(edges);
    }

    const int midside = has_edge ? GetEdgeMidsideNode(edge) : -1;
    if (path.size() >= 3) {
        interior = list_of(path[1]);
    } else if (GetNode(midside) != nullptr) {
        interior = list_of(midside);
    } else {
        // No node between the ends: what both ends carry, stage by stage.
        for (int s = 0; s <= kLastStage; ++s) {
            const CGroundwaterBC a = *first_list.GetAt(s), b = *second_list.GetAt(s);
            if (a.IsSame(b)) {
                // Sets from stage s to the end, and later stages correct it where needed. If the
                // ends agree in stages 0 and 1 and differ in stage 2, stage 0 sets the value,
                // stage 1 changes nothing and stage 2 resets the rest to none.
                if (!interior.GetAt(s)->IsSame(a)) interior.Set(s, true, a);
            } else if (interior.GetAt(s)->type != kGroundwaterNone) {
                interior.Set(s, true, CGroundwaterBC{});
            }
        }
    }
    // A nodal flow belongs to its node, not to the nodes beside it.
    EditRuns(interior, [](CGroundwaterBC& bc) {
        if (bc.type == kGroundwaterNodalFlow) bc = CGroundwaterBC{};
    });
}

// Replaces the whole lists of the path's ends, edges and interior nodes, then interpolates total
// heads. All node numbers are checked before the first write.
bool QXMesh::SetGroundwaterBCOnPath(int first, int second, const std::vector<int>& path, int stage_count,
                                    const CGroundwaterBCList& first_list, const CGroundwaterBCList& second_list,
                                    const CGroundwaterBCList& interior, const CGroundwaterBCList& edges) {
    if (!ValidStageCount(stage_count) || GetNode(first) == nullptr || GetNode(second) == nullptr) return false;
    for (const int node : path) {
        if (GetNode(node) == nullptr) return false;
    }
    // Runs starting at or after the stage count are not the model's.
    auto cut = [&](const CGroundwaterBCList& list) {
        CGroundwaterBCList copy = Usable(list);
        // With a stage count of 3 the last stage is 2, so runs beginning at stage 3 or later are
        // dropped.
        copy.RemoveAfter(stage_count - 1);
        return copy;
    };
    nodes_[std::size_t(first)].EditGroundwater() = cut(first_list);
    nodes_[std::size_t(second)].EditGroundwater() = cut(second_list);
    // The ends are already written here: a path without an edge still sets them, though the answer
    // is false.
    if (path.size() < 2) return false;

    const CGroundwaterBCList along = cut(edges);
    CGroundwaterBCList against = along;
    NegateNormalInfiltration(against);
    std::vector<int> midsides;
    const bool every_edge = ForEachPathEdge(*this, path, [&](CMeshEdge* edge, int earlier, std::size_t) {
        // An edge that starts at the earlier node runs with the path and takes the negated list,
        // the same rule as in ApplyGroundwaterBCOnPath.
        edge->EditGroundwater() = edge->tail == earlier ? against : along;
        const int midside = GetEdgeMidsideNode(edge);
        if (GetNode(midside) != nullptr) midsides.push_back(midside);
    });
    const CGroundwaterBCList inner = cut(interior);
    // Leaves out both ends, which have lists of their own; midside nodes count as interior and are
    // set in the next loop.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) nodes_[std::size_t(path[i])].EditGroundwater() = inner;
    for (const int midside : midsides) nodes_[std::size_t(midside)].EditGroundwater() = inner;
    // Comes last because it reads the heads just stored at the ends and at the second node, and it
    // is left out when the path has a gap.
    if (every_edge) InterpolateTotalHeadOnPath(PathWithMidsides(path), stage_count);
    return every_edge;
}

// With midside nodes 20 and 21, the path 4, 7, 9 becomes 4, 20, 7, 21, 9. A pair without a midside
// node is simply joined directly.
std::vector<int> QXMesh::PathWithMidsides(const std::vector<int>& path) const {
    if (!IsQuadratic() || path.size() < 2) return path;
    std::vector<int> out;
    out.reserve(2 * path.size());
    out.push_back(path[0]);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const int midside = GetMidsideNodeBetween(path[i - 1], path[i]);
        if (midside >= 0) out.push_back(midside);
        out.push_back(path[i]);
    }
    return out;
}

// Gives the nodes between the ends a head that varies by elevation or by distance, in each stage
// that asks for it. Fewer than three nodes leave nothing between the ends.
void QXMesh::InterpolateTotalHeadOnPath(const std::vector<int>& path, int stage_count) {
    if (path.size() < 3 || !ValidStageCount(stage_count)) return;
    for (const int node : path) {
        if (GetNode(node) == nullptr) return;
    }
    const CMeshNode& first = nodes_[std::size_t(path.front())];
    const CMeshNode& last = nodes_[std::size_t(path.back())];
    const CMeshNode& second = nodes_[std::size_t(path[1])];

    // The stages whose ends and second node agree on how the head varies.
    std::vector<int> modes(std::size_t(stage_count), kHeadInterpolationNone);
    bool any = false;
    for (int s = 0; s < stage_count; ++s) {
        const CGroundwaterBC a = first.GetGroundwater(s), b = last.GetGroundwater(s), c = second.GetGroundwater(s);
        if (a.type == kGroundwaterTotalHead && b.type == kGroundwaterTotalHead && c.type == kGroundwaterTotalHead &&
            a.interpolation == b.interpolation && a.interpolation == c.interpolation) {
            modes[std::size_t(s)] = a.interpolation;
            any = any || a.interpolation != kHeadInterpolationNone;
        }
    }

    const DPoint p0{first.x(), first.y()}, pl{last.x(), last.y()};
    const double rise = pl.y - p0.y;
    // Ends at practically the same height would make the division by rise blow up; the weight is
    // then 0 and the nodes between take the first end's head.
    const bool level = std::fabs(rise) < RelativeTolerance4(p0.x, p0.y, pl.x, pl.y);
    const double span = std::hypot(pl.x - p0.x, pl.y - p0.y);
    auto weight = [&](int mode, const CMeshNode& node) {
        if (mode == kHeadInterpolationElevation) return level ? 0.0 : (node.y() - p0.y) / rise;
        // A stretch of no length has nothing to divide by.
        if (!(span > 0.0)) return 0.0;
        // Measures straight from the first end, not along the path. On a path (0, 0), (3, 0), (3,
        // 4) the span is 5 and the middle node gets 3 / 5 = 0.6, not 3 / 7.
        return std::hypot(node.x() - p0.x, node.y() - p0.y) / span;
    };

    std::vector<CGroundwaterBC> values(static_cast<std::size_t>(stage_count));
    for (std::size_t i = 0; i < path.size(); ++i) {
        CMeshNode& node = nodes_[std::size_t(path[i])];
        // Reads all stages of the node, so that those without interpolation are written back with
        // the value they had.
        for (int s = 0; s < stage_count; ++s) values[std::size_t(s)] = node.GetGroundwater(s);
        const bool interior = i > 0 && i + 1 < path.size();
        if (interior && any) {
            for (int s = 0; s < stage_count; ++s) {
                const int mode = modes[std::size_t(s)];
                if (mode == kHeadInterpolationNone) continue;
                const double h1 = first.GetGroundwater(s).value, h2 = last.GetGroundwater(s).value;
                // Between heads of 100 and 120, a node at elevation 15 with ends at 10 and 20 has
                // the weight 0.5 and gets 110.
                values[std::size_t(s)].value = h1 + (h2 - h1) * weight(mode, node);
            }
        }
        node.EditGroundwater().SetFromArray(values.data(), stage_count);
    }
}
