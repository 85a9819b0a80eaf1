#pragma once

#include <string>
#include <string_view>

#include "plat/text.h"

// Pieces of the interface part's numeric rows, shared by its writers.
namespace model_file_rows {

// The value as "%g" and the blank that follows every value of a row.
inline void AppendG(std::string& row, double value) {
    row += plat::format_double("%g", value);
    row += ' ';
}

inline void AppendInt(std::string& row, int value) {
    row += std::to_string(value);
    row += ' ';
}

// A name on a line of its own: a line break inside it would end the line.
inline std::string OneLineName(std::string_view name) {
    std::string line(name);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

}  // namespace model_file_rows
