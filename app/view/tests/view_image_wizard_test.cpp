// The Import Image wizard's road and the two-point scaling of the trace
// image, with the program's dialogs answered by script.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/interaction/event.h"
#include "framework/entities/point_entity.h"
#include "model/objects/tools/image_tool.h"
#include "platform/testing/fake_window_host.h"

#include "app/dialog_providers.h"
#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "plat/command.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
constexpr int kScale = static_cast<int>(InteractiveMode::ScaleImage);
constexpr int kScaleFromWizard = static_cast<int>(InteractiveMode::ScaleImageFromDialog);

class ViewImageWizardTest : public ModelViewFixture {
protected:
    ViewImageWizardTest() : ModelViewFixture("view_image_wizard") {
        // 1000 by 720 units over the view's 800 by 576 pixels.
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }

    CAnalysisDialogs& dialogs() const { return app->dialogs().analysis; }
    CMeasure_Image& image() const { return *doc().GetTraceImage(); }
    void load_image(int width, int height) {
        image().SetBitmap(std::make_unique<plat::Image>(width, height));
        image().show();
        ASSERT_TRUE(view().FitImageToView(image()));
    }
    // Every opening of the wizard is kept; each answers the next scripted
    // answer, after the script's own step.
    void script_wizard(std::vector<int> answers, std::function<void(CAnalysisDialogs::ImageWizard&)> step = nullptr) {
        wizard_answers = std::move(answers);
        dialogs().image_wizard = [this, step](CAnalysisDialogs::ImageWizard& wizard) {
            openings.push_back(wizard);
            if (step) step(wizard);
            const std::size_t n = openings.size() - 1;
            return n < wizard_answers.size() ? wizard_answers[n] : int(plat::IDCANCEL);
        };
    }
    // The point entry answers the typed points in turn; nullopt is Cancel.
    void script_points(std::vector<std::optional<DPoint>> points) {
        typed = std::move(points);
        dialogs().point_entry = [this](CAnalysisDialogs::PointEntry& entry) {
            const std::size_t n = entries++;
            if (n >= typed.size() || !typed[n]) return false;
            entry.world = *typed[n];
            return true;
        };
    }
    bool send(int code, int x = 0, int y = 0) {
        GKT_Event event(&view(), &mapper(), code, 0u, x, y);
        return view().DispatchModeEvent(event);
    }
    std::string prompt_text() {
        const auto* label = toolkit.frames().at(0)->dialog_bar(QV_IDD_PROMPT_BAR)->control(QV_IDC_PROMPT_LABEL);
        return label ? label->text : std::string("no label");
    }

    std::vector<int> wizard_answers;
    std::vector<CAnalysisDialogs::ImageWizard> openings;
    std::vector<std::optional<DPoint>> typed;
    std::size_t entries = 0;
};

// The wizard's commands follow their dialogs: an empty slot greys them, and
// the image's commands need a bitmap as well.
TEST_F(ViewImageWizardTest, TheImageCommandsFollowTheirDialogsAndTheBitmap) {
    struct Case {
        bool wizard, point_entry, bitmap;
        bool import, properties, scale;
    };
    const Case cases[] = {
        {false, false, true, false, false, false}, {true, false, false, true, false, false},
        {true, false, true, true, true, false},    {false, true, true, false, false, true},
        {true, true, false, true, false, false},   {true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wizard) + std::to_string(c.point_entry) + std::to_string(c.bitmap));
        if (c.bitmap)
            load_image(40, 30);
        else
            image().FreeBitmap();
        dialogs().image_wizard = c.wizard ? [](CAnalysisDialogs::ImageWizard&) { return int(plat::IDCANCEL); }
                                          : std::function<int(CAnalysisDialogs::ImageWizard&)>();
        dialogs().point_entry = c.point_entry ? [](CAnalysisDialogs::PointEntry&) { return false; }
                                              : std::function<bool(CAnalysisDialogs::PointEntry&)>();
        EXPECT_EQ(enabled(QV_CMD_IMPORT_IMAGE_WIZARD), c.import);
        EXPECT_EQ(enabled(QV_CMD_IMAGE_PROPERTIES), c.properties);
        EXPECT_EQ(enabled(QV_CMD_SCALE_IMAGE), c.scale);
        EXPECT_EQ(plat::execute_command(view(), QV_CMD_IMPORT_IMAGE_WIZARD), c.import);
        EXPECT_EQ(plat::execute_command(view(), QV_CMD_SCALE_IMAGE), c.scale);
        doc().CancelOperation();
    }
}

