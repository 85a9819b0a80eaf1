/*
 * Runs the framework's interaction states through a StateScript and checks the state, sub-state,
 * prompt, menu, view and drawn entities that result. A tool state takes its target from the
 * factories registered here, clicks or typed text fix the vertices, and the tool ends either among
 * the drawn entities with a named undo step or deleted. The view starts with its world origin at
 * (0, 60) and a size of 80 x 60 at ten pixels per unit, so device (100, 500) is world (10, 10).
 * Scripts are built afresh per test or case; the registrations and FakeTool's live count outlast
 * them.
 */
#include "framework/cad/interaction/state_machine.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/interaction/tests/state_script.h"
#include "framework/entities/poly_line.h"

namespace {

using cad_test::SamePoint;
using cad_test::SamePoints;
using cad_test::StateScript;

// A drawing tool without drawing: what the states told it, and how many live.
class FakeTool : public CPolyLine, public GKT_DrawingTool {
public:
    // The live count goes up here and down in the destructor, so a tool that is dropped without
    // being deleted shows up as a surplus.
    explicit FakeTool(std::string item_type) : item_type(std::move(item_type)) {
        set_type_code(1000);
        ++alive;
    }
    ~FakeTool() override { --alive; }
    void SetInProgress(bool flag) override {
        in_progress = flag;
        // The flag alone holds just the latest value. The history lets a test demand exactly
        // {true, false}, which means one start and one finish with no repeated notice in between.
        in_progress_calls.push_back(flag);
    }
    void SetSquare(bool flag) override { square = flag; }
    void SetDimensionStyle(int value) override { style = value; }

