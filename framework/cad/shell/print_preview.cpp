/*
 * Runs one page preview at a time inside a frame's window and takes it down again. start builds
 * the preview in a local variable, then fills the members, and makes this object the host's
 * listener last, so the callbacks can rely on frame_ and preview_. From then on commands, button
 * updates and keys arrive in the on_ methods, which answer what belongs to the preview and forward
 * other commands and updates to frame_. The ways out lead through end, which hands the listener
 * back and clears the members before the frame or the view is told.
 */
#include "framework/cad/shell/print_preview.h"

#include <algorithm>

#include "framework/cad/print/preview_view.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/view/view.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/ui_thread.h"

namespace {

constexpr const char* kTwoPage = "&Two Page";
constexpr const char* kOnePage = "&One Page";

// The frame a view's preview fills: its MDI main frame, or its own.
plat::FrameWnd* preview_frame_of(plat::View& view) {
    plat::FrameWnd* frame = view.GetParentFrame();
    // A null frame fails the cast and is returned as null, which start turns down.
    if (auto* child = dynamic_cast<plat::MDIChildWnd*>(frame); child && child->GetMDIFrame())
        return child->GetMDIFrame();
    return frame;
}

}  // namespace

GKT_PrintPreview::GKT_PrintPreview() = default;

// Ending a running preview here keeps the host from holding a dead listener. The frame, host and
// view must still exist, since end calls into them.
GKT_PrintPreview::~GKT_PrintPreview() { close(); }

void GKT_PrintPreview::install(GKT_PrintSettings& settings) {
    settings.set_preview_starter([this, &settings](plat::View* view, int toolbar_id) {
        // The printer is asked for at each start rather than once at install, so a printer set
        // later counts for the next preview.
        plat::PageSetup* printer = settings.get_printer();
        return view && start(*view, toolbar_id, printer ? *printer : own_printer_);
    });
}

std::vector<plat::BarControl> GKT_PrintPreview::bar_controls(int toolbar_id) {
    if (const std::vector<plat::BarControl>* bar = FrameworkDialogBar(unsigned(toolbar_id))) return *bar;
    // The class library's bar has the buttons of the framework's bar of pages.
    return *FrameworkDialogBar(GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE);
}

bool GKT_PrintPreview::start(plat::View& view, int toolbar_id, plat::PageSetup& printer) {
    auto* printable = dynamic_cast<plat::Printable*>(&view);
    plat::FrameWnd* frame = preview_frame_of(view);
    plat::FrameHost* host = frame ? frame->frame_host() : nullptr;
    if (!printable || !host) return false;
    // Closing comes after the checks, so a view that cannot print leaves a running preview alone.
    // It comes before the building because the members describe a single preview and the same bar
    // may be used again.
    close();

    // This refers to the map's own slot, so the assignment below stores a new bar for later
    // previews. On failure the null slot that the lookup inserted is erased.
    plat::DialogBarView*& bar = bars_[{host, toolbar_id}];
    if (!bar) bar = host->create_dialog_bar(unsigned(toolbar_id), bar_controls(toolbar_id));
    if (!bar) {
        bars_.erase({host, toolbar_id});
        return false;
    }
    auto preview = std::make_unique<GKT_PreviewView>(*printable, printer);
    // The frame hides its own bars first, so that the preview's bar and
    // window are what is left.
    frame->OnSetPreviewMode(true);
    plat::WindowHost* window = host->create_view_window(*preview, plat::AFX_IDW_PANE_FIRST);
    if (!window) {
        host->show_dialog_bar(*bar, false);
        frame->OnSetPreviewMode(false);
        return false;
    }
    preview->attach_host(window);
    // The menu's choice may close the preview from inside the preview's own
    // handler: it runs once that handler has returned.
    preview->set_command_target([this, alive = std::weak_ptr<int>(alive_)](unsigned id) {
        // If the preview has ended by the time this runs but the controller still lives,
        // on_frame_command finds frame_ null and drops the command.
        plat::post_to_ui([this, alive, id] {
            if (alive.lock()) on_frame_command(id);
        });
    });

    frame_ = frame;
    host_ = host;
    view_ = &view;
    printable_ = printable;
    printer_ = &printer;
    bar_ = bar;
    preview_ = std::move(preview);

    std::vector<unsigned> buttons;
    for (const plat::BarControl& control : bar_controls(toolbar_id)) buttons.push_back(unsigned(control.id));
    for (const GKT_PreviewButtonImage& image : GKT_PreviewView::button_images(buttons)) {
        bar->make_image_button(int(image.button));
        bar->set_button_image(int(image.button), GKT_IDR_PREVIEW_IMAGES, int(image.image_command));
    }
    // A reused bar may still read "&One Page" from an earlier preview, so the text is set again
    // from the new preview's state.
    update_two_page_text();
    host->show_dialog_bar(*bar, true);
    // From here the host's callbacks arrive, and several use frame_ and preview_ without a null
    // check, so the members must be filled first.
    host->set_listener(this);
    preview_->Invalidate(true);
    return true;
}

