#include "report/describers/material_description.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "model/objects/settings/project_settings.h"
#include "report/describers/tests/describer_cases.h"

namespace {

using describer_cases::ExpectEachDescribed;
using describer_cases::kUnits;

// An elastic isotropic Mohr-Coulomb material of round values, loaded by the
// field stress only.
CMaterialProperties Material() {
    CMaterialProperties m;
    m.name = "Clay";
    m.initial_loading = CMaterialProperties::kLoadingFieldStress;
    m.unit_weight = 0.027;
    m.youngs_modulus = 10000;
    m.poisson = 0.3;
    m.shear_modulus = 4000;
    m.tensile_strength = 0;
    m.peak_friction = 35;
    m.peak_cohesion = 0.5;
    m.dilation = 5;
    m.residual_friction = 30;
    m.residual_cohesion = 0.1;
    return m;
}

std::string Describe(const CProjectSettings& settings, const CMaterialProperties& m, int groups, int stage = -1,
                     std::string* changed = nullptr, bool compare_with_base = false, const DPoint* point = nullptr) {
    constexpr double kNone = std::numeric_limits<double>::max();
    return DescribeMaterialProperties(settings, &m, kUnits, stage, changed, compare_with_base, groups, point, kNone,
                                      kNone);
}

}  // namespace

TEST(MaterialDescription, NoMaterialNoGroupsOrAStagePastTheLastDescribeNothing) {
    const CProjectSettings settings;
    const CMaterialProperties m = Material();
    EXPECT_EQ(DescribeMaterialProperties(settings, nullptr, kUnits, 0, nullptr, true, 7, nullptr, 0, 0), "");
    EXPECT_EQ(Describe(settings, m, 7, 305), "");
    EXPECT_EQ(Describe(settings, m, 0), "");
    EXPECT_NE(Describe(settings, m, 7, 304), "");
}

TEST(MaterialDescription, ABodyForceMohrCoulombMaterialHasFiveLoadingAndElasticLines) {
    const CProjectSettings settings;
    CMaterialProperties m = Material();
    m.initial_loading = CMaterialProperties::kLoadingBodyForce;
    EXPECT_EQ(Describe(settings, m, kDescribeLoadingAndElastic),
              "Initial element loading: body force only\n"
              "Unit weight: 0.027 MN/m3\n"
              "Elastic type: isotropic\n"
              "Young's modulus: 10000 MPa\n"
              "Poisson's ratio: 0.3 ");
}