    std::string item_type;
    bool in_progress = false;
    std::vector<bool> in_progress_calls;
    bool square = false;
    // Zero is also the value expected for the angle dimension, so that case passes when its state
    // sets no style at all.
    int style = 0;
    // Shared by the whole test program, so tests read it before they start a tool and compare with
    // that reading instead of with zero.
    static inline int alive = 0;
};

// The name is a template argument rather than a function parameter, which gives each tool type its
// own function without arguments. Its address can then be registered without any captured state.
template <const char* Type>
std::unique_ptr<CEntity> make_fake() {
    return std::make_unique<FakeTool>(Type);
}

// These must be named arrays with static storage, because a string literal cannot be a template
// argument. The pencil and the width and height dimensions have no entry: they draw with
// "PolyLine" and "Dimension Length" tools.
constexpr char kTextBox[] = "Text Box", kWaterLevel[] = "Water Level", kLine[] = "Line", kArrow[] = "Arrow",
               kMeasure[] = "Measure", kRectangle[] = "Rectangle", kCircle[] = "Circle", kAxes[] = "Axes",
               kPolyLine[] = "PolyLine", kPolyGon[] = "PolyGon", kDimAngle[] = "Dimension Angle",
               kDimLength[] = "Dimension Length";
// Defined at namespace scope so that the factories are registered before a test asks for a tool.
// The names have to be the ones the tool states look up; a new tool state under test needs its
// type added here.
const GKT_DrawingToolRegistrar registrars[] = {
    {kTextBox, &make_fake<kTextBox>},     {kWaterLevel, &make_fake<kWaterLevel>},
    {kLine, &make_fake<kLine>},           {kArrow, &make_fake<kArrow>},
    {kMeasure, &make_fake<kMeasure>},     {kRectangle, &make_fake<kRectangle>},
    {kCircle, &make_fake<kCircle>},       {kAxes, &make_fake<kAxes>},
    {kPolyLine, &make_fake<kPolyLine>},   {kPolyGon, &make_fake<kPolyGon>},
    {kDimAngle, &make_fake<kDimAngle>},   {kDimLength, &make_fake<kDimLength>},
};

// Gives null when the input has no target, and also when the target is some other entity, since
// the cast is checked at run time. The input keeps the ownership.
FakeTool* target_of(StateScript& s) { return dynamic_cast<FakeTool*>(s.input().get_target()); }

// Collects the drawn entities that are fakes, in drawing order. A tool still being entered is the
// input's target and is not found here, so an empty result means that nothing has been placed yet.
// The pointers do not own the tools.
std::vector<FakeTool*> tools_of(StateScript& s) {
    std::vector<FakeTool*> tools;
    for (CEntity* e : s.drawn_entities())
        if (auto* tool = dynamic_cast<FakeTool*>(e)) tools.push_back(tool);
    return tools;
}

// Copies the vertices out, so that a whole shape can be compared with a list of points in one
// check.
std::vector<DPoint> vertices_of(const CPolyLine& line) {
    std::vector<DPoint> points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.push_back(line.get_vertex_point(i));
    return points;
}

// Snapping and alignment would move the clicks of these tests.
void plain_points(StateScript& s) {
    // Both options have to go off. Snapping could pull a click to a nearby node, and ortho could
    // level it with the last vertex, as ClicksSnapToGridAndAlignWithTheLastVertex shows.
    s.entities().set_option(kOptionSnap, kActionOff, false);
    s.entities().set_option(kOptionOrtho, kActionOff, false);
}

TEST(FrameworkStates, CursorsPromptsAndMenusOfEachState) {
    struct Case {
        const char* name;
        int state;
        int cursor;
        std::string prompt;
        // The number and the text of the context menu. The text is the item labels run together,
        // as in "DoneSnapCancel".
        std::pair<int, std::string> menu;
    };
    // Expected where no menu is offered. The vertex and entity states land here only because the
    // filter of a fresh script has no types; with a type added they do offer a menu, as the next
    // test shows.
    const std::pair<int, std::string> none{0, ""};
    const Case cases[] = {
        {"idle", GKT_S_IDLE, 50006, "", none},
        {"zoom window", GKT_S_ZOOM_WINDOW, 50001, "Enter Window Corner [esc=quit]", {22026, "Cancel"}},
        {"zoom mouse",
         GKT_S_ZOOM_MOUSE,
         50002,
         "Move the mouse up or down to zoom in and out [esc,enter=done]",
         {22026, "Done"}},
        {"pan",
         GKT_S_PAN,
         50004,
         "Move the mouse while keeping the primary mouse button pressed [esc=done]",
         {22026, "Done"}},
        {"vertex add", GKT_S_VERTEX_ADD, 50006, "", none},
        {"vertex move", GKT_S_VERTEX_MOVE, 50003, "", none},
        {"vertex delete", GKT_S_VERTEX_DELETE, 50003, "", none},
        {"entity delete", GKT_S_ENTITY_DELETE, 50003, "", none},
        {"entity move", GKT_S_ENTITY_MOVE, 50003, "", none},
        {"text box", GKT_S_ADD_TOOLS_TEXT_BOX, 50005, "Enter Point [esc,enter=done]", none},
        {"load image", GKT_S_ADD_TOOLS_LOAD_IMAGE, 50005,
         "Enter the upper left corner of the picture, then choose the picture [esc=cancel]", none},
        {"line", GKT_S_ADD_TOOLS_LINE, 50005, "Enter First Vertex [esc,enter=done]", none},
        {"circle", GKT_S_ADD_TOOLS_CIRCLE, 50005, "Enter First Vertex [esc,enter=done]", none},
        {"polyline", GKT_S_ADD_TOOLS_POLYLINE, 50005, "Enter Vertex [esc=quit]", none},
        {"dimension height", GKT_S_ADD_TOOLS_DIM_HEIGHT, 50005, "Enter Vertex [esc=quit]", none},
        // Outside the framework's hierarchy: nothing answers.
        {"eraser", GKT_S_TOOLS_ERASER, GKT_CURSOR_NONE_CHOSEN, "", none},
        {"10004", 10004, GKT_CURSOR_NONE_CHOSEN, "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script per case keeps the cursor, prompt and menu of one state from being
        // mistaken for those of the next.
        StateScript s;
        s.machine().start_state(c.state);
        // Holds for the last two cases as well: the machine takes on a state number that no
        // handler answers, and just the cursor, prompt and menu stay unset.
        EXPECT_EQ(s.state(), c.state);
        EXPECT_EQ(s.cursor(), c.cursor);
        EXPECT_EQ(s.prompt(), c.prompt);
        EXPECT_EQ(s.context_menu(), c.menu);
    }
}

TEST(FrameworkStates, SelectionMenusFollowTheFiltersTriples) {
    struct Case {
        int state;
        int triples;
        std::string menu;
    };
    // The "Filter" item appears from two triples on, as there is nothing to choose between with
    // one. "Snap" belongs to adding vertices and is missing when they are moved or deleted.
    const Case cases[] = {
        {GKT_S_VERTEX_ADD, 1, "DoneSnapCancel"},  {GKT_S_VERTEX_ADD, 2, "DoneSnapFilterCancel"},
        {GKT_S_VERTEX_ADD, 3, "DoneSnapFilterCancel"}, {GKT_S_VERTEX_DELETE, 1, "DoneCancel"},
        {GKT_S_VERTEX_MOVE, 2, "DoneFilterCancel"}, {GKT_S_ENTITY_DELETE, 1, "DoneCancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        StateScript s;
        // Distinct type codes, so that each call adds a further triple. They must be added before
        // the state starts, as the menu is checked right after.
        for (int i = 0; i < c.triples; ++i) s.machine().get_filter().add_type(5000 + i);
        s.machine().start_state(c.state);
        EXPECT_EQ(s.context_menu(), (std::pair<int, std::string>{22026, c.menu}));
    }
}

TEST(FrameworkStates, ZoomWindowZoomsOnTheSecondCornerAndReturnsToIdle) {
    StateScript s;
    s.machine().start_state(GKT_S_ZOOM_WINDOW);
    // Device (100, 100) is world (10, 50) and the second corner (300, 250) is world (30, 35),
    // which gives a box of 20 x 15.
    s.mouse(LEFT_BUTTON_DOWN, 100, 100, plat::MK_LBUTTON);
    // Moved without a button held: the first press sets the corner and the frame then follows the
    // pointer, so the window is drawn by two clicks and not by a drag.
    s.move(200, 250);
    EXPECT_TRUE(s.window.drag_frame().has_frame());
    EXPECT_EQ(s.state(), GKT_S_ZOOM_WINDOW);
    s.mouse(LEFT_BUTTON_DOWN, 300, 250, plat::MK_LBUTTON);
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    const GKT_ViewMapper::WorldBox box = s.mapper.get_visible_window();
    // The box (10, 35) - (30, 50) fills the 4:3 window with its centre kept.
    EXPECT_NEAR((box.left + box.right) / 2, 20.0, 1e-9);
    EXPECT_NEAR((box.top + box.bottom) / 2, 42.5, 1e-9);
    EXPECT_NEAR(box.right - box.left, 20.0, 1e-9);
    // The state ends on a press, with no release sent, so the mouse capture must already be given
    // up at this point or the host would keep receiving the mouse.
    EXPECT_FALSE(s.host.has_capture());
    EXPECT_TRUE(s.undo_names.empty()) << "a zoom is no undo step";
}

TEST(FrameworkStates, EscapeEndsTheZoomAndPanStatesWithTheViewKept) {
    struct Case {
        const char* name;
        int state;
        bool from_prompt_line;
    };
    const Case cases[] = {
        {"zoom window, view key", GKT_S_ZOOM_WINDOW, false}, {"zoom window, prompt line", GKT_S_ZOOM_WINDOW, true},
        {"zoom mouse, view key", GKT_S_ZOOM_MOUSE, false},   {"zoom mouse, prompt line", GKT_S_ZOOM_MOUSE, true},
        {"pan, view key", GKT_S_PAN, false},                 {"pan, prompt line", GKT_S_PAN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        s.machine().start_state(c.state);
        // Escape can arrive by two routes, through the prompt line or as a key message to the
        // view. Both have to end the state, whichever of the two has the focus.
        if (c.from_prompt_line)
            s.escape();
        else
            s.key(KEY_DOWN, plat::VK_ESCAPE);
        EXPECT_EQ(s.state(), GKT_S_IDLE);
        // The untouched starting view: leaving by Escape must not apply a zoom or a shift.
        EXPECT_TRUE(SamePoint(s.mapper.get_world_origin(), {0.0, 60.0}));
        EXPECT_TRUE(SamePoint(s.mapper.get_world_size(), {80.0, 60.0}));
    }
}

TEST(FrameworkStates, ZoomMouseZoomsByDraggingAndLeavesTheWheelToIdle) {
    StateScript s;
    s.machine().start_state(GKT_S_ZOOM_MOUSE);
    s.mouse(LEFT_BUTTON_DOWN, 400, 300, plat::MK_LBUTTON);
    // The drag covers 150 pixels, so the factor is 1 / (1 + 1) = 0.5 and the width goes from 80 to
    // 40.
    s.move(400, 150, plat::MK_LBUTTON);  // up: zoom in by 1 / (150 * 2 / 300 + 1)
    EXPECT_NEAR(s.mapper.get_world_size().x, 40.0, 1e-9);
    // The wheel message counts as handled although the size stays at 40. If it were passed on, the
    // idle state would zoom in the middle of the drag.
    EXPECT_TRUE(s.wheel(400, 150, 120, plat::MK_LBUTTON)) << "taken and ignored while dragging";
    EXPECT_NEAR(s.mapper.get_world_size().x, 40.0, 1e-9);
    s.mouse(LEFT_BUTTON_UP, 400, 150);
    EXPECT_TRUE(s.wheel(400, 150, 120)) << "the idle state zooms";
    // One wheel step of 120 scales the view by 0.9, so 40 becomes 36. The event falls through to
    // idle handling while zoom mouse remains the current state.
    EXPECT_NEAR(s.mapper.get_world_size().x, 36.0, 1e-9);
    EXPECT_EQ(s.state(), GKT_S_ZOOM_MOUSE);
    s.key(KEY_DOWN, plat::VK_RETURN);
    EXPECT_EQ(s.state(), GKT_S_IDLE);
}

TEST(FrameworkStates, PanCommandDragsTheViewUntilEscape) {
    StateScript s;
    s.machine().start_state(GKT_S_PAN);
    s.mouse(LEFT_BUTTON_DOWN, 100, 100, plat::MK_LBUTTON);
    // Fifty pixels right and twenty down are 5 and 2 world units. The origin moves the opposite
    // way in x, and up in y because device y grows downwards.
    s.move(150, 120, plat::MK_LBUTTON);
    // The grabbed point stays under the cursor: the view moved 5 left, 2 up.
    EXPECT_TRUE(SamePoint(s.mapper.get_world_origin(), {-5.0, 62.0}));
    s.mouse(LEFT_BUTTON_UP, 150, 120);
    EXPECT_EQ(s.state(), GKT_S_PAN) << "a drag ends; the pan state stays";
    s.key(KEY_DOWN, plat::VK_RETURN);
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    // Enter leaves the state but keeps the panned view; ending the command does not restore the
    // earlier origin.
    EXPECT_TRUE(SamePoint(s.mapper.get_world_origin(), {-5.0, 62.0}));
}

TEST(FrameworkStates, IdleZoomsByWheelAndPansByArrowKeys) {
    StateScript s;
    EXPECT_TRUE(s.wheel(10, 10, 120));
    // The same 0.9 step as in the zoom mouse test: 80 * 0.9 = 72.
    EXPECT_NEAR(s.mapper.get_world_size().x, 72.0, 1e-9);
    // Read after the wheel step, because zooming about the pointer can shift the origin as well.
    const DPoint origin = s.mapper.get_world_origin();
    EXPECT_TRUE(s.key(KEY_DOWN, plat::VK_LEFT));
    // An arrow key shifts the view by 5 percent of its current width, here 72 * 0.05 = 3.6 units,
    // so the step shrinks as the view zooms in.
    EXPECT_NEAR(s.mapper.get_world_origin().x, origin.x + 72.0 * 0.05, 1e-9);
    EXPECT_FALSE(s.key(KEY_DOWN, 'A')) << "other keys are not the idle state's";
    EXPECT_EQ(s.state(), GKT_S_IDLE);
}

TEST(FrameworkStates, MiddleButtonPansOverALineToolAndGoesBackToIt) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    // The first point is fixed before the pan starts, so the test can tell a resumed line from one
    // that was started again.
    s.click_world(10, 10);
    ASSERT_EQ(s.substate(), GKT_SS_SECOND);
    const std::string prompt = s.prompt();

    s.mouse(MIDDLE_BUTTON_DOWN, 400, 300, plat::MK_MBUTTON);
    EXPECT_EQ(s.state(), GKT_S_PAN);
    // Panning is pushed on the stack and does not replace the tool state. That is why the release
    // can return to the line with its sub-state, vertex and prompt intact.
    EXPECT_EQ(s.machine().get_stack().size(), 3u) << "pushed over the line tool";
    // The count must be exactly one here. The cursor is requested on the press itself, without
    // waiting for the mouse to move.
    ASSERT_EQ(s.window.cursor_requests.size(), 1u) << "the pan cursor is asked for at once";
    EXPECT_EQ(s.window.cursor_requests[0].first, plat::HTCLIENT);
    s.move(420, 300, plat::MK_MBUTTON);
    s.mouse(MIDDLE_BUTTON_UP, 420, 300);

    EXPECT_EQ(s.state(), GKT_S_ADD_TOOLS_LINE);
    EXPECT_EQ(s.substate(), GKT_SS_SECOND);
    // Twenty pixels to the right move the origin 2 units to the left.
    EXPECT_TRUE(SamePoint(s.mapper.get_world_origin(), {-2.0, 60.0}));
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}}));
    EXPECT_EQ(s.prompt(), prompt);
    ASSERT_NE(target_of(s), nullptr);
    // The view has moved by now, but the click is given in world units, so the line must still end
    // at (20, 10).
    s.click_world(20, 10);
    ASSERT_EQ(tools_of(s).size(), 1u);
    EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s)[0]), {{10, 10}, {20, 10}}));
}

