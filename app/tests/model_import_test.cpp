// The sibling programs' models imported through test importers: the Kessa
// import's options, what cannot be opened or converted, the order in which
// the document asks the importer and meshes, what the commit leaves, and
// the import commands' File Open filter.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/model_importers.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/model_doc_fixture.h"
#include "framework/core/point_list.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/mesh_records.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "mesh/model/tests/hand_meshes.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/project_settings.h"
#include "plat/docview.h"
#include "platform/testing/fake_frame_host.h"

namespace fs = std::filesystem;

namespace {

using Options = CAnalysisDialogs::KessaImportOptions;
using Calls = std::vector<std::string>;

// The offsets move the model far from the origin. They are whole numbers, so sums such as at(40,
// 20) = (500040, 4500020) are exact in a double, and a test can take the offset off again and
// compare with == 20.0.
constexpr double kX = 500000.0, kY = 4500000.0;
DPoint at(double x, double y) { return {kX + x, kY + y}; }
constexpr plat::Colour kClayColour = 0x204080;

// What the test importers do, and what they were asked in order.
struct KessaScript {
    // ReadWaterMethod gives this back, and Import looks at it too, to decide whether the model
    // brings its own element count.
    int water_method = 0;
    bool opens = true;
    bool imports = true;
    bool loads = false;
    bool load_vertex_changes = false;
    bool mesh_file_reads = true;
    // kMeshElementQ4 makes the reader build quads; with any other value it builds triangles.
    int mesh_file_elements = kMeshElementT3;
    // Stays 0 when no mesh file was read, so the check that a generated mesh has a different count
    // still holds for such cases.
    int mesh_file_element_count = 0;  // what the reader made
    Calls calls;
};

// A 40 by 20 exterior whose cells are all material 2; its ground surface is
// the top side.
class TestKessaImporter : public CKessaImporterLink {
public:
    // The script is held by reference, so what a test sets in it after installing the import still
    // takes effect, and the calls outlive this importer.
    TestKessaImporter(KessaScript& script, CQuarvelDoc& doc) : s_(script), doc_(doc) {}
    bool Import(CStageMesh& mesh) override {
        // Noted before the refusal is looked at, so a refused import still appears in the calls.
        s_.calls.push_back("import");
        if (!s_.imports) return false;
        // Its vertices are the nodes of the groundwater mesh's boundary.
        EnterBoundary(doc_.get_entity_manager(), std::make_unique<CBound_External>(),
                      {at(0, 0), at(10, 0), at(20, 0), at(30, 0), at(40, 0), at(40, 10), at(40, 20), at(30, 20),
                       at(20, 20), at(10, 20), at(0, 20), at(0, 10)});
        CProjectSettings& settings = *doc_.GetSettings();
        settings.analysis().SetTitle("Slope");
        // Not the solver's own: the strength reduction's settings are told apart.
        settings.analysis().SetAutoSRF(false);
        // These two values are what the commit test looks for in the solver's own tolerance and
        // iterations when strength reduction is chosen: 0.005 and 800.
        settings.analysis().SetToleranceSRF(0.005);
        settings.analysis().SetMaxIterationsSRF(800);
        // Index 1 holds material 2, the one both triangles below use; the commit test expects this
        // colour from GetFillColour(2).
        settings.model_data().materials.at(1).colour = kClayColour;
        // 60 differs from the 100 the meshing test enters in the dialog, so the count left in the
        // settings tells whether the model's or the user's was used.
        if (s_.water_method == CGroundwaterSettings::kFiniteElement)
            settings.model_data().approximate_element_count = 60;
        const int a = mesh.AddNode(at(0, 0).x, at(0, 0).y, true, false);
        const int b = mesh.AddNode(at(40, 0).x, at(40, 0).y, true, false);
        const int c = mesh.AddNode(at(40, 20).x, at(40, 20).y, true, false);
        const int d = mesh.AddNode(at(0, 20).x, at(0, 20).y, true, false);
        // The rectangle is cut along the diagonal from (0, 0) to (40, 20). The point (30, 5) that
        // the meshing test probes lies below it, where the diagonal is at y = 15, and so in this
        // first triangle.
        mesh.AddTriangle3(a, b, c, 2, false);
        mesh.AddTriangle3(a, c, d, 2, false);
        return true;
    }
    // Not noted in the calls, so the expected lists say nothing of when or how often the document
    // asks.
    bool HasLoads() const override { return s_.loads; }
    // Puts a vertex at (25, 20), where a load ends, into the exterior that Import entered, so
    // Import must have run first. True means the boundary changed, which makes the document mesh a
    // model afresh even if it had taken the file's mesh.
    bool AddLoadVertices(bool mesh_imported) override {
        s_.calls.push_back(mesh_imported ? "load vertices on a mesh" : "load vertices");
        if (!s_.load_vertex_changes) return false;
        auto* external = dynamic_cast<CPolyLine*>(doc_.GetExternalBoundary());
        const int n = external->get_vertex_count();
        const DPoint load_end = at(25, 20);
        for (int i = 0; i < n; ++i) {
            const DPoint a = external->get_vertex_point(i), b = external->get_vertex_point((i + 1) % n);
            // Only a top segment with the load's end strictly inside it passes. From (30, 20) to
            // (20, 20) the product is 5 * -5 = -25, so the vertex goes in at index 8, between
            // them. Once it is there, both neighbouring segments give 0 and are skipped, so a
            // second call adds no duplicate and returns false.
            if (a.y != load_end.y || b.y != load_end.y || (a.x - load_end.x) * (b.x - load_end.x) >= 0) continue;
            CPolyVertex vertex;
            vertex.x = load_end.x;
            vertex.y = load_end.y;
            external->insert_vertex(i + 1, vertex);
            return true;
        }
        return false;
    }
    // The top side from left to right, given by its two corners only; nodes between them have to
    // be found by lying on the line.
    bool GetGroundSurfacePoints(CPointList& points) const override {
        s_.calls.push_back("ground surface");
        points = {at(0, 20), at(40, 20)};
        return true;
    }
    // Runs down the left side, along the base and up the right side. It shares both its ends with
    // the ground surface, so the top corners belong to both lines; the meshing test expects them
    // pinned.
    bool GetLowerBoundaryPoints(CPointList& points) const override {
        s_.calls.push_back("lower boundary");
        points = {at(0, 20), at(0, 0), at(40, 0), at(40, 20)};
        return true;
    }
    // The entry tells whether a mesh was there: loads are applied with a null mesh when the model
    // was not meshed.
    void ApplyLoads(CStageMesh* mesh) override { s_.calls.push_back(mesh ? "loads on the mesh" : "loads"); }
    void ShowUnsupportedWarning(bool restraints_wait) override {
        s_.calls.push_back(restraints_wait ? "warning, the restraints waiting" : "warning");
    }

private:
    KessaScript& s_;
    CQuarvelDoc& doc_;
};

// The file's groundwater mesh: 4 by 2 cells of 10 over the exterior.
class TestGwMeshReader : public CKessaGwMeshReaderLink {
public:
    // The reader fills the caller's mesh in place and keeps the midside choice until ApplyToMesh.
    TestGwMeshReader(KessaScript& script, CStageMesh& mesh, bool midside)
        : s_(script), mesh_(mesh), midside_(midside) {}
    bool Read(const fs::path& path) override {
        // Only the file name is noted, so the expected calls do not depend on the test's folder.
        s_.calls.push_back("read " + path.filename().string());
        if (!s_.mesh_file_reads) return false;
        if (s_.mesh_file_elements == kMeshElementQ4) {
            model_mesh_test::AddQuadGrid(mesh_, at(0, 0), 4, 2, 10.0);
        } else {
            // node[i][j] is the node at (10 * i, 10 * j): 5 columns by 3 rows, 15 nodes. The 12 on
            // the outline are added with true as the third argument, the 3 inside with false, and
            // the 12 coincide with the vertices Import gives the exterior.
            std::vector<std::vector<int>> node(5, std::vector<int>(3));
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 2; ++j)
                    node[i][j] = mesh_.AddNode(at(10 * i, 10 * j).x, at(10 * i, 10 * j).y,
                                               i == 0 || i == 4 || j == 0 || j == 2, false);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 2; ++j) {
                    // Each cell is cut along its rising diagonal, which gives 16 triangles. Their
                    // material is 1 where Import's cells have 2, so the probe at (30, 5) shows
                    // that the regions took the model's material and not this mesh's.
                    mesh_.AddTriangle3(node[i][j], node[i + 1][j], node[i + 1][j + 1], 1, false);
                    mesh_.AddTriangle3(node[i][j], node[i + 1][j + 1], node[i][j + 1], 1, false);
                }
        }
        // Counted before ApplyToMesh; midside nodes add nodes but no elements, so the count still
        // fits the finished mesh.
        s_.mesh_file_element_count = mesh_.GetElementCount();
        return true;
    }
    void ApplyToMesh() override {
        s_.calls.push_back("groundwater conditions");
        // Turns the three-node triangles into six-node ones when asked to; the test on IsQuadratic
        // keeps a mesh that already has midside nodes from getting them twice.
        if (midside_ && !mesh_.IsQuadratic()) mesh_.GenerateMidsideNodes(nullptr);
    }

