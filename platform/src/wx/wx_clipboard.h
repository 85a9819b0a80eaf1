#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/image.h"

// The desktop's clipboard through the toolkit. No wx header here.
namespace plat::wx {

// One for the process; wx must be running when something is put on it.
Clipboard* wx_clipboard();

// What another program would find on the clipboard now, read through the
// desktop: whether it offers the MIME type, the bytes in that type, the
// picture and the text. False when there is nothing of the kind.
bool wx_clipboard_offers(const std::string& mime_type);
bool wx_clipboard_bytes(const std::string& mime_type, std::vector<std::uint8_t>& bytes);
bool wx_clipboard_image(plat::Image& image);
bool wx_clipboard_text(std::string& text);

}  // namespace plat::wx