TEST(FrameworkStates, LineToolTakesTwoPointsAndBecomesAnUndoStep) {
    StateScript s;
    plain_points(s);
    // Read before the tool state starts, as starting it already creates the tool.
    const int alive = FakeTool::alive;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    FakeTool* tool = target_of(s);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->item_type, "Line");
    EXPECT_TRUE(tool->in_progress);
    EXPECT_TRUE(s.input().is_visible());
    EXPECT_EQ(s.bar_view.focused, cad_test::FakePromptBarView::kEdit) << "typed input goes to the prompt line";
    EXPECT_EQ(s.prompt(), "Enter First Vertex [esc,enter=done]");

    s.click_world(10, 10);
    EXPECT_EQ(s.prompt(), "Enter Second Vertex [esc,enter=done]");
    s.move(s.device_x(15), s.device_y(20));
    // Vertex 1 is the moving end and not yet fixed; the second click replaces it with (30, 20).
    EXPECT_TRUE(SamePoint(s.input().get_vertex_point(1), {15, 20})) << "the rubber band follows";
    s.click_world(30, 20);

    EXPECT_EQ(s.state(), GKT_S_IDLE);
    EXPECT_EQ(s.prompt(), "");
    // Compares pointers: the very tool that was the input's target becomes the drawn entity, not a
    // copy of it.
    ASSERT_EQ(tools_of(s), (std::vector<FakeTool*>{tool}));
    EXPECT_TRUE(SamePoints(vertices_of(*tool), {{10, 10}, {30, 20}}));
    EXPECT_EQ(tool->in_progress_calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(s.input().is_visible());
    EXPECT_EQ(s.input().get_vertex_count(), 0);
    // The input must let go of the target once the tool is placed, or the drawing and the input
    // would both refer to it.
    EXPECT_EQ(s.input().get_target(), nullptr);
    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"Line"}));
    // One more than before the command: the placed tool lives on and no second one was made.
    EXPECT_EQ(FakeTool::alive, alive + 1);
    EXPECT_TRUE(s.doc().IsModified());
}