private:
    KessaScript& s_;
    CStageMesh& mesh_;
    bool midside_;
};

// Hands the same script to the importer and the mesh reader it makes, so the calls of all three
// fall into one list in the order they happened.
class TestKessaImport : public CKessaImportLink {
public:
    explicit TestKessaImport(KessaScript& script) : s_(script) {}
    int ReadWaterMethod(const fs::path&) override {
        s_.calls.push_back("water method");
        return s_.water_method;
    }
    std::unique_ptr<CKessaImporterLink> Open(const fs::path& path, CQuarvelDoc& document) override {
        s_.calls.push_back("open " + path.filename().string());
        // Null carries no reason with it, so the box that names the file comes from the program
        // and not from the importer. The Vantle2D import differs: it fills in an error text.
        if (!s_.opens) return nullptr;
        return std::make_unique<TestKessaImporter>(s_, document);
    }
    // Making a reader is not noted; the first trace of one is its "read" entry.
    std::unique_ptr<CKessaGwMeshReaderLink> MakeGwMeshReader(CStageMesh& mesh, bool add_midside_nodes) override {
        return std::make_unique<TestGwMeshReader>(s_, mesh, add_midside_nodes);
    }

private:
    KessaScript& s_;
};

struct VantleScript {
    bool opens = true;
    bool imports = true;
    Calls calls;
};

