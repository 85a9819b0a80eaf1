/*
 * Checks the stress symbol and the seismic symbol that CEnt_StressBlock draws, first as computed
 * geometry and then as pixels. The plain tests ask ComputeSymbol for points and need no canvas.
 * The fixture tests draw through a mapper into a 400 by 300 image, then count pixels of one exact
 * colour in small areas whose position comes from the same geometry calls. Data tips depend on the
 * mapper's last mouse position, so a test sets that before it asks for the text.
 */
#include "model/objects/settings/field_stress_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);
constexpr plat::Colour kMaroon = plat::rgb(128, 0, 0);
constexpr double kPi = 3.141592653589793;

std::filesystem::path png_path(const std::string& name) { return plat::fake::review_image_path(name); }

// Keeps each string before passing it on to the Cairo context, so a test can compare labels as
// text and still find their pixels in the image.
class TextRecordingDc : public plat::CairoDc {
public:
    using plat::CairoDc::CairoDc;
    bool TextOut(int x, int y, std::string_view text) override {
        texts.emplace_back(text);
        return plat::CairoDc::TextOut(x, y, text);
    }
    std::vector<std::string> texts;
};

// Screen angle in degrees, counter-clockwise, of the vector from a to b.
double screen_angle(plat::Point a, plat::Point b) {
    // Device y grows downwards, so its difference is negated to make counter-clockwise positive:
    // from (0, 0) to (10, -10) gives atan2(10, 10), 45 degrees.
    return std::atan2(-(b.y - a.y), b.x - a.x) * 180.0 / kPi;
}
double length(plat::Point a, plat::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

class StressBlockTest : public ::testing::Test {
protected:
    // dc_ draws into image_, so image_ has to be declared before it; members are built in
    // declaration order. Device and world sizes are equal, which makes one world unit one pixel.
    StressBlockTest() : image_(400, 300, kWhite), dc_(image_) {
        mapper_.set_device_origin(0, 0);
        mapper_.set_device_size(400, 300);
        mapper_.set_world_origin(0.0, 300.0);
        mapper_.set_world_size(400.0, 300.0);
        mapper_.set_dc(&dc_);
    }
    // The right and bottom edges are excluded, and a pixel blended with its neighbour by smoothing
    // does not match. The area is not clipped to the image, so callers must keep it inside.
    int count(plat::Colour c, plat::Rect area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += image_.pixel(x, y) == c;
        return n;
    }
    // Counts matching pixels in a single row; they need not be connected.
    int row_width(plat::Colour c, int y, int x0, int x1) const { return count(c, {x0, y, x1, y + 1}); }
    int column_height(plat::Colour c, int x, int y0, int y1) const { return count(c, {x, y0, x + 1, y1}); }

    plat::Image image_;
    TextRecordingDc dc_;
    GKT_ViewMapper mapper_;
};

TEST(StressBlock, SymbolShapeAndTurn) {
    // The angle and both stresses are used only for constant cases, the ratio only for gravity
    // ones. half_w is measured along sigma 1 and half_h along sigma 3, before the turn.
    struct Case {
        const char* name;
        bool constant;
        double s1, s3, angle, ratio;
        int half_w, half_h;  // a and b at 96 dpi
        double turn;
    };
    // At 96 dpi 0.3 inch is 28.8 pixels, so the longer half side is 14. Stresses 2 and 4 halve the
    // width to 7. A gravity ratio of 0.2 counts as 0.3, and 0.3 * 14.4 = 4.32 gives 4.
    const Case cases[] = {
        // The height never drops below a third of the size: 0.3 by 0.1 inch.
        {"constant 10, 2 at 30", true, 10, 2, 30, 1, 14, 4, 30},
        {"constant equal", true, 5, 5, -45, 1, 14, 14, -45},
        {"constant s3 larger", true, 2, 4, 0, 1, 7, 14, 0},
        {"gravity 0.5: half as wide", false, 0, 0, 0, 0.5, 7, 14, 0},
        {"gravity 2: half as tall", false, 0, 0, 0, 2.0, 14, 7, 0},
        {"gravity 0.2 floored at 0.3", false, 0, 0, 0, 0.2, 4, 14, 0},
        {"gravity 1", false, 0, 0, 0, 1.0, 14, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new block for each case, because SetGravity leaves earlier constant stresses in place.
        CEnt_StressBlock block;
        if (c.constant)
            block.SetConstant(c.s1, c.s3, c.angle);
        else
            block.SetGravity(c.ratio);
        const CEnt_StressBlock::Symbol s = block.ComputeSymbol(96, 96, 400, {0, 0});
        ASSERT_TRUE(s.drawn);
        // The centre stays 57 pixels from the right and top edges, whatever the stresses are.
        EXPECT_EQ(s.centre, (plat::Point{400 - 57, 57}));
        // Corners lie on whole pixels, so a turned side only comes close to its nominal length.
        EXPECT_NEAR(length(s.box[0], s.box[1]), 2 * c.half_w, 1.5);
        EXPECT_NEAR(length(s.box[1], s.box[2]), 2 * c.half_h, 1.5);
        // sigma 1 along the turn, sigma 3 a quarter turn further; shafts twice
        // the half sizes, heads touching the element.
        EXPECT_NEAR(screen_angle(s.sigma1_shaft[0], s.sigma1_shaft[1]), c.turn, 4.0);
        // The tolerance is wider than for sigma 1 because this shaft can be only 2 * 4 = 8 pixels
        // long, where one pixel of rounding already turns it by about 7 degrees. The largest angle
        // expected is 30 + 90 = 120, so atan2 does not wrap round at 180.
        EXPECT_NEAR(screen_angle(s.sigma3_shaft[0], s.sigma3_shaft[1]), c.turn + 90.0, 8.0);
        EXPECT_NEAR(length(s.sigma1_shaft[0], s.sigma1_shaft[1]), 2 * c.half_w, 1.5);
        EXPECT_NEAR(length(s.sigma3_shaft[0], s.sigma3_shaft[1]), 2 * c.half_h, 1.5);
        EXPECT_EQ(s.sigma1_head[1], s.sigma1_shaft[0]);
        EXPECT_EQ(s.sigma3_head[1], s.sigma3_shaft[0]);
    }
}

TEST(StressBlock, NothingWhileBothStressesVanish) {
    CEnt_StressBlock block;
    // Sigma 3 is -3, not zero, and the symbol is still left out: beside a sigma 1 this close to
    // zero, a negative sigma 3 does not bring it back.
    block.SetConstant(1e-8, -3.0, 0);
    EXPECT_FALSE(block.ComputeSymbol(96, 96, 400, {0, 0}).drawn);
    // Gravity keeps the last constant stresses, so still nothing.
    block.SetGravity(0.5);
    EXPECT_FALSE(block.ComputeSymbol(96, 96, 400, {0, 0}).drawn);
    // The tiny value is kept as entered, not rounded to zero.
    EXPECT_DOUBLE_EQ(block.get_sigma1(), 1e-8);
}

TEST(StressBlock, BindsSettings) {
    CEnt_StressBlock block;
    // Binding null is accepted and leaves the block without values.
    block.SetFieldStress(nullptr);
    EXPECT_FALSE(block.values_set());
    CLoadingSettings loading;
    loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
    loading.gravity.ratio_in_plane = 0.7;
    loading.SetSeismicCoefficients(0.1, 0.0);
    block.SetFieldStress(&loading);
    EXPECT_TRUE(block.values_set());
    EXPECT_FALSE(block.is_constant());
    EXPECT_DOUBLE_EQ(block.get_ratio(), 0.7);
    // The settings' own constant sigma 1 defaults to 10, so 2.0 is the block's starting value:
    // binding a gravity field does not copy the constant stresses.
    EXPECT_DOUBLE_EQ(block.get_sigma1(), 2.0);
    EXPECT_EQ(block.get_type_code(), 1018);
    EXPECT_EQ(block.get_draw_order(), 2014);
    EXPECT_EQ(block.get_extents_class(), 51);
    EXPECT_EQ(block.get_line_colour(), kNavy);
    EXPECT_TRUE(block.query_capability(nullptr, nullptr, 110));
    EXPECT_TRUE(block.query_capability(nullptr, nullptr, 111));
    EXPECT_TRUE(block.query_capability(nullptr, nullptr, 112));
    EXPECT_FALSE(block.query_capability(nullptr, nullptr, 113));
}

TEST_F(StressBlockTest, DrawsElementTurnedToSigma1) {
    CEnt_StressBlock block;
    block.SetConstant(10, 2, 30);
    block.draw(dc_, &mapper_);
    image_.write_png(png_path("stress_block_constant_30.png"));
    // The geometry is computed again with the canvas's resolution and width, to learn where draw
    // put the symbol.
    const CEnt_StressBlock::Symbol s = block.ComputeSymbol(96, 96, 400, {0, 0});
    // The sigma 1 shaft runs 30 degrees above the horizontal; its mirror image
    // below stays empty.
    const double r = 2.2 * 14, a = 30 * kPi / 180;
    // r is 30.8 pixels, beyond the element's half side of 14 and so on the shaft. At 30 degrees
    // that is 27 pixels right and 15 up, and the probe is the 3 by 3 pixels around that point.
    const int x = s.centre.x + int(std::lround(r * std::cos(a)));
    EXPECT_GT(count(kNavy, {x - 1, s.centre.y - int(std::lround(r * std::sin(a))) - 1, x + 2,
                            s.centre.y - int(std::lround(r * std::sin(a))) + 2}),
              0);
    // Fails if the angle is applied clockwise, which would put the shaft below the horizontal.
    EXPECT_EQ(count(kNavy, {x - 1, s.centre.y + int(std::lround(r * std::sin(a))) - 1, x + 2,
                            s.centre.y + int(std::lround(r * std::sin(a))) + 2}),
              0);
    // Filled heads: more navy than the outline and shafts alone would give.
    EXPECT_GT(count(kNavy, image_.bounds()), 100);
    EXPECT_EQ(image_.pixel(s.centre.x, s.centre.y), kWhite);  // the element is only outlined
}

TEST_F(StressBlockTest, SeismicHeadsAndLabels) {
    CLoadingSettings loading;
    loading.constant.sigma1 = 3;
    loading.constant.sigma3 = 3;
    loading.SetSeismicCoefficients(0.1, -0.05);
    CEnt_StressBlock block;
    block.SetFieldStress(&loading);
    block.draw(dc_, &mapper_);
    image_.write_png(png_path("stress_block_seismic.png"));
    const plat::Rect r = block.GetSeismicRect(96, 96, 400, {0, 0});
    // 0.3 * 24 = 7.2 is cut to 7. The probes below are placed with g, so the test stops if it
    // differs.
    const int g = int(0.3 * 24);
    ASSERT_EQ(g, 7);
    // Right-pointing head at the top-right corner: full height at its left
    // column, narrow at its tip.
    EXPECT_GE(column_height(kMaroon, r.right - g, r.top, r.top + g + 1), g - 1);
    // The right edge is exclusive, so the tip is in column r.right - 1.
    EXPECT_LE(column_height(kMaroon, r.right - 1, r.top, r.top + g + 1), 3);
    // Down-pointing head at the bottom-right corner: wide on top, narrow below.
    EXPECT_GE(row_width(kMaroon, r.bottom - g, r.right - g, r.right + 1), g - 1);
    EXPECT_LE(row_width(kMaroon, r.bottom - 1, r.right - g, r.right + 1), 3);
    // The wave fills the rest of the rectangle's width.
    EXPECT_GT(count(kMaroon, {r.left, r.top, r.left + 12, r.bottom}), 10);
    // Stops the test before texts is indexed if a label is missing.
    ASSERT_EQ(dc_.texts.size(), 2u);
    EXPECT_EQ(dc_.texts[0], "  0.1");
    // The vertical coefficient is -0.05: its sign appears as the direction of the head, and the
    // label gives only the size.
    EXPECT_EQ(dc_.texts[1], "  0.05");
    EXPECT_GT(count(kMaroon, {r.right, r.top - 4, r.right + 40, r.bottom + 4}), 20);
}

TEST_F(StressBlockTest, SeismicShownFromItsStageTipAlwaysAnswers) {
    // The first argument counts stages from 0, the second from 1. View 1 is stage 2, before stage
    // 3, so nothing shows; view 2 is stage 3 itself.
    EXPECT_TRUE(CEnt_StressBlock::SeismicShownInStage(0, 0));
    EXPECT_FALSE(CEnt_StressBlock::SeismicShownInStage(1, 3));  // the view's stage 2
    EXPECT_TRUE(CEnt_StressBlock::SeismicShownInStage(2, 3));   // stage 3 as entered
    EXPECT_TRUE(CEnt_StressBlock::SeismicShownInStage(5, 3));

    CLoadingSettings loading;
    loading.SetSeismicCoefficients(0.1, 0.0);
    CEnt_StressBlock block;
    block.SetFieldStress(&loading);
    // Hiding the seismic symbol stops drawing and hit testing, but its rectangle and its tip still
    // answer.
    block.SetShowSeismic(false);
    block.draw(dc_, &mapper_);
    EXPECT_EQ(count(kMaroon, image_.bounds()), 0);
    const plat::Rect r = block.GetSeismicRect(96, 96, 400, {0, 0});
    mapper_.set_last_mouse(r.left + 2, (r.top + r.bottom) / 2);
    std::string tip;
    block.get_data_tip_text({0, 0}, 0, &mapper_, tip);
    // The vertical coefficient is 0 and gets no line.
    EXPECT_EQ(tip, "Seismic Load Coefficient (Horizontal): 0.1");
    EXPECT_FALSE(block.HitTest(mapper_, mapper_.get_last_mouse()));
    block.SetShowSeismic(true);
    // Starts as false, so the check below proves that HitTest sets it.
    bool seismic = false;
    EXPECT_TRUE(block.HitTest(mapper_, mapper_.get_last_mouse(), &seismic));
    EXPECT_TRUE(seismic);
}

// The symbol and its tip show what was set through the settings' loading().
TEST_F(StressBlockTest, DataTipAndSymbolShowTheModelsLoading) {
    CProjectSettings settings;
    CLoadingSettings& loading = settings.loading();
    loading.constant.sigma1 = 10;
    loading.constant.sigma3 = -2;
    loading.constant.sigma_z = 4;
    loading.constant.angle = 30;
    CFieldStressSettings labels;
    labels.pressure_unit = "kPa";
    CEnt_StressBlock block;
    block.SetFieldStress(&loading, labels);
    EXPECT_EQ(block.get_sigma1(), 10);
    EXPECT_EQ(block.get_sigma3(), -2);
    EXPECT_EQ(block.get_angle(), 30);
    const plat::Rect r = block.GetStressRect(96, 96, 400, {0, 0});
    // The rectangle is the full 28 pixel square, 329 to 357 across and 43 to 71 down; the unequal
    // stresses do not shrink it.
    EXPECT_EQ(r, (plat::Rect{400 - 57 - 14, 57 - 14, 400 - 57 - 14 + 28, 57 - 14 + 28}));
    mapper_.set_last_mouse(r.left + 5, r.top + 5);
    std::string tip;
    block.get_data_tip_text({0, 0}, 0, &mapper_, tip);
    // The sign picks the word in brackets: -2 reads as tension, 10 and 4 as compression.
    EXPECT_EQ(tip,
              "Field stress: Constant\nSigma 1: 10 kPa (compression)\nSigma 3: -2 kPa (tension)"
              "\nSigma Z: 4 kPa (compression)\nAngle to sigma 1: 30 degrees (CCW)");

    loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
    loading.gravity.ground_elevation = 25;
    loading.gravity.unit_weight = 20;
    loading.gravity.ratio_in_plane = 0.8;
    labels.length_unit = "m";
    labels.unit_weight_unit = "kN/m3";
    labels.axisymmetric = true;
    // Binding again hands over the gravity values together with the changed labels. With
    // axisymmetric set, one ratio line is expected, taken from ratio_in_plane.
    block.SetFieldStress(&loading, labels);
    block.get_data_tip_text({0, 0}, 0, &mapper_, tip);
    EXPECT_EQ(tip,
              "Field stress: Gravity\nGround surface elevation: 25 m\nUnit weight of overburden: 20 kN/m3"
              "\nTotal stress ratio (horizontal/vertical): 0.8");

    // tip still holds the gravity text here, so the empty result shows that a miss clears the
    // string.
    mapper_.set_last_mouse(10, 250);
    block.get_data_tip_text({0, 0}, 0, &mapper_, tip);
    EXPECT_EQ(tip, "");
}

}  // namespace