TEST(FrameworkStates, EscapeInTheSecondPointDeletesTheHalfEnteredTool) {
    StateScript s;
    plain_points(s);
    const int alive = FakeTool::alive;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_ARROW);
    s.click_world(10, 10);
    ASSERT_EQ(s.substate(), GKT_SS_SECOND);
    s.escape();
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    EXPECT_TRUE(tools_of(s).empty());
    // The input owned the unfinished tool, so cancelling has to delete it; the count returns to
    // its starting value.
    EXPECT_EQ(FakeTool::alive, alive);
    EXPECT_TRUE(s.undo_names.empty());
    EXPECT_FALSE(s.input().is_visible());
}

TEST(FrameworkStates, PointToolsFinishWithTheirFirstPoint) {
    struct Case {
        int state;
        std::string item_type;
    };
    // The same text is checked twice, as the registered type that was created and as the name of
    // the undo step.
    for (const Case& c : {Case{GKT_S_ADD_TOOLS_TEXT_BOX, "Text Box"}, Case{GKT_S_ADD_TOOLS_WATER_LEVEL, "Water Level"}}) {
        SCOPED_TRACE(c.item_type);
        StateScript s;
        plain_points(s);
        s.doc().start_tool_state(c.state);
        s.click_world(12, 34);
        ASSERT_EQ(tools_of(s).size(), 1u);
        EXPECT_EQ(tools_of(s)[0]->item_type, c.item_type);
        EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s)[0]), {{12, 34}}));
        EXPECT_EQ(s.undo_names, (std::vector<std::string>{c.item_type}));
    }
}

TEST(FrameworkStates, LoadImageIsAPointStateWithoutATool) {
    StateScript s;
    plain_points(s);
    // Started on the machine directly and not by start_tool_state, as no drawing tool is involved.
    // The click ends the state without leaving an entity or an undo step.
    s.machine().start_state(GKT_S_ADD_TOOLS_LOAD_IMAGE);
    s.click_world(12, 34);
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    EXPECT_TRUE(s.drawn_entities().empty());
    EXPECT_TRUE(s.undo_names.empty());
}

TEST(FrameworkStates, FirstTypedPointIsAbsoluteThenRelativeAndPolarReferToTheLastVertex) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        std::vector<DPoint> fixed;
    };
    // With no vertex yet the prefixes carry no meaning: "@3,4" is the point (3, 4) and "5<90" is
    // (5, 90). Afterwards "@1,-2" adds to (3, 4) and gives (4, 2), while "2<90" goes 2 units at 90
    // degrees from (5, 90) to (5, 92). A space separates coordinates as well as a comma does.
    const Case cases[] = {
        {"relative first", {"@3,4", "@1,-2"}, {{3, 4}, {4, 2}}},
        {"polar first", {"5<90", "2<90"}, {{5, 90}, {5, 92}}},
        {"absolute", {"3,4", "7 8"}, {{3, 4}, {7, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYLINE);
        for (const std::string& text : c.typed) EXPECT_TRUE(s.type(text));
        EXPECT_TRUE(SamePoints(s.fixed_vertices(), c.fixed));
        EXPECT_TRUE(s.typed_text().empty()) << "a parsed point empties the edit";
    }
}

TEST(FrameworkStates, TypedTextThatIsNoPointNorKeywordStays) {
    StateScript s;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    // Returning true means the prompt line consumed the input, not that it understood it. The text
    // is left in place so that the user can correct it.
    EXPECT_TRUE(s.type("abc")) << "taken, and nothing happens";
    EXPECT_EQ(s.typed_text(), "abc");
    EXPECT_EQ(s.substate(), GKT_SS_FIRST);
    EXPECT_TRUE(s.fixed_vertices().empty());
}

TEST(FrameworkStates, PolylineUndoCloseAndDone) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYLINE);
    s.click_world(10, 10);
    // The first vertex cannot be undone this way; giving it up takes Escape.
    EXPECT_TRUE(s.type("u"));
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}})) << "nothing to remove at the first vertex";
    s.click_world(20, 10);
    s.click_world(20, 20);
    EXPECT_EQ(s.substate(), GKT_SS_NEXT);
    // Keywords are matched without regard to case or surrounding blanks.
    EXPECT_TRUE(s.type(" U "));
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}, {20, 10}}));
    EXPECT_EQ(s.substate(), GKT_SS_NEXT);
    EXPECT_TRUE(s.typed_text().empty());
    EXPECT_TRUE(s.type("u"));
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}}));
    // With one vertex left the next click is the second again. A sub-state left at NEXT would
    // miscount the points that follow.
    EXPECT_EQ(s.substate(), GKT_SS_SECOND) << "the sub-state follows the vertices";
    s.click_world(20, 10);
    s.click_world(30, 30);
    // Closing appends a copy of the first vertex and finishes the tool, so three clicked points
    // give four vertices.
    EXPECT_TRUE(s.type("c"));
    ASSERT_EQ(tools_of(s).size(), 1u);
    EXPECT_EQ(tools_of(s)[0]->item_type, "PolyLine");
    EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s)[0]), {{10, 10}, {20, 10}, {30, 30}, {10, 10}}));
    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"PolyLine"}));
}

