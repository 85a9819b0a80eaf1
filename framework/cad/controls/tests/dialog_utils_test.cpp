/*
 * Tests the dialog helpers for held keys, colour swatches, number text, labelled ranges and the
 * save dialog, with recorders and scripts standing in for the user. Plain functions are mostly run
 * over tables of inputs and expected results. Helpers that exchange data with an edit use
 * NumberDialog or its subclass: a script is registered with a ScriptedDialogRunner, DoModal runs
 * it, and the script types, clicks and ends the dialog. The script must therefore be in place
 * before DoModal, and the results are checked after it returns.
 */
#include "framework/cad/controls/dialog_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image_list.h"
#include "plat/text.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::ControlKind;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

TEST(IsKeyDown, AnswersKeysAndMouseButtonsHeldNow) {
    EXPECT_FALSE(IsKeyDown(plat::VK_SHIFT));
    {
        // The keys count as held for the life of this object. VK_SHIFT is released by hand but
        // VK_MBUTTON is not, so the check after the block shows that the destructor lets go.
        plat::fake::HeldKeys keys;
        keys.press(plat::VK_SHIFT);
        keys.press(plat::VK_MBUTTON);
        EXPECT_TRUE(IsKeyDown(plat::VK_SHIFT));
        EXPECT_FALSE(IsKeyDown(plat::VK_CONTROL));
        EXPECT_TRUE(IsKeyDown(plat::VK_MBUTTON));
        EXPECT_FALSE(IsKeyDown(plat::VK_LBUTTON));
        keys.release(plat::VK_SHIFT);
        EXPECT_FALSE(IsKeyDown(plat::VK_SHIFT));
    }
    EXPECT_FALSE(IsKeyDown(plat::VK_MBUTTON)) << "nothing is held once the test lets go";
}

TEST(ColorSwatchImage, FramesTheColourCentredOnItsMaskBackground) {
    const plat::Colour green = plat::rgb(0, 160, 0), black = plat::rgb(0, 0, 0);
    const plat::Colour face = plat::rgb(212, 208, 200);
    struct Case {
        const char* name;
        int width, height;
        plat::Point frame;  // the frame's top-left corner
    };
    // The frame is 10 pixels square and its corner is half of what remains, rounded down: (20 -
    // 10) / 2 = 5 and (12 - 10) / 2 = 1. For 15 the half of 5 gives 2, which leaves 3 on the far
    // side.
    const Case cases[] = {{"16 x 16", 16, 16, {3, 3}}, {"20 x 12", 20, 12, {5, 1}}, {"odd 15 x 15", 15, 15, {2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ImageList list;
        AddColorSwatchImage(list, green, true, c.width, c.height, face);
        ASSERT_EQ(list.GetImageCount(), 1);
        EXPECT_EQ(list.image_size(), (plat::Size{c.width, c.height}));
        EXPECT_EQ(list.GetBkColor(), face);
        EXPECT_EQ(list.mask_colour(0), face);
        const plat::Image& image = *list.image(0);
        const int x = c.frame.x, y = c.frame.y;
        EXPECT_EQ(image.pixel(x - 1, y - 1), face);
        EXPECT_EQ(image.pixel(x, y), black);
        EXPECT_EQ(image.pixel(x + 9, y + 9), black);
        EXPECT_EQ(image.pixel(x + 10, y + 10), face);
        EXPECT_EQ(image.pixel(x + 1, y + 1), green);
        EXPECT_EQ(image.pixel(x + 8, y + 8), green);
    }

    // A second swatch joins the list; the window colour stands for 0xFF000000.
    plat::ImageList list;
    AddColorSwatchImage16(list, green, true, kSwatchWindowBackground);
    AddColorSwatchImage16(list, plat::rgb(255, 0, 0), false, kSwatchWindowBackground);
    ASSERT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.mask_colour(1), plat::GetSysColor(plat::COLOR_WINDOW));
    EXPECT_EQ(list.image(1)->pixel(5, 5), plat::rgb(255, 0, 0));

    // Drawn, the background stays out.
    plat::Image target(20, 20, plat::rgb(0, 0, 255));
    {
        // Drawing at (2, 2) puts the swatch's background pixel (0, 0) on the target's (2, 2), its
        // frame corner (3, 3) on (5, 5) and its inside (6, 6) on (8, 8). The context ends with the
        // block, before the target is read.
        plat::CairoDc dc(target);
        EXPECT_TRUE(list.Draw(dc, 0, {2, 2}));
        EXPECT_FALSE(list.Draw(dc, 2, {0, 0}));
    }
    EXPECT_EQ(target.pixel(2, 2), plat::rgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 5), black);
    EXPECT_EQ(target.pixel(8, 8), green);
}

