#include "ui/controls/display_options_dialog.h"

#include <algorithm>
#include <utility>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "framework/cad/controls/dialog_utils.h"
#include "plat/ui_thread.h"

namespace {

using Options = CQuarvelViewOptions;
using D = CDisplayOptionsDialog;

// A check box and the option it shows.
struct Box {
    int id;
    bool (*get)(const Options&);
    void (*set)(Options&, bool);
};

#define QV_OPTION_BOX(id, member) \
    Box { id, [](const Options& o) { return bool(o.member); }, [](Options& o, bool on) { o.member = on; } }

// In the order of the exchange: "Shrink Elements" before "Elements".
const Box kBoxes[] = {
    QV_OPTION_BOX(D::IDC_NODE_NUMBERS, node_numbers),
    QV_OPTION_BOX(D::IDC_ELEMENT_NUMBERS, element_numbers),
    QV_OPTION_BOX(D::IDC_MIDSIDE_NODES, midside_nodes),
    QV_OPTION_BOX(D::IDC_DISCRETIZATIONS, discretizations_with_mesh),
    QV_OPTION_BOX(D::IDC_SHRINK_ELEMENTS, shrink_elements),
    QV_OPTION_BOX(D::IDC_MATERIALS, materials),
    QV_OPTION_BOX(D::IDC_ELEMENTS, elements),
    QV_OPTION_BOX(D::IDC_BC_VALUES, boundary_condition_values),
    QV_OPTION_BOX(D::IDC_RESTRAINTS, restraints),
    QV_OPTION_BOX(D::IDC_LINER_MOMENTS, liner_moments_and_hinges),
    QV_OPTION_BOX(D::IDC_LINER_ORIENTATION, liner_orientation),
    QV_OPTION_BOX(D::IDC_JOINT_END_CONDITIONS, joint_end_conditions),
    QV_OPTION_BOX(D::IDC_INTERFACE_ORIENTATIONS, structural_orientations),
    QV_OPTION_BOX(D::IDC_EXPAND_INTERFACE, expand_structural_interface),
    QV_OPTION_BOX(D::IDC_LINE_LOADS, line_loads_and_springs),
    QV_OPTION_BOX(D::IDC_DISTRIBUTED_LOADS, distributed_loads),
    QV_OPTION_BOX(D::IDC_RELATIVE_SIZES, relative_load_sizes),
    // One box for every groundwater boundary condition.
    Box{D::IDC_GROUNDWATER_BCS, [](const Options& o) { return o.groundwater_bcs[0]; },
        [](Options& o, bool on) { std::fill(o.groundwater_bcs.begin(), o.groundwater_bcs.end(), on); }},
    QV_OPTION_BOX(D::IDC_PRESSURE_GRID, water_pressure_grid),
    QV_OPTION_BOX(D::IDC_GRID_VALUES, show_grid_values),
    QV_OPTION_BOX(D::IDC_PONDED_WATER, ponded_water),
    QV_OPTION_BOX(D::IDC_PIEZOMETRIC_LINES, piezometric_lines),
    QV_OPTION_BOX(D::IDC_SCALE_ON_ZOOM, scale_items_on_zoom),
    QV_OPTION_BOX(D::IDC_BOUNDARY_VERTICES, show_boundary_vertices),
    QV_OPTION_BOX(D::IDC_SSR_AREA, ssr_search_area),
    QV_OPTION_BOX(D::IDC_FLOATING_BOUNDARIES, floating_boundaries),
};

#undef QV_OPTION_BOX

bool is_box(int id) {
    return std::any_of(std::begin(kBoxes), std::end(kBoxes), [id](const Box& b) { return b.id == id; });
}

constexpr unsigned kTab = plat::WS_TABSTOP;

}  // namespace

CDisplayOptionsDialog::CDisplayOptionsDialog(CMainFrame* frame, CQuarvelApp* app) : frame_(frame), app_(app) {}

CDisplayOptionsDialog::~CDisplayOptionsDialog() { DestroyWindow(); }

