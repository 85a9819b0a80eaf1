#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/rollup_window.h"
#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/property_tables.h"
#include "plat/image_list.h"

class CAssignRollup;
class CMainFrame;
class CQuarvelDoc;
class CQuarvelView;
namespace plat {
class Document;
}

// One property of a list panel: its button's id, caption and swatch.
struct CAssignListItem {
    int id = 0;
    std::string name;
    std::string tip;
    plat::Colour colour = 0;
    int patterned = 0;
    int hatch_style = 0;
};

// The properties of one type as a column of toggle buttons, at most one
// pressed: a child dialog inside the roll-up's panel frame, with a vertical
// scroll bar when its rows do not fit. The roll-up makes one per listed type
// when it opens and shows the chosen type's.
class CAssignListPanel : public CTipsDialog {
public:
    static constexpr int kFirstId = 1000;
    static constexpr int kReleased = -4;

    ~CAssignListPanel() override;
    // Rebuilds the items from the table given by SetPropertyTable.
    virtual void FillItems() = 0;
    // FillItems, then CreateInFrame with the class's template.
    bool CreatePanel(CAssignRollup* rollup, plat::DlgItem* frame);
    // Makes the panel inside frame (the roll-up's placeholder), sized to it,
    // with one button per item; false when the dialog cannot be made.
    bool CreateInFrame(int dialog_id, CAssignRollup* rollup, plat::DlgItem* frame);
    virtual int template_id() const = 0;
    static plat::DialogTemplate make_template(int dialog_id);
    void ReleaseAll();
    // The button of id was clicked (it toggled itself): the others release,
    // and the roll-up is told the item's index when it is now pressed, else
    // kReleased. Answers what it was told.
    int SelectItem(int id);

    bool OnCommand(int id, int code) override;
    void DoDataExchange(plat::DataExchange*) override {}
    void OnOK() override {}
    void OnCancel() override;
    void OnVScroll(int code, int thumb_position) override;
    // The wheel does not scroll the list.
    bool OnMouseWheel(const plat::WheelInput&) override { return true; }
    void OnDestroy() override;

    const std::vector<CAssignListItem>& items() const { return items_; }
    int row_height() const { return row_height_; }
    int content_height() const { return int(items_.size()) * (row_height_ + 1) + 7; }
    bool scrolls() const { return has_window() && scroll_bar_shown(); }
    int scroll_position() const { return GetScrollPos(); }
    int scroll_page() const { return GetScrollInfo().page; }
    CHoverButton* button(int index) const;
    // The height of a row for the dialog font: that of "W" and 8.
    static int MeasureRowHeight();

protected:
    template <class Record>
    void FillFrom(const std::vector<Record>* table) {
        items_.clear();
        if (!table) return;
        for (std::size_t i = 0; i < table->size(); ++i) {
            CAssignListItem item;
            item.id = kFirstId + int(i);
            item.name = (*table)[i].name;
            item.colour = (*table)[i].colour & 0xFFFFFFu;
            items_.push_back(item);
        }
    }

private:
    CAssignRollup* rollup_ = nullptr;
    std::vector<CAssignListItem> items_;
    std::vector<std::unique_ptr<CHoverButton>> buttons_;
    int row_height_ = 0;
};

// A panel over one table of the project settings.
template <class Record, int kTemplate>
class CAssignTablePanel : public CAssignListPanel {
public:
    void SetPropertyTable(const std::vector<Record>* table) { table_ = table; }
    void FillItems() override { FillFrom(table_); }
    int template_id() const override { return kTemplate; }

private:
    const std::vector<Record>* table_ = nullptr;
};

class CMaterialListPanel : public CAssignTablePanel<CMaterialProperties, 10028> {};
class CBoltListPanel : public CAssignTablePanel<CBoltProperties, 10027> {};
class CLinerListPanel : public CAssignTablePanel<CLinerProperties, 10026> {};
class CCompositeListPanel : public CAssignTablePanel<CCompositeProperty, 10032> {};
class CJointListPanel : public CAssignTablePanel<CJointProperties, 10029> {};
// The structural interfaces' panel is made from the joints' template.
class CStructuralListPanel : public CAssignTablePanel<CCompositeProperty, 10029> {};

