#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/cad/view/framework_ids.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/view/view.h"
#include "framework/entities/view_mapper.h"
#include "plat/menu.h"
#include "plat/types.h"
#include "plat/window.h"

class CEntity;
class GKT_Event;
class GKT_FrameServices;
class GKT_StateMachine;
namespace plat {
class CmdTarget;
class Dc;
class ResourceChain;
}  // namespace plat


// The settings dialogs of GKT_View::settings_dialog.
enum : int { GKT_DIALOG_SCALE = 3, GKT_DIALOG_RULER = 4, GKT_DIALOG_LIMITS = 5 };

// The menu object a context menu is built in: a menu resource loaded by id,
// and its pop-ups found by text or position. The pop-ups belong to the object.
class GKT_ContextMenu {
public:
    virtual ~GKT_ContextMenu();
    // False when the resource cannot be found.
    virtual bool LoadMenu(int id) = 0;
    // Null when no pop-up has that text.
    virtual plat::Menu* FindPopupByText(const std::string& text) = 0;
    // Null when the item at the position is no pop-up.
    virtual plat::Menu* GetSubMenu(int position) = 0;
};

// A context menu built in the program's owner-drawn menu object from the
// menus of a resource chain; a pop-up is handed out as the menu to show.
class GKT_QXContextMenu : public GKT_ContextMenu {
public:
    // The chain is not owned; null: QXMenu's own chain.
    explicit GKT_QXContextMenu(const plat::ResourceChain* resources) : resources_(resources) {}
    bool LoadMenu(int id) override;
    plat::Menu* FindPopupByText(const std::string& text) override;
    plat::Menu* GetSubMenu(int position) override;
    QXMenu& menu() { return menu_; }

private:
    plat::Menu* show(const QXMenu* popup);

    const plat::ResourceChain* resources_;
    QXMenu menu_;
    plat::Menu shown_;
};

// The view's data tip: one tool over the whole view whose text the view
// replaces as the mouse moves. The toolkit side shows the text near the
// mouse while the tip is shown() and hears every change through the listener.
class GKT_DataTip {
public:
    // The tip's delays and width, as the view creates it.
    static constexpr int kMaxWidth = 32767;
    static constexpr int kAutoPopMs = 32767;
    static constexpr int kInitialMs = 50;
    static constexpr int kReshowMs = 50;

    using Listener = std::function<void(const GKT_DataTip&)>;
    void set_listener(Listener listener) { listener_ = std::move(listener); }

    void Activate(bool active);
    bool is_active() const { return active_; }
    void UpdateTipText(const std::string& text);
    const std::string& text() const { return text_; }
    void SetTipBkColor(plat::Colour colour);
    plat::Colour background() const { return background_; }
    // Hides the tip now; it shows again when its text is next replaced.
    void Pop();
    bool is_popped() const { return popped_; }
    // What the mouse did over the view: a button press pops the tip.
    void relay(const plat::MouseInput& input);
    // On screen: active, not popped and with a text.
    bool shown() const { return active_ && !popped_ && !text_.empty(); }

private:
    void changed();

    bool active_ = true;
    bool popped_ = false;
    std::string text_;
    plat::Colour background_ = 0xFFFFFF;
    Listener listener_;
};

// The view of a drawing: owns the world-to-device mapping of its window,
// draws the document's entities through the entity manager, turns every
// mouse and key message into an event for the document's state machine and
// records an undo step after every completed action, shows the current
// state's cursor and context menu (or the menu of the entity under the
// mouse), data tips, and carries the framework's view commands.
class GKT_ViewCAD : public GKT_View {
    PLAT_DECLARE_DYNCREATE(GKT_ViewCAD, GKT_View)

public:
    GKT_ViewCAD();
    ~GKT_ViewCAD() override;

