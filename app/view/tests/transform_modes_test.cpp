// Scale, Rotate, Edit Coordinates and Copy as the program composes them:
// the picked boundaries, the origin and the typed values, the undo step
// each records, and what they refuse.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/entities/point_entity.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/fake_window_host.h"
#include "plat/command.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// A 100 x 60 external boundary with a 10 x 10 excavation inside, both at
// real-world coordinates, committed as the model's first step.
class TransformModesTest : public ModelViewFixture {
protected:
    TransformModesTest() : ModelViewFixture("transform_modes") {}

    void build_model() {
        EnterBoundary(manager(), std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                      {at(40, 20), at(50, 20), at(50, 30), at(40, 30)});
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Build the model"));
        boxes.clear();
    }
    CPolyLine* boundary(int type) const {
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type) return dynamic_cast<CPolyLine*>(e);
        return nullptr;
    }
    CPolyLine& external() const { return *boundary(kTypeExternal); }
    CPolyLine& excavation() const { return *boundary(kTypeExcavation); }
    void select(CEntity& e) { manager().apply_mark_to_entity(&e, kOpSet, kStateSelected); }
    std::vector<CEntity*> selected() const {
        std::vector<CEntity*> out;
        for (CEntity* e : manager().entities())
            if (e->test_state_flag(kStateSelected)) out.push_back(e);
        return out;
    }

    // Text typed on the command line, then Enter.
    void enter(const std::string& typed) {
        frame().SetCommandText(typed);
        view().on_key({plat::VK_RETURN, true, 1});
    }
    void escape() { view().on_key({plat::VK_ESCAPE, true, 1}); }
    std::string prompt_text() {
        const auto* label = toolkit.frames().at(0)->dialog_bar(QV_IDD_PROMPT_BAR)->control(QV_IDC_PROMPT_LABEL);
        return label ? label->text : std::string("no label");
    }
    FakeWindowHost& host() const { return *dynamic_cast<FakeWindowHost*>(view().host()); }
    plat::CmdUI update(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui;
    }
    // The undo position, and the name of the step an undo would take back.
    int steps() const { return doc().get_undo_manager().current_index(); }
    std::string last_step() const { return doc().get_undo_manager().next_action_name(true); }
    int count_of(int type) const {
        int n = 0;
        for (const CEntity* e : manager().entities()) n += e->get_type_code() == type;
        return n;
    }
    // 1000 by 720 units over the view's 800 by 576 pixels.
    void show_window() {
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
};

void ExpectVertices(const CPolyLine& line, const std::vector<DPoint>& expected, double tolerance) {
    const std::vector<DPoint> got = VerticesOf(line);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "vertex " << i;
    }
}

DPoint Rotated(const DPoint& p, const DPoint& centre, double degrees) {
    const double a = degrees * M_PI / 180.0, dx = p.x - centre.x, dy = p.y - centre.y;
    return {centre.x + dx * std::cos(a) - dy * std::sin(a), centre.y + dx * std::sin(a) + dy * std::cos(a)};
}

