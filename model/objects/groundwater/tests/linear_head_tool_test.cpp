/*
 * Drives the tool that writes linearly varying total heads onto a mesh, feeding it mouse and key
 * events as a view would and then reading the conditions back from nodes and edges. The fixture
 * builds a meshed boundary with a known starting condition; a test sets the parameters, which
 * starts the picking, clicks a start and an end vertex and inspects the result. The mesh travels
 * with the click event, so the same script can run with or without one. Some tests bypass the
 * events and call the tool's calculation or writing directly.
 */
#include "model/objects/groundwater/linear_head_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/interaction/tests/state_script.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using CGroundwaterBCList = QXMesh::CGroundwaterBCList;

// Serves as a marker: it is neither a total head nor the empty condition, so an edge the tool has
// cleared can be told from one it left alone.
const CGroundwaterBC kInfiltration{kGroundwaterVerticalInfiltration, 0.5, 1, 0};

// The view's Set Linearly Varied Total Head mode on a model of one external
// boundary (10, 10), (40, 10), (40, 20), (40, 40), (10, 40), each segment
// divided every 5 units and meshed, every boundary edge carrying vertical
// infiltration. The fake host shows world (0, 0) - (80, 60) at 10 pixels a
// unit; the tool gets every event first.
class LinearlyVariedHeadTest : public testing::Test {
protected:
    // The order matters: the division points must be on the boundary before it goes into the mesh,
    // and the mesh must be generated before conditions can be put on its edges. The points every 5
    // units give the tests nodes at known places.
    LinearlyVariedHeadTest() {
        SetUpModelFilterSlots(s.entities());
        auto* settings = new CProjectSettings;
        settings->analysis().SetNumStages(6);
        s.entities().add_entity(settings, false);
        boundary = Add<CBound_External>(s.entities(), {{10, 10}, {40, 10}, {40, 20}, {40, 40}, {10, 40}});
        for (int segment = 0; segment <= boundary->get_last_index(); ++segment) {
            const DPoint a = boundary->SegmentStart(segment), b = boundary->SegmentEnd(segment);
            // Rounded rather than truncated, so a length a hair under a multiple of 5 does not
            // lose a piece. The 30 unit side gives 6 pieces and thus 5 inner points.
            const int pieces = int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / 5.0));
            CPointList points;
            // Runs from 1 to pieces - 1, since the segment's ends are boundary vertices already.
            for (int k = 1; k < pieces; ++k) points.append({a.x + (b.x - a.x) * k / pieces, a.y + (b.y - a.y) * k / pieces});
            boundary->set_segment_points(segment, points);
        }
        AddBoundariesToMesh(s.entities(), mesh, true);
        // Kept in a flag because fatal googletest assertions cannot be used in a constructor;
        // SetUp checks it and stops the test before its body runs.
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
        for (int segment = 0; segment <= boundary->get_last_index(); ++segment) {
            const DPoint a = boundary->SegmentStart(segment), b = boundary->SegmentEnd(segment);
            CGroundwaterBCCommand command;
            command.x1 = a.x, command.y1 = a.y, command.x2 = b.x, command.y2 = b.y;
            command.condition = &kInfiltration;
            // The call stands to the left of the && so that it runs for every segment even after
            // one has failed.
            infiltrated = mesh.ApplyGroundwaterBCAlongPath(command) && infiltrated;
        }
    }
    void SetUp() override {
        ASSERT_TRUE(made) << mesh.GetErrorText();
        ASSERT_TRUE(infiltrated);
    }

    // Without a mesh argument the tool gets null, so moves and prompt queries cannot write
    // conditions. What is returned is the result left in the event, not HandleEvent's own return
    // value.
    int Send(GKT_Event& event, QXMesh* with = nullptr) {
        tool.HandleEvent(event, s.entities(), with);
        return event.get_result();
    }
    void Move(double x, double y) {
        GKT_Event event(&s.window, &s.mapper, MOUSE_MOVE, 0u, s.device_x(x), s.device_y(y));
        Send(event);
    }
    // A move there, then the button: the result of the click.
    int Click(double x, double y, QXMesh* with) {
        Move(x, y);
        GKT_Event event(&s.window, &s.mapper, LEFT_BUTTON_DOWN, plat::MK_LBUTTON, s.device_x(x), s.device_y(y));
        return Send(event, with);
    }
    std::string Ask(int code) {
        GKT_Event event(code, GKT_RESULT_NONE);
        Send(event);
        return event.get_prompt_text();
    }
    int Node(double x, double y) { return mesh.FindNodeAt(x, y, kFirstMeshNode, -1.0); }
    // Dereferences the node unchecked, so the place must be one where the mesh has a node, such as
    // a corner or a division point.
    CGroundwaterBC At(double x, double y, int stage = 0) { return mesh.GetNode(Node(x, y))->GetGroundwater(stage); }
    const CMeshEdge* Edge(DPoint a, DPoint b) { return mesh.FindEdge(Node(a.x, a.y), Node(b.x, b.y)); }

    // Picks (10, 10), follows the boundary to (40, 20) and clicks there.
    int TrackToTheFirstCorner(const CLinearHeadParams& params, QXMesh* with) {
        tool.SetParameters(s.entities(), params);
        EXPECT_EQ(Click(10, 10, with), GKT_RESULT_RETURN);
        EXPECT_EQ(tool.GetState(), CEnt_LinearlyVariedHead::State::end_vertex);
        Move(30, 10.4);
        // Slightly off the vertex at (40, 20), so the click also relies on the tool's catching
        // distance.
        return Click(40.3, 20.2, with);
    }

    cad_test::StateScript s;
    CEnt_LinearlyVariedHead tool;
    CBound_External* boundary = nullptr;
    QXMesh mesh;
    bool made = false;
    bool infiltrated = true;
    plat::fake::MessageBoxRecorder boxes;
};

