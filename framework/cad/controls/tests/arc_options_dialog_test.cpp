#include "framework/cad/controls/arc_options_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Arc = CArcOptionsDialog;
using Circle = CCircleOptionsDialog;

const std::string kCountRefused = plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "2", "1000");
const std::string kCircleCountRefused = plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "4", "1000");
const std::string kNoInteger = "\"Number of segments\" needs a whole number.";
const std::string kAngleRefused = "Arc angle is out of range. The valid value range is (-360,360).";
const std::string kLengthRefused = "Segment length is out of range. The value should be greater than 0.0";

struct Entry {
    const char* name;
    std::function<void(DialogDriver&)> act;
    std::string refusal;  // empty: OK closes the dialog
};

// OK after the user's actions: the dialog closes, or says why not and stays
// with the record untouched.
void expect_ok_or_refusal(bool circle, const Entry& e) {
    SCOPED_TRACE(e.name);
    MessageBoxRecorder boxes;
    ScriptedDialogRunner runner;
    bool stayed = false;
    runner.expect(circle ? int(Circle::IDD) : int(Arc::IDD), [&](DialogDriver& d) {
        e.act(d);
        d.click(plat::IDOK);
        stayed = !d.dialog().ended();
        if (stayed) d.click(plat::IDCANCEL);
    });
    GKT_ArcOptions record;
    const GKT_ArcOptions before = record;
    const bool ok = RunArcOptionsDialog(record, circle, nullptr);
    EXPECT_EQ(ok, e.refusal.empty());
    EXPECT_EQ(stayed, !e.refusal.empty());
    if (e.refusal.empty()) {
        EXPECT_TRUE(boxes.boxes().empty());
    } else {
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, e.refusal);
        EXPECT_EQ(record.sweep, before.sweep);
        EXPECT_EQ(record.segment_count, before.segment_count);
        EXPECT_EQ(record.arc_construction, before.arc_construction);
    }
}

TEST(ArcOptionsDialog, RefusesWhatNoArcCanBeMadeOf) {
    const auto click = [](int id) { return [id](DialogDriver& d) { d.click(id); }; };
    const auto type = [](int id, std::string text) { return [id, text](DialogDriver& d) { d.type(id, text); }; };
    const auto both = [](std::function<void(DialogDriver&)> a, std::function<void(DialogDriver&)> b) {
        return [a, b](DialogDriver& d) {
            a(d);
            b(d);
        };
    };
    const std::vector<Entry> entries = {
        {"the default record with 3 points", [](DialogDriver&) {}, ""},
        {"the default record's angle 0 with centre and end", click(Arc::IDC_CENTRE_END), ""},
        {"angle 0 with the angle method", click(Arc::IDC_CENTRE_ANGLE), "Arc angle  cannot be equal to zero"},
        {"a full turn", both(click(Arc::IDC_CENTRE_ANGLE), type(Arc::IDC_ANGLE, "360")), kAngleRefused},
        {"a full turn back", both(click(Arc::IDC_CENTRE_ANGLE), type(Arc::IDC_ANGLE, "-360")), kAngleRefused},
        {"just less", both(click(Arc::IDC_CENTRE_ANGLE), type(Arc::IDC_ANGLE, "359.9")), ""},
        {"no number", both(click(Arc::IDC_CENTRE_ANGLE), type(Arc::IDC_ANGLE, "nan")),
         "\"Arc angle\" needs a number. The valid value range is (-360,360)."},
        {"one segment", type(Arc::IDC_COUNT, "1"), kCountRefused},
        {"one segment with the length method", both(type(Arc::IDC_COUNT, "1"), click(Arc::IDC_BY_LENGTH)),
         kCountRefused},
        {"too many segments", type(Arc::IDC_COUNT, "1001"), kCountRefused},
        {"the most segments", type(Arc::IDC_COUNT, "1000"), ""},
        {"half a segment", type(Arc::IDC_COUNT, "2.5"), kNoInteger},
        {"no count", type(Arc::IDC_COUNT, "x"), kNoInteger},
        {"length 0 by length", both(click(Arc::IDC_BY_LENGTH), type(Arc::IDC_LENGTH, "0")), kLengthRefused},
        {"a negative length", both(click(Arc::IDC_BY_LENGTH), type(Arc::IDC_LENGTH, "-0.1")), kLengthRefused},
        {"length 0 while counting", both(both(click(Arc::IDC_BY_LENGTH), type(Arc::IDC_LENGTH, "0")),
                                         click(Arc::IDC_BY_COUNT)),
         ""},
    };
    for (const Entry& e : entries) expect_ok_or_refusal(false, e);
}

