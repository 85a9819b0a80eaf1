#pragma once

// What the staged factor dialogs' tests share: the units and settings a
// dialog is made with, message boxes answered, a dialog played by a script,
// and the grid's rows read and typed into.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

template <class Dialog>
class StagedDialogTest : public ::testing::Test {
protected:
    using Script = std::function<void(plat::fake::DialogDriver&, Dialog&)>;

    StagedDialogTest() : units(kUnitsMetricMPa) {}

    // The dialog make gives, played by script: its result; shown holds what
    // the runner saw.
    int play(const std::function<std::unique_ptr<Dialog>()>& make, const Script& script) {
        plat::fake::ScriptedDialogRunner runner;
        const std::unique_ptr<Dialog> dialog = make();
        runner.expect(Dialog::IDD, [&](plat::fake::DialogDriver& d) { script(d, *dialog); });
        const int result = dialog->DoModal();
        shown = runner.shown();
        return result;
    }

    static std::vector<std::string> row_texts(Dialog& dialog, int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < dialog.grid().GetColumnCount(); ++c) texts.push_back(dialog.grid().GetItemText(row, c));
        return texts;
    }

    // A click in the cell, the text typed, Return.
    static void type_cell(plat::fake::DialogDriver& d, Dialog& dialog, int row, int col, const std::string& text) {
        const plat::Rect cell = dialog.grid().CellRect(row, col);
        d.click_at(Dialog::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        d.chars(Dialog::IDC_GRID, text);
        d.key(Dialog::IDC_GRID, plat::VK_RETURN);
    }

    GKT_Units units;
    CProjectSettings settings;
    plat::fake::MessageBoxRecorder boxes;
    std::vector<plat::fake::ScriptedDialogRunner::Shown> shown;
};
