#pragma once

#include <memory>
#include <vector>

#include "plat/dialog.h"

// A page of controls: the frame it was built from and the controls inside
// that frame in the template.
struct ControlGroup {
    int frame_id = 0;
    // The caller's key; in tabbed use the tab's index.
    int key = 0;
    // The frame first, then the controls inside it in the dialog's child order.
    std::vector<plat::WindowHandle> windows;
};

// Pages of a dialog's controls by key: each page is built from a frame (a
// group box or a static rectangle) and the controls inside it, moved to one
// anchor, and shown, hidden, enabled or disabled as one. In tabbed use each
// page gets a tab with its frame's caption, and the frames themselves keep
// whatever visibility and state they have.
class CControlGroups {
public:
    CControlGroups() = default;
    virtual ~CControlGroups();
    CControlGroups(const CControlGroups&) = delete;
    CControlGroups& operator=(const CControlGroups&) = delete;

    // With skip_first, showing, hiding, enabling and disabling leave each
    // group's first window (its frame) alone.
    void Init(plat::Dialog* dialog, int anchor_id, bool skip_first);
    // Init with skip_first set; the tab control's tabs select the groups.
    void InitTabbed(plat::Dialog* dialog, int anchor_id, plat::DlgItem* tab);

    // Builds a group from the frame and the controls whose window rectangle
    // lies inside the frame's (a control touching its right or bottom edge
    // does not), and moves it to the anchor. Nothing without a dialog, an
    // anchor or the frame.
    void AddGroup(int frame_id, int key);
    // With a tab control and a frame that has a caption: the group keyed by
    // the number of groups so far, and a tab with the frame's caption
    // inserted at that index.
    void AddTabbedGroup(int frame_id);

    void SelectGroup(int key) { ShowOnlyGroup(key); }
    // Shows the groups with the key and hides the others; a control in
    // several groups shows when one of them does.
    void ShowOnlyGroup(int key);
    // Enables or disables the first group with the key.
    void EnableGroup(int key, bool enable);
    // The key of the first group built from the frame, or -1.
    int KeyOfFrame(int frame_id) const;
    // Takes the control out of the first group with the key that holds it,
    // so that the group no longer shows, hides or enables it. A group's
    // frame stays.
    void RemoveControl(int key, int control_id);

    const std::vector<std::unique_ptr<ControlGroup>>& groups() const { return groups_; }
    plat::DlgItem* tab() const { return tab_; }
    bool skip_first() const { return skip_first_; }

private:
    void show_group(const ControlGroup& group, bool show) const;

    plat::DlgItem* tab_ = nullptr;
    bool skip_first_ = false;
    plat::Dialog* dialog_ = nullptr;
    int anchor_id_ = 0;
    std::vector<std::unique_ptr<ControlGroup>> groups_;
};
