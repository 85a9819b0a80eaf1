#include "wx_common_dialogs.h"

#include <wx/wx.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>

#include <string>
#include <vector>

#include "wx_session_end.h"

namespace plat::wx {
namespace {

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

wxString wx_path(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

std::filesystem::path path_of(const wxString& text) { return std::filesystem::path(std::string(text.utf8_str())); }

wxString wildcard_of(const std::string& filter) { return wx_text(wx_wildcard(filter)); }

wxWindow* dialog_parent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

WxFileDialogScript& pending_script() {
    static WxFileDialogScript script;
    return script;
}

// Plays the pending script, if any, once the dialog's modal loop runs.
template <class Dialog, class Describe>
void play_script(Dialog& dialog, Describe describe) {
    WxFileDialogScript script = std::move(pending_script());
    pending_script() = nullptr;
    if (!script || !wxTheApp) return;
    wxTheApp->CallAfter([&dialog, describe, script] { dialog.EndModal(script(describe()) ? wxID_OK : wxID_CANCEL); });
}

class WxCommonDialogs : public CommonDialogHandler {
public:
    FileDialogResult file_dialog(const FileDialogRequest& request) override {
        if (session_ending()) return {};
        long style = request.save ? wxFD_SAVE : wxFD_OPEN;
        if (request.save && (request.flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
        if (!request.save && (request.flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
        const bool multiple = !request.save && (request.flags & OFN_ALLOWMULTISELECT);
        if (multiple) style |= wxFD_MULTIPLE;
        const std::string title = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
        wxFileDialog dialog(dialog_parent(), wx_text(title), wx_path(request.initial_folder),
                            wx_text(request.file_name), wildcard_of(request.filter), style);
        if (request.filter_index > 0) dialog.SetFilterIndex(request.filter_index - 1);
        play_script(dialog, [&dialog, style] {
            WxFileDialogView view;
            view.title = std::string(dialog.GetMessage().utf8_str());
            view.wildcard = std::string(dialog.GetWildcard().utf8_str());
            view.filter_index = dialog.GetFilterIndex();
            view.save = (style & wxFD_SAVE) != 0;
            view.multiple = (style & wxFD_MULTIPLE) != 0;
            view.overwrite_prompt = (style & wxFD_OVERWRITE_PROMPT) != 0;
            view.must_exist = (style & wxFD_FILE_MUST_EXIST) != 0;
            view.folder = std::string(dialog.GetDirectory().utf8_str());
            // wx refuses the single name of a multiple-selection dialog.
            if (!view.multiple) view.file_name = std::string(dialog.GetFilename().utf8_str());
            return view;
        });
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
        if (session_ending()) return {};
        wxDirDialog dialog(dialog_parent(), wx_text(request.title.empty() ? "Browse for Folder" : request.title),
                           wx_path(request.initial_folder), wxDD_DEFAULT_STYLE);
        play_script(dialog, [&dialog] {
            WxFileDialogView view;
            view.title = std::string(dialog.GetMessage().utf8_str());
            return view;
        });
        FolderDialogResult result;
        if (dialog.ShowModal() != wxID_OK) return result;
        result.ok = true;
        result.folder = path_of(dialog.GetPath());
        return result;
    }

    FontDialogResult font_dialog(const FontDialogRequest& request) override {
        wxFontData data;
        const int points = request.height < 0 ? (-request.height * 72 + 48) / 96 : 8;
        wxFont font(wxFontInfo(points).FaceName(wx_text(request.face)).Italic(request.italic));
        font.SetNumericWeight(request.weight);
        data.SetInitialFont(font);
        data.EnableEffects(false);
        wxFontDialog dialog(dialog_parent(), data);
        FontDialogResult result;
        if (dialog.ShowModal() != wxID_OK) return result;
        const wxFont chosen = dialog.GetFontData().GetChosenFont();
        result.ok = chosen.IsOk();
        result.face = std::string(chosen.GetFaceName().utf8_str());
        result.point_size_tenths = int(chosen.GetFractionalPointSize() * 10.0 + 0.5);
        result.weight = chosen.GetNumericWeight();
        result.italic = chosen.GetStyle() == wxFONTSTYLE_ITALIC;
        result.char_set = request.char_set;
        return result;
    }
};

}  // namespace

std::string wx_wildcard(const std::string& filter) {
    std::vector<FileFilter> filters;
    if (filter.empty() || !parse_file_filter(filter, filters) || filters.empty()) return "*";
    std::string text;
    for (const FileFilter& f : filters) {
        if (!text.empty()) text += "|";
        std::string patterns;
        for (const std::string& p : f.patterns) patterns += (patterns.empty() ? "" : ";") + (p == "*.*" ? "*" : p);
        text += f.description + "|" + patterns;
    }
    return text;
}

void set_wx_file_dialog_script(WxFileDialogScript script) { pending_script() = std::move(script); }

CommonDialogHandler* wx_common_dialog_handler() {
    static WxCommonDialogs handler;
    return &handler;
}

}  // namespace plat::wx
