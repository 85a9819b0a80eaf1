#include "plat/docview.h"

#include <algorithm>

#include "plat/types.h"

namespace plat {

// The class library's bar commands: View > Toolbar shows or hides the
// frame's toolbars together, View > Status Bar its status bar; each item is
// checked while its bar shows.
FrameWnd::FrameWnd() {
    on_command(AFX_IDW_TOOLBAR, [this] {
        FrameHost* host = frame_host();
        if (!host) return;
        const bool shown = any_toolbar_visible();
        for (int bar = 0; bar < host->toolbar_count(); ++bar) host->show_toolbar(bar, !shown);
    });
    on_update(AFX_IDW_TOOLBAR, [this](CmdUI& ui) {
        FrameHost* host = frame_host();
        ui.Enable(host && host->toolbar_count() > 0);
        ui.SetCheck(any_toolbar_visible() ? CmdUI::checked : CmdUI::unchecked);
    });
    on_command(AFX_IDW_STATUS_BAR, [this] {
        if (FrameHost* host = frame_host(); host && host->status_pane_count() > 0) {
            host->show_status_bar(!host->status_bar_visible());
        }
    });
    on_update(AFX_IDW_STATUS_BAR, [this](CmdUI& ui) {
        FrameHost* host = frame_host();
        ui.Enable(host && host->status_pane_count() > 0);
        ui.SetCheck(host && host->status_bar_visible() ? CmdUI::checked : CmdUI::unchecked);
    });
}

bool FrameWnd::any_toolbar_visible() const {
    const FrameHost* host = frame_host();
    if (!host) return false;
    for (int bar = 0; bar < host->toolbar_count(); ++bar)
        if (host->toolbar_visible(bar)) return true;
    return false;
}

FrameWnd::~FrameWnd() {
    if (!destroyed_) {
        destroyed_ = true;
        teardown();
    }
}

void FrameWnd::attach_frame_host(FrameHost* host) {
    if (frame_host_ == host) return;
    if (frame_host_) frame_host_->set_listener(nullptr);
    frame_host_ = host;
    if (!host) {
        attach_host(nullptr);
        return;
    }
    host->set_listener(this);
    attach_host(&host->window());
    if (!window_text_.empty()) host->set_title(window_text_);
    host->set_accelerators(GetDefaultAccelerator());
    OnUpdateFrameMenu();
}

const ResourceChain* FrameWnd::resources() const { return app_ ? &app_->resources() : nullptr; }

bool FrameWnd::LoadFrame(unsigned resource_id, CreateContext* context) {
    resource_id_ = resource_id;
    if (const ResourceChain* chain = resources()) {
        if (title_.empty())
            if (const std::optional<std::string> text = chain->load_string(resource_id))
                title_ = text->substr(0, text->find('\n'));
        if (const std::vector<AccelEntry>* accel = chain->find_accelerators(resource_id))
            set_accelerator_table(AccelTable(*accel));
    }
    if (OnCreate(context) == -1) {
        DestroyWindow();
        return false;
    }
    OnUpdateFrameTitle(true);
    return true;
}

int FrameWnd::OnCreate(CreateContext* context) { return OnCreateClient(context) ? 0 : -1; }

bool FrameWnd::OnCreateClient(CreateContext* context) {
    if (!context || !context->new_view) return true;
    return CreateView(*context) != nullptr;
}

View* FrameWnd::CreateView(CreateContext& context, unsigned id) {
    if (!context.new_view) return nullptr;
    std::unique_ptr<View> made = context.new_view();
    if (!made) return nullptr;
    View* view = made.get();
    view->frame_ = this;
    views_.push_back(std::move(made));
    if (WindowHost* host = create_view_host(*view, id)) view->attach_host(host);
    if (context.current_doc) context.current_doc->AddView(view);
    return view;
}

std::vector<View*> FrameWnd::views() const {
    std::vector<View*> list;
    for (const auto& v : views_) list.push_back(v.get());
    return list;
}

WindowHost* FrameWnd::create_view_host(Wnd& view, unsigned id) {
    return frame_host_ ? frame_host_->create_view_window(view, id) : nullptr;
}

void FrameWnd::destroy_view_host(Wnd& view) {
    if (frame_host_) frame_host_->destroy_view_window(view);
}

void FrameWnd::SetActiveView(View* view, bool notify) {
    View* const old = active_view_;
    if (view == old) return;
    active_view_ = view;
    if (!notify) return;
    if (old) old->OnActivateView(false, view, old);
    if (view) view->OnActivateView(true, view, old);
}

Document* FrameWnd::GetActiveDocument() const { return active_view_ ? active_view_->GetDocument() : nullptr; }

void FrameWnd::InitialUpdateFrame(Document* document, bool make_visible) {
    View* view = nullptr;
    if (!active_view_ && !views_.empty()) {
        view = views_.front().get();
        SetActiveView(view, false);
    }
    if (make_visible) {
        for (View* v : views()) v->OnInitialUpdate();
        int show = -1;
        if (app_ && app_->main_window() == this) {
            show = app_->cmd_show();
            app_->set_cmd_show(-1);
        }
        ActivateFrame(show);
        if (view) view->OnActivateView(true, view, view);
    }
    if (document) document->UpdateFrameCounts();
    OnUpdateFrameTitle(true);
}

void FrameWnd::ActivateFrame(int show_command) {
    if (!frame_host_) return;
    if (show_command == -1) {
        if (!frame_host_->is_visible())
            show_command = SW_SHOWNORMAL;
        else if (frame_host_->is_minimised())
            show_command = SW_RESTORE;
    }
    if (show_command != -1) frame_host_->show(show_command);
    if (show_command != SW_HIDE && show_command != SW_MINIMIZE && show_command != SW_SHOWMINIMIZED)
        frame_host_->set_foreground();
}

void FrameWnd::OnUpdateFrameTitle(bool add_to_title) {
    const Document* document = GetActiveDocument();
    if (!add_to_title || !document) {
        SetWindowText(title_);
        return;
    }
    std::string text = document->GetTitle();
    if (window_number_ > 0) text.append(":").append(std::to_string(window_number_));
    if (!title_.empty()) text += " - " + title_;
    SetWindowText(text);
}

void FrameWnd::OnUpdateFrameMenu() {
    if (frame_host_) frame_host_->set_menu(menu_);
}

void FrameWnd::SetWindowText(const std::string& text) {
    if (text == window_text_) return;
    window_text_ = text;
    show_window_text(text);
}

void FrameWnd::show_window_text(const std::string& text) {
    if (frame_host_) frame_host_->set_title(text);
}

void FrameWnd::OnClose() {
    Document* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this)) return;
    if (app_ && app_->main_window() == this) {
        if (!document && !app_->SaveAllModified()) return;
        app_->CloseAllDocuments(false);
        // Closing the documents may have taken the main window with them.
        if (app_->main_window() != this || destroyed_) return;
    }
    if (document && document->auto_delete() && !document->is_closed()) {
        const bool other_frame = std::any_of(document->GetViews().begin(), document->GetViews().end(),
                                             [this](const View* v) { return v->GetParentFrame() != this; });
        if (!other_frame) {
            // Closing the document destroys this frame with its views.
            document->OnCloseDocument();
            if (!destroyed_) DestroyWindow();
            return;
        }
        document->PreCloseFrame(this);
    }
    DestroyWindow();
}

