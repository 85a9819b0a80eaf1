#pragma once

#include <string>

// The progress window of a long operation that runs on the user-interface
// thread: the operation reports its progress between its steps and lets the
// window pump pending messages, so that it repaints and its Cancel button can
// be pressed. This form keeps the progress and the text; the window that
// shows them comes with the commands that open it.
class CProgressDialog {
public:
    CProgressDialog() = default;
    virtual ~CProgressDialog() = default;
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;

    // percent = done x 100 / total, truncated toward zero and clamped to
    // 0..100 (a total of 0 gives 0); the text becomes the status text. 0.
    virtual int SetProgress(int done, int total, const std::string& text);
    // Dispatches the messages waiting; 0 when the application is ending, else 1.
    virtual int PumpMessages();

    // -1 before the first progress.
    int GetPercent() const { return percent_; }
    const std::string& GetStatusText() const { return text_; }

    static int PercentOf(int done, int total);

private:
    int percent_ = -1;
    std::string text_;
};
