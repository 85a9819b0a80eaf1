#include "report/describers/support_descriptions.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "report/describers/tests/describer_cases.h"

namespace {

using describer_cases::ExpectEachDescribed;
using describer_cases::kUnits;

CJointProperties Joint() {
    CJointProperties j;
    j.name = "Fault";
    j.normal_stiffness = 100000;
    j.shear_stiffness = 10000;
    j.initial_deformation = 1;
    j.groundwater_pressure = 0;
    j.additional_pressure_on = 0;
    j.tensile_strength = 0.1;
    j.cohesion = 0.2;
    j.friction = 30;
    j.geo_tensile_strength = 0.3;
    j.geo_peak_adhesion = 0.4;
    j.duncan_tensile_strength = 0.5;
    j.duncan_cohesion = 0.6;
    j.duncan_atmospheric_pressure = 0.1;
    return j;
}

CLinerProperties Liner() {
    CLinerProperties l;
    l.name = "Shotcrete";
    l.thickness = 0.2;
    l.area = 0.3;
    l.moment_of_inertia = 0.001;
    l.youngs_modulus = 30000;
    l.poisson = 0.2;
    l.peak_compressive = 35;
    l.residual_compressive = 5;
    l.peak_tensile = 5;
    l.residual_tensile = 0;
    l.unit_weight = 0.024;
    l.geo_modulus = 0.2;
    l.geo_peak_tensile = 0.01;
    l.geo_residual_tensile = 0.001;
    return l;
}

const std::string kJointHead =
    "Normal stiffness: 100000 MPa/m\nShear stiffness: 10000 MPa/m\nInitial joint deformation: allowed\n"
    "Pressure from Groundwater Analysis: Not Included\n";

}  // namespace

TEST(JointDescription, EachSlipCriterionWithItsOwnValues) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(4);
    settings.analysis().SetStageNames({"Excavate", "Support", "Slip", "Fill"});
    struct Case {
        const char* name;
        std::function<void(CJointProperties&)> make;
        std::string expected;
    };
    const Case cases[] = {
        {"no slip, staged: no slip stage", [](CJointProperties& j) { j.staged_slip = 1; },
         kJointHead + "Additional Pressure Inside Joint: Not Included\nNo slip allowed"},
        {"Mohr-Coulomb with an added pressure",
         [](CJointProperties& j) {
             j.slip_criterion = CJointProperties::kMohrCoulomb;
             j.additional_pressure_on = 1;
             j.additional_pressure = 0.05;
             j.groundwater_pressure = 1;
             j.initial_deformation = 0;
         },
         "Normal stiffness: 100000 MPa/m\nShear stiffness: 10000 MPa/m\nInitial joint deformation: not allowed\n"
         "Pressure from Groundwater Analysis: Included\nAdditional Pressure Inside Joint: 0.05 MPa\n"
         "Mohr-Coulomb slip criteria\nTensile strength: 0.1 MPa (tension positive)\nCohesion: 0.2 MPa\n"
         "Friction angle: 30 degrees"},
        {"Barton-Bandis, staged, slipping from its third stage",
         [](CJointProperties& j) {
             j.slip_criterion = CJointProperties::kBartonBandis;
             j.staged_slip = 1;
             j.stage_factors[2].slip_allowed = 1;
             j.jcs = 90;
         },
         kJointHead +
             "Additional Pressure Inside Joint: Not Included\nBarton-Bandis slip criteria\nJCS: 90 MPa\nJRC: 9 \n"
             "Residual friction angle: 28 degrees\nAllow slip starting from Slip"},
        {"a staged joint that never slips names the first stage",
         [](CJointProperties& j) {
             j.slip_criterion = CJointProperties::kBartonBandis;
             j.staged_slip = 1;
             j.jcs = 90;
         },
         kJointHead +
             "Additional Pressure Inside Joint: Not Included\nBarton-Bandis slip criteria\nJCS: 90 MPa\nJRC: 9 \n"
             "Residual friction angle: 28 degrees\nAllow slip starting from Excavate"},
        {"geosynthetic: its own tensile strength",
         [](CJointProperties& j) { j.slip_criterion = CJointProperties::kGeosyntheticHyperbolic; },
         kJointHead + "Additional Pressure Inside Joint: Not Included\nGeosynthetic Hyperbolic slip criteria\n"
                      "Tensile strength: 0.3 MPa (tension positive)\nPeak Adhesion at sign=inf: 0.4 MPa\n"
                      "Peak Friction angle at sign=0: 20 degrees\nResidual Adhesion at sign=inf: 0 MPa\n"
                      "Residual Friction angle at sign=0: 10 degrees"},
        {"Duncan: its own tensile strength",
         [](CJointProperties& j) { j.slip_criterion = CJointProperties::kDuncanHyperbolic; },
         kJointHead + "Additional Pressure Inside Joint: Not Included\nDuncan Hyperbolic slip criteria\n"
                      "Tensile strength: 0.5 MPa (tension positive)\nCohesion: 0.6 MPa\nFriction angle: 20 degrees\n"
                      "Atmospheric Pressure: 0.1 MPa\nFailure Ratio: 0.9 \nExponent Number: 0.5 "},
        {"an unknown criterion", [](CJointProperties& j) { j.slip_criterion = 7; },
         kJointHead + "Additional Pressure Inside Joint: Not Included"},
    };
    ExpectEachDescribed(cases, Joint(), [&](const Case&, const CJointProperties& j) {
        return DescribeJointProperties(settings, &j, kUnits, -1, nullptr, false, 4);
    });
    EXPECT_EQ(DescribeJointProperties(settings, nullptr, kUnits, 0, nullptr, true, 4), "");
    const CJointProperties j = Joint();
    EXPECT_EQ(DescribeJointProperties(settings, &j, kUnits, 305, nullptr, true, 4), "");
}

