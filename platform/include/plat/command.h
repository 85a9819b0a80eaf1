#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Command routing in the system's terms. Commands are the system's ids.
namespace plat {

// What an update handler may change of a menu item, toolbar button or status
// pane. The base keeps what it was told, so that the routing can apply the
// class library's rule (a command whose handler never enabled or disabled it
// stays as the routing decides) and tests can read the result; the toolkit
// adapter derives from it to put each change on screen.
class CmdUI {
public:
    enum : int { unchecked = 0, checked = 1, indeterminate = 2 };

    explicit CmdUI(unsigned id = 0) : id_(id) {}
    virtual ~CmdUI() = default;

    unsigned id() const { return id_; }

    virtual void Enable(bool on = true) {
        enabled_ = on;
        enable_changed_ = true;
    }
    virtual void SetCheck(int check = checked) { check_ = check; }
    virtual void SetRadio(bool on = true) {
        radio_ = on;
        check_ = on ? checked : unchecked;
    }
    virtual void SetText(const std::string& text) {
        text_ = text;
        text_set_ = true;
    }
    // Called by an update handler that wants the targets after it asked too.
    void ContinueRouting() { continue_routing_ = true; }
    bool continue_routing() const { return continue_routing_; }
    void reset_continue_routing() { continue_routing_ = false; }
    // Forgets who changed what, before the item is routed (again).
    void begin_routing() {
        enable_changed_ = false;
        continue_routing_ = false;
    }

    bool enabled() const { return enabled_; }
    bool enable_changed() const { return enable_changed_; }
    int check() const { return check_; }
    bool radio() const { return radio_; }
    const std::string& text() const { return text_; }
    bool text_set() const { return text_set_; }

private:
    unsigned id_ = 0;
    bool enabled_ = true;
    bool enable_changed_ = false;
    int check_ = unchecked;
    bool radio_ = false;
    std::string text_;
    bool text_set_ = false;
    bool continue_routing_ = false;
};

// The notification codes of OnCmdMsg.
enum : int {
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = -1,
};

class CmdTarget;

// Given to OnCmdMsg with CN_COMMAND to ask whether a handler exists: the
// target that has one fills it in and nothing runs.
struct CmdHandlerInfo {
    CmdTarget* target = nullptr;
};

// A receiver of commands with a command map of the class library's kind:
// handlers of commands and of their updates, by id or by an id range.
// Classes fill their map in their constructor; a later entry for an id
// replaces an earlier one, so a derived class overrides its base.
// OnCmdMsg looks in the own map; classes in a routing chain override it to
// hand on what they do not handle (view, document, template, frame, app).
class CmdTarget {
public:
    CmdTarget() = default;
    virtual ~CmdTarget() = default;
    // The handlers capture the target: it is never copied.
    CmdTarget(const CmdTarget&) = delete;
    CmdTarget& operator=(const CmdTarget&) = delete;

    // code: CN_COMMAND (ui null, or the item asked about) or
    // CN_UPDATE_COMMAND_UI (ui given). info given: only report whether a
    // command handler exists. True when handled.
    virtual bool OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info);

    // The handlers of one id; a range covers first to last inclusive.
    void on_command(unsigned id, std::function<void()> handler);
    // An "extended" handler answers false to let the command go on along the
    // chain, as though it had no handler here.
    void on_command_ex(unsigned id, std::function<bool(unsigned id)> handler);
    void on_command_range(unsigned first, unsigned last, std::function<void(unsigned id)> handler);
    void on_command_range_ex(unsigned first, unsigned last, std::function<bool(unsigned id)> handler);
    void on_update(unsigned id, std::function<void(CmdUI&)> handler);
    void on_update_range(unsigned first, unsigned last, std::function<void(CmdUI&)> handler);

    // Whether the own map has a command (or update) entry for the id.
    bool has_command_handler(unsigned id) const;
    bool has_update_handler(unsigned id) const;

private:
    struct CommandEntry {
        unsigned first = 0, last = 0;
        std::function<bool(unsigned)> handler;  // false: not handled here
        bool extended = false;
    };
    struct UpdateEntry {
        unsigned first = 0, last = 0;
        std::function<void(CmdUI&)> handler;
    };

    const CommandEntry* find_command(unsigned id) const;
    const UpdateEntry* find_update(unsigned id) const;

    // Single ids by hash; ranges searched newest first after the single ids.
    std::unordered_map<unsigned, CommandEntry> commands_;
    std::unordered_map<unsigned, UpdateEntry> updates_;
    std::vector<CommandEntry> command_ranges_;
    std::vector<UpdateEntry> update_ranges_;
};

// Sends the command along the target's chain; true when some handler took it.
bool route_command(CmdTarget& target, unsigned id);

// Asks the chain for the item's state by the class library's rule: an update
// handler that enables or disables decides; otherwise, with
// disable_if_no_handler (menus and toolbars), the item is enabled exactly when
// a command handler exists somewhere in the chain. Ids 0 (separators) and
// 0xFFFF are left alone. True when an update handler answered.
bool route_update(CmdTarget& target, CmdUI& ui, bool disable_if_no_handler = true);

// What a menu pick, a toolbar click or an accelerator does: the command is
// first asked for its state, and a command that an update handler disabled
// is not run (it may have become disabled since the menu was shown). True
// when it ran.
bool execute_command(CmdTarget& target, unsigned id);

// One accelerator: fVirt flags, a key and the command it sends, laid out as
// the system's accelerator records.
struct AccelEntry {
    enum : unsigned char {
        FVIRTKEY = 0x01,
        FNOINVERT = 0x02,
        FSHIFT = 0x04,
        FCONTROL = 0x08,
        FALT = 0x10,
    };
    unsigned char flags = 0;
    // A VK_* code with FVIRTKEY, else a character code.
    unsigned short key = 0;
    unsigned short cmd = 0;
    friend bool operator==(const AccelEntry&, const AccelEntry&) = default;
};

// The modifier state a key is matched with: FSHIFT, FCONTROL and FALT of AccelEntry.
using KeyModifiers = unsigned char;

// An accelerator table: entries in table order; the first that matches wins.
class AccelTable {
public:
    AccelTable() = default;
    explicit AccelTable(std::vector<AccelEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<AccelEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // The command of a key going down with these modifiers (virtual-key
    // entries: the same key and exactly the same Shift, Ctrl and Alt); 0 when
    // none matches or the key goes up.
    unsigned find_key(int vk, bool down, KeyModifiers modifiers) const;
    // The command of a typed character (character entries: the same character,
    // case kept, and the same Alt state); 0 when none.
    unsigned find_char(unsigned ch, bool alt) const;
    // The entries that send the command, in table order.
    std::vector<AccelEntry> entries_for(unsigned cmd) const;

private:
    std::vector<AccelEntry> entries_;
};

}  // namespace plat
