// Coordinates typed in the command line, in the modeler's three forms.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/interface_view.h"
#include "platform/testing/message_box_recorder.h"

namespace {

constexpr auto kAbsolute = TypedPointKind::absolute;
constexpr auto kRelative = TypedPointKind::relative;
constexpr auto kPolar = TypedPointKind::distance_angle;

struct Case {
    std::string text;
    // With the kind asked for: what is read (nullopt: refused).
    std::optional<DPoint> point;
    TypedPointKind kind = kAbsolute;
    // The absolute form alone (no kind asked for) reads it too.
    bool absolute_only = true;
};

// The forms, the exponent of a number, and what is no point.
const Case kCases[] = {
    {"2.5, 10.4", DPoint{2.5, 10.4}},
    {"2.5,10.4", DPoint{2.5, 10.4}},
    {"  -3 4", DPoint{-3, 4}},
    {"x=1 y=2", DPoint{1, 2}},
    {".5,-.25", DPoint{0.5, -0.25}},
    {"@10.5,-1.0", DPoint{10.5, -1.0}, kRelative, false},
    {"@ 3 4", DPoint{3, 4}, kRelative, false},
    {"@5.5<90", DPoint{5.5, 90}, kPolar, false},
    {"5<30", DPoint{5, 30}, kPolar},
    {"5 <<30", DPoint{5, 30}, kPolar},
    {"0,0", DPoint{0, 0}},
    {"@10,0", DPoint{10, 0}, kRelative, false},
    // An exponent belongs to its number.
    {"1e3,2", DPoint{1000, 2}},
    {"2.5e-1 4", DPoint{0.25, 4}},
    {"1E+2,3e1", DPoint{100, 30}},
    {"@1e1<4.5e1", DPoint{10, 45}, kPolar, false},
    // No point.
    {"@", std::nullopt},
    {"@5", std::nullopt},
    {"@5<", std::nullopt},
    {", ,", std::nullopt},
    {"1,2,3", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"1e", std::nullopt},
    {"1e999,0", std::nullopt},
    {"0,-1e999", std::nullopt},
    {"nan,1", std::nullopt},
    {"inf,1", std::nullopt},
    {"1,-", std::nullopt},
    {std::string(10000, '1') + ",2", std::nullopt},
    {"1,\x01" "2", std::nullopt},
    {"1\n,2", std::nullopt},
    {"abc", std::nullopt},
};

TEST(TypedPointTest, TheFormsAreReadAndEverythingElseIsExplained) {
    plat::fake::MessageBoxRecorder boxes;
    CInterfaceView view;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
        boxes.clear();
        DPoint point{-7, -7};
        TypedPointKind kind = TypedPointKind::absolute;
        const bool read = view.ParseTypedPoint(c.text, point, &kind);
        EXPECT_EQ(read, c.point.has_value());
        if (c.point) {
            EXPECT_DOUBLE_EQ(point.x, c.point->x);
            EXPECT_DOUBLE_EQ(point.y, c.point->y);
            EXPECT_EQ(kind, c.kind);
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, CInterfaceView::kTypedFormsMessage);
        }

        // Without a kind only the absolute form is read, and the short message tells so.
        boxes.clear();
        const bool absolute = view.ParseTypedPoint(c.text, point, nullptr);
        const bool expected = c.point.has_value() && c.absolute_only;
        EXPECT_EQ(absolute, expected);
        ASSERT_EQ(boxes.boxes().size(), expected ? 0u : 1u);
        if (!expected) EXPECT_EQ(boxes.boxes()[0].text, CInterfaceView::kAbsoluteFormMessage);
    }
    // The forms read as pairs: a blank after each comma, or "x,y" reads as
    // "x.y" in the dialog font.
    for (const std::string text : {CInterfaceView::kTypedFormsMessage, CInterfaceView::kAbsoluteFormMessage}) {
        EXPECT_NE(text.find("x, y"), std::string::npos) << text;
        EXPECT_EQ(text.find("x,y"), std::string::npos) << text;
    }
    EXPECT_NE(std::string(CInterfaceView::kTypedFormsMessage).find("@dx, dy   (e.g. @10.5, -1.0)"), std::string::npos);
    // Nothing typed is no error.
    boxes.clear();
    DPoint point;
    EXPECT_FALSE(view.ParseTypedPoint("", point, nullptr));
    EXPECT_TRUE(boxes.boxes().empty());
}

// The plain reader of two numbers: what follows the second number is
// ignored, "@" and whatever gives no two finite numbers is refused.
TEST(TypedPointTest, ThePlainReaderTakesTwoNumbersOnly) {
    struct PlainCase {
        std::string text;
        std::optional<DPoint> point;
    };
    const PlainCase cases[] = {
        {"2.5, 10.4", DPoint{2.5, 10.4}},
        {"2.5 10.4", DPoint{2.5, 10.4}},
        {"1e3,2", DPoint{1000, 2}},
        {"500000.125, 4500000.0625", DPoint{500000.125, 4500000.0625}},
        {"x=-3 y=4 m", DPoint{-3, 4}},
        {"1,2,3", DPoint{1, 2}},
        {"5<30", DPoint{5, 30}},
        {"@1,2", std::nullopt},
        {"1", std::nullopt},
        {"-", std::nullopt},
        {"-,5", std::nullopt},
        {"1,-", std::nullopt},
        {"1e999,0", std::nullopt},
        {"0,-1e999", std::nullopt},
        {"1,-inf", std::nullopt},
        {"a,b", std::nullopt},
        {"", std::nullopt},
        {std::string(10000, '1') + ",2", std::nullopt},
    };
    plat::fake::MessageBoxRecorder boxes;
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
        DPoint point{-7, -7};
        EXPECT_EQ(ParsePlainPointText(c.text, point), c.point.has_value());
        const DPoint expected = c.point.value_or(DPoint{-7, -7});
        EXPECT_EQ(point.x, expected.x);
        EXPECT_EQ(point.y, expected.y);
    }
    EXPECT_TRUE(boxes.boxes().empty()) << "the reader's callers decide what to tell";
}

}  // namespace
