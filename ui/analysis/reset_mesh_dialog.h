#pragma once

#include <string>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "ui/analysis/wrapped_text.h"

// The system's warning sign: a yellow triangle with a black "!".
class CWarningIcon : public plat::ControlWnd {
public:
    void on_paint(plat::Dc& dc) override;
};

// Asks before a boundary edit throws the mesh and the discretizations away,
// and lets the user switch the question off.
class CResetMeshDialog : public CTipsDialog {
public:
    enum : int { IDD = 10037, IDC_ICON = 16358, IDC_TEXT = 16368, IDC_DONT_SHOW = 16387 };

    explicit CResetMeshDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetMessage(const std::string& message) { message_ = message; }
    // "Do not show this warning", read however the dialog closed.
    bool GetDontShowAgain() const { return dont_show_ != 0; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void read_box() { dont_show_ = IsDlgButtonChecked(IDC_DONT_SHOW); }

    std::string message_;
    CWrappedText text_;
    int dont_show_ = 0;
    CWarningIcon icon_;
    CImageButton buttons_;
};
