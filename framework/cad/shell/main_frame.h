#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/shell/status_bar.h"
#include "framework/cad/shell/toolbar_manager.h"
#include "framework/cad/view/frame_services.h"
#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/frame_host.h"

class GKT_Doc;
class GKT_UndoListPopup;
class GKT_ViewCAD;
class QXMenu;
namespace plat {
class CairoDc;
class Image;
}  // namespace plat

// The help call's command that opens the help's contents; HELP_CONTEXT and
// the base of help ids, HID_BASE_RESOURCE, are the dialogs' (plat/dialog.h).
enum : unsigned {
    HELP_FINDER = 11,
};

// The class library's help commands.
enum : unsigned {
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
};

// The application whose main window ActiveView and the others look at. The
// application sets itself when it starts (null: none).
void GKT_SetMainApp(plat::WinApp* app);
plat::WinApp* GKT_MainApp();

// The active view of the main frame's active child; null without a main
// window or while no child is open.
plat::View* ActiveView();
// The same for the given main frame, and its document when that is a CAD
// document.
plat::View* ActiveViewOf(plat::FrameWnd* main);
GKT_Doc* ActiveGktDocOf(plat::FrameWnd* main);
// The active view when it is a CAD view, else null.
GKT_ViewCAD* ActiveCadView();
// The active view's document when it is a CAD document, else null.
GKT_Doc* ActiveGktDoc();
// Opens a file or web address with the desktop's opener; the answer in the
// shell's codes (above 32 on success, 2 not found, 31 no opener).
int RunShellOpen(const std::string& target);
// The one message for help pages that are not there: the page as installed,
// relative to the program's folder ("WebHelp/Quarvel.htm"), or absolute
// where the help lies elsewhere.
std::string HelpNotInstalledText(const std::string& page);
// Opens a page installed with the program (relative to its folder, either
// separator, or absolute); a page that is not there is reported with
// HelpNotInstalledText. True when it opened.
bool OpenInstalledPage(const std::string& page, const std::string& caption);

// The prompt line's controls on a dialog bar of the frame's host.
class GKT_DialogBarPromptView : public GKT_PromptBarView {
public:
    explicit GKT_DialogBarPromptView(plat::DialogBarView& bar) : bar_(bar) {}
    bool control_exists(int id) const override { return bar_.control_exists(id); }
    std::string get_control_text(int id) const override { return bar_.get_control_text(id); }
    void set_control_text(int id, const std::string& text) override { bar_.set_control_text(id, text); }
    bool control_has_focus(int id) const override { return bar_.control_has_focus(id); }
    void focus_control(int id) override { bar_.focus_control(id); }
    void make_image_button(int id) override { bar_.make_image_button(id); }
    // The image from the application's resources, where the strip is no
    // toolbar on screen (the menu images), else from the bar's host.
    void set_button_image(int id, int toolbar_id, int command) override;
    plat::Rect get_bar_rect() const override { return bar_.get_bar_rect(); }
    plat::Rect get_control_rect(int id) const override { return bar_.get_control_rect(id); }
    void move_control(int id, const plat::Rect& rect) override { bar_.move_control(id, rect); }
    void repaint_bar() override { bar_.repaint_bar(); }
    plat::DialogBarView& bar() const { return bar_; }

private:
    plat::DialogBarView& bar_;
};

// The framework's MDI main window. It owns the prompt line, the status bar,
// the toolbars and the window-tab strip, and while it is open the undo/redo
// drop-down list. It routes toolbar drop-downs, tooltips with accelerator
// keys, help requests and the prompt line's Enter and Escape. A product frame
// derives from it and overrides the hooks below to register its toolbars,
// drop-down menus and help topics.
class GKT_MainFrame : public plat::MDIFrameWnd, public GKT_FrameServices, public CMDITabBarSite {
public:
    // The style of the window-tab strip: below the children, from two windows on.
    static constexpr unsigned kTabStyle = 6;
    // Tooltip texts are cut to this many characters.
    static constexpr std::size_t kMaxTipText = plat::ToolTipCtrl::text_buffer_size - 1;

