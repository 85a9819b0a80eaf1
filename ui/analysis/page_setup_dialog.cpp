#include "ui/analysis/page_setup_dialog.h"

#include <cmath>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/do_modal.h"
#include "plat/message_box.h"
#include "plat/print.h"
#include "plat/text.h"
#include "ui/analysis/analysis_resources.h"

namespace {

using Dlg = CPageSetupDialog;

constexpr double kMmPerInch = 25.4;

struct MarginControl {
    int edit;
    int spin;
    bool vertical;  // top and bottom run along the paper's height
    double GKT_PageMargins::*margin;
};
constexpr MarginControl kMargins[4] = {
    {Dlg::IDC_TOP, Dlg::IDC_TOP_SPIN, true, &GKT_PageMargins::top},
    {Dlg::IDC_LEFT, Dlg::IDC_LEFT_SPIN, false, &GKT_PageMargins::left},
    {Dlg::IDC_BOTTOM, Dlg::IDC_BOTTOM_SPIN, true, &GKT_PageMargins::bottom},
    {Dlg::IDC_RIGHT, Dlg::IDC_RIGHT_SPIN, false, &GKT_PageMargins::right},
};

// A whole number of the text, nothing else; false otherwise.
bool parse_number(const std::string& text, double& value) {
    const char* end = nullptr;
    const double v = plat::parse_double(text.c_str(), &end);
    if (end == text.c_str()) return false;
    while (*end == ' ') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string paper_text(double size, bool inches) {
    std::string text = plat::format_c("%.*f", inches ? 1 : 0, size);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

constexpr const char* kResetTip =
    "Reset all margins to 0\nNOTE: Actual margins will be greater than 0 because\nmost printers have some "
    "non-printable area around the\nedges of the paper";

}  // namespace

CPageSetupDialog::CPageSetupDialog(CQuarvelPrintSettings& settings, HeaderFooterEditor editor, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), settings_(settings), editor_(std::move(editor)) {
    settings_.GetPageSetupData(data_);
}

plat::DialogTemplate CPageSetupDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Page Setup";
    t.size = {262, 236};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Layout Type", 7, 4, 248, 30);
    t.add(ControlKind::static_text, IDC_LAYOUT_LABEL, "Layout for &View:", 14, 17, 64, 8);
    t.add(ControlKind::combo_box, IDC_LAYOUT, "", 80, 15, 168, 60);

    t.add(ControlKind::group_box, -1, "Page Orientation and Size", 7, 38, 248, 56);
    t.add(ControlKind::static_text, IDC_ORIENTATION_ICON, "", 14, 52, 20, 20);
    t.add(ControlKind::radio, IDC_PORTRAIT, "&Portrait", 40, 50, 56, 10, plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_LANDSCAPE, "Lan&dscape", 40, 64, 56, 10);
    t.add(ControlKind::static_text, -1, "Height: ", 104, 51, 30, 8);
    t.add(ControlKind::edit, IDC_PAPER_HEIGHT, "", 136, 49, 40, 12, plat::ES_READONLY);
    t.add(ControlKind::static_text, -1, "Width: ", 104, 67, 30, 8);
    t.add(ControlKind::edit, IDC_PAPER_WIDTH, "", 136, 65, 40, 12, plat::ES_READONLY);
    t.add(ControlKind::group_box, -1, "&Units", 184, 44, 64, 44);
    t.add(ControlKind::radio, IDC_INCHES, "Inches", 190, 56, 54, 10, plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_MILLIMETRES, "Millimeters", 190, 70, 54, 10);

    t.add(ControlKind::group_box, -1, "Margins", 7, 98, 248, 50);
    t.add(ControlKind::static_text, -1, "&Top:", 14, 112, 24, 8);
    t.add(ControlKind::edit, IDC_TOP, "", 40, 110, 50, 12, plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_TOP_SPIN, "", 90, 110, 10, 12);
    t.add(ControlKind::static_text, -1, "&Left:", 14, 130, 24, 8);
    t.add(ControlKind::edit, IDC_LEFT, "", 40, 128, 50, 12, plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_LEFT_SPIN, "", 90, 128, 10, 12);
    t.add(ControlKind::static_text, -1, "&Bottom:", 108, 112, 28, 8);
    t.add(ControlKind::edit, IDC_BOTTOM, "", 138, 110, 50, 12, plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_BOTTOM_SPIN, "", 188, 110, 10, 12);
    t.add(ControlKind::static_text, -1, "&Right:", 108, 130, 28, 8);
    t.add(ControlKind::edit, IDC_RIGHT, "", 138, 128, 50, 12, plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_RIGHT_SPIN, "", 188, 128, 10, 12);
    t.add(ControlKind::push_button, IDC_RESET, "Re&set", 206, 118, 42, 14);

    t.add(ControlKind::group_box, -1, "Printing Options", 7, 152, 248, 58);
    t.add(ControlKind::check_box, IDC_PRINT_HEADER, "P&rint Header", 14, 164, 70, 10);
    t.add(ControlKind::push_button, IDC_HEADER, "&Header...", 90, 162, 60, 14);
    t.add(ControlKind::check_box, IDC_PRINT_FOOTER, "Pr&int Footer", 14, 180, 70, 10);
    t.add(ControlKind::push_button, IDC_FOOTER, "&Footer...", 90, 178, 60, 14);
    t.add(ControlKind::check_box, IDC_PRINT_BORDERS, "Print B&orders", 14, 196, 70, 10);
    t.add(ControlKind::push_button, IDC_PRINTER_SETUP, "Pri&nter Setup...", 168, 162, 80, 14);
    t.add(ControlKind::push_button, IDC_DEFAULTS, "D&efaults...", 168, 178, 80, 14);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 198, 216, 57, 14);
    return t;
}

