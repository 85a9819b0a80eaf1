/*
 * Exercises the document class end to end against real files in a per-test folder: it drives new,
 * edit, undo, redo, save, open and recovery, then compares the drawing, the undo list and the
 * files on disk. LineFile turns a list of lines into the model file, and LineDoc wraps it with
 * side files and write counters, so a test can tell a user save from a snapshot and can damage one
 * file of a set. The fixture supplies the settings, registry store and drawing buffer that a
 * document reaches through pointers in the services, so each document has to end before its
 * fixture does.
 */
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "framework/core/sectioned_file.h"
#include "framework/core/units.h"
#include "framework/entities/line.h"
#include "framework/entities/polyline_input.h"
#include "plat/command.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/sync_counter.h"

namespace {

namespace fs = std::filesystem;
using Line = std::array<double, 4>;

// Appends instead of replacing: "model" with "bin" becomes "model.bin". A snapshot path recorded
// without an extension therefore gets its side-file name, and a dot already in the base would not
// cut anything off.
fs::path with_extension(const fs::path& base, const std::string& extension) {
    fs::path p = base;
    p += "." + extension;
    return p;
}

// The model file: a header and one section with the end points of each line.
class LineFile : public GKT_SectionedFile {
public:
    // The vector is held by reference, so it must outlive the file object. Writing takes the lines
    // from it and reading replaces its contents, even when the read fails part way.
    explicit LineFile(std::vector<Line>& lines) : lines_(lines) {}

protected:
    bool exchange_header(bool, GKT_FileSection& header) override {
        // The exchange works on a local copy, so a version found in a file does not change the
        // member.
        double version = version_number_;
        header.exchange_double("version", version, false);
        return true;
    }
    void register_sections(bool reading) override { register_section(reading, "LINES:", "END LINES", nullptr, 1); }
    // One routine serves both directions. On writing, count starts as the number of lines; on
    // reading, the exchange overwrites it. Two lines use the keys a0, b0, a1 and b1.
    bool exchange_section(bool reading, GKT_FileSection& section, std::string* error) override {
        int count = int(lines_.size());
        if (!section.exchange_int("count", count, true)) return false;
        if (reading) {
            // The sign is tested before the cast below: -1 turned into an unsigned size would ask
            // the vector for an impossible length and throw, where a bad file should end in an
            // error text.
            if (count < 0) {
                *error = "the line count is negative";
                return false;
            }
            // The list gets its full length here because the loop below indexes into it instead of
            // appending.
            lines_.assign(std::size_t(count), Line{});
        }
        for (int i = 0; i < count; ++i) {
            Line& l = lines_[std::size_t(i)];
            DPoint a{l[0], l[1]}, b{l[2], l[3]};
            if (!section.exchange_point(plat::format_c("a%d", i), a, true) ||
                !section.exchange_point(plat::format_c("b%d", i), b, true))
                return false;
            // On reading, this moves the exchanged points into the list.
            l = {a.x, a.y, b.x, b.y};
        }
        return true;
    }

private:
    std::vector<Line>& lines_;
};

// A product-like document: its model is the lines of the entity manager,
// saved as the model file plus a binary side file of the same points and a
// text side file with the count; new, save and the snapshot flag run as a
// product document runs them.
class LineDoc : public GKT_Doc {
public:
    using GKT_Doc::GKT_Doc;

    // The new line is handed to the entity manager; neither this class nor the tests delete it.
    void add_line(double x1, double y1, double x2, double y2) {
        auto* line = new CLine;
        line->set_points(x1, y1, x2, y2);
        get_entity_manager().add_entity(line);
    }
    void act(double x) {
        add_line(x, 0.0, x, 1.0);
        save_undo_state("Add Line " + plat::format_double("%g", x), true);
    }
    // Reduces the drawing to the first x of each line, in entity order, so a whole state can be
    // compared as a short list such as {1, 4}.
    std::vector<double> xs() {
        std::vector<double> out;
        for (const Line& l : lines()) out.push_back(l[0]);
        return out;
    }
    std::vector<Line> lines() {
        std::vector<Line> out;
        // The cast skips entities that are not lines. Drawing tools are therefore never written to
        // the model file and do not come back from a snapshot.
        for (CEntity* e : get_entity_manager().entities())
            if (auto* l = dynamic_cast<CLine*>(e)) out.push_back({l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2()});
        return out;
    }


