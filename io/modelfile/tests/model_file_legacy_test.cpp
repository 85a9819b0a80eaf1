// The interface part of the oldest project files: fixed numeric rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_service.h"
#include "io/modelfile/tests/model_file_context_fixture.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace model_file_test;

namespace {

// Checks how a version 1.0 model file is read, from two sides: through CModelFileService into a
// TestContext, which shows what reaches the project settings and the entity manager, and through a
// bare CModelFileReader, whose getters show the values taken from the rows. Both sides start from
// the same data file, and a case changes it by swapping an exact piece of text or cutting it after
// a marker. The snippets, markers and expected line numbers therefore depend on that file's exact
// layout, so an edit to it can move many expectations at once. The table tests give each case its
// own manager, mesh and reader, so nothing carries over between cases.
std::string OldModelText() { return FileText(fs::path(QUARVEL_TEST_DATA) / "version_1_0_model.fea"); }

// Changes only the first match, so a snippet that could occur more than once has to carry enough
// neighbouring text to hit the intended row. A snippet that is not found fails the test without
// stopping it and returns the text unchanged, which keeps an outdated snippet from passing
// unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Holds the outcome by value, so a test can judge success and message while the reader stays with
// the caller for its getters.
struct Read {
    bool read = false;
    std::string error;
};

// The text read by a reader of its own; the reader to look into after.
Read ReadOld(CModelFileReader& reader, CStageMesh& mesh) {
    Read result;
    result.read = reader.Read(&mesh, nullptr, false);
    result.error = reader.GetErrorText();
    return result;
}

// Keeps the manager's order, which is why the tests can name entities by index. The cast is
// unchecked: T has to be the class, or a base of the class, that carries the type code, as
// CPolyLine is used for both excavations and externals. The pointers are borrowed from the manager
// and must not outlive it.
template <class T>
std::vector<const T*> EntitiesOfType(GKT_EntityManager& manager, int type) {
    std::vector<const T*> found;
    for (CEntity* entity : manager.entities()) {
        if (entity->get_type_code() == type) found.push_back(static_cast<const T*>(entity));
    }
    return found;
}

using Points = std::vector<std::pair<double, double>>;

Points Vertices(const CPolyLine& poly) {
    Points points;
    // The last index is inclusive, hence <=: a triangle has last index 2 and gives three points,
    // with no repeated closing point.
    for (int i = 0; i <= poly.get_last_index(); ++i) points.push_back({poly.get_vertex(i).x, poly.get_vertex(i).y});
    return points;
}

// Offsets of the data file's coordinates; its bolt row from 500001 4500001 is kX + 1, kY + 1. The
// sums are whole numbers that a double holds exactly, so points can be compared without a
// tolerance.
constexpr double kX = 500000.0, kY = 4500000.0;

}  // namespace