plat::DialogTemplate CDisplayOptionsDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Display Options";
    t.size = {260, 236};
    t.style |= plat::DS_CONTEXTHELP;
    const auto box = [&t](int id, const char* text, int x, int y, int cx) {
        t.add(ControlKind::check_box, id, text, x, y, cx, 10, kTab);
    };
    // Left: the mesh, groundwater and the rest; right: boundary conditions.
    t.add(ControlKind::group_box, -1, "&Mesh", 7, 7, 118, 100);
    box(IDC_NODE_NUMBERS, "Node Numbers", 14, 19, 104);
    box(IDC_ELEMENT_NUMBERS, "Element Numbers", 14, 31, 104);
    box(IDC_MIDSIDE_NODES, "Midside Nodes", 14, 43, 104);
    box(IDC_DISCRETIZATIONS, "Discretizations with mesh", 14, 55, 104);
    box(IDC_SHRINK_ELEMENTS, "Shrink Elements", 14, 67, 104);
    box(IDC_MATERIALS, "Materials", 14, 79, 104);
    box(IDC_ELEMENTS, "Elements", 14, 91, 50);
    t.add(ControlKind::push_button, IDC_ELEMENTS_COLOUR, "", 68, 89, 50, 14, kTab);
    t.add(ControlKind::group_box, -1, "&Groundwater", 7, 111, 118, 64);
    box(IDC_PRESSURE_GRID, "Water Pressure Grid", 14, 123, 104);
    box(IDC_GRID_VALUES, "Show Grid Values", 14, 135, 104);
    box(IDC_PONDED_WATER, "Ponded Water", 14, 147, 104);
    box(IDC_PIEZOMETRIC_LINES, "Piezometric Lines", 14, 159, 104);
    t.add(ControlKind::group_box, -1, "&Miscellaneous", 7, 179, 118, 52);
    box(IDC_SCALE_ON_ZOOM, "Scale Items on Zoom", 14, 191, 104);
    box(IDC_BOUNDARY_VERTICES, "Show Boundary Vertices", 14, 203, 104);
    box(IDC_SSR_AREA, "SSR Search Area", 14, 215, 104);
    t.add(ControlKind::group_box, -1, "&Boundary Conditions", 131, 7, 122, 164);
    box(IDC_BC_VALUES, "Display BC values", 138, 19, 110);
    box(IDC_RESTRAINTS, "Restraints", 138, 31, 110);
    box(IDC_LINER_MOMENTS, "Liner Moments / Hinges", 138, 43, 110);
    box(IDC_LINER_ORIENTATION, "Liner Orientation", 138, 55, 110);
    box(IDC_JOINT_END_CONDITIONS, "Joint End Conditions", 138, 67, 110);
    box(IDC_INTERFACE_ORIENTATIONS, "Structural Int. Orientations", 138, 79, 110);
    box(IDC_EXPAND_INTERFACE, "Expand Structural Interface", 138, 91, 110);
    box(IDC_LINE_LOADS, "Line Loads / Springs", 138, 103, 110);
    box(IDC_DISTRIBUTED_LOADS, "Distributed Loads", 138, 115, 110);
    box(IDC_RELATIVE_SIZES, "Relative sizes", 150, 127, 98);
    t.add(ControlKind::static_text, IDC_SCALE_LABEL, "Scale factor:", 150, 141, 46, 8);
    t.add(ControlKind::edit, IDC_SCALE_FACTOR, "", 198, 139, 48, 12, kTab | plat::ES_AUTOHSCROLL);
    box(IDC_GROUNDWATER_BCS, "Groundwater BCs", 138, 155, 110);
    // Kept for the option's sake; the user never sees it.
    t.add(ControlKind::check_box, IDC_FLOATING_BOUNDARIES, "Floating Boundaries", 138, 175, 110, 10)
        .style &= ~unsigned(plat::WS_VISIBLE);
    t.add(ControlKind::default_push_button, IDC_APPLY, "&Apply", 140, 214, 50, 14, kTab);
    t.add(ControlKind::push_button, plat::IDOK, "&Done", 200, 214, 50, 14, kTab);
    return t;
}

bool CDisplayOptionsDialog::Create() { return CreateRollup(make_template(), frame_); }

bool CDisplayOptionsDialog::OnInitDialog() {
    const bool focus = CModeless_Rollup_Dialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, IDC_ELEMENTS_COLOUR, -1);
    colour_picker_.SetDefaultColour(CMeshDisplayOptions::kDefaultMeshLineColour);
    colour_picker_.SubclassDlgItem(IDC_ELEMENTS_COLOUR, this);
    // The place is kept under the window's name, the rolled state not.
    m_caption.RestoreState(kRegistryName);
    // Shown once a view is given.
    if (!working_) ShowWindow(plat::SW_HIDE);
    return focus;
}

void CDisplayOptionsDialog::SetTarget(CQuarvelViewOptions* options, CQuarvelView* view) {
    target_ = options;
    view_ = view;
}

void CDisplayOptionsDialog::ForgetView(const CQuarvelView* view) {
    if (view_ != view) return;
    target_ = nullptr;
    view_ = nullptr;
}

void CDisplayOptionsDialog::LoadFromTarget() {
    if (!target_ || !has_window()) return;
    if (!working_) working_ = std::make_unique<CQuarvelViewOptions>();
    *working_ = *target_;
    UpdateData(false);
    enable_load_controls(working_->distributed_loads);
    shown_ = std::make_unique<CQuarvelViewOptions>(*working_);
    shown_scale_text_ = GetDlgItemText(IDC_SCALE_FACTOR);
    if (!IsWindowVisible()) ShowWindow(plat::SW_SHOW);
}

