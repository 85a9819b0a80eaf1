/*
 * Shows a property sheet's pages as child dialogs under a tab strip inside a roll-up window.
 * CreateRollup sizes a template from the pages' own and opens it; OnInitDialog then makes a tab
 * and a child for each page. The sheet holds the active index, and the tab strip and the pages'
 * visibility follow it, whether the change comes from the user through OnNotify or from code
 * through SelectPage.
 */
#include "framework/cad/controls/rollup_propsheet.h"

#include <algorithm>
#include <utility>

#include "framework/cad/controls/rollup_dialog.h"
#include "plat/dialog.h"
#include "plat/window.h"

namespace {

// Dialog units: the gap around the tab strip, and the strip's tabs above
// the pages.
constexpr int kGap = 4;
constexpr int kTabHeight = 14;

}  // namespace

// The sheet's window: the roll-up's caption over the tab strip, the pages
// as child dialogs in the frame below the tabs.
class CModeless_Rollup_PropSheet::Window : public CModeless_Rollup_Dialog {
public:
    Window(CModeless_Rollup_PropSheet& sheet, bool help_button)
        : CModeless_Rollup_Dialog(sheet.registry_name()), sheet_(sheet) {
        m_caption.SetHelpButton(help_button);
    }
    // Destroys the window before the base destructor does, while this class's overrides are still
    // in force.
    ~Window() override { DestroyWindow(); }

    plat::DialogTemplate make_template() const {
        plat::Size pages{60, 40};
        for (int i = 0; i < sheet_.GetPageCount(); ++i) {
            const plat::Size size = sheet_.GetPage(i)->dialog_template().size;
            pages.cx = std::max(pages.cx, size.cx);
            pages.cy = std::max(pages.cy, size.cy);
        }
        plat::DialogTemplate t;
        t.caption = sheet_.caption();
        // With a largest page of 200 by 100 the dialog is 216 by 130. The tab control takes 208 by
        // 122 from (4, 4), and the pages start at (8, 18), just under the tabs.
        t.size = {pages.cx + 4 * kGap, pages.cy + kTabHeight + 4 * kGap};
        t.add(plat::ControlKind::tab, IDC_TABS, "", kGap, kGap, pages.cx + 2 * kGap,
              pages.cy + kTabHeight + 2 * kGap, plat::WS_TABSTOP);
        t.add(plat::ControlKind::static_text, IDC_PAGE_FRAME, "", 2 * kGap, kGap + kTabHeight, pages.cx, pages.cy);
        return t;
    }

    bool OnInitDialog() override {
        const bool focus = CModeless_Rollup_Dialog::OnInitDialog();
        plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
        plat::DlgItem* frame = GetDlgItem(IDC_PAGE_FRAME);
        // Tab i is page i; OnNotify and SelectPage pass the tab's index to the sheet unchanged and
        // rely on this.
        for (int i = 0; i < sheet_.GetPageCount(); ++i) {
            plat::PropertyPage* page = sheet_.GetPage(i);
            tabs->InsertItem(i, page->dialog_template().caption);
            page->CreateChild(page->dialog_template(), *frame);
        }
        tabs->SetCurSel(sheet_.GetActiveIndex());
        sheet_.show_active_page();
        return focus;
    }

    bool OnNotify(plat::NotifyMessage& message, long& result) override {
        if (message.id_from != IDC_TABS) return CModeless_Rollup_Dialog::OnNotify(message, result);
        result = 0;
        if (message.code == plat::TCN_SELCHANGE) {
            plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
            // The strip has already moved to the new tab when this notification comes, so a
            // refusal has to set the old one again.
            const int chosen = tabs->GetCurSel();
            // A page whose values cannot be read keeps its tab.
            if (!sheet_.SetActivePage(chosen)) tabs->SetCurSel(sheet_.GetActiveIndex());
            sheet_.show_active_page();
        }
        return true;
    }

    // Help on the window (F1, the caption's Help button) is the active page's.
    bool OnHelpInfo(const plat::HelpInfo& info) override { return sheet_.OnHelpInfo(info); }
    void OnSysCommand(unsigned command, long lparam) override { sheet_.OnSysCommand(command, lparam); }

private:
    CModeless_Rollup_PropSheet& sheet_;
};

CModeless_Rollup_PropSheet::CModeless_Rollup_PropSheet(std::string caption, std::string registry_name)
    : CTipsPropertySheet(std::move(caption)), registry_name_(std::move(registry_name)) {}

CModeless_Rollup_PropSheet::~CModeless_Rollup_PropSheet() { DestroyWindow(); }

bool CModeless_Rollup_PropSheet::CreateRollup(plat::Wnd* parent, bool help_button) {
    // Only an open window blocks a second call. After a close, a new Window replaces the old
    // object.
    if (has_window() || GetPageCount() == 0) return false;
    window_ = std::make_unique<Window>(*this, help_button);
    plat::DialogTemplate tmpl = window_->make_template();
    if (help_button) tmpl.ex_style |= plat::WS_EX_CONTEXTHELP;
    if (window_->CreateRollup(std::move(tmpl), parent)) return true;
    window_.reset();
    return false;
}

bool CModeless_Rollup_PropSheet::DestroyWindow() {
    if (!has_window()) return false;
    return window_->DestroyWindow();
}

// window_ stays set after the user closes the window, so the pointer alone does not tell whether
// it is open.
bool CModeless_Rollup_PropSheet::has_window() const { return window_ && window_->has_window(); }

// The sheet is asked first, so a refusal leaves tab and pages as they were. Without a window only
// the index changes, and OnInitDialog picks it up later.
bool CModeless_Rollup_PropSheet::SelectPage(int index) {
    if (!SetActivePage(index)) return false;
    if (has_window()) {
        window_->GetDlgItem(IDC_TABS)->SetCurSel(index);
        show_active_page();
    }
    return true;
}

CModeless_Rollup_Dialog* CModeless_Rollup_PropSheet::window() const { return has_window() ? window_.get() : nullptr; }

CRollupCaption* CModeless_Rollup_PropSheet::rollup_caption() const {
    return has_window() ? &window_->caption() : nullptr;
}

void CModeless_Rollup_PropSheet::show_active_page() {
    for (int i = 0; i < GetPageCount(); ++i)
        if (plat::PropertyPage* page = GetPage(i); page->has_window())
            page->ShowWindow(i == GetActiveIndex() ? plat::SW_SHOW : plat::SW_HIDE);
}