TEST(JointDescription, StagedFactorsShowAndAreCollected) {
    const CProjectSettings settings;
    CJointProperties j = Joint();
    j.staged_slip = 1;
    j.stage_factors[1].defined = 1;
    j.stage_factors[1].factors[CJointStageFactors::kNormalStiffness] = 0.5;
    std::string collected;
    const std::string text = DescribeJointProperties(settings, &j, kUnits, 2, &collected, true, 3);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Normal stiffness: 50000 MPa/m (factor = 0.5)");
    EXPECT_EQ(collected, "\nNormal stiffness: 50000 MPa/m (factor = 0.5)");
    // Staging off: the records are not looked at.
    j.staged_slip = 0;
    collected.clear();
    DescribeJointProperties(settings, &j, kUnits, 2, &collected, true, 3);
    EXPECT_EQ(collected, "");
}

TEST(LinerDescription, BeamsAndGeotextilesWithTheLinesTheirChoicesUse) {
    struct Case {
        const char* name;
        std::function<void(CLinerProperties&)> make;
        std::string expected;
    };
    const Case cases[] = {
        {"an elastic Timoshenko beam by thickness", [](CLinerProperties&) {},
         "Liner Type: Beam\nFormulation: timoshenko\nGeometry:\nThickness: 0.2 m\nElastic properties:\n"
         "Young's modulus: 30000 MPa\nPoisson's ratio: 0.2"},
        {"formulation 2, by area, plastic, with its unit weight and sliding joint",
         [](CLinerProperties& l) {
             l.formulation = 2;
             l.by_thickness = 0;
             l.material_type = CLinerProperties::kPlastic;
             l.include_unit_weight = 1;
             l.sliding_gap = 1;
             l.sliding_gap_strain = 40;
         },
         "Liner Type: Beam\nGeometry:\nArea: 0.3 m2\nMoment of Inertia: 0.001 m4\nElastic properties:\n"
         "Young's modulus: 30000 MPa\nPoisson's ratio: 0.2\nStrength parameters:\n"
         "Peak compressive strength 35 MPa\nResidual compressive strength 5 MPa\nPeak tensile strength 5 MPa\n"
         "Residual tensile strength 0 MPa\nUnit Weight of liner included in analysis\nUnit Weight: 0.024 MN/m3\n"
         "Sliding Joint Strain: 40 %"},
        {"a Bernoulli beam", [](CLinerProperties& l) { l.formulation = CLinerProperties::kBernoulli; },
         "Liner Type: Beam\nFormulation: bernoulli\nGeometry:\nThickness: 0.2 m\nElastic properties:\n"
         "Young's modulus: 30000 MPa\nPoisson's ratio: 0.2"},
        {"an elastic geotextile: three lines",
         [](CLinerProperties& l) { l.liner_type = CLinerProperties::kGeosynthetic; },
         "Liner Type: Geotextile\nElastic properties:\nTensile modulus: 0.2 MN/m"},
        {"a plastic geotextile",
         [](CLinerProperties& l) {
             l.liner_type = 5;
             l.material_type = CLinerProperties::kPlastic;
         },
         "Liner Type: Geotextile\nElastic properties:\nTensile modulus: 0.2 MN/m\nStrength parameters:\n"
         "Peak tensile strength 0.01 MN/m\nResidual tensile strength 0.001 MN/m"},
    };
    ExpectEachDescribed(cases, Liner(), [](const Case&, const CLinerProperties& l) {
        return DescribeLinerProperties(&l, kUnits, -1, nullptr, false);
    });
    EXPECT_EQ(DescribeLinerProperties(nullptr, kUnits, 0, nullptr, false), "");
}

