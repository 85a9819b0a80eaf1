#pragma once

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"

// A tolerance: a number, and above 0 while its edit can be used. A refused
// value leaves value as it was.
void DDX_Tolerance(plat::DataExchange* pDX, int id, double& value);

// The iteration controls of the strength-reduction search: shortening the
// analysis after failure, and automatic or user-defined convergence
// parameters. Its owner sets and reads the members directly, whatever the
// button: Cancel puts back the values the dialog had when it opened.
class CAdvancedSSRDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 16898,
        IDC_DEFAULTS = 16912,
        IDC_AUTOMATIC = 16913,
        IDC_USER_DEFINED = 16914,
        IDC_ACCELERATE = 16916,
        IDC_TOLERANCE_LABEL = 16917,
        IDC_TOLERANCE = 16918,
        IDC_ITERATIONS = 16919,
        IDC_ITERATIONS_LABEL = 16920,
        IDC_CONVERGENCE_LABEL = 16922,
        IDC_CONVERGENCE = 16895,
    };
    // The radio index.
    enum : int { kAutomatic = 0, kUserDefined = 1 };

    explicit CAdvancedSSRDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnCancel() override;

    void ResetDefaults();
    // The user-defined parameters can be edited only when chosen.
    void UpdateControls();

    int m_accelerate = 1;
    int m_max_iterations = 500;
    double m_tolerance = 0.001;
    int m_user_defined = kAutomatic;
    int m_convergence_type = 1;  // 0 absolute energy, 1 square root energy

private:
    struct Values {
        int accelerate;
        int max_iterations;
        double tolerance;
        int user_defined;
        int convergence_type;
    };
    // The values as the dialog opened: Cancel puts them back.
    void SaveBackup();
    void RestoreBackup();

    Values backup_{};
    CImageButton buttons_;
};
