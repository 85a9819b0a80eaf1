#pragma once

#include "plat/dialog.h"

// The world coordinates of a point just picked on the trace image: the
// second half of each step of the two-point image scaling.
class CPointEntryDialog : public plat::Dialog {
public:
    enum : int { IDD = 16646, IDC_X = 16443, IDC_Y = 16814 };

    explicit CPointEntryDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;

    // World units; read after OK.
    double m_x = 0.0;
    double m_y = 0.0;
};