double CPageSetupDialog::paper_width() const {
    if (page_.dpi_x <= 0) return 0.0;
    return double(page_.physical_width) / page_.dpi_x * (data_.inches ? 1.0 : kMmPerInch);
}

double CPageSetupDialog::paper_height() const {
    if (page_.dpi_y <= 0) return 0.0;
    return double(page_.physical_height) / page_.dpi_y * (data_.inches ? 1.0 : kMmPerInch);
}

void CPageSetupDialog::query_printer() {
    bool portrait = true;
    if (!settings_.query_printer_page(page_, portrait)) page_ = GKT_DeviceMetrics{0, 0, 0, 0, 0, 0, 0, 0};
}

bool CPageSetupDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    orientation_picture_.SubclassDlgItem(IDC_ORIENTATION_ICON, this);
    SubclassDialogButtons(buttons_, this, {});
    query_printer();
    timer_.SubclassDlgItem(IDC_TOP, this);
    timer_.on_timer = [this](unsigned id) { OnApplyTimer(id); };
    for (std::size_t i = 0; i < 4; ++i) {
        spins_[i].SubclassDlgItem(kMargins[i].spin, this);
        if (spins_[i].item()) spins_[i].item()->SetBuddy(GetDlgItem(kMargins[i].edit));
    }
    if (plat::DlgItem* list = GetDlgItem(IDC_LAYOUT)) {
        for (int i = 0; i < settings_.get_profile_count(); ++i) {
            GKT_PageLayout layout;
            settings_.get_profile(i, layout);
            list->AddString(layout.get_name());
        }
        list->SetCurSel(data_.profile_index);
    }
    EnableControls(this, {IDC_HEADER, IDC_FOOTER}, bool(editor_));
    fill_controls();
    m_tips.AddTip(IDC_INCHES, "Measure paper size, margins, etc in inches");
    m_tips.AddTip(IDC_MILLIMETRES, "Measure paper size, margins, etc in millimeters");
    m_tips.AddTip(IDC_RESET, kResetTip);
    m_tips.AddTip(IDC_PRINT_BORDERS, "Prints borders around margins and around each pane");
    m_tips.AddTip(IDC_DEFAULTS, "Save current settings as defaults or restore application defaults");
    return true;
}

