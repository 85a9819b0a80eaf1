/*
 * Vets an element's node numbers against the edges already in the mesh and returns the first
 * conflict found as a message. The element's own list is searched for repeats, then its corners
 * are compared with existing midside nodes, then each side with its midside node. The mesh is only
 * queried.
 */
#include "mesh/model/element_nodes_check.h"

#include "mesh/generator/mesh.h"
#include "plat/text.h"

std::string ElementNodesConflict(const QXMesh& mesh, const int* corners, int corner_count, const int* midsides) {
    // Room for four corners and one midside node on each of four sides, so corner_count must not
    // exceed 4.
    int nodes[8];
    int count = 0;
    for (int k = 0; k < corner_count; ++k) nodes[count++] = corners[k];
    for (int k = 0; midsides != nullptr && k < corner_count; ++k)
        if (midsides[k] != -1) nodes[count++] = midsides[k];
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (nodes[i] == nodes[j]) return plat::format_c("node %d is given twice", nodes[i]);
    // A midside node's ring entry is the edge it sits on, which does not end at it.
    for (int k = 0; k < corner_count; ++k) {
        const CMeshEdge* entry = mesh.GetRingEntry(corners[k]);
        if (entry != nullptr && !entry->Touches(corners[k]))
            return plat::format_c("corner %d is the midside node of side %d-%d", corners[k], entry->tail, entry->head);
    }
    for (int k = 0; k < corner_count; ++k) {
        const int a = corners[k], b = corners[(k + 1) % corner_count];
        const int m = midsides != nullptr ? midsides[k] : -1;
        // With edge 5-7 holding midside node 12, an element giving -1 or 13 for that side is
        // refused.
        if (const CMeshEdge* edge = mesh.FindEdge(a, b); edge != nullptr && edge->midside != m) {
            if (edge->midside == -1) return plat::format_c("side %d-%d has no midside node in an element before", a, b);
            return plat::format_c("side %d-%d has midside node %d in an element before", a, b, edge->midside);
        }
        if (m == -1) continue;
        const CMeshEdge* entry = mesh.GetRingEntry(m);
        if (entry == nullptr) continue;
        if (entry->Touches(m)) return plat::format_c("midside node %d is a corner of an element before", m);
        // An entry touching both a and b is this side itself, so sharing its midside node is
        // allowed.
        if (!entry->Touches(a) || !entry->Touches(b))
            return plat::format_c("midside node %d is that of side %d-%d", m, entry->tail, entry->head);
    }
    return std::string();
}
