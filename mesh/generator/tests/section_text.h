#pragma once

#include <string>

#include <gtest/gtest.h>

#include "framework/core/file_section.h"

// The text form of the mesh's keyed blocks in tests: a block written to
// text, text read back into a block, and damaged copies of a text.
namespace section_text {

// The lines that exchange(section) wrote into a block of the name, each
// ended by a line feed; the block's own start and end lines left out.
template <class Exchange>
std::string Written(const char* name, Exchange&& exchange) {
    GKT_FileSection section(false, name);
    EXPECT_TRUE(exchange(section));
    std::string text;
    for (const std::string& line : section.lines()) text += line + "\n";
    return text;
}

// Reads the text as the body of a block of the name; what exchange answers.
template <class Exchange>
bool ReadBack(const char* name, const std::string& text, Exchange&& exchange) {
    GKT_TextFile file;
    file.open_text(text + name + " end\n");
    GKT_FileSection section(true, name);
    section.exchange_with_file(file);
    return exchange(section);
}

// The text with the first occurrence of from, at or after the anchor, replaced.
inline std::string Replace(std::string text, const std::string& anchor, const std::string& from,
                           const std::string& to) {
    const std::size_t at = text.find(from, text.find(anchor));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace section_text