    bool write_to_path(const fs::path& path, bool snapshot) override {
        // Counted before anything is written, so the counters show attempts, including failed
        // ones.
        ++(snapshot ? snapshot_writes : user_writes);
        std::vector<Line> model = lines();
        LineFile file(model);
        if (!file.write(path)) return false;
        // The side files share the model file's base name. Saving "model.fea" also writes
        // "model.bin" and "model.mmm" next to it.
        const std::string base = RemoveFileExtension(path.string());
        std::ofstream bin(base + ".bin", std::ios::binary | std::ios::trunc);
        const std::uint32_t n = std::uint32_t(model.size());
        // The layout is a 4-byte count followed by four doubles per line, in the machine's own
        // byte order. Two lines take 4 + 2 * 32 = 68 bytes.
        bin.write(reinterpret_cast<const char*>(&n), 4);
        for (const Line& l : model) bin.write(reinterpret_cast<const char*>(l.data()), sizeof(double) * 4);
        std::ofstream mmm(base + ".mmm", std::ios::binary | std::ios::trunc);
        mmm << "lines " << n << "\r\n";
        return bool(bin) && bool(mmm);
    }

    // Loads into a local list and checks it against the binary side file before the drawing is
    // touched, which is what lets a failed undo or revert keep the current entities. The text side
    // file is not consulted.
    bool read_from_path(const fs::path& path, bool) override {
        std::vector<Line> model;
        LineFile file(model);
        if (!file.read(path)) return false;
        const std::string base = RemoveFileExtension(path.string());
        std::ifstream bin(base + ".bin", std::ios::binary);
        std::uint32_t n = 0;
        // A file too short for the count fails here, as does a count that disagrees with the model
        // file. The tests damage a set by leaving two bytes in this file.
        if (!bin.read(reinterpret_cast<char*>(&n), 4) || n != model.size()) return false;
        for (const Line& expected : model) {
            Line l{};
            // The doubles are compared exactly, so the model file has to give back the same values
            // it was given; a rounded coordinate makes the read fail.
            if (!bin.read(reinterpret_cast<char*>(l.data()), sizeof(double) * 4) || l != expected) return false;
        }
        // Only a complete model replaces the one in memory.
        reset_entities();
        // The old entities must be gone by now, otherwise the loaded lines would be added to them.
        for (const Line& l : model) add_line(l[0], l[1], l[2], l[3]);
        return true;
    }

    bool get_document_extensions(std::vector<std::string>& extensions) const override {
        // Assigns the list, so entries the caller had in it are dropped.
        extensions = {"fea", "bin", "mmm"};
        return true;
    }

    // Counts the call and creates no entity. The entity lists of a LineDoc hold just what a test
    // added, which the exact entity counts below rely on.
    void create_polyline_input() override { ++polyline_inputs; }

    int snapshot_writes = 0;
    int user_writes = 0;
    int polyline_inputs = 0;
};

// Keeps the arguments of each update in order of arrival. The pointers are borrowed and serve for
// comparison; they are not followed.
class RecordingView : public plat::View {
public:
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* object) override {
        updates.push_back({sender, hint, object});
    }
    struct Update {
        plat::Wnd* sender;
        long hint;
        plat::Object* object;
    };
    std::vector<Update> updates;
};

class CadDocTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart. The root is declared before the store
    // because the store's path is built from it, and members are initialised in order of
    // declaration.
    CadDocTest() : root(fs::path(::testing::TempDir()) / ("cad_doc_" + std::to_string(::getpid()) + "_" + name())),
                   store(root / "registry") {
        // Clears what an earlier process with the same id may have left. The undo folder is not
        // made here: the document's snapshots have to bring it into being.
        fs::remove_all(root);
        fs::create_directories(root / "files");
        settings.temp_folder = root / "undo";
        settings.settings_key = "Software\\Orvexa\\Test\\Preferences";
        settings.recovery_key = "Software\\Orvexa\\Test\\";
        settings.extensions = {"fea", "bin", "mmm"};
        // The services hold addresses of fixture members, so a test that changes the settings does
        // so before it constructs its document.
        services.undo_settings = &settings;
        services.store = &store;
        services.default_extension = "fea";
        services.shared_buffer = &buffer;
        services.snap_registry_key = "Software\\Orvexa\\Test\\Snap";
        services.repaint_main_window = [this] { ++repaints; };
    }
    ~CadDocTest() override { fs::remove_all(root); }

    // Static because the constructor's initialiser list calls it while the members are still being
    // built.
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    std::size_t files_in(const fs::path& folder) const {
        std::size_t n = 0;
        // Looks at one level and skips subfolders. A folder that does not exist throws, so a count
        // of 0 also shows that the folder is still there.
        for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    fs::path root;
    plat::RegistryStore store;
    GKT_UndoSettings settings;
    GKT_OffscreenBuffer buffer;
    GKT_DocServices services;
    int repaints = 0;
    plat::fake::MessageBoxRecorder boxes;
};

