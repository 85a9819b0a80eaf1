// The model document's edit of one boundary's vertices in the coordinate table.
#include <string>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"

namespace {

// Compared to the last bit: the table hands back untouched vertices exactly,
// and any typed change, however small against real-world coordinates, is an
// edit.
bool same_points(const CPointList& a, const CPointList& b) {
    if (a.get_count() != b.get_count()) return false;
    for (std::size_t i = 0; i < a.get_count(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

}  // namespace

bool CQuarvelDoc::EditBoundaryCoordinates(GKT_ViewMapper* mapper) {
    if (!app_ || !app_->dialogs().analysis.enter_coordinates) return false;
    GKT_EntityManager& manager = get_entity_manager();
    if (manager.count_marked(kStateSelected) != 1) return false;
    auto* boundary = dynamic_cast<CPolyLine*>(manager.first_marked(kStateSelected));
    if (!boundary) return false;

    // The mode that leads here took the boundaries' snapshot; without one a
    // failed commit could not put them back.
    const bool own_snapshot = !HasBoundarySnapshot();
    if (own_snapshot) TakeBoundarySnapshot();

    // The vertex numbers show while the table is open.
    const bool labels_before = mapper && mapper->get_vertex_label_flag();
    const bool numbers_before = boundary->get_show_vertex_numbers();
    if (mapper) mapper->set_vertex_label_flag(true);
    boundary->set_show_vertex_numbers(true);
    UpdateAllViews(nullptr, 0, nullptr);

    CAnalysisDialogs::CoordinateTable table;
    table.edit = true;
    table.closed = boundary->is_closed();
    boundary->get_vertex_list(table.points);
    const CPointList before = table.points;
    bool committed = false, failed = false;
    if (app_->dialogs().analysis.enter_coordinates(table) && !same_points(table.points, before)) {
        boundary->set_vertex_list(table.points);
        change_flags_.MarkGeometryEdited();
        committed = CommitEdit("Edit boundary coordinates");
        failed = !committed;
    } else if (own_snapshot) {
        DiscardBoundarySnapshot();
    }

    if (mapper) mapper->set_vertex_label_flag(labels_before);
    // A failed commit has put the boundaries back from their snapshot, as
    // they were before the table opened.
    if (!failed && manager.contains(boundary)) boundary->set_show_vertex_numbers(numbers_before);
    UpdateAllViews(nullptr, 0, nullptr);
    return committed;
}
