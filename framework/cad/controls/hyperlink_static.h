#pragma once

#include <functional>
#include <string>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/types.h"

// A static text of a dialog turned into a hyperlink: the link colour, an
// underline while the mouse is over it, a tooltip with its target, and a
// click that opens the target with the desktop's opener.
class CHyperLinkStatic : public plat::ControlWnd {
public:
    // Opens a target (a URL or a file) and answers the shell's result code:
    // above 32 on success, else the code of the failure.
    using Opener = std::function<int(const std::string& target)>;
    // Installs the opener of every hyperlink (null: the default, which opens
    // nothing and answers 31, no application associated); answers the previous one.
    static Opener SetOpener(Opener opener);

    CHyperLinkStatic();
    ~CHyperLinkStatic() override;

    void SetURL(const std::string& target);
    const std::string& GetURL() const { return target_; }
    void SetVisited(bool visited = true);
    bool GetVisited() const { return visited_; }
    // A cursor of the program's resources by id.
    void SetLinkCursor(int cursor_id) { cursor_ = cursor_id; }
    int GetLinkCursor() const { return cursor_; }
    void SetLinkColour(plat::Colour colour) { link_colour_ = colour; }
    void SetVisitedColour(plat::Colour colour) { visited_colour_ = colour; }
    void SetAutoSize(bool fit = true) { adjust_to_fit_ = fit; }
    // Relays mouse messages to the tooltip, which shows only then.
    void SetRelay(bool relay) { relay_ = relay; }

    // Answers the shell's result code.
    int GotoURL(const std::string& target, int show_command);
    // The warning for a failed open, with the shell's words for the code.
    static std::string ErrorText(int code);

    bool is_hovering() const { return hover_; }
    bool is_underlined() const { return underline_; }
    const plat::ToolTipCtrl& tooltip() const { return tooltip_; }

    void PreSubclassWindow() override;
    bool PreTranslateMessage(plat::Message& message) override;
    void OnCtlColor(plat::CtlColor& colours) override;
    bool OnSetCursor() override;
    void on_mouse(const plat::MouseInput& input) override;
    void OnTimer(unsigned timer_id) override;
    bool OnChildNotify(int code) override;
    void OnDestroy() override;

private:
    void fit_size();

    bool relay_ = true;
    bool hover_ = false;
    plat::Colour link_colour_ = plat::rgb(0, 0, 255);
    plat::Colour visited_colour_ = plat::rgb(128, 32, 160);
    bool visited_ = false;
    bool underline_ = false;
    bool adjust_to_fit_ = true;
    std::string target_;
    int cursor_ = plat::IDC_ARROW;
    plat::ToolTipCtrl tooltip_;
};