// Sets only the single pair of heads; a test with heads per stage fills in those arrays and the
// staged flag itself.
CLinearHeadParams Heads(double start, double end, bool vertical) {
    CLinearHeadParams p;
    p.start_head = start;
    p.end_head = end;
    p.vary_by_vertical_distance = vertical ? 1 : 0;
    return p;
}

TEST_F(LinearlyVariedHeadTest, ParametersRunByElevationOrByLengthAlongTheStretch) {
    struct Case {
        const char* name;
        bool vertical;
        CPointList stretch;
        std::vector<double> t;
    };
    // The expected values are fractions of the way from start head to end head. By elevation with
    // ends at 0 and 10, a vertex at 12 gives 1.2 and one at -2 gives -0.2, so values outside 0 to
    // 1 are not clamped. By distance, 3 of a total of 4 gives 0.75.
    const Case cases[] = {
        {"level ends: the inner vertices take the start", true, {{0, 5}, {2, 1}, {4, 9}, {6, 5}}, {0, 0, 0, 1}},
        {"by elevation, above and below both ends", true, {{0, 0}, {1, 5}, {2, 12}, {3, -2}, {4, 10}},
         {0, 0.5, 1.2, -0.2, 1}},
        {"segments 3 and 1 long by distance", false, {{0, 0}, {3, 0}, {3, 1}}, {0, 0.75, 1}},
        {"by distance, no length", false, {{2, 2}, {2, 2}, {2, 2}}, {0, 0, 1}},
        {"level within the tolerance far from the origin", true,
         {{5e5, 4e6}, {5e5 + 3, 4e6 + 7}, {5e5 + 6, 4e6 + 1e-5}}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEnt_LinearlyVariedHead t;
        t.SetParameters(s.entities(), Heads(10, 14, c.vertical));
        t.set_vertex_list(c.stretch);
        const std::vector<double> got = t.ComputeParameters();
        ASSERT_EQ(got.size(), c.t.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.t[i], 1e-9 * std::max(1.0, c.t[i])) << i;
    }
}

TEST_F(LinearlyVariedHeadTest, AClickOnTheEndVertexWritesHeadsVaryingAlongTheStretch) {
    EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "");  // idle until the dialog's values
    tool.SetParameters(s.entities(), Heads(10, 14, false));
    EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "Pick starting vertex");
    ASSERT_EQ(Click(10, 10, &mesh), GKT_RESULT_RETURN);
    EXPECT_EQ(Ask(PROMPT_LINE_PREFIX), "Pick ending vertex");
    // The tool's vertices are the covered vertices, never the end point:
    // none until the mouse passes a vertex.
    Move(30, 10.4);
    EXPECT_EQ(tool.get_vertex_count(), 0);
    Move(40.4, 15);
    // The start and the corner at (40, 10), which the mouse has now passed; the end vertex joins
    // them only with the final click.
    EXPECT_EQ(tool.get_vertex_count(), 2);
    ASSERT_EQ(Click(40.3, 20.2, &mesh), GKT_RESULT_COMPLETED);
    EXPECT_EQ(Ask(ACTION_NAME), "");
    EXPECT_EQ(tool.GetState(), CEnt_LinearlyVariedHead::State::idle);
    ASSERT_EQ(tool.get_vertex_count(), 3);

    // 30 along and 10 up: the corner gets 13, the nodes between by distance.
    struct Want {
        DPoint at;
        double head;
    };
    // By distance over a stretch 40 long with heads 10 to 14, each unit adds 0.1: (25, 10) lies 15
    // along and gets 11.5, and (40, 15) lies 35 along and gets 13.5.
    for (const Want& w : {Want{{10, 10}, 10}, Want{{25, 10}, 11.5}, Want{{40, 10}, 13}, Want{{40, 15}, 13.5},
                          Want{{40, 20}, 14}}) {
        SCOPED_TRACE(testing::Message() << w.at.x << ", " << w.at.y);
        const CGroundwaterBC bc = At(w.at.x, w.at.y, 5);
        EXPECT_EQ(bc.type, kGroundwaterTotalHead);
        EXPECT_EQ(bc.interpolation, kHeadInterpolationDistance);
        EXPECT_DOUBLE_EQ(bc.value, w.head);
        // A single run means one condition holds through all the stages, as expected when the
        // heads are not staged.
        EXPECT_EQ(mesh.GetNode(Node(w.at.x, w.at.y))->GetGroundwaterList()->GetRunCount(), 1);
    }
    // The stretch's own edges get no condition, and so do the boundary
    // segments that meet it; the rest keep their infiltration.
    struct Side {
        DPoint a, b;
        int type;
    };
    // Clearing goes by whole boundary segments: the edge from (40, 35) to (40, 40) is 15 units
    // from the stretch, yet it loses its infiltration because its segment begins at the end
    // vertex.
    const Side edges[] = {
        {{10, 10}, {15, 10}, kGroundwaterNone},
        {{35, 10}, {40, 10}, kGroundwaterNone},
        {{40, 15}, {40, 20}, kGroundwaterNone},
        {{10, 40}, {10, 35}, kGroundwaterNone},                 // segment 0, ending at the start
        {{10, 15}, {10, 10}, kGroundwaterNone},
        {{40, 20}, {40, 25}, kGroundwaterNone},                 // starting at the end
        {{40, 35}, {40, 40}, kGroundwaterNone},
        {{40, 40}, {35, 40}, kGroundwaterVerticalInfiltration},  // meets no stretch vertex
    };
    for (const Side& e : edges) {
        SCOPED_TRACE(testing::Message() << e.a.x << ", " << e.a.y << " - " << e.b.x << ", " << e.b.y);
        const CMeshEdge* edge = Edge(e.a, e.b);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->GetGroundwater(0).type, e.type);
        // The last stage is checked as well as the first, so the clearing must reach past the
        // model's six stages.
        EXPECT_EQ(edge->GetGroundwater(304).type, e.type);
    }
}

