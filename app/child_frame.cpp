/*
 * Drives one model view from a strip of tabs, one for each construction stage. Tab events and the
 * next and previous commands arrive at CStageTabWnd, which turns them into a stage index for the
 * frame or a command for the main window. A change of stage ends in SetStage, which keeps stage_,
 * the strip, the labels and the view's display options in step. OnCreateClient has to come first,
 * because it makes the view and attaches the listener that brings the tab events here.
 */
#include "app/child_frame.h"

#include <algorithm>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/display_options.h"
#include "plat/command.h"
#include "plat/frame_host.h"
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/resources.h"
#include "plat/ui_thread.h"

namespace {

// Beyond this many tabs the unnamed inactive ones show only their numbers.
constexpr int kFullLabelTabs = 10;
constexpr const char kStageTabsPopup[] = "StageTabs";

// Greys the items whose commands the target does not handle now.
void update_items(plat::CmdTarget& target, plat::Menu& menu) {
    for (int i = 0; i < menu.item_count(); ++i) {
        plat::MenuItem* item = menu.item_at(i);
        // An item that opens a submenu keeps its own flags; only the items inside it are asked
        // about.
        if (item->popup) {
            update_items(target, *item->popup);
            continue;
        }
        if (item->is_separator()) continue;
        plat::CmdUI ui(item->id);
        plat::route_update(target, ui, true);
        item->flags = ui.enabled() ? item->flags & ~(plat::MF_GRAYED | plat::MF_DISABLED) : item->flags | plat::MF_GRAYED;
    }
}

}  // namespace

void CStageTabWnd::OnTabActivated(int index) { frame_.SetStage(index); }

int CStageTabWnd::OnTabCommand() {
    if (plat::MDIFrameWnd* main = frame_.GetMDIFrame()) plat::execute_command(*main, QV_CMD_RENAME_STAGES);
    return 1;
}

void CStageTabWnd::choose(int index) {
    plat::TabWindowHost* host = frame_.tab_window().host();
    if (!host) return;
    // The strip gives no notice of this call, so OnTabActivated has to follow by hand, or the
    // frame would stay at its old stage.
    host->activate_tab(index);
    OnTabActivated(index);
    host->focus_strip();
}

int CStageTabWnd::NextStage() {
    const int last = frame_.tab_count() - 1;
    // With 3 tabs last is 2: stage 1 moves on to 2, and stage 2 stays where it is.
    if (frame_.GetStage() >= last) return last;
    choose(frame_.GetStage() + 1);
    return frame_.GetStage();
}

int CStageTabWnd::PreviousStage() {
    const int stage = frame_.GetStage();
    // A stage equal to the tab count still steps back to the last tab: with 3 tabs, 3 becomes 2,
    // while 4 is returned unchanged.
    if (stage <= 0 || stage > frame_.tab_count()) return stage;
    choose(stage - 1);
    return frame_.GetStage();
}

void CStageTabWnd::StageTabsContextMenu(int index, plat::Point screen) {
    // A click beside the tabs changes no stage, but the menu still opens for the current one.
    if (index >= 0 && index < frame_.tab_count()) choose(index);
    plat::MDIFrameWnd* main = frame_.GetMDIFrame();
    const plat::ResourceChain* chain = QXMenu::GetResourceChain();
    QXMenu menu;
    if (!main || !chain || !menu.LoadMenu(QV_IDR_STAGE_TABS_MENU, *chain)) return;
    const QXMenu* popup = menu.FindPopupByText(kStageTabsPopup);
    if (!popup) return;
    plat::Menu shown = popup->ToMenu();
    // Done after the tab was chosen and before the menu is shown, so the greying fits the stage
    // the command will act on.
    update_items(*main, shown);
    const int command = frame_.TrackPopupMenu(shown, screen);
    if (command > 0) plat::execute_command(*main, unsigned(command));
}