void CPageSetupDialog::read_controls() {
    if (pending_apply_) {
        timer_.KillTimer(kApplyTimer);
        pending_apply_ = 0;
    }
    data_.inches = IsDlgButtonChecked(IDC_MILLIMETRES) == 0;
    data_.portrait = IsDlgButtonChecked(IDC_LANDSCAPE) == 0;
    const double width = paper_width(), height = paper_height();
    for (const MarginControl& m : kMargins) {
        double value = 0.0;
        if (!parse_number(GetDlgItemText(m.edit), value)) continue;
        if (value >= 0.0 && value <= (m.vertical ? height : width)) data_.margins.*m.margin = value;
    }
    data_.print_header = IsDlgButtonChecked(IDC_PRINT_HEADER) != 0;
    data_.print_footer = IsDlgButtonChecked(IDC_PRINT_FOOTER) != 0;
    data_.print_borders = IsDlgButtonChecked(IDC_PRINT_BORDERS) != 0;
}

void CPageSetupDialog::fill_controls() {
    ++refresh_depth_;
    const bool inches = data_.inches;
    const plat::DlgItem* focus = GetFocus();
    for (std::size_t i = 0; i < 4; ++i) {
        const MarginControl& m = kMargins[i];
        const std::string text = plat::format_c("%.*g", 15, data_.margins.*m.margin);
        plat::DlgItem* edit = GetDlgItem(m.edit);
        if (edit && edit->GetWindowText() != text) {
            int start = 0, end = 0;
            edit->GetSel(start, end);
            edit->SetWindowText(text);
            // The caret stays where the user has it.
            if (focus == edit) edit->SetSel(start, end);
        }
        spins_[i].SetRange(0.0, m.vertical ? paper_height() : paper_width(), inches ? 0.25 : 5.0);
        spins_[i].SetNumberFormat(inches ? 2 : 1);
    }
    CheckRadioButton(IDC_LANDSCAPE, IDC_PORTRAIT, data_.portrait ? IDC_PORTRAIT : IDC_LANDSCAPE);
    if (orientation_picture_.item()) orientation_picture_.SetBitmap(PageOrientationIcon(orientation_icon()));
    CheckRadioButton(IDC_MILLIMETRES, IDC_INCHES, inches ? IDC_INCHES : IDC_MILLIMETRES);
    CheckDlgButton(IDC_PRINT_HEADER, data_.print_header);
    CheckDlgButton(IDC_PRINT_FOOTER, data_.print_footer);
    CheckDlgButton(IDC_PRINT_BORDERS, data_.print_borders);
    SetDlgItemText(IDC_PAPER_WIDTH, paper_text(paper_width(), inches));
    SetDlgItemText(IDC_PAPER_HEIGHT, paper_text(paper_height(), inches));
    EnableControls(this, {IDC_LAYOUT, IDC_LAYOUT_LABEL}, !data_.in_print_preview);
    --refresh_depth_;
}

void CPageSetupDialog::write_back(bool apply) {
    settings_.SetPageSetupData(data_, apply);
    // The printer's page turns with the profile's orientation.
    if (apply) query_printer();
}

void CPageSetupDialog::reload() {
    settings_.GetPageSetupData(data_);
    query_printer();
    fill_controls();
}