// The Assign tool window: the property types the model has, the properties
// of the chosen type as buttons, and Excavate, Install and Remove. It holds
// no model data: each choice writes the document's assignment tool and
// starts the view's mode, which takes the picks and commits each change.
class CAssignRollup : public CModeless_Rollup_Dialog, public CRollupWindow {
public:
    enum : int {
        IDD = 10031,
        IDC_TYPE = 16299,
        IDC_PANEL_FRAME = 16279,
        IDC_EXCAVATE = 16302,
        IDC_INSTALL = 16303,
        IDC_REMOVE = 16304,
        IDC_BUTTON_FRAME = 16305,
        IDC_THIS_STAGE_ONLY = 16432,
        IDC_BY_SEGMENTS = 16761,
        // The line drawn around the panels.
        IDC_PANEL_LINE = -1,
    };
    enum Type : int { kMaterials = 0, kBolts, kLiners, kComposites, kJoints, kStructural, kTypeCount };
    enum Choice : int { kOpen = -4, kExcavate = -1, kInstall = -2, kRemove = -3 };
    static constexpr const char* kRegistryName = "Assign Properties";
    static constexpr int kExcavateIcon = 8024;
    struct TypeEntry {
        const char* text;
        int icon;
        int help_id;
        const char* prompt_word;
        const char* object_word;  // of the Install and Remove tips; null: none
    };
    static const std::array<TypeEntry, kTypeCount> kTypes;

    explicit CAssignRollup(CMainFrame* frame);
    ~CAssignRollup() override;
    static plat::DialogTemplate make_template();

    void SetDocument(CQuarvelDoc* doc) { doc_ = doc; }
    bool Create();

    // CRollupWindow.
    void BringToFront() override;
    void Destroy() override { DestroyWindow(); }
    void CancelInput(bool close) override { CancelOrClose(close); }

    // The first Escape ends a running pick (true: the window stays); the
    // second, or close_always, closes.
    bool CancelOrClose(bool close_always);
    void SelectAssignMode(int code);
    int GetCurrentType() const;
    bool HasType(int code) const;
    int FindTypeIndex(int code) const;
    const std::vector<int>& type_list() const { return types_; }
    CAssignListPanel* panel(int code) const { return panels_[std::size_t(code)].get(); }
    CFlatComboBoxEx& type_combo() { return type_combo_; }
    CHoverButton& excavate_button() { return excavate_; }
    CHoverButton& install_button() { return install_; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    // A panel's button was pressed (its index) or released (kReleased).
    void OnPanelItem(int index);
    void OnDestroy() override;

private:
    CQuarvelView* active_view() const;
    void BuildTypeList();
    void FillTypeCombo();
    void CreatePanels();
    void ShowTypeControls(int code);
    void StartChoice(int code);
    void FocusMainWindow();
    void ReleaseAllButtons();
    void ClearMarks();
    void OnToggle(CHoverButton& button, int choice);
    void OnExcavate();
    void OnInstall();
    void OnRemove();
    void OnThisStageOnly();
    void OnTypeChanged();
    void OnAssignBySegments();
    // The starters: false when no model view takes the picks.
    bool StartMaterialAssign(int index);
    bool StartPick(int mode);
    bool StartBoltAssign(int index);
    bool StartBoltStageMode(bool install);
    bool StartLinerAssign(int index);
    bool StartCompositeAssign(int index);
    bool StartLinerStageMode(bool install);
    bool StartJointAssign(int index);
    bool StartStructuralAssign(int index);
    bool StartJointInstall();
    bool StartStructuralInstall();
    void DestroyPanels();

    CMainFrame* frame_;
    CQuarvelDoc* doc_ = nullptr;
    std::vector<int> types_;
    CFlatComboBoxEx type_combo_;
    plat::ImageList images_;
    CHoverButton excavate_;
    CHoverButton install_;
    CHoverButton remove_;
    std::array<std::unique_ptr<CAssignListPanel>, kTypeCount> panels_;
    int shown_ = -1;
    bool destroyed_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The picture of a type's or Excavate's icon id (16 by 16, masked).
CButtonIconPtr AssignTypeIcon(int icon_id);

// The roll-up the main frame opens for a document: made, pointed at the
// document and shown; null when it could not be made.
std::unique_ptr<CRollupWindow> OpenAssignRollup(CMainFrame& frame, plat::Document& document);
