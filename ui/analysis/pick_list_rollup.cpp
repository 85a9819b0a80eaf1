#include "ui/analysis/pick_list_rollup.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/view_mapper.h"
#include "plat/docview.h"
#include "plat/window_placement_target.h"

namespace {

constexpr int kButtonDown = 401;
constexpr int kButtonUp = 402;
constexpr int kMove = 405;
constexpr int kCursorRequest = 412;

// The controls of the format area, which More and Less show and hide.
constexpr int kFormatControls[] = {
    CPickListRollup::IDC_FORMAT_GROUP,      CPickListRollup::IDC_DECIMALS_LABEL,
    CPickListRollup::IDC_DECIMALS,          CPickListRollup::IDC_DECIMALS_SPIN,
    CPickListRollup::IDC_TEXT_COLOUR_LABEL, CPickListRollup::IDC_BACK_COLOUR_LABEL,
    CPickListRollup::IDC_TEXT_COLOUR,       CPickListRollup::IDC_BACK_COLOUR,
    CPickListRollup::IDC_TRANSPARENT,       CPickListRollup::IDC_SELECTED_VERTICES,
};

plat::Rect shifted(const plat::Rect& r, int dx) { return {r.left + dx, r.top, r.right + dx, r.bottom}; }

}  // namespace

CPickListRollup::CPickListRollup(std::string registry_name) : CModeless_Rollup_Dialog(std::move(registry_name)) {}

CPickListRollup::~CPickListRollup() = default;

plat::DialogTemplate CPickListRollup::make_template(int template_id, const std::string& caption) {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = template_id;
    t.caption = caption;
    t.size = {270, 222};
    t.ex_style |= plat::WS_EX_CONTEXTHELP;
    t.add(ControlKind::static_text, -1,
          "1) You can also click on individual objects, on the screen, to show their coordinates", 7, 7, 116, 26);
    t.add(ControlKind::custom, IDC_KINDS, "", 7, 36, 116, 96, plat::WS_TABSTOP | plat::WS_BORDER | plat::WS_VSCROLL)
        .class_name = "CheckListBox";
    t.add(ControlKind::push_button, IDC_SHOW_ALL, "&Show All", 7, 136, 56, 14, plat::WS_TABSTOP);
    t.add(ControlKind::push_button, IDC_CLEAR_ALL, "&Clear All", 67, 136, 56, 14, plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_MORE, "&More >>", 7, 154, 56, 14,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::static_text, -1,
          "2) The visible coordinates are also listed in the Infoviewer, for copying and saving", 7, 172, 116, 26);
    // The format area right of the list; the hidden marker spans its width.
    t.add(ControlKind::group_box, IDC_FORMAT_GROUP, "Coordinate format", 130, 7, 133, 104);
    t.add(ControlKind::static_text, IDC_DECIMALS_LABEL, "Number of &decimals:", 136, 22, 70, 8);
    t.add(ControlKind::edit, IDC_DECIMALS, "", 208, 20, 24, 12, plat::ES_READONLY | plat::WS_TABSTOP);
    t.add(ControlKind::spin, IDC_DECIMALS_SPIN, "", 232, 20, 9, 12,
          plat::UDS_SETBUDDYINT | plat::UDS_ALIGNRIGHT | plat::UDS_ARROWKEYS);
    t.add(ControlKind::static_text, IDC_TEXT_COLOUR_LABEL, "&Text Color:", 136, 40, 70, 8);
    t.add(ControlKind::push_button, IDC_TEXT_COLOUR, "", 208, 37, 33, 14, plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_BACK_COLOUR_LABEL, "&Background Color:", 136, 58, 70, 8);
    t.add(ControlKind::push_button, IDC_BACK_COLOUR, "", 208, 55, 33, 14, plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_TRANSPARENT, "Tra&nsparent Background", 136, 76, 122, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::check_box, IDC_SELECTED_VERTICES, "&Coordinates on selected vertices", 136, 92, 122, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP);
    t.add(ControlKind::static_text, IDC_FORMAT_MARKER, "", 130, 0, 140, 1).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::default_push_button, IDC_CLOSE, "Close", 213, 201, 50, 14, plat::WS_TABSTOP);
    return t;
}