void FrameWnd::OnEndSession(bool ending) {
    if (!ending || !app_ || app_->main_window() != this) return;
    app_->CloseAllDocuments(true);
    if (!destroyed_) DestroyWindow();
}

void FrameWnd::destroy_views() {
    if (active_view_) active_view_ = nullptr;
    for (const auto& v : views_) {
        if (Document* d = v->GetDocument()) d->RemoveView(v.get());
        if (v->host()) {
            v->attach_host(nullptr);
            destroy_view_host(*v);
        }
    }
}

void FrameWnd::teardown() {
    destroy_views();
    attach_host(nullptr);
    if (frame_host_) {
        FrameHost* const host = frame_host_;
        frame_host_ = nullptr;
        host->set_listener(nullptr);
        host->destroy();
    }
}

void FrameWnd::DestroyWindow() {
    if (destroyed_) return;
    destroyed_ = true;
    teardown();
    if (app_) app_->frame_destroyed(this);
}

bool FrameWnd::OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (active_view_ && active_view_->OnCmdMsg(id, code, ui, info)) return true;
    if (CmdTarget::OnCmdMsg(id, code, ui, info)) return true;
    return route_after_frame(id, code, ui, info);
}

bool FrameWnd::route_after_frame(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    return app_ && app_->OnCmdMsg(id, code, ui, info);
}

