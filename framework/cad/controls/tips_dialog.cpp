/*
 * Gives dialogs, property pages and list cells their tooltips, and turns help requests into help
 * topics. A tip request passes through the manager, which adds a tool to its tooltip window and
 * keeps a matching record, so that the tip can later be updated, moved or removed. The dialog and
 * page classes set themselves as owner on construction, create the tooltip window in OnInitDialog
 * and empty the manager in their destructors; control tips can be added only between those two
 * points. Mouse moves are readdressed before the base class sees them, and help requests reach the
 * base class only when the manager declines them. The list control works apart from the manager,
 * with a tooltip of its own and a map of cell texts.
 */
#include "framework/cad/controls/tips_dialog.h"

#include <algorithm>

#include "plat/gdi.h"
#include "plat/image.h"

using plat::DlgItem;
using plat::ToolInfo;
using plat::WindowHandle;

namespace {

// One value shared by every manager in the process; ShowContextHelp reads it at each request, so a
// change takes effect from the next one.
bool html_help_mode = false;

// Null when the handle gives no window or a window that is not a dialog control, so callers must
// test the result.
DlgItem* control_of(WindowHandle handle) { return dynamic_cast<DlgItem*>(plat::window_from_handle(handle)); }

// The height of one line of text in the dialogs' font.
int caption_height(const std::string& text) {
    // The one-pixel image only provides a device context to measure with; DT_CALCRECT makes
    // DrawText return the height without drawing.
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(plat::dialog_font());
    plat::Rect r{0, 0, 0, 0};
    return dc.DrawText(text, r, plat::DT_CALCRECT | plat::DT_SINGLELINE);
}

}  // namespace

// The tool is registered under the parent's handle with the control's handle as id, so a control
// without a parent is refused with 0.
int CTipsToolTipCtrl::AddWindowTool(DlgItem* control, const std::string& text) {
    if (!control || !control->GetParent()) return 0;
    ToolInfo tool;
    tool.flags = plat::TTF_IDISHWND | plat::TTF_SUBCLASS;
    tool.hwnd = control->GetParent()->GetSafeHwnd();
    tool.id = control->GetSafeHwnd();
    tool.text = text;
    return AddTool(tool) ? 1 : 0;
}

// Without TTF_IDISHWND the id is a plain number, so the caller must pick one that is not yet in
// use on this owner. The rectangle is fixed at this moment and does not follow a control.
int CTipsToolTipCtrl::AddRectTool(plat::Wnd* owner, const std::string& text, const plat::Rect& rect,
                                  std::uint64_t tool_id) {
    ToolInfo tool;
    tool.flags = plat::TTF_SUBCLASS;
    tool.hwnd = plat::handle_of(owner);
    tool.id = tool_id;
    tool.rect = rect;
    tool.text = text;
    return AddTool(tool) ? 1 : 0;
}

// Tools made by AddWindowTool are filed under the parent, not under the control passed here. The
// id is therefore looked up among the handle tools first, and the stored pair is deleted; only
// when none matches is the id taken as a rectangle tool of the window itself.
void CTipsToolTipCtrl::RemoveTool(plat::Wnd* window, std::uint64_t tool_id) {
    const WindowHandle handle = plat::handle_of(window);
    if (tool_id == 0) tool_id = handle;
    for (const ToolInfo& t : tools())
        if ((t.flags & plat::TTF_IDISHWND) && t.id == tool_id) {
            DelTool(t.hwnd, t.id);
            // Leaving at once keeps the loop from going on over a list that DelTool may have
            // changed.
            return;
        }
    DelTool(handle, tool_id);
}

CTipsManager::~CTipsManager() { RemoveAll(); }

void CTipsManager::Create() {
    // The width and delays go to the tooltip window, so they are set only once it exists. If
    // creation fails, AddTipForWindow finds no window and answers 0.
    if (!owner_ || !tooltip_.Create(owner_)) return;
    // Multi-line tips break only at their line feeds.
    tooltip_.SetMaxTipWidth(0x7FFF);
    tooltip_.SetDelayTime(plat::TTDT_INITIAL, initial_delay_);
    tooltip_.SetDelayTime(plat::TTDT_AUTOPOP, autopop_delay_);
}

int CTipsManager::AddTip(int control_id, const std::string& text) {
    return AddTipForWindow(owner_ ? owner_->GetDlgItem(control_id) : nullptr, text);
}

