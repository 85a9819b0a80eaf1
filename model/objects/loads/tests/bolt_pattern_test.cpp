#include "model/objects/loads/bolt_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/cad/interaction/tests/state_script.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/message_box_recorder.h"

namespace {

// The view's Add Bolt Pattern mode driven by input messages: a document
// whose view on a fake host shows world (0, 0) - (80, 60) at 10 pixels a
// unit, its prompt line, and the tool, which gets every event first.
class BoltPatternTest : public testing::Test {
protected:
    BoltPatternTest() {
        SetUpModelFilterSlots(s.entities());
        auto* settings = new CProjectSettings;
        settings->analysis().SetNumStages(4);
        s.entities().add_entity(settings, false);
    }

    CProjectSettings* Settings() { return CProjectSettings::Find(s.entities()); }
    bool Start(const CBoltPatternParams& params) { return tool.Start(params, Settings(), s.entities()); }
    int Send(GKT_Event& event) {
        tool.HandleEvent(event, s.entities(), &s.bar);
        return event.get_result();
    }
    void Move(double x, double y) {
        GKT_Event event(&s.window, &s.mapper, MOUSE_MOVE, 0u, s.device_x(x), s.device_y(y));
        Send(event);
    }
    // A move there, then the button: the result of the click.
    int Click(double x, double y) {
        Move(x, y);
        GKT_Event event(&s.window, &s.mapper, LEFT_BUTTON_DOWN, plat::MK_LBUTTON, s.device_x(x), s.device_y(y));
        return Send(event);
    }
    void Type(const std::string& text) {
        s.bar_view.set_control_text(cad_test::FakePromptBarView::kEdit, text);
        GKT_Event event(ENTER_KEY, GKT_RESULT_RETURN);
        Send(event);
    }
    std::string Ask(int code) {
        GKT_Event event(code, GKT_RESULT_NONE);
        Send(event);
        return event.get_prompt_text();
    }
    std::vector<DPoint> Collars() const {
        std::vector<DPoint> points;
        for (const auto& bolt : tool.GetPreview()) points.push_back(bolt->get_vertex_point(0));
        return points;
    }
    // The far end less the collar of every preview bolt.
    std::vector<DPoint> Directions() const {
        std::vector<DPoint> d;
        for (const auto& bolt : tool.GetPreview()) {
            const DPoint a = bolt->get_vertex_point(0), b = bolt->get_vertex_point(1);
            d.push_back({b.x - a.x, b.y - a.y});
        }
        return d;
    }
    std::vector<CSupport_Bolts*> PlacedBolts() {
        std::vector<CSupport_Bolts*> bolts;
        for (CEntity* e : s.entities().entities())
            if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e)) bolts.push_back(bolt);
        return bolts;
    }

    cad_test::StateScript s;
    CEnt_QuarvelBoltPattern tool;
    plat::fake::MessageBoxRecorder boxes;
};

CBoltPatternParams Spaced(double spacing, int kind = CBoltPatternParams::kNormal) {
    CBoltPatternParams p;
    p.spacing = spacing;
    p.kind = kind;
    return p;
}

