#include "ui/properties/hydraulic_sample_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/hydraulic_property.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using P = CPickHydraulicSampleDialog;
using H = CHydraulicProperty;

TEST(HydraulicSamples, TablesByModelAndTheirConversion) {
    const GKT_Units mpa(kUnitsMetricMPa);
    struct Row {
        int model;
        std::size_t count;
    } rows[] = {{H::kFredlundXing, 8}, {H::kVanGenuchten, 20}, {H::kBrooksCorey, 6}, {H::kGardner, 2},
                {H::kSimple, 0},       {H::kCustom, 0}};
    for (const Row& row : rows) EXPECT_EQ(HydraulicSamplesOf(row.model, mpa).size(), row.count) << row.model;

    // The same name twice in one list, from two sources.
    const auto van_genuchten = HydraulicSamplesOf(H::kVanGenuchten, mpa);
    EXPECT_EQ(van_genuchten[15].name, "Fine sand");
    EXPECT_EQ(van_genuchten[19].name, "Fine sand");
    EXPECT_NE(van_genuchten[15].reference, van_genuchten[19].reference);
    EXPECT_EQ(van_genuchten[15].third, HydraulicSample::kNone);

    // Pressures scale into kPa; the missing Ks stays -1000.
    const GKT_Units kpa(kUnitsMetricKPa);
    const auto fredlund = HydraulicSamplesOf(H::kFredlundXing, kpa);
    EXPECT_DOUBLE_EQ(fredlund[0].first, kpa.from_metric_pressure(674.6, -1));
    EXPECT_NE(fredlund[0].first, 674.6);
    EXPECT_EQ(fredlund[0].second, 0.55);
    const auto brooks = HydraulicSamplesOf(H::kBrooksCorey, kpa);
    EXPECT_EQ(brooks[0].third, HydraulicSample::kNone);
    EXPECT_DOUBLE_EQ(brooks[0].second, kpa.from_metric_pressure(0.16, -1));
}

TEST(HydraulicSamples, LinesAndAlignedNames) {
    HydraulicSample sand{"Sand", 14.5, 2.68, 8.25e-5, ""};
    HydraulicSample volcanic{"Volcanic sand", 4.93, 4.94, HydraulicSample::kNone, ""};
    EXPECT_EQ(P::SampleLine(H::kVanGenuchten, sand), "Sand Alpha: 14.500   n: 2.68   Ks: 8.25e-05");
    EXPECT_EQ(P::SampleLine(H::kVanGenuchten, volcanic), "Volcanic sand Alpha: 4.930   n: 4.94");
    EXPECT_EQ(P::SampleLine(H::kFredlundXing, {"Rehovot sand", 0.265, 3.86, 8.37, ""}),
              "Rehovot sand A: 0.27   B: 3.860   C: 8.37");
    EXPECT_EQ(P::SampleLine(H::kBrooksCorey, {"Coarse sand", 3.94, 0.054, 0.001, ""}),
              "Coarse sand PSI: 3.940   BP: 0.054   Ks: 0.001");
    EXPECT_EQ(P::SampleLine(H::kGardner, {"Colluvium", 0.1, 4.0, 3e-5, ""}),
              "Colluvium a: 0.100   n: 4.000   Ks: 3e-05");

    std::vector<HydraulicSample> samples{{"ab", 0, 0, 0, ""}, {"abcdef", 0, 0, 0, ""}};
    P::AlignSampleNames(samples, [](const std::string& text) { return int(text.size()); });
    EXPECT_EQ(samples[0].name, "ab       ");
    EXPECT_EQ(samples[1].name, "abcdef   ");
}

struct Seen {
    std::string caption, list_first, third_text;
    bool third_shown = true;
    int result = 0;
    double first = 0, second = 0, third = 0;
};

Seen pick(int model, int row, const std::string& third_typed = std::string()) {
    const GKT_Units units(kUnitsMetricMPa);
    P dialog(model, units);
    Seen seen;
    ScriptedDialogRunner runner;
    runner.expect(P::IDD, [&](DialogDriver& d) {
        seen.caption = d.dialog().GetWindowText();
        seen.list_first = d.item(P::IDC_LIST)->GetLBText(0);
        if (row != 0) EXPECT_TRUE(d.select(P::IDC_LIST, row));
        seen.third_shown = d.item(P::IDC_THIRD)->IsWindowVisible();
        seen.third_text = d.item(P::IDC_THIRD)->GetWindowText();
        if (!third_typed.empty()) d.type(P::IDC_THIRD, third_typed);
        d.click(plat::IDOK);
        if (!d.host().ended()) d.click(plat::IDCANCEL);
    });
    seen.result = dialog.DoModal();
    seen.first = dialog.m_first;
    seen.second = dialog.m_second;
    seen.third = dialog.m_third;
    return seen;
}

