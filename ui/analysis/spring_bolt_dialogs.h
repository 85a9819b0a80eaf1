#pragma once

#include "app/dialog_providers.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/units.h"
#include "plat/dialog.h"

// The nodal springs the view adds at the nodes the user then picks: their
// initial forces, stiffnesses and the stages they are installed and removed
// in (0-based here, shown 1-based).
class CAddSpringDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10023,
        IDC_FX_LABEL = 16417,
        IDC_FX = 16195,
        IDC_FY_LABEL = 16418,
        IDC_FY = 16185,
        IDC_KX_LABEL = 16419,
        IDC_KX = 16187,
        IDC_KY_LABEL = 16420,
        IDC_KY = 16188,
        IDC_INSTALL_LABEL = 16413,
        IDC_INSTALL = 16734,
        IDC_INSTALL_SPIN = 16735,
        IDC_REMOVE = 16736,
        IDC_REMOVE_STAGE = 16737,
        IDC_REMOVE_SPIN = 16738,
        IDC_STAGING = 16750,
    };
    static constexpr int kNeverRemoved = 305;

    explicit CAddSpringDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

    double m_fx = 0.0, m_fy = 0.0, m_kx = 0.0, m_ky = 0.0;
    int m_install_stage = 0;
    int m_remove_stage = kNeverRemoved;
    bool m_remove = false;
    int m_stage_count = 1;

private:
    void enable_remove_stage();

    GKT_Units units_;
    CImageButton buttons_;
    // The stages as the edits show them, 1-based.
    int shown_install_ = 1, shown_remove_ = 1;
    int remove_checked_ = 0;
};

// The length by which the picked ends of bolts move along their bolts:
// positive lengthens, negative shortens, 0 is refused.
class CStretchBoltsDialog : public CTipsDialog {
public:
    enum : int { IDD = 10075, IDC_LENGTH = 16766, IDC_UNIT = 16767 };

    explicit CStretchBoltsDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;

    double m_length = 1.0;

private:
    GKT_Units units_;
    CImageButton buttons_;
};

bool RunAddSpringDialog(CAnalysisDialogs::Spring& request, plat::Wnd* parent);
bool RunStretchBoltsDialog(double& length, const GKT_Units& units, plat::Wnd* parent);
