#include "ui/properties/staged_liner_dialog.h"

#include <set>

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"

namespace {

using F = CLinerStageFactors;

struct Column {
    int factor;
    const char* title;
};
constexpr Column kStrengths[] = {{F::kPeakCompressive, "Compressive\nStrength\n(peak)"},
                                 {F::kResidualCompressive, "Compressive\nStrength\n(residual)"},
                                 {F::kPeakTensile, "Tensile\nStrength\n(peak)"},
                                 {F::kResidualTensile, "Tensile\nStrength\n(residual)"}};

std::vector<Column> Columns(int liner_type, bool by_thickness, bool elastic) {
    std::vector<Column> columns;
    if (liner_type == CLinerProperties::kGeosynthetic) {
        columns.push_back({F::kGeoModulus, "Tensile\nModulus"});
        if (!elastic)
            columns.insert(columns.end(), {{F::kGeoPeakTensile, "Tensile\nStrength\n(peak)"},
                                           {F::kGeoResidualTensile, "Tensile\nStrength\n(residual)"}});
        return columns;
    }
    if (by_thickness) columns.push_back({F::kThickness, "Thickness"});
    else columns.insert(columns.end(), {{F::kArea, "Area"}, {F::kMomentOfInertia, "Moment of\nInertia"}});
    columns.insert(columns.end(), {{F::kYoungsModulus, "Young's\nModulus"}, {F::kPoisson, "Poisson's\nRatio"}});
    if (!elastic) columns.insert(columns.end(), std::begin(kStrengths), std::end(kStrengths));
    return columns;
}

}  // namespace

CStagedLinerDialog::CStagedLinerDialog(const GKT_Units& units, const CProjectSettings& settings, plat::Wnd* parent)
    : CStagedRowsDialog(make_template(IDD, "Staged Liner Properties"), parent),
      units_(units),
      settings_(settings),
      describer_(&CPropertyDescriber::Of(nullptr)) {}

void CStagedLinerDialog::SetDescriber(const CPropertyDescriber* describer) {
    describer_ = describer ? describer : &CPropertyDescriber::Of(nullptr);
}

void CStagedLinerDialog::SetLiner(CLinerProperties* record) {
    record_ = record;
    rows_.clear();
    stages_.clear();
    if (!record) return;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (record->stage_factors[std::size_t(k)].marked) {
            rows_.push_back(record->stage_factors[std::size_t(k)]);
            stages_.push_back(k + 1);
        }
    if (rows_.empty()) {
        CLinerStageFactors first;
        first.marked = 1;
        rows_.push_back(first);
        stages_.push_back(1);
    }
}

std::vector<int> CStagedLinerDialog::ColumnFactors(int liner_type, bool by_thickness, bool elastic) {
    std::vector<int> factors;
    for (const Column& c : Columns(liner_type, by_thickness, elastic)) factors.push_back(c.factor);
    return factors;
}

std::vector<std::string> CStagedLinerDialog::ColumnTitles(int liner_type, bool by_thickness, bool elastic) {
    std::vector<std::string> titles = {"Stage"};
    for (const Column& c : Columns(liner_type, by_thickness, elastic)) titles.emplace_back(c.title);
    return titles;
}

bool CStagedLinerDialog::OnInitDialog() {
    if (record_) columns_ = ColumnFactors(record_->liner_type, record_->by_thickness != 0, elastic_);
    return CStagedRowsDialog::OnInitDialog();
}

std::vector<std::string> CStagedLinerDialog::ColumnTitles() const {
    if (!record_) return {"Stage"};
    return ColumnTitles(record_->liner_type, record_->by_thickness != 0, elastic_);
}

std::string CStagedLinerDialog::CellText(std::size_t row, int col) const {
    if (row >= rows_.size() || col < 1 || std::size_t(col) > columns_.size()) return {};
    return FactorText(rows_[row].factors[std::size_t(columns_[std::size_t(col - 1)])]);
}

StageGridStop CStagedLinerDialog::CollectFactors(std::vector<CLinerStageFactors>& entries,
                                                 std::vector<int>& stages) const {
    entries.clear();
    stages.clear();
    std::set<int> seen;
    for (int r = 1; r < grid().GetRowCount(); ++r) {
        int stage = 0;
        StageGridStop stop = ReadStage(r, seen, stage);
        if (!stop.ok) return stop;
        CLinerStageFactors entry = std::size_t(r - 1) < rows_.size() ? rows_[std::size_t(r - 1)] : CLinerStageFactors();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            stop = ReadFactor(r, int(c) + 1, entry.factors[std::size_t(columns_[c])]);
            if (!stop.ok) return stop;
        }
        entries.push_back(entry);
        stages.push_back(stage);
    }
    if (entries.empty()) return {false, -1, -1, "Must define factors at least for one stage."};
    return {};
}

bool CStagedLinerDialog::ApplyRows(CLinerProperties& record, StageGridStop* stop) const {
    std::vector<CLinerStageFactors> entries;
    std::vector<int> stages;
    const StageGridStop read = CollectFactors(entries, stages);
    if (stop) *stop = read;
    if (!read.ok) return false;
    for (CLinerStageFactors& entry : record.stage_factors) entry.marked = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CLinerStageFactors& target = record.stage_factors[std::size_t(stages[i] - 1)];
        target = entries[i];
        target.marked = 1;
    }
    return true;
}

void CStagedLinerDialog::OnOK() {
    grid().EndCellEdit();
    if (!record_) return;
    CLinerProperties edited = *record_;
    StageGridStop stop;
    if (!ApplyRows(edited, &stop)) {
        ReportStop(stop);
        return;
    }
    record_->stage_factors = edited.stage_factors;
    EndDialog(plat::IDOK);
}

void CStagedLinerDialog::RefreshSummary() {
    if (!record_ || !summary().item()) return;
    CLinerProperties shown = *record_;
    StageGridStop stop;
    if (!ApplyRows(shown, &stop)) {
        summary().SetContent(PropertySummaryRtf(record_->GetName(), stop.message));
        return;
    }
    GKT_InfoSection lines(0);
    describer_->WriteLinerStageChanges(lines, settings_, shown, units_);
    summary().SetContent(PropertySummaryRtf(record_->GetName(), lines));
}
