#pragma once

#include <vector>

#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/image_list.h"
#include "ui/properties/property_dialog_helpers.h"
#include "ui/properties/staging_controls.h"

// The base of the dialogs that set up what the model view then adds: the
// property the new objects take, chosen in a list of the table's records
// with their colours, and the stages they are installed and removed in.
// Cancel leaves the opener's values; OK writes them back only when every
// field passes.
class CStagedAddDialog : public CTipsDialog {
public:
    // The property list's style: our flat box draws each record's swatch beside its name.
    static constexpr unsigned kPropertyListStyle = unsigned(plat::CBS_DROPDOWNLIST) | plat::CBS_OWNERDRAWFIXED |
                                                   plat::CBS_HASSTRINGS | plat::WS_TABSTOP | plat::WS_VSCROLL;

    // list_id 0: no property list; removal: the removal row is there.
    CStagedAddDialog(plat::DialogTemplate tmpl, int list_id, bool removal, plat::Wnd* parent);

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    // The records the list offers, in table order.
    std::vector<PropertyEntry> m_entries;
    // The record chosen, an index of the table.
    int m_property = 0;
    CStagingControls m_staging;

    const plat::ImageList& swatches() const { return swatches_; }
    CFlatComboBoxEx& property_list() { return list_; }

protected:
    // Empties the list and fills it with the records, selecting the chosen one.
    void FillList(const std::vector<PropertyEntry>& entries, int chosen);
    // After the fields were read, before the stages' order is checked:
    // false keeps the dialog open.
    virtual bool TakeChoices() { return true; }

    int list_id_;
    bool removal_;
    plat::ImageList swatches_;
    CFlatComboBoxEx list_;
    CImageButton buttons_;
};