// A whole file of the oldest form opens through the service with its
// properties, field stress, boundaries, bolts and joint.
TEST(LegacyInterface, AnOldModelOpensWithItsValues) {
    TempFolder folder;
    const fs::path path = folder / "old.fea";
    WriteFileText(path, OldModelText());
    TestContext context;
    CModelFileService service(context);
    // Has to exist before the read, so that a box put up while reading is recorded.
    plat::fake::MessageBoxRecorder boxes;
    // Stops here on failure, since the checks below would otherwise only report untouched
    // defaults.
    ASSERT_TRUE(service.ReadModelFile(path, false)) << service.GetErrorText();
    EXPECT_TRUE(boxes.boxes().empty());

    const CModelData& data = context.GetProjectSettings().model_data();
    // The first material row is 1 2 1 0.027 20000 0.25 0.5 1 35 0.2 30 5 3: elastic type, material
    // type and failure criterion, then unit weight, E, nu, tensile strength, peak cohesion and
    // friction, residual cohesion and friction, dilation and initial loading.
    const CMaterialProperties& granite = data.materials[0];
    // The file has the name with a blank on either side, so this also shows that names are
    // trimmed.
    EXPECT_EQ(granite.name, "Granite");
    EXPECT_EQ(granite.elastic_type, CMaterialProperties::kIsotropic);
    EXPECT_EQ(granite.material_type, CMaterialProperties::kPlastic);
    EXPECT_EQ(granite.failure_criterion, CMaterialProperties::kMohrCoulomb);
    EXPECT_DOUBLE_EQ(granite.unit_weight, 0.027);
    EXPECT_DOUBLE_EQ(granite.youngs_modulus, 20000);
    EXPECT_DOUBLE_EQ(granite.tensile_strength, 0.5);
    EXPECT_DOUBLE_EQ(granite.peak_cohesion, 1);
    EXPECT_DOUBLE_EQ(granite.peak_friction, 35);
    EXPECT_DOUBLE_EQ(granite.residual_cohesion, 0.2);
    EXPECT_DOUBLE_EQ(granite.residual_friction, 30);
    EXPECT_DOUBLE_EQ(granite.dilation, 5);
    EXPECT_EQ(granite.initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
    // Not in the row but derived as E / (2 (1 + nu)): 20000 / (2 * 1.25) = 8000.
    EXPECT_DOUBLE_EQ(granite.shear_modulus, 8000);

    const CMaterialProperties& weak = data.materials[1];
    EXPECT_EQ(weak.name, "Weak zone");
    EXPECT_EQ(weak.elastic_type, CMaterialProperties::kTransverselyIsotropic);
    EXPECT_EQ(weak.failure_criterion, CMaterialProperties::kHoekBrown);
    EXPECT_EQ(weak.initial_loading, CMaterialProperties::kLoadingFieldStress);
    // Comparing whole vectors checks a group of values in one statement, and a failure prints both
    // lists. The comparison is exact.
    EXPECT_EQ((std::vector<double>{weak.hb_ucs, weak.hb_m, weak.hb_s, weak.hb_residual_m, weak.hb_residual_s}),
              (std::vector<double>{50, 10, 1, 5, 0.5}));
    EXPECT_EQ((std::vector<double>{weak.e1, weak.e2, weak.ez, weak.nu12, weak.nu1z, weak.nu2z, weak.shear_modulus,
                                   weak.anisotropy_angle}),
              (std::vector<double>{5000, 4000, 3000, 0.2, 0.22, 0.3, 1500, 30}));

    const CBoltProperties& cable = data.bolts[0];
    EXPECT_EQ(cable.name, "Cable");
    EXPECT_EQ(cable.bolt_type, kBoltPlainStrandCable);
    EXPECT_EQ((std::vector<double>{cable.borehole_diameter, cable.cable_diameter, cable.cable_modulus, cable.cable_peak,
                                   cable.pretension, cable.water_cement_ratio, cable.cable_spacing}),
              (std::vector<double>{48, 15.2, 200000, 0.25, 0.002, 0.4, 1.5}));
    EXPECT_EQ(cable.face_plates, 1);
    const CBoltProperties& rockbolt = data.bolts[1];
    EXPECT_EQ(rockbolt.name, "Rockbolt");
    // The row's values run 25 0 190000 1.2 0.1 0.01 0.005, so the pretension comes last, after the
    // residual capacity of 0.01 that is checked separately below.
    EXPECT_EQ((std::vector<double>{rockbolt.diameter, rockbolt.modulus, rockbolt.spacing, rockbolt.tensile_capacity,
                                   rockbolt.pretension}),
              (std::vector<double>{25, 190000, 1.2, 0.1, 0.005}));
    // An end-anchored bolt's one residual capacity of that age is the bonded one.
    EXPECT_DOUBLE_EQ(rockbolt.residual_fully_bonded, 0.01);

    const CLinerProperties& liner = data.liners[0];
    EXPECT_EQ(liner.name, "Shotcrete");
    EXPECT_EQ(liner.material_type, CLinerProperties::kPlastic);
    // The row is 2 0 30000 0.2 0.3 10 5 1 0 0 0 40 0. The strengths do not stand together:
    // residual compressive, peak tensile and residual tensile are values six to eight, while peak
    // compressive is the twelfth.
    EXPECT_EQ((std::vector<double>{liner.youngs_modulus, liner.poisson, liner.thickness, liner.residual_compressive,
                                   liner.peak_tensile, liner.residual_tensile, liner.peak_compressive}),
              (std::vector<double>{30000, 0.2, 0.3, 10, 5, 1, 40}));
    const CJointProperties& fault = data.joints[0];
    EXPECT_EQ(fault.name, "Fault");
    EXPECT_EQ(fault.slip_criterion, CJointProperties::kMohrCoulomb);
    // The row is 100000 10000 0 1 1 0 0.5 30 0 0 25 1. The fourth value is the slip flag and the
    // fifth the criterion; cohesion and friction are the seventh and eighth, and the residual
    // friction is the eleventh.
    EXPECT_EQ((std::vector<double>{fault.normal_stiffness, fault.shear_stiffness, fault.cohesion, fault.friction,
                                   fault.residual_friction}),
              (std::vector<double>{100000, 10000, 0.5, 30, 25}));

    const CLoadingSettings& loading = context.GetProjectSettings().loading();
    EXPECT_EQ(loading.field_stress_type, CLoadingSettings::kConstantFieldStress);
    // From the row 1 10 5 7 30 1 0, whose first value picks the constant type. The 7 and the 30
    // survive only because the analysis is plane strain; an axisymmetric one replaces both.
    EXPECT_EQ((std::vector<double>{loading.constant.sigma1, loading.constant.sigma3, loading.constant.sigma_z,
                                   loading.constant.angle}),
              (std::vector<double>{10, 5, 7, 30}));

    GKT_EntityManager& manager = context.GetEntityManager();
    const auto excavations = EntitiesOfType<CPolyLine>(manager, kTypeExcavation);
    ASSERT_EQ(excavations.size(), 1u);
    // The file gives this boundary as a count and node numbers, 3 then 9 10 11 9. The list is one
    // longer than the count because it returns to its first node, and that repeat must not become
    // a fourth vertex.
    EXPECT_EQ(Vertices(*excavations[0]),
              (Points{{kX + 4, kY + 4}, {kX + 6, kY + 4}, {kX + 5, kY + 6}}));
    const auto externals = EntitiesOfType<CPolyLine>(manager, kTypeExternal);
    ASSERT_EQ(externals.size(), 1u);
    const CPolyLine& external = *externals[0];
    // Four vertices only: the extra point on the bottom side is kept with its segment and must not
    // show up as a corner.
    EXPECT_EQ(Vertices(external),
              (Points{{kX, kY}, {kX + 10, kY}, {kX + 10, kY + 10}, {kX, kY + 10}}));
    // The point the file lists after the first vertex lies on the side from
    // it, the side that ends at the second vertex.
    std::vector<std::size_t> point_counts;
    for (int i = 0; i <= external.get_last_index(); ++i) point_counts.push_back(external.get_segment_points(i).get_count());
    EXPECT_EQ(point_counts, (std::vector<std::size_t>{0, 1, 0, 0}));
    // The comparison above does not stop the test when it fails, so this guard keeps the indexing
    // below from reaching a point that is not there.
    if (point_counts.size() > 1 && point_counts[1] == 1) {
        EXPECT_EQ(external.get_segment_points(1)[0].x, kX + 5);
        EXPECT_EQ(external.get_segment_points(1)[0].y, kY);
    }
    // Two joint rows that meet are one joint.
    const auto joints = EntitiesOfType<CBound_Joint>(manager, kTypeJoint);
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_EQ(Vertices(*joints[0]), (Points{{kX + 2, kY + 8}, {kX + 5, kY + 8}, {kX + 8, kY + 8}}));
    // Segments are asked for by the vertex they end at, so three vertices have segments 1 and 2.
    // The file counts joint properties from one, and its 1 becomes table index 0.
    EXPECT_EQ(joints[0]->GetSegmentProperty(1), 0);
    EXPECT_EQ(joints[0]->GetSegmentProperty(2), 0);
    // The repeated bolt is dropped.
    const auto bolts = EntitiesOfType<CSupport_Bolts>(manager, kTypeBolt);
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_EQ(Vertices(*bolts[0]), (Points{{kX + 1, kY + 1}, {kX + 2, kY + 2}}));
    // This bolt's row starts 0 1 2, for property, kind and stage. The file's stage 2 becomes
    // install stage 1, counted from zero.
    EXPECT_EQ(bolts[0]->GetInstallStage(), 1);
    EXPECT_EQ(bolts[0]->GetRemoveStage(), 2);
    EXPECT_EQ(bolts[1]->GetInstallStage(), 0);
    EXPECT_EQ(bolts[1]->GetPropertyIndex(), 1);
}

// The property an old joint gives on its own line goes to each of its
// segments; a joint that may not slip has no slip criterion.
TEST(LegacyInterface, AJointsPropertyLineReachesItsSegments) {
    TempFolder folder;
    const fs::path path = folder / "old.fea";
    // The marks line before and the node list after tie this change to the first joint's property
    // line, as the same 1 0 also follows the second joint.
    std::string text = Replaced(OldModelText(), "1 2\n1 0\n2 13 14 13", "1 2\n2 0\n2 13 14 13");
    // The second joint's line, recognised by the joint property table that starts right after it.
    // Both rows get property 2 because they are joined into one joint whose two segments are
    // checked alike.
    text = Replaced(text, "1 2\n1 0\n100000", "1 2\n2 0\n100000");
    // Turns on the slip flag, the fourth value, of the second joint property row and leaves the
    // criterion after it at 0.
    WriteFileText(path, Replaced(text, "1 1 0 0 0 0 0 0 0 0 0 0\n", "1 1 0 1 0 0 0 0 0 0 0 0\n"));
    TestContext context;
    // The service can be a temporary because the results are looked up in the context, which
    // outlives it.
    ASSERT_TRUE(CModelFileService(context).ReadModelFile(path, false));
    const auto joints = EntitiesOfType<CBound_Joint>(context.GetEntityManager(), kTypeJoint);
    ASSERT_EQ(joints.size(), 1u);
    // Property 2 of the file is table index 1.
    EXPECT_EQ(joints[0]->GetSegmentProperty(1), 1);
    EXPECT_EQ(joints[0]->GetSegmentProperty(2), 1);
    const CModelData& data = context.GetProjectSettings().model_data();
    EXPECT_EQ(data.joints[0].slip_criterion, CJointProperties::kMohrCoulomb);
    EXPECT_EQ(data.joints[1].slip_criterion, CJointProperties::kNoSlip) << "its slip flag is on, its criterion none";
}

// What the loader does not show: the reader's own values of the old rows.
TEST(LegacyInterface, ReadsTheRowsAsTheCases) {
    const std::string good = OldModelText();
    struct Case {
        const char* name;
        std::string text;
        // Runs only after a successful read. An ASSERT inside it leaves the check alone, not the
        // test, so the loop goes on to the next case.
        std::function<void(const CModelFileReader&)> check;
    };
    const Case cases[] = {
        {"a material row of 12 values loads field stress and body force", good,
         [](const CModelFileReader& r) {
             // The thirteenth value, the initial loading, may be missing; a row of 12 then gets
             // the same result as a written 3. A row of 11 is refused, as the table of bad parts
             // shows.
             EXPECT_EQ(r.GetMaterialEntry(2).initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
         }},
        {"an isotropic material of E 1000 and nu 0.25 has G12 400", good,
         [](const CModelFileReader& r) {
             // G12 is 1000 / (2 * 1.25) = 400. The directional moduli and ratios are filled from
             // the single E and nu, so an isotropic entry has no unset directions.
             const CMaterialProperties& m = r.GetMaterialEntry(2);
             EXPECT_DOUBLE_EQ(m.shear_modulus, 400);
             EXPECT_EQ((std::vector<double>{m.e1, m.e2, m.ez, m.nu12, m.nu1z, m.nu2z, m.anisotropy_angle}),
                       (std::vector<double>{1000, 1000, 1000, 0.25, 0.25, 0.25, 0}));
         }},
        {"initial loading 0 is none, 2 body force",
         Replaced(Replaced(good, "1 2 1 0.027 20000 0.25 0.5 1 35 0.2 30 5 3", "1 2 1 0.027 20000 0.25 0.5 1 35 0.2 30 5 0"),
                  "1 1 1 0.027 1000 0.25 0 0 0 0 0 0\n# bolts", "1 1 1 0.027 1000 0.25 0 0 0 0 0 0 2\n# bolts"),
         [](const CModelFileReader& r) {
             // The first row's final 3 was changed to 0. For entry 9 a thirteenth value of 2 was
             // added to the row just before the bolts, which makes it the last of ten material
             // rows.
             EXPECT_EQ(r.GetMaterialEntry(0).initial_loading, CMaterialProperties::kLoadingNone);
             EXPECT_EQ(r.GetMaterialEntry(9).initial_loading, CMaterialProperties::kLoadingBodyForce);
         }},
        {"a bolt row of three values keeps the defaults", good,
         [](const CModelFileReader& r) { EXPECT_TRUE(r.GetBoltEntry(2) == CModelFileData().GetBoltEntry(2)); }},
        {"a gravity field stress",
         Replaced(good, "1 10 5 7 30 1 0", "2 100 0.027 1.5 2 0.1 0.2 0.6 0.4"),
         [](const CModelFileReader& r) {
             // After the type 2 the row has eight values. The last two are the load split, which
             // sits in the loading record itself and not among the gravity values.
             const CFileLoadingRecord& l = r.GetLoadingRecord();
             EXPECT_EQ(l.field_stress_type, CLoadingSettings::kGravityFieldStress);
             EXPECT_EQ((std::vector<double>{l.gravity.ground_elevation, l.gravity.unit_weight, l.gravity.ratio_in_plane,
                                            l.gravity.ratio_out_of_plane, l.gravity.locked_in_in_plane,
                                            l.gravity.locked_in_out_of_plane, l.load_split[0], l.load_split[1]}),
                       (std::vector<double>{100, 0.027, 1.5, 2, 0.1, 0.2, 0.6, 0.4}));
         }},
        {"an axisymmetric constant field stress has sigma Z of sigma 1 and angle 0",
         Replaced(good, "option: plane strain", "option: axisymmetric"),
         [](const CModelFileReader& r) {
             // The row still says sigma Z 7 and angle 30; the analysis option overrides them, with
             // sigma Z taken from sigma 1, which is 10. The option therefore has to be known by
             // the time these values are settled.
             EXPECT_DOUBLE_EQ(r.GetLoadingRecord().constant.sigma_z, 10);
             EXPECT_DOUBLE_EQ(r.GetLoadingRecord().constant.angle, 0);
         }},
        {"the mesh set-up", good,
         [](const CModelFileReader& r) {
             // The row is 0 0 0 0 0.0 0 0 1 2 60 25 2.5 0.2; the values compared are its last six,
             // from the eighth on.
             const CFileModelValues& m = r.GetModelValues();
             EXPECT_EQ((std::vector<double>{double(m.mesh_type), double(m.element_type), double(m.excavation_nodes),
                                            double(m.external_nodes), m.radial_expansion, m.gradation}),
                       (std::vector<double>{1, 2, 60, 25, 2.5, 0.2}));
         }},
        {"the joined joint's end marks and flag",
         Replaced(good, "1 2\n1 0\n2 13 14 13", "1 2\n1 3\n2 13 14 13"),
         [](const CModelFileReader& r) {
             // Boundary 2 is the joint after the excavation and the external. Its two rows of two
             // nodes share one, so joining them leaves three vertices.
             ASSERT_EQ(r.GetBoundaryCount(), 3);
             EXPECT_EQ(r.GetBoundaryKind(2), CBoundaryTable::kJoint);
             ASSERT_EQ(r.GetBoundaryVertexCount(2), 3);
             std::vector<int> marks, numbers;
             for (int j = 0; j < 3; ++j) {
                 marks.push_back(r.GetBoundaryVertexRecord(2, j)->selected);
                 numbers.push_back(r.GetBoundaryVertexRecord(2, j)->number);
             }
             // Each row is marked 1 and 2 at its ends. Once joined, only the outer ends keep a
             // mark and the shared vertex has 0.
             EXPECT_EQ(marks, (std::vector<int>{1, 0, 2}));
             EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
             // Only the first row's flag was changed to 3 and the second still says 0, so the
             // joined joint takes the flag of the first.
             EXPECT_EQ(r.GetBoundaryEndCondition(2), 3);
         }},
        {"the bars' areas from their diameters in millimetres", good,
         [](const CModelFileReader& r) {
             // Area is the diameter squared times pi / 4 * 1e-6, from square millimetres to square
             // metres: 15.2 * 15.2 * 7.854e-7 is about 1.8146e-4.
             EXPECT_NEAR(r.GetBoltArea(0), 1.8146e-4, 1e-8) << "the cable's strand of 15.2";
             EXPECT_DOUBLE_EQ(r.GetBoltArea(1), 25.0 * 25.0 * 7.853981633974483e-7);
             EXPECT_EQ(r.GetBoltArea(2), 0.0) << "a row of three values gives none";
         }},
        {"every bolt row read is present", good,
         [](const CModelFileReader& r) {
             // The reader already holds two rows, so the repeated bolt is dropped while reading
             // and not by the loader.
             ASSERT_EQ(r.GetBoltRowCount(), 2);
             for (int i = 0; i < r.GetBoltRowCount(); ++i) EXPECT_TRUE(r.GetBoltRow(i)->present) << i;
         }},
        {"the joint's property and flag",
         Replaced(good, "1 2\n1 0\n2 13 14 13", "1 2\n2 3\n2 13 14 13"),
         [](const CModelFileReader& r) {
             // The first row's line is now 2 3 and the second's still 1 0. Property index 1 and
             // flag 3 show that the first row decides both.
             ASSERT_EQ(r.GetBoundaryCount(), 3);
             EXPECT_EQ(r.GetBoundaryJointProperty(2), 1);
             EXPECT_EQ(r.GetBoundaryEndCondition(2), 3);
         }},
        {"a joint property outside the table is none",
         Replaced(good, "1 2\n1 0\n2 13 14 13", "1 2\n21 0\n2 13 14 13"),
         [](const CModelFileReader& r) { EXPECT_EQ(r.GetBoundaryJointProperty(2), -1); }},
        {"a joint whose slip flag is off does not slip",
         Replaced(good, "100000 10000 0 1 1 0 0.5 30 0 0 25 1", "100000 10000 0 0 1 0 0.5 30 0 0 25 1"),
         [](const CModelFileReader& r) {
             // The flag, the fourth value, is 0 while the criterion after it is still 1: the flag
             // wins. The strengths are stored all the same.
             EXPECT_EQ(r.GetJointEntry(0).slip_criterion, CJointProperties::kNoSlip);
             EXPECT_EQ(r.GetJointEntry(0).cohesion, 0.5);
         }},
        {"a part without its head line, comments before it",
         Replaced(good, "Version 1.0\n", "# an old file\n"),
         [](const CModelFileReader& r) { EXPECT_EQ(r.GetMaterialEntry(0).name, "Granite"); }},
        {"no joint boundaries leave the joint table alone",
         Replaced(good, good.substr(good.find("# joints")), "0\n0 0 0 0 0.0 0 0 1 2 60 25 2.5 0.2\n"),
         [](const CModelFileReader& r) {
             // Everything from the joints on was replaced by a count of 0 and the mesh set-up row.
             // The joint property rows are left out with the joints, so the reader must go
             // straight on to the set-up.
             EXPECT_EQ(r.GetBoundaryCount(), 2);
             EXPECT_TRUE(r.GetJointEntry(0) == CModelFileData().GetJointEntry(0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mesh is built on the manager, so the manager is declared first and destroyed last.
        GKT_EntityManager manager;
        CStageMesh mesh(&manager);
        CModelFileReader reader(c.text, "old.fea", nullptr);
        const Read result = ReadOld(reader, mesh);
        // Ends the whole test at the first case that is not read; the cases after it are then not
        // run.
        ASSERT_TRUE(result.read) << result.error;
        c.check(reader);
    }
}

// A cut or malformed part is refused with one message naming the line and
// what was expected there.
TEST(LegacyInterface, RefusesBadPartsWithOneMessage) {
    const std::string good = OldModelText();
    const auto cut_after = [&](const std::string& marker) { return good.substr(0, good.find(marker) + marker.size()); };
    struct Case {
        const char* name;
        std::string text;
        // Only the start of the error has to match, so a case may leave out the part that quotes
        // what was found.
        const char* message;
    };
    const Case cases[] = {
        {"cut in the materials", cut_after("4000 3000 0.2 0.22 1500 30\n"),
         "old.fea, line 53: expected a material row, found the end of the file"},
        {"a material row of 11 values", Replaced(good, "0.5 1 35 0.2 30 5 3", "0.5 1 35 0.2 30"),
         "old.fea, line 50: expected a material row of 13 numbers, found \"1 2 1 0.027 20000 0.25 0.5 1 35 0.2 30\""},
        {"an elastic type 0", Replaced(good, "1 2 1 0.027 20000", "0 2 1 0.027 20000"),
         "old.fea, line 50: expected an elastic type from 1 to 4"},
        {"a cut anisotropic line", Replaced(good, "4000 3000 0.2 0.22 1500 30", "4000 3000"),
         "old.fea, line 52: expected the anisotropic values \"E2 Ez v12 v2 G12 angle\", found \"4000 3000\""},
        {"cut in the bolts", cut_after("25 0 190000 1.2 0.1 0.01 0.005\n"),
         "old.fea, line 64: expected a bolt property row, found the end of the file"},
        {"a short field stress row", Replaced(good, "1 10 5 7 30 1 0", "1 10 5 7"),
         "old.fea, line 68: expected a constant field stress row of 6 finite numbers after the type, found \"1 10 5 7\""},
        {"a boundary count that is a word", Replaced(good, "# excavations\n1\n", "# excavations\none\n"),
         "old.fea, line 70: expected a boundary count (one whole number, not negative), found \"one\""},
        {"a negative boundary count", Replaced(good, "# excavations\n1\n", "# excavations\n-1\n"),
         "old.fea, line 70: expected a boundary count (one whole number, not negative), found \"-1\""},
        {"a node the mesh does not have", Replaced(good, "3 9 10\n11 9", "3 9 10\n99 9"),
         "old.fea, line 72: expected node numbers of the mesh, from 4 to 14, found \"99\""},
        {"a boundary without a mesh", Replaced(good, "stages: 2\n", "stages: 2\nmesh: no\n"),
         "old.fea, line 73: expected a boundary on a mesh (the file gives no nodes)"},
        {"a node list cut by the file's end", cut_after("3 9 10\n"),
         "old.fea, line 72: expected a boundary's node list (4 numbers), found the end of the file"},
        {"a word in a node list", Replaced(good, "3 9 10\n11 9", "3 9 10\n11 x"),
         "old.fea, line 72: expected a boundary's node list of whole numbers, found \"x\""},
        {"a huge count with nothing after it", cut_after("# excavations\n1\n") + "2000000000\n",
         "old.fea, line 72: expected a boundary's node list (2000000001 numbers), found the end of the file"},
        {"a bolt row of six values",
         Replaced(good, "0 1 2 500001 4500001 500002 4500002", "0 1 2 500001 4500001 500002"),
         "old.fea, line 85: expected a bolt row \"property kind stage x1 y1 x2 y2\", found \"0 1 2 500001 4500001 500002\""},
        {"cut in the bolt rows", cut_after("0 1 2 500001 4500001 500002 4500002\n"),
         "old.fea, line 86: expected a bolt row \"property kind stage x1 y1 x2 y2\", found the end of the file"},
        {"one group count", Replaced(good, "\n1 0\n2\nfirst", "\n1\n2\nfirst"),
         "old.fea, line 88: expected two group counts, not negative, found \"1\""},
        {"a short liner row", Replaced(good, "2 0 30000 0.2 0.3 10 5 1 0 0 0 40 0", "2 0 30000 0.2 0.3 10 5"),
         "old.fea, line 95: expected a liner property row of 13 numbers, found \"2 0 30000 0.2 0.3 10 5\""},
        {"cut in the names", cut_after(" Granite \n"),
         "old.fea, line 106: expected a material name, found the end of the file"},
        {"a joint row of 11 values",
         Replaced(good, "100000 10000 0 1 1 0 0.5 30 0 0 25 1", "100000 10000 0 1 1 0 0.5 30 0 0 25"),
         "old.fea, line 131: expected a joint property row of 12 numbers, found \"100000 10000 0 1 1 0 0.5 30 0 0 25\""},
        {"a joint without its property line", cut_after("2 13 14 13\n1 2\n"),
         "old.fea, line 130: expected a joint's property and flag, found the end of the file"},
        {"no mesh set-up", cut_after("Joint 5\n"),
         "old.fea, line 141: expected the mesh set-up row, found the end of the file"},
        {"a short mesh set-up", Replaced(good, "0 0 0 0 0.0 0 0 1 2 60 25 2.5 0.2", "0 0 0 0 0.0 0 0 1 2"),
         "old.fea, line 142: expected a mesh set-up row of 13 numbers, found \"0 0 0 0 0.0 0 0 1 2\""},
        {"a value that is not finite", Replaced(good, "1 2 1 0.027 20000", "1 2 1 nan 20000"),
         "old.fea, line 50: expected a material row of finite numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_EntityManager manager;
        CStageMesh mesh(&manager);
        CModelFileReader reader(c.text, "old.fea", nullptr);
        const Read result = ReadOld(reader, mesh);
        // Does not stop the test, so one wrong case does not hide the results of the others.
        EXPECT_FALSE(result.read);
        EXPECT_TRUE(result.error.starts_with(c.message)) << result.error;
        // A single line means a single message: a second one added by a caller further up would
        // bring a line break with it.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}