// Import opens the wizard at its first page over the running mode, hands it
// the image made visible, and keeps the file and the flag only from Finish
// or the Scale Image button; Image Properties opens it at its last page.
TEST_F(ViewImageWizardTest, TheWizardOpensAtItsPageAndKeepsWhatTheUserFinished) {
    script_points({});
    script_wizard({plat::IDOK, plat::IDCANCEL, plat::IDOK, CAnalysisDialogs::kImageWizardScaleImage},
                  [this](CAnalysisDialogs::ImageWizard& wizard) {
                      EXPECT_TRUE(image().is_visible());
                      wizard.image_path = "plan" + std::to_string(openings.size()) + ".bmp";
                      wizard.turn_off_materials_fill = !wizard.turn_off_materials_fill;
                      // The wizard places the picture it loads.
                      image().SetBitmap(std::make_unique<plat::Image>(200, 100));
                      EXPECT_TRUE(wizard.fit_to_view(*wizard.image));
                      // The wizard's choice of the materials' fill is the view's.
                      wizard.set_materials_fill(false);
                      EXPECT_FALSE(view().options().materials);
                      wizard.set_materials_fill(true);
                      EXPECT_TRUE(view().options().materials);
                  });
    doc().mode = static_cast<int>(InteractiveMode::Pan);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(plat::execute_command(view(), QV_CMD_IMPORT_IMAGE_WIZARD));
    EXPECT_EQ(doc().mode, 0);
    EXPECT_TRUE(plat::execute_command(view(), QV_CMD_IMAGE_PROPERTIES));
    ASSERT_EQ(openings.size(), 4u);

    struct Expected {
        int page;
        bool from_properties;
        std::string path;  // as handed in: the one kept from the last Finish
        bool materials_fill;
    };
    const Expected expected[] = {{1, false, "", false},
                                 {1, false, "plan1.bmp", true},
                                 {1, false, "plan1.bmp", true},
                                 {3, true, "plan3.bmp", false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CAnalysisDialogs::ImageWizard& w = openings[i];
        EXPECT_EQ(w.start_page, expected[i].page);
        EXPECT_EQ(w.from_properties, expected[i].from_properties);
        EXPECT_EQ(w.image_path, expected[i].path);
        EXPECT_EQ(w.turn_off_materials_fill, expected[i].materials_fill);
        EXPECT_EQ(w.image, &image());
        EXPECT_EQ(w.units, &doc().GetUnits());
    }
    const auto& texts = openings[0].page_texts;
    EXPECT_EQ(texts[0], "Select Image File");
    EXPECT_EQ(texts[2], "Scale Image");
    EXPECT_EQ(texts[4], "Image Drawing Options");
    EXPECT_EQ(texts[1].find("Select an image file"), 0u);
    EXPECT_NE(texts[3].find("click on the \"Scale Image\" button"), std::string::npos);
    EXPECT_NE(texts[5].find("\"Pseudo Transparent\" option"), std::string::npos);
    // The picture was placed at 90 % of the view: 720 by 360 of 800 by 576.
    const plat::Point corner = mapper().world_to_device(image().GetFirstPoint());
    EXPECT_NEAR(corner.x, 40, 1);
    EXPECT_NEAR(corner.y, 108, 1);
    // Scale Image from Image Properties scales without going back to the wizard.
    EXPECT_EQ(doc().mode, kScale);
    EXPECT_EQ(doc().mode_state, 10);
    EXPECT_EQ(doc().GetReferenceMarker()->get_marker_size(), 1);
    EXPECT_TRUE(doc().GetReferenceMarker()->is_active());
}

// Two picks and their typed world points place the image so that the picked
// pixels lie at those points; started from the wizard, it reopens at the
// drawing options, from the command it just ends.
TEST_F(ViewImageWizardTest, TwoPickedPointsAndTheirWorldPointsPlaceTheImage) {
    const DPoint a{kX0 + 10.0, kY0 + 20.0}, b{kX0 + 110.0, kY0 - 30.0};
    for (const bool from_wizard : {true, false}) {
        SCOPED_TRACE(from_wizard ? "from the wizard" : "from the command");
        load_image(200, 100);
        openings.clear();
        entries = 0;
        script_points({a, b});
        script_wizard({CAnalysisDialogs::kImageWizardScaleImage});
        if (from_wizard)
            EXPECT_TRUE(plat::execute_command(view(), QV_CMD_IMPORT_IMAGE_WIZARD));
        else
            EXPECT_TRUE(plat::execute_command(view(), QV_CMD_SCALE_IMAGE));
        EXPECT_EQ(doc().mode, from_wizard ? kScaleFromWizard : kScale);
        EXPECT_NE(prompt_text().find("Pick 1st point on the image"), std::string::npos) << prompt_text();

        EXPECT_TRUE(send(kModeMove, 300, 250));
        const DPoint moved = mapper().device_to_world(plat::Point{300, 250});
        EXPECT_DOUBLE_EQ(doc().GetReferenceMarker()->get_point().x, moved.x);
        EXPECT_DOUBLE_EQ(doc().GetReferenceMarker()->get_point().y, moved.y);
        EXPECT_TRUE(send(kModeButtonUp, 200, 200));
        const int col_a = image().GetImagePointColumn(0), row_a = image().GetImagePointRow(0);
        EXPECT_TRUE(image().GetShowReferencePoints());
        EXPECT_EQ(doc().mode_state, 11);
        EXPECT_NE(prompt_text().find("Pick 2nd point on the image"), std::string::npos) << prompt_text();
        EXPECT_TRUE(send(kModeButtonUp, 500, 350));
        EXPECT_EQ(entries, 2u);

        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(image().GetShowReferencePoints());
        ASSERT_EQ(openings.size(), from_wizard ? 2u : 0u);
        if (from_wizard) EXPECT_EQ(openings[1].start_page, 3);
        // The first typed point now lies on the first picked pixel.
        ASSERT_TRUE(image().SetImagePoint(0, a));
        EXPECT_NEAR(image().GetImagePointColumn(0), col_a, 1);
        EXPECT_NEAR(image().GetImagePointRow(0), row_a, 1);
    }
}

// Cancel in the point entry ends the scaling at either point; a second point
// in line with the first, or world points the wrong way round, are refused
// and asked again; Escape goes back to the wizard's scaling page only when
// the scaling came from there.
TEST_F(ViewImageWizardTest, CancelEscapeAndAPointInLineEndOrKeepTheScaling) {
    load_image(200, 100);
    const DPoint a{kX0, kY0};
    struct Case {
        const char* name;
        int mode;
        std::vector<std::optional<DPoint>> typed;
        std::vector<plat::Point> clicks;
        int escape_taken;  // -1 no Escape sent
        int mode_after, state_after;
        std::size_t entries, wizard_page;  // page 0: not reopened
        std::size_t boxes;
    };
    const Case cases[] = {
        // Cancelling runs the mode's Escape: back to the wizard's scaling page.
        {"cancel the first", kScaleFromWizard, {std::nullopt}, {{200, 200}}, -1, 0, 0, 1, 2, 0},
        {"cancel the second", kScale, {a, std::nullopt}, {{200, 200}, {500, 350}}, -1, 0, 0, 2, 0, 0},
        {"in line", kScale, {a}, {{200, 200}, {500, 200}}, -1, kScale, 11, 1, 0, 1},
        {"world point refused",
         kScale,
         {a, DPoint{kX0 - 50, kY0 - 30}},
         {{200, 200}, {500, 350}},
         -1,
         kScale,
         11,
         2,
         0,
         1},
        {"escape from the wizard", kScaleFromWizard, {a}, {{200, 200}}, 1, 0, 0, 1, 2, 0},
        {"escape from the command", kScale, {a}, {{200, 200}}, 0, kScale, 11, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openings.clear();
        entries = 0;
        boxes.clear();
        script_points(c.typed);
        script_wizard({});
        view().BeginImageScale(c.mode == kScaleFromWizard);
        for (const plat::Point& p : c.clicks) EXPECT_TRUE(send(kModeButtonUp, p.x, p.y));
        if (c.escape_taken >= 0) {
            EXPECT_EQ(send(kModeEscape), c.escape_taken == 1);
            EXPECT_FALSE(image().GetShowReferencePoints());
            EXPECT_EQ(image().GetImagePointColumn(0), CMeasure_Image::kUnsetPixel);
        }
        EXPECT_EQ(doc().mode, c.mode_after);
        EXPECT_EQ(doc().mode_state, c.state_after);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(boxes.boxes().size(), c.boxes);
        ASSERT_EQ(openings.size(), c.wizard_page ? 1u : 0u);
        if (c.wizard_page) EXPECT_EQ(openings[0].start_page, int(c.wizard_page));
        doc().CancelOperation();
    }
}

// Closing the model ends a scaling started from the wizard without opening
// the wizard again over the closing model.
TEST_F(ViewImageWizardTest, ClosingTheModelDuringTheScalingOpensNoWizard) {
    load_image(200, 100);
    script_points({});
    script_wizard({});
    view().BeginImageScale(true);
    doc().OnCloseDocument();
    EXPECT_TRUE(openings.empty());
    EXPECT_TRUE(app->model_template()->GetDocuments().empty());
}

}  // namespace
