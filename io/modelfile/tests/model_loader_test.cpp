#include "io/modelfile/model_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_service.h"
#include "io/modelfile/tests/model_file_context_fixture.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace model_file_test;

namespace {

// A reader whose model data a test can change after the read, to give the
// loader what a file of another program version or with other sections
// would have given.
class EditableReader : public CModelFileReader {
public:
    EditableReader(std::string text, GKT_Units* units) : CModelFileReader(std::move(text), "model.fea", units) {}
    CFileGroundwaterValues& groundwater() { return groundwater_; }
    CFileLoadingRecord& loading() { return loading_; }
    CFileAnalysisValues& analysis() { return analysis_; }
    CFileModelValues& model() { return model_; }
    std::vector<CMaterialProperties>& materials() { return materials_; }
    std::vector<CBoltProperties>& bolts() { return bolts_; }
};

std::string Fixture(const std::string& name) { return FileText(fs::path(QUARVEL_TEST_DATA) / name); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The text as a file of an older program version: the version relabelled
// and the liner rows left out, since their layout changed at 5.9 and a
// current row is no row of an older file.
std::string AsOlderFile(std::string text, const std::string& version) {
    text = Replaced(text, "program version:\r\n6.001", "program version:\r\n" + version);
    const std::size_t at = text.find("\r\nliner properties:\r\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.erase(at, text.find("\r\n\r\n", at + 2) - at);
    return text;
}

// The fixture without a mesh read into a new document after the change;
// the document's settings after the load.
template <class Change>
void LoadUnmeshed(TestContext& context, Change&& change, const std::string& text = Fixture("unmeshed_model.fea")) {
    GKT_Units units(kUnitsMetricMPa);
    EditableReader reader(text, &units);
    CStageMesh mesh(&context.GetEntityManager());
    CModelLoader loader(context.GetEntityManager());
    ASSERT_TRUE(loader.ReadModel(mesh, reader, nullptr, false)) << reader.GetErrorText();
    change(reader);
    EXPECT_FALSE(loader.TakeModel(mesh, reader, &context.units));
}

}  // namespace

// The conversions from what a file gives to the document's settings.
TEST(ModelLoader, ConvertsTheFilesCodesAsTheCases) {
    struct Word {
        const char* word;
        int method;
    };
    for (const Word& c : {Word{"Total", 2}, Word{"Pressure", 3}, Word{"Pore", 4}, Word{"Finite", 5},
                          Word{"piezometric", 0}, Word{"", 0}}) {
        TestContext context;
        LoadUnmeshed(context, [&](EditableReader& r) { r.groundwater().method_word = c.word; });
        EXPECT_EQ(context.GetProjectSettings().groundwater().method, c.method) << c.word;
    }

    struct Split {
        int mode;
        double first;
        bool on;
    };
    for (const Split& c : {Split{-1, 1.0, false}, Split{-1, 0.5, true}, Split{1, 1.0, true}, Split{0, 0.5, false}}) {
        TestContext context;
        LoadUnmeshed(context, [&](EditableReader& r) {
            r.loading().load_split_mode = c.mode;
            r.loading().load_split[0] = c.first;
        });
        EXPECT_EQ(context.GetProjectSettings().loading().IsLoadSplit(), c.on) << c.mode << " " << c.first;
    }

    struct Function {
        int index;
        int model;
    };
    for (const Function& c : {Function{1, CHydraulicProperty::kCustom}, Function{3, CHydraulicProperty::kSimple},
                              Function{2, CHydraulicProperty::kSimple}, Function{-1, CHydraulicProperty::kSimple}}) {
        TestContext context;
        LoadUnmeshed(context, [&](EditableReader& r) {
            r.groundwater().user_functions.resize(2);
            CHydraulicProperty hydraulic = r.materials()[0].GetHydraulic();
            hydraulic.model = CHydraulicProperty::kCustom;
            hydraulic.function_index = c.index;
            r.materials()[0].SetHydraulic(hydraulic);
        });
        const CHydraulicProperty loaded = context.GetProjectSettings().model_data().materials[0].GetHydraulic();
        EXPECT_EQ(loaded.model, c.model) << "function " << c.index;
    }

    struct Solver {
        int file;
        int settings;
    };
    for (const Solver& c : {Solver{0, CAnalysisSettings::kSolverConjugateGradient},
                            Solver{1, CAnalysisSettings::kSolverJacobiConjugateGradient},
                            Solver{2, CAnalysisSettings::kSolverGauss}}) {
        TestContext context;
        LoadUnmeshed(context, [&](EditableReader& r) { r.analysis().solver = c.file; });
        EXPECT_EQ(context.GetProjectSettings().analysis().GetSolverType(), c.settings) << "file code " << c.file;
    }

    // A switch the file gives as 2 is on; the unit system by its name, Metric
    // MPa for none; the stages and their names from the file; the
    // piezometric line with its number and vertices.
    TestContext context;
    LoadUnmeshed(context, [](EditableReader& r) {
        r.materials()[0].staged_piezo = 2;
        r.analysis().unit_system_name.clear();
    });
    const CProjectSettings& settings = context.GetProjectSettings();
    EXPECT_EQ(settings.model_data().materials[0].staged_piezo, 1);
    EXPECT_EQ(context.units.get_system(), kUnitsMetricMPa);
    EXPECT_EQ(settings.analysis().GetStageCount(), 3);
    EXPECT_EQ(settings.analysis().GetStageNames().size(), 3u);
    EXPECT_EQ(settings.analysis().GetAnalysisType(), CAnalysisSettings::kAxisymmetric);
    std::vector<CPiezometricLineEntity*> lines;
    for (CEntity* entity : context.GetEntityManager().entities())
        if (entity->get_type_code() == kTypePiezometricLine) lines.push_back(static_cast<CPiezometricLineEntity*>(entity));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetNumber(), 2);
    ASSERT_EQ(lines[0]->get_vertex_count(), 2);
    EXPECT_EQ(lines[0]->get_vertex(0).x, 500000.125);
    EXPECT_EQ(lines[0]->get_vertex(1).y, 4500010.7);

    TestContext named;
    LoadUnmeshed(named, [](EditableReader&) {});
    EXPECT_EQ(named.units.get_system(), kUnitsImperialPsi);
}

// Older files: a quadratic mesh with the linear element type of a file
// before 5.9 turns it quadratic (only with a mesh), and an older bolt row
// removed in its install stage is removed one stage later.
TEST(ModelLoader, ConvertsTheFilesOfOlderVersions) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext saved(model);
    TempFolder folder;
    ASSERT_TRUE(CModelFileService(saved).WriteModelFile(folder / "tunnel.fea", false));
    const std::string meshed = AsOlderFile(FileText(folder / "tunnel.fea"), "5.8");