int CPickListRollup::row_of_kind(int code) const {
    const auto found = std::find(m_kindCodes.begin(), m_kindCodes.end(), code);
    return found == m_kindCodes.end() ? -1 : static_cast<int>(found - m_kindCodes.begin());
}

void CPickListRollup::repaint_views() const {
    std::vector<plat::View*> views;
    std::vector<GKT_ViewMapper*> mappers;
    GetDocumentViewContexts(views, mappers);
    for (plat::View* view : views)
        if (view) view->OnUpdate(nullptr, 0, nullptr);
}

bool CPickListRollup::OnInitDialog() {
    CModeless_Rollup_Dialog::OnInitDialog();
    m_kindNames.clear();
    m_kindCodes.clear();
    FillKinds();
    // Kinds the drawing shows nothing of are left out; without a drawing
    // every kind stays.
    if (const ViewContext context = GetActiveViewContext(); context.manager) {
        std::unordered_map<int, bool> shown;
        for (const int code : m_kindCodes) shown[code] = false;
        for (const CEntity* e : context.manager->entities())
            if (const auto found = shown.find(e->get_type_code()); found != shown.end() && e->is_visible())
                found->second = true;
        std::vector<std::string> names;
        std::vector<int> codes;
        for (std::size_t i = 0; i < m_kindCodes.size(); ++i) {
            if (!shown[m_kindCodes[i]]) continue;
            names.push_back(m_kindNames[i]);
            codes.push_back(m_kindCodes[i]);
        }
        m_kindNames = std::move(names);
        m_kindCodes = std::move(codes);
    }
    if (m_kindList.SubclassDlgItem(IDC_KINDS, this)) {
        m_kindList.SetCheckStyle(plat::BS_AUTO3STATE);
        for (const std::string& name : m_kindNames) m_kindList.AddString(name);
    }
    if (plat::DlgItem* spin = GetDlgItem(IDC_DECIMALS_SPIN)) {
        spin->SetBuddy(GetDlgItem(IDC_DECIMALS));
        spin->SetRange32(0, kMaxDecimals);
    }
    for (CColourPicker* picker : {&m_textColour, &m_backColour}) {
        picker->SubclassDlgItem(picker == &m_textColour ? IDC_TEXT_COLOUR : IDC_BACK_COLOUR, this);
        picker->SetDefaultEntry(false);
    }
    RefreshFromModel();
    SubclassDialogButtons(m_buttons, this, IDC_TEXT_COLOUR, IDC_BACK_COLOUR, -1);
    if (CImageButton* button = m_buttons.FindSubclassedButton(IDC_SHOW_ALL)) button->SetIcons(IDI_SHOW_ALL, 0);
    if (CImageButton* button = m_buttons.FindSubclassedButton(IDC_CLEAR_ALL)) button->SetIcons(IDI_CLEAR_ALL, 0);
    if (m_more.SubclassDlgItem(IDC_MORE, this)) {
        m_more.LoadIcon(IDI_MORE);
        m_more.SetStyleFlags(true, false);
    }
    // Every opening starts with the format area folded away.
    m_more.SetChecked(false);
    OnMore();
    m_refreshDepth = 0;
    return true;
}

void CPickListRollup::RefreshFromModel() {
    Refreshing refreshing(m_refreshDepth);
    const ViewContext context = GetActiveViewContext();
    if (!context.mapper || !context.manager) return;
    std::vector<int> labelled(m_kindCodes.size(), 0), plain(m_kindCodes.size(), 0);
    std::unordered_map<int, int> rows;
    for (std::size_t i = 0; i < m_kindCodes.size(); ++i) rows.emplace(m_kindCodes[i], static_cast<int>(i));
    for (const CEntity* e : context.manager->entities()) {
        const auto row = rows.find(e->get_type_code());
        if (row == rows.end()) continue;
        ++(e->get_show_vertex_coords() ? labelled : plain)[std::size_t(row->second)];
    }
    for (int row = 0; row < m_kindList.GetCount() && row < int(m_kindCodes.size()); ++row) {
        const int on = labelled[std::size_t(row)], off = plain[std::size_t(row)];
        // A kind without objects keeps its row as it was.
        if (on + off == 0) continue;
        const int check = off == 0 ? plat::BST_CHECKED : on == 0 ? plat::BST_UNCHECKED : plat::BST_INDETERMINATE;
        m_kindList.SetCheck(row, check);
    }
    CheckDlgButton(IDC_SELECTED_VERTICES, context.mapper->get_show_vertex_labels() ? 1 : 0);
    int decimals = 0, transparent = 0;
    plat::Colour text = 0, background = 0;
    context.mapper->get_label_style(decimals, text, background, transparent);
    m_textColour.SetColour(text);
    m_backColour.SetColour(background);
    CheckDlgButton(IDC_TRANSPARENT, transparent ? 1 : 0);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (plat::DlgItem* spin = GetDlgItem(IDC_DECIMALS_SPIN)) spin->SetPos32(decimals);
    SetDlgItemText(IDC_DECIMALS, std::to_string(decimals));
    if (plat::DlgItem* item = GetDlgItem(IDC_BACK_COLOUR)) item->EnableWindow(!transparent);
}

