/*
 * Checks the object lists by passing models through the text of their blocks. The helpers write a
 * manager's objects to text in memory and read such text into a list. Tests then compare a second
 * writing with the first, or damage the text by replacing a piece of it and look at what the list,
 * the load table and the recorded message boxes hold afterwards. The last tests ask the boundary
 * list about its entries by index, check its numbering by kind and hand it to a mesh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/lists/tests/listed_objects_fixture.h"
#include "model/objects/lists/traction_group_list.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/tests/keyed_record.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/message_box_recorder.h"

namespace {

// A block as the project file holds it, inside the section its writer opens.
template <class List>
std::string WriteBlock(List& list, const char* name = "block") {
    // Writing goes from list to section to file: TransferKeyed fills the section first, and
    // exchange_with_file then turns it into text. ReadBlock runs the two steps the other way
    // round.
    GKT_FileSection section(false, name);
    EXPECT_TRUE(list.TransferKeyed(section));
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

template <class List>
bool ReadBlock(const std::string& text, List& list, const char* name = "block") {
    GKT_TextFile file;
    // The first line, "block start:", is cut off before the section reads. Text without a line
    // break stays whole, as npos + 1 wraps to 0.
    file.open_text(text.substr(text.find('\n') + 1));
    GKT_FileSection section(true, name);
    section.exchange_with_file(file);
    return list.TransferKeyed(section);
}

// The traction groups' block carries the loads of the settings' table.
std::string WriteGroups(CTractionGroupList& list, CDistributedLoadTable& table) {
    // The table goes in beside the list, so this needs the overload that takes one and cannot go
    // through WriteBlock.
    GKT_FileSection section(false, "block");
    EXPECT_TRUE(list.TransferKeyed(section, table));
    GKT_TextFile file;
    file.open_memory_write();
    section.exchange_with_file(file);
    return file.written_text();
}

bool ReadGroups(const std::string& text, CTractionGroupList& list, CDistributedLoadTable& table,
                std::string* error = nullptr) {
    GKT_TextFile file;
    file.open_text(text.substr(text.find('\n') + 1));
    GKT_FileSection section(true, "block");
    section.exchange_with_file(file);
    // The error text is passed on so that a test can compare it with the message box.
    return list.TransferKeyed(section, table, error);
}

// The texts of the four blocks one model gives, kept apart so that a difference points at one
// list.
struct Blocks {
    std::string boundaries, bolts, discharges, groups;
};

// The lists borrow the manager's entities, so their destructors delete nothing and the same model
// can be written again.
Blocks WriteModel(GKT_EntityManager& m) {
    Blocks b;
    CBoundaryList boundaries;
    boundaries.CollectFromEntityManager(m);
    EXPECT_FALSE(boundaries.OwnsEntities());
    b.boundaries = WriteBlock(boundaries);
    CBoltList bolts;
    bolts.CollectFromEntityManager(m);
    b.bolts = WriteBlock(bolts);
    CDischargeSectionList discharges;
    discharges.CollectFromEntityManager(m);
    b.discharges = WriteBlock(discharges);
    // Used when the model has no settings: WriteGroups takes a reference that is not const and so
    // needs a real table, even an empty one.
    CDistributedLoadTable none;
    CProjectSettings* settings = CProjectSettings::Find(m);
    CTractionGroupList groups;
    groups.CollectFromEntityManager(m);
    if (settings) groups.SetStageCount(settings->analysis().GetStageCount());
    b.groups = WriteGroups(groups, settings ? settings->DistributedLoadTable() : none);
    return b;
}

// The record of a boundary "boundary n" from (0, y) to (10, y).
std::string NamedBoundary(int n, const char* type, int y) {
    // The height y makes the vertex lines of two records differ, which lets a test damage one of
    // them by its text: with y 5 the second vertex reads "1: 10, 5". The lines end in a bare line
    // feed, while the writer puts a carriage return before it; the tests read both.
    const std::string name = "boundary " + std::to_string(n);
    const std::string at = std::to_string(y);
    return "  " + name + " start:\n    type: \"" + type +
           "\"\n    vertices start:\n      dpoint array start:\n        num points: 2\n        0: 0, " + at +
           "\n        1: 10, " + at +
           "\n      dpoint array end:\n    vertices end:\n    segment vertex data start:\n"
           "      discretizations start:\n        discretizations exist: no\n      discretizations end:\n"
           "      tractions start:\n        tractions exist: no\n      tractions end:\n"
           "    segment vertex data end:\n  " +
           name + " end:\n";
}

// "num boundaries" 3 with the sub-sections of boundaries 1 and 3 only.
const std::string kNamedBoundaries =
    "block start:\n  num boundaries: 3\n" + NamedBoundary(1, "material", 0) + NamedBoundary(3, "stage", 5) +
    "block end:\n";

}  // namespace

// Writes a model, reads the text into a second manager and writes that one too. Equal texts show
// that what the blocks hold was neither changed nor reordered on the way.
TEST(ModelEntityList, AModelsBlocksReadBackToTheSameText) {
    GKT_EntityManager model;
    listed_objects::BuildModel(model);
    const Blocks written = WriteModel(model);
    EXPECT_NE(written.boundaries.find("type: \"pile_geotextile\""), std::string::npos);
    EXPECT_NE(written.bolts.find("num bolts: 2"), std::string::npos);
    EXPECT_NE(written.discharges.find("discharge section 1 start"), std::string::npos);

    EXPECT_NE(written.groups.find("num groups: 2"), std::string::npos);
    EXPECT_NE(written.groups.find("stage factors start"), std::string::npos) << written.groups;
    // Boundary segments record their place in a load group; the loaded groups find their paths
    // from these links further down.
    EXPECT_NE(written.boundaries.find("index in group"), std::string::npos);

    GKT_EntityManager loaded;
    SetUpModelFilterSlots(loaded);
    // The settings have to exist before the groups are read, as the groups' loads go into their
    // table.
    auto* settings = new CProjectSettings;
    settings->analysis().SetNumStages(3);
    loaded.add_entity(settings, false);
    CBoundaryList boundaries;
    CBoltList bolts;
    CDischargeSectionList discharges;
    CTractionGroupList groups;
    // Matches the three stages the block was written with, since a staged load is read with a
    // factor for each stage.
    groups.SetStageCount(3);
    ASSERT_TRUE(ReadBlock(written.boundaries, boundaries));
    ASSERT_TRUE(ReadBlock(written.bolts, bolts));
    ASSERT_TRUE(ReadBlock(written.discharges, discharges));
    ASSERT_TRUE(ReadGroups(written.groups, groups, settings->DistributedLoadTable()));
    EXPECT_TRUE(boundaries.OwnsEntities());
    EXPECT_EQ(boundaries.GetCount(), 6);
    // Index 1 is the second bolt, which BuildModel gave property i + 1 = 2.
    EXPECT_EQ(bolts.GetBolt(1)->GetPropertyIndex(), 2);
    EXPECT_EQ(discharges.GetSection(0)->get_vertex_count(), 3);
    ASSERT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups.GetGroup(1)->GetSegmentCount(), 1);
    // Reading the groups also filled the settings' table; id 2 is the staged load, recognised by
    // its factor 0.5.
    ASSERT_NE(settings->FindDistributedLoad(2), nullptr);
    EXPECT_EQ(settings->FindDistributedLoad(2)->stage_factors[1], 0.5);
    boundaries.MoveToEntityManager(loaded);
    bolts.MoveToEntityManager(loaded);
    discharges.MoveToEntityManager(loaded);
    groups.MoveToEntityManager(loaded);
    EXPECT_EQ(boundaries.GetCount(), 0);
    EXPECT_FALSE(boundaries.OwnsEntities());
    // Settings 1, boundaries 6, bolts 2, discharge section 1 and load groups 2 make 12.
    EXPECT_EQ(loaded.get_entity_count(), 12);
    // The groups find their paths again through the boundaries' links.
    EXPECT_EQ(UpdateTractionGroups(*settings, loaded, nullptr), 0);
    std::vector<CEntity*> before, after;
    CFilterSlotIterator(model, kSlotTractionGroups).CollectAll(before);
    CFilterSlotIterator(loaded, kSlotTractionGroups).CollectAll(after);
    ASSERT_EQ(after.size(), before.size());
    // Groups are paired by position, which relies on the slot giving them in the same order in
    // both managers.
    for (std::size_t k = 0; k < before.size(); ++k) {
        const auto* a = static_cast<CQuarvel_TractionGroup*>(before[k]);
        const auto* b = static_cast<CQuarvel_TractionGroup*>(after[k]);
        ASSERT_EQ(b->get_vertex_count(), a->get_vertex_count()) << k;
        for (int i = 0; i < a->get_vertex_count(); ++i)
            EXPECT_TRUE(b->get_vertex_point(i).is_equal(a->get_vertex_point(i))) << k << " " << i;
        EXPECT_EQ(*b->GetSegmentTraction(1)->end_values.GetAt(1), *a->GetSegmentTraction(1)->end_values.GetAt(1));
    }

    const Blocks again = WriteModel(loaded);
    EXPECT_EQ(again.boundaries, written.boundaries);
    EXPECT_EQ(again.bolts, written.bolts);
    EXPECT_EQ(again.discharges, written.discharges);
    EXPECT_EQ(again.groups, written.groups);
}

// The model has no settings either, so this also covers WriteModel's empty table. The expected
// texts pin the layout: carriage return and line feed at each line end, two spaces of indent and a
// blank line after the block.
TEST(ModelEntityList, AnEmptyModelWritesACountOfNoneAndNoSubSection) {
    GKT_EntityManager empty;
    SetUpModelFilterSlots(empty);
    const Blocks b = WriteModel(empty);
    EXPECT_EQ(b.boundaries, "block start:\r\n  num boundaries: 0\r\nblock end:\r\n\r\n");
    EXPECT_EQ(b.bolts, "block start:\r\n  num bolts: 0\r\nblock end:\r\n\r\n");
    EXPECT_EQ(b.discharges, "block start:\r\n  num discharge sections: 0\r\nblock end:\r\n\r\n");
    EXPECT_EQ(b.groups, "block start:\r\n  num groups: 0\r\nblock end:\r\n\r\n");
}

TEST(BoundaryList, OnlyTheSubSectionsPresentAreReadWhateverTheCount) {
    // The second count is the largest 32-bit int: a reader that reserved memory by it or tried
    // each number in turn would get stuck. Sub-sections 1 and 3 are there, so both counts give two
    // boundaries.
    for (const char* count : {"3", "2147483647"}) {
        SCOPED_TRACE(count);
        CBoundaryList list;
        const std::string text = keyed_test::Replaced(kNamedBoundaries, "num boundaries: 3",
                                                      std::string("num boundaries: ") + count);
        ASSERT_TRUE(ReadBlock(text, list));
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetEntity(0)->get_type_code(), kTypeMaterial);
        EXPECT_EQ(list.GetEntity(1)->get_type_code(), kTypeStage);
        // The height 5 belongs to sub-section 3: a sub-section's number is not its list index, and
        // number 3 lands directly after number 1.
        EXPECT_EQ(list.GetBoundary(1)->get_vertex_point(0).y, 5.0);
    }
    // Sub-sections beyond the count are not the block's.
    CBoundaryList list;
    ASSERT_TRUE(ReadBlock(keyed_test::Replaced(kNamedBoundaries, "num boundaries: 3", "num boundaries: 2"), list));
    // Of sub-sections 1 and 3, just number 1 lies within the count of 2.
    EXPECT_EQ(list.GetCount(), 1);
}

// Four of the cases damage boundary 3, after boundary 1 has been read, so the list has something
// to delete. The two count cases fail before an object is made. All six must end alike: an empty
// list that owns nothing, and one message.
TEST(BoundaryList, AFailureShowsOneMessageAndLeavesNothingRead) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const std::string& named = kNamedBoundaries;
    // The truncated text is cut inside boundary 3 and then closed with proper end lines, so what
    // fails is the missing part of the record and not the section structure. The damaged vertex is
    // expected with the arrow that marks its line in the message.
    const Case cases[] = {
        {"unknown keyword", keyed_test::Replaced(named, "\"stage\"", "\"circle\""),
         "Cannot create boundary of type \"circle\""},
        {"missing type", keyed_test::Replaced(named, "type: \"stage\"", "kind: \"stage\""), "\"type\""},
        {"damaged vertices", keyed_test::Replaced(named, "1: 10, 5", "1: 10 north"), "-->        1: 10 north"},
        {"truncated", named.substr(0, named.find("    segment vertex data start:", named.find("boundary 3"))) +
                          "  boundary 3 end:\nblock end:\n",
         "segment vertex data"},
        {"no count", keyed_test::Replaced(named, "num boundaries: 3", "boundaries: 3"), "num boundaries"},
        {"negative count", keyed_test::Replaced(named, "num boundaries: 3", "num boundaries: -1"), "negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder per case, so the box count below belongs to this case alone.
        plat::fake::MessageBoxRecorder boxes;
        CBoundaryList list;
        EXPECT_FALSE(ReadBlock(c.text, list));
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.OwnsEntities());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_NE(boxes.boxes()[0].text.find("Error occurred while reading file"), std::string::npos);
    }
}

// Both texts are damaged in a value: the second bolt's property, reached when the first bolt has
// already been read, and the point count of the discharge section.
TEST(BoltList, AFailureEmptiesTheBlockAndTheExchangeIsTheSameTransfer) {
    GKT_EntityManager model;
    listed_objects::BuildModel(model);
    const Blocks written = WriteModel(model);
    plat::fake::MessageBoxRecorder boxes;
    CBoltList bolts;
    EXPECT_FALSE(ReadBlock(keyed_test::Replaced(written.bolts, "property: 2", "property: two"), bolts));
    EXPECT_EQ(bolts.GetCount(), 0);
    CDischargeSectionList discharges;
    EXPECT_FALSE(ReadBlock(keyed_test::Replaced(written.discharges, "num points: 3", "num points: 1"), discharges));
    EXPECT_EQ(discharges.GetCount(), 0);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    // The handler's exchange is the same transfer, and names the failure.
    GKT_TextFile file;
    file.open_text(written.bolts.substr(written.bolts.find('\n') + 1));
    GKT_FileSection section(true, "block");
    section.exchange_with_file(file);
    std::string error;
    // The list that failed above is used again: the failure left it empty and owning nothing,
    // which is the state a read has to start from. Success leaves the error text as it was, so it
    // is still empty.
    ASSERT_TRUE(bolts.exchange(true, section, &error));
    EXPECT_EQ(bolts.GetCount(), 2);
    EXPECT_TRUE(error.empty());
}

// A property index outside the table is no damage: the bolt reads as stored,
// draws the soft way (its previous colours, no decorations) and writes back.
TEST(BoltList, ABoltWhosePropertyIsOutsideTheTableIsReadDrawnSoftlyAndKept) {
    GKT_EntityManager model;
    // The index also places the bolt: the first vertices lie at y 2, 4.7 and 2.2. The bolt with 27
    // comes in the middle, so the one after it shows that reading goes on past it.
    for (int property : {0, 27, 2}) {
        auto* bolt = new CSupport_Bolts;
        bolt->set_vertex_list({{2, 2 + property * 0.1}, {8, 5}});
        bolt->SetPropertyIndex(property);
        model.add_entity(bolt, false);
    }
    CBoltList written;
    written.CollectFromEntityManager(model);
    const std::string text = WriteBlock(written);
    plat::fake::MessageBoxRecorder boxes;
    CBoltList read;
    ASSERT_TRUE(ReadBlock(text, read));
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(read.GetCount(), 3);
    CSupport_Bolts& soft = *read.GetBolt(1);
    EXPECT_EQ(soft.GetPropertyIndex(), 27);

    tool_test::Canvas canvas;
    settings_test::SettingsHook hook;
    CModelDisplayOptions options;
    canvas.mapper.set_hook(&options, 0, true);
    canvas.mapper.set_hook(&hook, 1, true);
    canvas.mapper.get_draw_context().prepare(canvas.dc, canvas.mapper);
    // A colour set by hand, so that the check after drawing can tell that it was kept and not
    // replaced from a property.
    soft.set_line_colour(plat::rgb(1, 2, 3));
    soft.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(soft.get_line_colour(), plat::rgb(1, 2, 3));
    EXPECT_EQ(soft.GetBoltType(&hook.settings), kBoltEndAnchored);
    // Asked before the other bolt is drawn, so the pixels counted do not come from that one.
    EXPECT_GT(canvas.not_white(canvas.image.bounds()), 0);
    read.GetBolt(2)->draw(canvas.dc, &canvas.mapper);
    EXPECT_NE(read.GetBolt(2)->get_line_colour(), plat::rgb(1, 2, 3));

    // Written after the drawing: neither reading nor drawing may put another index in place of 27.
    EXPECT_EQ(WriteBlock(read), text);
    EXPECT_NE(text.find("property: 27"), std::string::npos);
}

// Groups are read together with a load table. After a failure the list must be empty and the table
// must hold what it held before the read.
TEST(TractionGroupList, AFailedBlockShowsOneMessageAndChangesNothing) {
    GKT_EntityManager model;
    listed_objects::BuildModel(model);
    const std::string text = WriteModel(model).groups;
    std::string short_factors = text;
    // The search starts at the stage factors, because "3: 1" could also match text earlier in the
    // block.
    const std::size_t third = short_factors.find("3: 1", short_factors.find("stage factors start"));
    ASSERT_NE(third, std::string::npos);
    // Takes out the whole line, from just after the previous line break to just after its own, so
    // no blank line remains in its place.
    const std::size_t line = short_factors.rfind('\n', third) + 1;
    short_factors.erase(line, short_factors.find('\n', third) + 1 - line);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The truncated case is cut in group 2, when group 1 and its load have already been read, so
    // both have to be undone.
    const Case cases[] = {
        {"negative count", keyed_test::Replaced(text, "num groups: 2", "num groups: -1"), "negative"},
        {"no segments", keyed_test::Replaced(text, "num segments: 1", "num segments: 0"), "at least 1: 0"},
        {"a stage factor short", short_factors, "\"3\""},
        {"truncated",
         text.substr(0, text.find("    num segments", text.find("group 2 start"))) + "  group 2 end:\r\nblock end:\r\n",
         "num segments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::fake::MessageBoxRecorder boxes;
        CDistributedLoadTable table;
        // An entry from before the read, under an id the text does not use, as its groups are 1
        // and 2. It must survive, and no load of the failed block may join it.
        table[7].magnitude1 = 7.0;
        CTractionGroupList list;
        list.SetStageCount(3);
        std::string error;
        EXPECT_FALSE(ReadGroups(c.text, list, table, &error));
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.OwnsEntities());
        ASSERT_EQ(table.size(), 1u) << "the table is as it was";
        EXPECT_EQ(table[7].magnitude1, 7.0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(boxes.boxes()[0].text, error);
    }
}

// The text has group 1 with a vertical load and group 2 with a local angle one. Changing id 2 to 1
// makes two groups share an id: the list keeps both groups, the table one load.
TEST(TractionGroupList, LaterRecordsOfAnIdReplaceItsLoadAndUnknownTypesReadAsNone) {
    GKT_EntityManager model;
    listed_objects::BuildModel(model);
    const std::string text = WriteModel(model).groups;
    CDistributedLoadTable table;
    CTractionGroupList list;
    list.SetStageCount(3);
    const std::string twice = keyed_test::Replaced(text, "group id: 2", "group id: 1");
    ASSERT_TRUE(ReadGroups(keyed_test::Replaced(twice, "\"vertical\"", "\"sideways\""), list, table));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetGroup(0)->GetGroupId(), 1);
    EXPECT_EQ(list.GetGroup(1)->GetGroupId(), 1);
    ASSERT_EQ(table.size(), 1u);
    // The unknown type stood in the first record; the second, read later under the same id,
    // replaced it.
    EXPECT_EQ(table[1].type, CDistributedLoad::kLocalAngle) << "the later record's load";
    list.Clear();
    // Clear puts the stage count back to 1. The reads that follow run with it, although the block
    // holds factors for three stages, and still succeed.
    EXPECT_EQ(list.GetStageCount(), 1);
    // Emptied so that the load looked up next cannot be left over from the read before.
    table.clear();
    ASSERT_TRUE(ReadGroups(keyed_test::Replaced(text, "\"vertical\"", "\"sideways\""), list, table));
    EXPECT_EQ(table[1].type, CDistributedLoad::kNone);
    list.Clear();
    // A missing sub-section is skipped.
    ASSERT_TRUE(ReadGroups(keyed_test::Replaced(text, "num groups: 2", "num groups: 3"), list, table));
    EXPECT_EQ(list.GetCount(), 2);

    // As a registered handler the list has no table: it answers true and reads nothing.
    CTractionGroupList handler;
    // The file is set up by hand because ReadGroups would call the overload with a table and not
    // exchange.
    GKT_TextFile file;
    file.open_text(text.substr(text.find('\n') + 1));
    GKT_FileSection section(true, "block");
    section.exchange_with_file(file);
    EXPECT_TRUE(handler.exchange(true, section, nullptr));
    EXPECT_EQ(handler.GetCount(), 0);

    // A group still being tracked has no path and is no load to save.
    auto* tracked = new CQuarvel_TractionGroup;
    model.add_entity(tracked, false);
    tracked->StartTracking(model, kSlotBoundariesExceptJoints);
    CTractionGroupList collected;
    collected.CollectFromEntityManager(model);
    // The manager now has three groups; the one still being tracked is left out.
    EXPECT_EQ(collected.GetCount(), 2);
}

// Numbers start at 0 for each kind. The joint gets 0 and the interface 1 from a shared count,
// although a material stands between them in the list, and that material gets 1 from its own
// count.
TEST(BoundaryList, MovingNumbersEachKindInListOrder) {
    GKT_EntityManager model;
    SetUpModelFilterSlots(model);
    auto* m1 = Add<CBound_Material>(model, {{0, 0}, {1, 0}});
    auto* j1 = Add<CBound_Joint>(model, {{0, 1}, {1, 1}});
    auto* m2 = Add<CBound_Material>(model, {{0, 2}, {1, 2}});
    auto* i1 = Add<CEnt_StructuralInterface>(model, {{0, 3}, {1, 3}});
    Add<CBound_External>(model, square(-5, -5, 20));
    Add<CBound_Excavation>(model, square(0.2, 0.2, 0.1));
    Add<CBound_Excavation>(model, square(0.6, 0.2, 0.1));
    Add<CBound_Stage>(model, {{0, 4}, {1, 4}});
    (void)m1, (void)j1, (void)m2, (void)i1;
    const Blocks written = WriteModel(model);

    // Moving needs a list that was read from text, because a collected list holds entities that
    // belong to the first manager.
    GKT_EntityManager loaded;
    SetUpModelFilterSlots(loaded);
    CBoundaryList list;
    ASSERT_TRUE(ReadBlock(written.boundaries, list));
    list.MoveToEntityManager(loaded);
    std::vector<int> numbers;
    // Eight boundaries must give eight numbers, so each has to match exactly one of the casts. The
    // interface has no line of its own and passes as a joint.
    for (CEntity* e : loaded.entities()) {
        if (auto* b = dynamic_cast<CBound_Material*>(e)) numbers.push_back(b->GetNumber());
        if (auto* b = dynamic_cast<CBound_Joint*>(e)) numbers.push_back(b->GetNumber());
        if (auto* b = dynamic_cast<CBound_External*>(e)) numbers.push_back(b->GetNumber());
        if (auto* b = dynamic_cast<CBound_Excavation*>(e)) numbers.push_back(b->GetNumber());
        if (auto* b = dynamic_cast<CBound_Stage*>(e)) numbers.push_back(b->GetNumber());
    }
    // material, joint, material, interface, external, excavation x2, stage
    EXPECT_EQ(numbers, (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 0}));
}

TEST(BoundaryList, AnswersTheModelReadersQuestionsByIndex) {
    GKT_EntityManager model;
    listed_objects::BuildModel(model);
    CBoundaryList list;
    list.CollectFromEntityManager(model);
    // The order is the one in which BuildModel adds them: external 0, excavation 1, material 3,
    // stage 4, then joint and interface, both 2.
    const int kinds[] = {0, 1, 3, 4, 2, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetModelBoundaryType(i), kinds[i]) << i;
    EXPECT_EQ(list.GetModelBoundaryType(6), CBoundaryList::kReaderNone);
    EXPECT_EQ(list.GetModelBoundaryType(-1), CBoundaryList::kReaderNone);
    EXPECT_EQ(list.GetJointEndCondition(4), kEndFirstClosedLastOpen);
    // The fixture did set an end condition on the interface, so the 0 comes from its type and not
    // from an unset value.
    EXPECT_EQ(list.GetJointEndCondition(5), 0) << "an interface answers 0";
    EXPECT_EQ(list.GetJointEndCondition(0), 0);
    EXPECT_EQ(list.GetMeshPointCount(0), 7) << "four corners and three points on segment 1";
    EXPECT_EQ(list.GetMeshPointCount(9), 0);
    EXPECT_EQ(CBoundaryList::CreateBoundary(kTypeBolt), nullptr);
    // The temporary unique_ptr lives to the end of the statement, so the object is still there
    // when its type code is asked.
    EXPECT_EQ(CBoundaryList::CreateBoundary(kTypeStructuralInterface)->get_type_code(), kTypeStructuralInterface);

    // A list that does not own the manager's boundaries keeps them on Clear.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetStageCount(), 1);
}

TEST(BoundaryList, AddToMeshGoesInListOrderWithItsOwnLineKinds) {
    GKT_EntityManager model;
    SetUpModelFilterSlots(model);
    Add<CBound_Material>(model, {{2, 8}, {8, 8}});
    auto* joint = Add<CBound_Joint>(model, {{2, 5}, {8, 5}});
    joint->SetEndCondition(6);  // no such condition
    auto* interface = Add<CEnt_StructuralInterface>(model, {{2, 3}, {8, 3}});
    interface->SetEndCondition(kEndsOpen);
    Add<CBound_External>(model, square(0, 0, 10));
    Add<CBound_Excavation>(model, square(4, 6, 0.5));
    Add<CBound_Stage>(model, {{1, 1}, {9, 1}});
    CBoundaryList list;
    list.CollectFromEntityManager(model);
    QXMesh mesh;
    list.AddToMesh(mesh, true);
    ASSERT_EQ(mesh.GetInternalBoundaryCount(), 4);
    EXPECT_EQ(mesh.GetInternalBoundaryKind(0), 3);
    EXPECT_EQ(mesh.GetInternalBoundaryKind(1), 7) << "an unknown end condition";
    EXPECT_EQ(mesh.GetInternalBoundaryKind(2), 2);
    EXPECT_EQ(mesh.GetInternalBoundaryKind(3), 4);
    // AddToMesh writes the number of the internal line back into the joint and the interface, so
    // these answers need it to have run.
    EXPECT_EQ(joint->GetMeshJointId(), 1);
    EXPECT_EQ(interface->GetMeshJointId(), 2);
    EXPECT_EQ(list.GetJointMeshId(1), 1);
    // The interface itself holds 2, as checked above; the list's query answers by type and gives
    // the id for type 1007 alone.
    EXPECT_EQ(list.GetJointMeshId(2), -1) << "only joints answer";
    EXPECT_EQ(mesh.GetExcavationCount(), 1);
    std::vector<int> nodes;
    // The index is the list's own: 3 is the external boundary, whose four corners are its nodes.
    ASSERT_EQ(list.GetMeshNodesOfBoundary(mesh, 3, nodes), 4);
    for (int node : nodes) EXPECT_EQ(mesh.GetRestraintType(node), 0) << "the external boundary is not restrained";
    EXPECT_EQ(list.GetMeshNodesOfBoundary(mesh, 4, nodes), 4);
    EXPECT_EQ(list.GetMeshNodesOfBoundary(mesh, 5, nodes), 2);
    // Height 1 shows that list index 5 led to the stage line and not to another line that also has
    // two nodes.
    EXPECT_TRUE(mesh.GetNode(nodes[0]) && mesh.GetNode(nodes[0])->y() == 1.0);
    EXPECT_EQ(list.GetMeshNodesOfBoundary(mesh, 2, nodes), 2);
    EXPECT_EQ(mesh.GetNode(nodes[0])->y(), 3.0);
    // The list has six entries, so 7 lies outside and answers no nodes.
    EXPECT_EQ(list.GetMeshNodesOfBoundary(mesh, 7, nodes), 0);
}
