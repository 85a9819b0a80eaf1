// Opening and saving projects through the document's own road: the save
// dialog's filter, the archive entries a compressed save carries over, the
// empty model an open replaces, archives that hold nothing to open, and
// saves that cannot be made.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "framework/core/zip_archive.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"
#include "plat/docview.h"
#include "plat/folders.h"
#include "platform/testing/child_process.h"
#include "platform/testing/fake_frame_host.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX = 500000.0, kY = 4500000.0;
constexpr const char* kCannotRead = "Error:\nCannot read file (.fez format)";

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Entries(const fs::path& archive) {
    GKT_ZipArchive zip(archive.parent_path());
    std::vector<std::string> names;
    if (zip.open(archive, GKT_ZipArchive::read_mode)) zip.list_entries(names, false);
    return names;
}

class ProjectFilesTest : public ModelDocFixture {
protected:
    ProjectFilesTest() : ModelDocFixture("project-files") { fs::create_directories(models); }

    void make_model(CQuarvelDoc& d, const std::string& title) {
        d.GetSettings()->analysis().SetTitle(title);
        EnterBoundary(d.get_entity_manager(), std::make_unique<CBound_External>(),
                      {{kX, kY}, {kX + 40.0, kY}, {kX + 40.0, kY + 20.05}, {kX, kY + 20.0}});
        d.GetChangeFlags().Clear();
        d.GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(d.CommitEdit("Add External Boundary"));
    }

    // Rewrites the archive with the extra entries after its own.
    void add_entries(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& extra) {
        const fs::path scratch = folder / "scratch";
        fs::create_directories(scratch);
        GKT_ZipArchive old(scratch), made(scratch);
        std::vector<std::string> names;
        ASSERT_TRUE(old.open(archive, GKT_ZipArchive::read_mode) && old.list_entries(names, false));
        ASSERT_TRUE(made.open(archive, GKT_ZipArchive::write_mode));
        for (const std::string& name : names) {
            fs::path file;
            ASSERT_TRUE(old.extract_entry(name, file, true));
            ASSERT_TRUE(made.add_file(file, name));
        }
        for (const auto& [name, text] : extra) {
            const fs::path file = made.make_temp_path("txt");
            WriteBytes(file, text);
            ASSERT_TRUE(made.add_file(file, name));
        }
        old.close();
        ASSERT_TRUE(made.close()) << made.last_error();
    }

    CQuarvelDoc* newest() const {
        return dynamic_cast<CQuarvelDoc*>(app->model_template()->GetDocuments().back());
    }

    const fs::path models = folder / "models";
};

// The save dialog offers the filter that the document's path names, else
// the one the setting prefers, and proposes the title without extension.
TEST_F(ProjectFilesTest, SaveAsOffersTheFilterOfThePathOrTheSetting) {
    const std::string uncompressed = "Quarvel Files (*.fea)|*.fea|Compressed Quarvel Files (*.fez)|*.fez||";
    const std::string compressed = "Compressed Quarvel Files (*.fez)|*.fez|Quarvel Files (*.fea)|*.fea||";
    const std::string zip =
        "Compressed Quarvel Files (*.zip)|*.zip|Compressed Quarvel Files (*.fez)|*.fez|Quarvel Files (*.fea)|*.fea||";
    struct Case {
        const char* path;  // the document's, empty for a new model
        bool prefer_uncompressed;
        const std::string& filter;
        const char* extension;
        const char* proposed;
    };
    const Case cases[] = {
        {"", false, compressed, "fez", "Project1"},
        {"", true, uncompressed, "fea", "Project1"},
        {"tunnel.fea", false, uncompressed, "fea", "tunnel"},
        {"tunnel.FEZ", true, compressed, "fez", "tunnel"},
        {"MODEL.ZIP", true, zip, "zip", "MODEL"},
        {"slope.txt", true, uncompressed, "fea", "slope"},
        {"slope.txt", false, compressed, "fez", "slope"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.prefer_uncompressed ? " preferring .fea" : ""));
        app->set_prefer_uncompressed(c.prefer_uncompressed);
        doc().SetPathName(*c.path ? models / c.path : fs::path());
        if (!*c.path) doc().SetTitle("Project1");
        dialogs.cancel_next_file();
        EXPECT_FALSE(doc().DoSave(fs::path(), true));
        ASSERT_FALSE(dialogs.file_requests().empty());
        const plat::FileDialogRequest& asked = dialogs.file_requests().back();
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.filter, c.filter);
        EXPECT_EQ(asked.default_extension, c.extension);
        EXPECT_EQ(fs::path(asked.file_name).filename().string(), c.proposed);
        EXPECT_EQ(asked.initial_folder, *c.path ? models : plat::documents_folder());
    }

    // The chosen name is saved and taken.
    doc().SetPathName(fs::path());
    doc().SetModifiedFlag(true);
    dialogs.answer_files({models / "tunnel.fez"});
    ASSERT_TRUE(doc().DoSave(fs::path(), true));
    EXPECT_EQ(doc().GetPathName(), models / "tunnel.fez");
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(Entries(models / "tunnel.fez"), (std::vector<std::string>{"tunnel.fea", "tunnel.gkt"}));
}

