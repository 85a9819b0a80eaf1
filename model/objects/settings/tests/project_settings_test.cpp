#include "model/objects/settings/project_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"

namespace {

class SettingsHook : public CProjectSettingsHook {
public:
    explicit SettingsHook(CProjectSettings* settings) : settings_(settings) {}
    CProjectSettings* GetProjectSettings() const override { return settings_; }

private:
    CProjectSettings* settings_;
};

TEST(ProjectSettings, IsAnInactiveEntityWithTheMeshSetUpDefaults) {
    CProjectSettings settings;
    EXPECT_EQ(settings.get_type_code(), 1017);
    EXPECT_EQ(settings.get_draw_order(), 2010);
    EXPECT_FALSE(settings.is_active());
    EXPECT_FALSE(settings.IsDiscretized());
    EXPECT_FALSE(settings.HasLoads());
    EXPECT_FALSE(settings.HasNodalForces());
    EXPECT_FALSE(settings.HasNodalSprings());
    EXPECT_EQ(settings.GetCaption(), "QUARVEL - A FINITE ELEMENT ANALYSIS PACKAGE");
    const CModelData& m = settings.model_data();
    EXPECT_EQ(m.approximate_element_count, 1500);
    EXPECT_EQ(m.expansion_factor, 3.0);
    EXPECT_EQ(m.mesh_type, 0);
    EXPECT_EQ(m.element_type, 0);
    EXPECT_EQ(m.excavation_nodes, 75);
    EXPECT_EQ(m.external_nodes, 60);
    EXPECT_EQ(m.gradation_factor, 0.1);
    EXPECT_EQ(m.advanced_discretization, 0);
    EXPECT_EQ(m.default_exterior_condition, 0);
    EXPECT_EQ(settings.analysis().GetStageCount(), 1);
    EXPECT_EQ(settings.analysis().GetAnalysisType(), 0);
    EXPECT_FALSE(settings.analysis().IsStrengthReduction());
    EXPECT_FALSE(settings.analysis().HasSearchArea());
}

TEST(ProjectSettings, IsFoundThroughSlotOneAndTheMapper) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    EXPECT_EQ(CProjectSettings::Find(manager), nullptr);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);
    EXPECT_EQ(CProjectSettings::Find(manager), settings);

    GKT_ViewMapper mapper;
    EXPECT_EQ(CProjectSettings::Of(&mapper), nullptr);
    EXPECT_EQ(CModelDisplayOptions::Of(&mapper), nullptr);
    SettingsHook hook(settings);
    CModelDisplayOptions options;
    mapper.set_hook(&options, 0, true);
    mapper.set_hook(&hook, 1, true);
    EXPECT_EQ(CProjectSettings::Of(&mapper), settings);
    EXPECT_EQ(CModelDisplayOptions::Of(&mapper), &options);
}

TEST(ProjectSettings, DistributedLoadsAreKeptByGroupIdAndCopied) {
    CProjectSettings settings;
    EXPECT_TRUE(settings.distributed_loads().empty());
    EXPECT_EQ(settings.FindDistributedLoad(3), nullptr);
    CDistributedLoad load;
    load.magnitude1 = 2.5;
    settings.SetDistributedLoad(3, load);
    load.magnitude1 = 7.0;
    settings.SetDistributedLoad(1, load);
    load.magnitude1 = 9.0;
    settings.SetDistributedLoad(3, load);  // replaces the entry
    ASSERT_EQ(settings.distributed_loads().size(), 2u);
    EXPECT_EQ(settings.FindDistributedLoad(3)->magnitude1, 9.0);

    CProjectSettings copy;
    copy.copy_from(&settings);
    ASSERT_NE(copy.FindDistributedLoad(1), nullptr);
    EXPECT_EQ(copy.FindDistributedLoad(1)->magnitude1, 7.0);
    EXPECT_EQ(copy.distributed_loads().size(), 2u);
}

