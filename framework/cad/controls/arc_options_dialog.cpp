#include "framework/cad/controls/arc_options_dialog.h"

#include <algorithm>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"

namespace {

using plat::ControlKind;
constexpr unsigned kTab = plat::WS_TABSTOP;
constexpr unsigned kEdit = kTab | unsigned(plat::ES_AUTOHSCROLL);

void attach_spin(CNumericSpin& spin, plat::Dialog* dialog, int spin_id, int edit_id, double minimum, double maximum,
                 double step) {
    if (!spin.SubclassDlgItem(spin_id, dialog)) return;
    spin.item()->SetBuddy(dialog->GetDlgItem(edit_id));
    spin.SetRange(minimum, maximum, step);
}

void add_ok_cancel(plat::DialogTemplate& t, int top) {
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 155, top, 50, 14, kTab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 209, top, 50, 14, kTab);
}

}  // namespace

CArcCircleOptionsDialog::CArcCircleOptionsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent, int min_count,
                                                 Method method)
    : CTipsDialog(std::move(tmpl), parent), min_count_(min_count), method_(std::move(method)) {}

void CArcCircleOptionsDialog::add_conversion_group(plat::DialogTemplate& t, const char* title, int top) {
    t.add(ControlKind::group_box, -1, title, 7, top, 252, 44, plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_BY_COUNT, "&Number of segments:", 14, top + 13, 130, 10, kTab | plat::WS_GROUP);
    t.add(ControlKind::edit, IDC_COUNT, "", 160, top + 11, 50, 12, kEdit);
    t.add(ControlKind::spin, IDC_COUNT_SPIN, "", 210, top + 11, 10, 12);
    t.add(ControlKind::radio, IDC_BY_LENGTH, "Approximate &segment length:", 14, top + 28, 130, 10, kTab);
    t.add(ControlKind::edit, IDC_LENGTH, "", 160, top + 26, 50, 12, kEdit);
    t.add(ControlKind::spin, IDC_LENGTH_SPIN, "", 210, top + 26, 10, 12);
}

bool CArcCircleOptionsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    for (const auto& [id, value] : method_.radios)
        if (m_options.*method_.field == value) CheckDlgButton(id, plat::BST_CHECKED);
    CheckRadioButton(IDC_BY_COUNT, IDC_BY_LENGTH, m_options.by_length ? IDC_BY_LENGTH : IDC_BY_COUNT);
    attach_spin(method_spin_, this, method_.spin, method_.edit, method_.minimum, method_.maximum, method_.step);
    attach_spin(count_spin_, this, IDC_COUNT_SPIN, IDC_COUNT, 1.0, 1000.0, 1.0);
    attach_spin(length_spin_, this, IDC_LENGTH_SPIN, IDC_LENGTH, 0.1, 1000.0, 0.1);
    enable_controls();
    return true;
}

void CArcCircleOptionsDialog::enable_controls() {
    EnableControls(this, {method_.edit, method_.spin}, IsDlgButtonChecked(method_.radios.back().first) != 0);
    EnableControls(this, {IDC_COUNT, IDC_COUNT_SPIN}, IsDlgButtonChecked(IDC_BY_COUNT) != 0);
    EnableControls(this, {IDC_LENGTH, IDC_LENGTH_SPIN}, IsDlgButtonChecked(IDC_BY_LENGTH) != 0);
}

bool CArcCircleOptionsDialog::OnCommand(int id, int code) {
    const bool method_radio = std::any_of(method_.radios.begin(), method_.radios.end(),
                                          [id](const auto& radio) { return radio.first == id; });
    if (code == plat::BN_CLICKED && (method_radio || id == IDC_BY_COUNT || id == IDC_BY_LENGTH)) enable_controls();
    return CTipsDialog::OnCommand(id, code);
}

void CArcCircleOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    CTipsDialog::DoDataExchange(pDX);
    pDX->PrepareCtrl(method_.spin);
    pDX->PrepareCtrl(IDC_COUNT_SPIN);
    pDX->PrepareCtrl(IDC_LENGTH_SPIN);
    // The count is checked whichever method is chosen: the drawing mode
    // may switch to it later.
    int count = m_options.segment_count;
    plat::DDX_Text(pDX, IDC_COUNT, count);
    plat::DDV_MinMaxInt(pDX, count, min_count_, 1000);
    m_options.segment_count = count;
    DDX_DoubleInRange(pDX, IDC_LENGTH, m_options.segment_length, kLengthRange);
}