void FrameWnd::set_accelerator_table(AccelTable table) {
    accelerators_ = std::move(table);
    if (frame_host_) frame_host_->set_accelerators(GetDefaultAccelerator());
}

const AccelTable* FrameWnd::GetDefaultAccelerator() const { return accelerators_.empty() ? nullptr : &accelerators_; }

void FrameWnd::set_menu(const Menu* menu) {
    menu_ = menu;
    OnUpdateFrameMenu();
}

bool FrameWnd::PreTranslateKey(const KeyInput& key, KeyModifiers modifiers) {
    const unsigned command = accelerators_.find_key(key.vk, key.down, modifiers);
    if (command == 0) return false;
    // The key is used even when its command is disabled.
    execute_command(*this, command);
    return true;
}

int FrameWnd::add_toolbar(const ToolbarSpec& spec) {
    if (!frame_host_) return -1;
    const int handle = frame_host_->add_toolbar(spec);
    if (handle < 0) return -1;
    toolbars_.push_back(spec);
    toolbar_handles_.push_back(handle);
    button_states_.emplace_back(spec.buttons.size());
    return handle;
}

bool FrameWnd::set_indicators(const std::vector<unsigned>& ids) {
    std::vector<StatusPane> panes;
    const ResourceChain* chain = resources();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        StatusPane pane;
        pane.id = ids[i];
        if (pane.id != 0) {
            std::optional<std::string> text = chain ? chain->load_string(pane.id) : std::nullopt;
            if (!text) return false;
            pane.text = std::move(*text);
        } else if (i == 0) {
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        }
        panes.push_back(std::move(pane));
    }
    if (!frame_host_ || !frame_host_->create_status_bar(panes)) return false;
    panes_ = std::move(panes);
    return true;
}

int FrameWnd::CommandToIndex(unsigned id) const {
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return static_cast<int>(i);
    return -1;
}

void FrameWnd::SetPaneInfo(int pane, const StatusPane& info) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
    panes_[pane] = info;
    if (frame_host_) frame_host_->set_status_pane(pane, info);
}

void FrameWnd::SetPaneText(int pane, const std::string& text) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
    panes_[pane].text = text;
    if (frame_host_) frame_host_->set_status_pane_text(pane, text);
}

void FrameWnd::SetMessageText(const std::string& text) { SetPaneText(0, text); }

void FrameWnd::OnIdleUpdateCmdUI() {
    if (destroyed_) return;
    for (std::size_t b = 0; b < toolbars_.size(); ++b) {
        const std::vector<unsigned>& buttons = toolbars_[b].buttons;
        for (std::size_t j = 0; j < buttons.size(); ++j) {
            if (buttons[j] == 0) continue;
            CmdUI ui(buttons[j]);
            route_update(*this, ui, true);
            ButtonState& state = button_states_[b][j];
            if (state.known && state.enabled == ui.enabled() && state.check == ui.check()) continue;
            state = {true, ui.enabled(), ui.check()};
            if (frame_host_)
                frame_host_->set_toolbar_button_state(toolbar_handles_[b], buttons[j], ui.enabled(), ui.check());
        }
    }
    // Panes without an update handler stay enabled.
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].id == 0) continue;
        CmdUI ui(panes_[i].id);
        route_update(*this, ui, false);
        if (ui.enable_changed()) {
            StatusPane info = panes_[i];
            info.style = ui.enabled() ? info.style & ~SBPS_DISABLED : info.style | SBPS_DISABLED;
            if (info.style != panes_[i].style) SetPaneInfo(static_cast<int>(i), info);
        }
        if (ui.text_set() && ui.text() != panes_[i].text) SetPaneText(static_cast<int>(i), ui.text());
    }
}

