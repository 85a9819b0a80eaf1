#include "ui/analysis/mesh_setup_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app/interactive_mode.h"
#include "app/interface_view.h"
#include "app/main_frame.h"
#include "app/quarvel_doc.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/shell/win_app.h"
#include "framework/core/formatting.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/ui_thread.h"

namespace {

constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_WORDBREAK;
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE | plat::GF_END_ELLIPSIS;

constexpr const char* kNotApplicable = "Not Applicable!";
constexpr const char* kReasons[] = {
    "Graded meshing is not allowed \r\nwithout external boundary",
    "Uniform meshing is not allowed \r\nwithout external boundary",
    "Radial meshing is allowed only for single excavation \r\n with no material, joint, or stage boundaries.",
    "Meshing with no internal nodes is not allowed \r\nwithout external boundary",
};
constexpr const char* kRefusals[] = {
    "Graded meshing is not allowed without external boundary.",
    "Uniform meshing is not allowed without external boundary.",
    "Radial meshing is allowed only for single excavation \n with no material, joint, or stage boundaries.",
    "Meshing with no internal nodes is not allowed without external boundary.",
};
constexpr const char* kGradationRefusal = "Gradation Factor value must be greater than zero.";
constexpr const char* kElementsRefusal = "Number of mesh elements should be greater than zero.";
constexpr const char* kExpansionRefusal = "Expansion factor must be greater than zero.";
constexpr const char* kExcavationNodesRefusal = "Total number of excavation nodes must be greater than zero.";
constexpr const char* kExternalNodesRefusal = "Total number of nodes on external boundary must be greater than zero.";
constexpr const char* kLengthRefusal = "Element Length value must be greater than zero.";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as one finite number; false for an empty text, a text
// that is no number, and one too large for a double.
bool read_double(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    const char* end = nullptr;
    const double v = plat::parse_double(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// The whole text as one whole number that an int holds.
bool read_int(const std::string& text, int& value) {
    const std::string t = trimmed(text);
    const char* first = t.c_str() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const char* last = t.c_str() + t.size();
    int v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (first == last || error != std::errc() || end != last) return false;
    value = v;
    return true;
}

// "%g"'s text, with the digits a value needs to read back the same: an
// untouched field is the value it showed.
std::string format_g(double value) { return FormatRoundTrip(value); }

}  // namespace

// ---------------------------------------------------------------------------
// The regions' table.

void CRegionGrid::SetupColumns() {
    SetColumnCount(4);
    SetRowCount(1);
    SetFixedRowCount(1);
    SetFixedColumnCount(2);
    static const char* const kTitles[] = {"Region", "Region\nType", "Number of\nNodes", "Element\nLength"};
    for (int c = 0; c < 4; ++c) {
        SetItemText(0, c, kTitles[c]);
        SetItemFormat(0, c, kHeaderFormat);
    }
    FitColumns();
}

void CRegionGrid::FitColumns() {
    if (!item()) return;
    // One pixel short of the edge, so that the last column's line shows.
    const int width = std::max(item()->rect().width() - 1, 4 * 24);
    for (int c = 0; c < 4; ++c) SetColumnWidth(c, width * (c + 1) / 4 - width * c / 4);
    item()->Invalidate();
}

void CRegionGrid::MarkRows(const std::vector<std::uint8_t>& rows) {
    ClearSelection();
    marked_ = rows;
    if (item()) item()->Invalidate();
}

void CRegionGrid::ClearRows() {
    ClearSelection();
    marked_.clear();
    if (item()) item()->Invalidate();
}

bool CRegionGrid::IsRowSelected(int row) const {
    if (row >= 1 && row <= int(marked_.size()) && marked_[std::size_t(row - 1)]) return true;
    const plat::CellRange range = GetSelectedRange();
    return range.valid() && row >= range.min_row && row <= range.max_row;
}

void CRegionGrid::on_paint(plat::Dc& dc) {
    CRowEditGrid::on_paint(dc);
    const plat::Rect cells = cells_rect();
    const int h = GetRowHeight();
    const int first = std::max(first_visible_row(), 1);
    dc.SaveDC();
    dc.IntersectClipRect(cells);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT));
    for (int r = first; r <= int(marked_.size()) && r < GetRowCount(); ++r) {
        if (!marked_[std::size_t(r - 1)]) continue;
        const int top = cells.top + h + (r - first) * h;
        if (top >= cells.bottom) break;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const int left = ColumnLeft(c);
            // Inside the cell's lines, which stay.
            const plat::Rect cell{left, top, left + GetColumnWidth(c) - 1, top + h - 1};
            dc.FillSolidRect(cell, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
            plat::Rect text{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
            dc.DrawText(GetItemText(r, c), text, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
        }
    }
    dc.RestoreDC(-1);
}

void CRegionGrid::on_mouse(const plat::MouseInput& input) {
    // A click in the cells starts the grid's own selection afresh.
    if (input.kind == plat::MouseInput::Kind::left_down) marked_.clear();
    CRowEditGrid::on_mouse(input);
    if (input.kind == plat::MouseInput::Kind::left_down && on_click) on_click();
}

void CRegionGrid::OnTimer(unsigned id) {
    if (on_timer) on_timer(id);
}

// ---------------------------------------------------------------------------
// The roll-up.

CMeshSetupDialog::CMeshSetupDialog(CMainFrame* frame) : CModeless_Rollup_Dialog("Mesh Setup"), frame_(frame) {
    SetCustomTips("Close and cancel changes", std::string());
    grid_.on_click = [this] {
        SyncSelectionFlags();
        if (!IsDlgButtonChecked(IDC_HATCHED) && GetDlgItem(IDC_HATCHED) &&
            GetDlgItem(IDC_HATCHED)->IsWindowEnabled()) {
            CheckDlgButton(IDC_HATCHED, 1);
            set_mode(static_cast<int>(InteractiveMode::MeshSetupPickRegions));
            show_regions(true);
            repaint_views();
        }
    };
    grid_.on_timer = [this](unsigned id) {
        if (id != kNodeTimer) return;
        RedistributeNodes();
        grid_.KillTimer(kNodeTimer);
        node_timer_pending_ = false;
    };
}

CMeshSetupDialog::~CMeshSetupDialog() { DestroyWindow(); }

plat::DialogTemplate CMeshSetupDialog::make_template(bool panel_shown) {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Mesh Setup";
    t.size = {200, 272};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "Mesh &Type:", 7, 9, 70, 8);
    const unsigned drop_list = unsigned(plat::CBS_DROPDOWNLIST) | plat::WS_TABSTOP;
    t.add(ControlKind::combo_box, IDC_MESH_TYPE, "", 80, 7, 113, 60, drop_list);
    t.add(ControlKind::static_text, -1, "&Element Type:", 7, 27, 70, 8);
    t.add(ControlKind::combo_box, IDC_ELEMENT_TYPE, "", 80, 25, 113, 60, drop_list);
    t.add(ControlKind::static_text, IDC_FACTOR_LABEL, "Gradation Factor:", 7, 45, 124, 8);
    t.add(ControlKind::edit, IDC_FACTOR, "", 133, 43, 60, 12, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_NODES_LABEL, "Default Number of Nodes on External:", 7, 63, 124, 8);
    t.add(ControlKind::edit, IDC_NODES, "", 133, 61, 60, 12, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_NOTICE, "", 7, 78, 186, 9);
    t.add(ControlKind::check_box, IDC_ADVANCED, "Ad&vanced Discretization Settings", 7, 91, 186, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    // The regions panel; the hidden static gives its height.
    t.add(ControlKind::group_box, IDC_PANEL_FRAME, "", 7, 103, 186, 120);
    t.add(ControlKind::static_text, IDC_PANEL_HEIGHT, "", 0, 103, 1, 124).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::custom, IDC_GRID, "", 13, 112, 174, 72, plat::WS_TABSTOP | plat::WS_BORDER).class_name =
        "MFCGridCtrl";
    t.add(ControlKind::push_button, IDC_ADD, "&Add...", 13, 188, 55, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_DELETE, "D&elete", 72, 188, 55, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_RESET, "&Reset", 131, 188, 56, 14, plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_HATCHED, "&Show Discretization Regions as Hatched Polygons", 13, 207, 174, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_DISCRETIZE, "&Discretize", 7, 232, 92, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_MESH, "&Mesh", 101, 232, 92, 14, plat::WS_TABSTOP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 7, 251, 92, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 101, 251, 92, 14, plat::WS_TABSTOP);
    if (panel_shown) return t;
    // Made without the panel, the window has its place's height from the start.
    const int height = t.find(IDC_PANEL_HEIGHT)->rect.height();
    for (plat::ControlTemplate& c : t.controls) {
        if (c.id == IDC_GRID || c.id == IDC_ADD || c.id == IDC_DELETE || c.id == IDC_RESET ||
            c.id == IDC_PANEL_FRAME || c.id == IDC_HATCHED)
            c.style &= ~plat::WS_VISIBLE;
        if (c.id == IDC_DISCRETIZE || c.id == IDC_MESH || c.id == plat::IDOK || c.id == plat::IDCANCEL) {
            c.rect.top -= height;
            c.rect.bottom -= height;
        }
    }
    t.size.cy -= height;
    return t;
}

bool CMeshSetupDialog::Create() {
    panel_shown_ = doc_ && doc_->GetSettings() && doc_->GetSettings()->model_data().advanced_discretization;
    return CreateRollup(make_template(panel_shown_), frame_);
}

void CMeshSetupDialog::BringToFront() {
    if (!has_window()) return;
    ShowWindow(plat::SW_SHOW);
    if (plat::DlgItem* focus = GetDlgItem(IDC_MESH_TYPE)) GotoDlgCtrl(focus);
}

void CMeshSetupDialog::Destroy() { DestroyWindow(); }

// ---------------------------------------------------------------------------
// The document's side.

CEnt_Discretization* CMeshSetupDialog::discretization() const { return doc_ ? doc_->GetDiscretization() : nullptr; }

std::vector<std::pair<double, double>> CMeshSetupDialog::region_values() const {
    std::vector<std::pair<double, double>> values;
    if (const CEnt_Discretization* d = discretization())
        for (int r = 0; r < d->GetRegionCount(); ++r)
            values.emplace_back(d->GetRegion(r)->element_length, d->GetRegion(r)->gradation);
    return values;
}

bool CMeshSetupDialog::discretized() const {
    return doc_ && doc_->GetSettings() && doc_->GetSettings()->IsDiscretized();
}

bool CMeshSetupDialog::has_excavation() const {
    return doc_ && doc_->get_entity_manager().has_entity_of_kind(kTypeExcavation);
}

int CMeshSetupDialog::selected_mesh_type() const {
    const plat::DlgItem* list = GetDlgItem(IDC_MESH_TYPE);
    return list ? list->GetCurSel() : -1;
}

bool CMeshSetupDialog::IsAllowed(int mesh_type) const {
    return mesh_type >= 0 && mesh_type < int(allowed_.size()) && allowed_[std::size_t(mesh_type)];
}

void CMeshSetupDialog::set_mode(int mode) {
    if (!doc_) return;
    doc_->mode = mode;
    refresh_cursors();
}

void CMeshSetupDialog::refresh_cursors() {
    if (!doc_) return;
    for (plat::View* view : doc_->GetViews())
        if (auto* interface_view = dynamic_cast<CInterfaceView*>(view)) interface_view->RefreshCursor();
}

void CMeshSetupDialog::show_regions(bool shown) {
    if (CEnt_Discretization* d = discretization()) d->set_visible(shown);
}

void CMeshSetupDialog::repaint_views() {
    if (doc_) doc_->UpdateAllViews(nullptr, 0, nullptr);
}

void CMeshSetupDialog::enable(int id, bool on) {
    if (plat::DlgItem* item = GetDlgItem(id)) item->EnableWindow(on);
}

void CMeshSetupDialog::show(int id, bool on) {
    if (plat::DlgItem* item = GetDlgItem(id)) item->ShowWindow(on ? plat::SW_SHOW : plat::SW_HIDE);
}

bool CMeshSetupDialog::ask(const std::string& question) const {
    return plat::message_box(question, std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

void CMeshSetupDialog::refuse(const std::string& message, int focus_id) {
    plat::message_box(message, std::string(), plat::MB_OK);
    if (plat::DlgItem* item = GetDlgItem(focus_id)) GotoDlgCtrl(item);
}

// ---------------------------------------------------------------------------
// The grid.

void CMeshSetupDialog::fill_row(int row, const CDiscretizationRegion& region) {
    grid_.SetItemText(row, CRegionGrid::kNumber, std::to_string(row));
    grid_.SetItemText(row, CRegionGrid::kType, region.GetTypeName());
    grid_.SetItemText(row, CRegionGrid::kNodes, std::to_string(region.ElementCountForLength(region.element_length)));
    grid_.SetItemText(row, CRegionGrid::kLength, format_g(region.element_length));
    for (int c = 0; c < 4; ++c) grid_.SetItemFormat(row, c, kCellFormat);
}

void CMeshSetupDialog::fill_region_grid() {
    ++suppress_;
    grid_.SetupColumns();
    if (CEnt_Discretization* d = discretization()) {
        grid_.SetRowCount(d->GetRegionCount() + 1);
        for (int i = 0; i < d->GetRegionCount(); ++i) fill_row(i + 1, *d->GetRegion(i));
    }
    grid_.ClearRows();
    grid_.FitColumns();
    selected_.assign(std::size_t(grid_.GetRowCount() - 1), 0);
    --suppress_;
}

void CMeshSetupDialog::commit_grid_values() {
    const int rows = grid_.GetRowCount() - 1;
    row_values_.assign(std::size_t(std::max(rows, 0)), {0.0, 0.0});
    for (int r = 1; r <= rows; ++r) {
        int count = 0;
        double length = 0.0;
        if (read_int(grid_.GetItemText(r, CRegionGrid::kNodes), count)) row_values_[r - 1].first = count;
        if (read_double(grid_.GetItemText(r, CRegionGrid::kLength), length)) row_values_[r - 1].second = length;
    }
}

void CMeshSetupDialog::renumber_rows() {
    for (int r = 1; r < grid_.GetRowCount(); ++r) grid_.SetItemText(r, CRegionGrid::kNumber, std::to_string(r));
}

void CMeshSetupDialog::scroll_to(int row) {
    if (row >= 1 && row < grid_.GetRowCount()) grid_.EnsureVisible(row, CRegionGrid::kNodes);
}

// ---------------------------------------------------------------------------
// Start and end.

bool CMeshSetupDialog::OnInitDialog() {
    ++suppress_;
    CModeless_Rollup_Dialog::OnInitDialog();
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) {
        --suppress_;
        return false;
    }
    grid_.EnableEditing(false);
    fill_region_grid();
    commit_grid_values();
    SubclassDialogButtons(buttons_, this, -1);
    const struct {
        int id, icon;
        const char* tip;
    } kButtons[] = {
        {IDC_ADD, IDI_ADD, "Add new discretization region"},
        {IDC_DELETE, IDI_DELETE, "Delete selected region(s)"},
        {IDC_RESET, IDI_RESET, "Reset regions to default (excavations or external boundary)"},
        {IDC_DISCRETIZE, IDI_DISCRETIZE, nullptr},
        {IDC_MESH, IDI_MESH, nullptr},
    };
    for (const auto& b : kButtons) {
        CImageButton* button = buttons_.FindSubclassedButton(b.id);
        if (!button) continue;
        button->SetIcons(b.icon, 0);
        if (b.tip) button->SetTooltipText(b.tip);
    }
    enable(IDC_DELETE, false);
    enable(IDC_MESH, discretized());
    UpdateAllowedMeshTypes();
    if (plat::DlgItem* list = GetDlgItem(IDC_MESH_TYPE))
        for (const char* item : {"Graded", "Uniform", "Radial", "No Internal Nodes"}) list->AddString(item);
    if (plat::DlgItem* list = GetDlgItem(IDC_ELEMENT_TYPE))
        for (const char* item :
             {"3 Noded Triangles", "6 Noded Triangles", "4 Noded Quadrilaterals", "8 Noded Quadrilaterals"})
            list->AddString(item);
    if (doc_ && doc_->GetSettings()) {
        const CModelData& data = doc_->GetSettings()->model_data();
        if (plat::DlgItem* list = GetDlgItem(IDC_MESH_TYPE)) list->SetCurSel(data.mesh_type);
        if (plat::DlgItem* list = GetDlgItem(IDC_ELEMENT_TYPE)) list->SetCurSel(data.element_type);
        CheckDlgButton(IDC_ADVANCED, data.advanced_discretization ? 1 : 0);
    }
    notice_.SubclassDlgItem(IDC_NOTICE, this);
    notice_.SetBold(false);
    notice_.SetUnderline(true);
    FillFactorFields();
    UpdateMeshTypeControls(true);
    --suppress_;
    return true;
}

void CMeshSetupDialog::OnDestroy() {
    if (!destroyed_ && doc_) {
        destroyed_ = true;
        if (CEnt_Discretization* d = discretization()) {
            d->ClearRegionFlags();
            d->set_visible(false);
        }
        doc_->mode = 0;
        doc_->mode_state = 0;
        refresh_cursors();
        // A model that closes records no step of its own.
        if (applied_ && !doc_->IsClosing()) doc_->CommitEdit(kUndoName);
        repaint_views();
    }
    CModeless_Rollup_Dialog::OnDestroy();
}

void CMeshSetupDialog::post_frame_cancel() {
    if (!frame_) return;
    CMainFrame* frame = frame_;
    std::weak_ptr<int> alive = alive_;
    plat::post_to_ui([frame, alive] {
        if (!alive.expired()) frame->OnCancelOperation();
    });
}

void CMeshSetupDialog::close_window() {
    DestroyWindow();
    // The frame holds this window: it lets go once the handler has returned.
    if (!frame_) return;
    CMainFrame* frame = frame_;
    std::weak_ptr<int> alive = alive_;
    plat::post_to_ui([frame, alive] {
        if (!alive.expired()) frame->RollupClosed(RollupKind::mesh_setup);
    });
}

bool CMeshSetupDialog::CancelRegionInput(bool close_always) {
    const bool drawing = doc_ && doc_->mode == static_cast<int>(InteractiveMode::MeshSetupNewRegion);
    if (drawing) {
        const bool hatched = IsDlgButtonChecked(IDC_HATCHED) && GetDlgItem(IDC_HATCHED) &&
                             GetDlgItem(IDC_HATCHED)->IsWindowEnabled();
        set_mode(static_cast<int>(hatched ? InteractiveMode::MeshSetupPickRegions : InteractiveMode::MeshSetupOpen));
        if (frame_) frame_->SetPromptText(std::string());
        enable(IDC_GRID, true);
        m_caption.SetRolledUp(false);
        if (!close_always) return true;
    }
    // With close_always the frame's cancel closes the window right after.
    if (!close_always) post_frame_cancel();
    return false;
}

// ---------------------------------------------------------------------------
// The controls by mesh type.

void CMeshSetupDialog::UpdateAllowedMeshTypes() {
    allowed_.fill(false);
    if (!doc_) return;
    GKT_EntityManager& manager = doc_->get_entity_manager();
    const bool other = manager.has_entity_of_kind(kTypeMaterial) || manager.has_entity_of_kind(kTypeJoint) ||
                       manager.has_entity_of_kind(kTypeStructuralInterface) ||
                       manager.has_entity_of_kind(kTypeStage);
    allowed_[kRadial] = !other && manager.count_entities(kAnyDrawOrder, kTypeExcavation, kAnyGroup) == 1;
    const bool external = manager.has_entity_of_kind(kTypeExternal);
    allowed_[kGraded] = allowed_[kUniform] = allowed_[kNoInternalNodes] = external;
}

void CMeshSetupDialog::FillFactorFields() {
    if (!doc_ || !doc_->GetSettings()) return;
    const CModelData& data = doc_->GetSettings()->model_data();
    // The node-count edit does not take the texts written here for typing.
    const bool pending = node_timer_pending_;
    node_timer_pending_ = true;
    switch (selected_mesh_type()) {
    case kGraded:
    case kNoInternalNodes:
        SetDlgItemText(IDC_FACTOR, format_g(data.gradation_factor));
        SetDlgItemText(IDC_NODES, std::to_string(has_excavation() ? data.excavation_nodes : data.external_nodes));
        break;
    case kUniform: SetDlgItemText(IDC_FACTOR, std::to_string(data.approximate_element_count)); break;
    case kRadial:
        SetDlgItemText(IDC_FACTOR, format_g(data.expansion_factor));
        SetDlgItemText(IDC_NODES, std::to_string(data.excavation_nodes));
        break;
    default: break;
    }
    node_timer_pending_ = pending;
}

void CMeshSetupDialog::UpdateMeshTypeControls(bool follow_advanced) {
    UpdateAllowedMeshTypes();
    const int type = selected_mesh_type();
    const bool allowed = IsAllowed(type);
    const bool excavation = has_excavation();
    const bool advanced = IsDlgButtonChecked(IDC_ADVANCED) != 0;
    const char* node_label = excavation ? "Default Number of Nodes on All Excavations:"
                                        : "Default Number of Nodes on External:";
    bool nodes_shown = true;
    bool factor_enabled = true;
    switch (type) {
    case kGraded:
    case kNoInternalNodes:
        SetDlgItemText(IDC_FACTOR_LABEL, "Gradation Factor:");
        factor_enabled = excavation || advanced;
        break;
    case kUniform:
        SetDlgItemText(IDC_FACTOR_LABEL, "Approximate Number of Mesh Elements:");
        nodes_shown = false;
        break;
    case kRadial: SetDlgItemText(IDC_FACTOR_LABEL, "Expansion Factor:"); break;
    default: break;
    }
    show(IDC_FACTOR_LABEL, true);
    show(IDC_FACTOR, true);
    enable(IDC_FACTOR, factor_enabled);
    SetDlgItemText(IDC_NODES_LABEL, node_label);
    show(IDC_NODES_LABEL, nodes_shown);
    show(IDC_NODES, nodes_shown);
    enable(IDC_NODES, nodes_shown);
    const bool usable = allowed && type != kUniform;
    enable(IDC_MESH, allowed && discretized());
    enable(IDC_DISCRETIZE, allowed);
    if (allowed) {
        notice_.SetText(std::string());
        notice_.SetTooltip(std::string(), false);
    } else {
        notice_.SetText(kNotApplicable);
        notice_.SetTooltip(type >= 0 && type < 4 ? kReasons[type] : "", true);
    }
    for (const int id : {IDC_HATCHED, IDC_ADD, IDC_DELETE, IDC_RESET, IDC_GRID}) enable(id, usable);
    grid_.ClearRows();
    const bool hatched = follow_advanced && usable && advanced;
    CheckDlgButton(IDC_HATCHED, hatched ? 1 : 0);
    set_mode(static_cast<int>(hatched ? InteractiveMode::MeshSetupPickRegions : InteractiveMode::MeshSetupOpen));
    show_regions(hatched);
    repaint_views();
    ShowAdvancedPanel(advanced);
}

void CMeshSetupDialog::ShowAdvancedPanel(bool show_panel) {
    if (panel_shown_ == show_panel) return;
    panel_shown_ = show_panel;
    for (const int id : {IDC_GRID, IDC_ADD, IDC_DELETE, IDC_RESET, IDC_PANEL_FRAME, IDC_HATCHED}) show(id, show_panel);
    const plat::DlgItem* height_item = GetDlgItem(IDC_PANEL_HEIGHT);
    if (!height_item) return;
    const int dy = (show_panel ? 1 : -1) * height_item->rect().height();
    for (const int id : {int(IDC_DISCRETIZE), int(IDC_MESH), int(plat::IDOK), int(plat::IDCANCEL)}) {
        plat::DlgItem* item = GetDlgItem(id);
        if (!item) continue;
        plat::Rect r = item->rect();
        r.top += dy;
        r.bottom += dy;
        item->MoveWindow(r);
    }
    if (m_caption.IsRolledUp()) return;
    const plat::Size size = client_size();
    SetClientSize({size.cx, size.cy + dy});
}

// ---------------------------------------------------------------------------
// Reading, checking and storing.

std::pair<bool, bool> CMeshSetupDialog::DetectSettingChanges() {
    bool discretization_changed = false, mesh_changed = false;
    if (!doc_ || !doc_->GetSettings()) return {false, false};
    const CModelData& data = doc_->GetSettings()->model_data();
    const bool advanced = IsDlgButtonChecked(IDC_ADVANCED) != 0;
    if (advanced != (data.advanced_discretization != 0)) discretization_changed = true;
    const plat::DlgItem* grid_item = GetDlgItem(IDC_GRID);
    if (CEnt_Discretization* d = discretization();
        d && advanced && grid_item && grid_item->IsWindowEnabled()) {
        const int rows = std::min(grid_.GetRowCount() - 1, d->GetRegionCount());
        for (int r = 1; r <= rows; ++r) {
            const std::string text = grid_.GetItemText(r, CRegionGrid::kLength);
            const double exact = d->GetRegion(r - 1)->element_length;
            double length = 0.0;
            // A cell that still shows its region's length is that length.
            if (text != format_g(exact) && (!read_double(text, length) || length != exact))
                discretization_changed = true;
        }
    }
    if (const plat::DlgItem* list = GetDlgItem(IDC_ELEMENT_TYPE); list && list->GetCurSel() != data.element_type)
        mesh_changed = true;
    const int type = selected_mesh_type();
    if (type != data.mesh_type) {
        mesh_changed = true;
        if (type == kUniform || data.mesh_type == kUniform) discretization_changed = true;
    }
    const std::string factor = GetDlgItemText(IDC_FACTOR);
    double value = 0.0;
    int count = 0;
    switch (type) {
    case kGraded:
    case kNoInternalNodes:
        if (!read_double(factor, value) || value != data.gradation_factor) discretization_changed = true;
        break;
    case kUniform:
        if (!read_int(factor, count) || count != data.approximate_element_count)
            discretization_changed = mesh_changed = true;
        return {discretization_changed, mesh_changed};
    case kRadial:
        if (!read_double(factor, value) || value != data.expansion_factor) mesh_changed = true;
        break;
    default: return {discretization_changed, mesh_changed};
    }
    const int stored = has_excavation() || type == kRadial ? data.excavation_nodes : data.external_nodes;
    if (!read_int(GetDlgItemText(IDC_NODES), count) || count != stored) discretization_changed = true;
    return {discretization_changed, mesh_changed};
}

bool CMeshSetupDialog::ValidateMeshSettings() {
    if (!doc_ || !doc_->GetSettings()) return false;
    CModelData edited;
    if (!ReadMeshSettings(edited)) return false;
    doc_->GetSettings()->model_data() = edited;
    return true;
}

bool CMeshSetupDialog::ReadMeshSettings(CModelData& edited) {
    if (!doc_ || !doc_->GetSettings()) return false;
    const CModelData& data = doc_->GetSettings()->model_data();
    const int type = selected_mesh_type();
    if (type < 0 || type > kNoInternalNodes) return false;
    if (!IsAllowed(type)) {
        refuse(kRefusals[type], IDC_MESH_TYPE);
        return false;
    }
    edited = data;
    const std::string factor = GetDlgItemText(IDC_FACTOR);
    if (type == kUniform) {
        int count = 0;
        if (!read_int(factor, count) || count <= 0) {
            refuse(kElementsRefusal, IDC_FACTOR);
            return false;
        }
        edited.approximate_element_count = count;
    } else {
        double value = 0.0;
        if (!read_double(factor, value) || value <= 0.0) {
            refuse(type == kRadial ? kExpansionRefusal : kGradationRefusal, IDC_FACTOR);
            return false;
        }
        (type == kRadial ? edited.expansion_factor : edited.gradation_factor) = value;
        const bool excavation = has_excavation() || type == kRadial;
        int nodes = 0;
        if (!read_int(GetDlgItemText(IDC_NODES), nodes) || nodes <= 0) {
            refuse(excavation ? kExcavationNodesRefusal : kExternalNodesRefusal, IDC_NODES);
            return false;
        }
        (excavation ? edited.excavation_nodes : edited.external_nodes) = nodes;
    }
    edited.mesh_type = type;
    if (const plat::DlgItem* list = GetDlgItem(IDC_ELEMENT_TYPE); list && list->GetCurSel() >= 0)
        edited.element_type = list->GetCurSel();
    edited.advanced_discretization = IsDlgButtonChecked(IDC_ADVANCED) ? 1 : 0;
    return true;
}

bool CMeshSetupDialog::ReadRegionLengths(std::vector<double>& lengths, bool& reset) {
    lengths.clear();
    reset = false;
    grid_.SetFocus();
    const plat::DlgItem* grid_item = GetDlgItem(IDC_GRID);
    if (!IsDlgButtonChecked(IDC_ADVANCED) || !grid_item || !grid_item->IsWindowEnabled()) return true;
    CEnt_Discretization* d = discretization();
    if (!d || !doc_->GetSettings()) return false;
    if (d->GetRegionCount() == 0) {
        if (!ask("No discretization regions defined. Set default regions (excavations or external boundary) ?"))
            return false;
        // The default regions come with their own lengths once stored.
        reset = true;
        return true;
    }
    const int rows = std::min(grid_.GetRowCount() - 1, d->GetRegionCount());
    for (int r = 1; r <= rows; ++r) {
        const CDiscretizationRegion& region = *d->GetRegion(r - 1);
        const std::string text = grid_.GetItemText(r, CRegionGrid::kLength);
        double length = 0.0;
        if (text == format_g(region.element_length)) {
            length = region.element_length;
        } else if (!read_double(text, length) || length <= 0.0) {
            const auto open_edit = [this](plat::GridModel&, int row, int col) {
                grid_.SetFocus();
                grid_.EditCell(row, col);
            };
            ShowGridInputError(grid_, r, CRegionGrid::kLength, kLengthRefusal, open_edit);
            return false;
        }
        lengths.push_back(length);
    }
    return true;
}

void CMeshSetupDialog::StoreRegionLengths(const std::vector<double>& lengths, bool reset) {
    CEnt_Discretization* d = discretization();
    if (!d || !doc_ || !doc_->GetSettings()) return;
    if (reset) ResetRegions();
    const double gradation = doc_->GetSettings()->model_data().gradation_factor;
    for (int r = 0; r < d->GetRegionCount(); ++r) {
        CDiscretizationRegion& region = *d->GetRegion(r);
        if (std::size_t(r) < lengths.size()) region.element_length = lengths[std::size_t(r)];
        if ((reset || std::size_t(r) < lengths.size()) && gradation > 0.0) region.gradation = 1.0 / gradation;
    }
}

bool CMeshSetupDialog::ValidateAndStore() {
    CModelData edited;
    std::vector<double> lengths;
    bool reset = false;
    if (!ReadMeshSettings(edited) || !ReadRegionLengths(lengths, reset)) return false;
    // The set-up first: the regions take its gradation factor.
    doc_->GetSettings()->model_data() = edited;
    StoreRegionLengths(lengths, reset);
    return true;
}

// ---------------------------------------------------------------------------
// The regions' rows.

void CMeshSetupDialog::RedistributeNodes() {
    CEnt_Discretization* d = discretization();
    const plat::DlgItem* grid_item = GetDlgItem(IDC_GRID);
    if (!d || d->GetRegionCount() == 0 || d->HasRegionWithoutType() || !grid_item || !grid_item->IsWindowEnabled())
        return;
    const int count = d->GetRegionCount();
    int wanted = 0;
    if (!read_int(GetDlgItemText(IDC_NODES), wanted) || wanted <= 0 || wanted < count) return;
    std::vector<int> current(std::size_t(count), 0);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const CDiscretizationRegion& region = *d->GetRegion(i);
        current[std::size_t(i)] = region.ElementCountForLength(region.element_length);
        sum += current[std::size_t(i)];
    }
    if (sum <= 0.0) return;
    ++suppress_;
    int given = 0;
    for (int i = 0; i < count; ++i) {
        const int nodes = i + 1 < count ? int(current[std::size_t(i)] * double(wanted) / sum + 0.5) : wanted - given;
        given += nodes;
        grid_.SetItemText(i + 1, CRegionGrid::kNodes, std::to_string(nodes));
        grid_.SetItemText(i + 1, CRegionGrid::kLength, format_g(d->GetRegion(i)->ElementLengthForCount(nodes)));
    }
    grid_.FitColumns();
    --suppress_;
}

void CMeshSetupDialog::RelinkRowValues() {
    CEnt_Discretization* d = discretization();
    const int rows = grid_.GetRowCount() - 1;
    if (!d || rows != int(row_values_.size()) || rows != d->GetRegionCount()) return;
    ++suppress_;
    for (int r = 1; r <= rows; ++r) {
        const CDiscretizationRegion& region = *d->GetRegion(r - 1);
        int nodes = 0;
        double length = 0.0;
        if (read_int(grid_.GetItemText(r, CRegionGrid::kNodes), nodes) && nodes >= 1 &&
            nodes != row_values_[r - 1].first) {
            grid_.SetItemText(r, CRegionGrid::kLength, format_g(region.ElementLengthForCount(nodes)));
        } else if (read_double(grid_.GetItemText(r, CRegionGrid::kLength), length) && length > 0.0 &&
                   length != row_values_[r - 1].second) {
            grid_.SetItemText(r, CRegionGrid::kNodes, std::to_string(region.ElementCountForLength(length)));
        }
    }
    commit_grid_values();
    grid_.FitColumns();
    const plat::CellId focus = grid_.GetFocusCell();
    if (grid_.IsValid(focus)) grid_.EnsureVisible(focus.row, focus.col);
    --suppress_;
}

void CMeshSetupDialog::SyncSelectionFlags() {
    CEnt_Discretization* d = discretization();
    const int rows = std::min(grid_.GetRowCount() - 1, d ? d->GetRegionCount() : 0);
    bool any = false;
    if (rows >= 1) {
        selected_.resize(std::size_t(rows), 0);
        bool changed = false;
        for (int r = 1; r <= rows; ++r) {
            const std::uint8_t on = grid_.IsRowSelected(r) ? 1 : 0;
            any = any || on;
            if (on != selected_[r - 1]) changed = true;
            selected_[r - 1] = on;
        }
        if (changed) {
            for (int i = 0; i < rows; ++i) d->SetRegionFlag(i, selected_[std::size_t(i)] != 0);
            repaint_views();
        }
    }
    enable(IDC_DELETE, any);
}

void CMeshSetupDialog::SyncSelectionFromModel() {
    CEnt_Discretization* d = discretization();
    const int rows = std::min(grid_.GetRowCount() - 1, d ? d->GetRegionCount() : 0);
    selected_.assign(std::size_t(std::max(rows, 0)), 0);
    int first = 0;
    for (int r = 1; r <= rows; ++r) {
        if (!d->GetRegionFlag(r - 1)) continue;
        selected_[r - 1] = 1;
        if (!first) first = r;
    }
    grid_.MarkRows(selected_);
    if (first) scroll_to(first);
    enable(IDC_DELETE, first != 0);
}

void CMeshSetupDialog::ValidateLastRowCell(double& length) {
    const int rows = grid_.GetRowCount() - 1;
    double value = 0.0;
    if (rows >= 1 && read_double(grid_.GetItemText(rows, CRegionGrid::kLength), value)) length = value;
}

void CMeshSetupDialog::AddRegionRow() {
    CEnt_Discretization* d = discretization();
    if (!d || d->GetRegionCount() == 0) return;
    ++suppress_;
    const int row = d->GetRegionCount();
    grid_.SetRowCount(row + 1);
    fill_row(row, *d->GetRegion(row - 1));
    commit_grid_values();
    selected_.resize(std::size_t(row), 0);
    grid_.ClearRows();
    grid_.SetSelectedRange(row, 0, row, 3);
    grid_.SetFocusCell(row, CRegionGrid::kNodes);
    SyncSelectionFlags();
    enable(IDC_GRID, true);
    grid_.FitColumns();
    scroll_to(row);
    m_caption.SetRolledUp(false);
    if (frame_) frame_->SetPromptText(std::string());
    --suppress_;
    applied_ = true;
    doc_->SetModifiedFlag(true);
    MarkChangesApplied();
}

void CMeshSetupDialog::ResetRegions() {
    CEnt_Discretization* d = discretization();
    if (!d || !doc_) return;
    doc_->SetAutomaticDiscretization(*d);
    fill_region_grid();
    commit_grid_values();
    CheckDlgButton(IDC_HATCHED, 1);
    set_mode(static_cast<int>(InteractiveMode::MeshSetupPickRegions));
    show_regions(true);
    repaint_views();
}

void CMeshSetupDialog::MarkChangesApplied() {
    m_caption.SetCloseTip("Close and save changes");
    enable(plat::IDCANCEL, false);
}

// ---------------------------------------------------------------------------
// Commands.

bool CMeshSetupDialog::OnCommand(int id, int code) {
    if (id == IDC_MESH_TYPE && code == plat::CBN_SELCHANGE) {
        FillFactorFields();
        UpdateMeshTypeControls(true);
        return true;
    }
    if (id == IDC_NODES && code == plat::EN_CHANGE) {
        if (!node_timer_pending_) {
            node_timer_pending_ = true;
            if (grid_.item())
                grid_.SetTimer(kNodeTimer, kNodeTimerMs);
            else {
                RedistributeNodes();
                node_timer_pending_ = false;
            }
        }
        return true;
    }
    if (code != plat::BN_CLICKED) return CModeless_Rollup_Dialog::OnCommand(id, code);
    switch (id) {
    case IDC_ADVANCED:
        // A rolled-up window shows no panel to open.
        if (m_caption.IsRolledUp())
            CheckDlgButton(IDC_ADVANCED, IsDlgButtonChecked(IDC_ADVANCED) ? 0 : 1);
        else
            UpdateMeshTypeControls(true);
        return true;
    case IDC_HATCHED: {
        const bool checked = IsDlgButtonChecked(IDC_HATCHED) != 0;
        set_mode(static_cast<int>(checked ? InteractiveMode::MeshSetupPickRegions : InteractiveMode::MeshSetupOpen));
        show_regions(checked);
        repaint_views();
        return true;
    }
    case IDC_ADD: OnAdd(); return true;
    case IDC_DELETE: OnDelete(); return true;
    case IDC_RESET: OnReset(); return true;
    case IDC_DISCRETIZE: OnDiscretize(); return true;
    case IDC_MESH: OnMesh(); return true;
    default: return CModeless_Rollup_Dialog::OnCommand(id, code);
    }
}

bool CMeshSetupDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_GRID) return CModeless_Rollup_Dialog::OnNotify(message, result);
    if (suppress_ > 0) return true;
    switch (message.code) {
    case plat::GVN_SELCHANGED: SyncSelectionFlags(); break;
    case plat::GVN_ENDLABELEDIT:
    case plat::GVN_CONTENTSCHANGED: RelinkRowValues(); break;
    default: break;
    }
    return true;
}

