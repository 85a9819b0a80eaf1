/*
 * Runs the modeless window in which a groundwater boundary condition is chosen and given its value
 * before it is applied to picked geometry. The type is shown by a row of buttons and by a list,
 * and SelectType keeps the two in step. The document's groundwater tool settings are the shared
 * state: controls are filled from them, edits go back into them, and the view's pick is restarted
 * when type or selection mode changes. Applying and closing are handed to the main frame. The
 * document has to be set before the window is created, because initialisation reads it.
 */
#include "ui/analysis/groundwater_bc_dialog.h"

#include <cmath>
#include <limits>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/units.h"
#include "mesh/generator/groundwater_bc.h"
#include "model/objects/settings/project_settings.h"
#include "plat/docview.h"
#include "plat/message_box.h"
#include "plat/ui_thread.h"
#include "ui/analysis/analysis_resources.h"

namespace {

using Mode = InteractiveMode;

// These match the item data given to the selection list in OnInitDialog, where 0 is segments, 1
// vertices and 2 nodes; renumbering one side needs the other changed too.
constexpr int kSegments = 0;
constexpr int kVertices = 1;
constexpr const char* kSelectionTip = "Apply on selected boundary segments or selected vertices";
constexpr const char* kStageOnlyTip =
    "When selected, boundary conditions will be applied\nto current visible stage only.\n\nWhen unselected, "
    "boundary conditions will be\napplied from current stage to the last stage";

// The codes accepted here must be the ones for which remembered() has a field. An enabled edit
// without a field would have its text ignored by ReadValue.
bool takes_value(int code) {
    return code == kGroundwaterTotalHead || code == kGroundwaterNodalFlow || code == kGroundwaterNormalInfiltration ||
           code == kGroundwaterVerticalInfiltration;
}

bool is_infiltration(int code) {
    return code == kGroundwaterNormalInfiltration || code == kGroundwaterVerticalInfiltration;
}

// A label as a message names its field: no mnemonic, no colon.
std::string field_name(const std::string& label) {
    std::string name;
    // Both characters are dropped wherever they stand, not only at the ends: "Total &Head Value
    // (m):" becomes "Total Head Value (m)".
    for (const char c : label)
        if (c != '&' && c != ':') name += c;
    return name;
}

}  // namespace

// The order of the entries sets the order of the buttons, of the list and of the images alike. The
// list carries the code as item data, so reordering entries does not change which condition is
// stored.
const std::array<CGroundwaterBCDialog::TypeEntry, CGroundwaterBCDialog::kTypeCount> CGroundwaterBCDialog::kTypes = {{
    {"Total Head (H)", kGroundwaterTotalHead, IDC_TOTAL_HEAD, IDI_TOTAL_HEAD},
    {"Zero Pressure (P=0)", kGroundwaterZeroPressure, IDC_ZERO_PRESSURE, IDI_ZERO_PRESSURE},
    {"Nodal Flow Rate (Q)", kGroundwaterNodalFlow, IDC_NODAL_FLOW, IDI_NODAL_FLOW},
    {"Normal Infiltration (q)", kGroundwaterNormalInfiltration, IDC_NORMAL_INFILTRATION, IDI_NORMAL_INFILTRATION},
    {"Vertical Infiltration (q)", kGroundwaterVerticalInfiltration, IDC_VERTICAL_INFILTRATION,
     IDI_VERTICAL_INFILTRATION},
    {"Unknown (P=0 or Q=0)", kGroundwaterUnknown, IDC_UNKNOWN, IDI_UNKNOWN},
    {"None / Remove BC", kGroundwaterNone, IDC_NONE, IDI_NONE},
}};

CGroundwaterBCDialog::CGroundwaterBCDialog(CMainFrame* frame) : CModeless_Rollup_Dialog(kRegistryName), frame_(frame) {}

// Destroying the window here, in the derived destructor, means the button, list and image members
// still exist while it goes; they are destructed only after this body.
CGroundwaterBCDialog::~CGroundwaterBCDialog() { DestroyWindow(); }

