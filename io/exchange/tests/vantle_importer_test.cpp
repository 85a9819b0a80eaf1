/*
 * Runs the Vantle2D importer against an in-memory document and checks what it leaves there:
 * boundaries, field stress, material strength, mesh, restraints, loads and message boxes. Two
 * fixtures and an unreadable path go through the document's own import, which also has to account
 * for undo steps; the other tests fill a CVantleFile by hand, or open a shortened one, and call
 * the importer directly. The shared fixture class supplies the document, helpers that summarise
 * the mesh, and a recorder that captures message boxes and supplies the answers. Those answers are
 * queued before the import that asks for them.
 */
#include "io/exchange/vantle/vantle_importer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "io/exchange/tests/exchange_fixture.h"
#include "io/exchange/vantle/vantle_file.h"
#include "io/exchange/vantle/vantle_import_link.h"
#include "mesh/generator/mesh_records.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace {

std::filesystem::path Fixture(const char* name) { return std::filesystem::path(QUARVEL_TEST_DATA) / name; }

// Compared with the recorded box character for character, so the line breaks count as part of the
// expected text.
const char* const kPlaneStrainWarning =
    "Warning, Vantle2D model contains functionality\nnot found in Quarvel.\n"
    "\nVantle2D file uses the complete plane\nstrain analysis type not found in Quarvel.\n"
    "Quarvel can not read the 3D stress field\nassociated with analysis type. You will\n"
    "have to define the 2D stress field.\n";

class VantleImporterTest : public ExchangeFixture {
protected:
    VantleImporterTest() : ExchangeFixture("vantle-import") {}

    CProjectSettings& settings() { return *doc().GetSettings(); }
    // A live reference into the document's first material, so an import changes what it shows. A
    // test that compares before and after has to take a copy first.
    const CMaterialProperties& material() { return settings().model_data().materials.front(); }
    // Each call builds a fresh importer and bypasses the document's import, so entities made
    // before a failure are still there to be counted.
    bool import(CVantleFile& file) { return CVantleImporter(file, &doc()).Import(); }

    // A file of one square excavation of side 10 about (cx, cy), its
    // pressures as given.
    static CVantleFile Square(std::vector<double> pressures = {}, double cx = 0.0, double cy = 0.0) {
        CVantleFile file;
        // Vertices run counter-clockwise from the lower left: about (0, 0) they are 0 (-5, -5), 1
        // (5, -5), 2 (5, 5), 3 (-5, 5). A pressure list is matched to this order by index.
        file.excavations.push_back(
            {{{cx - 5, cy - 5}, {cx + 5, cy - 5}, {cx + 5, cy + 5}, {cx - 5, cy + 5}}, std::move(pressures)});
        return file;
    }

    // Element counts of the analysis mesh: all, and those excavated in
    // every stage.
    std::pair<int, int> elements() {
        int all = 0, excavated = 0;
        const CStageMesh* mesh = doc().GetStageMesh();
        // The loop below runs its body before testing, so a missing mesh or an empty element list
        // has to leave here.
        if (!mesh || !mesh->GetFirstElement()) return {0, 0};
        const CMeshElement* e = mesh->GetFirstElement();
        do {
            ++all;
            // Material 0 marks an excavated element. Both ends of the stage range are sampled
            // rather than each stage in between.
            excavated += e->materials.Get(0) == 0 && e->materials.Get(304) == 0 ? 1 : 0;
            e = e->next;
        } while (e != mesh->GetFirstElement());
        return {all, excavated};
    }
    // Restraint types of the mesh's nodes on the line y = level (between
    // x_from and x_to).
    std::vector<int> restraints_along_y(double level, double x_from, double x_to) {
        std::vector<int> types;
        const CStageMesh* mesh = doc().GetStageMesh();
        for (int i = 0; mesh && i < mesh->GetNodeCount(); ++i) {
            const CMeshNode* n = mesh->GetNode(i);
            // The x limits are exclusive, which lets a caller leave out the corner nodes. Without
            // a mesh the result is empty, so callers should check for that before looping over it.
            if (std::fabs(n->y() - level) < 1e-6 && n->x() > x_from && n->x() < x_to)
                types.push_back(n->GetRestraintType());
        }
        return types;
    }

    plat::fake::MessageBoxRecorder boxes;
};

}  // namespace

