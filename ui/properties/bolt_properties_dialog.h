#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "model/objects/settings/bolt_properties.h"
#include "ui/properties/property_table_dialog.h"

class GKT_Units;

// The model's bolt property table, one tab per bolt with its colour: the
// name, colour and bolt type, and the values of that type on one page whose
// labels, units and enabled controls follow the type. A type change shows
// the record's values of the new type; storing writes only the shown type's
// fields. A value that does not pass keeps the tab and the records.
class CBoltPropertiesDialog : public CPropertyTableDialog {
public:
    enum : int {
        IDD = 10016,
        IDC_TABS = 16102,
        IDC_NAME = 16113,
        IDC_COLOUR = 16165,
        IDC_TYPE = 16217,
        IDC_COPY_TO = 16523,
        IDC_USED_ONLY = 16430,
        // The edits whose meaning follows the type, with their labels.
        IDC_VALUE1 = 16114, IDC_LABEL1 = 16153,
        IDC_VALUE2 = 16115, IDC_LABEL2 = 16105,
        IDC_VALUE3 = 16116, IDC_LABEL3 = 16106,
        IDC_VALUE4 = 16037, IDC_LABEL4 = 16107,
        IDC_VALUE5 = 16040, IDC_LABEL5 = 16108,
        IDC_VALUE6 = 16205, IDC_LABEL6 = 16110,
        IDC_SPACING = 16043, IDC_SPACING_LABEL = 16109,
        IDC_PRETENSION = 16193, IDC_PRETENSION_LABEL = 16249,
        IDC_FACE_GROUP = 16248, IDC_FACE_PLATES = 16112,
        IDC_PULL = 16522, IDC_PULL_LABEL = 16244, IDC_PULL_FORCE = 16192,
        IDC_SHEAR = 16245, IDC_SHEAR_LABEL = 16246, IDC_SHEAR_STIFFNESS = 16201,
        IDC_MODEL_GROUP = 16247, IDC_ELASTIC = 16198, IDC_PLASTIC = 16199,
        IDC_PRETENSION_GROUP = 16410, IDC_CONSTANT = 16409,
        IDC_BOND_GROUP = 16437, IDC_PERCENT_MODE = 16836, IDC_PERCENT = 16203, IDC_PERCENT_SPIN = 16805,
        IDC_LENGTH_MODE = 16812, IDC_BOND_LENGTH = 16208,
        IDC_BULGES = 16650, IDC_DEFINE_BULGES = 16446,
    };
    static constexpr int kSlots = 8;

    CBoltPropertiesDialog(const GKT_Units& units, int initial_index, plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;

    void LoadRecord(int index);
    // Exchanges, validates and writes the shown record: false, the dialog
    // telling why, when a value does not pass.
    bool StoreCurrent();
    void UpdateEnabling();
    void OnTypeChange();
    void OnUsedOnly();
    void OnCopyTo();
    void OnDefineBulges();

    // The opener's copies.
    std::vector<CBoltProperties> m_bolts;
    bool m_bolts_exist = false;

    // The controls' values.
    plat::Colour m_colour = 0;
    std::array<double, kSlots> m_values{};
    int m_face_plates = 0, m_pull = 0, m_shear = 0, m_constant = 0, m_bulges = 0;
    double m_pull_force = 0, m_shear_stiffness = 0, m_bond_length = 0;
    int m_model = 0;  // 0 elastic, 1 plastic
    int m_bond_mode = 0;  // 0 percent, 1 length
    int m_percent = 0;

private:
    // The type the page shows: the list's choice, else the record's.
    int ShownType() const;
    void LoadTypeValues(const CBoltProperties& record, int type);
    bool Validate(int type);
};

// The dialog over parent on the request's copies: false on Cancel; after OK
// the records as the user left them and the record shown last.
bool RunBoltPropertiesDialog(CPropertyDialogs::DefineBolts& request, plat::Wnd* parent);