TEST_F(BoltPatternTest, BoltsStandEverySpacingFromTheStartVertex) {
    struct Case {
        const char* name;
        double spacing;
        std::vector<DPoint> collars;
    };
    // A stretch of length 10 with an inner vertex 3 along.
    const Case cases[] = {
        {"spacing 3: the last full spacing that fits", 3, {{10, 30}, {13, 30}, {16, 30}, {19, 30}}},
        {"spacing 2.5: the end point too", 2.5, {{10, 30}, {12.5, 30}, {15, 30}, {17.5, 30}, {20, 30}}},
        {"shorter than the spacing: one bolt", 12, {{10, 30}}},
        {"a whole number of spacings within rounding",
         10.0 / 3.0,
         {{10, 30}, {13 + 1.0 / 3, 30}, {16 + 2.0 / 3, 30}, {20, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cad_test::StateScript script;
        SetUpModelFilterSlots(script.entities());
        Add<CBound_Material>(script.entities(), {{10, 30}, {13, 30}, {20, 30}});
        CEnt_QuarvelBoltPattern pattern;
        ASSERT_TRUE(pattern.Start(Spaced(c.spacing), nullptr, script.entities()));
        const auto send = [&](int code, double x, double y) {
            GKT_Event event(&script.window, &script.mapper, code, 0u, script.device_x(x), script.device_y(y));
            pattern.HandleEvent(event, script.entities(), &script.bar);
            return event.get_result();
        };
        send(LEFT_BUTTON_DOWN, 10, 30);
        EXPECT_EQ(pattern.GetState(), CEnt_QuarvelBoltPattern::State::end_vertex);
        send(MOUSE_MOVE, 20.4, 30.3);
        std::vector<DPoint> collars;
        for (const auto& bolt : pattern.GetPreview()) collars.push_back(bolt->get_vertex_point(0));
        EXPECT_TRUE(Same(collars, c.collars));
        EXPECT_EQ(send(LEFT_BUTTON_DOWN, 20.4, 30.3), GKT_RESULT_COMPLETED);
        int placed = 0;
        for (CEntity* e : script.entities().entities()) placed += dynamic_cast<CSupport_Bolts*>(e) != nullptr;
        EXPECT_EQ(placed, int(c.collars.size()));
        EXPECT_EQ(pattern.GetState(), CEnt_QuarvelBoltPattern::State::idle);
        EXPECT_TRUE(pattern.GetPreview().empty());
    }
}

TEST_F(BoltPatternTest, NormalBoltsStandLeftOfTheBoundaryRightOfAnExcavationAndFlip) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}});
    Add<CBound_Excavation>(s.entities(), square(40, 20, 10));  // counter-clockwise
    const DPoint up{0, 2}, down{0, -2};
    struct Case {
        const char* name;
        DPoint start, end;
        DPoint direction;
    };
    const Case cases[] = {
        {"along a material boundary", {10, 30}, {20.3, 30.2}, up},
        {"the same stretch tracked backwards", {20, 30}, {9.7, 30.2}, up},
        {"along an excavation: outwards", {40, 20}, {50.3, 20.3}, down},
        {"an excavation tracked backwards", {50, 20}, {39.7, 20.3}, down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(Spaced(5)));
        EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "Pick starting vertex");
        Click(c.start.x, c.start.y);
        EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "Pick ending vertex");
        EXPECT_EQ(Ask(PROMPT_LINE_SUFFIX), "f=flip angle, esc=cancel");
        Move(c.end.x, c.end.y);
        ASSERT_EQ(tool.GetPreview().size(), 3u);
        EXPECT_TRUE(Same(Directions(), {c.direction, c.direction, c.direction}));
        EXPECT_EQ(tool.GetParams().flip, 0) << "the user's flip is kept";
        Type("f");
        EXPECT_EQ(tool.GetParams().flip, 1);
        const DPoint other{-c.direction.x, -c.direction.y};
        EXPECT_TRUE(Same(Directions(), {other, other, other}));
        Move(c.end.x, c.end.y);
        EXPECT_TRUE(Same(Directions(), {other, other, other}));
        EXPECT_EQ(Click(c.end.x, c.end.y), GKT_RESULT_COMPLETED);
    }
    EXPECT_EQ(PlacedBolts().size(), 12u);
}

TEST_F(BoltPatternTest, DrillPointBoltsPointAwayAndAngleBoltsAreParallel) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}, {30, 30}});
    CBoltPatternParams drill = Spaced(5, CBoltPatternParams::kDrillPoint);
    drill.length = 3;
    ASSERT_TRUE(Start(drill));
    EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "Enter drill point ");
    EXPECT_EQ(Ask(PROMPT_LINE_SUFFIX), "esc=cancel");
    Type("20,40");
    ASSERT_TRUE(tool.HasDrillPoint());
    EXPECT_TRUE(tool.GetDrillPoint().is_equal({20, 40}));
    Click(10, 30);
    Move(30.4, 29.8);
    ASSERT_EQ(tool.GetPreview().size(), 5u);
    EXPECT_EQ(Ask(PROMPT_LINE_SUFFIX), "esc=cancel");
    for (const auto& bolt : tool.GetPreview()) {
        const DPoint c = bolt->get_vertex_point(0), f = bolt->get_vertex_point(1);
        const double away = std::hypot(c.x - 20, c.y - 40);
        EXPECT_NEAR(std::hypot(f.x - 20, f.y - 40), away + 3, 1e-9);
    }
    Type("f");  // no flip for these
    EXPECT_EQ(tool.GetParams().flip, 0);
    ASSERT_EQ(Click(30.4, 29.8), GKT_RESULT_COMPLETED);

    CBoltPatternParams angle = Spaced(5, CBoltPatternParams::kAngle);
    angle.angle = 135;
    ASSERT_TRUE(Start(angle));
    Click(30, 30);
    Move(9.8, 30.3);
    const double r = std::sqrt(2.0);
    EXPECT_TRUE(Same(Directions(), std::vector<DPoint>(5, DPoint{-r, r})));
}