TEST(MaterialDescription, EachElasticTypeAndCriterionWithItsOwnLines) {
    struct Case {
        const char* name;
        std::function<void(CMaterialProperties&)> make;
        int groups;
        std::string expected;
    };
    const Case cases[] = {
        {"isotropic Cam-Clay with its shear modulus",
         [](CMaterialProperties& m) { m.failure_criterion = CMaterialProperties::kCamClay; },
         kDescribeLoadingAndElastic,
         "Initial element loading: field stress only\nElastic type: isotropic\nShear modulus: 4000 MPa"},
        {"modified Cam-Clay with its Poisson's ratio",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kModifiedCamClay;
             m.cam_clay_poisson_given = 1;
             m.initial_loading = CMaterialProperties::kLoadingNone;
         },
         kDescribeLoadingAndElastic, "No initial element loading\nElastic type: isotropic\nPoisson's ratio: 0.3 "},
        {"transversely isotropic",
         [](CMaterialProperties& m) {
             m.elastic_type = CMaterialProperties::kTransverselyIsotropic;
             m.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
             m.anisotropy_angle = 30;
             m.e1 = 9000;
             m.e2 = 3000;
             m.nu12 = 0.2;
             m.nu1z = 0.25;
         },
         kDescribeLoadingAndElastic,
         "Initial element loading: field stress & body force\nUnit weight: 0.027 MN/m3\n"
         "Elastic type: transversely isotropic\nShear modulus (G12): 4000 MPa\n"
         "Angle (counter-clockwise from horizontal to E1): 30 degrees\nYoung's modulus (E1 and Ez): 9000 MPa\n"
         "Young's modulus (E2): 3000 MPa\nPoisson's ratio (v12): 0.2 \nPoisson's ratio (v and v1z): 0.25 "},
        {"orthotropic, an unknown loading code",
         [](CMaterialProperties& m) {
             m.elastic_type = CMaterialProperties::kOrthotropic;
             m.initial_loading = 9;
             m.e1 = 9000;
             m.e2 = 3000;
             m.ez = 2000;
             m.nu12 = 0.2;
             m.nu1z = 0.25;
             m.nu2z = 0.35;
         },
         kDescribeLoadingAndElastic,
         "Elastic type: orthotropic\nShear modulus (G12): 4000 MPa\n"
         "Angle (counter-clockwise from horizontal to E1): 0 degrees\nYoung's modulus (E1): 9000 MPa\n"
         "Young's modulus (E2): 3000 MPa\nYoung's modulus (EZ): 2000 MPa\nPoisson's ratio (v12): 0.2 \n"
         "Poisson's ratio (v2): 0.25 \nPoisson's ratio (v2z): 0.35 "},
        {"an elastic isotropic Mohr-Coulomb material has no residual values", [](CMaterialProperties&) {},
         kDescribeStrength,
         "Failure criterion: Mohr-Coulomb\nTensile strength: 0 MPa\nPeak friction angle: 35 degrees\n"
         "Peak cohesion: 0.5 MPa\nMaterial type: Elastic"},
        {"a plastic isotropic Mohr-Coulomb material",
         [](CMaterialProperties& m) { m.material_type = CMaterialProperties::kPlastic; }, kDescribeStrength,
         "Failure criterion: Mohr-Coulomb\nTensile strength: 0 MPa\nPeak friction angle: 35 degrees\n"
         "Peak cohesion: 0.5 MPa\nMaterial type: Plastic\nDilation Angle: 5 degrees\n"
         "Residual Friction Angle: 30 degrees\nResidual Cohesion: 0.1 MPa"},
        {"a transversely isotropic Mohr-Coulomb material is elastic whatever its type",
         [](CMaterialProperties& m) {
             m.elastic_type = CMaterialProperties::kTransverselyIsotropic;
             m.material_type = CMaterialProperties::kPlastic;
         },
         kDescribeStrength,
         "Failure criterion: Mohr-Coulomb\nTensile strength: 0 MPa\nPeak friction angle: 35 degrees\n"
         "Peak cohesion: 0.5 MPa\nMaterial type: Elastic"},
        {"Duncan-Chang: its type from the material type alone",
         [](CMaterialProperties& m) {
             m.elastic_type = CMaterialProperties::kDuncanChang;
             m.material_type = CMaterialProperties::kPlastic;
             m.dc_atmospheric_pressure = 0.1013;
         },
         kDescribeLoadingAndElastic | kDescribeStrength,
         "Initial element loading: field stress only\nElastic type: Duncan-Chang Hyperbolic\nModulus Number: 600 \n"
         "Constant Poisson ratio\nPoisson's Ratio: 0.25 \nModulus exp (n): 0.7 \n"
         "Atmospheric Pressure: 0.1013 MPa\nFailure Ratio (Rf): 0.9 \nUnloading Modulus Number: 600 \n"
         "Failure criterion: Mohr-Coulomb\nTensile strength: 0 MPa\nPeak friction angle: 35 degrees\n"
         "Peak cohesion: 0.5 MPa\nMaterial type: Plastic"},
        {"Duncan-Chang with a stress-dependent Poisson's ratio",
         [](CMaterialProperties& m) {
             m.elastic_type = CMaterialProperties::kDuncanChang;
             m.dc_variable_poisson = 1;
             m.dc_atmospheric_pressure = 0.1013;
         },
         kDescribeLoadingAndElastic,
         "Initial element loading: field stress only\nElastic type: Duncan-Chang Hyperbolic\nModulus Number: 600 \n"
         "Stress dependent Poisson ratio\nBulk Modulus Number: 500 \nBulk Modulus exp. (m): 0.5 \n"
         "Modulus exp (n): 0.7 \nAtmospheric Pressure: 0.1013 MPa\nFailure Ratio (Rf): 0.9 \n"
         "Unloading Modulus Number: 600 "},
        {"a plastic Drucker-Prager material ends with its tensile strength",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kDruckerPrager;
             m.material_type = CMaterialProperties::kPlastic;
             m.dp_dilation = 0.1;
             m.dp_residual_q = 0.4;
             m.dp_residual_k = 2;
             m.dp_tensile_strength = 0.2;
         },
         kDescribeStrength,
         "Failure criterion: Drucker-Prager\nMaterial type: Plastic\nDilation Parameter: 0.1 \n"
         "q parameter (peak): 0.5 \nk parameter (peak): 3 MPa\nResidual q parameter: 0.4 \n"
         "Residual k parameter: 2 MPa\nTensile strength: 0.2 MPa"},
        {"an elastic Drucker-Prager material",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kDruckerPrager;
             m.dp_tensile_strength = 0.2;
         },
         kDescribeStrength,
         "Failure criterion: Drucker-Prager\nMaterial type: Elastic\nq parameter (peak): 0.5 \n"
         "k parameter (peak): 3 MPa\nTensile strength: 0.2 MPa"},
        {"Hoek-Brown on an orthotropic material: elastic, no residual values, no colon after the strength",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kHoekBrown;
             m.elastic_type = CMaterialProperties::kOrthotropic;
             m.material_type = CMaterialProperties::kPlastic;
         },
         kDescribeStrength,
         "Failure criterion: Hoek-Brown\nMaterial type: Elastic\nCompressive strength 100 MPa\nmb parameter: 1 \n"
         "s parameter: 0.001 "},
        {"a plastic generalized Hoek-Brown material with its irregular formats",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kGeneralizedHoekBrown;
             m.material_type = CMaterialProperties::kPlastic;
             m.ghb_dilation = 0.2;
         },
         kDescribeStrength,
         "Failure Criterion: Generalized Hoek-Brown\nMaterial type: Plastic\nDilation Parameter 0.2 \n"
         "Compressive strength: 100 MPa\nmb parameter: 1 \ns parameter: 0.001 \na parameter: 0.5 \n"
         "Residual mb parameter: 1 \nResidual s parameter: 0.001 \nResidual a parameter: 0.5 "},
        {"Cam-Clay with Gamma and the preconsolidation stress",
         [](CMaterialProperties& m) {
             m.failure_criterion = CMaterialProperties::kCamClay;
             m.cam_clay_n_given = 0;
             m.cam_clay_ocr_given = 0;
         },
         kDescribeStrength,
         "Failure criterion: Cam-Clay\nCritical State Slope: 1.3 \nGamma: 2.5 \nKappa: 0.025 \n"
         "Preconsolidation Stress: 0.2 MPa\nLambda: 0.15 "},
        {"modified Cam-Clay with N and the overconsolidation ratio",
         [](CMaterialProperties& m) { m.failure_criterion = CMaterialProperties::kModifiedCamClay; }, kDescribeStrength,
         "Failure criterion: Modified Cam-Clay\nCritical State Slope: 1.3 \nN: 2.61 \nKappa: 0.025 \n"
         "Overconsolidation Ratio: 2 \nLambda: 0.15 "},
        {"an unknown criterion has no strength lines", [](CMaterialProperties& m) { m.failure_criterion = 11; },
         kDescribeStrength, ""},
    };
    const CProjectSettings settings;
    ExpectEachDescribed(cases, Material(),
                        [&](const Case& c, const CMaterialProperties& m) { return Describe(settings, m, c.groups); });
}