TEST_F(LinearlyVariedHeadTest, StagedHeadsGiveARunWhereAStagesHeadChanges) {
    CLinearHeadParams p = Heads(0, 0, true);
    p.staged = 1;
    for (int stage = 0; stage < kStageCount; ++stage) {
        // The user's stage 4 changes the start head.
        p.start_heads[std::size_t(stage)] = stage < 3 ? 10.0 : 12.0;
        p.end_heads[std::size_t(stage)] = 20.0;
    }
    // Past the model's six stages the heads do not count.
    p.end_heads[200] = 99.0;
    ASSERT_EQ(TrackToTheFirstCorner(p, &mesh), GKT_RESULT_COMPLETED);
    const CGroundwaterBCList* start = mesh.GetNode(Node(10, 10))->GetGroundwaterList();
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->GetRunCount(), 2);
    EXPECT_EQ(start->GetRunFirstStage(0), 0);
    // The runs cover stages 0 to 2 with head 10 and stage 3 onwards with 12, so equal neighbouring
    // stages are merged.
    EXPECT_EQ(start->GetRunFirstStage(1), 3);
    EXPECT_EQ(At(10, 10, 2).value, 10.0);
    EXPECT_EQ(At(10, 10, 3).value, 12.0);
    EXPECT_EQ(At(10, 10, 3).interpolation, kHeadInterpolationElevation);
    EXPECT_EQ(mesh.GetNode(Node(40, 20))->GetGroundwaterList()->GetRunCount(), 1);
    EXPECT_EQ(At(40, 20, 200).value, 20.0);
    // The level first segment's nodes take the start's heads; the upright
    // one's are interpolated by elevation.
    EXPECT_EQ(At(25, 10, 4).value, 12.0);
    // An elevation of 15 is half way between 10 and 20, so the head is the mean of the ends: (10 +
    // 20) / 2 = 15 in stage 1 and (12 + 20) / 2 = 16 in stage 4.
    EXPECT_DOUBLE_EQ(At(40, 15, 1).value, 15.0);
    EXPECT_DOUBLE_EQ(At(40, 15, 4).value, 16.0);

    // One stage only: one run whatever the per-stage heads say.
    CEnt_LinearlyVariedHead single;
    single.SetParameters(s.entities(), p);
    single.set_vertex_list({{40, 20}, {40, 40}});
    // With a stage count of 1 the unstaged heads apply, both 0 here, although the staged flag is
    // set. The node at (40, 40) therefore reads 0 and not the 20 of the per-stage list, in later
    // stages too.
    single.WriteConditions(mesh, 1);
    EXPECT_EQ(mesh.GetNode(Node(40, 40))->GetGroundwaterList()->GetRunCount(), 1);
    EXPECT_EQ(At(40, 40, 5).value, 0.0);
}

