// Drawing a boundary: the prompt, clicks and typed points, the letters of
// the command line, arcs and circles, the coordinate table, mirroring, and
// how the drawing ends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_menus.h"
#include "app/product_resources.h"
#include "app/view/mode_table.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/fake_window_host.h"
#include "plat/command.h"
#include "plat/resources.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

class DrawPolylineTest : public ModelViewFixture {
protected:
    DrawPolylineTest() : ModelViewFixture("draw_polyline") { show_window(); }

    std::string prompt_text() {
        const auto* label = toolkit.frames().at(0)->dialog_bar(QV_IDD_PROMPT_BAR)->control(QV_IDC_PROMPT_LABEL);
        return label ? label->text : std::string("no label");
    }
    FakeWindowHost& host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }
    // 1000 by 720 units over the view's 800 by 576 pixels.
    void show_window() {
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
    GKT_PolylineInput& input() const { return *doc().GetBoundaryInput(); }
    void start(unsigned command) {
        plat::execute_command(view(), command);
        ASSERT_EQ(doc().mode_state, 12);
    }
    void type(const std::string& text) {
        frame().SetCommandText(text);
        view().on_key({plat::VK_RETURN, true, 1});
    }
    // Typed points relative to the model's corner.
    void type_points(const std::vector<DPoint>& points) {
        for (const DPoint& p : points) {
            char text[80];
            std::snprintf(text, sizeof text, "%.17g,%.17g", kX0 + p.x, kY0 + p.y);
            type(text);
        }
    }
    void click(const DPoint& at) {
        const plat::Point device = mapper().world_to_device(at);
        host().send_mouse({plat::MouseInput::Kind::move, device, 0});
        host().send_mouse({plat::MouseInput::Kind::left_down, device, plat::MK_LBUTTON});
        host().send_mouse({plat::MouseInput::Kind::left_up, device, 0});
    }
    std::vector<DPoint> fixed() const {
        std::vector<DPoint> points;
        for (int i = 0; i + 1 < input().get_vertex_count(); ++i) points.push_back(input().get_vertex_point(i));
        return points;
    }
    const CPolyLine* boundary(int type) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) return dynamic_cast<const CPolyLine*>(e);
        return nullptr;
    }
    bool enabled(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui.enabled();
    }
    std::string popup() {
        GKT_Event event(kModePopup, 0);
        view().DispatchModeEvent(event);
        return event.get_prompt_text();
    }
    // The arc and circle dialogs answer with these settings.
    void script_arc_dialog(const GKT_ArcOptions& settings) {
        app->dialogs().services.arc_options = [settings](GKT_ArcOptions& options, bool circle) {
            options = settings;
            options.circle = circle;
            return true;
        };
    }
};

