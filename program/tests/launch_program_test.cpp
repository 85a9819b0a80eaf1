// Handing the model to the solver and the results program: a running
// instance gets it through its execute channel, otherwise the configured
// program starts with the path as one argument; and the application's
// update commands.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/controls/update_checker.h"
#include "framework/core/registry.h"
#include "framework/core/zip_archive.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "plat/system.h"
#include "plat/types.h"
#include "plat/ui_thread.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/process_recorder.h"

namespace {

namespace fs = std::filesystem;

using Starts = std::vector<std::vector<std::string>>;

// Binary mode and stream-buffer iterators keep every byte, zero bytes and line ends included,
// which the comparison with a recorded argument needs. A file that cannot be opened gives an empty
// string, so a comparison with expected text then fails.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program of this user serving a tag: it records what it is sent.
class TestPeer {
public:
    // The server listens before the thread exists, so listening is settled when the constructor
    // returns and the thread finds a server ready to serve. Tests assert listening before they
    // launch anything.
    TestPeer(const std::string& tag, const fs::path& folder) {
        listening = server_.listen(
            tag, [this](const std::string& command) {
                commands.push_back(command);
                return true;
            },
            folder);
        // The thread looks at stop_ between calls of serve(20), so the loop ends once the call
        // that is running has returned.
        thread_ = std::thread([this] {
            while (!stop_) server_.serve(20);
        });
    }
    // The flag must be set before the join, or the loop would not end and join would wait for
    // good. The join must also come before the members go: the thread still uses server_, and
    // destroying a joinable std::thread ends the process.
    ~TestPeer() {
        stop_ = true;
        thread_.join();
    }
    bool listening = false;
    std::vector<std::string> commands;

private:
    plat::ExecuteServer server_;
    std::atomic<bool> stop_{false};
    // Empty at first and assigned in the constructor's body, by which time server_ and stop_ are
    // already constructed.
    std::thread thread_;
};

class LaunchProgramTest : public ModelDocFixture {
protected:
    LaunchProgramTest() : ModelDocFixture("launch-program") {}
    // Writes the path under the root key in the value that ProgramPathValue gives for this
    // program. It works before start() and also while the application runs: the failure test
    // changes the setting for each case without a restart.
    void configure(const char* program, const std::string& path) {
        key(GKT_KEY_ROOT).write_string(CQuarvelApp::ProgramPathValue(program), path);
    }
    // Copies the texts in the order shown and leaves the boxes recorded, so a test that checks
    // several steps calls boxes.clear() between them. Comparing the whole list also catches a box
    // too many.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    // Gives the document a small quad mesh, so that it has a model to compute. The raw pointer is
    // taken before release() empties the unique_ptr; the entity goes to the manager first, and the
    // document then receives the same pointer, with null for the two other meshes.
    void mesh() {
        auto made = std::make_unique<CStageMesh>(&manager());
        model_mesh_test::AddQuadGrid(*made, {500000.0, 4500000.0}, 2, 2, 0.05);
        CStageMesh* mesh = made.get();
        manager().add_entity(made.release(), false);
        doc().TakeMeshes(mesh, nullptr, nullptr);
    }

};

// The recorder stands in for the process starter and keeps each start as a list, program first.
// Comparing lists rather than one joined text shows where one argument ends and the next begins.
TEST_F(LaunchProgramTest, TheProgramGetsThePathAsItsOneArgument) {
    start();
    plat::fake::ProcessRecorder recorder;
    Starts& starts = recorder.starts;
    const std::string folder_name = CQuarvelApp::GetProgramFolder();
    // Each path holds something that a command line joined into one text could split or change:
    // spaces, quotes, backslashes, shell syntax, a line end, and bytes that are not valid UTF-8.
    const std::vector<std::string> paths = {
        "/models/open pit.fea", "/models/\"quoted\" and \\back\\slashed.fea", "/models/$(rm -rf ~).fea",
        "/models/two\nlines.fea", "/models/latin-1 \xe9\xff.fea",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        starts.clear();
        EXPECT_TRUE(app->LaunchProgram("vorfex", path.c_str(), "vorfex 6.0", false));
        // With true as the last argument, "-GWonly" follows the path as an argument of its own.
        // With false the list ends at the path, so the two calls give lists of three and two
        // entries.
        EXPECT_TRUE(app->LaunchProgram("vorfex", path.c_str(), "vorfex 6.0", true));
        EXPECT_EQ(starts, (Starts{{folder_name + "vorfex", path}, {folder_name + "vorfex", path, "-GWonly"}}));
    }
    // The setting names the program, also outside the program folder.
    configure("Interpret", "/opt/results 6/interpret");
    starts.clear();
    // The configured path is used whole, its space included and without the program folder in
    // front.
    EXPECT_TRUE(app->LaunchProgram("Interpret", "/m/a.fez", "Interpret 6.0", false));
    EXPECT_EQ(starts, (Starts{{"/opt/results 6/interpret", "/m/a.fez"}}));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(LaunchProgramTest, ARunningProgramIsSentTheOpenCommandAndALongPathStartsAnother) {
    start();
    plat::fake::ProcessRecorder recorder;
    Starts& starts = recorder.starts;
    // The tag has to equal the third argument of LaunchProgram, by which the running instance is
    // found.
    TestPeer peer("Interpret 6.0", folder / "run");
    ASSERT_TRUE(peer.listening);
    EXPECT_TRUE(app->LaunchProgram("Interpret", "/m/\"q\" \\y.fea", "Interpret 6.0", false));
    // A backslash goes before each quote and each backslash of the path, and the result stands in
    // quotes inside [open(...)]. So /m/"q" \y.fea is sent as [open("/m/\"q\" \\y.fea")].
    EXPECT_EQ(peer.commands, (std::vector<std::string>{"[open(\"/m/\\\"q\\\" \\\\y.fea\")]"}));
    EXPECT_TRUE(starts.empty());

    // The channel would cut this command: the program starts with it whole.
    const std::string long_path = "/m/" + std::string(600, 'p') + ".fea";
    // The path has 3 + 600 + 4 = 607 characters. The peer is still listening, so it is the length
    // alone that turns this launch into a start.
    EXPECT_TRUE(app->LaunchProgram("Interpret", long_path.c_str(), "Interpret 6.0", false));
    // Still the one command from before: nothing of the long one was sent, not even a shortened
    // form.
    EXPECT_EQ(peer.commands.size(), 1u);
    EXPECT_EQ(starts, (Starts{{CQuarvelApp::GetProgramFolder() + "Interpret", long_path}}));
}

// No recorder is installed here, so the starts really reach the system and the messages end in its
// own error texts.
TEST_F(LaunchProgramTest, AStartThatFailsShowsTheSystemsReason) {
    const fs::path plain = folder / "plain.txt";
    // The temporary stream closes the file at the end of the statement. A file made this way has
    // no execute permission, which the last case relies on.
    std::ofstream(plain) << "text";
    struct Case {
        const char* name;
        std::string setting;
        std::string message;
    };
    // A folder and a file without execute permission both give "Permission denied", while a
    // missing path gives "No such file or directory". With an empty setting the message names
    // vorfex alone, without a folder.
    const Case cases[] = {
        {"missing", (folder / "no solver").string(),
         "Could not start " + (folder / "no solver").string() + ": No such file or directory"},
        {"empty", "", "Could not start vorfex: No such file or directory"},
        {"a folder", folder.path().string(), "Could not start " + folder.path().string() + ": Permission denied"},
        {"not executable", plain.string(), "Could not start " + plain.string() + ": Permission denied"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure("vorfex", c.setting);
        // Without this, the boxes of earlier cases would still be in the list compared below.
        boxes.clear();
        EXPECT_FALSE(app->LaunchProgram("vorfex", "/m/a.fea", "vorfex 6.0", false));
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
    }
}

// As the program runs: Compute (Ctrl+T) on the saved model starts the
// configured solver, a real process that records what it was given.
TEST_F(LaunchProgramTest, ComputeStartsTheConfiguredSolverWithTheModelPath) {
    const fs::path recorder = fs::path(QUARVEL_BINARY_DIR) / "program" / "record_args";
    ASSERT_TRUE(fs::exists(recorder)) << recorder;
    // The recording program learns this path from RECORD_ARGS_TO, which it inherits from the
    // test's environment. The variable therefore has to be set before Compute starts it.
    const fs::path record = folder / "arguments";
    ::setenv("RECORD_ARGS_TO", record.c_str(), 1);
    configure("vorfex", recorder.string());
    start();
    mesh();
    // The name combines spaces, quotes, shell syntax, a line end and a byte that is not UTF-8,
    // this time for a real process instead of the recorder.
    const fs::path model = folder / "open pit \"east\" $(x)\n\xe9.fea";
    ASSERT_TRUE(doc().OnSaveDocument(model));
    doc().SetPathName(model, false);
    doc().SetModifiedFlag(false);
    ASSERT_TRUE(host().update_menu_item(QV_CMD_COMPUTE).enabled());
    host().key({'T', true}, plat::AccelEntry::FCONTROL);
    // The solver runs as a separate process, so Compute may return before the record exists. The
    // wait ends when the file appears, or after 20 seconds; a steady clock is not moved by changes
    // of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::unsetenv("RECORD_ARGS_TO");
    // The expected record is the path and one zero byte, so the solver was given exactly one
    // argument. The zero byte is built with a count because a "\0" literal would be taken as an
    // empty text.
    EXPECT_EQ(read_file(record), model.string() + std::string(1, '\0'));
    EXPECT_TRUE(boxes.boxes().empty());

    // A solver that is not there is reported, and the program goes on.
    configure("vorfex", (folder / "gone").string());
    host().command(QV_CMD_COMPUTE);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Could not start " + (folder / "gone").string() +
                                                    ": No such file or directory"});
    EXPECT_EQ(documents(), 1);
}

// Interpret on a project with results: a results program already running
// is sent the project, and nothing is started.
TEST_F(LaunchProgramTest, InterpretHandsTheProjectToTheRunningResultsProgram) {
    start();
    mesh();
    const fs::path entry = folder / "pit.r01";
    std::ofstream(entry) << "results";
    const fs::path project = folder / "pit \"east\".fez";
    {
        // The inner scope ends the archive's life before the document is pointed at the finished
        // project file.
        GKT_ZipArchive zip(folder / "zip-temp");
        ASSERT_TRUE(zip.open(project, GKT_ZipArchive::write_mode));
        ASSERT_TRUE(zip.add_file(entry, "pit.r01"));
        ASSERT_TRUE(zip.close());
    }
    // The document takes the project's path without reading the file. The mesh made above remains
    // its model.
    doc().SetPathName(project, false);
    doc().SetModifiedFlag(false);
    plat::fake::ProcessRecorder recorder;
    TestPeer peer("Interpret 6.0", folder / "run");
    ASSERT_TRUE(peer.listening);
    ASSERT_TRUE(host().update_menu_item(QV_CMD_INTERPRET).enabled());
    host().command(QV_CMD_INTERPRET);
    // The expected command comes from the same formatting function that plat provides, so this
    // checks which path is sent. The escaping itself is checked against a literal in the test of
    // the running program.
    EXPECT_EQ(peer.commands, std::vector<std::string>{plat::format_open_command(project.string())});
    EXPECT_TRUE(recorder.starts.empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(LaunchProgramTest, UpdateChecksWaitForSavedModelsAndTheAutomaticSwitchShowsItsState) {
    start();
    {
        // A checker that asks a recording stand-in instead of the network.
        CUpdateCheckState& state = app->update_checker().state();
        // Puts the checker's store, key, address and fetch back when the scope ends, also when a
        // failed ASSERT leaves the test early. state has to stay the first member, because the
        // defaults of the others read through it.
        struct Restore {
            CUpdateCheckState& state;
            const plat::RegistryStore* store = state.store;
            std::string key = state.registry_key, query = state.query_address;
            std::function<plat::HttpLine(const std::string&)> fetch = state.fetch;
            ~Restore() {
                state.store = store;
                state.registry_key = key;
                state.query_address = query;
                state.fetch = fetch;
            }
        } restore{state};
        // Atomic because fetch may run on one of the checker's worker threads while the test's
        // thread reads the count.
        std::atomic<int> asked{0};
        state.store = &store;
        state.registry_key = "Software\\Orvexa\\Quarvel update test";
        state.query_address.clear();
        state.fetch = [&asked](const std::string&) {
            ++asked;
            plat::HttpLine reply;
            reply.status = plat::HttpLine::Status::ok;
            return reply;
        };
        GKT_Registry settings(store);
        ASSERT_TRUE(settings.open_key(state.registry_key, true, plat::KEY_ALL_ACCESS));
        settings.write_int("CheckWebAutomatic", 0);
        app->update_checker().Init("Quarvel 6.0", false);
        // The order matters: the command starts the check, join_workers waits for its workers, and
        // then the tasks they posted to the UI thread run. Reading asked or the boxes earlier
        // could miss the result.
        const auto check = [&] {
            host().command(QV_CMD_CHECK_UPDATES);
            state.join_workers();
            plat::run_posted_ui_tasks();
        };

        // Without an update address the command says so and where to set it,
        // whether the models are saved or not, and asks no server.
        doc().SetModifiedFlag(true);
        check();
        // The document is modified, yet the one box is about the address. A missing address is
        // therefore reported before unsaved work is looked at.
        ASSERT_EQ(box_texts().size(), 1u);
        EXPECT_EQ(box_texts()[0].rfind("No update address is configured: ", 0), 0u) << box_texts()[0];
        EXPECT_NE(box_texts()[0].find("\"UpdateAddress\""), std::string::npos);
        EXPECT_EQ(asked, 0);
        boxes.clear();
        doc().SetModifiedFlag(false);

        // Names under .invalid are reserved and do not resolve, and fetch is replaced as well, so
        // no request leaves the test.
        state.query_address = "https://updates.invalid/query";

        doc().SetModifiedFlag(true);
        check();
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Please save your document\nbefore checking for updates"});
        EXPECT_EQ(asked, 0) << "a modified model is not put at risk by an update";
        boxes.clear();
        doc().SetModifiedFlag(false);
        check();
        // The count goes from 0 to 1 with this check, so neither refused check asked the server.
        // The reply carries nothing but its ok status, and no box follows.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(box_texts().empty());
        app->update_checker().Init("Quarvel 6.0", true);
    }

    // The starting state is read rather than assumed. The menu's mark must agree with it before
    // the command, and both must be reversed after it.
    const bool automatic = app->update_checker().AutomaticUpdatesEnabled();
    EXPECT_EQ(host().update_menu_item(QV_CMD_AUTOMATIC_UPDATES).check() != 0, automatic);
    host().command(QV_CMD_AUTOMATIC_UPDATES);
    EXPECT_EQ(app->update_checker().AutomaticUpdatesEnabled(), !automatic);
    EXPECT_EQ(host().update_menu_item(QV_CMD_AUTOMATIC_UPDATES).check() != 0, !automatic);
    for (const unsigned id : {QV_CMD_TECHNICAL_SUPPORT, QV_CMD_CHECK_MAKER_UPDATES})
        EXPECT_TRUE(host().update_menu_item(id).enabled()) << id;
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_KESSA).enabled());
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_VANTLE2D).enabled());
}

}  // namespace
