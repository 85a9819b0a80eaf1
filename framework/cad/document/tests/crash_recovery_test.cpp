/*
 * Tests the start-up offer to recover unsaved documents. A forked child plays an earlier instance
 * that is killed or ends in order, then the parent starts the recovery on the same scratch folder
 * and registry store. The two share what is on disk, so the parent meets what the child's ending
 * really left there. A test host opens the snapshots as test documents and logs what it is asked
 * to open, while a recorder answers the message box. Further tests write records by hand or check
 * the cleanup, the user suffix and the recovered titles.
 */
#include "framework/cad/document/crash_recovery.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/tests/test_document.h"
#include "framework/core/registry.h"
#include "platform/testing/message_box_recorder.h"
#include "plat/types.h"

namespace {

using namespace cad_test;
using Names = std::vector<std::string>;

const char question[] =
    "Previous instance of Quarvel did not terminate correctly. Do you wish to recover unsaved file(s) you have "
    "been working on?\n\nNOTE: If you select No, you will not be able to recover these files at a later time";

// The application as the recovery sees it: opens test documents.
class TestApp : public GKT_RecoveryHost {
public:
    explicit TestApp(const ScratchUser& user) : user_(user) {}

    // Index 0 gives the file extension without its dot, and index 2 the name that also stands in
    // the question.
    std::string get_product_string(int index) const override {
        return index == 0 ? "fea" : index == 2 ? "Quarvel" : std::string();
    }
    void set_opening_recovered(bool opening) override { opening_recovered = opening; }
    GKT_RecoveredDocument* open_document_file(const fs::path& path) override {
        // The path and the flag are logged before the open is tried, so a snapshot that cannot be
        // read still shows up in both lists, at the same position.
        opened_paths.push_back(path);
        opened_while_flag_set.push_back(opening_recovered);
        auto doc = std::make_unique<TestDocument>(user_.settings, *user_.store, std::string());
        if (!doc->open(path, opening_recovered)) return nullptr;
        // The app owns the document. The plain pointer it hands out survives growth of the vector,
        // which holds unique_ptrs, but not the clearing of documents.
        documents.push_back(std::move(doc));
        return documents.back().get();
    }
    void post_command(unsigned command_id) override { posted.push_back(command_id); }

    TestDocument* document(const std::string& title) const {
        for (const auto& doc : documents)
            if (doc->title == title) return doc.get();
        return nullptr;
    }

