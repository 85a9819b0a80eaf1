#include "ui/properties/add_joint_dialog.h"

#include <iterator>

#include "framework/cad/controls/dialog_utils.h"

namespace {

using D = CAddInterfaceDialog;

// The radio buttons in the group's order, each with its end condition.
struct EndChoice {
    int id;
    const char* text;
    int condition;
};
constexpr EndChoice kEndChoices[] = {
    {D::IDC_BOTH_CLOSED, "Both ends closed", 1},
    {D::IDC_BOTH_OPEN, "Both ends open", 0},
    {D::IDC_FIRST_CLOSED, "First point closed / last point open", 2},
    {D::IDC_FIRST_OPEN, "First point open / last point closed", 3},
};

template <class Request>
bool RunInterfaceDialog(CAddInterfaceDialog& dialog, Request& request) {
    dialog.m_entries = PropertyEntries(request.properties);
    dialog.m_property = request.property_index;
    dialog.m_end_condition = request.end_condition;
    dialog.m_staging.stage_count = request.stage_count;
    dialog.m_staging.install = request.install_stage;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.property_index = dialog.m_property;
    request.end_condition = dialog.m_end_condition;
    request.install_stage = dialog.m_staging.install;
    return true;
}

}  // namespace

const CAddInterfaceDialog::Texts CAddJointDialog::kTexts = {
    IDD,
    "Add Joint",
    "&Joint Property:",
    "Joint &End Condition",
    "Note: an open joint end should be used if the joint end point intersects a free surface or another joint.",
    "Note: a Joint removal stage cannot be defined, however a Joint is automatically removed if at least one side "
    "of the joint is excavated.",
};

const CAddInterfaceDialog::Texts CAddStructuralInterfaceDialog::kTexts = {
    IDD, "Add Structural Interface", "&Property:", "&End Condition", nullptr,
    "Note: Structural Interface cannot be removed",
};

CAddInterfaceDialog::CAddInterfaceDialog(const Texts& texts, plat::Wnd* parent)
    : CStagedAddDialog(make_template(texts), IDC_PROPERTY, false, parent) {}

CAddJointDialog::CAddJointDialog(plat::Wnd* parent) : CAddInterfaceDialog(kTexts, parent) {}

CAddStructuralInterfaceDialog::CAddStructuralInterfaceDialog(plat::Wnd* parent) : CAddInterfaceDialog(kTexts, parent) {}

plat::DialogTemplate CAddInterfaceDialog::make_template(const Texts& texts) {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    constexpr int width = 210;
    plat::DialogTemplate t;
    t.id = texts.id;
    t.caption = texts.caption;
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, -1, texts.property_label, 7, 9, 60, 8);
    t.add(ControlKind::combo_box, IDC_PROPERTY, "", 70, 7, width - 77, 120,
          CStagedAddDialog::kPropertyListStyle);
    int y = 26;
    const int note_height = texts.end_note ? 26 : 0;
    t.add(ControlKind::group_box, -1, texts.end_group, 7, y, width - 14, 60 + note_height);
    for (std::size_t i = 0; i < std::size(kEndChoices); ++i)
        t.add(ControlKind::radio, kEndChoices[i].id, kEndChoices[i].text, 15, y + 12 + 11 * int(i), width - 30, 10,
              i == 0 ? tab | plat::WS_GROUP : tab);
    if (texts.end_note) t.add(ControlKind::static_text, -1, texts.end_note, 15, y + 58, width - 30, 24);
    y += 66 + note_height;
    y = CStagingControls::AddTo(t, 7, y, width - 14, false, "&Staging");
    t.add(ControlKind::static_text, IDC_NOTE, texts.staging_note, 7, y + 4, width - 14, 24);
    y += 32;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", width - 111, y, 50, 14, tab | plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", width - 57, y, 50, 14, tab);
    t.size = {width, y + 21};
    return t;
}

bool CAddInterfaceDialog::OnInitDialog() {
    CStagedAddDialog::OnInitDialog();
    for (const EndChoice& choice : kEndChoices)
        if (choice.condition == m_end_condition) CheckRadioButton(IDC_BOTH_OPEN, IDC_BOTH_CLOSED, choice.id);
    if (m_staging.stage_count <= 1) EnableControls(this, {IDC_NOTE}, false);
    return true;
}

bool CAddInterfaceDialog::TakeChoices() {
    for (const EndChoice& choice : kEndChoices)
        if (IsDlgButtonChecked(choice.id) == plat::BST_CHECKED) {
            m_end_condition = choice.condition;
            break;
        }
    return true;
}

bool RunAddJointDialog(CPropertyDialogs::AddInterface<CJointProperties>& request, plat::Wnd* parent) {
    CAddJointDialog dialog(parent);
    return RunInterfaceDialog(dialog, request);
}

bool RunAddStructuralInterfaceDialog(CPropertyDialogs::AddInterface<CCompositeProperty>& request,
                                     plat::Wnd* parent) {
    CAddStructuralInterfaceDialog dialog(parent);
    return RunInterfaceDialog(dialog, request);
}
