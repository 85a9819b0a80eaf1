#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// Chooses what the external boundary of the analysis mesh is by default:
// fixed/pinned or infinite elements.
class CDefaultExternalDialog : public CTipsDialog {
public:
    enum : int { IDD = 10018, IDC_FIXED = 16211, IDC_INFINITE = 16212 };
    // The radio index.
    enum : int { kNone = -1, kFixedPinned = 0, kInfiniteElements = 1 };

    explicit CDefaultExternalDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;

    // Set by the opener before the dialog is shown, read after OK.
    int m_choice = kNone;

private:
    CImageButton buttons_;
};