// A failure does not stop the loop: if the first of two controls is missing, the second still gets
// its tip and the result is 0. An empty list gives 1.
int CTipsManager::AddTips(const std::string& text, std::initializer_list<int> ids) {
    int all = 1;
    for (const int id : ids) {
        if (id == 0) break;
        if (!AddTip(id, text)) all = 0;
    }
    return all;
}

// For a captioned group box with top 10 and a caption 16 high, the bottom becomes 10 + 16 - 1 =
// 25. A group box without a caption keeps its whole rectangle.
plat::Rect CTipsManager::tip_rect(const DlgItem& control, int kind) const {
    plat::Rect r = control.rect();
    // Only a group box's caption strip carries its tip; the controls inside keep theirs.
    if (kind == TipRecord::group_box && !control.GetWindowText().empty())
        r.bottom = r.top + caption_height(control.GetWindowText()) - 1;
    return r;
}

// Picks the lowest number that no record holds: with 1 and 3 taken it gives 2. Counting starts at
// 1 because RemoveTool reads 0 as the window's own handle.
std::uint64_t CTipsManager::free_tool_id() const {
    for (std::uint64_t id = 1;; ++id)
        if (std::none_of(tips_.begin(), tips_.end(), [&](const TipRecord& t) { return t.tool_id == id; })) return id;
}

// Keeps at most one tip for each control. A second call for a static or group box changes its tool
// in place and keeps the tool id, while an ordinary control loses its old tool and is registered
// afresh.
int CTipsManager::AddTipForWindow(DlgItem* window, const std::string& text) {
    if (!tooltip_.has_window() || !window || window->GetSafeHwnd() == 0) return 0;
    const WindowHandle handle = window->GetSafeHwnd();
    const auto existing =
        std::find_if(tips_.begin(), tips_.end(), [&](const TipRecord& t) { return t.window == handle; });
    if (existing != tips_.end()) {
        if (existing->kind != TipRecord::control) {
            ToolInfo tool;
            if (tooltip_.GetToolInfo(tool, owner_->GetSafeHwnd(), existing->tool_id)) {
                tool.text = text;
                tool.rect = tip_rect(*window, existing->kind);
                tooltip_.SetToolInfo(tool);
            }
            // The record must take the new text as well, because RefreshTips writes the tool's
            // text back from it.
            existing->text = text;
            return 1;
        }
        tooltip_.RemoveTool(window, handle);
        tips_.erase(existing);
    }

    // Statics and group boxes get a rectangle tool on the owner; other controls get a tool of
    // their own. A button counts as a group box when its low three style bits are all set:
    // 0x50000007 gives 7 and matches, 0x50000003 gives 3 and stays a control.
    int kind = TipRecord::control;
    if (window->class_name() == "Static")
        kind = TipRecord::static_text;
    else if (window->class_name() == "Button" && (window->GetStyle() & 0x7) == 0x7)
        kind = TipRecord::group_box;

    int answer = 0;
    std::uint64_t tool_id = handle;
    if (kind == TipRecord::control) {
        answer = tooltip_.AddWindowTool(window, text);
    } else {
        tool_id = free_tool_id();
        answer = tooltip_.AddRectTool(owner_, text, tip_rect(*window, kind), tool_id);
    }
    if (!answer) return 0;
    // Recorded only after the tool was accepted, so a failed add leaves no record behind. The
    // rectangle stays empty because tip_rect works it out from the control whenever it is needed.
    tips_.push_back({kind, handle, text, tool_id, plat::Rect{}});
    return answer;
}

// Only an exactly equal rectangle counts as the same tip; one that merely overlaps is a separate
// tip. With an empty text the answer is 1 if a tip was removed and 0 if there was none.
int CTipsManager::AddRectTip(const plat::Rect& rect, const std::string& text) {
    bool removed = false;
    const auto existing = std::find_if(tips_.begin(), tips_.end(), [&](const TipRecord& t) {
        return t.kind == TipRecord::rectangle && t.rect == rect;
    });
    if (existing != tips_.end()) {
        tooltip_.RemoveTool(owner_, existing->tool_id);
        tips_.erase(existing);
        removed = true;
    }
    if (text.empty()) return removed ? 1 : 0;
    // The replaced record is already erased, so its number is free again: replacing tip 2 of 1, 2
    // and 3 gives 2 once more.
    const std::uint64_t id = free_tool_id();
    const int answer = tooltip_.AddRectTool(owner_, text, rect, id);
    if (answer) tips_.push_back({TipRecord::rectangle, plat::handle_of(owner_), text, id, rect});
    return answer;
}

