#pragma once

#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// The system's information sign: a blue disc with a white "i".
class CInformationIcon : public plat::ControlWnd {
public:
    void on_paint(plat::Dc& dc) override;
};

// Warns that the model lies so far from the origin, for its size, that
// numerical precision suffers, and offers to silence the warning for good.
class CLargeCoordinatesDialog : public CTipsDialog {
public:
    enum : int { IDD = 22120, IDC_ICON = 16358, IDC_TEXT = 16368, IDC_DONT_SHOW = 16387 };
    static constexpr const char* kWarningText =
        "Your model coordinates are too large. The ratio of the model\n"
        "coordinates to the model dimensions is greater than 10000 : 1.\n\n"
        "When the dimensions of the model are small in comparison with the\n"
        "magnitude of the coordinates, this can cause modeling problems\n"
        "and inaccurate analysis results due to numerical precision issues.\n\n"
        "To avoid this problem, please move all boundaries closer to the origin (0,0).";

    explicit CLargeCoordinatesDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // "Do not show this warning", read however the dialog closed.
    bool dont_show_again() const { return dont_show_ != 0; }

private:
    void read_box() { dont_show_ = IsDlgButtonChecked(IDC_DONT_SHOW); }

    int dont_show_ = 0;
    CInformationIcon icon_;
};