TEST(CircleOptionsDialog, RefusesWhatNoCircleCanBeMadeOf) {
    const auto act = [](std::vector<std::pair<int, std::string>> steps) {
        return [steps](DialogDriver& d) {
            for (const auto& [id, text] : steps) text.empty() ? d.click(id) : d.type(id, text);
        };
    };
    const std::string radius_refused = "Circle radius is out of range. The value should be greater than 0.0";
    const std::vector<Entry> entries = {
        {"the default record", act({}), ""},
        {"three segments", act({{Circle::IDC_COUNT, "3"}}), kCircleCountRefused},
        {"three segments with the length method", act({{Circle::IDC_COUNT, "3"}, {Circle::IDC_BY_LENGTH, ""}}),
         kCircleCountRefused},
        {"four segments", act({{Circle::IDC_COUNT, "4"}}), ""},
        {"radius 0", act({{Circle::IDC_CENTRE_RADIUS, ""}, {Circle::IDC_RADIUS, "0"}}), radius_refused},
        {"radius 0 with a point on the circle",
         act({{Circle::IDC_CENTRE_RADIUS, ""}, {Circle::IDC_RADIUS, "0"}, {Circle::IDC_CENTRE_POINT, ""}}), ""},
        {"length 0", act({{Circle::IDC_BY_LENGTH, ""}, {Circle::IDC_LENGTH, "0"}}), kLengthRefused},
    };
    for (const Entry& e : entries) expect_ok_or_refusal(true, e);
}

// The record's choices show as the radio buttons, which enable their edits,
// and OK writes the radio buttons back with the edits.
TEST(ArcOptionsDialog, TheRadioButtonsShowAndSetTheRecord) {
    struct Case {
        int method;
        int by_length;
        int radio;          // the method the user picks
        int conversion;     // the conversion the user picks
        int stored_method;  // afterwards
        int stored_by_length;
    };
    const Case cases[] = {
        {0, 0, Arc::IDC_CENTRE_END, Arc::IDC_BY_LENGTH, 1, 1},
        {1, 1, Arc::IDC_CENTRE_ANGLE, Arc::IDC_BY_COUNT, 2, 0},
        {2, 0, Arc::IDC_THREE_POINTS, Arc::IDC_BY_COUNT, 0, 0},
    };
    const int methods[] = {Arc::IDC_THREE_POINTS, Arc::IDC_CENTRE_END, Arc::IDC_CENTRE_ANGLE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        GKT_ArcOptions record;
        record.arc_construction = c.method;
        record.by_length = c.by_length;
        record.sweep = 45.0;
        ScriptedDialogRunner runner;
        runner.expect(Arc::IDD, [&](DialogDriver& d) {
            for (const int id : methods) EXPECT_EQ(d.item(id)->GetCheck() == 1, id == methods[c.method]) << id;
            EXPECT_EQ(d.item(Arc::IDC_BY_LENGTH)->GetCheck(), c.by_length);
            EXPECT_EQ(d.item(Arc::IDC_ANGLE)->IsWindowEnabled(), c.method == 2);
            EXPECT_EQ(d.item(Arc::IDC_ANGLE_SPIN)->IsWindowEnabled(), c.method == 2);
            EXPECT_EQ(d.item(Arc::IDC_LENGTH)->IsWindowEnabled(), c.by_length == 1);
            EXPECT_EQ(d.item(Arc::IDC_COUNT_SPIN)->IsWindowEnabled(), c.by_length == 0);
            EXPECT_EQ(d.dialog().GetDlgItemText(Arc::IDC_ANGLE), "45");
            d.click(c.radio);
            d.click(c.conversion);
            EXPECT_EQ(d.item(Arc::IDC_ANGLE)->IsWindowEnabled(), c.stored_method == 2);
            EXPECT_EQ(d.item(Arc::IDC_COUNT)->IsWindowEnabled(), c.stored_by_length == 0);
            // Only the enabled edit takes typing.
            EXPECT_EQ(d.type(Arc::IDC_COUNT, "36"), c.stored_by_length == 0);
            EXPECT_EQ(d.type(Arc::IDC_LENGTH, "2.5"), c.stored_by_length == 1);
            d.click(plat::IDOK);
        });
        ASSERT_TRUE(RunArcOptionsDialog(record, false, nullptr));
        EXPECT_EQ(record.arc_construction, c.stored_method);
        EXPECT_EQ(record.by_length, c.stored_by_length);
        EXPECT_EQ(record.segment_count, c.stored_by_length ? 20 : 36);
        EXPECT_EQ(record.segment_length, c.stored_by_length ? 2.5 : 0.1);
        EXPECT_FALSE(record.circle);
    }
}

