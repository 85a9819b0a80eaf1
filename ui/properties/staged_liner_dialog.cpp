#include "ui/properties/staged_liner_dialog.h"

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"

namespace {

using F = CLinerStageFactors;
using Column = CStagedColumn;
const Column kStrengths[] = {{"Compressive\nStrength\n(peak)", F::kPeakCompressive},
                                 {"Compressive\nStrength\n(residual)", F::kResidualCompressive},
                                 {"Tensile\nStrength\n(peak)", F::kPeakTensile},
                                 {"Tensile\nStrength\n(residual)", F::kResidualTensile}};

std::vector<Column> Columns(int liner_type, bool by_thickness, bool elastic) {
    std::vector<Column> columns;
    if (liner_type == CLinerProperties::kGeosynthetic) {
        columns.push_back({"Tensile\nModulus", F::kGeoModulus});
        if (!elastic)
            columns.insert(columns.end(), {{"Tensile\nStrength\n(peak)", F::kGeoPeakTensile},
                                           {"Tensile\nStrength\n(residual)", F::kGeoResidualTensile}});
        return columns;
    }
    if (by_thickness) columns.push_back({"Thickness", F::kThickness});
    else columns.insert(columns.end(), {{"Area", F::kArea}, {"Moment of\nInertia", F::kMomentOfInertia}});
    columns.insert(columns.end(), {{"Young's\nModulus", F::kYoungsModulus}, {"Poisson's\nRatio", F::kPoisson}});
    if (!elastic) columns.insert(columns.end(), std::begin(kStrengths), std::end(kStrengths));
    return columns;
}

}  // namespace

CStagedLinerDialog::CStagedLinerDialog(const GKT_Units& units, const CProjectSettings& settings, plat::Wnd* parent)
    : CStagedRecordDialog(make_template(IDD, "Staged Liner Properties"), units, settings,
                          "Must define factors at least for one stage.", parent) {}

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
    if (record_) columns_ = Columns(record_->liner_type, record_->by_thickness != 0, elastic_);
    return CStagedRecordDialog::OnInitDialog();
}

void CStagedLinerDialog::DescribeStages(GKT_InfoSection& lines, CLinerProperties& shown) const {
    describer_->WriteLinerStageChanges(lines, settings_, shown, units_);
}
