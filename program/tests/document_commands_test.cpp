// The commands the model document handles itself: Import Properties with
// its dialog answered through the provider, Make all materials elastic,
// Grayscale and Automatic Liner Removal; the properties a model uses; and
// the commands that wait for their services, greyed.
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/core/zip_archive.h"
#include "mesh/generator/liner_element.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/analysis_settings.h"
#include "plat/docview.h"
#include "platform/testing/fake_frame_host.h"

namespace fs = std::filesystem;

namespace {

using Import = CPropertyDialogs::PropertiesImport;
using Groups = std::array<bool, 4>;  // materials, bolts, liners with composites, joints

// Labels and patterns alternate between bars, and a double bar ends the list. The test compares
// the whole string, so order and spacing count. The patterns accept *.zip although no label
// mentions it.
constexpr const char* kFilter =
    "All Properties Files (*.fea; *.fez; *.prp)|*.fea;*.fez;*.zip;*.prp|Quarvel Files (*.fea)|*.fea|"
    "Compressed Quarvel Files (*.fez)|*.fez;*.zip|Quarvel Version 4 Property Files (*.prp)|*.prp|All Files (*.*)|*.*||";

// Tests call start() before they use the document or host(). They change the tables and settings
// directly and give commands through the frame, with dialog and message box answers lined up
// beforehand.
class DocumentCommandsTest : public ModelDocFixture {
protected:
    // The path files is initialised from the base's folder before this body runs, so the directory
    // can be made here.
    DocumentCommandsTest() : ModelDocFixture("document-commands") { fs::create_directories(files); }

    // at(0) throws if no frame has been made yet.
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    // A reference into the live document: writing through it changes the model without running a
    // command. Copy it to keep a snapshot.
    CModelData& tables() { return doc().GetSettings()->model_data(); }
    int steps() const { return doc().get_undo_manager().entry_count(); }
    // Needs at least one recorded step; with none it would ask for entry -1.
    std::string last_step() const { return doc().get_undo_manager().entry(steps() - 1).action_name; }

    // A model file whose four groups all differ from the built-in tables;
    // the document gets its built-in tables back afterwards.
    void write_source(const fs::path& path, int composite_type = 0) {
        // A copy and not a reference, or the edits below would change it too and nothing could be
        // restored.
        const CModelData built_in = tables();
        tables().materials[0].SetName("Imported granite");
        tables().bolts[0].SetName("Imported bolt");
        tables().liners[0].SetName("Imported liner");
        tables().joints[0].SetName("Imported joint");
        tables().composite_properties[0].SetCompositeType(composite_type);
        // On failure this returns at once and leaves the edited tables in the document, so callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(doc().WriteModelFile(path, false));
        tables() = built_in;
    }

    // Stands in for the dialog: it notes the groups the command proposes, replaces them with the
    // test's choice, and returns ok as the button pressed. The choice is captured by value because
    // the function runs long after this one has returned. It stays installed until replaced.
    void install_dialog(Groups groups, bool ok = true) {
        app->dialogs().properties.properties_import = [this, groups, ok](Import& dialog) {
            shown_groups = dialog.groups;
            dialog.groups = groups;
            return ok;
        };
    }

