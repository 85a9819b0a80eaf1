/*
 * Checks how a group of distributed loads gets its id, spreads its load along a path of boundary
 * segments, and is saved, described, marked, drawn and tracked with the mouse. A group holds an
 * id, while the load itself sits in the project settings under that id, so several checks swap the
 * load there and expect the group to follow. The earlier model tests place finished groups
 * directly and read the traction stored on each segment of the group's polyline. The tracking
 * tests instead send input events to a group that is already in the entity manager, from the
 * starting vertex to completion or escape, and then look at the boundaries, the settings and the
 * group's state.
 */
#include "model/objects/loads/traction_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/interaction/tests/state_script.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/tests/keyed_record.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "model/objects/loads/tests/traction_fixture.h"

namespace {

// Segments count from 1 and stages from 0. Neither pointer is checked, so the segment must already
// carry a traction and the stage must have a value; otherwise the test crashes instead of failing.
double StartAt(const CQuarvelMeshablePoly& line, int segment, int stage) {
    return *line.GetSegmentTraction(segment)->start_values.GetAt(stage);
}
double EndAt(const CQuarvelMeshablePoly& line, int segment, int stage) {
    return *line.GetSegmentTraction(segment)->end_values.GetAt(stage);
}

// Adds nothing to its base; it gives the tests here a suite name of their own while they use the
// shared model, settings and placing helpers.
class TractionGroupModelTest : public TractionModelTest {};

}  // namespace

// A new group has id -1 until SetLoad gives it one and enters the load in the settings under it.
// The id is the lowest positive number not in the table, so gaps are filled before the numbering
// grows.
TEST(TractionGroup, IsALoadEntityWhoseIdIsTheFirstFreeOne) {
    CQuarvel_TractionGroup group;
    EXPECT_EQ(group.get_type_code(), 1019);
    EXPECT_EQ(group.get_draw_order(), 2015);
    EXPECT_EQ(group.get_extents_class(), 53);
    EXPECT_EQ(group.GetRuntimeClass()->base, &CEntity::class_info);
    EXPECT_EQ(group.GetGroupId(), -1);
    EXPECT_FALSE(group.GetOutline());
    EXPECT_TRUE(group.grips_enabled());
    EXPECT_EQ(group.get_type_name(true), "Distributed Loads");
    EXPECT_TRUE(group.query_capability(nullptr, nullptr, kCapabilityDataTip));

    CProjectSettings settings;
    // Ids 1, 2 and 4 are taken, so the first group fills the gap at 3. The second then finds 1 to
    // 4 in use and gets 5.
    for (int id : {1, 2, 4}) settings.SetDistributedLoad(id, CDistributedLoad());
    group.SetLoad(settings, Uniform(CDistributedLoad::kVertical, 3));
    EXPECT_EQ(group.GetGroupId(), 3);
    CQuarvel_TractionGroup next;
    next.SetLoad(settings, CDistributedLoad());
    EXPECT_EQ(next.GetGroupId(), 5);
    ASSERT_NE(settings.FindDistributedLoad(3), nullptr);
    EXPECT_EQ(settings.FindDistributedLoad(3)->magnitude1, 3.0);

    // Only loads with a direction of their own flip.
    EXPECT_TRUE(group.ToggleFlip(settings));
    EXPECT_EQ(settings.FindDistributedLoad(3)->flip_angle, 1);
    // The load under id 5 is replaced behind the group's back. ToggleFlip must look it up again
    // and refuse the new type, leaving the stored flip at 0.
    settings.SetDistributedLoad(5, Uniform(CDistributedLoad::kGlobalAngle, 1));
    EXPECT_FALSE(next.ToggleFlip(settings));
    EXPECT_EQ(settings.FindDistributedLoad(5)->flip_angle, 0);

    // A copy takes over the id and so refers to the same entry in the settings; copying does not
    // reserve a new id.
    CQuarvel_TractionGroup copy;
    copy.copy_from(&group);
    EXPECT_EQ(copy.GetGroupId(), 3);
}

