#include "ui/analysis/kessa_import_dialog.h"

#include "framework/cad/controls/dialog_utils.h"

CKessaImportDialog::CKessaImportDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CKessaImportDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Kessa Import Options";
    t.size = {262, 172};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::check_box, IDC_STRENGTH_REDUCTION, "&Turn on Strength Reduction Analysis", 7, 7, 248, 10, tab);
    t.add(ControlKind::static_text, -1, "( to automatically calculate the factor of safety )", 19, 19, 236, 8);
    t.add(ControlKind::group_box, -1, "Finite Element Mesh", 7, 34, 248, 112);
    t.add(ControlKind::check_box, IDC_IMPORT_GROUNDWATER_MESH, "Import &Groundwater Mesh", 16, 48, 160, 10, tab);
    t.add(ControlKind::check_box, IDC_ADD_MIDSIDE_NODES, "Add Midside Nodes ", 28, 62, 150, 10, tab);
    t.add(ControlKind::check_box, IDC_GENERATE_MESH, "Automatically Generate &Mesh", 16, 80, 160, 10, tab);
    t.add(ControlKind::static_text, IDC_ELEMENT_COUNT_LABEL,
          "Approximate Number of 6 Noded Triangular Elements in Mesh:", 28, 96, 160, 16);
    t.add(ControlKind::edit, IDC_ELEMENT_COUNT, "", 192, 96, 54, 12, tab);
    t.add(ControlKind::check_box, IDC_BOUNDARY_CONDITIONS, "Automatically Generate &Boundary Conditions", 28, 124,
          200, 10, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 150, 152, 50, 14, plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 205, 152, 50, 14);
    return t;
}

void CKessaImportDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Check(pDX, IDC_STRENGTH_REDUCTION, m_strength_reduction);
    plat::DDX_Check(pDX, IDC_IMPORT_GROUNDWATER_MESH, m_import_groundwater_mesh);
    plat::DDX_Check(pDX, IDC_ADD_MIDSIDE_NODES, m_add_midside_nodes);
    plat::DDX_Check(pDX, IDC_GENERATE_MESH, m_generate_mesh);
    plat::DDX_Text(pDX, IDC_ELEMENT_COUNT, m_element_count);
    plat::DDV_MinMaxInt(pDX, m_element_count, 1, kMaxElements);
    plat::DDX_Check(pDX, IDC_BOUNDARY_CONDITIONS, m_generate_boundary_conditions);
}

bool CKessaImportDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (m_groundwater_mesh_available && m_import_groundwater_mesh) {
        m_generate_mesh = 0;
        UpdateData(false);
    }
    UpdateControls();
    return true;
}

bool CKessaImportDialog::OnCommand(int id, int code) {
    const bool mesh_box = id == IDC_GENERATE_MESH || (id == IDC_IMPORT_GROUNDWATER_MESH && m_groundwater_mesh_available);
    if (code == plat::BN_CLICKED && mesh_box) {
        if (!UpdateData(true)) return true;
        // Whichever box was just checked wins over the other.
        if (m_groundwater_mesh_available) {
            if (id == IDC_GENERATE_MESH && m_generate_mesh) m_import_groundwater_mesh = 0;
            if (id == IDC_IMPORT_GROUNDWATER_MESH && m_import_groundwater_mesh) m_generate_mesh = 0;
            UpdateData(false);
        }
        UpdateControls();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CKessaImportDialog::UpdateControls() {
    EnableControls(this, {IDC_IMPORT_GROUNDWATER_MESH, IDC_ADD_MIDSIDE_NODES}, m_groundwater_mesh_available != 0);
    EnableControls(this, {IDC_BOUNDARY_CONDITIONS, IDC_ELEMENT_COUNT_LABEL, IDC_ELEMENT_COUNT},
                   IsDlgButtonChecked(IDC_GENERATE_MESH) == plat::BST_CHECKED);
}

bool RunKessaImportDialog(CAnalysisDialogs::KessaImportOptions& options, plat::Wnd* parent) {
    CKessaImportDialog dialog(parent);
    dialog.m_groundwater_mesh_available = options.groundwater_mesh_available;
    dialog.m_import_groundwater_mesh = options.import_groundwater_mesh;
    dialog.m_add_midside_nodes = options.add_midside_nodes;
    dialog.m_generate_mesh = options.generate_mesh;
    dialog.m_element_count = options.element_count;
    dialog.m_generate_boundary_conditions = options.generate_boundary_conditions;
    dialog.m_strength_reduction = options.strength_reduction;
    if (dialog.DoModal() != plat::IDOK) return false;
    options.import_groundwater_mesh = dialog.m_import_groundwater_mesh != 0;
    options.add_midside_nodes = dialog.m_add_midside_nodes != 0;
    options.generate_mesh = dialog.m_generate_mesh != 0;
    options.element_count = dialog.m_element_count;
    options.generate_boundary_conditions = dialog.m_generate_boundary_conditions != 0;
    options.strength_reduction = dialog.m_strength_reduction != 0;
    return true;
}
