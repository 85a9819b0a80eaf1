#include "ui/properties/hydraulic_properties_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/objects/settings/groundwater_settings.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/copy_properties_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using D = CHydraulicPropertiesDialog;
using GW = CGroundwaterSettings;

std::vector<std::string> grid_rows(const CComboCellGrid& grid) {
    std::vector<std::string> rows;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        rows.push_back(grid.GetItemText(r, D::kStageCol) + ":" + grid.GetItemText(r, D::kPiezoCol));
    return rows;
}

std::vector<std::string> combo_items(const plat::DlgItem* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetLBText(i));
    return items;
}

// Lines 1 and 2 in use, three stages and two materials; what a run left.
class HydraulicDialogTest : public ::testing::Test {
protected:
    HydraulicDialogTest() {
        groundwater.Reserve(1);
        groundwater.Reserve(2);
        materials.resize(2);
        materials[0].SetName("Clay");
        materials[1].SetName("Sand");
        materials[0].colour = plat::rgb(200, 40, 40);
        materials[1].colour = plat::rgb(40, 40, 200);
    }

    struct Outcome {
        int result = 0;
        std::vector<CMaterialProperties> materials;
        int current = -1;
    };

    Outcome run(const std::function<void(DialogDriver&, D&)>& script, int start = 0,
                const std::function<void(ScriptedDialogRunner&)>& more = {}) {
        ScriptedDialogRunner runner;
        D dialog(groundwater, stages, start);
        dialog.m_materials = materials;
        dialog.m_used = used;
        runner.expect(D::IDD, [&](DialogDriver& d) { script(d, dialog); });
        if (more) more(runner);
        Outcome out;
        out.result = dialog.DoModal();
        out.materials = dialog.m_materials;
        out.current = dialog.GetCurrentIndex();
        return out;
    }

    // A click on the drop-down cell of a row, then the list's item.
    static void choose_line(DialogDriver& d, D& dialog, int row, int item) {
        CComboCellGrid& grid = dialog.grid();
        const plat::Rect cell = grid.CellRect(row, D::kPiezoCol);
        const plat::Rect at = d.item(D::IDC_GRID)->rect();
        const plat::Point p{at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2};
        d.mouse(plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON);
        d.mouse(plat::MouseInput::Kind::left_up, p);
        EXPECT_TRUE(d.select(CInPlaceListEx::kControlId, item));
    }
    // Text typed into a cell: the cell chosen, the characters, Return.
    static void type_cell(DialogDriver& d, D& dialog, int row, int col, const std::string& text) {
        d.focus(D::IDC_GRID);
        dialog.grid().SetFocusCell(row, col);
        d.chars(D::IDC_GRID, text);
        d.key(D::IDC_GRID, plat::VK_RETURN);
    }

    GW groundwater;
    int stages = 3;
    std::vector<CMaterialProperties> materials;
    std::vector<std::uint8_t> used{0, 0};
    MessageBoxRecorder boxes;
};

