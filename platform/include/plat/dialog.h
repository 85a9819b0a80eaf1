#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/object.h"
#include "plat/types.h"
#include "plat/window.h"

// Dialogs in the class library's terms, without a toolkit: a template of
// controls in dialog units, the dialog with the state of every control kept in
// the model, data exchange with the class library's checks and messages, and
// a runner that puts a dialog on screen (the wx adapter) or plays a user's
// script (tests). Controls are windows of their own (DlgItem), which a
// control class can subclass (ControlWnd) to draw them, follow the mouse or
// take their notifications.
namespace plat {

class Dialog;
class DlgItem;
class ControlWnd;
class DataExchange;
class ImageList;
class ToolTipCtrl;

// Window, dialog and control styles.
enum : unsigned {
    WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000,
    WS_THICKFRAME = 0x00040000,  // a dialog the user can resize
    WS_VSCROLL = 0x00200000,
    WS_BORDER = 0x00800000,
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
    DS_MODALFRAME = 0x80,
    DS_CONTEXTHELP = 0x2000,
    WS_EX_CONTEXTHELP = 0x400,
    // The project's own: a window without the desktop's title bar, whose
    // dialog draws a caption of its own in its client area and places and
    // sizes the window itself (the roll-ups).
    WS_EX_OWNCAPTION = 0x80000000,
};

enum : unsigned {
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,
    BS_MULTILINE = 0x2000,
    BS_NOTIFY = 0x4000,
};

enum : unsigned {
    ES_MULTILINE = 0x4,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    ES_WANTRETURN = 0x1000,
    ES_NUMBER = 0x2000,
};

enum : unsigned {
    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_TYPEMASK = 0x1F,
    SS_NOTIFY = 0x100,
    SS_CENTERIMAGE = 0x200,
};

// A combo box drawn by its owner (CBS_OWNERDRAWFIXED or CBS_OWNERDRAWVARIABLE)
// is drawn by its control class, item by item (DrawItem), and drops its list
// as a pop-up list of its own (WindowHost::track_popup_list).
enum : unsigned {
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_TYPEMASK = 0x3,
    CBS_OWNERDRAWFIXED = 0x10,
    CBS_OWNERDRAWVARIABLE = 0x20,
    CBS_SORT = 0x100,
    CBS_HASSTRINGS = 0x200,
};
enum : unsigned { LBS_NOTIFY = 0x1, LBS_SORT = 0x2 };
enum : unsigned { LVS_REPORT = 0x1, LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_NOCOLUMNHEADER = 0x4000 };
enum : unsigned { LVS_EX_CHECKBOXES = 0x4, LVS_EX_FULLROWSELECT = 0x20 };
// A list view row's states, its image lists and the rows GetNextItem looks for.
// With check boxes the state image is 1 unchecked, 2 checked.
enum : unsigned { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_STATEIMAGEMASK = 0xF000 };
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned index) { return index << 12; }
// What LVN_ITEMCHANGED says changed.
enum : unsigned { LVIF_STATE = 0x8 };
enum : int { LVSIL_NORMAL = 0, LVSIL_SMALL = 1 };
enum : unsigned { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
enum : unsigned { UDS_WRAP = 0x1, UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4, UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20 };

enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };
enum : int { CB_ERR = -1, LB_ERR = -1 };

// Notification codes of WM_COMMAND and WM_NOTIFY.
enum : int {
    BN_CLICKED = 0,
    BN_DOUBLECLICKED = 5,
    STN_CLICKED = 0,
    STN_DBLCLK = 1,
    EN_SETFOCUS = 0x100,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    UDN_DELTAPOS = -722,
    TCN_SELCHANGE = -551,
    // A list view row's state changed by the user; pos and item hold the
    // row, old_state and new_state its states (changed: LVIF_STATE).
    LVN_ITEMCHANGED = -101,
    // Answering non-zero keeps the selected tab.
    TCN_SELCHANGING = -552,
};

// A dialog's vertical scroll bar: the requests it sends (WM_VSCROLL) and its
// state. The position runs from min to max - page + 1, as the toolkit's.
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};

// WM_GETDLGCODE answers the dialog manager reads.
enum : unsigned { DLGC_WANTALLKEYS = 0x4, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_BUTTON = 0x2000 };

// Owner-draw item states.
// ODS_COMBOBOXEDIT: a combo box's selection field, not a row of its list.
enum : unsigned { ODS_SELECTED = 0x1, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10, ODS_COMBOBOXEDIT = 0x1000 };

// List-view hit-test flags.
enum : unsigned { LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEMSTATEICON = 0x8 };

enum : unsigned { SC_CONTEXTHELP = 0xF180 };
enum : unsigned { HELP_CONTEXT = 0x1 };
enum : int { HELPINFO_WINDOW = 1, HELPINFO_MENUITEM = 2 };
// Help contexts of dialogs are this base plus the dialog's help id.
constexpr unsigned long HID_BASE_RESOURCE = 0x20000;

// The class library's data-exchange prompts (string resource ids).
enum : int {
    AFX_IDP_PARSE_INT = 61712,
    AFX_IDP_PARSE_REAL = 61713,
    AFX_IDP_PARSE_INT_RANGE = 61714,
    AFX_IDP_PARSE_REAL_RANGE = 61715,
    AFX_IDP_PARSE_STRING_SIZE = 61716,
    AFX_IDP_PARSE_RADIO_BUTTON = 61717,
    AFX_IDP_PARSE_UINT = 61719,
};

// The prompt's text with "%1" and "%2" where the values go; empty for other ids.
std::string data_exchange_prompt(int prompt_id);
// The prompt with %1 and %2 replaced.
std::string format_prompt(int prompt_id, const std::string& first, const std::string& second = std::string());

// System colours. The defaults are fixed; the adapter may install the theme's.
enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
};
Colour GetSysColor(int index);
// Replaces one system colour (index 0..30); the previous value is answered.
Colour set_sys_color(int index, Colour colour);
// The contrast of two colours as the web's accessibility rules measure it:
// 1 for equal colours, 21 for black on white.
double contrast_ratio(Colour a, Colour b);
// Text on the background: the preferred colour when it stands out by at
// least 4.5 to 1, else black or white, whichever stands out more.
Colour readable_text_colour(Colour background, Colour preferred);

