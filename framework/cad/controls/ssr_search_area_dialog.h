#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"

// The limits of the strength-reduction search area; each maximum must exceed
// its minimum. The caller sets the members before DoModal and reads them
// after OK.
class CSSRSearchAreaDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10094,
        IDC_MIN_X = 16820,
        IDC_MIN_Y = 16821,
        IDC_MAX_X = 16822,
        IDC_MAX_Y = 16823,
    };

    explicit CSSRSearchAreaDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnInitDialog() override;

    double m_min_x = 0.0;
    double m_min_y = 0.0;
    double m_max_x = 0.0;
    double m_max_y = 0.0;

private:
    CImageButton buttons_;
};