// A failed parse still writes what it managed to read, such as 12 for "12abc", so a caller must go
// by the result and not by the value. Zero is accepted as "0" or "0.0" but refused as "-0", "+0"
// or ".0"; a number that overflows to infinity is refused too.
TEST(ParseDouble, AcceptsNumbersAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        double value;  // what was read, also on failure
    };
    const Case cases[] = {
        {"  12.5 ", true, 12.5}, {"0", true, 0},       {"0.0", true, 0},     {"\t-3e2", true, -300},
        {"1e-007", true, 1e-7},  {"", false, 0},       {"abc", false, 0},    {"12abc", false, 12},
        {"1 2", false, 1},       {"-0", false, 0},     {"+0", false, 0},     {".0", false, 0},
        {"inf", false, INFINITY}, {"-inf", false, -INFINITY}, {"1e999", false, HUGE_VAL}, {"12,5", false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(ParseDouble(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
    // Tested apart from the table because a NaN equals nothing, itself included, so the comparison
    // of values would fail.
    double value = 0;
    EXPECT_FALSE(ParseDouble("nan", value));
}

// The range is taken from the end of the label, and the text before it names the value, or "Value"
// if there is none. A round bracket excludes its bound and a square one includes it; inf, INF and
// ~ mean no bound. Two finite bounds are quoted as a range, a single one is worded as greater or
// less, and "(!0)" refuses zero. A label without a range, such as "Count (3)", accepts the number.
TEST(CheckRangeByLabel, AcceptsAndWordsEveryRange) {
    struct Case {
        const char* label;
        double value;
        bool ok;
        std::string message;
    };
    const Case cases[] = {
        {"Step size (0,1000]", 0, false, "Step size is out of range. The valid value range is (0,1000]."},
        {"Step size (0,1000]", 1000, true, ""},
        {"Pore Fluid Unit Weight (0,inf)", -1, false,
         "Pore Fluid Unit Weight is out of range. The value should be greater than 0"},
        {"(0,inf)", 0, false, "Value is out of range. The value should be greater than 0"},
        {"[0,inf)", 0, true, ""},
        {"Spacing [0.5,inf)", 0.25, false, "Spacing is out of range. The value should be greater than or equal to 0.5"},
        {"(-inf,100]", 100, true, ""},
        {"(-inf,100]", 100.5, false, "Value is out of range. The value should be less than or equal to 100"},
        {"Angle (-INF,90)", 90, false, "Angle is out of range. The value should be less than 90"},
        {"Angle (-~, ~)", -1e300, true, ""},
        {"Factor ( 0 , INF )", 1e12, true, ""},
        {"Factor (0,~)", 0, false, "Factor is out of range. The value should be greater than 0"},
        {"Load angle [-180,180]", -180, true, ""},
        {"Load angle [-180,180]", 180.01, false,
         "Load angle is out of range. The valid value range is [-180,180]."},
        {"Arc angle (!0)", -5, true, ""},
        {"Arc angle (!0)", 0, false, "Arc angle  cannot be equal to zero"},
        {"Gradation Factor:", -1e9, true, ""},
        {"Count (3)", 0, true, ""},
        {"Width (mm) [1,10]", 0, false, "Width (mm) is out of range. The valid value range is [1,10]."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " with " + std::to_string(c.value));
        // Starts with text so that an accepted value is seen to clear the message.
        std::string message = "stale";
        EXPECT_EQ(CheckRangeByLabel(c.value, c.label, message), c.ok);
        EXPECT_EQ(message, c.message);
    }
    std::string message;
    EXPECT_FALSE(CheckRangeByLabel(INFINITY, "(0,inf)", message));
    EXPECT_FALSE(CheckRangeByLabel(NAN, "[-180,180]", message));
}

TEST(ClampBetween, ClampsBetweenBoundsInEitherOrder) {
    EXPECT_EQ(ClampBetween(5, 10, 0), 5);
    EXPECT_EQ(ClampBetween(-1, 10, 0), 0);
    EXPECT_EQ(ClampBetween(12, 0, 10), 10);
}

enum : int { IDD_NUMBER = 4320, IDC_NUMBER = 10 };

// The exchange runs when the dialog opens, writing value to the edit, and again on OK, reading and
// checking it. Both members are used at those moments, so a test sets them before DoModal.
class NumberDialog : public plat::Dialog {
public:
    NumberDialog() : plat::Dialog(make()) {}
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_NUMBER;
        t.caption = "Number";
        t.size = {140, 40};
        t.add(ControlKind::static_text, -1, "&Factor:", 5, 7, 30, 8);
        t.add(ControlKind::edit, IDC_NUMBER, "", 40, 5, 50, 12);
        t.add(ControlKind::default_push_button, plat::IDOK, "OK", 100, 5, 30, 14);
        return t;
    }
    void DoDataExchange(plat::DataExchange* pDX) override { DDX_DoubleInRange(pDX, IDC_NUMBER, value, label); }
    double value = 2;
    const char* label = "(0,inf)";
};

// An enabled edit refuses bad text and keeps the old value, but an out-of-range number is stored
// before it is refused: typing 0 leaves value at 0 and the dialog open. In a disabled edit nothing
// is refused, so "abc" closes the dialog with IDOK and value 0.
TEST(DoubleInRange, RefusesBadTextAndOutOfRangeOnlyInUsableEdits) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: OK with the text as shown
        bool disable;
        int result;
        double value;
        std::vector<std::string> messages;
    };
    // What the user reads for a field that holds no number, and for one
    // whose number lies outside its range.
    const std::string needs = "\"Spacing\" needs a number. The valid value range is (0,inf).";
    const std::string refused = "Spacing is out of range. The value should be greater than 0";
    // 15 digits show it as 0.3, which reads back as another double.
    const double start = 0.1 + 0.2;
    const Case cases[] = {
        {"a good value", "12", false, plat::IDOK, 12, {}},
        {"unchanged", std::nullopt, false, plat::IDOK, start, {}},
        {"empty", "", false, 0, start, {needs}},
        {"text", "abc", false, 0, start, {needs}},
        {"overflowing", "1e999", false, 0, start, {needs}},
        {"not a number", "nan", false, 0, start, {needs}},
        {"infinite", "inf", false, 0, start, {needs}},
        {"zero", "0", false, 0, 0, {refused}},
        {"text in a disabled edit", "abc", true, plat::IDOK, 0, {}},
        {"zero in a disabled edit", "0", true, plat::IDOK, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::fake::MessageBoxRecorder boxes;
        NumberDialog dialog;
        dialog.value = start;
        dialog.label = "Spacing (0,inf)";
        ScriptedDialogRunner runner;
        runner.expect(IDD_NUMBER, [&](DialogDriver& d) {
            EXPECT_EQ(d.item(IDC_NUMBER)->GetWindowText(), "0.30000000000000004") << "every digit it needs";
            if (c.text) d.type(IDC_NUMBER, *c.text);
            if (c.disable) d.item(IDC_NUMBER)->EnableWindow(false);
            d.click(plat::IDOK);
            // A refused OK leaves the dialog open with the focus on the edit. The script then has
            // to end it, and that 0 is the result the refusing rows expect.
            if (!d.dialog().ended()) {
                EXPECT_EQ(d.dialog().GetFocus(), d.item(IDC_NUMBER));
                d.dialog().EndDialog(0);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.value, c.value);
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, c.messages);
    }
}

// A label that is a range alone, or none: the field is named by the
// caption beside its edit.
TEST(DoubleInRange, NamesTheFieldByItsCaptionWhenTheLabelHasNoName) {
    struct Case {
        const char* label;
        std::string message;
    };
    // The range sentence needs a range with bounds; a null label and "(!0)" have none to quote. A
    // name in the label wins over the caption, so the last row says Arc angle and not Factor.
    const Case cases[] = {
        {"(0,inf)", "\"Factor\" needs a number. The valid value range is (0,inf)."},
        {nullptr, "\"Factor\" needs a number."},
        {"Arc angle (!0)", "\"Arc angle\" needs a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label ? c.label : "no label");
        plat::fake::MessageBoxRecorder boxes;
        NumberDialog dialog;
        dialog.label = c.label;
        ScriptedDialogRunner runner;
        runner.expect(IDD_NUMBER, [&](DialogDriver& d) {
            d.type(IDC_NUMBER, "two");
            d.click(plat::IDOK);
            if (!d.dialog().ended()) d.dialog().EndDialog(0);
        });
        EXPECT_EQ(dialog.DoModal(), 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
    }
}

// Skips the loading pass, so the edit opens empty rather than with value. A failed read shows as
// UpdateData returning false.
class ReadingDialog : public NumberDialog {
public:
    void DoDataExchange(plat::DataExchange* pDX) override {
        if (pDX->m_bSaveAndValidate) ReadDialogDouble(pDX, IDC_NUMBER, value);
    }
};

TEST(ReadDialogDouble, ReadsCompleteNumbersAndFailsSilentlyOnTheRest) {
    struct Case {
        const char* text;
        bool read;
        double value;          // after the read
        const char* shown;     // the edit's text after it
    };
    // Half-typed text is treated in different ways: "-" reads as 0, "." and "12." fail and leave
    // value at 7, and ".5" is read and completed to "0.5" in the edit. "-.5" is read without being
    // rewritten.
    const Case cases[] = {
        {"12.5", true, 12.5, "12.5"},
        {".5", true, 0.5, "0.5"},
        {"-.5", true, -0.5, "-.5"},
        {"0", true, 0, "0"},
        {"-", true, 0, "-"},
        {"", false, 7, ""},
        {".", false, 7, "."},
        {"12.", false, 7, "12."},
        {"abc", false, 7, "abc"},
        {"-0", false, 7, "-0"},
        {"1e999", false, 7, "1e999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plat::fake::MessageBoxRecorder boxes;
        ReadingDialog dialog;
        dialog.value = 7;
        bool read = false;
        std::string shown;
        plat::Point caret;
        ScriptedDialogRunner runner;
        runner.expect(IDD_NUMBER, [&](DialogDriver& d) {
            d.type(IDC_NUMBER, c.text);
            read = d.dialog().UpdateData(true);
            shown = d.item(IDC_NUMBER)->GetWindowText();
            int start = 0, end = 0;
            d.item(IDC_NUMBER)->GetSel(start, end);
            // A Point serves to hold the selection's two ends; {3, 3} is an empty selection behind
            // the three characters of "0.5".
            caret = {start, end};
            d.dialog().EndDialog(plat::IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(dialog.value, c.value);
        EXPECT_EQ(shown, c.shown);
        if (std::string(c.text) == ".5") EXPECT_EQ(caret, (plat::Point{3, 3}));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// A name with a bar in it is not proposed: the request carries an empty name instead. On success
// the path and the filter index are written back; on cancel the function returns false and leaves
// the path alone.
TEST(SaveFilePath, ShowsTheDialogAgainWithoutAnInvalidName) {
    plat::fake::CommonDialogRecorder dialogs;
    dialogs.answer_files({"/models/grid.pwp"}, 2);
    std::filesystem::path path = "/models/bad|name";
    int filter = 0;
    ASSERT_TRUE(GetSaveFilePath(path, "Water Pressure Data Files (*.pwp)|*.pwp|All Files(*.*)|*.*||", "pwp", {},
                                &filter));
    EXPECT_EQ(path, "/models/grid.pwp");
    EXPECT_EQ(filter, 2);
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    EXPECT_EQ(dialogs.file_requests()[0].file_name, "");
    EXPECT_TRUE(dialogs.file_requests()[0].save);
    EXPECT_TRUE(dialogs.file_requests()[0].flags & plat::OFN_OVERWRITEPROMPT);

    dialogs.cancel_next_file();
    path = "/models/good";
    EXPECT_FALSE(GetSaveFilePath(path, "All Files(*.*)|*.*||", "pwp"));
    EXPECT_EQ(path, "/models/good");
    EXPECT_EQ(dialogs.file_requests().back().file_name, "/models/good");
}

}  // namespace

TEST(NumberText, TidyAndShortestExponent) {
    // Zeros at the end of a decimal fraction are cut, the exponent loses its plus sign and leading
    // zeros, and an exponent of 0 goes altogether: "1.00e+000" becomes "1". The zeros of "100"
    // have to stay because no point precedes them.
    const std::pair<const char*, const char*> tidy[] = {
        {"1.00e+002", "1e2"},        {"2.50e-003", "2.5e-3"}, {"1.00e+000", "1"},
        {"1.000000e-007", "1e-7"},   {"-3.10e+010", "-3.1e10"}, {"  12.500", "12.5"},
        {"100", "100"},              {"0.000000e+00", "0"},
    };
    for (const auto& [in, out] : tidy) EXPECT_EQ(TidyNumberText(in), out) << in;
    // The text has as few digits as will read back to the same double: 8.25e-5 needs three, 0.1 +
    // 0.2 needs seventeen.
    const std::pair<double, const char*> shortest[] = {
        {1e-7, "1e-7"}, {8.25e-5, "8.25e-5"}, {2.9e-6, "2.9e-6"}, {1.0, "1"}, {0.1 + 0.2, "3.0000000000000004e-1"},
    };
    for (const auto& [value, text] : shortest) {
        EXPECT_EQ(ShortestExponentText(value), text);
        EXPECT_EQ(plat::parse_double(ShortestExponentText(value).c_str()), value);
    }
}
