/*
 * Turns a linear mesh into a quadratic one by placing a node at the middle of element sides, and
 * turns it back. The forward pass walks the ring of elements, makes one node per edge, stores its
 * index on the edge and copies it into the elements on either side, so edge and element must
 * agree. Boundary segments, keyed by their end nodes, decide which new nodes are flagged and
 * restrained. The way back clears those indices first and then compacts the node arrays.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"

namespace {

// The smaller index goes in the low half, so both directions of a side give one key: (7, 3) and
// (3, 7) both become 7 << 32 | 3.
std::uint64_t PairKey(int a, int b) {
    const std::uint32_t lo = std::uint32_t(std::min(a, b)), hi = std::uint32_t(std::max(a, b));
    return (std::uint64_t(hi) << 32) | lo;
}

// Consecutive nodes of boundary polygons, either way round.
void AddSegments(const CMeshBoundary& b, bool closed, std::unordered_set<std::uint64_t>& pairs) {
    const int n = b.count();
    // A closed polygon may or may not repeat its first node at the end. Nodes 4, 9, 6 give three
    // segments, the last wrapping from 6 to 4 through the modulo; 4, 9, 6, 4 also give three. With
    // one node or none the loop does not run.
    const int segments = closed ? (n > 1 && b.nodes.front() != b.nodes.back() ? n : n - 1) : n - 1;
    for (int i = 0; i < segments; ++i)
        pairs.insert(PairKey(b.nodes[std::size_t(i)], b.nodes[std::size_t((i + 1) % n)]));
}

}  // namespace

// Returns false with the mesh unchanged if it is already quadratic, has no elements or a node
// cannot be added; an exception is passed on after the same roll back.
bool QXMesh::GenerateMidsideNodes(GKT_ProgressStep* step, std::vector<CImportedNodeRecord>* records) {
    if (IsQuadratic()) return false;
    const int type_before = element_type_;
    element_type_ = element_type_ == kMeshElementQ4 ? kMeshElementQ8 : kMeshElementT6;
    ProgressText("Generating Midside Nodes");
    if (element_head_ == nullptr) {
        element_type_ = type_before;
        return false;
    }
    // New nodes are appended, so any index from this count on was made by this call; the roll back
    // relies on that.
    const int nodes_before = GetNodeCount();
    const std::size_t records_before = records ? records->size() : 0;
    // A failure takes back every node made here and the type, so that the
    // mesh is as it was.
    auto roll_back = [&]() noexcept {
        // References go before the arrays shrink, so that no element or edge is left pointing past
        // the end.
        elements_.ForEachLive([&](CMeshElement* e) {
            for (int& m : e->midsides) {
                if (m >= nodes_before) m = -1;
            }
        });
        edges_.ForEachLive([&](CMeshEdge* e) {
            if (e->midside >= nodes_before) e->midside = -1;
        });
        // These three arrays run parallel, one entry per node, and must keep equal lengths.
        nodes_.resize(std::size_t(nodes_before));
        xy_.resize(std::size_t(nodes_before));
        ring_entries_.resize(std::size_t(nodes_before));
        node_index_.Invalidate();
        ForgetExternalPlaces();
        if (records) records->resize(records_before);
        element_type_ = type_before;
        ElementsChanged();
    };
    try {
        const bool made = MeshGuardAllocation([&] {
            // The stored boundaries' segments by their end nodes; a copy of a
            // node made at a joint stands for its master.
            std::unordered_set<std::uint64_t> boundary, external;
            AddSegments(external_, true, external);
            boundary = external;
            for (const CMeshBoundary& b : excavations_) AddSegments(b, true, boundary);
            for (const CMeshBoundary& b : internals_) AddSegments(b, false, boundary);

            // Position of each node's record, or -1 for none; if a node has several, the last one
            // counts. Records appended later do not shift these positions.
            std::vector<int> record_of;
            if (records) {
                record_of.assign(nodes_.size(), -1);
                for (std::size_t i = 0; i < records->size(); ++i) {
                    const int node = (*records)[i].node;
                    if (node >= 0 && node < int(record_of.size())) record_of[std::size_t(node)] = int(i);
                }
            }
            // An estimate of the element count, about two triangles or one quadrilateral per node.
            // With 5000 nodes in a triangular mesh, total is 10000 and every is 100.
            const double total = double(nodes_before) * (IsTriangular() ? 2.0 : 1.0);
            const long every = std::max(1L, long(total) / 100);
            double reported = 0.0;
            long visited = 0;

            CMeshElement* e = element_head_;
            do {
                if (!e->outside) {
                    // A paired element handles only its first two sides; its third gets no midside
                    // node from it.
                    const int sides = e->pairing == 0 ? 3 : 2;
                    for (int s = 0; s < sides; ++s) {
                        CMeshEdge* edge = e->edges[std::size_t(s)];
                        if (edge == nullptr) continue;
                        // The first element to reach a shared edge makes the node; the neighbour
                        // finds it here and reuses it.
                        if (edge->midside < 0) {
                            const int a = e->corners[std::size_t(s)], b = e->corners[std::size_t((s + 1) % 3)];
                            const DPoint& pa = xy_[std::size_t(a)];
                            const DPoint& pb = xy_[std::size_t(b)];
                            const int ma = GetGroupMaster(a), mb = GetGroupMaster(b);
                            const bool on_boundary = boundary.count(PairKey(ma, mb)) != 0;
                            const int m =
                                AddNode(pa.x + (pb.x - pa.x) / 2.0, pa.y + (pb.y - pa.y) / 2.0, on_boundary, true);
                            if (m < 0) return false;
                            edge->midside = m;
                            ring_entries_[std::size_t(m)] = edge;
                            if (external.count(PairKey(ma, mb)) != 0) SetMidsideRestraint(a, b, m);
                            if (records) {
                                const int ra = record_of[std::size_t(a)], rb = record_of[std::size_t(b)];
                                if (ra >= 0 && rb >= 0) {
                                    const int ka = (*records)[std::size_t(ra)].Kind(),
                                              kb = (*records)[std::size_t(rb)].Kind();
                                    // Both corners need a record. Equal kinds pass on the first
                                    // corner's record, one unknown kind makes the result unknown,
                                    // and two different known kinds give the new node no record.
                                    if (ka == kb || ka == kGroundwaterUnknown || kb == kGroundwaterUnknown) {
                                        CImportedNodeRecord copy = (*records)[std::size_t(ra)];
                                        copy.node = m;
                                        if (ka != kb) copy.condition.type = kGroundwaterUnknown;
                                        records->push_back(copy);
                                    }
                                }
                            }
                        }
                        e->midsides[std::size_t(s)] = edge->midside;
                    }
                    ++visited;
                    if (step != nullptr) {
                        const double fraction = std::min(1.0, double(visited) / total);
                        // Reports only after more than a hundredth of progress; the estimate can
                        // fall short, hence the cap at 1.0 above.
                        if (fraction - reported > 0.01) {
                            reported = fraction;
                            step->set_fraction(fraction);
                            AdvanceProgress();
                        }
                    } else if (visited % every == 0) {
                        AdvanceProgress();
                    }
                }
                e = e->next;
            } while (e != element_head_);
            return true;
        });
        if (!made) {
            roll_back();
            return false;
        }
    } catch (...) {
        roll_back();
        throw;
    }
    ElementsChanged();
    ProgressEnd();
    ConvertInfiniteElementsToQuadratic();
    RenumberInfiniteNodes();
    AssignJointMidsideNodes();
    SetChanged(1);
    return true;
}

bool QXMesh::RemoveMidsideNodes() {
    if (!IsQuadratic()) return false;
    ClearLinerData();
    if (CMeshElement* e = element_head_) {
        do {
            // Must visit the same elements and sides as GenerateMidsideNodes, or stale indices
            // would survive the compaction.
            if (!e->outside) {
                const int sides = e->pairing == 0 ? 3 : 2;
                for (int s = 0; s < sides; ++s) {
                    e->midsides[std::size_t(s)] = -1;
                    if (CMeshEdge* edge = e->edges[std::size_t(s)]) edge->midside = -1;
                }
            }
            e = e->next;
        } while (e != element_head_);
    }
    // The infinite elements let go of the midside nodes before they go.
    ConvertInfiniteElementsToLinear();
    ClearJointMidsideNodes();
    // Old index to new, with -1 for a dropped node; the kept ones stay in order. Midside flags 0,
    // 1, 0 give 0, -1, 1.
    std::vector<int> renumber(nodes_.size(), -1);
    int kept = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!nodes_[i].midside) renumber[i] = kept++;
    }
    if (kept < int(nodes_.size())) CompactNodes(renumber);
    element_type_ = LinearElementType(element_type_);
    RenumberInfiniteNodes();
    SetChanged(1);
    return true;
}

// Sets only the flag, linking the node to no edge; RemoveMidsideNodes will drop any node flagged
// this way.
bool QXMesh::MarkMidsideNode(int index) {
    CMeshNode* node = GetNode(index);
    if (node == nullptr) return false;
    node->midside = 1;
    return true;
}

int QXMesh::CountElements(bool inside_only) const {
    // The loop below reads the head before testing for the end of the ring, so an empty mesh must
    // leave here.
    if (nodes_.empty() || element_head_ == nullptr) return 0;
    int count = 0;
    const CMeshElement* e = element_head_;
    do {
        if (!inside_only || !e->outside) ++count;
        e = e->next;
    } while (e != element_head_);
    return count;
}
