#include "ui/properties/property_dialog_helpers.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "plat/dialog.h"
#include "plat/image_list.h"
#include "plat/text.h"

bool AnyPropertyUsed(const std::vector<std::uint8_t>& used) {
    return std::any_of(used.begin(), used.end(), [](std::uint8_t u) { return u != 0; });
}

bool IsPropertyUsed(const std::vector<std::uint8_t>& used, int index) {
    return index >= 0 && std::size_t(index) < used.size() && used[std::size_t(index)] != 0;
}

void BuildPropertyTabs(plat::DlgItem* tabs, CTabColorImageList& swatches, const std::vector<PropertyEntry>& entries,
                       const std::vector<std::uint8_t>& used, bool filter, int& current) {
    if (!tabs) return;
    tabs->DeleteAllItems();
    swatches.AttachToTab(tabs, false);
    const bool any = AnyPropertyUsed(used);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (filter && any && !IsPropertyUsed(used, int(i))) continue;
        const int tab = tabs->InsertItem(tabs->GetItemCount(), entries[i].name);
        tabs->SetItemData(tab, long(i));
        swatches.SetTabColor(tab, entries[i].colour, false);
    }
    SelectPropertyTab(tabs, current, current);
}

void SelectPropertyTab(plat::DlgItem* tabs, int index, int& current) {
    if (!tabs) return;
    for (int t = 0; t < tabs->GetItemCount(); ++t)
        if (tabs->GetItemData(t) == index) {
            tabs->SetCurSel(t);
            return;
        }
    if (tabs->GetItemCount() == 0) return;
    tabs->SetCurSel(0);
    current = int(tabs->GetItemData(0));
}

int FirstShownWithFilter(const std::vector<std::uint8_t>& used, int current) {
    if (!AnyPropertyUsed(used) || IsPropertyUsed(used, current)) return current;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i]) return int(i);
    return current;
}

bool ShowNameOnTab(plat::Dialog& dialog, int tabs_id, int name_id) {
    plat::DlgItem* tabs = dialog.GetDlgItem(tabs_id);
    if (tabs->GetCurSel() >= 0) tabs->SetItemText(tabs->GetCurSel(), 0, dialog.GetDlgItemText(name_id));
    return true;
}

bool ShowColourOnTab(plat::DlgItem* tabs, CTabColorImageList& swatches, plat::Colour colour) {
    if (tabs->GetCurSel() >= 0) swatches.SetTabColor(tabs->GetCurSel(), colour, true);
    return true;
}

bool ChangePropertyTab(const plat::NotifyMessage& message, long& result, plat::DlgItem* tabs, int& current,
                       const std::function<bool()>& leave, const std::function<void()>& show) {
    if (message.code == plat::TCN_SELCHANGING) {
        result = leave() ? 0 : 1;
        return true;
    }
    if (message.code == plat::TCN_SELCHANGE) {
        current = tabs->GetCurSel() >= 0 ? int(tabs->GetItemData(tabs->GetCurSel())) : 0;
        show();
    }
    return true;
}

void ToggleUsedOnly(plat::Dialog& dialog, int check_id, const std::vector<std::uint8_t>& used, int& current,
                    const std::function<bool()>& leave, const std::function<void()>& rebuild) {
    if (!leave()) {
        // The filter stays as it was.
        dialog.CheckDlgButton(check_id,
                              dialog.IsDlgButtonChecked(check_id) ? plat::BST_UNCHECKED : plat::BST_CHECKED);
        return;
    }
    if (dialog.IsDlgButtonChecked(check_id) == plat::BST_CHECKED) current = FirstShownWithFilter(used, current);
    rebuild();
}

int FillPropertyList(plat::DlgItem* list, plat::ImageList& swatches, const std::vector<PropertyEntry>& entries,
                     int index) {
    if (!list) return -1;
    list->ResetContent();
    swatches.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, int(entries.size()), 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ComboAddItem(list, entries[i].name, long(i));
        AddColorSwatchImage16(swatches, entries[i].colour, i == 0, kSwatchWindowBackground);
    }
    if (entries.empty()) return -1;
    if (index < 0 || std::size_t(index) >= entries.size()) index = 0;
    list->SetCurSel(index);
    return index;
}

int SelectedProperty(const plat::DlgItem* list) { return list ? int(ComboGetSelData(list)) : -1; }
