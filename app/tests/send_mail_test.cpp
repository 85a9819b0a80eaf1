// File > Send by E-Mail with a stand-in for xdg-email first on the PATH: a
// script that records its arguments. What it gets is a copy of the model's
// file under the model's name, the groundwater input beside it when the
// model has one; a model with unsaved changes goes as a compressed copy,
// and the document itself is never changed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/tests/model_doc_fixture.h"
#include "framework/cad/controls/mail_sender.h"
#include "framework/cad/controls/tests/mail_stand_in.h"
#include "framework/core/zip_archive.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/groundwater_settings.h"
#include "platform/testing/fake_frame_host.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SendMailTest : public ModelDocFixture {
protected:
    SendMailTest() : ModelDocFixture("send-mail") {
        fs::create_directories(bin);
        fs::create_directories(models);
        mail_test::WriteStandIn(bin / CMailSender::kMailTool);
        if (const char* old = std::getenv("PATH")) saved_path = old;
        ::setenv("PATH", bin.c_str(), 1);
        ::setenv("MAIL_RECORD", record.c_str(), 1);
        CMailSender::ForgetAvailability();
    }
    ~SendMailTest() override {
        if (saved_path)
            ::setenv("PATH", saved_path->c_str(), 1);
        else
            ::unsetenv("PATH");
        ::unsetenv("MAIL_RECORD");
        CMailSender::ForgetAvailability();
    }

    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    int steps() const { return doc().get_undo_manager().entry_count(); }

    bool sent() { return mail_test::WaitForSends(); }
    // The attached files, in order.
    std::vector<fs::path> attached() const {
        const Strings words = mail_test::RecordedArgs(record);
        std::vector<fs::path> files;
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            EXPECT_EQ(words[i], "--attach");
            files.push_back(words[i + 1]);
        }
        return files;
    }
    static Strings names(const std::vector<fs::path>& files) {
        Strings out;
        for (const fs::path& f : files) out.push_back(f.filename().string());
        return out;
    }
    // The folders of the private temporary folder that held packed copies.
    int packing_folders() const {
        int n = 0;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder / "XDG_STATE_HOME", ec))
            n += e.path().filename().string().rfind("send-", 0) == 0;
        return n;
    }
    void add_boundary() {
        EnterBoundary(manager(), std::make_unique<CBound_External>(),
                      {{kX0, kY0}, {kX0 + 40, kY0}, {kX0 + 40, kY0 + 20}, {kX0, kY0 + 20}});
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
    }

    const fs::path bin = folder / "bin";
    const fs::path record = folder / "args";
    const fs::path models = folder / "models";
    std::optional<std::string> saved_path;
};

// A saved model goes as its file under its name: the project file, with
// its groundwater input for a finite-element groundwater model with a
// mesh, or the compressed project.
TEST_F(SendMailTest, ASavedModelGoesAsItsFiles) {
    start();
    ASSERT_NO_FATAL_FAILURE(add_boundary());
    struct Case {
        const char* name;
        fs::path file;
        bool groundwater_mesh;
        Strings attached;
    };
    const Case cases[] = {
        {"a project file", models / "tunnel.fea", false, {"tunnel.fea"}},
        {"a name with blanks and quotes", models / "it's \"my\" tunnel.FEA", false, {"it's \"my\" tunnel.FEA"}},
        {"with its groundwater input", models / "seepage.fea", true, {"seepage.fea", "seepage.kgw"}},
        {"a compressed project", models / "packed.fez", true, {"packed.fez"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.groundwater_mesh && !doc().GetStageMesh()) {
            doc().GetSettings()->model_data().approximate_element_count = 50;
            ASSERT_TRUE(doc().Discretize());
            ASSERT_TRUE(doc().CreateMesh());
            doc().GetSettings()->groundwater().method = CGroundwaterSettings::kFiniteElement;
        }
        ASSERT_TRUE(doc().DoSave(c.file, true));
        ASSERT_FALSE(doc().IsModified());
        const std::string saved = read_file(c.file);
        EXPECT_TRUE(host().update_menu_item(QV_CMD_SEND_MAIL).enabled());
        host().command(QV_CMD_SEND_MAIL);
        ASSERT_TRUE(sent());
        EXPECT_TRUE(boxes.boxes().empty());
        const std::vector<fs::path> files = attached();
        EXPECT_EQ(names(files), c.attached);
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(read_file(files[0]), saved);
        EXPECT_NE(files[0].parent_path(), c.file.parent_path()) << "a copy is attached";
        EXPECT_EQ(doc().GetPathName(), c.file);
        EXPECT_FALSE(doc().IsModified());
    }
}

// Unsaved changes go as a compressed copy named after the model; the
// document keeps its path, its changes and its undo list, and the packed
// copy is gone once the mail program has its own.
TEST_F(SendMailTest, UnsavedChangesGoAsACompressedCopy) {
    start();
    ASSERT_NO_FATAL_FAILURE(add_boundary());
    struct Case {
        const char* name;
        fs::path saved_as;  // empty: never saved
        std::string attachment;
    };
    const Case cases[] = {
        {"never saved", {}, doc().GetTitle() + ".fez"},
        {"saved, then changed", models / "dam.fea", "dam.fez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.saved_as.empty()) {
            ASSERT_TRUE(doc().DoSave(c.saved_as, true));
            EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                          {{kX0 + 10, kY0 + 5}, {kX0 + 20, kY0 + 5}, {kX0 + 20, kY0 + 10}, {kX0 + 10, kY0 + 10}});
            doc().GetChangeFlags().MarkGeometryEdited();
            ASSERT_TRUE(doc().CommitEdit("Add Excavation"));
        }
        ASSERT_TRUE(doc().IsModified());
        const int before = steps();
        host().command(QV_CMD_SEND_MAIL);
        ASSERT_TRUE(sent());
        EXPECT_TRUE(boxes.boxes().empty());
        const std::vector<fs::path> files = attached();
        ASSERT_EQ(names(files), Strings{c.attachment});
        GKT_ZipArchive zip(folder.path());
        ASSERT_TRUE(zip.open(files[0], GKT_ZipArchive::read_mode));
        Strings entries;
        ASSERT_TRUE(zip.list_entries(entries, false));
        EXPECT_EQ(entries, (Strings{fs::path(c.attachment).replace_extension(".fea").string(),
                                  fs::path(c.attachment).replace_extension(".gkt").string()}));
        zip.close();
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(doc().GetPathName(), c.saved_as);
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(packing_folders(), 0);
    }
}

TEST_F(SendMailTest, WithoutTheToolTheCommandIsGreyed) {
    ::setenv("PATH", models.c_str(), 1);
    start();
    EXPECT_FALSE(host().update_menu_item(QV_CMD_SEND_MAIL).enabled());
    host().command(QV_CMD_SEND_MAIL);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