// A new model as the document makes it: the settings' defaults applied
// again in the document's unit system.
TEST(ProjectSettings, NewModelDefaultsInTheUnitSystem) {
    struct Case {
        int system;
        double modulus, cohesion, shear_modulus, sigma, unit_weight, water, liner_thickness;
    };
    // Metric MPa is never rounded; the others are converted and rounded to
    // the stated decimals (modulus 0, cohesion and sigma 1, G12 2, unit
    // weight 4, water 5). kPa and psf have no large stress unit.
    const Case cases[] = {
        {kUnitsMetricMPa, 20000, 10.5, 8333.33, 10.0, 0.027, 0.00981, 0.1},
        {kUnitsMetricKPa, 20000, 10.5, 8333.33, 10, 27, 9.81, 0.1},
        {kUnitsImperialPsf, 417709, 219.3, 174045.22, 208.9, 171.8788, 62.44929, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const GKT_Units units(c.system);
        CProjectSettings s;
        s.ApplyUnitSystemDefaults(units);
        s.groundwater().ApplyUnitDefaults(units);
        const CModelData& t = s.model_data();
        const CMaterialProperties& m = t.materials[0];
        EXPECT_DOUBLE_EQ(m.youngs_modulus, c.modulus);
        EXPECT_DOUBLE_EQ(m.e1, c.modulus);
        EXPECT_DOUBLE_EQ(m.peak_cohesion, c.cohesion);
        EXPECT_DOUBLE_EQ(m.residual_cohesion, c.cohesion);
        EXPECT_DOUBLE_EQ(m.shear_modulus, c.shear_modulus);
        EXPECT_DOUBLE_EQ(m.unit_weight, c.unit_weight);
        EXPECT_DOUBLE_EQ(m.own_constant.sigma1, c.sigma);
        EXPECT_DOUBLE_EQ(s.loading().constant.sigma1, c.sigma);
        EXPECT_DOUBLE_EQ(s.loading().constant.sigma_z, c.sigma);
        EXPECT_DOUBLE_EQ(s.loading().gravity.unit_weight, c.unit_weight);
        EXPECT_DOUBLE_EQ(s.groundwater().unit_weight_of_water, c.water);
        EXPECT_DOUBLE_EQ(t.liners[19].thickness, c.liner_thickness);

        // Names, colours, stages and load split do not depend on the units.
        ASSERT_EQ(t.materials.size(), 40u);
        EXPECT_EQ(t.liners.size(), 20u);
        EXPECT_EQ(t.joints.size(), 20u);
        EXPECT_EQ(t.bolts.size(), 20u);
        EXPECT_EQ(t.composite_properties.size(), 20u);
        EXPECT_EQ(t.structural_properties.size(), 20u);
        EXPECT_EQ(t.materials[39].name, "Material 40");
        EXPECT_EQ(t.materials[20].colour, t.materials[0].colour);
        EXPECT_NE(t.materials[19].colour, t.materials[0].colour);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(t.composite_properties[std::size_t(i)].colour, t.bolts[std::size_t(i)].colour);
        EXPECT_EQ(t.bolts[6].colour, t.bolts[0].colour);
        EXPECT_EQ(t.structural_properties[4].name, "Structural 5");
        EXPECT_EQ(s.analysis().GetStageCount(), 1);
        EXPECT_EQ(s.analysis().GetStageName(0), "Stage 1");
        EXPECT_EQ(s.loading().LoadSplitFactors(), std::vector<double>{1.0});
        EXPECT_EQ(t.mesh_type, kSettingsMeshGraded);
        EXPECT_EQ(t.element_type, kSettingsElementT3);
    }
}

// Each case changes one setting; the copy must carry it.
TEST(ProjectSettings, CopyCarriesEverySetting) {
    using Change = std::function<void(CProjectSettings&)>;
    const std::vector<std::pair<const char*, Change>> cases = {
        {"nodal forces", [](CProjectSettings& s) { s.SetHasNodalForces(true); }},
        {"loads", [](CProjectSettings& s) { s.SetHasLoads(true); }},
        {"discretized", [](CProjectSettings& s) { s.SetDiscretized(true); }},
        {"nodal springs", [](CProjectSettings& s) { s.SetHasNodalSprings(true); }},
        {"stage names", [](CProjectSettings& s) { s.analysis().SetStageNames({"Open cut"}); }},
        {"reset stages", [](CProjectSettings& s) { s.analysis().SetDisplacementResetStages({2}); }},
        {"company", [](CProjectSettings& s) { s.analysis().SetCompany("Orvexa"); }},
        {"search area", [](CProjectSettings& s) { s.analysis().SetSearchArea(1, 2, 3, 4); }},
        {"load steps", [](CProjectSettings& s) { s.analysis().SetLoadSteps(7); }},
        {"seismic", [](CProjectSettings& s) { s.loading().SetSeismicCoefficients(0.1, 0.05); }},
        {"load split", [](CProjectSettings& s) { s.loading().SetLoadSplitFactor(2, 0.5); }},
        {"gravity", [](CProjectSettings& s) { s.loading().gravity.effective_ratios = true; }},
        {"mesh set-up", [](CProjectSettings& s) { s.model_data().element_type = kSettingsElementQ8; }},
        {"material stage factor",
         [](CProjectSettings& s) { s.model_data().materials[39].stage_factors[304].Factor(70) = 0.5; }},
        {"material piezometric line",
         [](CProjectSettings& s) { s.model_data().materials[3].SetStagePiezoNumber(9, 2); }},
        {"hydraulic record", [](CProjectSettings& s) { s.model_data().materials[1].GetHydraulic().ks = 1e-5; }},
        {"liner stage factor", [](CProjectSettings& s) { s.model_data().liners[19].stage_factors[100].marked = 1; }},
        {"joint stage", [](CProjectSettings& s) { s.model_data().joints[5].stage_factors[7].slip_allowed = 1; }},
        {"bolt bulges", [](CProjectSettings& s) { s.model_data().bolts[2].SetBulges({10, 90}); }},
        {"composite", [](CProjectSettings& s) { s.model_data().composite_properties[0].SetLinerStageDelay(3, 2); }},
        {"structural colour", [](CProjectSettings& s) { s.model_data().structural_colours[19] = 7; }},
        {"piezometric numbers", [](CProjectSettings& s) { s.groundwater().Reserve(4); }},
        {"user function",
         [](CProjectSettings& s) { s.groundwater().user_functions.push_back({"Clay", {{1, 2, {0, 0, 0}}}}); }},
        {"groundwater method",
         [](CProjectSettings& s) { s.groundwater().method = CGroundwaterSettings::kFiniteElement; }},
        {"distributed load", [](CProjectSettings& s) { s.SetDistributedLoad(4, CDistributedLoad()); }},
    };
    const CProjectSettings fresh;
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        CProjectSettings original;
        change(original);
        ASSERT_FALSE(original.SameSettings(fresh));
        CProjectSettings copy;
        copy.copy_from(&original);
        EXPECT_TRUE(copy.SameSettings(original));
    }
}

