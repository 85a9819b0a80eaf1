#pragma once

#include "framework/cad/controls/tips_dialog.h"

// "Append Rows": how many rows a row-editing grid adds at its end.
class CAppendRowsDialog : public CTipsDialog {
public:
    enum : int { IDD = 10063, IDC_COUNT = 16627 };
    static constexpr int kMaxRows = 100000;

    explicit CAppendRowsDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;

    int m_count = 10;
};