TEST_F(LinearlyVariedHeadTest, AnEndOffAVertexAppliesNothingAndNoMeshWritesNothing) {
    tool.SetParameters(s.entities(), Heads(10, 14, false));
    ASSERT_EQ(Click(10, 10, &mesh), GKT_RESULT_RETURN);
    // Half way along the first segment, far from its vertices.
    EXPECT_EQ(Click(25, 10.2, &mesh), GKT_RESULT_RETURN);
    EXPECT_EQ(tool.GetState(), CEnt_LinearlyVariedHead::State::end_vertex);
    EXPECT_EQ(At(10, 10).type, kGroundwaterNone);
    EXPECT_EQ(Edge({10, 10}, {15, 10})->GetGroundwater(0).type, kGroundwaterVerticalInfiltration);

    // Without a mesh the click succeeds and writes nothing.
    EXPECT_EQ(Click(40.3, 20.2, nullptr), GKT_RESULT_COMPLETED);
    EXPECT_EQ(tool.GetState(), CEnt_LinearlyVariedHead::State::idle);
    EXPECT_EQ(At(40, 20).type, kGroundwaterNone);
    // This edge belongs to a segment that meets the start vertex, so a completed write would have
    // cleared it.
    EXPECT_EQ(Edge({10, 40}, {10, 35})->GetGroundwater(0).type, kGroundwaterVerticalInfiltration);

    // A head that is not a number is refused with a message: a file could
    // not be read back with it.
    ASSERT_EQ(TrackToTheFirstCorner(Heads(NAN, 14, false), &mesh), GKT_RESULT_RETURN);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The total heads must be numbers.");
    EXPECT_EQ(At(40, 20).type, kGroundwaterNone);
    EXPECT_EQ(Edge({10, 40}, {10, 35})->GetGroundwater(0).type, kGroundwaterVerticalInfiltration);
}

TEST_F(LinearlyVariedHeadTest, EscapeCancelsAndTheTrackerIsDrawnOnlyWhilePicking) {
    tool.SetParameters(s.entities(), Heads(10, 14, true));
    ASSERT_EQ(Click(10, 10, &mesh), GKT_RESULT_RETURN);
    tool_test::Canvas canvas;
    DPoint end{15, 10.3};
    // Called directly because the view's events carry the fixture's mapper, while the drawing
    // below needs positions from the canvas's own.
    tool.OnMouseMove(end, &canvas.mapper);
    tool.draw(canvas.dc, &canvas.mapper);
    // The tracked part from (10, 10) to about (15, 10) covers pixels 100 to 150 across at a height
    // of 100, and the box leaves 5 pixels around it.
    EXPECT_GT(canvas.count(plat::rgb(192, 0, 0), {95, 95, 155, 105}), 10);

    GKT_Event escape(&s.window, &s.mapper, ESCAPE_KEY, 0u);
    EXPECT_EQ(Send(escape), GKT_RESULT_CANCELLED);
    EXPECT_EQ(tool.GetState(), CEnt_LinearlyVariedHead::State::idle);
    // A new canvas, so the tracker drawn earlier cannot be counted; not one pixel may differ from
    // white once the tool is idle.
    tool_test::Canvas after;
    tool.draw(after.dc, &after.mapper);
    EXPECT_EQ(after.not_white(after.image.bounds()), 0);
    GKT_Event ignored(&s.window, &s.mapper, LEFT_BUTTON_DOWN, plat::MK_LBUTTON, s.device_x(40), s.device_y(20));
    // Sent without the helper because the return value matters here: false shows that an idle tool
    // does not take the click, even with a mesh at hand.
    EXPECT_FALSE(tool.HandleEvent(ignored, s.entities(), &mesh));
    EXPECT_EQ(At(40, 20).type, kGroundwaterNone);

    EXPECT_EQ(tool.get_type_code(), kTypeLinearlyVariedHead);
    EXPECT_EQ(tool.get_draw_order(), 2016);
    EXPECT_FALSE(tool.query_capability(nullptr, &s.mapper, kCapabilityDataTip));
    EXPECT_FALSE(tool.query_capability(nullptr, &s.mapper, kCapabilityProductMenu));
}

}  // namespace
