#include <algorithm>
#include <atomic>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/node_pair.h"
#include "mesh/generator/parallel_steps.h"

namespace {

// The new number of a node, -1 for one that goes or was never a node.
int Renumbered(const std::vector<int>& renumber, int node) {
    return node >= 0 && node < int(renumber.size()) ? renumber[std::size_t(node)] : -1;
}

// Keeps the records whose nodes all stay, renumbered; nodes(record) lists
// the record's node fields (-1 in a field means none). Answers each old
// record's new place, -1 for those dropped.
template <class Record, class Nodes>
std::vector<int> RenumberRecords(const std::vector<int>& renumber, std::vector<Record>& records, Nodes&& nodes) {
    std::vector<int> places(records.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        bool stays = true;
        for (int* n : nodes(r)) {
            if (*n < 0) continue;
            *n = Renumbered(renumber, *n);
            stays = stays && *n >= 0;
        }
        if (!stays) continue;
        places[i] = int(kept);
        if (kept != i) records[kept] = std::move(r);
        ++kept;
    }
    records.erase(records.begin() + std::ptrdiff_t(kept), records.end());
    return places;
}

void RenumberList(const std::vector<int>& renumber, std::vector<int>& list) {
    std::size_t kept = 0;
    for (const int n : list) {
        const int to = Renumbered(renumber, n);
        if (to >= 0) list[kept++] = to;
    }
    list.resize(kept);
}

}  // namespace

int QXMesh::LinearElementType(int type) {
    if (type == kMeshElementT6) return kMeshElementT3;
    if (type == kMeshElementQ8) return kMeshElementQ4;
    return type;
}

void QXMesh::AppendNodeRecord(const CMeshNode& node) {
    // Only after the bounding nodes, which the first AddNode makes.
    if (nodes_.size() < std::size_t(kFirstMeshNode)) return;
    MeshGuardAllocation([&] {
        nodes_.push_back(node);
        xy_.push_back({node.x(), node.y()});
        ring_entries_.push_back(nullptr);
        node_index_.OnAppend(nodes_);
        return 0;
    });
    SetChanged(1);
}

// Elements and edges: a corner is never removed under them; a midside can be.
void QXMesh::RenumberAfterNodeRemoval(const std::vector<int>& renumber) {
    elements_.ForEachLive([&](CMeshElement* e) {
        for (int& c : e->corners) c = Renumbered(renumber, c);
        for (int& m : e->midsides) m = Renumbered(renumber, m);
    });
    edges_.ForEachLive([&](CMeshEdge* e) {
        e->tail = Renumbered(renumber, e->tail);
        e->head = Renumbered(renumber, e->head);
        e->midside = Renumbered(renumber, e->midside);
    });
}

void QXMesh::CompactNodes(const std::vector<int>& renumber) {
    ElementsChanged();
    const std::size_t count = nodes_.size();
    std::size_t next = 0;
    for (std::size_t i = 0; i < count && i < renumber.size(); ++i) {
        if (renumber[i] < 0) continue;
        if (i != next) {
            nodes_[next] = std::move(nodes_[i]);
            xy_[next] = xy_[i];
            ring_entries_[next] = ring_entries_[i];
        }
        ++next;
    }
    nodes_.resize(next);
    xy_.resize(next);
    ring_entries_.resize(next);

    RenumberAfterNodeRemoval(renumber);
    for (CMeshNode& n : nodes_) {
        if (n.master >= 0) {
            n.master = Renumbered(renumber, n.master);
            if (n.master < 0) n.duplicate = 0;
        }
        if (n.lists() && !n.lists()->group.empty()) RenumberList(renumber, n.lists()->group);
    }
    RenumberList(renumber, external_.nodes);
    for (CMeshBoundary& b : excavations_) RenumberList(renumber, b.nodes);
    for (CMeshBoundary& b : internals_) RenumberList(renumber, b.nodes);
    RenumberList(renumber, unconnected_nodes_);
    RenumberJointNodes(renumber);
    for (CMeshInfiniteElement& e : infinite_elements_) {
        const int mesh_slots = e.count == 6 ? 3 : 2;
        for (int k = 0; k < mesh_slots; ++k) e.nodes[std::size_t(k)] = Renumbered(renumber, e.nodes[std::size_t(k)]);
    }
    for (CMeshInfiniteNode& n : infinite_nodes_) n.mesh_node = Renumbered(renumber, n.mesh_node);
    for (CMappedRegion& region : mapped_regions_) {
        for (int& c : region.corner_nodes) {
            if (c >= 0) c = Renumbered(renumber, c);
        }
        for (std::vector<int>& side : region.side_nodes) RenumberList(renumber, side);
        // The first node made for the region becomes the first kept node at or after it.
        if (region.first_generated_node >= 0) {
            int first = region.first_generated_node;
            while (first < int(renumber.size()) && renumber[std::size_t(first)] < 0) ++first;
            region.first_generated_node =
                first < int(renumber.size()) ? renumber[std::size_t(first)] : int(nodes_.size());
        }
    }
    RenumberNodeConditions(renumber);
    last_inserted_ = std::max(0, Renumbered(renumber, last_inserted_));
    node_index_.Invalidate();
    ForgetExternalPlaces();
    SetChanged(1);
}

