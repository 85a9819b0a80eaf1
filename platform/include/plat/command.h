#pragma once

#include <string>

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
};

}  // namespace plat
