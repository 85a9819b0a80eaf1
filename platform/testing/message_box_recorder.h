#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "plat/message_box.h"

namespace plat::fake {

// Answers message boxes from a script while it lives and records what was asked.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags = 0;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Queues the answer of the next box; boxes without a queued answer get their default button.
    void answer_next(int result) { answers_.push_back(result); }
    // Runs while each box is up, before it is answered: what the program
    // shows behind a box.
    void while_shown(std::function<void(const Box&)> look) { look_ = std::move(look); }
    // While on, boxes are still recorded but shown and answered by the
    // handler that was installed before (the toolkit's real box).
    void show_through(bool on) { through_ = on; }
    const std::vector<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<Box> boxes_;
    std::function<void(const Box&)> look_;
    bool through_ = false;
    MessageBoxHandler previous_;
};

}  // namespace plat::fake