    GKT_MainFrame();
    ~GKT_MainFrame() override;

    static constexpr plat::ClassInfo class_info{"GKT_MainFrame", nullptr, nullptr};
    virtual const plat::ClassInfo* GetRuntimeClass() const { return &class_info; }

    // Toolbars, then after_create; -1 when the window, register_toolbars or
    // set_dropdown_buttons fails (a toolbar that cannot be made does not).
    int OnCreate(plat::CreateContext* context) override;

    // The hooks.
    // The extensions of the program's document files; false: product string 0 alone.
    virtual bool get_document_extensions(std::vector<std::string>& extensions);
    // Text typed in the prompt line that the frame takes for itself.
    virtual bool is_developer_keyword(const std::string& text);
    // Registers toolbar resources with the toolbar manager; none by default.
    virtual bool register_toolbars();
    // Undo and Redo on toolbar 22004, the eraser on toolbar 22005.
    virtual bool set_dropdown_buttons();
    // The prompt line as a dialog bar; false when the host makes none.
    virtual bool create_prompt_bar();
    // Places the prompt line's controls after a size change; the default
    // aligns its edit with the coordinates pane.
    virtual void layout_prompt_bar();
    virtual void after_create();
    // The pop-up under a drop-down button, built in menu; null for none.
    virtual QXMenu* dropdown_menu(QXMenu& menu, unsigned command);
    // The help page below the help folder (0: what the user does now); the
    // default says the topic is missing and answers empty.
    virtual std::string help_topic(int help_id);
    virtual bool create_status_bar(const std::vector<unsigned>& indicators);

    void create_tab_bar();
    void init_undo_settings();
    void redock_toolbars();
    // Repaints a window with its background; nothing for null.
    void invalidate(plat::Wnd* window);
    void set_message_text(const std::string& text);
    void set_coordinates_text(const std::string& text) override;
    plat::Rect coordinates_pane_rect() const;
    bool is_in_print_preview() const { return in_print_preview_; }
    // Puts the accelerators' key texts behind the items of their commands.
    void add_accelerator_texts(QXMenu& menu) const;
    // The shortest key text of the command in the frame's accelerator table
    // (the first of equal length); false without a frame, a table or an entry.
    static bool accelerator_text(unsigned command, std::string& text, const plat::FrameWnd* frame);

    // HTML help in the desktop's browser.
    virtual void WinHelp(unsigned long data, unsigned command);
    void OnCommandHelp(unsigned long context);

    // The class library's operations.
    void OnSetPreviewMode(bool preview) override;
    void OnUpdateFrameTitle(bool add_to_title) override;
    void OnClose() override;
    // Unsaved work is kept for the next start to recover; nothing is asked.
    void OnEndSession(bool ending) override;
    void DestroyWindow() override;
    bool GetMessageString(unsigned id, std::string& text) const override;
    std::string GetToolTipText(unsigned id) override;  // the platform's slot: forwards to OnToolTipText
    void OnDrawStatusPane(int pane, plat::Dc& dc, const plat::Rect& rect) override;
    void OnStatusPaneMouse(int pane, const plat::MouseInput& mouse) override;
    void OnToolbarDropDown(int bar, unsigned command) override;

    // The message handlers.
    void OnSize(plat::Size size);
    void OnPromptEnter();
    void OnPromptEscape();
    void OnPromptMenu();
    void OnPromptMode(int mode);
    void OnUpdatePromptMode(plat::CmdUI& ui, int mode);
    // True when the wheel went to the active CAD view.
    bool OnMouseWheel(unsigned flags, int delta, plat::Point screen);
    // A toolbar button's tooltip: the undo/redo action names, the
    // accelerator, cut to the tooltip's buffer.
    std::string OnToolTipText(unsigned id);
    void OnUndoList(unsigned command);
    // The undo list's answer: the frame takes the focus back (which closes
    // the list) and the document undoes or redoes selected + 1 steps.
    void OnUndoListNotify(GKT_UndoListPopup& popup, unsigned command, int selected);
    // Before any message: toolbars re-flow once after the frame was resized,
    // unless a print preview shows.
    void PreTranslateMessage();

