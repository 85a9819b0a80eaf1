#pragma once

#include <string_view>

// Reading numbers and words from a line the way a C scanf format does: each
// call skips the blanks before its item and advances the cursor past it; a
// failed call leaves the cursor where it was. Numbers use the C locale.
class CTextScan {
public:
    explicit CTextScan(std::string_view text) : text_(text) {}

    // Any number, non-finite ones ("nan", "inf", "1e999") included.
    bool Number(double& out);
    bool Integer(int& out);
    // The literal text, after the blanks before it.
    bool Literal(std::string_view literal);
    // The word that starts at the cursor (after its blanks), for messages;
    // empty at the end of the line.
    std::string_view NextWord() const;

private:
    void SkipBlanks();

    std::string_view text_;
    std::size_t pos_ = 0;
};