// The sectioned fixture through the document's import: a square tunnel,
// its box, the constant field stress, the material from GSI, the mesh with
// its excavated elements and the one load, in one undo step.
TEST_F(VantleImporterTest, SectionedFixtureThroughTheDocument) {
    // The document reaches the importer through this provider, so it is set before the file is
    // opened. Tests that construct the importer themselves do without it.
    app->dialogs().importers.vantle = MakeVantleImport();
    const int before = steps();
    ASSERT_TRUE(doc().OnOpenDocument(Fixture("vantle_sectioned.vnt")));
    // A clean import shows no box at all; printing the text of each one tells why a run failed.
    for (const auto& b : boxes.boxes()) ADD_FAILURE() << b.text;
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Open Document");
    EXPECT_EQ(settings().analysis().GetTitle(), "Square tunnel");
    EXPECT_EQ(doc().get_units().get_system(), 1);
    ASSERT_EQ(count(kTypeExcavation), 1);
    ASSERT_EQ(count(kTypeExternal), 1);
    const CPolyLine& external = *of_type(kTypeExternal).front();
    EXPECT_EQ(external.get_vertex_point(0).y, -35.0);  // 5 below, moved out by 3 x 10

    const CLoadingSettings& loading = settings().loading();
    EXPECT_EQ(loading.field_stress_type, CLoadingSettings::kConstantFieldStress);
    EXPECT_EQ(loading.constant.sigma1, 12.0);
    EXPECT_EQ(loading.constant.sigma3, 6.0);
    EXPECT_EQ(loading.constant.sigma_z, 9.0);
    EXPECT_EQ(loading.constant.angle, 30.0);

    EXPECT_EQ(material().name, "Vantle2D");
    EXPECT_EQ(material().initial_loading, CMaterialProperties::kLoadingFieldStress);
    EXPECT_EQ(material().material_type, CMaterialProperties::kElastic);
    EXPECT_EQ(material().youngs_modulus, 20000.0);
    EXPECT_EQ(material().failure_criterion, CMaterialProperties::kGeneralizedHoekBrown);
    EXPECT_EQ(material().ghb_ucs, 30.0);
    // Approximate comparison, because mb, s and a come out of exponentials of GSI, while the
    // values compared exactly above are expected to arrive unchanged.
    EXPECT_NEAR(material().ghb_mb, 10.0, 1e-12);
    EXPECT_NEAR(material().ghb_s, 1.0, 1e-12);
    EXPECT_NEAR(material().ghb_a, 0.5, 1e-12);
    EXPECT_NEAR(material().ghb_residual_mb, 10.0, 1e-12);

    EXPECT_EQ(settings().model_data().mesh_type, kSettingsMeshGraded);
    EXPECT_EQ(settings().model_data().element_type, kSettingsElementT3);
    const auto [all, excavated] = elements();
    EXPECT_GT(all, 100);
    // Some elements but not all: the tunnel is emptied while the ground around it stays.
    EXPECT_GT(excavated, 0);
    EXPECT_LT(excavated, all);
    // Pressures (0, 0, 5, 0): one load, on the segment from vertex 3 to 2.
    EXPECT_EQ(count(kTypeTractionGroup), 1);

    // One step takes it all back.
    run(GKT_CMD_EDIT_UNDO);
    // The mesh and the load have to go together with the boundaries, since the whole import is the
    // single step counted above.
    EXPECT_EQ(count(kTypeExcavation), 0);
    EXPECT_EQ(count(kTypeExternal), 0);
    EXPECT_EQ(count(kTypeTractionGroup), 0);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
}

