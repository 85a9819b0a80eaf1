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