plat::DialogTemplate CGroundwaterBCDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Set Boundary Conditions";
    // The width has to hold the button row: the seventh button starts at 7 + 22 * 6 = 139 and ends
    // at 159. An eighth would end at 181, past the 170 available.
    t.size = {170, 150};
    // Push-like check boxes: the window keeps exactly one of them down.
    for (int i = 0; i < kTypeCount; ++i)
        t.add(ControlKind::check_box, kTypes[std::size_t(i)].button, "", 7 + 22 * i, 7, 20, 18,
              unsigned(plat::BS_CHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1, "BC &Type:", 7, 32, 40, 8);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 50, 30, 113, 120,
          unsigned(plat::CBS_DROPDOWNLIST) | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS | plat::WS_VSCROLL |
              plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_VALUE_LABEL, "Boundary Condition Value:", 7, 50, 156, 8);
    t.add(ControlKind::edit, IDC_VALUE, "", 7, 60, 156, 12, unsigned(plat::ES_AUTOHSCROLL) | plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_SEEPAGE, "&Seepage face condition", 7, 78, 156, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_SELECTION_LABEL, "&Selection mode:", 7, 94, 60, 8);
    t.add(ControlKind::combo_box, IDC_SELECTION, "", 70, 92, 93, 60,
          unsigned(plat::CBS_DROPDOWNLIST) | plat::WS_VSCROLL | plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_THIS_STAGE_ONLY, "Apply at this stage o&nly (do not propagate)", 7, 110, 156,
          10, unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 59, 128, 50, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 113, 128, 50, 14, plat::WS_TABSTOP);
    return t;
}

bool CGroundwaterBCDialog::Create() { return CreateRollup(make_template(), frame_); }

void CGroundwaterBCDialog::BringToFront() {
    if (!has_window()) return;
    ShowWindow(plat::SW_SHOW);
    BringWindowToTop();
}

// Null without a frame, without an open child window, or when the active view is of another class,
// so callers must test it.
CQuarvelView* CGroundwaterBCDialog::active_view() const {
    const plat::MDIChildWnd* child = frame_ ? frame_->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CQuarvelView*>(child->GetActiveView()) : nullptr;
}

// Points straight into the document's tool settings, so a write through it is kept at once. Both
// infiltration types share one field: a value typed for normal infiltration shows up again under
// vertical. Null means no document or a type without a value.
double* CGroundwaterBCDialog::remembered(int code) const {
    if (!doc_) return nullptr;
    CToolSettings::GroundwaterTool& tool = doc_->GetToolSettings().groundwater;
    if (code == kGroundwaterTotalHead) return &tool.total_head;
    if (code == kGroundwaterNodalFlow) return &tool.nodal_flow;
    if (is_infiltration(code)) return &tool.infiltration;
    return nullptr;
}

// The unit comes from the document; without one the brackets stay empty. The text also serves as
// the field's name in ReadValue's message, after field_name has stripped it.
std::string CGroundwaterBCDialog::value_label(int code) const {
    const GKT_Units* units = doc_ ? &doc_->get_units() : nullptr;
    if (code == kGroundwaterTotalHead)
        return "Total &Head Value (" + (units ? units->length_label(kUnitWord) : std::string()) + "):";
    if (code == kGroundwaterNodalFlow)
        return "&Flow Rate Value (" + (units ? units->flow_rate_label(kUnitWord) : std::string()) + "):";
    if (is_infiltration(code))
        return "&Infiltration Value (" + (units ? units->flux_label(kUnitWord) : std::string()) + "):";
    return "No Value";
}

bool CGroundwaterBCDialog::OnInitDialog() {
    CModeless_Rollup_Dialog::OnInitDialog();
    CToolSettings::GroundwaterTool* tool = doc_ ? &doc_->GetToolSettings().groundwater : nullptr;
    images_.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, kTypeCount, 0);
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        CImageButton& button = type_buttons_[i];
        if (button.SubclassDlgItem(kTypes[i].button, this)) {
            button.SetIcons(kTypes[i].icon, 0);
            button.SetTooltipText(kTypes[i].text);
        }
        // Added even when the button could not be attached, so that image positions keep matching
        // the positions of the list entries.
        images_.Add(GroundwaterConditionIcon(kTypes[i].icon), plat::kResourceMaskColour);
    }
    if (type_list_.SubclassDlgItem(IDC_TYPE, this)) {
        for (const TypeEntry& type : kTypes) ComboAddItem(GetDlgItem(IDC_TYPE), type.text, type.code);
        type_list_.SetImageList(&images_, true);
    }
    plat::DlgItem* selection = GetDlgItem(IDC_SELECTION);
    ComboAddItem(selection, "Boundary Segments", 0);
    ComboAddItem(selection, "Boundary Vertices", 1);
    ComboAddItem(selection, "Boundary Nodes", 2);
    ComboSelectByData(selection, tool ? tool->selection_mode : kSegments);
    const int type = tool ? tool->type : kGroundwaterTotalHead;
    // Buttons, list and value controls must all start on the same type. The last of these calls
    // also sets shown_type_, which the list handler in OnCommand relies on.
    check_type_button(type);
    ComboSelectByData(GetDlgItem(IDC_TYPE), type);
    UpdateValueControls(type);
    // Every opening starts without a seepage face and propagating.
    if (tool) {
        tool->seepage_face = 0;
        tool->later_stages = 1;
    }
    CheckDlgButton(IDC_SEEPAGE, 0);
    // The box is the inverse of later_stages: unchecked stands for 1, that is, propagating.
    CheckDlgButton(IDC_THIS_STAGE_ONLY, 0);
    // A missing document or missing settings count as one stage, which disables the box, since
    // there is no later stage to leave out.
    const int stages = doc_ && doc_->GetSettings() ? doc_->GetSettings()->analysis().GetStageCount() : 1;
    if (plat::DlgItem* item = GetDlgItem(IDC_THIS_STAGE_ONLY)) item->EnableWindow(stages > 1);
    SetDlgItemText(plat::IDOK, "&Apply");
    SetDlgItemText(plat::IDCANCEL, "&Close");
    SubclassDialogButtons(buttons_, this, -1);
    m_tips.AddTip(IDC_TYPE, "Type of boundary condition to set");
    m_tips.AddTip(IDC_SEEPAGE, "Use to locate seepage face");
    m_tips.AddTip(IDC_THIS_STAGE_ONLY, kStageOnlyTip);
    m_tips.AddTip(IDC_SELECTION_LABEL, kSelectionTip);
    m_tips.AddTip(IDC_SELECTION, kSelectionTip);
    return true;
}

