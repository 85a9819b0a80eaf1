#include "platform/testing/message_box_recorder.h"

#include <utility>

namespace plat::fake {

MessageBoxRecorder::MessageBoxRecorder() {
    previous_ = set_message_box_handler([this](const std::string& text, const std::string& caption, unsigned flags) {
        boxes_.push_back({text, caption, flags});
        if (look_) {
            const Box box = boxes_.back();
            look_(box);
        }
        if (through_ && previous_) return previous_(text, caption, flags);
        if (answers_.empty()) return default_message_box_answer(flags);
        const int result = answers_.front();
        answers_.pop_front();
        return result;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { set_message_box_handler(std::move(previous_)); }

}  // namespace plat::fake