TEST_F(HydraulicDialogTest, OffersNoneAndTheUsedLinesInOrder) {
    groundwater = GW();
    groundwater.Reserve(20);
    groundwater.Reserve(2);
    std::vector<std::string> piezo, modes, rows;
    std::string tip, caption;
    bool grid_enabled = true, use_grid_enabled = true, ru_enabled = false, hu_enabled = true;
    run([&](DialogDriver& d, D& dialog) {
        caption = dialog.GetWindowText();
        piezo = combo_items(d.item(D::IDC_PIEZO));
        modes = combo_items(d.item(D::IDC_HU_MODE));
        rows = grid_rows(dialog.grid());
        grid_enabled = d.item(D::IDC_GRID)->IsWindowEnabled();
        use_grid_enabled = d.item(D::IDC_USE_GRID)->IsWindowEnabled();
        ru_enabled = d.item(D::IDC_RU)->IsWindowEnabled();
        hu_enabled = d.item(D::IDC_HU)->IsWindowEnabled();
        d.move_to(d.centre_of(D::IDC_COPY_TO));
        tip = d.tip();
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(caption, "Define Hydraulic Properties");
    EXPECT_EQ(piezo, (std::vector<std::string>{"None", "2", "20"}));
    EXPECT_EQ(modes, (std::vector<std::string>{"Custom", "Auto"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"All:None"}));
    EXPECT_FALSE(grid_enabled) << "no staging: the grid is off";
    EXPECT_FALSE(use_grid_enabled) << "piezometric lines: no grid values";
    EXPECT_TRUE(ru_enabled) << "no line: Ru governs";
    EXPECT_FALSE(hu_enabled);
    EXPECT_EQ(tip, "Copy these material properties to other material(s)");
}

// A line chosen and Hu typed on the first tab; staging with an added row on
// the second: the records take them, stage by stage.
TEST_F(HydraulicDialogTest, OkStoresTheLineHuAndTheStagedLines) {
    std::vector<std::string> staged_rows;
    bool fixed_stage = false;
    plat::Colour fixed_colour = 0;
    const Outcome out = run([&](DialogDriver& d, D& dialog) {
        EXPECT_TRUE(d.select(D::IDC_PIEZO, "1"));
        EXPECT_TRUE(d.item(D::IDC_HU)->IsWindowEnabled());
        EXPECT_FALSE(d.item(D::IDC_RU)->IsWindowEnabled());
        d.type(D::IDC_HU, "0.5");
        ASSERT_TRUE(d.click_tab(D::IDC_TABS, "Sand"));
        d.click(D::IDC_STAGED);
        EXPECT_FALSE(d.item(D::IDC_PIEZO)->IsWindowEnabled());
        d.click(D::IDC_ADD_STAGE);
        choose_line(d, dialog, 2, 2);
        d.click(D::IDC_ADD_STAGE);
        staged_rows = grid_rows(dialog.grid());
        fixed_stage = !dialog.grid().IsCellEditable(1, D::kStageCol);
        fixed_colour = dialog.grid().GetItemFgColour(1, D::kStageCol);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(staged_rows, (std::vector<std::string>{"1:None", "2:2", "3:2"}));
    EXPECT_TRUE(fixed_stage);
    EXPECT_EQ(fixed_colour, plat::rgb(128, 128, 128));
    EXPECT_EQ(out.current, 1);
    EXPECT_EQ(out.materials[0].GetStagePiezoNumber(0), 1);
    EXPECT_EQ(out.materials[0].hu, 0.5);
    EXPECT_EQ(out.materials[0].staged_piezo, 0);
    const CMaterialProperties& sand = out.materials[1];
    EXPECT_EQ(sand.staged_piezo, 1);
    EXPECT_EQ((std::vector<int>{sand.GetStagePiezoNumber(0), sand.GetStagePiezoNumber(1), sand.GetStagePiezoNumber(2),
                                sand.GetStagePiezoNumber(304)}),
              (std::vector<int>{0, 2, 2, 2}));
    EXPECT_TRUE(boxes.boxes().empty());
}

// Rows (1, line 1) and (4, line 2) hold line 1 for stages 1 to 3 and line 2
// from stage 4 on; a stored record opens with a row at each change.
TEST_F(HydraulicDialogTest, StagedRowsReadAndWriteByStage) {
    stages = 6;
    materials[0].staged_piezo = 1;
    for (int i = 0; i < kStageSlotCount; ++i) materials[0].SetStagePiezoNumber(i, i < 2 ? 0 : i < 4 ? 2 : 1);
    std::vector<std::string> opened;
    const Outcome out = run([&](DialogDriver& d, D& dialog) {
        opened = grid_rows(dialog.grid());
        // Down to the first row, then (1, 1) and (4, 2).
        dialog.grid().SetSelectedRange(2, 0, 3, 1);
        d.click(D::IDC_DELETE_STAGE);
        choose_line(d, dialog, 1, 1);
        d.click(D::IDC_ADD_STAGE);
        type_cell(d, dialog, 2, D::kStageCol, "4");
        choose_line(d, dialog, 2, 2);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"1:None", "3:2", "5:1"}));
    ASSERT_EQ(out.result, plat::IDOK);
    std::vector<int> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(out.materials[0].GetStagePiezoNumber(i));
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(out.materials[0].GetStagePiezoNumber(304), 2);
}

TEST_F(HydraulicDialogTest, TheFirstRowStaysAndAddStopsAtTheStageCount) {
    stages = 2;
    bool add_at_two = true, delete_on_first = true;
    std::vector<std::string> after_delete;
    run([&](DialogDriver& d, D& dialog) {
        d.click(D::IDC_STAGED);
        d.click(D::IDC_ADD_STAGE);
        add_at_two = d.item(D::IDC_ADD_STAGE)->IsWindowEnabled();
        dialog.grid().SetSelectedRange(1, 0, 2, 1);
        d.click(D::IDC_DELETE_STAGE);
        after_delete = grid_rows(dialog.grid());
        delete_on_first = d.item(D::IDC_DELETE_STAGE)->IsWindowEnabled();
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(add_at_two) << "two rows in two stages";
    EXPECT_EQ(after_delete, (std::vector<std::string>{"1:None"}));
    EXPECT_FALSE(delete_on_first);
}

// Grid methods: the lines and Hu are not theirs; grid values switch Ru off;
// the stored stage lines stay as they were.
TEST_F(HydraulicDialogTest, GridMethodsKeepTheStageLines) {
    groundwater.method = GW::kPressureHeadGrid;
    materials[0].staged_piezo = 1;
    materials[0].SetStagePiezoNumber(0, 2);
    materials[0].SetStagePiezoNumber(2, 1);
    materials[0].use_grid_values = 1;
    std::vector<bool> disabled;
    bool ru_with_grid = true, ru_without = false;
    const Outcome out = run([&](DialogDriver& d, D&) {
        for (const int id : {D::IDC_PIEZO, D::IDC_HU, D::IDC_HU_MODE, D::IDC_GRID, D::IDC_STAGED, D::IDC_ADD_STAGE,
                             D::IDC_DELETE_STAGE})
            disabled.push_back(!d.item(id)->IsWindowEnabled());
        ru_with_grid = d.item(D::IDC_RU)->IsWindowEnabled();
        d.click(D::IDC_USE_GRID);
        ru_without = d.item(D::IDC_RU)->IsWindowEnabled();
        d.type(D::IDC_RU, "0.25");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(disabled, std::vector<bool>(7, true));
    EXPECT_FALSE(ru_with_grid);
    EXPECT_TRUE(ru_without);
    ASSERT_EQ(out.result, plat::IDOK);
    CMaterialProperties expected = materials[0];
    expected.use_grid_values = 0;
    expected.ru = 0.25;
    EXPECT_EQ(out.materials[0], expected);
}

// Each refusal: its message, the tab and every record as they were.
TEST_F(HydraulicDialogTest, BadValuesAreRefusedAndNothingIsStored) {
    struct Case {
        const char* name;
        std::function<void(DialogDriver&, D&)> edit;
        std::string message;
    };
    const std::string stage_message = plat::format_c(D::kStageMessage, 2, 3);
    const auto staged = [](DialogDriver& d, D&) {
        d.click(D::IDC_STAGED);
        d.click(D::IDC_ADD_STAGE);
    };
    const std::vector<Case> cases = {
        {"Hu 1.5",
         [](DialogDriver& d, D&) {
             d.select(D::IDC_PIEZO, "1");
             d.type(D::IDC_HU, "1.5");
         },
         D::kHuMessage},
        {"Hu -0.1",
         [](DialogDriver& d, D&) {
             d.select(D::IDC_PIEZO, "1");
             d.type(D::IDC_HU, "-0.1");
         },
         "Hu is out of range. The valid value range is [0,1e+308]."},
        {"Hu abc",
         [](DialogDriver& d, D&) {
             d.select(D::IDC_PIEZO, "1");
             d.type(D::IDC_HU, "abc");
         },
         "\"Hu\" needs a number. The valid value range is [0,1e+308]."},
        {"Hu empty",
         [](DialogDriver& d, D&) {
             d.select(D::IDC_PIEZO, "1");
             d.type(D::IDC_HU, "");
         },
         "\"Hu\" needs a number. The valid value range is [0,1e+308]."},
        {"Ru -1", [](DialogDriver& d, D&) { d.type(D::IDC_RU, "-1"); },
         "Ru is out of range. The valid value range is [0,1e+308]."},
        {"Ru 1e999", [](DialogDriver& d, D&) { d.type(D::IDC_RU, "1e999"); },
         "\"Ru\" needs a number. The valid value range is [0,1e+308]."},
        {"Ru inf", [](DialogDriver& d, D&) { d.type(D::IDC_RU, "inf"); },
         "\"Ru\" needs a number. The valid value range is [0,1e+308]."},
        {"Ru nan", [](DialogDriver& d, D&) { d.type(D::IDC_RU, "nan"); },
         "\"Ru\" needs a number. The valid value range is [0,1e+308]."},
        {"stage 0",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             type_cell(d, dialog, 2, D::kStageCol, "0");
         },
         stage_message},
        {"stage past the count",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             type_cell(d, dialog, 2, D::kStageCol, "4");
         },
         stage_message},
        {"stage repeated",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             type_cell(d, dialog, 2, D::kStageCol, "1");
         },
         stage_message},
        {"stage 2.5",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             type_cell(d, dialog, 2, D::kStageCol, "2.5");
         },
         stage_message},
        {"stage x",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             type_cell(d, dialog, 2, D::kStageCol, "x");
         },
         stage_message},
        // A paste puts any text into a list-only cell: it is never read as "None".
        {"pasted line not in use",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             dialog.grid().SetFocusCell(2, D::kPiezoCol);
             dialog.grid().PasteText("7");
         },
         D::kPiezoMessage},
        {"pasted text",
         [&](DialogDriver& d, D& dialog) {
             staged(d, dialog);
             dialog.grid().SetFocusCell(2, D::kPiezoCol);
             dialog.grid().PasteText("none at all");
         },
         D::kPiezoMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        bool ok_kept_open = false, tab_kept = false;
        const Outcome out = run([&](DialogDriver& d, D& dialog) {
            c.edit(d, dialog);
            d.click(plat::IDOK);
            ok_kept_open = true;
            d.click_tab(D::IDC_TABS, "Sand");
            tab_kept = d.item(D::IDC_TABS)->GetCurSel() == 0;
            d.click(plat::IDCANCEL);
        });
        EXPECT_TRUE(ok_kept_open);
        EXPECT_TRUE(tab_kept) << "a tab change validates too";
        EXPECT_EQ(out.result, plat::IDCANCEL);
        // The staging flag follows its box at once (the opener drops the
        // copies on Cancel); no value was stored.
        std::vector<CMaterialProperties> left = out.materials;
        left[0].staged_piezo = materials[0].staged_piezo;
        EXPECT_EQ(left, materials);
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_EQ(boxes.boxes().front().text, c.message);
        EXPECT_EQ(boxes.boxes().size(), 2u) << "OK and the tab change each refuse once";
    }
}

// A porosity out of range from an older file shows its row to be mended;
// a valid one stays hidden.
TEST_F(HydraulicDialogTest, AnOutOfRangePorosityShowsToBeMended) {
    materials[1].porosity = 1.5;
    bool hidden_first = false, shown_second = false;
    const Outcome out = run(
        [&](DialogDriver& d, D&) {
            hidden_first = !d.item(D::IDC_POROSITY)->IsWindowVisible();
            d.click_tab(D::IDC_TABS, "Sand");
            shown_second = d.item(D::IDC_POROSITY)->IsWindowVisible();
            d.click(plat::IDOK);
            d.type(D::IDC_POROSITY, "0.4");
            d.click(plat::IDOK);
        },
        0);
    EXPECT_TRUE(hidden_first);
    EXPECT_TRUE(shown_second);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, D::kPorosityMessage);
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[1].porosity, 0.4);
}

