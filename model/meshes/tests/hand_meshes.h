#pragma once

// Small meshes built element by element, each where the test wants it.

#include <array>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"

namespace model_mesh_test {

// Adds the triangle as given (counter-clockwise or not, degenerate or not)
// on nodes of its own.
inline CMeshElement* AddLooseTriangle(QXMesh& mesh, const DPoint& a, const DPoint& b, const DPoint& c,
                                      int material = 1) {
    const int na = mesh.AddNode(a.x, a.y, false, false);
    const int nb = mesh.AddNode(b.x, b.y, false, false);
    const int nc = mesh.AddNode(c.x, c.y, false, false);
    return mesh.AddTriangle3(na, nb, nc, material, true);
}

// columns x rows unit squares from the origin, as 4-noded quadrilaterals,
// row by row from the bottom left. The node indices by (column, row).
inline std::vector<std::vector<int>> AddQuadGrid(QXMesh& mesh, const DPoint& origin, int columns, int rows,
                                                 double size = 1.0) {
    std::vector<std::vector<int>> node(std::size_t(columns + 1), std::vector<int>(std::size_t(rows + 1)));
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const bool boundary = i == 0 || j == 0 || i == columns || j == rows;
            node[std::size_t(i)][std::size_t(j)] =
                mesh.AddNode(origin.x + i * size, origin.y + j * size, boundary, false);
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const auto at = [&](int a, int b) { return node[std::size_t(a)][std::size_t(b)]; };
            mesh.AddQuad4(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), 1);
        }
    }
    return node;
}

}  // namespace model_mesh_test
