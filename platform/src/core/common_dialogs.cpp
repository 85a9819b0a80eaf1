/*
 * Stands between code that asks for a file, folder or font dialog and the installed handler that
 * shows it. The show functions return a default result when no handler is installed or when it
 * reports no choice; file and folder requests are first given a start folder that exists where
 * possible. Filter parsing and pattern matching are separate helpers. The handler and the start
 * folder provider are process-wide, and their setters return the previous value so that a caller
 * can restore it.
 */
#include "plat/common_dialogs.h"

#include <cctype>
#include <system_error>
#include <utility>

#include "plat/folders.h"
#include "plat/text.h"

namespace plat {
namespace {

// Returns a reference to the pointer so that the setter can assign through it. The handler is not
// owned or deleted here, so it must outlive its installation.
CommonDialogHandler*& installed_handler() {
    static CommonDialogHandler* handler = nullptr;
    return handler;
}

StartFolderProvider& start_folder_provider() {
    static StartFolderProvider provider;
    return provider;
}

bool is_folder(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as no folder instead of
    // throwing. Relative paths are refused as well.
    return !path.empty() && path.is_absolute() && std::filesystem::is_directory(path, ec);
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool glob(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point for the last "*".
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    // On a mismatch the last star takes one more character and matching resumes behind it. For
    // "a.bmp.bmp" and "*.bmp" the first ".bmp" matches but leaves text over, so the star grows
    // until it covers "a.bmp".
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower_ascii(pattern[p]) == lower_ascii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so it matches only if nothing but stars was left in the pattern.
    return p == pattern.size();
}

}  // namespace

bool parse_file_filter(std::string_view text, std::vector<FileFilter>& filters, std::string* error) {
    filters.clear();
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // A single bar at the end adds no empty part, because begin then equals the text size and the
    // loop stops.
    while (begin < text.size()) {
        const std::size_t bar = text.find('|', begin);
        const std::size_t end = bar == std::string_view::npos ? text.size() : bar;
        parts.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    // "||" ends the filter; what follows is not part of it.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        // Parts come in pairs of description and patterns. A failure also drops the filters
        // already read, so the caller never sees half a list.
        if (i + 1 >= parts.size() || trim(parts[i + 1]).empty()) {
            if (error) *error = "filter \"" + parts[i] + "\" has no patterns";
            filters.clear();
            return false;
        }
        FileFilter f;
        f.description = parts[i];
        std::string_view patterns = parts[i + 1];
        std::size_t b = 0;
        while (b <= patterns.size()) {
            const std::size_t semi = patterns.find(';', b);
            const std::size_t e = semi == std::string_view::npos ? patterns.size() : semi;
            // Blanks around a pattern and empty pieces are dropped: "*.bmp; *.jpg;" gives two
            // patterns.
            std::string one = trim(patterns.substr(b, e - b));
            if (!one.empty()) f.patterns.push_back(std::move(one));
            if (semi == std::string_view::npos) break;
            b = semi + 1;
        }
        filters.push_back(std::move(f));
    }
    return true;
}

bool matches_file_pattern(std::string_view name, std::string_view pattern) {
    // Here "*.*" also accepts names without a dot, such as "README", which glob would refuse.
    if (pattern == "*.*" || pattern == "*") return true;
    return glob(name, pattern);
}

CommonDialogHandler* set_common_dialog_handler(CommonDialogHandler* handler) {
    CommonDialogHandler* previous = installed_handler();
    installed_handler() = handler;
    return previous;
}

// The cast in the loop matters where char is signed: bytes of 0x80 and up, as in UTF-8 names,
// would be negative and pass for control characters.
bool is_invalid_file_name(std::string_view name) {
    // "*" and "?" are not refused: a proposed "*.bmp;*.jpg" is a pattern the
    // dialog lists files by.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>\"|").find(c) != std::string_view::npos)
            return true;
    return false;
}

StartFolderProvider set_start_folder_provider(StartFolderProvider provider) {
    return std::exchange(start_folder_provider(), std::move(provider));
}

std::filesystem::path chooser_start_folder(const std::filesystem::path& asked) {
    // The caller's folder comes first, then the provider's, then the documents folder. The
    // provider is asked only when needed, and its answer must also be an existing absolute folder.
    if (is_folder(asked)) return asked;
    if (start_folder_provider())
        if (std::filesystem::path own = start_folder_provider()(); is_folder(own)) return own;
    return documents_folder();
}

FileDialogResult show_file_dialog(const FileDialogRequest& asked) {
    CommonDialogHandler* handler = installed_handler();
    if (!handler) return {};
    FileDialogRequest request = asked;
    request.initial_folder = chooser_start_folder(asked.initial_folder);
    // An open dialog's name may be a pattern such as "*.bmp"; only a name to
    // save under must be a file name.
    if (request.save && is_invalid_file_name(request.file_name)) {
        FileDialogResult refused;
        refused.invalid_file_name = true;
        return refused;
    }
    FileDialogResult result = handler->file_dialog(request);
    if (!result.ok || result.paths.empty()) return {};
    // The list is known not to be empty, so resize only cuts it. Saving yields one path even if
    // the multiple selection flag is set.
    if (!(request.flags & OFN_ALLOWMULTISELECT) || request.save) result.paths.resize(1);
    if (request.save && !request.default_extension.empty()) {
        std::filesystem::path& p = result.paths.front();
        // With "txt" as default, "report" becomes "report.txt" and "report.bak" is kept. The
        // default extension is expected without its dot.
        if (p.extension().empty() && !p.filename().empty()) p += "." + request.default_extension;
    }
    return result;
}

FolderDialogResult show_folder_dialog(const FolderDialogRequest& asked) {
    CommonDialogHandler* handler = installed_handler();
    if (!handler) return {};
    FolderDialogRequest request = asked;
    request.initial_folder = chooser_start_folder(asked.initial_folder);
    FolderDialogResult result = handler->folder_dialog(request);
    if (!result.ok || result.folder.empty()) return {};
    return result;
}

FontDialogResult show_font_dialog(const FontDialogRequest& request) {
    CommonDialogHandler* handler = installed_handler();
    if (!handler) return {};
    FontDialogResult result = handler->font_dialog(request);
    // A result marked ok but without a face name is treated like a cancelled dialog.
    if (!result.ok || result.face.empty()) return {};
    return result;
}

}  // namespace plat
