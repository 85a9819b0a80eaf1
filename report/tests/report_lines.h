#pragma once

// Reports as the lines the writer was given: (kind, indent, text).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/info_document.h"

namespace report_test {

struct Line {
    int kind = 2;
    int indent = 0;
    std::string text;

    bool operator==(const Line&) const = default;
};

// Text lines through WriteLine: kind 2 at the left margin.
inline Line T(std::string text) { return {2, 0, std::move(text)}; }

inline std::vector<Line> Lines(const std::vector<GKT_InfoLine>& recorded) {
    std::vector<Line> lines;
    for (const GKT_InfoLine& l : recorded) lines.push_back({int(l.kind), l.indent_level, l.text});
    return lines;
}

inline std::string Shown(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) out += std::to_string(l.kind) + " " + std::to_string(l.indent) + " [" + l.text + "]\n";
    return out;
}

// Compares line by line, so that a failure names the first line that differs.
inline void ExpectLines(const std::vector<Line>& actual, const std::vector<Line>& expected) {
    const std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (actual[i] == expected[i]) continue;
        ADD_FAILURE() << "line " << i << ": got " << Shown({actual[i]}) << "expected " << Shown({expected[i]})
                      << "the whole report:\n"
                      << Shown(actual);
        return;
    }
    EXPECT_EQ(actual.size(), expected.size()) << Shown(actual);
}

}  // namespace report_test
