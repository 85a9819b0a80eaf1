/*
 * Checks how the prompt bar reads typed points and keywords, shows prompts and the input mode, and
 * places its controls. A fake view plays the window: tests write text or rectangles into its
 * controls, call the bar, then read back what it changed or recorded there. The fixture gives the
 * bar its view before binding the control ids; tests of an unbound or partly bound bar build their
 * own. Coordinate parsing is a static call on a string and needs no view.
 */
#include "framework/cad/interaction/prompt_bar.h"

#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/interaction/event.h"

namespace {

constexpr int kEdit = 23053;
constexpr int kPrompt = 23054;
constexpr int kButton = 23055;
constexpr int kMenu = 22006;

// DBL_MAX in one axis is enough to mean no reference; the parse table also tries DPoint{1,
// DBL_MAX}.
const DPoint kNoReference{DBL_MAX, DBL_MAX};

// The bar's window as the tests see it: controls by id with text, focus and
// rectangle, and a record of what the bar asked of the button.
class FakeBarView : public GKT_PromptBarView {
public:
    struct Control {
        std::string text;
        plat::Rect rect;
    };

    // The bar has to ask this first: the text and rectangle calls use at(), which throws for an id
    // that is not in the map.
    bool control_exists(int id) const override { return controls.count(id) != 0; }
    std::string get_control_text(int id) const override { return controls.at(id).text; }
    void set_control_text(int id, const std::string& text) override { controls.at(id).text = text; }
    bool control_has_focus(int id) const override { return focus == id; }
    void focus_control(int id) override { focus = id; }
    void make_image_button(int id) override { image_buttons.push_back(id); }
    // Fails the running test when the bar names another control or a toolbar other than 22007,
    // which is not the kMenu id it was bound with.
    void set_button_image(int id, int toolbar_id, int command) override {
        EXPECT_EQ(id, kButton);
        EXPECT_EQ(toolbar_id, 22007);
        images.push_back(command);
    }
    plat::Rect get_bar_rect() const override { return bar; }
    plat::Rect get_control_rect(int id) const override { return controls.at(id).rect; }
    void move_control(int id, const plat::Rect& rect) override { controls.at(id).rect = rect; }
    void repaint_bar() override { ++repaints; }

    std::map<int, Control> controls{{kEdit, {}}, {kPrompt, {}}, {kButton, {}}};
    plat::Rect bar{0, 500, 1000, 530};
    int focus = 0;
    std::vector<int> image_buttons;
    std::vector<int> images;
    int repaints = 0;
};

class PromptBarTest : public ::testing::Test {
protected:
    // The view comes first because binding already acts on it: the button becomes an image button
    // and gets its first image.
    PromptBarTest() {
        bar.set_view(&view);
        bar.bind_controls(kEdit, kPrompt, kMenu, kButton);
    }
    void type(const std::string& text) { view.controls.at(kEdit).text = text; }
    const std::string& typed() { return view.controls.at(kEdit).text; }

