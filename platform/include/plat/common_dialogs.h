#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The system's common dialogs (file open and save, folder) through one
// replaceable handler, so that tests can answer them and the GUI adapter can
// show them.
namespace plat {

// File dialog flags.
enum : unsigned {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_NOCHANGEDIR = 0x00000008,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_EXPLORER = 0x00080000,
};

// One entry of a filter text.
struct FileFilter {
    std::string description;            // "Model Files (*.fea)"
    std::vector<std::string> patterns;  // "*.fea"
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// "Model Files (*.fea)|*.fea|All Files (*.*)|*.*||": pairs of a description
// and ";"-separated patterns, each part ended by "|"; a last part without its
// "|" is accepted. False, with the reason, for a description without patterns.
bool parse_file_filter(std::string_view text, std::vector<FileFilter>& filters, std::string* error = nullptr);
// A "*" and "?" pattern against a file name, without regard to case; "*.*"
// matches every name.
bool matches_file_pattern(std::string_view name, std::string_view pattern);

struct FileDialogRequest {
    bool save = false;
    std::string title;  // empty: "Open" or "Save As"
    std::string filter;
    int filter_index = 1;  // 1-based
    std::filesystem::path initial_folder;
    std::string file_name;          // proposed name
    std::string default_extension;  // without the dot; added to a chosen name without one
    unsigned flags = OFN_HIDEREADONLY;
};

struct FileDialogResult {
    bool ok = false;
    // The system refused the name proposed to save under as not a valid file
    // name; no dialog was shown.
    bool invalid_file_name = false;
    std::vector<std::filesystem::path> paths;  // one unless multi-selection
    int filter_index = 0;
};

struct FolderDialogRequest {
    std::string title;
    std::filesystem::path initial_folder;
    unsigned flags = 0;
};

struct FolderDialogResult {
    bool ok = false;
    std::filesystem::path folder;
};

// The font dialog of screen fonts without effects (ChooseFont).
struct FontDialogRequest {
    std::string face;
    int height = 0;  // logical: -points x screen pixels per inch / 72
    int weight = 400;
    bool italic = false;
    int char_set = 0;
};

struct FontDialogResult {
    bool ok = false;
    std::string face;
    int point_size_tenths = 0;
    int weight = 400;
    bool italic = false;
    int char_set = 0;
};

// Shows the dialogs. Implemented by the GUI adapter and by test recorders.
class CommonDialogHandler {
public:
    virtual ~CommonDialogHandler() = default;
    virtual FileDialogResult file_dialog(const FileDialogRequest& request) = 0;
    virtual FolderDialogResult folder_dialog(const FolderDialogRequest& request) = 0;
    // A handler without fonts cancels.
    virtual FontDialogResult font_dialog(const FontDialogRequest&) { return {}; }
};

// Installs a handler (not owned; null: none) and returns the previous one.
// Without a handler every dialog is cancelled.
CommonDialogHandler* set_common_dialog_handler(CommonDialogHandler* handler);

// A proposed name the file dialogs refuse, as the system's dialogs refuse
// one: control characters or any of < > " |. Wildcards pass: the dialog
// takes a name such as "*.bmp;*.jpg" as a pattern.
bool is_invalid_file_name(std::string_view name);

// Where a file or folder chooser starts: the request's folder when it is an
// absolute path to a folder; else the program's own choice (the folder of
// its current model, else its last folder), given by the provider it
// installed; else the user's documents folder. Never the working folder of
// the process (the build or source folder of a program run from there).
using StartFolderProvider = std::function<std::filesystem::path()>;
// Installs the program's provider (empty: none) and returns the previous one.
StartFolderProvider set_start_folder_provider(StartFolderProvider provider);
std::filesystem::path chooser_start_folder(const std::filesystem::path& asked);

// Through the handler, starting in chooser_start_folder of the request's
// folder. A save with a default extension gets the extension on a chosen
// name that has none; a single-selection dialog answers one path.
FileDialogResult show_file_dialog(const FileDialogRequest& request);
FolderDialogResult show_folder_dialog(const FolderDialogRequest& request);
FontDialogResult show_font_dialog(const FontDialogRequest& request);

}  // namespace plat