bool Near(const DPoint& a, const DPoint& b, double tolerance = 1e-6) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// The prompt as one table over the kind of input, what was entered and
// whether Arc and Circle can open their dialogs.
TEST_F(DrawPolylineTest, ThePromptSaysWhatCanBeTypedNext) {
    struct Case {
        unsigned command;
        int vertices;
        bool arc_dialogs;
        const char* prompt;
        bool lines_only = false;
    };
    const Case cases[] = {
        {QV_CMD_ADD_EXCAVATION, 0, false, "Enter vertex [t=table, esc=cancel] :"},
        {QV_CMD_ADD_EXCAVATION, 0, true, "Enter vertex [t=table, i=circle, esc=cancel] :"},
        {QV_CMD_ADD_EXCAVATION, 1, false, "Enter vertex [@=relative, t=table, u=undo, esc=cancel] :"},
        {QV_CMD_ADD_EXCAVATION, 1, true, "Enter vertex [@=relative, t=table, a=arc, i=circle, u=undo, esc=cancel] :"},
        {QV_CMD_ADD_EXCAVATION, 2, false, "Enter vertex [@=relative, t=table, u=undo, esc=cancel] :"},
        {QV_CMD_ADD_EXCAVATION, 3, false, "Enter vertex [@=relative, t=table, u=undo, c=close, esc=cancel] :"},
        {QV_CMD_ADD_STAGE, 1, false, "Enter vertex [@=relative, t=table, u=undo, esc=cancel] :"},
        {QV_CMD_ADD_STAGE, 2, true,
         "Enter vertex [@=relative, t=table, a=arc, i=circle, u=undo, enter=done, esc=cancel] :"},
        // A lines-only input offers neither arc nor circle, dialogs or not.
        {QV_CMD_ADD_STAGE, 1, true, "Enter vertex [@=relative, t=table, u=undo, esc=cancel] :", true},
    };
    const std::vector<DPoint> corners{{0, 0}, {20, 0}, {20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        app->dialogs().services.arc_options = nullptr;
        if (c.arc_dialogs) script_arc_dialog({});
        start(c.command);
        input().set_lines_only(c.lines_only);
        type_points({corners.begin(), corners.begin() + c.vertices});
        view().ShowModePrompt();
        EXPECT_EQ(prompt_text(), c.prompt);
        EXPECT_EQ(enabled(QV_CMD_DRAW_ARC), c.arc_dialogs && c.vertices > 0 && !c.lines_only);
        EXPECT_EQ(enabled(QV_CMD_DRAW_CIRCLE), c.arc_dialogs && !c.lines_only);
        EXPECT_EQ(enabled(QV_CMD_MIRROR_AND_CLOSE), c.vertices >= 3 && !c.lines_only);
        view().on_key({plat::VK_ESCAPE, true, 1});
        EXPECT_EQ(doc().mode, 0);
    }

    // The figures' construction points, by figure and form.
    struct Figure {
        bool circle;
        int form;
        const char* first;
        const char* second;
        const char* popup;
    };
    const Figure figures[] = {
        {true, 1, "Enter circle center [u=undo, esc=cancel]:", "Enter point on circle [u=undo, esc=cancel]:",
         "DrawCircle"},
        {false, 0, "Enter second arc point [u=undo, esc=cancel]:", "Enter third arc point [u=undo, esc=cancel]:",
         "DrawArc"},
        {false, 1, "Enter arc center [r=reverse arc direction, u=undo, esc=cancel]:",
         "Enter end point on the arc [r=reverse arc direction, u=undo, esc=cancel]:", "DrawArc"},
    };
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.first);
        GKT_ArcOptions settings;
        settings.arc_construction = settings.circle_construction = f.form;
        script_arc_dialog(settings);
        start(QV_CMD_ADD_STAGE);
        type_points({{0, 0}});
        EXPECT_EQ(popup(), "DrawVertex");
        type(f.circle ? "I" : "a");
        EXPECT_EQ(doc().mode_state, 13);
        EXPECT_EQ(prompt_text(), f.first);
        EXPECT_EQ(popup(), f.popup);
        EXPECT_EQ(enabled(QV_CMD_REVERSE_ARC), !f.circle && f.form == 1);
        type_points({{10, 0}});
        EXPECT_EQ(doc().mode_state, 14);
        EXPECT_EQ(prompt_text(), f.second);
        // Only the absolute form names a construction point.
        boxes.clear();
        type("@1,1");
        EXPECT_EQ(doc().mode_state, 14);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, CInterfaceView::kAbsoluteFormMessage);
        // Undo goes back through the sub-states.
        type("u");
        EXPECT_EQ(doc().mode_state, 13);
        type("u");
        EXPECT_EQ(doc().mode_state, 12);
        EXPECT_EQ(prompt_text(), "Enter vertex [@=relative, t=table, a=arc, i=circle, u=undo, esc=cancel] :");
        view().on_key({plat::VK_ESCAPE, true, 1});
    }
}

TEST_F(DrawPolylineTest, TheCursorHidesOverTheClientAreaOnly) {
    start(QV_CMD_ADD_EXCAVATION);
    for (const auto& [hit_test, cursor] : {std::pair{1, 50005}, std::pair{2, 50006}, std::pair{0, 50006}}) {
        GKT_Event event(&view(), &mapper(), kModeCursor, &view(), hit_test, 0);
        EXPECT_TRUE(view().DispatchModeEvent(event));
        EXPECT_EQ(event.get_cursor(), cursor) << hit_test;
    }
}

