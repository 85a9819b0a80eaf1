/*
 * Lets the user edit a mesh's quality limits, highlighting and statistics divisions while the
 * views follow. DefineMeshQuality saves the mesh's settings, copies them into the dialog and runs
 * it modally. Apply, the highlight box and the angle spins all go through ApplyToMesh, which
 * writes to the mesh while the dialog is still open. OK then writes the final values, and any
 * other result puts the saved limits, divisions and highlight back. The document and mesh pointers
 * must be set before the dialog runs, or applying does nothing.
 */
#include "model/meshes/mesh_quality_dialog.h"

#include "framework/cad/controls/do_modal.h"
#include "mesh/generator/mesh.h"
#include "plat/docview.h"

namespace {

using plat::ControlKind;

// The dialog's ranges.
constexpr double kFewestSideRatio = 1.0;
constexpr double kMostSideRatio = 1e8;
constexpr double kSmallestAngle = 1e-7;
constexpr double kLargestAngle = 179.9999999;
constexpr int kFewestDivisions = 2;
constexpr int kMostDivisions = 1000000;
// The spins move in whole degrees. Their range lies inside the one allowed for typed angles, so a
// spin step cannot fail the angle check.
constexpr int kSpinLowest = 1;
constexpr int kSpinHighest = 179;
constexpr int kDefaultDivisions = 10;

// The limits of one element kind; low and high are interior angles in degrees.
struct QualityLimits {
    double ratio = 0.0, low = 0.0, high = 0.0;
};

// Triangles and quadrilaterals have separate limits, and the dialog shows only those of the mesh's
// kind.
QualityLimits LimitsOfKind(const QXMesh& mesh) {
    QualityLimits l;
    if (mesh.IsTriangular()) {
        mesh.GetTriangleQualityLimits(l.ratio, l.low, l.high);
    } else {
        mesh.GetQuadQualityLimits(l.ratio, l.low, l.high);
    }
    return l;
}

void SetLimitsOfKind(QXMesh& mesh, const QualityLimits& l) {
    if (mesh.IsTriangular()) {
        mesh.SetTriangleQualityLimits(l.ratio, l.low, l.high);
    } else {
        mesh.SetQuadQualityLimits(l.ratio, l.low, l.high);
    }
}

// The null sender leaves no view out of the update.
void UpdateViews(plat::Document* document) {
    if (document != nullptr) document->UpdateAllViews(nullptr, 0, nullptr);
}

}  // namespace

CMeshQualityDialog::CMeshQualityDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CMeshQualityDialog::make_template() {
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Mesh Quality";
    t.size = {262, 196};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Poor quality elements are those with any of the following:", 7, 7, 248, 68);
    t.add(ControlKind::static_text, -1, "(&maximum side length) / (minimum side length)  >", 14, 22, 172, 8);
    t.add(ControlKind::edit, IDC_SIDE_RATIO, "", 190, 20, 48, 12, unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL);
    // UDS_SETBUDDYINT makes the spin write its position into the edit beside it; the resulting
    // text change is what OnChangeAngle waits for.
    const unsigned spin_style = plat::UDS_SETBUDDYINT | plat::UDS_ALIGNRIGHT | plat::UDS_ARROWKEYS;
    t.add(ControlKind::static_text, -1, " Mi&nimum interior angle <", 14, 40, 120, 8);
    t.add(ControlKind::edit, IDC_MIN_ANGLE, "", 138, 38, 40, 12, unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_MIN_ANGLE_SPIN, "", 178, 38, 10, 12, spin_style);
    t.add(ControlKind::static_text, -1, "degrees", 192, 40, 40, 8);
    t.add(ControlKind::static_text, -1, " Ma&ximum interior angle >", 14, 58, 120, 8);
    t.add(ControlKind::edit, IDC_MAX_ANGLE, "", 138, 56, 40, 12, unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::spin, IDC_MAX_ANGLE_SPIN, "", 178, 56, 10, 12, spin_style);
    t.add(ControlKind::static_text, -1, "degrees", 192, 58, 40, 8);
    t.add(ControlKind::group_box, -1, "Advanced", 7, 80, 248, 90);
    t.add(ControlKind::static_text, -1, "&Number of divisions for statistics (in Infoviewer)", 14, 95, 172, 8);
    t.add(ControlKind::edit, IDC_DIVISIONS, "", 190, 93, 48, 12,
          unsigned(plat::WS_TABSTOP) | plat::ES_AUTOHSCROLL | plat::ES_NUMBER);
    t.add(ControlKind::check_box, IDC_HILIGHT, "&Hilight Elements ( helps to locate them in a large mesh )", 14,
          110, 236, 10, plat::WS_TABSTOP);
    const struct {
        int id;
        const char* colour;
        const char* meaning;
    } labels[] = {
        {IDC_RED_LABEL, "<color=red>Red</color>", "= the element with the highest side length ratio"},
        {IDC_YELLOW_LABEL, "<color=yellow>Yellow</color>", "= the element with the smallest interior angle"},
        {IDC_GREEN_LABEL, "<color=green>Green</color>", "= the element with the largest interior angle"},
        {IDC_ORANGE_LABEL, "<color=orange>Orange</color>", "= multiple mesh regions (e.g. floating elements)"},
    };
    // Four rows 11 units apart start at 124, 135, 146 and 157; the last ends at 166, inside the
    // group box, which ends at 170.
    int y = 124;
    for (const auto& label : labels) {
        CMarkupLabel::add_to(t, label.id, label.colour, 24, y, 30, 9);
        t.add(ControlKind::static_text, -1, label.meaning, 56, y, 194, 9);
        y += 11;
    }
    t.add(ControlKind::push_button, IDC_DEFAULTS, "&Defaults...", 7, 176, 54, 14, plat::WS_TABSTOP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 93, 176, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 149, 176, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_APPLY, "&Apply", 205, 176, 50, 14, plat::WS_TABSTOP);
    return t;
}

