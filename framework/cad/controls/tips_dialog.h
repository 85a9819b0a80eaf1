#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "plat/dialog.h"
#include "plat/object.h"

// The base of the program's dialogs: a tooltip for any control (statics,
// group-box captions, free rectangles and disabled controls too) and context
// help that opens the dialog's own topic from F1 or the caption's "?".

// The tooltip of the tips manager and of the MDI tab strip.
class CTipsToolTipCtrl : public plat::ToolTipCtrl {
public:
    // A tool that follows the control itself, owned by the control's parent;
    // its id is the control's handle.
    int AddWindowTool(plat::DlgItem* control, const std::string& text);
    // A tool over a rectangle of the owner (client coordinates).
    int AddRectTool(plat::Wnd* owner, const std::string& text, const plat::Rect& rect, std::uint64_t tool_id);
    // A rectangle tool's id removes (window, id); a control's handle, or 0
    // for the window's own handle, removes that control's tool.
    void RemoveTool(plat::Wnd* window, std::uint64_t tool_id);
};

// One registered tip, in memory only.
struct TipRecord {
    enum Kind : int { control = 0, static_text = 1, group_box = 2, rectangle = 3 };
    int kind = control;
    plat::WindowHandle window = 0;  // the control; for rectangles the owner
    std::string text;
    std::uint64_t tool_id = 0;      // kind 0: the control's handle; else a small number
    plat::Rect rect;                // kind 3 only, owner client coordinates
};

class CTipsManager {
public:
    CTipsManager() = default;
    ~CTipsManager();
    CTipsManager(const CTipsManager&) = delete;
    CTipsManager& operator=(const CTipsManager&) = delete;

    // The dialog or page that holds the manager.
    void SetOwner(plat::Dialog* owner) { owner_ = owner; }
    plat::Dialog* GetOwner() const { return owner_; }

    // The tooltip window on the owner; tips added before it fail.
    void Create();
    int AddTip(int control_id, const std::string& text);
    // The same text for several controls; the list ends at its first 0.
    int AddTips(const std::string& text, std::initializer_list<int> ids);
    template <typename... Ids>
    int AddTips(const std::string& text, Ids... ids) {
        return AddTips(text, {static_cast<int>(ids)...});
    }
    int AddTipForWindow(plat::DlgItem* window, const std::string& text);
    int AddTipForWindow(plat::ControlWnd* window, const std::string& text) {
        return AddTipForWindow(window ? window->item() : nullptr, text);
    }
    // An empty text only removes the tip of that rectangle.
    int AddRectTip(const plat::Rect& rect, const std::string& text);
    // Static and group-box tips follow their controls after a layout change.
    void RefreshTips();
    void RemoveAll();

    // Readdresses a mouse move over a disabled control to that control, so
    // that its tip shows.
    void RelayDisabledHover(plat::Message& message);
    void set_relay_disabled(bool relay) { relay_disabled_ = relay; }
    bool relay_disabled() const { return relay_disabled_; }

    // 1 when the request was taken (the help shows when the owner has a help style).
    int OnSysCommandHelp(unsigned command, long lparam, unsigned help_id);
    int OnHelpInfo(const plat::HelpInfo& info, unsigned help_id);
    void ShowContextHelp(unsigned help_id);
    // The process-wide help road: true for the application's HTML help.
    static void SetHtmlHelpMode(bool html);
    static bool GetHtmlHelpMode();

    CTipsToolTipCtrl& tooltip() { return tooltip_; }
    const std::vector<TipRecord>& tips() const { return tips_; }
    int initial_delay() const { return initial_delay_; }
    int autopop_delay() const { return autopop_delay_; }

private:
    bool owner_has_help_style() const;
    std::uint64_t free_tool_id() const;
    plat::Rect tip_rect(const plat::DlgItem& control, int kind) const;

    bool relay_disabled_ = true;
    CTipsToolTipCtrl tooltip_;
    std::vector<TipRecord> tips_;
    plat::Dialog* owner_ = nullptr;
    int initial_delay_ = 250;
    int autopop_delay_ = 10000;
};

class CTipsDialog : public plat::Dialog {
    PLAT_DECLARE_DYNAMIC(CTipsDialog, plat::Dialog)
public:
    // Created later from a template (roll-ups).
    CTipsDialog();
    explicit CTipsDialog(int template_id, plat::Wnd* parent = nullptr);
    // A template built in code.
    explicit CTipsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent = nullptr);
    ~CTipsDialog() override;

    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::Message& message) override;
    void OnSysCommand(unsigned command, long lparam) override;
    bool OnHelpInfo(const plat::HelpInfo& info) override;

    CTipsManager m_tips;
};

class CTipsPropertyPage : public plat::PropertyPage {
    PLAT_DECLARE_DYNCREATE(CTipsPropertyPage, plat::PropertyPage)
public:
    CTipsPropertyPage();
    explicit CTipsPropertyPage(int template_id);
    explicit CTipsPropertyPage(plat::DialogTemplate tmpl);
    ~CTipsPropertyPage() override;

    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::Message& message) override;
    void OnSysCommand(unsigned command, long lparam) override;
    bool OnHelpInfo(const plat::HelpInfo& info) override;

    CTipsManager m_tips;
};

// Context help of a sheet goes to its active page first.
class CTipsPropertySheet : public plat::PropertySheet {
    PLAT_DECLARE_DYNAMIC(CTipsPropertySheet, plat::PropertySheet)
public:
    using plat::PropertySheet::PropertySheet;

    void OnSysCommand(unsigned command, long lparam) override;
    bool OnHelpInfo(const plat::HelpInfo& info) override;
};

// A tooltip text request (TTN_NEEDTEXT) of the list's own tooltip.
struct ToolTipTextRequest {
    plat::WindowHandle hwnd_from = 0;
    std::uint64_t id_from = 0;
    unsigned flags = 0;
    bool wide = false;
    std::string text;  // the 80-character buffer: at most 79 characters
    long result = -1;
};

// A report-style list whose cells show tooltips of their own, keyed by the
// decimal text of row x 100 + column (lists of up to 100 columns).
class CTipsListCtrl : public plat::ControlWnd {
public:
    CTipsListCtrl();
    ~CTipsListCtrl() override;

    virtual bool DeleteAllItems();
    virtual bool DeleteItem(int row);
    virtual void RemoveAllCellTips();
    virtual int SetCellTip(int row, int column, const std::string& text);
    virtual std::string GetCellTip(int row, int column) const;
    // Answers both text requests; FALSE always.
    virtual bool OnToolNeedText(ToolTipTextRequest& request);
    // The tool under the point (client coordinates) and its id, or -1.
    virtual int OnToolHitTest(plat::Point point, plat::ToolInfo* info) const;

    void set_hit_mask(unsigned mask) { hit_mask_ = mask; }
    unsigned hit_mask() const { return hit_mask_; }
    const plat::ToolTipCtrl& tooltip() const { return tooltip_; }

    void PreSubclassWindow() override;
    void on_mouse(const plat::MouseInput& input) override;
    void OnDestroy() override;

private:
    static std::string key(int row, int column);

    std::unordered_map<std::string, std::string> cell_tips_;
    unsigned hit_mask_ = plat::LVHT_ONITEMLABEL;
    plat::ToolTipCtrl tooltip_;
    int last_tool_ = -1;
};
