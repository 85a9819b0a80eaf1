#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plat/object.h"
#include "plat/window.h"

// The document/view pair in the class library's terms, as far as documents
// use it today: modified flag, title, path and UpdateAllViews with a hint.
// Templates, frames and the application's new/open/save flows build on it.
namespace plat {

class Document;

// A view is a window that shows a document.
class View : public Object, public Wnd {
public:
    static constexpr ClassInfo class_info{"CView", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    View() = default;
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Null until the view is added to a document.
    Document* GetDocument() const { return document_; }

    // sender: the window that caused the change, or null; hint and
    // hint_object say what changed (0 and null: everything).
    virtual void OnUpdate(Wnd* sender, long hint, Object* hint_object);

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
    friend class Document;
    Document* document_ = nullptr;
};

class Document : public Object {
public:
    static constexpr ClassInfo class_info{"CDocument", &Object::class_info, nullptr};
    const ClassInfo* GetRuntimeClass() const override { return &class_info; }

    Document();
    // Detaches the views that are still added; they are not owned.
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Empty the document for a new file: no path, not modified.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::filesystem::path& path);
    virtual bool OnSaveDocument(const std::filesystem::path& path);
    virtual void OnCloseDocument();

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title) { title_ = title; }
    const std::filesystem::path& GetPathName() const { return path_; }
    // Also sets the title to the file name when set_title is true.
    virtual void SetPathName(const std::filesystem::path& path, bool set_title = true);

    // A view belongs to one document at a time; adding moves it here.
    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& GetViews() const { return views_; }

    // OnUpdate of every view but the sender, in the order they were added.
    virtual void UpdateAllViews(Wnd* sender, long hint, Object* hint_object);

private:
    inline static const ClassRegistrar plat_class_registrar_{class_info};
    std::vector<View*> views_;
    std::string title_;
    std::filesystem::path path_;
    bool modified_ = false;
};

}  // namespace plat