bool FrameWnd::GetMessageString(unsigned id, std::string& text) const {
    text.clear();
    const ResourceChain* chain = resources();
    const std::optional<std::string> prompt = chain ? chain->load_string(id) : std::nullopt;
    if (!prompt) return false;
    text = split_prompt(*prompt).first;
    return true;
}

std::string FrameWnd::GetToolTipText(unsigned id) {
    const ResourceChain* chain = resources();
    const std::optional<std::string> prompt = chain ? chain->load_string(id) : std::nullopt;
    return prompt ? split_prompt(*prompt).second : std::string();
}

bool FrameWnd::EnableWindow(bool enable) {
    const bool was = enabled_;
    enabled_ = enable;
    if (frame_host_ && was != enable) frame_host_->enable_window(enable);
    return was;
}

void FrameWnd::on_frame_command(unsigned id) {
    if (enabled_) execute_command(*this, id);
}

void FrameWnd::on_frame_update(CmdUI& ui) {
    // System commands (0xF000 and up) are never disabled for want of a handler.
    route_update(*this, ui, auto_menu_enable_ && ui.id() < 0xF000);
}

bool FrameWnd::on_frame_key(const KeyInput& key, KeyModifiers modifiers) {
    // A disabled window swallows its keys: none may reach a view.
    return !enabled_ || PreTranslateKey(key, modifiers);
}

void FrameWnd::on_frame_close() {
    if (enabled_) OnClose();
}

void FrameWnd::on_status_pane_mouse(int pane, const MouseInput& mouse) { OnStatusPaneMouse(pane, mouse); }

void FrameWnd::on_draw_status_pane(int pane, Dc& dc, const Rect& rect) { OnDrawStatusPane(pane, dc, rect); }

void FrameWnd::on_toolbar_dropdown(int bar, unsigned command) { OnToolbarDropDown(bar, command); }

std::string FrameWnd::on_tooltip_text(unsigned command) { return GetToolTipText(command); }

std::string FrameWnd::on_message_string(unsigned id) {
    std::string text;
    GetMessageString(id, text);
    return text;
}

MDIFrameWnd::MDIFrameWnd() {
    on_command(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    // Arranging means nothing in a notebook; the commands stay available.
    for (unsigned id : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT})
        on_command(id, [] {});
    for (unsigned id : {ID_WINDOW_NEW, ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT})
        on_update(id, [this](CmdUI& ui) { ui.Enable(active_ != nullptr); });
}

MDIFrameWnd::~MDIFrameWnd() {
    // The children leave the notebook while the frame still has its host.
    activation_order_.clear();
    active_ = nullptr;
    children_.clear();
    closed_.clear();
}

std::vector<MDIChildWnd*> MDIFrameWnd::children() const {
    std::vector<MDIChildWnd*> list;
    for (const auto& c : children_) list.push_back(c.get());
    return list;
}

MDIChildWnd* MDIFrameWnd::adopt_child(std::unique_ptr<MDIChildWnd> child) {
    if (!child) return nullptr;
    child->mdi_frame_ = this;
    if (!child->app()) child->set_app(app());
    children_.push_back(std::move(child));
    return children_.back().get();
}

MDIChildWnd* MDIFrameWnd::child_of(const ChildHost& host) const {
    for (const auto& c : children_)
        if (c->child_host_ == &host) return c.get();
    return nullptr;
}

void MDIFrameWnd::MDIActivate(MDIChildWnd* child) {
    if (child == active_ || (child && (child->mdi_frame_ != this || child->is_destroyed()))) return;
    MDIChildWnd* const old = active_;
    active_ = child;
    if (child) {
        child->shown_ = true;
        activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), child),
                                activation_order_.end());
        activation_order_.insert(activation_order_.begin(), child);
        if (frame_host() && child->child_host_) frame_host()->activate_child(*child->child_host_);
    }
    if (old) old->OnMDIActivate(false, child, old);
    if (child) child->OnMDIActivate(true, child, old);
    OnUpdateFrameTitle(true);
    OnUpdateFrameMenu();
}

