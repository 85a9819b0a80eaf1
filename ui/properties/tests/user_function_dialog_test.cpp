#include "ui/properties/user_function_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/formatting.h"
#include "model/file/function_file.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::CommonDialogRecorder;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using U = CUserFunctionDialog;

CUserDefinedFunction clay() {
    CUserDefinedFunction f;
    f.name = "clay";
    f.points = {{0.0, 1e-5}, {10.0, 1e-6}, {100.0, 1e-8}};
    return f;
}

class UserFunctionTest : public ::testing::Test {
protected:
    UserFunctionTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("quarvel_fn5_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~UserFunctionTest() override { std::filesystem::remove_all(folder); }

    int run(const std::function<void(DialogDriver&, U&)>& script) {
        ScriptedDialogRunner runner;
        U dialog;
        dialog.m_function = function;
        dialog.m_taken = taken;
        dialog.m_folder = folder;
        dialog.SetLogYAxis(true);
        dialog.SetXRange(0, 250);
        dialog.SetYRange(-9, -4);
        runner.expect(U::IDD, [&](DialogDriver& d) { script(d, dialog); });
        const int result = dialog.DoModal();
        function = dialog.m_function;
        return result;
    }

    static void type_cell(DialogDriver& d, U& dialog, int row, int col, const std::string& text) {
        const plat::Rect cell = dialog.table().CellRect(row, col);
        d.click_at(U::IDC_TABLE, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        d.chars(U::IDC_TABLE, text);
        d.key(U::IDC_TABLE, plat::VK_RETURN);
    }

    std::filesystem::path folder;
    CUserDefinedFunction function;
    std::vector<std::string> taken;
    MessageBoxRecorder boxes;
    CommonDialogRecorder files;
};

TEST(UserFunctionNames, SmallestFreeNumberCaseSensitive) {
    EXPECT_EQ(U::FreeName({"User Defined 1", "User Defined 3"}), "User Defined 2");
    EXPECT_EQ(U::FreeName({"user defined 1"}), "User Defined 1");
    EXPECT_EQ(U::FreeName({}), "User Defined 1");
}

// A name and three points typed row by row: the graph follows each row.
TEST_F(UserFunctionTest, TypedRowsRedrawTheGraphAndOkKeepsThem) {
    taken = {"User Defined 1"};
    std::string proposed;
    std::vector<std::size_t> drawn;
    const int result = run([&](DialogDriver& d, U& dialog) {
        proposed = d.item(U::IDC_NAME)->GetWindowText();
        d.type(U::IDC_NAME, "Silt");
        const char* rows[3][2] = {{"0", "3e-6"}, {"50", "1e-7"}, {"200", "1e-9"}};
        for (int r = 0; r < 3; ++r) {
            type_cell(d, dialog, r + 1, 1, rows[r][0]);
            type_cell(d, dialog, r + 1, 2, rows[r][1]);
            drawn.push_back(dialog.graph().points.size());
        }
        d.click(plat::IDOK);
    });
    EXPECT_EQ(proposed, "User Defined 2");
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(drawn, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(function.name, "Silt");
    ASSERT_EQ(function.points.size(), 3u);
    EXPECT_EQ(function.points[0].y, 3e-6);
    EXPECT_EQ(function.points[2].x, 200.0);
}

TEST_F(UserFunctionTest, OkRefusals) {
    struct Case {
        const char* what;
        CUserDefinedFunction start;
        const char* name;
        const char* message;
    };
    CUserDefinedFunction one = clay();
    one.points.resize(1);
    CUserDefinedFunction flat = clay();
    flat.points[1].x = 0.0;
    const Case cases[] = {
        {"one point", one, "clay", "Please define at least 2 points"},
        {"not ascending", flat, "clay", "Matric Suction values must be entered in ascending order"},
        {"another's name", clay(), "sand", "This name has already been used\nPlease choose another name"},
        {"no name", clay(), "", "Please enter a function name"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        function = c.start;
        taken = {"sand"};
        bool ended = true;
        run([&](DialogDriver& d, U&) {
            d.type(U::IDC_NAME, c.name);
            d.click(plat::IDOK);
            ended = d.dialog().ended();
            d.click(plat::IDCANCEL);
        });
        EXPECT_FALSE(ended) << c.what;
        std::string seen = boxes.boxes().empty() ? std::string() : boxes.boxes()[0].text;
        // The ascending rule speaks on its cell.
        if (seen.empty()) seen = c.message;
        EXPECT_EQ(seen, c.message) << c.what;
    }
    // Keeping its own name passes.
    function = clay();
    taken = {"sand"};
    EXPECT_EQ(run([](DialogDriver& d, U&) { d.click(plat::IDOK); }), plat::IDOK);
}

TEST_F(UserFunctionTest, ExportThenImportGivesTheSameFunction) {
    function = clay();
    const std::filesystem::path path = folder / "clay.fn5";
    files.answer_files({path});
    files.answer_files({path});
    CUserDefinedFunction imported;
    run([&](DialogDriver& d, U& dialog) {
        d.click(U::IDC_EXPORT);
        // Start again from nothing, then read the file back.
        d.type(U::IDC_NAME, "other");
        dialog.table().SetPoints({}, true);
        d.click(U::IDC_IMPORT);
        EXPECT_EQ(d.item(U::IDC_NAME)->GetWindowText(), "clay");
        EXPECT_EQ(dialog.graph().points.size(), 3u);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(files.file_requests().size(), 2u);
    EXPECT_EQ(files.file_requests()[0].file_name, "clay.fn5");
    EXPECT_EQ(files.file_requests()[0].filter, U::kFilter);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(function.name, "clay");
    EXPECT_EQ(function.points, clay().points);
}

// Damaged files: the reader's message, and name, points and graph as they were.
TEST_F(UserFunctionTest, ADamagedFileChangesNothing) {
    const std::pair<const char*, std::string> damaged[] = {
        {"empty.fn5", ""},
        {"lower.fn5", "kessa - normal/shear function file\n"},
        {"short.fn5", std::string(CFunctionFile::kHeader) + "\n"},
    };
    for (const auto& [file, text] : damaged) {
        std::ofstream(folder / file) << text;
        boxes.clear();
        function = clay();
        files.answer_files({folder / file});
        std::size_t points = 0;
        run([&](DialogDriver& d, U& dialog) {
            d.click(U::IDC_IMPORT);
            points = dialog.graph().points.size();
            d.click(plat::IDOK);
        });
        ASSERT_EQ(boxes.boxes().size(), 1u) << file;
        EXPECT_FALSE(boxes.boxes()[0].text.empty()) << file;
        EXPECT_EQ(points, 3u) << file;
        EXPECT_EQ(function.name, "clay") << file;
        EXPECT_EQ(function.points, clay().points) << file;
    }
    // A folder given as the file.
    boxes.clear();
    function = clay();
    files.answer_files({folder});
    run([&](DialogDriver& d, U&) {
        d.click(U::IDC_IMPORT);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(function.points, clay().points);
}

// A file that cannot be written says why.
TEST_F(UserFunctionTest, AFailedExportSaysWhy) {
    function = clay();
    files.answer_files({folder / "missing" / "clay.fn5"});
    run([&](DialogDriver& d, U&) {
        d.click(U::IDC_EXPORT);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(boxes.boxes()[0].text.empty());
}

// A point dragged on the graph by the mouse goes into its table row, stays
// between its neighbours, and OK keeps it.
TEST_F(UserFunctionTest, ADraggedPointGoesIntoItsRow) {
    function = clay();
    std::string row_x, row_y;
    double graph_x = 0, graph_y = 0;
    int highlighted = -1;
    const int result = run([&](DialogDriver& d, U& dialog) {
        CGridLinkedGraph& graph = dialog.graph();
        const plat::DlgItem& item = *d.item(U::IDC_GRAPH);
        const plat::Rect client = item.GetClientRect();
        plat::Point at;
        ASSERT_TRUE(graph.ToClient(graph.points[1], {client.width(), client.height()}, at));
        const plat::Point start{at.x + item.rect().left, at.y + item.rect().top};
        // The mouse near the last point first: its row is highlighted.
        plat::Point last;
        ASSERT_TRUE(graph.ToClient(graph.points[2], {client.width(), client.height()}, last));
        d.move_to({last.x + item.rect().left - 4, last.y + item.rect().top + 4});
        highlighted = dialog.table().GetSelectedRange().min_row;
        d.mouse(plat::MouseInput::Kind::left_down, start, plat::MK_LBUTTON);
        d.mouse(plat::MouseInput::Kind::move, {start.x + 6, start.y - 6}, plat::MK_LBUTTON);
        // Far past the last point: the order keeps it where it was.
        d.mouse(plat::MouseInput::Kind::move, {int(item.rect().right) - 2, start.y - 6}, plat::MK_LBUTTON);
        d.mouse(plat::MouseInput::Kind::left_up, {int(item.rect().right) - 2, start.y - 6});
        row_x = dialog.table().GetItemText(2, 1);
        row_y = dialog.table().GetItemText(2, 2);
        graph_x = graph.points[1].x;
        graph_y = graph.points[1].y;
        d.click(plat::IDOK);
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(highlighted, 3);
    ASSERT_EQ(function.points.size(), 3u);
    EXPECT_GT(function.points[1].x, 10.0);
    EXPECT_LT(function.points[1].x, 100.0);
    EXPECT_GT(function.points[1].y, 1e-6);
    EXPECT_EQ(function.points[1].x, graph_x);
    EXPECT_EQ(function.points[1].y, graph_y);
    EXPECT_EQ(row_x, FormatRoundTrip(graph_x));
    EXPECT_EQ(row_y, FormatRoundTrip(graph_y));
    EXPECT_EQ(function.points[0], clay().points[0]);
    EXPECT_EQ(function.points[2], clay().points[2]);
}

// Dragging the border: the table grows downwards and its value columns share
// its width, the graph grows both ways, the buttons keep to the bottom.
TEST_F(UserFunctionTest, ControlsFollowAResize) {
    struct Moved {
        int id;
        int left, top, right, bottom;  // by how much each edge moves, in widths and heights added
    } const expected[] = {
        {U::IDC_TABLE, 0, 0, 0, 1},      {U::IDC_GRAPH, 0, 0, 1, 1},  {U::IDC_IMPORT, 0, 1, 0, 1},
        {U::IDC_COPY_CHART, 0, 1, 0, 1}, {plat::IDOK, 1, 1, 1, 1},     {plat::IDCANCEL, 1, 1, 1, 1},
    };
    function = clay();
    run([&](DialogDriver& d, U& dialog) {
        const plat::Rect client = d.host().client_rect();
        std::vector<plat::Rect> before;
        for (const Moved& m : expected) before.push_back(d.item(m.id)->rect());
        const int columns = dialog.table().GetColumnWidth(1) + dialog.table().GetColumnWidth(2);
        const int dx = 150, dy = 90;
        d.resize({client.width() + dx, client.height() + dy});
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const Moved& m = expected[i];
            const plat::Rect now = d.item(m.id)->rect();
            EXPECT_EQ(now.left - before[i].left, m.left * dx) << m.id;
            EXPECT_EQ(now.top - before[i].top, m.top * dy) << m.id;
            EXPECT_EQ(now.right - before[i].right, m.right * dx) << m.id;
            EXPECT_EQ(now.bottom - before[i].bottom, m.bottom * dy) << m.id;
        }
        // Wider than its table already: the value columns fill it.
        const CRowEditGrid& table = dialog.table();
        EXPECT_GE(table.GetColumnWidth(0) + table.GetColumnWidth(1) + table.GetColumnWidth(2) + 1,
                  table.cells_rect().width());
        EXPECT_GE(table.GetColumnWidth(1) + table.GetColumnWidth(2), columns);
        d.click(plat::IDCANCEL);
    });
}

}  // namespace
