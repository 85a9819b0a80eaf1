/*
 * Replaces marked variable names in header and footer text with their values. Names and help texts
 * sit in two parallel lists, the built-ins first, so an index below the built-in count selects a
 * value computed here and a higher one goes to the virtual value_of_added. Expansion scans the
 * text for the marker and looks up the name behind it by prefix. The clock and the active document
 * come from optional callbacks.
 */
#include "framework/cad/print/print_variables.h"

#include <iterator>

#include "framework/core/file_names.h"
#include "plat/docview.h"
#include "plat/print.h"
#include "plat/text.h"

GKT_PrintVariables::GKT_PrintVariables() {
    // The order must follow the enum in the header, since builtin_value switches on the index. The
    // assertion below checks only the number of entries.
    static const char* const builtins[][2] = {
        {"DatePrinted", "Date printed"},
        {"TimePrinted", "Time printed"},
        {"DateTimePrinted", "Date and time printed"},
        {"PathAndFilename", "Full path and file name"},
        {"FilenameOnly", "File name without the path"},
        {"CurrentPage", "Current page being printed"},
        {"NumberOfPages", "Total number of pages to be printed"},
    };
    static_assert(std::size(builtins) == builtin_count);
    for (const auto& b : builtins) {
        names_.emplace_back(b[0]);
        helps_.emplace_back(b[1]);
    }
}

GKT_PrintVariables::~GKT_PrintVariables() = default;

std::string GKT_PrintVariables::value_of_added(const std::string& name, const plat::PrintInfo&) const { return name; }

bool GKT_PrintVariables::add(const std::string& name, const std::string& help) {
    // This is a prefix test: "CurrentPageX" is refused because "CurrentPage" begins it, yet the
    // shorter "Current" is accepted.
    if (find(name) != -1) return false;
    names_.push_back(name);
    helps_.push_back(help);
    return true;
}

bool GKT_PrintVariables::get(int index, std::string& name, std::string& help, bool with_marker) const {
    if (index < 0 || index >= get_count()) return false;
    name = with_marker ? std::string(1, marker_) + names_[std::size_t(index)] : names_[std::size_t(index)];
    help = helps_[std::size_t(index)];
    return true;
}

int GKT_PrintVariables::find(std::string_view text) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (!names_[i].empty() && text.substr(0, names_[i].size()) == names_[i]) return int(i);
    return -1;
}

std::string GKT_PrintVariables::expand(const std::string& text, const plat::PrintInfo& info) const {
    // Read once per call, so every date and time in the same text agrees.
    const std::time_t now = clock_ ? clock_() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = text.find(marker_, i);
        if (at == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, at - i);
        i = at;
        if (at + 1 == text.size()) {
            out += marker_;
            break;
        }
        // Both markers are consumed, so "$$CurrentPage" gives "$CurrentPage" and not the page
        // number.
        if (text[at + 1] == marker_) {
            out += marker_;
            i = at + 2;
            continue;
        }
        const int index = find(std::string_view(text).substr(at + 1));
        // An unknown name keeps its marker and the scan resumes right behind it, so "$5" comes out
        // unchanged.
        if (index < 0) {
            out += marker_;
            i = at + 1;
            continue;
        }
        const std::string& name = names_[std::size_t(index)];
        out += index < builtin_count ? builtin_value(index, info, local) : value_of_added(name, info);
        // Names need no terminator: on page 2, "$CurrentPage/" gives "2/". The inserted value is
        // not scanned again, so a marker inside a file name stays as it is.
        i = at + 1 + name.size();
    }
    return out;
}

std::string GKT_PrintVariables::builtin_value(int index, const plat::PrintInfo& info, const std::tm& now) const {
    // A callback that is not set and one that answers null both lead to "No File".
    const plat::Document* document = active_document_ ? active_document_() : nullptr;
    switch (index) {
        case date_printed: return date_text(now);
        case time_printed: return time_text(now);
        case date_time_printed: return date_text(now) + "  " + time_text(now);
        case path_and_filename:
            if (!document) return "No File";
            // A document without a path is shown by its title.
            return document->GetPathName().empty() ? document->GetTitle() : document->GetPathName().string();
        case filename_only:
            if (!document) return "No File";
            return document->GetPathName().empty() ? document->GetTitle()
                                                   : GetFileNameFromPath(document->GetPathName().string());
        case current_page: return plat::format_c("%d", info.current_page);
        case number_of_pages: return plat::format_c("%d", info.max_page);
        default: return {};
    }
}

std::string GKT_PrintVariables::date_text(const std::tm& time) const {
    std::string text = plat::format_user_time(date_format_.empty() ? plat::user_date_format() : date_format_, time);
    // An empty result from the chosen format falls back to the standard date form, as time_text
    // does for the time.
    return text.empty() ? plat::format_user_time("%x", time) : text;
}

std::string GKT_PrintVariables::time_text(const std::tm& time) const {
    std::string text = plat::format_user_time(time_format_.empty() ? plat::user_time_format() : time_format_, time);
    return text.empty() ? plat::format_user_time("%X", time) : text;
}