TEST(LinerDescription, AFactorOfTheThicknessShowsAndItsUnitWeightNever) {
    CLinerProperties l = Liner();
    l.include_unit_weight = 1;
    l.staged = 1;
    l.stage_factors[0].marked = 1;
    l.stage_factors[0].factors[CLinerStageFactors::kThickness] = 1.5;
    std::string collected;
    const std::string text = DescribeLinerProperties(&l, kUnits, 0, &collected, false);
    EXPECT_NE(text.find("Thickness: 0.3 m (factor = 1.5)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nUnit Weight: 0.024 MN/m3"), std::string::npos) << text;
    EXPECT_EQ(collected, "\nThickness: 0.3 m (factor = 1.5)");
}

TEST(CompositeDescriptions, LayersAndInterfacesNameTheirRecords) {
    CProjectSettings settings;
    CModelData& tables = settings.model_data();
    tables.joints[1].name = "Slip";
    tables.joints[2].name = "Back";
    tables.liners[0].name = "Steel";
    tables.liners[3].name = "Concrete";

    CCompositeProperty lining;
    lining.SetCompositeType(4);  // two liners with a slip joint
    lining.SetJointPropertyIndex(0, 1);
    lining.SetLinerPropertyIndex(0, 3);
    lining.SetLinerPropertyIndex(1, 0);
    lining.SetLinerStageDelay(1, 2);
    EXPECT_EQ(DescribeCompositeLayers(settings, &lining),
              "Layer 1 (joint): Slip\nLayer 2 (liner): Concrete\nLayer 3 (liner): Steel with 2 stage delay");
    lining.SetJointPropertyIndex(0, 25);
    lining.SetLinerPropertyIndex(0, -1);
    EXPECT_EQ(DescribeCompositeLayers(settings, &lining),
              "Layer 1 (joint): \nLayer 2 (liner): \nLayer 3 (liner): Steel with 2 stage delay")
        << "an index outside its table names nothing";
    EXPECT_EQ(DescribeCompositeLayers(settings, nullptr), "");

    CCompositeProperty interface;
    interface.SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
    interface.SetJointPropertyIndex(0, 1);
    interface.SetJointPropertyIndex(1, 2);
    interface.SetLinerPropertyIndex(0, 3);
    EXPECT_EQ(DescribeStructuralInterface(settings, &interface),
              "Joint (positive side): Slip\nLiner: Concrete\nJoint (negative side): Back");
    interface.SetLinerPropertyIndex(0, 20);
    EXPECT_EQ(DescribeStructuralInterface(settings, &interface),
              "Joint (positive side): Slip\nLiner: \nJoint (negative side): Back");
    EXPECT_EQ(DescribeStructuralInterface(settings, &lining), "") << "of another shape";
    EXPECT_EQ(DescribeStructuralInterface(settings, nullptr), "");
}