// A boundary being drawn shows no data tip: not over the drawing, not when
// undoing a vertex replays the mouse with the mouse gone from the view, and
// not when the mouse comes back.
TEST_F(DrawPolylineTest, UndoingAVertexWithTheMouseOffTheViewBringsNoTip) {
    host().set_top_level_active(true);
    start(QV_CMD_ADD_EXTERNAL);
    for (const DPoint& corner : {DPoint{kX0, kY0}, DPoint{kX0 + 100, kY0}, DPoint{kX0 + 100, kY0 + 100}})
        click(corner);
    const plat::Point last = mapper().world_to_device({kX0 + 100, kY0 + 100});
    host().send_mouse({plat::MouseInput::Kind::move, last, 0});
    EXPECT_FALSE(view().data_tip().shown());
    host().send_leave();
    plat::execute_command(view(), QV_CMD_UNDO_VERTEX);
    EXPECT_EQ(fixed().size(), 2u);
    EXPECT_FALSE(view().data_tip().shown());
    host().send_mouse({plat::MouseInput::Kind::move, last, 0});
    EXPECT_FALSE(view().data_tip().shown());
}

// Typed points: absolute, relative and by distance and angle; a relative
// first vertex is refused; a repeated click fixes one vertex; Enter with
// too few vertices does nothing.
TEST_F(DrawPolylineTest, TypedAndClickedVerticesAndTheFinishRules) {
    start(QV_CMD_ADD_EXCAVATION);
    boxes.clear();
    type("@1,2");
    EXPECT_TRUE(fixed().empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, CInterfaceView::kAbsoluteFormMessage);
    boxes.clear();
    for (const char* refused : {"a,b", "1e999,1", "nan,1"}) {
        type(refused);
        EXPECT_TRUE(fixed().empty()) << refused;
    }
    type("500010,4500010");
    type("@5<90");
    ASSERT_EQ(fixed().size(), 2u);
    EXPECT_TRUE(Near(fixed()[1], {kX0 + 10, kY0 + 15}, 1e-9));
    // Two fixed vertices of a closed input: neither "c" nor Enter ends it.
    type("c");
    type("");
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExcavation));
    // The same point clicked twice is one vertex.
    click({kX0 + 40, kY0 + 40});
    click({kX0 + 40, kY0 + 40});
    EXPECT_EQ(fixed().size(), 3u);
    EXPECT_TRUE(enabled(QV_CMD_CLOSE_BOUNDARY));
    EXPECT_TRUE(enabled(QV_CMD_DRAW_DONE));
    plat::execute_command(view(), QV_CMD_CLOSE_BOUNDARY);
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(frame().GetCommandText(), "");
    const CPolyLine* excavation = boundary(kTypeExcavation);
    ASSERT_NE(excavation, nullptr);
    EXPECT_EQ(excavation->get_vertex_count(), 3);
    std::vector<std::string> names;
    doc().get_undo_names(names, true);
    EXPECT_NE(std::find(names.begin(), names.end(), "Add Excavation"), names.end());

    // An open input ends on Enter once it has two vertices, and on "c".
    // Done in the pop-up is an empty Enter.
    const auto end = [this](const std::string& ending) {
        if (ending == "Done")
            plat::execute_command(view(), QV_CMD_DRAW_DONE);
        else
            type(ending);
    };
    for (const char* ending : {"", "C", "Done"}) {
        start(QV_CMD_ADD_STAGE);
        type("500000,4500030");
        end(ending);
        EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddStage)) << ending;
        type("@30,0");
        end(ending);
        EXPECT_EQ(doc().mode, 0) << ending;
    }

    // A two-point input ends by itself at its second point, and from a
    // table of two rows.
    app->dialogs().analysis.enter_coordinates = [](CAnalysisDialogs::CoordinateTable& table) {
        EXPECT_TRUE(table.two_points);
        table.points = {{kX0, kY0 + 70}, {kX0 + 30, kY0 + 70}};
        return true;
    };
    const auto stages = [this] {
        return std::count_if(manager().entities().begin(), manager().entities().end(),
                             [](const CEntity* e) { return e->get_type_code() == kTypeStage; });
    };
    for (const char* second : {"@10,0", "t"}) {
        const auto before = stages();
        start(QV_CMD_ADD_STAGE);
        input().set_lines_only(true);
        type("500000,4500060");
        EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddStage)) << second;
        type(second);
        EXPECT_EQ(doc().mode, 0) << second;
        EXPECT_EQ(stages(), before + 1) << second;
    }
}