// Save and Save As end the running operation before anything else, also
// when the dialog is then cancelled.
TEST_F(ProjectFilesTest, SaveAndSaveAsEndTheRunningOperationFirst) {
    start();
    for (const unsigned id : {unsigned(plat::ID_FILE_SAVE), unsigned(plat::ID_FILE_SAVE_AS)}) {
        SCOPED_TRACE(id);
        // F10: the model's own Pan, running until it is ended.
        ASSERT_TRUE(toolkit.frames().at(0)->key({plat::VK_F1 + 9, true}));
        ASSERT_NE(doc().mode, 0);
        dialogs.cancel_next_file();
        const std::size_t asked = dialogs.file_requests().size();
        toolkit.frames().at(0)->command(id);
        EXPECT_EQ(dialogs.file_requests().size(), asked + 1);
        EXPECT_EQ(doc().mode, 0);
    }
}

// A compressed save keeps results and logs of the archive there before
// only while the model file is byte for byte the one they were computed
// for; the sibling files and unknown entries always, the groundwater input
// only for a model that has one.
TEST_F(ProjectFilesTest, ACompressedSaveCarriesResultsOnlyForTheSameModel) {
    start();
    make_model(doc(), "Tunnel");
    const fs::path archive = models / "tunnel.fez";
    ASSERT_TRUE(doc().DoSave(archive, true));
    const std::vector<std::pair<std::string, std::string>> extra = {
        {"tunnel.r01", "stage 1 results"}, {"tunnel.log", "solver log"}, {"tunnel.kes", "slope model"},
        {"notes.txt", "site notes"},       {"tunnel.kgw", "old groundwater"}};
    ASSERT_NO_FATAL_FAILURE(add_entries(archive, extra));

    ASSERT_TRUE(doc().DoSave(archive, true));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(Entries(archive),
              (std::vector<std::string>{"tunnel.fea", "tunnel.gkt", "tunnel.r01", "tunnel.log", "tunnel.kes",
                                        "notes.txt"}));

    ASSERT_NO_FATAL_FAILURE(add_entries(archive, {{"tunnel.u03", "stage 3 displacements"}}));
    doc().GetSettings()->analysis().SetTitle("Tunnel, second design");
    doc().GetChangeFlags().Clear();
    ASSERT_TRUE(doc().CommitEdit("Project Settings"));
    ASSERT_TRUE(doc().DoSave(archive, true));
    EXPECT_EQ(Entries(archive), (std::vector<std::string>{"tunnel.fea", "tunnel.gkt", "tunnel.kes", "notes.txt"}));

    // A new name carries nothing: there was no archive there.
    ASSERT_TRUE(doc().DoSave(models / "copy.fez", true));
    EXPECT_EQ(Entries(models / "copy.fez"), (std::vector<std::string>{"copy.fea", "copy.gkt"}));
}

// An entry of the archive there before that no longer extracts is left
// out, said once by its name; the rest is saved.
TEST_F(ProjectFilesTest, ADamagedOldEntryIsLeftOutWithANote) {
    start();
    make_model(doc(), "Tunnel");
    const fs::path archive = models / "tunnel.fez";
    ASSERT_TRUE(doc().DoSave(archive, true));
    std::string noise(20000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 7919 % 251);
    ASSERT_NO_FATAL_FAILURE(add_entries(archive, {{"damaged.txt", noise}, {"tunnel.r01", "stage 1 results"}}));
    std::string bytes = Bytes(archive);
    // The entry's data follows its name in its local header.
    const std::size_t at = bytes.find("damaged.txt");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = at + 200; i < at + 400; ++i) bytes[i] = char(~bytes[i]);
    WriteBytes(archive, bytes);

    boxes.clear();
    ASSERT_TRUE(doc().DoSave(archive, true));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("damaged.txt"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(Entries(archive), (std::vector<std::string>{"tunnel.fea", "tunnel.gkt", "tunnel.r01"}));
    EXPECT_FALSE(doc().IsModified());
}

