#pragma once

// What the staged factor dialogs' tests share: the units and settings a
// dialog is made with, message boxes answered, a dialog played by a script,
// and the grid's rows read and typed into.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/info_document.h"
#include "framework/core/units.h"
#include "model/objects/settings/joint_properties.h"
#include "model/objects/settings/liner_properties.h"
#include "model/objects/settings/material_properties.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/settings/stage_slots.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

// A test describer that lists the stage factors of one kind of record, as
// a report lists the changes: "Stage n: factor", one line per stage slot
// whose entry picked takes. Records of other kinds get nothing, as from the
// base describer.
template <class Record, class Entry>
class StageListingDescriber : public CPropertyDescriber {
public:
    using Slots = std::array<Entry, kStageSlotCount> Record::*;

    StageListingDescriber(Slots slots, std::function<bool(const Entry&)> picked,
                          std::function<double(const Entry&)> factor)
        : slots_(slots), picked_(std::move(picked)), factor_(std::move(factor)) {}

    void WriteJointStageChanges(GKT_InfoSection& out, const CProjectSettings&, const CJointProperties& joint,
                                const GKT_Units&) const override {
        list(out, joint);
    }
    void WriteLinerStageChanges(GKT_InfoSection& out, const CProjectSettings&, const CLinerProperties& liner,
                                const GKT_Units&) const override {
        list(out, liner);
    }
    void WriteMaterialStageChanges(GKT_InfoSection& out, const CProjectSettings&, const CMaterialProperties& material,
                                   const GKT_Units&) const override {
        list(out, material);
    }

private:
    template <class Shown>
    void list(GKT_InfoSection& out, const Shown& record) const {
        if constexpr (std::is_same_v<Shown, Record>) {
            for (int k = 0; k < kStageSlotCount; ++k) {
                const Entry& entry = (record.*slots_)[std::size_t(k)];
                if (picked_(entry))
                    out.add_line(GKT_InfoLineKind::small_text, plat::format_c("Stage %d: %g", k + 1, factor_(entry)));
            }
        }
    }

    Slots slots_;
    std::function<bool(const Entry&)> picked_;
    std::function<double(const Entry&)> factor_;
};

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