void GKT_PrintPreview::close() { end(true); }

bool GKT_PrintPreview::view_alive() const {
    // view_ is only compared as an address, never dereferenced, because the view may already be
    // deleted.
    const auto holds = [this](const plat::FrameWnd& frame) {
        const std::vector<plat::View*> views = frame.views();
        return !frame.is_destroyed() && std::find(views.begin(), views.end(), view_) != views.end();
    };
    if (auto* mdi = dynamic_cast<plat::MDIFrameWnd*>(frame_))
        for (const plat::MDIChildWnd* child : mdi->children())
            if (holds(*child)) return true;
    return holds(*frame_);
}

void GKT_PrintPreview::drop_if_view_gone() {
    // end(false) skips the dynamic_cast on view_, which would read a deleted object.
    if (preview_ && !view_alive()) end(false);
}

void GKT_PrintPreview::end(bool tell_view) {
    // preview_ is emptied further down before the frame and view are called, so a close from
    // inside those calls returns here.
    if (!preview_) return;
    host_->set_listener(frame_);
    host_->show_dialog_bar(*bar_, false);
    host_->destroy_view_window(*preview_);
    preview_->attach_host(nullptr);
    // Kept until the frame and the view heard of the end.
    const std::unique_ptr<GKT_PreviewView> gone = std::move(preview_);
    // The last calls work on these copies, since the members are cleared first and is_active
    // already answers false when the frame hears of the end.
    plat::View* view = view_;
    plat::FrameWnd* frame = frame_;
    frame_ = nullptr;
    host_ = nullptr;
    view_ = nullptr;
    printable_ = nullptr;
    printer_ = nullptr;
    bar_ = nullptr;
    frame->OnSetPreviewMode(false);
    if (auto* framework_view = tell_view ? dynamic_cast<GKT_View*>(view) : nullptr) framework_view->OnEndPrintPreview();
}

void GKT_PrintPreview::update_two_page_text() {
    // The text names what the next click does: while two pages show it offers one. A bar without
    // this button is left alone.
    if (bar_ && preview_ && bar_->control_exists(int(GKT_ID_PREVIEW_NUMPAGE)))
        bar_->set_control_text(int(GKT_ID_PREVIEW_NUMPAGE), preview_->two_pages() ? kOnePage : kTwoPage);
}

