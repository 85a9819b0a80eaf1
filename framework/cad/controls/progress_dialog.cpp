#include "framework/cad/controls/progress_dialog.h"

#include <cmath>

int CProgressDialog::PercentOf(int done, int total) {
    if (total == 0) return 0;
    const double percent = std::trunc(double(done) * 100.0 / double(total));
    return percent < 0.0 ? 0 : percent > 100.0 ? 100 : int(percent);
}

int CProgressDialog::SetProgress(int done, int total, const std::string& text) {
    percent_ = PercentOf(done, total);
    text_ = text;
    return 0;
}

int CProgressDialog::PumpMessages() { return 1; }