// The topmost context decides. The child sits two levels below the root and has a manager of its
// own, yet it answers with the root's; a field the root leaves unset comes back null.
TEST(Context, ChildrenAnswerWithTheRootsFields) {
    GKT_HookTable hooks;
    GKT_Units units(2);
    GKT_EntityManager root_manager, own_manager;
    GKT_Context root;
    root.set_hook_table(&hooks);
    root.set_units(&units);
    root.set_entity_manager(&root_manager);
    GKT_Context middle, child;
    middle.set_parent(&root);
    child.set_parent(&middle);
    child.set_entity_manager(&own_manager);

    EXPECT_EQ(child.get_entity_manager(), &root_manager);
    EXPECT_EQ(child.get_hook_table(), &hooks);
    EXPECT_EQ(child.get_units(), &units);
    EXPECT_EQ(child.get_state_machine(), nullptr);
    EXPECT_EQ(child.get_document(), nullptr);
    // Changing the root after the links were made shows that a child looks the value up on each
    // call and does not copy it in set_parent.
    root.set_entity_manager(&own_manager);
    EXPECT_EQ(child.get_entity_manager(), &own_manager);
}

TEST_F(CadDocTest, ConstructionBindsTheRootContext) {
    LineDoc doc(services);
    GKT_Context& context = doc.get_context();
    EXPECT_EQ(context.get_entity_manager(), &doc.get_entity_manager());
    EXPECT_EQ(context.get_document(), &doc);
    EXPECT_EQ(context.get_hook_table(), &doc.get_hook_table());
    EXPECT_EQ(context.get_number_formats(), &doc.get_number_formats());
    ASSERT_NE(context.get_units(), nullptr);
    EXPECT_EQ(context.get_units()->get_system(), 2);
    EXPECT_EQ(context.get_parent(), nullptr);
    EXPECT_FALSE(doc.is_initialized());
    EXPECT_TRUE(doc.tools_shown());
    EXPECT_TRUE(doc.is_idle());
    EXPECT_TRUE(doc.view_tab_title().empty());
    EXPECT_TRUE(doc.validate_model().empty());
    EXPECT_TRUE(doc.IsKindOf(&plat::Document::class_info));

    // The framework's document lists no extensions of its own.
    GKT_Doc plain(services);
    // The list starts with an entry so that both outcomes show: the plain document returns false
    // and leaves it alone, while LineDoc replaces it.
    std::vector<std::string> extensions{"keep"};
    EXPECT_FALSE(plain.get_document_extensions(extensions));
    EXPECT_EQ(extensions, (std::vector<std::string>{"keep"}));
    EXPECT_TRUE(doc.get_document_extensions(extensions));
    EXPECT_EQ(extensions, (std::vector<std::string>{"fea", "bin", "mmm"}));
}

TEST_F(CadDocTest, InitializesOnceWithTheDrawingAidDefaults) {
    LineDoc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    // OnNewDocument has already initialised the document. The second call must not make a second
    // polyline input, so that count stays at 1, but it does repaint again, which gives 2.
    doc.initialize();
    EXPECT_TRUE(doc.is_initialized());
    EXPECT_EQ(doc.polyline_inputs, 1);
    EXPECT_EQ(repaints, 2) << "every initialisation repaints the main window";

    GKT_EntityManager& m = doc.get_entity_manager();
    EXPECT_EQ(m.get_snap_mode(), kSnapOn);
    EXPECT_TRUE(m.get_ortho());
    EXPECT_TRUE(m.get_tracking());
    EXPECT_TRUE(m.get_grid_snap_toggle());
    EXPECT_TRUE(m.get_sort_on_add());
    EXPECT_EQ(m.grid_code(), kGridHidden);
    double sx = 0, sy = 0;
    m.get_grid_spacing(sx, sy);
    EXPECT_EQ(sx, 5.0);
    EXPECT_EQ(sy, 5.0);
    EXPECT_EQ(m.snap_marker_draw_order(), 3006);
    EXPECT_EQ(m.reference_lines_draw_order(), 3003);
    EXPECT_EQ(m.get_registry_key(), services.snap_registry_key);

    // The shared buffer is the one the manager paints through.
    EXPECT_TRUE(m.cache_not_ready());
    // The state is set on the fixture's buffer and read through the manager, then changed through
    // the manager and read from the buffer. Both directions agree only when they share one object.
    buffer.set_state(kBufferValid);
    EXPECT_FALSE(m.cache_not_ready());
    m.release_draw_cache();
    EXPECT_EQ(buffer.get_state(), kBufferStale);

    // Filter slot 0 collects the drawing tools.
    auto* tool = new CEntity;
    tool->set_type_code(1000);
    m.add_entity(tool);
    // The line is added as a counterexample: two entities are present but the slot counts 1.
    m.add_entity(new CLine);
    EXPECT_EQ(m.filter_list_count(0), 1);
}