void CPickListRollup::ApplyKindChecks() {
    const ViewContext context = GetActiveViewContext();
    if (!context.mapper || !context.manager) return;
    std::unordered_map<int, int> checks;
    for (int row = 0; row < m_kindList.GetCount() && row < int(m_kindCodes.size()); ++row)
        checks.emplace(m_kindCodes[std::size_t(row)], m_kindList.GetCheck(row));
    for (CEntity* e : context.manager->entities()) {
        const auto check = checks.find(e->get_type_code());
        if (check == checks.end() || check->second == plat::BST_INDETERMINATE) continue;
        e->set_show_vertex_coords(check->second == plat::BST_CHECKED);
    }
    repaint_views();
}

void CPickListRollup::check_all(int check) {
    for (int row = 0; row < m_kindList.GetCount(); ++row) m_kindList.SetCheck(row, check);
    ApplyKindChecks();
}

int CPickListRollup::decimals_shown() const {
    bool number = false;
    const int shown = static_cast<int>(GetDlgItemInt(IDC_DECIMALS, &number, true));
    return number ? std::clamp(shown, 0, kMaxDecimals) : 0;
}

void CPickListRollup::ApplyLabelStyle() {
    const int decimals = decimals_shown();
    const plat::Colour text = m_textColour.GetColour();
    const plat::Colour background = m_backColour.GetColour();
    const int transparent = IsDlgButtonChecked(IDC_TRANSPARENT) == plat::BST_CHECKED ? 1 : 0;
    std::vector<plat::View*> views;
    std::vector<GKT_ViewMapper*> mappers;
    GetDocumentViewContexts(views, mappers);
    for (std::size_t i = 0; i < mappers.size(); ++i) {
        if (mappers[i]) mappers[i]->set_label_style(decimals, text, background, transparent);
        if (i < views.size() && views[i]) views[i]->OnUpdate(nullptr, 0, nullptr);
    }
}

void CPickListRollup::OnTransparent() {
    ApplyLabelStyle();
    if (plat::DlgItem* item = GetDlgItem(IDC_BACK_COLOUR))
        item->EnableWindow(IsDlgButtonChecked(IDC_TRANSPARENT) != plat::BST_CHECKED);
}

void CPickListRollup::OnSelectedVertices() {
    const bool on = IsDlgButtonChecked(IDC_SELECTED_VERTICES) == plat::BST_CHECKED;
    std::vector<plat::View*> views;
    std::vector<GKT_ViewMapper*> mappers;
    GetDocumentViewContexts(views, mappers);
    for (std::size_t i = 0; i < mappers.size(); ++i) {
        if (mappers[i]) mappers[i]->set_show_vertex_labels(on);
        if (i < views.size() && views[i]) views[i]->OnUpdate(nullptr, 0, nullptr);
    }
}

void CPickListRollup::OnMore() {
    const bool more = m_more.GetChecked();
    SetDlgItemText(IDC_MORE, more ? "Less <<" : "More >>");
    ShowFormatControls(more);
}

void CPickListRollup::ShowFormatControls(bool show) {
    if (show == m_formatShown) return;
    for (const int id : kFormatControls)
        if (plat::DlgItem* item = GetDlgItem(id)) item->ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
    m_formatShown = show;
    const plat::DlgItem* marker = GetDlgItem(IDC_FORMAT_MARKER);
    if (!marker || !has_window()) return;
    const int delta = show ? marker->rect().width() : -marker->rect().width();
    const plat::Size client = client_size();
    SetClientSize({client.cx + delta, client.cy});
    if (plat::DlgItem* close = GetDlgItem(IDC_CLOSE)) close->MoveWindow(shifted(close->rect(), delta));
    // The caption's band spans the window.
    if (plat::DlgItem* band = GetDlgItem(CRollupCaption::kBandId)) {
        const plat::Rect r = band->rect();
        band->MoveWindow({r.left, r.top, r.right + delta, r.bottom});
    }
    Invalidate();
}

