#include "framework/cad/controls/preferences_dialog.h"

#include "framework/cad/controls/dialog_utils.h"

CPreferencesDialog::CPreferencesDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CPreferencesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Preferences";
    t.size = {262, 270};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::group_box, -1, "Project Summary defaults", 7, 4, 248, 46);
    t.add(ControlKind::static_text, IDC_AUTHOR_LABEL, "Author:", 14, 18, 40, 8);
    t.add(ControlKind::edit, IDC_AUTHOR, "", 58, 16, 190, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_COMPANY_LABEL, "Company:", 14, 34, 40, 8);
    t.add(ControlKind::edit, IDC_COMPANY, "", 58, 32, 190, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::group_box, -1, "Display", 7, 54, 248, 40);
    t.add(ControlKind::check_box, IDC_WINDOW_TABS, "Show Tabs for multiple windows", 14, 66, 200, 10, tab);
    t.add(ControlKind::check_box, IDC_XP_MENUS, "Windows XP style menus", 14, 78, 200, 10, tab);
    t.add(ControlKind::group_box, -1, "Adding geometry", 7, 98, 248, 58);
    t.add(ControlKind::check_box, IDC_VERTEX_COORDINATES, "Show coordinates of last vertex when adding geometry", 14,
          110, 236, 10, tab);
    t.add(ControlKind::check_box, IDC_SEGMENT_LENGTH, "Show segment length, radius, angles when adding geometry", 14,
          122, 236, 10, tab);
    t.add(ControlKind::static_text, -1, "Geometry vertex style:", 14, 138, 90, 8);
    t.add(ControlKind::combo_box, IDC_VERTEX_STYLE, "", 108, 136, 70, 60, tab | plat::CBS_DROPDOWNLIST);
    t.add(ControlKind::group_box, -1, "Files", 7, 160, 248, 58);
    t.add(ControlKind::check_box, IDC_AUTO_LINER_REMOVAL, "Automatic liner removal on by default", 14, 172, 236, 10,
          tab);
    t.add(ControlKind::check_box, IDC_PREFER_UNCOMPRESSED, "Prompt to save in uncompressed (.fea) format by default",
          14, 184, 236, 10, tab);
    t.add(ControlKind::static_text, -1, "DXF arc discretizations:", 14, 200, 80, 8);
    t.add(ControlKind::edit, IDC_DXF_ARC, "", 96, 198, 36, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, -1, "DXF epsilon:", 146, 200, 44, 8);
    t.add(ControlKind::edit, IDC_DXF_EPSILON, "", 192, 198, 56, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_INFOVIEWER_LABEL, "Show boundary coordinates in InfoViewer:", 7, 224, 140, 8);
    t.add(ControlKind::combo_box, IDC_INFOVIEWER, "", 150, 222, 70, 60, tab | plat::CBS_DROPDOWNLIST);
    t.add(ControlKind::static_text, IDC_RESET_LABEL, "Restore all warning / message dialogs:", 7, 236, 140, 8);
    t.add(ControlKind::push_button, IDC_RESET, "Reset", 150, 234, 40, 12, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 150, 250, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 205, 250, 50, 14, tab);
    return t;
}

void CPreferencesDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(IDC_VERTEX_STYLE);
    plat::DDX_Check(pDX, IDC_XP_MENUS, m_xp_menus);
    plat::DDX_Check(pDX, IDC_WINDOW_TABS, m_window_tabs);
    plat::DDX_Text(pDX, IDC_DXF_ARC, m_dxf_arc_segments);
    plat::DDV_MinMaxUInt(pDX, m_dxf_arc_segments, kMinArcSegments, kMaxArcSegments);
    plat::DDX_Check(pDX, IDC_VERTEX_COORDINATES, m_vertex_coordinates);
    plat::DDX_Check(pDX, IDC_SEGMENT_LENGTH, m_segment_length);
    DDX_DoubleInRange(pDX, IDC_DXF_EPSILON, m_dxf_epsilon, kEpsilonRange);
    plat::DDX_Text(pDX, IDC_AUTHOR, m_author);
    plat::DDX_Text(pDX, IDC_COMPANY, m_company);
    plat::DDX_Check(pDX, IDC_AUTO_LINER_REMOVAL, m_auto_liner_removal);
    plat::DDX_Check(pDX, IDC_PREFER_UNCOMPRESSED, m_prefer_uncompressed);
    plat::DlgItem* info = pDX->PrepareCtrl(IDC_INFOVIEWER);
    if (pDX->m_bSaveAndValidate) {
        m_infoviewer_coordinates = static_cast<int>(ComboGetSelData(info));
    } else if (info && info->GetCount() > 0) {
        ComboSelectByData(info, m_infoviewer_coordinates);
    }
}

bool CPreferencesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    // The settings keep texts of at most this many characters.
    for (const int id : {IDC_AUTHOR, IDC_COMPANY})
        if (plat::DlgItem* edit = GetDlgItem(id)) edit->SetLimitText(kMaxTextLength);
    plat::DlgItem* style = GetDlgItem(IDC_VERTEX_STYLE);
    ComboAddItem(style, "Circle", kVertexCircle);
    ComboAddItem(style, "Cross", kVertexCross);
    ComboSelectByData(style, m_vertex_style);
    plat::DlgItem* info = GetDlgItem(IDC_INFOVIEWER);
    ComboAddItem(info, "All", kInfoAll);
    ComboAddItem(info, "Visible Only", kInfoVisibleOnly);
    ComboAddItem(info, "None", kInfoNone);
    ComboSelectByData(info, m_infoviewer_coordinates);

    m_tips.AddTip(IDC_XP_MENUS, "Selecting this option requires restarting application to get the full effect");
    m_tips.AddTip(IDC_WINDOW_TABS, "Show tabs on the bottom for easy access to multiple windows");
    m_tips.AddTip(IDC_VERTEX_COORDINATES, "Displays current coordinates on the drawing when adding boundaries or support");
    m_tips.AddTip(IDC_SEGMENT_LENGTH,
                  "Displays segment length, angle to horizontal and angle to previous segment\n"
                  "or arc radius and angle when adding boundaries or support");
    m_tips.AddTip(IDC_AUTHOR_LABEL, "Default text for Author field in Project Settings Summary");
    m_tips.AddTip(IDC_COMPANY_LABEL, "Default text for Company field in Project Settings Summary");
    m_tips.AddTips(
        "Resets all warning dialogs that have been made invisible by \n"
        "using a \"In the future, Do not show this warning\" check box\n"
        "ie. you will see the warnings again",
        IDC_RESET_LABEL, IDC_RESET);
    m_tips.AddTip(IDC_AUTO_LINER_REMOVAL,
                  "Determines whether the Automatic Liner Removal option in the Support\n"
                  "menu is ON or OFF by default.\n\n"
                  "When it is ON liners are automatically removed when excavated on both sides.\n"
                  "When it is OFF this allows you to model free-standing liners or struts.\n\n"
                  "See the Automatic Liner Removal Help topic for details.");
    m_tips.AddTips(
        "This will show coordinates of all boundaries in the InfoViewer.\n"
        "To display boundary coordinates on screen use View -> Show Coordinates menu option",
        IDC_INFOVIEWER_LABEL, IDC_INFOVIEWER);
    return true;
}

bool CPreferencesDialog::OnCommand(int id, int code) {
    if (id == IDC_RESET && code == plat::BN_CLICKED) {
        m_reset = true;
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CPreferencesDialog::OnOK() {
    if (!UpdateData(true)) return;
    m_vertex_style = ComboGetSelData(GetDlgItem(IDC_VERTEX_STYLE)) != kVertexCircle ? kVertexCross : kVertexCircle;
    EndDialog(plat::IDOK);
}
