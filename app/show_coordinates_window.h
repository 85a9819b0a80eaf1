#pragma once

#include "app/rollup_window.h"

class GKT_EntityManager;
class GKT_Event;

// The Show Coordinates roll-up as the model view's coordinate mode sees it:
// the view hands it the mode's events and the window picks the objects and
// lists their coordinates.
class CShowCoordinatesWindow : public CRollupWindow {
public:
    // True when the window took the event.
    virtual bool HandlePick(GKT_Event& event, GKT_EntityManager& manager) = 0;
};