void CMeshSetupDialog::OnAdd() {
    grid_.ClearRows();
    enable(IDC_GRID, false);
    set_mode(static_cast<int>(InteractiveMode::MeshSetupNewRegion));
    if (frame_) {
        frame_->SetPromptText(kNewRegionPrompt);
        frame_->FocusPromptBar();
    }
    m_caption.SetRolledUp(true);
}

void CMeshSetupDialog::OnDelete() {
    CEnt_Discretization* d = discretization();
    if (!d) return;
    ++suppress_;
    SyncSelectionFlags();
    bool removed = false;
    for (int i = d->GetRegionCount() - 1; i >= 0; --i) {
        if (!d->GetRegionFlag(i)) continue;
        d->RemoveRegion(i);
        if (i + 1 < grid_.GetRowCount()) grid_.DeleteRows(i + 1, i + 1);
        removed = true;
    }
    if (removed) {
        grid_.ClearRows();
        selected_.assign(std::size_t(std::max(grid_.GetRowCount() - 1, 0)), 0);
        commit_grid_values();
        renumber_rows();
        grid_.FitColumns();
        repaint_views();
        enable(IDC_DELETE, false);
        applied_ = true;
        doc_->SetModifiedFlag(true);
        MarkChangesApplied();
    }
    --suppress_;
}

