// The Define commands of the property tables and the context commands that
// open them on the picked boundary's property: each dialog gets copies, OK
// writes back only the tables it edits and the row selected last under its
// undo name, Cancel changes nothing.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

using Dialogs = CPropertyDialogs;
using LastRows = CToolSettings::LastPropertyRows;

// The tables a command may write back.
enum Table : unsigned {
    // One bit per table, so a case can name several at once: kComposites | kLiners | kJoints is 16
    // + 2 + 4 = 22, and 22 & kMaterials is 0.
    kMaterials = 1u << 0,
    kLiners = 1u << 1,
    kJoints = 1u << 2,
    kBolts = 1u << 3,
    kComposites = 1u << 4,
    kStructurals = 1u << 5,
    kFunctions = 1u << 6,
};

// Every copy a scripted dialog gets is edited, so that a table written back
// by mistake shows.
template <class Record>
void Edit(Dialogs::TableCopy<Record>& table) {
    // Only the name changes, so a table shows as edited just once: a second write-back of the same
    // names compares equal. A test that looks for a change must start from unedited names.
    for (Record& record : table.records) record.SetName("edited");
}
// The colour lists are plain vectors without records, so they need an overload of their own.
void Edit(std::vector<plat::Colour>& colours) {
    for (plat::Colour& colour : colours) colour = 0x123456;
}

class DefinePropertyCommandsTest : public ModelViewFixture {
protected:
    DefinePropertyCommandsTest() : ModelViewFixture("define_property_commands") {}

    // What the scripted dialogs saw and answer.
    struct Script {
        std::string opened;
        // No row is ever -1, so a dialog that was not opened cannot pass for one opened on row 0.
        int start_row = -1;
        bool ok = true;
        // Differs from the row 1 that the table-driven test starts on, so a row that was written
        // back can be told from one left alone.
        int chosen_row = 3;
        // Optional hook, run after the copies are edited and before the dialog answers. Through it
        // a test can inspect the model while the dialog is open, or make an edit of its own in the
        // copies.
        std::function<void(Dialogs::DefineMaterials&)> materials;
    };

    // Scripted dialogs in every slot: each records itself, edits all it was
    // given and answers as the script says.
    void install_all() {
        // Calling this again puts back a slot that a test has set to null.
        Dialogs& d = app->dialogs().properties;
        // Each slot keeps its own copy of this lambda, which outlives the function. It captures
        // the fixture and not the script's values, so a test may replace the script between runs.
        // The row is overwritten even when the answer is Cancel, which lets a test prove that a
        // cancelled row is dropped.
        const auto answer = [this](const char* name, int& row) {
            script.opened = name;
            script.start_row = row;
            row = script.chosen_row;
            return script.ok;
        };
        d.define_materials = [this, answer](Dialogs::DefineMaterials& m) {
            Edit(m.materials);
            Edit(m.colours);
            used_materials = m.materials.used;
            if (script.materials) script.materials(m);
            return answer("materials", m.last_index);
        };
        // Builds the same dialog under two names, since the command picks one of two slots by
        // groundwater method and the recorded name tells which was opened. The inner lambda copies
        // the name and the answer because both are locals of this call.
        const auto hydraulic = [this, answer](const char* name) {
            return [this, answer, name](Dialogs::DefineHydraulic& h) {
                Edit(h.materials);
                functions_given = h.functions.size();
                // A function is added in both hydraulic dialogs, though only the finite element
                // one may write functions back. If the plain one did so too, the comparison of
                // user functions would show it.
                h.functions.push_back({"edited", {{1.0, 2.0}}});
                return answer(name, h.last_index);
            };
        };
        d.define_hydraulic = hydraulic("hydraulic");
        d.define_fe_hydraulic = hydraulic("fe hydraulic");
        d.define_liners = [answer](Dialogs::DefineLiners& l) {
            Edit(l.liners);
            Edit(l.colours);
            return answer("liners", l.last_index);
        };
        // This dialog is also given the liners and joints. They are edited here as well, because
        // OK is expected to write all three tables back.
        d.define_composites = [this, answer](Dialogs::DefineComposites& c) {
            Edit(c.composites);
            Edit(c.liners);
            Edit(c.joints);
            allow_slip = c.allow_slip_types;
            return answer("composites", c.last_index);
        };
        d.define_joints = [this, answer](Dialogs::DefineJoints& j) {
            Edit(j.joints);
            Edit(j.colours);
            stage_count = j.stage_count;
            return answer("joints", j.last_index);
        };
        d.define_structurals = [this, answer](Dialogs::DefineStructurals& s) {
            Edit(s.structurals);
            Edit(s.liners);
            Edit(s.joints);
            caption = s.caption;
            return answer("structurals", s.last_index);
        };
        d.define_bolts = [this, answer](Dialogs::DefineBolts& b) {
            Edit(b.bolts);
            Edit(b.colours);
            used_bolts = b.bolts.used;
            bolts_exist = b.bolts_exist;
            return answer("bolts", b.last_index);
        };
    }

