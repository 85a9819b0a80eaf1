#include "ui/analysis/header_footer_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/print/print_variables.h"
#include "plat/common_dialogs.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

using Dlg = CHeaderFooterDialog;

constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr int kScreenDpi = 96;
constexpr const char* kInsertTip =
    "Insert selected dynamic text\n\nHover your mouse over dynamic text\nitems to get their description";

}  // namespace

void CVariableList::on_mouse(const plat::MouseInput& input) {
    CTipsListCtrl::on_mouse(input);
    if (input.kind == plat::MouseInput::Kind::left_double && on_double_click_) on_double_click_();
}

CHeaderFooterDialog::CHeaderFooterDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CHeaderFooterDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Header / Footer";
    t.size = {300, 170};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, "&Dynamic Text", 7, 6, 110, 8);
    t.add(ControlKind::list_view, IDC_VARIABLES, "", 7, 16, 110, 120,
          plat::LVS_REPORT | plat::LVS_SINGLESEL | plat::LVS_SHOWSELALWAYS);
    t.add(ControlKind::push_button, IDC_INSERT_LEFT, "<<-  &Insert", 124, 24, 50, 14);
    t.add(ControlKind::push_button, IDC_INSERT_CENTER, "<<-  I&nsert", 124, 52, 50, 14);
    t.add(ControlKind::push_button, IDC_INSERT_RIGHT, "<<-  In&sert", 124, 80, 50, 14);
    t.add(ControlKind::static_text, -1, "&Left Text:", 180, 14, 110, 8);
    t.add(ControlKind::edit, IDC_LEFT_TEXT, "", 180, 24, 113, 12, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1, "&Center Text:", 180, 42, 110, 8);
    t.add(ControlKind::edit, IDC_CENTER_TEXT, "", 180, 52, 113, 12, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1, "&Right Text:", 180, 70, 110, 8);
    t.add(ControlKind::edit, IDC_RIGHT_TEXT, "", 180, 80, 113, 12, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1, "&Font:", 124, 104, 30, 8);
    t.add(ControlKind::edit, IDC_FONT, "", 156, 102, 96, 12, plat::ES_READONLY);
    t.add(ControlKind::push_button, IDC_CHANGE_FONT, "C&hange", 256, 101, 37, 14);
    t.add(ControlKind::static_text, -1, "&C&olor:", 124, 124, 30, 8);
    t.add(ControlKind::push_button, IDC_COLOUR, "", 156, 121, 40, 14);
    t.add(ControlKind::static_text, -1, "&Height:", 204, 124, 30, 8);
    t.add(ControlKind::edit, IDC_HEIGHT, "", 236, 122, 47, 12, plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_HEIGHT_SPIN, "", 283, 122, 10, 12);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 186, 148, 50, 14);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 243, 148, 50, 14);
    return t;
}

std::string CHeaderFooterDialog::FontText() const {
    return plat::format_c("%s, %d%s%s", m_font_name.c_str(), m_font_size, m_bold ? ", Bold" : "",
                          m_italic ? ", Italic" : "");
}

void CHeaderFooterDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_LEFT_TEXT, m_left);
    plat::DDX_Text(pDX, IDC_CENTER_TEXT, m_center);
    plat::DDX_Text(pDX, IDC_RIGHT_TEXT, m_right);
    DDX_Number(pDX, IDC_HEIGHT, m_height);
    DDX_ColourPicker(pDX, IDC_COLOUR, colour_, m_colour);
}