bool CPickListRollup::OnCommand(int id, int code) {
    if (id == IDC_KINDS && code == plat::CLBN_CHKCHANGE) {
        if (m_refreshDepth == 0) ApplyKindChecks();
        return true;
    }
    if (id == IDC_DECIMALS && code == plat::EN_CHANGE) {
        if (m_refreshDepth == 0) ApplyLabelStyle();
        return true;
    }
    if ((id == IDC_TEXT_COLOUR || id == IDC_BACK_COLOUR) && code == CPN_SELENDOK) {
        if (m_refreshDepth == 0) ApplyLabelStyle();
        return true;
    }
    if (code != plat::BN_CLICKED) return CModeless_Rollup_Dialog::OnCommand(id, code);
    switch (id) {
    case IDC_SHOW_ALL: OnShowAll(); return true;
    case IDC_CLEAR_ALL: OnClearAll(); return true;
    case IDC_MORE: OnMore(); return true;
    case IDC_TRANSPARENT: OnTransparent(); return true;
    case IDC_SELECTED_VERTICES: OnSelectedVertices(); return true;
    case IDC_CLOSE: OnCancel(); return true;
    default: return CModeless_Rollup_Dialog::OnCommand(id, code);
    }
}

bool CPickListRollup::HandlePick(GKT_Event& event, GKT_EntityManager& manager) {
    GKT_ViewMapper* mapper = event.get_mapper();
    plat::Wnd* window = event.get_window();
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case kCursorRequest: event.set_cursor(kPickCursor); return true;
    case kButtonDown:
        if (mapper) mapper->track_rubber_band(kButtonDown, window, point.x, point.y);
        return true;
    case kMove:
        if (mapper && (event.get_flags() & plat::MK_LBUTTON))
            mapper->track_rubber_band(kMove, window, point.x, point.y);
        return true;
    case kButtonUp: break;
    default: return false;
    }
    if (!mapper) return true;
    const plat::Rect band = mapper->track_rubber_band(kButtonUp, window, point.x, point.y);
    if (band == GKT_ViewMapper::kNoRect) return true;
    DPoint corner1 = mapper->device_to_world(band.left, band.top);
    DPoint corner2 = mapper->device_to_world(band.right, band.bottom);
    plat::Rect device = band;
    if (band.width() == 0 && band.height() == 0) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        mapper->get_pick_rect(point, x1, y1, x2, y2);
        corner1 = {x1, y1};
        corner2 = {x2, y2};
        device = mapper->get_pick_box(point.x, point.y);
    }
    CEntityMark mark;
    if (!mark.has_slot()) return true;
    CEntityFilter filter;
    filter.set_mode(kFilterWholeEntities);
    filter.set_window_mode(kWindowMeets);
    filter.set_vertex_operation(kOpToggle);
    filter.set_state_code(mark.get_id());
    filter.set_view(mapper, window);
    filter.set_window(corner1, corner2);
    filter.set_device_rect(device);
    // Every listed kind, checked or not.
    for (const int code : m_kindCodes) filter.add_type(code);
    manager.clear_mark(mark.get_id());
    manager.apply_selection(filter);
    bool toggled = false;
    for (CEntity* e = manager.first_marked(mark.get_id()); e; e = manager.next_marked(mark.get_id())) {
        e->set_show_vertex_coords(!e->get_show_vertex_coords());
        toggled = true;
    }
    manager.clear_mark(mark.get_id());
    if (!toggled) return true;
    RefreshFromModel();
    repaint_views();
    return true;
}

void CPickListRollup::OnDestroy() {
    const ViewContext context = GetActiveViewContext();
    if (const plat::RegistryStore* store = GetRollupRegistryStore(); store && context.mapper)
        context.mapper->save_label_style(*store, GetSettingsKey());
    m_more.SetChecked(false);
    ShowFormatControls(false);
    CModeless_Rollup_Dialog::OnDestroy();
}
