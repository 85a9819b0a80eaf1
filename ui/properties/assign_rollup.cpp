#include "ui/properties/assign_rollup.h"

#include <algorithm>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"
#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/resources.h"
#include "plat/ui_thread.h"

namespace {

using Mode = InteractiveMode;

constexpr const char* kStageOnlyTip = "Apply material assignment to current stage only.\nDo not propagate to subsequent stages";
constexpr const char* kBoltNote = "\nNote: Bolts will be automatically removed in excavated regions";
constexpr const char* kJointInstallTip =
    "Activate selected joints starting from current stage.\nExcavated joint segments are automatically removed\nfrom "
    "analysis in subsequent stages";
constexpr const char* kStructuralInstallTip =
    "Activate selected structural interfaces starting from current stage.\nExcavated joint segments are "
    "automatically removed from analysis\nin subsequent stages";
constexpr const char* kJointSegmentsTip = "Assign joint property to individual segments rather than the whole boundary";
constexpr const char* kStructuralSegmentsTip =
    "Assign Structural property to individual segments rather than the whole boundary";
// The icons of the types and of Excavate: 16 by 16 pictures of the objects,
// on the resource mask colour.
plat::Image type_icon_image(int icon_id) {
    const plat::Colour mask = plat::kResourceMaskColour;
    plat::Image image(16, 16, mask);
    plat::CairoDc dc(image);
    const auto pen = [&](plat::Colour colour, int width) { dc.SelectObject(plat::Pen{plat::PS_SOLID, width, colour}); };
    const auto line = [&](int x0, int y0, int x1, int y1) {
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    switch (icon_id) {
    case 8005:  // materials: two regions of a block
        dc.FillSolidRect({1, 1, 15, 15}, plat::rgb(210, 170, 110));
        for (int i = 0; i < 7; ++i) dc.FillSolidRect({1 + i * 2, 8 + i, 15, 9 + i}, plat::rgb(120, 170, 90));
        dc.SelectObject(plat::Brush::null());
        pen(plat::rgb(0, 0, 0), 1);
        dc.Rectangle(1, 1, 15, 15);
        break;
    case 8008:  // bolts: a rod with its plate
        pen(plat::rgb(0, 0, 160), 2);
        line(4, 12, 13, 3);
        pen(plat::rgb(0, 0, 0), 2);
        line(1, 9, 7, 15);
        break;
    case 8007:  // liners: an arch
    case 8000:  // composite liners: two layers of one
        pen(plat::rgb(0, 0, 200), 2);
        dc.Arc({2, 3, 14, 27}, {14, 15}, {2, 15});
        if (icon_id == 8000) {
            pen(plat::rgb(200, 0, 0), 2);
            dc.Arc({5, 6, 11, 24}, {11, 15}, {5, 15});
        }
        break;
    case 8006:  // joints: a line through the rock, with its ends
    case 8001:  // structural interfaces: a line with ticks
        pen(icon_id == 8006 ? plat::rgb(0, 130, 0) : plat::rgb(200, 120, 0), 2);
        line(1, 13, 15, 3);
        pen(plat::rgb(0, 0, 0), 1);
        if (icon_id == 8006) {
            dc.Rectangle(0, 12, 3, 15);
            dc.Rectangle(13, 1, 16, 4);
        } else {
            for (int x = 3; x < 15; x += 4) line(x, 12 - (x - 1) * 10 / 14, x + 2, 14 - (x - 1) * 10 / 14);
        }
        break;
    case 8024:  // Excavate: a pit in the ground
        dc.FillSolidRect({0, 4, 16, 16}, plat::rgb(160, 110, 60));
        dc.FillSolidRect({4, 4, 12, 11}, plat::rgb(255, 255, 255));
        pen(plat::rgb(0, 0, 0), 1);
        line(4, 4, 4, 11);
        line(4, 11, 12, 11);
        line(12, 11, 12, 3);
        break;
    default: break;
    }
    return image;
}

}  // namespace

CButtonIconPtr AssignTypeIcon(int icon_id) {
    auto icon = std::make_shared<CButtonIcon>();
    icon->colour = type_icon_image(icon_id);
    icon->mask = plat::Image(16, 16, plat::rgb(0, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (icon->colour.pixel(x, y) == plat::kResourceMaskColour) icon->mask.set_pixel(x, y, plat::rgb(255, 255, 255));
    icon->hot_spot = {8, 8};
    return icon;
}

namespace {

const CPropertyTables* tables_of(const CQuarvelDoc& doc) {
    return doc.GetSettings() ? &doc.GetSettings()->model_data() : nullptr;
}

// Writes the property a joint or structural interface pick assigns, to whole
// boundaries or to single segments, and gives the mode that takes the picks.
int InterfaceAssignMode(CToolSettings::AssignedInterface& tool, int index, bool segments, Mode whole, Mode segment) {
    tool.property_index = index;
    tool.by_segments = segments;
    return int(segments ? segment : whole);
}

}  // namespace

// ---------------------------------------------------------------------------
// The list panels.

CAssignListPanel::~CAssignListPanel() { DestroyWindow(); }

CHoverButton* CAssignListPanel::button(int index) const {
    return index >= 0 && std::size_t(index) < buttons_.size() ? buttons_[std::size_t(index)].get() : nullptr;
}

int CAssignListPanel::MeasureRowHeight() {
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(plat::dialog_font());
    return dc.GetTextExtent("W").cy + 8;
}

plat::DialogTemplate CAssignListPanel::make_template(int dialog_id) {
    plat::DialogTemplate t;
    t.id = dialog_id;
    t.style = plat::WS_VSCROLL;
    return t;
}

bool CAssignListPanel::CreatePanel(CAssignRollup* rollup, plat::DlgItem* frame) {
    FillItems();
    return CreateInFrame(template_id(), rollup, frame);
}

bool CAssignListPanel::CreateInFrame(int dialog_id, CAssignRollup* rollup, plat::DlgItem* frame) {
    if (!rollup || !frame || !CreateChild(make_template(dialog_id), *frame)) return false;
    rollup_ = rollup;
    row_height_ = MeasureRowHeight();
    const int h = row_height_;
    const plat::Size client = client_size();
    if (content_height() > client.cy) {
        // The usable width narrows as the bar takes its place.
        ShowScrollBar(true);
        SetScrollInfo({0, content_height(), client.cy, 0});
    } else {
        ShowScrollBar(false);
    }
    const int right = client_size().cx - 5;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const CAssignListItem& item = items_[i];
        plat::DialogTemplate scratch;
        const plat::ControlTemplate tmpl = scratch.add(plat::ControlKind::owner_draw_button, item.id, item.name, 0, 0,
                                                       0, 0, plat::WS_TABSTOP);
        const int top = 4 + int(i) * (h + 1);
        if (!CreateDlgItem(tmpl, {4, top, right, top + h})) return false;
        auto button = std::make_unique<CHoverButton>();
        if (!button->SubclassDlgItem(item.id, this)) return false;
        button->swatch_colour = item.colour;
        button->hatched = item.patterned != 0;
        m_tips.AddTip(item.id, item.tip);
        buttons_.push_back(std::move(button));
    }
    return true;
}

void CAssignListPanel::OnDestroy() {
    for (std::unique_ptr<CHoverButton>& button : buttons_) button->UnsubclassWindow();
    buttons_.clear();
    CTipsDialog::OnDestroy();
}

void CAssignListPanel::ReleaseAll() {
    for (std::unique_ptr<CHoverButton>& button : buttons_)
        if (button->GetChecked()) button->SetChecked(false);
}

int CAssignListPanel::SelectItem(int id) {
    int chosen = kReleased;
    for (std::size_t i = 0; i < items_.size() && i < buttons_.size(); ++i) {
        if (items_[i].id == id) {
            if (buttons_[i]->GetChecked()) chosen = int(i);
        } else if (buttons_[i]->GetChecked()) {
            buttons_[i]->SetChecked(false);
        }
    }
    if (rollup_) rollup_->OnPanelItem(chosen);
    return chosen;
}

bool CAssignListPanel::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id >= kFirstId && id < kFirstId + int(items_.size())) {
        SelectItem(id);
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAssignListPanel::OnCancel() {
    // Escape in a panel is Escape in the roll-up; the panel stays.
    if (rollup_) rollup_->OnCommand(plat::IDCANCEL, plat::BN_CLICKED);
}

void CAssignListPanel::OnVScroll(int code, int thumb_position) {
    const plat::ScrollInfo info = GetScrollInfo();
    const int max = info.max - info.page;
    const int pos = info.pos;
    int delta = 0;
    switch (code) {
    case plat::SB_LINEUP:
        if (pos >= 1) delta = -std::min(row_height_, pos);
        break;
    case plat::SB_LINEDOWN:
        if (pos < max) delta = std::min(row_height_, max - pos);
        break;
    case plat::SB_PAGEUP:
        if (pos >= 1) delta = -std::min(info.page, pos);
        break;
    case plat::SB_PAGEDOWN:
        if (pos < max) delta = std::min(info.page, max - pos);
        break;
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK: delta = std::clamp(thumb_position, 0, std::max(0, max)) - pos; break;
    default: return;
    }
    if (delta == 0) return;
    SetScrollPos(pos + delta);
    ScrollWindow(0, -delta);
}

// ---------------------------------------------------------------------------
// The roll-up.

const std::array<CAssignRollup::TypeEntry, CAssignRollup::kTypeCount> CAssignRollup::kTypes = {{
    {"Materials", 8005, 10028, "material ", nullptr},
    {"Bolts", 8008, 10027, "bolt ", "bolt(s)"},
    {"Liners", 8007, 10026, "liner ", "liner(s)"},
    {"Composite Liners", 8000, 10032, "composite ", "composite liner(s)"},
    {"Joints", 8006, 10029, "joint ", nullptr},
    {"Structural", 8001, 10079, "structural interface ", nullptr},
}};

CAssignRollup::CAssignRollup(CMainFrame* frame) : CModeless_Rollup_Dialog(kRegistryName), frame_(frame) {
    panels_[kMaterials] = std::make_unique<CMaterialListPanel>();
    panels_[kBolts] = std::make_unique<CBoltListPanel>();
    panels_[kLiners] = std::make_unique<CLinerListPanel>();
    panels_[kComposites] = std::make_unique<CCompositeListPanel>();
    panels_[kJoints] = std::make_unique<CJointListPanel>();
    panels_[kStructural] = std::make_unique<CStructuralListPanel>();
}

CAssignRollup::~CAssignRollup() { DestroyWindow(); }

plat::DialogTemplate CAssignRollup::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Assign";
    t.size = {120, 214};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::combo_box, IDC_TYPE, "", 5, 5, 110, 120,
          unsigned(plat::CBS_DROPDOWNLIST) | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS | plat::WS_VSCROLL |
              plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_PANEL_FRAME, "", 5, 22, 110, 140);
    t.add(ControlKind::group_box, IDC_BUTTON_FRAME, "", 5, 161, 110, 48);
    t.add(ControlKind::owner_draw_button, IDC_EXCAVATE, "Excavate", 10, 168, 100, 14, plat::WS_TABSTOP);
    t.add(ControlKind::owner_draw_button, IDC_INSTALL, "Install", 10, 168, 48, 14, plat::WS_TABSTOP);
    t.add(ControlKind::owner_draw_button, IDC_REMOVE, "Remove", 62, 168, 48, 14, plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_THIS_STAGE_ONLY, "This stage only", 10, 190, 100, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_BY_SEGMENTS, "Assign by segments", 10, 190, 100, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    return t;
}

bool CAssignRollup::Create() { return CreateRollup(make_template(), frame_); }

void CAssignRollup::BringToFront() {
    if (!has_window()) return;
    ShowWindow(plat::SW_SHOW);
    BringWindowToTop();
}

CQuarvelView* CAssignRollup::active_view() const {
    const plat::MDIChildWnd* child = frame_ ? frame_->MDIGetActive() : nullptr;
    auto* view = child ? dynamic_cast<CQuarvelView*>(child->GetActiveView()) : nullptr;
    return view && view->GetDocument() == doc_ ? view : nullptr;
}

bool CAssignRollup::OnInitDialog() {
    m_caption.SetHelpButton(true);
    CModeless_Rollup_Dialog::OnInitDialog();
    m_tips.AddTip(IDC_THIS_STAGE_ONLY, kStageOnlyTip);
    excavate_.SubclassDlgItem(IDC_EXCAVATE, this);
    install_.SubclassDlgItem(IDC_INSTALL, this);
    remove_.SubclassDlgItem(IDC_REMOVE, this);
    for (CHoverButton* button : {&excavate_, &install_, &remove_}) {
        button->caption_only = true;
        button->always_framed = true;
    }
    excavate_.icon = CImageButton::LoadIcon(kExcavateIcon);
    if (!excavate_.icon) excavate_.icon = AssignTypeIcon(kExcavateIcon);
    BuildTypeList();
    FillTypeCombo();
    CreatePanels();
    const int type = doc_ ? doc_->GetToolSettings().assignment_kind : kMaterials;
    if (plat::DlgItem* combo = GetDlgItem(IDC_TYPE)) combo->SetCurSel(FindTypeIndex(type));
    ShowTypeControls(GetCurrentType());
    SelectAssignMode(kOpen);
    if (doc_) doc_->mode = int(Mode::AssignOpen);
    return true;
}

void CAssignRollup::BuildTypeList() {
    types_.assign(1, kMaterials);
    if (!doc_) return;
    int& remembered = doc_->GetToolSettings().assignment_kind;
    const GKT_EntityManager& manager = doc_->get_entity_manager();
    const CStageMesh* mesh = doc_->GetStageMesh();
    const bool liners = mesh && mesh->GetLinerElementCount() > 0;
    const std::array<bool, kTypeCount> listed{true,   manager.has_entity_of_kind(kTypeBolt),
                                              liners, liners,
                                              manager.has_entity_of_kind(kTypeJoint),
                                              manager.has_entity_of_kind(kTypeStructuralInterface)};
    for (int code = kBolts; code < kTypeCount; ++code)
        if (listed[std::size_t(code)]) types_.push_back(code);
    // A damaged or older remembered type, or one the model no longer has.
    if (!HasType(remembered)) remembered = kMaterials;
}

void CAssignRollup::FillTypeCombo() {
    plat::DlgItem* combo = GetDlgItem(IDC_TYPE);
    if (!combo || !type_combo_.SubclassDlgItem(IDC_TYPE, this)) return;
    images_.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, int(types_.size()), 1);
    for (std::size_t i = 0; i < types_.size(); ++i) {
        ComboAddItem(combo, kTypes[std::size_t(types_[i])].text, types_[i]);
        images_.Add(type_icon_image(kTypes[std::size_t(types_[i])].icon), plat::kResourceMaskColour);
    }
    type_combo_.SetImageList(&images_, true);
    combo->EnableWindow(types_.size() > 1);
}

