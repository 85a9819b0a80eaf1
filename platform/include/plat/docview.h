#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/command.h"
#include "plat/frame_host.h"
#include "plat/object.h"
#include "plat/resources.h"
#include "plat/window.h"

// The document/view model in the class library's terms: documents and their
// views, document templates, frame windows (a top-level frame, the MDI main
// frame and its child frames), the application with its new/open/save/close
// flows, the recent-file list and the command line. Everything on screen
// goes through the hosts of frame_host.h, so tests drive it without a display.
//
// Ownership: a template owns its documents, a frame its views, an MDI frame
// its child frames and the application its templates and top-level frames.
// A closed document or destroyed frame leaves its owner's lists at once and
// is deleted later (WinApp::OnIdle, WinApp::delete_closed), never while one
// of its own handlers may still be running.
namespace plat {

class DocTemplate;
class Document;
class FrameWnd;
class MDIChildWnd;
class MDIFrameWnd;
class RegistryStore;
class View;
class WinApp;

// Command and resource ids of the class library.
enum : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PAGE_SETUP = 57605,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE16 = 57631,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,
    AFX_IDW_TOOLBAR = 59392,
    AFX_IDW_STATUS_BAR = 59393,
    AFX_IDW_PANE_FIRST = 59648,
};

// What a frame needs to make its client: the view to create and the
// document it shows.
struct CreateContext {
    std::function<std::unique_ptr<View>()> new_view;  // empty: no view
    Document* current_doc = nullptr;
    DocTemplate* new_doc_template = nullptr;
    FrameWnd* current_frame = nullptr;
};

// A view is a window that shows a document.
class View : public Object, public Wnd, public CmdTarget {
public:
    static constexpr ClassInfo class_info{"CView", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    View() = default;
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Null until the view is added to a document.
    Document* GetDocument() const { return document_; }
    // The frame that made the view; null for a view outside frames.
    FrameWnd* GetParentFrame() const { return frame_; }

    // sender: the window that caused the change, or null; hint and
    // hint_object say what changed (0 and null: everything).
    virtual void OnUpdate(Wnd* sender, long hint, Object* hint_object);
    // Once, when the frame first shows: OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The view became (or stopped being) its frame's active view.
    virtual void OnActivateView(bool activate, View* activate_view, View* deactive_view);
    // A key before the frames' accelerators see it, while the view is its
    // MDI child's active view; true when the view used it.
    virtual bool PreTranslateKey(const KeyInput&, KeyModifiers) { return false; }

    // The view's own map, then its document's chain.
    bool OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) override;

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
    friend class Document;
    friend class FrameWnd;
    Document* document_ = nullptr;
    FrameWnd* frame_ = nullptr;
};

