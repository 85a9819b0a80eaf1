#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"

// The seismic coefficients and when they apply. The caller sets the members
// and the number of stages before DoModal and reads them after OK.
class CSeismicLoadingDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10007,
        IDC_HORIZONTAL = 16520,
        IDC_VERTICAL = 16157,
        IDC_IN_STAGE = 16384,
        IDC_WITH_BODY_FORCE = 16385,
        IDC_STAGE = 16386,
        IDC_STAGE_SPIN = 16086,
    };
    // The radio group's values.
    enum : int { kAppliedInStage = 0, kAppliedWithBodyForce = 1 };
    static constexpr const char* kCoefficientRange = "Seismic coefficient [-100,100]";

    explicit CSeismicLoadingDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

    double m_horizontal = 0.0;
    double m_vertical = 0.0;
    int m_application = -1;
    long m_stage = 1;
    long m_stage_count = 1;

private:
    void enable_stage(bool enable);

    CImageButton buttons_;
};