// Each step's prompt, the origin marker, the transform about the typed
// origin and the undo name, with "y" for one boundary and "ies" for two.
TEST_F(TransformModesTest, ScaleAndRotateAboutTheTypedOriginUnderTheirNames) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    struct Case {
        unsigned command;
        bool both;
        const char* origin;
        const char* value;
        const char* name;
        // Where the excavation's vertices go about the origin.
        std::vector<DPoint> excavation_after;
    };
    const std::vector<DPoint> square = {at(40, 20), at(50, 20), at(50, 30), at(40, 30)};
    std::vector<DPoint> turned;
    for (const DPoint& p : square) turned.push_back(Rotated(p, at(0, 0), -30.5));
    const Case cases[] = {
        {QV_CMD_SCALE_BOUNDARIES, false, "500040,4500020", "2, 0.5", "Scale boundary by (2, 0.5)",
         {at(40, 20), at(60, 20), at(60, 25), at(40, 25)}},
        {QV_CMD_SCALE_BOUNDARIES, true, "500000,4500000", "2,2", "Scale boundaries by (2, 2)",
         {at(80, 40), at(100, 40), at(100, 60), at(80, 60)}},
        {QV_CMD_ROTATE_BOUNDARIES, false, "500045,4500025", "90", "Rotate boundary 90 degrees CCW",
         {at(50, 20), at(50, 30), at(40, 30), at(40, 20)}},
        {QV_CMD_ROTATE_BOUNDARIES, true, "500000,4500000", "-30.5", "Rotate boundaries -30.5 degrees CCW", turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool scale = c.command == QV_CMD_SCALE_BOUNDARIES;
        const std::vector<DPoint> external_before = VerticesOf(external());
        // The command's start ends what ran before it, with its selection.
        plat::execute_command(view(), c.command);
        select(excavation());
        if (c.both) select(external());
        EXPECT_EQ(doc().mode, scale ? 66 : 65);
        EXPECT_EQ(doc().mode_state, 2);
        EXPECT_EQ(prompt_text(), scale ? "Select boundary(s) to scale [enter=done, esc=cancel]"
                                       : "Select boundary(s) to rotate [enter=done, esc=cancel]");
        EXPECT_TRUE(update(c.command).check());
        enter("");
        EXPECT_EQ(doc().mode_state, scale ? 7 : 5);
        EXPECT_EQ(prompt_text(), scale ? "Enter scaling origin point [enter=done, esc=cancel]"
                                       : "Enter rotation origin point [enter=done, esc=cancel]");
        enter(c.origin);
        EXPECT_EQ(doc().mode_state, scale ? 8 : 6);
        EXPECT_EQ(prompt_text(),
                  scale ? "Enter scaling factors in x and y directions (x,y) [enter=done, esc=cancel]"
                        : "Enter rotation degrees counter-clockwise from horizontal axis [enter=done, esc=cancel]");
        C2DPoint& marker = *doc().GetReferenceMarker();
        EXPECT_TRUE(marker.is_active());
        DPoint origin;
        ASSERT_TRUE(ParsePlainPointText(c.origin, origin));
        EXPECT_EQ(marker.get_point().x, origin.x);
        EXPECT_EQ(marker.get_point().y, origin.y);

        const int steps_before = steps();
        enter(c.value);
        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(marker.is_active());
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        ASSERT_EQ(steps(), steps_before + 1);
        EXPECT_EQ(last_step(), c.name);
        ExpectVertices(excavation(), c.excavation_after, 1e-6);
        if (!c.both) ExpectVertices(external(), external_before, 0.0);
        if (c.both && scale) EXPECT_EQ(VerticesOf(external())[2].x, kX0 + 200);
        doc().undo_redo(1, true);
        ExpectVertices(excavation(), square, 0.0);
    }
}

// The origin follows the mouse (the marker and the reported point) until
// a click fixes it; the rotation turns about the clicked point.
TEST_F(TransformModesTest, AClickFixesTheOriginTheMouseShows) {
    using Kind = plat::MouseInput::Kind;
    ASSERT_NO_FATAL_FAILURE(build_model());
    show_window();
    plat::execute_command(view(), QV_CMD_ROTATE_BOUNDARIES);
    select(excavation());
    enter("");
    ASSERT_EQ(doc().mode_state, 5);
    C2DPoint& marker = *doc().GetReferenceMarker();
    host().send_mouse({Kind::move, mapper().world_to_device(at(-300, -200)), 0});
    const DPoint first = marker.get_point();
    const plat::Point where = mapper().world_to_device(at(45, 27));
    host().send_mouse({Kind::move, where, 0});
    const DPoint shown = marker.get_point();
    EXPECT_GT(std::hypot(shown.x - first.x, shown.y - first.y), 100.0) << "the marker follows the mouse";
    EXPECT_EQ(frame().reported_point.x, shown.x);
    EXPECT_EQ(frame().reported_point.y, shown.y);
    EXPECT_EQ(doc().mode_state, 5) << "a move does not fix the origin";

    host().send_mouse({Kind::left_down, where, plat::MK_LBUTTON});
    host().send_mouse({Kind::left_up, where, 0});
    EXPECT_EQ(doc().mode_state, 6);
    EXPECT_TRUE(marker.is_active());
    const DPoint origin = marker.get_point();
    EXPECT_NEAR(origin.x, shown.x, 1e-9);
    EXPECT_NEAR(origin.y, shown.y, 1e-9);
    // Mouse input in the value step changes nothing.
    host().send_mouse({Kind::move, {where.x + 40, where.y}, 0});
    host().send_mouse({Kind::left_down, {where.x + 40, where.y}, plat::MK_LBUTTON});
    EXPECT_EQ(marker.get_point().x, origin.x);
    enter("180");
    std::vector<DPoint> expected;
    for (const DPoint& p : {at(40, 20), at(50, 20), at(50, 30), at(40, 30)})
        expected.push_back(Rotated(p, origin, 180));
    ExpectVertices(excavation(), expected, 1e-6);
}