// The excavation typed in full, then a drawing cancelled half-way.
TEST_F(DrawPolylineTest, FourTypedVerticesMakeTheExcavationAndEscapeLeavesTheModel) {
    start(QV_CMD_ADD_EXCAVATION);
    for (const char* text : {"500010,4500010", "@20,0", "@0,20", "@-20,0", ""}) type(text);
    EXPECT_EQ(doc().mode, 0);
    const CPolyLine* excavation = boundary(kTypeExcavation);
    ASSERT_NE(excavation, nullptr);
    const std::vector<DPoint> expected{{kX0 + 10, kY0 + 10}, {kX0 + 30, kY0 + 10}, {kX0 + 30, kY0 + 30},
                                       {kX0 + 10, kY0 + 30}};
    ASSERT_EQ(excavation->get_vertex_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(excavation->get_vertex_point(i).x, expected[std::size_t(i)].x) << i;
        EXPECT_EQ(excavation->get_vertex_point(i).y, expected[std::size_t(i)].y) << i;
    }

    const std::size_t entities = manager().entities().size();
    start(QV_CMD_ADD_MATERIAL);
    type_points({{0, 50}, {40, 50}, {40, 60}});
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(manager().entities().size(), entities);
    EXPECT_EQ(boundary(kTypeMaterial), nullptr);
    EXPECT_FALSE(input().is_visible());
    EXPECT_EQ(input().get_target(), nullptr);
}

// A middle-button pan in the middle of a drawing returns to it, and the next
// click goes on with the same boundary; Pan chosen instead ends the drawing
// and drops what was drawn.
TEST_F(DrawPolylineTest, TheMiddleButtonPanKeepsTheDrawingAndPanEndsIt) {
    using Kind = plat::MouseInput::Kind;
    start(QV_CMD_ADD_EXCAVATION);
    click({kX0, kY0});
    click({kX0 + 20, kY0});
    const int mode = doc().mode, sub_state = doc().mode_state;
    const DPoint under = mapper().device_to_world(300, 300);
    host().send_mouse({Kind::middle_down, {300, 300}, plat::MK_MBUTTON});
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    host().send_mouse({Kind::move, {340, 280}, plat::MK_MBUTTON});
    host().send_mouse({Kind::middle_up, {340, 280}, 0});
    EXPECT_TRUE(Near(mapper().device_to_world(340, 280), under)) << "the pan moved the view";
    EXPECT_EQ(doc().mode, mode);
    EXPECT_EQ(doc().mode_state, sub_state);
    click({kX0 + 20, kY0 + 20});
    const std::vector<DPoint> drawn{{kX0, kY0}, {kX0 + 20, kY0}, {kX0 + 20, kY0 + 20}};
    ASSERT_EQ(fixed().size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(Near(fixed()[i], drawn[i])) << i;

    const int before = doc().get_undo_manager().entry_count();
    plat::execute_command(view(), QV_CMD_PAN);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::Pan));
    EXPECT_FALSE(doc().HasInterruptedMode());
    EXPECT_FALSE(input().is_visible());
    view().on_key({plat::VK_ESCAPE, true, 1});
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(boundary(kTypeExcavation), nullptr);
    EXPECT_EQ(doc().get_undo_manager().entry_count(), before);
}