// The older-format fixture: a square tunnel below a ground surface of
// three points, the boundary down to the box's bottom, the gravity field
// stress, Mohr-Coulomb strength, the restraints and the crown's load.
TEST_F(VantleImporterTest, OlderFormatFixtureThroughTheDocument) {
    app->dialogs().importers.vantle = MakeVantleImport();
    const int before = steps();
    ASSERT_TRUE(doc().OnOpenDocument(Fixture("vantle_old.vnt")));
    for (const auto& b : boxes.boxes()) ADD_FAILURE() << b.text;
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Open Document");
    ASSERT_EQ(count(kTypeExcavation), 1);
    EXPECT_EQ(of_type(kTypeExcavation).front()->get_vertex_count(), 4);
    ASSERT_EQ(count(kTypeExternal), 1);
    const CPolyLine& external = *of_type(kTypeExternal).front();
    // Below the ground surface down to the tunnel's box: 20 below its
    // bottom by 3 x 20, under the surface's 50 below its lowest point.
    std::vector<DPoint> points = vertices(external);
    // Five points in total, with each expected corner found exactly once below, means the same set
    // of points whatever the start vertex or direction. The bottom is the lower of two candidates:
    // -20 - 3 x 20 = -80 from the tunnel and 8 - 50 = -42 from the surface.
    EXPECT_EQ(points.size(), 5u);
    for (const DPoint& corner : std::vector<DPoint>{{0, 10}, {50, 12}, {100, 8}, {100, -80}, {0, -80}})
        EXPECT_EQ(std::count_if(points.begin(), points.end(), [&](const DPoint& p) { return p.is_equal(corner); }),
                  1);

    const CLoadingSettings& loading = settings().loading();
    EXPECT_EQ(loading.field_stress_type, CLoadingSettings::kGravityFieldStress);
    EXPECT_EQ(loading.gravity.ground_elevation, 10.0);
    EXPECT_EQ(loading.gravity.unit_weight, 0.027);
    EXPECT_EQ(loading.gravity.ratio_in_plane, 1.5);
    EXPECT_EQ(loading.gravity.ratio_out_of_plane, 1.5);
    EXPECT_TRUE(loading.gravity.use_actual_ground_surface);

    EXPECT_EQ(material().initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
    EXPECT_EQ(material().failure_criterion, CMaterialProperties::kMohrCoulomb);
    EXPECT_NEAR(material().peak_cohesion, 28.8675, 1e-4);
    EXPECT_EQ(material().peak_friction, 30.0);
    EXPECT_EQ(material().residual_cohesion, material().peak_cohesion);

    const auto [all, excavated] = elements();
    EXPECT_GT(excavated, 0);
    EXPECT_LT(excavated, all);
    // The bottom fixed in x and y.
    const std::vector<int> bottom = restraints_along_y(-80, 1, 99);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(bottom.empty());
    for (const int type : bottom) EXPECT_EQ(type, kRestraintXY);
    EXPECT_EQ(count(kTypeTractionGroup), 1);
}

// With no excavation to set the depth, the bottom lies 50 below the surface's lowest point: 8 - 50
// = -42.
TEST_F(VantleImporterTest, GroundSurfaceAloneBuildsTheBoundaryBelowIt) {
    CVantleFile file;
    file.ground_surfaces.push_back({{{0, 10}, {50, 12}, {100, 8}}, {}});
    // Kept as a named object, unlike in the import helper, because its corners are read after the
    // import.
    CVantleImporter importer(file, &doc());
    ASSERT_TRUE(importer.Import());
    ASSERT_EQ(count(kTypeExternal), 1);
    auto& external = dynamic_cast<CBound_External&>(*of_type(kTypeExternal).front());
    EXPECT_EQ(external.GetCreationType(), CBound_External::kCreateUserDefined);
    // The five points, made counter-clockwise: the surface is walked from
    // right to left.
    std::vector<DPoint> points = vertices(external);
    ASSERT_EQ(points.size(), 5u);
    // The start vertex is not part of the rule being tested, only the cyclic order is. The list is
    // therefore turned to begin at (0, 10) before the comparison.
    const auto at = std::find_if(points.begin(), points.end(), [](const DPoint& p) { return p.x == 0 && p.y == 10; });
    ASSERT_NE(at, points.end());
    std::rotate(points.begin(), at, points.end());
    EXPECT_TRUE(SamePoints(points, {{0, 10}, {0, -42}, {100, -42}, {100, 8}, {50, 12}}));
    const CPointList& corners = importer.GetCorners();
    ASSERT_EQ(corners.get_count(), 4u);
    // The corners start at the surface's right end, go down, across and up to its left end. The
    // middle surface point (50, 12) is not among them.
    const std::vector<DPoint> expected = {{100, 8}, {100, -42}, {0, -42}, {0, 10}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(corners[i].is_equal(expected[i])) << i;
}

TEST_F(VantleImporterTest, LoadsOnlyWhenPressuresMatchTheVertices) {
    struct Case {
        const char* name;
        std::vector<double> pressures;
        int loads;
    };
    // A pressure list has to be as long as the vertex list. Four entries with two non-zero ones
    // give two loads; three entries for four vertices give none, although one of them is 5, and
    // the import still succeeds.
    const Case cases[] = {
        {"(0, 0, 5, 0): one load", {0, 0, 5, 0}, 1},
        {"two pressures", {1, 0, 2, 0}, 2},
        {"three pressures for four vertices: none", {0, 0, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads left from the previous case would otherwise be added to this one's count.
        doc().ResetEntities();
        // Placed far from the origin, so the loads have to find their segments at coordinates in
        // the millions too.
        CVantleFile file = Square(c.pressures, 500000, 4500000);
        ASSERT_TRUE(import(file));
        EXPECT_EQ(count(kTypeTractionGroup), c.loads);
    }
}

TEST_F(VantleImporterTest, FieldStressAndStrengthCases) {
    {
        SCOPED_TRACE("complete plane strain: the constant field stress not taken, the warning");
        CVantleFile file = Square();
        file.project_info.analysis_type = 1;
        file.analysis_data.sigma1 = 77;
        // Read before the import, so the check shows that the file's 77 did not replace it.
        const double kept = settings().loading().constant.sigma1;
        ASSERT_TRUE(import(file));
        EXPECT_EQ(settings().loading().constant.sigma1, kept);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kPlaneStrainWarning);
        // The next block expects no boxes at all, so this warning must not linger in the recorder.
        boxes.clear();
    }
    {
        SCOPED_TRACE("GSI 100, mi 10, D 0, sigci 30; a plastic material made elastic");
        doc().ResetEntities();
        settings().model_data().materials.front().material_type = CMaterialProperties::kPlastic;
        CVantleFile file = Square();
        file.project_info.strength_type = 1;
        file.analysis_data.sigci_gsi = 30;
        file.analysis_data.GSI = 100;
        file.analysis_data.mi = 10;
        file.analysis_data.D = 0;
        ASSERT_TRUE(import(file));
        EXPECT_EQ(material().material_type, CMaterialProperties::kElastic);
        EXPECT_EQ(material().ghb_ucs, 30.0);
        // At GSI 100 and D 0 the exponent (GSI - 100) / (28 - 14 D) is 0, so mb = mi x 1 = 10, and
        // s is 1 for the same reason. In a the two exponential terms, exp(-100/15) and exp(-20/3),
        // cancel and leave 0.5.
        EXPECT_NEAR(material().ghb_mb, 10.0, 1e-12);
        EXPECT_NEAR(material().ghb_s, 1.0, 1e-12);
        EXPECT_NEAR(material().ghb_a, 0.5, 1e-12);
        EXPECT_TRUE(boxes.boxes().empty());
    }
    {
        SCOPED_TRACE("mb, s and a given directly");
        doc().ResetEntities();
        CVantleFile file = Square();
        file.project_info.strength_type = 1;
        // Without GSI the strength is read from sigci_mb, mb, s and a, with no derivation, and the
        // residual values are set to the same numbers as the peak ones.
        file.project_info.use_gsi = false;
        file.analysis_data.sigci_mb = 40;
        file.analysis_data.mb = 2;
        file.analysis_data.s = 0.01;
        file.analysis_data.a = 0.55;
        ASSERT_TRUE(import(file));
        EXPECT_EQ(material().ghb_ucs, 40.0);
        EXPECT_EQ(material().ghb_residual_s, 0.01);
        EXPECT_EQ(material().ghb_residual_a, 0.55);
    }
    struct Invalid {
        const char* name;
        double sigci, gsi, mi, d;
    };
    // Each row breaks a single input and keeps the others valid, so a failure points at one check.
    // The NAN row matters because a test such as mi <= 0 is false for it and would let it through.
    const Invalid invalid[] = {
        {"sigci 0", 0, 50, 10, 0}, {"GSI above 100", 30, 120, 10, 0}, {"GSI below 0", 30, -1, 10, 0},
        {"mi 0", 30, 50, 0, 0},    {"D above 1", 30, 50, 10, 1.5},    {"mi not finite", 30, 50, NAN, 0},
    };
    for (const Invalid& c : invalid) {
        SCOPED_TRACE(c.name);
        doc().ResetEntities();
        boxes.clear();
        // A copy, not a reference: material() refers to the object the import writes to, and
        // comparing that with itself would prove nothing.
        const CMaterialProperties before = material();
        CVantleFile file = Square();
        file.project_info.strength_type = 1;
        file.analysis_data.sigci_gsi = c.sigci;
        file.analysis_data.GSI = c.gsi;
        file.analysis_data.mi = c.mi;
        file.analysis_data.D = c.d;
        // Invalid strength values do not fail the import. The material keeps its criterion and
        // numbers, and one box says so.
        ASSERT_TRUE(import(file));
        EXPECT_EQ(material().failure_criterion, before.failure_criterion);
        EXPECT_EQ(material().ghb_mb, before.ghb_mb);
        EXPECT_EQ(material().ghb_ucs, before.ghb_ucs);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  "Vantle2D file gives invalid generalized Hoek-Brown values;\nthe material keeps its strength.");
    }
}

// A crossing excavation: the question, and a No ends the import before the
// boundary, the mesh and the loads; the document's import drops it all.
TEST_F(VantleImporterTest, NoToTheExcavationQuestionStopsTheImport) {
    // The square carries pressures so that a load count of zero later shows the load step was not
    // reached. The second outline crosses itself at (25, 5), where its first and third edges meet.
    CVantleFile file = Square({1, 1, 1, 1});
    file.excavations.push_back({{{20, 0}, {30, 10}, {30, 0}, {20, 10}}, {}});
    file.excavations.push_back({{{-40, 0}, {-30, 0}, {-30, 10}}, {}});
    boxes.answer_next(plat::IDNO);
    EXPECT_FALSE(import(file));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string question = boxes.boxes()[0].text;
    // rfind with position 0 tests for a prefix. The reason in the middle is left open here, and
    // only the text around it is fixed.
    EXPECT_EQ(question.rfind("Error occurred while importing Excavation:\n\n", 0), 0u) << question;
    EXPECT_NE(question.find("\n\nContinue importing file?"), std::string::npos);
    // The square and the crossing outline. The latter is already in the document when the question
    // comes up, and the triangle after it is not reached.
    EXPECT_EQ(count(kTypeExcavation), 2);
    EXPECT_EQ(count(kTypeExternal), 0);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count(kTypeTractionGroup), 0);

    // Yes goes on with the next excavation and the rest of the steps.
    doc().ResetEntities();
    boxes.clear();
    boxes.answer_next(plat::IDYES);
    CVantleFile again = Square();
    again.excavations.push_back({{{20, 0}, {30, 10}, {30, 0}, {20, 10}}, {}});
    again.excavations.push_back({{{-40, 0}, {-30, 0}, {-30, 10}}, {}});
    import(again);
    // After a Yes the crossing outline stays and the triangle joins it. The result of the import
    // is not asserted, only that it carried on.
    EXPECT_EQ(count(kTypeExcavation), 3);
    // Not a count of one, because later steps may add boxes of their own, as the mesher does for
    // an empty excavation record.
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes()[0].text, question);
}