// The script on plain points, in the drawing state; the tools alive before it.
int start_drawing(StateScript& s, int state) {
    // The options are set and the count is read before the state starts; a count read afterwards
    // would already include the new tool.
    plain_points(s);
    const int alive = FakeTool::alive;
    s.doc().start_tool_state(state);
    return alive;
}

// The drawing state has ended, with the tool placed (one tool, one undo
// step) or dropped (none, and no tool left alive).
void expect_ended(StateScript& s, int alive_before, bool kept) {
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    EXPECT_EQ(tools_of(s).size(), kept ? 1u : 0u);
    // Checked in addition to the drawn tools, since a cancelled tool that was never deleted would
    // be absent from the drawing and still alive.
    EXPECT_EQ(FakeTool::alive, alive_before + (kept ? 1 : 0));
    EXPECT_EQ(s.undo_names.size(), kept ? 1u : 0u);
}

TEST(FrameworkStates, PolylineToolsFinishOnEnterWhenTheyHaveEnoughVertices) {
    struct Case {
        const char* name;
        int state;
        int clicks;
        bool by_key;  // Enter in the view instead of the prompt line
        bool kept;
    };
    // A polyline needs two vertices and a polygon three. A dimension ends by its third click, so
    // Enter after two drops it.
    const Case cases[] = {
        {"polyline of two", GKT_S_ADD_TOOLS_POLYLINE, 2, false, true},
        {"polyline by the view's Enter", GKT_S_ADD_TOOLS_POLYLINE, 3, true, true},
        {"polyline of one", GKT_S_ADD_TOOLS_POLYLINE, 1, false, false},
        {"empty polyline", GKT_S_ADD_TOOLS_POLYLINE, 0, true, false},
        {"polygon of three", GKT_S_ADD_TOOLS_POLYGON, 3, false, true},
        {"polygon of two", GKT_S_ADD_TOOLS_POLYGON, 2, false, false},
        {"dimension of two", GKT_S_ADD_TOOLS_DIM_LENGTH, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        const int alive = start_drawing(s, c.state);
        // Zigzags through (10, 10), (20, 15) and (30, 10), so that the points differ and the
        // number of vertices alone decides the outcome.
        for (int i = 0; i < c.clicks; ++i) s.click_world(10 + 10 * i, 10 + 5 * (i % 2));
        if (c.by_key)
            s.key(KEY_DOWN, plat::VK_RETURN);
        else
            s.type("");
        expect_ended(s, alive, c.kept);
    }
}

// A line-like tool whose points coincide would be an invisible entity with
// an undo step. A two-point tool refuses such a second point, says why in
// its prompt and waits for another; the others are dropped as if cancelled.
// What spans something stays.
TEST(FrameworkStates, LineLikeToolsWhosePointsCoincideAreNotPlaced) {
    struct Case {
        const char* name;
        int state;
        std::vector<DPoint> clicks;
        bool enter;  // the polylines end by Enter
        bool kept;
    };
    const DPoint p{10, 10}, q{30, 20};
    for (int state : {GKT_S_ADD_TOOLS_LINE, GKT_S_ADD_TOOLS_ARROW, GKT_S_ADD_TOOLS_MEASURE}) {
        SCOPED_TRACE(state);
        StateScript s;
        const int alive = start_drawing(s, state);
        s.click_world(p.x, p.y);
        s.click_world(p.x, p.y);
        // The refused click leaves the state running and the first point fixed, which is why the
        // next click at q completes a line from p to q.
        EXPECT_EQ(s.state(), state);
        EXPECT_EQ(s.prompt(), "The points must differ: Enter Second Vertex [esc,enter=done]");
        EXPECT_TRUE(tools_of(s).empty());
        s.click_world(q.x, q.y);
        expect_ended(s, alive, true);
        EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s).front()), {p, q}));
    }
    // A dimension needs its first two points apart, while its third may lie on one of them. For a
    // polyline one differing vertex is enough, wherever it comes: p, q, p and p, p, q both stay.
    // The water level has a single point and nothing to compare.
    const Case cases[] = {
        {"length of coinciding points", GKT_S_ADD_TOOLS_DIM_LENGTH, {p, p, q}, false, false},
        {"width of coinciding points", GKT_S_ADD_TOOLS_DIM_WIDTH, {p, p, q}, false, false},
        {"angle at its first point", GKT_S_ADD_TOOLS_DIM_ANGLE, {p, p, q}, false, false},
        {"polyline on one point", GKT_S_ADD_TOOLS_POLYLINE, {p, p, p}, true, false},
        {"polygon on one point", GKT_S_ADD_TOOLS_POLYGON, {p, p, p}, true, false},
        {"polyline back to its first point", GKT_S_ADD_TOOLS_POLYLINE, {p, q, p}, true, true},
        {"polyline that starts twice at one point", GKT_S_ADD_TOOLS_POLYLINE, {p, p, q}, true, true},
        {"length with its offset on a point", GKT_S_ADD_TOOLS_DIM_LENGTH, {p, q, q}, false, true},
        {"water level, a point tool", GKT_S_ADD_TOOLS_WATER_LEVEL, {p}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        const int alive = start_drawing(s, c.state);
        for (const DPoint& click : c.clicks) s.click_world(click.x, click.y);
        if (c.enter) s.type("");
        expect_ended(s, alive, c.kept);
        // A dropped tool must not mark the document as modified either, or closing it would ask to
        // save nothing.
        EXPECT_EQ(s.doc().IsModified(), c.kept);
    }
}