// Without lines the lists hold "None" only, and staging still works.
TEST_F(HydraulicDialogTest, AModelWithoutLinesStagesWithNone) {
    groundwater = GW();
    std::vector<std::string> piezo, rows;
    const Outcome out = run([&](DialogDriver& d, D& dialog) {
        piezo = combo_items(d.item(D::IDC_PIEZO));
        d.click(D::IDC_STAGED);
        d.click(D::IDC_ADD_STAGE);
        choose_line(d, dialog, 2, 0);
        rows = grid_rows(dialog.grid());
        d.click(plat::IDOK);
    });
    EXPECT_EQ(piezo, (std::vector<std::string>{"None"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"1:None", "2:None"}));
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[0].staged_piezo, 1);
    EXPECT_EQ(out.materials[0].GetStagePiezoNumber(1), 0);
}

TEST_F(HydraulicDialogTest, HuModeAutoTurnsTheValueOff) {
    bool custom = false, automatic = true, none = true;
    const Outcome out = run([&](DialogDriver& d, D&) {
        d.select(D::IDC_PIEZO, "2");
        custom = d.item(D::IDC_HU)->IsWindowEnabled();
        d.select(D::IDC_HU_MODE, "Auto");
        automatic = d.item(D::IDC_HU)->IsWindowEnabled();
        d.select(D::IDC_PIEZO, "None");
        none = d.item(D::IDC_HU_MODE)->IsWindowEnabled();
        d.select(D::IDC_PIEZO, "2");
        d.click(plat::IDOK);
    });
    EXPECT_TRUE(custom);
    EXPECT_FALSE(automatic);
    EXPECT_FALSE(none);
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[0].hu_type, 1);
    EXPECT_EQ(out.materials[0].GetStagePiezoNumber(0), 2);
}