    // Refers to the document's own settings and not to a copy, and fetches them again on each
    // call, so the tests can go on using it after an undo.
    CProjectSettings& settings() { return *doc().GetSettings(); }
    CModelData& tables() { return settings().model_data(); }
    LastRows& last_rows() { return doc().GetToolSettings().last_rows; }
    // The undo steps up to the current one.
    int steps() const { return doc().get_undo_manager().current_index() + 1; }
    // The entry index is one less than the count: with current_index() at 0 there is 1 step and
    // entry 0 is read. With no steps there is no entry to ask for, hence the guard.
    std::string last_step() const { return steps() ? doc().get_undo_manager().entry(steps() - 1).action_name : ""; }

    // The picked boundary of the context commands.
    void pick(CEntity& entity) {
        // The context commands act on the boundary in grip edit; turning grip edit off again is
        // enough to grey them.
        entity.enable_grips(true);
        entity.set_grip_edit(true);
    }

    Script script;
    std::vector<std::uint8_t> used_materials, used_bolts;
    std::size_t functions_given = 0;
    bool allow_slip = false, bolts_exist = false;
    int stage_count = 0;
    std::string caption;
};

// Every record's name, table by table.
std::vector<std::string> Names(const CModelData& tables) {
    // The names go into one flat list in a fixed table order, so a record gained or lost also
    // makes two lists differ, not just a renamed one.
    std::vector<std::string> names;
    const auto add = [&names](const auto& records) {
        for (const auto& record : records) names.push_back(record.name);
    };
    add(tables.materials);
    add(tables.liners);
    add(tables.joints);
    add(tables.bolts);
    add(tables.composite_properties);
    add(tables.structural_properties);
    return names;
}

// The tables, the last rows and the settings a command may touch, as they
// stand.
struct Snapshot {
    // All members are held by value, so later edits to the document do not reach them. The test
    // fills them by position, so their order must match that initializer.
    CModelData tables;
    CGroundwaterSettings groundwater;
    CAnalysisSettings analysis;
    LastRows last;
};