class TestVantleImporter : public CVantleImporterLink {
public:
    TestVantleImporter(VantleScript& script, CQuarvelDoc& doc) : s_(script), doc_(doc) {}
    bool Import() override {
        s_.calls.push_back("import");
        if (!s_.imports) return false;
        EnterBoundary(doc_.get_entity_manager(), std::make_unique<CBound_External>(),
                      {at(0, 0), at(30, 0), at(30, 30), at(0, 30)});
        doc_.GetSettings()->analysis().SetTitle("Frame");
        // This import is handed no mesh to put materials in, so it builds the regions from the
        // boundary itself; the commit test expects a material mesh afterwards.
        doc_.RebuildMaterialRegions();
        return true;
    }

private:
    VantleScript& s_;
    CQuarvelDoc& doc_;
};

class TestVantleImport : public CVantleImportLink {
public:
    explicit TestVantleImport(VantleScript& script) : s_(script) {}
    std::unique_ptr<CVantleImporterLink> Open(const fs::path& path, CQuarvelDoc& document,
                                              std::string& error) override {
        s_.calls.push_back("open " + path.filename().string());
        if (s_.opens) return std::make_unique<TestVantleImporter>(s_, document);
        // The text reaches the user word for word: the test of failed opens expects exactly this
        // box.
        error = "Error reading file. The file maybe corrupt or in use by another application";
        return nullptr;
    }

private:
    VantleScript& s_;
};

class ModelImportTest : public ModelDocFixture {
protected:
    ModelImportTest() : ModelDocFixture("model-import") {
        fs::create_directories(models);
        // The test importers never look at the content; the files only have to exist under the
        // right extensions.
        for (const char* name : {"slope.kes", "frame.vnt"}) std::ofstream(models / name) << "model\n";
    }
    ~ModelImportTest() override {
        // Imported models are modified: nothing asks at the end.
        if (started)
            for (plat::Document* d : app->model_template()->GetDocuments()) d->SetModifiedFlag(false);
    }