bool CHeaderFooterDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, {IDC_COLOUR});
    SetWindowText(m_header ? "Define Header" : "Define Footer");
    if (list_.SubclassDlgItem(IDC_VARIABLES, this) && m_variables) {
        plat::DlgItem* list = list_.item();
        list->SetExtendedStyle(list->GetExtendedStyle() | plat::LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Type This", list->GetWindowRect().width());
        for (int i = 0; i < m_variables->get_count(); ++i) {
            std::string name, help;
            m_variables->get(i, name, help, true);
            const int row = list->InsertItem(i, name);
            list_.SetCellTip(row, 0, help);
        }
        list_.set_on_double_click([this] {
            if (target_ == 0) target_ = IDC_LEFT_TEXT;
            insert();
        });
    }
    if (height_spin_.SubclassDlgItem(IDC_HEIGHT_SPIN, this)) {
        height_spin_.item()->SetBuddy(GetDlgItem(IDC_HEIGHT));
        height_spin_.SetRange(kLeastHeight, kGreatestHeight, 0.1);
    }
    SetDlgItemText(IDC_FONT, FontText());
    colour_.SetDefaultEntry(false);
    colour_.SetColour(m_colour);
    m_tips.AddTips(kInsertTip, {IDC_INSERT_LEFT, IDC_INSERT_CENTER, IDC_INSERT_RIGHT});
    return true;
}

bool CHeaderFooterDialog::OnCommand(int id, int code) {
    if (code == plat::EN_SETFOCUS && (id == IDC_LEFT_TEXT || id == IDC_CENTER_TEXT || id == IDC_RIGHT_TEXT)) {
        target_ = id;
        return true;
    }
    if (code == plat::BN_CLICKED) {
        switch (id) {
            case IDC_INSERT_LEFT: target_ = IDC_LEFT_TEXT; insert(); return true;
            case IDC_INSERT_CENTER: target_ = IDC_CENTER_TEXT; insert(); return true;
            case IDC_INSERT_RIGHT: target_ = IDC_RIGHT_TEXT; insert(); return true;
            case IDC_CHANGE_FONT: change_font(); return true;
            default: break;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

void CHeaderFooterDialog::insert() {
    const plat::DlgItem* list = list_.item();
    plat::DlgItem* edit = target_ ? GetDlgItem(target_) : nullptr;
    if (!list || !edit) return;
    const int row = list->GetNextItem(-1, plat::LVNI_SELECTED);
    if (row < 0) return;
    const std::string name = list->GetItemText(row, 0);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    const std::string text = edit->GetWindowText();
    const std::size_t from = std::min(std::size_t(std::max(0, std::min(start, end))), text.size());
    const std::size_t to = std::min(std::size_t(std::max(0, std::max(start, end))), text.size());
    edit->SetWindowText(text.substr(0, from) + name + text.substr(to));
    const int caret = int(from + name.size());
    edit->SetFocus();
    edit->SetSel(caret, caret);
}

void CHeaderFooterDialog::change_font() {
    plat::FontDialogRequest request;
    request.face = m_font_name;
    request.height = -(m_font_size * kScreenDpi / 72);
    request.weight = m_bold ? kBoldWeight : kNormalWeight;
    request.italic = m_italic;
    request.char_set = m_char_set;
    const plat::FontDialogResult chosen = plat::show_font_dialog(request);
    if (!chosen.ok) return;
    m_font_name = chosen.face;
    m_font_size = chosen.point_size_tenths / 10;
    m_bold = chosen.weight == kBoldWeight;
    m_italic = chosen.italic;
    m_char_set = chosen.char_set;
    SetDlgItemText(IDC_FONT, FontText());
}

bool RunHeaderFooterDialog(CAnalysisDialogs::HeaderFooter& request, plat::Wnd* parent) {
    CHeaderFooterDialog dialog(parent);
    dialog.m_header = request.header;
    GKT_HeaderFooterText& line = request.text;
    dialog.m_left = line.get_left_text();
    dialog.m_center = line.get_center_text();
    dialog.m_right = line.get_right_text();
    line.get_font(dialog.m_font_name, dialog.m_font_size, dialog.m_bold, dialog.m_italic, dialog.m_char_set,
                  dialog.m_colour);
    dialog.m_height = request.height;
    dialog.m_variables = request.variables;
    if (dialog.DoModal() != plat::IDOK) return false;
    line.set_left_text(dialog.m_left);
    line.set_center_text(dialog.m_center);
    line.set_right_text(dialog.m_right);
    line.set_font(dialog.m_font_name, dialog.m_font_size, dialog.m_bold, dialog.m_italic, dialog.m_char_set,
                  dialog.m_colour);
    request.height = dialog.m_height;
    return true;
}
