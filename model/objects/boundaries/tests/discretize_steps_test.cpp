/*
 * Checks the discretization steps one by one on small models whose results can be worked out by
 * hand: default regions, reported counts, user regions against custom divisions, uniform division,
 * and refusal. Each case builds its own Document, so no boundary, region or flag carries over from
 * another. Options are set in the document's setup and passed explicitly to the functions under
 * test, while the outcome is read back from the boundaries, the entity and the settings object.
 */
#include "model/objects/boundaries/discretize_steps.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"

namespace {

// The manager is declared first because entity and store are constructed with its address; being
// destroyed in reverse order, they also go before it. The setup is separate from the settings' own
// model data, so changing it affects only calls that receive it.
struct Document {
    GKT_EntityManager manager;
    CProjectSettings* settings = new CProjectSettings;
    CEnt_Discretization entity{&manager};
    CEnt_Discretization store{&manager};
    CModelData setup;
    // Discretize is not handed the settings object, yet the tests expect it to mark that object as
    // discretized, so it has to be in the manager.
    Document() { manager.add_entity(settings, false); }
};

TEST(DiscretizeSteps, DefaultRegionsComeFromExcavationsOrTheExternalBoundary) {
    {
        SCOPED_TRACE("no excavation: the external boundary with 60 nodes when below 1");
        Document doc;
        Add<CBound_External>(doc.manager, square(0, 0, 150));
        doc.setup.external_nodes = 0;
        std::string error;
        ASSERT_TRUE(SetAutomaticDiscretization(doc.entity, doc.setup, error)) << error;
        ASSERT_EQ(doc.entity.GetRegionCount(), 1);
        // The perimeter is 4 * 150 = 600, and 600 / 60 = 10.
        EXPECT_DOUBLE_EQ(doc.entity.GetRegion(0)->element_length, 10.0);
        EXPECT_EQ(doc.entity.GetRegion(0)->GetTypeName(), "External");
        EXPECT_DOUBLE_EQ(doc.entity.GetRegion(0)->gradation, 10.0);
    }
    {
        SCOPED_TRACE("one region per excavation, the total perimeter over the nodes");
        Document doc;
        Add<CBound_External>(doc.manager, square(0, 0, 150));
        Add<CBound_Excavation>(doc.manager, square(10, 10, 10));
        Add<CBound_Excavation>(doc.manager, square(50, 10, 20));
        doc.setup.excavation_nodes = 40;
        doc.setup.gradation_factor = 0.25;
        // A region left from before: the count of 2 below, not 3, shows that the defaults replace
        // what was there.
        doc.entity.AddRegion(square(0, 0, 1), 1.0, 1.0);
        std::string error;
        ASSERT_TRUE(SetAutomaticDiscretization(doc.entity, doc.setup, error)) << error;
        ASSERT_EQ(doc.entity.GetRegionCount(), 2);
        for (int r = 0; r < 2; ++r) {
            // The perimeters are 40 and 80. Both regions get the same length from their sum, 120 /
            // 40 = 3, rather than one length each.
            EXPECT_DOUBLE_EQ(doc.entity.GetRegion(r)->element_length, 120.0 / 40);
            // The gradation is the reciprocal of the factor: 1 / 0.25 = 4.
            EXPECT_DOUBLE_EQ(doc.entity.GetRegion(r)->gradation, 4.0);
            EXPECT_EQ(doc.entity.GetRegion(r)->kind, kTypeExcavation);
        }
        EXPECT_DOUBLE_EQ(doc.entity.GetDefaultGradation(), 4.0);
    }
}

TEST(DiscretizeSteps, DiscretizeReportsTheNodeCountsPerKind) {
    Document doc;
    Add<CBound_External>(doc.manager, square(0, 0, 100));
    Add<CBound_Excavation>(doc.manager, square(40, 40, 20));
    // Runs from side to side of the external boundary, 10 below the excavation.
    auto& material = *Add<CBound_Material>(doc.manager, {{0, 30}, {100, 30}});
    std::string status;
    ASSERT_TRUE(Discretize(doc.manager, doc.entity, doc.store, doc.setup, status)) << status;
    const int excavation = doc.entity.CountBoundaryElements(kTypeExcavation);
    const int external = doc.entity.CountBoundaryElements(kTypeExternal);
    // 75 nodes asked for on the excavation: 80 / (80 / 75) + 0.8 per side truncates to 18 or 19.
    EXPECT_GE(excavation, 72);
    EXPECT_LE(excavation, 76);
    // More than one element per side, so the external boundary has really been divided.
    EXPECT_GT(external, 4);
    EXPECT_EQ(status, "Discretizations:   Excavation: " + std::to_string(excavation) +
                          "  External: " + std::to_string(external) + "  Material: " +
                          std::to_string(doc.entity.CountBoundaryElements(kTypeMaterial)));
    EXPECT_TRUE(material.HasDiscretization());
    EXPECT_TRUE(doc.settings->IsDiscretized());
    // The temporary entity did the work: the document's keeps no region.
    EXPECT_EQ(doc.entity.GetRegionCount(), 0);
}

TEST(DiscretizeSteps, AdvancedSettingUsesTheUsersRegionsAndIgnoresCustomDivisions) {
    Document doc;
    auto& external = *Add<CBound_External>(doc.manager, square(0, 0, 10));
    // Marking segment 1, dividing by 2 and storing leaves a custom division with a single interior
    // point. The mark is then taken off again, so that only the store remembers it.
    external.set_segment_marked(1, 1);
    ASSERT_TRUE(doc.entity.DiscretizeByCount(2));
    doc.store.StoreCustomDivisions();
    external.set_segment_marked(1, 0);
    // Encloses the whole 10 by 10 boundary, so all four sides get the element length 1.
    ASSERT_TRUE(doc.entity.AddRegion(square(-1, -1, 12), 1.0, 1.0));

    doc.setup.advanced_discretization = 1;
    std::string status;
    ASSERT_TRUE(Discretize(doc.manager, doc.entity, doc.store, doc.setup, status)) << status;
    // A side of 10 at length 1 has 10 intervals and thus 9 interior points; the stored division
    // would have given 1. Four sides make the 40 in the status, which has no material part because
    // the model has no material boundary.
    EXPECT_EQ(external.get_segment_points(1).get_count(), 9u);
    EXPECT_EQ(status, "Discretizations:   Excavation: 0  External: 40");

    // Same document and store, only the switch differs, so the changed result comes from the
    // setting alone.
    doc.setup.advanced_discretization = 0;
    ASSERT_TRUE(Discretize(doc.manager, doc.entity, doc.store, doc.setup, status)) << status;
    EXPECT_EQ(external.get_segment_points(1).get_count(), 1u) << "the custom division is re-applied";
}

TEST(DiscretizeSteps, UniformMeshDividesByTheElementCountOfItsElementType) {
    // The settings number the element types otherwise than the mesh: 1 is the
    // six-noded triangle, 2 the four-noded quadrilateral.
    struct Case {
        int settings_element_type;
        // A hundred quadrilaterals form a 10 by 10 grid: 10 intervals, 9 interior points.
        // Triangles of equal side cover less area, so theirs are longer: 7 intervals, 6 points.
        // Midside nodes make no difference, so T6 matches T3 and Q8 matches Q4.
        std::size_t interior;  // per side of the 10 x 10 square, 100 elements
    };
    const Case cases[] = {{kSettingsElementT3, 6}, {kSettingsElementT6, 6}, {kSettingsElementQ4, 9}, {kSettingsElementQ8, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings_element_type);
        Document doc;
        auto& external = *Add<CBound_External>(doc.manager, square(0, 0, 10));
        doc.setup.mesh_type = kSettingsMeshUniform;
        doc.setup.element_type = c.settings_element_type;
        doc.setup.approximate_element_count = 100;
        std::string status;
        ASSERT_TRUE(Discretize(doc.manager, doc.entity, doc.store, doc.setup, status)) << status;
        EXPECT_EQ(external.get_segment_points(2).get_count(), c.interior);
    }
}

TEST(DiscretizeSteps, RefusedDiscretizationLeavesTheModelAsItWas) {
    struct Case {
        const char* name;
        double gradation_factor;
        bool with_boundary;
        const char* message;
    };
    // Each case has one reason to fail: the first has a boundary but a zero factor, the second a
    // valid factor but only a material line, which yields no region.
    const Case cases[] = {
        {"gradation factor zero", 0.0, true, "Gradation Factor value must be greater than zero."},
        {"no boundary to make regions from", 0.1, false, "no discretization regions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        auto& material = *Add<CBound_Material>(doc.manager, {{0, 0}, {10, 0}});
        // A division made beforehand, which lets the test tell an untouched model from one that
        // was cleared or divided anew.
        material.set_segment_points(1, {{5, 0}});
        if (c.with_boundary) Add<CBound_External>(doc.manager, square(-5, -5, 20));
        doc.setup.gradation_factor = c.gradation_factor;
        std::string status;
        EXPECT_FALSE(Discretize(doc.manager, doc.entity, doc.store, doc.setup, status));
        EXPECT_NE(status.find(c.message), std::string::npos) << status;
        // The single point is still there, so the refusal came before the old divisions were
        // replaced.
        EXPECT_EQ(material.get_segment_points(1).get_count(), 1u);
        EXPECT_FALSE(doc.settings->IsDiscretized());
    }
}

}  // namespace