TEST(MaterialDescription, AFactorShowsAgainstTheBaseOrThePreviousStageAndIsCollected) {
    const CProjectSettings settings;
    CMaterialProperties m = Material();
    m.stage_factors_on = 1;
    m.stage_factors[2].marked = 1;
    m.stage_factors[2].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
    m.stage_factors[4].marked = 1;
    m.stage_factors[4].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
    m.stage_factors[4].Factor(CMaterialStageFactors::kPoisson) = 1.2;
    const std::string halved = "Young's modulus: 5000 MPa (factor = 0.5)";
    struct Case {
        const char* name;
        int stage;
        bool compare_with_base;
        std::string modulus_line;
        std::string collected;
    };
    const Case cases[] = {
        {"base values never show a factor", -1, true, "Young's modulus: 10000 MPa", ""},
        {"before any marked stage", 1, true, "Young's modulus: 10000 MPa", ""},
        {"against the base", 2, true, halved, "\n" + halved},
        {"in force in later stages, against the base", 3, true, halved, "\n" + halved},
        {"against the default before the first marked stage", 2, false, halved, "\n" + halved},
        {"the same factor as the stage before", 4, false, "Young's modulus: 5000 MPa",
         "\nPoisson's ratio: 0.36  (factor = 1.2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string collected;
        const std::string text =
            Describe(settings, m, kDescribeLoadingAndElastic, c.stage, &collected, c.compare_with_base);
        EXPECT_NE(text.find(c.modulus_line + "\n"), std::string::npos) << text;
        EXPECT_EQ(collected, c.collected);
    }
}

TEST(MaterialDescription, GroundwaterLinesFollowTheSettingsMethod) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(5);
    settings.analysis().SetStageNames({"Dig", "Stage 2", "Line", "Stage 4", "Fill"});
    settings.groundwater().user_functions.push_back({"Clay curve", {}});
    struct Case {
        const char* name;
        int method;
        std::function<void(CMaterialProperties&)> make;
        int stage;
        std::string expected;
    };
    const auto staged = [](CMaterialProperties& m) {
        m.staged_piezo = 1;
        for (const auto& [stage, line] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 0}, {4, 0}})
            m.SetStagePiezoNumber(stage, line);
        m.hu_type = 1;
    };
    const auto hydraulic = [](int model, int function) {
        return [model, function](CMaterialProperties& m) {
            m.GetHydraulic().model = model;
            m.GetHydraulic().function_index = function;
        };
    };
    const std::string k_lines = "\n    K2/K1: 1 \n    K Angle: 0 degrees";
    const Case cases[] = {
        {"piezometric lines by stage: one line per run", CGroundwaterSettings::kPiezometricLines, staged, -1,
         "Dig: Piezo to use: 1\nLine: Piezo to use: 2\nStage 4: Piezo to use: None\nHu Type: Auto"},
        {"piezometric lines by stage, in a stage", CGroundwaterSettings::kPiezometricLines, staged, 2,
         "Piezo to use: 2 (in Line)\nHu Type: Auto"},
        {"piezometric lines by stage, none in the stage", CGroundwaterSettings::kPiezometricLines, staged, 4,
         "Piezo to use: None (in Fill)\nHu Type: Auto"},
        {"one piezometric line and a custom Hu", CGroundwaterSettings::kPiezometricLines,
         [](CMaterialProperties& m) {
             m.SetStagePiezoNumber(0, 3);
             m.hu = 0.8;
         },
         -1, "Piezo to use: 3\nHu Type: Custom\nHu value: 0.8 "},
        {"no piezometric line: Ru and no Hu", CGroundwaterSettings::kPiezometricLines,
         [](CMaterialProperties& m) { m.ru = 0.2; }, -1, "Piezo to use: None\nRu value: 0.2 "},
        {"a grid", CGroundwaterSettings::kPressureHeadGrid, [](CMaterialProperties& m) { m.use_grid_values = 0; }, -1,
         "Use Grid Values: no\nRu value: 0 "},
        {"simple", CGroundwaterSettings::kFiniteElement, hydraulic(CHydraulicProperty::kSimple, -1), -1,
         "Hydraulic model: Simple\n    Ks: 1e-07 m/s" + k_lines},
        {"Fredlund and Xing", CGroundwaterSettings::kFiniteElement, hydraulic(CHydraulicProperty::kFredlundXing, -1),
         -1, "Hydraulic model: Fredlund and Xing\n    A: 10 \n    B: 4 \n    C: 8 \n    Ks: 1e-07 m/s" + k_lines},
        {"van Genuchten, m from n", CGroundwaterSettings::kFiniteElement,
         hydraulic(CHydraulicProperty::kVanGenuchten, -1), -1,
         "Hydraulic model: van Genuchten\n    Alpha: 14.5 1/m\n    n: 2.68 \n    m: 0.626866 (calculated from n)\n"
         "    Ks: 1e-07 m/s" +
             k_lines},
        {"van Genuchten, custom m", CGroundwaterSettings::kFiniteElement,
         [](CMaterialProperties& m) {
             m.GetHydraulic().model = CHydraulicProperty::kVanGenuchten;
             m.GetHydraulic().user_m = true;
             m.GetHydraulic().van_genuchten_m = 0.5;
         },
         -1,
         "Hydraulic model: van Genuchten\n    Alpha: 14.5 1/m\n    n: 2.68 \n    m: 0.5 (custom m)\n"
         "    Ks: 1e-07 m/s" +
             k_lines},
        {"van Genuchten, no m for a zero n factor", CGroundwaterSettings::kFiniteElement,
         [](CMaterialProperties& m) {
             m.GetHydraulic().model = CHydraulicProperty::kVanGenuchten;
             m.hydraulic_stage_factors_on = 1;
             m.hydraulic_stage_factors[1].active = 1;
             m.hydraulic_stage_factors[1].factors[CHydraulicStageFactors::kVanGenuchtenN] = 0;
         },
         1, "Hydraulic model: van Genuchten\n    Alpha: 14.5 1/m\n    n: 0  (factor = 0)\n    Ks: 1e-07 m/s" + k_lines},
        {"Brooks and Corey", CGroundwaterSettings::kFiniteElement, hydraulic(CHydraulicProperty::kBrooksCorey, -1), -1,
         "Hydraulic model: Brooks and Corey\n    Pore Size Index: 1 \n    Bubbling Pressure: 2 MPa\n"
         "    Ks: 1e-07 m/s" +
             k_lines},
        {"user defined", CGroundwaterSettings::kFiniteElement, hydraulic(CHydraulicProperty::kCustom, 0), -1,
         "Hydraulic Model: User Defined - Clay curve" + k_lines},
        {"user defined without a function", CGroundwaterSettings::kFiniteElement,
         hydraulic(CHydraulicProperty::kCustom, -1), -1, k_lines.substr(1)},
        {"user defined past the functions", CGroundwaterSettings::kFiniteElement,
         hydraulic(CHydraulicProperty::kCustom, 1), -1, k_lines.substr(1)},
        {"Gardner", CGroundwaterSettings::kFiniteElement, hydraulic(CHydraulicProperty::kGardner, -1), -1,
         "Hydraulic model: Gardner\n    a: 0.1 \n    n: 3 \n    Ks: 1e-07 m/s" + k_lines},
        {"an unknown model", CGroundwaterSettings::kFiniteElement, hydraulic(8, -1), -1, "    Ks: 1e-07 m/s" + k_lines},
    };
    ExpectEachDescribed(cases, Material(), [&](const Case& c, const CMaterialProperties& m) {
        settings.groundwater().method = c.method;
        return Describe(settings, m, kDescribeGroundwater, c.stage, nullptr, true);
    });
}