    struct Case {
        const char* name;
        std::string text;
        int element_type;
        int expected;
    };
    const std::string unmeshed = AsOlderFile(Fixture("unmeshed_model.fea"), "5.8");
    const std::vector<Case> cases = {
        {"6-noded, T3", meshed, kSettingsElementT3, kSettingsElementT6},
        {"6-noded, Q4", meshed, kSettingsElementQ4, kSettingsElementQ8},
        {"6-noded, T6", meshed, kSettingsElementT6, kSettingsElementT6},
        {"no mesh, T3", unmeshed, kSettingsElementT3, kSettingsElementT3},
        {"6.001, T3", FileText(folder / "tunnel.fea"), kSettingsElementT3, kSettingsElementT3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context;
        GKT_Units units(kUnitsMetricMPa);
        EditableReader reader(c.text, &units);
        auto mesh = std::make_unique<CStageMesh>(&context.GetEntityManager());
        CModelLoader loader(context.GetEntityManager());
        ASSERT_TRUE(loader.ReadModel(*mesh, reader, nullptr, false)) << reader.GetErrorText();
        reader.model().element_type = c.element_type;
        CBoltRow row;
        row.install_stage = 2;
        row.remove_stage = 2;
        row.first = {500010.0, 4500020.0};
        row.second = {500012.5, 4500021.25};
        reader.AddBoltRow(row);
        row.install_stage = 1;
        reader.AddBoltRow(row);
        if (loader.TakeModel(*mesh, reader, &context.units)) mesh.release();
        EXPECT_EQ(context.GetProjectSettings().model_data().element_type, c.expected);
        std::vector<CSupport_Bolts*> bolts;
        for (CEntity* entity : context.GetEntityManager().entities())
            if (entity->get_type_code() == kTypeBolt) bolts.push_back(static_cast<CSupport_Bolts*>(entity));
        if (reader.GetProgramVersion() >= 5.9) {
            EXPECT_TRUE(bolts.empty());
            continue;
        }
        ASSERT_EQ(bolts.size(), 2u);
        EXPECT_EQ(bolts[0]->GetInstallStage(), 2);
        EXPECT_EQ(bolts[0]->GetRemoveStage(), 3);
        EXPECT_EQ(bolts[1]->GetRemoveStage(), 2);
        EXPECT_EQ(bolts[0]->get_vertex(1).x, 500012.5);
    }
}

// Importing the property tables of a file with other stages copies the
// stages both have, leaves the rest of the document alone and switches the
// liner and joint stage factors off, with a note.
TEST(ModelLoader, ImportsThePropertiesOfAFileWithOtherStages) {
    for (const int file_stages : {12, 10}) {
        SCOPED_TRACE(file_stages);
        TestContext context;
        CProjectSettings& settings = context.GetProjectSettings();
        settings.analysis().SetNumStages(10);
        settings.analysis().SetTitle("document");
        CModelData& data = settings.model_data();
        data.liners[0].staged = 1;
        data.joints[0].staged_slip = 1;
        data.materials[0].stage_factors[4] = data.materials[0].stage_factors[11] = {};
        data.materials[0].stage_factors[4].factors[0] = 7.0;
        data.materials[0].stage_factors[11].factors[0] = 7.0;
        const std::size_t entities = context.GetEntityManager().entities().size();
        // A file of that many stages, its properties staged.
        TestContext source;
        source.GetProjectSettings().analysis().SetNumStages(file_stages);
        CModelData& written = source.GetProjectSettings().model_data();
        written.liners[0].staged = 1;
        written.joints[0].staged_slip = 1;
        written.materials[0].stage_factors_on = 1;
        written.materials[0].stage_factors[4].factors[0] = 3.0;
        TempFolder folder;
        ASSERT_TRUE(CModelFileService(source, folder.path()).WriteModelFile(folder / "properties.fea", false));
        GKT_Units units(kUnitsMetricMPa);
        CModelFileReader reader(FileText(folder / "properties.fea"), "properties.fea", &units);
        CModelLoader loader(context.GetEntityManager());
        ASSERT_TRUE(loader.ImportProperties(reader, true, true, true, true)) << reader.GetErrorText();
        EXPECT_EQ(data.materials[0].stage_factors[4].factors[0], reader.GetMaterialEntry(0).stage_factors[4].factors[0]);
        EXPECT_EQ(data.materials[0].stage_factors[11].factors[0], 7.0);
        EXPECT_EQ(settings.analysis().GetStageCount(), 10);
        EXPECT_EQ(settings.analysis().GetTitle(), "document");
        EXPECT_EQ(context.GetEntityManager().entities().size(), entities);
        const bool other = file_stages != 10;
        EXPECT_EQ(data.liners[0].staged, other ? 0 : reader.GetLinerEntry(0).staged);
        EXPECT_EQ(data.joints[0].staged_slip, other ? 0 : reader.GetJointEntry(0).staged_slip);
        EXPECT_EQ(loader.GetNotes().size(), other ? 1u : 0u);
    }
}

// A file before 5.9 gives its boundaries as "geometry info" rows: each row a
// vertex with the points of its segment after it, a boundary ending at a
// row with an end mark; a row without its comma ends the rows. The loader
// makes them the document's boundaries, numbered per kind.
TEST(ModelLoader, AnOlderFilesGeometryRowsBecomeItsBoundaries) {
    const std::string rows =
        "geometry info:\r\n"
        "# external (seven values), the excavation (eight) and a joint (nine)\r\n"
        "0 0 500000.0,4500000.0 0 1 0\r\n"
        "0 0 500100.0,4500000.0 1 0 0\r\n"
        "500100.0,4500030.5\r\n"
        "0 0 500100.0,4500060.0 0 0 0\r\n"
        "0 1 500000.0,4500060.0 0 0 0\r\n"
        "1 0 500040.0,4500020.0 0 0 0 0\r\n"
        "1 0 500060.0,4500020.0 0 0 0 0\r\n"
        "1 1 500050.0,4500040.25 0 0 0 0\r\n"
        "2 1 500010.0,4500010.0 0 0 0 0 9\r\n"
        "2 1 500020.0 4500010.0 0 0 0 0\r\n";
    std::string text = AsOlderFile(Fixture("unmeshed_model.fea"), "5.8");
    text = Replaced(text, "\r\npiezos:", "\r\n" + rows + "\r\npiezos:");
    GKT_Units units(kUnitsMetricMPa);
    TestContext context;
    EditableReader reader(text, &units);
    CStageMesh mesh(&context.GetEntityManager());
    CModelLoader loader(context.GetEntityManager());
    ASSERT_TRUE(loader.ReadModel(mesh, reader, nullptr, false)) << reader.GetErrorText();
    ASSERT_EQ(reader.GetBoundaryCount(), 3);
    EXPECT_EQ(reader.GetBoundaryKind(0), CBoundaryTable::kExternal);
    EXPECT_EQ(reader.GetBoundaryEndCondition(0), 0);
    EXPECT_EQ(reader.GetBoundaryEndCondition(1), 1);
    EXPECT_EQ(reader.GetBoundaryEndCondition(2), 9);
    EXPECT_EQ(reader.GetBoundaryVertexCount(0), 5);
    EXPECT_EQ(reader.GetBoundaryVertexRecord(0, 0)->selected, 1);
    EXPECT_EQ(reader.GetBoundaryVertexRecord(0, 1)->point_count, 1);
    EXPECT_EQ(reader.GetBoundaryVertexRecord(0, 2)->number, 0);
    loader.TakeModel(mesh, reader, &context.units);

    std::map<int, std::vector<CQuarvelMeshablePoly*>> boundaries;
    for (CEntity* entity : context.GetEntityManager().entities()) {
        const int type = entity->get_type_code();
        if (type == kTypeExternal || type == kTypeExcavation || type == kTypeJoint)
            boundaries[type].push_back(static_cast<CQuarvelMeshablePoly*>(entity));
    }
    ASSERT_EQ(boundaries[kTypeExternal].size(), 1u);
    ASSERT_EQ(boundaries[kTypeExcavation].size(), 1u);
    ASSERT_EQ(boundaries[kTypeJoint].size(), 1u);
    const CQuarvelMeshablePoly& external = *boundaries[kTypeExternal][0];
    ASSERT_EQ(external.get_vertex_count(), 4);
    EXPECT_EQ(external.get_vertex(3).y, 4500060.0);
    EXPECT_EQ(external.get_segment_points(1).get_count(), 1u);
    EXPECT_EQ(boundaries[kTypeExcavation][0]->get_vertex(2).y, 4500040.25);
    EXPECT_EQ(static_cast<CBound_Joint*>(boundaries[kTypeJoint][0])->GetEndCondition(), 9);
}

// The geometry rows end such a file and have no count: the file read to its
// end ends inside a boundary or a vertex's points only when it was cut.
TEST(ModelLoader, AnOlderFileCutInsideItsGeometryRowsIsRefused) {
    const std::string head = "geometry info:\r\n0 0 500000.0,4500000.0 0 1 0\r\n";
    struct Case {
        const char* what;
        std::string rows;
        const char* expected;  // empty: the file reads
    };
    const Case cases[] = {
        {"inside a boundary", head, "expected the rest of the boundary's vertex rows, found the end of the file"},
        {"inside a vertex's points", head + "0 0 500100.0,4500000.0 1 0 0\r\n",
         "expected the discretization point \"x,y\" of a vertex row, found the end of the file"},
        {"after a boundary's last row",
         head + "0 0 500100.0,4500000.0 1 0 0\r\n500100.0,4500030.5\r\n0 1 500000.0,4500060.0 0 0 0\r\n", ""},
    };
    const std::string text = AsOlderFile(Fixture("unmeshed_model.fea"), "5.8");
    const std::size_t piezos = text.find("\r\npiezos:");
    ASSERT_NE(piezos, std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GKT_Units units(kUnitsMetricMPa);
        TestContext context;
        EditableReader reader(text.substr(0, piezos + 2) + c.rows, &units);
        CStageMesh mesh(&context.GetEntityManager());
        CModelLoader loader(context.GetEntityManager());
        const bool read = loader.ReadModel(mesh, reader, nullptr, false);
        EXPECT_EQ(read, *c.expected == '\0') << reader.GetErrorText();
        if (!read) EXPECT_NE(reader.GetErrorText().find(c.expected), std::string::npos) << reader.GetErrorText();
    }
}

// The bolt records as the file's program version gives them: the residual
// capacity of older end-anchored and Swellex rows in the shared field, the
// values that came with 5.9 only from such files, and the switches that
// are on only at exactly 1.
TEST(ModelLoader, TakesTheBoltRecordsAsTheirVersionGivesThem) {
    struct Case {
        const char* version;
        int type;
        double fully_bonded;  // the shared residual capacity after the load
        double own;           // the type's own field after the load
        double bond_length;
    };
    const Case cases[] = {
        {"6.001", kBoltEndAnchored, 0.0, 0.2, 3.5},
        {"5.8", kBoltEndAnchored, 0.0, 0.2, 0.0},
        {"5.03", kBoltEndAnchored, 0.2, 0.0, 0.0},
        {"5.03", kBoltSwellex, 0.2, 0.0, 0.0},
        {"5.03", kBoltTieback, 0.0, 0.2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " type " + std::to_string(c.type));
        TestContext context;
        CBoltProperties& document = context.GetProjectSettings().model_data().bolts[0];
        document.residual_end_anchored = document.residual_swellex = document.residual_fully_bonded = 0.0;
        document.bond_length = 0.0;
        const std::string fixture = Fixture("unmeshed_model.fea");
        const std::string text = std::string(c.version) == "6.001" ? fixture : AsOlderFile(fixture, c.version);
        LoadUnmeshed(
            context,
            [&](EditableReader& r) {
                CBoltProperties& b = r.bolts()[0];
                b.bolt_type = c.type;
                b.residual_fully_bonded = 0.0;
                (c.type == kBoltSwellex ? b.residual_swellex : b.residual_end_anchored) = 0.2;
                b.bond_length = 3.5;
                b.face_plates = 2;
                b.pull_force_on = 2;
                b.bulges_on = 1;
            },
            text);
        const CBoltProperties& loaded = context.GetProjectSettings().model_data().bolts[0];
        EXPECT_EQ(loaded.residual_fully_bonded, c.fully_bonded);
        EXPECT_EQ(c.type == kBoltSwellex ? loaded.residual_swellex : loaded.residual_end_anchored, c.own);
        EXPECT_EQ(loaded.bond_length, c.bond_length);
        EXPECT_EQ(loaded.face_plates, 0);
        EXPECT_EQ(loaded.pull_force_on, 1);
        EXPECT_EQ(loaded.bulges_on, std::string(c.version) == "6.001" ? 1 : 0);
    }
}