// Control tools follow their window by themselves and free rectangles belong to no control, so
// both are skipped. For the rest the current tool is read first, so that only its text and
// rectangle change.
void CTipsManager::RefreshTips() {
    if (!owner_) return;
    for (const TipRecord& t : tips_) {
        if (t.kind != TipRecord::static_text && t.kind != TipRecord::group_box) continue;
        const DlgItem* control = control_of(t.window);
        ToolInfo tool;
        if (!control || !tooltip_.GetToolInfo(tool, owner_->GetSafeHwnd(), t.tool_id)) continue;
        tool.text = t.text;
        tool.rect = tip_rect(*control, t.kind);
        tooltip_.SetToolInfo(tool);
    }
}

// Tools go in reverse order of adding. A control whose handle no longer resolves is passed over,
// but the records are cleared in any case, so a second call finds nothing to do.
void CTipsManager::RemoveAll() {
    if (tooltip_.has_window()) {
        for (auto it = tips_.rbegin(); it != tips_.rend(); ++it) {
            if (it->kind == TipRecord::control) {
                if (DlgItem* control = control_of(it->window)) tooltip_.RemoveTool(control, it->window);
            } else if (owner_ && owner_->has_window()) {
                tooltip_.RemoveTool(owner_, it->tool_id);
            }
        }
    }
    tips_.clear();
}

// Changes the message in place, and only for a mouse move addressed to the owner itself. The point
// and the controls' rectangles are compared in the same owner coordinates, and the first disabled
// control under the point wins.
void CTipsManager::RelayDisabledHover(plat::Message& message) {
    if (!relay_disabled_ || !owner_ || message.kind != plat::Message::Kind::mouse ||
        message.mouse.kind != plat::MouseInput::Kind::move || message.hwnd != owner_->GetSafeHwnd())
        return;
    const plat::Point p = message.mouse.point;
    for (const TipRecord& t : tips_) {
        if (t.kind != TipRecord::control) continue;
        const DlgItem* control = control_of(t.window);
        if (!control || control->IsWindowEnabled() || !control->rect().contains(p)) continue;
        message.hwnd = t.window;
        // The point must become relative to the new target: (45, 28) over a control at left 40,
        // top 20 becomes (5, 8).
        message.mouse.point = {p.x - control->rect().left, p.y - control->rect().top};
        return;
    }
}

bool CTipsManager::owner_has_help_style() const {
    return owner_ && ((owner_->GetStyle() & plat::DS_CONTEXTHELP) || (owner_->GetExStyle() & plat::WS_EX_CONTEXTHELP));
}

int CTipsManager::OnSysCommandHelp(unsigned command, long, unsigned help_id) {
    // The low four bits of a system command are used by the system itself and must be masked off
    // before comparing: 0xF182 becomes 0xF180.
    if ((command & 0xFFF0) != plat::SC_CONTEXTHELP) return 0;
    // Taken either way, so that the "?" pointer mode never starts.
    if (owner_has_help_style()) ShowContextHelp(help_id);
    return 1;
}

// Requests that do not come from a window are left to the base class. A window request is claimed
// even when the owner has no help style, so the base class then shows nothing either.
int CTipsManager::OnHelpInfo(const plat::HelpInfo& info, unsigned help_id) {
    if (info.context_type != plat::HELPINFO_WINDOW) return 0;
    if (owner_has_help_style()) ShowContextHelp(help_id);
    return 1;
}

void CTipsManager::ShowContextHelp(unsigned help_id) {
    if (!owner_) return;
    owner_->BeginWaitCursor();
    // Topics are numbered by dialog id above a common base, so help id 130 opens HID_BASE_RESOURCE
    // + 130.
    const unsigned long context = plat::HID_BASE_RESOURCE + help_id;
    if (html_help_mode) {
        // The dialog's caption stays active while the help window takes over.
        owner_->OnNcActivate(false);
        plat::win_help(context, plat::HELP_CONTEXT);
        owner_->OnNcActivate(true);
    } else {
        owner_->WinHelp(context, plat::HELP_CONTEXT);
    }
    owner_->EndWaitCursor();
}

void CTipsManager::SetHtmlHelpMode(bool html) { html_help_mode = html; }
bool CTipsManager::GetHtmlHelpMode() { return html_help_mode; }

