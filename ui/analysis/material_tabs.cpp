#include "ui/analysis/material_tabs.h"

#include "plat/window_placement_target.h"

void FillMaterialTabs(plat::DlgItem* tabs, CTabColorImageList& swatches,
                      const std::vector<CMaterialProperties>& materials) {
    if (!tabs) return;
    tabs->DeleteAllItems();
    swatches.AttachToTab(tabs, false);
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const int tab = tabs->InsertItem(tabs->GetItemCount(), materials[i].name);
        tabs->SetItemData(tab, long(i));
        swatches.SetTabColor(tab, materials[i].colour, false);
    }
    if (tabs->GetItemCount() > 0) tabs->SetCurSel(0);
}

int MaterialOfTab(const plat::DlgItem* tabs, int tab, std::size_t count) {
    if (!tabs || tab < 0 || tab >= tabs->GetItemCount()) return -1;
    const long index = tabs->GetItemData(tab);
    return index >= 0 && index < long(count) ? int(index) : -1;
}

void ShowAdvancedPart(plat::Dialog& dialog, const std::vector<int>& ids, int marker, bool show) {
    for (const int id : ids)
        if (plat::DlgItem* item = dialog.GetDlgItem(id)) item->ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
    if (const plat::DlgItem* part = dialog.GetDlgItem(marker)) {
        const plat::Size size = dialog.client_size();
        dialog.SetClientSize({size.cx, size.cy + (show ? 1 : -1) * part->rect().height()});
    }
}
