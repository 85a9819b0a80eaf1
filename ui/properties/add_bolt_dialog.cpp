#include "ui/properties/add_bolt_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"

namespace {

constexpr char kRemovedNote[] = "Note: Bolts will be automatically removed in excavated regions";
constexpr char kAngleRange[] = "Angle from horizontal [-180,180]";
constexpr char kLengthRange[] = "Bolt length (0,inf)";
constexpr char kSpacingRange[] = "In plane spacing (0,inf)";

// The property list at the top of both dialogs; answers the row below it.
int AddPropertyList(plat::DialogTemplate& t, int width) {
    t.add(plat::ControlKind::static_text, -1, "&Bolt Property:", 7, 9, 54, 8);
    t.add(plat::ControlKind::combo_box, CAddBoltDialog::IDC_PROPERTY, "", 64, 7, width - 71, 120,
          CStagedAddDialog::kPropertyListStyle);
    return 26;
}

void AddButtons(plat::DialogTemplate& t, int width, int y) {
    t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", width - 111, y, 50, 14, plat::WS_TABSTOP);
    t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", width - 57, y, 50, 14, plat::WS_TABSTOP);
    t.size = {width, y + 21};
}

template <class Request>
void FillStaging(CStagedAddDialog& dialog, const Request& request, int install, int remove, bool removing) {
    dialog.m_entries = PropertyEntries(request.bolts);
    dialog.m_staging.stage_count = request.stage_count;
    dialog.m_staging.install = install;
    dialog.m_staging.remove = remove;
    dialog.m_staging.removing = removing;
}

}  // namespace

CAddBoltDialog::CAddBoltDialog(plat::Wnd* parent) : CStagedAddDialog(make_template(), IDC_PROPERTY, true, parent) {}

plat::DialogTemplate CAddBoltDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Bolt";
    t.style |= plat::DS_CONTEXTHELP;
    constexpr int width = 180;
    const int bottom = CStagingControls::AddTo(t, 7, AddPropertyList(t, width), width - 14, true);
    AddButtons(t, width, bottom + 7);
    return t;
}

bool CAddBoltDialog::OnInitDialog() {
    CStagedAddDialog::OnInitDialog();
    m_tips.AddTips(kRemovedNote, CStagingControls::IDC_INSTALL_LABEL, CStagingControls::IDC_REMOVE);
    return true;
}

CAddBoltPatternDialog::CAddBoltPatternDialog(const GKT_Units& units, plat::Wnd* parent)
    : CStagedAddDialog(make_template(), IDC_PROPERTY, true, parent), units_(units) {}

plat::DialogTemplate CAddBoltPatternDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Bolt Pattern";
    t.style |= plat::DS_CONTEXTHELP;
    constexpr int width = 200;
    int y = AddPropertyList(t, width);
    t.add(ControlKind::group_box, -1, "&Orientation", 7, y, width - 14, 52);
    t.add(ControlKind::radio, IDC_NORMAL, "Normal to boundary", 15, y + 12, 120, 10, tab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_RADIAL, "Radial (from drilling point)", 15, y + 24, 120, 10, tab);
    t.add(ControlKind::radio, IDC_ANGLE_RADIO, "Angle from horizontal", 15, y + 36, 96, 10, tab);
    t.add(ControlKind::edit, IDC_ANGLE, "", width - 67, y + 35, 40, 12, tab | plat::ES_AUTOHSCROLL | plat::WS_GROUP);
    t.add(ControlKind::spin, IDC_ANGLE_SPIN, "", width - 27, y + 35, 10, 12);
    y += 58;
    t.add(ControlKind::static_text, IDC_LENGTH_LABEL, "Bolt &Length (%u):", 9, y + 2, 120, 8);
    t.add(ControlKind::edit, IDC_LENGTH, "", width - 67, y, 40, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_LENGTH_SPIN, "", width - 27, y, 10, 12);
    y += 16;
    t.add(ControlKind::static_text, IDC_SPACING_LABEL, "In-Plane &Spacing (%u):", 9, y + 2, 120, 8);
    t.add(ControlKind::edit, IDC_SPACING, "", width - 67, y, 40, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_SPACING_SPIN, "", width - 27, y, 10, 12);
    y += 20;
    const int bottom = CStagingControls::AddTo(t, 7, y, width - 14, true);
    AddButtons(t, width, bottom + 7);
    return t;
}