// Each range check directly follows the exchange of its own control, because a failed check
// returns the user to the control exchanged last. A failure makes UpdateData answer false, and the
// handlers here then stop before touching the mesh.
void CMeshQualityDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_SIDE_RATIO, m_side_ratio);
    plat::DDV_MinMaxDouble(pDX, m_side_ratio, kFewestSideRatio, kMostSideRatio);
    plat::DDX_Text(pDX, IDC_MIN_ANGLE, m_min_angle);
    plat::DDV_MinMaxDouble(pDX, m_min_angle, kSmallestAngle, kLargestAngle);
    plat::DDX_Text(pDX, IDC_MAX_ANGLE, m_max_angle);
    plat::DDV_MinMaxDouble(pDX, m_max_angle, kSmallestAngle, kLargestAngle);
    plat::DDX_Check(pDX, IDC_HILIGHT, m_hilight);
    plat::DDX_Text(pDX, IDC_DIVISIONS, m_divisions);
    plat::DDV_MinMaxInt(pDX, m_divisions, kFewestDivisions, kMostDivisions);
}

bool CMeshQualityDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    const int label_ids[4] = {IDC_RED_LABEL, IDC_YELLOW_LABEL, IDC_GREEN_LABEL, IDC_ORANGE_LABEL};
    for (int i = 0; i < 4; ++i) labels_[i].SubclassDlgItem(label_ids[i], this);
    SubclassDialogButtons(buttons_, this, -1);
    const int spins[2][2] = {{IDC_MIN_ANGLE_SPIN, IDC_MIN_ANGLE}, {IDC_MAX_ANGLE_SPIN, IDC_MAX_ANGLE}};
    // The template does not ask for automatic buddies, so each spin is tied to its edit here.
    for (const auto& spin : spins) {
        if (plat::DlgItem* item = GetDlgItem(spin[0])) {
            item->SetBuddy(GetDlgItem(spin[1]));
            item->SetRange32(kSpinLowest, kSpinHighest);
        }
    }
    return true;
}

