#include "framework/cad/controls/control_groups.h"

#include "framework/cad/controls/dialog_layout.h"

namespace {

plat::DlgItem* group_window(plat::WindowHandle handle) {
    return dynamic_cast<plat::DlgItem*>(plat::window_from_handle(handle));
}

}  // namespace

CControlGroups::~CControlGroups() = default;

void CControlGroups::Init(plat::Dialog* dialog, int anchor_id, bool skip_first) {
    dialog_ = dialog;
    anchor_id_ = anchor_id;
    skip_first_ = skip_first;
}

void CControlGroups::InitTabbed(plat::Dialog* dialog, int anchor_id, plat::DlgItem* tab) {
    Init(dialog, anchor_id, true);
    tab_ = tab;
}

void CControlGroups::AddGroup(int frame_id, int key) {
    if (!dialog_ || anchor_id_ == 0) return;
    const plat::DlgItem* anchor = dialog_->GetDlgItem(anchor_id_);
    const plat::DlgItem* frame = dialog_->GetDlgItem(frame_id);
    if (!anchor || !frame) return;
    auto group = std::make_unique<ControlGroup>();
    group->frame_id = frame_id;
    group->key = key;
    group->windows.push_back(frame->GetSafeHwnd());
    // Both corners inside, with the frame's right and bottom edges outside:
    // the bottom-right corner of a rectangle is its first point outside.
    const plat::Rect inside = frame->GetWindowRect();
    for (const auto& child : dialog_->items()) {
        if (child.get() == frame) continue;
        const plat::Rect r = child->GetWindowRect();
        if (inside.contains({r.left, r.top}) && inside.contains({r.right, r.bottom}))
            group->windows.push_back(child->GetSafeHwnd());
    }
    MoveWindowsToAnchor(*dialog_, *anchor, group->windows);
    groups_.push_back(std::move(group));
}

void CControlGroups::AddTabbedGroup(int frame_id) {
    if (!tab_ || !dialog_) return;
    const plat::DlgItem* frame = dialog_->GetDlgItem(frame_id);
    if (!frame || frame->GetWindowText().empty()) return;
    const int key = static_cast<int>(groups_.size());
    AddGroup(frame_id, key);
    // A tab only for a page that was made, so that tab indexes stay the keys.
    if (static_cast<int>(groups_.size()) == key + 1) tab_->InsertItem(key, frame->GetWindowText());
}

void CControlGroups::show_group(const ControlGroup& group, bool show) const {
    for (std::size_t i = skip_first_ ? 1 : 0; i < group.windows.size(); ++i)
        if (plat::DlgItem* control = group_window(group.windows[i]))
            control->ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
}

void CControlGroups::ShowOnlyGroup(int key) {
    // Hidden first, so that a control shared with the shown group ends visible.
    for (const auto& group : groups_)
        if (group->key != key) show_group(*group, false);
    for (const auto& group : groups_)
        if (group->key == key) show_group(*group, true);
}

void CControlGroups::EnableGroup(int key, bool enable) {
    for (const auto& group : groups_) {
        if (group->key != key) continue;
        for (std::size_t i = skip_first_ ? 1 : 0; i < group->windows.size(); ++i)
            if (plat::DlgItem* control = group_window(group->windows[i])) control->EnableWindow(enable);
        return;
    }
}

int CControlGroups::KeyOfFrame(int frame_id) const {
    for (const auto& group : groups_)
        if (group->frame_id == frame_id) return group->key;
    return -1;
}

void CControlGroups::RemoveControl(int key, int control_id) {
    if (!dialog_) return;
    const plat::DlgItem* control = dialog_->GetDlgItem(control_id);
    if (!control) return;
    const plat::WindowHandle handle = control->GetSafeHwnd();
    for (const auto& group : groups_) {
        if (group->key != key) continue;
        for (auto it = group->windows.begin() + 1; it < group->windows.end(); ++it)
            if (*it == handle) {
                group->windows.erase(it);
                return;
            }
    }
}
