#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Dialog;
class FrameWnd;
}  // namespace plat

// The progress window of a long operation that runs on the user-interface
// thread: the operation reports its progress between its steps and lets the
// window pump pending messages, so that it repaints and its Cancel button can
// be pressed. The window shows only once the operation has lasted longer than
// kShowDelayMs, unless it is asked to show at once. While it exists neither
// the main window nor any other window of the application (the tool windows
// beside it) takes input: the caller's cancel flag is the only way in.
class CProgressDialog {
public:
    static constexpr std::uint32_t kShowDelayMs = 1500;
    // Idle rounds per pump: an idle handler that always wants more cannot
    // keep the operation from going on.
    static constexpr long kIdleRoundsPerPump = 16;
    // The template of the window, and its controls.
    static constexpr int kTemplateId = 10049;
    static constexpr int kProgressBarId = 16629;
    static constexpr int kStatusTextId = 16368;

    // The figures alone, for callers that report progress where nobody
    // watches: no window, and the main window keeps its input.
    CProgressDialog();
    // cancel_flag (may be null) is set to 1 by Cancel, which shows only when
    // cancel_allowed. keep_main_window_disabled: closing leaves the main
    // window disabled (a caller that opens another progress window next);
    // the other windows get their input back in any case.
    CProgressDialog(const std::string& title, int* cancel_flag, bool cancel_allowed, bool keep_main_window_disabled,
                    bool show_now);
    virtual ~CProgressDialog();
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;

    // While open: percent = done x 100 / total, truncated toward zero and
    // clamped to 0..100 (a total of 0 gives 0) goes to the bar when it
    // changed; the text becomes the status text. After Close nothing. 0.
    virtual int SetProgress(int done, int total, const std::string& text);
    // Shows the window when its time has come (drawn at once), dispatches
    // the messages waiting, gives the application a bounded share of idle
    // time and dispatches what came in meanwhile. 0 when the application is
    // ending (its request put back), else 1.
    virtual int PumpMessages();
    // Shows the window once more than the show delay (kShowDelayMs unless
    // set) has passed since the start (or the tick count wrapped below it);
    // answers whether it shows.
    bool MaybeShow();
    void SetShowDelay(std::uint32_t milliseconds) { show_delay_ = milliseconds; }
    // The Cancel button: sets the caller's flag and closes, when allowed.
    void OnCancel();
    // Takes the window down and gives the windows their input back (the main
    // window unless it is to stay disabled). Once; the destructor closes too.
    void Close();

    bool IsOpen() const { return open_; }
    bool IsShown() const { return shown_; }
    // -1 before the first progress.
    int GetPercent() const { return percent_; }
    const std::string& GetStatusText() const { return text_; }
    // The window on screen; null when none could be made (no runner) or after Close.
    plat::Dialog* GetWindow() const;

    static int PercentOf(int done, int total);

private:
    class Window;

    std::unique_ptr<Window> window_;
    int* cancel_flag_ = nullptr;
    bool cancel_allowed_ = false;
    bool keep_main_window_disabled_ = false;
    bool open_ = true;
    bool shown_ = false;
    std::uint32_t start_ = 0;
    std::uint32_t show_delay_ = kShowDelayMs;
    int percent_ = -1;
    std::string text_;
    // The main window this dialog disabled, and whether it was enabled before.
    plat::FrameWnd* main_window_ = nullptr;
    bool main_was_enabled_ = false;
    // The other windows this dialog disabled.
    std::vector<plat::Dialog*> disabled_windows_;
};
