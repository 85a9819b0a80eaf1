#pragma once

#include "app/rollup_window.h"

// The Set Boundary Conditions roll-up as the model view's groundwater modes
// see it: the window keeps its controls, the view picks, and Enter applies
// what the controls say.
class CGroundwaterConditionsWindow : public CRollupWindow {
public:
    // The controls into the document's groundwater choice (kind, value,
    // seepage face, selection mode, propagation); false, having said why,
    // when a control holds what the choice cannot take.
    virtual bool StoreSettings() = 0;
};