// A boundary the commit refuses: its validation's message, the mode ended,
// the input hidden, and the model and its undo list as before the command.
TEST_F(DrawPolylineTest, ARefusedBoundaryLeavesTheModelAsItWas) {
    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}});
    doc().GetChangeFlags().Clear();
    doc().GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
    struct Case {
        const char* what;
        unsigned command;
        std::vector<DPoint> points;
        const char* ending;
        const char* message;
    };
    const Case cases[] = {
        {"a bow-tie excavation", QV_CMD_ADD_EXCAVATION, {{10, 10}, {30, 30}, {30, 10}, {10, 40}}, "c",
         "cannot cross itself"},
        {"a material line outside the external boundary", QV_CMD_ADD_MATERIAL, {{200, 10}, {220, 10}}, "",
         "must be completely inside or cross External boundary"},
    };
    // The model's boundaries by kind and vertices: a refusal may put back
    // copies in their place.
    const auto model = [this] {
        std::vector<std::pair<int, std::vector<DPoint>>> lines;
        for (const CEntity* e : manager().entities())
            if (const auto* line = dynamic_cast<const CPolyLine*>(e))
                lines.emplace_back(e->get_type_code(), VerticesOf(*line));
        return std::pair{manager().entities().size(), lines};
    };
    const auto same = [](const auto& a, const auto& b) {
        if (a.first != b.first || a.second.size() != b.second.size()) return false;
        for (std::size_t i = 0; i < a.second.size(); ++i) {
            const auto& [type_a, points_a] = a.second[i];
            const auto& [type_b, points_b] = b.second[i];
            if (type_a != type_b || points_a.size() != points_b.size()) return false;
            for (std::size_t k = 0; k < points_a.size(); ++k)
                if (points_a[k].x != points_b[k].x || points_a[k].y != points_b[k].y) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = model();
        std::vector<std::string> undo_before, undo_after;
        doc().get_undo_names(undo_before, true);
        start(c.command);
        type_points(c.points);
        boxes.clear();
        type(c.ending);
        EXPECT_EQ(doc().mode, 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_TRUE(same(model(), before));
        doc().get_undo_names(undo_after, true);
        EXPECT_EQ(undo_after, undo_before);
        EXPECT_FALSE(input().is_visible());
        EXPECT_EQ(input().get_target(), nullptr);
    }
}

// In an empty model the first typed vertex moves the window, at the same
// zoom, only when it lies outside; later ones enlarge the window to show
// the whole input.
TEST_F(DrawPolylineTest, TheViewFollowsTypedVertices) {
    const DPoint size = mapper().get_world_size();
    start(QV_CMD_ADD_EXCAVATION);
    type("500010,4500010");
    EXPECT_TRUE(Near(mapper().get_world_origin(), {kX0 - 450, kY0 + 330}));
    type("u");
    type("510000,4510000");
    const GKT_ViewMapper::WorldBox moved = mapper().get_visible_window();
    EXPECT_NEAR(0.5 * (moved.left + moved.right), kX0 + 10000, 1e-6);
    EXPECT_NEAR(0.5 * (moved.bottom + moved.top), kY0 + 10000, 1e-6);
    EXPECT_TRUE(Near(mapper().get_world_size(), size));
    type("@2000,0");
    const GKT_ViewMapper::WorldBox shown = mapper().get_visible_window();
    EXPECT_LE(shown.left, kX0 + 10000);
    EXPECT_GE(shown.right, kX0 + 12000);
    EXPECT_GT(mapper().get_world_size().x, size.x);
    view().on_key({plat::VK_ESCAPE, true, 1});

    // With a boundary in the model the first typed vertex is brought into
    // sight the same way as the others.
    EnterBoundary(manager(), std::make_unique<CBound_External>(),
                  {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}});
    show_window();
    start(QV_CMD_ADD_STAGE);
    type("530000,4500000");
    EXPECT_GE(mapper().get_visible_window().right, kX0 + 30000);
    EXPECT_GT(mapper().get_world_size().x, size.x);
}