// The application's help engine: WinHelp (data, command). The application
// installs its handler; without one, help requests do nothing.
using WinHelpHandler = std::function<void(unsigned long data, unsigned command)>;
WinHelpHandler set_win_help_handler(WinHelpHandler handler);
void win_help(unsigned long data, unsigned command);

// A window's identity, as the toolkit's window handles give it: unique for
// the life of the process, 0 for none. Dialogs and their controls get one
// when their window is created and lose it when it is destroyed.
using WindowHandle = std::uint64_t;
// The live window of the handle, or null.
Wnd* window_from_handle(WindowHandle handle);
// The handle of a dialog, a control or a control class's control; 0 for
// other windows and for windows that do not exist.
WindowHandle handle_of(const Wnd* window);

// The font of dialogs: 8 points of "MS Shell Dlg" on the 96-dpi screen.
Font dialog_font();

// The system's sizes of window parts; 0 for an index it does not know.
enum : int { SM_CXVSCROLL = 2 };
int GetSystemMetrics(int index);

// Control kinds of a template. The kind gives the window class and the type
// bits of the style.
enum class ControlKind : int {
    static_text,
    edit,
    push_button,
    default_push_button,
    check_box,
    three_state,
    radio,
    group_box,
    combo_box,
    list_box,
    list_view,
    spin,
    owner_draw_button,
    // A tab strip drawn by the platform; the controls of its pages are
    // siblings laid over it.
    tab,
    custom,
};

// The edges of a resizable dialog (WS_THICKFRAME) whose distance a control
// keeps while the dialog changes size: anchored left and right it stretches,
// right alone it moves with that edge, neither it stays centred between
// them; the same for top and bottom.
enum : unsigned {
    ANCHOR_LEFT = 0x1,
    ANCHOR_TOP = 0x2,
    ANCHOR_RIGHT = 0x4,
    ANCHOR_BOTTOM = 0x8,
    ANCHOR_TOP_LEFT = ANCHOR_LEFT | ANCHOR_TOP,
    ANCHOR_ALL = 0xF,
};

// One control of a dialog template. rect is in dialog units (right and bottom
// exclusive). style holds the window and control styles; the builder
// functions of DialogTemplate start from the usual ones.
struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::static_text;
    std::string text;
    Rect rect;
    unsigned style = WS_VISIBLE;
    std::string class_name;  // custom controls only
    unsigned anchor = ANCHOR_TOP_LEFT;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    Size size;  // dialog units
    unsigned style = DS_MODALFRAME;
    unsigned ex_style = 0;
    std::vector<ControlTemplate> controls;

    // Appends a control at (x, y) of size (cx, cy) dialog units; extra_style
    // is added to the kind's usual style.
    ControlTemplate& add(ControlKind kind, int id, std::string text, int x, int y, int cx, int cy,
                         unsigned extra_style = 0);
    const ControlTemplate* find(int id) const;
};

// Templates by id, so that a dialog can be made from its template id alone.
// False when the id is taken (the first template stays).
bool register_dialog_template(DialogTemplate tmpl);
const DialogTemplate* find_dialog_template(int id);

// A mouse or key message on its way to a window, as PreTranslateMessage sees
// it: the target and the input in the target's client coordinates.
struct Message {
    enum class Kind : int { mouse, key };
    WindowHandle hwnd = 0;
    Kind kind = Kind::mouse;
    MouseInput mouse;
    KeyInput key;
};

// WM_HELP: a window (F1) or a menu item.
struct HelpInfo {
    int context_type = HELPINFO_WINDOW;
    int ctrl_id = 0;
    WindowHandle item = 0;
    Point mouse;  // screen
};

// WM_NOTIFY of the controls: the sender, the code, and for UDN_DELTAPOS the
// spin's position and the change asked for; for a change of a list's item,
// the item and its states before and after (the state bits that changed).
struct NotifyMessage {
    WindowHandle from = 0;
    int id_from = 0;
    int code = 0;
    int pos = 0;
    int delta = 0;
    int item = -1;
    int sub_item = 0;
    unsigned new_state = 0;
    unsigned old_state = 0;
    unsigned changed = 0;
};

// What an owner-drawn control paints: the Dc, its client rectangle and
// ODS_* states; for a combo box the item (-1: an empty selection field) and
// its rectangle in the field or the list.
struct DrawItemStruct {
    Dc* dc = nullptr;
    int ctrl_id = 0;
    Rect item_rect;
    unsigned item_state = 0;
    int item_id = -1;
};

// The height an owner-drawn combo box's items take.
struct MeasureItemStruct {
    int ctrl_id = 0;
    int item_id = -1;
    int item_height = 16;
};

// The reflected WM_CTLCOLOR of a static: the colours, background mode and
// font its text is drawn with. A subclass changes what it needs.
struct CtlColor {
    Colour text = 0;
    Colour background = 0;
    int bk_mode = OPAQUE;
    bool hollow_brush = false;
    bool underline = false;
    bool bold = false;
};

// Changes of a control that the host puts on screen.
enum : unsigned {
    ITEM_TEXT = 0x1,
    ITEM_CHECK = 0x2,
    ITEM_STATE = 0x4,  // enabled, visible, style
    ITEM_LIST = 0x8,   // items, columns, rows, selection
    ITEM_SPIN = 0x10,
    ITEM_RECT = 0x20,
    ITEM_FOCUS = 0x40,
    ITEM_ALL = 0x7F,
};

// What a dialog needs of its place on screen: its own window, and for its
// controls their changes, repaints, capture, cursor and timers. Implemented
// by the wx runner and by platform/testing's fake.
class DialogHost : public WindowHost {
public:
    // The dialog window itself keeps no timers, hover or focus of its own
    // (its controls do, through the calls below); a host that can show a
    // pop-up menu answers track_popup_menu.
    void set_timer(int, int) override {}
    void kill_timer(int) override {}
    void request_hover() override {}
    void set_focus() override {}
    bool has_focus() const override { return false; }
    bool is_top_level_active() const override { return true; }
    void update_now() override {}
    int track_popup_menu(const Menu&, Point) override { return 0; }