// Values between the two ends follow the distance travelled, not the number of segments. For 10 to
// 20 over a length of 10, the point at 2.5 gets 10 + 10 * 2.5 / 10 = 12.5 and the vertex at 5 gets
// 15; counting three equal segments would give 13.33 and 16.67.
TEST_F(TractionGroupModelTest, ALinearLoadVariesAlongTheWholePathByLength) {
    // Segment 1 has a discretization point: the group's polyline has three
    // segments, the second path segment being as long as the first.
    auto* line = Add<CBound_Material>(manager, {{0, 0}, {5, 0}, {10, 0}});
    line->set_segment_points(1, {{2.5, 0}});
    settings->analysis().SetNumStages(3);
    struct Case {
        const char* name;
        CDistributedLoad load;
        int stage;
        std::vector<double> starts, ends;  // per segment of the group's polyline
    };
    CDistributedLoad triangle = Uniform(CDistributedLoad::kNormal, 10);
    triangle.triangular = 1;
    triangle.magnitude2 = 20;
    // Each end has its own factor in stage 2: the start becomes 10 * 0.5 = 5 and the end 20 * 2 =
    // 40. The values between are interpolated after scaling, so at 2.5 the load is 5 + 35 * 0.25 =
    // 13.75 and at 5 it is 22.5. Stage 1 has no factor set here and keeps 10 to 20.
    CDistributedLoad staged = triangle;
    staged.is_staged = 1;
    staged.stage_factors[2] = 0.5;
    staged.stage_factors_on_second_end = 1;
    staged.stage_factors_end2[2] = 2.0;
    CDistributedLoad uniform = Uniform(CDistributedLoad::kNormal, 7);
    uniform.magnitude2 = 99;  // not triangular: magnitude 1 throughout
    const Case cases[] = {
        {"triangular 10 to 20", triangle, 0, {10, 12.5, 15}, {12.5, 15, 20}},
        {"staged: its own factors at the end", staged, 2, {5, 13.75, 22.5}, {13.75, 22.5, 40}},
        {"staged before the factors change", staged, 1, {10, 12.5, 15}, {12.5, 15, 20}},
        {"uniform", uniform, 2, {7, 7, 7}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuarvel_TractionGroup* group = Place(c.load, {{0, 0}, {5, 0}, {10, 0}});
        // The path is given by three vertices, but the group's polyline also picks up the
        // boundary's discretization point at 2.5, which is why three segments are checked below.
        ASSERT_TRUE(Same(VerticesOf(*group), {{0, 0}, {2.5, 0}, {5, 0}, {10, 0}}));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_DOUBLE_EQ(StartAt(*group, i, c.stage), c.starts[std::size_t(i - 1)]) << i;
            EXPECT_DOUBLE_EQ(EndAt(*group, i, c.stage), c.ends[std::size_t(i - 1)]) << i;
            const CSegVertData_Traction* t = group->GetSegmentTraction(i);
            EXPECT_EQ(t->group_id, group->GetGroupId());
            EXPECT_EQ(t->index_in_group, i - 1);
            // The path runs left to right and an unflipped normal load points to the right of the
            // direction of travel, here straight down.
            EXPECT_TRUE(t->direction.is_equal({0, -1}));
            // Each list holds its runs as its per-stage values would make
            // them, with the same cached run.
            for (const CStagedValues<double>* list :
                 {&t->start_values, &t->end_values, &t->raw_start_values, &t->raw_end_values}) {
                // The expected list is rebuilt from the values of all kStageCount stages, not just
                // the three in the model. A list that gave the right values but split equal
                // neighbouring stages into separate runs would fail here.
                std::vector<double> each(static_cast<std::size_t>(::kStageCount));
                for (int stage = 0; stage < ::kStageCount; ++stage) each[std::size_t(stage)] = *list->GetAt(stage);
                CStagedValues<double> want;
                want.SetFromArray(each);
                ASSERT_EQ(list->GetRunCount(), want.GetRunCount());
                for (int run = 0; run < want.GetRunCount(); ++run) {
                    EXPECT_EQ(list->GetRunFirstStage(run), want.GetRunFirstStage(run));
                    EXPECT_EQ(list->GetRunValue(run), want.GetRunValue(run));
                }
                EXPECT_EQ(list->GetCachedFirst(), want.GetCachedFirst());
                EXPECT_EQ(list->GetCachedLast(), want.GetCachedLast());
                EXPECT_EQ(list->GetCachedRun(), want.GetCachedRun());
            }
        }
        // Each case places its own group, so the old one goes first and the next starts from the
        // boundary alone.
        manager.remove_entity(group, false);
    }

    // Two equal segments and a staged load in a one-stage model: the
    // factors do not apply.
    settings->analysis().SetNumStages(1);
    // A factor of 0.1 in the only stage would turn the start value into 1 if it were applied; the
    // expected 10 shows that the staging is ignored.
    staged.stage_factors[0] = 0.1;
    CQuarvel_TractionGroup* group = Place(staged, {{0, 0}, {5, 0}});
    ASSERT_EQ(group->get_vertex_count(), 3);
    EXPECT_DOUBLE_EQ(StartAt(*group, 1, 0), 10);
    EXPECT_DOUBLE_EQ(EndAt(*group, 1, 0), 15);
    EXPECT_DOUBLE_EQ(StartAt(*group, 2, 0), 15);
    EXPECT_DOUBLE_EQ(EndAt(*group, 2, 0), 20);
    manager.remove_entity(group, false);

    // A zero-length segment carries the value where it stands and no
    // direction; a path of no length at all carries the two ends' values.
    Add<CBound_Material>(manager, {{0, 9}, {5, 9}, {5, 9}, {10, 9}});
    // The repeated vertex sits at 5 of a total length of 10, so both ends of the zero-length
    // segment get 15. The segment after it must still find its own direction.
    group = Place(triangle, {{0, 9}, {5, 9}, {5, 9}, {10, 9}});
    ASSERT_EQ(group->get_vertex_count(), 4);
    EXPECT_DOUBLE_EQ(StartAt(*group, 2, 0), 15);
    EXPECT_DOUBLE_EQ(EndAt(*group, 2, 0), 15);
    EXPECT_TRUE(group->GetSegmentTraction(2)->direction.is_equal({0, 0}));
    EXPECT_TRUE(group->GetSegmentTraction(3)->direction.is_equal({0, -1}));
    manager.remove_entity(group, false);
    // The total length is 0, so there is no fraction of the way to compute; the segment takes 10
    // at its start and 20 at its end.
    group = Place(triangle, {{5, 9}, {5, 9}});
    ASSERT_EQ(group->get_vertex_count(), 2);
    EXPECT_DOUBLE_EQ(StartAt(*group, 1, 0), 10);
    EXPECT_DOUBLE_EQ(EndAt(*group, 1, 0), 20);
}