class Document : public Object, public CmdTarget {
public:
    static constexpr ClassInfo class_info{"CDocument", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // Handles ID_FILE_CLOSE, ID_FILE_SAVE and ID_FILE_SAVE_AS.
    Document();
    // Detaches the views that are still added; they are not owned.
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Empty the document for a new file: no path, not modified.
    virtual bool OnNewDocument();
    // The base empties the document and checks that the file can be read;
    // a file that cannot is reported and gives false.
    virtual bool OnOpenDocument(const std::filesystem::path& path);
    virtual bool OnSaveDocument(const std::filesystem::path& path);
    // Closes every frame showing the document, empties it and hands it back
    // to its template, which deletes it later.
    virtual void OnCloseDocument();
    // Frees the document's data; the base has none.
    virtual void DeleteContents();

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    const std::string& GetTitle() const { return title_; }
    // Also retitles the frames showing the document.
    virtual void SetTitle(const std::string& title);
    const std::filesystem::path& GetPathName() const { return path_; }
    // Also sets the title to the file name when set_title is true.
    virtual void SetPathName(const std::filesystem::path& path, bool set_title = true);

    // A view belongs to one document at a time; adding moves it here.
    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& GetViews() const { return views_; }

    // OnUpdate of every view but the sender, in the order they were added.
    virtual void UpdateAllViews(Wnd* sender, long hint, Object* hint_object);

    // Null for a document outside templates.
    DocTemplate* GetDocTemplate() const { return template_; }

    // When modified, asks "Save changes to %1?" (Yes/No/Cancel) and saves on
    // Yes. False when the user cancelled or the save failed: the document
    // stays open as it is.
    virtual bool SaveModified();
    // Save, or Save As when the document has no file or its file cannot be written.
    virtual bool DoFileSave();
    // path empty: asks for a file (Save As). replace: the document takes the
    // new path. A failed save leaves any file at the path alone.
    virtual bool DoSave(const std::filesystem::path& path, bool replace = true);
    // True when another frame still shows the document, else SaveModified.
    virtual bool CanCloseFrame(FrameWnd* frame);
    // Before a frame showing the document closes.
    virtual void PreCloseFrame(FrameWnd* frame);
    // After a view was added or removed: the last view of a document in a
    // template going closes the document (with auto-delete on); otherwise
    // the frames are numbered and retitled.
    virtual void OnChangedViewList();
    // Numbers the frames of a document shown in more than one (":1", ":2")
    // and updates their titles.
    void UpdateFrameCounts();

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    bool auto_delete() const { return auto_delete_; }
    void set_auto_delete(bool on) { auto_delete_ = on; }
    // True once OnCloseDocument ran.
    bool is_closed() const { return closed_; }

    // The own map, then the template's.
    bool OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) override;

private:
    friend class DocTemplate;
    inline static const ClassRegistrar plat_class_registrar_{class_info};
    std::vector<View*> views_;
    std::string title_;
    std::filesystem::path path_;
    DocTemplate* template_ = nullptr;
    bool modified_ = false;
    bool auto_delete_ = true;
    bool closing_ = false;
    bool closed_ = false;
};

// Makes a document type's documents, frames and views, and keeps its open
// documents. The document string holds seven parts separated by "\n":
// window title, document name, name for File New, filter name, filter
// extension (with its dot), file type id and file type name.
class DocTemplate : public CmdTarget {
public:
    enum DocStringIndex : int {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };
    enum Confidence : int {
        noAttempt = 0,
        maybeAttemptForeign = 1,
        maybeAttemptNative = 2,
        yesAttemptForeign = 3,
        yesAttemptNative = 4,
        yesAlreadyOpen = 5,
    };

    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    // resource_id: the frames' resources (title, accelerators).
    DocTemplate(unsigned resource_id, std::string doc_string, DocumentFactory make_document, FrameFactory make_frame,
                ViewFactory make_view);
    ~DocTemplate() override;

    unsigned resource_id() const { return resource_id_; }
    const std::string& doc_string() const { return doc_string_; }
    // False when the string has no such part; an empty part gives true.
    virtual bool GetDocString(std::string& text, DocStringIndex index) const;
    // "<filter name>|*<ext>|", or empty when the template has no filter.
    std::string filter() const;

    WinApp* app() const { return app_; }
    void set_app(WinApp* app) { app_ = app; }

    // The menu and accelerators of the template's frames while one of them
    // is active; not owned, null: the main frame's own.
    const Menu* shared_menu() const { return shared_menu_; }
    void set_shared_menu(const Menu* menu) { shared_menu_ = menu; }
    const AccelTable* shared_accelerators() const { return shared_accel_; }
    void set_shared_accelerators(const AccelTable* table) { shared_accel_ = table; }

    // yesAlreadyOpen (match set) for an open document of that file;
    // yesAttemptNative when the extension equals the filter extension without
    // regard to case; yesAttemptForeign otherwise.
    virtual Confidence MatchDocType(const std::filesystem::path& path, Document*& match) const;

    // path empty: a new document titled by SetDefaultTitle. Opened documents
    // get the path and go to the recent-file list. Null when the document or
    // its frame could not be made (reported) or the document refused to open.
    virtual Document* OpenDocumentFile(const std::filesystem::path& path, bool make_visible = true);
    // A new document added to the template; null when the factory gave none.
    virtual Document* CreateNewDocument();
    // A frame made and created for the document; null when it could not be.
    virtual FrameWnd* CreateNewFrame(Document* document, FrameWnd* other);
    virtual void InitialUpdateFrame(FrameWnd* frame, Document* document, bool make_visible = true);
    // The document name and the next untitled number ("Model1"), or
    // "Untitled" without a document name.
    virtual void SetDefaultTitle(Document* document);