    bool opening_recovered = false;
    std::vector<fs::path> opened_paths;
    std::vector<bool> opened_while_flag_set;
    std::vector<std::unique_ptr<TestDocument>> documents;
    std::vector<unsigned> posted;

private:
    const ScratchUser& user_;
};

// How an instance ends: killed outright, closing its documents as a user
// does, or at the end of a session, which asks nothing and keeps the unsaved
// work for the next start.
enum class Ending { killed, closed, session_ended };

// The work of one instance: two documents with unsaved changes (one of them
// after an undo) and one saved.
bool work(const ScratchUser& user, std::vector<std::unique_ptr<TestDocument>>& docs) {
    docs.push_back(std::make_unique<TestDocument>(user.settings, *user.store, "Wall.fea"));
    TestDocument& wall = *docs.back();
    wall.new_document();
    wall.act("Add Excavation");
    wall.act("Add Material");
    wall.act("Move Vertex");
    // Stepping back makes the state after "Add Material" current but leaves the files of "Move
    // Vertex" on disk. Recovery must therefore bring back two actions and not three.
    wall.undo_redo(1, true);

    docs.push_back(std::make_unique<TestDocument>(user.settings, *user.store, "Slope"));
    TestDocument& slope = *docs.back();
    slope.new_document();
    slope.act("Add Boundary");

    docs.push_back(std::make_unique<TestDocument>(user.settings, *user.store, "Saved.fea"));
    TestDocument& saved = *docs.back();
    saved.new_document();
    saved.act("Add Load");
    return saved.save(user.root / "Saved.fea");
}

// Runs an instance of the program in a child process, which either is killed
// once its work is recorded or closes its documents and exits.
void run_instance(const ScratchUser& user, Ending ending) {
    int ready[2];
    // These fatal assertions only leave this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit or a signal and does not return into the test, so its copy of
    // the ScratchUser is not destroyed and the folder survives for the parent. The alarm ends a
    // child that hangs.
    if (child == 0) {
        ::close(ready[0]);
        ::alarm(60);
        std::vector<std::unique_ptr<TestDocument>> docs;
        const bool ok = work(user, docs);
        // Must come before the documents are cleared, since their destructors delete the snapshots
        // that are not kept for recovery.
        if (ending == Ending::session_ended)
            for (const auto& doc : docs) doc->undo.keep_current_for_recovery();
        // Clearing runs the destructors, as closing does. A killed instance skips it, so its files
        // and records stay as they were.
        if (ending != Ending::killed) docs.clear();
        const char report = ok ? 'y' : 'n';
        // The byte goes out only after the work and any closing are finished, so the parent does
        // not kill a child that is half done.
        if (::write(ready[1], &report, 1) != 1) ::_exit(2);
        if (ending != Ending::killed) ::_exit(0);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char report = 0;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies early gives end of file, and read returns 0 instead of waiting for ever.
    const bool reported = ::read(ready[0], &report, 1) == 1;
    ::close(ready[0]);
    if (ending == Ending::killed) ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(reported);
    EXPECT_EQ(report, 'y');
    if (ending == Ending::killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

class CrashRecoveryTest : public testing::Test {
protected:
    // The files that belong to the given snapshot bases.
    Names files_of(const std::vector<fs::path>& bases) const {
        // Expands each base to one name per configured extension, sorted like temp_files() so that
        // the two lists compare directly. Base 101010101 gives 101010101.bin, .fea, .mmm and .msh.
        Names names;
        for (const fs::path& base : bases)
            for (const std::string& extension : user.settings.extensions)
                names.push_back(with_extension(base, extension).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::map<std::string, fs::path> recorded_paths() const {
        // Joins the two keys on their shared value name, giving title to snapshot base. A path
        // without a name is left out, and equal titles would fall together, so the documents need
        // different titles.
        std::map<std::string, fs::path> paths;
        const auto names = user.records("RecoveryName");
        for (const auto& [value, path] : user.records("RecoveryPath"))
            for (const auto& [name_value, title] : names)
                if (name_value == value) paths[title] = path;
        return paths;
    }

    ScratchUser user;
    plat::fake::MessageBoxRecorder boxes;
};

class UnsavedWorkTest : public CrashRecoveryTest, public testing::WithParamInterface<Ending> {};

TEST_P(UnsavedWorkTest, IsRecoveredAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(run_instance(user, GetParam()));

    // The saved document left no record. A killed instance leaves every
    // snapshot; the end of a session only the current state of each unsaved
    // document.
    const std::map<std::string, fs::path> recorded = recorded_paths();
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(recorded.count("Wall.fea"), 1u);
    ASSERT_EQ(recorded.count("Slope"), 1u);
    // Wall has four states, counting the new document, and Slope and Saved have two each: 8
    // snapshots with 4 files make 32. After a session end only 2 x 4 = 8 files remain.
    if (GetParam() == Ending::killed)
        ASSERT_EQ(user.temp_files().size(), 32u);
    else
        ASSERT_EQ(user.temp_files(), files_of({recorded.at("Wall.fea"), recorded.at("Slope")}));

    boxes.answer_next(plat::IDYES);
    TestApp app(user);
    EXPECT_TRUE(OfferCrashRecovery(user.settings, *user.store, app, true));

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, question);
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_TYPEMASK, plat::MB_YESNO);
    // The flag must be on during both opens and off again afterwards, or a later ordinary open
    // would count as a recovery.
    EXPECT_EQ(app.opened_while_flag_set, std::vector<bool>({true, true}));
    EXPECT_FALSE(app.opening_recovered);
    EXPECT_EQ(app.posted, std::vector<unsigned>({ID_WINDOW_CASCADE}));
    ASSERT_EQ(app.documents.size(), 2u);

    struct Expected {
        const char* title;
        const char* recorded_title;
        Names model;
    };
    // Wall comes back without "Move Vertex", which had been undone: recovery restores the current
    // state, not the newest snapshot.
    const Expected expected[] = {
        {"Wall (Recovered)", "Wall.fea", {"Add Excavation", "Add Material"}},
        {"Slope (Recovered)", "Slope", {"Add Boundary"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.title);
        const TestDocument* doc = app.document(e.title);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->model, e.model);
        EXPECT_TRUE(doc->modified);
        EXPECT_TRUE(doc->path.empty());
        // No saved state to undo back to: closing always offers to save.
        ASSERT_EQ(doc->undo.entry_count(), 1);
        EXPECT_EQ(doc->undo.entry(0).action_name, "Recovered Document");
        EXPECT_FALSE(doc->undo.entry(0).saved);
        EXPECT_EQ(doc->undo.current_index(), 0);
        EXPECT_FALSE(doc->undo.is_at_saved());
        // The order of opening is not fixed here; what counts is that the recorded snapshot's .fea
        // path was opened.
        EXPECT_NE(std::find(app.opened_paths.begin(), app.opened_paths.end(),
                            with_extension(recorded.at(e.recorded_title), "fea")),
                  app.opened_paths.end());
    }

    // The old records went; each recovered document has its own fresh one.
    const std::map<std::string, fs::path> fresh = recorded_paths();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh.at("Wall (Recovered)"), app.document("Wall (Recovered)")->undo.entry(0).snapshot_path);
    EXPECT_EQ(fresh.at("Slope (Recovered)"), app.document("Slope (Recovered)")->undo.entry(0).snapshot_path);

    // Of the killed instance only the recovered snapshots remain.
    std::vector<fs::path> bases = {recorded.at("Wall.fea"), recorded.at("Slope")};
    // Two old bases and one fresh entry per document make 4 bases with 4 files each, 16 in all.
    // The old ones outlast this start.
    for (const auto& doc : app.documents)
        for (int i = 0; i < doc->undo.entry_count(); ++i) bases.push_back(doc->undo.entry(i).snapshot_path);
    EXPECT_EQ(user.temp_files(), files_of(bases));

    // Closing the recovered documents normally leaves nothing for the start after.
    app.documents.clear();
    TestApp next(user);
    // The documents took their own snapshots with them. The two old bases no longer have a record,
    // so this start deletes them without asking, and the box count stays at 1.
    EXPECT_FALSE(OfferCrashRecovery(user.settings, *user.store, next, true));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(user.temp_files().empty());
}

INSTANTIATE_TEST_SUITE_P(CrashRecovery, UnsavedWorkTest, testing::Values(Ending::killed, Ending::session_ended),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param == Ending::killed ? "Killed" : "SessionEnded";
                         });

TEST_F(CrashRecoveryTest, NormalExitLeavesNothingToRecover) {
    ASSERT_NO_FATAL_FAILURE(run_instance(user, Ending::closed));
    EXPECT_TRUE(user.records("RecoveryPath").empty());
    EXPECT_TRUE(user.records("RecoveryName").empty());
    EXPECT_TRUE(user.temp_files().empty());

    TestApp app(user);
    EXPECT_FALSE(OfferCrashRecovery(user.settings, *user.store, app, true));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(app.opened_paths.empty());
}

TEST_F(CrashRecoveryTest, AnsweringNoForgetsTheRecordsAndTheNextStartDeletesTheFiles) {
    ASSERT_NO_FATAL_FAILURE(run_instance(user, Ending::killed));
    const std::map<std::string, fs::path> recorded = recorded_paths();
    ASSERT_EQ(recorded.size(), 2u);

    boxes.answer_next(plat::IDNO);
    TestApp app(user);
    // Answering no drops the records at once, yet the 8 files of the two offered snapshots stay
    // until the next start. The other 24 files are deleted already in this call.
    EXPECT_FALSE(OfferCrashRecovery(user.settings, *user.store, app, true));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(app.opened_paths.empty());
    EXPECT_TRUE(app.posted.empty());
    EXPECT_TRUE(user.records("RecoveryPath").empty());
    EXPECT_TRUE(user.records("RecoveryName").empty());
    EXPECT_EQ(user.temp_files(), files_of({recorded.at("Wall.fea"), recorded.at("Slope")}));

    TestApp next(user);
    EXPECT_FALSE(OfferCrashRecovery(user.settings, *user.store, next, true));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(user.temp_files().empty());
}

TEST_F(CrashRecoveryTest, RecordsWithoutAFileOrANameAndUnreadableSnapshots) {
    const fs::path folder = user.settings.temp_folder;
    fs::create_directories(folder);
    // Writes all four files with the first line TestDocument expects, header plus extension, for
    // instance "test model fea", and then one action. With another header read_from_path refuses
    // the snapshot.
    auto snapshot = [&](const std::string& name, const std::string& header) {
        for (const char* extension : {"fea", "msh", "bin", "mmm"})
            std::ofstream(with_extension(folder / name, extension)) << header << extension << "\nAdd Pile\n";
        return folder / name;
    };
    const fs::path good = snapshot("101010101", "test model ");
    const fs::path nameless = snapshot("101010102", "test model ");
    const fs::path damaged = snapshot("101010103", "something else ");
    const fs::path gone = folder / "101010104";
    {
        // Four records with three names: the second has no title, the third cannot be read, and
        // the last points at files that do not exist. The block ends the registry object's life
        // before the recovery starts.
        GKT_Registry registry(*user.store);
        ASSERT_TRUE(registry.create_key(std::string(recovery_key) + "RecoveryPath"));
        for (const fs::path& path : {good, nameless, damaged, gone})
            ASSERT_TRUE(registry.write_string(path.filename().string(), path.string()));
        ASSERT_TRUE(registry.create_key(std::string(recovery_key) + "RecoveryName"));
        ASSERT_TRUE(registry.write_string("101010101", "Pile.FEA"));
        ASSERT_TRUE(registry.write_string("101010103", "Damaged"));
        ASSERT_TRUE(registry.write_string("101010104", "Gone"));
    }

    boxes.answer_next(plat::IDYES);
    TestApp app(user);
    EXPECT_TRUE(OfferCrashRecovery(user.settings, *user.store, app, true));
    // The record whose file is gone is not offered; the damaged snapshot is skipped.
    EXPECT_EQ(app.opened_paths, std::vector<fs::path>({with_extension(good, "fea"), with_extension(nameless, "fea"),
                                                       with_extension(damaged, "fea")}));
    // Three paths were tried but the damaged one was dropped. "Pile.FEA" loses its extension in
    // spite of the capitals, and the missing name leaves a title that is only the suffix.
    ASSERT_EQ(app.documents.size(), 2u);
    EXPECT_EQ(app.documents[0]->title, "Pile (Recovered)");
    EXPECT_EQ(app.documents[0]->model, Names({"Add Pile"}));
    EXPECT_EQ(app.documents[1]->title, " (Recovered)");
    EXPECT_EQ(app.posted, std::vector<unsigned>({ID_WINDOW_CASCADE}));
    EXPECT_EQ(user.records("RecoveryPath").size(), 2u);
}

// Base 111 is the one to keep, so its files stay in both modes. 333.BIN goes even in the narrow
// mode, so extensions match whatever their letter case, while notes.txt and readme go only with
// delete_all. A subfolder stays, with what is in it.
TEST_F(CrashRecoveryTest, CleanupDeletesEverythingOrOnlySnapshotFilesButNeverFollowsLinks) {
    struct Case {
        const char* name;
        bool delete_all;
        Names remaining;
    };
    const Case cases[] = {
        {"delete all", true, {"111.fea", "111.msh", "sub"}},
        {"snapshot files only", false, {"111.fea", "111.msh", "notes.txt", "readme", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchUser fresh;
        const fs::path folder = fresh.settings.temp_folder;
        fs::create_directories(folder / "sub");
        const fs::path outside = fresh.root / "outside.fea";
        for (const fs::path& file : {folder / "111.fea", folder / "111.msh", folder / "222.fea", folder / "333.BIN",
                                     folder / "notes.txt", folder / "readme", folder / "sub" / "444.fea", outside})
            std::ofstream(file) << "x";
        // The link has a snapshot extension, so it is deleted itself; outside.fea must survive,
        // which shows that only the link went.
        fs::create_symlink(outside, folder / "555.fea");

        DeleteStaleTempFiles(fresh.settings, {folder / "111"}, c.delete_all);
        EXPECT_EQ(fresh.temp_files(), c.remaining);
        EXPECT_TRUE(fs::exists(outside));
        EXPECT_TRUE(fs::exists(folder / "sub" / "444.fea"));
    }
}

TEST_F(CrashRecoveryTest, NothingHappensWithoutATemporaryFolder) {
    // With no temporary folder the offer is refused without a box, and the record stays in place.
    GKT_UndoSettings settings = user.settings;
    settings.temp_folder.clear();
    {
        GKT_Registry registry(*user.store);
        ASSERT_TRUE(registry.create_key(std::string(recovery_key) + "RecoveryPath"));
        ASSERT_TRUE(registry.write_string("101010101", "/somewhere/101010101"));
    }
    TestApp app(user);
    EXPECT_FALSE(OfferCrashRecovery(settings, *user.store, app, true));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(user.records("RecoveryPath").size(), 1u);
}

TEST(CrashRecovery, UserSuffixNamesDomainAndUser) {
    const char* saved = std::getenv("USERDOMAIN");
    // getenv points into the environment, which setenv may change, so the value is copied first.
    // The fatal checks come before any change, so an early return leaves the environment as it
    // was.
    const std::string saved_domain = saved ? saved : "";
    char host[257] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string user_name = entry->pw_name;

    ::setenv("USERDOMAIN", "OFFICE", 1);
    const std::string with_domain = AppendUserSuffix("Quarvel 6.0 - {guid}");
    ::unsetenv("USERDOMAIN");
    // Without USERDOMAIN the host name takes the domain's place. The variable is put back
    // afterwards only if it was set at the start.
    const std::string with_host = AppendUserSuffix("Quarvel 6.0 - {guid}");
    if (saved) ::setenv("USERDOMAIN", saved_domain.c_str(), 1);

    EXPECT_EQ(with_domain, "Quarvel 6.0 - {guid}-OFFICE-" + user_name);
    EXPECT_EQ(with_host, "Quarvel 6.0 - {guid}-" + std::string(host) + "-" + user_name);
}

// RecoveredTitle only adds the suffix, while RecoveredDocumentTitle first removes the extension:
// "Wall.FEA" gives "Wall.FEA (Recovered)" and "Wall (Recovered)". Without a dot, "fea" is a name
// and not an extension. A single suffix at the end is not added again, but a name that goes on
// after its first suffix gets another one.
TEST(CrashRecovery, RecoveredTitles) {
    struct Case {
        const char* name;
        const char* title;
        const char* document_title;
    };
    const Case cases[] = {
        {"Wall.fea", "Wall.fea (Recovered)", "Wall (Recovered)"},
        {"Wall.FEA", "Wall.FEA (Recovered)", "Wall (Recovered)"},
        {"Wall", "Wall (Recovered)", "Wall (Recovered)"},
        {".fea", ".fea (Recovered)", " (Recovered)"},
        {"fea", "fea (Recovered)", "fea (Recovered)"},
        {"Wall (Recovered)", "Wall (Recovered)", "Wall (Recovered)"},
        {"Wall (Recovered) 2", "Wall (Recovered) 2 (Recovered)", "Wall (Recovered) 2 (Recovered)"},
        {"Wall (Recovered) (Recovered)", "Wall (Recovered) (Recovered) (Recovered)",
         "Wall (Recovered) (Recovered) (Recovered)"},
        {"", " (Recovered)", " (Recovered)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecoveredTitle(c.name), c.title);
        EXPECT_EQ(RecoveredDocumentTitle(c.name, ".fea"), c.document_title);
    }
}

}  // namespace