    const fs::path files = folder / "files";
    // Starts all false, so the first case fails if the dialog is never shown.
    Groups shown_groups{};
};

// Each group comes only when it was chosen; a file of another kind asks
// again; a file that does not read changes nothing and records nothing.
TEST_F(DocumentCommandsTest, ImportPropertiesTakesTheChosenGroups) {
    start();
    const fs::path model = files / "source.fea";
    ASSERT_NO_FATAL_FAILURE(write_source(model));
    {
        GKT_ZipArchive zip(folder.path());
        ASSERT_TRUE(zip.open(files / "source.fez", GKT_ZipArchive::write_mode));
        // The entry's name differs from the archive's, so the import cannot find the model by
        // assuming that they match.
        ASSERT_TRUE(zip.add_file(model, "inner.fea"));
        ASSERT_TRUE(zip.close());
        ASSERT_TRUE(zip.open(files / "notes.fez", GKT_ZipArchive::write_mode));
        // The same model text under a .txt name: the content is good, and it is the entry's name
        // that makes this archive one without a model.
        ASSERT_TRUE(zip.add_file(model, "notes.txt"));
        ASSERT_TRUE(zip.close());
    }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(files / "broken.fea") << "model description:\r\nstages: x\r\n";
    const fs::path prp = fs::path(QUARVEL_SOURCE_DIR) / "model/file/tests/data/old_properties_v1_1.prp";
    {
        // The earlier version's file cut off in its first half, and a text
        // file named as a compressed project.
        std::ifstream in(prp, std::ios::binary);
        const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(files / "truncated.prp", std::ios::binary) << whole.substr(0, whole.size() / 3);
        std::ofstream(files / "plain.fez") << "not an archive\n";
    }
    // A copy that serves twice: to reset the tables before each case and to tell which of them
    // changed.
    const CModelData built_in = tables();

    struct Case {
        const char* name;
        Groups groups;
        std::vector<std::vector<fs::path>> answers;  // one per file dialog
        std::vector<std::string> messages;
        // Which of materials, bolts, liners, joints differ afterwards.
        std::array<bool, 4> changed;
    };
    // This file is never created, and neither is the notes.txt chosen below: that one must be
    // refused for its extension, not for being absent.
    const std::string missing = (files / "missing.prp").string();
    // In answers the outer list has an entry for each file dialog and the inner one holds the
    // chosen files; an empty inner list is a cancelled dialog. The case with the text file has two
    // entries, because the refusal brings the dialog up again within the same command. Where a
    // file reads, changed equals groups; where it does not, all four stay false whatever was
    // chosen.
    const std::vector<Case> cases = {
        {"every group from a model file", {true, true, true, true}, {{model}}, {}, {true, true, true, true}},
        {"only the bolts", {false, true, false, false}, {{model}}, {}, {false, true, false, false}},
        {"a text file, then the model",
         {true, false, false, true},
         {{files / "notes.txt"}, {model}},
         {"Invalid file extension\n\n Accepted file extensions: .prp, .fea .fez"},
         {true, false, false, true}},
        {"the model inside a compressed project", {true, false, false, false}, {{files / "source.fez"}}, {},
         {true, false, false, false}},
        {"a compressed project without a model", {true, true, true, true}, {{files / "notes.fez"}},
         {"Unable to open fez file"}, {false, false, false, false}},
        {"a model file that does not read", {true, true, true, true}, {{files / "broken.fea"}},
         {"Could not read properties from file."}, {false, false, false, false}},
        {"a text file named as a compressed project", {true, true, true, true}, {{files / "plain.fez"}},
         {"Unable to open fez file"}, {false, false, false, false}},
        {"a truncated earlier version's file", {true, true, true, true}, {{files / "truncated.prp"}},
         {"Could not read properties from file.\n\ntruncated.prp, line 54: expected the Poisson's ratios of material 6, "
          "found the end of the file"},
         {false, false, false, false}},
        {"the earlier version's materials", {true, false, false, false}, {{prp}}, {}, {true, false, false, false}},
        {"an earlier version's file that does not open", {true, true, true, true}, {{missing}},
         {"Cannot open file \"" + missing + "\""}, {false, false, false, false}},
        {"the file dialog cancelled", {true, true, true, true}, {{}}, {}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, groups imported by an earlier case would still count as changed.
        tables() = built_in;
        const int before = steps();
        install_dialog(c.groups);
        for (const std::vector<fs::path>& answer : c.answers) dialogs.answer_files(answer);
        // Requests add up over the whole test, so the count is taken before the command and the
        // difference compared.
        const std::size_t requests = dialogs.file_requests().size();
        boxes.clear();
        host().command(QV_CMD_IMPORT_PROPERTIES);
        // The dialog opens with all four groups checked each time: after the case that chose just
        // the bolts, the next one must still propose everything.
        EXPECT_EQ(shown_groups, (Groups{true, true, true, true}));
        EXPECT_EQ(dialogs.file_requests().size() - requests, c.answers.size());
        // back() is the latest dialog, so after a refused file it is the repeated one that is
        // checked.
        EXPECT_EQ(dialogs.file_requests().back().filter, kFilter);
        EXPECT_EQ(dialogs.file_requests().back().default_extension, "fea");
        std::vector<std::string> messages;
        for (const auto& box : boxes.boxes()) messages.push_back(box.text);
        EXPECT_EQ(messages, c.messages);
        // Composites belong to the liner group but are not compared here; the test of the
        // axisymmetric model looks at them.
        const std::array<bool, 4> changed{tables().materials != built_in.materials, tables().bolts != built_in.bolts,
                                          tables().liners != built_in.liners, tables().joints != built_in.joints};
        EXPECT_EQ(changed, c.changed);
        // An empty array is all false, so this is true when at least one group changed. Four
        // groups together still make one undo step, and a failed or cancelled import makes none.
        const bool imported = c.changed != std::array<bool, 4>{};
        EXPECT_EQ(steps() - before, imported ? 1 : 0);
        if (imported) EXPECT_EQ(last_step(), "Import properties");
    }

    // Cancel, or no group checked: no file is asked for.
    for (const bool ok : {false, true}) {
        // No file answer is queued in either round. The second one presses OK with nothing
        // checked, which must end the command just as Cancel does.
        install_dialog(Groups{}, ok);
        const std::size_t requests = dialogs.file_requests().size();
        host().command(QV_CMD_IMPORT_PROPERTIES);
        EXPECT_EQ(dialogs.file_requests().size(), requests);
    }
}

// An axisymmetric model keeps its composite liners when the imported ones
// have joint layers, and says why; the plain liners are imported.
TEST_F(DocumentCommandsTest, AnAxisymmetricModelRefusesJointedCompositeLiners) {
    start();
    const fs::path model = files / "jointed.fea";
    // Composite type 4 has joint layers, unlike the default 0; the last expectation of this test
    // confirms it.
    ASSERT_NO_FATAL_FAILURE(write_source(model, 4));
    // Set after the source file is written, so the file itself does not carry the axisymmetric
    // setting.
    doc().GetSettings()->analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    const CModelData before = tables();
    install_dialog({true, true, true, true});
    dialogs.answer_files({model});
    host().command(QV_CMD_IMPORT_PROPERTIES);
    // An ASSERT, because the next line reads boxes()[0], which must exist.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Composite liner properties were not imported because one or more \nproperties have joints which are "
              "not allowed in axisymmetric model.");
    // The whole composite table is compared, so a partial import would show. The liner's name
    // below then proves that the refusal stops the composites and not their whole group.
    EXPECT_TRUE(tables().composite_properties == before.composite_properties);
    EXPECT_EQ(tables().liners[0].name, "Imported liner");
    EXPECT_FALSE(doc().HasJointedCompositeLiners());

    // In plane strain they come.
    doc().GetSettings()->analysis().SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    // The first answer has been used up, so the file is queued again; the dialog installed above
    // still serves.
    dialogs.answer_files({model});
    boxes.clear();
    host().command(QV_CMD_IMPORT_PROPERTIES);
    EXPECT_TRUE(boxes.boxes().empty());
    // Also shows that the file does hold jointed composites, so the refusal above was not for want
    // of them.
    EXPECT_TRUE(doc().HasJointedCompositeLiners());
}

// The question comes first; only Yes makes every material elastic, as one
// undo step. The command waits while a mode runs.
TEST_F(DocumentCommandsTest, AllMaterialsElasticAsksFirst) {
    start();
    // Makes materials 0, 3, 6 and so on plastic, so the table is mixed. Material 3 is the one
    // looked at after No.
    for (std::size_t i = 0; i < tables().materials.size(); i += 3)
        tables().materials[i].material_type = CMaterialProperties::kPlastic;
    const int before = steps();
    boxes.answer_next(plat::IDNO);
    host().command(QV_CMD_ALL_MATERIALS_ELASTIC);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Set \"Strength Parameters->Material Type\" to Elastic\nfor all of the material properties ?");
    // The mask keeps the bits that choose the buttons, so an icon flag does not affect the
    // comparison.
    EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_TYPEMASK, unsigned(plat::MB_YESNO));
    EXPECT_TRUE(tables().materials[3].IsPlastic());
    EXPECT_EQ(steps(), before);

    boxes.answer_next(plat::IDYES);
    host().command(QV_CMD_ALL_MATERIALS_ELASTIC);
    // Goes through the whole table and not just the materials made plastic above.
    for (const CMaterialProperties& m : tables().materials) EXPECT_FALSE(m.IsPlastic()) << m.name;
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "All Materials Elastic");

    EXPECT_TRUE(host().update_menu_item(QV_CMD_ALL_MATERIALS_ELASTIC).enabled());
    // Any running mode is played by setting the state directly; it is put back to 0 so that the
    // document ends idle.
    doc().mode_state = 1;
    EXPECT_FALSE(host().update_menu_item(QV_CMD_ALL_MATERIALS_ELASTIC).enabled());
    doc().mode_state = 0;
}

