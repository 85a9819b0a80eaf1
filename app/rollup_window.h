#pragma once

// A modeless tool window the main frame holds, one of each kind: Assign
// Properties, Display Options, Mesh Setup, the groundwater boundary
// conditions and Show Coordinates. The dialogs that implement it come from
// the dialog providers (app/dialog_providers.h).
class CRollupWindow {
public:
    virtual ~CRollupWindow();
    // Takes the keyboard focus and comes to the front.
    virtual void BringToFront() = 0;
    // Takes the window off the screen; the frame deletes it afterwards.
    virtual void Destroy() = 0;
    // Ends the window's own input in the view (the region input of Mesh
    // Setup, the pick of Assign Properties); with close the frame destroys
    // the window right after.
    virtual void CancelInput(bool close) = 0;
};

// The kinds of roll-up, in the order CMainFrame::CloseRollups closes them.
enum class RollupKind : int { assign = 0, display_options, mesh_setup, groundwater_conditions, show_coordinates };
inline constexpr int kRollupKinds = 5;
