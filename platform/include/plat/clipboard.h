#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Image;

// The formats a put offers.
inline constexpr std::string_view kClipboardPng = "image/png";
inline constexpr std::string_view kClipboardEmf = "image/x-emf";
inline constexpr std::string_view kClipboardText = "text/plain;charset=utf-8";

// The system clipboard. A put replaces everything the clipboard held with its
// one item, as a copy empties the clipboard before it places its data. A put
// that cannot place its data answers false with the reason in error and leaves
// the clipboard as it was; an empty image or metafile is refused.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The image, offered as PNG.
    virtual bool put_image(const Image& image, std::string* error = nullptr) = 0;
    // A whole enhanced metafile, offered as kClipboardEmf.
    virtual bool put_emf(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) = 0;
    // UTF-8 text.
    virtual bool put_text(std::string_view text, std::string* error = nullptr) = 0;
    // The text the clipboard holds; false when it holds none or cannot be read.
    virtual bool get_text(std::string& text) const { return (void)text, false; }
};

}  // namespace plat
