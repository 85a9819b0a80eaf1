#pragma once

#include <initializer_list>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tab_color_image_list.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/composite_property.h"
#include "model/objects/settings/joint_properties.h"
#include "model/objects/settings/liner_properties.h"
#include "plat/image_list.h"
#include "ui/controls/colour_picker.h"
#include "ui/controls/rich_edit_pane.h"

class CModelData;
class CProjectSettings;
class CPropertyDescriber;
class GKT_Units;

// What the composite liner and structural interface dialogs share: a table
// of CCompositeProperty records, one tab each with its name and colour,
// lists of the liners and joints the shown record stacks (each with the
// entries' swatches and a "..." button that edits the liner or joint table
// in place), and a summary of those liners and joints beside the page.
class CLayeredPropertiesDialog : public CTipsDialog {
public:
    enum : int {
        IDC_NAME = 16191,
        IDC_COLOUR = 16117,
        IDC_SUMMARY_LABEL = 16445,
        IDC_SUMMARY = 16444,
        IDC_USED_ONLY = 16430,
    };

    int GetCurrentIndex() const { return current_; }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    // Runs the dialog on the opener's copies of the records and of the liners
    // and joints they stack, with the settings' table colours (kind_colours:
    // the records' own): false on Cancel; after OK the tables as the user left
    // them and the record shown last in last_index.
    bool RunOn(CPropertyDialogs::TableCopy<CCompositeProperty>& records,
               CPropertyDialogs::TableCopy<CLinerProperties>& liners,
               CPropertyDialogs::TableCopy<CJointProperties>& joints,
               std::vector<plat::Colour> CModelData::*kind_colours, int& last_index);

    // Refills the liner and joint lists from the tables, each keeping its position.
    void RefillPropertyCombos();
    virtual void UpdateSummary() = 0;

    // The opener's copies.
    std::vector<CCompositeProperty> m_records;
    std::vector<std::uint8_t> m_used;
    std::vector<plat::Colour> m_default_colours;
    std::vector<CLinerProperties> m_liners;
    std::vector<std::uint8_t> m_liners_used;
    std::vector<plat::Colour> m_liner_colours;
    std::vector<CJointProperties> m_joints;
    std::vector<std::uint8_t> m_joints_used;
    std::vector<plat::Colour> m_joint_colours;

    CColourPicker& picker() { return picker_; }
    CRichEditPane& summary() { return summary_; }

protected:
    // One list of liners or of joints with its "..." button.
    struct PropertyList {
        int list_id;
        int edit_id;
        bool joints;
        std::unique_ptr<CFlatComboBoxEx> box = std::make_unique<CFlatComboBoxEx>();
        std::unique_ptr<plat::ImageList> swatches = std::make_unique<plat::ImageList>();
    };

    // units and settings may be null (no document): then the lists' "..."
    // buttons do nothing and the summary names the records only.
    CLayeredPropertiesDialog(plat::DialogTemplate tmpl, int tabs_id, const GKT_Units* units,
                             const CProjectSettings* settings, const CPropertyDescriber* describer, int initial_index,
                             plat::Wnd* parent);

    // The summary beside a page whose tab strip ends at bottom, the used-only
    // check (its text as wide as used_width) and OK and Cancel below them.
    static void AddSummaryAndButtons(plat::DialogTemplate& t, int bottom, const char* used_text, int used_width);
    // The top of a page: its tab strip, tabs_height high, over the name's
    // edit and the colour's button, with their labels.
    static void AddTabsNameAndColour(plat::DialogTemplate& t, int tabs_id, int tabs_height, int name_label_id,
                                     const char* name_text, const char* colour_text);
    // One row per property list of a page: its label from x 14, label_width
    // wide, its drop-down list from list_x to 208 and its "..." button.
    struct ListRow {
        int label, list, edit;
        const char* text;
        int y;
    };
    static void AddListRows(plat::DialogTemplate& t, std::initializer_list<ListRow> rows, int label_width, int list_x);

    // The page's own controls, after the lists are made and before the first record.
    virtual void InitPage() = 0;
    virtual void LoadRecord(CCompositeProperty& record) = 0;
    virtual void StoreRecord(CCompositeProperty& record) = 0;
    // A list of the page changed its selection.
    virtual void OnListChange(int id);

    void AddPropertyList(int list_id, int edit_id, bool joints);
    // Selects the table index in the list; an index the list does not hold
    // shows no selection.
    void SelectInList(int list_id, int index);
    // The list's table index; -1 when nothing is selected.
    int ListIndex(int list_id) const;
    // The record's index stays when its list shows no selection.
    void StoreFromList(int list_id, int& index) const;

    // The "..." buttons: the joint or liner chosen in the list, edited in
    // place in this dialog's table; nothing without a selection.
    void OnEditJoint(int list_id);
    void OnEditLiner(int list_id);

    // The name and description of a liner or joint of the tables; none for
    // an index outside them.
    bool DescribeLiner(int index, PropertySummarySection& section) const;
    bool DescribeJoint(int index, PropertySummarySection& section) const;
    void ShowSummary(const std::vector<PropertySummarySection>& sections);

    const GKT_Units* units_;
    const CProjectSettings* settings_;
    const CPropertyDescriber* describer_;

private:
    void BuildTabs();
    void Load();
    void Store();
    void OnShowOnlyUsed();
    void FillList(PropertyList& list, int index);

    int tabs_id_;
    int current_;
    bool filter_ = false;
    std::vector<PropertyList> lists_;
    CTabColorImageList tab_swatches_;
    CColourPicker picker_;
    CImageButton buttons_;
    CRichEditPane summary_;
};