TEST(CircleOptionsDialog, TheRadioButtonsShowAndSetTheRecord) {
    struct Case {
        int method;  // 1 a point on the circle, 0 the radius
        int radio;
        int stored;
    };
    const Case cases[] = {{1, Circle::IDC_CENTRE_RADIUS, 0}, {0, Circle::IDC_CENTRE_POINT, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        GKT_ArcOptions record;
        record.circle_construction = c.method;
        ScriptedDialogRunner runner;
        runner.expect(Circle::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.item(Circle::IDC_CENTRE_POINT)->GetCheck(), c.method == 1 ? 1 : 0);
            EXPECT_EQ(d.item(Circle::IDC_RADIUS)->IsWindowEnabled(), c.method == 0);
            d.click(c.radio);
            EXPECT_EQ(d.item(Circle::IDC_RADIUS_SPIN)->IsWindowEnabled(), c.stored == 0);
            if (c.stored == 0) d.type(Circle::IDC_RADIUS, "5");
            d.click(plat::IDOK);
        });
        ASSERT_TRUE(RunArcOptionsDialog(record, true, nullptr));
        EXPECT_EQ(record.circle_construction, c.stored);
        EXPECT_TRUE(record.circle);
        EXPECT_EQ(record.radius, c.stored == 0 ? 5.0 : 1.0);
    }
}

// Cancel, or the close box, leaves the caller's record as it was, whatever
// was chosen and typed.
TEST(ArcOptionsDialog, CancelKeepsTheRecord) {
    for (const bool circle : {false, true}) {
        SCOPED_TRACE(circle);
        GKT_ArcOptions record;
        record.segment_count = 12;
        record.arc_construction = 1;
        const GKT_ArcOptions before = record;
        ScriptedDialogRunner runner;
        runner.expect(circle ? int(Circle::IDD) : int(Arc::IDD), [&](DialogDriver& d) {
            d.click(circle ? int(Circle::IDC_CENTRE_RADIUS) : int(Arc::IDC_CENTRE_ANGLE));
            d.type(Arc::IDC_COUNT, "99");
            d.click(plat::IDCANCEL);
        });
        EXPECT_FALSE(RunArcOptionsDialog(record, circle, nullptr));
        EXPECT_EQ(record.segment_count, before.segment_count);
        EXPECT_EQ(record.arc_construction, before.arc_construction);
        EXPECT_EQ(record.circle_construction, before.circle_construction);
        EXPECT_EQ(record.circle, before.circle);
    }
}

// The spins step their edits within their ranges.
TEST(ArcOptionsDialog, TheSpinsStepTheirEditsWithinTheirRanges) {
    struct Case {
        bool circle;
        int edit;
        int spin;
        int radio;  // enables the edit; 0 none needed
        std::string start;
        int delta;
        std::string stepped;
    };
    const Case cases[] = {
        {false, Arc::IDC_ANGLE, Arc::IDC_ANGLE_SPIN, Arc::IDC_CENTRE_ANGLE, "90", 1, "91"},
        {false, Arc::IDC_ANGLE, Arc::IDC_ANGLE_SPIN, Arc::IDC_CENTRE_ANGLE, "360", 1, "360"},
        {false, Arc::IDC_COUNT, Arc::IDC_COUNT_SPIN, 0, "20", -1, "19"},
        {false, Arc::IDC_LENGTH, Arc::IDC_LENGTH_SPIN, Arc::IDC_BY_LENGTH, "0.1", -1, "0.1"},
        {true, Circle::IDC_RADIUS, Circle::IDC_RADIUS_SPIN, Circle::IDC_CENTRE_RADIUS, "1", 2, "1.2"},
        {true, Circle::IDC_COUNT, Circle::IDC_COUNT_SPIN, 0, "1000", 1, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        GKT_ArcOptions record;
        ScriptedDialogRunner runner;
        runner.expect(c.circle ? int(Circle::IDD) : int(Arc::IDD), [&](DialogDriver& d) {
            if (c.radio) d.click(c.radio);
            d.type(c.edit, c.start);
            d.spin(c.spin, c.delta);
            EXPECT_EQ(d.dialog().GetDlgItemText(c.edit), c.stepped);
            d.click(plat::IDCANCEL);
        });
        RunArcOptionsDialog(record, c.circle, nullptr);
    }
}

}  // namespace