    // Without the dialog the function returns early and leaves any dialog installed before in
    // place, so a test that wants none has to call uninstall_kessa() first.
    void install_kessa(bool with_dialog = true) {
        app->dialogs().importers.kessa = std::make_unique<TestKessaImport>(kessa);
        if (!with_dialog) return;
        app->dialogs().analysis.kessa_import_options = [this](Options& options) {
            // Copied before the answer changes anything, so offered holds what the document
            // proposed, one entry for each time the dialog was shown.
            offered.push_back(options);
            // answer is read when the dialog runs, not when it is installed, so a test may replace
            // it at any time; an empty one returns false, which is Cancel.
            if (!answer) return false;
            answer(options);
            return true;
        };
    }
    // What the program composed taken away again.
    void uninstall_kessa() {
        app->dialogs().importers.kessa.reset();
        app->dialogs().analysis.kessa_import_options = nullptr;
    }
    void install_vantle() { app->dialogs().importers.vantle = std::make_unique<TestVantleImport>(vantle); }
    // Null means that no document was opened, whether the open failed, was refused or was
    // cancelled.
    CQuarvelDoc* open(const char* name) {
        return dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / name).string()));
    }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }

    const fs::path models = folder / "models";
    KessaScript kessa;
    VantleScript vantle;
    std::vector<Options> offered;
    // The user's changes before OK; empty: Cancel.
    std::function<void(Options&)> answer = [](Options&) {};
};

