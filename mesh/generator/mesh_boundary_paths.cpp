/*
 * Answers questions about edges and node paths on the boundary polygons from a cached index of
 * their segments and node places. BoundaryPairs builds the index and renews it when BoundaryStamp
 * changes; the edge tests look up a pair's bits in it. FindBoundaryNodePath takes the places of
 * both end nodes from it and lets FindPathOnBoundary walk one polygon at a time. Polygons are
 * coded in search order: excavations from 0, then the external one, then the internal ones. The
 * stage outlines at the end do without this index and work from the ring of elements.
 */
#include <algorithm>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_ring_table.h"
#include "mesh/generator/node_pair.h"

namespace {

// The stored nodes of a boundary that form its ring or line: a closed list
// does not repeat its first node at the end.
int EffectiveCount(const CMeshBoundary& boundary, bool closed) {
    // Several repeats are stripped: a closed list 5, 6, 7, 5, 5 counts 3. A list that holds any
    // node keeps at least one.
    int n = boundary.count();
    while (closed && n > 1 && boundary.nodes[std::size_t(n - 1)] == boundary.nodes[0]) --n;
    return n;
}

void Mix(std::uint64_t& hash, std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; }

}  // namespace

// Follows the master link one step only. A node that is no duplicate, or whose master does not
// exist, is its own root.
int QXMesh::GroupRoot(int node) const {
    const CMeshNode* n = GetNode(node);
    if (n != nullptr && n->duplicate && GetNode(n->master) != nullptr) return n->master;
    return node;
}

// Reads counts, kinds, flags and the two end nodes of each polygon, so its cost grows with the
// number of polygons and not with their nodes.
std::uint64_t QXMesh::BoundaryStamp() const {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint64_t v : {std::uint64_t(nodes_.size()), std::uint64_t(joints_.size()),
                                  std::uint64_t(joint_flag_), std::uint64_t(excavations_.size()),
                                  std::uint64_t(internals_.size())}) {
        Mix(hash, v);
    }
    auto add = [&](const CMeshBoundary& b) {
        Mix(hash, std::uint64_t(b.count()));
        // The kind is shifted clear of the flag's 8 bits: kind 7 with flag 1 gives 7 * 256 + 1 =
        // 1793.
        Mix(hash, std::uint64_t(std::uint32_t(b.kind)) << 8 | b.flag);
        if (b.count() > 0) {
            Mix(hash, std::uint64_t(std::uint32_t(b.nodes.front())));
            Mix(hash, std::uint64_t(std::uint32_t(b.nodes.back())));
        }
    };
    add(external_);
    for (const CMeshBoundary& b : excavations_) add(b);
    for (const CMeshBoundary& b : internals_) add(b);
    return hash;
}

