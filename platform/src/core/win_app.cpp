/*
 * Runs the application object around its document templates and frame windows, and keeps its
 * settings in a registry store. WinApp owns both lists; commands for new, opened and recent files
 * end in a template's OpenDocumentFile. A closing frame goes from frames_ to closed_frames_ and is
 * freed in the idle pass, and losing the main window requests the quit. Profile maps sections to
 * subkeys of one application key, which WinApp builds from the registry key and the application
 * name. The recent file list is read and written through it.
 */
#include "plat/docview.h"

#include <algorithm>
#include <system_error>

#include "plat/common_dialogs.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/system.h"
#include "plat/types.h"

namespace plat {
namespace fs = std::filesystem;

// An empty section means the application's own key, not a subkey.
std::string Profile::section_key(std::string_view section) const {
    if (section.empty()) return key_;
    return key_ + "\\" + std::string(section);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view fallback) const {
    if (!valid()) return std::string(fallback);
    RegistryValue value;
    if (!store_->get_value(HKEY_CURRENT_USER, section_key(section), entry, value) ||
        (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return std::string(fallback);
    return value.data;
}

bool Profile::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) const {
    if (!valid()) return false;
    const std::string key = section_key(section);
    return store_->create_key(HKEY_CURRENT_USER, key) &&
           store_->set_value(HKEY_CURRENT_USER, key, entry, REG_SZ, value);
}

unsigned Profile::GetProfileInt(std::string_view section, std::string_view entry, unsigned fallback) const {
    if (!valid()) return fallback;
    RegistryValue value;
    if (!store_->get_value(HKEY_CURRENT_USER, section_key(section), entry, value) || value.type != REG_DWORD ||
        value.data.size() != 4)
        return fallback;
    unsigned n = 0;
    // The bytes are stored lowest first, so reading runs from index 3 down: 2C 01 00 00 gives
    // 0x12C, or 300.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    return n;
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view entry, unsigned value) const {
    if (!valid()) return false;
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    const std::string key = section_key(section);
    return store_->create_key(HKEY_CURRENT_USER, key) &&
           store_->set_value(HKEY_CURRENT_USER, key, entry, REG_DWORD, bytes);
}

bool Profile::DeleteProfileSection(std::string_view section) const {
    // section_key of an empty section is the application's whole key, so an empty name must not
    // reach delete_key.
    if (!valid() || section.empty()) return false;
    return static_cast<bool>(store_->delete_key(HKEY_CURRENT_USER, section_key(section)));
}

WinApp::WinApp(std::string app_name) : app_name_(std::move(app_name)) {
    on_command(ID_APP_EXIT, [this] { OnAppExit(); });
    on_command_range_ex(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](unsigned id) { return OnOpenRecentFile(id); });
    // Each entry's item is enabled while the entry exists and shows its menu text.
    on_update_range(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](CmdUI& ui) {
        const int index = static_cast<int>(ui.id() - ID_FILE_MRU_FILE1);
        const bool exists = recent_ && !(*recent_)[index].empty();
        ui.Enable(exists);
        if (!exists) return;
        std::error_code ec;
        std::string cur_dir = fs::current_path(ec).string();
        if (!cur_dir.empty() && cur_dir.back() != '/') cur_dir += '/';
        const std::vector<std::string> texts = recent_->menu_texts(cur_dir);
        if (index < static_cast<int>(texts.size())) ui.SetText(texts[static_cast<std::size_t>(index)]);
    });
}

WinApp::~WinApp() {
    // Frames first: their views let go of the documents while the templates
    // still hold them.
    main_window_ = nullptr;
    // Moved to a local first, so frames_ is already empty while the frames are destroyed.
    std::vector<std::unique_ptr<FrameWnd>> frames = std::move(frames_);
    frames.clear();
    closed_frames_.clear();
    templates_.clear();
}

bool WinApp::InitInstance() { return true; }

