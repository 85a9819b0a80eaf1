#include "ui/properties/user_function_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/entities/poly_line.h"
#include "model/file/function_file.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

using D = CUserFunctionDialog;

std::vector<CGraphCtrl::Point> graph_points(const CUserDefinedFunction& function) {
    std::vector<CGraphCtrl::Point> points;
    for (const auto& p : function.points) points.push_back({p.x, p.y});
    return points;
}

void warn(const std::string& text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING); }

}  // namespace

CUserFunctionDialog::CUserFunctionDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CUserFunctionDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "User Defined Function";
    t.size = {420, 230};
    t.style |= plat::WS_THICKFRAME;
    // The table grows downwards, the graph both ways; the buttons keep to
    // the bottom, OK and Cancel to the right.
    constexpr unsigned bottom_left = plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    constexpr unsigned bottom_right = plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::static_text, -1, "&Name:", 7, 9, 24, 8);
    t.add(ControlKind::edit, IDC_NAME, "", 34, 7, 150, 12, tab | plat::ES_AUTOHSCROLL);
    plat::ControlTemplate& table = t.add(ControlKind::custom, IDC_TABLE, "", 7, 24, 177, 176, tab | plat::WS_BORDER);
    table.class_name = "MFCGridCtrl";
    table.anchor = plat::ANCHOR_LEFT | plat::ANCHOR_TOP | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, IDC_IMPORT, "I&mport...", 7, 208, 56, 14, tab).anchor = bottom_left;
    t.add(ControlKind::push_button, IDC_EXPORT, "&Export...", 67, 208, 56, 14, tab).anchor = bottom_left;
    plat::ControlTemplate& graph = t.add(ControlKind::custom, IDC_GRAPH, "", 190, 7, 223, 193, plat::WS_BORDER);
    graph.class_name = CGraphCtrl::kClassName;
    graph.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::push_button, IDC_COPY_CHART, "&Copy Chart", 190, 208, 56, 14, tab).anchor = bottom_left;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 309, 208, 50, 14, tab).anchor = bottom_right;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 363, 208, 50, 14, tab).anchor = bottom_right;
    return t;
}

void CUserFunctionDialog::SetLogYAxis(bool on) {
    graph_.y_log = on;
    if (!on) return;
    // Room for the exponent labels.
    graph_.margin_x = 0.14;
    graph_.margin_y = 0.08;
}

void CUserFunctionDialog::SetXRange(double low, double high) {
    graph_.x_range = {low, high};
    graph_.x_nice = true;
}

void CUserFunctionDialog::SetYRange(double low, double high) {
    graph_.y_range = {low, high};
    graph_.y_nice = true;
    graph_.y_divisions = std::max(0, int(high - low) - 1);
}

void CUserFunctionDialog::SetXRangeFromPoints() { graph_.SetLinearAxisRange(graph_points(m_function)); }

void CUserFunctionDialog::SetYRangeFromPoints() {
    if (graph_.y_log) graph_.SetLogAxisRange(graph_points(m_function));
    else graph_.SetLinearYAxisRange(graph_points(m_function));
}

std::string CUserFunctionDialog::FreeName(const std::vector<std::string>& taken) {
    for (int n = 1;; ++n) {
        std::string name = plat::format_c("User Defined %d", n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

bool CUserFunctionDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, IDC_TABLE, IDC_GRAPH, -1);
    m_tips.AddTip(IDC_EXPORT, "Save model to file");
    m_tips.AddTip(IDC_IMPORT, "Load model from file");
    m_tips.AddTip(IDC_COPY_CHART, "Copy chart to clipboard");
    if (!table_.SubclassDlgItem(IDC_TABLE, this) || !DDX_GraphControl(this, IDC_GRAPH, graph_)) {
        EndDialog(plat::IDCANCEL);
        return false;
    }
    table_.AddBandTips(m_tips);
    table_.SetRowTitle("Point");
    table_.SetColumnTitles(m_x_label + m_x_unit, m_y_label + m_y_unit);
    SetWindowText(m_title);
    if (m_function.name.empty()) m_function.name = FreeName(m_taken);
    graph_.x_title = m_x_label + m_x_unit;
    graph_.y_title = m_y_label + m_y_unit;
    graph_.SetGrid(&table_);
    // The suction rises from point to point: a drag keeps it so.
    graph_.keep_x_increasing = true;
    ShowFunction();
    value_widths_ = {table_.GetColumnWidth(1), table_.GetColumnWidth(2)};
    FitColumns();
    return true;
}

void CUserFunctionDialog::ShowFunction() {
    SetDlgItemText(IDC_NAME, m_function.name);
    std::vector<CPolyVertex> rows;
    for (const auto& p : m_function.points) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        rows.push_back(v);
    }
    table_.SetPoints(rows, true);
    graph_.RedrawFromGrid();
}

