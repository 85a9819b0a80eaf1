#include "ui/properties/record_tabs.h"

bool RecordUsed(const std::vector<std::uint8_t>& used, int index) {
    return index >= 0 && std::size_t(index) < used.size() && used[std::size_t(index)] != 0;
}

void FillRecordTabs(plat::DlgItem& tabs, CTabColorImageList& swatches, const std::vector<RecordTab>& records,
                    const std::vector<std::uint8_t>& used, bool used_only) {
    tabs.DeleteAllItems();
    swatches.AttachToTab(&tabs, false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (used_only && !RecordUsed(used, int(i))) continue;
        const int tab = tabs.InsertItem(tabs.GetItemCount(), records[i].name);
        tabs.SetItemData(tab, long(i));
        swatches.SetTabColor(tab, records[i].colour, false);
    }
}

void SelectRecordTab(plat::DlgItem& tabs, int index, int& current) {
    for (int t = 0; t < tabs.GetItemCount(); ++t)
        if (tabs.GetItemData(t) == index) {
            tabs.SetCurSel(t);
            return;
        }
    if (tabs.GetItemCount() == 0) return;
    tabs.SetCurSel(0);
    current = int(tabs.GetItemData(0));
}

int RecordShownByFilter(const std::vector<std::uint8_t>& used, int record_count, int current, bool used_only) {
    if (!used_only || RecordUsed(used, current)) return current;
    for (int i = 0; i < record_count; ++i)
        if (RecordUsed(used, i)) return i;
    return current;
}
