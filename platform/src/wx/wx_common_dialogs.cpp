#include "wx_common_dialogs.h"

#include <wx/wx.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <string>
#include <vector>

namespace plat::wx {
namespace {

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

wxString wx_path(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

std::filesystem::path path_of(const wxString& text) { return std::filesystem::path(std::string(text.utf8_str())); }

// "desc|pat;pat|..." as wx writes wildcards; an unreadable filter shows every file.
wxString wildcard_of(const std::string& filter) {
    std::vector<FileFilter> filters;
    if (filter.empty() || !parse_file_filter(filter, filters) || filters.empty()) return "*";
    wxString text;
    for (const FileFilter& f : filters) {
        if (!text.empty()) text += "|";
        std::string patterns;
        for (const std::string& p : f.patterns) patterns += (patterns.empty() ? "" : ";") + (p == "*.*" ? "*" : p);
        text += wx_text(f.description) + "|" + wx_text(patterns);
    }
    return text;
}

wxWindow* dialog_parent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

class WxCommonDialogs : public CommonDialogHandler {
public:
    FileDialogResult file_dialog(const FileDialogRequest& request) override {
        long style = request.save ? wxFD_SAVE : wxFD_OPEN;
        if (request.save && (request.flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
        if (!request.save && (request.flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
        const bool multiple = !request.save && (request.flags & OFN_ALLOWMULTISELECT);
        if (multiple) style |= wxFD_MULTIPLE;
        const std::string title = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
        wxFileDialog dialog(dialog_parent(), wx_text(title), wx_path(request.initial_folder),
                            wx_text(request.file_name), wildcard_of(request.filter), style);
        if (request.filter_index > 0) dialog.SetFilterIndex(request.filter_index - 1);
        FileDialogResult result;
        if (dialog.ShowModal() != wxID_OK) return result;
        result.ok = true;
        result.filter_index = dialog.GetFilterIndex() + 1;
        if (multiple) {
            wxArrayString paths;
            dialog.GetPaths(paths);
            for (const wxString& p : paths) result.paths.push_back(path_of(p));
        } else {
            result.paths.push_back(path_of(dialog.GetPath()));
        }
        return result;
    }

    FolderDialogResult folder_dialog(const FolderDialogRequest& request) override {
        wxDirDialog dialog(dialog_parent(), wx_text(request.title.empty() ? "Browse for Folder" : request.title),
                           wx_path(request.initial_folder), wxDD_DEFAULT_STYLE);
        FolderDialogResult result;
        if (dialog.ShowModal() != wxID_OK) return result;
        result.ok = true;
        result.folder = path_of(dialog.GetPath());
        return result;
    }
};

}  // namespace

CommonDialogHandler* wx_common_dialog_handler() {
    static WxCommonDialogs handler;
    return &handler;
}

}  // namespace plat::wx
