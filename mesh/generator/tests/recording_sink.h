#pragma once

#include <string>
#include <vector>

#include "framework/core/progress.h"

namespace mesh_checks {

// A status bar that keeps every text shown and counts the busy indicator.
struct RecordingSink : CStatusSink {
    void set_status_text(const std::string& text) override { texts.push_back(text); }
    void begin_busy() override { ++busy; }
    void end_busy() override { --busy; }
    std::vector<std::string> texts;
    int busy = 0;
};

}  // namespace mesh_checks