    // The class library's operations.
    void OnInitialUpdate() override;
    // Repaints the whole view, as the class library's view does.
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* hint_object) override;
    void OnDraw(plat::Dc& dc) override;
    // The mapper shows the page while the job prints, the view after it.
    void OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) override;
    // The drawing prints and previews as it is shown.
    bool can_print() const override { return true; }
    void OnEndPrinting(plat::Dc& dc, plat::PrintInfo& info) override;
    // The end of a print preview; the printing work fills it.
    void OnEndPrintPreview() override;
    int settings_dialog(int kind) override;
    // True when the background was dealt with: erased while the off-screen
    // buffer is not ready, left alone otherwise (the paint covers it).
    bool OnEraseBkgnd(plat::Dc& dc);

    // The window's messages.
    void on_paint(plat::Dc& dc) override;
    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& key) override;
    void on_wheel(const plat::WheelInput& wheel) override;
    bool on_set_cursor(int hit_test, int mouse_message) override;
    void on_context_menu(plat::Point screen) override;
    void on_hover(plat::Point client, unsigned flags) override;
    void on_leave() override;
    // The guide lines of the object-snap tracking that pass by the pointer,
    // drawn over the view's picture and gone once the pointer moves on.
    void update_guides(plat::Point point);

    // The message handlers; each answers whether a state handled its event.
    bool OnLButtonDown(unsigned flags, plat::Point point);
    bool OnLButtonDblClk(unsigned flags, plat::Point point);
    bool OnLButtonUp(unsigned flags, plat::Point point);
    bool OnMButtonDown(unsigned flags, plat::Point point);
    bool OnMButtonUp(unsigned flags, plat::Point point);
    bool OnMouseMove(unsigned flags, plat::Point point);
    bool OnMouseWheel(unsigned flags, int delta, plat::Point screen);
    bool OnKeyDown(int key, int repeat, unsigned flags);
    bool OnKeyUp(int key, int repeat, unsigned flags);
    bool OnSetCursor(plat::Wnd* window, int hit_test, int mouse_message);
    void OnContextMenu(plat::Point screen);

    virtual GKT_ViewMapper* get_mapper() { return &mapper_; }
    // For derived views while they are constructed.
    GKT_ViewMapper* mapper_address() { return &mapper_; }
    // x, y: screen coordinates.
    virtual void show_context_menu(int x, int y);
    // The entity whose pop-up menu gave the command being executed; null otherwise.
    virtual CEntity* get_context_entity() const { return context_entity_; }
    virtual bool data_tip_text_at(std::string& text, plat::Point point);
    // The framework's cursors 50001 to 50006; false for any other id and for
    // a cursor whose resource cannot be loaded.
    virtual bool set_cursor_by_id(int cursor_id);
    // The current state's pop-up; null when no state names one.
    virtual plat::Menu* build_context_menu(GKT_ContextMenu& menu, int x, int y);
    // The pop-up of the entity under the point, which is selected while its
    // menu shows; null when there is none.
    virtual plat::Menu* entity_context_menu(GKT_ContextMenu& menu, int x, int y, CEntity*& entity);
    // A derived view's menu when neither the state nor an entity has one.
    virtual plat::Menu* extra_context_menu(GKT_ContextMenu& menu, int x, int y);
    // Before the pop-up shows.
    virtual void prepare_context_menu(plat::Menu& popup);

    // Dispatches the event; after an action it completed, records an undo
    // step under the action's name. True when a state handled the event.
    bool send_event(GKT_Event& event);
    // An event of the code alone, with the view and its mapper.
    void send_simple_event(int code);
    // The main frame passes keys (KEY_DOWN, KEY_UP) and wheel turns on.
    void relay_key(int code, int key, int repeat, unsigned flags);
    bool relay_wheel(unsigned flags, int delta, plat::Point screen);
    void track_mouse_hover();
    void update_data_tip(unsigned flags, plat::Point point);

    // The document as a CAD document; null before the view is added to one.
    GKT_Doc* get_cad_document() const;
    GKT_StateMachine* get_state_machine() const;
    GKT_Context& get_context() { return context_; }
    GKT_DataTip& data_tip() { return data_tip_; }
    bool is_tracking_hover() const { return hover_tracking_; }

    // Not owned; null: the services of the main frame found through the
    // view's frames.
    void set_frame_services(GKT_FrameServices* services) { frame_services_ = services; }
    GKT_FrameServices* frame_services() const;
    // Not owned; null: the application's resources.
    void set_resources(const plat::ResourceChain* resources);
    const plat::ResourceChain* resources() const;

protected:
    // The menu object of a context menu.
    virtual std::unique_ptr<GKT_ContextMenu> create_context_menu();
    // Where commands chosen in a context menu go: the main window, else the view.
    plat::CmdTarget& command_target();

private:
    void add_commands();
    // A drawing tool's state starts through the document, which shows hidden tools.
    void add_state_command(unsigned id, int state, bool tool = false);
    void add_data_tip_command(unsigned id, int mode);
    void add_option_command(unsigned id, int option);
    // Zoom commands give way to the scale dialog while the scale is fixed.
    void zoom_or_scale(const std::function<void()>& zoom);
    void zoom_all();
    void repaint_main_window();
    bool mouse_event(int code, unsigned flags, plat::Point point);
    bool key_event(int code, int key);
    void show_coordinates(const GKT_Event& move);
    // Updates the pop-up's items by the routing of their commands.
    void update_popup(plat::Menu& popup);
    int current_state() const;
    // Whether the cursor resource loads; asked once per id.
    bool cursor_loads(int resource_id);

    GKT_Context context_;
    bool hover_tracking_ = false;
    GKT_ViewMapper mapper_;
    // Where the label style is kept between sessions (the application's
    // store outlives its views); read at the first update, written when the
    // view goes. Null: nowhere.
    const plat::RegistryStore* label_store_ = nullptr;
    std::string label_key_;
    GKT_DataTip data_tip_;
    CEntity* context_entity_ = nullptr;
    GKT_FrameServices* frame_services_ = nullptr;
    const plat::ResourceChain* resources_ = nullptr;
    std::map<int, bool> cursor_loads_;
    // The entity a context menu was picked for, and its selection before.
    struct PickedEntity {
        CEntity* entity = nullptr;
        bool was_selected = false;
    } picked_;
    // The drag frame keeps the drawing as the view shows it now.
    bool kept_valid_ = false;
    // The pointer is over the view: its guide lines show.
    bool pointer_in_view_ = false;
};