void CDisplayOptionsDialog::BringToFront() {
    if (!has_window()) return;
    ShowWindow(plat::SW_SHOW);
    if (plat::DlgItem* first = GetDlgItem(IDC_NODE_NUMBERS)) GotoDlgCtrl(first);
}

void CDisplayOptionsDialog::Destroy() { DestroyWindow(); }

void CDisplayOptionsDialog::DoDataExchange(plat::DataExchange* pDX) {
    if (!working_) return;
    Options& o = *working_;
    for (const Box& b : kBoxes) {
        int check = b.get(o) ? 1 : 0;
        plat::DDX_Check(pDX, b.id, check);
        if (!pDX->m_bSaveAndValidate) continue;
        b.set(o, check != 0);
        // Shrunk elements are elements; no elements, nothing shrunk.
        if (b.id == IDC_SHRINK_ELEMENTS && o.shrink_elements) o.elements = true;
        if (b.id == IDC_ELEMENTS && !o.elements) o.shrink_elements = false;
    }
    DDX_DoubleInRange(pDX, IDC_SCALE_FACTOR, o.load_scale_factor, kScaleRange);
    DDX_ColourPicker(pDX, IDC_ELEMENTS_COLOUR, colour_picker_, o.mesh_line_colour);
}

void CDisplayOptionsDialog::follow_target() {
    if (!shown_ || !target_) return;
    for (const Box& b : kBoxes) {
        plat::DlgItem* item = GetDlgItem(b.id);
        if (!item) continue;
        const bool untouched = (item->GetCheck() != 0) == b.get(*shown_);
        if (untouched && b.get(*target_) != b.get(*shown_)) item->SetCheck(b.get(*target_) ? 1 : 0);
    }
    if (GetDlgItemText(IDC_SCALE_FACTOR) == shown_scale_text_ &&
        target_->load_scale_factor != shown_->load_scale_factor)
        SetWindowDouble(GetDlgItem(IDC_SCALE_FACTOR), target_->load_scale_factor);
}

bool CDisplayOptionsDialog::Apply() {
    if (!target_ || !working_) return false;
    // Changes made elsewhere (a menu's toggle) are not undone.
    follow_target();
    *working_ = *target_;
    if (!UpdateData(true)) return false;
    const bool vertices = target_->show_boundary_vertices;
    *target_ = *working_;
    if (target_->show_boundary_vertices != vertices) target_->vertex_display_changed = true;
    // The boxes show what the rules made of them.
    UpdateData(false);
    enable_load_controls(working_->distributed_loads);
    *shown_ = *working_;
    shown_scale_text_ = GetDlgItemText(IDC_SCALE_FACTOR);
    if (view_) view_->Invalidate(true);
    return true;
}

void CDisplayOptionsDialog::enable_load_controls(bool on) {
    EnableControls(this, {IDC_RELATIVE_SIZES, IDC_SCALE_LABEL, IDC_SCALE_FACTOR}, on);
}

bool CDisplayOptionsDialog::OnCommand(int id, int code) {
    if (id == IDC_ELEMENTS_COLOUR && code == CPN_SELENDOK) {
        if (working_) {
            plat::Colour colour = colour_picker_.GetColour();
            working_->mesh_line_colour = colour;
            if (app_) app_->ExchangeMeshColour(colour, true);
            Apply();
        }
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_APPLY) {
        Apply();
        return true;
    }
    // A click takes effect at once; typing waits for Apply, Done or the
    // next click, so that a number is never read half typed.
    if (code == plat::BN_CLICKED && is_box(id)) {
        const bool applied = Apply();
        if (id == IDC_DISTRIBUTED_LOADS && !applied) enable_load_controls(IsDlgButtonChecked(id) != 0);
        return true;
    }
    return CModeless_Rollup_Dialog::OnCommand(id, code);
}

void CDisplayOptionsDialog::OnOK() {
    if (!UpdateData(true)) return;
    Apply();
    DestroyWindow();
}

void CDisplayOptionsDialog::OnDestroy() {
    m_caption.SaveState(kRegistryName, false);
    CModeless_Rollup_Dialog::OnDestroy();
}

void CDisplayOptionsDialog::PostNcDestroy() {
    // The frame holds this window: it lets go once the handler has returned.
    if (!frame_) return;
    CMainFrame* frame = frame_;
    std::weak_ptr<int> alive = alive_;
    plat::post_to_ui([frame, alive] {
        if (!alive.expired()) frame->RollupClosed(RollupKind::display_options);
    });
}

std::unique_ptr<CRollupWindow> OpenDisplayOptionsDialog(CMainFrame& frame, CQuarvelApp* app) {
    auto dialog = std::make_unique<CDisplayOptionsDialog>(&frame, app);
    if (!dialog->Create()) return nullptr;
    return dialog;
}