// What the value steps refuse: the mode waits in its step with the model
// as it was; a rotation's refused text is emptied. Factors that parse but
// collapse the boundary or throw it beyond a double are refused by the
// commit, which puts it back.
TEST_F(TransformModesTest, RefusedValuesLeaveTheModelAsItWas) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    struct Case {
        unsigned command;
        const char* typed;
        bool waits;
        const char* message;
    };
    const std::string forms = CInterfaceView::kAbsoluteFormMessage;
    const Case cases[] = {
        {QV_CMD_SCALE_BOUNDARIES, "1e999,1", true, forms.c_str()},
        {QV_CMD_SCALE_BOUNDARIES, "a,b", true, forms.c_str()},
        {QV_CMD_SCALE_BOUNDARIES, "", true, nullptr},
        {QV_CMD_ROTATE_BOUNDARIES, "nan", true, "Please enter number of degrees to rotate boundary"},
        {QV_CMD_ROTATE_BOUNDARIES, "inf", true, "Please enter number of degrees to rotate boundary"},
        {QV_CMD_ROTATE_BOUNDARIES, "abc", true, "Please enter number of degrees to rotate boundary"},
        {QV_CMD_ROTATE_BOUNDARIES, "", true, "Please enter number of degrees to rotate boundary"},
        {QV_CMD_SCALE_BOUNDARIES, "0,0", false, nullptr},
        {QV_CMD_SCALE_BOUNDARIES, "1e308,1", false, nullptr},
    };
    const std::vector<DPoint> square = VerticesOf(excavation());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int mode = c.command == QV_CMD_SCALE_BOUNDARIES ? 66 : 65;
        plat::execute_command(view(), c.command);
        select(excavation());
        enter("");
        enter("500040,4500020");
        const int value_step = doc().mode_state;
        const int steps_before = steps();
        boxes.clear();
        enter(c.typed);
        EXPECT_EQ(steps(), steps_before);
        ExpectVertices(excavation(), square, 0.0);
        if (c.waits) {
            EXPECT_EQ(doc().mode, mode);
            EXPECT_EQ(doc().mode_state, value_step);
            ASSERT_EQ(boxes.boxes().size(), c.message ? 1u : 0u);
            if (c.message) EXPECT_EQ(boxes.boxes()[0].text, c.message);
            if (mode == 65) EXPECT_EQ(frame().GetCommandText(), "");
            escape();
        } else {
            // The commit says what the scaled boundary breaks.
            EXPECT_EQ(doc().mode, 0);
            EXPECT_FALSE(boxes.boxes().empty());
        }
        EXPECT_EQ(doc().mode, 0);
        ExpectVertices(excavation(), square, 0.0);
    }
}

