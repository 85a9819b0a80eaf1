#include "ui/properties/staged_hydraulic_dialog.h"

#include <set>

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"
#include "ui/controls/rich_edit_pane.h"

namespace {
using F = CHydraulicStageFactors;
using H = CHydraulicProperty;
using Col = CStagedHydraulicDialog::Column;
}  // namespace

CStagedHydraulicDialog::CStagedHydraulicDialog(const GKT_Units& units, const CProjectSettings& settings,
                                               int stage_count, plat::Wnd* parent)
    : CStagedRowsDialog(make_template(IDD, "Staged Hydraulic Properties"), parent),
      units_(units),
      settings_(settings),
      describer_(&CPropertyDescriber::Of(nullptr)) {
    SetStageCount(stage_count);
}

void CStagedHydraulicDialog::SetDescriber(const CPropertyDescriber* describer) {
    describer_ = describer ? describer : &CPropertyDescriber::Of(nullptr);
}

void CStagedHydraulicDialog::SetMaterial(CMaterialProperties* material) {
    material_ = material;
    rows_.clear();
    stages_.clear();
    if (!material) return;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (material->hydraulic_stage_factors[std::size_t(k)].active) {
            rows_.push_back(material->hydraulic_stage_factors[std::size_t(k)]);
            stages_.push_back(k + 1);
        }
    if (rows_.empty()) {
        rows_.emplace_back();
        stages_.push_back(1);
    }
    columns_ = Columns(material->GetHydraulic());
}

std::vector<Col> CStagedHydraulicDialog::Columns(const CHydraulicProperty& record) {
    std::vector<Col> c{{"Ks", F::kKs}, {"K2 / K1", F::kRatio}, {"K1 Angle", F::kAngle}};
    const auto add = [&](std::initializer_list<Col> more) { c.insert(c.end(), more); };
    switch (record.model) {
        case H::kFredlundXing: add({{"A", F::kFredlundA}, {"B", F::kFredlundB}, {"C", F::kFredlundC}}); break;
        case H::kVanGenuchten:
            add({{"Alpha", F::kVanGenuchtenAlpha}, {"n", F::kVanGenuchtenN}});
            if (record.user_m) add({{"m", F::kVanGenuchtenM}});
            break;
        case H::kBrooksCorey:
            add({{"Pore Size Index", F::kBrooksCoreyLambda}, {"Bubbling Pressure", F::kBrooksCoreyHb}});
            break;
        case H::kGardner: add({{"a", F::kGardnerA}, {"n", F::kGardnerN}}); break;
        default: break;
    }
    return c;
}

std::vector<std::string> CStagedHydraulicDialog::ColumnTitles() const {
    std::vector<std::string> titles{"Stage"};
    for (const Col& c : columns_) titles.push_back(c.title);
    return titles;
}

std::string CStagedHydraulicDialog::SampleText(const Column& column) {
    if (column.factor == F::kKs) return "K1 Angle   ";
    if (column.factor == F::kVanGenuchtenAlpha || column.factor == F::kBrooksCoreyLambda ||
        column.factor == F::kBrooksCoreyHb)
        return column.title + " ";
    return "K1 Angle ";
}

std::string CStagedHydraulicDialog::ColumnSample(int col) const {
    // The stage column is as wide as the plain factor columns.
    return col >= 1 && std::size_t(col) <= columns_.size() ? SampleText(columns_[std::size_t(col - 1)])
                                                            : std::string("K1 Angle ");
}

std::string CStagedHydraulicDialog::CellText(std::size_t row, int col) const {
    if (row >= rows_.size() || col < 1 || std::size_t(col) > columns_.size()) return {};
    return FactorText(rows_[row].factors[std::size_t(columns_[std::size_t(col - 1)].factor)]);
}

StageGridStop CStagedHydraulicDialog::CollectFactors(std::vector<CHydraulicStageFactors>& entries,
                                                     std::vector<int>& stages) const {
    entries.clear();
    stages.clear();
    const CGridCtrl& grid = this->grid();
    if (grid.GetRowCount() <= 1) return {false, -1, -1, kNoStageMessage};
    std::set<int> seen;
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        int stage = 0;
        StageGridStop stop = ReadStage(r, seen, stage);
        if (!stop.ok) return stop;
        CHydraulicStageFactors entry =
            std::size_t(r - 1) < rows_.size() ? rows_[std::size_t(r - 1)] : CHydraulicStageFactors();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            stop = ReadFactor(r, int(c) + 1, entry.factors[std::size_t(columns_[c].factor)]);
            if (!stop.ok) return stop;
        }
        entries.push_back(entry);
        stages.push_back(stage);
    }
    return {};
}

bool CStagedHydraulicDialog::StoreFactors(CMaterialProperties& material, StageGridStop* stop) const {
    std::vector<CHydraulicStageFactors> entries;
    std::vector<int> stages;
    const StageGridStop read = CollectFactors(entries, stages);
    if (stop) *stop = read;
    if (!read.ok) return false;
    for (CHydraulicStageFactors& record : material.hydraulic_stage_factors) record.active = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CHydraulicStageFactors& target = material.hydraulic_stage_factors[std::size_t(stages[i] - 1)];
        target = entries[i];
        target.active = 1;
    }
    return true;
}

void CStagedHydraulicDialog::OnOK() {
    grid().EndCellEdit();
    if (!material_) return;
    CMaterialProperties edited = *material_;
    StageGridStop stop;
    if (!StoreFactors(edited, &stop)) {
        ReportStop(stop);
        return;
    }
    material_->hydraulic_stage_factors = edited.hydraulic_stage_factors;
    EndDialog(plat::IDOK);
}

void CStagedHydraulicDialog::RefreshSummary() {
    if (!material_ || !summary().item()) return;
    CMaterialProperties shown = *material_;
    StageGridStop stop;
    if (!StoreFactors(shown, &stop)) {
        summary().SetContent(PropertySummaryRtf(material_->name, stop.message));
        return;
    }
    GKT_InfoSection lines(0);
    describer_->WriteMaterialStageChanges(lines, settings_, shown, units_);
    summary().SetContent(PropertySummaryRtf(material_->name, lines));
}
