#pragma once

#include <vector>

#include "plat/dialog.h"

// Dialogs whose templates lay several pages of controls out side by side,
// each page in a frame, stack the pages onto one place (the anchor) at run
// time and end their window at a chosen control. Positions are window
// rectangles in screen coordinates; moves keep each control's size. The
// desktop draws a dialog's frame, so the dialog's window rectangle here is
// its client area on the screen. Absent dialogs and controls do nothing.

// Resizes the dialog (its position kept) so that its right edge lies
// right_margin beyond the control's right edge and its bottom edge
// bottom_margin below the control's bottom edge.
void FitDialogToControl(plat::Dialog* dialog, int control_id, int right_margin, int bottom_margin);

// FitDialogToControl with the distance from the dialog's left edge to the
// reference control's left edge as both margins.
void FitDialogToControlWithMargin(plat::Dialog* dialog, int control_id, int reference_id);

// Moves the listed controls by the offset that brings the first of them to
// the anchor's top-left corner (no offset when the first is missing; missing
// controls are skipped). Each control after the first is shown when show is
// set and hidden otherwise; the first is shown only when show is set and
// skip_first is not (with skip_first it is a frame that only places the page).
// Answers count, or 0 for an absent dialog or anchor.
int MoveControlsToAnchor(plat::Dialog* dialog, int anchor_id, const int* control_ids, int count, bool show,
                         bool skip_first);

// Moves the windows by the offset that brings the first of them to the
// anchor's top-left corner (screen coordinates), in the dialog's client
// coordinates; windows that are gone are skipped.
void MoveWindowsToAnchor(plat::Dialog& dialog, const plat::DlgItem& anchor,
                         const std::vector<plat::WindowHandle>& windows);