// The letters of the command line, in either case, on an excavation of
// three fixed vertices.
TEST_F(DrawPolylineTest, TheLettersRunTheirCommands) {
    int tables = 0;
    app->dialogs().analysis.enter_coordinates = [&tables](CAnalysisDialogs::CoordinateTable&) {
        ++tables;
        return false;
    };
    script_arc_dialog({});
    struct Case {
        const char* text;
        bool ends;
        int sub_state;
        std::size_t fixed;
        int tables;
    };
    const Case cases[] = {
        {"c", true, 0, 0, 0},  {"M", true, 0, 0, 0},   {"u", false, 12, 2, 0}, {"A", false, 13, 3, 0},
        {"i", false, 13, 0, 0}, {"T", false, 12, 3, 1}, {"r", false, 12, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tables = 0;
        start(QV_CMD_ADD_EXCAVATION);
        type_points({{0, 0}, {20, 0}, {20, 20}});
        type(c.text);
        EXPECT_EQ(doc().mode == 0, c.ends);
        EXPECT_EQ(tables, c.tables);
        if (!c.ends) EXPECT_EQ(doc().mode_state, c.sub_state);
        if (c.sub_state == 12) EXPECT_EQ(fixed().size(), c.fixed);
        view().on_key({plat::VK_ESCAPE, true, 1});
    }
}

// Mirror and Close reflects the vertices between the ends across the line
// through them, the image of the vertex next to the last end first.
TEST_F(DrawPolylineTest, MirrorAndCloseReflectsAcrossTheEnds) {
    start(QV_CMD_ADD_EXCAVATION);
    // Counter-clockwise, as the excavation keeps it.
    type_points({{0, 0}, {2, -3}, {8, -4}, {10, 0}});
    ASSERT_TRUE(enabled(QV_CMD_MIRROR_AND_CLOSE));
    plat::execute_command(view(), QV_CMD_MIRROR_AND_CLOSE);
    EXPECT_EQ(doc().mode, 0);
    const CPolyLine* excavation = boundary(kTypeExcavation);
    ASSERT_NE(excavation, nullptr);
    const std::vector<DPoint> expected{{0, 0}, {2, -3}, {8, -4}, {10, 0}, {8, 4}, {2, 3}};
    // The ring as the commit keeps it, from the first vertex on.
    ASSERT_EQ(excavation->get_vertex_count(), 6);
    int first = 0;
    while (first < 6 && !Near(excavation->get_vertex_point(first), {kX0, kY0})) ++first;
    ASSERT_LT(first, 6);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Near(excavation->get_vertex_point(int(first + i) % 6), {kX0 + expected[i].x, kY0 + expected[i].y},
                         1e-8))
            << i;

    // An open line back on its first vertex has no line to mirror about.
    app->dialogs().analysis.enter_coordinates = [](CAnalysisDialogs::CoordinateTable& table) {
        table.points = {{kX0, kY0 + 50}, {kX0 + 5, kY0 + 55}, {kX0 + 10, kY0 + 50}, {kX0, kY0 + 50}};
        return true;
    };
    start(QV_CMD_ADD_STAGE);
    type("t");
    ASSERT_EQ(fixed().size(), 4u);
    EXPECT_FALSE(enabled(QV_CMD_MIRROR_AND_CLOSE));
    type("m");
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddStage));
    EXPECT_EQ(fixed().size(), 4u);
    view().on_key({plat::VK_ESCAPE, true, 1});
}

// The coordinate table: a closed input whose last row repeats its first
// commits at once; otherwise the drawing goes on from the last row.
TEST_F(DrawPolylineTest, TheCoordinateTableCommitsAClosedRingOrContinues) {
    CAnalysisDialogs::CoordinateTable seen;
    CPointList rows;
    app->dialogs().analysis.enter_coordinates = [&](CAnalysisDialogs::CoordinateTable& table) {
        seen = table;
        table.points = rows;
        return true;
    };
    start(QV_CMD_ADD_EXCAVATION);
    type_points({{1, 1}, {2, 1}});
    rows = {{kX0, kY0}, {kX0 + 10, kY0}, {kX0 + 10, kY0 + 10}};
    type("t");
    EXPECT_TRUE(seen.closed);
    EXPECT_FALSE(seen.two_points);
    EXPECT_FALSE(seen.edit);
    EXPECT_EQ(seen.points.get_count(), 2u);
    ASSERT_EQ(fixed().size(), 3u);
    EXPECT_TRUE(Near(fixed()[2], {kX0 + 10, kY0 + 10}));
    type("u");
    EXPECT_TRUE(fixed().empty());
    view().on_key({plat::VK_ESCAPE, true, 1});

    start(QV_CMD_ADD_EXCAVATION);
    rows = {{kX0, kY0}, {kX0 + 10, kY0}, {kX0 + 10, kY0 + 10}, {kX0, kY0}};
    plat::execute_command(view(), QV_CMD_COORDINATE_TABLE);
    EXPECT_EQ(doc().mode, 0);
    const CPolyLine* excavation = boundary(kTypeExcavation);
    ASSERT_NE(excavation, nullptr);
    EXPECT_GE(excavation->get_vertex_count(), 3);

    // A long table goes in whole, one undo step.
    rows = CPointList();
    for (int i = 0; i < 100000; ++i) rows.append({kX0 + 0.05 * i, kY0 + 100 + (i % 2) * 0.05});
    start(QV_CMD_ADD_STAGE);
    type("t");
    ASSERT_EQ(input().get_vertex_count(), 100001);
    EXPECT_TRUE(Near(input().get_last_fixed(), {kX0 + 0.05 * 99999, kY0 + 100.05}, 1e-9));
    type("u");
    EXPECT_EQ(input().get_vertex_count(), 1);
    view().on_key({plat::VK_ESCAPE, true, 1});
}