// Enter opens the table only over a picked boundary; an unchanged table
// records nothing, a changed one one step, and the mode ends either way.
TEST_F(TransformModesTest, EditCoordinatesOpensTheTableOfThePickedBoundary) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    int opened = 0;
    CPointList typed;
    app->dialogs().analysis.enter_coordinates = [&](CAnalysisDialogs::CoordinateTable& table) {
        ++opened;
        EXPECT_TRUE(table.edit);
        if (typed.get_count() > 0) table.points = typed;
        return true;
    };
    plat::execute_command(view(), QV_CMD_EDIT_COORDINATES);
    EXPECT_EQ(prompt_text(), "Select a boundary to edit its coordinates [enter=done, esc=cancel]");
    enter("");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(doc().mode, 67) << "nothing picked: the mode waits";

    struct Case {
        const char* name;
        CPointList typed;
        bool recorded;
    };
    const Case cases[] = {
        {"unchanged", {}, false},
        {"a vertex moved by a millimetre", {at(40, 20), at(50.001, 20), at(50, 30), at(40, 30)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (doc().mode != 67) plat::execute_command(view(), QV_CMD_EDIT_COORDINATES);
        typed = c.typed;
        select(excavation());
        const int steps_before = steps();
        const int opened_before = opened;
        enter("");
        EXPECT_EQ(opened, opened_before + 1);
        EXPECT_EQ(doc().mode, 0);
        EXPECT_EQ(steps(), steps_before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(last_step(), "Edit boundary coordinates");
            EXPECT_EQ(VerticesOf(excavation())[1].x, kX0 + 50.001);
        }
    }
}

// A copy is the selected one, without the source's distributed loads; a
// piezometric line's copy takes the lowest free number. Escape takes the
// copies away again.
TEST_F(TransformModesTest, CopiesTakeTheSelectionWithoutLoadsAndWithANewNumber) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    auto& excavation_source = dynamic_cast<CQuarvelMeshablePoly&>(excavation());
    excavation_source.GetSegmentTraction(1)->exists = 1;
    auto* line = Add<CPiezometricLineEntity>(manager(), {at(0, 50), at(100, 50)});
    line->SetNumber(3);
    doc().RebuildPiezoPool();
    CGroundwaterSettings& pool = doc().GetSettings()->groundwater();
    ASSERT_EQ(pool.CountFree(), 19);
    plat::execute_command(view(), QV_CMD_COPY_BOUNDARIES);
    select(excavation_source);
    select(*line);
    EXPECT_EQ(prompt_text(), "Select boundary(s) to copy [enter=done, esc=cancel]");
    enter("");
    ASSERT_EQ(count_of(kTypeExcavation), 2);
    ASSERT_EQ(count_of(kTypePiezometricLine), 2);
    const std::vector<CEntity*> copies = selected();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(excavation_source.test_state_flag(kStateSelected));
    EXPECT_FALSE(line->test_state_flag(kStateSelected));
    for (CEntity* copy : copies) {
        EXPECT_NE(copy, &excavation_source);
        EXPECT_NE(copy, line);
        if (auto* boundary = dynamic_cast<CQuarvelMeshablePoly*>(copy)) {
            ExpectVertices(*boundary, VerticesOf(excavation_source), 0.0);
            EXPECT_FALSE(boundary->HasTraction(1));
        }
        if (auto* copied_line = dynamic_cast<CPiezometricLineEntity*>(copy)) EXPECT_EQ(copied_line->GetNumber(), 1);
    }
    EXPECT_TRUE(excavation_source.HasTraction(1));
    EXPECT_EQ(pool.CountFree(), 18);

    escape();
    EXPECT_EQ(doc().mode, 0);
    EXPECT_EQ(count_of(kTypeExcavation), 1);
    EXPECT_EQ(count_of(kTypePiezometricLine), 1);
    EXPECT_EQ(pool.CountFree(), 19);
}

// Copy accepts a twentieth piezometric line and refuses a twenty-first,
// and the refusal takes back every copy made before it.
TEST_F(TransformModesTest, CopyStopsAtTwentyPiezometricLines) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    for (const int lines : {19, 20}) {
        SCOPED_TRACE(lines);
        while (count_of(kTypePiezometricLine) < lines) {
            const int n = count_of(kTypePiezometricLine);
            Add<CPiezometricLineEntity>(manager(), {at(0, 1.0 + n), at(100, 1.0 + n)})->SetNumber(n + 1);
        }
        doc().RebuildPiezoPool();
        // The excavation goes first, so a refusal has a copy to take back.
        plat::execute_command(view(), QV_CMD_COPY_BOUNDARIES);
        select(excavation());
        select(*boundary(kTypePiezometricLine));
        boxes.clear();
        enter("");
        if (lines == 19) {
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(count_of(kTypePiezometricLine), 20);
            EXPECT_EQ(doc().GetSettings()->groundwater().CountFree(), 0);
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text,
                      "Cannot copy Piezometric line.\nOnly maximum of 20 piezo lines is allowed.");
            EXPECT_EQ(doc().mode, 0);
        }
        escape();
        EXPECT_EQ(count_of(kTypePiezometricLine), lines);
        EXPECT_EQ(count_of(kTypeExcavation), 1);
    }
}

