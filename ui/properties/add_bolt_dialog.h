#pragma once

#include "app/dialog_providers.h"
#include "framework/cad/controls/numeric_spin.h"
#include "model/objects/settings/project_settings.h"
#include "ui/properties/staged_add_dialog.h"

class GKT_Units;

// The bolt property and staging of single bolts the user then draws by
// their two ends.
class CAddBoltDialog : public CStagedAddDialog {
public:
    enum : int { IDD = 10072, IDC_PROPERTY = 16729 };

    explicit CAddBoltDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
};

// The bolt property, staging, orientation, length and in-plane spacing of
// a row of bolts made along a picked stretch of boundary.
class CAddBoltPatternDialog : public CStagedAddDialog {
public:
    enum : int {
        IDD = 10069,
        IDC_PROPERTY = CAddBoltDialog::IDC_PROPERTY,
        IDC_NORMAL = 16724,
        IDC_RADIAL = 16725,
        IDC_ANGLE_RADIO = 16726,
        IDC_ANGLE = 16727,
        IDC_ANGLE_SPIN = 16728,
        IDC_LENGTH_LABEL = 16411,
        IDC_LENGTH = 16730,
        IDC_LENGTH_SPIN = 16731,
        IDC_SPACING_LABEL = 16412,
        IDC_SPACING = 16732,
        IDC_SPACING_SPIN = 16733,
    };

    explicit CAddBoltPatternDialog(const GKT_Units& units, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;

    // The parameters edited; the others pass through.
    CBoltPatternParams m_params;

protected:
    bool TakeChoices() override;

private:
    void UpdateAngle();

    const GKT_Units& units_;
    CNumericSpin angle_spin_, length_spin_, spacing_spin_;
};

// The dialogs over parent on the request's copies: false on Cancel; after OK
// the property, the staging and (for the pattern) the parameters as the user
// left them.
bool RunAddBoltDialog(CPropertyDialogs::AddBolt& request, plat::Wnd* parent);
bool RunAddBoltPatternDialog(CPropertyDialogs::BoltPattern& request, plat::Wnd* parent);
