#include "ui/properties/define_bulges_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using B = CDefineBulgesDialog;

namespace {

class DefineBulgesTest : public ::testing::Test {
protected:
    // Runs the dialog on the record with the positions; true on IDOK, the
    // record then being the dialog's.
    bool run(const std::vector<double>& positions, const std::function<void(DialogDriver&, B&)>& script) {
        record.SetBulges(positions);
        B dialog(record);
        ScriptedDialogRunner runner;
        runner.expect(B::IDD, [&](DialogDriver& d) { script(d, dialog); });
        const bool ok = dialog.DoModal() == plat::IDOK;
        if (ok) record = dialog.m_record;
        return ok;
    }
    static std::vector<std::string> column(B& dialog, int col) {
        std::vector<std::string> texts;
        for (int r = 0; r < dialog.grid().GetRowCount(); ++r) texts.push_back(dialog.grid().GetItemText(r, col));
        return texts;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }

    CBoltProperties record;
    MessageBoxRecorder boxes;
};

TEST_F(DefineBulgesTest, TheGridShowsTheBulgesNumbered) {
    std::vector<std::string> numbers, positions;
    plat::CellId focus;
    std::string type;
    run({25, 62.5, 1.0 / 3.0}, [&](DialogDriver& d, B& dialog) {
        numbers = column(dialog, 0);
        positions = column(dialog, 1);
        focus = dialog.grid().GetFocusCell();
        type = d.item(B::IDC_TYPE)->GetWindowText();
        d.click(plat::IDOK);
    });
    EXPECT_EQ(numbers, (std::vector<std::string>{"   # ", "1", "2", "3"}));
    EXPECT_EQ(positions, (std::vector<std::string>{"     Percent of Length     ", "25", "62.5", "0.333333"}));
    EXPECT_EQ(focus.row, 1);
    EXPECT_EQ(focus.col, 1);
    EXPECT_EQ(type, "25 mm Garford Bulb");
    // Positions left as shown keep their value exactly.
    EXPECT_EQ(record.GetBulges(), (std::vector<double>{25, 62.5, 1.0 / 3.0}));
}

TEST_F(DefineBulgesTest, OkChecksEveryRowInOrder) {
    struct Case {
        std::vector<std::string> cells;
        std::string message;  // empty: accepted
        std::vector<double> bulges;
    };
    const Case cases[] = {
        {{"0", "100"}, "", {0, 100}},
        {{"25", "25"}, "Value in row 2 must be greater than value in row 1", {}},
        {{"30", "20"}, "Value in row 2 must be greater than value in row 1", {}},
        {{"-1"}, "Value in row 1 must be 0 or more", {}},
        {{"50", "101"}, "Value in row 2 must be 100 or less", {}},
        {{"x"}, "Please, enter a numerical value", {}},
        {{"10", ""}, "Please, enter a numerical value", {}},
        {{"inf"}, "Please, enter a numerical value", {}},
        {{"5.5", "80"}, "", {5.5, 80}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        record = CBoltProperties();
        plat::CellId focus;
        const bool ok = run(std::vector<double>(c.cells.size(), 1.0), [&](DialogDriver& d, B& dialog) {
            for (std::size_t i = 0; i < c.cells.size(); ++i) dialog.grid().SetItemText(int(i) + 1, 1, c.cells[i]);
            d.click(plat::IDOK);
            focus = dialog.grid().GetFocusCell();
            if (!d.host().ended()) d.click(plat::IDCANCEL);
        });
        const std::string name = c.cells[0] + ".." + c.cells.back();
        EXPECT_EQ(ok, c.message.empty()) << name;
        if (c.message.empty()) {
            EXPECT_TRUE(messages().empty()) << name;
            EXPECT_EQ(record.GetBulges(), c.bulges) << name;
            continue;
        }
        ASSERT_EQ(messages(), std::vector<std::string>{c.message}) << name;
        EXPECT_EQ(boxes.boxes()[0].caption, "Input Error") << name;
        EXPECT_EQ(focus.col, 1) << name;
        EXPECT_EQ(record.GetBulges(), std::vector<double>(c.cells.size(), 1.0)) << name;
    }
}

TEST_F(DefineBulgesTest, AddProposesHalfwayToTheEnd) {
    struct Case {
        std::vector<double> before;
        std::string proposed;
    };
    for (const Case& c : {Case{{}, "25"}, Case{{25}, "63"}, Case{{25, 62}, "81"}, Case{{99}, "100"}}) {
        std::vector<std::string> numbers;
        std::string proposed;
        plat::CellId focus;
        record = CBoltProperties();
        run(c.before.empty() ? std::vector<double>{1} : c.before, [&](DialogDriver& d, B& dialog) {
            if (c.before.empty()) {
                dialog.grid().SetSelectedRange(1, 0, 1, 1);
                d.click(B::IDC_DELETE);
            }
            d.click(B::IDC_ADD);
            numbers = column(dialog, 0);
            proposed = dialog.grid().GetItemText(dialog.grid().GetRowCount() - 1, 1);
            focus = dialog.grid().GetFocusCell();
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(numbers.back(), std::to_string(std::max<std::size_t>(c.before.size(), 0) + 1));
        EXPECT_EQ(focus.row, int(c.before.size()) + 1);
        EXPECT_EQ(focus.col, 1);
    }
}

TEST_F(DefineBulgesTest, DeleteRemovesTheSelectedRowsAndRenumbers) {
    std::vector<std::string> numbers, positions;
    ASSERT_TRUE(run({10, 20, 30, 40}, [&](DialogDriver& d, B& dialog) {
        dialog.grid().SetSelectedRange(2, 0, 3, 1);
        d.click(B::IDC_DELETE);
        numbers = column(dialog, 0);
        positions = column(dialog, 1);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(numbers, (std::vector<std::string>{"   # ", "1", "2"}));
    EXPECT_EQ(positions[1], "10");
    EXPECT_EQ(positions[2], "40");
    EXPECT_EQ(record.GetBulges(), (std::vector<double>{10, 40}));
}

TEST_F(DefineBulgesTest, AnEmptyGridIsRefused) {
    EXPECT_FALSE(run({25}, [&](DialogDriver& d, B& dialog) {
        dialog.grid().SetSelectedRange(1, 0, 1, 1);
        d.click(B::IDC_DELETE);
        d.click(B::IDC_DELETE);
        d.click(plat::IDOK);
        EXPECT_FALSE(d.host().ended());
        d.click(plat::IDCANCEL);
    }));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Select row(s) in the grid", "You must define at least one Bulge"}));
    EXPECT_EQ(record.GetBulges(), std::vector<double>{25});
}

TEST_F(DefineBulgesTest, TheBulgeTypeIsKeptUnlessPicked) {
    struct Case {
        int stored;
        int pick;  // -1: none
        int kept;
        int selection;
    };
    for (const Case& c : {Case{2, -1, 2, 1}, Case{7, -1, 7, -1}, Case{7, 1, 2, -1}, Case{1, 1, 2, 0}}) {
        record = CBoltProperties();
        record.bulge_kind = c.stored;
        int selection = -2;
        ASSERT_TRUE(run({25}, [&](DialogDriver& d, B&) {
            selection = d.item(B::IDC_TYPE)->GetCurSel();
            if (c.pick >= 0) d.select(B::IDC_TYPE, c.pick);
            d.click(plat::IDOK);
        }));
        EXPECT_EQ(selection, c.selection) << c.stored;
        EXPECT_EQ(record.bulge_kind, c.kept) << c.stored;
    }
}

TEST_F(DefineBulgesTest, CancelKeepsTheRecord) {
    record.bulge_kind = 1;
    EXPECT_FALSE(run({25, 50}, [&](DialogDriver& d, B& dialog) {
        d.select(B::IDC_TYPE, 1);
        d.click(B::IDC_ADD);
        dialog.grid().SetItemText(1, 1, "5");
        d.click(plat::IDCANCEL);
    }));
    EXPECT_EQ(record.GetBulges(), (std::vector<double>{25, 50}));
    EXPECT_EQ(record.bulge_kind, 1);
}

TEST_F(DefineBulgesTest, AThousandPastedRowsAreRead) {
    std::string text;
    std::vector<double> expected;
    for (int i = 0; i < 1000; ++i) {
        text += std::to_string(i / 10) + "." + std::to_string(i % 10) + "\n";
        expected.push_back(i / 10.0);
    }
    std::string last_number;
    ASSERT_TRUE(run({25}, [&](DialogDriver& d, B& dialog) {
        dialog.grid().SetFocusCell(1, 1);
        dialog.grid().PasteText(text);
        last_number = dialog.grid().GetItemText(dialog.grid().GetRowCount() - 1, 0);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(last_number, "1000");
    ASSERT_EQ(record.GetBulges().size(), 1000u);
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_DOUBLE_EQ(record.GetBulges()[i], expected[i]) << i;
}

}  // namespace