CTipsDialog::CTipsDialog() { m_tips.SetOwner(this); }

CTipsDialog::CTipsDialog(int template_id, plat::Wnd* parent) : plat::Dialog(template_id, parent) {
    m_tips.SetOwner(this);
}

CTipsDialog::CTipsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent) : plat::Dialog(std::move(tmpl), parent) {
    m_tips.SetOwner(this);
}

// Empties the manager while the dialog's base part still exists; the manager's own destructor then
// finds no records left.
CTipsDialog::~CTipsDialog() { m_tips.RemoveAll(); }

bool CTipsDialog::OnInitDialog() {
    plat::Dialog::OnInitDialog();
    // The tooltip needs the dialog's window, so it comes after the base call. A derived class must
    // call this method before it adds its tips.
    m_tips.Create();
    return true;
}

bool CTipsDialog::PreTranslateMessage(plat::Message& message) {
    // Must come first, so that the base class handles the message with its new target and point.
    m_tips.RelayDisabledHover(message);
    return plat::Dialog::PreTranslateMessage(message);
}

void CTipsDialog::OnSysCommand(unsigned command, long lparam) {
    if (!m_tips.OnSysCommandHelp(command, lparam, help_id())) plat::Dialog::OnSysCommand(command, lparam);
}

bool CTipsDialog::OnHelpInfo(const plat::HelpInfo& info) {
    if (m_tips.OnHelpInfo(info, help_id())) return true;
    return plat::Dialog::OnHelpInfo(info);
}

CTipsPropertyPage::CTipsPropertyPage() { m_tips.SetOwner(this); }

CTipsPropertyPage::CTipsPropertyPage(int template_id) : plat::PropertyPage(template_id) { m_tips.SetOwner(this); }

CTipsPropertyPage::CTipsPropertyPage(plat::DialogTemplate tmpl) : plat::PropertyPage(std::move(tmpl)) {
    m_tips.SetOwner(this);
}

CTipsPropertyPage::~CTipsPropertyPage() { m_tips.RemoveAll(); }

bool CTipsPropertyPage::OnInitDialog() {
    plat::PropertyPage::OnInitDialog();
    // As in CTipsDialog, tips of a derived page can be added only after this call.
    m_tips.Create();
    return true;
}

bool CTipsPropertyPage::PreTranslateMessage(plat::Message& message) {
    m_tips.RelayDisabledHover(message);
    return plat::PropertyPage::PreTranslateMessage(message);
}

void CTipsPropertyPage::OnSysCommand(unsigned command, long lparam) {
    if (!m_tips.OnSysCommandHelp(command, lparam, help_id())) plat::PropertyPage::OnSysCommand(command, lparam);
}

bool CTipsPropertyPage::OnHelpInfo(const plat::HelpInfo& info) {
    if (m_tips.OnHelpInfo(info, help_id())) return true;
    return plat::PropertyPage::OnHelpInfo(info);
}

// The sheet has no manager of its own, so the active page's manager decides, using that page's
// help id and style. The class check is what makes the cast valid; with no page, or one of another
// class, the base class handles the command.
void CTipsPropertySheet::OnSysCommand(unsigned command, long lparam) {
    plat::PropertyPage* page = GetActivePage();
    if (page && page->IsKindOf(&CTipsPropertyPage::class_info)) {
        auto* tips_page = static_cast<CTipsPropertyPage*>(page);
        if (tips_page->m_tips.OnSysCommandHelp(command, lparam, tips_page->help_id())) return;
    }
    plat::PropertySheet::OnSysCommand(command, lparam);
}

bool CTipsPropertySheet::OnHelpInfo(const plat::HelpInfo& info) {
    plat::PropertyPage* page = GetActivePage();
    if (page && page->IsKindOf(&CTipsPropertyPage::class_info)) {
        auto* tips_page = static_cast<CTipsPropertyPage*>(page);
        if (tips_page->m_tips.OnHelpInfo(info, tips_page->help_id())) return true;
    }
    return plat::PropertySheet::OnHelpInfo(info);
}

CTipsListCtrl::CTipsListCtrl() { cell_tips_.reserve(10); }

CTipsListCtrl::~CTipsListCtrl() = default;

// Row 3, column 7 gives "307". Columns must stay below 100, since row 0, column 100 would give the
// same key as row 1, column 0.
std::string CTipsListCtrl::key(int row, int column) { return std::to_string(row * 100 + column); }

