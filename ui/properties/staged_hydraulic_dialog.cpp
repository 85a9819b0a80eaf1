#include "ui/properties/staged_hydraulic_dialog.h"

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"

namespace {
using F = CHydraulicStageFactors;
using H = CHydraulicProperty;
using Col = CStagedHydraulicDialog::Column;
}  // namespace

CStagedHydraulicDialog::CStagedHydraulicDialog(const GKT_Units& units, const CProjectSettings& settings,
                                               int stage_count, plat::Wnd* parent)
    : CStagedRecordDialog(make_template(IDD, "Staged Hydraulic Properties"), units, settings, kNoStageMessage,
                          parent) {
    SetStageCount(stage_count);
}

void CStagedHydraulicDialog::SetMaterial(CMaterialProperties* material) {
    LoadRows(material);
    if (material) columns_ = Columns(material->GetHydraulic());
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

void CStagedHydraulicDialog::DescribeStages(GKT_InfoSection& lines, CMaterialProperties& shown) const {
    describer_->WriteMaterialStageChanges(lines, settings_, shown, units_);
}