    Document* AddDocument(std::unique_ptr<Document> document);
    // Takes the document off the open list; it is deleted by delete_closed_documents.
    void RemoveDocument(Document* document);
    std::vector<Document*> GetDocuments() const;
    bool SaveAllModified();
    void CloseAllDocuments(bool end_session);
    void delete_closed_documents();

private:
    unsigned resource_id_;
    std::string doc_string_;
    DocumentFactory make_document_;
    FrameFactory make_frame_;
    ViewFactory make_view_;
    WinApp* app_ = nullptr;
    const Menu* shared_menu_ = nullptr;
    const AccelTable* shared_accel_ = nullptr;
    int untitled_count_ = 0;
    std::vector<std::unique_ptr<Document>> documents_;
    std::vector<std::unique_ptr<Document>> closed_;
};

// A frame window: views, the active view, title, bars and the command
// routing of the class library (active view, its document, the document's
// template, the frame, then the application).
class FrameWnd : public Wnd, public CmdTarget, public FrameListener {
public:
    FrameWnd();
    ~FrameWnd() override;

    WinApp* app() const { return app_; }
    void set_app(WinApp* app) { app_ = app; }

    // Not owned; the frame becomes the host's listener. Null detaches.
    void attach_frame_host(FrameHost* host);
    FrameHost* frame_host() const { return frame_host_; }
    // A disabled frame takes no commands, keys or close requests from its
    // host while a long operation keeps the thread; answers the previous state.
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const { return enabled_; }
    // True when the host shows at least one of its toolbars.
    bool any_toolbar_visible() const;

    // Creates the frame from its resources: the title (the first part of the
    // string resource_id) and the accelerator table resource_id, when the
    // application has them; then OnCreate. False when creation failed; the
    // frame is then destroyed.
    virtual bool LoadFrame(unsigned resource_id, CreateContext* context = nullptr);
    unsigned resource_id() const { return resource_id_; }
    // 0, or -1 to fail creation. The base makes the client (OnCreateClient).
    virtual int OnCreate(CreateContext* context);
    // The base makes the context's view, if it names one.
    virtual bool OnCreateClient(CreateContext* context);
    // A view for the context's document in a window of the frame; null when
    // the context names no view.
    View* CreateView(CreateContext& context, unsigned id = AFX_IDW_PANE_FIRST);
    std::vector<View*> views() const;

    View* GetActiveView() const { return active_view_; }
    // notify: the views hear OnActivateView.
    void SetActiveView(View* view, bool notify = true);
    virtual Document* GetActiveDocument() const;
    // The frame whose view commands go to: this frame, or an MDI frame's active child.
    virtual FrameWnd* GetActiveFrame() { return this; }

    // Makes the first view active, gives every view OnInitialUpdate and
    // shows the frame (the main window with the application's show command).
    void InitialUpdateFrame(Document* document, bool make_visible);
    // -1: shown normally when hidden, restored when minimised.
    virtual void ActivateFrame(int show_command = -1);
    // The window text: "<document>[:n] - <title>", or the title alone.
    virtual void OnUpdateFrameTitle(bool add_to_title);

    // The menu bar to show: the base shows the frame's own.
    virtual void OnUpdateFrameMenu();

    // The frame enters (true) or leaves a print preview, which then fills its
    // client area. The base only notes it; frames hide and restore their bars.
    virtual void OnSetPreviewMode(bool preview) { in_preview_ = preview; }
    bool in_preview_mode() const { return in_preview_; }

    // The frame's own title (from its resource, or set).
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // What the window shows in its caption or tab; a change goes to the host.
    const std::string& GetWindowText() const { return window_text_; }
    void SetWindowText(const std::string& text);
    // 0 when the frame is its document's only one, else its 1-based number.
    int window_number() const { return window_number_; }
    void set_window_number(int n) { window_number_ = n; }

    // The class library's close: a main window saves and closes every
    // document first; a frame showing the last views of a document closes
    // the document, after asking to save it.
    virtual void OnClose();
    // The session ends (the program is asked to end by a signal): a main
    // window closes every document without a question, then itself.
    virtual void OnEndSession(bool ending);
    // Detaches and destroys the views and the window; the object is deleted later.
    virtual void DestroyWindow();
    bool is_destroyed() const { return destroyed_; }