TEST(BoltPatternParams, DefaultsOfANewDocument) {
    const CBoltPatternParams p;
    EXPECT_EQ(p.kind, CBoltPatternParams::kNormal);
    EXPECT_EQ(p.angle, 0.0);
    EXPECT_EQ(p.length, 2.0);
    EXPECT_EQ(p.spacing, 1.0);
    EXPECT_EQ(p.property_index, 0);
    EXPECT_EQ(p.bolt_type, 0);
    EXPECT_EQ(p.install_stage, 0);
    EXPECT_EQ(p.remove_stage, 305);
    EXPECT_EQ(p.remove, 0);
    EXPECT_EQ(p.flip, 0);
}

TEST(ModelDisplayOptions, DefaultsOfTheView) {
    const CModelDisplayOptions o;
    EXPECT_EQ(o.boundary_line_width, 3);
    EXPECT_EQ(o.liner_line_width, 7);
    EXPECT_FALSE(o.discretizations_with_mesh);
    EXPECT_TRUE(o.distributed_loads);
    EXPECT_TRUE(o.relative_load_sizes);
    EXPECT_EQ(o.load_scale_factor, 1.0);
    EXPECT_TRUE(o.joint_end_conditions);
    EXPECT_FALSE(o.structural_orientations);
    EXPECT_FALSE(o.expand_structural_interface);
    EXPECT_FALSE(o.stage_drawing_disabled);
    EXPECT_TRUE(o.ponded_water);
    EXPECT_TRUE(o.water_pressure_grid);
    EXPECT_FALSE(o.show_grid_values);
    EXPECT_TRUE(o.material_region_mesh);
}

}  // namespace
