#pragma once

#include <vector>

#include "framework/core/dpoint.h"

// The boundaries of a project file as its reader rebuilt them, one row per
// boundary in reading order, each with its vertices in drawing order and the
// mesh node each vertex became. The project-file reader implements it; the
// mesh ties the liners it read back to their model boundaries through it.
class CBoundaryTable {
public:
    // The row kinds.
    enum : int { kExternal = 0, kExcavation = 1, kJoint = 2, kMaterial = 3, kStage = 4 };

    virtual ~CBoundaryTable() = default;

    virtual int GetBoundaryCount() const = 0;
    virtual int GetBoundaryVertexCount(int row) const = 0;
    virtual int GetBoundaryKind(int row) const = 0;
    // The row's vertices in drawing order; their number.
    virtual int GetBoundaryPoints(int row, std::vector<DPoint>& points) const = 0;
    // The mesh node number of each vertex, in the same order; their number.
    virtual int GetBoundaryVertexIds(int row, std::vector<int>& ids) const = 0;
};