// A drill point on the stretch would give a bolt without a direction: the
// click places nothing, says why, and the stretch waits for another end.
TEST_F(BoltPatternTest, ADrillPointOnTheStretchPlacesNothing) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}, {30, 30}});
    ASSERT_TRUE(Start(Spaced(5, CBoltPatternParams::kDrillPoint)));
    Type("20,30");
    Click(10, 30);
    Move(30.4, 29.8);
    ASSERT_EQ(tool.GetPreview().size(), 5u);
    EXPECT_NE(Click(30.4, 29.8), GKT_RESULT_COMPLETED);
    EXPECT_TRUE(PlacedBolts().empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "A bolt would start at the drill point and have no direction.\nPlace the drill point off the boundary.");
    EXPECT_EQ(tool.GetState(), CEnt_QuarvelBoltPattern::State::end_vertex);
    EXPECT_EQ(tool.GetPreview().size(), 5u);
}

TEST_F(BoltPatternTest, TheMouseBackOnTheStartRemovesThePreviewAndEscapeCancels) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}});
    ASSERT_TRUE(Start(Spaced(2)));
    Click(10, 30);
    // A click before any stretch places nothing; the tool waits on.
    EXPECT_NE(Click(10.3, 30.2), GKT_RESULT_COMPLETED);
    EXPECT_EQ(tool.GetState(), CEnt_QuarvelBoltPattern::State::end_vertex);
    Move(16, 30.2);
    EXPECT_EQ(tool.GetPreview().size(), 4u);
    Move(10.4, 30.3);
    EXPECT_TRUE(tool.GetPreview().empty());
    EXPECT_NE(Click(10.4, 30.3), GKT_RESULT_COMPLETED);
    Move(14, 29.7);
    EXPECT_EQ(tool.GetPreview().size(), 3u);
    GKT_Event escape(ESCAPE_KEY, GKT_RESULT_RETURN);
    EXPECT_EQ(Send(escape), GKT_RESULT_CANCELLED);
    EXPECT_EQ(tool.GetState(), CEnt_QuarvelBoltPattern::State::idle);
    EXPECT_FALSE(tool.is_visible());
    EXPECT_TRUE(tool.GetPreview().empty());
    EXPECT_EQ(tool.GetTracker().GetState(), CEnt_SegmentTracker::State::no_start);
    EXPECT_TRUE(PlacedBolts().empty());
    GKT_Event ignored(&s.window, &s.mapper, LEFT_BUTTON_DOWN, 0u, 100, 300);
    EXPECT_FALSE(tool.HandleEvent(ignored, s.entities(), &s.bar));
}

TEST_F(BoltPatternTest, RepeatedVerticesLoseNoBoltAndACollapsedLineGivesNoStretch) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {10, 30}, {15, 30}, {15, 30}, {20, 30}});
    Add<CBound_Material>(s.entities(), {{40, 30}, {40, 30}});
    ASSERT_TRUE(Start(Spaced(2.5)));
    Click(10, 30);
    Move(20.3, 30.2);
    EXPECT_TRUE(Same(Collars(), {{10, 30}, {12.5, 30}, {15, 30}, {17.5, 30}, {20, 30}}));
    const DPoint up{0, 2};
    EXPECT_TRUE(Same(Directions(), std::vector<DPoint>(5, up)));
    ASSERT_EQ(Click(20.3, 30.2), GKT_RESULT_COMPLETED);

    ASSERT_TRUE(Start(Spaced(1)));
    Click(40, 30);
    Move(44, 31);
    EXPECT_TRUE(tool.GetPreview().empty());
    EXPECT_NE(Click(44, 31), GKT_RESULT_COMPLETED);
    EXPECT_EQ(PlacedBolts().size(), 5u);
}

