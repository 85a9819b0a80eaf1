#include "ui/properties/staged_joint_dialog.h"

#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"

namespace {

using F = CJointStageFactors;

}  // namespace

CStagedJointDialog::CStagedJointDialog(const GKT_Units& units, const CProjectSettings& settings, int slip_start,
                                       plat::Wnd* parent)
    : CStagedRecordDialog(make_template(IDD, "Staged Joint Properties"), units, settings,
                          "Factors must be defined for at least for one stage.", parent),
      slip_start_(slip_start) {}

std::vector<CStagedColumn> CStagedJointDialog::Columns(int criterion, bool additional_pressure) {
    std::vector<CStagedColumn> c{{"Normal\nStiffness", F::kNormalStiffness}, {"Shear\nStiffness", F::kShearStiffness}};
    const auto add = [&](std::initializer_list<CStagedColumn> more) { c.insert(c.end(), more); };
    switch (criterion) {
        case CJointProperties::kMohrCoulomb:
            add({{"Tensile\nStrength", F::kTensileStrength}, {"Cohesion", F::kCohesion}, {"Friction\nAngle", F::kFriction}});
            break;
        case CJointProperties::kBartonBandis:
            add({{"JCS", F::kJCS}, {"JRC", F::kJRC}, {"Friction\nAngle", F::kResidualFriction}});
            break;
        case CJointProperties::kGeosyntheticHyperbolic:
            add({{"Tensile\nStrength", F::kGeoTensileStrength},
                 {"Peak\nAdhesion", F::kGeoPeakAdhesion},
                 {"Peak Friction\nAngle", F::kGeoPeakFriction},
                 {"Residual\nAdhesion", F::kGeoResidualAdhesion},
                 {"Res. Friction\nAngle", F::kGeoResidualFriction}});
            break;
        case CJointProperties::kDuncanHyperbolic:
            add({{"Tensile\nStrength", F::kDuncanTensileStrength},
                 {"Cohesion", F::kDuncanCohesion},
                 {"Friction\nAngle", F::kDuncanFriction},
                 {"Atmospheric\nPressure", F::kDuncanAtmosphericPressure},
                 {"Failure\nRatio", F::kDuncanFailureRatio},
                 {"Exponent\nNumber", F::kDuncanExponent}});
            break;
        default: break;
    }
    if (additional_pressure) add({{"Additional\nPressure", F::kAdditionalPressure}});
    return c;
}

std::vector<int> CStagedJointDialog::ColumnFactors(int criterion, bool additional_pressure) {
    std::vector<int> factors;
    for (const CStagedColumn& c : Columns(criterion, additional_pressure)) factors.push_back(c.factor);
    return factors;
}

std::vector<std::string> CStagedJointDialog::ColumnTitles(int criterion, bool additional_pressure) {
    std::vector<std::string> titles = {"Stage"};
    for (const CStagedColumn& c : Columns(criterion, additional_pressure)) titles.push_back(c.title);
    return titles;
}

bool CStagedJointDialog::OnInitDialog() {
    columns_ = Columns(criterion_, additional_pressure_);
    return CStagedRecordDialog::OnInitDialog();
}

void CStagedJointDialog::DescribeStages(GKT_InfoSection& lines, CJointProperties& shown) const {
    for (int i = 0; i < kStageSlotCount; ++i) shown.stage_factors[std::size_t(i)].slip_allowed = i >= slip_start_ - 1;
    describer_->WriteJointStageChanges(lines, settings_, shown, units_);
}