bool CPageSetupDialog::OnCommand(int id, int code) {
    if (refresh_depth_ > 0) return CTipsDialog::OnCommand(id, code);
    if (code == plat::EN_CHANGE) {
        for (const MarginControl& m : kMargins)
            if (m.edit == id) {
                margin_changed(id);
                return true;
            }
    }
    if (id == IDC_LAYOUT && code == plat::CBN_SELCHANGE) {
        read_controls();
        write_back(false);
        if (const plat::DlgItem* list = GetDlgItem(IDC_LAYOUT))
            settings_.select_profile(list->GetCurSel(), true);
        reload();
        return true;
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_PORTRAIT:
        case IDC_LANDSCAPE:
            if ((id == IDC_PORTRAIT) != data_.portrait) {
                read_controls();
                write_back(true);
                fill_controls();
            }
            return true;
        case IDC_INCHES:
        case IDC_MILLIMETRES:
            if ((id == IDC_INCHES) != data_.inches) {
                read_controls();
                write_back(true);
                reload();
            }
            return true;
        case IDC_PRINT_HEADER:
        case IDC_PRINT_FOOTER:
        case IDC_PRINT_BORDERS: {
            const bool stored = id == IDC_PRINT_HEADER   ? data_.print_header
                                : id == IDC_PRINT_FOOTER ? data_.print_footer
                                                         : data_.print_borders;
            if ((IsDlgButtonChecked(id) != 0) != stored) {
                read_controls();
                write_back(true);
            }
            return true;
        }
        case IDC_RESET:
            read_controls();
            if (data_.margins != GKT_PageMargins{}) {
                data_.margins = {};
                fill_controls();
                write_back(true);
            }
            return true;
        case IDC_HEADER:
        case IDC_FOOTER: edit_header_footer(id == IDC_HEADER); return true;
        case IDC_PRINTER_SETUP: printer_setup(); return true;
        case IDC_DEFAULTS: defaults(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

void CPageSetupDialog::margin_changed(int id) {
    int start = 0, end = 0;
    if (const plat::DlgItem* edit = GetDlgItem(id)) edit->GetSel(start, end);
    if (pending_apply_) timer_.KillTimer(kApplyTimer);
    pending_apply_ = start == 0 && end == 0 ? kShortDelayMs : kLongDelayMs;
    timer_.SetTimer(kApplyTimer, pending_apply_);
}

void CPageSetupDialog::OnApplyTimer(unsigned timer_id) {
    if (timer_id != kApplyTimer || !pending_apply_) return;
    timer_.KillTimer(kApplyTimer);
    pending_apply_ = 0;
    read_controls();
    write_back(true);
}

void CPageSetupDialog::edit_header_footer(bool header) {
    if (!editor_) return;
    CAnalysisDialogs::HeaderFooter request;
    request.header = header;
    settings_.GetHeaderFooterText(header, request.text, request.height);
    request.variables = settings_.variables();
    if (editor_(request)) settings_.SetHeaderFooterText(header, request.text, request.height);
    read_controls();
    write_back(true);
}

void CPageSetupDialog::printer_setup() {
    plat::PageSetup* printer = settings_.get_printer();
    if (!printer) return;
    for (;;) {
        if (CDoModal::print_setup_dialog(*printer, this) != plat::IDOK) return;
        query_printer();
        data_.portrait = printer->is_portrait();
        if (printer->paper.width_mm > 0.0 && printer->paper.height_mm > 0.0) break;
        plat::message_box("Please select different paper size settings", std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
    }
    fill_controls();
    read_controls();
    write_back(true);
}

void CPageSetupDialog::defaults() {
    read_controls();
    write_back(false);
    static const char* const kTitles[] = {"Set defaults for Model View layout", "Set defaults for Info Viewer layout",
                                          "Set defaults for Chart layout"};
    const int index = data_.profile_index;
    if (index < 0 || index > 2) return;
    bool restore = false;
    if (CDoModal::defaults_dialog(kTitles[index], restore) != plat::IDOK) return;
    if (restore) {
        settings_.RestoreDefaults(true);
        settings_.GetPageSetupData(data_);
        write_back(true);
        fill_controls();
    } else {
        settings_.SaveCurrentProfile();
    }
}

void CPageSetupDialog::OnOK() {
    read_controls();
    write_back(true);
    EndDialog(plat::IDOK);
}

void CPageSetupDialog::OnDestroy() {
    if (pending_apply_) timer_.KillTimer(kApplyTimer);
    pending_apply_ = 0;
    CTipsDialog::OnDestroy();
}

void RunPageSetupDialog(CQuarvelPrintSettings& settings, CPageSetupDialog::HeaderFooterEditor editor,
                        plat::Wnd* parent) {
    CPageSetupDialog dialog(settings, std::move(editor), parent);
    // The layouts are remembered from one session to the next.
    if (dialog.DoModal() == plat::IDOK) settings.SaveAllProfiles();
}