// The groundwater mesh is offered, and chosen, only for a finite-element
// groundwater model with its mesh file beside it (in any case); the other
// choices start as a new import starts them. Cancel opens nothing.
TEST_F(ModelImportTest, TheOptionsOfferTheGroundwaterMeshOnlyWhenTheModelHasOne) {
    start();
    install_kessa();
    // Each case is cancelled, so nothing opens and every round starts from the same state; the
    // options were copied before the answer, so they can still be checked.
    answer = nullptr;
    struct Case {
        const char* name;
        int water_method;
        const char* beside;
        bool offered;
    };
    const Case cases[] = {
        {"finite-element groundwater with its mesh file", CGroundwaterSettings::kFiniteElement, "slope.kgw", true},
        {"the mesh file in capitals", CGroundwaterSettings::kFiniteElement, "SLOPE.KGW", true},
        {"finite-element groundwater without a mesh file", CGroundwaterSettings::kFiniteElement, nullptr, false},
        {"a mesh file beside a model of piezometric lines", CGroundwaterSettings::kPiezometricLines, "slope.kgw",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings are removed so that no mesh file of an earlier case is left beside the
        // model; removing a file that is not there is no error.
        for (const char* name : {"slope.kgw", "SLOPE.KGW"}) fs::remove(models / name);
        if (c.beside) std::ofstream(models / c.beside) << "mesh\n";
        kessa.water_method = c.water_method;
        kessa.calls.clear();
        offered.clear();
        EXPECT_EQ(open("slope.kes"), nullptr);
        ASSERT_EQ(offered.size(), 1u);
        const Options& o = offered[0];
        EXPECT_EQ(o.groundwater_mesh_available, c.offered);
        EXPECT_EQ(o.import_groundwater_mesh, c.offered);
        EXPECT_TRUE(o.strength_reduction && o.generate_mesh && o.generate_boundary_conditions && o.add_midside_nodes);
        EXPECT_EQ(o.element_count, 800);
        // The water method may be read to fill in the options, but the model itself must not be
        // opened before OK: no call may begin with "open".
        for (const std::string& call : kessa.calls) EXPECT_EQ(call.rfind("open", 0), std::string::npos) << call;
        EXPECT_EQ(documents(), 1);
        EXPECT_TRUE(box_texts().empty());
    }
}

// Nothing opens when the import is not there, the file does not open or
// the importer gives up; the user hears why once, from whoever knows.
TEST_F(ModelImportTest, WhatCannotBeOpenedOrConvertedOpensNoDocument) {
    start();
    const std::string kessa_unavailable =
        "\"slope.kes\" is a Kessa model: importing Kessa models is not available in this version.";
    // The cases build on each other and must stay in this order. The third needs the first to have
    // removed the options dialog, the fifth needs the import installed by the fourth, and the last
    // needs the one before it in the same way.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* file;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"no Kessa import", [&] { uninstall_kessa(); }, "slope.kes", {kessa_unavailable}},
        {"no Vantle2D import", [&] { app->dialogs().importers.vantle.reset(); }, "frame.vnt",
         {"\"frame.vnt\" is a Vantle2D model: importing Vantle2D models is not available in this version."}},
        {"a Kessa import without its options dialog", [&] { install_kessa(false); }, "slope.kes", {kessa_unavailable}},
        {"a Kessa file that does not open",
         [&] {
             install_kessa();
             kessa.opens = false;
         },
         "slope.kes",
         {"Could not open the file \"" + (models / "slope.kes").string() + "\""}},
        {"a Kessa model the importer refuses",
         [&] {
             kessa.opens = true;
             kessa.imports = false;
         },
         "slope.kes",
         {}},
        {"a Vantle2D file that cannot be read",
         [&] {
             install_vantle();
             vantle.opens = false;
         },
         "frame.vnt",
         {"Error reading file. The file maybe corrupt or in use by another application"}},
        {"a Vantle2D model the importer refuses",
         [&] {
             vantle.opens = true;
             vantle.imports = false;
         },
         "frame.vnt",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(open(c.file), nullptr);
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(documents(), 1);
        // The empty document from the start is still there and got nothing from an importer that
        // gave up.
        EXPECT_EQ(doc().GetExternalBoundary(), nullptr);
    }
    // The calls of all cases together: one open that failed, then an open and a refused import.
    // "water method" is missing because no slope.kgw lies beside the model here; the cases without
    // an import or a dialog add nothing.
    EXPECT_EQ(kessa.calls, (Calls{"open slope.kes", "open slope.kes", "import"}));
    EXPECT_EQ(vantle.calls, (Calls{"open frame.vnt", "open frame.vnt", "import"}));
}

// The document meshes as chosen, or takes the file's groundwater mesh, and
// asks the importer for the restraints and the loads only once the model
// is meshed; a load that became a vertex of the file's mesh's boundaries
// has the model meshed afresh with the file's elements.
TEST_F(ModelImportTest, TheModelIsMeshedAsChosenBeforeItsRestraintsAndLoads) {
    start();
    install_kessa();
    // Stays there for all cases, which is why each begins with "water method", even those with
    // piezometric lines.
    std::ofstream(models / "slope.kgw") << "mesh\n";
    const int fe = CGroundwaterSettings::kFiniteElement, lines = CGroundwaterSettings::kPiezometricLines;
    // Which mesh the document should end with: none, the one the reader filled, or one the program
    // generated.
    enum MeshKind { kNone, kFilesMesh, kGenerated };
    struct Case {
        const char* name;
        int water_method;
        bool take_file, generate, conditions, midside;
        bool loads, vertex_changes, file_reads;
        int file_elements;
        Calls calls;  // after the open and the import
        MeshKind mesh;
        int element_type;
    };
    // The end of the sequence whenever there is a mesh and restraints are wanted: both boundary
    // lines are asked for before the loads go on.
    const Calls restrained_and_loaded = {"ground surface", "lower boundary", "loads on the mesh", "warning"};
    const auto then = [](Calls first, const Calls& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // The midside choice shows only where a mesh is made or read: the second row asks for midside
    // nodes but has no mesh, so its element type stays T3. In the row with a load vertex on the
    // file's mesh, the file's quads are given up, yet the new mesh keeps Q4 as its element type.
    const Case cases[] = {
        {"a mesh generated", lines, false, true, true, true, false, false, true, kMeshElementT3, restrained_and_loaded,
         kGenerated, kSettingsElementT6},
        // What needs no mesh comes in all the same; the restraints wait, and are said to.
        {"neither a mesh nor one generated", lines, false, false, true, true, false, false, true, kMeshElementT3,
         {"loads", "warning, the restraints waiting"}, kNone, kSettingsElementT3},
        {"neither a mesh nor restraints", lines, false, false, false, true, true, false, true, kMeshElementT3,
         {"load vertices", "loads", "warning"}, kNone, kSettingsElementT3},
        {"the file's mesh with midside nodes added", fe, true, false, true, true, false, false, true, kMeshElementT3,
         then({"read slope.kgw", "groundwater conditions"}, restrained_and_loaded), kFilesMesh, kSettingsElementT6},
        {"loads on the file's mesh", fe, true, false, true, false, true, false, true, kMeshElementQ4,
         then({"read slope.kgw", "groundwater conditions", "load vertices on a mesh"}, restrained_and_loaded),
         kFilesMesh, kSettingsElementQ4},
        {"a load vertex on the file's mesh", fe, true, false, true, false, true, true, true, kMeshElementQ4,
         then({"read slope.kgw", "groundwater conditions", "load vertices on a mesh"}, restrained_and_loaded),
         kGenerated, kSettingsElementQ4},
        {"a mesh file that cannot be read", fe, true, false, true, true, false, false, false, kMeshElementT3,
         {"read slope.kgw", "loads", "warning, the restraints waiting"}, kNone, kSettingsElementT3},
        {"loads on a mesh generated, no restraints", lines, false, true, false, true, true, true, true,
         kMeshElementT3, {"load vertices", "loads on the mesh", "warning"}, kGenerated, kSettingsElementT6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place: the installed import refers to this object, so it sees the reset
        // without being installed again.
        kessa = KessaScript{};
        kessa.water_method = c.water_method;
        kessa.loads = c.loads;
        kessa.load_vertex_changes = c.vertex_changes;
        kessa.mesh_file_reads = c.file_reads;
        kessa.mesh_file_elements = c.file_elements;
        // Refers to the current case, which is fine because the next round replaces the answer
        // before anything is opened.
        answer = [&c](Options& o) {
            o.import_groundwater_mesh = c.take_file;
            o.generate_mesh = c.generate;
            o.generate_boundary_conditions = c.conditions;
            o.add_midside_nodes = c.midside;
            // Neither the 800 the dialog offers nor the 60 of the imported model, so the count
            // found later shows its source.
            o.element_count = 100;
        };
        CQuarvelDoc* d = open("slope.kes");
        ASSERT_NE(d, nullptr);
        const Calls opened = {"water method", "open slope.kes", "import"};
        EXPECT_EQ(kessa.calls, then(opened, c.calls));
        EXPECT_TRUE(box_texts().empty());
        const CModelData& setup = d->GetSettings()->model_data();
        EXPECT_EQ(setup.element_type, c.element_type);
        CStageMesh* mesh = d->GetStageMesh();
        EXPECT_EQ(mesh != nullptr, c.mesh != kNone);
        if (c.mesh == kFilesMesh) {
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetElementCount(), kessa.mesh_file_element_count);
        }
        if (c.mesh != kNone) EXPECT_EQ(setup.mesh_type, kSettingsMeshUniform);
        if (c.mesh == kGenerated) {
            ASSERT_NE(mesh, nullptr);
            // A load vertex must have led to a new mesh, so its count may not be that of the mesh
            // that was read, 8 quads for that row.
            EXPECT_NE(mesh->GetElementCount(), kessa.mesh_file_element_count);
            // The user's 100 counts when the user chose to generate; a mesh made in place of the
            // file's takes the model's own 60.
            EXPECT_EQ(setup.approximate_element_count, c.take_file ? 60 : 100);
            int meshed_as = -1;
            // The type of the mesh itself is turned back into the settings' numbering, so that the
            // settings and the mesh are both checked against the case.
            ASSERT_TRUE(SettingsElementTypeFromMesh(mesh->GetElementType(), meshed_as));
            EXPECT_EQ(meshed_as, c.element_type);
        }
        if (mesh && c.conditions) {
            // The ground surface is free; the rest of the exterior, its
            // ends on the surface included, is pinned.
            std::set<int> surface, sides, corners;
            // Every node goes into at most one set; those neither on the top nor on a side go into
            // none. Comparing whole sets demands that each group is not empty and has a single
            // restraint type.
            for (int i = 4; i < mesh->GetNodeCount(); ++i) {
                const CMeshNode* node = mesh->GetNode(i);
                const double x = node->x() - kX, y = node->y() - kY;
                const bool top = y == 20.0, side = x == 0.0 || x == 40.0;
                if (top && side) corners.insert(node->GetRestraintType());
                else if (top) surface.insert(node->GetRestraintType());
                else if (side) sides.insert(node->GetRestraintType());
            }
            EXPECT_EQ(surface, std::set<int>{0});
            EXPECT_EQ(corners, std::set<int>{3});
            EXPECT_EQ(sides, std::set<int>{3});
        }
        // The regions take the file's materials.
        ASSERT_NE(d->GetMaterialMesh(), nullptr);
        // One entry for each stage is filled through the pointer, so the vector needs its full
        // size beforehand; the first stage is checked.
        std::vector<int> materials(kStageCount);
        ASSERT_TRUE(d->GetMaterialMesh()->GetMaterialsAtPoint(at(30, 5).x, at(30, 5).y, materials.data()));
        EXPECT_EQ(materials[0], 2);
        const auto* external = dynamic_cast<const CPolyLine*>(d->GetExternalBoundary());
        ASSERT_NE(external, nullptr);
        // The 12 vertices of the import, and one more when the load's end was put in at (25, 20).
        EXPECT_EQ(external->get_vertex_count(), c.vertex_changes ? 13 : 12);
        // A document that is still modified would ask about saving when closed.
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
    }
}

// A model taken is the opened document's first state, named as a project
// of this program still to be saved; its settings, the strength reduction
// chosen, and the colours of its materials on the file's mesh are there.
TEST_F(ModelImportTest, AnImportedModelIsCommittedAsTheDocumentOpened) {
    start();
    install_kessa();
    install_vantle();
    std::ofstream(models / "slope.kgw") << "mesh\n";
    kessa.water_method = CGroundwaterSettings::kFiniteElement;
    for (const bool strength_reduction : {true, false}) {
        SCOPED_TRACE(strength_reduction);
        // The other options stay as offered, so the file's mesh is taken in both rounds.
        answer = [strength_reduction](Options& o) { o.strength_reduction = strength_reduction; };
        CQuarvelDoc* d = open("slope.kes");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetTitle(), "slope.fez");
        EXPECT_TRUE(d->GetPathName().empty());
        EXPECT_TRUE(d->IsModified());
        ASSERT_EQ(d->get_undo_manager().entry_count(), 1);
        EXPECT_EQ(d->get_undo_manager().entry(0).action_name, "Open Document");
        EXPECT_EQ(documents(), 1) << "the untouched empty model gave way";
        // The solver takes the strength reduction's tolerance and iterations.
        const CAnalysisSettings& analysis = d->GetSettings()->analysis();
        // Fresh settings give the values to expect without strength reduction, so the importer's
        // 0.005 and 800 must not have reached the solver.
        const CAnalysisSettings defaults;
        EXPECT_EQ(analysis.GetTitle(), "Slope");
        EXPECT_EQ(analysis.IsStrengthReduction(), strength_reduction);
        // The importer set this to false, so true in the first round can only come from the
        // commit.
        EXPECT_EQ(analysis.IsAutoSRF(), strength_reduction);
        EXPECT_EQ(analysis.GetTolerance(), strength_reduction ? 0.005 : defaults.GetTolerance());
        EXPECT_EQ(analysis.GetMaxIterations(), strength_reduction ? 800 : defaults.GetMaxIterations());
        ASSERT_NE(d->GetStageMesh(), nullptr);
        EXPECT_EQ(d->GetStageMesh()->GetFillColour(2), kClayColour);
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
        kessa.calls.clear();
    }

    // The older Kessa formats take the same road, whatever the case of their extension.
    answer = [](Options& o) { o.import_groundwater_mesh = false; };
    // All three share the stem "slope", so slope.kgw lies beside them too and the water method is
    // still the first call. The open and the import are therefore at indices 1 and 2, which the
    // size check guards.
    for (const char* name : {"slope.ked", "slope.kep", "slope.IPT"}) {
        SCOPED_TRACE(name);
        std::ofstream(models / name) << "model\n";
        kessa.calls.clear();
        CQuarvelDoc* d = open(name);
        ASSERT_NE(d, nullptr);
        ASSERT_GE(kessa.calls.size(), 3u);
        EXPECT_EQ(kessa.calls[1], "open " + std::string(name));
        EXPECT_EQ(kessa.calls[2], "import");
        EXPECT_EQ(d->GetTitle(), "slope.fez");
        EXPECT_TRUE(d->GetPathName().empty());
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
    }

    // Left open and modified; the fixture's destructor clears the flag.
    CQuarvelDoc* frame = open("frame.vnt");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "frame.fez");
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->GetSettings()->analysis().GetTitle(), "Frame");
    EXPECT_EQ(frame->get_undo_manager().entry_count(), 1);
    EXPECT_NE(frame->GetMaterialMesh(), nullptr);
    EXPECT_TRUE(box_texts().empty());
}

