#include "framework/cad/controls/program_launcher.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "framework/core/text_utils.h"
#include "plat/docview.h"
#include "plat/system.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& configured_editor() {
    static std::vector<std::string> editor;
    return editor;
}

bool begins_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

std::string home_folder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// Desktop text editors in the order they are tried when none is configured.
constexpr const char* kTextEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                        "pluma", "xed", "featherpad", "leafpad"};

// A file name beginning with "-" would be read as an option.
std::string as_argument(const std::string& file) { return !file.empty() && file[0] == '-' ? "./" + file : file; }

bool open_in_editor(const std::string& file) {
    const std::vector<std::string>& editor = configured_editor();
    if (!editor.empty()) {
        std::vector<std::string> args(editor.begin() + 1, editor.end());
        args.push_back(as_argument(file));
        return plat::start_process(editor.front(), args);
    }
    for (const char* name : kTextEditors)
        if (const std::string program = plat::find_on_path(name); !program.empty())
            return plat::start_process(program, {as_argument(file)});
    return plat::shell_open(file);
}

// The file itself, or the one in its folder whose name differs only in case.
std::string companion(const std::string& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    const fs::path path(file);
    const std::string wanted = lower_ascii(path.filename().string());
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), ec))
        if (lower_ascii(entry.path().filename().string()) == wanted) return entry.path().string();
    return file;
}

}  // namespace

CProgramLauncher::CProgramLauncher(const plat::Document* owner, const char* word)
    : owner_(owner), word_(word ? word : "") {}

CProgramLauncher::~CProgramLauncher() = default;

bool CProgramLauncher::OpenFolder() {
    if (!owner_) return false;
    const std::string path = owner_->GetPathName().string();
    const std::size_t cut = last_separator(path);
    const bool has_folder = !path.empty() && cut != std::string::npos && cut > 0;
    if (word_ != "explorer" && !(word_ == "folder" && has_folder)) return false;
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    // The file manager without a folder shows the home folder.
    return plat::shell_open(folder.empty() ? home_folder() : folder);
}

std::string CProgramLauncher::EditorFile(const std::string& word, const std::string& path) {
    const std::string lower = lower_ascii(word);
    const bool editor = begins_with(lower, "notepad") || begins_with(lower, "wordpad") || begins_with(lower, "write");
    if (path.empty() || !editor) return {};
    const std::size_t blank = lower.find(' ');
    if (blank == std::string::npos || blank + 1 == lower.size()) return path;
    const std::string extension = lower.substr(blank + 1);
    if (extension.find_first_of("/\\") != std::string::npos) return {};
    // The extension of the file's name; a dot in a folder's name is no extension.
    const std::size_t cut = last_separator(path);
    const std::size_t dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && (cut == std::string::npos || dot > cut);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    return companion(stem + "." + extension);
}

bool CProgramLauncher::OpenInTextEditor() {
    if (!owner_) return false;
    const std::string file = EditorFile(word_, owner_->GetPathName().string());
    return !file.empty() && open_in_editor(file);
}

bool CProgramLauncher::OpenListedInWordpad(const std::vector<std::string>& extensions) {
    for (const std::string& entry : extensions) {
        if (lower_ascii(entry) != lower_ascii(word_)) continue;
        std::string word = "wordpad " + entry;
        std::swap(word_, word);
        const bool started = OpenInTextEditor();
        std::swap(word_, word);
        return started;
    }
    return false;
}

bool CProgramLauncher::OpenFileInTextEditor(const std::string& file) { return !file.empty() && open_in_editor(file); }

void CProgramLauncher::SetTextEditor(std::vector<std::string> argv) { configured_editor() = std::move(argv); }

const std::vector<std::string>& CProgramLauncher::GetTextEditor() { return configured_editor(); }

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const auto blank = [&line](std::size_t at) { return at < line.size() && (line[at] == ' ' || line[at] == '\t'); };
    while (blank(i)) ++i;
    if (i >= line.size()) return args;

    // The program's name: quoted up to the next quote, else up to a blank;
    // backslashes are part of it.
    std::string program;
    if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        program = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? line.size() : end + 1;
    }
    while (i < line.size() && !blank(i)) program += line[i++];
    args.push_back(program);

    while (true) {
        while (blank(i)) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(i))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // A doubled quote inside quotes is one quote.
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.append(slashes, '\\');
                if (i < line.size() && (quoted || !blank(i))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

bool RunCommandLine(const std::string& command_line) {
    std::vector<std::string> args = SplitCommandLine(command_line);
    if (args.empty() || args.front().empty()) return false;
    std::string program = args.front();
    if (program.size() > 4 && lower_ascii(program.substr(program.size() - 4)) == ".exe")
        program.resize(program.size() - 4);
    args.erase(args.begin());
    return plat::start_process(program, args);
}