// Grayscale and Automatic Liner Removal toggle and show their state; the
// liner switch reaches the mesh. Commands whose services are not there yet
// are greyed, Import Properties whenever its dialog is not installed.
TEST_F(DocumentCommandsTest, TogglesShowTheirStateAndAwaitedCommandsAreGreyed) {
    start();
    // Given to the manager as an entity and to the document as its mesh, both by the same pointer.
    // The test keeps the pointer to read the switch and does not delete it.
    auto* mesh = new CStageMesh(&manager());
    manager().add_entity(mesh, false);
    doc().TakeMeshes(mesh, nullptr, nullptr);
    // Expects Grayscale to be off at the start: the first command turns it on, the second off
    // again.
    for (const bool expected : {true, false}) {
        host().command(QV_CMD_GRAYSCALE);
        EXPECT_EQ(doc().IsGreyscale(), expected);
        EXPECT_EQ(host().update_menu_item(QV_CMD_GRAYSCALE).check(), expected ? 1 : 0);
    }
    // The starting state is read and not assumed. If it is on, the commands must give off and then
    // on, so the switch ends where it began.
    const bool on = doc().GetAutoLinerRemoval();
    for (const bool expected : {!on, on}) {
        host().command(QV_CMD_AUTOMATIC_LINER_REMOVAL);
        EXPECT_EQ(doc().GetAutoLinerRemoval(), expected);
        // The mesh keeps a switch of its own, which must follow the document's on each toggle.
        EXPECT_EQ(mesh->GetAutoLinerRemoval(), expected);
        const plat::CmdUI ui = host().update_menu_item(QV_CMD_AUTOMATIC_LINER_REMOVAL);
        EXPECT_TRUE(ui.enabled());
        EXPECT_EQ(ui.check(), expected ? 1 : 0);
    }
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_KESSA).enabled());
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_VANTLE2D).enabled());
    EXPECT_TRUE(host().update_menu_item(QV_CMD_UNIT_SYSTEM_SUMMARY).enabled());
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_PROPERTIES).enabled());
    // The same command was enabled one line earlier, so the removed provider alone explains the
    // change.
    app->dialogs().properties.properties_import = nullptr;
    EXPECT_FALSE(host().update_menu_item(QV_CMD_IMPORT_PROPERTIES).enabled());
}

