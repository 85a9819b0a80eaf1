#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/cad/controls/tab_color_image_list.h"
#include "plat/dialog.h"
#include "plat/types.h"

// The record tabs of a property dialog: a tab a record, with its name, its
// colour swatch and its index as item data.
struct RecordTab {
    std::string name;
    plat::Colour colour = 0;
};

// True when the record is marked used.
bool RecordUsed(const std::vector<std::uint8_t>& used, int index);

// Fills the tabs afresh: every record, or only the used ones when used_only
// is set and any record is used.
void FillRecordTabs(plat::DlgItem& tabs, CTabColorImageList& swatches, const std::vector<RecordTab>& records,
                    const std::vector<std::uint8_t>& used, bool used_only);

// Selects the tab of the record; without one the first tab, whose record
// becomes current.
void SelectRecordTab(plat::DlgItem& tabs, int index, int& current);

// The record to show when the used-only filter changes: the current one,
// unless the filter hides it, then the first used record.
int RecordShownByFilter(const std::vector<std::uint8_t>& used, int record_count, int current, bool used_only);