// A save that cannot be made says so naming the file, leaves what is at
// the target as it was, and the document modified under its old name.
TEST_F(ProjectFilesTest, AFailedSaveKeepsTheDocumentModifiedAndTheTargetAsItWas) {
    start();
    make_model(doc(), "Tunnel");
    ASSERT_TRUE(doc().DoSave(models / "tunnel.fea", true));
    doc().SetModifiedFlag(true);
    for (const char* name : {"folder.fea", "folder.fez"}) {
        SCOPED_TRACE(name);
        const fs::path target = models / name;
        fs::create_directories(target / "inside");
        boxes.clear();
        EXPECT_FALSE(doc().DoSave(target, true));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(name), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(doc().GetPathName(), models / "tunnel.fea");
        EXPECT_TRUE(fs::is_directory(target / "inside"));
        EXPECT_FALSE(fs::exists(models / "folder.gkt")) << "no drawing tools are left beside";
    }

    // A folder the user may enter but not write to. Permissions do not hold
    // for the superuser: then the save runs as nobody, in a child.
    const fs::path locked = models / "locked";
    fs::create_directories(locked);
    for (const fs::path& way : {folder.path(), models}) ASSERT_EQ(::chmod(way.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const int code = ExitCodeOfChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 12;
        if (::access(locked.c_str(), X_OK) != 0 || ::access(locked.c_str(), W_OK) == 0) return 13;
        for (const char* name : {"tunnel.fea", "tunnel.fez"}) {
            boxes.clear();
            if (doc().DoSave(locked / name, true)) return 10;
            if (boxes.boxes().size() != 1) return 11;
            // The file the user chose: for a model file, though the first that
            // cannot be written is the drawing tools' beside it; for an archive,
            // which holds them.
            const std::string& text = boxes.boxes()[0].text;
            if (std::string(name) == "tunnel.fea" && text != SaveErrorText(EACCES) + "\n" + (locked / name).string())
                return 14;
            if (text.find((locked / name).string()) == std::string::npos) return 16;
            if (!doc().IsModified() || doc().GetPathName() != models / "tunnel.fea") return 15;
        }
        return 0;
    });
    ::chmod(locked.c_str(), 0700);
    for (const fs::path& way : {folder.path(), models}) ::chmod(way.c_str(), 0700);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::is_empty(locked));
}

// Every chooser of the program starts in the folder of the active model,
// else in the last folder a file was opened from, else in the user's
// documents folder; never in the folder the program runs from.
TEST_F(ProjectFilesTest, ChoosersStartInTheModelsFolderElseTheLastFolderElseTheDocuments) {
    start();
    // Import DXF asks its options first: taken as they are.
    app->dialogs().analysis.dxf_options = [](CAnalysisDialogs::DxfOptions&) { return true; };
    FakeFrameHost& host = *toolkit.frames().at(0);
    const auto starts = [&](unsigned command) {
        const std::size_t asked = dialogs.file_requests().size();
        dialogs.cancel_next_file();
        host.command(command);
        return dialogs.file_requests().size() == asked + 1 ? dialogs.file_requests().back().initial_folder
                                                          : fs::path("no chooser");
    };
    EXPECT_EQ(starts(plat::ID_FILE_OPEN), plat::documents_folder());
    EXPECT_NE(starts(plat::ID_FILE_OPEN), fs::current_path());

    make_model(doc(), "Tunnel");
    ASSERT_TRUE(doc().DoSave(models / "tunnel.fea", true));
    for (const unsigned command : {unsigned(plat::ID_FILE_OPEN), unsigned(QV_CMD_IMPORT_DXF)}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(starts(command), models);
    }

    // A model taken from another folder; then a new one, which has no folder.
    const fs::path others = folder / "others";
    fs::create_directories(others);
    fs::copy_file(models / "tunnel.fea", others / "second.fea");
    dialogs.answer_files({others / "second.fea"});
    host.command(plat::ID_FILE_OPEN);
    ASSERT_EQ(documents(), 2);
    host.command(plat::ID_FILE_NEW);
    ASSERT_EQ(documents(), 3);
    EXPECT_EQ(starts(plat::ID_FILE_OPEN), others);
}