    bool OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) override;

    // The frame's accelerators (also handed to the host) and its menu bar.
    void set_accelerator_table(AccelTable table);
    const AccelTable* GetDefaultAccelerator() const;
    void set_menu(const Menu* menu);
    const Menu* menu() const { return menu_; }
    // Accelerators: a matching key runs its command (when not disabled).
    virtual bool PreTranslateKey(const KeyInput& key, KeyModifiers modifiers);

    // A toolbar on the host; its buttons are updated on idle. The toolbar's
    // index, or -1 when there is no host or the host could not make it.
    int add_toolbar(const ToolbarSpec& spec);
    const std::vector<ToolbarSpec>& toolbars() const { return toolbars_; }
    // The status bar with these indicators: each id's text from the string
    // table (id 0: the stretching message pane). False, with no status bar,
    // when an indicator has no string or the host made no bar.
    bool set_indicators(const std::vector<unsigned>& ids);
    const std::vector<StatusPane>& status_panes() const { return panes_; }
    // Pane index of an indicator, -1 when it is not one.
    int CommandToIndex(unsigned id) const;
    void SetPaneInfo(int pane, const StatusPane& info);
    void SetPaneText(int pane, const std::string& text);
    // Text of the message pane.
    void SetMessageText(const std::string& text);

    // Menus are enabled by the class library's rule (on by default).
    bool auto_menu_enable() const { return auto_menu_enable_; }
    void set_auto_menu_enable(bool on) { auto_menu_enable_ = on; }
    // Asks the handlers for every toolbar button and status pane and hands
    // what changed to the host.
    void OnIdleUpdateCmdUI();

    // The status-bar prompt of a command: its string up to the line break.
    virtual bool GetMessageString(unsigned id, std::string& text) const;
    // The tooltip of a toolbar button: its string after the line break.
    virtual std::string GetToolTipText(unsigned id);
    virtual void OnDrawStatusPane(int, Dc&, const Rect&) {}
    virtual void OnStatusPaneMouse(int, const MouseInput&) {}
    virtual void OnToolbarDropDown(int, unsigned) {}

    void on_frame_command(unsigned id) override;
    void on_frame_update(CmdUI& ui) override;
    bool on_frame_key(const KeyInput& key, KeyModifiers modifiers) override;
    void on_frame_close() override;
    void on_child_activated(ChildHost&) override {}
    void on_child_close(ChildHost&) override {}
    void on_status_pane_mouse(int pane, const MouseInput& mouse) override;
    void on_draw_status_pane(int pane, Dc& dc, const Rect& rect) override;
    void on_toolbar_dropdown(int bar, unsigned command) override;
    std::string on_tooltip_text(unsigned command) override;
    std::string on_message_string(unsigned id) override;

protected:
    // Puts the window text on screen: the frame host's title.
    virtual void show_window_text(const std::string& text);
    // Where the frame's views get their windows.
    virtual WindowHost* create_view_host(Wnd& view, unsigned id);
    virtual void destroy_view_host(Wnd& view);
    // The targets after the frame's own map; the base: the application.
    virtual bool route_after_frame(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info);
    // Detaches every view from its document and its window.
    void destroy_views();
    // The application's resources; null without an application.
    const ResourceChain* resources() const;
    void mark_destroyed() { destroyed_ = true; }
    // Views and host let go, without telling the owner (destruction).
    void teardown();

private:
    struct ButtonState {
        bool known = false;
        bool enabled = true;
        int check = 0;
    };

    WinApp* app_ = nullptr;
    FrameHost* frame_host_ = nullptr;
    unsigned resource_id_ = 0;
    std::vector<std::unique_ptr<View>> views_;
    View* active_view_ = nullptr;
    std::string title_;
    std::string window_text_;
    int window_number_ = 0;
    bool destroyed_ = false;
    bool auto_menu_enable_ = true;
    bool enabled_ = true;
    bool in_preview_ = false;
    AccelTable accelerators_;
    const Menu* menu_ = nullptr;
    std::vector<ToolbarSpec> toolbars_;
    std::vector<int> toolbar_handles_;
    std::vector<std::vector<ButtonState>> button_states_;
    std::vector<StatusPane> panes_;
};