// The frame is still being built here; the listener's constructor only keeps the reference and
// calls nothing on it.
CChildFrame::CChildFrame() : stage_tabs_(*this) {
    on_command(QV_CMD_NEXT_STAGE, [this] { stage_tabs_.NextStage(); });
    on_command(QV_CMD_PREVIOUS_STAGE, [this] { stage_tabs_.PreviousStage(); });
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(plat::CreateContext* context) {
    // Without a view to share among the tabs the base class makes the client, and view_ stays
    // null.
    if (!context || !context->new_view) return GKT_ChildFrame::OnCreateClient(context);
    view_ = CreateSharedTabView(*context, GetStageTabLabel(0, nullptr));
    if (!view_) return false;
    tab_window().set_listener(&stage_tabs_);
    // The shared view came with one tab, so this adds the rest; without settings that single tab
    // remains.
    if (const CProjectSettings* project = settings()) SetNumStageTabs(project->analysis().GetStageCount());
    if (plat::TabWindowHost* host = tab_window().host()) host->activate_tab(stage_);
    return true;
}

CProjectSettings* CChildFrame::settings() const {
    const auto* doc = dynamic_cast<const CQuarvelDoc*>(GetActiveDocument());
    // Falls back on the view's document when the active document is none or of another type.
    if (!doc && view_) doc = dynamic_cast<const CQuarvelDoc*>(view_->GetDocument());
    return doc ? doc->GetSettings() : nullptr;
}

int CChildFrame::tab_count() const {
    const plat::TabWindowHost* host = tab_window().host();
    return host ? host->tab_count() : 0;
}

void CChildFrame::SetStage(int stage) {
    stage_ = stage;
    // After a click the strip already shows this tab; the test skips a second activation.
    if (plat::TabWindowHost* host = tab_window().host(); host && host->active_tab() != stage) host->activate_tab(stage);
    // Has to follow the activation, because the active tab is the one that keeps its full label in
    // a long strip.
    RelabelStageTabs();
    if (auto* view = dynamic_cast<GKT_ViewCAD*>(view_)) {
        if (CModelDisplayOptions* options = CModelDisplayOptions::Of(view->get_mapper()))
            options->current_stage = stage;
        view->Invalidate();
    }
}

void CChildFrame::SetNumStageTabs(int wanted) {
    plat::TabWindowHost* host = tab_window().host();
    if (!host) return;
    // From 5 tabs at stage 4, wanting 3 removes two tabs and moves to stage 2; wanting 0 is taken
    // as 1.
    wanted = std::max(wanted, 1);
    for (int i = host->tab_count(); i < wanted; ++i) host->add_label_tab(GetStageTabLabel(i, nullptr));
    while (host->tab_count() > wanted) host->remove_last_tab();
    if (stage_ >= wanted) {
        // SetStage relabels the strip itself, hence the return.
        SetStage(wanted - 1);
        return;
    }
    // Needed even for old tabs: going from 10 to 11 tabs shortens the unnamed inactive ones.
    RelabelStageTabs();
}

std::string CChildFrame::GetStageTabLabel(int stage, bool* is_default) const {
    std::string label = FormatString("Stage %d", stage + 1);
    bool unnamed = true;
    if (const CProjectSettings* project = settings()) {
        const std::vector<std::string>& names = project->analysis().GetStageNames();
        // Index 2 named "Dig" gives "3. Dig"; named "Stage 3" it equals the default and counts as
        // unnamed.
        if (stage >= 0 && stage < int(names.size()) && names[std::size_t(stage)] != label) {
            label = FormatString("%d. ", stage + 1) + names[std::size_t(stage)];
            unnamed = false;
        }
    }
    if (is_default) *is_default = unnamed;
    return label;
}

void CChildFrame::RelabelStageTabs() {
    plat::TabWindowHost* host = tab_window().host();
    if (!host) return;
    const int count = host->tab_count();
    const int active = host->active_tab();
    // With no active tab the labels stay as they are.
    if (active < 0) return;
    for (int i = 0; i < count; ++i) {
        bool unnamed = true;
        std::string label = GetStageTabLabel(i, &unnamed);
        // With 12 tabs and index 4 active, unnamed index 6 shows "7" while index 4 keeps "Stage
        // 5".
        if (count > kFullLabelTabs && unnamed && i != active) label = FormatString("%d", i + 1);
        if (host->tab_label(i) != label) host->set_tab_label(i, label);
    }
}

void CChildFrame::OnUpdateFrameTitle(bool add_to_title) {
    if (add_to_title) {
        if (const plat::Document* doc = GetActiveDocument()) {
            std::string title = doc->GetTitle();
            // The second window of a changed document "Tunnel" reads "Tunnel:2*"; a window number
            // of 0 adds nothing.
            if (window_number() > 0) title += ":" + std::to_string(window_number());
            if (doc->IsModified()) title += "*";
            if (title != GetWindowText()) SetWindowText(title);
        }
    }
    if (plat::MDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(add_to_title);
}

void CChildFrame::OnMDIActivate(bool activate, plat::MDIChildWnd* activated, plat::MDIChildWnd* deactivated) {
    GKT_ChildFrame::OnMDIActivate(activate, activated, deactivated);
    plat::MDIFrameWnd* main = GetMDIFrame();
    // Only the window being left ends the operation, so one switch between two model windows
    // cancels at most once.
    if (!activate && deactivated == this && main) {
        const auto* next = dynamic_cast<const CChildFrame*>(activated);
        // A window of another kind cancels at once; a model window of another document, or no
        // window at all, cancels through the posted call below. Between two windows of one
        // document the operation goes on.
        if (activated && !next) {
            plat::execute_command(*main, plat::IDCANCEL);
        } else if (!next || next->GetActiveDocument() != GetActiveDocument()) {
            // After the switch has settled, and only while the main window lives.
            auto* gkt = dynamic_cast<GKT_MainFrame*>(main);
            if (gkt)
                plat::post_to_ui([alive = gkt->lifetime()] {
                    // The posted call holds no ownership of the main window, so both the expired
                    // handle and a null pointer behind it are tested before use.
                    if (const auto frame = alive.lock(); frame && *frame) plat::execute_command(**frame, plat::IDCANCEL);
                });
        }
    }
    if (activate && activated == this)
        if (plat::TabWindowHost* host = tab_window().host()) host->activate_tab(stage_);
}

plat::Image CChildFrame::tab_icon() const {
    // A small meshed region: the model window's own mark in the window tabs.
    plat::Image icon(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(icon);
    dc.FillSolidRect({1, 2, 15, 14}, plat::rgb(255, 255, 255));
    plat::Pen pen;
    pen.colour = plat::rgb(0, 90, 170);
    const plat::Pen old = dc.SelectObject(pen);
    // The fifth point repeats the first to close the frame; the next line's three points split it
    // into three triangles.
    const plat::Point outline[] = {{1, 2}, {14, 2}, {14, 13}, {1, 13}, {1, 2}};
    dc.Polyline(outline, 5);
    const plat::Point diagonal[] = {{1, 13}, {8, 2}, {14, 13}};
    dc.Polyline(diagonal, 3);
    dc.SelectObject(old);
    return icon;
}