// Opening a model closes the untouched empty model, never a modified one
// or one with a file; the opened model starts its undo list saved.
TEST_F(ProjectFilesTest, OpeningReplacesOnlyTheUntouchedEmptyModel) {
    start();
    make_model(doc(), "Tunnel");
    ASSERT_TRUE(doc().DoSave(models / "tunnel.fez", true));
    fs::copy_file(models / "tunnel.fez", models / "second.fez");

    app->OnFileNew();
    ASSERT_EQ(documents(), 2);
    CQuarvelDoc* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / "second.fez").string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(documents(), 2) << "the empty model gave way";
    EXPECT_EQ(app->model_template()->GetDocuments().at(0)->GetPathName(), models / "tunnel.fez");
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(opened->get_undo_manager().entry_count(), 1);
    EXPECT_EQ(opened->get_undo_manager().entry(0).action_name, "Open Document");
    EXPECT_EQ(opened->GetSettings()->analysis().GetTitle(), "Tunnel");

    app->OnFileNew();
    CQuarvelDoc* touched = newest();
    touched->SetModifiedFlag(true);
    fs::copy_file(models / "tunnel.fez", models / "third.fez");
    ASSERT_NE(app->OpenDocumentFile((models / "third.fez").string()), nullptr);
    EXPECT_EQ(documents(), 4);
    touched->SetModifiedFlag(false);
}

// A new model saved and opened again has a new model's property records in
// its unit system: the values its bolt rows leave out for their types and
// its colours' palette marks too.
TEST_F(ProjectFilesTest, ANewModelOpensAgainWithANewModelsRecords) {
    start();
    doc().SelectUnitSystem(kUnitsImperialKsi);
    const CPropertyTables made = doc().GetSettings()->model_data();
    ASSERT_TRUE(doc().DoSave(models / "new.fea", true));
    fs::copy_file(models / "new.fea", models / "copy.fea");
    app->OnFileNew();
    CQuarvelDoc* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / "copy.fea").string()));
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, &doc());
    EXPECT_EQ(opened->get_units().get_system(), kUnitsImperialKsi);
    const CPropertyTables& read = opened->GetSettings()->model_data();
    for (std::size_t i = 0; i < read.bolts.size(); ++i) EXPECT_TRUE(read.bolts[i] == made.bolts[i]) << i;
    EXPECT_TRUE(read == made);
}

// Archives that hold no model to open: the archive's message, no document,
// nothing left beside them.
TEST_F(ProjectFilesTest, AnArchiveWithoutAModelOpensNoDocument) {
    start();
    make_model(doc(), "Tunnel");
    ASSERT_TRUE(doc().DoSave(models / "good.fez", true));
    const std::string good = Bytes(models / "good.fez");
    const fs::path bad = folder / "bad";
    fs::create_directories(bad);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.fez", ""},
        {"text.zip", "model description:\r\n"},
        {"cut.fez", good.substr(0, good.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(bad / c.name, c.bytes);
        boxes.clear();
        EXPECT_EQ(app->OpenDocumentFile((bad / c.name).string()), nullptr);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The system's text first, then the file and why.
        EXPECT_EQ(boxes.boxes()[0].text.rfind(kCannotRead + ("\n" + (bad / c.name).string() + ":\n"), 0), 0u)
            << boxes.boxes()[0].text;
        EXPECT_EQ(documents(), 1);
    }
    // An archive of other files only.
    fs::copy_file(models / "good.fez", bad / "notes.fez");
    {
        const fs::path scratch = folder / "scratch";
        fs::create_directories(scratch);
        GKT_ZipArchive made(scratch);
        ASSERT_TRUE(made.open(bad / "notes.fez", GKT_ZipArchive::write_mode));
        const fs::path file = made.make_temp_path("txt");
        WriteBytes(file, "site notes");
        ASSERT_TRUE(made.add_file(file, "notes.txt"));
        ASSERT_TRUE(made.close());
    }
    boxes.clear();
    EXPECT_EQ(app->OpenDocumentFile((bad / "notes.fez").string()), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kCannotRead + ("\n" + (bad / "notes.fez").string() +
                                                     ":\nthe archive holds no model file (no \".fea\" entry)"));
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(bad)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cut.fez", "empty.fez", "notes.fez", "text.zip"}));
}

}  // namespace
