#pragma once

#include "framework/core/dpoint.h"

class GKT_EntityManager;
class GKT_Event;

// What the interactive model tools do alike with the view's events.

// The event's point in world units; undefined without a mapper.
DPoint ToolEventPoint(const GKT_Event& event);
// Asks the event's window, when there is one, to repaint.
void RedrawToolWindow(const GKT_Event& event);
// The view's pick: selects the vertices of the slot's entities inside the
// pick box around the event's point; nothing without a mapper.
void SelectVerticesAtEvent(const GKT_Event& event, GKT_EntityManager& manager, int slot);