// The empty record of a count above the file's sub-sections is asked about
// like any other excavation that breaks the model; after a Yes the rest is
// imported and the mesher says why it cannot mesh.
TEST_F(VantleImporterTest, AnEmptyExcavationRecordIsAsked) {
    CVantleFile file = Square({0, 0, 5, 0});
    file.excavations.push_back({});
    boxes.answer_next(plat::IDYES);
    EXPECT_TRUE(import(file));
    // First the question, then the mesher's complaint; the count is asserted before either is
    // indexed.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Error occurred while importing Excavation:\n\nExcavation boundary must have area greater than "
              "zero.\n\nContinue importing file?");
    EXPECT_EQ(boxes.boxes()[1].text, "Excavation boundary must have area greater than zero.");
    // The boundary and the load are made even though meshing fails, and the import still reports
    // success.
    EXPECT_EQ(count(kTypeExternal), 1);
    EXPECT_EQ(doc().GetStageMesh(), nullptr);
    EXPECT_EQ(count(kTypeTractionGroup), 1);
}

// A file without excavations and a ground surface (a sectioned one cut
// before its excavation data reads as one) is no model: said, nothing made.
TEST_F(VantleImporterTest, AFileWithoutGeometryIsRefused) {
    std::ifstream in(Fixture("vantle_sectioned.vnt"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string whole = text.str();
    TempFolder folder;
    const std::filesystem::path cut = folder / "cut.vnt";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is opened below. If the marker were absent, find would give npos and the
    // whole file would be copied, so the refusal expected below would not come.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.find("excavation data start"));
    CVantleFile file;
    // The cut file still opens without error, so the refusal comes from the importer and not from
    // the reader.
    ASSERT_TRUE(file.Open(cut)) << file.get_error_text();
    // Entity count and title are taken before the import, because the refusal has to come before
    // either the drawing or the settings are touched.
    const int entities = int(manager().entities().size());
    const std::string title = settings().analysis().GetTitle();
    EXPECT_FALSE(import(file));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "The Vantle2D file holds no excavation and no ground surface:\nthere is no model to import.");
    EXPECT_EQ(int(manager().entities().size()), entities);
    EXPECT_EQ(settings().analysis().GetTitle(), title);
}

// What the document's import says for a file that cannot be read: the
// file's text, once.
TEST_F(VantleImporterTest, UnreadableFileSaysWhyOnce) {
    app->dialogs().importers.vantle = MakeVantleImport();
    const int before = steps();
    EXPECT_FALSE(doc().ImportVantleModel(Fixture("vantle_missing.vnt")));
    // Exactly one box: the open failure must not be reported a second time on its way up through
    // the document's import.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Error:\nCannot open file for reading:\n\n" + Fixture("vantle_missing.vnt").string() + "\n");
    // A failed import leaves no undo step behind.
    EXPECT_EQ(steps(), before);
}