void MDIFrameWnd::MDINext(bool previous) {
    if (children_.empty()) return;
    const auto n = static_cast<long>(children_.size());
    long at = 0;
    if (active_) {
        const auto it =
            std::find_if(children_.begin(), children_.end(), [this](const auto& c) { return c.get() == active_; });
        at = (it - children_.begin() + (previous ? n - 1 : 1)) % n;
    }
    MDIActivate(children_[static_cast<std::size_t>(at)].get());
}

FrameWnd* MDIFrameWnd::GetActiveFrame() { return active_ ? static_cast<FrameWnd*>(active_) : this; }

bool MDIFrameWnd::OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    // The child's route ends with this frame's map and the application.
    if (active_) return active_->OnCmdMsg(id, code, ui, info);
    return FrameWnd::OnCmdMsg(id, code, ui, info);
}

bool MDIFrameWnd::route_after_child(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (CmdTarget::OnCmdMsg(id, code, ui, info)) return true;
    return route_after_frame(id, code, ui, info);
}

void MDIFrameWnd::OnUpdateFrameTitle(bool add_to_title) {
    const Document* document = active_ ? active_->GetActiveDocument() : nullptr;
    if (add_to_title && document) {
        std::string text = document->GetTitle();
        if (!GetTitle().empty()) text += " - " + GetTitle();
        SetWindowText(text);
    } else {
        SetWindowText(GetTitle());
    }
}

void MDIFrameWnd::OnUpdateFrameMenu() {
    const Menu* shown = menu();
    if (const DocTemplate* t = active_ ? active_->active_template() : nullptr)
        if (t->shared_menu()) shown = t->shared_menu();
    if (frame_host()) frame_host()->set_menu(shown);
}

bool MDIFrameWnd::PreTranslateKey(const KeyInput& key, KeyModifiers modifiers) {
    // The active view first, as the focus window's keys walk up to the frames.
    if (View* view = active_ ? active_->GetActiveView() : nullptr; view && view->PreTranslateKey(key, modifiers))
        return true;
    // The keys every multiple-document window knows: Ctrl+F4 closes the
    // active child, Ctrl+F6 (Ctrl+Shift+F6 backwards) goes to the next one.
    constexpr int kF4 = VK_F1 + 3, kF6 = VK_F1 + 5;
    const KeyModifiers ctrl = modifiers & (AccelEntry::FCONTROL | AccelEntry::FALT);
    if (active_ && ctrl == AccelEntry::FCONTROL && (key.vk == kF4 || key.vk == kF6)) {
        if (key.down) {
            if (key.vk == kF4)
                active_->OnClose();
            else
                MDINext((modifiers & AccelEntry::FSHIFT) != 0);
        }
        return true;
    }
    if (const DocTemplate* t = active_ ? active_->active_template() : nullptr) {
        if (const AccelTable* table = t->shared_accelerators()) {
            if (const unsigned command = table->find_key(key.vk, key.down, modifiers)) {
                execute_command(*this, command);
                return true;
            }
        }
    }
    return FrameWnd::PreTranslateKey(key, modifiers);
}

void MDIFrameWnd::OnWindowNew() {
    Document* document = active_ ? active_->GetActiveDocument() : nullptr;
    DocTemplate* t = document ? document->GetDocTemplate() : nullptr;
    if (!t) {
        if (app()) app()->DoMessageBox("Command failed.", MB_OK);
        return;
    }
    if (FrameWnd* frame = t->CreateNewFrame(document, active_)) t->InitialUpdateFrame(frame, document);
}

void MDIFrameWnd::DestroyWindow() {
    if (is_destroyed()) return;
    for (MDIChildWnd* child : children()) child->DestroyWindow();
    FrameWnd::DestroyWindow();
}

void MDIFrameWnd::child_destroyed(MDIChildWnd* child) {
    activation_order_.erase(std::remove(activation_order_.begin(), activation_order_.end(), child),
                            activation_order_.end());
    const auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it != children_.end()) {
        closed_.push_back(std::move(*it));
        children_.erase(it);
    }
    if (active_ != child) {
        // What follows the children (the window tabs) must not keep one
        // that never became active, as a frame given up while opening.
        OnUpdateFrameTitle(true);
        return;
    }
    active_ = nullptr;
    if (!activation_order_.empty()) {
        MDIActivate(activation_order_.front());
    } else {
        OnUpdateFrameTitle(true);
        OnUpdateFrameMenu();
    }
}

