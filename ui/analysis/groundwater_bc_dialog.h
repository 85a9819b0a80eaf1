#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/groundwater_conditions_window.h"
#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "plat/image_list.h"

class CMainFrame;
class CQuarvelDoc;
class CQuarvelView;
namespace plat {
class Document;
}

// The Set Boundary Conditions tool window: the kind of groundwater boundary
// condition, its value and how boundary items are picked. It holds no model
// data: Apply writes the choice into the document's groundwater tool, and the
// view's picking mode applies it to what was picked.
class CGroundwaterBCDialog : public CModeless_Rollup_Dialog, public CGroundwaterConditionsWindow {
public:
    enum : int {
        IDD = 10056,
        IDC_TYPE = 16509,
        IDC_VALUE_LABEL = 16375,
        IDC_VALUE = 16129,
        IDC_SEEPAGE = 16698,
        IDC_SELECTION_LABEL = 16722,
        IDC_SELECTION = 16723,
        IDC_THIS_STAGE_ONLY = 16432,
        IDC_TOTAL_HEAD = 16565,
        IDC_ZERO_PRESSURE = 16551,
        IDC_NODAL_FLOW = 16552,
        IDC_NORMAL_INFILTRATION = 16553,
        IDC_VERTICAL_INFILTRATION = 16563,
        IDC_UNKNOWN = 16562,
        IDC_NONE = 16564,
        IDI_TOTAL_HEAD = 8017,
        IDI_ZERO_PRESSURE = 8018,
        IDI_UNKNOWN = 8019,
        IDI_NORMAL_INFILTRATION = 8020,
        IDI_NODAL_FLOW = 8021,
        IDI_NONE = 8022,
        IDI_VERTICAL_INFILTRATION = 8023,
    };
    static constexpr const char* kRegistryName = "Set Groundwater BC";
    static constexpr int kTypeCount = 7;
    // The kinds in list order, as the buttons stand.
    struct TypeEntry {
        const char* text;
        int code;
        int button;
        int icon;
    };
    static const std::array<TypeEntry, kTypeCount> kTypes;

    explicit CGroundwaterBCDialog(CMainFrame* frame);
    ~CGroundwaterBCDialog() override;
    static plat::DialogTemplate make_template();

    // Before the window is made.
    void SetDocument(CQuarvelDoc* doc) { doc_ = doc; }
    bool Create();

    // CRollupWindow.
    void BringToFront() override;
    void Destroy() override { DestroyWindow(); }
    void CancelInput(bool) override {}
    // CGroundwaterConditionsWindow: false, having said why, when the value
    // edit holds no number for a kind that takes one.
    bool StoreSettings() override;

    // The edit's number remembered under the selected kind's value; false
    // (with the message when report) for a kind with a value and an edit
    // that holds no finite number, which leaves the remembered value.
    bool ReadValue(double& value, bool report);
    // The kind chosen by its button or in the list.
    void SelectType(int code);
    void UpdateValueControls(int code);
    void ShowStoredValue(int code);
    void ApplyTypeToSelectionMode(int code);
    // The selected kind's code; 0 when none is selected.
    int SelectedType() const;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;

    CFlatComboBoxEx& type_list() { return type_list_; }

private:
    CQuarvelView* active_view() const;
    // The remembered value of the kind's value; null for kinds without one.
    double* remembered(int code) const;
    std::string value_label(int code) const;
    void check_type_button(int code);
    void restart_pick(bool clear);

    CMainFrame* frame_;
    CQuarvelDoc* doc_ = nullptr;
    CFlatComboBoxEx type_list_;
    plat::ImageList images_;
    std::array<CImageButton, kTypeCount> type_buttons_;
    CImageButton buttons_;
    int shown_type_ = -1;
    // Held while the object lives: a posted task checks it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The roll-up the main frame opens for a document: made, pointed at the
// document and shown; null when it could not be made.
std::unique_ptr<CRollupWindow> OpenGroundwaterBCDialog(CMainFrame& frame, plat::Document& document);
