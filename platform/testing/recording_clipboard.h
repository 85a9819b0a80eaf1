#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/clipboard.h"
#include "plat/image.h"

namespace plat {

// A clipboard for tests: keeps what was put and can be told to refuse puts.
class RecordingClipboard : public Clipboard {
public:
    struct Item {
        std::string format;  // kClipboardPng, kClipboardEmf or kClipboardText
        Image image;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    struct Attempt {
        std::string format;
        bool succeeded = false;
    };

    bool put_image(const Image& image, std::string* error = nullptr) override;
    bool put_emf(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) override;
    bool put_text(std::string_view text, std::string* error = nullptr) override;
    bool get_text(std::string& text) const override;

    // While failing, every put answers false with this reason.
    void set_failing(bool failing, std::string reason = "the clipboard is held by another program");

    // What the clipboard holds now; null while nothing was placed.
    const Item* content() const { return has_content_ ? &content_ : nullptr; }
    // Every put, in order, including the refused ones.
    const std::vector<Attempt>& attempts() const { return attempts_; }

private:
    bool place(Item item, bool empty, std::string* error);

    Item content_;
    bool has_content_ = false;
    std::vector<Attempt> attempts_;
    bool failing_ = false;
    std::string reason_;
};

}  // namespace plat
