#pragma once

#include <string>

#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "model/objects/meshable_poly.h"

// Writes and reads boundaries in their keyed form as the model file holds
// them, inside a "boundary 1" section.
inline std::string WriteKeyed(CQuarvelMeshablePoly& boundary) {
    GKT_FileSection section(false, "boundary %d", 1);
    boundary.TransferKeyed(section);
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

// text as WriteKeyed gives it (its start line is skipped, as the file's
// reader does before it hands the section over).
inline void ReadKeyed(const std::string& text, CQuarvelMeshablePoly& boundary) {
    GKT_TextFile file;
    file.open_text(text.substr(text.find('\n') + 1));
    GKT_FileSection section(true, "boundary %d", 1);
    section.exchange_with_file(file);
    boundary.TransferKeyed(section);
}

inline void SetVertices(CPolyLine& line, const CPointList& points) { line.set_vertex_list(points); }
