#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/rollup_window.h"
#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_dialog.h"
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

// The properties of one type as a column of toggle buttons inside the
// roll-up's panel frame, at most one pressed. Each listed type's buttons are
// made when the roll-up opens, the shown type's visible; rows that do not
// fit scroll by whole rows.
class CAssignListPanel {
public:
    static constexpr int kFirstId = 1000;
    static constexpr int kReleased = -4;

    virtual ~CAssignListPanel();
    // Rebuilds the items from the table the panel lists.
    virtual void FillItems(const CQuarvelDoc& doc) = 0;

    // Makes the buttons inside frame (pixels, the roll-up's client
    // coordinates) with rows of row_height; false when one cannot be made.
    // Its items' ids run from first_id on.
    bool CreateInFrame(CAssignRollup& rollup, const plat::Rect& frame, int text_height, int first_id = kFirstId);
    // Shows or hides the panel's buttons.
    void Show(bool shown);
    void DestroyButtons();
    void ReleaseAll();
    // The button of id was clicked (it toggled itself): the others release;
    // answers the item's index when it is now pressed, else kReleased.
    int SelectItem(int id);
    bool Owns(int id) const { return !buttons_.empty() && id >= first_id_ && id < first_id_ + int(buttons_.size()); }
    int first_id() const { return first_id_; }

    // The vertical scroll: the six requests of a scroll bar.
    enum ScrollCode : int { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kEndScroll };
    void OnVScroll(int code, int thumb_position);
    bool OnMouseWheel() { return true; }

    const std::vector<CAssignListItem>& items() const { return items_; }
    int row_height() const { return row_height_; }
    int content_height() const { return int(items_.size()) * (row_height_ + 1) + 7; }
    bool scrolls() const { return page_ > 0 && content_height() > page_; }
    int scroll_position() const { return position_; }
    int scroll_page() const { return page_; }
    CHoverButton* button(int index) const;

protected:
    template <class Record>
    void FillFrom(const std::vector<Record>& table) {
        items_.clear();
        for (std::size_t i = 0; i < table.size(); ++i) {
            CAssignListItem item;
            item.id = kFirstId + int(i);
            item.name = table[i].name;
            item.colour = table[i].colour & 0xFFFFFFu;
            items_.push_back(item);
        }
    }

private:
    void place_buttons();
    plat::Rect row_rect(int index) const;

    CAssignRollup* rollup_ = nullptr;
    std::vector<CAssignListItem> items_;
    std::vector<std::unique_ptr<CHoverButton>> buttons_;
    plat::Rect frame_;
    int row_height_ = 0;
    int first_id_ = kFirstId;
    bool shown_ = true;
    int usable_width_ = 0;
    int page_ = 0;
    int position_ = 0;
};

class CMaterialListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};
class CBoltListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};
class CLinerListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};
class CCompositeListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};
class CJointListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};
class CStructuralListPanel : public CAssignListPanel {
public:
    void FillItems(const CQuarvelDoc& doc) override;
};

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
        IDC_SCROLL = 16762,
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

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnDestroy() override;

private:
    CQuarvelView* active_view() const;
    void BuildTypeList();
    void FillTypeCombo();
    void CreatePanels();
    void ShowTypeControls(int code);
    void ReleaseAllButtons();
    void ClearMarks();
    void OnToggle(CHoverButton& button, int choice);
    void OnTypeChanged();
    void OnAssignBySegments();
    void update_scroll_bar();
    plat::Rect panel_rect() const;
    // The starters: false when no model view takes the picks.
    bool StartMaterialAssign(int index);
    bool StartPick(int mode);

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

// The roll-up the main frame opens for a document: made, pointed at the
// document and shown; null when it could not be made.
std::unique_ptr<CRollupWindow> OpenAssignRollup(CMainFrame& frame, plat::Document& document);