void CMeshSetupDialog::OnReset() {
    if (!ask("Reset all regions to default (excavations or external boundary)?")) return;
    ResetRegions();
    applied_ = true;
    doc_->SetModifiedFlag(true);
    MarkChangesApplied();
}

void CMeshSetupDialog::OnDiscretize() {
    if (!doc_ || !ValidateAndStore()) return;
    const Busy busy(busy_);
    doc_->ResetMeshAndDiscretization(false, true);
    doc_->Discretize();
    doc_->CommitChanges(false, nullptr);
    doc_->SetModifiedFlag(true);
    repaint_views();
    applied_ = true;
    MarkChangesApplied();
    UpdateMeshTypeControls(false);
}

void CMeshSetupDialog::OnMesh() {
    if (!doc_) return;
    BeginWaitCursor();
    const bool discretization_changed = DetectSettingChanges().first;
    if (!ValidateAndStore()) {
        EndWaitCursor();
        return;
    }
    if (discretization_changed &&
        ask("Discretization settings changed, would you like to apply new discretizations first?"))
        OnDiscretize();
    const Busy busy(busy_);
    m_caption.SetRolledUp(true);
    doc_->ResetMeshAndDiscretization(true, true);
    doc_->CreateMesh();
    doc_->CommitChanges(false, nullptr);
    doc_->SetModifiedFlag(true);
    repaint_views();
    UpdateMeshTypeControls(false);
    applied_ = true;
    MarkChangesApplied();
    m_caption.SetRolledUp(false);
    EndWaitCursor();
}