// The pick phase of these modes: Enter waits for a pick, a window from any
// corner takes what lies inside it and a click adds what it touches; Edit
// Coordinates keeps only the last boundary picked.
TEST_F(TransformModesTest, ThePickPhaseTakesWindowsAndClicks) {
    using Kind = plat::MouseInput::Kind;
    ASSERT_NO_FATAL_FAILURE(build_model());
    show_window();
    const auto drag = [this](const DPoint& from, const DPoint& to) {
        const plat::Point a = mapper().world_to_device(from), b = mapper().world_to_device(to);
        host().send_mouse({Kind::left_down, a, plat::MK_LBUTTON});
        host().send_mouse({Kind::move, b, plat::MK_LBUTTON});
        host().send_mouse({Kind::left_up, b, 0});
    };
    // Copy never takes the external boundary.
    for (const auto& [command, after_click] :
         {std::pair{QV_CMD_SCALE_BOUNDARIES, 2u}, std::pair{QV_CMD_ROTATE_BOUNDARIES, 2u},
          std::pair{QV_CMD_COPY_BOUNDARIES, 1u}}) {
        SCOPED_TRACE(command);
        plat::execute_command(view(), command);
        enter("");
        EXPECT_EQ(doc().mode_state, 2) << "Enter without a pick waits for one";
        drag(at(55, 15), at(35, 35));
        EXPECT_EQ(selected(), std::vector<CEntity*>{&excavation()});
        const plat::Point edge = mapper().world_to_device(at(70, 0));
        host().send_mouse({Kind::left_down, edge, plat::MK_LBUTTON});
        host().send_mouse({Kind::left_up, edge, 0});
        EXPECT_EQ(selected().size(), after_click) << "a click on the external boundary";
        escape();
    }
    plat::execute_command(view(), QV_CMD_EDIT_COORDINATES);
    drag(at(-10, -10), at(110, 70));
    EXPECT_EQ(selected().size(), 1u);
}

// The copies move as a move's selection does: "@20,0" at the from-point
// puts them 20 to the right, clear of their sources, in one step under the
// copy's name; the sources stay.
TEST_F(TransformModesTest, CopiesMoveIntoPlaceAsOneStep) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    const std::vector<DPoint> square = VerticesOf(excavation());
    plat::execute_command(view(), QV_CMD_COPY_BOUNDARIES);
    select(excavation());
    CPolyLine* source = &excavation();
    const int steps_before = steps();
    enter("");
    EXPECT_EQ(doc().mode_state, 3);
    EXPECT_EQ(prompt_text(), "Move from point [@=relative, esc=quit]:");
    enter("@20,0");
    EXPECT_EQ(doc().mode, 0);
    for (const auto& box : boxes.boxes()) ADD_FAILURE() << "refused: " << box.text;
    ASSERT_EQ(steps(), steps_before + 1);
    EXPECT_EQ(last_step().rfind("Copy ", 0), 0u) << last_step();
    ASSERT_EQ(count_of(kTypeExcavation), 2);
    for (const CEntity* e : manager().entities()) {
        if (e->get_type_code() != kTypeExcavation) continue;
        const auto& line = dynamic_cast<const CPolyLine&>(*e);
        std::vector<DPoint> expected = square;
        if (e != source)
            for (DPoint& p : expected) p.x += 20;
        ExpectVertices(line, expected, 1e-9);
    }
    doc().undo_redo(1, true);
    EXPECT_EQ(count_of(kTypeExcavation), 1);
}

