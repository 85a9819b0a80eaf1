#pragma once

#include "app/rollup_window.h"

// The Mesh Setup roll-up as the model view's region modes see it: the view
// picks and draws the discretization regions, the window keeps its grid in
// step with them.
class CMeshSetupWindow : public CRollupWindow {
public:
    // The rows of the regions whose selected flag is set become selected.
    virtual void SyncSelectionFromModel() = 0;
    // The last grid row's element length, when it is a number, replaces
    // length (the caller's default, -1).
    virtual void ValidateLastRowCell(double& length) = 0;
    // A row for the region just added last to the discretization.
    virtual void AddRegionRow() = 0;
};