TEST(FrameworkStates, CloseNeedsEnoughVerticesOtherwiseTheTextStays) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYGON);
    s.click_world(10, 10);
    s.click_world(20, 10);
    // Two vertices are too few for a polygon, so the keyword is taken but has no effect: the text
    // stays in the edit and the state keeps waiting for points.
    EXPECT_TRUE(s.type("c"));
    EXPECT_EQ(s.typed_text(), "c");
    EXPECT_EQ(s.state(), GKT_S_ADD_TOOLS_POLYGON);
    s.click_world(20, 20);
    EXPECT_TRUE(s.type("c"));
    ASSERT_EQ(tools_of(s).size(), 1u);
    EXPECT_EQ(tools_of(s)[0]->item_type, "PolyGon");
    // Three clicked points and the repeated first one.
    EXPECT_EQ(tools_of(s)[0]->get_vertex_count(), 4);
    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"PolyGon"}));
}

TEST(FrameworkStates, DimensionsFinishWithTheThirdClickWhichIsAlsoFixed) {
    struct Case {
        int state;
        std::string item_type;
        int style;
        std::string name;
    };
    // Width and height have no tool type of their own. They create a "Dimension Length" tool and
    // differ by the style number, while the undo step carries the name of the command.
    const Case cases[] = {
        {GKT_S_ADD_TOOLS_DIM_ANGLE, "Dimension Angle", 0, "Dimension Angle"},
        {GKT_S_ADD_TOOLS_DIM_LENGTH, "Dimension Length", 12101, "Dimension Length"},
        {GKT_S_ADD_TOOLS_DIM_WIDTH, "Dimension Length", 12102, "Dimension Width"},
        {GKT_S_ADD_TOOLS_DIM_HEIGHT, "Dimension Length", 12103, "Dimension Height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateScript s;
        plain_points(s);
        s.doc().start_tool_state(c.state);
        s.click_world(10, 10);
        s.click_world(30, 10);
        EXPECT_EQ(s.state(), c.state);
        // After two points the state expects a further one, unlike the line tools, which would
        // have ended here.
        EXPECT_EQ(s.substate(), GKT_SS_NEXT);
        s.click_world(20, 25);
        EXPECT_EQ(s.state(), GKT_S_IDLE);
        ASSERT_EQ(tools_of(s).size(), 1u);
        const FakeTool& tool = *tools_of(s)[0];
        EXPECT_EQ(tool.item_type, c.item_type);
        EXPECT_EQ(tool.style, c.style);
        // The third click does not just end the state, it is stored as the last vertex.
        EXPECT_TRUE(SamePoints(vertices_of(tool), {{10, 10}, {30, 10}, {20, 25}}));
        EXPECT_EQ(s.undo_names, (std::vector<std::string>{c.name}));
    }
}

TEST(FrameworkStates, DimensionUndoStepsBackSoTheThirdClickStaysTheThird) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_DIM_LENGTH);
    s.click_world(10, 10);
    s.click_world(30, 10);
    // Removes (30, 10). If the state counted clicks instead of vertices, the click at (40, 10)
    // would pass for the third and finish the dimension too early.
    s.type("u");
    EXPECT_EQ(s.substate(), GKT_SS_SECOND);
    s.click_world(40, 10);
    EXPECT_EQ(s.state(), GKT_S_ADD_TOOLS_DIM_LENGTH) << "two points do not finish a dimension";
    s.click_world(25, 20);
    ASSERT_EQ(tools_of(s).size(), 1u);
    EXPECT_TRUE(SamePoints(vertices_of(*tools_of(s)[0]), {{10, 10}, {40, 10}, {25, 20}}));
}

TEST(FrameworkStates, ShiftKeepsTheBoxSquareWhileHeld) {
    for (int state : {GKT_S_ADD_TOOLS_RECT, GKT_S_ADD_TOOLS_CIRCLE}) {
        SCOPED_TRACE(state);
        StateScript s;
        plain_points(s);
        s.doc().start_tool_state(state);
        FakeTool* tool = target_of(s);
        ASSERT_NE(tool, nullptr);
        s.click_world(10, 10);
        // The return value shows that the state consumes Shift in both directions; Control below
        // is left unhandled.
        EXPECT_TRUE(s.key(KEY_DOWN, plat::VK_SHIFT));
        EXPECT_TRUE(tool->square);
        EXPECT_TRUE(s.key(KEY_UP, plat::VK_SHIFT));
        EXPECT_FALSE(tool->square);
        EXPECT_FALSE(s.key(KEY_DOWN, plat::VK_CONTROL)) << "only Shift";
        // Pressed again and never released, so the tool is placed with the square flag still set.
        // Finishing must not reset it.
        s.key(KEY_DOWN, plat::VK_SHIFT);
        s.click_world(20, 30);
        ASSERT_EQ(tools_of(s), (std::vector<FakeTool*>{tool}));
        EXPECT_TRUE(tool->square);
    }
    StateScript line;
    line.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    line.key(KEY_DOWN, plat::VK_SHIFT);
    EXPECT_FALSE(target_of(line)->square) << "no other tool is made square";
}

