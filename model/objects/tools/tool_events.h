#pragma once

#include <functional>

#include "framework/core/dpoint.h"

class GKT_EntityManager;
class GKT_Event;

// What the model's interactive tools take from the view's input events.

// The event's point in world units; undefined without a mapper.
DPoint WorldPointOf(const GKT_Event& event);
// Asks the event's window to repaint.
void RedrawEventWindow(const GKT_Event& event);
// The view's pick of a start vertex: the vertices of the slot's entities in
// the pick box around the click become selected. False without a mapper.
bool SelectVerticesAtClick(const GKT_Event& event, GKT_EntityManager& manager, int slot);
// The tools' escape: cancel runs, the event is handled with the cancelled
// result and the window repaints.
void CancelByEvent(GKT_Event& event, const std::function<void()>& cancel);
// The tools' mouse move: handled; while tracking, move gets the event's world
// point (none when it is undefined) and the window repaints.
void MoveByEvent(GKT_Event& event, bool tracking, const std::function<void(DPoint&)>& move);
