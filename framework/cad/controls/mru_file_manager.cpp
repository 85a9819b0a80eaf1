#include "framework/cad/controls/mru_file_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/cad/controls/qx_menu.h"
#include "framework/core/text_utils.h"

namespace {

// Paths read from files made on Windows cut at a backslash too.
std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

std::string current_folder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string menu_text(const std::string& name, unsigned number) {
    std::string shown;
    for (const char c : name) {
        if (c == '&') shown += '&';
        shown += c;
    }
    return std::string("&").append(std::to_string(number % 10)).append(" ").append(shown);
}

std::string full_path(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// A long path loses folders from its middle, as the class library's list
// shows it; a folder keeps its own name and its closing separator.
std::string shortened(const std::string& entry, int max) {
    const bool folder = !entry.empty() && (entry.back() == '/' || entry.back() == '\\');
    if (!folder) return plat::AbbreviateName(entry, max, true);
    const std::string bare = entry.substr(0, entry.size() - 1);
    return plat::AbbreviateName(bare, max < 0 ? max : std::max(1, max - 1), true) + entry.back();
}

}  // namespace

CMruFileList::CMruFileList(unsigned first_id, std::string section, std::string entry_format, Filter filter,
                           int capacity, unsigned start, bool library_update)
    : plat::RecentFileList(start, std::move(section), std::move(entry_format), capacity, 30),
      first_id_(first_id),
      filter_(std::move(filter)),
      library_update_(library_update) {}

CMruFileList::~CMruFileList() = default;

bool CMruFileList::owns(unsigned id) const {
    return GetSize() > 0 && id >= first_id_ && id - first_id_ < static_cast<unsigned>(GetSize());
}

bool CMruFileList::AcceptFile(const std::string& path) const { return filter_ && filter_(path); }

bool CMruFileList::GetDisplayName(std::string& name, int index, const std::string& cur_dir, bool) const {
    const std::string& entry = (*this)[index];
    if (entry.empty()) return false;
    const std::size_t cut = last_separator(entry);
    const std::size_t folder_length = cut == std::string::npos ? 0 : cut + 1;
    // The file manager shows file names with their extensions: the file
    // title is the file name. A folder entry has no file name to show alone.
    if (folder_length < entry.size() && folder_length == cur_dir.size() &&
        lower_ascii(entry.substr(0, folder_length)) == lower_ascii(cur_dir))
        name = entry.substr(folder_length);
    else
        name = shortened(entry, max_display_length());
    return true;
}

void CMruFileList::UpdateMenu(plat::CmdUI& ui) {
    auto* menu_ui = dynamic_cast<QXMenuCmdUI*>(&ui);
    if (menu_ui && menu_ui->sub_menu) {
        // Built in the sub-menu for the time of the update.
        QXMenu* const menu = menu_ui->menu;
        const int index = menu_ui->index, index_max = menu_ui->index_max;
        menu_ui->menu = menu_ui->sub_menu;
        menu_ui->sub_menu = nullptr;
        menu_ui->index = 0;
        update_items(ui, library_update_);
        menu_ui->sub_menu = menu_ui->menu;
        menu_ui->menu = menu;
        menu_ui->index = index;
        menu_ui->index_max = index_max;
        return;
    }
    update_items(ui, library_update_);
}

void CMruFileList::UpdateMenuItems(plat::CmdUI& ui) { update_items(ui, false); }

void CMruFileList::update_items(plat::CmdUI& ui, bool library_names) {
    auto* menu_ui = dynamic_cast<QXMenuCmdUI*>(&ui);
    QXMenu* menu = menu_ui ? menu_ui->menu : nullptr;
    if (!placeholder_taken_ && menu) {
        placeholder_taken_ = menu->GetMenuText(first_id_, placeholder_, plat::MF_BYCOMMAND);
    }
    const std::string cur_dir = current_folder();
    const auto name_of = [&](int index, std::string& name) {
        return library_names ? plat::RecentFileList::GetDisplayName(name, index, cur_dir, true)
                             : GetDisplayName(name, index, cur_dir, true);
    };

    if (!menu) {
        // A host with a fixed item per command: name and enable that one.
        const int index = static_cast<int>(ui.id() - first_id_);
        std::string name;
        if (index >= 0 && name_of(index, name)) {
            ui.SetText(menu_text(name, start() + static_cast<unsigned>(index) + 1));
            ui.Enable(true);
        } else {
            ui.Enable(false);
        }
        return;
    }
    if ((*this)[0].empty()) {
        if (placeholder_taken_) ui.SetText(placeholder_);
        ui.Enable(false);
        return;
    }
    for (int i = 0; i < GetSize(); ++i) menu->DeleteMenu(first_id_ + static_cast<unsigned>(i), plat::MF_BYCOMMAND);
    int position = menu_ui->index;
    std::string name;
    for (int i = 0; i < GetSize() && name_of(i, name); ++i)
        menu->InsertMenu(position++, 0, first_id_ + static_cast<unsigned>(i),
                         menu_text(name, start() + static_cast<unsigned>(i) + 1));
    // The walk over the menu goes on after the last item made.
    menu_ui->index = position - 1;
    menu_ui->index_max = menu->GetMenuItemCount();
    ui.plat::CmdUI::Enable(true);
}

CMruFileManager::CMruFileManager(plat::WinApp& app) : app_(app) {}

CMruFileManager::~CMruFileManager() = default;

CMruFileList* CMruFileManager::AddList(unsigned first_id, std::string section, std::string entry_format,
                                       CMruFileList::Filter filter, int capacity, bool dont_read, unsigned start,
                                       bool library_update) {
    auto list = std::make_unique<CMruFileList>(first_id, std::move(section), std::move(entry_format),
                                               std::move(filter), capacity, start, library_update);
    if (!dont_read) list->ReadList(app_.profile());
    lists_.push_back(std::move(list));
    return lists_.back().get();
}

bool CMruFileManager::AddPath(const std::string& path) { return AddPathEx(path, true); }

bool CMruFileManager::AddPathEx(const std::string& path, bool folder) {
    if (path.empty()) return false;
    std::string entry = full_path(path);
    if (folder) {
        const std::size_t cut = last_separator(entry);
        if (cut == std::string::npos) return false;
        entry.resize(cut + 1);
    }
    for (const auto& list : lists_) {
        list->Add(entry);
        // Written at once, so that a crash or a second instance loses nothing.
        list->WriteList(app_.profile());
    }
    return false;
}

CMruFileList* CMruFileManager::find_list(unsigned id) const {
    for (const auto& list : lists_)
        if (list->owns(id)) return list.get();
    return nullptr;
}

bool CMruFileManager::OnCmdMsg(unsigned id, int code, plat::CmdUI* ui, plat::CmdHandlerInfo* info) {
    CMruFileList* list = find_list(id);
    if (!list) return false;
    if (code == plat::CN_UPDATE_COMMAND_UI) {
        if (!ui) return false;
        ui->Enable(list->GetSize() > 0);
        list->UpdateMenu(*ui);
        return true;
    }
    if (code != plat::CN_COMMAND) return false;
    if (info) {
        info->target = this;
        return true;
    }
    const std::string entry = (*list)[static_cast<int>(id - list->first_id())];
    if (!entry.empty()) app_.OpenDocumentFile(entry);
    return true;
}