void QXMesh::RenumberNodeConditions(const std::vector<int>& renumber) {
    RenumberRecords(renumber, springs_, [](CMeshSpring& s) { return std::array<int*, 1>{&s.node}; });
    springs_by_node_built_ = false;
    RenumberRecords(renumber, liner_moments_, [](CLinerMoment& m) { return std::array<int*, 1>{&m.node}; });
    RenumberRecords(renumber, liner_hinges_, [](CLinerHinge& h) { return std::array<int*, 1>{&h.node}; });
    ForgetLinerConditionPlaces();
    RenumberRecords(renumber, pending_liners_, [](CPendingLiner& p) {
        return std::array<int*, 2>{&p.first_node, &p.last_node};
    });
    pending_index_.clear();
    for (int i = 0; i < int(pending_liners_.size()); ++i) {
        const CPendingLiner& p = pending_liners_[std::size_t(i)];
        pending_index_.emplace(OrderedNodePairKey(p.first_node, p.last_node), i);
    }
    // A liner whose end goes cannot stand; the layers name their base liner by its place.
    const std::vector<int> places = RenumberRecords(renumber, liners_, [](CMeshLinerElement& l) {
        return std::array<int*, 4>{&l.first_node, &l.last_node, &l.first_base, &l.last_base};
    });
    for (CMeshLinerElement& l : liners_) {
        for (int* n : {&l.stored_first, &l.stored_last, &l.first_midside, &l.second_midside}) {
            if (*n >= 0) *n = Renumbered(renumber, *n);
        }
        if (l.base_liner >= 0) l.base_liner = Renumbered(places, l.base_liner);
        l.elements_at_ = ~std::uint64_t(0);
    }
    liner_index_.Clear();
    LinersEdited();
}

void QXMesh::RenumberJointNodes(const std::vector<int>& renumber) {
    auto changes = [&](int node) { return node >= 0 && Renumbered(renumber, node) != node; };
    for (CMeshJointElement& joint : joints_) {
        bool touched = changes(joint.first_base) || changes(joint.last_base);
        joint.ForEachStageCornerRun([&](int node) { touched = touched || changes(node); });
        int m1 = -1, m2 = -1;
        joint.GetMidsideNodes(kJointAllStages, m1, m2);
        touched = touched || changes(m1) || changes(m2);
        for (int s = 0; s < kStageCount && !touched; ++s) {
            joint.GetMidsideNodes(s, m1, m2);
            touched = changes(m1) || changes(m2);
        }
        if (!touched) continue;
        auto to = [&](int node) { return node < 0 ? node : Renumbered(renumber, node); };
        joint.first_base = to(joint.first_base);
        joint.last_base = to(joint.last_base);
        // All-stage values first (they refill any stage tables), then the
        // stages that differ, so that uniform joints make no tables.
        for (int t = 1; t <= 4; ++t) {
            std::array<int, kStageCount> stages;
            const int all = joint.GetCornerNode(t, kJointAllStages);
            for (int s = 0; s < kStageCount; ++s) stages[std::size_t(s)] = joint.GetCornerNode(t, s);
            joint.SetCornerNode(t, kJointAllStages, to(all));
            for (int s = 0; s < kStageCount; ++s) {
                if (stages[std::size_t(s)] != all) joint.SetCornerNode(t, s, to(stages[std::size_t(s)]));
            }
        }
        std::array<std::pair<int, int>, kStageCount> midsides;
        int all1 = -1, all2 = -1;
        joint.GetMidsideNodes(kJointAllStages, all1, all2);
        for (int s = 0; s < kStageCount; ++s)
            joint.GetMidsideNodes(s, midsides[std::size_t(s)].first, midsides[std::size_t(s)].second);
        joint.SetMidsideNodes(kJointAllStages, to(all1), to(all2));
        for (int s = 0; s < kStageCount; ++s) {
            const auto [s1, s2] = midsides[std::size_t(s)];
            if (s1 != all1 || s2 != all2) joint.SetMidsideNodes(s, to(s1), to(s2));
        }
    }
    if (first_duplicate_ != kJointNeverRemoved) {
        // The range of copies shrinks to the copies that are left.
        int first = kJointNeverRemoved, last = -1;
        for (int i = 0; i < int(renumber.size()); ++i) {
            if (i < first_duplicate_ || i > last_duplicate_ || renumber[std::size_t(i)] < 0) continue;
            first = std::min(first, renumber[std::size_t(i)]);
            last = std::max(last, renumber[std::size_t(i)]);
        }
        first_duplicate_ = first;
        last_duplicate_ = last;
    }
}