    FakeBarView view;
    GKT_PromptBar bar;
};

TEST(PromptBar, ParsesTypedCoordinates) {
    struct Case {
        const char* text;
        int mode;
        DPoint reference;
        bool ok;
        DPoint point;
    };
    const DPoint ref{1, 2};
    // The first two numbers make the point and the rest is ignored, so "1-2-3" gives 1,-2. An @ or
    // < in the text overrides the mode. Relative adds to the reference: "@5,0" from 1,2 gives 6,2.
    // Polar adds distance times cosine and sine: "10<90" gives 1+0 and 2+10. Without a reference
    // the numbers come back as typed, even for polar: 10,90.
    const Case cases[] = {
        // absolute
        {"10,20", GKT_INPUT_ABSOLUTE, ref, true, {10, 20}},
        {"   12.5 7", GKT_INPUT_ABSOLUTE, ref, true, {12.5, 7}},
        {"-1.5,-2", GKT_INPUT_ABSOLUTE, ref, true, {-1.5, -2}},
        {"1-2", GKT_INPUT_ABSOLUTE, ref, true, {1, -2}},
        {"-3-4", GKT_INPUT_ABSOLUTE, ref, true, {-3, -4}},
        {"1-2-3", GKT_INPUT_ABSOLUTE, ref, true, {1, -2}},
        {"10,20abc", GKT_INPUT_ABSOLUTE, ref, true, {10, 20}},
        {"x=3 y=4", GKT_INPUT_ABSOLUTE, ref, true, {3, 4}},
        {"0.5,.25", GKT_INPUT_ABSOLUTE, ref, true, {0.5, 0.25}},
        // an exponent belongs to its number
        {"1e3,2", GKT_INPUT_ABSOLUTE, ref, true, {1000, 2}},
        {"2.5e-1 4", GKT_INPUT_ABSOLUTE, ref, true, {0.25, 4}},
        {"5.1234E+5,4.5e6", GKT_INPUT_ABSOLUTE, ref, true, {512340, 4500000}},
        {"1e-2", GKT_INPUT_ABSOLUTE, ref, false, {}},
        // relative
        {"@5,0", GKT_INPUT_ABSOLUTE, ref, true, {6, 2}},
        {" @ -1 , 3 ", GKT_INPUT_ABSOLUTE, ref, true, {0, 5}},
        {"5,0", GKT_INPUT_RELATIVE, ref, true, {6, 2}},
        {"@3,4", GKT_INPUT_ABSOLUTE, kNoReference, true, {3, 4}},
        {"@3,4", GKT_INPUT_ABSOLUTE, DPoint{1, DBL_MAX}, true, {3, 4}},
        // polar: distance and angle in degrees
        {"<10,90", GKT_INPUT_ABSOLUTE, ref, true, {1, 12}},
        {"10<90", GKT_INPUT_ABSOLUTE, ref, true, {1, 12}},
        {"@10<90", GKT_INPUT_RELATIVE, ref, true, {1, 12}},
        {"2,180", GKT_INPUT_POLAR, ref, true, {-1, 2}},
        {"10<90", GKT_INPUT_ABSOLUTE, kNoReference, true, {10, 90}},
        // a mode outside the three reads as absolute
        {"7,8", 5, ref, true, {7, 8}},
        // plain numbers, blanks and other text do not make a point
        {"5", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"   5", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"@5", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"   ", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"u", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"abc", GKT_INPUT_ABSOLUTE, ref, false, {}},
        // number characters that hold no number, and overflow, are refused
        {"-,-", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"5,.", GKT_INPUT_ABSOLUTE, ref, false, {}},
        {"5,1e999", GKT_INPUT_ABSOLUTE, ref, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" mode " + std::to_string(c.mode));
        // Refused text must leave the caller's point alone, so it starts at a value that no row
        // expects.
        const DPoint untouched{-7, -7};
        DPoint point = untouched;
        ASSERT_EQ(GKT_PromptBar::parse_coordinates(c.text, point, c.mode, c.reference), c.ok);
        const DPoint expected = c.ok ? c.point : untouched;
        // Polar points go through sine and cosine, where 90 degrees gives no exact zero, hence the
        // tolerance.
        EXPECT_NEAR(point.x, expected.x, 1e-12);
        EXPECT_NEAR(point.y, expected.y, 1e-12);
    }
}

TEST(PromptBar, NumberCharacters) {
    for (char c : std::string("-.0123456789")) EXPECT_TRUE(IsNumberChar(c)) << c;
    for (char c : std::string("+e,< @aE")) EXPECT_FALSE(IsNumberChar(c)) << c;
}

TEST_F(PromptBarTest, TypedPointEmptiesTheEditAndBadInputStays) {
    DPoint point{};
    bar.set_input_mode(GKT_INPUT_RELATIVE);
    type("5,1");
    ASSERT_TRUE(bar.parse_point(point, DPoint{10, 10}));
    EXPECT_DOUBLE_EQ(point.x, 15);
    EXPECT_DOUBLE_EQ(point.y, 11);
    EXPECT_TRUE(bar.is_input_empty());

    // None of these makes a point. The text stays in the edit, so take_keyword can still be tried
    // on it.
    for (const char* bad : {"12", "c", "-,-"}) {
        SCOPED_TRACE(bad);
        type(bad);
        point = DPoint{3, 3};
        EXPECT_FALSE(bar.parse_point(point, DPoint{10, 10}));
        EXPECT_EQ(typed(), bad);
        EXPECT_DOUBLE_EQ(point.x, 3);
    }
}

TEST_F(PromptBarTest, TakesKeywordsTrimmedAndInLowerCase) {
    struct Case {
        const char* text;
        const char* keyword;
        bool taken;
    };
    // The whole trimmed text must match, so "uu" and "Undo" are not "u". Only the typed side is
    // lowered: "DONE" becomes "done" and misses the keyword "Done", so keywords have to be passed
    // in lower case.
    const Case cases[] = {
        {"u", "u", true},       {"U", "u", true},     {"  U\t", "u", true}, {" c ", "c", true},
        {"uu", "u", false},     {"u u", "u", false},  {"c", "u", false},    {"", "u", false},
        {"Undo", "u", false},   {"DONE", "Done", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" for " + c.keyword);
        type(c.text);
        EXPECT_EQ(bar.take_keyword(c.keyword), c.taken);
        EXPECT_EQ(typed(), c.taken ? "" : c.text);
    }
}

TEST_F(PromptBarTest, ModeButtonShowsTheCurrentModesCommand) {
    EXPECT_EQ(view.image_buttons, std::vector<int>{kButton});
    // Binding shows the starting mode at once: 33026 is absolute, 33027 relative, 33028 polar.
    EXPECT_EQ(view.images, std::vector<int>{33026});

    bar.set_input_mode(GKT_INPUT_RELATIVE);
    bar.set_input_mode(GKT_INPUT_POLAR);
    bar.set_input_mode(GKT_INPUT_ABSOLUTE);
    EXPECT_EQ(view.images, (std::vector<int>{33026, 33027, 33028, 33026}));

    // An unknown mode is stored but has no image, so the button keeps its last one.
    bar.set_input_mode(9);
    EXPECT_EQ(bar.get_input_mode(), 9);
    EXPECT_EQ(view.images.size(), 4u);
}

TEST(PromptBar, WithoutMenuTheModeIsOnlyStored) {
    FakeBarView view;
    GKT_PromptBar bar;
    bar.set_view(&view);
    bar.set_input_mode(GKT_INPUT_POLAR);
    // A menu id of -1 turns the mode button off, even though the button id itself is valid.
    bar.bind_controls(kEdit, kPrompt, -1, kButton);
    bar.set_input_mode(GKT_INPUT_RELATIVE);
    EXPECT_EQ(bar.get_input_mode(), GKT_INPUT_RELATIVE);
    EXPECT_TRUE(view.image_buttons.empty());
    EXPECT_TRUE(view.images.empty());

    // A mode chosen before binding shows once the button is bound.
    bar.bind_controls(kEdit, kPrompt, kMenu, kButton);
    EXPECT_EQ(view.images, std::vector<int>{33027});
}

TEST_F(PromptBarTest, ShowsTheStateMachinesPrompt) {
    class Machine : public GKT_StateMachineBase {
    public:
        Machine() : GKT_StateMachineBase(nullptr) {}
        void handle_event(GKT_Event& e) override {
            if (current_state() != 21) return;
            if (e.get_code() == PROMPT_LINE_PREFIX) e.set_prompt_text("Enter first point");
            if (e.get_code() == PROMPT_LINE_SUFFIX) e.set_prompt_text("u=undo c=close");
        }
    } machine;
    // The sink has to be set before start_state, which builds and sends the prompt.
    machine.set_prompt_sink(&bar);
    machine.start_state(21);
    EXPECT_EQ(view.controls.at(kPrompt).text, "Enter first point [u=undo c=close]");
    EXPECT_TRUE(bar.is_input_empty());
}

TEST(PromptBar, ToleratesMissingControls) {
    // With no view and no ids, each call below must do nothing or give an empty answer.
    GKT_PromptBar unbound;
    DPoint point{};
    unbound.set_prompt("Enter point");
    unbound.clear_input();
    unbound.focus_input();
    unbound.layout_controls({});
    EXPECT_EQ(unbound.get_input_text(), "");
    EXPECT_TRUE(unbound.is_input_empty());
    EXPECT_FALSE(unbound.input_has_focus());
    EXPECT_FALSE(unbound.take_keyword("u"));
    EXPECT_FALSE(unbound.parse_point(point, DPoint{}));

    FakeBarView view;
    view.controls.erase(kPrompt);
    view.controls.at(kEdit).text = "1,2";
    GKT_PromptBar bar;
    bar.set_view(&view);
    // The prompt id is -1 and 999 is no control of the view. The edit still works, while prompt,
    // button image and repaint are skipped.
    bar.bind_controls(kEdit, -1, kMenu, 999);
    bar.set_prompt("Enter point");
    bar.layout_controls({});
    EXPECT_TRUE(view.image_buttons.empty());
    EXPECT_EQ(view.repaints, 0);
    EXPECT_EQ(bar.get_input_text(), "1,2");
}

TEST_F(PromptBarTest, FocusGoesToTheEdit) {
    EXPECT_FALSE(bar.input_has_focus());
    bar.focus_input();
    EXPECT_EQ(view.focus, kEdit);
    EXPECT_TRUE(bar.input_has_focus());
}

TEST_F(PromptBarTest, AlignsTheEditWithTheCoordinatesPane) {
    // These are set after the fixture bound the bar, so the edit's width of 100 can only be picked
    // up during layout.
    view.controls.at(kEdit).rect = {600, 505, 700, 525};
    view.controls.at(kPrompt).rect = {100, 505, 400, 525};
    view.controls.at(kButton).rect = {560, 505, 580, 525};

    // With an empty pane the edit ends 18 pixels before the bar's right edge: 1000-18=982 and
    // 982-100=882. The button ends 4 pixels left of the edit, at 878, and the prompt 30 left of
    // it, at 852.
    bar.layout_controls({});
    EXPECT_EQ(view.controls.at(kEdit).rect, (plat::Rect{882, 505, 982, 525}));
    // The prompt takes all the room left of its button: long prompts show whole.
    EXPECT_EQ(view.controls.at(kPrompt).rect, (plat::Rect{4, 505, 852, 525}));
    EXPECT_EQ(view.controls.at(kButton).rect, (plat::Rect{858, 505, 878, 525}));
    EXPECT_EQ(view.repaints, 1);

    // A wide pane sets the edit's left and right only; top and bottom stay the control's own.
    bar.layout_controls({700, 980, 950, 1000});
    EXPECT_EQ(view.controls.at(kEdit).rect, (plat::Rect{700, 505, 950, 525}));
    EXPECT_EQ(view.controls.at(kPrompt).rect, (plat::Rect{4, 505, 670, 525}));

    // A narrow pane keeps the edit at the width it first had.
    bar.layout_controls({900, 980, 950, 1000});
    // The pane is 50 wide, less than 100, so the left side is 950-100=850. The 250 of the layout
    // before does not count as the edit's width.
    EXPECT_EQ(view.controls.at(kEdit).rect, (plat::Rect{850, 505, 950, 525}));
    EXPECT_EQ(view.controls.at(kButton).rect, (plat::Rect{826, 505, 846, 525}));

    // A narrow bar: the prompt starts inside the bar, its right edge where it belongs.
    view.bar = {0, 500, 400, 530};
    bar.layout_controls({});
    EXPECT_EQ(view.controls.at(kEdit).rect, (plat::Rect{282, 505, 382, 525}));
    EXPECT_EQ(view.controls.at(kPrompt).rect, (plat::Rect{4, 505, 252, 525}));

    // A mode button wider than its 24 pixels: the prompt ends left of it.
    view.bar = {0, 500, 1000, 530};
    view.controls.at(kButton).rect = {0, 505, 40, 525};
    bar.layout_controls({});
    EXPECT_EQ(view.controls.at(kButton).rect, (plat::Rect{838, 505, 878, 525}));
    // The button starts at 878-40=838, left of the usual prompt end of 852, so the prompt stops 2
    // pixels before the button.
    EXPECT_EQ(view.controls.at(kPrompt).rect.right, 836);
}

TEST_F(PromptBarTest, EnterAndEscapeBecomeEvents) {
    std::vector<int> codes;
    bar.key_pressed(ENTER_KEY);  // no handler yet: nothing
    bar.set_key_handler([&](int code) { codes.push_back(code); });
    bar.key_pressed(ENTER_KEY);
    bar.key_pressed(ESCAPE_KEY);
    bar.key_pressed(KEY_DOWN);
    // Enter arrives as 302 and Escape as 301; KEY_DOWN is not passed on.
    EXPECT_EQ(codes, (std::vector<int>{302, 301}));
}

}  // namespace