bool GKT_PrintPreview::on_preview_command(unsigned id) {
    if (!preview_) return false;
    switch (id) {
        case GKT_ID_PREVIEW_CLOSE:
            close();
            return true;
        case GKT_ID_PREVIEW_NEXT:
            preview_->next_page();
            return true;
        case GKT_ID_PREVIEW_PREV:
            preview_->prev_page();
            return true;
        case GKT_ID_PREVIEW_NUMPAGE:
            preview_->set_two_pages(!preview_->two_pages());
            update_two_page_text();
            return true;
        case GKT_ID_PREVIEW_ZOOMIN:
            preview_->set_zoom(preview_->zoom() + 1);
            return true;
        case GKT_ID_PREVIEW_ZOOMOUT:
            preview_->set_zoom(preview_->zoom() - 1);
            return true;
        case GKT_ID_PREVIEW_PRINT: {
            // As the class library does: the preview goes, then the job runs
            // through the print dialog.
            plat::Printable* printable = printable_;
            // Copied because close sets these members to null, while the job and its title still
            // need them.
            plat::PageSetup* printer = printer_;
            plat::View* view = view_;
            close();
            const std::string title = view && view->GetDocument() ? view->GetDocument()->GetTitle() : std::string();
            last_print_ = plat::run_interactive_print_job(*printable, *printer, title);
            return true;
        }
        default:
            return false;
    }
}

void GKT_PrintPreview::on_frame_command(unsigned id) {
    // Copied before the command runs, since closing the preview clears frame_.
    plat::FrameWnd* frame = frame_;
    if (on_preview_command(id) || !frame) return;
    frame->on_frame_command(id);
    // The command may have closed the document the preview shows.
    drop_if_view_gone();
}

void GKT_PrintPreview::on_frame_update(plat::CmdUI& ui) {
    switch (ui.id()) {
        case GKT_ID_PREVIEW_CLOSE:
        case GKT_ID_PREVIEW_NUMPAGE:
        case GKT_ID_PREVIEW_ZOOMIN:
        case GKT_ID_PREVIEW_ZOOMOUT:
        case GKT_ID_PREVIEW_PRINT:
            ui.Enable(true);
            return;
        case GKT_ID_PREVIEW_NEXT:
            // Next needs a page to move to. With 5 pages shown two at a time, page 3 gives 3 + 2 =
            // 5 and enables it, page 4 gives 6 and disables it. A count of 0 leaves it enabled.
            ui.Enable(preview_->page_count() == 0 ||
                      preview_->current_page() + (preview_->two_pages() ? 2 : 1) <= preview_->page_count());
            return;
        case GKT_ID_PREVIEW_PREV:
            ui.Enable(preview_->current_page() > 1);
            return;
        default:
            frame_->on_frame_update(ui);
    }
}

bool GKT_PrintPreview::on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) {
    if (key.vk == plat::VK_ESCAPE && key.down) {
        close();
        return true;
    }
    // The frame's accelerators are off while the pages show, as the class
    // library's preview takes them away: Page Down, the arrows and the
    // function keys are the preview's, not commands of the hidden view.
    (void)modifiers;
    return false;
}

void GKT_PrintPreview::on_frame_close() {
    // close clears frame_, so the copy carries the request on, and the frame handles it with its
    // preview mode already off.
    plat::FrameWnd* frame = frame_;
    close();
    frame->on_frame_close();
}

// This and the other plain forwarders use frame_ unchecked: they serve the host while this object
// is its listener, and end gives that role back before clearing frame_.
void GKT_PrintPreview::on_child_activated(plat::ChildHost& child) { frame_->on_child_activated(child); }

void GKT_PrintPreview::on_child_close(plat::ChildHost& child) {
    // The frame goes first, because only afterwards can view_alive tell whether the previewed view
    // went with the child.
    frame_->on_child_close(child);
    drop_if_view_gone();
}

void GKT_PrintPreview::on_status_pane_mouse(int pane, const plat::MouseInput& mouse) {
    frame_->on_status_pane_mouse(pane, mouse);
}

void GKT_PrintPreview::on_draw_status_pane(int pane, plat::Dc& dc, const plat::Rect& rect) {
    frame_->on_draw_status_pane(pane, dc, rect);
}

void GKT_PrintPreview::on_toolbar_dropdown(int bar, unsigned command) { frame_->on_toolbar_dropdown(bar, command); }

std::string GKT_PrintPreview::on_tooltip_text(unsigned command) { return frame_->on_tooltip_text(command); }

std::string GKT_PrintPreview::on_message_string(unsigned id) { return frame_->on_message_string(id); }
