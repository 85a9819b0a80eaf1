/*
 * Checks that drawing tools survive the trip through a sectioned text file: written from one
 * entity manager and rebuilt in another by factories looked up by type. A typical test fills the
 * fixture's manager with add(), writes with save(), often damages the text on disk, and gets
 * (type, value) pairs back from load(). Trouble with a single tool on reading should cost that
 * tool and leave a message in reader, while a missing count fails the whole read. The last test
 * takes the same trip through a document.
 */
#include "framework/cad/drawing/drawing_tool_list.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/core/file_section.h"
#include "framework/core/sectioned_file.h"
#include "framework/entities/entity.h"
#include "platform/testing/message_box_recorder.h"
#include "plat/registry_store.h"

namespace {

namespace fs = std::filesystem;

// A tool that stores its type and one number; it can be told to fail its write.
class FakeTool : public CEntity {
public:
    // Code 1000 is the kind the fixture binds to filter slot 0, which is where load() looks for
    // the tools.
    FakeTool(std::string type = "Arrow", long value = 0) : type_(std::move(type)), value_(value) { set_type_code(1000); }

    // A refused write returns before anything is put in the section. What the exchange calls
    // return is not looked at, so a bad value has to be reported by the section itself, as
    // ADamagedToolCostsThatToolOnly expects.
    bool exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context*) override {
        if (!reading && fail_write) return false;
        section.exchange_quoted_string("item_type", type_, true);
        section.exchange_long("value", value_, true);
        return true;
    }

    std::string type_;
    long value_;
    bool fail_write = false;
};

// The factories use type names that no test stores. A tool that comes back as "Arrow" has
// therefore read its own record and does not merely show what the factory gave it.
std::unique_ptr<CEntity> make_arrow() { return std::make_unique<FakeTool>("made arrow"); }
std::unique_ptr<CEntity> make_text_box() { return std::make_unique<FakeTool>("made text box"); }

// As the tool classes do from their headers.
const GKT_DrawingToolRegistrar arrow_registrar{"Arrow", &make_arrow};
// Registration runs while the program's static objects are set up, before the tests start. Just
// these two types get a factory here, and AKnownTypeWithoutAFactoryIsLeftOut needs "Circle" to
// stay without one.
const GKT_DrawingToolRegistrar text_box_registrar{"Text Box", &make_text_box};

// Accepts any header and adds nothing to it, so the outcome of a read or write depends on the
// registered section.
class ToolFile : public GKT_SectionedFile {
protected:
    bool exchange_header(bool, GKT_FileSection&) override { return true; }
};

// Binary mode leaves line ends alone, so texts can be compared exactly and written back with one
// change.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Changes the first match only. A pattern that is not found fails the test, since an undamaged
// file could otherwise let it pass for the wrong reason.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class DrawingToolListTest : public ::testing::Test {
protected:
    // The process id and the test name keep runs that happen side by side out of each other's
    // folder. list is given the address of manager, which is declared before it and so is
    // destroyed after it.
    DrawingToolListTest()
        : root(fs::path(::testing::TempDir()) / ("tool_list_" + std::to_string(::getpid()) + "_" + name())) {
        fs::remove_all(root);
        fs::create_directories(root);
        manager.set_filter_slot_kind(0, 1000);
        list.set_entity_manager(&manager);
    }
    ~DrawingToolListTest() override { fs::remove_all(root); }

    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The pointer lets a test alter the tool after it was added, as with fail_write.
    FakeTool* add(const std::string& type, long value) {
        auto* tool = new FakeTool(type, value);
        manager.add_entity(tool, false);
        return tool;
    }
    // The same direction flag goes to clear_sections() and register_section(): false to write
    // here, true to read in load().
    bool save(const fs::path& path) {
        ToolFile file;
        file.clear_sections(false);
        list.register_section(file, false);
        const bool ok = file.write(path);
        error = file.get_error_text();
        return ok;
    }
    // Reads into a fresh manager; the tools read, as (type, value).
    std::vector<std::pair<std::string, long>> load(const fs::path& path, bool* ok = nullptr) {
        GKT_EntityManager target;
        target.set_filter_slot_kind(0, 1000);
        // target ends with this call while reader lives on. Afterwards a test may ask reader for
        // its messages, but not for anything that needs the manager.
        reader.set_entity_manager(&target);
        ToolFile file;
        file.clear_sections(true);
        reader.register_section(file, true);
        const bool answer = file.read(path);
        if (ok) *ok = answer;
        error = file.get_error_text();
        // The tools are gathered even when the read failed, so a test can check that none were
        // left behind. They are copied into pairs because target is about to go.
        std::vector<std::pair<std::string, long>> tools;
        for (CEntity* e = target.filter_list_first(0); e; e = target.filter_list_next(0)) {
            auto* tool = dynamic_cast<FakeTool*>(e);
            if (tool) tools.emplace_back(tool->type_, tool->value_);
        }
        return tools;
    }

    fs::path root;
    GKT_EntityManager manager;
    GKT_DrawingToolList list;
    GKT_DrawingToolList reader;
    std::string error;
};