// The import commands wait for their importers; each runs File Open once
// with the filter of its program's files, and File Open has its own filter
// again afterwards.
TEST_F(ModelImportTest, TheImportCommandsOpenTheSiblingsFilesForOneRun) {
    start();
    // Asks for the menu item's state afresh on every call, so it follows importers being removed
    // and installed during the test.
    const auto enabled = [this](unsigned id) { return host().update_menu_item(id).enabled(); };
    EXPECT_TRUE(enabled(QV_CMD_IMPORT_KESSA)) << "as composed";
    EXPECT_TRUE(enabled(QV_CMD_IMPORT_VANTLE2D)) << "as composed";
    uninstall_kessa();
    app->dialogs().importers.vantle.reset();
    EXPECT_FALSE(enabled(QV_CMD_IMPORT_KESSA));
    EXPECT_FALSE(enabled(QV_CMD_IMPORT_VANTLE2D));
    install_kessa(false);
    EXPECT_FALSE(enabled(QV_CMD_IMPORT_KESSA)) << "the options dialog is not there yet";
    install_kessa();
    install_vantle();
    EXPECT_TRUE(enabled(QV_CMD_IMPORT_KESSA));
    EXPECT_TRUE(enabled(QV_CMD_IMPORT_VANTLE2D));
    answer = nullptr;  // the Kessa options cancelled: the file stays unopened

    // Compared as exact strings, down to the closing bars: the Kessa command's filter ends with
    // two, this one and Vantle2D's with one.
    const std::string own =
        "All Quarvel Files (*.fea; *.fez)|*.fea;*.zip;*.fez|Kessa Files (*.kes; *.ked; *.kep; *.ipt)|"
        "*.kes;*.ked;*.kep;*.ipt|Vantle2D File Format (*.vnt)|*.vnt|All Files (*.*)|*.*|";
    struct Case {
        unsigned id;
        const char* file;
        const char* filter;
    };
    const Case cases[] = {
        {QV_CMD_IMPORT_KESSA, "slope.kes",
         "Kessa Files (*.kes; *.ked; *.kep; *.ipt)|*.kes;*.ked;*.kep;*.ipt|All Files (*.*)|*.*||"},
        {QV_CMD_IMPORT_VANTLE2D, "frame.vnt", "Vantle2D File Format (*.vnt)|*.vnt|All Files (*.*)|*.*|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // File Open is answered in advance, so the command runs through without a user; the
        // request it made is then the last in the list.
        dialogs.answer_files({models / c.file});
        host().command(c.id);
        ASSERT_FALSE(dialogs.file_requests().empty());
        EXPECT_EQ(dialogs.file_requests().back().filter, c.filter);
        // The second File Open is there only to show its filter; cancelled, it opens nothing and
        // leaves the counts below alone.
        dialogs.cancel_next_file();
        host().command(plat::ID_FILE_OPEN);
        EXPECT_EQ(dialogs.file_requests().back().filter, own);
    }
    EXPECT_EQ(offered.size(), 1u) << "the chosen Kessa file went to its import";
    EXPECT_EQ(vantle.calls, (Calls{"open frame.vnt", "import"}));
    // The Kessa file was cancelled at its options, and the Vantle2D model took the place of the
    // untouched empty document.
    EXPECT_EQ(documents(), 1);
}

}  // namespace