void CAssignRollup::CreatePanels() {
    plat::DlgItem* placeholder = GetDlgItem(IDC_PANEL_FRAME);
    if (!doc_ || !placeholder) return;
    plat::Rect r = placeholder->rect();
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    placeholder->SetWindowText(std::string());
    placeholder->MoveWindow(r);
    const CPropertyTables* tables = tables_of(*doc_);
    if (!tables) return;
    static_cast<CMaterialListPanel&>(*panels_[kMaterials]).SetPropertyTable(&tables->materials);
    static_cast<CBoltListPanel&>(*panels_[kBolts]).SetPropertyTable(&tables->bolts);
    static_cast<CLinerListPanel&>(*panels_[kLiners]).SetPropertyTable(&tables->liners);
    static_cast<CCompositeListPanel&>(*panels_[kComposites]).SetPropertyTable(&tables->composite_properties);
    static_cast<CJointListPanel&>(*panels_[kJoints]).SetPropertyTable(&tables->joints);
    static_cast<CStructuralListPanel&>(*panels_[kStructural]).SetPropertyTable(&tables->structural_properties);
    // The frame line first, so that the panels lie above it.
    const plat::Rect line{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    plat::DialogTemplate scratch;
    CreateDlgItem(scratch.add(plat::ControlKind::group_box, IDC_PANEL_LINE, "", 0, 0, 0, 0), line);
    for (const int code : types_) {
        CAssignListPanel& panel = *panels_[std::size_t(code)];
        panel.CreatePanel(this, placeholder);
        panel.ShowWindow(plat::SW_HIDE);
    }
    if (plat::DlgItem* buttons = GetDlgItem(IDC_BUTTON_FRAME)) {
        plat::Rect b = buttons->rect();
        b.top = line.bottom - 2;
        buttons->MoveWindow(b);
    }
}

void CAssignRollup::ShowTypeControls(int code) {
    if (code < 0 || code >= kTypeCount) return;
    for (int other = 0; other < kTypeCount; ++other)
        if (other != code && panels_[std::size_t(other)]->has_window())
            panels_[std::size_t(other)]->ShowWindow(plat::SW_HIDE);
    if (panels_[std::size_t(code)]->has_window()) panels_[std::size_t(code)]->ShowWindow(plat::SW_SHOW);
    shown_ = code;
    set_help_id(unsigned(kTypes[std::size_t(code)].help_id));
    SetWindowText("Assign");
    ShowControls(this, {IDC_EXCAVATE, IDC_THIS_STAGE_ONLY, IDC_INSTALL, IDC_REMOVE, IDC_BY_SEGMENTS}, false);
    EnableControls(this, {IDC_THIS_STAGE_ONLY}, true);
    for (const int id : {int(IDC_BY_SEGMENTS), int(IDC_INSTALL), int(IDC_REMOVE)}) m_tips.AddTip(id, std::string());
    CToolSettings* tool = doc_ ? &doc_->GetToolSettings() : nullptr;
    switch (code) {
    case kMaterials:
        ShowControls(this, {IDC_EXCAVATE, IDC_THIS_STAGE_ONLY}, true);
        CheckDlgButton(IDC_THIS_STAGE_ONLY, 0);
        if (tool) tool->material.later_stages = 1;
        break;
    case kJoints:
    case kStructural: {
        const bool joints = code == kJoints;
        m_tips.AddTip(IDC_INSTALL, joints ? kJointInstallTip : kStructuralInstallTip);
        ShowControls(this, {IDC_INSTALL, IDC_BY_SEGMENTS}, true);
        const bool by_segments = tool && (joints ? tool->assigned_joint : tool->assigned_structural).by_segments;
        CheckDlgButton(IDC_BY_SEGMENTS, by_segments ? 1 : 0);
        m_tips.AddTip(IDC_BY_SEGMENTS, joints ? kJointSegmentsTip : kStructuralSegmentsTip);
        break;
    }
    default: {
        const std::string word = kTypes[std::size_t(code)].object_word;
        const std::string note = code == kBolts ? kBoltNote : "";
        m_tips.AddTip(IDC_INSTALL, "Install " + word + " at this stage" + note);
        m_tips.AddTip(IDC_REMOVE, "Remove " + word + " at this stage" + note);
        ShowControls(this, {IDC_INSTALL, IDC_REMOVE}, true);
        break;
    }
    }
}

int CAssignRollup::GetCurrentType() const {
    const plat::DlgItem* combo = GetDlgItem(IDC_TYPE);
    if (!combo || combo->GetCurSel() < 0) return kMaterials;
    return int(ComboGetSelData(combo));
}

bool CAssignRollup::HasType(int code) const { return std::find(types_.begin(), types_.end(), code) != types_.end(); }

int CAssignRollup::FindTypeIndex(int code) const {
    const auto at = std::find(types_.begin(), types_.end(), code);
    return at == types_.end() ? 0 : int(at - types_.begin());
}

void CAssignRollup::ClearMarks() {
    if (!doc_) return;
    GKT_EntityManager& manager = doc_->get_entity_manager();
    manager.clear_all_vertex_marks();
    for (CEntity* entity : manager.entities())
        if (entity->test_state_flag(kStateSelected)) manager.apply_mark_to_entity(entity, kOpClear, kStateSelected);
}

bool CAssignRollup::StartPick(int mode) {
    CQuarvelView* view = active_view();
    if (!view || !doc_) return false;
    doc_->mode = mode;
    view->BeginPickPhase();
    return true;
}

bool CAssignRollup::StartMaterialAssign(int index) {
    CQuarvelView* view = active_view();
    if (!view || !doc_) return false;
    CToolSettings::MaterialAssignment& tool = doc_->GetToolSettings().material;
    tool.material = index + 1;
    tool.later_stages = IsDlgButtonChecked(IDC_THIS_STAGE_ONLY) ? 0 : 1;
    doc_->mode = int(Mode::AssignMaterial);
    view->DispatchModeEvent(kModeEntering);
    return true;
}

bool CAssignRollup::StartBoltAssign(int index) {
    if (!doc_) return false;
    doc_->GetToolSettings().assigned_bolt = index;
    return StartPick(int(Mode::SetBoltProperty));
}

bool CAssignRollup::StartBoltStageMode(bool install) {
    return StartPick(int(install ? Mode::InstallBoltsAtStage : Mode::RemoveBoltsAtStage));
}

bool CAssignRollup::StartLinerAssign(int index) {
    if (!doc_) return false;
    CLinerOperation& tool = doc_->GetToolSettings().liner;
    tool.composite = 0;
    tool.liner_index = index;
    return StartPick(int(Mode::SetLinerProperty));
}

bool CAssignRollup::StartCompositeAssign(int index) {
    if (!doc_) return false;
    CLinerOperation& tool = doc_->GetToolSettings().liner;
    tool.composite = 1;
    tool.composite_index = index;
    return StartPick(int(Mode::SetLinerProperty));
}

// Liners and composite liners are installed and removed by the same mode.
bool CAssignRollup::StartLinerStageMode(bool install) {
    return StartPick(int(install ? Mode::InstallLinerAtStage : Mode::RemoveLinerAtStage));
}

bool CAssignRollup::StartJointAssign(int index) {
    if (!doc_) return false;
    return StartPick(InterfaceAssignMode(doc_->GetToolSettings().assigned_joint, index,
                                         IsDlgButtonChecked(IDC_BY_SEGMENTS) != 0, Mode::SetJointProperty,
                                         Mode::SetJointSegmentProperty));
}

bool CAssignRollup::StartStructuralAssign(int index) {
    if (!doc_) return false;
    return StartPick(InterfaceAssignMode(doc_->GetToolSettings().assigned_structural, index,
                                         IsDlgButtonChecked(IDC_BY_SEGMENTS) != 0, Mode::SetStructuralProperty,
                                         Mode::SetStructuralSegmentProperty));
}

bool CAssignRollup::StartJointInstall() {
    if (!doc_) return false;
    doc_->get_entity_manager().clear_all_vertex_marks();
    return StartPick(int(Mode::InstallJointAtStage));
}

bool CAssignRollup::StartStructuralInstall() {
    if (!doc_) return false;
    doc_->get_entity_manager().clear_all_vertex_marks();
    return StartPick(int(Mode::InstallStructuralAtStage));
}

void CAssignRollup::SelectAssignMode(int code) {
    StartChoice(code);
    FocusMainWindow();
}

void CAssignRollup::FocusMainWindow() {
    // The keys go to the model again: Escape and Enter reach the running mode.
    if (CQuarvelView* view = active_view()) view->SetFocus();
}

void CAssignRollup::StartChoice(int code) {
    if (!doc_) return;
    const int type = GetCurrentType();
    doc_->mode = int(Mode::Idle);
    const bool interface = type == kJoints || type == kStructural;
    bool started = true;
    if (code == kOpen) {
        doc_->mode = int(Mode::AssignOpen);
        doc_->mode_state = 0;
        ClearMarks();
        if (frame_)
            frame_->SetPromptText(std::string("Click on ") + kTypes[std::size_t(type)].prompt_word +
                                  "property to assign: [esc=cancel]");
        if (interface) EnableControls(this, {IDC_BY_SEGMENTS}, true);
        if (CQuarvelView* view = active_view()) view->RefreshCursor();
        doc_->UpdateAllViews(nullptr, 0, nullptr);
        return;
    }
    if (code == kExcavate) {
        started = StartMaterialAssign(-1);
    } else if (code == kInstall || code == kRemove) {
        const bool install = code == kInstall;
        switch (type) {
        case kBolts: started = StartBoltStageMode(install); break;
        case kLiners:
        case kComposites: started = StartLinerStageMode(install); break;
        case kJoints: started = StartJointInstall(); break;
        case kStructural: started = StartStructuralInstall(); break;
        default: started = false;
        }
        if (started && interface) EnableControls(this, {IDC_BY_SEGMENTS}, false);
    } else if (code >= 0) {
        excavate_.SetChecked(false);
        install_.SetChecked(false);
        remove_.SetChecked(false);
        switch (type) {
        case kMaterials: started = StartMaterialAssign(code); break;
        case kBolts: started = StartBoltAssign(code); break;
        case kLiners: started = StartLinerAssign(code); break;
        case kComposites: started = StartCompositeAssign(code); break;
        case kJoints: started = StartJointAssign(code); break;
        case kStructural: started = StartStructuralAssign(code); break;
        default: started = false;
        }
        if (started && interface) EnableControls(this, {IDC_BY_SEGMENTS}, true);
    } else {
        return;
    }
    if (!started) {
        // No model view takes the picks: the choice would do nothing, so
        // the window goes back to its open state and says so.
        ReleaseAllButtons();
        SelectAssignMode(kOpen);
        if (plat::DialogHost* host = dialog_host()) host->message_beep(0);
        return;
    }
    doc_->UpdateAllViews(nullptr, 0, nullptr);
}

void CAssignRollup::ReleaseAllButtons() {
    for (const std::unique_ptr<CAssignListPanel>& panel : panels_) panel->ReleaseAll();
    for (CHoverButton* button : {&excavate_, &install_, &remove_})
        if (button->GetChecked()) button->SetChecked(false);
}

void CAssignRollup::OnToggle(CHoverButton& button, int choice) {
    const bool pressed = button.GetChecked();
    ReleaseAllButtons();
    button.SetChecked(pressed);
    SelectAssignMode(pressed ? choice : kOpen);
}

void CAssignRollup::OnExcavate() { OnToggle(excavate_, kExcavate); }

void CAssignRollup::OnInstall() { OnToggle(install_, kInstall); }

void CAssignRollup::OnRemove() { OnToggle(remove_, kRemove); }

void CAssignRollup::OnThisStageOnly() {
    // The next click of the material mode uses the new value.
    if (doc_) doc_->GetToolSettings().material.later_stages = IsDlgButtonChecked(IDC_THIS_STAGE_ONLY) ? 0 : 1;
    FocusMainWindow();
}

void CAssignRollup::OnTypeChanged() {
    SelectAssignMode(kOpen);
    ReleaseAllButtons();
    ClearMarks();
    ShowTypeControls(GetCurrentType());
    FocusMainWindow();
}

void CAssignRollup::OnAssignBySegments() {
    if (!doc_) return;
    const int type = GetCurrentType();
    if (type != kJoints && type != kStructural) return;
    const bool joints = type == kJoints;
    CToolSettings::AssignedInterface& tool =
        joints ? doc_->GetToolSettings().assigned_joint : doc_->GetToolSettings().assigned_structural;
    tool.by_segments = IsDlgButtonChecked(IDC_BY_SEGMENTS) != 0;
    const Mode whole = joints ? Mode::SetJointProperty : Mode::SetStructuralProperty;
    const Mode segments = joints ? Mode::SetJointSegmentProperty : Mode::SetStructuralSegmentProperty;
    if (doc_->mode != int(whole) && doc_->mode != int(segments)) return;
    ClearMarks();
    SelectAssignMode(tool.property_index);
}

bool CAssignRollup::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        switch (id) {
        case IDC_EXCAVATE: OnExcavate(); return true;
        case IDC_INSTALL: OnInstall(); return true;
        case IDC_REMOVE: OnRemove(); return true;
        case IDC_THIS_STAGE_ONLY: OnThisStageOnly(); return true;
        case IDC_BY_SEGMENTS: OnAssignBySegments(); return true;
        default: break;
        }
    }
    if (id == IDC_TYPE && code == plat::CBN_SELCHANGE) {
        OnTypeChanged();
        return true;
    }
    return CModeless_Rollup_Dialog::OnCommand(id, code);
}