// With no list or no selection the answer is the "none" type, which takes no value, so ReadValue
// then succeeds with 0.
int CGroundwaterBCDialog::SelectedType() const {
    const plat::DlgItem* list = GetDlgItem(IDC_TYPE);
    if (!list || list->GetCurSel() < 0) return kGroundwaterNone;
    return static_cast<int>(ComboGetSelData(list));
}

// The buttons do not toggle themselves, so a click on the one already down leaves it down. A code
// outside the table would release them all.
void CGroundwaterBCDialog::check_type_button(int code) {
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (type_buttons_[i].item()) type_buttons_[i].SetCheck(kTypes[i].code == code ? 1 : 0);
}

void CGroundwaterBCDialog::UpdateValueControls(int code) {
    const bool value = takes_value(code);
    SetDlgItemText(IDC_VALUE_LABEL, value_label(code));
    EnableControls(this, {IDC_VALUE_LABEL, IDC_VALUE}, value);
    EnableControls(this, {IDC_SEEPAGE}, code == kGroundwaterNodalFlow || is_infiltration(code));
    // For flow and infiltration the mode is not the user's choice: ApplyTypeToSelectionMode picks
    // it, so the list is locked.
    EnableControls(this, {IDC_SELECTION_LABEL, IDC_SELECTION}, code != kGroundwaterNodalFlow && !is_infiltration(code));
    ShowStoredValue(code);
    shown_type_ = code;
}

void CGroundwaterBCDialog::ShowStoredValue(int code) {
    plat::DlgItem* edit = GetDlgItem(IDC_VALUE);
    if (!edit) return;
    if (const double* value = remembered(code))
        SetEditDoubleIfChanged(edit, *value);
    else
        edit->SetWindowText(std::string());
}

// Files the edit's number under the type the list shows at this moment, so the list must not have
// moved on yet. A type without a value, or no document, gives true and 0. On text that is no
// number it returns false, with value 0 and the remembered number untouched; report decides
// whether the user is told.
bool CGroundwaterBCDialog::ReadValue(double& value, bool report) {
    value = 0.0;
    double* kept = remembered(SelectedType());
    if (!kept) return true;
    const plat::DlgItem* edit = GetDlgItem(IDC_VALUE);
    const std::string text = edit ? edit->GetWindowText() : std::string();
    double read = 0.0;
    if (!ParseDouble(text, read)) {
        if (report) {
            std::string message;
            // The NaN is passed only to obtain the message text for this field; the result of the
            // check is not used.
            CheckRangeByLabel(std::numeric_limits<double>::quiet_NaN(), field_name(value_label(SelectedType())),
                              message);
            plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            if (plat::DlgItem* focus = GetDlgItem(IDC_VALUE)) GotoDlgCtrl(focus);
        }
        return false;
    }
    value = *kept = read;
    return true;
}