    // A control made after the dialog's window (Dialog::CreateDlgItem), and
    // one about to go (Dialog::DestroyDlgItem).
    virtual void item_added(DlgItem& item) = 0;
    virtual void item_removing(DlgItem& item) = 0;
    virtual void item_changed(DlgItem& item, unsigned what) = 0;
    // rect null: the whole control.
    virtual void invalidate_item(DlgItem& item, const Rect* rect) = 0;
    // null releases the capture.
    virtual void set_item_capture(DlgItem* item) = 0;
    virtual DlgItem* item_capture() const = 0;
    // 0: the control's usual cursor.
    virtual void set_item_cursor(DlgItem& item, int cursor_id) = 0;
    virtual void set_item_timer(DlgItem& item, unsigned timer_id, int milliseconds) = 0;
    virtual void kill_item_timer(DlgItem& item, unsigned timer_id) = 0;
    // The cursor's screen position.
    virtual Point cursor_pos() const = 0;
    virtual void caption_changed() = 0;
    // The dialog's tooltips or the tip they show changed.
    virtual void tips_changed() = 0;
    virtual void message_beep(unsigned type) = 0;
    // EndDialog ran: a modal run ends, a modeless window goes.
    virtual void end_dialog(int result) = 0;
    // A window without the desktop's title bar (WS_EX_OWNCAPTION): its client
    // area's top-left corner goes to a screen point, its client area takes a
    // new size. Hosts of other windows need not follow.
    virtual void move_window(Point screen) { (void)screen; }
    // A modeless window shown or hidden by its dialog.
    virtual void show_window(bool shown) { (void)shown; }
    // A modeless window put above the other windows of the program.
    virtual void raise_window() {}
    // The window takes the user's input again, or none (greyed as the
    // toolkit greys it).
    virtual void enable_window(bool enable) { (void)enable; }
    virtual void resize_client(Size client) { (void)client; }
    // A child dialog inside one of this dialog's controls (Dialog::CreateChild):
    // the host of its window, kept by this host until child_destroyed; null
    // when this host shows none. child_opened: its controls exist.
    virtual DialogHost* create_child(Dialog& child, DlgItem& frame) { return (void)child, (void)frame, nullptr; }
    virtual void child_opened() {}
    virtual void child_destroyed(Dialog& child) { (void)child; }
    // The dialog's scroll bar was shown, hidden or changed.
    virtual void scroll_bar_changed() {}
};

// Shows dialogs. Installed once by the GUI (and by tests); without one,
// DoModal runs OnInitDialog and answers IDCANCEL, as if the user had closed
// the dialog at once, and modeless dialogs are not created.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Creates the dialog's window (Dialog::create_window), runs it until
    // EndDialog and destroys it; answers the result (-1 when it could not be
    // created).
    virtual int run_modal(Dialog& dialog) = 0;
    // Creates and shows a modeless dialog; false when it could not.
    virtual bool create_modeless(Dialog& dialog) = 0;
    // Takes a modeless dialog off screen and destroys its window
    // (Dialog::destroy_window).
    virtual void destroy_modeless(Dialog& dialog) = 0;
};

// Installs a runner (null restores the default) and answers the previous one.
// The runner is not owned.
DialogRunner* set_dialog_runner(DialogRunner* runner);
DialogRunner* dialog_runner();

// The modeless dialogs whose windows exist (the tool windows beside the main
// window), in the order they were made.
std::vector<Dialog*> modeless_dialogs();

// A tooltip in the toolkit's terms: tools over controls (the control's
// handle as id) or over rectangles of an owner window, shown while the mouse
// rests on them. Texts asked of a callback pass the toolkit's 80-character
// text buffer and are cut to 79 characters.
enum : unsigned { TTF_IDISHWND = 0x1, TTF_CENTERTIP = 0x2, TTF_SUBCLASS = 0x10 };
enum : int { TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3 };

struct ToolInfo {
    unsigned flags = 0;
    WindowHandle hwnd = 0;   // the owner of the tool
    std::uint64_t id = 0;    // a control's handle with TTF_IDISHWND, else the owner's number
    Rect rect;               // owner client coordinates; unused with TTF_IDISHWND
    std::string text;
    bool text_callback = false;  // LPSTR_TEXTCALLBACK: the text is asked for when shown
};

class ToolTipCtrl {
public:
    static constexpr std::size_t text_buffer_size = 80;

    ToolTipCtrl() = default;
    virtual ~ToolTipCtrl();
    ToolTipCtrl(const ToolTipCtrl&) = delete;
    ToolTipCtrl& operator=(const ToolTipCtrl&) = delete;

    // Creates the tooltip on the owner: a dialog, or a control of one. False
    // when the owner has no window.
    bool Create(Wnd* owner);
    void DestroyWindow();
    bool has_window() const { return owner_ != 0; }
    WindowHandle owner() const { return owner_; }

    bool AddTool(const ToolInfo& tool);
    // Fills tool (by hwnd and id) from the registered one; false when none.
    bool GetToolInfo(ToolInfo& tool, WindowHandle hwnd, std::uint64_t id) const;
    // Replaces the registered tool with the same hwnd and id.
    void SetToolInfo(const ToolInfo& tool);
    void DelTool(WindowHandle hwnd, std::uint64_t id);
    void UpdateTipText(const std::string& text, WindowHandle hwnd, std::uint64_t id);
    int GetToolCount() const { return static_cast<int>(tools_.size()); }
    const std::vector<ToolInfo>& tools() const { return tools_; }

    void Activate(bool active);
    bool is_active() const { return active_; }
    // The tip's background: the system's tooltip colour from Create on.
    void SetTipBkColor(Colour colour) { bk_colour_ = colour; }
    Colour GetTipBkColor() const { return bk_colour_; }
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const { return max_width_; }
    void SetDelayTime(int which, int milliseconds);
    int GetDelayTime(int which) const;

    // Passes a mouse message to the tooltip (TTM_RELAYEVENT); tools with
    // TTF_SUBCLASS see the messages of their windows without it.
    void RelayEvent(const Message& message);