// The tips are dropped only after the list has really deleted its rows, so a failure leaves both
// as they were.
bool CTipsListCtrl::DeleteAllItems() {
    if (!item() || !item()->DeleteAllItems()) return false;
    RemoveAllCellTips();
    return true;
}

bool CTipsListCtrl::DeleteItem(int row) {
    if (!item() || !item()->DeleteItem(row)) return false;
    // The rows below keep their tips under their old numbers.
    for (int column = 0; column < item()->GetColumnCount(); ++column) cell_tips_.erase(key(row, column));
    return true;
}

void CTipsListCtrl::RemoveAllCellTips() { cell_tips_.clear(); }

// Replaces an earlier text of the cell and does not check that the cell exists, so tips may be set
// before the rows are filled.
int CTipsListCtrl::SetCellTip(int row, int column, const std::string& text) {
    cell_tips_[key(row, column)] = text;
    return 1;
}

std::string CTipsListCtrl::GetCellTip(int row, int column) const {
    const auto it = cell_tips_.find(key(row, column));
    return it == cell_tips_.end() ? std::string() : it->second;
}

// The returned number names the cell, and on_mouse compares it with the last one to notice a
// change of cell. Flags of 0 mark the id as a number, which lets the request past the whole-window
// test in OnToolNeedText.
int CTipsListCtrl::OnToolHitTest(plat::Point point, ToolInfo* info) const {
    if (!item()) return -1;
    int row = -1, column = -1;
    if (!(item()->SubItemHitTest(point, row, column) & hit_mask_)) return -1;
    const int id = row * 100 + column;
    if (info) {
        info->flags = 0;
        info->hwnd = GetSafeHwnd();
        info->id = static_cast<std::uint64_t>(id);
        // The tool covers the whole client area rather than the cell; on_mouse keeps it right by
        // swapping tools when the cell changes.
        info->rect = item()->GetClientRect();
        info->text.clear();
        info->text_callback = true;
    }
    return id;
}

bool CTipsListCtrl::OnToolNeedText(ToolTipTextRequest& request) {
    // The whole-window tool asks nothing of the cells.
    if ((request.flags & plat::TTF_IDISHWND) && request.id_from == GetSafeHwnd()) return false;
    request.result = 0;
    // The cell is found from the cursor's present position, not from the id in the request. Over a
    // cell without a tip the text stays empty.
    const plat::Point p = ScreenToClient(GetCursorPos());
    int row = -1, column = -1;
    if (item() && (item()->SubItemHitTest(p, row, column) & hit_mask_)) {
        const auto it = cell_tips_.find(key(row, column));
        if (it != cell_tips_.end()) request.text = plat::cut_to_tip_buffer(it->second);
    }
    return false;
}

void CTipsListCtrl::PreSubclassWindow() {
    tooltip_.Create(this);
    // The tooltip fetches its text through this callback, which reads only the text of the request
    // and ignores the return value.
    tooltip_.set_text_callback([this](const ToolInfo& tool) {
        ToolTipTextRequest request;
        request.hwnd_from = tool.hwnd;
        request.id_from = tool.id;
        request.flags = tool.flags;
        OnToolNeedText(request);
        return request.text;
    });
    last_tool_ = -1;
}

void CTipsListCtrl::on_mouse(const plat::MouseInput& input) {
    Default();
    if (input.kind != plat::MouseInput::Kind::move || !tooltip_.has_window()) return;
    // Each cell is a tool of its own: moving to another cell asks for its text again.
    ToolInfo tool;
    const int id = OnToolHitTest(input.point, &tool);
    if (id != last_tool_) {
        // Going from cell 203 to 204 deletes tool 203 and adds 204; going off the cells only
        // deletes. The swap precedes RelayEvent, so the tooltip sees the move with the new tool in
        // place.
        if (last_tool_ >= 0) tooltip_.DelTool(GetSafeHwnd(), static_cast<std::uint64_t>(last_tool_));
        if (id >= 0) tooltip_.AddTool(tool);
        last_tool_ = id;
    }
    plat::Message message;
    message.hwnd = GetSafeHwnd();
    message.mouse = input;
    tooltip_.RelayEvent(message);
}

void CTipsListCtrl::OnDestroy() {
    tooltip_.DestroyWindow();
    // The cell's tool goes with the tooltip window, so no later move may try to delete it.
    last_tool_ = -1;
}