// The arc and circle constructions with the dialogs' settings, and the
// count of their segments.
TEST_F(DrawPolylineTest, ArcsAndCirclesFollowTheirSettings) {
    // Three points on the arc, four segments: on the circle through them.
    GKT_ArcOptions three;
    three.segment_count = 4;
    script_arc_dialog(three);
    start(QV_CMD_ADD_STAGE);
    type_points({{0, 0}});
    type("a");
    type_points({{10, 10}, {20, 0}});
    EXPECT_EQ(doc().mode_state, 12);
    ASSERT_EQ(fixed().size(), 5u);
    for (const DPoint& p : fixed()) EXPECT_NEAR(std::hypot(p.x - kX0 - 10, p.y - kY0), 10.0, 1e-6);
    EXPECT_TRUE(Near(fixed().back(), {kX0 + 20, kY0}));
    view().on_key({plat::VK_ESCAPE, true, 1});

    // "c" during a 3-point arc of a closed input ends the arc on the first
    // vertex and commits.
    start(QV_CMD_ADD_EXCAVATION);
    type_points({{0, 0}, {20, 0}, {20, 20}});
    type("a");
    type_points({{5, 25}});
    EXPECT_TRUE(enabled(QV_CMD_CLOSE_BOUNDARY));
    type("c");
    EXPECT_EQ(doc().mode, 0);
    ASSERT_NE(boundary(kTypeExcavation), nullptr);

    // A circle by centre and radius commits on the centre; by length, the
    // count is the 20-step length over the segment length.
    GKT_ArcOptions radius;
    radius.circle_construction = 0;
    radius.radius = 5.0;
    radius.by_length = 1;
    radius.segment_length = 2.0;
    script_arc_dialog(radius);
    start(QV_CMD_ADD_MATERIAL);
    type("i");
    // Previewed under the mouse before it is fixed.
    host().send_mouse({plat::MouseInput::Kind::move, mapper().world_to_device(DPoint{kX0 + 30, kY0 + 30}), 0});
    EXPECT_GT(input().get_vertex_count(), 10);
    EXPECT_EQ(doc().mode_state, 13);
    type_points({{50, 50}});
    EXPECT_EQ(doc().mode, 0);
    const CPolyLine* ring = boundary(kTypeMaterial);
    ASSERT_NE(ring, nullptr);
    const int steps = int(20 * 2 * 5.0 * std::sin(std::numbers::pi / 20) / 2.0);
    int segments = 0;
    for (int i = 0; i < ring->get_vertex_count(); ++i) {
        const DPoint p = ring->get_vertex_point(i);
        EXPECT_NEAR(std::hypot(p.x - kX0 - 50, p.y - kY0 - 50), 5.0, 1e-6) << i;
        const DPoint q = ring->get_vertex_point((i + 1) % ring->get_vertex_count());
        if (!p.is_equal(q)) ++segments;
    }
    EXPECT_EQ(segments, steps);
}

// A segment length that would make a figure of more than 100000 segments
// is refused, the input as it was.
TEST_F(DrawPolylineTest, AFigureOfTooManySegmentsIsRefused) {
    struct Case {
        bool circle;
        int form;
        bool by_length;
        int count;
        double length;
    };
    const Case cases[] = {
        {true, 0, true, 20, 1e-7},
        {true, 1, true, 20, 1e-9},
        {false, 0, true, 20, 1e-9},
        {false, 0, false, 200000, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.circle) + " " + std::to_string(c.form));
        GKT_ArcOptions settings;
        settings.arc_construction = settings.circle_construction = c.form;
        settings.by_length = c.by_length ? 1 : 0;
        settings.segment_count = c.count;
        settings.segment_length = c.length;
        settings.radius = 1.0;
        script_arc_dialog(settings);
        start(QV_CMD_ADD_STAGE);
        type_points({{0, 0}});
        type(c.circle ? "i" : "a");
        ASSERT_EQ(doc().mode_state, 13);
        boxes.clear();
        const int before = input().get_vertex_count();
        // Nor is it previewed under the mouse.
        host().send_mouse({plat::MouseInput::Kind::move, mapper().world_to_device(DPoint{kX0 + 30, kY0 + 30}), 0});
        EXPECT_EQ(input().get_vertex_count(), before);
        type_points({{10, 10}});
        // A circle through a point is known at its second point only.
        if (c.circle && c.form == 1) {
            EXPECT_TRUE(boxes.boxes().empty());
            ASSERT_EQ(doc().mode_state, 14);
            type_points({{20, 0}});
            EXPECT_EQ(doc().mode_state, 14);
        } else {
            EXPECT_EQ(doc().mode_state, 13);
            EXPECT_EQ(input().get_vertex_count(), before);
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("more than 100000 segments"), std::string::npos);
        EXPECT_LT(input().get_vertex_count(), 1000);
        view().on_key({plat::VK_ESCAPE, true, 1});
        EXPECT_EQ(doc().mode, 0);
    }
}