// The index is a cache filled from a const method: a call after a change pays for the whole build,
// the others for the stamp alone. The reference is to the member itself, so a later rebuild
// changes what it shows.
const QXMesh::BoundaryPairIndex& QXMesh::BoundaryPairs() const {
    BoundaryPairIndex& index = boundary_pairs_;
    const std::uint64_t stamp = BoundaryStamp();
    if (index.built && index.stamp == stamp) return index;
    index.Clear();
    MeshGuardAllocation([&] {
        const int node_count = int(nodes_.size());
        auto valid = [&](int n) { return n >= 0 && n < node_count; };
        auto add_segments = [&](const CMeshBoundary& b, bool closed, std::uint8_t bits) {
            const int n = EffectiveCount(b, closed);
            // A ring of 4 nodes has 4 segments, the last one leading back to node 0 through the
            // modulo. With 2 nodes the way back is the same pair, so 1 is counted. An empty list
            // gives -1, and the modulo by n is not reached.
            const int segments = closed ? (n > 2 ? n : n - 1) : n - 1;
            for (int i = 0; i < segments; ++i) {
                const int p = b.nodes[std::size_t(i)];
                const int q = b.nodes[std::size_t((i + 1) % n)];
                if (p == q || !valid(p) || !valid(q)) continue;
                // Bits are or-ed in, so a segment shared by two polygons keeps the marks of both.
                // The second map is keyed by group roots, so that an edge between copies finds the
                // same entry.
                index.exact[NodePairKey(p, q)] |= bits;
                index.by_root[NodePairKey(GroupRoot(p), GroupRoot(q))] |= bits;
            }
        };
        add_segments(external_, true, kOnExternal);
        for (const CMeshBoundary& b : excavations_) add_segments(b, true, kOnExcavation);
        for (const CMeshBoundary& b : internals_) {
            const bool interface = b.flag != 0 && IsJointKind(b.kind);
            add_segments(b, false, std::uint8_t(kOnInternal | (interface ? kOnStructuralInterface : 0)));
        }
        for (int j = 0; j < int(joints_.size()); ++j) {
            const CMeshJointElement& joint = joints_[std::size_t(j)];
            index.joints_by_base.emplace(NodePairKey(joint.first_base, joint.last_base), j);
        }

        // The places of each group master, counted first, then filled in
        // search order.
        std::vector<std::pair<int, std::pair<int, int>>> entries;
        // Places are filed under the group master, not under the listed node. FindPathOnBoundary
        // steps through the same positions, so both must trim a list in the same way.
        auto add_places = [&](const CMeshBoundary& b, int code, bool closed) {
            int n = EffectiveCount(b, closed);
            if (!closed && n > 2 && GetGroupMaster(b.nodes.front()) == GetGroupMaster(b.nodes[std::size_t(n - 1)])) --n;
            for (int k = 0; k < n; ++k) {
                const int node = b.nodes[std::size_t(k)];
                if (valid(node)) entries.push_back({GetGroupMaster(node), {code, k}});
            }
        };
        // Entered by rising code. The fill below keeps this order within each node, and the
        // side-by-side walk in FindBoundaryNodePath relies on it.
        const int excavations = int(excavations_.size());
        for (int e = 0; e < excavations; ++e) add_places(excavations_[std::size_t(e)], e, true);
        add_places(external_, excavations, true);
        for (int i = 0; i < int(internals_.size()); ++i) {
            add_places(internals_[std::size_t(i)], excavations + 1 + i, false);
        }
        // Each count is stored one slot up, so that the running sum makes offsets[n] the start of
        // node n's places and offsets[n + 1] their end. Counts 2, 0, 3 give offsets 0, 2, 2, 5.
        index.offsets.assign(std::size_t(node_count) + 1, 0);
        for (const auto& e : entries) {
            if (valid(e.first)) ++index.offsets[std::size_t(e.first) + 1];
        }
        for (int n = 0; n < node_count; ++n) index.offsets[std::size_t(n) + 1] += index.offsets[std::size_t(n)];
        index.places.resize(std::size_t(index.offsets.back()));
        // Moving write positions, kept apart because the offsets themselves are read by later
        // searches.
        std::vector<int> fill(index.offsets.begin(), index.offsets.end() - 1);
        for (const auto& e : entries) {
            if (valid(e.first)) index.places[std::size_t(fill[std::size_t(e.first)]++)] = e.second;
        }
        return 0;
    });
    // Set after the fill, so that an exception leaving the build does not record this stamp.
    index.stamp = stamp;
    index.built = true;
    return index;
}

// Gives 0 for a missing node, for a node paired with itself and for a pair that is no boundary
// segment.
std::uint8_t QXMesh::BoundaryBits(const BoundaryPairIndex& index, int a, int b, bool with_copies) const {
    if (GetNode(a) == nullptr || GetNode(b) == nullptr || a == b) return 0;
    const auto& map = with_copies ? index.by_root : index.exact;
    const auto it = map.find(with_copies ? NodePairKey(GroupRoot(a), GroupRoot(b)) : NodePairKey(a, b));
    return it == map.end() ? 0 : it->second;
}

// on_external is written in every case, also when the answer is false.
bool QXMesh::IsBoundaryEdge(int a, int b, bool with_copies, bool& on_external) const {
    const std::uint8_t bits = BoundaryBits(BoundaryPairs(), a, b, with_copies);
    on_external = (bits & kOnExternal) != 0;
    return bits != 0;
}

bool QXMesh::IsExternalBoundaryEdge(int a, int b, bool with_copies) const {
    return (BoundaryBits(BoundaryPairs(), a, b, with_copies) & kOnExternal) != 0;
}

// Testing the nodes first spares most of the work for inner edges: neither the stamp nor the index
// is needed.
bool QXMesh::IsBoundarySegment(int a, int b, bool with_copies) const {
    if (!IsBoundaryNode(a) || !IsBoundaryNode(b)) return false;
    return BoundaryBits(BoundaryPairs(), a, b, with_copies) != 0;
}