    // Answers the text of a callback tool; the answer is cut to 79 characters.
    using TextCallback = std::function<std::string(const ToolInfo& tool)>;
    void set_text_callback(TextCallback callback) { callback_ = std::move(callback); }

    // The tool the mouse rests on and its text; empty when none shows.
    const ToolInfo* shown_tool() const;
    const std::string& shown_text() const { return shown_text_; }

    // The dialog's dispatch of a mouse message to a window.
    void observe(const Message& message, bool relayed);
    // The owner's window went: the tooltip window goes with it.
    void owner_destroyed();

private:
    void show_tool_at(const Message& message, bool relayed);
    void notify_host() const;

    WindowHandle owner_ = 0;
    Dialog* dialog_ = nullptr;
    std::vector<ToolInfo> tools_;
    bool active_ = true;
    Colour bk_colour_ = 0;
    int max_width_ = -1;
    int delay_initial_ = 500;
    int delay_autopop_ = 5000;
    int delay_reshow_ = 100;
    TextCallback callback_;
    int shown_ = -1;
    std::string shown_text_;
};

// Cuts a text as the toolkit's 80-character tooltip buffer does: at most 79
// characters (whole UTF-8 characters).
std::string cut_to_tip_buffer(const std::string& text);

// A control of a dialog: its window and its state. The state is the model's;
// the host mirrors it on screen and reports the user's changes back.
class DlgItem : public Wnd {
public:
    DlgItem(Dialog& parent, const ControlTemplate& tmpl, Rect rect);
    ~DlgItem() override;

    WindowHandle GetSafeHwnd() const { return handle_; }
    int GetDlgCtrlID() const { return id_; }
    ControlKind kind() const { return kind_; }
    // "Static", "Button", "Edit", "ComboBox", "ListBox", "SysListView32",
    // "msctls_updown32", "SysTabControl32" or a custom control's class.
    const std::string& class_name() const { return class_name_; }
    Dialog* GetParent() const { return parent_; }
    ControlWnd* subclass() const { return subclass_; }

    unsigned GetStyle() const { return style_; }
    void ModifyStyle(unsigned remove, unsigned add);
    // BM_SETSTYLE: a subclass may keep type bits of its own.
    void SetButtonStyle(unsigned style, bool redraw = true);
    unsigned GetButtonStyle() const { return style_ & BS_TYPEMASK; }
    // WM_GETDLGCODE.
    unsigned get_dlg_code() const;

    // The window rectangle in the parent's client coordinates.
    Rect rect() const { return rect_; }
    Rect GetWindowRect() const;  // screen
    // A move the program makes: the dialog's later resizing starts from it.
    void MoveWindow(const Rect& rect_in_parent, bool repaint = true);
    unsigned anchor() const { return anchor_; }

    std::string GetWindowText() const { return text_; }
    void SetWindowText(const std::string& text);
    int GetWindowTextLength() const { return static_cast<int>(text_.size()); }

    // Answers whether the window was disabled before.
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const { return (style_ & WS_DISABLED) == 0; }
    // Answers whether the window was visible before.
    bool ShowWindow(int show_command);
    bool IsWindowVisible() const { return (style_ & WS_VISIBLE) != 0; }
    void SetFocus();

    // Buttons.
    int GetCheck() const;
    void SetCheck(int check);
    // Drawn pushed in: the left button went down on it and is held inside.
    bool pushed() const { return pushed_; }

    // Edits: the most characters typing may give (0: no limit) and the selection.
    void SetLimitText(int limit);
    int GetLimitText() const { return limit_; }
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;

