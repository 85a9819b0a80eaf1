#pragma once

// A model document of many small boundaries at real-world coordinates: an
// external box around a grid of excavations, each a regular polygon. The
// benchmarks of picking, moving and copying boundaries measure on it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "bench/new_document.h"
#include "bench/temp_folder.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/entities/poly_line.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/registry_store.h"

namespace bench_document {

// The lower left corner of the grid, and the grid's pitch.
constexpr double kGridX0 = 500000.0, kGridY0 = 4500000.0;
constexpr double kPitch = 10.0;

struct BoundaryGridDocument : NewDocument {
    // columns x rows excavations of vertices_each vertices, a radius of 4
    // units at a pitch of 10, inside an external box with a margin of 10.
    BoundaryGridDocument(int columns, int rows, int vertices_each, const std::string& folder)
        : NewDocument(folder), columns(columns), rows(rows) {
        GKT_EntityManager& manager = doc->get_entity_manager();
        const double width = columns * kPitch, height = rows * kPitch;
        EnterBoundary(manager, std::make_unique<CBound_External>(),
                      {{kGridX0 - 10, kGridY0 - 10}, {kGridX0 + width + 10, kGridY0 - 10},
                       {kGridX0 + width + 10, kGridY0 + height + 10}, {kGridX0 - 10, kGridY0 + height + 10}});
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const DPoint centre = Centre(column, row);
                CPointList points;
                for (int i = 0; i < vertices_each; ++i) {
                    const double a = 2.0 * 3.14159265358979323846 * i / vertices_each;
                    points.append({centre.x + 4.0 * std::cos(a), centre.y + 4.0 * std::sin(a)});
                }
                excavations.push_back(Add<CBound_Excavation>(manager, points));
            }
        manager.sort_by_draw_order();
    }

    static DPoint Centre(int column, int row) { return {kGridX0 + kPitch * (column + 0.5), kGridY0 + kPitch * (row + 0.5)}; }
    // The world box of the grid's cells from (column, row) on, count cells each way.
    static void CellBox(int column, int row, int across, int up, DPoint& lower_left, DPoint& upper_right) {
        lower_left = {kGridX0 + kPitch * column, kGridY0 + kPitch * row};
        upper_right = {lower_left.x + kPitch * across, lower_left.y + kPitch * up};
    }

    int columns = 0, rows = 0;
    // In grid order, row by row.
    std::vector<CBound_Excavation*> excavations;
};

}  // namespace bench_document