TEST_F(CadDocTest, WritesAndReadsTheModelWithItsSideFiles) {
    LineDoc doc(services);
    doc.add_line(0.5, -1.25, 3.0, 4.0);
    // A tiny, a large and a negative-zero coordinate test the number format of the model file.
    // Since -0.0 equals 0.0, a lost sign would not be noticed.
    doc.add_line(1e-7, 2.0, -0.0, 1e6);
    const fs::path file = root / "files" / "model.fea";
    ASSERT_TRUE(doc.write_to_path(file, false));
    for (const char* extension : {"fea", "bin", "mmm"}) EXPECT_TRUE(fs::exists(with_extension(root / "files" / "model", extension)));

    LineDoc copy(services);
    ASSERT_TRUE(copy.read_from_path(file, false));
    EXPECT_EQ(copy.lines(), doc.lines());

    // A side file that does not match leaves the model as it was.
    {
        std::ofstream bin(root / "files" / "model.bin", std::ios::binary | std::ios::trunc);
        bin << "xx";
    }
    // The extra line makes three. A read that went through would leave two and one that cleared
    // too early would leave none, so 3 shows that nothing was touched.
    copy.add_line(9, 9, 9, 9);
    EXPECT_FALSE(copy.read_from_path(file, false));
    EXPECT_EQ(copy.lines().size(), 3u);
    EXPECT_FALSE(copy.read_from_path(root / "files" / "missing.fea", false));
    EXPECT_EQ(copy.lines().size(), 3u);
}