int WinApp::ExitInstance() {
    SaveStdProfileSettings();
    return exit_code_;
}

std::string WinApp::app_name() const {
    if (!app_name_.empty()) return app_name_;
    return resources_.string_or_empty(AFX_IDS_APP_TITLE);
}

Profile WinApp::profile() const {
    // With registry key "Vendor" and name "App" the result is Software\Vendor\App; without a
    // registry key it is Software\App.
    const std::string vendor = registry_key_.empty() ? std::string() : registry_key_ + "\\";
    return Profile(store_, "Software\\" + vendor + app_name());
}

namespace {

// The class library's default icon: an exclamation for the usual boxes.
unsigned with_default_icon(unsigned flags) {
    // An icon set by the caller is kept. Abort/retry/ignore and retry/cancel boxes get none by
    // default; MB_YESNO, for one, gains MB_ICONWARNING.
    const unsigned type = flags & MB_TYPEMASK;
    if ((flags & MB_ICONMASK) == 0 && type != MB_ABORTRETRYIGNORE && type != MB_RETRYCANCEL) flags |= MB_ICONWARNING;
    return flags;
}

}  // namespace

int WinApp::DoMessageBox(const std::string& text, unsigned flags) const {
    return message_box(text, app_name(), with_default_icon(flags));
}

int app_message_box(const WinApp* app, const std::string& text, unsigned flags) {
    if (app) return app->DoMessageBox(text, flags);
    return message_box(text, std::string(), with_default_icon(flags));
}

DocTemplate* WinApp::AddDocTemplate(std::unique_ptr<DocTemplate> doc_template) {
    if (!doc_template) return nullptr;
    doc_template->set_app(this);
    // Order counts: OpenDocumentFile gives equal matches to the template added first. The returned
    // pointer stays good when the vector grows, as only the unique_ptr moves.
    templates_.push_back(std::move(doc_template));
    return templates_.back().get();
}

std::vector<DocTemplate*> WinApp::templates() const {
    std::vector<DocTemplate*> list;
    for (const auto& t : templates_) list.push_back(t.get());
    return list;
}

FrameWnd* WinApp::set_main_window(std::unique_ptr<FrameWnd> frame) {
    FrameWnd* raw = adopt_frame(std::move(frame));
    main_window_ = raw;
    return raw;
}

FrameWnd* WinApp::adopt_frame(std::unique_ptr<FrameWnd> frame) {
    if (!frame) return nullptr;
    if (!frame->app()) frame->set_app(this);
    frames_.push_back(std::move(frame));
    return frames_.back().get();
}

void WinApp::frame_destroyed(FrameWnd* frame) {
    const auto it = std::find_if(frames_.begin(), frames_.end(), [frame](const auto& f) { return f.get() == frame; });
    if (it != frames_.end()) {
        // Kept alive rather than deleted, since the frame's own code may still be on the call
        // stack; delete_closed frees it later.
        closed_frames_.push_back(std::move(*it));
        frames_.erase(it);
    }
    if (frame == main_window_) {
        main_window_ = nullptr;
        PostQuitMessage(0);
    }
}

// The default choice is the first candidate; -1 means none, which OnFileNew takes as cancelled.
int WinApp::choose_new_template(const std::vector<DocTemplate*>& candidates) { return candidates.empty() ? -1 : 0; }

void WinApp::OnFileNew() {
    if (templates_.empty()) {
        DoMessageBox("Failed to create empty document.", MB_OK);
        return;
    }
    DocTemplate* chosen = templates_.front().get();
    if (templates_.size() > 1) {
        // Only the types that have a name for File New are offered.
        std::vector<DocTemplate*> candidates;
        std::string name;
        for (const auto& t : templates_)
            if (t->GetDocString(name, DocTemplate::fileNewName) && !name.empty()) candidates.push_back(t.get());
        if (candidates.empty()) return;
        const int pick = candidates.size() == 1 ? 0 : choose_new_template(candidates);
        if (pick < 0 || pick >= static_cast<int>(candidates.size())) return;
        chosen = candidates[static_cast<std::size_t>(pick)];
    }
    chosen->OpenDocumentFile(fs::path());
}