void MDIFrameWnd::delete_closed_children() { closed_.clear(); }

void MDIFrameWnd::on_child_activated(ChildHost& host) {
    if (MDIChildWnd* child = child_of(host)) MDIActivate(child);
}

void MDIFrameWnd::on_child_close(ChildHost& host) {
    if (MDIChildWnd* child = child_of(host)) child->OnClose();
}

// A child frame has no bars of its own: the bar commands are the main frame's.
MDIChildWnd::MDIChildWnd() {
    for (unsigned id : {unsigned(AFX_IDW_TOOLBAR), unsigned(AFX_IDW_STATUS_BAR)}) {
        on_command(id, [this, id] {
            if (mdi_frame_) mdi_frame_->CmdTarget::OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        });
        on_update(id, [](CmdUI& ui) { ui.ContinueRouting(); });
    }
}

MDIChildWnd::~MDIChildWnd() {
    if (is_destroyed()) return;
    mark_destroyed();
    leave_notebook();
}

void MDIChildWnd::leave_notebook() {
    destroy_views();
    if (mdi_frame_ && child_host_ && mdi_frame_->frame_host()) mdi_frame_->frame_host()->remove_child(*child_host_);
    child_host_ = nullptr;
    attach_host(nullptr);
}

bool MDIChildWnd::LoadFrame(unsigned resource_id, CreateContext* context) {
    if (!mdi_frame_) return false;
    if (context && context->new_doc_template) frame_template_ = context->new_doc_template;
    if (FrameHost* parent = mdi_frame_->frame_host()) {
        const std::string title = context && context->current_doc ? context->current_doc->GetTitle() : GetTitle();
        child_host_ = parent->add_child(title);
        if (child_host_) attach_host(&child_host_->window());
    }
    return FrameWnd::LoadFrame(resource_id, context);
}

void MDIChildWnd::ActivateFrame(int) { MDIActivate(); }

void MDIChildWnd::MDIActivate() {
    if (mdi_frame_) mdi_frame_->MDIActivate(this);
}

void MDIChildWnd::OnMDIActivate(bool activate, MDIChildWnd* activated, MDIChildWnd* deactivated) {
    View* view = GetActiveView();
    if (!view) return;
    if (activate)
        view->OnActivateView(true, view, deactivated ? deactivated->GetActiveView() : nullptr);
    else
        view->OnActivateView(false, activated ? activated->GetActiveView() : nullptr, view);
}

void MDIChildWnd::OnUpdateFrameTitle(bool add_to_title) {
    if (mdi_frame_) mdi_frame_->OnUpdateFrameTitle(add_to_title);
    if (!add_to_title) return;
    const Document* document = GetActiveDocument();
    std::string text = document ? document->GetTitle() : GetTitle();
    if (window_number() > 0) text.append(":").append(std::to_string(window_number()));
    SetWindowText(text);
}

void MDIChildWnd::show_window_text(const std::string& text) {
    if (child_host_) child_host_->set_title(text);
}

DocTemplate* MDIChildWnd::active_template() const {
    if (frame_template_) return frame_template_;
    const Document* document = GetActiveDocument();
    return document ? document->GetDocTemplate() : nullptr;
}

WindowHost* MDIChildWnd::create_view_host(Wnd& view, unsigned id) {
    return child_host_ ? child_host_->create_view_window(view, id) : nullptr;
}

void MDIChildWnd::destroy_view_host(Wnd& view) {
    if (child_host_) child_host_->destroy_view_window(view);
}

bool MDIChildWnd::route_after_frame(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (mdi_frame_) return mdi_frame_->route_after_child(id, code, ui, info);
    return FrameWnd::route_after_frame(id, code, ui, info);
}

void MDIChildWnd::DestroyWindow() {
    if (is_destroyed()) return;
    mark_destroyed();
    leave_notebook();
    if (mdi_frame_) mdi_frame_->child_destroyed(this);
}

}  // namespace plat