TEST_F(CadDocTest, UndoRedoAndSaveFollowTheScript) {
    LineDoc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.get_undo_manager().is_at_saved());

    doc.act(1);
    doc.act(2);
    doc.act(3);
    EXPECT_TRUE(doc.IsModified());
    // One snapshot for the new document and one for each of the three actions, which gives entries
    // 0 to 3.
    EXPECT_EQ(doc.snapshot_writes, 4);
    EXPECT_EQ(doc.user_writes, 0);

    // The command undoes one step and the direct call another, moving from entry 3 to entry 1.
    // Both roads must lead to the same code path.
    doc.on_command(GKT_CMD_EDIT_UNDO);
    doc.undo_redo(1, true);
    EXPECT_EQ(doc.xs(), (std::vector<double>{1}));
    EXPECT_TRUE(doc.IsModified());
    std::vector<std::string> redo;
    doc.get_undo_names(redo, false);
    // Redo names start with the step that would be redone next, and undo names with the latest
    // action.
    EXPECT_EQ(redo, (std::vector<std::string>{"Add Line 2", "Add Line 3"}));

    doc.act(4);
    EXPECT_EQ(doc.xs(), (std::vector<double>{1, 4}));
    // The vector still holds the two names from before, so an empty result also requires the call
    // to clear its argument.
    doc.get_undo_names(redo, false);
    EXPECT_TRUE(redo.empty()) << "a new action drops the redo side";
    std::vector<std::string> undo;
    doc.get_undo_names(undo, true);
    // The starting state of the new document is not listed, as there is nothing before it to go
    // back to.
    EXPECT_EQ(undo, (std::vector<std::string>{"Add Line 4", "Add Line 1"}));

    const fs::path file = root / "files" / "saved.fea";
    ASSERT_TRUE(doc.DoSave(file));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.get_undo_manager().is_at_saved());
    EXPECT_EQ(doc.user_writes, 1);
    EXPECT_EQ(doc.GetTitle(), "saved.fea");

    // Away from the saved step the document is modified again; back, it is not.
    doc.undo_redo(1, true);
    EXPECT_EQ(doc.xs(), (std::vector<double>{1}));
    EXPECT_TRUE(doc.IsModified());
    doc.on_command(GKT_CMD_EDIT_REDO);
    EXPECT_EQ(doc.xs(), (std::vector<double>{1, 4}));
    EXPECT_FALSE(doc.IsModified());

    plat::CmdUI undo_ui(GKT_CMD_EDIT_UNDO), redo_ui(GKT_CMD_EDIT_REDO);
    // The update is answered with true for redo as well, although the item ends up disabled:
    // handling a command and enabling it are separate answers.
    EXPECT_TRUE(doc.on_update_command(undo_ui));
    EXPECT_TRUE(doc.on_update_command(redo_ui));
    EXPECT_TRUE(undo_ui.enabled());
    EXPECT_EQ(undo_ui.text(), "&Undo Add Line 4 \tCtrl+Z");
    EXPECT_FALSE(redo_ui.enabled());

    // No step in the wanted direction changes nothing.
    doc.undo_redo(1, false);
    EXPECT_EQ(doc.xs(), (std::vector<double>{1, 4}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(boxes.boxes().empty());
}

// A snapshot that cannot be read back leaves the drawing and the undo
// position as they were, and the user learns which step failed.
TEST_F(CadDocTest, AnUnreadableSnapshotLeavesTheDrawingAndTheUndoPosition) {
    // undone_first is the number of steps undone before the damage, and damaged is the index of
    // the entry whose side file is broken.
    struct Case {
        const char* name;
        int undone_first;
        int damaged;
        bool undo;
        std::vector<double> model;
        std::string message;
    };
    const Case cases[] = {
        {"undo to a damaged step", 0, 2, true, {1, 2, 3}, "Undo \"Add Line 3\" failed"},
        {"redo to a damaged step", 1, 3, false, {1, 2}, "Redo \"Add Line 3\" failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDoc doc(services);
        ASSERT_TRUE(doc.OnNewDocument());
        for (double x : {1.0, 2.0, 3.0}) doc.act(x);
        if (c.undone_first) doc.undo_redo(c.undone_first, true);
        const int position = doc.get_undo_manager().current_index();
        {
            // The model file of the step stays readable and just its binary side file is cut
            // short, so the failure comes from the comparison in read_from_path.
            std::ofstream bin(with_extension(doc.get_undo_manager().entry(c.damaged).snapshot_path, "bin"),
                              std::ios::binary | std::ios::trunc);
            bin << "xx";
        }
        boxes.clear();
        doc.undo_redo(1, c.undo);
        EXPECT_EQ(doc.xs(), c.model);
        EXPECT_EQ(doc.get_undo_manager().current_index(), position);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // rfind with position 0 is a prefix test; the text after the message is left open.
        EXPECT_EQ(boxes.boxes()[0].text.rfind(c.message, 0), 0u) << boxes.boxes()[0].text;
    }
}

// An operation that failed half way goes back to what the last step
// recorded, without moving the undo position.
TEST_F(CadDocTest, RevertingReadsBackTheCurrentStep) {
    LineDoc doc(services);
    EXPECT_FALSE(doc.revert_to_current_step()) << "no step yet";
    ASSERT_TRUE(doc.OnNewDocument());
    doc.act(1);
    doc.act(2);
    // Added without saving a step, so the current snapshot does not know this line and reverting
    // removes it.
    doc.add_line(3, 0, 3, 1);
    const int position = doc.get_undo_manager().current_index();
    ASSERT_TRUE(doc.revert_to_current_step());
    EXPECT_EQ(doc.xs(), (std::vector<double>{1, 2}));
    EXPECT_EQ(doc.get_undo_manager().current_index(), position);

    // A snapshot that cannot be read leaves the drawing.
    doc.add_line(3, 0, 3, 1);
    {
        std::ofstream bin(with_extension(doc.get_undo_manager().entry(position).snapshot_path, "bin"),
                          std::ios::binary | std::ios::trunc);
        bin << "xx";
    }
    EXPECT_FALSE(doc.revert_to_current_step());
    EXPECT_EQ(doc.xs(), (std::vector<double>{1, 2, 3}));
}

TEST_F(CadDocTest, DestructionDeletesTheSnapshots) {
    {
        LineDoc doc(services);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.act(1);
        // Two steps, the new document and one action, with three files each.
        EXPECT_EQ(files_in(settings.temp_folder), 6u);
    }
    EXPECT_EQ(files_in(settings.temp_folder), 0u);
}

TEST_F(CadDocTest, NoSnapshotFolderWritesNothingElsewhere) {
    // Without a folder no snapshot is attempted, but the edit still counts as a modification. An
    // empty base name with the extension added would be a file called ".fea" in the working
    // directory, which the last check looks for.
    settings.temp_folder.clear();
    LineDoc doc(services);
    EXPECT_FALSE(doc.save_undo_state("Add Line", false));
    EXPECT_EQ(doc.snapshot_writes, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(fs::exists(".fea"));
}

TEST_F(CadDocTest, SingleFileSnapshotsAreWrittenUnderTheirOwnName) {
    // With no extension list a snapshot is one file, and its recorded path is the complete file
    // name, with nothing to append.
    settings.extensions.clear();
    {
        LineDoc doc(services);
        doc.act(1);
        // OnNewDocument was not called, so the action is the first entry and has index 0.
        ASSERT_EQ(doc.get_undo_manager().entry_count(), 1);
        const fs::path snapshot = doc.get_undo_manager().entry(0).snapshot_path;
        EXPECT_GT(fs::file_size(snapshot), 0u);
    }
    // What the undo manager deletes is the file that was written.
    for (const auto& entry : fs::directory_iterator(settings.temp_folder))
        EXPECT_NE(entry.path().extension(), ".fea") << entry.path();
}

TEST_F(CadDocTest, RecoveredDocumentIsAnUnsavedUndoStep) {
    LineDoc doc(services);
    // A path is set first so that the empty path below proves that recovery clears it.
    doc.SetPathName(root / "files" / "old.fea");
    // The extension is matched without regard to case: "Bridge.FEA" loses its ending and then
    // gains " (Recovered)".
    doc.open_recovered("Bridge.FEA", ".fea");
    EXPECT_EQ(doc.GetTitle(), "Bridge (Recovered)");
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_TRUE(doc.IsModified());
    const GKT_UndoManager& undo = doc.get_undo_manager();
    ASSERT_EQ(undo.current_index(), 0);
    EXPECT_EQ(undo.entry(0).action_name, "Recovered Document");
}

TEST_F(CadDocTest, RecognisesZipPaths) {
    struct Case {
        const char* path;
        bool zip;
    };
    // Case does not matter, but the ending must be exactly ".zip": a longer extension or a bare
    // "zip" without a dot is refused.
    const Case cases[] = {{"a.ZIP", true}, {"a.zip", true}, {"dir/a.ZiP", true}, {"a.zipx", false}, {"zip", false}};
    LineDoc doc(services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(doc.is_zip_path(c.path), c.zip);
    }
}

TEST_F(CadDocTest, ShowsHidesAndDeletesTheDrawingTools) {
    LineDoc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    plat::CmdUI show(GKT_CMD_SHOW_TOOLS), remove(GKT_CMD_DELETE_ALL_TOOLS);
    doc.on_update_command(show);
    EXPECT_FALSE(show.enabled()) << "no tools yet";

    auto* tool = new CEntity;
    tool->set_type_code(1000);
    doc.get_entity_manager().add_entity(tool);
    doc.add_line(0, 0, 1, 1);

    // The command is a toggle and tools start out shown, so the first call hides them and the
    // second shows them again.
    EXPECT_TRUE(doc.on_command(GKT_CMD_SHOW_TOOLS));
    EXPECT_FALSE(doc.tools_shown());
    EXPECT_FALSE(tool->is_visible());
    doc.on_update_command(show);
    EXPECT_TRUE(show.enabled());
    // Enabled follows from a tool being present, the check mark from the tools being shown; here
    // they differ.
    EXPECT_EQ(show.check(), 0);
    doc.on_command(GKT_CMD_SHOW_TOOLS);
    EXPECT_TRUE(tool->is_visible());

    doc.on_update_command(remove);
    EXPECT_TRUE(remove.enabled());
    EXPECT_TRUE(doc.on_command(GKT_CMD_DELETE_ALL_TOOLS));
    EXPECT_EQ(doc.get_entity_manager().filter_list_count(0), 0);
    // The line survives, since deletion goes by the tool filter.
    EXPECT_EQ(doc.get_entity_manager().get_entity_count(), 1);
    std::vector<std::string> undo;
    doc.get_undo_names(undo, true);
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.front(), "Delete All Tools");
    EXPECT_FALSE(doc.on_command(12345));
}

TEST_F(CadDocTest, MakesOnePolylineInputAndMakesItAgainWhenEntitiesAreReset) {
    // The plain document is used because LineDoc replaces the creation of the polyline input with
    // a counter.
    GKT_Doc doc(services);
    EXPECT_EQ(doc.get_context().get_polyline_input(), nullptr);
    RecordingView view;
    doc.AddView(&view);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.initialize();
    GKT_PolylineInput* input = doc.get_context().get_polyline_input();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->get_draw_order(), 3000);
    EXPECT_FALSE(input->is_visible());
    EXPECT_EQ(doc.get_entity_manager().entities(), (std::vector<CEntity*>{input}));
    EXPECT_FALSE(view.updates.empty()) << "added with notification";

    doc.reset_entities();
    // The input is fetched again from the context; the pointer taken before the reset is not used
    // any more.
    GKT_PolylineInput* again = doc.get_context().get_polyline_input();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(doc.get_entity_manager().entities(), (std::vector<CEntity*>{again}));
    doc.RemoveView(&view);
}

TEST_F(CadDocTest, ToolStatesShowHiddenToolsAndIdleFollowsTheMachine) {
    GKT_Doc doc(services);
    EXPECT_TRUE(doc.is_idle()) << "no machine yet";
    // There is no state machine before initialisation, so this request must pass without effect.
    doc.start_tool_state(GKT_S_ADD_TOOLS_LINE);
    ASSERT_TRUE(doc.OnNewDocument());
    auto* tool = new CEntity;
    tool->set_type_code(1000);
    doc.get_entity_manager().add_entity(tool);
    doc.on_command(GKT_CMD_SHOW_TOOLS);
    ASSERT_FALSE(doc.tools_shown());

    // Starting a tool state while the tools are hidden shows them first, so that what is being
    // drawn can be seen.
    doc.start_tool_state(GKT_S_ADD_TOOLS_LINE);
    EXPECT_TRUE(doc.tools_shown());
    EXPECT_TRUE(tool->is_visible());
    EXPECT_EQ(doc.get_state_machine()->current_state(), GKT_S_ADD_TOOLS_LINE);
    EXPECT_FALSE(doc.is_idle());

    // Choosing the running state again ends it and leaves the tools alone.
    doc.on_command(GKT_CMD_SHOW_TOOLS);
    doc.start_tool_state(GKT_S_ADD_TOOLS_LINE);
    EXPECT_TRUE(doc.is_idle());
    EXPECT_FALSE(doc.tools_shown());
}

TEST_F(CadDocTest, DrawingAidDialogsApplyOnlyOnOk) {
    LineDoc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    GKT_EntityManager& m = doc.get_entity_manager();
    const bool snap = m.get_option(kOptionSnap), ortho = m.get_ortho(), tracking = m.get_tracking();

    doc.snap_dialog = [](GKT_Doc::SnapSettings& s) {
        // These switches are on by default, so zeros that leaked through in spite of Cancel would
        // show.
        s = {0, 0, 0};
        return int(plat::IDCANCEL);
    };
    EXPECT_EQ(doc.drawing_aid_dialog(1), plat::IDCANCEL);
    EXPECT_EQ(m.get_option(kOptionSnap), snap);
    EXPECT_EQ(m.get_ortho(), ortho);
    EXPECT_EQ(m.get_tracking(), tracking);

    doc.snap_dialog = [](GKT_Doc::SnapSettings& s) {
        // The values are snap, tracking and ortho in that order. Setting just the middle one
        // catches a mix-up between the fields.
        s = {0, 1, 0};
        return int(plat::IDOK);
    };
    EXPECT_EQ(doc.drawing_aid_dialog(1), plat::IDOK);
    EXPECT_FALSE(m.get_option(kOptionSnap));
    EXPECT_TRUE(m.get_tracking());
    EXPECT_FALSE(m.get_ortho());

    doc.grid_dialog = [](GKT_Doc::GridSettings& g) {
        // Checked inside the dialog: it must open with the manager's current values, not with
        // blank ones.
        EXPECT_FALSE(g.shown);
        EXPECT_EQ(g.spacing_x, 5.0);
        g.shown = true;
        g.spacing_x = 2.0;
        g.spacing_y = 3.0;
        g.colour = 0x123456;
        return int(plat::IDOK);
    };
    EXPECT_EQ(doc.drawing_aid_dialog(0), plat::IDOK);
    EXPECT_EQ(m.grid_code(), kGridShown);
    double sx = 0, sy = 0;
    m.get_grid_spacing(sx, sy);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 3.0);
    EXPECT_EQ(m.get_grid_colour(), plat::Colour(0x123456));
    // Index 0 is the grid and 1 the snap dialog; another index opens nothing and gives -1.
    EXPECT_EQ(doc.drawing_aid_dialog(7), -1);
}