// name goes in as the suggestion and comes out as the choice; a cancelled dialog leaves it
// unchanged. Without a doc_template the filters of all templates are joined.
bool WinApp::DoPromptFileName(fs::path& name, const std::string& title, unsigned flags, bool open,
                              DocTemplate* doc_template) {
    FileDialogRequest request;
    request.save = !open;
    request.title = title;
    request.flags = flags | (open ? 0u : static_cast<unsigned>(OFN_OVERWRITEPROMPT));
    std::string ext;
    const auto add = [&](const DocTemplate* t) {
        request.filter += t->filter();
        // The first template that has an extension sets the default. ".fea;*.fez" has its
        // semicolon at 4, so three characters from 1 give "fea"; without a semicolon, npos keeps
        // the count large enough for the whole rest.
        if (request.default_extension.empty() && t->GetDocString(ext, DocTemplate::filterExt) && ext.size() > 1)
            // Of several extensions (".fea;*.fez") the first.
            request.default_extension = ext.substr(1, ext.find(';') - 1);
    };
    if (doc_template) {
        add(doc_template);
    } else {
        for (const auto& t : templates_) add(t.get());
    }
    request.filter += "All Files (*.*)|*.*|";
    request.initial_folder = name.parent_path();
    request.file_name = name.filename().string();
    const FileDialogResult result = show_file_dialog(request);
    if (!result.ok) return false;
    name = result.paths.front();
    return true;
}

void WinApp::OnFileOpen() {
    fs::path name;
    if (!DoPromptFileName(name, "Open", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true, nullptr)) return;
    OpenDocumentFile(name);
}