    void on_size(plat::Size size) override { OnSize(size); }
    void on_wheel(const plat::WheelInput& wheel) override;
    void on_frame_command(unsigned id) override;
    void on_frame_update(plat::CmdUI& ui) override;
    bool on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) override;
    void on_status_pane_mouse(int pane, const plat::MouseInput& mouse) override;
    void on_toolbar_dropdown(int bar, unsigned command) override;

    // The window-tab strip's place: a window along the notebook's bottom edge.
    plat::WindowHost* create_tab_bar_window(plat::Wnd& bar) override;
    void destroy_tab_bar_window(plat::Wnd& bar) override;
    void recalc_layout() override;

    GKT_PromptBar& get_prompt_bar() { return prompt_bar_; }
    GKT_StatusBar& get_status_bar() { return status_bar_; }
    GKT_ToolBarManager& get_toolbar_manager() { return toolbars_; }
    CMDITabsManager& get_tabs_manager() { return tabs_; }
    // Empty once the frame is gone: work posted for later asks it first.
    std::weak_ptr<GKT_MainFrame*> lifetime() const { return alive_; }
    // Null while the undo list is closed.
    GKT_UndoListPopup* undo_list_popup() const { return undo_popup_; }
    // The active CAD view and document of this frame.
    GKT_ViewCAD* active_cad_view() const;
    GKT_Doc* active_gkt_doc() const;

protected:
    // Makes the bar the prompt line: its edit, prompt text and, with a menu
    // id, its input-mode button; the drawings' states prompt through it.
    void install_prompt_bar(plat::DialogBarView& bar, int edit_id, int prompt_id, int menu_id, int mode_button_id);
    // The same through a view of the product's own, which may draw the
    // prompt in its own way.
    void install_prompt_bar(std::unique_ptr<GKT_DialogBarPromptView> view, int edit_id, int prompt_id, int menu_id,
                            int mode_button_id);
    // Null until a prompt bar is installed.
    GKT_DialogBarPromptView* prompt_view() const { return prompt_view_.get(); }

private:
    class ListPopup;

    void schedule_relayout();
    // The active drawing's prompts go to the prompt line, and its states
    // read typed points from there.
    void bind_prompt_line();
    void unbind_prompt_line();
    void show_bars_for_preview(bool preview);
    void close_undo_list();
    std::string product_string(int index) const;
    std::string registry_key(int index) const;
    // Shows the pop-up with its top-left corner at screen and runs the choice.
    void track_and_run(QXMenu& popup, plat::Point screen);

    GKT_PromptBar prompt_bar_;
    GKT_StatusBar status_bar_;
    GKT_ToolBarManager toolbars_;
    CMDITabsManager tabs_;
    bool in_print_preview_ = false;
    bool tabs_hidden_for_preview_ = false;
    GKT_UndoListPopup* undo_popup_ = nullptr;

    std::unique_ptr<GKT_DialogBarPromptView> prompt_view_;
    CMDITabBar* tab_bar_ = nullptr;
    // The toolbars and the prompt line that showed when a preview began.
    std::vector<int> bars_hidden_for_preview_;
    bool prompt_hidden_for_preview_ = false;
    // The undo list measures its texts here.
    std::unique_ptr<plat::Image> measure_image_;
    std::unique_ptr<plat::CairoDc> measure_dc_;
    // Posted relayouts hold this and do nothing once it has gone.
    std::shared_ptr<GKT_MainFrame*> alive_;
};
