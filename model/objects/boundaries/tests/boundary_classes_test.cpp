/*
 * Checks the boundary classes on their own and the external boundary generated from excavations.
 * The first tests build objects directly and read back their codes, looks, names, perimeter and
 * copied members. The ExternalGenerationTest cases put excavations into an entity manager, let
 * CBound_External turn them into a template polygon, grow it by the expansion factor and compare
 * the vertices with values worked out from the geometry. A template without area must be refused
 * with an error text and no vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"

namespace {

TEST(BoundaryClasses, CodesAppearanceAndNamesFollowTheTable) {
    struct Case {
        std::unique_ptr<CQuarvelMeshablePoly> line;
        int type;
        bool closed;
        plat::Colour colour;
        int group;
        const char* singular;
        const char* plural;
    };
    // A plain array, because an initializer list hands out const elements and the move-only
    // unique_ptr members could not be moved from it into a vector.
    Case cases[] = {
        {std::make_unique<CBound_Excavation>(), 1002, true, 0x4B4B4B, kAnyGroup, "Excavation boundary",
         "Excavation boundaries"},
        {std::make_unique<CBound_External>(), 1003, true, 0x800080, kAnyGroup, "External boundary",
         "External boundaries"},
        {std::make_unique<CBound_Material>(), 1005, false, 0x00FF00, kAnyGroup, "Material boundary",
         "Material boundaries"},
        {std::make_unique<CBound_Stage>(), 1004, false, 0xC0C0C0, 80, "Stage boundary", "Stage boundaries"},
        {std::make_unique<CBound_Joint>(), 1007, false, 0x009DFF, kAnyGroup, "Joint boundary", "Joint boundaries"},
        {std::make_unique<CEnt_StructuralInterface>(), 1006, false, 0x808000, kAnyGroup, "Structural interface",
         "Structural interfaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.singular);
        EXPECT_EQ(c.line->get_type_code(), c.type);
        EXPECT_EQ(c.line->get_draw_order(), 2006);
        EXPECT_EQ(c.line->is_closed(), c.closed);
        EXPECT_EQ(c.line->get_line_colour(), c.colour);
        EXPECT_EQ(c.line->get_highlight_colour(), 0x0000FFu);
        EXPECT_EQ(c.line->get_vertex_colour(), 0u);
        EXPECT_EQ(c.line->get_line_width(), 3);
        EXPECT_EQ(c.line->get_group_code(), c.group);
        EXPECT_TRUE(c.line->grips_enabled());
        EXPECT_EQ(c.line->get_type_name(false), c.singular);
        EXPECT_EQ(c.line->get_type_name(true), c.plural);
        // Made by name, as the loaders and snapshots make them.
        std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject(c.line->GetRuntimeClass()->name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<CEntity*>(made.get())->get_type_code(), c.type);
    }
    EXPECT_EQ(CBound_JointMat_Helper().get_type_name(false), "");
    EXPECT_EQ(CBound_Excavation().GetKeyword(), "excavation");
}

TEST(BoundaryClasses, ExcavationIsNeverPickedInsideAndHasAPerimeter) {
    CBound_Excavation box;
    SetVertices(box, {{0, 0}, {3, 0}, {3, 4}, {0, 4}});
    // (1, 1) lies well inside the 3 by 4 box and must still be reported as not contained. The
    // perimeter below includes the closing side: 3 + 4 + 3 + 4 = 14.
    EXPECT_FALSE(box.contains_point(nullptr, 1, 1, true));
    EXPECT_DOUBLE_EQ(box.GetPerimeter(), 14.0);
    CBound_Excavation single;
    SetVertices(single, {{5, 5}});
    EXPECT_EQ(single.GetPerimeter(), 0.0);
    CBound_Material material;
    SetVertices(material, {{0, 0}, {3, 0}, {3, 4}});
    EXPECT_TRUE(material.query_capability(nullptr, nullptr, 110));
}

TEST(BoundaryClasses, CopiesKeepTheirOwnMembers) {
    CBound_External external;
    external.SetCreationType(CBound_External::kCreateHull);
    external.SetExpansionFactor(2.5);
    external.SetNumber(4);
    SetVertices(external, {{0, 0}, {1, 0}, {1, 1}});
    CBound_External copy;
    copy.copy_from(&external);
    // The creation type stays behind: the source says kCreateHull while the copy must read
    // kCreateBox. Factor, number and vertices do come across.
    EXPECT_EQ(copy.GetCreationType(), CBound_External::kCreateBox);
    EXPECT_EQ(copy.GetExpansionFactor(), 2.5);
    EXPECT_EQ(copy.GetNumber(), 4);
    EXPECT_EQ(copy.get_vertex_count(), 3);

    CBound_Joint joint;
    SetVertices(joint, {{0, 0}, {1, 0}, {2, 0}});
    joint.SetInstallStage(3);
    joint.SetMeshJointId(12);
    joint.SetEndCondition(2);
    // Segment i ends at vertex i, so this open line has the segments 1 and 2, and the property
    // goes on the one from (1, 0) to (2, 0).
    joint.SetSegmentProperty(2, 5);
    CBound_Joint joint_copy;
    joint_copy.copy_from(&joint);
    EXPECT_EQ(joint_copy.GetInstallStage(), 3);
    EXPECT_EQ(joint_copy.GetMeshJointId(), 12);
    EXPECT_EQ(joint_copy.GetEndCondition(), 2);
    EXPECT_EQ(joint_copy.GetSegmentProperty(2), 5);

    CBound_Joint fresh;
    SetVertices(fresh, {{0, 0}, {1, 0}});
    EXPECT_EQ(fresh.GetEndCondition(), 1);
    EXPECT_EQ(fresh.GetInstallStage(), 0);
    EXPECT_EQ(fresh.GetSegmentProperty(1), 0);
    const std::vector<std::uint8_t>* stages = nullptr;
    fresh.GetSegmentData(1, nullptr, &stages);
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->size(), 305u);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty manager. The manager
// takes over the excavations added to it; tests must not delete them.
class ExternalGenerationTest : public ::testing::Test {
protected:
    CBound_Excavation* AddExcavation(const CPointList& points) {
        auto* e = new CBound_Excavation;
        SetVertices(*e, points);
        manager.add_entity(e, false);
        return e;
    }
    GKT_EntityManager manager;
};

TEST_F(ExternalGenerationTest, BoxGrowsByTheFactorTimesTheSmallerSide) {
    // Far from the origin, as surveyed models are.
    const double x0 = 512000, y0 = 6.1e6;
    // The smaller side is 10 and the factor 2, so each side moves out by 20 and x runs from x0 -
    // 20 to x0 + 30. Doubles near 6.1e6 are about 1e-9 apart, well within the tolerance of 1e-6.
    AddExcavation({{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}});
    CBound_External external;
    external.SetExpansionFactor(2.0);
    std::string error;
    ASSERT_TRUE(external.CreateBox(manager, error)) << error;
    ASSERT_EQ(external.get_vertex_count(), 4);
    const CPointList expected = {{x0 + 30, y0 - 20}, {x0 + 30, y0 + 30}, {x0 - 20, y0 + 30}, {x0 - 20, y0 - 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(external.get_vertex_point(i).x, expected[std::size_t(i)].x, 1e-6);
        EXPECT_NEAR(external.get_vertex_point(i).y, expected[std::size_t(i)].y, 1e-6);
    }
    EXPECT_EQ(external.GetTemplatePoints().get_count(), 4u);
}

TEST_F(ExternalGenerationTest, CircleIsADecagonWhoseEdgesLieOutsideTheTemplate) {
    AddExcavation({{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
    CBound_External external;
    external.SetExpansionFactor(0.5);
    std::string error;
    ASSERT_TRUE(external.CreateCircle(manager, error)) << error;
    ASSERT_EQ(external.get_vertex_count(), 10);
    const CPointList& t = external.GetTemplatePoints();
    ASSERT_EQ(t.get_count(), 10u);
    // The excavation is 4 by 2 around the origin, so its corners are sqrt(2 x 2 + 1 x 1) = 2.236
    // away, the radius of the template.
    const double r = std::sqrt(5.0);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_NEAR(std::hypot(t[k].x, t[k].y), r, 1e-12);
        // atan2 answers between -pi and pi, so the expected angle is folded the same way: k = 6 is
        // 216 degrees and becomes -144.
        EXPECT_NEAR(std::atan2(t[k].y, t[k].x), std::remainder(k * 0.2 * std::numbers::pi, 2 * std::numbers::pi),
                    1e-12);
    }
    // d = 0.5 x the smaller side of the decagon's box, 2 r sin(72 degrees).
    const double d = 0.5 * 2 * r * std::sin(0.4 * std::numbers::pi);
    // Moving the edges of a regular decagon out by d keeps it regular, so each edge midpoint ends
    // up apothem + d from the centre. Here both are about 2.127, as sin 72 = cos 18 degrees, which
    // gives 4.253.
    const double apothem = r * std::cos(0.1 * std::numbers::pi);
    for (int i = 0; i < 10; ++i) {
        const DPoint a = external.get_vertex_point(i);
        const DPoint b = external.get_vertex_point((i + 1) % 10);
        const DPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_NEAR(std::hypot(m.x, m.y), apothem + d, 1e-9);
    }
}

TEST_F(ExternalGenerationTest, HullOfSeveralExcavations) {
    AddExcavation({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    AddExcavation({{1, 1}, {3, 1}, {3, 2}});  // shares the corner (1, 1)
    CBound_External external;
    std::string error;
    ASSERT_TRUE(external.CreateHull(manager, error)) << error;
    // Factor 0: the hull itself, counter-clockwise.
    EXPECT_EQ(external.get_vertex_count(), 5);
    // The hull runs (0, 0), (1, 0), (3, 1), (3, 2), (0, 1), and the shared corner (1, 1) falls
    // inside it. The cross products add up to 1 + 3 + 3 = 7, half of which is the area.
    EXPECT_FALSE(external.is_clockwise());
    EXPECT_NEAR(external.get_area(), 3.5, 1e-12);
}

TEST_F(ExternalGenerationTest, DegenerateTemplatesAreRefused) {
    CBound_External none;
    std::string error;
    EXPECT_FALSE(none.CreateBox(manager, error));
    EXPECT_FALSE(error.empty());
    AddExcavation({{0, 0}, {5, 0}, {5, 0}});  // flat: no area
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        CBound_External external;
        external.SetExpansionFactor(1.0);
        // Cleared for each mode, so that a text left by the previous one cannot pass for this
        // one's.
        error.clear();
        const bool made = type == 0   ? external.CreateBox(manager, error)
                          : type == 1 ? external.CreateCircle(manager, error)
                                      : external.CreateHull(manager, error);
        EXPECT_FALSE(made);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(external.get_vertex_count(), 0);
    }
    CPointList moved;
    // The repeated point (1, 0) makes an edge of length 0, which has no direction to take a
    // bisector from.
    EXPECT_FALSE(OffsetPolygonByBisectors({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1.0, moved));
}

}  // namespace