TEST(FrameworkStates, PencilFixesEveryPointDraggedOverAndMakesAPolyline) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_PENCIL);
    ASSERT_NE(target_of(s), nullptr);
    EXPECT_EQ(target_of(s)->item_type, "PolyLine");
    s.move(100, 500);
    // The press fixes the first point, and each move with the button held fixes one more: device
    // (110, 500) is (11, 10) and (120, 490) is (12, 11). The release at the last position adds no
    // duplicate.
    s.mouse(LEFT_BUTTON_DOWN, 100, 500, plat::MK_LBUTTON);
    s.move(110, 500, plat::MK_LBUTTON);
    s.move(120, 490, plat::MK_LBUTTON);
    s.mouse(LEFT_BUTTON_UP, 120, 490);
    s.move(200, 200);  // without the button: only the rubber band
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}, {11, 10}, {12, 11}}));
    // Releasing the button does not end the pencil; Enter does, and the result is an ordinary
    // polyline in the undo list too.
    s.type("");
    ASSERT_EQ(tools_of(s).size(), 1u);
    EXPECT_EQ(s.undo_names, (std::vector<std::string>{"PolyLine"}));
}

TEST(FrameworkStates, AnotherToolCommandCancelsTheRunningToolAndTheSameOneOnlyCancels) {
    StateScript s;
    plain_points(s);
    const int alive = FakeTool::alive;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    s.click_world(10, 10);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_ARROW);
    EXPECT_EQ(s.state(), GKT_S_ADD_TOOLS_ARROW);
    EXPECT_EQ(target_of(s)->item_type, "Arrow");
    EXPECT_TRUE(s.fixed_vertices().empty()) << "the new tool starts afresh";
    // The line is gone and the arrow exists, which makes one tool more than at the start.
    EXPECT_EQ(FakeTool::alive, alive + 1) << "the line was deleted";
    // Repeating the command of the running tool works as a switch: the tool is cancelled and no
    // new one begins.
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_ARROW);
    EXPECT_EQ(s.state(), GKT_S_IDLE);
    EXPECT_EQ(FakeTool::alive, alive);
    EXPECT_TRUE(s.drawn_entities().empty());
}

TEST(FrameworkStates, ToolStateKeepsATargetTheInputAlreadyHas) {
    StateScript s;
    plain_points(s);
    auto own = std::make_unique<FakeTool>("own");
    // The raw pointer is kept because the input takes over the tool in the next step; it is used
    // to recognise the tool later.
    FakeTool* given = own.get();
    s.input().set_target(std::move(own));
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    // The state adopts the given target and does not ask the factory for a "Line". It still marks
    // the tool as in progress and places it as usual.
    EXPECT_EQ(target_of(s), given);
    EXPECT_TRUE(given->in_progress);
    s.click_world(10, 10);
    s.click_world(20, 10);
    EXPECT_EQ(tools_of(s), (std::vector<FakeTool*>{given}));
}

TEST(FrameworkStates, ClicksSnapToGridAndAlignWithTheLastVertex) {
    StateScript s;
    s.entities().set_grid(kGridShown, false);  // snap and ortho are on by default
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYLINE);
    s.click(104, 497);  // world (10.4, 10.3): the grid node (10, 10)
    // With the grid hidden the second click no longer goes to a node. That leaves alignment alone
    // to act: y goes from 10.8 to the 10 of the last vertex and x stays at 30.3.
    s.entities().set_grid(kGridHidden, false);
    s.click(303, 492);  // world (30.3, 10.8): level with (10, 10)
    EXPECT_TRUE(SamePoints(s.fixed_vertices(), {{10, 10}, {30.3, 10}}));
    EXPECT_EQ(s.entities().snap_marker_code(), kSnapMarkAlignment);
}

TEST(FrameworkStates, HoverOverAVertexGathersAReferencePoint) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_POLYLINE);
    s.click_world(10, 10);
    s.click_world(20, 10);
    // The pointer rests 3 pixels beside the vertex, so the hover has to find it within a tolerance
    // and not by an exact hit.
    EXPECT_TRUE(s.mouse(MOUSE_HOVER_POINT, s.device_x(10) + 3, s.device_y(10)));
    EXPECT_EQ(s.entities().reference_lines().points().size(), 1u);
    s.escape();
    EXPECT_EQ(s.entities().reference_lines().points().size(), 0u) << "leaving a drawing forgets them";
}

// Vertices A at device (100, 500) and B at (111, 511) of a line, selectable
// by the filter.
class SelectionTest : public ::testing::Test {
protected:
    // The type code is added to the filter because vertices can be picked only on types it lists.
    // The line stays reachable through the raw pointer after it is handed to the entities, and the
    // fixture does not delete it.
    SelectionTest() {
        line = new CPolyLine;
        line->set_type_code(4000);
        line->append_point(10.0, 10.0);
        line->append_point(11.1, 8.9);
        s.entities().add_entity(line, false);
        s.machine().get_filter().add_type(4000);
    }
    std::vector<bool> selected() const {
        return {line->is_vertex_selected(0), line->is_vertex_selected(1)};
    }
    // Press at A, drag away far enough to start a band, release at the end.
    void band_to(int x, int y) {
        s.mouse(LEFT_BUTTON_DOWN, 100, 500, plat::MK_LBUTTON);
        // Goes 30 pixels out first so that a band has begun even when the release is close to A.
        // Without this move the small cases would count as plain clicks.
        s.move(130, 530, plat::MK_LBUTTON);
        s.move(x, y, plat::MK_LBUTTON);
        s.mouse(LEFT_BUTTON_UP, x, y);
    }

    StateScript s;
    CPolyLine* line = nullptr;
};

