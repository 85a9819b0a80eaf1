#include "platform/testing/recording_clipboard.h"

#include <utility>

namespace plat {

bool RecordingClipboard::place(Item item, bool empty, std::string* error) {
    attempts_.push_back({item.format, false});
    if (failing_ || empty) {
        if (error) *error = failing_ ? reason_ : "there is nothing to place on the clipboard";
        return false;
    }
    attempts_.back().succeeded = true;
    content_ = std::move(item);
    has_content_ = true;
    return true;
}

bool RecordingClipboard::put_image(const Image& image, std::string* error) {
    Item item;
    item.format = kClipboardPng;
    item.image = image;
    return place(std::move(item), image.empty(), error);
}

bool RecordingClipboard::put_emf(const std::vector<std::uint8_t>& bytes, std::string* error) {
    Item item;
    item.format = kClipboardEmf;
    item.bytes = bytes;
    return place(std::move(item), bytes.empty(), error);
}

bool RecordingClipboard::put_text(std::string_view text, std::string* error) {
    Item item;
    item.format = kClipboardText;
    item.text = text;
    return place(std::move(item), false, error);
}

void RecordingClipboard::set_failing(bool failing, std::string reason) {
    failing_ = failing;
    reason_ = std::move(reason);
}

bool RecordingClipboard::get_text(std::string& text) const {
    if (!has_content_ || content_.format != kClipboardText || failing_) return false;
    text = content_.text;
    return true;
}

}  // namespace plat
