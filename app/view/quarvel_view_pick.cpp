#include "app/view/quarvel_view.h"

#include "framework/cad/interaction/event.h"

// No mode picks or moves yet: every event goes on to the framework.
bool CQuarvelView::PickByWindow(GKT_Event&) { return false; }

bool CQuarvelView::ModeMoveBoundaries(GKT_Event&) { return false; }