TEST(MaterialDescription, AGroundwaterOnlyModelShowsOnlyItsGroundwater) {
    CProjectSettings settings;
    settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
    settings.groundwater().stress_with_groundwater = 0;
    const std::string text = Describe(settings, Material(), kDescribeAll);
    EXPECT_EQ(text.rfind("Hydraulic model: Simple", 0), 0u) << text;
    settings.groundwater().stress_with_groundwater = 1;
    EXPECT_EQ(Describe(settings, Material(), kDescribeAll).rfind("Initial element loading", 0), 0u);
}

TEST(MaterialDescription, UnsaturatedStrengthOnlyForMohrCoulombUnderFiniteElementWater) {
    CProjectSettings settings;
    CMaterialProperties m = Material();
    m.unsaturated_friction = 15;
    m.air_entry_value = 0.01;
    const std::string lines = "\nUnsaturated Shear Strength Angle: 15 degrees\nAir Entry Value: 0.01 MPa";
    const auto ends_with_unsaturated = [&] {
        const std::string text = Describe(settings, m, kDescribeStrength);
        return text.size() > lines.size() && text.compare(text.size() - lines.size(), lines.size(), lines) == 0;
    };
    EXPECT_FALSE(ends_with_unsaturated());
    settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
    EXPECT_TRUE(ends_with_unsaturated());
    m.failure_criterion = CMaterialProperties::kHoekBrown;
    EXPECT_FALSE(ends_with_unsaturated());
    m.elastic_type = CMaterialProperties::kDuncanChang;
    EXPECT_TRUE(ends_with_unsaturated());
}