bool CUserFunctionDialog::ReadFunction() {
    table_.EndCellEdit();
    std::vector<CPolyVertex> rows;
    if (!table_.GetPoints(rows, true)) return false;
    m_function.name = GetDlgItemText(IDC_NAME);
    m_function.points.clear();
    for (const CPolyVertex& v : rows) m_function.points.push_back({v.x, v.y});
    return true;
}

bool CUserFunctionDialog::ValidatePoints() {
    if (m_function.name.empty()) {
        warn("Please enter a function name");
        GetDlgItem(IDC_NAME)->SetFocus();
        return false;
    }
    if (m_function.points.size() < 2) {
        warn("Please define at least 2 points");
        return false;
    }
    for (std::size_t i = 1; i < m_function.points.size(); ++i)
        if (!(m_function.points[i].x > m_function.points[i - 1].x)) {
            table_.ReportCellError(int(i) + 1, 1, "Matric Suction values must be entered in ascending order");
            return false;
        }
    return true;
}

void CUserFunctionDialog::OnOK() {
    const CUserDefinedFunction before = m_function;
    if (!ReadFunction()) return;
    if (std::find(m_taken.begin(), m_taken.end(), m_function.name) != m_taken.end()) {
        warn("This name has already been used\nPlease choose another name");
        GetDlgItem(IDC_NAME)->SetFocus();
        m_function = before;
        return;
    }
    if (!ValidatePoints()) {
        m_function = before;
        return;
    }
    EndDialog(plat::IDOK);
}

void CUserFunctionDialog::OnExport() {
    const CUserDefinedFunction before = m_function;
    if (!ReadFunction() || !ValidatePoints()) {
        m_function = before;
        return;
    }
    std::filesystem::path path;
    if (!m_function.name.empty()) path = m_function.name + "." + kExtension;
    if (!GetSaveFilePath(path, kFilter, kExtension, m_folder)) return;
    CFunctionFile file;
    // A failed write keeps whatever file was there and says why.
    if (!file.Open(path, CFunctionFile::kWrite) || !file.WriteFunction(m_function.name, m_function)) {
        warn(file.GetErrorText().empty() ? "The file could not be written." : file.GetErrorText());
        file.CloseIfOpen();
    }
}

void CUserFunctionDialog::OnImport() {
    std::filesystem::path path;
    if (!GetOpenFilePath(path, kFilter, kExtension, m_folder)) return;
    CFunctionFile file;
    std::string name;
    CUserDefinedFunction read;
    if (!file.Open(path, CFunctionFile::kRead) || !file.ReadFunction(name, read)) {
        // Name, points and graph stay as they were.
        warn(file.GetErrorText());
        file.CloseIfOpen();
        return;
    }
    file.CloseIfOpen();
    m_function.name = name;
    m_function.points = read.points;
    ShowFunction();
}

void CUserFunctionDialog::on_size(plat::Size) {
    FitColumns();
    if (graph_.item()) graph_.item()->Invalidate();
}

void CUserFunctionDialog::FitColumns() {
    if (!table_.item() || value_widths_[0] <= 0) return;
    // The two value columns share what the number column leaves.
    const int spare = table_.cells_rect().width() - table_.GetColumnWidth(0) - value_widths_[0] - value_widths_[1] - 1;
    const int more = std::max(0, spare);
    table_.SetColumnWidth(1, value_widths_[0] + more / 2);
    table_.SetColumnWidth(2, value_widths_[1] + more - more / 2);
    table_.item()->Invalidate();
}

bool CUserFunctionDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from == IDC_TABLE) {
        const bool handled = CTipsDialog::OnNotify(message, result);
        graph_.RedrawFromGrid();
        return handled;
    }
    return CTipsDialog::OnNotify(message, result);
}

bool CUserFunctionDialog::OnCommand(int id, int code) {
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_IMPORT: OnImport(); return true;
        case IDC_EXPORT: OnExport(); return true;
        case IDC_COPY_CHART: graph_.OnEditCopy(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}
