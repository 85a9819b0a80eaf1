#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat {
class Dialog;
class DlgItem;
class ImageList;
}  // namespace plat
class CTabColorImageList;

// What the property dialogs share: the tab strip of a property table and
// the list of a table's records with their colour swatches.

// One record as a tab or a list item shows it.
struct PropertyEntry {
    std::string name;
    plat::Colour colour = 0;
};

template <class Record>
std::vector<PropertyEntry> PropertyEntries(const std::vector<Record>& records) {
    std::vector<PropertyEntry> entries;
    entries.reserve(records.size());
    for (const Record& record : records) {
        // Materials keep their name as a field, the other records behind GetName.
        if constexpr (requires { record.GetName(); }) entries.push_back({record.GetName(), record.colour});
        else entries.push_back({record.name, record.colour});
    }
    return entries;
}

bool AnyPropertyUsed(const std::vector<std::uint8_t>& used);
bool IsPropertyUsed(const std::vector<std::uint8_t>& used, int index);

// One tab per record, or per used record with the filter on (when any is
// used), the record's index as the tab's data and its colour's swatch;
// selects the current record's tab, or the first tab, whose record becomes
// the current one.
void BuildPropertyTabs(plat::DlgItem* tabs, CTabColorImageList& swatches, const std::vector<PropertyEntry>& entries,
                       const std::vector<std::uint8_t>& used, bool filter, int& current);
// Selects the tab of the record of the index; without one the first tab,
// whose record becomes the current one.
void SelectPropertyTab(plat::DlgItem* tabs, int index, int& current);
// The record a turned-on filter shows: the current one when used, else the
// first used one.
int FirstShownWithFilter(const std::vector<std::uint8_t>& used, int current);

// Fills the drop-down list with one item per record, the record's index as
// the item's data, and the image list with their swatches in the same
// order; selects the record of the index, or the first when the index lies
// outside the table. Answers the index selected (-1 for an empty table).
int FillPropertyList(plat::DlgItem* list, plat::ImageList& swatches, const std::vector<PropertyEntry>& entries,
                     int index);
// The record index of the list's selection; -1 when nothing is selected.
int SelectedProperty(const plat::DlgItem* list);