// Each case runs its command twice from the same state, first cancelled and then with OK, and
// finally undoes the OK so that the next case starts from unedited tables.
TEST_F(DefinePropertyCommandsTest, EachCommandWritesBackOnlyItsTablesAndRowAsOneNamedStep) {
    install_all();
    // Gives the model a user function before any command runs, so the comparisons have a list with
    // content, which must survive Cancel and come back on undo.
    settings().groundwater().user_functions.push_back({"kept", {{0.0, 1.0}}});
    ASSERT_TRUE(doc().CommitEdit("Set up"));
    struct Case {
        const char* name;
        unsigned command;
        int groundwater_method;
        const char* dialog;
        unsigned written;
        // A pointer to member lets one loop read and reset whichever last row the command owns.
        int LastRows::*row;
        const char* step;
    };
    // The hydraulic command appears three times because the groundwater method chooses its dialog
    // and what it writes: finite element opens the other dialog and adds the functions. The
    // commands that do not depend on the method have 0 there.
    const Case cases[] = {
        {"materials", QV_CMD_DEFINE_MATERIALS, CGroundwaterSettings::kPiezometricLines, "materials", kMaterials,
         &LastRows::material, "Define material properties"},
        {"hydraulic, piezometric lines", QV_CMD_DEFINE_HYDRAULIC, CGroundwaterSettings::kPiezometricLines,
         "hydraulic", kMaterials, &LastRows::material, "Define hydraulic properties"},
        {"hydraulic, pressure grid", QV_CMD_DEFINE_HYDRAULIC, CGroundwaterSettings::kPorePressureGrid, "hydraulic",
         kMaterials, &LastRows::material, "Define hydraulic properties"},
        {"hydraulic, finite element", QV_CMD_DEFINE_HYDRAULIC, CGroundwaterSettings::kFiniteElement, "fe hydraulic",
         kMaterials | kFunctions, &LastRows::material, "Define hydraulic properties"},
        {"liners", QV_CMD_DEFINE_LINERS, 0, "liners", kLiners, &LastRows::liner, "Define liner properties"},
        {"composites", QV_CMD_DEFINE_COMPOSITE, 0, "composites", kComposites | kLiners | kJoints,
         &LastRows::composite, "Define composite liner properties"},
        {"joints", QV_CMD_DEFINE_JOINTS, 0, "joints", kJoints, &LastRows::joint, "Define joint properties"},
        {"structural interfaces", QV_CMD_DEFINE_STRUCTURAL_INTERFACE, 0, "structurals",
         kStructurals | kLiners | kJoints, &LastRows::structural, "Define Structural Interface Properties"},
        {"bolts", QV_CMD_DEFINE_BOLTS, 0, "bolts", kBolts, &LastRows::bolt, "Define bolt properties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set and committed before the command runs, so the method belongs to an earlier step and
        // undoing the command takes back the command's edit alone.
        settings().groundwater().method = c.groundwater_method;
        ASSERT_TRUE(doc().CommitEdit("Set up"));
        // Every row starts at 1 while the dialog hands back 3, so both a missing write and a write
        // to the wrong row show.
        last_rows() = LastRows{1, 1, 1, 1, 1, 1};
        ASSERT_TRUE(enabled(c.command));
        const Snapshot before{tables(), settings().groundwater(), settings().analysis(), last_rows()};
        const int start = steps();

        // Resetting the whole script drops what the previous run recorded. The cancelled dialog
        // still edits its copies and hands back row 3, so the checks below prove that both are
        // thrown away.
        script = {};
        script.ok = false;
        run(c.command);
        EXPECT_EQ(script.opened, c.dialog);
        EXPECT_EQ(script.start_row, 1) << "opens on the row selected last";
        EXPECT_TRUE(tables() == before.tables) << "Cancel";
        EXPECT_TRUE(settings().groundwater() == before.groundwater);
        EXPECT_EQ(last_rows().*c.row, 1);
        EXPECT_EQ(steps(), start);

        // The defaults answer OK with row 3.
        script = {};
        run(c.command);
        EXPECT_EQ(script.opened, c.dialog);
        // This is a reference to the live tables, while the old ones are the copy taken before the
        // command; the two are compared before the undo below.
        const CModelData& now = tables();
        const CModelData& old = before.tables;
        // Each line checks both directions: a table in the mask must differ and one outside it
        // must be equal. For composites the mask is 22, so materials must stay equal (22 & 1 is 0)
        // and liners must change (22 & 2 is not 0).
        EXPECT_EQ(now.materials != old.materials, bool(c.written & kMaterials));
        EXPECT_EQ(now.liners != old.liners, bool(c.written & kLiners));
        EXPECT_EQ(now.joints != old.joints, bool(c.written & kJoints));
        EXPECT_EQ(now.bolts != old.bolts, bool(c.written & kBolts));
        EXPECT_EQ(now.composite_properties != old.composite_properties, bool(c.written & kComposites));
        EXPECT_EQ(now.structural_properties != old.structural_properties, bool(c.written & kStructurals));
        EXPECT_EQ(settings().groundwater().user_functions != before.groundwater.user_functions,
                  bool(c.written & kFunctions));
        // The colour lists are shown, never written back.
        EXPECT_TRUE(now.material_colours == old.material_colours && now.liner_colours == old.liner_colours &&
                    now.joint_colours == old.joint_colours && now.bolt_colours == old.bolt_colours);
        // The hydraulic dialogs may change the functions, but the rest of the groundwater settings
        // must not be replaced along with them.
        EXPECT_EQ(settings().groundwater().method, c.groundwater_method);
        EXPECT_EQ(last_rows().*c.row, 3);
        // Putting the command's own row back to 1 in a copy lets all six rows be compared with 1.
        // After the liner command, for example, liner is 3 and the other five must still be 1.
        LastRows others = last_rows();
        others.*c.row = 1;
        EXPECT_TRUE(others.material == 1 && others.liner == 1 && others.joint == 1 && others.bolt == 1 &&
                    others.composite == 1 && others.structural == 1)
            << "only the command's own row";
        EXPECT_EQ(steps(), start + 1);
        EXPECT_EQ(last_step(), c.step);

        // The undo step holds the whole edit. A model read back from its
        // snapshot may differ in what no file keeps: the names tell.
        doc().undo_redo(1, true);
        // The next cases rely on this undo too: composites write the liners again, and names
        // already reading "edited" would not count as a change.
        EXPECT_EQ(Names(tables()), Names(before.tables));
        EXPECT_TRUE(settings().groundwater().user_functions == before.groundwater.user_functions);
    }
}

TEST_F(DefinePropertyCommandsTest, EveryCommandEndsTheRunningModeFirst) {
    install_all();
    for (const unsigned id : {QV_CMD_DEFINE_MATERIALS, QV_CMD_DEFINE_HYDRAULIC, QV_CMD_DEFINE_LINERS,
                              QV_CMD_DEFINE_COMPOSITE, QV_CMD_DEFINE_JOINTS, QV_CMD_DEFINE_STRUCTURAL_INTERFACE,
                              QV_CMD_DEFINE_BOLTS}) {
        run(QV_CMD_ZOOM_WINDOW);
        ASSERT_EQ(view().GetMode(), InteractiveMode::ZoomWindow);
        // Starts at the mode that should have ended, so the check fails if the hook never runs as
        // well as if the mode is still on.
        InteractiveMode during = InteractiveMode::ZoomWindow;
        script = {};
        // Cancelled on purpose: the running mode must end even when the command changes nothing.
        script.ok = false;
        // Only the materials dialog has a hook, so the mode while a dialog is open is checked for
        // that command alone.
        script.materials = [&](Dialogs::DefineMaterials&) { during = view().GetMode(); };
        run(id);
        EXPECT_EQ(view().GetMode(), InteractiveMode::Idle) << id;
        if (id == QV_CMD_DEFINE_MATERIALS) EXPECT_EQ(during, InteractiveMode::Idle) << "before the dialog opens";
    }
}

TEST_F(DefinePropertyCommandsTest, TheRowHandedBackIsKeptInsideTheTable) {
    install_all();
    for (const int chosen : {-5, 400}) {
        SCOPED_TRACE(chosen);
        script = {};
        script.chosen_row = chosen;
        run(QV_CMD_DEFINE_JOINTS);
        // A row below the table becomes 0 and one beyond it becomes the last: -5 gives 0, and 400
        // gives the number of joints less one. The size is cast first so that the subtraction is
        // signed.
        EXPECT_EQ(last_rows().joint, chosen < 0 ? 0 : int(tables().joints.size()) - 1);
    }
}

TEST_F(DefinePropertyCommandsTest, ACamClayMaterialSwitchesStrengthReductionOff) {
    install_all();
    struct Case {
        const char* name;
        int criterion;
        bool ok;
        bool strength_reduction_after;
    };
    const Case cases[] = {
        {"Cam-Clay", CMaterialProperties::kCamClay, true, false},
        {"modified Cam-Clay", CMaterialProperties::kModifiedCamClay, true, false},
        {"Mohr-Coulomb", CMaterialProperties::kMohrCoulomb, true, true},
        {"Cam-Clay, cancelled", CMaterialProperties::kCamClay, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because a Cam-Clay case before it has switched it off.
        settings().analysis().SetStrengthReduction(true);
        bool offered = false;
        script = {};
        script.ok = c.ok;
        // The criterion is changed in the dialog's copy, so the cancelled case has a Cam-Clay
        // material in the copy but none in the model, and strength reduction must stay on. One
        // such material among the others, here record 7, is enough to switch it off.
        script.materials = [&](Dialogs::DefineMaterials& m) {
            offered = m.strength_reduction;
            m.materials.records.at(7).failure_criterion = c.criterion;
        };
        run(QV_CMD_DEFINE_MATERIALS);
        EXPECT_TRUE(offered);
        EXPECT_EQ(settings().analysis().IsStrengthReduction(), c.strength_reduction_after);
        // Every material goes back to Mohr-Coulomb, so no case depends on what an earlier one left
        // in the table.
        for (CMaterialProperties& m : tables().materials) m.failure_criterion = CMaterialProperties::kMohrCoulomb;
    }
}

TEST_F(DefinePropertyCommandsTest, AGreyedCommandHasNoDialogOrAnAxisymmetricModel) {
    const unsigned commands[] = {QV_CMD_DEFINE_MATERIALS, QV_CMD_DEFINE_HYDRAULIC,
                                 QV_CMD_DEFINE_LINERS,    QV_CMD_DEFINE_COMPOSITE,
                                 QV_CMD_DEFINE_JOINTS,    QV_CMD_DEFINE_STRUCTURAL_INTERFACE,
                                 QV_CMD_DEFINE_BOLTS};
    // No dialog is installed yet, and that alone greys all the commands.
    for (const unsigned id : commands) EXPECT_FALSE(enabled(id)) << id;
    run(QV_CMD_DEFINE_MATERIALS);
    EXPECT_EQ(steps(), 1) << "nothing to run";

    install_all();
    for (const unsigned id : commands) EXPECT_TRUE(enabled(id)) << id;
    // The hydraulic command needs the dialog of the model's groundwater method.
    app->dialogs().properties.define_fe_hydraulic = nullptr;
    // The plain hydraulic dialog is still installed, but it does not stand in for the missing
    // finite element one.
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    EXPECT_FALSE(enabled(QV_CMD_DEFINE_HYDRAULIC));
    // A grid method uses the plain dialog, so the command comes back although the other slot is
    // still null.
    settings().groundwater().method = CGroundwaterSettings::kTotalHeadGrid;
    EXPECT_TRUE(enabled(QV_CMD_DEFINE_HYDRAULIC));
    // The method stays at the total head grid, whose dialog is installed, so it is the analysis
    // type that greys the hydraulic command here. The materials command is not affected.
    settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    EXPECT_FALSE(enabled(QV_CMD_DEFINE_HYDRAULIC));
    EXPECT_TRUE(enabled(QV_CMD_DEFINE_MATERIALS));
}

TEST_F(DefinePropertyCommandsTest, TheDialogsAreToldAboutTheModel) {
    install_all();
    // Bolts: used by property, one out of the table counting as a bolt only.
    EXPECT_EQ((run(QV_CMD_DEFINE_BOLTS), bolts_exist), false);
    // The flags have one entry per record of the table, all 0 while no bolt exists.
    EXPECT_EQ(used_bolts, std::vector<std::uint8_t>(tables().bolts.size(), 0));
    // Two bolts share property 2, and 99 has no record. The flag for record 2 is therefore 1 and
    // not a count of 2, while the bolt with 99 marks no record.
    for (const int property : {2, 2, 99}) {
        auto* bolt = Add<CSupport_Bolts>(manager(), {{0, 0}, {1, 1}});
        bolt->SetPropertyIndex(property);
    }
    run(QV_CMD_DEFINE_BOLTS);
    EXPECT_TRUE(bolts_exist);
    std::vector<std::uint8_t> expected(tables().bolts.size(), 0);
    expected.at(2) = 1;
    EXPECT_EQ(used_bolts, expected);

    run(QV_CMD_DEFINE_MATERIALS);
    EXPECT_EQ(used_materials.size(), tables().materials.size());

    struct Case {
        int analysis_type;
        bool slip;
    };
    // Slip types are offered in plane strain and withheld in an axisymmetric model.
    for (const Case c : {Case{CAnalysisSettings::kPlaneStrain, true}, Case{CAnalysisSettings::kAxisymmetric, false}}) {
        settings().analysis().SetAnalysisType(c.analysis_type);
        run(QV_CMD_DEFINE_COMPOSITE);
        EXPECT_EQ(allow_slip, c.slip) << c.analysis_type;
    }
    // The loop above leaves the model axisymmetric, so the joint and structural commands below run
    // in that state.
    settings().analysis().SetNumStages(4);
    run(QV_CMD_DEFINE_JOINTS);
    EXPECT_EQ(stage_count, 4);
    run(QV_CMD_DEFINE_STRUCTURAL_INTERFACE);
    EXPECT_EQ(caption, "Define Structural Interface Properties");
}

// A meshed model with a liner of the given number on the first segment of
// its excavation, which is the picked boundary with that segment marked.
class MeshedModelTest : public DefinePropertyCommandsTest {
protected:
    // Returns void because the ASSERT macros need it. The order matters: the boundaries are
    // committed before meshing, and the liner can be set only once the mesh has nodes at the ends
    // of the segment.
    void mesh_with_liner(int property) {
        tables().approximate_element_count = 300;
        Add<CBound_External>(manager(), square(0, 0, 100));
        excavation = Add<CBound_Excavation>(manager(), square(45, 45, 10));
        doc().GetChangeFlags().MarkGeometryEdited();
        ASSERT_TRUE(doc().CommitEdit("Add boundaries"));
        plat::execute_command(view(), QV_CMD_DISCRETIZE_AND_MESH);
        CStageMesh* mesh = doc().GetStageMesh();
        ASSERT_NE(mesh, nullptr);
        int first = -1, second = -1;
        ASSERT_TRUE(excavation->GetSegmentEndNodes(1, mesh, first, second));
        // The liner is set directly on the mesh and not through a command. A result above 0
        // confirms that it was placed.
        ASSERT_GT(mesh->SetLinerElement(first, second, property, 0, -1, false), 0);
        pick_segment();
    }
    // A command ends the pick, its marks with it.
    void pick_segment() {
        // The first argument is the segment, counted from 1, and the second turns its mark on or
        // off. Segment 1 is the one that mesh_with_liner gave its liner.
        excavation->set_segment_marked(1, 1);
        pick(*excavation);
    }
    // Null until mesh_with_liner has run, so pick_segment may be called only after it.
    CBound_Excavation* excavation = nullptr;
};

TEST_F(MeshedModelTest, TheLinersNumberOpensTheLinerOrCompositeDialogOnItsRecord) {
    struct Case {
        const char* name;
        int property;
        const char* dialog;
        int row;
        int LastRows::*last;
    };
    // Numbers up to 20 are liners, on row number - 1, and those from 21 on are composites, on row
    // number - 21: 20 opens liner row 19, 21 opens composite row 0 and 23 composite row 2. The
    // cases cover both sides of the change.
    const Case cases[] = {
        {"liner 1", 1, "liners", 0, &LastRows::liner},
        {"liner 20", 20, "liners", 19, &LastRows::liner},
        {"composite 23", 23, "composites", 2, &LastRows::composite},
        {"composite 21", 21, "composites", 0, &LastRows::composite},
    };
    install_all();
    mesh_with_liner(1);
    int first = -1, second = -1;
    ASSERT_TRUE(excavation->GetSegmentEndNodes(1, doc().GetStageMesh(), first, second));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the number on the same segment, so the excavation and its mesh serve all the
        // cases.
        ASSERT_GT(doc().GetStageMesh()->SetLinerElement(first, second, c.property, 0, -1, false), 0);
        pick_segment();
        ASSERT_TRUE(enabled(QV_CMD_LINER_PROPERTIES_HERE));
        const int start = steps();
        // The last rows are cleared so that a start row such as 19 or 2 can only come from the
        // liner's number.
        last_rows() = LastRows{};

        script = {};
        script.ok = false;
        run(QV_CMD_LINER_PROPERTIES_HERE);
        EXPECT_EQ(script.opened, c.dialog);
        EXPECT_EQ(script.start_row, c.row);
        EXPECT_EQ(last_rows().*c.last, 0) << "Cancel keeps the row selected last";
        EXPECT_EQ(steps(), start);

        EXPECT_EQ(excavation->count_marked_segments(), 0) << "the pick ends with the command";
        pick_segment();
        script = {};
        // Hands back the row the dialog opened on, so OK must store it as the row selected last.
        script.chosen_row = c.row;
        run(QV_CMD_LINER_PROPERTIES_HERE);
        EXPECT_EQ(last_rows().*c.last, c.row);
        EXPECT_EQ(steps(), start + 1);
    }
}

TEST_F(MeshedModelTest, NoLinerOnThePickedSegmentLeavesTheCommandGreyed) {
    install_all();
    mesh_with_liner(5);
    EXPECT_TRUE(enabled(QV_CMD_LINER_PROPERTIES_HERE));
    // Liner 5 belongs to the liner dialog, so clearing that one slot is enough.
    app->dialogs().properties.define_liners = nullptr;
    EXPECT_FALSE(enabled(QV_CMD_LINER_PROPERTIES_HERE)) << "no dialog";
    install_all();
    // Moves the mark from the segment with the liner to one without, while the excavation stays
    // picked.
    excavation->set_segment_marked(1, 0);
    excavation->set_segment_marked(3, 1);
    EXPECT_FALSE(enabled(QV_CMD_LINER_PROPERTIES_HERE)) << "no liner there";
    // Marks the segment with the liner again before the pick is taken away.
    excavation->set_segment_marked(1, 1);
    excavation->set_grip_edit(false);
    EXPECT_FALSE(enabled(QV_CMD_LINER_PROPERTIES_HERE)) << "nothing picked";
    run(QV_CMD_LINER_PROPERTIES_HERE);
    EXPECT_TRUE(script.opened.empty());
}

TEST_F(DefinePropertyCommandsTest, AJointOpensOnItsPropertyWhenAllSegmentsShareIt) {
    install_all();
    struct Case {
        const char* name;
        bool structural;
        std::vector<int> properties;  // of segments 1, 2, ...
        int row;
    };
    // The dialog opens on the property only if all segments share it and the table has a record
    // for it: {4, 4, 4} gives row 4. With {4, 2, 4} or {99, 99} it falls back to the row selected
    // last, which is 6 here.
    const Case cases[] = {
        {"joint, one property", false, {4, 4, 4}, 4},
        {"joint, mixed properties", false, {4, 2, 4}, 6},
        {"joint of one segment", false, {9}, 9},
        {"joint, property without a record", false, {99, 99}, 6},
        {"interface, one property", true, {3, 3}, 3},
        {"interface, mixed properties", true, {3, 5}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList points;
        // One point more than there are segments, hence the <=: three properties give points at x
        // = 0, 10, 20 and 30.
        for (std::size_t i = 0; i <= c.properties.size(); ++i) points.append(DPoint(10.0 * double(i), 5.0));
        CBound_Joint* joint = c.structural ? Add<CEnt_StructuralInterface>(manager(), points)
                                           : Add<CBound_Joint>(manager(), points);
        for (std::size_t s = 0; s < c.properties.size(); ++s) joint->SetSegmentProperty(int(s) + 1, c.properties[s]);
        pick(*joint);
        // A structural interface is also a CBound_Joint, so the test checks that each kind enables
        // its own command and leaves the other greyed.
        const unsigned own = c.structural ? QV_CMD_STRUCTURAL_PROPERTIES_HERE : QV_CMD_JOINT_PROPERTIES_HERE;
        const unsigned other = c.structural ? QV_CMD_JOINT_PROPERTIES_HERE : QV_CMD_STRUCTURAL_PROPERTIES_HERE;
        EXPECT_TRUE(enabled(own));
        EXPECT_FALSE(enabled(other));
        // No case uses 6 as a property, so opening on row 6 can only mean the fallback.
        last_rows() = LastRows{6, 6, 6, 6, 6, 6};

        script = {};
        script.chosen_row = c.row;
        run(own);
        EXPECT_EQ(script.opened, c.structural ? "structurals" : "joints");
        EXPECT_EQ(script.start_row, c.row);
        EXPECT_EQ(c.structural ? last_rows().structural : last_rows().joint, c.row);
        EXPECT_FALSE(joint->get_grip_edit()) << "the pick ends with the command";
        // Removed so that the next case has only its own joint in the model. The pointer must not
        // be used after this.
        manager().remove_entity(joint, true);
    }
}

TEST_F(MeshedModelTest, TheMeshesTakeTheMaterialColoursOnOK) {
    install_all();
    mesh_with_liner(1);
    // The mesh counts materials from 1 and the table from 0, so fill colour 1 belongs to record 0,
    // which the hook below changes.
    const plat::Colour before = doc().GetStageMesh()->GetFillColour(1);
    const plat::Colour chosen = plat::rgb(10, 20, 30);
    // If the two colours were equal, the check after OK would prove nothing.
    ASSERT_NE(PlainColour(before), chosen);
    // Cancel has to come first, because OK changes the colour that the Cancel check expects to
    // find unchanged.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        script = {};
        script.ok = ok;
        script.materials = [&](Dialogs::DefineMaterials& m) { m.materials.records.at(0).colour = chosen; };
        run(QV_CMD_DEFINE_MATERIALS);
        // The casts give both meshes the common base type that the braced list needs.
        for (const CFEMesh* mesh : {static_cast<const CFEMesh*>(doc().GetStageMesh()),
                                    static_cast<const CFEMesh*>(doc().GetMaterialMesh())})
            EXPECT_EQ(PlainColour(mesh->GetFillColour(1)), ok ? chosen : PlainColour(before));
    }
}

}  // namespace