using Tools = std::vector<std::pair<std::string, long>>;

TEST_F(DrawingToolListTest, SavesSeveralToolsAndRebuildsThemByType) {
    add("Arrow", 1);
    add("Text Box", 2);
    // It stands between tools 2 and 3, so the numbers in the file must count tools and not
    // entities.
    manager.add_entity(new CEntity, false);  // not a tool
    add("Arrow", 3);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path)) << error;

    const std::string text = read_text(path);
    EXPECT_NE(text.find("Drawing Tools Start:"), std::string::npos);
    EXPECT_NE(text.find("number of tools: 3"), std::string::npos);
    EXPECT_NE(text.find("Drawing Tool 3 start:"), std::string::npos);
    EXPECT_EQ(text.find("Drawing Tool 4 start:"), std::string::npos);
    EXPECT_NE(text.find("Drawing Tools End:"), std::string::npos);

    bool ok = false;
    // The factory chose the class; each tool then read its own record.
    EXPECT_EQ(load(path, &ok), (Tools{{"Arrow", 1}, {"Text Box", 2}, {"Arrow", 3}}));
    EXPECT_TRUE(ok) << error;
    EXPECT_TRUE(reader.get_read_messages().empty());
}

// The count is written even when it is zero, because a read without a count fails, as
// AMissingToolCountFailsTheRead shows.
TEST_F(DrawingToolListTest, NoToolsWritesACountOfZero) {
    const fs::path path = root / "empty.gkt";
    ASSERT_TRUE(save(path)) << error;
    const std::string text = read_text(path);
    EXPECT_NE(text.find("number of tools: 0"), std::string::npos);
    EXPECT_EQ(text.find("Drawing Tool 1"), std::string::npos);
    bool ok = false;
    EXPECT_TRUE(load(path, &ok).empty());
    EXPECT_TRUE(ok);
}

TEST_F(DrawingToolListTest, UnknownTypeIsLeftOutAndTheOthersAreKept) {
    add("Arrow", 1);
    add("Text Box", 2);
    add("Arrow", 3);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    std::string text = read_text(path);
    text = replace(text, "\"Text Box\"", "\"Sticky Note\"");
    // Only the first of the two arrows changes, so the result shows both spellings. The altered
    // one comes back as written in the file, because the tool reads its type from its own record.
    text = replace(text, "\"Arrow\"", "\"aRRoW\"");  // matched regardless of case
    write_text(path, text);

    bool ok = false;
    EXPECT_EQ(load(path, &ok), (Tools{{"aRRoW", 1}, {"Arrow", 3}}));
    EXPECT_TRUE(ok) << "the drawing opens with the tools that could be read";
    ASSERT_EQ(reader.get_read_messages().size(), 1u);
    EXPECT_NE(reader.get_read_messages()[0].find("Sticky Note"), std::string::npos);
    // The message gives the tool's number in the file.
    EXPECT_NE(reader.get_read_messages()[0].find("Drawing tool 2"), std::string::npos);
}

// "Circle" is among the listed types, yet no factory is registered for it here. Saving it works
// all the same; only the reading needs a factory.
TEST_F(DrawingToolListTest, AKnownTypeWithoutAFactoryIsLeftOut) {
    add("Circle", 1);
    add("Arrow", 2);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    EXPECT_EQ(load(path), (Tools{{"Arrow", 2}}));
    EXPECT_EQ(reader.get_read_messages().size(), 1u);
}

TEST_F(DrawingToolListTest, ReadsOnlyTheNumberedSectionsThatExist) {
    add("Arrow", 1);
    add("Arrow", 2);
    add("Arrow", 3);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    const std::string text = read_text(path);

    // A gap: tool 2 is missing.
    std::string gap = text;
    const auto start = gap.find("  Drawing Tool 2 start:");
    const auto end = gap.find("Drawing Tool 2 end:");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Cuts from the indented start line through the line break after the end line, so no half line
    // remains. The count still says 3, which makes the reading pass over the gap to reach tool 3.
    gap.erase(start, gap.find('\n', end) + 1 - start);
    write_text(path, gap);
    EXPECT_EQ(load(path), (Tools{{"Arrow", 1}, {"Arrow", 3}}));

    // A count of 2 never reaches tool 3.
    write_text(path, replace(text, "number of tools: 3", "number of tools: 2"));
    EXPECT_EQ(load(path), (Tools{{"Arrow", 1}, {"Arrow", 2}}));

    // A damaged count does not make the reading search for blocks that are not there.
    struct Case {
        const char* count;
        Tools tools;
    };
    // 2000000000 is still below the signed 32-bit limit of 2147483647, so this case is about how
    // far the search goes and not about the size of the number. A negative count yields no tools.
    for (const Case& c : {Case{"number of tools: 2000000000", {{"Arrow", 1}, {"Arrow", 2}, {"Arrow", 3}}},
                          Case{"number of tools: -5", {}}}) {
        // Each round starts from the undamaged text, so the changes do not add up.
        write_text(path, replace(text, "number of tools: 3", c.count));
        EXPECT_EQ(load(path), c.tools) << c.count;
    }
}

