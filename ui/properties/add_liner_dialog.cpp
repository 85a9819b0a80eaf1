#include "ui/properties/add_liner_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "ui/properties/stage_factor_dialog.h"

namespace {

constexpr char kMomentRange[] = "Liner moment(!0)";

void AddButtons(plat::DialogTemplate& t, int width, int y) {
    t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", width - 111, y, 50, 14, plat::WS_TABSTOP);
    t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", width - 57, y, 50, 14, plat::WS_TABSTOP);
    t.size = {width, y + 21};
}

}  // namespace

CAddLinerDialog::CAddLinerDialog(plat::Wnd* parent) : CStagedAddDialog(make_template(), IDC_PROPERTY, true, parent) {}

plat::DialogTemplate CAddLinerDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Liner";
    t.style |= plat::DS_CONTEXTHELP;
    constexpr int width = 190;
    t.add(ControlKind::static_text, IDC_LABEL, "&Liner Property:", 7, 9, 56, 8);
    t.add(ControlKind::combo_box, IDC_PROPERTY, "", 66, 7, width - 73, 120,
          CStagedAddDialog::kPropertyListStyle);
    t.add(ControlKind::check_box, IDC_COMPOSITE, "&Composite Liner", 66, 24, 90, 10, plat::WS_TABSTOP);
    const int bottom = CStagingControls::AddTo(t, 7, 40, width - 14, true);
    AddButtons(t, width, bottom + 7);
    return t;
}

void CAddLinerDialog::SetTables(const std::vector<CLinerProperties>& liners,
                                const std::vector<CCompositeProperty>& composites) {
    liners_ = PropertyEntries(liners);
    composites_ = PropertyEntries(composites);
}

void CAddLinerDialog::SetChoice(bool composite, int liner_index, int composite_index) {
    composite_ = composite;
    liner_index_ = liner_index;
    composite_index_ = composite_index;
}

void CAddLinerDialog::SetStaging(int install_stage, int remove_stage, bool remove, int stage_count) {
    m_staging.install = install_stage;
    m_staging.remove = remove_stage;
    m_staging.removing = remove;
    m_staging.stage_count = stage_count;
}

void CAddLinerDialog::GetChoice(bool& composite, int& liner_index, int& composite_index) const {
    composite = composite_;
    liner_index = liner_index_;
    composite_index = composite_index_;
}

void CAddLinerDialog::GetStaging(int& install_stage, int& remove_stage, bool& remove) const {
    install_stage = m_staging.install;
    remove_stage = m_staging.remove;
    remove = m_staging.removing;
}

bool CAddLinerDialog::OnInitDialog() {
    m_entries = composite_ ? composites_ : liners_;
    m_property = composite_ ? composite_index_ : liner_index_;
    CStagedAddDialog::OnInitDialog();
    CheckDlgButton(IDC_COMPOSITE, composite_ ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    return true;
}

void CAddLinerDialog::FillPropertyCombo() {
    FillList(composite_ ? composites_ : liners_, composite_ ? composite_index_ : liner_index_);
}

bool CAddLinerDialog::OnCommand(int id, int code) {
    if (id == IDC_COMPOSITE && code == plat::BN_CLICKED) {
        composite_ = IsDlgButtonChecked(IDC_COMPOSITE) == plat::BST_CHECKED;
        FillPropertyCombo();
        return true;
    }
    return CStagedAddDialog::OnCommand(id, code);
}

bool CAddLinerDialog::TakeChoices() {
    (composite_ ? composite_index_ : liner_index_) = m_property;
    return true;
}

CAddLinerHingeDialog::CAddLinerHingeDialog(plat::Wnd* parent) : CStagedAddDialog(make_template(), 0, true, parent) {}

plat::DialogTemplate CAddLinerHingeDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Liner Hinge";
    t.style |= plat::DS_CONTEXTHELP;
    constexpr int width = 150;
    const int bottom = CStagingControls::AddTo(t, 7, 7, width - 14, true);
    AddButtons(t, width, bottom + 7);
    return t;
}