Document* WinApp::OpenDocumentFile(const fs::path& path) {
    if (path.empty()) return nullptr;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // Normalised so that "a/../b.txt" and "b.txt" become the same path before matching; if
    // absolute fails, the path is used as given.
    full = ec ? path : full.lexically_normal();

    DocTemplate* best = nullptr;
    DocTemplate::Confidence best_match = DocTemplate::noAttempt;
    Document* open = nullptr;
    for (const auto& t : templates_) {
        Document* match = nullptr;
        const DocTemplate::Confidence c = t->MatchDocType(full, match);
        // Strictly greater, so a tie stays with the earlier template and one answering noAttempt
        // is never picked.
        if (c > best_match) {
            best_match = c;
            best = t.get();
        }
        if (c == DocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // Shown again, not opened twice.
        if (!open->GetViews().empty())
            if (FrameWnd* frame = open->GetViews().front()->GetParentFrame()) {
                frame->ActivateFrame();
                // When the document sits in a frame other than the main window, the main window
                // has to come forward as well.
                if (main_window_ && frame != main_window_) main_window_->ActivateFrame();
            }
        return open;
    }
    if (!best) {
        DoMessageBox("Failed to open document.", MB_OK);
        return nullptr;
    }
    return best->OpenDocumentFile(full);
}

bool WinApp::SaveAllModified() {
    for (const auto& t : templates_)
        if (!t->SaveAllModified()) return false;
    return true;
}

void WinApp::CloseAllDocuments(bool end_session) {
    // Runs over a copy of the list, so a template added during a close cannot upset the loop.
    for (DocTemplate* t : templates()) t->CloseAllDocuments(end_session);
}

void WinApp::LoadStdProfileSettings(int max_mru) {
    recent_.reset();
    if (max_mru <= 0) return;
    // Capped at 16, the number of recent file commands the constructor registers; a larger list
    // would have entries without a command.
    recent_ = std::make_unique<RecentFileList>(0, "Recent File List", "File%d", std::min(max_mru, 16));
    // Reads through profile(), so the registry key and application name have to be set before this
    // call.
    recent_->ReadList(profile());
}

void WinApp::SaveStdProfileSettings() {
    if (recent_) recent_->WriteList(profile());
}

void WinApp::AddToRecentFileList(const std::string& path) {
    if (!recent_) return;
    recent_->Add(path);
    // Written at once, so that a crash or a second instance loses nothing.
    recent_->WriteList(profile());
}

bool WinApp::OnOpenRecentFile(unsigned id) {
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    // False leaves the command unhandled when the slot is empty or no list is loaded.
    if (!recent_ || (*recent_)[index].empty()) return false;
    // A copy, because opening a file may reorder the list through AddToRecentFileList.
    const std::string path = (*recent_)[index];
    if (!OpenDocumentFile(path)) {
        recent_->Remove(index);
        recent_->WriteList(profile());
    }
    return true;
}

void WinApp::OnAppExit() {
    // Exit is a close of the main window; the quit follows from frame_destroyed once that frame is
    // gone.
    if (main_window_) main_window_->OnClose();
}

// Returns false when the command failed and also after printing or unregistering, where there is
// nothing to go on with.
bool WinApp::ProcessShellCommand(CommandLineInfo& info) {
    bool result = true;
    switch (info.shell_command) {
        case CommandLineInfo::FileNew:
            // The command is routed first so that a registered handler can take the place of the
            // default OnFileNew.
            if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
            if (!main_window_) result = false;
            break;
        case CommandLineInfo::FileOpen:
            if (!OpenDocumentFile(info.file_name)) result = false;
            break;
        case CommandLineInfo::FilePrint:
        case CommandLineInfo::FilePrintTo:
            // Print without showing anything, then end.
            cmd_show_ = SW_HIDE;
            OpenDocumentFile(info.file_name);
            if (main_window_) route_command(*main_window_, ID_FILE_PRINT_DIRECT);
            result = false;
            break;
        case CommandLineInfo::FileDDE:
            // Hidden until the open command comes through the execute channel.
            dde_cmd_show_ = cmd_show_;
            dde_pending_ = true;
            cmd_show_ = SW_HIDE;
            break;
        case CommandLineInfo::AppUnregister: result = false; break;
        case CommandLineInfo::FileNothing: break;
    }
    return result;
}

bool WinApp::OnDDECommand(const std::string& command) {
    const std::optional<std::string> path = parse_open_command(command);
    if (!path) return false;
    if (dde_pending_) {
        cmd_show_ = dde_cmd_show_;
        dde_pending_ = false;
    }
    if (main_window_ && main_window_->frame_host()) {
        FrameHost* host = main_window_->frame_host();
        int show = cmd_show_;
        // For an unspecific request the window's present state decides: a minimised one is
        // restored, any other is shown without changing its size.
        if (show == -1 || show == SW_SHOWNORMAL) show = host->is_minimised() ? SW_RESTORE : SW_SHOW;
        host->show(show);
        if (show != SW_MINIMIZE) host->set_foreground();
    }
    OpenDocumentFile(*path);
    // Spent now: the next command goes by the window's state alone.
    cmd_show_ = -1;
    return true;
}

bool WinApp::OnIdle(long count) {
    if (count <= 0) {
        delete_closed();
        if (main_window_) main_window_->OnIdleUpdateCmdUI();
    }
    return false;
}

void WinApp::delete_closed() {
    for (const auto& t : templates_) t->delete_closed_documents();
    for (const auto& f : frames_)
        if (auto* mdi = dynamic_cast<MDIFrameWnd*>(f.get())) mdi->delete_closed_children();
    closed_frames_.clear();
}

void WinApp::PostQuitMessage(int code) {
    // Only records the request and the code; ExitInstance hands the code on.
    quit_requested_ = true;
    exit_code_ = code;
}

}  // namespace plat
