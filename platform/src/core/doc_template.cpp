#include "plat/docview.h"

#include <algorithm>
#include <system_error>

#include "plat/text.h"
#include "plat/types.h"

namespace plat {
namespace fs = std::filesystem;
namespace {

// Two names of one file: symbolic links and ".." resolved. Paths are compared
// with their case, as the file system does.
bool same_file(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec1), ec1);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec2), ec2);
    if (ec1 || ec2) return a.lexically_normal() == b.lexically_normal();
    return ca == cb;
}

}  // namespace

DocTemplate::DocTemplate(unsigned resource_id, std::string doc_string, DocumentFactory make_document,
                         FrameFactory make_frame, ViewFactory make_view)
    : resource_id_(resource_id),
      doc_string_(std::move(doc_string)),
      make_document_(std::move(make_document)),
      make_frame_(std::move(make_frame)),
      make_view_(std::move(make_view)) {}

DocTemplate::~DocTemplate() {
    for (auto& d : documents_) d->template_ = nullptr;
    documents_.clear();
    closed_.clear();
}

bool DocTemplate::GetDocString(std::string& text, DocStringIndex index) const {
    text.clear();
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t nl = doc_string_.find('\n', begin);
        if (nl == std::string::npos) return false;
        begin = nl + 1;
    }
    const std::size_t end = doc_string_.find('\n', begin);
    text = doc_string_.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

std::string DocTemplate::filter() const {
    std::string name, ext;
    if (!GetDocString(name, filterName) || name.empty() || !GetDocString(ext, filterExt) || ext.empty())
        return std::string();
    return name + "|*" + ext + "|";
}

DocTemplate::Confidence DocTemplate::MatchDocType(const fs::path& path, Document*& match) const {
    match = nullptr;
    for (const auto& d : documents_) {
        if (same_file(d->GetPathName(), path)) {
            match = d.get();
            return yesAlreadyOpen;
        }
    }
    std::string ext;
    if (GetDocString(ext, filterExt) && !ext.empty() && equal_ignoring_ascii_case(path.extension().string(), ext))
        return yesAttemptNative;
    return yesAttemptForeign;
}

Document* DocTemplate::AddDocument(std::unique_ptr<Document> document) {
    if (!document) return nullptr;
    document->template_ = this;
    documents_.push_back(std::move(document));
    return documents_.back().get();
}

void DocTemplate::RemoveDocument(Document* document) {
    const auto it =
        std::find_if(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
    if (it == documents_.end()) return;
    (*it)->template_ = nullptr;
    closed_.push_back(std::move(*it));
    documents_.erase(it);
}

std::vector<Document*> DocTemplate::GetDocuments() const {
    std::vector<Document*> docs;
    docs.reserve(documents_.size());
    for (const auto& d : documents_) docs.push_back(d.get());
    return docs;
}

bool DocTemplate::SaveAllModified() {
    for (Document* d : GetDocuments())
        if (!d->SaveModified()) return false;
    return true;
}

void DocTemplate::CloseAllDocuments(bool) {
    for (Document* d : GetDocuments()) d->OnCloseDocument();
}

void DocTemplate::delete_closed_documents() { closed_.clear(); }

Document* DocTemplate::CreateNewDocument() {
    if (!make_document_) return nullptr;
    return AddDocument(make_document_());
}

FrameWnd* DocTemplate::CreateNewFrame(Document* document, FrameWnd* other) {
    if (!make_frame_ || !app_) return nullptr;
    std::unique_ptr<FrameWnd> made = make_frame_();
    if (!made) return nullptr;
    FrameWnd* frame = made.get();
    frame->set_app(app_);
    if (auto* child = dynamic_cast<MDIChildWnd*>(frame)) {
        // A child frame lives in the main window's notebook.
        auto* mdi = dynamic_cast<MDIFrameWnd*>(app_->main_window());
        if (!mdi || mdi->is_destroyed()) return nullptr;
        made.release();
        mdi->adopt_child(std::unique_ptr<MDIChildWnd>(child));
    } else {
        app_->adopt_frame(std::move(made));
    }
    CreateContext context;
    context.new_view = make_view_;
    context.current_doc = document;
    context.new_doc_template = this;
    context.current_frame = other;
    if (!frame->LoadFrame(resource_id_, &context)) return nullptr;
    return frame;
}

void DocTemplate::InitialUpdateFrame(FrameWnd* frame, Document* document, bool make_visible) {
    if (frame) frame->InitialUpdateFrame(document, make_visible);
}

void DocTemplate::SetDefaultTitle(Document* document) {
    std::string name;
    if (GetDocString(name, docName) && !name.empty())
        name += std::to_string(untitled_count_ + 1);
    else
        name = "Untitled";
    document->SetTitle(name);
}

Document* DocTemplate::OpenDocumentFile(const fs::path& path, bool make_visible) {
    Document* document = CreateNewDocument();
    if (!document) {
        app_message_box(app_, "Failed to create empty document.", MB_OK);
        return nullptr;
    }
    // The document must not close itself while its frame is being made.
    const bool auto_delete = document->auto_delete();
    document->set_auto_delete(false);
    FrameWnd* frame = CreateNewFrame(document, nullptr);
    document->set_auto_delete(auto_delete);
    if (!frame) {
        app_message_box(app_, "Failed to create empty document.", MB_OK);
        if (!document->is_closed()) document->OnCloseDocument();
        return nullptr;
    }
    const auto give_up = [&] {
        frame->DestroyWindow();
        if (!document->is_closed()) document->OnCloseDocument();
        return nullptr;
    };
    if (path.empty()) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) return give_up();
        ++untitled_count_;
    } else {
        if (!document->OnOpenDocument(path)) return give_up();
        document->SetPathName(path);
        if (app_) app_->AddToRecentFileList(path.string());
    }
    InitialUpdateFrame(frame, document, make_visible);
    return document;
}

}  // namespace plat
