/*
 * Turns view events into world points, vertex selection, cancelling and tracked moves for
 * interactive tools, repainting the event's window after a cancel or a completed move.
 */
#include "model/objects/tools/tool_events.h"

#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/view_mapper.h"
#include "plat/window.h"

DPoint WorldPointOf(const GKT_Event& event) {
    // A world point carried by the event wins over one converted from the device point.
    if (event.has_world_point()) return event.get_world_point();
    const GKT_ViewMapper* mapper = event.get_mapper();
    const plat::Point p = event.get_device_point();
    return mapper ? mapper->device_to_world(p.x, p.y) : UndefinedPoint();
}

void RedrawEventWindow(const GKT_Event& event) {
    if (plat::Wnd* window = event.get_window()) window->Invalidate(false);
}

bool SelectVerticesAtClick(const GKT_Event& event, GKT_EntityManager& manager, int slot) {
    GKT_ViewMapper* mapper = event.get_mapper();
    if (!mapper) return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    mapper->get_pick_rect(event.get_device_point(), x1, y1, x2, y2);
    std::vector<CEntity*> entities;
    CFilterSlotIterator(manager, slot).CollectAll(entities);
    // The y values come before the x values here, unlike in get_pick_rect. The function returns
    // true even if no vertex was in the box.
    for (CEntity* e : entities) e->select_vertices_in_window(kOpSet, y1, x1, y2, x2);
    return true;
}

void CancelByEvent(GKT_Event& event, const std::function<void()>& cancel) {
    cancel();
    event.set_result(GKT_RESULT_CANCELLED);
    event.set_handled(true);
    RedrawEventWindow(event);
}

void MoveByEvent(GKT_Event& event, bool tracking, const std::function<void(DPoint&)>& move) {
    event.set_handled(true);
    if (!tracking) return;
    DPoint point = WorldPointOf(event);
    // The event is already marked handled, but move is not called and nothing repaints.
    if (IsUndefinedPoint(point)) return;
    move(point);
    RedrawEventWindow(event);
}