// The drawing's pop-ups: their commands and separators (0) in order.
TEST(DrawingPopups, HoldTheirItemsInOrder) {
    const plat::MenuTemplate menu = QuarvelModeMenu();
    struct Case {
        const char* popup;
        std::vector<unsigned> items;
    };
    const Case cases[] = {
        {"DrawVertex",
         {QV_CMD_DRAW_DONE, QV_CMD_CLOSE_BOUNDARY, QV_CMD_MIRROR_AND_CLOSE, 0, QV_CMD_UNDO_VERTEX, 0, QV_CMD_DRAW_ARC,
          QV_CMD_DRAW_CIRCLE, 0, GKT_CMD_SNAP, GKT_CMD_ORTHO, GKT_CMD_OBJECT_SNAP, 0, QV_CMD_COORDINATE_TABLE, 0,
          QV_CMD_CANCEL_OPERATION, 0, QV_CMD_CLOSE_MENU}},
        {"DrawArc",
         {QV_CMD_REVERSE_ARC, 0, QV_CMD_UNDO_VERTEX, 0, GKT_CMD_SNAP, GKT_CMD_ORTHO, GKT_CMD_OBJECT_SNAP, 0,
          QV_CMD_CANCEL_OPERATION, 0, QV_CMD_CLOSE_MENU}},
        {"DrawCircle",
         {QV_CMD_UNDO_VERTEX, 0, GKT_CMD_SNAP, GKT_CMD_ORTHO, GKT_CMD_OBJECT_SNAP, 0, QV_CMD_CANCEL_OPERATION, 0,
          QV_CMD_CLOSE_MENU}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        const plat::MenuTemplateItem* popup = menu.find_popup(c.popup);
        ASSERT_NE(popup, nullptr);
        std::vector<unsigned> items;
        for (const plat::MenuTemplateItem& item : popup->items) {
            EXPECT_NE(item.kind, plat::MenuTemplateItem::Kind::popup);
            items.push_back(item.kind == plat::MenuTemplateItem::Kind::separator ? 0u : item.id);
        }
        EXPECT_EQ(items, c.items);
    }
}

}  // namespace

// With Ortho on, the point snaps into line with the drawing's reference
// point: the last fixed vertex, an arc's start, nothing for a circle or the
// third point of a 3-point arc.
TEST_F(DrawPolylineTest, TheSnappedPointLinesUpWithTheReferencePoint) {
    manager().set_option(kOptionOrtho, kActionOn, false);
    struct Case {
        const char* figure;
        int form;
        int construction_points;
        bool lined_up;
    };
    const Case cases[] = {
        {"", 0, 0, true}, {"a", 1, 0, true}, {"a", 0, 0, true}, {"a", 0, 1, false}, {"i", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " " + std::to_string(c.form) + " " +
                     std::to_string(c.construction_points));
        GKT_ArcOptions settings;
        settings.arc_construction = settings.circle_construction = c.form;
        script_arc_dialog(settings);
        start(QV_CMD_ADD_STAGE);
        type_points({{0, 0}});
        if (*c.figure) type(c.figure);
        if (c.construction_points) type_points({{50, 80}});
        const DPoint snapped = view().GetSnappedPoint(mapper().world_to_device(DPoint{kX0 + 200, kY0 + 2}), false, false);
        EXPECT_EQ(snapped.y == kY0, c.lined_up) << snapped.y - kY0;
        view().on_key({plat::VK_ESCAPE, true, 1});
    }
    // Without a drawing nothing to line up with: the point under the mouse.
    const plat::Point device = mapper().world_to_device(DPoint{kX0 + 200, kY0 + 2});
    EXPECT_TRUE(Near(view().GetSnappedPoint(device, false, false), mapper().device_to_world(device.x, device.y)));
}
