#pragma once

#include <cstdint>
#include <string>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/numeric_spin.h"
#include "framework/cad/controls/tips_dialog.h"

class CEnt_Discretization;

// How the marked boundary segments are re-divided: their density times a
// factor, or a number of elements per segment. The caller keeps the values
// between uses: it writes them before DoModal and reads them after OK.
class CSegmentDiscretizationDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10002,
        IDC_FACTOR = 16759,
        IDC_FACTOR_SPIN = 16760,
        IDC_COUNT = 16706,
        IDC_COUNT_SPIN = 16232,
        IDC_BY_FACTOR = 16758,
        IDC_BY_COUNT = 16757,
    };
    enum : int { kModeFactor = 0, kModeCount = 1 };
    static constexpr const char* kFactorRange = "(0,inf)";

    explicit CSegmentDiscretizationDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    double m_factor = 2.0;
    int m_count = 10;
    int m_mode = kModeFactor;

private:
    std::uint8_t initialising_ = 1;
    CNumericSpin factor_spin_;
    plat::ControlWnd count_spin_;
    CImageButton buttons_;
};

// What the Custom Discretize command keeps between uses.
struct CSegmentDiscretizationChoice {
    bool by_count = false;
    int count = 10;
    double factor = 2.0;
};

// The Custom Discretize command on the marked segments: asks with the kept
// choice; on OK keeps the new one, re-divides the marked segments through the
// working discretization and records them in the store of custom divisions.
// False when the user cancelled or the division was refused (error then holds
// the reason).
bool CustomDiscretizeMarkedSegments(CEnt_Discretization& working, CEnt_Discretization& store,
                                    CSegmentDiscretizationChoice& choice, plat::Wnd* parent, std::string& error);