// The pressure is the unit weight of water times the head above the point. With a head of 10, the
// vertex at y = 12 gets 0.00981 * (10 - 12) = -0.01962 and the one at y = 8 gets +0.01962. The raw
// lists keep the negative value, while the lists for use hold 0 there, since water does not pull.
TEST_F(TractionGroupModelTest, PondedWaterKeepsItsRawValuesAndClipsTheNegativeOnes) {
    Add<CBound_Material>(manager, {{3, 12}, {3, 8}, {3, 4}});
    CDistributedLoad water = Uniform(CDistributedLoad::kNormal, 0);
    water.is_groundwater = 1;
    water.total_head = 10;
    settings->groundwater().unit_weight_of_water = 0.00981;
    CQuarvel_TractionGroup* group = Place(water, {{3, 12}, {3, 8}});
    const CSegVertData_Traction* t = group->GetSegmentTraction(1);
    EXPECT_NEAR(*t->raw_start_values.GetAt(0), -0.01962, 1e-15);
    EXPECT_NEAR(*t->raw_end_values.GetAt(0), 0.01962, 1e-15);
    EXPECT_EQ(*t->start_values.GetAt(0), 0.0);
    EXPECT_NEAR(*t->end_values.GetAt(0), 0.01962, 1e-15);
    // The path runs downwards, so the right of the direction of travel is the negative x side.
    EXPECT_TRUE(t->direction.is_equal({-1, 0}));

    // A staged head: no water where it does not apply.
    settings->analysis().SetNumStages(3);
    water.is_staged = 1;
    // A head of 14 in every stage covers the whole segment: 0.00981 * 2 = 0.01962 at the top and
    // 0.00981 * 6 = 0.05886 at the bottom. Stage 1 is switched off and must give 0 even in the raw
    // values, although its head is set.
    water.total_head_by_stage = std::vector<double>(CDistributedLoad::kStageCount, 14.0);
    water.apply_total_head_by_stage[1] = 0;
    settings->SetDistributedLoad(group->GetGroupId(), water);
    // Changing the load in the settings does not by itself renew the tractions; Reapply computes
    // them again from the entry under the group's id. The traction is fetched anew afterwards so
    // that the checks do not rest on the earlier pointer.
    group->Reapply(*settings, manager, nullptr);
    t = group->GetSegmentTraction(1);
    EXPECT_NEAR(*t->start_values.GetAt(0), 0.01962, 1e-15);
    EXPECT_NEAR(*t->end_values.GetAt(0), 0.05886, 1e-15);
    EXPECT_EQ(*t->raw_start_values.GetAt(1), 0.0);
    EXPECT_EQ(*t->end_values.GetAt(1), 0.0);
    EXPECT_NEAR(*t->end_values.GetAt(2), 0.05886, 1e-15);
}