// The MDI main frame: a notebook of child frames, one of them active.
class MDIFrameWnd : public FrameWnd {
public:
    // Handles the window commands: new window, and arrange, cascade and tile
    // (nothing to do in a notebook).
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    MDIChildWnd* MDIGetActive() const { return active_; }
    void MDIActivate(MDIChildWnd* child);
    // The next (or previous) child in notebook order, wrapping.
    void MDINext(bool previous = false);
    // In the order they were made.
    std::vector<MDIChildWnd*> children() const;
    // The frame owns its children; returns the child.
    MDIChildWnd* adopt_child(std::unique_ptr<MDIChildWnd> child);

    FrameWnd* GetActiveFrame() override;
    bool OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) override;
    // The own map, then the application: the rest of a child's route.
    bool route_after_child(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info);
    void OnUpdateFrameTitle(bool add_to_title) override;
    // The menu bar of the active child's template, or the frame's own.
    void OnUpdateFrameMenu() override;
    // The active child's template accelerators first, then the frame's.
    bool PreTranslateKey(const KeyInput& key, KeyModifiers modifiers) override;
    // A second frame for the active child's document.
    void OnWindowNew();
    // The children go first.
    void DestroyWindow() override;
    void delete_closed_children();

    void on_child_activated(ChildHost& child) override;
    void on_child_close(ChildHost& child) override;

private:
    friend class MDIChildWnd;
    void child_destroyed(MDIChildWnd* child);
    MDIChildWnd* child_of(const ChildHost& host) const;

    std::vector<std::unique_ptr<MDIChildWnd>> children_;
    // Most recently active first; where the activation goes when a child closes.
    std::vector<MDIChildWnd*> activation_order_;
    std::vector<std::unique_ptr<MDIChildWnd>> closed_;
    MDIChildWnd* active_ = nullptr;
};

// A child frame: a page of its MDI frame's notebook.
class MDIChildWnd : public FrameWnd {
public:
    MDIChildWnd();
    ~MDIChildWnd() override;

    MDIFrameWnd* GetMDIFrame() const { return mdi_frame_; }
    // Null while the child is not on screen (no host, or before LoadFrame).
    ChildHost* child_host() const { return child_host_; }
    // From its first activation on: a frame made for a document that is
    // still being read is not shown yet, nor is one whose reading failed.
    bool IsWindowVisible() const { return shown_; }

    // Adds the page to the MDI frame's notebook, then creates the frame.
    bool LoadFrame(unsigned resource_id, CreateContext* context = nullptr) override;
    void ActivateFrame(int show_command = -1) override;
    // The page's title: "<document>[:n]"; the MDI frame's title is updated first.
    void OnUpdateFrameTitle(bool add_to_title) override;
    void DestroyWindow() override;
    void MDIActivate();
    // The child was activated (activate true) or another one was. The base
    // tells the active views.
    virtual void OnMDIActivate(bool activate, MDIChildWnd* activated, MDIChildWnd* deactivated);

    // The template that made the frame (its menu bar and accelerators), else
    // that of the active view's document; null when there is neither.
    DocTemplate* active_template() const;

protected:
    void show_window_text(const std::string& text) override;
    WindowHost* create_view_host(Wnd& view, unsigned id) override;
    void destroy_view_host(Wnd& view) override;
    bool route_after_frame(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) override;

private:
    friend class MDIFrameWnd;
    // Views and notebook page let go, without telling the MDI frame.
    void leave_notebook();

    MDIFrameWnd* mdi_frame_ = nullptr;
    ChildHost* child_host_ = nullptr;
    DocTemplate* frame_template_ = nullptr;
    bool shown_ = false;
};

// Per-user settings of the application ("profile"): sections under the
// application's key in the registry store.
class Profile {
public:
    Profile() = default;
    // key: the application's key path under HKEY_CURRENT_USER.
    Profile(const RegistryStore* store, std::string key) : store_(store), key_(std::move(key)) {}