void CArcCircleOptionsDialog::OnOK() {
    for (const auto& [id, value] : method_.radios)
        if (IsDlgButtonChecked(id)) m_options.*method_.field = value;
    if (IsDlgButtonChecked(IDC_BY_COUNT))
        m_options.by_length = 0;
    else if (IsDlgButtonChecked(IDC_BY_LENGTH))
        m_options.by_length = 1;
    CTipsDialog::OnOK();
}

CArcOptionsDialog::CArcOptionsDialog(plat::Wnd* parent)
    : CArcCircleOptionsDialog(make_template(), parent, kMinSegments,
                              {{{IDC_THREE_POINTS, 0}, {IDC_CENTRE_END, 1}, {IDC_CENTRE_ANGLE, 2}},
                               &GKT_ArcOptions::arc_construction,
                               IDC_ANGLE,
                               IDC_ANGLE_SPIN,
                               -360.0,
                               360.0,
                               1.0}) {}

plat::DialogTemplate CArcOptionsDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Arc Options";
    t.size = {266, 130};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Arc definition method", 7, 7, 252, 56);
    t.add(ControlKind::radio, IDC_THREE_POINTS, "&3 points on arc", 14, 20, 140, 10, kTab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_CENTRE_END, "Start, center and &end points", 14, 33, 140, 10, kTab);
    t.add(ControlKind::radio, IDC_CENTRE_ANGLE, "Start, center and &angle (+ccw, -cw)", 14, 46, 144, 10, kTab);
    t.add(ControlKind::edit, IDC_ANGLE, "", 160, 44, 50, 12, kEdit);
    t.add(ControlKind::spin, IDC_ANGLE_SPIN, "", 210, 44, 10, 12);
    add_conversion_group(t, "Arc to polyline conversion method", 68);
    add_ok_cancel(t, 111);
    return t;
}

void CArcOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    CArcCircleOptionsDialog::DoDataExchange(pDX);
    // The open interval first; zero is no sweep at all.
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_options.sweep, kAngleRange);
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_options.sweep, kAngleNotZero);
}

CCircleOptionsDialog::CCircleOptionsDialog(plat::Wnd* parent)
    : CArcCircleOptionsDialog(make_template(), parent, kMinSegments,
                              {{{IDC_CENTRE_POINT, 1}, {IDC_CENTRE_RADIUS, 0}},
                               &GKT_ArcOptions::circle_construction,
                               IDC_RADIUS,
                               IDC_RADIUS_SPIN,
                               0.1,
                               1000.0,
                               0.1}) {
    m_options.circle = true;
}

plat::DialogTemplate CCircleOptionsDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Circle Options";
    t.size = {266, 119};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Circle definition method", 7, 7, 252, 44);
    t.add(ControlKind::radio, IDC_CENTRE_POINT, "&Center and point on circle", 14, 20, 140, 10,
          kTab | plat::WS_GROUP);
    t.add(ControlKind::radio, IDC_CENTRE_RADIUS, "Center and radius. &Radius is:", 14, 34, 140, 10, kTab);
    t.add(ControlKind::edit, IDC_RADIUS, "", 160, 32, 50, 12, kEdit);
    t.add(ControlKind::spin, IDC_RADIUS_SPIN, "", 210, 32, 10, 12);
    add_conversion_group(t, "Circle to polyline conversion method", 56);
    add_ok_cancel(t, 101);
    return t;
}

void CCircleOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    CArcCircleOptionsDialog::DoDataExchange(pDX);
    DDX_DoubleInRange(pDX, IDC_RADIUS, m_options.radius, kRadiusRange);
}

bool RunArcOptionsDialog(GKT_ArcOptions& options, bool circle, plat::Wnd* parent) {
    GKT_ArcOptions record = options;
    record.circle = circle;
    const auto run = [&](CArcCircleOptionsDialog& dialog) {
        dialog.m_options = record;
        if (dialog.DoModal() != plat::IDOK) return false;
        options = dialog.m_options;
        return true;
    };
    if (circle) {
        CCircleOptionsDialog dialog(parent);
        return run(dialog);
    }
    CArcOptionsDialog dialog(parent);
    return run(dialog);
}