TEST_F(CadDocTest, ViewsHearTheEntityManagersChanges) {
    LineDoc doc(services);
    RecordingView view, other;
    doc.AddView(&view);
    doc.AddView(&other);
    doc.add_line(0, 0, 1, 1);
    // Adding an entity reaches the views even though the document was never initialised, so the
    // link is in place from construction.
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].object, doc.get_entity_manager().get_entity(0));
    EXPECT_EQ(other.updates.size(), 1u);

    doc.UpdateAllViews(&view, 0, nullptr);
    EXPECT_EQ(view.updates.size(), 1u) << "the sender is not told";
    EXPECT_EQ(other.updates.size(), 2u);
    doc.RemoveView(&other);
    doc.save_undo_state("Edit", true);
    EXPECT_EQ(view.updates.size(), 2u);
    EXPECT_EQ(other.updates.size(), 2u);
}

// A snapshot is written after every action; it outlives a crash of the program
// through its rename alone. Only the user's save waits for the disk.
TEST_F(CadDocTest, UndoSnapshotsDoNotWaitForTheDisk) {
    GKT_Doc doc(services);
    // The counter is not reset by the test, so differences are compared and not absolute values.
    long before = plat::fake::sync_count();
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.save_undo_state("Edit", false));
    EXPECT_EQ(plat::fake::sync_count(), before);
    std::vector<fs::path> written;
    FindFilesByExtension(root / "undo", "fea", written);
    ASSERT_EQ(written.size(), 2u) << "the new document's state and the edit";
    for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 0u) << "the snapshot is written all the same";

    // The save by the user must raise the count, which also shows that the unchanged count above
    // was not due to a counter that never moves.
    before = plat::fake::sync_count();
    ASSERT_TRUE(doc.OnSaveDocument(root / "files" / "saved.gkt"));
    EXPECT_GT(plat::fake::sync_count(), before);
}

