#include "framework/cad/controls/progress_dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/rollup_caption.h"
#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/message_pump.h"

namespace {

// The bar the percent goes to (PBM_SETPOS): a sunken well filled from the
// left in the highlight colour.
class ProgressBar : public plat::ControlWnd {
public:
    void SetPos(int percent) {
        percent_ = percent;
        Invalidate(false);
    }
    int GetPos() const { return percent_; }

    void on_paint(plat::Dc& dc) override {
        const plat::Rect r = GetClientRect();
        dc.FillSolidRect(r, plat::GetSysColor(plat::COLOR_BTNFACE));
        Draw3dRect(dc, r, plat::GetSysColor(plat::COLOR_BTNSHADOW), plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
        const plat::Rect well{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const int filled = well.width() * std::clamp(percent_, 0, 100) / 100;
        if (filled > 0)
            dc.FillSolidRect({well.left, well.top, well.left + filled, well.bottom},
                             plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    }

private:
    int percent_ = 0;
};

plat::DialogTemplate progress_template(const std::string& title, bool cancel_allowed) {
    plat::DialogTemplate t;
    t.id = CProgressDialog::kTemplateId;
    t.caption = title;
    t.size = {220, 62};
    t.add(plat::ControlKind::custom, CProgressDialog::kProgressBarId, "", 7, 7, 206, 12).class_name =
        "msctls_progress32";
    t.add(plat::ControlKind::static_text, CProgressDialog::kStatusTextId, "", 7, 24, 206, 10);
    // Hidden in the template; shown when the caller allows Cancel.
    plat::ControlTemplate& cancel = t.add(plat::ControlKind::push_button, plat::IDCANCEL, "Cancel", 85, 40, 50, 14);
    if (!cancel_allowed) cancel.style &= ~plat::WS_VISIBLE;
    return t;
}

}  // namespace

class CProgressDialog::Window : public plat::Dialog {
public:
    explicit Window(CProgressDialog& owner) : owner_(owner) {}

    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        bar_.SubclassDlgItem(kProgressBarId, this);
        SubclassDialogButtons(button_look_, this);
        // Hidden until its time has come, so that a short operation shows nothing.
        if (!owner_.shown_) ShowWindow(plat::SW_HIDE);
        return true;
    }
    // Escape and the close box act as Cancel does; a window without Cancel stays.
    void OnCancel() override { owner_.OnCancel(); }
    void OnOK() override {}

    ProgressBar bar_;

private:
    CProgressDialog& owner_;
    CImageButton button_look_;
};

CProgressDialog::CProgressDialog() = default;

CProgressDialog::CProgressDialog(const std::string& title, int* cancel_flag, bool cancel_allowed,
                                 bool keep_main_window_disabled, bool show_now)
    : cancel_flag_(cancel_flag),
      cancel_allowed_(cancel_allowed),
      keep_main_window_disabled_(keep_main_window_disabled) {
    if (plat::MessagePump* pump = plat::message_pump()) main_window_ = pump->main_window();
    if (main_window_) main_was_enabled_ = main_window_->EnableWindow(false);
    // The tool windows are windows of their own: a button pressed in one
    // would reach the document as the main window's commands would.
    for (plat::Dialog* window : plat::modeless_dialogs())
        if (window->EnableWindow(false)) disabled_windows_.push_back(window);
    shown_ = show_now;
    if (!show_now) start_ = plat::tick_count();
    window_ = std::make_unique<Window>(*this);
    // No parent: the window must take input while the main window takes none.
    if (!window_->CreateIndirect(progress_template(title, cancel_allowed), nullptr)) window_.reset();
}

CProgressDialog::~CProgressDialog() { Close(); }

plat::Dialog* CProgressDialog::GetWindow() const { return open_ ? window_.get() : nullptr; }

int CProgressDialog::PercentOf(int done, int total) {
    if (total == 0) return 0;
    const double percent = std::trunc(double(done) * 100.0 / double(total));
    return percent < 0.0 ? 0 : percent > 100.0 ? 100 : int(percent);
}

int CProgressDialog::SetProgress(int done, int total, const std::string& text) {
    if (!open_) return 0;
    const int percent = PercentOf(done, total);
    if (percent != percent_) {
        percent_ = percent;
        if (window_ && window_->has_window()) window_->bar_.SetPos(percent);
    }
    text_ = text;
    if (window_ && window_->has_window()) window_->SetDlgItemText(kStatusTextId, text);
    return 0;
}

bool CProgressDialog::MaybeShow() {
    if (!open_ || shown_) return shown_;
    const std::uint32_t now = plat::tick_count();
    if (now - start_ > show_delay_ || now < start_) {
        shown_ = true;
        // Drawn before the operation goes on, which may not pump again for
        // a while: never an empty frame on the screen.
        if (window_) {
            window_->ShowWindow(plat::SW_SHOW);
            window_->UpdateWindow();
        }
    }
    return shown_;
}

int CProgressDialog::PumpMessages() {
    MaybeShow();
    plat::MessagePump* pump = plat::message_pump();
    if (!pump) return 1;
    const auto dispatch_pending = [pump] {
        while (pump->pending()) {
            if (!pump->dispatch_one()) {
                pump->post_quit();
                return false;
            }
        }
        return true;
    };
    if (!dispatch_pending()) return 0;
    for (long count = 0; count < kIdleRoundsPerPump && pump->idle(count); ++count) {
    }
    // What came in while the idle work ran (a Cancel clicked meanwhile) is
    // handled before the operation goes on.
    return dispatch_pending() ? 1 : 0;
}

void CProgressDialog::OnCancel() {
    if (!open_ || !cancel_allowed_) return;
    if (cancel_flag_) *cancel_flag_ = 1;
    Close();
}

void CProgressDialog::Close() {
    if (!open_) return;
    open_ = false;
    if (main_window_ && main_was_enabled_ && !keep_main_window_disabled_) main_window_->EnableWindow(true);
    main_window_ = nullptr;
    // Only those still there: the operation may have closed one.
    const std::vector<plat::Dialog*> open_windows = plat::modeless_dialogs();
    for (plat::Dialog* window : disabled_windows_)
        if (std::find(open_windows.begin(), open_windows.end(), window) != open_windows.end())
            window->EnableWindow(true);
    disabled_windows_.clear();
    // Cancel closes from inside the window's own handler: the object stays
    // until this dialog goes, only its window goes now.
    if (window_) window_->DestroyWindow();
}
