#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_section.h"

namespace keyed_test {

// The keyed form of an object with TransferKeyed, as the model's lists write
// it inside a numbered section.
template <class T>
std::string Write(T& object, const char* section_format) {
    GKT_FileSection section(false, section_format, 1);
    object.TransferKeyed(section);
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

// text as Write gives it; its start line is skipped, as the list's reader
// does before it hands the section over.
template <class T>
void Read(const std::string& text, T& object, const char* section_format) {
    GKT_TextFile file;
    file.open_text(text.substr(text.find('\n') + 1));
    GKT_FileSection section(true, section_format, 1);
    section.exchange_with_file(file);
    object.TransferKeyed(section);
}


// text with the first from replaced by to (the test fails when from is missing).
inline std::string Replaced(const std::string& text, const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
}

// Reading text into target must raise the section's error naming message, with
// the lines it was read from, and leave target written as before.
template <class T>
void ExpectRefused(const std::string& text, T& target, const char* section_format, const char* message) {
    const std::string before = Write(target, section_format);
    bool thrown = false;
    try {
        Read(text, target, section_format);
    } catch (const GKT_FileSectionException& e) {
        thrown = true;
        EXPECT_NE(e.get_message(true, true).find(message), std::string::npos) << e.get_message(true, true);
        EXPECT_FALSE(e.context_lines().empty());
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Write(target, section_format), before);
}

}  // namespace keyed_test