// The toggles are there with the boundaries they work on, checked while
// their mode runs and ended by a second use; the object menus' forms need
// the right-clicked object; the DXF exchange stays greyed.
TEST_F(TransformModesTest, CommandsFollowTheBoundariesPresent) {
    struct Case {
        const char* model;
        bool external, excavation;
        bool edits, copies;
    };
    const Case cases[] = {
        {"empty", false, false, false, false},
        {"external only", true, false, true, false},
        {"external and excavation", true, true, true, true},
    };
    const unsigned edits[] = {QV_CMD_SCALE_BOUNDARIES, QV_CMD_ROTATE_BOUNDARIES, QV_CMD_EDIT_COORDINATES};
    const unsigned context[] = {QV_CMD_SCALE_BOUNDARY_HERE, QV_CMD_ROTATE_BOUNDARY_HERE, QV_CMD_COPY_BOUNDARY_HERE,
                                QV_CMD_EDIT_COORDINATES_HERE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        if (c.external && !boundary(kTypeExternal))
            EnterBoundary(manager(), std::make_unique<CBound_External>(),
                          {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
        if (c.excavation)
            EnterBoundary(manager(), std::make_unique<CBound_Excavation>(),
                          {at(40, 20), at(50, 20), at(50, 30), at(40, 30)});
        for (const unsigned id : edits) EXPECT_EQ(update(id).enabled(), c.edits) << id;
        EXPECT_EQ(update(QV_CMD_COPY_BOUNDARIES).enabled(), c.copies);
        for (const unsigned id : {QV_CMD_IMPORT_DXF, QV_CMD_EXPORT_DXF}) EXPECT_FALSE(update(id).enabled()) << id;
        EXPECT_TRUE(update(QV_CMD_DONE).enabled());
        for (const unsigned id : context) EXPECT_FALSE(update(id).enabled()) << id;
    }
    for (const unsigned id : {QV_CMD_SCALE_BOUNDARIES, QV_CMD_ROTATE_BOUNDARIES, QV_CMD_EDIT_COORDINATES,
                              QV_CMD_COPY_BOUNDARIES}) {
        SCOPED_TRACE(id);
        plat::execute_command(view(), id);
        EXPECT_NE(doc().mode, 0);
        EXPECT_EQ(doc().mode_state, 2);
        EXPECT_TRUE(update(id).check());
        plat::execute_command(view(), id);
        EXPECT_EQ(doc().mode, 0);
        EXPECT_FALSE(update(id).check());
    }
    // A right click marks its object for the object menu.
    excavation().enable_grips(true);
    excavation().set_grip_edit(true);
    for (const unsigned id : context) EXPECT_TRUE(update(id).enabled()) << id;
}

// The object menus' forms take the right-clicked boundary as the pick and
// go straight to the next step.
TEST_F(TransformModesTest, TheObjectMenuFormsStartFromTheRightClickedBoundary) {
    ASSERT_NO_FATAL_FAILURE(build_model());
    int opened = 0;
    app->dialogs().analysis.enter_coordinates = [&](CAnalysisDialogs::CoordinateTable&) { return ++opened, false; };
    struct Case {
        unsigned command;
        int mode, sub_state;
        int tables;
    };
    const Case cases[] = {
        {QV_CMD_SCALE_BOUNDARY_HERE, 66, 7, 0},
        {QV_CMD_ROTATE_BOUNDARY_HERE, 65, 5, 0},
        {QV_CMD_EDIT_COORDINATES_HERE, 0, 0, 1},
        // The copy made at once, its move at the from-point.
        {QV_CMD_COPY_BOUNDARY_HERE, 64, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        opened = 0;
        excavation().enable_grips(true);
        excavation().set_grip_edit(true);
        select(excavation());
        plat::execute_command(view(), c.command);
        EXPECT_EQ(doc().mode, c.mode);
        EXPECT_EQ(doc().mode_state, c.sub_state);
        EXPECT_EQ(opened, c.tables);
        EXPECT_EQ(count_of(kTypeExcavation), c.mode == 64 ? 2 : 1);
        escape();
        EXPECT_EQ(count_of(kTypeExcavation), 1);
        excavation().set_grip_edit(false);
    }
}

}  // namespace
