#pragma once

#include <cstddef>
#include <vector>

#include "framework/cad/controls/tab_color_image_list.h"
#include "model/objects/settings/material_properties.h"
#include "plat/dialog.h"

// What the dialogs that edit each material's own values share: their tab
// strip of materials and their advanced part below the buttons.

// One tab per material, its name and a swatch of its colour, the tab's item
// data its index; the first tab selected.
void FillMaterialTabs(plat::DlgItem* tabs, CTabColorImageList& swatches,
                      const std::vector<CMaterialProperties>& materials);
// The index of the material the tab stands for, below count; -1 for none.
int MaterialOfTab(const plat::DlgItem* tabs, int tab, std::size_t count);

// Shows or hides the part's controls, the dialog growing or shrinking by
// the height of the hidden marker that spans the part.
void ShowAdvancedPart(plat::Dialog& dialog, const std::vector<int>& ids, int marker, bool show);