TEST_F(TractionGroupModelTest, TheKeyedRecordCarriesTheIdTheCountAndTheLoad) {
    Add<CBound_Material>(manager, {{0, 0}, {5, 0}, {10, 0}});
    // Taking id 1 first makes the group's id 2, so the record must carry the real id and not
    // merely a first number.
    settings->SetDistributedLoad(1, CDistributedLoad());
    CDistributedLoad load = Uniform(CDistributedLoad::kLocalAngle, 2.5);
    load.angle = 45;
    CQuarvel_TractionGroup* group = Place(load, {{0, 0}, {5, 0}, {10, 0}});
    ASSERT_EQ(group->GetGroupId(), 2);
    // The read and write helpers call TransferKeyed with a section alone; this binds the group to
    // the table its load goes to or comes from. Both are held by reference and must outlive it.
    struct Keyed {
        CQuarvel_TractionGroup& group;
        CDistributedLoadTable& table;
        void TransferKeyed(GKT_FileSection& section) { group.TransferKeyed(section, table, 1); }
    };
    Keyed written{*group, settings->DistributedLoadTable()};
    const std::string text = keyed_test::Write(written, "group %d");
    EXPECT_NE(text.find("group id: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("num segments: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("settings start:"), std::string::npos) << text;
    EXPECT_NE(text.find("type: \"local angle\""), std::string::npos) << text;
    EXPECT_EQ(text.find("vertices"), std::string::npos) << "neither path nor polyline is saved";

    CDistributedLoadTable table;
    // The table already has a load under the id being read. Reading must overwrite it, not keep it
    // or move the incoming load to a free id.
    table[2] = Uniform(CDistributedLoad::kVertical, 8);  // replaced
    CQuarvel_TractionGroup read;
    Keyed reading{read, table};
    keyed_test::Read(text, reading, "group %d");
    EXPECT_EQ(read.GetGroupId(), 2);
    EXPECT_EQ(read.GetSegmentCount(), 2);
    ASSERT_EQ(table.count(2), 1u);
    EXPECT_EQ(table[2].type, CDistributedLoad::kLocalAngle);
    EXPECT_EQ(table[2].magnitude1, 2.5);
    // Writing what was read must give the same text again, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(keyed_test::Write(reading, "group %d"), text);

    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each case spoils one thing in a good record and names a part of the expected message. For
    // the missing settings both the start and the end marker are renamed, so the section stays
    // balanced and the reader complains about the absent name, not about a broken section.
    const Case cases[] = {
        {"no id", keyed_test::Replaced(text, "group id: 2", "id: 2"), "group id"},
        {"id 0", keyed_test::Replaced(text, "group id: 2", "group id: 0"), "\"group id\" must be a positive number"},
        {"no segments", keyed_test::Replaced(text, "num segments: 2", "num segments: 0"), "at least 1: 0"},
        {"negative segments", keyed_test::Replaced(text, "num segments: 2", "num segments: -4"), "at least 1: -4"},
        {"no settings", keyed_test::Replaced(keyed_test::Replaced(text, "settings start", "options start"),
                                             "settings end", "options end"),
         "missing \"settings\""},
        {"a damaged load", keyed_test::Replaced(text, "magnitude1: 2.5", "magnitude1: much"), "magnitude1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDistributedLoadTable untouched;
        CQuarvel_TractionGroup target;
        Keyed keyed{target, untouched};
        keyed_test::ExpectRefused(c.text, keyed, "group %d", c.message);
        // A refused record must leave no half-read state: the id is still -1 and the table has no
        // entry, even when the id was read properly and only the load after it was damaged.
        EXPECT_EQ(target.GetGroupId(), -1);
        EXPECT_TRUE(untouched.empty());
    }
}

// The tip looks the load up in the settings reached through the mapper's hook. Without a load the
// text passed in stays as it is; the short mode gives the name alone, and the longest adds the
// load's description on a new line.
TEST_F(TractionGroupModelTest, TheTipNamesTheLoadAndDescribesItInTheLongestMode) {
    tool_test::Canvas canvas;
    settings_test::SettingsHook hook;
    CModelDisplayOptions options;
    options.current_stage = 0;
    canvas.mapper.set_hook(&options, 0, true);
    canvas.mapper.set_hook(&hook, 1, true);
    CQuarvel_TractionGroup group;
    canvas.mapper.set_label_mode(kDataTipMin);
    std::string tip = "as it was";
    group.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "as it was") << "no load in the table";
    CDistributedLoad water = Uniform(CDistributedLoad::kNormal, 0);
    water.is_groundwater = 1;
    water.total_head = 4;
    group.SetLoad(hook.settings, water);
    group.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Ponded Water Load");
    // The entry under the same id changes from ponded water to an ordinary load, so the name in
    // the tip must change with it.
    hook.settings.SetDistributedLoad(group.GetGroupId(), Uniform(CDistributedLoad::kVertical, 2));
    canvas.mapper.set_label_mode(kDataTipMax);
    group.get_data_tip_text({0, 0}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "Distributed Load\n" + Uniform(CDistributedLoad::kVertical, 2).Describe(canvas.units, 0));
    EXPECT_NE(tip.find("at both ends:  2"), std::string::npos) << tip;
}

TEST_F(TractionGroupModelTest, AHitSymbolMarksOrUnmarksTheWholeGroupAndOnlyASelectedOneIsDrawn) {
    Add<CBound_Material>(manager, {{5, 10}, {10, 10}, {15, 10}});
    CDistributedLoad load = Uniform(CDistributedLoad::kGlobalAngle, 1);
    load.angle = 90;  // pointing down
    CQuarvel_TractionGroup* group = Place(load, {{5, 10}, {10, 10}, {15, 10}});
    tool_test::Canvas canvas;
    CModelDisplayOptions options;
    // Symbols are scaled against the largest magnitude in the view. Setting it to the load's own 1
    // fixes their size, so that the point picked below lies on one.
    options.largest_load_magnitude = 1.0;
    canvas.mapper.set_hook(&options, 0, true);
    // Without a mesh the group shows no symbols of its own.
    EXPECT_FALSE(group->apply_vertex_data(1, kOpToggle, {5, 7}, &canvas.mapper));
    group->SetShowTractions(true);
    const DPoint leg{5, 7};  // on the symbol's left leg below (5, 10)
    EXPECT_FALSE(group->apply_vertex_data(2, kOpToggle, leg, &canvas.mapper)) << "mode 1 only";
    struct Step {
        int operation;
        bool marked;
    };
    // Set and toggle both turn a hit group over: set on a marked group
    // unmarks it; clear always unmarks.
    for (const Step& step : {Step{kOpToggle, true}, Step{kOpSet, false}, Step{kOpSet, true}, Step{kOpToggle, false},
                             Step{kOpSet, true}, Step{kOpClear, false}, Step{kOpClear, false}}) {
        SCOPED_TRACE(step.operation);
        // The result tells whether a symbol was hit, not whether anything changed: the second
        // clear in a row finds the group unmarked and still returns true.
        ASSERT_TRUE(group->apply_vertex_data(1, step.operation, leg, &canvas.mapper));
        EXPECT_EQ(group->test_state_flag(kStateSelected), step.marked);
        // The mark is kept twice, as the group's selected flag and as a data link of 1 or -1 on
        // each segment. The two must agree after every step.
        for (int i = 1; i < group->get_vertex_count(); ++i)
            EXPECT_EQ(group->get_vertex_data_link(i), step.marked ? 1 : -1) << i;
    }
    EXPECT_FALSE(group->apply_vertex_data(1, kOpToggle, {12, 16}, &canvas.mapper));

    const plat::Colour red = plat::rgb(255, 0, 0);
    const plat::Rect below{40, 100, 160, 150};
    group->draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(red, below), 0) << "not selected";
    // The steps above leave the group unmarked, so the first drawing shows no red. Both forms of
    // the mark are set here before drawing again.
    group->MarkAllSegments();
    group->set_state_flag(kStateSelected);
    group->draw(canvas.dc, &canvas.mapper);
    EXPECT_GT(canvas.count(red, below), 0);
    canvas.save("traction_group_selected");
}

