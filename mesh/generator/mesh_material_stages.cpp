#include <algorithm>

#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"

namespace {

bool IsModelElement(const CMeshElement* element) { return element != nullptr && !element->outside; }

}  // namespace

bool QXMesh::GetEdgeExposedStages(const DPoint& a, const DPoint& b, std::vector<std::uint8_t>& flags) {
    flags.assign(kStageCount, 0);
    const int first = FindNodeAt(a.x, a.y, 4, -1.0);
    const int second = first < 0 ? -1 : FindNodeAt(b.x, b.y, 4, -1.0);
    if (second < 0 || second == first) return false;
    const CMeshEdge* edge = FindEdge(first, second);
    if (edge == nullptr || !IsModelElement(edge->left) || !IsModelElement(edge->right)) return false;
    for (int s = 0; s < kStageCount; ++s) {
        if (edge->left->materials.Get(s) < 1 || edge->right->materials.Get(s) < 1) flags[std::size_t(s)] = 1;
    }
    return true;
}

void QXMesh::GetStagesNodeUnused(int node, std::vector<std::uint8_t>& flags, int length) const {
    const int count = std::clamp(length, 0, int(kStageCount));
    flags.assign(std::size_t(count), 1);
    const CMeshEdge* start = GetRingEntry(node);
    // A midside node is no element's corner; its ring entry is the edge it
    // sits on, whose ring is another node's.
    if (start == nullptr || GetNode(node) == nullptr || GetNode(node)->midside) return;
    // Every element at the node follows exactly one edge of its ring.
    const CMeshEdge* edge = start;
    do {
        const CMeshElement* element = edge->ElementAfter(node);
        if (IsModelElement(element)) {
            for (int s = 0; s < count; ++s) {
                if (element->materials.Get(s) != 0) flags[std::size_t(s)] = 0;
            }
        }
        edge = edge->NextAt(node);
    } while (edge != nullptr && edge != start);
}
