#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plat/image.h"

// The screen as the display server has it, read with xwd (x11-apps): what a
// person sees, which the toolkit's own screen reading does not give reliably.
namespace plat::fake {

// The whole screen of $DISPLAY. work_folder receives xwd's file. Nothing,
// with the reason in error, when xwd fails or its file cannot be read.
std::optional<Image> capture_screen(const std::filesystem::path& work_folder, std::string* error = nullptr);

// Reads an XWD file of a TrueColor screen (ZPixmap, 24 or 32 bits a pixel).
std::optional<Image> read_xwd(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace plat::fake