// Copy To gives the targets the groundwater data; "Yes" to the question
// also every other property, the name and colour kept.
TEST_F(HydraulicDialogTest, CopyToCopiesTheGroundwaterDataAndOnYesTheRest) {
    for (const int answer : {plat::IDNO, plat::IDYES}) {
        SCOPED_TRACE(answer);
        materials[0].unit_weight = 27.5;
        boxes.clear();
        boxes.answer_next(answer);
        const Outcome out = run(
            [&](DialogDriver& d, D&) {
                d.select(D::IDC_PIEZO, "2");
                d.type(D::IDC_HU, "0.75");
                d.click(D::IDC_COPY_TO);
                d.click(plat::IDOK);
            },
            0, [](ScriptedDialogRunner& runner) {
                runner.expect(CCopyPropertiesDialog::IDD, [](DialogDriver& d) {
                    EXPECT_EQ(d.dialog().GetWindowText(), "Copy Material Properties");
                    d.click_row(CCopyPropertiesDialog::IDC_LIST, 0);
                    d.click(plat::IDOK);
                });
            });
        ASSERT_EQ(out.result, plat::IDOK);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Copy Material Properties too?");
        const CMaterialProperties& sand = out.materials[1];
        EXPECT_EQ(sand.GetStagePiezoNumber(0), 2);
        EXPECT_EQ(sand.hu, 0.75);
        EXPECT_EQ(sand.name, "Sand");
        EXPECT_EQ(sand.unit_weight == 27.5, answer == plat::IDYES);
    }
}

TEST(HydraulicPiezoGrid, ReadsTheRunningLineUpToTheLastStageIndex) {
    CComboCellGrid grid;
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    struct Row {
        const char* stage;
        const char* line;
    };
    const Row rows[] = {{"All", "None"}, {"3", "2"}, {"300", "1"}};
    grid.SetRowCount(4);
    for (int r = 0; r < 3; ++r) {
        grid.SetItemText(r + 1, D::kStageCol, rows[r].stage);
        grid.SetItemText(r + 1, D::kPiezoCol, rows[r].line);
    }
    CMaterialProperties record;
    D::ReadPiezoGrid(grid, record);
    EXPECT_EQ(record.GetStagePiezoNumber(0), 0);
    EXPECT_EQ(record.GetStagePiezoNumber(1), 0);
    EXPECT_EQ(record.GetStagePiezoNumber(2), 2);
    EXPECT_EQ(record.GetStagePiezoNumber(298), 2);
    EXPECT_EQ(record.GetStagePiezoNumber(299), 1);
    EXPECT_EQ(record.GetStagePiezoNumber(304), 1);
}

}  // namespace
