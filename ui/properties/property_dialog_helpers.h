#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat {
class Dialog;
class DlgItem;
class ImageList;
struct NotifyMessage;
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

// The chosen tab shows the name as it is typed (the record takes it when
// stored). True: handled.
bool ShowNameOnTab(plat::Dialog& dialog, int tabs_id, int name_id);
// The chosen tab's swatch shows the colour picked. True: handled.
bool ShowColourOnTab(plat::DlgItem* tabs, CTabColorImageList& swatches, plat::Colour colour);
// A tab strip's change of tab: the shown record is left only when leave
// stores it; the record of the tab chosen then becomes the current one and
// show shows it. True: handled.
bool ChangePropertyTab(const plat::NotifyMessage& message, long& result, plat::DlgItem* tabs, int& current,
                       const std::function<bool()>& leave, const std::function<void()>& show);
// "Show only used" clicked: the check goes back when leave does not store
// the shown record; otherwise a turned-on filter may move the current record
// to a used one and rebuild makes the tabs anew and shows the current record.
void ToggleUsedOnly(plat::Dialog& dialog, int check_id, const std::vector<std::uint8_t>& used, int& current,
                    const std::function<bool()>& leave, const std::function<void()>& rebuild);

// Fills the drop-down list with one item per record, the record's index as
// the item's data, and the image list with their swatches in the same
// order; selects the record of the index, or the first when the index lies
// outside the table. Answers the index selected (-1 for an empty table).
int FillPropertyList(plat::DlgItem* list, plat::ImageList& swatches, const std::vector<PropertyEntry>& entries,
                     int index);
// The record index of the list's selection; -1 when nothing is selected.
int SelectedProperty(const plat::DlgItem* list);
