/*
 * Checks the ground elevation labels as a list of texts and as lines drawn on a canvas. The
 * fixture puts project settings with a gravity field at elevation 12 into an entity manager, and
 * CEnt_GroundElevation finds them through that manager. Tests then give single materials their own
 * elevation, or switch to the actual ground surface, which removes every line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

class GroundElevationTest : public ::testing::Test {
protected:
    GroundElevationTest() {
        // The fixture keeps a plain pointer to edit the settings after the manager has them, and
        // never deletes it itself.
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->loading().field_stress_type = CLoadingSettings::kGravityFieldStress;
        settings->loading().gravity.ground_elevation = 12;
    }
    // Gives one material, counted from 0, its own elevation. The flag has to be set as well as the
    // value, and the name appears in the label.
    void Custom(int material, double elevation, const char* name) {
        CMaterialProperties& m = settings->model_data().materials[std::size_t(material)];
        m.SetCustomFieldStress(true);
        m.own_gravity.ground_elevation = elevation;
        m.name = name;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : CEnt_GroundElevation::ElevationLines(settings, "m")) texts.push_back(line.text);
        return texts;
    }

    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
};

}  // namespace

TEST_F(GroundElevationTest, GroupsEqualElevationsInOrderOfFirstAppearance) {
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ground Elevation : 12 m"}));
    // Materials 3 and 9 share 7.5, so their names are joined on one line. Rock, though between
    // them in the list, comes after that line because 7.5 appeared first.
    Custom(3, 7.5, "Sand");
    Custom(5, 2, "Rock");
    Custom(9, 7.5, "Clay");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ground Elevation : 12 m", "Ground Elevation : 7.5 m for Sand, Clay",
                                                 "Ground Elevation : 2 m for Rock"}));
    settings->loading().gravity.use_actual_ground_surface = true;
    EXPECT_TRUE(Texts().empty());  // not even the material lines
    EXPECT_TRUE(CEnt_GroundElevation::ElevationLines(nullptr, "m").empty());
}

TEST_F(GroundElevationTest, DrawsDashDotLinesAcrossTheViewWithLabels) {
    CEnt_GroundElevation labels(manager);
    ASSERT_EQ(labels.GetSettings(), settings);
    EXPECT_EQ(labels.get_type_code(), 1012);
    // Elevations 12 and 4 are 8 units apart and land 80 pixels apart, so this canvas shows 10
    // pixels per unit.
    Custom(0, 4, "Fill");
    tool_test::Canvas canvas;
    labels.draw(canvas.dc, &canvas.mapper);
    const plat::Colour grey = plat::rgb(192, 192, 192);
    // Lines at device y 80 and 160, from one side of the view to the other.
    EXPECT_GT(canvas.count(grey, {0, 80, 200, 81}), 60);
    EXPECT_GT(canvas.count(grey, {0, 80, 10, 81}), 0);
    EXPECT_GT(canvas.count(grey, {190, 80, 200, 81}), 0);
    EXPECT_GT(canvas.count(grey, {0, 160, 200, 161}), 60);
    // Labels below each line, right of 0.3 inch plus 5 pixels.
    EXPECT_EQ(canvas.not_white({0, 85, 33, 100}), 0);
    EXPECT_GT(canvas.not_white({33, 85, 200, 100}), 0);
    EXPECT_GT(canvas.not_white({33, 165, 200, 180}), 0);
    canvas.save("ground_elevation_labels");

    // On paper the label is black in a 10 point font.
    tool_test::Canvas paper;
    paper.dc.set_printing(true);
    labels.draw(paper.dc, &paper.mapper);
    // Colour 0 is black. Only the label changes on paper; the line stays grey.
    EXPECT_GT(paper.count(0, {33, 85, 200, 105}), 10);
    EXPECT_GT(paper.count(grey, {0, 80, 200, 81}), 60);

    tool_test::Canvas actual;
    settings->loading().gravity.use_actual_ground_surface = true;
    labels.draw(actual.dc, &actual.mapper);
    EXPECT_EQ(actual.not_white(actual.image.bounds()), 0);
}

TEST(GroundElevation, WithoutSettingsDrawsNothing) {
    GKT_EntityManager manager;
    CEnt_GroundElevation labels(manager);
    // An empty manager gives null settings, and draw must accept that.
    EXPECT_EQ(labels.GetSettings(), nullptr);
    tool_test::Canvas canvas;
    labels.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.not_white(canvas.image.bounds()), 0);
}
