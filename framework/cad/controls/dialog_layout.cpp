/*
 * Moves pages of controls by one shared offset and sizes a dialog to end at a chosen control.
 * MoveControlsToAnchor turns ids into handles and leaves the moving to MoveWindowsToAnchor, which
 * measures the offset from the first window and applies it to the whole list. Rectangles are read
 * in screen pixels and turned into client coordinates just before a move.
 */
#include "framework/cad/controls/dialog_layout.h"

#include <vector>

namespace {

plat::DlgItem* control_of(plat::WindowHandle handle) {
    return dynamic_cast<plat::DlgItem*>(plat::window_from_handle(handle));
}

// The control moved by the offset (screen pixels), its size kept.
void move_by(plat::Dialog& dialog, plat::DlgItem& control, plat::Point offset) {
    // MoveWindow takes the dialog's client coordinates, so the shifted screen corner is converted
    // first; width and height carry over unchanged.
    const plat::Rect r = control.GetWindowRect();
    const plat::Point to = dialog.ScreenToClient({r.left + offset.x, r.top + offset.y});
    control.MoveWindow({to.x, to.y, to.x + r.width(), to.y + r.height()});
}

// With the anchor at (20,30) and the first window at (420,30) the offset is (-400,0), so a control
// at (430,50) lands at (30,50).
plat::Point offset_to(const plat::DlgItem& anchor, const plat::DlgItem& first) {
    const plat::Rect a = anchor.GetWindowRect();
    const plat::Rect f = first.GetWindowRect();
    return {a.left - f.left, a.top - f.top};
}

}  // namespace

void FitDialogToControl(plat::Dialog* dialog, int control_id, int right_margin, int bottom_margin) {
    if (!dialog || !dialog->has_window()) return;
    const plat::DlgItem* control = dialog->GetDlgItem(control_id);
    if (!control) return;
    const plat::Rect window = dialog->GetClientScreenRect();
    const plat::Rect r = control->GetWindowRect();
    // A dialog at left 100, a control ending at 400 and a margin of 10 give a client width of 310.
    dialog->SetClientSize({r.right + right_margin - window.left, r.bottom + bottom_margin - window.top});
}

void FitDialogToControlWithMargin(plat::Dialog* dialog, int control_id, int reference_id) {
    if (!dialog || !dialog->has_window()) return;
    const plat::DlgItem* reference = dialog->GetDlgItem(reference_id);
    if (!reference) return;
    const int margin = reference->GetWindowRect().left - dialog->GetClientScreenRect().left;
    FitDialogToControl(dialog, control_id, margin, margin);
}

void MoveWindowsToAnchor(plat::Dialog& dialog, const plat::DlgItem& anchor,
                         const std::vector<plat::WindowHandle>& windows) {
    const plat::DlgItem* first = windows.empty() ? nullptr : control_of(windows.front());
    if (!first) return;
    // Measured once before the loop: the first window moves too, and measuring again after that
    // would give no offset for the rest.
    const plat::Point offset = offset_to(anchor, *first);
    if (offset.x == 0 && offset.y == 0) return;
    for (const plat::WindowHandle handle : windows)
        if (plat::DlgItem* control = control_of(handle)) move_by(dialog, *control, offset);
}

int MoveControlsToAnchor(plat::Dialog* dialog, int anchor_id, const int* control_ids, int count, bool show,
                         bool skip_first) {
    if (!dialog || !dialog->has_window() || !control_ids || count <= 0) return 0;
    const plat::DlgItem* anchor = dialog->GetDlgItem(anchor_id);
    if (!anchor) return 0;
    std::vector<plat::WindowHandle> windows;
    windows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const plat::DlgItem* control = dialog->GetDlgItem(control_ids[i]);
        // A missing control keeps its slot as 0, so index i means the same control in both loops
        // and the second never takes the first one's role.
        windows.push_back(control ? control->GetSafeHwnd() : 0);
    }
    MoveWindowsToAnchor(*dialog, *anchor, windows);
    for (int i = 0; i < count; ++i) {
        plat::DlgItem* control = control_of(windows[static_cast<std::size_t>(i)]);
        if (!control) continue;
        const bool shown = show && (i > 0 || !skip_first);
        control->ShowWindow(shown ? plat::SW_SHOW : plat::SW_HIDE);
    }
    return count;
}