// Leaves in path the group masters from first to last, both included, or empties it on failure.
// Every node between must lie on the straight segment joining the ends. Both ends index xy_
// unchecked, so the caller must have tested them.
bool QXMesh::FindPathOnBoundary(int code, int first, int last, const std::vector<int>& first_places,
                                const std::vector<int>& last_places, std::vector<int>& path) const {
    const int excavations = int(excavations_.size());
    const bool internal = code > excavations;
    const CMeshBoundary& b = code < excavations    ? excavations_[std::size_t(code)]
                             : code == excavations ? external_
                                                   : internals_[std::size_t(code - excavations - 1)];
    int n = EffectiveCount(b, !internal);
    bool closed = !internal;
    // An internal line whose ends share a group master is walked as a ring, without its last node,
    // as when its places were stored.
    if (internal && n > 2 && GetGroupMaster(b.nodes.front()) == GetGroupMaster(b.nodes[std::size_t(n - 1)])) {
        closed = true;
        --n;
    }
    // Relative to the first node, so that the on-segment tolerance follows
    // the segment's size and not the model's distance from the origin.
    const DPoint a = xy_[std::size_t(first)];
    const DPoint z = xy_[std::size_t(last)];
    auto on_segment = [&](int node) {
        const DPoint& p = xy_[std::size_t(node)];
        return IsPointOnSegmentXY(p.x - a.x, p.y - a.y, 0.0, 0.0, z.x - a.x, z.y - a.y);
    };
    // The end places are not tested, as they define the segment. Without wrap, leaving the list is
    // a failure; adding n keeps the modulo from going negative.
    auto run = [&](int from, int to, int step, bool wrap) {
        path.assign(1, first);
        for (int k = from;;) {
            k = wrap ? (k + step + n) % n : k + step;
            if (k == to) break;
            if (k < 0 || k >= n) return false;
            const int node = GetGroupMaster(b.nodes[std::size_t(k)]);
            if (!on_segment(node)) return false;
            path.push_back(node);
        }
        path.push_back(last);
        return true;
    };
    // A node can have several places on one polygon, so each pair of places is tried.
    for (const int p : first_places) {
        for (const int q : last_places) {
            if (p == q || p >= n || q >= n) continue;
            const int step = p < q ? 1 : -1;
            if (run(p, q, step, false)) return true;
            // The other way round the ring: from place 0 to 4 of 6, the direct way passes 1, 2 and
            // 3, this one only 5.
            if (closed && run(p, q, -step, true)) return true;
        }
    }
    path.clear();
    return false;
}

// Returns the number of nodes written, 0 when there is no path. The ends are replaced by their
// group masters, so two copies of one node give 0. The first wanted polygon in search order that
// holds a path decides.
int QXMesh::FindBoundaryNodePath(int first, int last, std::vector<int>& nodes, bool use_excavations,
                                 bool use_external, bool use_internal, bool with_midsides, bool with_copies) const {
    nodes.clear();
    auto usable = [&](int n) {
        const CMeshNode* node = GetNode(n);
        return n >= kFirstMeshNode && node != nullptr && node->boundary && node->x() != kUnsetCoordinate &&
               node->y() != kUnsetCoordinate;
    };
    if (!usable(first) || !usable(last)) return 0;
    const int a = GetGroupMaster(first), z = GetGroupMaster(last);
    if (a == z || !usable(a) || !usable(z)) return 0;
    const BoundaryPairIndex& index = BoundaryPairs();
    if (std::size_t(std::max(a, z)) + 1 >= index.offsets.size()) return 0;
    const auto places_of = [&](int node) {
        return std::pair(index.places.begin() + index.offsets[std::size_t(node)],
                         index.places.begin() + index.offsets[std::size_t(node) + 1]);
    };
    const auto [a_begin, a_end] = places_of(a);
    const auto [z_begin, z_end] = places_of(z);
    const int excavations = int(excavations_.size());
    std::vector<int> a_places, z_places, path;
    // Both lists run in search order: walk them side by side, one boundary at a time.
    auto ai = a_begin, zi = z_begin;
    while (ai != a_end && zi != z_end) {
        if (ai->first != zi->first) {
            if (ai->first < zi->first) {
                ++ai;
            } else {
                ++zi;
            }
            continue;
        }
        const int code = ai->first;
        a_places.clear();
        z_places.clear();
        // Both iterators pass this code completely, whether or not the polygon is wanted, so the
        // walk goes on.
        for (; ai != a_end && ai->first == code; ++ai) a_places.push_back(ai->second);
        for (; zi != z_end && zi->first == code; ++zi) z_places.push_back(zi->second);
        const bool wanted = code < excavations ? use_excavations : code == excavations ? use_external : use_internal;
        if (wanted && FindPathOnBoundary(code, a, z, a_places, z_places, path)) break;
        path.clear();
    }
    if (path.empty()) return 0;
    if (with_midsides && IsQuadratic()) {
        nodes.push_back(path[0]);
        for (std::size_t k = 1; k < path.size(); ++k) {
            // Where no midside is found the corners simply follow each other: path 10, 11, 12 with
            // midside 40 in the first segment gives 10, 40, 11, 12.
            const int m = GetMidsideNodeBetween(path[k - 1], path[k]);
            if (m >= 0) nodes.push_back(m);
            nodes.push_back(path[k]);
        }
    } else {
        nodes = path;
    }
    // Each node is followed directly by its coincident ones, so the returned count includes them.
    if (with_copies && !joints_.empty() && joint_flag_ > 0) {
        std::vector<int> expanded, group;
        for (const int node : nodes) {
            expanded.push_back(node);
            GetCoincidentGroup(node, group, false);
            expanded.insert(expanded.end(), group.begin(), group.end());
        }
        nodes = std::move(expanded);
    }
    return int(nodes.size());
}