TEST(HydraulicSampleDialog, OkReturnsTheShownSample) {
    const Seen sand = pick(H::kVanGenuchten, 0);
    EXPECT_EQ(sand.caption, "van Genuchten Hydraulic Parameters");
    EXPECT_EQ(sand.list_first.find("Sand "), 0u);
    EXPECT_NE(sand.list_first.find("Alpha: 14.500   n: 2.68   Ks: 8.25e-05"), std::string::npos);
    EXPECT_EQ(sand.third_text, "8.25e-5");
    ASSERT_EQ(sand.result, plat::IDOK);
    EXPECT_EQ(sand.first, 14.5);
    EXPECT_EQ(sand.second, 2.68);
    EXPECT_EQ(sand.third, 8.25e-5);

    const Seen volcanic = pick(H::kVanGenuchten, 14);
    EXPECT_FALSE(volcanic.third_shown);
    EXPECT_EQ(volcanic.third, HydraulicSample::kNone);
    EXPECT_EQ(volcanic.first, 4.93);

    const Seen fredlund = pick(H::kFredlundXing, 1);
    EXPECT_EQ(fredlund.caption, "Fredlund and Xing Hydraulic Parameters");
    EXPECT_EQ(fredlund.third, 8.37);
}

TEST(HydraulicSampleDialog, AThirdValueThatIsNoNumberIsRefused) {
    MessageBoxRecorder boxes;
    const Seen seen = pick(H::kGardner, 1, "x");
    EXPECT_EQ(seen.result, plat::IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter a number");
    const Seen edited = pick(H::kGardner, 1, "2e-5");
    EXPECT_EQ(edited.third, 2e-5);
}

// Scripts sit higher and lower than their base, a fraction stacks its parts
// over a bar, brackets stretch around what they hold.
TEST(EquationPictures, LayoutOfTheFormulaParts) {
    using namespace math;
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    const MathBox x = MeasureMath(Var("x"), dc);
    const MathBox sup = MeasureMath(Sup(Var("x"), Var("n")), dc);
    const MathBox sub = MeasureMath(Sub(Var("x"), Var("s")), dc);
    const MathBox frac = MeasureMath(Frac(Var("x"), Var("x")), dc);
    const MathBox brackets = MeasureMath(Brackets(Frac(Var("x"), Var("x")), '[', ']'), dc);
    EXPECT_GT(sup.ascent, x.ascent);
    EXPECT_EQ(sup.descent, x.descent);
    EXPECT_GT(sub.descent, x.descent);
    EXPECT_GE(frac.height(), 2 * x.height());
    EXPECT_GT(brackets.width, frac.width);
    EXPECT_GT(brackets.height(), frac.height());
}

// Pixels drawn in a dark ink, their smoothed edges included.
int dark_pixels(const plat::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const plat::Colour c = image.pixel(x, y);
            n += plat::red_of(c) < 128 && plat::green_of(c) < 128 && plat::blue_of(c) < 128;
        }
    return n;
}

// Each model shows its own two pictures, drawn (they hold no text), and
// none of the others.
TEST(HydraulicSampleDialog, EachModelShowsItsDrawnEquationAndSymbols) {
    const GKT_Units units(kUnitsMetricMPa);
    const std::pair<int, std::pair<int, int>> models[] = {
        {H::kFredlundXing, {P::IDC_FREDLUND_EQUATION, P::IDC_FREDLUND_SYMBOLS}},
        {H::kVanGenuchten, {P::IDC_VAN_GENUCHTEN_EQUATION, P::IDC_VAN_GENUCHTEN_SYMBOLS}},
        {H::kBrooksCorey, {P::IDC_BROOKS_EQUATION, P::IDC_BROOKS_SYMBOLS}},
        {H::kGardner, {P::IDC_GARDNER_EQUATION, P::IDC_GARDNER_SYMBOLS}},
    };
    for (const auto& [model, ids] : models) {
        SCOPED_TRACE(model);
        ScriptedDialogRunner runner;
        P dialog(model, units);
        int shown = 0, ink_equation = 0, ink_symbols = 0;
        std::string texts;
        runner.expect(P::IDD, [&](DialogDriver& d) {
            for (const auto& [other, pair] : models)
                for (const int id : {pair.first, pair.second}) shown += d.item(id)->IsWindowVisible() ? 1 : 0;
            texts = d.item(ids.first)->GetWindowText() + d.item(ids.second)->GetWindowText();
            ink_equation = dark_pixels(d.paint(ids.first));
            ink_symbols = dark_pixels(d.paint(ids.second));
            d.click(plat::IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, 2);
        EXPECT_TRUE(texts.empty());
        EXPECT_GT(ink_equation, 100);
        EXPECT_GT(ink_symbols, 100);
        EXPECT_FALSE(dialog.equation().lines().empty());
    }
}

}  // namespace