// The properties in use: the materials of the material regions in the
// model's stages, the liners and composite liners of the analysis mesh's
// liner elements in those stages, the bolts', joints' and interfaces'
// properties, and what the used composites and interfaces are made of.
TEST_F(DocumentCommandsTest, CollectsThePropertiesTheModelUses) {
    start();
    // Three stages, so a liner present just at stage index 5 lies beyond the model and must not
    // count.
    doc().GetSettings()->analysis().SetNumStages(3);
    CModelData& t = tables();
    t.composite_properties[5].SetCompositeType(6);
    // Layers 0 to 3 use liners 3, 4, 5 and 6, and joint 7 is added below. These numbers overlap
    // with nothing else here, so each index in the results has one source.
    for (int i = 0; i < 4; ++i) t.composite_properties[5].SetLinerPropertyIndex(i, 3 + i);
    t.composite_properties[5].SetJointPropertyIndex(0, 7);
    // No liner element refers to composite 1, so neither it nor its liner 11 may appear in the
    // results.
    t.composite_properties[1].SetCompositeType(1);  // not in use
    t.composite_properties[1].SetLinerPropertyIndex(0, 11);
    // An interface property brings two joints, 8 and 9, and liner 10 between them.
    t.structural_properties[2].SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
    t.structural_properties[2].SetJointPropertyIndex(0, 8);
    t.structural_properties[2].SetLinerPropertyIndex(0, 10);
    t.structural_properties[2].SetJointPropertyIndex(1, 9);

    auto* mesh = new CStageMesh(&manager());
    // Three cells in a row give four nodes along the bottom, node(0) to node(3), enough for three
    // liner elements end to end.
    const auto nodes = model_mesh_test::AddQuadGrid(*mesh, {500000.0, 4500000.0}, 3, 1);
    const auto node = [&](int i) { return nodes[std::size_t(i)][0]; };
    std::array<std::uint8_t, kStageCount> always{}, late{};
    always.fill(1);
    late[5] = 1;
    const std::array<int, 4> layers{-1, -1, -1, -1};
    // Plain liner numbers count from 1, so property 2 marks liner 1. The composite below is given
    // as the offset plus 5 and marks composite 5. Property 13 would mark liner 12, were its
    // element not confined to stage index 5.
    ASSERT_GT(mesh->AddLinerRecord(1, node(0), node(1), always.data(), 2, layers, 0), 0);
    ASSERT_GT(mesh->AddLinerRecord(2, node(1), node(2), always.data(), kCompositeLinerOffset + 5, layers, 0), 0);
    ASSERT_GT(mesh->AddLinerRecord(3, node(2), node(3), late.data(), 13, layers, 0), 0);  // after the last stage
    manager().add_entity(mesh, false);
    auto regions = std::make_unique<CMaterialMesh>();
    // Material numbers in the mesh count from 1 as well: the 3 here marks material 2.
    model_mesh_test::AddLooseTriangle(*regions, {0, 0}, {1, 0}, {0, 1}, 3);
    // The regions are moved into the document, so the local pointer is empty from here on.
    doc().TakeMeshes(mesh, std::move(regions), nullptr);

    // The list for bolts is given 20 places below, so 19 is the last that fits and 25 must be
    // passed over without writing past the end.
    for (const int property : {19, 25}) {
        auto bolt = std::make_unique<CSupport_Bolts>();
        bolt->SetPropertyIndex(property);
        manager().add_entity(bolt.release(), false);
    }
    // Takes the joint by its base type, so that the structural interface can go through the same
    // steps. Three vertices make two segments, numbered 1 and 2 here, and both get the property.
    const auto add_joint = [&](std::unique_ptr<CBound_Joint> joint, int property) {
        for (const double x : {0.0, 1.0, 2.0}) {
            CPolyVertex v;
            v.x = 500000.0 + x;
            v.y = 4500010.0;
            joint->append_vertex(v);
        }
        joint->SetSegmentProperty(1, property);
        joint->SetSegmentProperty(2, property);
        // release() hands the object to the manager; the local pointer no longer owns it.
        manager().add_entity(joint.release(), false);
    };
    add_joint(std::make_unique<CBound_Joint>(), 4);
    // The 2 is an index into the structural properties, not the joints, so joint 2 must stay
    // unmarked.
    add_joint(std::make_unique<CEnt_StructuralInterface>(), 2);

    CQuarvelDoc::UsedProperties used;
    used.materials.assign(41, 1);  // filled before: cleared first
    // The caller fixes the length of each list, and that length bounds the indices that can be
    // marked.
    for (auto* list : {&used.joints, &used.bolts, &used.liners, &used.composites, &used.structurals})
        list->assign(20, 0);
    doc().CollectUsedProperties(used);
    // Turns flags into the indices that are set, so {0, 0, 1} becomes {2} and a failure prints
    // readable numbers.
    const auto marked = [](const std::vector<std::uint8_t>& list) {
        std::vector<int> indices;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]) indices.push_back(int(i));
        return indices;
    };
    EXPECT_EQ(marked(used.materials), std::vector<int>{2});
    // Liner 1 comes from the plain element, 3 to 6 from composite 5, and 10 from the interface.
    // Liners 11 and 12 are missing because composite 1 is unused and the late element is beyond
    // the last stage.
    EXPECT_EQ(marked(used.liners), (std::vector<int>{1, 3, 4, 5, 6, 10}));
    EXPECT_EQ(marked(used.composites), std::vector<int>{5});
    // Joint 4 is the joint boundary's own property, 7 comes from composite 5, and 8 and 9 from the
    // interface.
    EXPECT_EQ(marked(used.joints), (std::vector<int>{4, 7, 8, 9}));
    EXPECT_EQ(marked(used.bolts), std::vector<int>{19});
    EXPECT_EQ(marked(used.structurals), std::vector<int>{2});
}

}  // namespace
