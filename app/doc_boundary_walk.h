#pragma once

// The walks over the model's boundaries that the document's edits share.
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "model/objects/settings/model_kinds.h"

namespace doc_boundary_walk {

inline bool is_selected(const CEntity& entity) { return entity.test_state_flag(kStateSelected); }

// Every boundary (filter slot 3), in the slot's order.
inline std::vector<CPolyLine*> boundaries(GKT_EntityManager& manager) {
    std::vector<CPolyLine*> out;
    CFilterSlotIterator slot(manager, kSlotAllBoundaries);
    for (CEntity* e = slot.First(); e; e = slot.Next())
        if (auto* line = dynamic_cast<CPolyLine*>(e)) out.push_back(line);
    return out;
}

// The entities of the kind, whatever their state.
inline int count_of_kind(GKT_EntityManager& manager, int kind) {
    int count = 0;
    for (CEntity* e : manager.entities())
        if (e->get_type_code() == kind) ++count;
    return count;
}

// The start vertex of segment i (the last vertex for the closing segment 0).
inline int segment_start(const CPolyLine& line, int i) { return i == 0 ? line.get_last_index() : i - 1; }

// The segments of a polyline in vertex order: 1 .. last, then the closing
// segment 0 only when closed.
template <class Visit>
void for_each_segment(const CPolyLine& line, Visit visit) {
    for (int i = 1; i < line.get_vertex_count(); ++i) visit(i);
    if (line.is_closed() && line.get_vertex_count() > 2) visit(0);
}

}  // namespace doc_boundary_walk