TEST_F(DrawingToolListTest, ADamagedToolCostsThatToolOnly) {
    add("Arrow", 1);
    add("Arrow", 2);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    // Tool 1 holds "value: 1", so the first match is in tool 2.
    write_text(path, replace(read_text(path), "value: 2", "value: two"));
    bool ok = false;
    EXPECT_EQ(load(path, &ok), (Tools{{"Arrow", 1}}));
    EXPECT_TRUE(ok);
    ASSERT_EQ(reader.get_read_messages().size(), 1u);
    EXPECT_NE(reader.get_read_messages()[0].find("value"), std::string::npos) << reader.get_read_messages()[0];
}

TEST_F(DrawingToolListTest, AMissingToolCountFailsTheRead) {
    add("Arrow", 1);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    write_text(path, replace(read_text(path), "number of tools: 1", "count: 1"));
    // Starts as true, so the false checked below must come from load().
    bool ok = true;
    EXPECT_TRUE(load(path, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Drawing Tools"), std::string::npos) << error;
}

TEST_F(DrawingToolListTest, AToolThatCannotWriteFailsTheSaveAndKeepsTheOldFile) {
    add("Arrow", 1);
    const fs::path path = root / "tools.gkt";
    ASSERT_TRUE(save(path));
    const std::string before = read_text(path);

    // The refusal comes at the second of three tools, when the save is already under way. The file
    // must still hold the single arrow of the first save.
    add("Text Box", 2)->fail_write = true;
    add("Arrow", 3);
    EXPECT_FALSE(save(path));
    EXPECT_NE(error.find("Drawing tool 2"), std::string::npos) << error;
    EXPECT_EQ(read_text(path), before);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

// Calls exchange() on bare sections, without a file around them. With no manager set, both
// directions must answer false, and writing must leave the section without lines.
TEST_F(DrawingToolListTest, WithoutAManagerNothingIsExchanged) {
    GKT_DrawingToolList none;
    GKT_FileSection writing(false, "Drawing Tools Start", "Drawing Tools End");
    EXPECT_FALSE(none.exchange(false, writing, nullptr));
    EXPECT_TRUE(writing.lines().empty());
    GKT_FileSection reading(true, "Drawing Tools Start", "Drawing Tools End");
    EXPECT_FALSE(none.exchange(true, reading, nullptr));
}

TEST_F(DrawingToolListTest, ListsTheFifteenTypesInFactoryOrder) {
    std::vector<std::string> types{"already there"};
    // The types are appended, so an entry that was there before stays in front.
    list.list_tool_types(types);
    EXPECT_EQ(types, (std::vector<std::string>{"already there", "Measure", "Arrow", "Text Box", "Rectangle", "Circle",
                                               "Line", "Axes", "Bitmap", "Dimension Length", "Dimension Angle",
                                               "PolyLine", "PolyGon", "Pencil", "Water Level", "Contour Label"}));
    // Without a tool to choose by, create_tool() gives null.
    EXPECT_EQ(list.create_tool(nullptr, &types), nullptr);
    // A name outside the fifteen is refused even with a valid factory, while the lookup below
    // ignores case.
    EXPECT_FALSE(GKT_DrawingToolList::register_tool_type("Sticky Note", &make_arrow));
    EXPECT_EQ(GKT_DrawingToolList::find_factory("text BOX"), &make_text_box);
}

TEST_F(DrawingToolListTest, TheDocumentSavesAndOpensItsTools) {
    // services holds plain pointers to the store, the settings and the buffer, so these are
    // declared before the documents and outlive them.
    plat::RegistryStore store(root / "registry");
    GKT_UndoSettings settings;
    settings.temp_folder = root / "undo";
    GKT_OffscreenBuffer buffer;
    GKT_DocServices services;
    services.undo_settings = &settings;
    services.store = &store;
    services.shared_buffer = &buffer;
    const fs::path path = root / "doc.gkt";
    {
        // This document is gone before the file is edited and opened, so the tools found later can
        // only come from the file.
        GKT_Doc doc(services);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_NE(doc.get_drawing_tool_list(), nullptr);
        doc.get_entity_manager().add_entity(new FakeTool("Text Box", 7), false);
        doc.get_entity_manager().add_entity(new FakeTool("Arrow", 8), false);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    // "Ruler" is not one of the fifteen types, so the second tool cannot be rebuilt.
    write_text(path, replace(read_text(path), "\"Arrow\"", "\"Ruler\""));

    // Made after the save, so the one box counted below comes from opening the file.
    plat::fake::MessageBoxRecorder boxes;
    GKT_Doc doc(services);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    GKT_EntityManager& m = doc.get_entity_manager();
    // The test binds no filter slot here; the document must itself have tied slot 0 to the tools'
    // kind.
    ASSERT_EQ(m.filter_list_count(0), 1);
    auto* tool = dynamic_cast<FakeTool*>(m.filter_list_first(0));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->value_, 7);
    ASSERT_EQ(boxes.boxes().size(), 1u) << "the user learns what was left out";
    EXPECT_NE(boxes.boxes()[0].text.find("Ruler"), std::string::npos);
}

}  // namespace
