/*
 * Finds "<name> start" lines in a section and prepares its failures for display. NumberedBlocks
 * and HasBlock both compare lines after Trimmed, so indentation and a trailing colon make no
 * difference. Nested adds the enclosing section's name to a failure, and ShowError puts a failure
 * in a message box.
 */
#include "mesh/generator/section_blocks.h"

#include <algorithm>
#include <string>

#include "plat/message_box.h"

namespace section_blocks {

namespace {

// A line without its indent and without the blanks and colon after it.
std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == ':')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<int> NumberedBlocks(const GKT_FileSection& section, std::string_view prefix, int count) {
    constexpr std::string_view suffix = " start";
    std::vector<int> numbers;
    for (const std::string& line : section.lines()) {
        std::string_view text = Trimmed(line);
        // Requiring more than prefix plus suffix leaves at least one character for the number and
        // keeps the unsigned length below from wrapping.
        if (text.size() <= prefix.size() + suffix.size() || text.substr(0, prefix.size()) != prefix ||
            text.substr(text.size() - suffix.size()) != suffix)
            continue;
        text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
        long number = 0;
        std::size_t digits = 0;
        while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
            number = number * 10 + (text[digits++] - '0');
        // The whole remainder must be digits: "12" passes, while "12a", "-1" and a run of eleven
        // digits do not.
        if (digits == 0 || digits != text.size()) continue;
        if (number < count) numbers.push_back(int(number));
    }
    // std::unique drops only neighbouring repeats, so sorting comes first: 3, 1, 3 becomes 1, 3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool HasBlock(const GKT_FileSection& section, std::string_view name) {
    const std::string start = std::string(name) + " start";
    for (const std::string& line : section.lines()) {
        // Whole-line equality keeps a longer name with the same beginning from matching.
        if (Trimmed(line) == start) return true;
    }
    return false;
}

GKT_FileSectionException Nested(const GKT_FileSectionException& error, const GKT_FileSection& outer) {
    std::string where = outer.start_text();
    // A failure already naming the outer section keeps that single name instead of repeating it.
    if (error.section() != outer.start_text()) where += " > " + error.section();
    return GKT_FileSectionException(error.message(), where, error.context_lines(), error.failing_line());
}

void ShowError(const GKT_FileSectionException& error, bool reading) {
    const std::string detail = error.get_message(reading, true);
    plat::message_box(reading ? error.get_message(reading, false) + "\n\n" + detail : detail, std::string(),
                      plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace section_blocks