    bool valid() const { return store_ != nullptr && !key_.empty(); }
    const std::string& key() const { return key_; }
    std::string section_key(std::string_view section) const;

    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view fallback = std::string_view()) const;
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) const;
    unsigned GetProfileInt(std::string_view section, std::string_view entry, unsigned fallback) const;
    bool WriteProfileInt(std::string_view section, std::string_view entry, unsigned value) const;
    bool DeleteProfileSection(std::string_view section) const;

private:
    const RegistryStore* store_ = nullptr;
    std::string key_;
};

// The class library's recent-file list: a fixed number of entries, newest
// first, kept in a profile section as "File1", "File2", ... (the format's
// "%d" is the 1-based entry number).
class RecentFileList {
public:
    RecentFileList(unsigned start, std::string section, std::string entry_format, int size,
                   int max_display_length = 30);
    virtual ~RecentFileList();

    int GetSize() const { return static_cast<int>(entries_.size()); }
    // Empty text for a free entry or an index outside the list.
    const std::string& operator[](int index) const;
    const std::vector<std::string>& entries() const { return entries_; }
    bool empty() const;
    unsigned start() const { return start_; }
    const std::string& section() const { return section_; }
    const std::string& entry_format() const { return entry_format_; }
    int max_display_length() const { return max_display_length_; }
    // The entry's name under the section ("File3" for index 2).
    std::string entry_name(int index) const;

    // The path made absolute goes to the top; an equal entry moves up,
    // otherwise the oldest entry drops off.
    virtual void Add(const std::string& path);
    virtual void Remove(int index);
    virtual void ReadList(const Profile& profile);
    // Replaces the section with the entries that are not free.
    virtual bool WriteList(const Profile& profile) const;

    // The entry as a menu shows it: the file name alone when it lies in
    // cur_dir (a folder ending in a separator), else the path shortened to
    // the display length ("/home/.../models/a.fea"); with at_least_name the
    // file name is kept even when it alone is too long. False for a free entry.
    virtual bool GetDisplayName(std::string& name, int index, const std::string& cur_dir,
                                bool at_least_name = true) const;
    // The menu texts of the entries up to the first free one: "&1 name", with
    // every "&" of the name doubled and the number (start + index + 1) % 10.
    std::vector<std::string> menu_texts(const std::string& cur_dir) const;

private:
    unsigned start_;
    std::string section_;
    std::string entry_format_;
    int max_display_length_;
    std::vector<std::string> entries_;
};

// "/home/a/b/c/x.fea" shortened to at most max characters: the first folder,
// "/…", and as many of the last folders as fit; else "…/" and the file
// name, or the name alone; a name longer than max keeps its first and last
// characters around "…" (nothing, without at_least_name).
std::string AbbreviateName(const std::string& path, int max, bool at_least_name);

// What the command line asks for.
class CommandLineInfo {
public:
    enum ShellCommand : int {
        FileNew = 0,
        FileOpen = 1,
        FilePrint = 2,
        FilePrintTo = 3,
        FileDDE = 4,
        AppUnregister = 5,
        FileNothing = -1,
    };

    virtual ~CommandLineInfo() = default;
    // One argument: flag when it was a switch (given without its "-" or "/").
    virtual void ParseParam(const std::string& param, bool flag, bool last);

    ShellCommand shell_command = FileNew;
    bool show_splash = true;
    bool run_embedded = false;
    bool run_automated = false;
    std::string file_name;
    std::string printer_name;
    std::string driver_name;
    std::string port_name;
};

// Hands each argument after the program's name to info.ParseParam. A switch
// begins with "-", or with "/" followed by a switch name the class library
// knows ("dde", "p", "pt", "Embedding", "Automation", "Unregister",
// "Unregserver"); any other argument beginning with "/" is an absolute path.
void ParseCommandLine(CommandLineInfo& info, int argc, const char* const* argv);

// The application: templates, the main window, the file commands, the
// recent-file list, the per-user profile and the command line.
class WinApp : public CmdTarget {
public:
    // Handles ID_APP_EXIT and the recent-file commands (ID_FILE_MRU_FILE1 to 16).
    explicit WinApp(std::string app_name = std::string());
    ~WinApp() override;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    virtual bool InitInstance();
    // Writes the profile settings; returns the exit code.
    virtual int ExitInstance();