TEST_F(CadDocTest, FrameworkDocumentFileRoundTrips) {
    GKT_Doc doc(services);
    const fs::path file = root / "files" / "plain.gkt";
    ASSERT_TRUE(doc.OnSaveDocument(file));
    EXPECT_TRUE(doc.write_to_path(file, true));
    EXPECT_TRUE(doc.read_from_path(file, true));
    EXPECT_TRUE(doc.OnOpenDocument(file));
    EXPECT_TRUE(doc.is_initialized()) << "opening initialises the document";
    // Opening records its own first step, which is at once the saved one, so the document starts
    // out unmodified.
    ASSERT_EQ(doc.get_undo_manager().entry_count(), 1);
    EXPECT_EQ(doc.get_undo_manager().entry(0).action_name, "Open Document");
    EXPECT_TRUE(doc.get_undo_manager().is_at_saved());
    EXPECT_FALSE(doc.IsModified());
}

// A file that is not a drawing is reported with its name and the reason, and
// leaves the undo list as it was; a snapshot that cannot be read is left to
// the undo road to report.
TEST_F(CadDocTest, FileThatIsNoDrawingIsReportedByNameAndReason) {
    // Hides the fixture's recorder of the same name; the checks in this test read this one.
    plat::fake::MessageBoxRecorder boxes;
    GKT_Doc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    // A folder with a file-like name exists on disk, so a test for existence alone would let it
    // through to the reader.
    fs::create_directories(root / "files" / "folder.gkt");
    {
        std::ofstream bad(root / "files" / "bad.gkt");
        bad << "not a sectioned file\n";
    }
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.gkt", "The file does not exist."},
        {"folder.gkt", "This is a folder, not a file."},
        {"bad.gkt", "Error reading file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = root / "files" / c.name;
        boxes.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Cannot open file \"" + path.string() + "\":\n", 0), 0u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.reason), std::string::npos) << boxes.boxes()[0].text;
        // The one entry is the new document's own state; a failed opening neither adds to the list
        // nor clears it.
        EXPECT_EQ(doc.get_undo_manager().entry_count(), 1);
        boxes.clear();
        // The same paths read as snapshots fail without a message box, so an undo that fails does
        // not report twice.
        EXPECT_FALSE(doc.read_from_path(path, true));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

}  // namespace
