#include "model/objects/settings/keyed_vertices.h"

#include <cmath>

#include "framework/core/file_section.h"
#include "plat/text.h"

CPointList ReadKeyedVertices(GKT_FileSection& section, std::size_t min_count, std::size_t max_count,
                             const char* what) {
    CPointList vertices;
    if (!section.exchange_point_array("vertices", vertices, true)) section.throw_error("missing \"vertices\"");
    const std::size_t n = vertices.get_count();
    if (n < min_count || n > max_count) {
        section.throw_error(min_count == max_count
                                ? plat::format_c("vertices: %s has %zu points, found %zu", what, min_count, n)
                                : plat::format_c("vertices: %s needs at least %zu points, found %zu", what,
                                                 min_count, n));
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y))
            section.throw_error(plat::format_c("vertices: point %zu is not a finite number", i));
    }
    return vertices;
}