// The value is read first, so a failure leaves every tool setting as it was. The number lands
// twice: in the type's own remembered field and in tool.value, which is 0 for types without a
// value.
bool CGroundwaterBCDialog::StoreSettings() {
    if (!doc_) return false;
    double value = 0.0;
    if (!ReadValue(value, true)) return false;
    CToolSettings::GroundwaterTool& tool = doc_->GetToolSettings().groundwater;
    tool.type = SelectedType();
    tool.value = value;
    tool.seepage_face = IsDlgButtonChecked(IDC_SEEPAGE) ? 1 : 0;
    tool.selection_mode = static_cast<int>(ComboGetSelData(GetDlgItem(IDC_SELECTION)));
    tool.later_stages = IsDlgButtonChecked(IDC_THIS_STAGE_ONLY) ? 0 : 1;
    return true;
}

void CGroundwaterBCDialog::SelectType(int code) {
    // The value shown goes with the kind it was typed for; text that is no
    // number leaves that kind's remembered value as it was.
    double unused = 0.0;
    // Has to come before the list changes, while SelectedType() still names the type the text
    // belongs to.
    ReadValue(unused, false);
    ComboSelectByData(GetDlgItem(IDC_TYPE), code);
    check_type_button(code);
    UpdateValueControls(code);
    ApplyTypeToSelectionMode(code);
}

// Runs after SelectType has refilled the edit, so StoreSettings reads back the new type's own
// number. Example: choosing nodal flow while segments are being picked stores mode 0, raises it to
// 1, shows vertices in the list and restarts the pick with clear set.
void CGroundwaterBCDialog::ApplyTypeToSelectionMode(int code) {
    if (!doc_) return;
    StoreSettings();
    CToolSettings::GroundwaterTool& tool = doc_->GetToolSettings().groundwater;
    // Judged by the mode the document is in, not by the list. Nodes count as vertices here, so
    // nodal flow leaves a node pick unchanged.
    const bool picks_vertices = doc_->mode == int(Mode::GroundwaterByVertices) ||
                                doc_->mode == int(Mode::GroundwaterByNodes);
    const int before = tool.selection_mode;
    if (!picks_vertices && code == kGroundwaterNodalFlow) tool.selection_mode = kVertices;
    if (picks_vertices && is_infiltration(code)) tool.selection_mode = kSegments;
    ComboSelectByData(GetDlgItem(IDC_SELECTION), tool.selection_mode);
    restart_pick(tool.selection_mode != before);
}

void CGroundwaterBCDialog::restart_pick(bool clear) {
    if (CQuarvelView* view = active_view()) view->BeginGroundwaterConditionPick(clear);
    if (doc_) doc_->UpdateAllViews(nullptr, 0, nullptr);
}

bool CGroundwaterBCDialog::OnCommand(int id, int code) {
    for (const TypeEntry& type : kTypes)
        if (id == type.button && code == plat::BN_CLICKED) {
            SelectType(type.code);
            return true;
        }
    if (id == IDC_TYPE && code == plat::CBN_SELCHANGE) {
        // The list moved already: the value goes with the kind shown before.
        const int chosen = SelectedType();
        // Without this step back, 12 typed as a total head would be filed as a nodal flow when the
        // user picks that type from the list.
        if (shown_type_ >= 0) ComboSelectByData(GetDlgItem(IDC_TYPE), shown_type_);
        SelectType(chosen);
        return true;
    }
    if (id == IDC_SELECTION && code == plat::CBN_SELCHANGE) {
        if (doc_) doc_->GetToolSettings().groundwater.selection_mode =
                      static_cast<int>(ComboGetSelData(GetDlgItem(IDC_SELECTION)));
        // Clears unconditionally, unlike a change of type, which clears only if it altered the
        // mode.
        restart_pick(true);
        return true;
    }
    return CModeless_Rollup_Dialog::OnCommand(id, code);
}

void CGroundwaterBCDialog::OnOK() {
    // Enter to the view's mode, which asks StoreSettings and applies.
    if (frame_) frame_->OnFinishOperation();
}

void CGroundwaterBCDialog::OnCancel() {
    // The frame's cancel ends the mode and destroys this window, once the
    // window's own handler has returned.
    if (!frame_) return;
    CMainFrame* frame = frame_;
    // The posted call may run after this window is gone, so it captures the frame and a weak token
    // instead of this, and does nothing once the token has expired.
    std::weak_ptr<int> alive = alive_;
    plat::post_to_ui([frame, alive] {
        if (!alive.expired()) frame->OnCancelOperation();
    });
}

// The caller owns the window returned. Null means the document is of another class or the window
// could not be created.
std::unique_ptr<CRollupWindow> OpenGroundwaterBCDialog(CMainFrame& frame, plat::Document& document) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(&document);
    if (!doc) return nullptr;
    auto dialog = std::make_unique<CGroundwaterBCDialog>(&frame);
    dialog->SetDocument(doc);
    if (!dialog->Create()) return nullptr;
    return dialog;
}
