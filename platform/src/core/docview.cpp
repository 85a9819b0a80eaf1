#include "plat/docview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plat/common_dialogs.h"
#include "plat/types.h"

namespace plat {
namespace fs = std::filesystem;
namespace {

int doc_message_box(const Document& doc, const std::string& text, unsigned flags) {
    const DocTemplate* t = doc.GetDocTemplate();
    return app_message_box(t ? t->app() : nullptr, text, flags);
}

std::string replace_first(std::string text, std::string_view what, std::string_view with) {
    const std::size_t at = text.find(what);
    if (at == std::string::npos) return text;
    std::string out(text, 0, at);
    out.append(with);
    out.append(text, at + what.size());
    return out;
}

}  // namespace

View::~View() {
    if (document_) document_->RemoveView(this);
}

void View::OnUpdate(Wnd*, long, Object*) {}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnActivateView(bool, View*, View*) {}

bool View::OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (CmdTarget::OnCmdMsg(id, code, ui, info)) return true;
    return document_ && document_->OnCmdMsg(id, code, ui, info);
}

Document::Document() {
    on_command(ID_FILE_CLOSE, [this] { OnFileClose(); });
    on_command(ID_FILE_SAVE, [this] { OnFileSave(); });
    on_command(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

Document::~Document() {
    for (View* v : views_) v->document_ = nullptr;
}

bool Document::OnNewDocument() {
    DeleteContents();
    path_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        std::string text;
        if (error == ENOENT || error == ENOTDIR)
            text = path.string() + " was not found.";
        else if (error == EACCES || error == EPERM)
            text = path.string() + " cannot be accessed.";
        else
            text = "Failed to open document.";
        doc_message_box(*this, text, MB_OK);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) {
        doc_message_box(*this, "Failed to open document.", MB_OK);
        return false;
    }
    DeleteContents();
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const fs::path&) {
    modified_ = false;
    return true;
}

void Document::OnCloseDocument() {
    if (closing_) return;
    closing_ = true;
    // Destroying a frame takes its views off the list.
    while (!views_.empty()) {
        View* view = views_.front();
        FrameWnd* frame = view->GetParentFrame();
        if (frame && !frame->is_destroyed()) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        }
        if (!views_.empty() && views_.front() == view) RemoveView(view);
    }
    closing_ = false;
    DeleteContents();
    closed_ = true;
    if (template_) template_->RemoveDocument(this);
}

void Document::DeleteContents() {}

void Document::SetTitle(const std::string& title) {
    title_ = title;
    UpdateFrameCounts();
}

void Document::SetPathName(const fs::path& path, bool set_title) {
    path_ = path;
    if (set_title) SetTitle(path.filename().string());
}

void Document::AddView(View* view) {
    if (!view || view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view) {
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
    OnChangedViewList();
}

void Document::OnChangedViewList() {
    if (views_.empty() && auto_delete_ && template_ && !closing_ && !closed_) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void Document::UpdateFrameCounts() {
    // Number the distinct frames in the order of their first view.
    std::vector<FrameWnd*> frames;
    for (View* v : views_) {
        FrameWnd* f = v->GetParentFrame();
        if (f && !f->is_destroyed() && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i]->set_window_number(frames.size() == 1 ? 0 : static_cast<int>(i + 1));
    for (FrameWnd* f : frames) f->OnUpdateFrameTitle(true);
}

void Document::UpdateAllViews(Wnd* sender, long hint, Object* hint_object) {
    // A view's update may add or remove views: walk a copy.
    const std::vector<View*> views = views_;
    for (View* v : views)
        if (static_cast<Wnd*>(v) != sender && v->document_ == this) v->OnUpdate(sender, hint, hint_object);
}

bool Document::SaveModified() {
    if (!IsModified()) return true;
    std::string name = path_.empty() ? title_ : path_.filename().string();
    if (name.empty()) name = "Untitled";
    switch (doc_message_box(*this, replace_first("Save changes to %1?", "%1", name), MB_YESNOCANCEL)) {
        case IDCANCEL: return false;
        case IDYES: return DoFileSave();
        default: return true;
    }
}

bool Document::DoFileSave() {
    // Save As when there is no file to write to (a missing file included).
    if (path_.empty() || ::access(path_.c_str(), W_OK) != 0) return DoSave(fs::path());
    return DoSave(path_);
}

bool Document::DoSave(const fs::path& path, bool replace) {
    fs::path name = path;
    if (name.empty()) {
        name = path_;
        if (replace && name.empty()) {
            // The title up to its first character that is dubious in a file
            // name; a blank is not (titles read "Project 1").
            std::string proposed = title_;
            const std::size_t bad = proposed.find_first_of("#%;/\\");
            if (bad != std::string::npos) proposed.resize(bad);
            std::string ext;
            // A filter of several extensions (".fea;.fez") proposes its first.
            if (template_ && template_->GetDocString(ext, DocTemplate::filterExt)) proposed += ext.substr(0, ext.find(';'));
            name = proposed;
        }
        const std::string title = replace ? "Save As" : "Save Copy As";
        WinApp* app = template_ ? template_->app() : nullptr;
        if (app) {
            if (!app->DoPromptFileName(name, title, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, false, template_))
                return false;
        } else {
            FileDialogRequest request;
            request.save = true;
            request.title = title;
            request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
            request.initial_folder = name.parent_path();
            request.file_name = name.filename().string();
            const FileDialogResult chosen = show_file_dialog(request);
            if (!chosen.ok) return false;
            name = chosen.paths.front();
        }
    }
    // A failed save leaves whatever file lies at the name as it was: the
    // document's writer replaces a file only once the whole write succeeded.
    if (!OnSaveDocument(name)) return false;
    if (replace) {
        SetPathName(name);
        if (template_ && template_->app()) template_->app()->AddToRecentFileList(name.string());
    }
    return true;
}

bool Document::CanCloseFrame(FrameWnd* frame) {
    for (View* v : views_)
        if (v->GetParentFrame() && v->GetParentFrame() != frame) return true;
    return SaveModified();
}

void Document::PreCloseFrame(FrameWnd*) {}

void Document::OnFileClose() {
    if (!SaveModified()) return;
    OnCloseDocument();
}

void Document::OnFileSave() { DoFileSave(); }

void Document::OnFileSaveAs() { DoSave(fs::path()); }

bool Document::OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (CmdTarget::OnCmdMsg(id, code, ui, info)) return true;
    return template_ && template_->OnCmdMsg(id, code, ui, info);
}

}  // namespace plat