bool CMeshQualityDialog::OnCommand(int id, int code) {
    // Typing raises this notification as well as the spins do; OnChangeAngle tells them apart by
    // spin_moved_.
    if (code == plat::EN_CHANGE && (id == IDC_MIN_ANGLE || id == IDC_MAX_ANGLE)) {
        OnChangeAngle();
        return true;
    }
    if (code == plat::BN_CLICKED) {
        switch (id) {
            case IDC_APPLY: OnApply(); return true;
            case IDC_DEFAULTS: OnDefaults(); return true;
            case IDC_HILIGHT: OnHilight(); return true;
            default: break;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CMeshQualityDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    // The buddy's text changes after this: that change applies.
    if (message.code == plat::UDN_DELTAPOS &&
        (message.id_from == IDC_MIN_ANGLE_SPIN || message.id_from == IDC_MAX_ANGLE_SPIN)) {
        OnDeltaposSpin();
    }
    return CTipsDialog::OnNotify(message, result);
}

// The edit still holds the old number at this point, so applying now would use the value from
// before the step.
void CMeshQualityDialog::OnDeltaposSpin() { spin_moved_ = true; }

// While the user types, the flag is down and nothing is applied, so a half-typed angle raises no
// range message. The flag is cleared before applying, so that one spin step applies once.
void CMeshQualityDialog::OnChangeAngle() {
    if (!spin_moved_) return;
    spin_moved_ = false;
    OnApply();
}

// Ticking the box applies every field of the dialog, not the highlight alone, so an invalid number
// elsewhere stops it.
void CMeshQualityDialog::OnHilight() { OnApply(); }

// Validates the controls first and writes to the mesh only when all of them pass. The answer tells
// OnDefaults whether the mesh now holds the dialog's values.
bool CMeshQualityDialog::ApplyToMesh() {
    if (m_document == nullptr || m_mesh == nullptr || !UpdateData(true)) return false;
    m_mesh->SetShowQuality(true);
    SetLimitsOfKind(*m_mesh, {m_side_ratio, m_min_angle, m_max_angle});
    m_mesh->SetQualityHighlight(m_hilight > 0);
    m_mesh->SetQualityStatDivisions(m_divisions);
    UpdateViews(m_document);
    return true;
}

void CMeshQualityDialog::OnApply() { ApplyToMesh(); }

// Stores the user's defaults: the values now in the dialog, or the built-in ones when the user
// chose to restore them. What is stored stays stored even if the dialog is cancelled later, since
// cancelling resets only the mesh.
void CMeshQualityDialog::OnDefaults() {
    if (!UpdateData(true)) return;
    bool restore = false;
    if (CDoModal::defaults_dialog(this, restore) != plat::IDOK) return;
    if (restore && m_mesh != nullptr) {
        m_mesh->ResetQualityLimits();
        m_mesh->SetQualityHighlight(true);
        m_mesh->SetQualityStatDivisions(kDefaultDivisions);
        m_hilight = 1;
        m_divisions = kDefaultDivisions;
        // The reset limits are read back from the mesh, as they depend on its kind.
        const QualityLimits l = LimitsOfKind(*m_mesh);
        m_side_ratio = l.ratio;
        m_min_angle = l.low;
        m_max_angle = l.high;
        // The controls must show the restored values before ApplyToMesh runs, because it reads the
        // controls again and would otherwise put the old numbers back into the mesh.
        UpdateData(false);
    }
    // The exchange takes its values from the mesh, so it runs only once they have been applied;
    // success also means m_mesh is not null.
    if (ApplyToMesh()) ExchangeMeshQualityDefaults(true, *m_mesh, m_user_settings);
}

int DefineMeshQuality(QXMesh& mesh, plat::Document* document, const CUserSettingsKey& user_settings,
                      plat::Wnd* parent) {
    // Saved before the dialog runs, because Apply changes the mesh itself and cancelling has to
    // undo that.
    const QualityLimits before = LimitsOfKind(mesh);
    const bool highlight_before = mesh.GetQualityHighlight();
    const int divisions_before = mesh.GetQualityStatDivisions();
    CMeshQualityDialog dialog(parent);
    dialog.m_side_ratio = before.ratio;
    dialog.m_min_angle = before.low;
    dialog.m_max_angle = before.high;
    // The check box exchanges an integer, so the highlight goes in as 1 or 0 and comes back as
    // greater than 0.
    dialog.m_hilight = highlight_before ? 1 : 0;
    dialog.m_divisions = divisions_before;
    dialog.m_document = document;
    dialog.m_mesh = &mesh;
    dialog.m_user_settings = user_settings;
    const int result = dialog.DoModal();
    if (result == plat::IDOK) {
        // The window is gone once DoModal returns, so the values come from the dialog's members.
        SetLimitsOfKind(mesh, {dialog.m_side_ratio, dialog.m_min_angle, dialog.m_max_angle});
        mesh.SetQualityStatDivisions(dialog.m_divisions);
        mesh.SetShowQuality(true);
        mesh.SetQualityHighlight(dialog.m_hilight > 0);
    } else {
        SetLimitsOfKind(mesh, before);
        mesh.SetQualityStatDivisions(divisions_before);
        mesh.SetQualityHighlight(highlight_before);
    }
    // Needed after cancelling too: an earlier Apply may have left the views showing the settings
    // just undone.
    UpdateViews(document);
    return result;
}
