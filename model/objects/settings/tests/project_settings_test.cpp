#include "model/objects/settings/project_settings.h"

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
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
    settings.analysis().SetNumStages(0);
    EXPECT_EQ(settings.analysis().GetStageCount(), 1);
    settings.analysis().SetNumStages(301);
    EXPECT_EQ(settings.analysis().GetStageCount(), 300);
}

TEST(ProjectSettings, CopiesAndIsFoundThroughSlotOneAndTheMapper) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    EXPECT_EQ(CProjectSettings::Find(manager), nullptr);
    auto* settings = new CProjectSettings;
    settings->SetDiscretized(true);
    settings->model_data().gradation_factor = 0.25;
    settings->analysis().SetHasSearchArea(true);
    settings->analysis().SetSearchArea(1, 2, 3, 4);
    manager.add_entity(settings, false);
    EXPECT_EQ(CProjectSettings::Find(manager), settings);

    CProjectSettings copy;
    copy.copy_from(settings);
    EXPECT_TRUE(copy.IsDiscretized());
    EXPECT_EQ(copy.model_data().gradation_factor, 0.25);
    double x1, y1, x2, y2;
    copy.analysis().GetSearchArea(x1, y1, x2, y2);
    EXPECT_EQ(x2, 3.0);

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
