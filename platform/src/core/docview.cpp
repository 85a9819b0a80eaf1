#include "plat/docview.h"

#include <algorithm>

namespace plat {

View::~View() {
    if (document_) document_->RemoveView(this);
}

void View::OnUpdate(Wnd*, long, Object*) {}

Document::Document() = default;

Document::~Document() {
    for (View* v : views_) v->document_ = nullptr;
}

bool Document::OnNewDocument() {
    path_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::filesystem::path&) {
    modified_ = false;
    return true;
}

bool Document::OnSaveDocument(const std::filesystem::path&) {
    modified_ = false;
    return true;
}

void Document::OnCloseDocument() {}

void Document::SetPathName(const std::filesystem::path& path, bool set_title) {
    path_ = path;
    if (set_title) title_ = path.filename().string();
}

void Document::AddView(View* view) {
    if (!view || view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view) {
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::UpdateAllViews(Wnd* sender, long hint, Object* hint_object) {
    // A view's update may add or remove views: walk a copy.
    const std::vector<View*> views = views_;
    for (View* v : views)
        if (static_cast<Wnd*>(v) != sender && v->document_ == this) v->OnUpdate(sender, hint, hint_object);
}

}  // namespace plat
