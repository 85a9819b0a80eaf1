#pragma once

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