CAddLinerMomentDialog::CAddLinerMomentDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units) {}

plat::DialogTemplate CAddLinerMomentDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Liner Moment";
    t.style |= plat::DS_CONTEXTHELP;
    constexpr int width = 180;
    t.add(ControlKind::static_text, IDC_LABEL, "&Liner Moment (%u):", 7, 9, 100, 8);
    t.add(ControlKind::edit, IDC_MOMENT, "", 110, 7, width - 117, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_STAGED, "&Stage moment", 7, 27, 80, 10, tab);
    t.add(ControlKind::push_button, IDC_FACTORS, "Stage &Factors...", 110, 25, width - 117, 14, tab);
    AddButtons(t, width, 48);
    return t;
}

bool CAddLinerMomentDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    SetDlgItemUnit(*this, IDC_LABEL, units_.moment_label(kUnitWord));
    const bool staged_stages = stage_count_ > 1;
    if (!staged_stages) m_moment.staged = 0;
    EnableControls(this, {IDC_STAGED}, staged_stages);
    const bool staged = staged_stages && m_moment.staged != 0;
    CheckDlgButton(IDC_STAGED, staged ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    EnableControls(this, {IDC_FACTORS}, staged);
    return true;
}

void CAddLinerMomentDialog::DoDataExchange(plat::DataExchange* pDX) {
    DDX_DoubleInRange(pDX, IDC_MOMENT, m_moment.moment, kMomentRange);
}

bool CAddLinerMomentDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_STAGED) {
        const bool staged = IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED;
        m_moment.staged = staged ? 1 : 0;
        EnableControls(this, {IDC_FACTORS}, staged);
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_FACTORS) {
        OnStageFactors();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAddLinerMomentDialog::OnStageFactors() {
    CStageFactorDialog dialog;
    dialog.SetStageCount(stage_count_);
    dialog.m_factors = m_moment.factors;
    if (dialog.DoModal() == plat::IDOK) m_moment.factors = dialog.m_factors;
}

void CAddLinerMomentDialog::OnOK() {
    if (!UpdateData(true)) return;
    m_moment.staged = stage_count_ > 1 && IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED ? 1 : 0;
    EndDialog(plat::IDOK);
}

bool RunAddLinerDialog(CPropertyDialogs::AddLiner& request, plat::Wnd* parent) {
    CAddLinerDialog dialog(parent);
    CLinerOperation& choice = request.choice;
    dialog.SetTables(request.liners, request.composites);
    dialog.SetChoice(choice.composite != 0, choice.liner_index, choice.composite_index);
    dialog.SetStaging(choice.install_stage, choice.remove_stage, choice.remove != 0, request.stage_count);
    if (dialog.DoModal() != plat::IDOK) return false;
    bool composite = false, remove = false;
    dialog.GetChoice(composite, choice.liner_index, choice.composite_index);
    dialog.GetStaging(choice.install_stage, choice.remove_stage, remove);
    choice.composite = composite ? 1 : 0;
    choice.remove = remove ? 1 : 0;
    if (!remove) choice.remove_stage = request.stage_count;
    return true;
}

bool RunAddLinerHingeDialog(CPropertyDialogs::LinerHinge& request, plat::Wnd* parent) {
    CAddLinerHingeDialog dialog(parent);
    dialog.m_staging.stage_count = request.stage_count;
    dialog.m_staging.install = request.install_stage;
    dialog.m_staging.remove = request.remove_stage;
    dialog.m_staging.removing = request.remove;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.install_stage = dialog.m_staging.install;
    request.remove = dialog.m_staging.removing;
    request.remove_stage = request.remove ? dialog.m_staging.remove : request.stage_count;
    return true;
}

bool RunAddLinerMomentDialog(CPropertyDialogs::LinerMoment& request, plat::Wnd* parent) {
    if (!request.units) return false;
    CAddLinerMomentDialog dialog(*request.units, parent);
    dialog.SetStageCount(request.stage_count);
    dialog.m_moment = request.moment;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.moment = dialog.m_moment;
    return true;
}