void QXMesh::LayOutRecords(bool queue) {
    if (element_head_ == nullptr) return;
    queue = queue && queue_head_ == nullptr;
    using ElementSlots = CRecordPool<CMeshElement>::SlotNumbers;
    using EdgeSlots = CRecordPool<CMeshEdge>::SlotNumbers;
    constexpr std::uint32_t kUnplaced = CRecordPool<CMeshElement>::kUnplaced;
    MeshGuardAllocation([&] {
        const ElementSlots element_slots(elements_);
        const EdgeSlots edge_slots(edges_);
        std::vector<std::uint32_t> element_to(element_slots.Count(), kUnplaced);
        std::uint32_t elements = 0, edges = 0;
        {
            // Each element's successor by slot number, read in the order of
            // memory, so that the walk of the ring follows a small array
            // instead of the records.
            std::vector<std::uint32_t> next(element_slots.Count(), kUnplaced);
            elements_.SortFreed();
            RunOverParts(elements_.LiveCount(), [&](std::size_t k, std::size_t parts) {
                elements_.ForEachLiveOfPart(k, parts, [&](const CMeshElement* t) {
                    if (t->next != nullptr) next[element_slots.Of(t)] = std::uint32_t(element_slots.Of(t->next));
                });
            });
            const std::uint32_t head = std::uint32_t(element_slots.Of(element_head_));
            std::uint32_t n = head;
            do {
                std::uint32_t& place = element_to[n];
                if (place != kUnplaced) break;
                place = elements++;
                n = next[n];
            } while (n != head && n != kUnplaced);
        }
        // Made once the successors are gone, so that the two never sit side by side.
        std::vector<std::uint32_t> edge_to(edge_slots.Count(), kUnplaced);
        {
            // An edge's place is the rank of its first side along the ring
            // (3 times its element's place plus the side), which the
            // elements give in the order of memory: the sides met are marked
            // in a bit for each and ranked by counting the marks before.
            const std::size_t sides = 3 * std::size_t(elements);
            RunOverParts(elements_.LiveCount(), [&](std::size_t part, std::size_t parts) {
                elements_.ForEachLiveOfPart(part, parts, [&](const CMeshElement* t) {
                    const std::uint32_t place = element_to[element_slots.Of(t)];
                    if (place == kUnplaced) return;
                    for (std::size_t k = 0; k < 3; ++k) {
                        if (t->edges[k] == nullptr) continue;
                        // The edge's other element may be another part's.
                        std::atomic_ref<std::uint32_t> at(edge_to[edge_slots.Of(t->edges[k])]);
                        const std::uint32_t side = std::uint32_t(3 * place + k);
                        std::uint32_t was = at.load(std::memory_order_relaxed);
                        while (side < was && !at.compare_exchange_weak(was, side, std::memory_order_relaxed)) {
                        }
                    }
                });
            });
            std::vector<std::uint64_t> marked(sides / 64 + 1, 0);
            for (const std::uint32_t side : edge_to) {
                if (side != kUnplaced) marked[side / 64] |= std::uint64_t(1) << (side % 64);
            }
            std::vector<std::uint32_t> before(marked.size(), 0);
            for (std::size_t w = 0; w < marked.size(); ++w) {
                before[w] = edges;
                edges += std::uint32_t(std::popcount(marked[w]));
            }
            RunOverParts(edge_to.size(), [&](std::size_t k, std::size_t parts) {
                for (auto [n, end] = PartOf(k, parts, edge_to.size()); n < end; ++n) {
                    std::uint32_t& side = edge_to[n];
                    if (side == kUnplaced) continue;
                    const std::uint64_t lower = marked[side / 64] & ((std::uint64_t(1) << (side % 64)) - 1);
                    side = before[side / 64] + std::uint32_t(std::popcount(lower));
                }
            });
        }
        elements_.CompleteOrder(element_slots, element_to);
        edges_.CompleteOrder(edge_slots, edge_to);

        auto element = [&](CMeshElement*& p) {
            if (p != nullptr) p = element_slots.At(element_to[element_slots.Of(p)]);
        };
        auto edge = [&](CMeshEdge*& p) {
            if (p != nullptr) p = edge_slots.At(edge_to[edge_slots.Of(p)]);
        };
        // Every pointer to a record is mended while the records still lie
        // where the pointers say; then the records move. A pointer's new
        // value comes from the orders alone, never from the record it points
        // to, so the elements and the edges are mended in parts side by
        // side, then moved in parts side by side (a move uses its own order up).
        const std::size_t live_elements = elements_.LiveCount(), live_edges = edges_.LiveCount();
        auto mend_elements = [&](std::size_t from, std::size_t to) {
            for (std::size_t n = from; n < to; ++n) {
                if (element_to[n] >= live_elements) continue;
                CMeshElement* t = element_slots.At(n);
                for (CMeshEdge*& side : t->edges) edge(side);
                element(t->prev);
                element(t->next);
            }
        };
        auto mend_edges = [&](std::size_t from, std::size_t to) {
            for (std::size_t n = from; n < to; ++n) {
                if (edge_to[n] >= live_edges) continue;
                CMeshEdge* g = edge_slots.At(n);
                element(g->left);
                element(g->right);
                for (CMeshEdge** link : {&g->prev_at_tail, &g->next_at_tail, &g->prev_at_head, &g->next_at_head,
                                         &g->queue_next, &g->queue_prev})
                    edge(*link);
            }
        };
        for (CMeshEdge*& entry : ring_entries_) edge(entry);
        element(element_head_);
        edge(queue_head_);
        for (CMeshJointElement& joint : joints_) {
            for (CMeshElement*& face : joint.faces) element(face);
        }
        for (CMeshLinerElement& liner : liners_) {
            if (liner.elements_at_ != element_changes_) continue;
            element(liner.left_);
            element(liner.right_);
        }
        for (CMeshElementRecord& record : element_array_) {
            element(record.first);
            element(record.second);
        }
        if (finished_elements_at_ == element_changes_) {
            for (CMeshElement*& f : finished_elements_) element(f);
        }
        const std::size_t records = live_elements + live_edges;
        RunTwoInParts(
            records,
            [&](std::size_t k, std::size_t parts) {
                const PartRange range = PartOf(k, parts, edge_slots.Count());
                mend_edges(range.first, range.end);
            },
            [&](std::size_t k, std::size_t parts) {
                const PartRange range = PartOf(k, parts, element_slots.Count());
                mend_elements(range.first, range.end);
            });
        edges_.StartRearranging();
        elements_.StartRearranging();
        RunTwoInParts(
            records, [&](std::size_t k, std::size_t parts) { edges_.RearrangePart(edge_slots, edge_to, k, parts); },
            [&](std::size_t k, std::size_t parts) { elements_.RearrangePart(element_slots, element_to, k, parts); });
        edges_.EndRearranging(edge_slots);
        elements_.EndRearranging(element_slots);
        if (!queue || edges == 0) return 0;
        // QueueAllEdges meets the edges where they now lie, one after the
        // other; so each edge's neighbours in the queue follow from its place.
        RunOverParts(edges, [&](std::size_t k, std::size_t parts) {
            for (auto [n, end] = PartOf(k, parts, edges); n < end; ++n) {
                CMeshEdge* g = edge_slots.At(n);
                g->queue_prev = edge_slots.At(n + 1 == edges ? 0 : n + 1);
                g->queue_next = edge_slots.At(n == 0 ? edges - 1 : n - 1);
                g->midside = -1;
            }
        });
        queue_head_ = edge_slots.At(0);
        return 0;
    });
}
