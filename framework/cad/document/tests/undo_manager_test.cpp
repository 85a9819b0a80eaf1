/*
 * Tests the undo history of a document: its entries, its menu texts, the snapshot files on disk
 * and the recovery record that leads a later start to unsaved work. A test document makes changes
 * through the undo manager, and the checks then compare the manager's indexes with the files in
 * the scratch folder and the values in the registry store. Entries past the last index are spares
 * whose files the next action takes over, so there can be more entries than states to reach. Other
 * tests do without a folder, a recovery key or extensions.
 */
#include "framework/cad/document/undo_manager.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/cad/document/tests/test_document.h"
#include "framework/core/registry.h"
#include "plat/command.h"

namespace {

using namespace cad_test;
using Names = std::vector<std::string>;
using Records = std::vector<std::pair<std::string, std::string>>;

// Records the order of the calls, as a menu item would see them.
class RecordingCmdUI : public plat::CmdUI {
public:
    // Calls the base first, so text() and enabled() still work; the log adds the order of the
    // calls, which those two cannot show.
    void Enable(bool on) override {
        plat::CmdUI::Enable(on);
        calls.push_back(on ? "enable" : "disable");
    }
    void SetText(const std::string& text) override {
        plat::CmdUI::SetText(text);
        calls.push_back("text");
    }
    Names calls;
};

// What the user should see for one state of the history. The tests fill it by position, so the
// order of the fields matters. Both name lists start with the step nearest to the current entry.
struct Menus {
    std::string undo_text;
    bool undo_enabled = false;
    std::string redo_text;
    bool redo_enabled = false;
    std::string undo_tip;
    std::string redo_tip;
    Names undo_names;
    Names redo_names;
};

void expect_menus(const GKT_UndoManager& undo, const Menus& expected) {
    RecordingCmdUI undo_ui, redo_ui;
    undo.undo_menu_text(undo_ui);
    undo.redo_menu_text(redo_ui);
    EXPECT_EQ(undo_ui.text(), expected.undo_text);
    EXPECT_EQ(undo_ui.enabled(), expected.undo_enabled);
    EXPECT_EQ(redo_ui.text(), expected.redo_text);
    EXPECT_EQ(redo_ui.enabled(), expected.redo_enabled);
    EXPECT_EQ(undo_ui.calls, Names({"text", expected.undo_enabled ? "enable" : "disable"}));
    EXPECT_EQ(redo_ui.calls, Names({"text", expected.redo_enabled ? "enable" : "disable"}));
    EXPECT_EQ(undo.tooltip_text(true), expected.undo_tip);
    EXPECT_EQ(undo.tooltip_text(false), expected.redo_tip);
    // The leftover name shows that list_names replaces the content of the list instead of adding
    // to it.
    Names names = {"stale"};
    undo.list_names(names, true);
    EXPECT_EQ(names, expected.undo_names);
    undo.list_names(names, false);
    EXPECT_EQ(names, expected.redo_names);
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    // A missing file gives the largest value and not 0, so a check for an empty file also fails
    // when there is no file.
    return error ? static_cast<std::uintmax_t>(-1) : size;
}

class UndoManagerTest : public testing::Test {
protected:
    ScratchUser user;
};

// Runs one session on a single document, so each row builds on the rows before it, and a row put
// in between changes what the later ones must expect. The rows include steps beyond either end, an
// action that cuts off the redo side and a save that moves the saved entry.
TEST_F(UndoManagerTest, ScriptedSessionMovesMenusRecordsAndModel) {
    TestDocument doc(user.settings, *user.store, "Wall.fea");
    const char* undo_off = "&Undo \tCtrl+Z";
    const char* redo_off = "&Redo \tCtrl+Y";
    const char* undo_tip_off = "Undo the last action";
    const char* redo_tip_off = "Redo the previously undone action";
    const fs::path saved_file = user.root / "user" / "Wall.fea";
    fs::create_directories(saved_file.parent_path());

    struct Step {
        const char* what;
        std::function<void()> run;
        // last is the highest entry that redo can reach, while count includes spares. When "Add
        // Boundary" takes the place of "Add Material" at index 2, last drops to 2 but the entry of
        // "Move Vertex" stays as a spare, so count remains 4.
        int current, last, count;
        Names model;
        bool modified;  // also: the current entry has a recovery record
        Menus menus;
    };
    // A request that cannot be met in full does nothing: undo 5 from entry 3 stays at 3, and redo
    // 3 from entry 0 stays at 0, because last is 2 even though four entries exist.
    const Step steps[] = {
        {"new", [&] { doc.new_document(); }, 0, 0, 1, {}, false,
         {undo_off, false, redo_off, false, undo_tip_off, redo_tip_off, {}, {}}},
        {"add excavation", [&] { doc.act("Add Excavation"); }, 1, 1, 2, {"Add Excavation"}, true,
         {"&Undo Add Excavation \tCtrl+Z", true, redo_off, false, "Undo Add Excavation", redo_tip_off,
          {"Add Excavation"}, {}}},
        {"add material", [&] { doc.act("Add Material"); }, 2, 2, 3, {"Add Excavation", "Add Material"}, true,
         {"&Undo Add Material \tCtrl+Z", true, redo_off, false, "Undo Add Material", redo_tip_off,
          {"Add Material", "Add Excavation"}, {}}},
        {"move vertex", [&] { doc.act("Move Vertex"); }, 3, 3, 4,
         {"Add Excavation", "Add Material", "Move Vertex"}, true,
         {"&Undo Move Vertex \tCtrl+Z", true, redo_off, false, "Undo Move Vertex", redo_tip_off,
          {"Move Vertex", "Add Material", "Add Excavation"}, {}}},
        {"undo 5 from 3 does nothing", [&] { doc.undo_redo(5, true); }, 3, 3, 4,
         {"Add Excavation", "Add Material", "Move Vertex"}, true,
         {"&Undo Move Vertex \tCtrl+Z", true, redo_off, false, "Undo Move Vertex", redo_tip_off,
          {"Move Vertex", "Add Material", "Add Excavation"}, {}}},
        {"undo", [&] { doc.undo_redo(1, true); }, 2, 3, 4, {"Add Excavation", "Add Material"}, true,
         {"&Undo Add Material \tCtrl+Z", true, "&Redo Move Vertex \tCtrl+Y", true, "Undo Add Material",
          "Redo Move Vertex", {"Add Material", "Add Excavation"}, {"Move Vertex"}}},
        {"undo again", [&] { doc.undo_redo(1, true); }, 1, 3, 4, {"Add Excavation"}, true,
         {"&Undo Add Excavation \tCtrl+Z", true, "&Redo Add Material \tCtrl+Y", true, "Undo Add Excavation",
          "Redo Add Material", {"Add Excavation"}, {"Add Material", "Move Vertex"}}},
        {"new action clears redo", [&] { doc.act("Add Boundary"); }, 2, 2, 4, {"Add Excavation", "Add Boundary"},
         true,
         {"&Undo Add Boundary \tCtrl+Z", true, redo_off, false, "Undo Add Boundary", redo_tip_off,
          {"Add Boundary", "Add Excavation"}, {}}},
        {"undo to the saved entry", [&] { doc.undo_redo(2, true); }, 0, 2, 4, {}, false,
         {undo_off, false, "&Redo Add Excavation \tCtrl+Y", true, undo_tip_off, "Redo Add Excavation", {},
          {"Add Excavation", "Add Boundary"}}},
        {"redo past last does nothing", [&] { doc.undo_redo(3, false); }, 0, 2, 4, {}, false,
         {undo_off, false, "&Redo Add Excavation \tCtrl+Y", true, undo_tip_off, "Redo Add Excavation", {},
          {"Add Excavation", "Add Boundary"}}},
        {"redo two", [&] { doc.undo_redo(2, false); }, 2, 2, 4, {"Add Excavation", "Add Boundary"}, true,
         {"&Undo Add Boundary \tCtrl+Z", true, redo_off, false, "Undo Add Boundary", redo_tip_off,
          {"Add Boundary", "Add Excavation"}, {}}},
        {"save", [&] { ASSERT_TRUE(doc.save(saved_file)); }, 2, 2, 4, {"Add Excavation", "Add Boundary"}, false,
         {"&Undo Add Boundary \tCtrl+Z", true, redo_off, false, "Undo Add Boundary", redo_tip_off,
          {"Add Boundary", "Add Excavation"}, {}}},
        {"undo after save", [&] { doc.undo_redo(1, true); }, 1, 2, 4, {"Add Excavation"}, true,
         {"&Undo Add Excavation \tCtrl+Z", true, "&Redo Add Boundary \tCtrl+Y", true, "Undo Add Excavation",
          "Redo Add Boundary", {"Add Excavation"}, {"Add Boundary"}}},
        {"redo to the saved entry", [&] { doc.undo_redo(1, false); }, 2, 2, 4, {"Add Excavation", "Add Boundary"},
         false,
         {"&Undo Add Boundary \tCtrl+Z", true, redo_off, false, "Undo Add Boundary", redo_tip_off,
          {"Add Boundary", "Add Excavation"}, {}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A fatal assertion inside a step only leaves its lambda, so the checks below still run.
        step.run();
        const GKT_UndoManager& undo = doc.undo;
        EXPECT_EQ(undo.current_index(), step.current);
        EXPECT_EQ(undo.last_index(), step.last);
        ASSERT_EQ(undo.entry_count(), step.count);
        EXPECT_EQ(doc.model, step.model);
        EXPECT_EQ(doc.modified, step.modified);
        EXPECT_EQ(undo.is_at_saved(), !step.modified);
        expect_menus(undo, step.menus);

        Records paths, names;
        // An unsaved state has one record, for the current entry, under the same value name in
        // both keys; a saved state has none. Undoing to the saved entry therefore removes the
        // record, and leaving that entry writes one again.
        if (step.modified) {
            const fs::path current = undo.entry(undo.current_index()).snapshot_path;
            paths = {{RecoveryValueName(current), current.string()}};
            names = {{RecoveryValueName(current), "Wall.fea"}};
        }
        EXPECT_EQ(user.records("RecoveryPath"), paths);
        EXPECT_EQ(user.records("RecoveryName"), names);
    }

    // The save moved the mark from entry 0 to entry 2, so only that one carries it at the end.
    for (int i = 0; i < doc.undo.entry_count(); ++i) EXPECT_EQ(doc.undo.entry(i).saved, i == 2) << i;
    EXPECT_EQ(doc.user_writes, 1);
    EXPECT_EQ(read_text(saved_file), "test model fea\nAdd Excavation\nAdd Boundary\n");
}

TEST_F(UndoManagerTest, SnapshotFilesAreNamedAfterTheBaseAndReused) {
    TestDocument doc(user.settings, *user.store, "Wall.fea");
    doc.new_document();
    doc.act("A");
    doc.act("B");
    doc.act("C");
    std::vector<fs::path> bases;
    for (int i = 0; i < 4; ++i) bases.push_back(doc.undo.entry(i).snapshot_path);

    Names expected_files;
    for (const fs::path& base : bases) {
        EXPECT_EQ(base.parent_path(), user.settings.temp_folder);
        EXPECT_TRUE(std::regex_match(base.filename().string(), std::regex("[0-9]{9}")));
        for (const char* extension : {"fea", "msh", "bin", "mmm"})
            expected_files.push_back(with_extension(base, extension).filename().string());
        // The document does not write the reserved "msh" file: it stays an empty placeholder.
        EXPECT_EQ(size_of(with_extension(base, "msh")), 0u);
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(user.temp_files(), expected_files);
    EXPECT_EQ(read_text(with_extension(bases[3], "bin")), "test model bin\nA\nB\nC\n");
    // The folder may be opened by its owner alone, which is mode 0700.
    EXPECT_EQ(fs::status(user.settings.temp_folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Goes from entry 3 back to 1, so D lands on index 2, where B was.
    doc.undo_redo(2, true);
    doc.act("D");
    // D takes over B's files, C's become an emptied spare; no file was made.
    EXPECT_EQ(doc.undo.entry(2).snapshot_path, bases[2]);
    EXPECT_EQ(doc.undo.entry(2).action_name, "D");
    EXPECT_EQ(doc.undo.entry(3).snapshot_path, bases[3]);
    EXPECT_EQ(read_text(with_extension(bases[2], "fea")), "test model fea\nA\nD\n");
    for (const char* extension : {"fea", "msh", "bin", "mmm"})
        EXPECT_EQ(size_of(with_extension(bases[3], extension)), 0u) << extension;
    EXPECT_EQ(user.temp_files(), expected_files);

    doc.act("E");
    // E uses the spare at index 3, so neither an entry nor a file is added. F then finds no spare
    // and makes a fifth entry: 5 x 4 = 20 files.
    EXPECT_EQ(doc.undo.entry_count(), 4);
    EXPECT_EQ(doc.undo.entry(3).snapshot_path, bases[3]);
    EXPECT_EQ(read_text(with_extension(bases[3], "mmm")), "test model mmm\nA\nD\nE\n");
    EXPECT_EQ(user.temp_files(), expected_files);

    doc.act("F");
    ASSERT_EQ(doc.undo.entry_count(), 5);
    EXPECT_EQ(user.temp_files().size(), 20u);

    // Back to D and forward again reads each state back from its files.
    doc.undo_redo(2, true);
    // These states come from files that were used twice, so old content left in them would show
    // here.
    EXPECT_EQ(doc.model, Names({"A", "D"}));
    doc.undo_redo(2, false);
    EXPECT_EQ(doc.model, Names({"A", "D", "E", "F"}));
}

// The newest step taken back, as an operation cancelled after its commit
// does: the step before is current, nothing to redo, the taken step's files
// an emptied spare that the next step reuses. Only the newest step, and
// never the first, can be taken back.
TEST_F(UndoManagerTest, TheNewestStepIsTakenBackIntoASpare) {
    TestDocument doc(user.settings, *user.store, "Wall.fea");
    doc.new_document();
    doc.act("A");
    doc.act("B");
    const fs::path taken = doc.undo.entry(2).snapshot_path;
    // Only the manager steps back: doc.model still holds B, as the document is not asked to read a
    // snapshot. The test therefore looks at indexes, names and files, but not at the model.
    ASSERT_TRUE(doc.undo.take_back_newest());
    EXPECT_EQ(doc.undo.current_index(), 1);
    EXPECT_EQ(doc.undo.last_index(), 1);
    Names names;
    doc.undo.list_names(names, true);
    EXPECT_EQ(names, Names({"A"}));
    doc.undo.list_names(names, false);
    EXPECT_TRUE(names.empty());
    for (const char* extension : {"fea", "msh", "bin", "mmm"})
        EXPECT_EQ(size_of(with_extension(taken, extension)), 0u) << extension;
    doc.act("C");
    EXPECT_EQ(doc.undo.entry(2).snapshot_path, taken);
    EXPECT_EQ(doc.undo.entry(2).action_name, "C");
    EXPECT_EQ(doc.undo.entry_count(), 3);

    doc.undo_redo(1, true);
    // Undoing C makes entry 1 current while last is still 2, so the current entry is not the
    // newest and nothing may change.
    EXPECT_FALSE(doc.undo.take_back_newest()) << "C waits to be redone";
    EXPECT_EQ(doc.undo.last_index(), 2);
    doc.undo_redo(1, true);
    EXPECT_FALSE(doc.undo.take_back_newest()) << "the first state stays";
    EXPECT_EQ(doc.undo.current_index(), 0);
}

TEST_F(UndoManagerTest, ClearUndosAfterSaveKeepsOnlyTheCurrentSnapshot) {
    struct Case {
        const char* name;
        bool write;
        int value;
        bool clears;
    };
    const Case cases[] = {
        {"absent", false, 0, false},
        {"zero", true, 0, false},
        {"one", true, 1, true},
        {"any other non-zero", true, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchUser fresh;
        // An absent value counts as 0, and a value other than 0, even a negative one, turns
        // clearing on. The key has to be created before a value can be written to it.
        if (c.write) {
            GKT_Registry registry(*fresh.store);
            ASSERT_TRUE(registry.create_key(settings_key));
            ASSERT_TRUE(registry.write_int("Clear Undos After Save", c.value));
        }
        TestDocument doc(fresh.settings, *fresh.store, "Wall.fea");
        doc.new_document();
        doc.act("A");
        doc.act("B");
        // Leaves one step on each side of the current entry, so clearing has to drop both an undo
        // and a redo state.
        doc.undo_redo(1, true);
        const fs::path kept = doc.undo.entry(1).snapshot_path;
        EXPECT_EQ(doc.undo.read_clear_after_save(), c.clears);
        ASSERT_TRUE(doc.save(fresh.root / "Wall.fea"));

        EXPECT_TRUE(doc.undo.is_at_saved());
        EXPECT_TRUE(fresh.records("RecoveryPath").empty());
        if (c.clears) {
            // The kept entry moves from index 1 to index 0 but keeps its action name and its
            // files.
            ASSERT_EQ(doc.undo.entry_count(), 1);
            EXPECT_EQ(doc.undo.current_index(), 0);
            EXPECT_EQ(doc.undo.last_index(), 0);
            EXPECT_EQ(doc.undo.entry(0).action_name, "A");
            EXPECT_EQ(doc.undo.entry(0).snapshot_path, kept);
            // The entry is still named "A", yet nothing can be undone, since there is no longer a
            // state before it.
            expect_menus(doc.undo, {"&Undo \tCtrl+Z", false, "&Redo \tCtrl+Y", false, "Undo the last action",
                                    "Redo the previously undone action", {}, {}});
            Names files;
            for (const char* extension : {"bin", "fea", "mmm", "msh"})
                files.push_back(with_extension(kept, extension).filename().string());
            EXPECT_EQ(fresh.temp_files(), files);
            doc.act("C");
            EXPECT_EQ(doc.undo.current_index(), 1);
            EXPECT_EQ(doc.undo.next_action_name(true), "C");
        } else {
            EXPECT_EQ(doc.undo.entry_count(), 3);
            EXPECT_EQ(doc.undo.current_index(), 1);
            EXPECT_EQ(fresh.temp_files().size(), 12u);
        }
    }
}

TEST_F(UndoManagerTest, DeletingSnapshotsRemovesFilesAndTheRecord) {
    {
        TestDocument doc(user.settings, *user.store, "Wall.fea");
        doc.new_document();
        doc.act("A");
        doc.act("B");
        // Three entries but one record, as only the current unsaved state is recorded.
        ASSERT_EQ(user.records("RecoveryPath").size(), 1u);
        ASSERT_EQ(user.temp_files().size(), 12u);

        // Passing true keeps the current entry and drops the rest. Its record goes too, even
        // though B was not saved; the next action writes a record again.
        doc.undo.delete_snapshots(true);
        EXPECT_EQ(doc.undo.entry_count(), 1);
        EXPECT_EQ(doc.undo.current_index(), 0);
        EXPECT_EQ(doc.undo.entry(0).action_name, "B");
        EXPECT_TRUE(user.records("RecoveryPath").empty());
        EXPECT_TRUE(user.records("RecoveryName").empty());
        EXPECT_EQ(user.temp_files().size(), 4u);
        doc.act("C");
        EXPECT_EQ(user.records("RecoveryPath").size(), 1u);
    }
    // Closing the document takes every snapshot and its record with it.
    EXPECT_TRUE(user.temp_files().empty());
    EXPECT_TRUE(user.records("RecoveryPath").empty());
    EXPECT_TRUE(user.records("RecoveryName").empty());

    // A manager that has had no entry: -1 stands for no index, and without a current entry it is
    // not at a saved state either.
    GKT_UndoManager empty(user.settings, *user.store);
    empty.delete_snapshots(true);
    EXPECT_EQ(empty.entry_count(), 0);
    EXPECT_EQ(empty.current_index(), -1);
    EXPECT_EQ(empty.last_index(), -1);
    EXPECT_FALSE(empty.is_at_saved());
    EXPECT_TRUE(empty.current_unsaved_path().empty());
}

// The record moves from step to step in one rewrite of each key's file,
// beside the records of other documents (another running program's), and
// reads back through the store as the start-up recovery reads it: a damaged
// key file keeps its intact records and is kept beside the repaired one; a
// key deleted meanwhile is made again.
TEST_F(UndoManagerTest, TheRecordMovesInOneRewritePerKeyAndKeepsOtherDocumentsRecords) {
    // The store keeps each key as a folder with a .values file in it. The test works on these
    // files directly, to damage them and to see how they are replaced.
    const fs::path user_keys =
        user.root / "registry" / "HKEY_CURRENT_USER" / "Software" / "Orvexa" / "Quarvel 6.0" / "Model";
    GKT_Registry registry(*user.store);
    // The keys must exist first, since the streams below can create a file but not the folder
    // around it.
    for (const char* key : {"RecoveryPath", "RecoveryName"})
        ASSERT_TRUE(registry.open_key(std::string(recovery_key) + key, true, plat::KEY_ALL_ACCESS));
    // Another document's record, then a line cut short by a crash of an older writer.
    const std::string other_path = (user.settings.temp_folder / "ovxother").string();
    const std::pair<const char*, std::string> others[] = {{"RecoveryPath", other_path}, {"RecoveryName", "Other.fea"}};
    // Writes one complete record and then a line that stops inside the value name, with no data
    // and no line end.
    for (const auto& [key, data] : others) {
        std::ofstream(user_keys / key / ".values", std::ios::binary | std::ios::trunc)
            << "QuarvelRegistryKey 1\n1\tovxother\t" << data << "\n1\tovxcu";
    }
    // A file rewritten in place keeps its inode number, while a new file renamed over it, made
    // while the old one still exists, has another. A missing file gives 0.
    const auto inode = [&](const char* key) {
        struct stat st {};
        return ::stat((user_keys / key / ".values").c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };

    TestDocument doc(user.settings, *user.store, "Wall.fea");
    doc.new_document();
    const auto expect_records = [&](const std::string& what) {
        SCOPED_TRACE(what);
        Records paths = {{"ovxother", other_path}}, names = {{"ovxother", "Other.fea"}};
        // After a save there is no unsaved path, so only the other document's record is expected.
        // Otherwise this document's record comes second.
        if (!doc.undo.current_unsaved_path().empty()) {
            const fs::path current = doc.undo.current_unsaved_path();
            paths.emplace_back(RecoveryValueName(current), current.string());
            names.emplace_back(RecoveryValueName(current), "Wall.fea");
        }
        EXPECT_EQ(user.records("RecoveryPath"), paths);
        EXPECT_EQ(user.records("RecoveryName"), names);
        for (const char* key : {"RecoveryPath", "RecoveryName"}) {
            std::vector<plat::RegistryValue> values;
            // Asks the store directly, because records() does not pass on whether the key's file
            // was damaged.
            const plat::RegistryResult r =
                user.store->list_values(plat::HKEY_CURRENT_USER, std::string(recovery_key) + key, values);
            EXPECT_TRUE(r.ok()) << r.message;
            EXPECT_FALSE(r.damaged) << r.message;
            // Nothing but the key's file, its lock and the damaged file kept beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(user_keys / key), fs::directory_iterator()), 3) << key;
        }
    };

    doc.act("A");
    // The damaged file is kept byte for byte, cut line included, while the repaired one holds
    // whole records.
    EXPECT_EQ(read_text(user_keys / "RecoveryPath" / ".values.damaged"),
              "QuarvelRegistryKey 1\n1\tovxother\t" + other_path + "\n1\tovxcu");
    expect_records("the first record repairs the damaged files");
    // A new action, an undo and a redo each make another entry current, so each of them has to
    // move the record in both keys.
    const std::vector<std::function<void()>> moves = {
        [&] { doc.act("B"); }, [&] { doc.undo_redo(1, true); }, [&] { doc.undo_redo(1, false); },
    };
    for (const auto& move : moves) {
        const ino_t path_before = inode("RecoveryPath"), name_before = inode("RecoveryName");
        move();
        expect_records("a step");
        // Each key's file was replaced, and replaced whole: by one rename.
        EXPECT_NE(inode("RecoveryPath"), path_before);
        EXPECT_NE(inode("RecoveryName"), name_before);
    }
    ASSERT_TRUE(doc.save(user.root / "Wall.fea"));
    // Saving takes away this document's record and leaves the other one in place.
    expect_records("after the save");

    // The start-up recovery of another program took the keys away.
    for (const char* key : {"RecoveryName", "RecoveryPath"}) {
        fs::remove(user_keys / key / ".values");
        fs::remove(user_keys / key / ".values.damaged");
        ASSERT_TRUE(user.store->delete_key(plat::HKEY_CURRENT_USER, std::string(recovery_key) + key));
    }
    // The keys are gone, so this record has to create them again. The other document's record went
    // with them, which leaves one value in each key.
    doc.act("C");
    const fs::path current = doc.undo.current_unsaved_path();
    EXPECT_EQ(user.records("RecoveryPath"), Records({{RecoveryValueName(current), current.string()}}));
    EXPECT_EQ(user.records("RecoveryName"), Records({{RecoveryValueName(current), "Wall.fea"}}));
}

TEST_F(UndoManagerTest, WithoutAFolderEntriesAreKeptWithoutFiles) {
    fs::create_directories(user.root);
    { std::ofstream(user.root / "a file"); }
    struct Case {
        const char* name;
        fs::path folder;
    };
    // One folder is not set, and the other cannot be made because its parent is a regular file.
    // Both must behave the same.
    const Case cases[] = {
        {"no folder configured", fs::path()},
        {"folder below a file", user.root / "a file" / "temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_UndoSettings settings = user.settings;
        settings.temp_folder = c.folder;
        TestDocument doc(settings, *user.store, "Wall.fea");
        doc.new_document();
        doc.act("A");
        doc.act("B");
        ASSERT_EQ(doc.undo.entry_count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(doc.undo.entry(i).snapshot_path.empty());
        // An empty snapshot path makes save_undo_state skip the write, so the history goes on
        // without files.
        EXPECT_EQ(doc.snapshot_writes, 0);
        EXPECT_TRUE(user.records("RecoveryPath").empty());
        // step returns the path to read, which is empty here, yet it still moves from entry 2 to
        // entry 1. An empty result therefore does not mean that nothing moved; the index tells.
        EXPECT_TRUE(doc.undo.step(1, true).empty());
        EXPECT_EQ(doc.undo.current_index(), 1);
        EXPECT_EQ(doc.undo.next_action_name(false), "B");
    }
}

TEST_F(UndoManagerTest, WithoutARecoveryKeyNoRecordIsWritten) {
    GKT_UndoSettings settings = user.settings;
    SetUndoRegistryKey(settings, "");
    TestDocument doc(settings, *user.store, "Wall.fea");
    doc.new_document();
    doc.act("A");
    // The snapshot is made as usual; only the record is left out.
    EXPECT_FALSE(doc.undo.current_unsaved_path().empty());
    EXPECT_TRUE(user.records("RecoveryPath").empty());
    GKT_Registry registry(*user.store);
    // A sub-key name with no key in front of it would be a path of its own, so this makes sure
    // that none was created there.
    EXPECT_FALSE(registry.key_exists("RecoveryPath"));
}

TEST_F(UndoManagerTest, SingleFileModeMakesSystemNamedTemporaryFiles) {
    GKT_UndoSettings settings = user.settings;
    // Without extensions there is one file per entry, and the returned path is that file itself,
    // not a base to add extensions to.
    SetUndoExtensions(settings, {});
    GKT_UndoManager undo(settings, *user.store);
    const fs::path first = undo.next_snapshot_path("Created New Document");
    const fs::path second = undo.next_snapshot_path("A");
    for (const fs::path& path : {first, second}) {
        EXPECT_EQ(path.parent_path(), settings.temp_folder);
        EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex("ovx[0-9A-F]{1,4}\\.tmp")))
            << path;
        // The file already exists when its path is returned, before the caller has written
        // anything.
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_NE(first, second);
    // Passing false keeps nothing, so the current entry's file goes as well.
    undo.delete_snapshots(false);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST(UndoManager, RecoveryValueNameIsTheFileNamePart) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is what follows the last slash or backslash, so a Windows path is split too, which
    // std::filesystem on POSIX would not do. A path that ends in a separator has nothing after it
    // and comes back whole instead of as an empty name.
    const Case cases[] = {
        {"/home/u/.local/state/Orvexa/Quarvel 6.0/temp/101500123", "101500123"},
        {"C:\\Temp\\OrvexaTempQuarvel_6\\101500123", "101500123"},
        {"101500123", "101500123"},
        {"/home/u/temp/", "/home/u/temp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecoveryValueName(c.path), c.name);
    }
}

TEST(UndoManager, TruncateFileEmptiesButNeverCreates) {
    ScratchUser user;
    fs::create_directories(user.root);
    const fs::path full = user.root / "full.fea";
    { std::ofstream(full) << "content"; }
    TruncateFile(full);
    EXPECT_EQ(size_of(full), 0u);
    // An output stream would create the missing file; TruncateFile has to leave it missing.
    TruncateFile(user.root / "missing.fea");
    EXPECT_FALSE(fs::exists(user.root / "missing.fea"));
}

}  // namespace
