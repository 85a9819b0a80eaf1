#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plat/common_dialogs.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

// What the documents of a test template did, kept apart from the documents
// (which are deleted when they close).
struct DocLog {
    int created = 0;
    int news = 0;
    int closes = 0;
    int destroyed = 0;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> saved;
    bool fail_new = false;
    bool fail_open = false;
    bool fail_save = false;
};

class TestDocument : public plat::Document {
public:
    explicit TestDocument(DocLog* log) : log_(log) { ++log_->created; }
    ~TestDocument() override { ++log_->destroyed; }

    bool OnNewDocument() override {
        ++log_->news;
        return !log_->fail_new && plat::Document::OnNewDocument();
    }
    bool OnOpenDocument(const std::filesystem::path& path) override {
        log_->opened.push_back(path);
        if (log_->fail_open) return false;
        SetModifiedFlag(false);
        return true;
    }
    bool OnSaveDocument(const std::filesystem::path& path) override {
        log_->saved.push_back(path);
        if (log_->fail_save) return false;
        SetModifiedFlag(false);
        return true;
    }
    void OnCloseDocument() override {
        ++log_->closes;
        plat::Document::OnCloseDocument();
    }

private:
    DocLog* log_;
};

class TestView : public plat::View {
public:
    void OnInitialUpdate() override { ++initial_updates; }
    void OnActivateView(bool activate, plat::View*, plat::View*) override { activations.push_back(activate); }
    int initial_updates = 0;
    std::vector<bool> activations;
};

// The application of the tests: File New and File Open mapped as programs map them.
class TestApp : public plat::WinApp {
public:
    TestApp() : plat::WinApp("Quarvel 6.0") {
        on_command(plat::ID_FILE_NEW, [this] { OnFileNew(); });
        on_command(plat::ID_FILE_OPEN, [this] { OnFileOpen(); });
    }
    int choose_new_template(const std::vector<plat::DocTemplate*>& candidates) override {
        offered = candidates;
        return choice;
    }
    std::vector<plat::DocTemplate*> offered;
    int choice = 0;
};

inline constexpr unsigned kMainFrameId = 6000;
inline constexpr unsigned kModelId = 6001;
inline const char* const kModelDocString = "\nModel\nModel\nModel Files (*.fea)\n.fea\nQuarvel.Model\nQuarvel Model";

// An application with an MDI main frame on a fake host, one model template
// and a registry in a temporary folder. Message boxes and file dialogs are
// answered by recorders.
class AppFixture {
public:
    AppFixture() : store(registry.path()) {
        resources.add_strings({{kMainFrameId, "Quarvel\n\nQuarvel"},
                               {kModelId, kModelDocString},
                               {plat::ID_FILE_SAVE, "Save the active model\nSave"},
                               {33041, "GRID"},
                               {33042, "SNAP"}});
        app.resources().append(&resources);
        app.set_registry_store(&store);
        app.SetRegistryKey("Orvexa");
        main = static_cast<plat::MDIFrameWnd*>(app.set_main_window(std::make_unique<plat::MDIFrameWnd>()));
        main->attach_frame_host(&host);
        main->LoadFrame(kMainFrameId);
        model = add_template(kModelId, kModelDocString, &log);
    }

    plat::DocTemplate* add_template(unsigned id, const std::string& doc_string, DocLog* doc_log) {
        return app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            id, doc_string, [doc_log] { return std::make_unique<TestDocument>(doc_log); },
            [] { return std::make_unique<plat::MDIChildWnd>(); }, [] { return std::make_unique<TestView>(); }));
    }

    // A log that outlives the application (and so the documents that write to it).
    DocLog* new_log() { return &more_logs.emplace_back(); }

    // A new document of the model template, shown in a child frame.
    plat::Document* new_model() { return model->OpenDocumentFile(std::filesystem::path()); }

    static plat::MDIChildWnd* frame_of(const plat::Document* doc) {
        return doc && !doc->GetViews().empty()
                   ? dynamic_cast<plat::MDIChildWnd*>(doc->GetViews().front()->GetParentFrame())
                   : nullptr;
    }
    static TestView* view_of(const plat::Document* doc) {
        return doc && !doc->GetViews().empty() ? dynamic_cast<TestView*>(doc->GetViews().front()) : nullptr;
    }

    plat::fake::MessageBoxRecorder boxes;
    plat::fake::CommonDialogRecorder dialogs;
    FakeFrameHost host;
    TempFolder registry{"docview-registry"};
    plat::RegistryStore store;
    plat::ResourceTable resources{"program"};
    DocLog log;
    std::deque<DocLog> more_logs;
    TestApp app;
    plat::MDIFrameWnd* main = nullptr;
    plat::DocTemplate* model = nullptr;
};
