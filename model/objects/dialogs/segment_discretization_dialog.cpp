/*
 * Asks how marked boundary segments are to be re-divided and applies the answer.
 * CustomDiscretizeMarkedSegments copies the kept choice into the dialog, runs it and, after OK,
 * copies the values back before dividing. Inside the dialog, DoDataExchange moves the two numbers
 * between fields and members, while the radio buttons are set in OnInitDialog and read in OnOK.
 */
#include "model/objects/dialogs/segment_discretization_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/boundaries/discretization.h"

CSegmentDiscretizationDialog::CSegmentDiscretizationDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CSegmentDiscretizationDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Segment Discretization";
    t.size = {186, 70};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::radio, IDC_BY_FACTOR, "&Increase density by factor:", 7, 10, 118, 10,
          plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::edit, IDC_FACTOR, "", 128, 8, 40, 12, unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_FACTOR_SPIN, "", 168, 8, 10, 12);
    t.add(ControlKind::radio, IDC_BY_COUNT, "&Number of elements per segment:", 7, 28, 118, 10, plat::WS_TABSTOP);
    // WS_GROUP ends the group begun at the first radio button, so both radio buttons belong to one
    // group.
    t.add(ControlKind::edit, IDC_COUNT, "", 128, 26, 40, 12,
          unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL | plat::ES_NUMBER | plat::WS_GROUP);
    t.add(ControlKind::spin, IDC_COUNT_SPIN, "", 168, 26, 10, 12);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 74, 49, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 49, 50, 14, plat::WS_TABSTOP);
    return t;
}

void CSegmentDiscretizationDialog::DoDataExchange(plat::DataExchange* pDX) {
    // The exchange runs for loading and for saving, so the spins are attached on the first pass
    // alone.
    if (!factor_spin_.item()) factor_spin_.SubclassDlgItem(IDC_FACTOR_SPIN, this);
    if (!count_spin_.item()) count_spin_.SubclassDlgItem(IDC_COUNT_SPIN, this);
    plat::DDX_Text(pDX, IDC_COUNT, m_count);
    // Both fields are checked whichever mode is chosen: a count of 0 blocks OK even when dividing
    // by factor.
    plat::DDV_MinMaxInt(pDX, m_count, 1, 1000);
    DDX_DoubleInRange(pDX, IDC_FACTOR, m_factor, kFactorRange);
}

bool CSegmentDiscretizationDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (plat::DlgItem* spin = GetDlgItem(IDC_COUNT_SPIN)) {
        spin->SetBuddy(GetDlgItem(IDC_COUNT));
        spin->SetRange32(1, 1000);
        spin->SetPos32(m_count);
    }
    if (plat::DlgItem* spin = GetDlgItem(IDC_FACTOR_SPIN)) spin->SetBuddy(GetDlgItem(IDC_FACTOR));
    // These limits bind the spin's steps; a typed factor is checked against kFactorRange and may
    // exceed 10.
    factor_spin_.SetRange(0.1, 10.0, 0.1);
    factor_spin_.SetValue(m_factor);
    m_tips.AddTip(IDC_FACTOR, "The factor by which the segments' element density grows");
    m_tips.AddTip(IDC_COUNT, "The number of elements on each marked segment");
    int focus = 0;
    if (m_mode == kModeFactor) {
        // The range is given from lowest to highest id, and IDC_BY_COUNT is the lower one.
        CheckRadioButton(IDC_BY_COUNT, IDC_BY_FACTOR, IDC_BY_FACTOR);
        focus = IDC_FACTOR;
    } else if (m_mode == kModeCount) {
        CheckRadioButton(IDC_BY_COUNT, IDC_BY_FACTOR, IDC_BY_COUNT);
        focus = IDC_COUNT;
    }
    if (plat::DlgItem* edit = focus ? GetDlgItem(focus) : nullptr) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    // Cleared last, because the SetFocus above can raise EN_SETFOCUS, which OnCommand must not
    // take for the user's choice of mode.
    initialising_ = 0;
    // False tells the framework that the focus has already been set.
    return false;
}

bool CSegmentDiscretizationDialog::OnCommand(int id, int code) {
    if (code == plat::EN_SETFOCUS && (id == IDC_FACTOR || id == IDC_COUNT)) {
        // The field the user types into selects its way of dividing.
        if (!initialising_) SetRadioPair(this, IDC_BY_FACTOR, IDC_BY_COUNT, id == IDC_FACTOR);
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CSegmentDiscretizationDialog::OnOK() {
    // A rejected value leaves the dialog open and m_mode unchanged.
    if (!UpdateData(true)) return;
    m_mode = !IsDlgButtonChecked(IDC_BY_FACTOR) && IsDlgButtonChecked(IDC_BY_COUNT) ? kModeCount : kModeFactor;
    EndDialog(plat::IDOK);
}

bool CustomDiscretizeMarkedSegments(CEnt_Discretization& working, CEnt_Discretization& store,
                                    CSegmentDiscretizationChoice& choice, plat::Wnd* parent, std::string& error) {
    error.clear();
    CSegmentDiscretizationDialog dialog(parent);
    dialog.m_mode = choice.by_count ? CSegmentDiscretizationDialog::kModeCount : CSegmentDiscretizationDialog::kModeFactor;
    dialog.m_count = choice.count;
    dialog.m_factor = choice.factor;
    if (dialog.DoModal() != plat::IDOK) return false;
    // Kept before dividing, so a refused division still offers these values next time; Cancel
    // leaves the old choice.
    choice.by_count = dialog.m_mode == CSegmentDiscretizationDialog::kModeCount;
    choice.count = dialog.m_count;
    choice.factor = dialog.m_factor;
    const bool divided = choice.by_count ? working.DiscretizeByCount(choice.count) : working.ScaleDensity(choice.factor);
    if (!divided) {
        error = working.GetErrorText();
        return false;
    }
    // Reached after a successful division, so a refusal records nothing in the store.
    store.StoreCustomDivisions();
    return true;
}