    // Combo and list boxes. Indexes are 0-based; CB_ERR (-1) for none.
    // Deleting items of a control class's combo or list tells the class first
    // (ControlWnd::OnDeleteItem), the last item first when all go.
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(items_.size()); }
    int GetCurSel() const { return selection_; }
    int SetCurSel(int index);
    std::string GetLBText(int index) const;
    // Case-insensitive, from after start (-1: from the first), wrapping.
    int FindStringExact(int start, const std::string& text) const;
    int FindString(int start, const std::string& prefix) const;
    int SelectString(int start, const std::string& prefix);
    // Of a combo or list box's item, a tab or a list view's row.
    int SetItemData(int index, long data);
    long GetItemData(int index) const;
    const std::vector<std::string>& items() const { return items_; }

    // Tab controls and list views: the images of the tabs or rows (a list
    // view's small ones), not owned; null for none. Answers the previous.
    const ImageList* SetImageList(const ImageList* images, int which = LVSIL_SMALL);
    const ImageList* GetImageList(int which = LVSIL_SMALL) const;
    // A tab or row with an image of the list (-1: none).
    int InsertItem(int row, const std::string& text, int image);
    bool SetItemImage(int row, int image);
    int GetItemImage(int row) const;

    // List views in report style.
    int InsertColumn(int column, const std::string& heading, int width);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetColumnWidth(int column) const;
    int InsertItem(int row, const std::string& text);
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    bool DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    // Row height and header height in pixels. The list lays itself out in
    // the dialog font; a host may give other metrics.
    void set_list_metrics(int header_height, int row_height);
    int list_header_height() const { return (style_ & LVS_NOCOLUMNHEADER) ? 0 : header_height_; }
    int list_row_height() const { return row_height_; }
    // row and column of the point (client coordinates); LVHT_* flags.
    unsigned SubItemHitTest(Point point, int& row, int& column) const;
    unsigned SetExtendedStyle(unsigned ex_style);
    unsigned GetExtendedStyle() const { return ex_style_; }
    // LVIS_* states under the mask; row -1 sets them on every row. Changes
    // the program makes send no notification. A single-selection list
    // keeps one row selected at most.
    bool SetItemState(int row, unsigned state, unsigned mask);
    unsigned GetItemState(int row, unsigned mask) const;
    int GetSelectedCount() const;
    // The first row after start (-1: from the first) with the LVNI_* states; -1 for none.
    int GetNextItem(int start, unsigned flags) const;
    // The first row shown, and how many rows the client area shows whole.
    int GetTopIndex() const { return top_row_; }
    int GetCountPerPage() const;
    // Scrolls the row into view.
    bool EnsureVisible(int row);
    // A list view row's rectangle in client coordinates (rows above the top
    // one lie above the client area); false for a row out of range.
    bool GetRowRect(int row, Rect& rect) const;
    // A list view row under the point (client coordinates), or -1.
    int RowFromPoint(Point point) const;
    // With LVS_EX_CHECKBOXES: the row's check (its state image 2). Setting
    // it is the program's change and sends no notification.
    bool GetCheckState(int row) const;
    bool SetCheckState(int row, bool checked);

    // Tab controls. The tabs are the rows of InsertItem, GetItemCount,
    // GetItemText(index, 0), SetItemText and DeleteItem; GetCurSel and
    // SetCurSel the selected tab. The first tab inserted is selected.
    // SetCurSel sends no notification and answers the previous selection, or
    // -1 for an index out of range (the selection stays). The user's change
    // asks TCN_SELCHANGING, which may refuse it, then sends TCN_SELCHANGE.
    // A tab's rectangle in client coordinates, in one row along the top;
    // false for an index out of range.
    bool GetItemRect(int index, Rect& rect) const;
    // The tab under the point (client coordinates), or -1.
    int HitTest(Point point) const;
    // The page area below the tabs, inside the frame (client coordinates).
    Rect page_rect() const;
    struct Column {
        std::string heading;
        int width = 0;
    };
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }

    // Spins (up-down controls). The default range is 100 down to 0, as the
    // toolkit's.
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32() const { return pos_; }
    DlgItem* SetBuddy(DlgItem* buddy);
    DlgItem* GetBuddy() const;

    // A combo box drawn by its owner: a click or F4 drops its list, the keys
    // and the wheel step its selection (CBN_SELCHANGE).
    bool owner_drawn_combo() const;
    // Drops the list and waits for the user: an item chosen becomes the
    // selection (CBN_SELCHANGE, even when it was already); a list closed by
    // Tab, Return or Escape hands that key to the control class. Between
    // CBN_DROPDOWN and CBN_CLOSEUP; nothing for another control.
    PopupListResult DropDown();
    bool GetDroppedState() const { return dropped_; }
    // How far the dropped list may reach from the field, in pixels: it
    // shows the rows that fit (one at least). 0: up to 30 rows.
    void SetDroppedHeight(int pixels) { dropped_height_ = pixels > 0 ? pixels : 0; }
    int GetDroppedHeight() const { return dropped_height_; }
    // The height of the items (the class's MeasureItem; 16 without one).
    int item_height() const;

    // The toolkit side: the control's own handling of a mouse message, a
    // key and the wheel (list views, combo boxes drawn by their owner).
    void standard_mouse(const MouseInput& input);
    void standard_key(const KeyInput& key);
    void standard_wheel(const WheelInput& wheel);

private:
    friend class Dialog;
    friend class ControlWnd;
    void changed(unsigned what);
    bool is_button() const;
    void click();
    void update_buddy_text();
    // A list view's click and key selection; what the user changed is told
    // the dialog.
    void list_click(Point point, unsigned flags);
    void list_select_to(int row, bool extend, bool keep_others);
    // The row's state before the change; the state now is its new one.
    void list_notify(int row, unsigned old_state);
    // The part of the first column under x: its check box, image or label.
    unsigned first_column_part(int x) const;
    bool has_check_boxes() const { return kind_ == ControlKind::list_view && (ex_style_ & LVS_EX_CHECKBOXES); }
    void toggle_check(int row);
    void scroll_rows(int delta);
    // An owner-drawn combo box's keys and wheel, and a selection the user made.
    void combo_key(const KeyInput& key);
    void combo_wheel(const WheelInput& wheel);
    void combo_choose(int index);
    // Places the control by its anchors for the dialog's new client size.
    void follow_resize(Size client);

    Dialog* parent_;
    WindowHandle handle_ = 0;
    int id_;
    ControlKind kind_;
    std::string class_name_;
    unsigned style_;
    Rect rect_;
    unsigned anchor_;
    // Where the program last put the control, and the client size then.
    Rect base_rect_;
    Size base_client_;
    std::string text_;
    int check_ = BST_UNCHECKED;
    bool pushed_ = false;
    int limit_ = 0;
    int sel_start_ = 0, sel_end_ = 0;
    std::vector<std::string> items_;
    std::vector<long> item_data_;
    int selection_ = -1;
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
    // Per tab or list view row, beside rows_.
    struct RowInfo {
        long data = 0;
        int image = -1;
        unsigned state = 0;
    };
    std::vector<RowInfo> row_info_;
    const ImageList* images_ = nullptr;
    unsigned ex_style_ = 0;
    int top_row_ = 0;
    // Where a list view's Shift+click range starts.
    int anchor_row_ = -1;
    int header_height_ = 20, row_height_ = 17;
    int lower_ = 100, upper_ = 0, pos_ = 0;
    WindowHandle buddy_ = 0;
    ControlWnd* subclass_ = nullptr;
    // The message a subclass is handling, for its Default().
    const MouseInput* pending_ = nullptr;
    bool default_done_ = false;
    bool track_leave_ = false;
    bool dropped_ = false;
    int dropped_height_ = 0;

    struct Site;
    std::unique_ptr<Site> site_;
};

// A control class that subclasses a dialog's control (CImageButton,
// CHyperLinkStatic and the like): it sees the control's messages before the
// control does, and its Default() hands one on to the control.
class ControlWnd : public Wnd {
public:
    ControlWnd() = default;
    ~ControlWnd() override;

    bool SubclassDlgItem(int id, Dialog* parent);
    bool SubclassWindow(DlgItem* item);
    // Answers the control it let go, or null.
    DlgItem* UnsubclassWindow();
    DlgItem* item() const { return item_; }
    WindowHandle GetSafeHwnd() const;
    Dialog* GetParent() const;

    int GetDlgCtrlID() const;
    unsigned GetStyle() const;
    void ModifyStyle(unsigned remove, unsigned add);
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    Rect GetWindowRect() const;  // screen
    void MoveWindow(const Rect& rect_in_parent, bool repaint = true);
    void SetFocus();
    bool HasFocus() const;

