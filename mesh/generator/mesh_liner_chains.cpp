/*
 * Walks the rows of a boundary table and records, for rows that carry liners, which liner lies on
 * each segment and which way it runs. The same pass writes the distances along the boundary into
 * the liners themselves. The chain getters read that list by position, so they answer from the
 * last build. Joint results are kept in a list with a map from joint number to place, which the
 * four result getters share. The last method searches by base nodes and stage instead, and does
 * not use the chains.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/generator/boundary_table.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/node_pair.h"

namespace {

// Stands for "no result": the joint getters return it for a stage out of range or a joint number
// without an entry, so test for it before doing arithmetic with the value.
constexpr double kMissingResult = std::numeric_limits<double>::max();

bool HasChain(int kind) {
    return kind == CBoundaryTable::kExternal || kind == CBoundaryTable::kExcavation ||
           kind == CBoundaryTable::kMaterial || kind == CBoundaryTable::kStage;
}

}  // namespace

void QXMesh::BuildLinerChains(const CBoundaryTable& table) {
    // Cleared before the early return, so a mesh without liners ends up with no chains rather than
    // those of an earlier build.
    liner_chains_.clear();
    if (liners_.empty()) return;
    const LinerIndex& index = Liners();
    // The first liner on exactly a to b or b to a, and whether it runs b to a.
    auto liner_on = [&](int a, int b, std::uint8_t& reversed) {
        // Several liners may share a key, so the lowest liner number is kept whatever order the
        // index yields them in. When nothing matches, reversed is left as the caller set it.
        int found = -1;
        const auto range = index.by_nodes.equal_range(NodePairKey(a, b));
        for (auto it = range.first; it != range.second; ++it) {
            const CMeshLinerElement& liner = liners_[std::size_t(it->second)];
            const bool along = liner.first_node == a && liner.last_node == b;
            const bool against = liner.first_node == b && liner.last_node == a;
            if ((along || against) && (found < 0 || it->second < found)) {
                found = it->second;
                reversed = along ? 0 : 1;
            }
        }
        return found;
    };
    // One counter per kind, 0 to 4; the range test on the kind below also keeps this array from
    // being overrun.
    int of_kind[5] = {0, 0, 0, 0, 0};
    std::vector<DPoint> points;
    std::vector<int> ids;
    const int rows = table.GetBoundaryCount();
    for (int row = 0; row < rows; ++row) {
        const int kind = table.GetBoundaryKind(row);
        if (kind < 0 || kind > 4) continue;
        // Counted before any row is skipped, so the number is the row's place among all rows of
        // its kind. If the first material row has no liner, the chain of the second still gets
        // index 1.
        const int kind_index = of_kind[kind]++;
        if (!HasChain(kind)) continue;
        const int n = table.GetBoundaryPoints(row, points);
        // A row whose counts disagree is not read: its ids cannot be matched to its points.
        if (n < 1 || n != int(points.size()) || table.GetBoundaryVertexIds(row, ids) != n || int(ids.size()) != n ||
            table.GetBoundaryVertexCount(row) != n) {
            continue;
        }
        const bool closed = kind == CBoundaryTable::kExternal || kind == CBoundaryTable::kExcavation;
        // A closed boundary has an extra segment from its last point back to the first: 4 points
        // give 4 segments when closed and 3 when open. An open row of one point has none and is
        // dropped below.
        const int segments = closed ? n : n - 1;
        auto ends = [&](int k) { return std::pair(ids[std::size_t(k)], ids[std::size_t((k + 1) % n)]); };
        // One segment with both a mesh edge and a liner is enough to keep the whole row.
        bool carries = false;
        for (int k = 0; k < segments && !carries; ++k) {
            auto [a, b] = ends(k);
            carries = FindEdgeBetweenNodes(a, b) && FindLinerOnNodes(a, b) >= 0;
        }
        if (!carries) continue;
        CLinerChain chain;
        chain.kind = kind;
        chain.index = kind_index;
        chain.points = points;
        // Filled for every segment up front, so bare segments stay in the chain as -1 and segment
        // k still starts at point k.
        chain.liners.assign(std::size_t(segments), -1);
        chain.reversed.assign(std::size_t(segments), 0);
        double walked = 0.0;
        for (int k = 0; k < segments; ++k) {
            const auto [a, b] = ends(k);
            const int liner = liner_on(a, b, chain.reversed[std::size_t(k)]);
            chain.liners[std::size_t(k)] = liner;
            const DPoint& p = points[std::size_t(k)];
            const DPoint& q = points[std::size_t((k + 1) % n)];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (liner >= 0) {
                // Along the boundary's direction, whichever way the liner runs.
                CMeshLinerElement& l = liners_[std::size_t(liner)];
                // With segments 3 and 4 long, the liner on the second gets start 3, end 7 and
                // middle 5. A liner met again in a later row takes that row's distances.
                l.start_distance = walked;
                l.end_distance = walked + length;
                l.mid_distance = walked + length / 2.0;
            }
            // Advances over bare segments too, so distances are measured along the boundary and
            // not along the liners alone.
            walked += length;
        }
        MeshGuardAllocation([&] {
            liner_chains_.push_back(std::move(chain));
            return 0;
        });
    }
}

const CLinerChain* QXMesh::GetLinerChain(int index) const {
    // The pointer goes into the chain list, so it must not be held across another
    // BuildLinerChains.
    return index >= 0 && index < int(liner_chains_.size()) ? &liner_chains_[std::size_t(index)] : nullptr;
}

int QXMesh::GetLinerChainSegmentCount(int index) const {
    const CLinerChain* chain = GetLinerChain(index);
    return chain == nullptr ? 0 : chain->GetSegmentCount();
}

int QXMesh::GetLinerChainPoints(int index, std::vector<DPoint>& points) const {
    points.clear();
    const CLinerChain* chain = GetLinerChain(index);
    if (chain == nullptr) return 0;
    points = chain->points;
    return int(points.size());
}

bool QXMesh::GetLinerChainBoundary(int index, int& kind, int& boundary) const {
    const CLinerChain* chain = GetLinerChain(index);
    if (chain == nullptr) return false;
    kind = chain->kind;
    // This is the place among boundaries of that kind, not the table row. On a bad index both
    // outputs keep their old values.
    boundary = chain->index;
    return true;
}

CMeshJointResult& QXMesh::AppendJointResult(int joint_number) {
    return MeshGuardAllocation([&]() -> CMeshJointResult& {
        // The returned reference points into a growing list: fill it in before appending the next
        // result. The map takes the new place only if the joint number is not in it yet.
        joint_results_.emplace_back();
        joint_results_.back().joint_number = joint_number;
        joint_result_index_.emplace(joint_number, int(joint_results_.size()) - 1);
        return joint_results_.back();
    });
}

namespace {

// The member pointer picks which per-stage array is read, so the four getters share one set of
// checks.
template <class Field>
double JointResultValue(const std::vector<CMeshJointResult>& results, const std::unordered_map<int, int>& index,
                        int joint_number, int stage, Field field) {
    if (stage < 0 || stage >= kStageCount) return kMissingResult;
    const auto it = index.find(joint_number);
    if (it == index.end()) return kMissingResult;
    return (results[std::size_t(it->second)].*field)[std::size_t(stage)];
}

}  // namespace

double QXMesh::GetJointNormalStress(int joint_number, int stage) const {
    return JointResultValue(joint_results_, joint_result_index_, joint_number, stage, &CMeshJointResult::normal_stress);
}

double QXMesh::GetJointShearStress(int joint_number, int stage) const {
    return JointResultValue(joint_results_, joint_result_index_, joint_number, stage, &CMeshJointResult::shear_stress);
}

double QXMesh::GetJointNormalDisplacement(int joint_number, int stage) const {
    return JointResultValue(joint_results_, joint_result_index_, joint_number, stage,
                            &CMeshJointResult::normal_displacement);
}

double QXMesh::GetJointShearDisplacement(int joint_number, int stage) const {
    return JointResultValue(joint_results_, joint_result_index_, joint_number, stage,
                            &CMeshJointResult::shear_displacement);
}

bool QXMesh::FindLinerBetweenNodes(int first, int last, int stage, int& liner, bool& reversed) const {
    liner = -1;
    reversed = false;
    if (stage < 0 || stage >= kStageCount || GetNode(first) == nullptr || GetNode(last) == nullptr) return false;
    std::vector<int> firsts, lasts;
    // Where no group is reported, the node stands as a group of one, so the loops below still run
    // for it.
    if (GetCoincidentGroup(first, firsts, true) == 0) firsts = {first};
    if (GetCoincidentGroup(last, lasts, true) == 0) lasts = {last};
    auto in = [](const std::vector<int>& group, int node) {
        return std::find(group.begin(), group.end(), node) != group.end();
    };
    const LinerIndex& index = Liners();
    for (const int f : firsts) {
        for (const int l : lasts) {
            const auto range = index.by_base.equal_range(NodePairKey(f, l));
            for (auto it = range.first; it != range.second; ++it) {
                // Keeps the lowest liner number across all node pairs: after finding 9, liner 4
                // replaces it, but 12 is passed over. This makes the answer independent of the
                // order within the groups and the index.
                if (liner >= 0 && it->second >= liner) continue;
                const CMeshLinerElement& candidate = liners_[std::size_t(it->second)];
                if (!candidate.IsPresentAt(stage)) continue;
                // Tested first, so a liner that fits both ways is reported as not reversed.
                if (in(firsts, candidate.first_base) && in(lasts, candidate.last_base)) {
                    liner = it->second;
                    reversed = false;
                } else if (in(lasts, candidate.first_base) && in(firsts, candidate.last_base)) {
                    liner = it->second;
                    reversed = true;
                }
            }
        }
    }
    return liner >= 0;
}