void CAssignRollup::OnPanelItem(int index) { SelectAssignMode(index); }

bool CAssignRollup::CancelOrClose(bool close_always) {
    const bool picking = doc_ && doc_->mode != int(Mode::AssignOpen) && doc_->mode != int(Mode::Idle);
    if (picking) {
        ReleaseAllButtons();
        SelectAssignMode(kOpen);
        if (!close_always) return true;
    }
    // With close_always the frame destroys the window right after; else the
    // frame's cancel does, once this handler has returned.
    if (!close_always && frame_) {
        CMainFrame* frame = frame_;
        std::weak_ptr<int> alive = alive_;
        plat::post_to_ui([frame, alive] {
            if (!alive.expired()) frame->OnCancelOperation();
        });
    }
    return false;
}

void CAssignRollup::OnOK() {
    // Enter in the window is Enter in the view: the running mode applies.
    if (frame_) frame_->OnFinishOperation();
}

void CAssignRollup::OnCancel() { CancelOrClose(false); }

void CAssignRollup::OnDestroy() {
    if (!destroyed_) {
        destroyed_ = true;
        if (frame_) frame_->SetPromptText(std::string());
        if (doc_) {
            doc_->mode = int(Mode::Idle);
            doc_->mode_state = 0;
            ClearMarks();
            doc_->GetToolSettings().material.later_stages = 1;
            if (GetDlgItem(IDC_TYPE) && GetDlgItem(IDC_TYPE)->GetCurSel() >= 0)
                doc_->GetToolSettings().assignment_kind = GetCurrentType();
        }
        DestroyPanels();
    }
    CModeless_Rollup_Dialog::OnDestroy();
}

void CAssignRollup::DestroyPanels() {
    for (const std::unique_ptr<CAssignListPanel>& panel : panels_) panel->DestroyWindow();
    shown_ = -1;
}

std::unique_ptr<CRollupWindow> OpenAssignRollup(CMainFrame& frame, plat::Document& document) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(&document);
    if (!doc) return nullptr;
    auto rollup = std::make_unique<CAssignRollup>(&frame);
    rollup->SetDocument(doc);
    if (!rollup->Create()) return nullptr;
    return rollup;
}