bool CAddBoltPatternDialog::OnInitDialog() {
    // The spins are bound before the edits are filled, which they leave as shown.
    angle_spin_.SubclassDlgItem(IDC_ANGLE_SPIN, this);
    length_spin_.SubclassDlgItem(IDC_LENGTH_SPIN, this);
    spacing_spin_.SubclassDlgItem(IDC_SPACING_SPIN, this);
    CStagedAddDialog::OnInitDialog();
    m_tips.AddTips(kRemovedNote, CStagingControls::IDC_INSTALL_LABEL, CStagingControls::IDC_REMOVE);
    angle_spin_.SetRange(-180.0, 180.0, 1.0);
    length_spin_.SetRange(0.1, 1000.0, 0.1);
    spacing_spin_.SetRange(0.1, 1000.0, 0.1);
    const std::string length = units_.length_label(kUnitWord);
    SetDlgItemUnit(*this, IDC_LENGTH_LABEL, length);
    SetDlgItemUnit(*this, IDC_SPACING_LABEL, length);
    static constexpr int radios[] = {IDC_NORMAL, IDC_RADIAL, IDC_ANGLE_RADIO};
    if (m_params.kind >= 0 && m_params.kind < 3) CheckRadioButton(IDC_NORMAL, IDC_ANGLE_RADIO, radios[m_params.kind]);
    UpdateAngle();
    return true;
}

void CAddBoltPatternDialog::DoDataExchange(plat::DataExchange* pDX) {
    CStagedAddDialog::DoDataExchange(pDX);
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_params.angle, kAngleRange);
    DDX_DoubleInRange(pDX, IDC_LENGTH, m_params.length, kLengthRange);
    DDX_DoubleInRange(pDX, IDC_SPACING, m_params.spacing, kSpacingRange);
}

void CAddBoltPatternDialog::UpdateAngle() {
    const bool angle = IsDlgButtonChecked(IDC_ANGLE_RADIO) == plat::BST_CHECKED;
    EnableControls(this, {IDC_ANGLE, IDC_ANGLE_SPIN}, angle);
}

bool CAddBoltPatternDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && (id == IDC_NORMAL || id == IDC_RADIAL || id == IDC_ANGLE_RADIO)) {
        UpdateAngle();
        return true;
    }
    return CStagedAddDialog::OnCommand(id, code);
}

bool CAddBoltPatternDialog::TakeChoices() {
    switch (GetCheckedRadioButton(IDC_NORMAL, IDC_ANGLE_RADIO)) {
        case IDC_RADIAL: m_params.kind = CBoltPatternParams::kDrillPoint; break;
        case IDC_ANGLE_RADIO: m_params.kind = CBoltPatternParams::kAngle; break;
        default: m_params.kind = CBoltPatternParams::kNormal; break;
    }
    return true;
}

bool RunAddBoltDialog(CPropertyDialogs::AddBolt& request, plat::Wnd* parent) {
    CAddBoltDialog dialog(parent);
    FillStaging(dialog, request, request.install_stage, request.remove_stage, request.remove);
    dialog.m_property = request.property_index;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.property_index = dialog.m_property;
    request.install_stage = dialog.m_staging.install;
    request.remove_stage = dialog.m_staging.remove;
    request.remove = dialog.m_staging.removing;
    return true;
}

bool RunAddBoltPatternDialog(CPropertyDialogs::BoltPattern& request, plat::Wnd* parent) {
    if (!request.units) return false;
    CAddBoltPatternDialog dialog(*request.units, parent);
    CBoltPatternParams& params = request.params;
    FillStaging(dialog, request, params.install_stage, params.remove_stage, params.remove != 0);
    dialog.m_property = params.property_index;
    dialog.m_params = params;
    if (dialog.DoModal() != plat::IDOK) return false;
    params = dialog.m_params;
    params.property_index = dialog.m_property;
    params.install_stage = dialog.m_staging.install;
    params.remove_stage = dialog.m_staging.remove;
    params.remove = dialog.m_staging.removing ? 1 : 0;
    return true;
}
