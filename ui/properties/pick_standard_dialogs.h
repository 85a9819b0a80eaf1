#pragma once

#include <string>

#include "framework/cad/controls/color_label.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/preview_ctrl.h"
#include "framework/cad/controls/tips_dialog.h"

class CSteelSectionShape;
class GKT_Context;

// Widens the grid's columns alike until they fill its client width; a grid
// already as wide keeps its widths.
void StretchGridColumns(CGridCtrl& grid);

// The W shapes of the standard table, one row each, with a preview of the
// chosen one. After IDOK m_selection is its metric designation.
class CPickSteelSectionDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10052,
        IDC_TITLE = 16638,
        IDC_GRID = 16507,
        IDC_NOTE = 16402,
        IDC_PREVIEW_LABEL = 16433,
        IDC_PREVIEW = 16498,
        IDC_SELECTION = 16639,
    };

    // The context gives the preview its units and number formats (may be null).
    explicit CPickSteelSectionDialog(GKT_Context* context, plat::Wnd* parent = nullptr);
    ~CPickSteelSectionDialog() override;
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    void on_size(plat::Size client) override;

    void FillSectionList();
    void UpdateSectionSelection();

    std::string m_selection;

    CGridCtrl& grid() { return grid_; }
    GKT_PreviewCtrl& preview() { return preview_; }
    const CSteelSectionShape* shape() const { return shape_; }

private:
    GKT_Context* context_;
    CGridCtrl grid_;
    GKT_PreviewCtrl preview_;
    CColorLabel selection_;
    CImageButton buttons_;
    CSteelSectionShape* shape_ = nullptr;  // owned by the preview
};

// The standard reinforcing bars, one row each. After IDOK m_selection is
// the chosen bar's designation.
class CPickRebarDialog : public CTipsDialog {
public:
    enum : int { IDD = 10053, IDC_TITLE = 16782, IDC_GRID = 16507, IDC_SELECTION = 16639 };

    explicit CPickRebarDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    void on_size(plat::Size client) override;

    void FillRebarList();
    void UpdateRebarSelection();

    std::string m_selection;

    CGridCtrl& grid() { return grid_; }

private:
    CGridCtrl grid_;
    CColorLabel selection_;
    CImageButton buttons_;
};