    // The application's name: as given, else string AFX_IDS_APP_TITLE.
    std::string app_name() const;
    void set_app_name(std::string name) { app_name_ = std::move(name); }

    ResourceChain& resources() { return resources_; }
    const ResourceChain& resources() const { return resources_; }

    // The store is not owned. The profile lives under
    // "Software\\<registry key>\\<application name>".
    void set_registry_store(const RegistryStore* store) { store_ = store; }
    const RegistryStore* registry_store() const { return store_; }
    void SetRegistryKey(std::string key) { registry_key_ = std::move(key); }
    const std::string& registry_key() const { return registry_key_; }
    Profile profile() const;

    // A message box captioned with the application's name; without an icon
    // in flags, the class library's exclamation icon.
    int DoMessageBox(const std::string& text, unsigned flags) const;

    DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> doc_template);
    std::vector<DocTemplate*> templates() const;

    FrameWnd* main_window() const { return main_window_; }
    FrameWnd* set_main_window(std::unique_ptr<FrameWnd> frame);
    // The application owns its top-level frames; returns the frame.
    FrameWnd* adopt_frame(std::unique_ptr<FrameWnd> frame);
    // How the main window is shown first (-1: as the frame decides).
    int cmd_show() const { return cmd_show_; }
    void set_cmd_show(int show_command) { cmd_show_ = show_command; }

    // A new document of the only template with a File New name; with more,
    // of the one choose_new_template picks.
    virtual void OnFileNew();
    // Asks for a file through the common file dialog and opens it.
    virtual void OnFileOpen();
    // The best template by MatchDocType opens the file; an open document of
    // the file is activated instead. Null when nothing was opened.
    virtual Document* OpenDocumentFile(const std::filesystem::path& path);
    // Index into candidates, or -1 to cancel; the base takes the first.
    virtual int choose_new_template(const std::vector<DocTemplate*>& candidates);
    // The file dialog of the file commands: the templates' filters (or only
    // doc_template's) and "All Files (*.*)". name: in, the proposed file; out,
    // the chosen one. False when cancelled.
    virtual bool DoPromptFileName(std::filesystem::path& name, const std::string& title, unsigned flags, bool open,
                                  DocTemplate* doc_template);
    bool SaveAllModified();
    void CloseAllDocuments(bool end_session);

    // Makes the recent-file list ("Recent File List", "File%d") and reads it.
    void LoadStdProfileSettings(int max_mru = 4);
    void SaveStdProfileSettings();
    RecentFileList* recent_file_list() const { return recent_.get(); }
    virtual void AddToRecentFileList(const std::string& path);
    // Opens the entry; an entry that does not open leaves the list.
    virtual bool OnOpenRecentFile(unsigned id);
    // Closes the main window (which may be refused).
    void OnAppExit();

    void ParseCommandLine(CommandLineInfo& info, int argc, const char* const* argv) {
        plat::ParseCommandLine(info, argc, argv);
    }
    // False when the program should end (printing, or no main window).
    virtual bool ProcessShellCommand(CommandLineInfo& info);
    // "[open(\"path\")]" with quotes and backslashes escaped: shows the main
    // window and opens the file. False for a command it does not know.
    virtual bool OnDDECommand(const std::string& command);

    // Idle time: deletes what was closed and updates the bars. True when
    // more idle calls are wanted.
    virtual bool OnIdle(long count);
    void delete_closed();

    void PostQuitMessage(int code);
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }

private:
    friend class FrameWnd;
    void frame_destroyed(FrameWnd* frame);

    std::string app_name_;
    ResourceChain resources_;
    const RegistryStore* store_ = nullptr;
    std::string registry_key_;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::vector<std::unique_ptr<FrameWnd>> frames_;
    std::vector<std::unique_ptr<FrameWnd>> closed_frames_;
    FrameWnd* main_window_ = nullptr;
    std::unique_ptr<RecentFileList> recent_;
    int cmd_show_ = -1;
    int dde_cmd_show_ = -1;
    bool dde_pending_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

// The application's DoMessageBox; without an application, the same box with
// no caption.
int app_message_box(const WinApp* app, const std::string& text, unsigned flags);

}  // namespace plat
