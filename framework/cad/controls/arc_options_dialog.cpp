#include "framework/cad/controls/arc_options_dialog.h"

#include <utility>

#include "framework/cad/controls/dialog_utils.h"

namespace {

using plat::ControlKind;
constexpr unsigned kTab = plat::WS_TABSTOP;
constexpr unsigned kEdit = plat::WS_TABSTOP | plat::ES_AUTOHSCROLL;

struct SpinRange {
    double minimum, maximum, step;
};
constexpr SpinRange kAngleSpin{-360.0, 360.0, 1.0};
constexpr SpinRange kRadiusSpin{0.1, 1000.0, 0.1};
constexpr SpinRange kCountSpin{1.0, 1000.0, 1.0};
constexpr SpinRange kLengthSpin{0.1, 1000.0, 0.1};

void attach_spin(CNumericSpin& spin, plat::Dialog* dialog, int spin_id, int edit_id, const SpinRange& range) {
    if (!spin.SubclassDlgItem(spin_id, dialog)) return;
    spin.item()->SetBuddy(dialog->GetDlgItem(edit_id));
    spin.SetRange(range.minimum, range.maximum, range.step);
}

void add_ok_cancel(plat::DialogTemplate& t, int top) {
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 155, top, 50, 14, kTab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 209, top, 50, 14, kTab);
}

}  // namespace

CArcCircleOptionsDialog::CArcCircleOptionsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent, int min_count)
    : CTipsDialog(std::move(tmpl), parent), min_count_(min_count) {}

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
    load_method();
    CheckRadioButton(IDC_BY_COUNT, IDC_BY_LENGTH, m_options.by_length ? IDC_BY_LENGTH : IDC_BY_COUNT);
    attach_spin(count_spin_, this, IDC_COUNT_SPIN, IDC_COUNT, kCountSpin);
    attach_spin(length_spin_, this, IDC_LENGTH_SPIN, IDC_LENGTH, kLengthSpin);
    enable_method();
    enable_conversion();
    return true;
}

void CArcCircleOptionsDialog::enable_conversion() {
    const bool by_count = IsDlgButtonChecked(IDC_BY_COUNT) != 0;
    const bool by_length = IsDlgButtonChecked(IDC_BY_LENGTH) != 0;
    EnableControls(this, {IDC_COUNT, IDC_COUNT_SPIN}, by_count);
    EnableControls(this, {IDC_LENGTH, IDC_LENGTH_SPIN}, by_length);
}

bool CArcCircleOptionsDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        if (id == IDC_BY_COUNT || id == IDC_BY_LENGTH) enable_conversion();
        if (is_method_radio(id)) enable_method();
    }
    return CTipsDialog::OnCommand(id, code);
}

void CArcCircleOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    CTipsDialog::DoDataExchange(pDX);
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
    store_method();
    if (IsDlgButtonChecked(IDC_BY_COUNT))
        m_options.by_length = 0;
    else if (IsDlgButtonChecked(IDC_BY_LENGTH))
        m_options.by_length = 1;
    CTipsDialog::OnOK();
}

CArcOptionsDialog::CArcOptionsDialog(plat::Wnd* parent)
    : CArcCircleOptionsDialog(make_template(), parent, kMinSegments) {}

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

void CArcOptionsDialog::load_method() {
    const int radios[] = {IDC_THREE_POINTS, IDC_CENTRE_END, IDC_CENTRE_ANGLE};
    const int method = m_options.arc_construction;
    if (method >= 0 && method <= 2) CheckRadioButton(IDC_THREE_POINTS, IDC_CENTRE_ANGLE, radios[method]);
    attach_spin(angle_spin_, this, IDC_ANGLE_SPIN, IDC_ANGLE, kAngleSpin);
}

void CArcOptionsDialog::store_method() {
    if (IsDlgButtonChecked(IDC_THREE_POINTS))
        m_options.arc_construction = 0;
    else if (IsDlgButtonChecked(IDC_CENTRE_END))
        m_options.arc_construction = 1;
    else if (IsDlgButtonChecked(IDC_CENTRE_ANGLE))
        m_options.arc_construction = 2;
}

void CArcOptionsDialog::enable_method() {
    EnableControls(this, {IDC_ANGLE, IDC_ANGLE_SPIN}, IsDlgButtonChecked(IDC_CENTRE_ANGLE) != 0);
}

bool CArcOptionsDialog::is_method_radio(int id) const {
    return id == IDC_THREE_POINTS || id == IDC_CENTRE_END || id == IDC_CENTRE_ANGLE;
}

void CArcOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(IDC_ANGLE_SPIN);
    CArcCircleOptionsDialog::DoDataExchange(pDX);
    // The open interval first; zero is no sweep at all.
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_options.sweep, kAngleRange);
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_options.sweep, kAngleNotZero);
}

CCircleOptionsDialog::CCircleOptionsDialog(plat::Wnd* parent)
    : CArcCircleOptionsDialog(make_template(), parent, kMinSegments) {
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

void CCircleOptionsDialog::load_method() {
    if (m_options.circle_construction == 1)
        CheckRadioButton(IDC_CENTRE_POINT, IDC_CENTRE_RADIUS, IDC_CENTRE_POINT);
    else if (m_options.circle_construction == 0)
        CheckRadioButton(IDC_CENTRE_POINT, IDC_CENTRE_RADIUS, IDC_CENTRE_RADIUS);
    attach_spin(radius_spin_, this, IDC_RADIUS_SPIN, IDC_RADIUS, kRadiusSpin);
}

void CCircleOptionsDialog::store_method() {
    if (IsDlgButtonChecked(IDC_CENTRE_POINT))
        m_options.circle_construction = 1;
    else if (IsDlgButtonChecked(IDC_CENTRE_RADIUS))
        m_options.circle_construction = 0;
}

void CCircleOptionsDialog::enable_method() {
    EnableControls(this, {IDC_RADIUS, IDC_RADIUS_SPIN}, IsDlgButtonChecked(IDC_CENTRE_RADIUS) != 0);
}

bool CCircleOptionsDialog::is_method_radio(int id) const {
    return id == IDC_CENTRE_POINT || id == IDC_CENTRE_RADIUS;
}

void CCircleOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(IDC_RADIUS_SPIN);
    CArcCircleOptionsDialog::DoDataExchange(pDX);
    DDX_DoubleInRange(pDX, IDC_RADIUS, m_options.radius, kRadiusRange);
}

bool RunArcOptionsDialog(GKT_ArcOptions& options, bool circle, plat::Wnd* parent) {
    GKT_ArcOptions record = options;
    record.circle = circle;
    bool ok = false;
    if (circle) {
        CCircleOptionsDialog dialog(parent);
        dialog.m_options = record;
        ok = dialog.DoModal() == plat::IDOK;
        record = dialog.m_options;
    } else {
        CArcOptionsDialog dialog(parent);
        dialog.m_options = record;
        ok = dialog.DoModal() == plat::IDOK;
        record = dialog.m_options;
    }
    if (ok) options = record;
    return ok;
}
