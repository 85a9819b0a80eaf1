#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/core/file_section.h"

// The line and keyword primitives of the project-file readers.

// Field n of the text split at every delimiter (n from 0; a negative n counts
// from the end, -1 the last field), without leading blanks and tabs and
// without trailing blanks, tabs and line ends. Fields between adjacent
// delimiters, and after a final one, exist and are empty. False when the text
// has fewer fields.
bool GetDelimitedToken(std::string_view text, char delimiter, int n, std::string_view& out);
bool GetDelimitedToken(std::string_view text, char delimiter, int n, std::string& out);

// The blank-separated field that follows the first field equal to the key
// (the key with its colon, "x:"). Adjacent blanks make empty fields, so a key
// followed by two blanks gives an empty value. False without the key or
// without a field after it.
bool GetValueAfterKey(std::string_view key, std::string_view text, std::string_view& out);

// The text before a line's first ":" (the whole line without one), trimmed as
// GetDelimitedToken trims.
std::string_view LineKey(std::string_view line);

// The whole token as one finite number (C locale), or as one whole number
// within int; false otherwise, the value unchanged.
bool ParseWholeDouble(std::string_view token, double& value);
bool ParseWholeInt(std::string_view token, int& value);
// A node list "[n,n,...]" of exactly count whole numbers, without blanks.
bool ParseNodeList(std::string_view token, int count, int* nodes);

// A project file's lines, whole whatever their length, with their numbers for
// the messages. A carriage return before a line feed is dropped and a last
// line without its line end is kept.
class CModelFileLines {
public:
    // False when the file cannot be read; the reason in errno.
    bool Open(const std::filesystem::path& path);
    void OpenText(std::string text, std::string name);
    bool IsOpen() const { return open_; }
    // The file name the messages give.
    const std::string& GetName() const { return name_; }

    // The next line; false at the end of the file.
    bool Next(std::string& line);
    // The line comes again from the next Next(), as the line numbered the
    // same.
    void PutBack(const std::string& line);
    // The number of the line last read (1 for the first).
    int GetLineNumber() const { return number_; }
    // Lines taken by another reader of the same file.
    void CountLines(int lines) { number_ += lines; }
    // Where the next line starts, and the file's length, in bytes.
    std::size_t GetPosition() const { return position_; }
    std::size_t GetLength() const { return length_; }
    GKT_TextFile& text_file() { return file_; }

    // Drops the lines that begin with "#" before the next line.
    void SkipCommentLines();
    // Reads lines until one whose key (LineKey) is the name; it stays in
    // line. False at the end of the file.
    bool FindLine(std::string_view name, std::string& line);
    // The next line that begins with the terminator (-1), or whose key is one
    // of the keywords (its index plus 1, the first in list order); 0 at the
    // end of the file. The line stays in line; the lines between are skipped.
    int FindKeyword(const char* const* keywords, int count, std::string& line, std::string_view terminator);

private:
    GKT_TextFile file_;
    std::string name_;
    std::string put_back_line_;
    bool put_back_ = false;
    bool open_ = false;
    int number_ = 0;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};
