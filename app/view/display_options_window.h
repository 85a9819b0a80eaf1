#pragma once

#include "app/rollup_window.h"

class CQuarvelView;
class CQuarvelViewOptions;

// The Display Options roll-up as the model views see it: it edits the
// display options of one view at a time, the one that had the focus last.
class CDisplayOptionsWindow : public CRollupWindow {
public:
    // The record and the view that shows it (repainted on every change).
    virtual void SetTarget(CQuarvelViewOptions* options, CQuarvelView* view) = 0;
    // The controls from the target; the window shows itself the first time.
    virtual void LoadFromTarget() = 0;
    // The view goes: the window edits nothing until pointed at another.
    virtual void ForgetView(const CQuarvelView* view) = 0;
};
