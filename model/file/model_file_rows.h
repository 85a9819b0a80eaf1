#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/core/formatting.h"

// Pieces of the interface part's numeric rows, shared by its writers and
// readers.
namespace model_file_rows {

// A material's stage factors 1 to 70 in the order of a
// "material_stage_factors" row, as runs of factor numbers; 59 and 60 have
// no place in the row.
inline constexpr std::array<std::array<int, 2>, 12> kStageFactorRuns{
    {{1, 23}, {32, 37}, {24, 31}, {38, 42}, {46, 53}, {56, 58}, {61, 70}, {43, 43}, {54, 54}, {55, 55}, {45, 45}, {44, 44}}};

// The value as it reads back, in the layout of "%g", and the blank that
// follows every value of a row.
inline void AppendG(std::string& row, double value) {
    AppendTypedRoundTrip(row, value);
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
