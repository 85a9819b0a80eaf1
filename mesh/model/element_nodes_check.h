#pragma once

#include <string>

class QXMesh;

// Why an element on these nodes, added to the mesh as it stands, would
// break its rings of edges: a node given twice, a corner that is the midside
// node of an edge, a midside node that is a corner or the midside node of
// another side, or a side whose edge has another midside node (or none where
// this element gives one, or one where it gives none). Empty when the
// element can be added. midsides: one per side (side k from corner k to the
// next), null or all -1 for a linear element. For the readers of mesh files,
// whose node numbers come from the file.
std::string ElementNodesConflict(const QXMesh& mesh, const int* corners, int corner_count, const int* midsides);