TEST_F(BoltPatternTest, PlacedBoltsTakeThePropertyAndTheStages) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}});
    Settings()->model_data().bolts[3].bolt_type = kBoltTieback;
    CBoltPatternParams p = Spaced(10);
    p.property_index = 3;
    p.install_stage = 1;
    p.remove_stage = 2;
    ASSERT_TRUE(Start(p));
    EXPECT_EQ(tool.GetParams().bolt_type, kBoltTieback);
    EXPECT_EQ(tool.GetParams().remove_stage, 4) << "not removed: the stage count";
    Click(10, 30);
    ASSERT_EQ(Click(20, 30.2), GKT_RESULT_COMPLETED);
    const std::vector<CSupport_Bolts*> bolts = PlacedBolts();
    ASSERT_EQ(bolts.size(), 2u);
    for (const CSupport_Bolts* bolt : bolts) {
        EXPECT_EQ(bolt->GetPropertyIndex(), 3);
        EXPECT_EQ(bolt->GetInstallStage(), 1);
        EXPECT_EQ(bolt->GetRemoveStage(), 4);
    }
    p.remove = 1;
    ASSERT_TRUE(Start(p));
    EXPECT_EQ(tool.GetParams().remove_stage, 2);
    EXPECT_EQ(Ask(ACTION_NAME), "Add bolt pattern");
}

TEST_F(BoltPatternTest, StartRefusesSpacingsThatCannotPlaceASensibleRow) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}});
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        CBoltPatternParams params;
        const char* message;
    };
    CBoltPatternParams tiny = Spaced(1e-6), no_length = Spaced(1), nan_angle = Spaced(1, CBoltPatternParams::kAngle),
                       no_property = Spaced(1);
    no_length.length = 0;
    nan_angle.angle = std::nan("");
    no_property.property_index = 20;
    const Case cases[] = {
        {"zero", Spaced(0), "The bolt spacing must be a positive number."},
        {"negative", Spaced(-1), "The bolt spacing must be a positive number."},
        {"not a number", Spaced(std::nan("")), "The bolt spacing must be a positive number."},
        {"infinite", Spaced(inf), "The bolt spacing must be a positive number."},
        {"absurdly many bolts", tiny, "would place more than 100000 bolts"},
        {"no length", no_length, "The bolt length must be a positive number."},
        {"an angle that is no number", nan_angle, "The bolt angle must be a number."},
        {"a property outside the table", no_property, "The bolt property 21 does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_FALSE(Start(c.params));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(tool.GetState(), CEnt_QuarvelBoltPattern::State::idle);
        Click(10, 30);
        Click(20, 30);
        EXPECT_TRUE(PlacedBolts().empty());
    }
    // A thousand bolts along the boundary is no trouble.
    EXPECT_TRUE(Start(Spaced(0.01)));
    Click(10, 30);
    ASSERT_EQ(Click(20.2, 30.1), GKT_RESULT_COMPLETED);
    EXPECT_EQ(PlacedBolts().size(), 1001u);
}

TEST_F(BoltPatternTest, DrawsThePreviewWithTheDrillLinesAndTheTracker) {
    Add<CBound_Material>(s.entities(), {{2, 10}, {18, 10}});
    tool_test::Canvas canvas;
    GKT_EntityManager& manager = s.entities();
    CBoltPatternParams p = Spaced(4, CBoltPatternParams::kDrillPoint);
    ASSERT_TRUE(tool.Start(p, nullptr, manager));
    tool.SetDrillPoint({10, 16});
    ASSERT_TRUE(static_cast<CPolyLine*>(manager.filter_list_first(kSlotAllBoundaries))->select_vertices_in_window(
        kOpSet, 10.5, 1.5, 9.5, 2.5));
    ASSERT_TRUE(tool.TakeStartVertex(manager, kSlotAllBoundaries));
    DPoint end{18.3, 10.2};
    tool.OnMouseMove(end, &canvas.mapper);
    ASSERT_EQ(tool.GetPreview().size(), 5u);
    tool.draw(canvas.dc, &canvas.mapper);
    // The drill lines run from (100, 40) down to the collars on row 100.
    EXPECT_GT(canvas.count(plat::rgb(192, 192, 192), {40, 45, 160, 95}), 20);
    // The tracked stretch in the tracker's dark red.
    EXPECT_GT(canvas.count(plat::rgb(192, 0, 0), {25, 97, 175, 103}), 50);
    canvas.save("bolt_pattern_preview");
}

}  // namespace
