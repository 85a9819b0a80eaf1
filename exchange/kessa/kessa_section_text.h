#pragma once

#include <string>
#include <string_view>

#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_text.h"

// Typed values of blank-delimited key tokens ("x:" followed by its value),
// for the section readers.
namespace kessa_text {

enum class Token { kAbsent, kBad, kRead };

inline Token TokenDouble(std::string_view line, std::string_view key, double& out) {
    std::string text;
    if (!CKessaModel::GetTokenAfter(key, line, text)) return Token::kAbsent;
    return ToDouble(text, out) ? Token::kRead : Token::kBad;
}

inline Token TokenInt(std::string_view line, std::string_view key, int& out) {
    std::string text;
    if (!CKessaModel::GetTokenAfter(key, line, text)) return Token::kAbsent;
    return ToInt(text, out) ? Token::kRead : Token::kBad;
}

inline Token TokenLong(std::string_view line, std::string_view key, long& out) {
    std::string text;
    if (!CKessaModel::GetTokenAfter(key, line, text)) return Token::kAbsent;
    return ToLong(text, out) ? Token::kRead : Token::kBad;
}

// A count that sizes a table or a loop: negative or above the cap is a value
// of the wrong form.
inline bool TokenCount(std::string_view line, std::string_view key, int cap, int& out) {
    int v = 0;
    if (TokenInt(line, key, v) != Token::kRead || v < 0 || v > cap) return false;
    out = v;
    return true;
}

inline bool Has(std::string_view line, std::string_view key) {
    std::string text;
    return CKessaModel::GetTokenAfter(key, line, text);
}

// The text after the line's last ':', line ends as blanks, trimmed.
inline std::string NameAtEnd(std::string_view line) {
    const std::size_t colon = line.rfind(':');
    std::string name(colon == std::string_view::npos ? line : line.substr(colon + 1));
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    return std::string(TrimBoth(name));
}

// "anchor%d" (or another word) at the text's start, the text lower-cased.
inline bool WordNumber(std::string_view text, std::string_view word, int& out) {
    const std::string lower = Lower(TrimBoth(text));
    if (lower.compare(0, word.size(), word) != 0) return false;
    std::size_t pos = word.size();
    return ScanInt(lower, pos, out);
}

}  // namespace kessa_text