    // Asks for one OnMouseLeave when the mouse next leaves the control.
    void TrackMouseLeave();

    // Timers and the cursor position through the dialog's host.
    void SetTimer(unsigned timer_id, int milliseconds);
    void KillTimer(unsigned timer_id);
    Point GetCursorPos() const;
    void MessageBeep(unsigned type);

    // The control's own handling of the mouse message being handled (once);
    // with input, of that message instead.
    void Default();
    void DefaultWith(const MouseInput& input);
    // The control's own handling of a key and of the wheel.
    void DefaultKey(const KeyInput& key);
    void DefaultWheel(const WheelInput& wheel);

    virtual void PreSubclassWindow() {}
    virtual bool PreTranslateMessage(Message&) { return false; }
    virtual void OnTimer(unsigned) {}
    // WM_SETCURSOR before each mouse message; true: a cursor was set.
    virtual bool OnSetCursor() { return false; }
    virtual void DrawItem(DrawItemStruct&) {}
    // An owner-drawn combo box's items: their height.
    virtual void MeasureItem(MeasureItemStruct&) {}
    // An item of the control's combo or list is about to go.
    virtual void OnDeleteItem(int index) { (void)index; }
    virtual void OnCtlColor(CtlColor&) {}
    // A notification the control sends its parent, reflected here first;
    // true keeps it from the parent.
    virtual bool OnChildNotify(int code) { return (void)code, false; }
    // A WM_NOTIFY the control sends its parent (UDN_DELTAPOS), reflected
    // here first; true keeps it from the parent, with result as its answer.
    virtual bool OnNotifyReflect(NotifyMessage& message, long& result) { return (void)message, (void)result, false; }
    // BM_SETSTYLE: the style to apply.
    virtual unsigned OnSetButtonStyle(unsigned style) { return style; }
    virtual unsigned OnGetDlgCode(unsigned standard) { return standard; }
    // BM_SETCHECK and BM_GETCHECK; true when the control class keeps the state itself.
    virtual bool OnSetCheck(int) { return false; }
    virtual bool OnGetCheck(int&) const { return false; }
    virtual void OnMouseLeave() {}
    // WM_CHAR of a control that takes its own keys (with on_key for WM_KEYDOWN).
    virtual void OnChar(char32_t ch) { (void)ch; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnCancelMode() {}
    virtual void OnEnable(bool) {}
    virtual void OnParentActivate(bool) {}
    virtual void OnSysColorChange() {}
    virtual void OnDestroy() {}

    void on_mouse(const MouseInput&) override { Default(); }

private:
    friend class DlgItem;
    friend class Dialog;
    DlgItem* item_ = nullptr;
};

// The class library's dialog. The controls exist while the dialog's window
// does: from the runner's create_window (before OnInitDialog) until
// destroy_window after EndDialog.
class Dialog : public Object, public Wnd {
public:
    static constexpr ClassInfo class_info{"CDialog", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // Created later from a template (modeless roll-ups).
    Dialog();
    // The template registered under the id; the help id is the template id.
    explicit Dialog(int template_id, Wnd* parent = nullptr);
    explicit Dialog(DialogTemplate tmpl, Wnd* parent = nullptr);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    virtual int DoModal();
    // Modeless: false when the template is unknown or no runner can show it.
    bool Create(int template_id, Wnd* parent = nullptr);
    bool CreateIndirect(DialogTemplate tmpl, Wnd* parent = nullptr);
    // A child dialog: its window lies inside a control of a dialog whose
    // window exists (a placeholder static), takes that control's size and
    // goes with the parent's window at the latest. It is no tool window of
    // its own (not among modeless_dialogs). False when the parent's host
    // shows no child dialogs.
    bool CreateChild(DialogTemplate tmpl, DlgItem& frame);
    bool is_child() const { return owner_ != nullptr; }
    // The dialog a child lies in, and the control holding it.
    Dialog* owner_dialog() const { return owner_; }
    DlgItem* frame_item() const;
    bool DestroyWindow();
    void EndDialog(int result);
    bool UpdateData(bool save_and_validate = true);

    WindowHandle GetSafeHwnd() const { return handle_; }
    Wnd* GetParent() const { return parent_; }
    const DialogTemplate& dialog_template() const { return template_; }
    void set_template(DialogTemplate tmpl);
    unsigned help_id() const { return help_id_; }
    void set_help_id(unsigned id) { help_id_ = id; }
    bool is_modal() const { return modal_; }

    unsigned GetStyle() const { return template_.style; }
    unsigned GetExStyle() const { return template_.ex_style; }
    std::string GetWindowText() const { return caption_; }
    void SetWindowText(const std::string& caption);

    DlgItem* GetDlgItem(int id) const;
    // The caption the user reads for a control: the static text, radio
    // button or check box on its row that ends left of it, the nearest (an
    // edit's label, or the button of its option), else one just above it;
    // without its access-key mark and closing colon; empty when there is none.
    std::string caption_of(const DlgItem* item) const;
    // A control made while the window exists (pixel rectangle in client
    // coordinates); null without a window.
    DlgItem* CreateDlgItem(const ControlTemplate& tmpl, const Rect& rect);
    bool DestroyDlgItem(DlgItem* item);
    const std::vector<std::unique_ptr<DlgItem>>& items() const { return items_; }
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    // translated, when given, says whether the text was a number that fits.
    unsigned GetDlgItemInt(int id, bool* translated = nullptr, bool is_signed = true) const;
    void SetDlgItemInt(int id, unsigned value, bool is_signed = true);
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    // Checks check and clears the other radio buttons with ids first..last.
    void CheckRadioButton(int first, int last, int check);
    // The checked one of first..last, or 0.
    int GetCheckedRadioButton(int first, int last) const;

    DlgItem* GetFocus() const;
    // Moves the focus; an edit gets all its text selected.
    void GotoDlgCtrl(DlgItem* item);
    void NextDlgCtrl();
    DlgItem* GetNextDlgTabItem(DlgItem* from, bool previous = false) const;
    // The first control after from in the same group (WS_GROUP starts one).
    DlgItem* GetNextDlgGroupItem(DlgItem* from, bool previous = false) const;
    void SetDefID(int id);
    int GetDefID() const { return def_id_; }

    void BeginWaitCursor();
    void EndWaitCursor();
    virtual void WinHelp(unsigned long data, unsigned command);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // WM_COMMAND: true when handled. IDOK and IDCANCEL go to OnOK and OnCancel.
    virtual bool OnCommand(int id, int code);
    virtual bool OnNotify(NotifyMessage& message, long& result);
    virtual void DoDataExchange(DataExchange* pDX);
    // True eats the message.
    virtual bool PreTranslateMessage(Message& message);
    // WM_SYSCOMMAND; the default handling of SC_CONTEXTHELP enters the "?"
    // pointer mode.
    virtual void OnSysCommand(unsigned command, long lparam);
    // WM_HELP; the class library's handling opens the dialog's topic.
    virtual bool OnHelpInfo(const HelpInfo& info);
    virtual bool OnNcActivate(bool active);
    virtual void OnDrawItem(int id, DrawItemStruct& item);
    virtual void OnSysColorChange();
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}

