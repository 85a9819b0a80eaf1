#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"
#include "model/objects/settings/stage_slots.h"
#include "ui/controls/rich_edit_pane.h"
#include "ui/properties/staged_factors_dialog.h"

class CProjectSettings;
class GKT_Units;

// A column after the stage column: its header and the factor it edits.
struct CStagedColumn {
    std::string title;
    int factor = 0;
    bool operator==(const CStagedColumn&) const = default;
};

// The staged rows of one record's per-stage factor slots (Slots, a member of
// Record holding one Entry per stage index), those whose Flag is set. OK
// writes the grid back into the slots, every other slot's flag cleared; the
// summary shows the record as the grid would leave it. A subclass gives the
// columns and the summary's lines.
template <class Record, class Entry, std::array<Entry, kStageSlotCount> Record::*Slots, auto Flag>
class CStagedRecordDialog : public CStagedRowsDialog<Entry> {
    using Base = CStagedRowsDialog<Entry>;

public:
    // Where the summary's text comes from; the base describer by default.
    void SetDescriber(const CPropertyDescriber* describer) {
        describer_ = describer ? describer : &CPropertyDescriber::Of(nullptr);
    }

    void OnOK() override {
        this->grid().EndCellEdit();
        if (!record_) return;
        Record edited = *record_;
        StageGridStop stop;
        if (!WriteRows(edited, &stop)) {
            this->ReportStop(stop);
            return;
        }
        (*record_).*Slots = edited.*Slots;
        this->EndDialog(plat::IDOK);
    }

    void RefreshSummary() override {
        if (!record_ || !this->summary().item()) return;
        Record shown = *record_;
        StageGridStop stop;
        if (!WriteRows(shown, &stop)) {
            this->summary().SetContent(PropertySummaryRtf(record_->name, stop.message));
            return;
        }
        GKT_InfoSection lines(0);
        DescribeStages(lines, shown);
        this->summary().SetContent(PropertySummaryRtf(record_->name, lines));
    }

protected:
    // no_stage_message: what reading a grid without rows says.
    CStagedRecordDialog(plat::DialogTemplate tmpl, const GKT_Units& units, const CProjectSettings& settings,
                        const char* no_stage_message, plat::Wnd* parent)
        : Base(std::move(tmpl), parent),
          units_(units),
          settings_(settings),
          describer_(&CPropertyDescriber::Of(nullptr)),
          no_stage_message_(no_stage_message) {}

    // One row per slot with its flag set (stage 1, every factor 1, when
    // there is none).
    void LoadRows(Record* record) {
        record_ = record;
        this->rows_.clear();
        this->stages_.clear();
        if (!record) return;
        const auto& slots = (*record).*Slots;
        for (int k = 0; k < kStageSlotCount; ++k)
            if (slots[std::size_t(k)].*Flag) {
                this->rows_.push_back(slots[std::size_t(k)]);
                this->stages_.push_back(k + 1);
            }
        if (this->rows_.empty()) {
            Entry first;
            first.*Flag = 1;
            this->rows_.push_back(first);
            this->stages_.push_back(1);
        }
    }

    // Reads every row (their stage numbers in stages); stops at the first bad cell.
    StageGridStop ReadRows(std::vector<Entry>& entries, std::vector<int>& stages) const {
        entries.clear();
        stages.clear();
        const CGridCtrl& grid = this->grid();
        if (grid.GetRowCount() <= 1) return {false, -1, -1, no_stage_message_};
        std::set<int> seen;
        for (int r = 1; r < grid.GetRowCount(); ++r) {
            int stage = 0;
            StageGridStop stop = this->ReadStage(r, seen, stage);
            if (!stop.ok) return stop;
            Entry entry = std::size_t(r - 1) < this->rows_.size() ? this->rows_[std::size_t(r - 1)] : Entry();
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                stop = this->ReadFactor(r, int(c) + 1, FactorOf(entry, columns_[c].factor));
                if (!stop.ok) return stop;
            }
            CompleteEntry(entry);
            entries.push_back(entry);
            stages.push_back(stage);
        }
        return {};
    }

    // The record's slots rewritten from the grid: only the rows' stages keep
    // their flag, the others keep their factors.
    bool WriteRows(Record& record, StageGridStop* stop) const {
        std::vector<Entry> entries;
        std::vector<int> stages;
        const StageGridStop read = ReadRows(entries, stages);
        if (stop) *stop = read;
        if (!read.ok) return false;
        auto& slots = record.*Slots;
        for (Entry& slot : slots) slot.*Flag = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& target = slots[std::size_t(stages[i] - 1)];
            target = entries[i];
            target.*Flag = 1;
        }
        return true;
    }

    // The summary's lines for the record as the grid leaves it.
    virtual void DescribeStages(GKT_InfoSection& lines, Record& shown) const = 0;
    // What a row's entry takes from its other factors once read.
    virtual void CompleteEntry(Entry& entry) const { (void)entry; }

    std::vector<std::string> ColumnTitles() const override {
        std::vector<std::string> titles{"Stage"};
        for (const CStagedColumn& c : columns_) titles.push_back(c.title);
        return titles;
    }

    std::string CellText(std::size_t row, int col) const override {
        if (row >= this->rows_.size() || col < 1 || std::size_t(col) > columns_.size()) return {};
        return FactorText(FactorOf(this->rows_[row], columns_[std::size_t(col - 1)].factor));
    }

    const GKT_Units& units_;
    const CProjectSettings& settings_;
    const CPropertyDescriber* describer_;
    Record* record_ = nullptr;
    std::vector<CStagedColumn> columns_;

private:
    // The factor a column edits: by its number where the entry numbers its
    // factors, else by its index.
    template <class E>
    static decltype(auto) FactorOf(E& entry, int factor) {
        if constexpr (requires { entry.Factor(factor); }) return entry.Factor(factor);
        else return (entry.factors[std::size_t(factor)]);
    }

    const char* no_stage_message_;
};