TEST(MaterialDescription, DatumBlocksWithTheirPointLinesAndTheHeadingOnChangedLines) {
    CProjectSettings settings;
    CMaterialProperties m = Material();
    m.material_type = CMaterialProperties::kPlastic;
    m.datum_on = 1;
    m.datum_cohesion = {4500010.5, 0.01, 2.0, 0.005, 1.0, 1, 1, 0};
    const std::string block =
        "Datum Dependent Cohesion\n    Cohesion at Datum (peak): 0.5 MPa\n    Cohesion at Datum (residual): 0.1 MPa\n"
        "    Datum: 4500010.5 m\n    Change (peak): 0.01 MPa/m\n    Cutoff (peak): 2 MPa\n"
        "    Change (residual): 0.005 MPa/m";
    const DPoint point{512345.678, 4500000.25};
    struct Case {
        const char* name;
        const DPoint* point;
        std::string ending;
    };
    const Case cases[] = {
        {"the report: no point", nullptr, block},
        {"a data tip at real-world coordinates", &point,
         block + "\n    Peak Cohesion (at y=4500000.25 m): 0.6025 MPa\n"
                 "    Residual Cohesion (at y=4500000.25 m): 0.15125 MPa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Describe(settings, m, kDescribeStrength, -1, nullptr, true, c.point);
        ASSERT_GE(text.size(), c.ending.size());
        EXPECT_EQ(text.substr(text.size() - c.ending.size()), c.ending);
    }

    // A changed modulus change is collected with the block's heading.
    m.datum_modulus = {-20.0, 100.0, 0.0, 0.0, 0.0, 1, 0, 0};
    m.stage_factors_on = 1;
    m.stage_factors[1].marked = 1;
    m.stage_factors[1].Factor(CMaterialStageFactors::kModulusChange) = 2;
    std::string collected;
    const std::string text = Describe(settings, m, kDescribeStrength, 1, &collected, false);
    const std::string changed = "Datum Dependent Modulus, Change: 200 MPa/m (factor = 2)";
    EXPECT_NE(text.find("Datum Dependent Modulus\n    Modulus at Datum: 10000 MPa\n    Datum: -20 m\n" + changed),
              std::string::npos)
        << text;
    EXPECT_EQ(collected, "\n" + changed);
}

TEST(MaterialDescription, ValuesOfADamagedRecordPrintAsTheyAre) {
    const CProjectSettings settings;
    CMaterialProperties m = Material();
    m.youngs_modulus = std::nan("");
    m.poisson = std::numeric_limits<double>::infinity();
    const std::string text = Describe(settings, m, kDescribeLoadingAndElastic);
    EXPECT_NE(text.find("Young's modulus: nan MPa\nPoisson's ratio: inf "), std::string::npos) << text;
}