    // The toolkit side, used by runners and fakes.
    // Makes the window and the controls (pixel positions from the base
    // units); false without a template.
    bool create_window(DialogHost& host, bool modal);
    // OnInitDialog, then the focus to the first tab stop when it answers true.
    void init_dialog();
    void destroy_window();
    bool has_window() const { return handle_ != 0; }
    bool ended() const { return ended_; }
    int result() const { return result_; }
    bool in_context_help_mode() const { return context_help_mode_; }
    DialogHost* dialog_host() const { return host_; }

    // Dialog base units (average character width and height of the dialog
    // font); a dialog unit is a quarter of the first and an eighth of the
    // second. The host sets them before create_window.
    void set_base_units(Size units) { base_units_ = units; }
    Size base_units() const { return base_units_; }
    Rect dialog_to_pixels(const Rect& dlu) const;
    // The client area's size: the template's until the user resizes it.
    Size client_size() const;
    // The program places and sizes a window without the desktop's title bar
    // (WS_EX_OWNCAPTION): the client area's top-left corner at a screen point,
    // and a new client size that the controls do not follow. Nothing without
    // a window.
    void MoveClientTo(Point screen);
    // Answers whether the window was visible. A modeless window shows when
    // it is made, unless its OnInitDialog hid it.
    bool ShowWindow(int show_command);
    bool IsWindowVisible() const { return has_window() && visible_; }
    // Puts a modeless window above the program's other windows, its main
    // window too.
    void BringWindowToTop();
    // A disabled window takes no input from the user, for none of its
    // controls; the program still drives it. A window is made enabled.
    // Answers whether it was enabled.
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const { return has_window() && enabled_; }
    void SetClientSize(Size client);
    // The client area in screen coordinates; empty without a window.
    Rect GetClientScreenRect() const;
    // A resizable dialog (WS_THICKFRAME) is never made smaller than its template.
    bool is_resizable() const { return (template_.style & WS_THICKFRAME) != 0; }
    Size min_client_size() const;

    // The user's actions as the toolkit reports them.
    void user_set_text(DlgItem& item, const std::string& text);
    void user_set_check(DlgItem& item, int check);
    void user_click(DlgItem& item);
    void user_select(DlgItem& item, int index);
    void user_double_click(DlgItem& item);
    void user_spin(DlgItem& item, int delta);
    // Ctrl+Tab (previous: with Shift) steps the first visible, enabled tab
    // control to its next tab, wrapping; false when there is none.
    bool user_next_tab(bool previous);
    // A key pressed while the dialog has the keyboard, before any control
    // takes it: PreTranslateMessage of the focused control's class (focus
    // may be null), then the dialog's; true when one of them kept it.
    bool pre_translate_key(const KeyInput& key, DlgItem* focus);
    // A key or a typed character that reaches a control drawn by its class.
    void user_key(DlgItem& item, const KeyInput& key);
    void user_char(DlgItem& item, char32_t ch);
    void user_focus(DlgItem* item);
    void user_enter();
    // Escape: the focused control takes it when it wants every key (a cell
    // edit that is open); otherwise it cancels the dialog.
    void user_escape();
    void user_close();
    void user_help(DlgItem* over);
    void user_sys_command(unsigned command);
    void user_activate(bool active);
    // The user resized a resizable dialog: the controls follow their anchors
    // (the client size kept to the minimum at least), then on_size.
    void user_resize(Size client);
    // The mouse left the dialog's client area or the given control.
    void user_mouse_left();
    // A mouse message to a window (the dialog or a control), in that
    // window's client coordinates: PreTranslateMessage, then its handler.
    void mouse_message(Wnd& target, const MouseInput& input);
    // The window under a point of the client area: an enabled, visible
    // control, else the dialog (disabled controls get no mouse messages).
    Wnd* window_from_point(Point client) const;
    void item_timer(DlgItem& item, unsigned timer_id);
    void paint_item(DlgItem& item, Dc& dc);
    // The colours a static is drawn with (its subclass's reflected WM_CTLCOLOR).
    CtlColor item_colours(DlgItem& item);
    void sys_colour_change();

    // The vertical scroll bar. Shown, it takes its width (SM_CXVSCROLL) off
    // the client area's right side. The position is kept within the range.
    void ShowScrollBar(bool show);
    bool scroll_bar_shown() const { return scroll_shown_; }
    void SetScrollInfo(const ScrollInfo& info);
    ScrollInfo GetScrollInfo() const { return scroll_; }
    int SetScrollPos(int pos);
    int GetScrollPos() const { return scroll_.pos; }
    // Moves every control by (dx, dy) pixels, as the contents scroll.
    void ScrollWindow(int dx, int dy);
    // WM_VSCROLL of the dialog's own scroll bar: an SB_* request.
    virtual void OnVScroll(int code, int thumb_position) { (void)code, (void)thumb_position; }
    // WM_MOUSEWHEEL over the dialog or a control of it; true: handled.
    virtual bool OnMouseWheel(const WheelInput& wheel) { return (void)wheel, false; }
    // The user's use of the scroll bar and of the wheel.
    void user_vscroll(int code, int thumb_position = 0);
    bool user_wheel(const WheelInput& wheel);