TEST_F(SelectionTest, SmallBandsSelectByThePickRectangleAndLargerOnesByTheirWindow) {
    struct Case {
        const char* name;
        plat::Point end;
        std::vector<bool> selected;
    };
    // Up to 6 pixels in both directions the band counts as a click at its end: from (106, 506) the
    // pick rectangle reaches A, 6 pixels away, and B, 5 away. At 7 pixels in one direction the
    // window itself counts, and (100, 500) - (107, 501) holds A alone. In the last case B is 11
    // pixels off and out of reach.
    const Case cases[] = {
        {"6 x 6: the pick rectangle around the release", {106, 506}, {true, true}},
        {"7 x 1: the dragged window", {107, 501}, {true, false}},
        {"1 x 7: the dragged window", {101, 507}, {true, false}},
        {"click: the pick rectangle around it", {100, 500}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.machine().start_state(GKT_S_VERTEX_DELETE);
        if (c.end == plat::Point{100, 500})
            s.click(100, 500);
        else
            band_to(c.end.x, c.end.y);
        EXPECT_EQ(selected(), c.selected);
        // The cases share one line, so each has to leave it without selected vertices and the
        // machine in idle for the next.
        s.escape();
        EXPECT_EQ(selected(), (std::vector<bool>{false, false})) << "Escape deselects every vertex";
        EXPECT_EQ(s.state(), GKT_S_IDLE);
    }
}

TEST_F(SelectionTest, ClickingAgainTogglesAndAReleaseWithoutPressSelectsNothing) {
    s.machine().start_state(GKT_S_VERTEX_MOVE);
    EXPECT_EQ(s.machine().get_filter().get_mode(), kFilterVertexSelection);
    // No press came before, so there is no start point to select from, even though the pointer is
    // exactly on A.
    s.mouse(LEFT_BUTTON_UP, 100, 500);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false}));
    s.click(100, 500);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false}));
    s.click(100, 500);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(s.undo_names.empty());
}

// A machine whose selection hook picks whole entities by the selection mark.
class HookMachine : public GKT_StateMachine {
public:
    using GKT_StateMachine::GKT_StateMachine;
    // Counts its calls so that the test can demand exactly one per started state, and switches the
    // filter from its usual choice to the selection mark.
    void prepare_selection_filter(CEntityFilter& filter) override {
        ++prepared;
        filter.set_state_code(kStateSelected);
    }
    int prepared = 0;
};

class HookDoc : public GKT_Doc {
public:
    using GKT_Doc::GKT_Doc;
    // Puts the hooked machine into the document. The cast to HookMachine in the test below relies
    // on this being the machine the script uses.
    std::shared_ptr<GKT_StateMachine> create_state_machine() override {
        return std::make_shared<HookMachine>(&get_context());
    }
};

TEST_F(SelectionTest, EntityDeleteSelectsWholeEntitiesAfterTheHookAndEscapeClearsThem) {
    // A script of its own, since the fixture's was built with the default document; the fixture's
    // line plays no part here.
    StateScript hooked([](const GKT_DocServices& services) { return std::make_unique<HookDoc>(services); });
    auto* other = new CPolyLine;
    other->set_type_code(4000);
    other->append_point(10.0, 10.0);
    other->append_point(20.0, 10.0);
    hooked.entities().add_entity(other, false);
    hooked.machine().get_filter().add_type(4000);
    hooked.machine().start_state(GKT_S_ENTITY_DELETE);
    EXPECT_EQ(static_cast<HookMachine&>(hooked.machine()).prepared, 1);
    EXPECT_EQ(hooked.machine().get_filter().get_mode(), kFilterWholeEntities);
    // World (15, 10) is the middle of the segment and 50 pixels from either vertex, so the hit
    // proves that the entity is picked along its length and not by a vertex.
    hooked.click(150, 500);
    EXPECT_TRUE(other->test_state_flag(kStateSelected));
    hooked.escape();
    EXPECT_FALSE(other->test_state_flag(kStateSelected));
    EXPECT_EQ(hooked.state(), GKT_S_IDLE);
}

TEST(FrameworkStates, ActionNamesOfTheVertexStates) {
    struct Case {
        int state;
        std::string name;
    };
    // The polyline has no action name to give right after its start, so the text stays empty.
    for (const Case& c : {Case{GKT_S_VERTEX_ADD, "Add Vertices"}, Case{GKT_S_VERTEX_MOVE, "Move Vertices"},
                          Case{GKT_S_VERTEX_DELETE, "Delete Vertices"}, Case{GKT_S_ENTITY_DELETE, "Delete Entity"},
                          Case{GKT_S_ADD_TOOLS_AXES, "Axes"}, Case{GKT_S_ADD_TOOLS_POLYLINE, ""}}) {
        SCOPED_TRACE(c.name);
        StateScript s;
        s.machine().start_state(c.state);
        // The event carries the question and the answer: the state writes its name into the prompt
        // text, which is read back after the dispatch.
        GKT_Event name(ACTION_NAME, GKT_RESULT_COMPLETED);
        s.machine().dispatch_event(name);
        EXPECT_EQ(name.get_prompt_text(), c.name);
    }
}

TEST(FrameworkStates, IdleNamesACompletedToolOnlyOnce) {
    StateScript s;
    plain_points(s);
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_MEASURE);
    s.click_world(10, 10);
    s.click_world(20, 10);
    ASSERT_EQ(s.undo_names, (std::vector<std::string>{"Measure"}));
    // The name was handed out when the undo step was made. Asking again must leave the event
    // unhandled, or a later action could be recorded as another "Measure".
    GKT_Event again(ACTION_NAME, GKT_RESULT_COMPLETED);
    s.machine().dispatch_event(again);
    EXPECT_FALSE(again.is_handled());
}

TEST(FrameworkStates, ClicksWithoutAMapperFixNothing) {
    StateScript s;
    s.doc().start_tool_state(GKT_S_ADD_TOOLS_LINE);
    // The null in second place is the mapper. Without one a device position has no world point, so
    // the click is consumed but no vertex is fixed and the sub-state stays at the first point.
    GKT_Event click(&s.window, nullptr, LEFT_BUTTON_DOWN, plat::MK_LBUTTON, 100, 100);
    s.send(click);
    EXPECT_TRUE(click.is_handled());
    EXPECT_TRUE(s.fixed_vertices().empty());
    EXPECT_EQ(s.substate(), GKT_SS_FIRST);
}

}  // namespace
