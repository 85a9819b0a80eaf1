#include "ui/properties/staged_joint_dialog.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/toolkit.h"

namespace {

using F = CJointStageFactors;

}  // namespace

CStagedJointDialog::CStagedJointDialog(const GKT_Units& units, const CProjectSettings& settings, int slip_start,
                                       plat::Wnd* parent)
    : CStagedRowsDialog(make_template(IDD, "Staged Joint Properties"), parent),
      units_(units),
      settings_(settings),
      describer_(&CPropertyDescriber::Of(nullptr)),
      slip_start_(slip_start) {}

void CStagedJointDialog::SetDescriber(const CPropertyDescriber* describer) {
    describer_ = describer ? describer : &CPropertyDescriber::Of(nullptr);
}

void CStagedJointDialog::SetRecord(CJointProperties* record) {
    record_ = record;
    rows_.clear();
    stages_.clear();
    if (!record) return;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (record->stage_factors[std::size_t(k)].defined) {
            rows_.push_back(record->stage_factors[std::size_t(k)]);
            stages_.push_back(k + 1);
        }
    if (rows_.empty()) {
        CJointStageFactors first;
        first.defined = 1;
        rows_.push_back(first);
        stages_.push_back(1);
    }
}

std::vector<int> CStagedJointDialog::ColumnFactors(int criterion, bool additional_pressure) {
    std::vector<int> columns = {F::kNormalStiffness, F::kShearStiffness};
    switch (criterion) {
        case CJointProperties::kMohrCoulomb: columns.insert(columns.end(), {F::kTensileStrength, F::kCohesion, F::kFriction}); break;
        case CJointProperties::kBartonBandis: columns.insert(columns.end(), {F::kJCS, F::kJRC, F::kResidualFriction}); break;
        case CJointProperties::kGeosyntheticHyperbolic:
            columns.insert(columns.end(), {F::kGeoTensileStrength, F::kGeoPeakAdhesion, F::kGeoPeakFriction,
                                           F::kGeoResidualAdhesion, F::kGeoResidualFriction});
            break;
        case CJointProperties::kDuncanHyperbolic:
            columns.insert(columns.end(), {F::kDuncanTensileStrength, F::kDuncanCohesion, F::kDuncanFriction,
                                           F::kDuncanAtmosphericPressure, F::kDuncanFailureRatio, F::kDuncanExponent});
            break;
        default: break;
    }
    if (additional_pressure) columns.push_back(F::kAdditionalPressure);
    return columns;
}

std::vector<std::string> CStagedJointDialog::ColumnTitles(int criterion, bool additional_pressure) {
    std::vector<std::string> titles = {"Stage", "Normal\nStiffness", "Shear\nStiffness"};
    switch (criterion) {
        case CJointProperties::kMohrCoulomb: titles.insert(titles.end(), {"Tensile\nStrength", "Cohesion", "Friction\nAngle"}); break;
        case CJointProperties::kBartonBandis: titles.insert(titles.end(), {"JCS", "JRC", "Friction\nAngle"}); break;
        case CJointProperties::kGeosyntheticHyperbolic:
            titles.insert(titles.end(), {"Tensile\nStrength", "Peak\nAdhesion", "Peak Friction\nAngle",
                                         "Residual\nAdhesion", "Res. Friction\nAngle"});
            break;
        case CJointProperties::kDuncanHyperbolic:
            titles.insert(titles.end(), {"Tensile\nStrength", "Cohesion", "Friction\nAngle", "Atmospheric\nPressure",
                                         "Failure\nRatio", "Exponent\nNumber"});
            break;
        default: break;
    }
    if (additional_pressure) titles.push_back("Additional\nPressure");
    return titles;
}

bool CStagedJointDialog::OnInitDialog() {
    columns_ = ColumnFactors(criterion_, additional_pressure_);
    return CStagedRowsDialog::OnInitDialog();
}

std::vector<std::string> CStagedJointDialog::ColumnTitles() const {
    return ColumnTitles(criterion_, additional_pressure_);
}

std::string CStagedJointDialog::CellText(std::size_t row, int col) const {
    if (row >= rows_.size() || col < 1 || std::size_t(col) > columns_.size()) return {};
    return FactorText(rows_[row].factors[std::size_t(columns_[std::size_t(col - 1)])]);
}

StageGridStop CStagedJointDialog::ReadGrid(std::vector<CJointStageFactors>& entries, std::vector<int>& stages) const {
    entries.clear();
    stages.clear();
    std::set<int> seen;
    for (int r = 1; r < grid().GetRowCount(); ++r) {
        int stage = 0;
        StageGridStop stop = ReadStage(r, seen, stage);
        if (!stop.ok) return stop;
        CJointStageFactors entry = std::size_t(r - 1) < rows_.size() ? rows_[std::size_t(r - 1)] : CJointStageFactors();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            stop = ReadFactor(r, int(c) + 1, entry.factors[std::size_t(columns_[c])]);
            if (!stop.ok) return stop;
        }
        entries.push_back(entry);
        stages.push_back(stage);
    }
    if (entries.empty()) return {false, -1, -1, "Factors must be defined for at least for one stage."};
    return {};
}

bool CStagedJointDialog::ApplyTo(CJointProperties& record, StageGridStop* stop) const {
    std::vector<CJointStageFactors> entries;
    std::vector<int> stages;
    const StageGridStop read = ReadGrid(entries, stages);
    if (stop) *stop = read;
    if (!read.ok) return false;
    for (CJointStageFactors& entry : record.stage_factors) entry.defined = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CJointStageFactors& target = record.stage_factors[std::size_t(stages[i] - 1)];
        target = entries[i];
        target.defined = 1;
    }
    return true;
}

void CStagedJointDialog::OnOK() {
    grid().EndCellEdit();
    if (!record_) return;
    CJointProperties edited = *record_;
    StageGridStop stop;
    if (!ApplyTo(edited, &stop)) {
        ReportStop(stop);
        return;
    }
    record_->stage_factors = edited.stage_factors;
    EndDialog(plat::IDOK);
}

void CStagedJointDialog::RefreshSummary() {
    if (!record_ || !summary().item()) return;
    CJointProperties shown = *record_;
    StageGridStop stop;
    if (!ApplyTo(shown, &stop)) {
        summary().SetContent(PropertySummaryRtf(record_->GetName(), stop.message));
        return;
    }
    for (int i = 0; i < kStageSlotCount; ++i) shown.stage_factors[std::size_t(i)].slip_allowed = i >= slip_start_ - 1;
    GKT_InfoSection lines(0);
    describer_->WriteJointStageChanges(lines, settings_, shown, units_);
    summary().SetContent(PropertySummaryRtf(record_->GetName(), lines));
}