    // The text of the tip that shows now, or empty.
    std::string current_tip() const;
    const std::vector<ToolTipCtrl*>& tooltips() const { return tooltips_; }

    // Notifications of the controls to the dialog (reflected to a subclass first).
    void notify_command(DlgItem& item, int code);

private:
    friend class DlgItem;
    friend class ToolTipCtrl;
    friend class ControlWnd;
    void set_focus_item(DlgItem* item);
    // The user's change of a tab control's selection, through its notifications.
    bool change_tab(DlgItem& tab, int index);
    void mouse_moved_to(WindowHandle window);
    void move_default_to(DlgItem* focus);
    void dispatch(Message& message);
    // The user's input reaches the control: both it and the window are enabled.
    bool takes_input(const DlgItem& item) const;
    void add_tooltip(ToolTipCtrl* tip);
    void remove_tooltip(ToolTipCtrl* tip);

    DialogTemplate template_;
    bool has_template_ = false;
    Wnd* parent_ = nullptr;
    unsigned help_id_ = 0;
    std::string caption_;
    DialogHost* host_ = nullptr;
    WindowHandle handle_ = 0;
    bool modal_ = false;
    bool ended_ = false;
    bool visible_ = false;
    bool enabled_ = true;
    int result_ = 0;
    bool context_help_mode_ = false;
    Size base_units_{6, 13};
    Size client_;
    std::vector<std::unique_ptr<DlgItem>> items_;
    WindowHandle focus_ = 0;
    WindowHandle last_mouse_ = 0;
    int def_id_ = 0;
    WindowHandle current_default_ = 0;
    std::vector<ToolTipCtrl*> tooltips_;
    int wait_cursor_ = 0;
    // A child dialog's parent and frame control; a parent's children.
    Dialog* owner_ = nullptr;
    WindowHandle frame_ = 0;
    std::vector<Dialog*> children_;
    bool scroll_shown_ = false;
    ScrollInfo scroll_;
    inline static const ClassRegistrar plat_class_registrar_{class_info};
};

// The class library's data exchange: one pass of DoDataExchange, loading the
// controls from the members or saving and validating them. A failed check
// shows its message, puts the focus back on the control and ends the pass.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool save_and_validate);

    const bool m_bSaveAndValidate;
    Dialog* const m_pDlgWnd;

    // The control of a DDX call, remembered for the DDV call after it and for
    // the focus after a failure.
    DlgItem* PrepareCtrl(int id);
    DlgItem* PrepareEditCtrl(int id);
    // Ends the pass (UpdateData answers false); the last prepared control
    // gets the focus, an edit all its text selected.
    [[noreturn]] void Fail();

    int last_control() const { return last_id_; }
    bool last_was_edit() const { return last_edit_; }

private:
    int last_id_ = 0;
    bool last_edit_ = false;
};

// Ends a data-exchange pass; UpdateData catches it.
struct DataExchangeFailure {};

void DDX_Text(DataExchange* pDX, int id, int& value);
void DDX_Text(DataExchange* pDX, int id, long& value);
void DDX_Text(DataExchange* pDX, int id, unsigned& value);
void DDX_Text(DataExchange* pDX, int id, double& value);
void DDX_Text(DataExchange* pDX, int id, float& value);
void DDX_Text(DataExchange* pDX, int id, std::string& value);
void DDX_Check(DataExchange* pDX, int id, int& value);
// id is the first radio button of its group; value the index of the checked
// one (-1 none).
void DDX_Radio(DataExchange* pDX, int id, int& value);
void DDX_CBIndex(DataExchange* pDX, int id, int& index);
void DDX_CBString(DataExchange* pDX, int id, std::string& value);
void DDX_CBStringExact(DataExchange* pDX, int id, std::string& value);
void DDX_LBIndex(DataExchange* pDX, int id, int& index);
void DDX_LBString(DataExchange* pDX, int id, std::string& value);
// Binds the control class to the dialog's control on the first pass.
void DDX_Control(DataExchange* pDX, int id, ControlWnd& control);

// Range checks of the value just exchanged; they check only when saving.
void DDV_MinMaxInt(DataExchange* pDX, int value, int min, int max);
void DDV_MinMaxLong(DataExchange* pDX, long value, long min, long max);
void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned min, unsigned max);
void DDV_MinMaxDouble(DataExchange* pDX, double value, double min, double max);
void DDV_MinMaxFloat(DataExchange* pDX, float value, float min, float max);
// Saving: the text may not be longer (in characters); loading: limits typing.
void DDV_MaxChars(DataExchange* pDX, const std::string& value, int max_chars);

// The class library's property page (a dialog shown inside a sheet) and
// sheet: pages in order and the active one.
class PropertyPage : public Dialog {
public:
    static constexpr ClassInfo class_info{"CPropertyPage", &Dialog::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    PropertyPage() = default;
    explicit PropertyPage(int template_id) : Dialog(template_id, nullptr) {}
    explicit PropertyPage(DialogTemplate tmpl) : Dialog(std::move(tmpl), nullptr) {}

    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return UpdateData(true); }

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
};

class PropertySheet : public Object, public Wnd {
public:
    static constexpr ClassInfo class_info{"CPropertySheet", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    explicit PropertySheet(std::string caption = std::string()) : caption_(std::move(caption)) {}

    // Pages are not owned.
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return active_; }
    // The old page's OnKillActive must agree; false when it did not.
    bool SetActivePage(int index);
    const std::string& caption() const { return caption_; }

    // WM_SYSCOMMAND and WM_HELP of the sheet; the defaults do nothing more
    // than the class library's (the "?" pointer mode, the sheet's help).
    virtual void OnSysCommand(unsigned command, long lparam);
    virtual bool OnHelpInfo(const HelpInfo& info);
    bool in_context_help_mode() const { return context_help_mode_; }

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
    std::string caption_;
    std::vector<PropertyPage*> pages_;
    int active_ = -1;
    bool context_help_mode_ = false;
};

}  // namespace plat