void CMeshSetupDialog::OnOK() {
    if (!doc_ || busy_ > 0) return;
    const auto [discretization_changed, mesh_changed] = DetectSettingChanges();
    const CModelData setup_before = doc_->GetSettings() ? doc_->GetSettings()->model_data() : CModelData();
    const std::vector<std::pair<double, double>> regions_before = region_values();
    if (!ValidateAndStore()) return;
    // Only a change is a step: values stored as they were are none.
    const bool changed =
        !(doc_->GetSettings()->model_data() == setup_before) || region_values() != regions_before;
    const bool meshed = doc_->GetStageMesh() != nullptr;
    if ((discretization_changed || mesh_changed) && (discretized() || meshed)) {
        if (meshed) {
            if (discretization_changed) {
                if (ask("Discretization and/or mesh settings changed, would you like to apply new discretizations and "
                        "new mesh?")) {
                    OnDiscretize();
                    OnMesh();
                }
            } else if (ask("Mesh settings changed, would you like to apply new mesh?")) {
                OnMesh();
            }
        } else if (discretization_changed &&
                   ask("Discretization settings changed, would you like to apply new discretizations?")) {
            OnDiscretize();
        }
    }
    if (changed) {
        applied_ = true;
        doc_->SetModifiedFlag(true);
    }
    close_window();
}

void CMeshSetupDialog::OnCancel() {
    // The progress window pumps messages while the mesh is made: the
    // window stays until its own operation is over.
    if (busy_ > 0) return;
    // Escape while a region is drawn is the frame's cancel, which closes the window.
    if (doc_ && doc_->mode == static_cast<int>(InteractiveMode::MeshSetupNewRegion)) {
        post_frame_cancel();
        return;
    }
    // The Cancel button is greyed once a change was applied: what comes
    // here then is the caption's Close, which keeps the changes.
    if (applied_) {
        OnOK();
        return;
    }
    close_window();
}

std::unique_ptr<CRollupWindow> OpenMeshSetupDialog(CMainFrame& frame, plat::Document& document) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(&document);
    if (!doc) return nullptr;
    auto dialog = std::make_unique<CMeshSetupDialog>(&frame);
    dialog->SetDocument(doc);
    if (!dialog->Create()) return nullptr;
    return dialog;
}