// The view's triangular-load mode driven by input messages: a model on a
// fake host showing world (0, 0) - (80, 60) at 10 pixels a unit.
class TractionGroupTrackingTest : public testing::Test {
protected:
    // The settings are entered in the model as an entity because HandleEvent is given only the
    // entity manager and has to find the loads through it.
    TractionGroupTrackingTest() {
        SetUpModelFilterSlots(s.entities());
        settings = new CProjectSettings;
        s.entities().add_entity(settings, false);
        s.mapper.set_hook(&options, 0, true);
    }
    // The order matters: SetLoad gives the group its id and load, the group then joins the model,
    // and only then does tracking start, limited to the boundaries in the given filter slot.
    CQuarvel_TractionGroup* Begin(const CDistributedLoad& load) {
        auto* group = new CQuarvel_TractionGroup;
        group->SetLoad(*settings, load);
        s.entities().add_entity(group, false);
        group->StartTracking(s.entities(), kSlotBoundariesExceptJoints);
        return group;
    }
    // The outcome is read from the event, which the group fills in; HandleEvent's own return value
    // is dropped here.
    int Send(CQuarvel_TractionGroup& group, GKT_Event& event) {
        group.HandleEvent(event, s.entities(), nullptr);
        return event.get_result();
    }
    void Move(CQuarvel_TractionGroup& group, double x, double y) {
        GKT_Event event(&s.window, &s.mapper, MOUSE_MOVE, 0u, s.device_x(x), s.device_y(y));
        Send(group, event);
    }
    // Sends a move to the point before the press, as a real mouse does, so the tracker has already
    // followed the pointer there. The result is that of the press.
    int Click(CQuarvel_TractionGroup& group, double x, double y) {
        Move(group, x, y);
        GKT_Event event(&s.window, &s.mapper, LEFT_BUTTON_DOWN, plat::MK_LBUTTON, s.device_x(x), s.device_y(y));
        return Send(group, event);
    }
    // Prompts are asked for with an event too: the code says which text is wanted and the group
    // writes the answer into the event.
    std::string Ask(CQuarvel_TractionGroup& group, int code) {
        GKT_Event event(code, GKT_RESULT_NONE);
        Send(group, event);
        return event.get_prompt_text();
    }
    // Looks the load up afresh on each call, so a change made by the group is seen. The group must
    // have a load, as the pointer is not checked.
    const CDistributedLoad& LoadOf(const CQuarvel_TractionGroup& group) {
        return *settings->FindDistributedLoad(group.GetGroupId());
    }