// The tolerance comes from all four coordinates and serves both searches. A miss at either point
// leaves b negative and ends the search with 0.
int QXMesh::FindBoundaryPathBetweenPoints(double x1, double y1, double x2, double y2, bool use_excavations,
                                          bool use_external, bool use_internal, std::vector<int>& nodes) {
    nodes.clear();
    const double tol = RelativeTolerance4(x1, y1, x2, y2);
    const int a = FindNodeAt(x1, y1, kFirstMeshNode, tol);
    const int b = a < 0 ? -1 : FindNodeAt(x2, y2, kFirstMeshNode, tol);
    if (b < 0) return 0;
    return FindBoundaryNodePath(a, b, nodes, use_excavations, use_external, use_internal, IsQuadratic(), false);
}

// The stage is tested here because the form for several stages answers a bad range with no lists
// at all, and front() needs one.
int QXMesh::CollectStageOutlineEdges(std::vector<std::pair<int, int>>& pairs, int stage, bool with_midsides) {
    pairs.clear();
    if (stage < 0 || stage >= kStageCount || element_head_ == nullptr) return 0;
    std::vector<std::vector<std::pair<int, int>>> stages;
    CollectStageOutlineEdges(stages, stage, 1, with_midsides);
    pairs = std::move(stages.front());
    return int(pairs.size());
}

// pairs[i] receives the outline of first_stage + i. A bad range leaves pairs empty, while a mesh
// without elements gives one empty list for each stage.
void QXMesh::CollectStageOutlineEdges(std::vector<std::vector<std::pair<int, int>>>& pairs, int first_stage,
                                      int stage_count, bool with_midsides) {
    pairs.clear();
    if (first_stage < 0 || stage_count < 1 || first_stage + stage_count > kStageCount) return;
    pairs.resize(std::size_t(stage_count));
    if (element_head_ == nullptr) return;
    // One table of the ring for every stage: building it is the costly part.
    const RingTable table(*this);
    const bool midsides = with_midsides && IsQuadratic();
    MeshGuardAllocation([&] {
        for (int stage = first_stage; stage < first_stage + stage_count; ++stage) {
            std::vector<std::pair<int, int>>& out = pairs[std::size_t(stage - first_stage)];
            auto active = [&](const CMeshElement* e) {
                return e != nullptr && !e->outside && e->materials.Get(stage) != 0;
            };
            for (int pos = 0; pos < table.size(); ++pos) {
                const CMeshElement* t = table.at(pos);
                if (!active(t)) continue;
                const std::array<int, 3> corner_joints = CornerJoints(t);
                const int* links = corner_joints.data();
                for (int k = 0; k < 3; ++k) {
                    const int across = table.neighbours(pos)[std::size_t(k)];
                    // A side between two active elements is inner and skipped. One between an
                    // active and an inactive element is entered from the active side alone, and a
                    // negative neighbour means no element across.
                    if (across >= 0 && active(table.at(across))) continue;
                    const int a = GetStageNode(t->corners[std::size_t(k)], false, links, stage);
                    const int b = GetStageNode(t->corners[std::size_t((k + 1) % 3)], false, links, stage);
                    const int m = t->midsides[std::size_t(k)];
                    if (midsides && m >= 0) {
                        // The midside splits the side into two pairs that keep its direction: 5 to
                        // 6 over 20 gives (5, 20) and (20, 6).
                        const int sm = GetStageNode(m, true, links, stage);
                        out.emplace_back(a, sm);
                        out.emplace_back(sm, b);
                    } else {
                        out.emplace_back(a, b);
                    }
                }
            }
        }
        return 0;
    });
}
