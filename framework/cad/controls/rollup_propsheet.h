#pragma once

#include <memory>
#include <string>

#include "framework/cad/controls/tips_dialog.h"

class CModeless_Rollup_Dialog;
class CRollupCaption;

// A roll-up tool window that holds a property sheet: the roll-ups' own
// caption (Close, Roll Up / Roll Down and, optionally, Help; dragging, the
// place and rolled state kept under the registry name) over a tab strip
// with one tab per page. A page is left only when its OnKillActive agrees;
// context help goes to the active page. Any close destroys the window; the
// pages stay the caller's.
class CModeless_Rollup_PropSheet : public CTipsPropertySheet {
    PLAT_DECLARE_DYNAMIC(CModeless_Rollup_PropSheet, CTipsPropertySheet)
public:
    enum : int {
        IDC_TABS = 12320,        // the class library's tab control of a sheet
        IDC_PAGE_FRAME = 12321,  // where the active page lies
    };

    // registry_name: the name the place is kept under; empty keeps none.
    explicit CModeless_Rollup_PropSheet(std::string caption, std::string registry_name = std::string());
    ~CModeless_Rollup_PropSheet() override;

    // Shows the window over its parent (the main frame) with the pages
    // added so far, the active one shown; with a Help button on the caption
    // when help_button. False without a page or when it could not be shown.
    bool CreateRollup(plat::Wnd* parent, bool help_button = false);
    bool DestroyWindow();
    bool has_window() const;
    // The tab of that page chosen as by the user: false when the page left
    // refuses (its values cannot be read) or there is no such page.
    bool SelectPage(int index);

    // The sheet's window and its roll-up caption; null without a window.
    CModeless_Rollup_Dialog* window() const;
    CRollupCaption* rollup_caption() const;
    const std::string& registry_name() const { return registry_name_; }

private:
    class Window;
    void show_active_page();

    std::string registry_name_;
    std::unique_ptr<Window> window_;
};