    cad_test::StateScript s;
    CProjectSettings* settings = nullptr;
    CModelDisplayOptions options;
};

TEST_F(TractionGroupTrackingTest, APathTakesItsFlipFromItsDirectionAndFromAnExcavation) {
    Add<CBound_Excavation>(s.entities(), square(20, 20, 10));  // counter-clockwise
    Add<CBound_Material>(s.entities(), {{40, 40}, {50, 40}, {60, 40}});
    struct Case {
        const char* name;
        int type;
        DPoint start;
        std::vector<DPoint> moves;
        std::uint8_t flip;
    };
    // Along the counter-clockwise excavation a normal load is flipped, and the same corner reached
    // the other way round leaves it unflipped. For a vertical load on a material line it is the
    // reverse: from x = 60 back to 50 flips it, from 40 to 50 does not.
    const Case cases[] = {
        {"normal along an excavation", CDistributedLoad::kNormal, {20, 20}, {{25, 20.2}, {30, 25}, {30, 30}}, 1},
        {"normal against an excavation", CDistributedLoad::kNormal, {20, 20}, {{20.2, 25}, {25, 30}, {30, 30}}, 0},
        {"an angle from horizontal never", CDistributedLoad::kGlobalAngle, {20, 20}, {{20.2, 25}, {25, 30}}, 0},
        {"vertical against a material line", CDistributedLoad::kVertical, {60, 40}, {{55, 40.2}, {50, 40}}, 1},
        {"vertical along it", CDistributedLoad::kVertical, {40, 40}, {{45, 40.2}, {50, 40}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuarvel_TractionGroup* group = Begin(Uniform(c.type, 1));
        EXPECT_EQ(Ask(*group, PROMPT_LINE_PREFIX), "Pick starting vertex");
        Click(*group, c.start.x, c.start.y);
        ASSERT_EQ(group->GetState(), CQuarvel_TractionGroup::State::end_vertex);
        EXPECT_EQ(Ask(*group, PROMPT_LINE_PREFIX), "Pick ending vertex");
        for (const DPoint& m : c.moves) Move(*group, m.x, m.y);
        EXPECT_EQ(LoadOf(*group).flip_angle, 0) << "a preview keeps the load as it was";
        const DPoint last = c.moves.back();
        // The click that completes the path is where the flip is written to the stored load; until
        // then the moves have only changed the preview.
        ASSERT_EQ(Click(*group, last.x, last.y), GKT_RESULT_COMPLETED);
        EXPECT_EQ(LoadOf(*group).flip_angle, c.flip);
        EXPECT_EQ(group->GetState(), CQuarvel_TractionGroup::State::idle);
        s.entities().remove_entity(group, false);
    }
}

TEST_F(TractionGroupTrackingTest, TheTrackedPathIsPreviewedThenLinkedToItsBoundarySegments) {
    auto* external = Add<CBound_External>(s.entities(), square(10, 10, 40));
    auto* stage = Add<CBound_Stage>(s.entities(), {{50, 10}, {50, 50}});  // on the external's right side
    // The point halfway up the right side is a discretization point, not a vertex. It splits the
    // group's polyline but offers no place for the path to end.
    external->set_segment_points(2, {{50, 30}});
    CDistributedLoad load = Uniform(CDistributedLoad::kNormal, 2);
    load.triangular = 1;
    load.magnitude2 = 6;
    CQuarvel_TractionGroup* group = Begin(load);
    EXPECT_EQ(Ask(*group, ACTION_NAME), "Add Triangular Load");
    EXPECT_EQ(Ask(*group, PROMPT_LINE_SUFFIX), "esc=cancel");
    Click(*group, 10, 10);
    Move(*group, 30, 10.3);
    // The pointer is past the corner but has not reached the next vertex, so the previewed path
    // still stops at (50, 10).
    Move(*group, 50, 30);
    ASSERT_TRUE(Same(VerticesOf(group->GetPath()), {{10, 10}, {50, 10}}));
    EXPECT_DOUBLE_EQ(options.largest_load_magnitude, 6) << "the view's scale takes the preview's largest";
    Move(*group, 50, 50);
    ASSERT_EQ(Click(*group, 50, 50), GKT_RESULT_COMPLETED);
    EXPECT_FALSE(group->IsTracking());
    EXPECT_EQ(group->GetTracker().GetState(), CEnt_SegmentTracker::State::no_start);
    // The count is that of the path's segments, two, though the polyline has three because of the
    // point at (50, 30). The corner lies 40 along a length of 80, so the load there is 2 + 4 * 0.5
    // = 4.
    EXPECT_EQ(group->GetSegmentCount(), 2);
    EXPECT_TRUE(Same(VerticesOf(*group), {{10, 10}, {50, 10}, {50, 30}, {50, 50}}));
    EXPECT_DOUBLE_EQ(EndAt(*group, 1, 0), 2 + 4 * 0.5);
    // The boundaries' segments along the path, the coincident one too.
    const CSegVertData_Traction* bottom = external->GetSegmentTraction(1);
    const CSegVertData_Traction* right = external->GetSegmentTraction(2);
    const CSegVertData_Traction* shared = stage->GetSegmentTraction(1);
    for (const CSegVertData_Traction* t : {bottom, right, shared}) {
        EXPECT_EQ(t->exists, 1);
        EXPECT_EQ(t->group_id, group->GetGroupId());
        EXPECT_EQ(t->same_direction, 1);
    }
    EXPECT_EQ(bottom->index_in_group, 0);
    EXPECT_EQ(right->index_in_group, 1);
    EXPECT_EQ(shared->index_in_group, 1);
    // The path stops at (50, 50), so the top side must stay without a load.
    EXPECT_FALSE(external->HasTraction(3));

    // Unlinked again, as the delete command does.
    group->ClearFromBoundaries(s.entities(), nullptr);
    EXPECT_FALSE(external->HasTraction(1));
    EXPECT_FALSE(external->HasTraction(2));
    // The stage boundary's segment lies on the external's right side and was linked with it, so it
    // must be released as well; otherwise it would keep the id of a deleted group.
    EXPECT_EQ(stage->GetSegmentTraction(1)->group_id, -1) << "a stage boundary is in filter slot 4";
}

TEST_F(TractionGroupTrackingTest, AMouseThatNeverLeavesTheStartPlacesNothingAndEscapeEndsTracking) {
    Add<CBound_Material>(s.entities(), {{10, 30}, {20, 30}, {30, 30}});
    CQuarvel_TractionGroup* group = Begin(Uniform(CDistributedLoad::kNormal, 1));
    // A click away from every vertex picks nothing.
    Click(*group, 15, 45);
    EXPECT_EQ(group->GetState(), CQuarvel_TractionGroup::State::start_vertex);
    Click(*group, 20, 30);
    // The second click snaps back to the starting vertex. A path needs a different end, so the
    // click does not complete and tracking goes on.
    EXPECT_NE(Click(*group, 20.3, 30.2), GKT_RESULT_COMPLETED);
    Move(*group, 27, 30.2);
    Move(*group, 29.9, 30.1);  // snaps onto the last vertex
    EXPECT_EQ(group->GetPath().get_vertex_count(), 2);
    Move(*group, 20.2, 30.3);
    EXPECT_EQ(group->GetPath().get_vertex_count(), 0) << "back at the start: no path";
    EXPECT_NE(Click(*group, 20.2, 30.3), GKT_RESULT_COMPLETED);
    // The refused click keeps the chosen start, so the user can still move on to another end
    // vertex, as the next move does.
    EXPECT_EQ(group->GetState(), CQuarvel_TractionGroup::State::end_vertex);

    // While tracked the path's symbols and the tracker are drawn.
    Move(*group, 29.8, 30);
    tool_test::Canvas canvas;
    canvas.mapper.set_hook(&options, 0, true);
    // The view is shifted so that the tracked path from (20, 30) to (30, 30) falls inside the
    // canvas.
    canvas.mapper.set_world_origin(10.0, 40.0);
    canvas.mapper.set_world_size(25.0, 25.0);
    group->draw(canvas.dc, &canvas.mapper);
    EXPECT_GT(canvas.not_white({0, 0, 200, 200}), 0);
    canvas.save("traction_group_tracked");

    GKT_Event escape(ESCAPE_KEY, GKT_RESULT_RETURN);
    // Escape drops the path as well as the tracking state, so the group is left idle with no
    // vertices and no segments.
    EXPECT_EQ(Send(*group, escape), GKT_RESULT_CANCELLED);
    EXPECT_EQ(group->GetState(), CQuarvel_TractionGroup::State::idle);
    EXPECT_EQ(group->GetPath().get_vertex_count(), 0);
    EXPECT_EQ(group->GetSegmentCount(), 0);
    // Once idle, the group must report a click as not handled, or it would swallow input meant for
    // others. HandleEvent is called directly because its return value is what counts here.
    GKT_Event ignored(&s.window, &s.mapper, LEFT_BUTTON_DOWN, 0u, 100, 300);
    EXPECT_FALSE(group->HandleEvent(ignored, s.entities(), nullptr));
}
