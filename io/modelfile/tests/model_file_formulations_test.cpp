/*
 * Builds tiny finite-element models in memory, has the model file writer produce single blocks of
 * text from them, and checks that text against a stored fixture, expected fragments or exact
 * strings. A case fills the property tables and adds mesh elements or bolts first, then asks the
 * shared helper for a writer, calls block methods on it and reads back the collected text. Asking
 * for the writer again starts a fresh text, so blocks meant to stand together must come from one
 * writer. The refusal test writes a whole file to disk instead, and the last test feeds stage
 * factor rows to the reader.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "io/modelfile/tests/model_file_test_document.h"
#include "model/objects/loads/bolt.h"
#include "platform/testing/temp_folder.h"

using namespace model_file_test;

namespace {

// Opened in binary so that the carriage returns of the fixture survive for the byte comparison. A
// fixture that cannot be opened gives an empty string, so the comparison fails rather than passing
// unnoticed.
std::string FormulationFixture(const char* name) {
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A model of one triangle (or a square of two) whose materials, liners,
// joints and bolts the case sets before the writer is made; the blocks are
// taken one by one from the writer.
struct FormulationModel {
    // The unit system's defaults go in first, so whatever a case sets afterwards stands. The
    // material is a number counted from 1, while the tables are indexed from 0: material 3 here is
    // materials[2] in the cases.
    explicit FormulationModel(int material = 1, int system = kUnitsMetricMPa) : units(system) {
        settings().ApplyUnitSystemDefaults(units);
        a = mesh.AddNode(0, 0, true, false);
        b = mesh.AddNode(1, 0, true, false);
        c = mesh.AddNode(0, 1, true, false);
        mesh.AddTriangle3(a, b, c, material, false);
    }
    CProjectSettings& settings() { return document.GetProjectSettings(); }
    CModelData& data() { return settings().model_data(); }
    // The property is a zero-based table index, so 0 is the property that messages call number 1.
    // The bolt is handed to the entity manager as a raw pointer and is not deleted here. The
    // crossing count stays at -1 unless the case gives one.
    CSupport_Bolts& AddBolt(int property, int crossings = -1) {
        auto* bolt = new CSupport_Bolts;
        bolt->SetPropertyIndex(property);
        bolt->crossing_count = crossings;
        document.GetEntityManager().add_entity(bolt, false);
        return *bolt;
    }
    // Reopens the memory file and replaces the writer, so the text starts empty and a reference
    // from an earlier call is dead. Cases that want several blocks in one text keep the returned
    // reference; cases that want separate texts call this again.
    CModelFileWriter& Writer() {
        file.open_memory_write();
        writer = std::make_unique<CModelFileWriter>(file, document, &mesh, false, units);
        return *writer;
    }
    std::string Text() const { return file.written_text(); }

    // The order of these members matters: the mesh is built from the document's entity manager,
    // and the writer, made from the document, mesh and file, is declared after them and so
    // destroyed before them.
    TestDocument document;
    CStageMesh mesh{&document.GetEntityManager()};
    GKT_Units units;
    GKT_TextFile file;
    std::unique_ptr<CModelFileWriter> writer;
    int a = 0, b = 0, c = 0;
};

// Material 3 of the examples: plastic Mohr-Coulomb, E 5000, nu 0.3, c 1,
// phi 35, T 0, unit weight 0.027, residual values as the peak, no dilation.
void SetExampleMaterial(CMaterialProperties& m) {
    // Sets the listed fields and leaves the rest, such as porosity and the stage factors, at what
    // the model already holds; a case that depends on those sets them itself.
    m.material_type = CMaterialProperties::kPlastic;
    m.elastic_type = CMaterialProperties::kIsotropic;
    m.failure_criterion = CMaterialProperties::kMohrCoulomb;
    m.youngs_modulus = 5000;
    m.poisson = 0.3;
    m.peak_cohesion = m.residual_cohesion = 1;
    m.peak_friction = m.residual_friction = 35;
    m.tensile_strength = 0;
    m.unit_weight = 0.027;
    m.dilation = 0;
}

// One case of the fixture: its heading and the blocks it writes.
std::string Case(const char* heading, const std::string& blocks) { return std::string("# ") + heading + "\r\n" + blocks; }

}  // namespace

// The examples of the formulation blocks, each written by the writer of its
// block into one text and compared with the hand-checked fixture.
TEST(ModelFileFormulations, ExamplesWriteTheFixtureByteForByte) {
    // The blocks are appended in the order of the fixture, so moving a case means moving its part
    // of the fixture too. A new model for each case keeps settings from leaking into the next.
    std::string text;
    for (const int system : {kUnitsMetricMPa, kUnitsImperialPsi}) {
        FormulationModel model(3, system);
        // Both unit systems start from the same stored numbers, set after the constructor applied
        // the system's defaults. Differences between the two texts therefore come from the
        // writer's handling of units.
        SetExampleMaterial(model.data().materials[2]);
        model.data().materials[2].porosity = 0.5;
        model.settings().groundwater().unit_weight_of_water = 0.00981;
        // No infinite elements: no "rockinf".
        ASSERT_TRUE(model.Writer().WriteMaterialTypes());
        text += Case(system == kUnitsMetricMPa ? "Mohr-Coulomb material 3, Metric MPa"
                                               : "the same material, Imperial psi",
                     model.Text());
    }
    {
        // Stage 2 halves the modulus of material 3; material 5, not used,
        // has an active record while its stage factors are off.
        FormulationModel model(3);
        CMaterialProperties& m = model.data().materials[2];
        SetExampleMaterial(m);
        m.stage_factors_on = 1;
        // Stage records are indexed from 0, so slot 1 is stage 2, and the same index is the
        // argument of WriteMaterialChanges.
        m.stage_factors[1].marked = 1;
        m.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5;
        // Slot 2 is stage 3. With the material's own switch off, this marked record must not add a
        // row, which is why stage 3 is expected to be a header alone.
        model.data().materials[4].stage_factors[2].marked = 1;
        CModelFileWriter& writer = model.Writer();
        // The three stages go through one writer so that their output joins into one text in stage
        // order.
        ASSERT_TRUE(writer.WriteMaterialChanges(0));
        ASSERT_TRUE(writer.WriteMaterialChanges(1));
        ASSERT_TRUE(writer.WriteMaterialChanges(2));
        text += Case("stage 2 halves the modulus; stage 3 has the header alone", model.Text());
    }
    {
        FormulationModel model;
        CModelData& data = model.data();
        data.bolts[0].bolt_type = kBoltEndAnchored;
        data.bolts[0].residual_end_anchored = 0;
        data.bolts[1].bolt_type = kBoltEndAnchored;
        data.bolts[1].residual_end_anchored = 0.05;
        data.bolts[2].bolt_type = kBoltSwellex;
        data.bolts[2].tributary_area = 0;
        // No bolt is added for this property, yet it is written: tiebacks go out whether used or
        // not, unlike the end-anchored property in the next slot, which is left out because
        // nothing refers to it.
        data.bolts[3].bolt_type = kBoltTieback;
        data.bolts[4].bolt_type = kBoltEndAnchored;  // no bolt uses it
        model.AddBolt(0);
        model.AddBolt(1);
        model.AddBolt(2);
        CModelFileWriter& writer = model.Writer();
        ASSERT_TRUE(writer.WriteBoltTypes());
        ASSERT_TRUE(writer.WriteTiebackTypes());
        text += Case("bolts: end anchored without and with a residual, Swellex of no area, an unused tieback",
                     model.Text());
    }
    {
        FormulationModel model;
        ASSERT_TRUE(model.Writer().WriteElementTypes());
        text += Case("element types without bolts", model.Text());
    }
    {
        FormulationModel model;
        model.settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
        CLinerProperties& beam = model.data().liners[0];
        beam.material_type = CLinerProperties::kPlastic;
        CLinerProperties& geo = model.data().liners[1];
        geo.liner_type = CLinerProperties::kGeosynthetic;
        geo.material_type = CLinerProperties::kPlastic;
        geo.geo_modulus = 300;
        geo.geo_peak_tensile = 5;
        // An index of 0 or more is required before writing, because a liner that was not added
        // would otherwise show up only as a puzzling difference from the fixture.
        ASSERT_GE(model.mesh.SetLinerElement(model.a, model.b, 1, 0, 1, false), 0);
        ASSERT_GE(model.mesh.SetLinerElement(model.b, model.c, 2, 0, 2, false), 0);
        ASSERT_TRUE(model.Writer().WriteBeamTypes());
        text += Case("axisymmetric: a plastic liner and a plastic geotextile", model.Text());
    }
    {
        FormulationModel model;
        model.settings().analysis().SetNumStages(2);
        CJointProperties& joint = model.data().joints[0];
        joint.slip_criterion = CJointProperties::kMohrCoulomb;
        joint.cohesion = 0.2;
        joint.staged_slip = 1;
        joint.stage_factors[1].defined = 1;
        // Slot 1 is stage 2. Its record both forbids slip and doubles the normal stiffness, so the
        // change block and the stage factor block written below each have something to show for
        // that stage.
        joint.stage_factors[1].slip_allowed = 0;
        joint.stage_factors[1].factors[CJointStageFactors::kNormalStiffness] = 2;
        // The second argument is the zero-based joint property. The joint runs from a to b and
        // back over the same two nodes, so the single triangle is enough and no extra nodes are
        // needed.
        ASSERT_GE(model.mesh.AddJointElement(1, 0, model.a, model.b, model.b, model.a, -1, -1), 0);
        CModelFileWriter& writer = model.Writer();
        ASSERT_TRUE(writer.WriteJointTypes());
        ASSERT_TRUE(writer.WriteJointChanges(1));
        // Nothing is staged but the joint: no liner rows.
        ASSERT_TRUE(writer.WriteLinerStageFactors());
        ASSERT_TRUE(writer.WriteJointStageFactors());
        text += Case("a joint whose stage 2 allows no slip, and its stage factors", model.Text());
    }
    // One comparison covers all the cases, so a single changed byte in one block fails it; the
    // headings put in by Case show where the texts part.
    EXPECT_EQ(text, FormulationFixture("formulations.txt"));
    EXPECT_EQ(text.find("rockinf"), std::string::npos);
}

// The formulation a material gets from its types, and the lines its text
// carries: the unsaturated strength only for Mohr-Coulomb and Duncan-Chang
// in a plane finite-element groundwater model, the datum lines by the
// material's datum switches.
TEST(ModelFileFormulations, MaterialTypesChooseTheirFormulation) {
    // Inside this test the struct hides the function of the same name that builds fixture
    // headings.
    struct Case {
        int material_type, elastic_type, criterion;
        bool fe_groundwater, datum;
        const char* head;
        bool unsaturated;
        int datum_lines;
    };
    using M = CMaterialProperties;
    // The rows fix which type wins. A failure criterion counts only for plastic materials: elastic
    // with Cam-Clay stays isotropic. For plastic ones Duncan-Chang elasticity beats Hoek-Brown,
    // but Cam-Clay beats Duncan-Chang. A criterion of 9 or an elastic type of 7 matches nothing,
    // so no formulation line is written and the text goes straight to " rhow:".
    const Case cases[] = {
        {M::kElastic, M::kIsotropic, M::kMohrCoulomb, false, false, "rock1 = formulation: isotropic E: 20000", false, 0},
        {M::kElastic, M::kTransverselyIsotropic, M::kMohrCoulomb, false, false, "rock1 = formulation: transverse E1:", false, 0},
        {M::kElastic, M::kOrthotropic, M::kHoekBrown, false, false, "rock1 = formulation: orthotropic E1:", false, 0},
        {M::kElastic, M::kDuncanChang, M::kMohrCoulomb, true, false, "rock1 = formulation: duncan", true, 0},
        {M::kPlastic, M::kDuncanChang, M::kHoekBrown, false, false, "rock1 = formulation: duncan", false, 0},
        {M::kPlastic, M::kIsotropic, M::kMohrCoulomb, true, true, "rock1 = formulation: mohr_coulomb E:", true, 3},
        {M::kPlastic, M::kIsotropic, M::kHoekBrown, true, true, "rock1 = formulation: hoek_brown E:", false, 1},
        {M::kPlastic, M::kIsotropic, M::kGeneralizedHoekBrown, false, false, "rock1 = formulation: gen_hoek_brown E:", false, 0},
        {M::kPlastic, M::kIsotropic, M::kDruckerPrager, false, false, "rock1 = formulation: drucker_prager E:", false, 0},
        {M::kPlastic, M::kDuncanChang, M::kCamClay, false, false, "rock1 = formulation: cam_clay rho:", false, 0},
        {M::kPlastic, M::kIsotropic, M::kModifiedCamClay, false, false, "rock1 = formulation: mod_cam_clay rho:", false, 0},
        {M::kElastic, M::kIsotropic, M::kCamClay, false, true, "rock1 = formulation: isotropic E:", false, 1},
        {M::kPlastic, M::kIsotropic, 9, false, false, " rhow:", false, 0},
        {M::kElastic, 7, M::kMohrCoulomb, false, false, " rhow:", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        FormulationModel model;
        CMaterialProperties& m = model.data().materials[0];
        m.material_type = c.material_type;
        m.elastic_type = c.elastic_type;
        m.failure_criterion = c.criterion;
        m.datum_on = c.datum;
        // Turns on the three value switches together with the material's main one, so a row that
        // expects a single datum line shows that the formulation, not a switch, drops the others.
        m.datum_modulus.on = m.datum_cohesion.on = m.datum_friction.on = c.datum;
        // The cutoff is set in each case but shows only where a cohesion line is written; the
        // three-line case below looks for its 2.5.
        m.datum_cohesion.cutoff_on = 1;
        m.datum_cohesion.cutoff = 2.5;
        if (c.fe_groundwater) model.settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
        ASSERT_TRUE(model.Writer().WriteMaterialTypes());
        const std::string text = model.Text();
        // The block opens with an empty line and then its keyword line. Searching from position 2
        // skips the first line end; "material types:" has 15 characters, so the next one is at 17
        // and the first material line begins at 19.
        const std::string first = text.substr(text.find("\r\n", 2) + 2);
        EXPECT_TRUE(first.starts_with(c.head)) << text;
        EXPECT_EQ(text.find("  phi_b: ") != std::string::npos, c.unsaturated) << text;
        // Adds three yes-or-no results, so the sum is the number of datum kinds present, 0 to 3,
        // and not how often a key occurs.
        const int lines = int(text.find(" Echange: ") != std::string::npos) +
                          int(text.find(" Cchange: ") != std::string::npos) +
                          int(text.find(" Pchange: ") != std::string::npos);
        EXPECT_EQ(lines, c.datum_lines) << text;
        if (c.datum_lines == 3) EXPECT_NE(text.find(" CchangeFlag: 1 CcutFlag: 1 Ccut: 2.5 CrcutFlag: 0\r\n"), std::string::npos);
        if (c.fe_groundwater) {
            // Axisymmetric models take no unsaturated strength.
            model.settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
            // Asks for a new writer, since the text of the first pass may still hold a phi_b line
            // that would spoil the check.
            ASSERT_TRUE(model.Writer().WriteMaterialTypes());
            EXPECT_EQ(model.Text().find("phi_b"), std::string::npos);
        }
    }
}

// A strength-reduction analysis with a search area adds an elastic copy of
// each material but Duncan-Chang's; infinite elements add "rockinf" from the
// first material, unfactored.
TEST(ModelFileFormulations, ElasticCopiesAndTheInfiniteMaterial) {
    FormulationModel model(2);
    // This is material 2, the one the triangle uses. The expected text also has rock1, which no
    // element uses, and rock1 alone gets an elastic copy.
    model.data().materials[1].elastic_type = CMaterialProperties::kDuncanChang;
    CAnalysisSettings& analysis = model.settings().analysis();
    analysis.SetStrengthReduction(true);
    analysis.SetHasSearchArea(true);
    analysis.SetSearchArea(-1, -1, 2, 2);
    // One infinite node is enough to bring in "rockinf". Its expected entry ends after the
    // density, without the water and porosity line the other materials have.
    ASSERT_TRUE(model.mesh.AddInfiniteNode(7, 5, 5));
    ASSERT_TRUE(model.Writer().WriteMaterialTypes());
    EXPECT_EQ(model.Text(), Crlf("\nmaterial types:\n"
                                 "rock1 = formulation: isotropic E: 20000 nu: 0.3 rho: 0.027\n"
                                 " rhow: 0.00981  porosity: 0.5\n"
                                 "elasticSSR_rock1 = formulation: isotropic E: 20000 nu: 0.3 rho: 0.027\n"
                                 " rhow: 0.00981  porosity: 0.5\n"
                                 "rock2 = formulation: duncan\n"
                                 " rho: 0.027 Ke: 600 Kb: 500 nu: 0.25 nu_variable: 0 nExp: 0.7\n"
                                 " mExp: 0.5 Patm: 0.1013 Rf: 0.9 Kur: 600 NLH_plastic: 0\n"
                                 "  C: 10.5 phi: 35 T: 0\n"
                                 " rhow: 0.00981  porosity: 0.5\n"
                                 "rockinf = formulation: isotropic E: 20000 nu: 0.3 rho: 0.027\n"));
}

// Each bolt kind with the keys of its text; cables with their bulges at a
// hundredth of their percent, tiebacks only in their own block.
TEST(ModelFileFormulations, BoltKindsWriteTheirFormats) {
    struct Case {
        int kind;
        double residual;
        const char* starts;
        const char* contains;
        const char* lacks;
    };
    // A residual above 0 changes the keys: an end-anchored bolt goes from "sigmayr" with a
    // trailing " p: " to "sigyr" without it. The 352.697... equals 0.1 divided by the area of a
    // circle 0.019 across, about 2.8353e-4, while Swellex writes its 0.1 undivided. "sigyr" is not
    // part of "sigmayr", so looking for its absence is a real test.
    const Case cases[] = {
        {kBoltEndAnchored, 0.0, "bolt1 = formulation: bolt E:", "        sigmayr: 0 preten: 0 s: 1 p: 0\r\n", "sigyr"},
        {kBoltEndAnchored, 0.1, "bolt1 = formulation: bolt E:", "        sigyr: 352.69793482968504 preten: 0 s: 1\r\n", " p: "},
        {kBoltFullyBonded, 0.1, "bolt1 = formulation: bolt E:", "        sigmayr: 352.69793482968504 preten: 0 s: 1\r\n", "sigyr"},
        {kBoltPlainStrandCable, 0.0, "bolt1 = formulation: qbolt E:",
         " shear_stiffness: 80\r\n      bulgeType: 2 numberofBulges: 2\r\n      num: 1 Location: 0.25\r\n"
         "      num: 2 Location: 0.5\r\n",
         "sigyr"},
        {kBoltSwellex, 0.1, "bolt1 = formulation: sbolt E:", "        sigyr: 0.1 shear_capacity:", " p: "},
        {kBoltTieback, 0.0, "tieback1 = formulation: bolts E:", "        sigmayr: 0 preten:", "bolt1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        FormulationModel model;
        CBoltProperties& b = model.data().bolts[0];
        b.bolt_type = c.kind;
        // The three kinds keep their residual in separate fields. Filling them all lets one loop
        // serve every row without knowing which field the kind reads.
        b.residual_end_anchored = b.residual_fully_bonded = b.residual_swellex = c.residual;
        // The cable's stiffness and bulges are set for every kind, though only the cable row
        // expects them in its text.
        b.cable_shear_stiffness_on = 1;
        b.cable_shear_stiffness = 80;
        b.bulges_on = 1;
        b.bulge_kind = kBulgeNutCase;
        b.SetBulges({25.0, 50.0});
        model.AddBolt(0);
        CModelFileWriter& writer = model.Writer();
        // Both blocks go into one text. As the tieback row expects the text to start with
        // "tieback1", it also shows that the bolt block writes nothing at all for a tieback.
        ASSERT_TRUE(writer.WriteBoltTypes() && writer.WriteTiebackTypes());
        const std::string text = model.Text();
        EXPECT_TRUE(text.starts_with(c.starts)) << text;
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
        EXPECT_EQ(text.find(c.lacks), std::string::npos) << text;
    }
}

// The largest crossing count of the queens and of the shear kinds names the
// bolt element types' room.
TEST(ModelFileFormulations, BoltCrossingsGiveTheElementTypesRoom) {
    FormulationModel model;
    model.data().bolts[0].bolt_type = kBoltPlainStrandCable;
    model.data().bolts[1].bolt_type = kBoltSwellex;
    model.data().bolts[2].bolt_type = kBoltTieback;
    model.data().bolts[3].bolt_type = kBoltFullyBonded;
    model.AddBolt(0, 4);
    model.AddBolt(0, 6);
    model.AddBolt(1, 3);
    model.AddBolt(2, 9);
    // A fully bonded bolt belongs to neither group, so its 40 must not appear. The cables give the
    // larger of 4 and 6, and the Swellex and tieback bolts the larger of 3 and 9.
    model.AddBolt(3, 40);
    ASSERT_TRUE(model.Writer().WriteElementTypes());
    EXPECT_NE(model.Text().find("qbolt maxno: 6\r\nshear_bolt = type: structural function: sbolt maxno: 9\r\n"),
              std::string::npos);
}

// A value that a conversion or a factor makes infinite, or that is stored
// so, refuses the save with the property's name; the old file stays.
TEST(ModelFileFormulations, ValuesThatAreNotFiniteRefuseTheSave) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured a variable would not convert to it.
        void (*change)(FormulationModel&);
        const char* message;
    };
    const Case cases[] = {
        {"a bolt of diameter 0",
         [](FormulationModel& m) {
             // A diameter of 0 gives a section area of 0, and a value divided by that area is
             // infinite or not a number.
             m.data().bolts[0].diameter = 0;
             // The bolt is needed for the refusal: a property of this kind that no bolt uses is
             // not written, so its bad diameter would go unnoticed. The tieback case further down
             // needs none.
             m.AddBolt(0);
         },
         "Writing the bolt types failed: the bolt property \"Bolt 1\" (number 1) gives a value that is not a finite "
         "number; check its sizes, diameters and areas"},
        {"a cable of diameter 0",
         [](FormulationModel& m) {
             m.data().bolts[1].bolt_type = kBoltPlainStrandCable;
             m.data().bolts[1].cable_diameter = 0;
             m.AddBolt(1);
         },
         "Writing the bolt types failed: the bolt property \"Bolt 2\" (number 2)"},
        {"an unused tieback of diameter 0",
         [](FormulationModel& m) {
             m.data().bolts[4].bolt_type = kBoltTieback;
             m.data().bolts[4].diameter = 0;
         },
         "Writing the tieback types failed: the bolt property \"Bolt 5\" (number 5)"},
        {"a material's modulus not a number",
         [](FormulationModel& m) { m.data().materials[0].youngs_modulus = std::nan(""); },
         "Writing the material types failed: the material property \"Material 1\" (number 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormulationModel model;
        c.change(model);
        TempFolder folder;
        const std::filesystem::path target = folder / "model.fea";
        // The stream is a temporary, closed at the end of the statement, so the old text is on
        // disk before the same path is opened for writing.
        std::ofstream(target) << "the old file";
        // A file of its own rather than the model's memory file, because the point is what happens
        // to an existing file on disk.
        GKT_TextFile file;
        std::string error;
        ASSERT_TRUE(file.open_write(target, error)) << error;
        CModelFileWriter writer(file, model.document, &model.mesh, false, model.units);
        ASSERT_FALSE(writer.Write());
        // Drops the failed output before the target is read again. The target must then still hold
        // the line put there at the start; a missing or emptied file would give an empty string
        // and fail.
        file.discard();
        EXPECT_TRUE(writer.GetErrorText().starts_with(c.message)) << writer.GetErrorText();
        std::ifstream in(target);
        std::string old;
        std::getline(in, old);
        EXPECT_EQ(old, "the old file");
    }
}

// Property numbers outside the tables, sizes of 0 or below, records of the
// last stage slot and every unit system: the blocks are written without a
// read outside a table and without a number that is not finite.
TEST(ModelFileFormulations, ModelEdgesWriteOnlyFiniteNumbers) {
    // Walks the unit systems by number, both ends included, so a system numbered outside this
    // range would not be covered.
    for (int system = kUnitsMetricTonnes; system <= kUnitsMetricKPa; ++system) {
        SCOPED_TRACE(system);
        FormulationModel model(1, system);
        CModelData& data = model.data();
        model.settings().analysis().SetNumStages(300);
        // The bolt table has 20 entries, so 25 lies past its end and -3 before its start. Both
        // must be passed over without reading a property.
        model.AddBolt(25);
        model.AddBolt(-3);
        data.bolts[0].diameter = -20;
        data.bolts[1].bolt_type = kBoltSwellex;
        data.bolts[1].tributary_area = -4;
        // Puts the Swellex property with the negative tributary area to use, so that it reaches
        // the bolt type block.
        model.AddBolt(1);
        data.liners[0].thickness = 0;
        data.liners[0].staged = 1;
        // The last slot is the highest valid index; the stage loop below starts with it and then
        // goes one past it.
        data.liners[0].stage_factors[kStageSlotCount - 1].marked = 1;
        ASSERT_GE(model.mesh.SetLinerElement(model.a, model.b, 1, 0, 1, false), 0);
        // Property 30 lies past the joint table, so no element uses the staged joint property set
        // up next. That is why no joint change may appear in the text.
        model.mesh.AddJointElement(1, 30, model.a, model.b, model.b, model.a, -1, -1);
        data.joints[0].staged_slip = 1;
        data.joints[0].stage_factors[kStageSlotCount - 1].defined = 1;
        data.materials[0].stage_factors_on = 1;
        data.materials[0].stage_factors[kStageSlotCount - 1].marked = 1;
        CModelFileWriter& writer = model.Writer();
        ASSERT_TRUE(writer.WriteMaterialTypes() && writer.WriteBoltTypes() && writer.WriteTiebackTypes() &&
                    writer.WriteBeamTypes() && writer.WriteJointTypes() && writer.WriteElementTypes());
        // The first value is the last valid slot and may produce changes. The next is one past the
        // end and -1 is before the start; both must still return success.
        for (const int stage : {kStageSlotCount - 1, kStageSlotCount, -1}) {
            ASSERT_TRUE(writer.WriteMaterialChanges(stage) && writer.WriteBeamChanges(stage) &&
                        writer.WriteJointChanges(stage));
        }
        ASSERT_TRUE(writer.WriteLinerStageFactors() && writer.WriteJointStageFactors());
        const std::string text = model.Text();
        std::istringstream tokens(text);
        // Splits the text at white space and compares whole tokens, so a name that merely contains
        // "inf", such as "rockinf", does not count as a bad number.
        for (std::string token; tokens >> token;) {
            EXPECT_TRUE(token != "inf" && token != "-inf" && token != "nan" && token != "-nan") << token;
        }
        // The last slot's changes, once each.
        EXPECT_NE(text.find("\r\nchange material prop:\r\nmaterial: rock1 E:"), std::string::npos);
        EXPECT_NE(text.find("\r\nchange material:\r\nmaterial: beam1 E:"), std::string::npos);
        EXPECT_EQ(text.find("change joint:"), std::string::npos) << "no joint of a property in the table";
    }
}

namespace {

// A reader of the stage factor rows alone, for a file of the stage count.
struct StageFactorReader : CModelFileReader {
    // Derives from the reader to reach its tables and stage count. The bare rows have no model
    // description to say how many stages there are, and that count decides how many rows are read
    // for each property, so it must be set before reading.
    StageFactorReader(std::string text, int stages) : CModelFileReader(std::move(text), "model.fea", nullptr) {
        analysis_.stage_count = stages;
    }
    const CLinerProperties& Liner(int i) const { return liners_[std::size_t(i)]; }
    const CJointProperties& Joint(int i) const { return joints_[std::size_t(i)]; }
    // Must be called before the joint rows are read, as the reader looks at the criterion when it
    // decides about slip.
    void SetSlipCriterion(int i, int criterion) { joints_[std::size_t(i)].slip_criterion = criterion; }
};

// The rows after the keyword line of a block the writer made.
std::string RowsOf(const std::string& block) { return block.substr(block.find(":\r\n") + 3); }

}  // namespace

// The rows written for the interface part read back into the tables, the
// older joint rows of 18 factors too; a damaged row or a short block is
// refused with its line.
TEST(ModelFileFormulations, StageFactorRowsReadBack) {
    FormulationModel model;
    model.settings().analysis().SetNumStages(3);
    CModelData& data = model.data();
    data.liners[3].staged = 1;
    data.joints[19].staged_slip = 1;
    for (int k = 0; k < 3; ++k) {
        CLinerStageFactors& l = data.liners[3].stage_factors[std::size_t(k)];
        // Marks stages 1 and 3 and leaves stage 2 unmarked, so a flag read into the wrong stage
        // shows.
        l.marked = k != 1;
        // Multiples of a quarter are exact in binary and short in decimal, so they can be compared
        // for equality after the round trip.
        for (int i = 0; i < CLinerStageFactors::kCount; ++i) l.factors[std::size_t(i)] = 0.25 * (i + 1) + k;
        CJointStageFactors& j = data.joints[19].stage_factors[std::size_t(k)];
        j.slip_allowed = k;
        j.defined = 1;
        // Fractions such as a third do not survive six digits. The values stay below 10, so the
        // rounding is at most 0.000005, within the tolerance used below.
        for (int i = 0; i < CJointStageFactors::kCount; ++i) j.factors[std::size_t(i)] = 1.0 / (i + 1) + k;
    }
    CModelFileWriter& writer = model.Writer();
    ASSERT_TRUE(writer.WriteLinerStageFactors());
    const std::string liner_block = model.Text();
    // A second writer starts the text anew, so the joint block stands alone; the liner block was
    // copied out just before.
    ASSERT_TRUE(model.Writer().WriteJointStageFactors());
    const std::string joint_block = model.Text();
    // Liner 4, stage 2, not active, then twelve factors. With k = 1 the array runs 1.25, 1.5, 1.75
    // and so on up to 4, but the file begins with entries 6, 2, 5, 0, 1, 3, 4 and continues in
    // order from 7, so the row order differs from the array order.
    EXPECT_NE(liner_block.find("\r\n4 2 0 2.75 1.75 2.5 1.25 1.5 2 2.25 3 3.25 3.5 3.75 4\r\n"), std::string::npos);

    // The keyword line is cut off because the reading method starts at the first switch row. Each
    // block gets its own reader for the same reason.
    StageFactorReader liners(RowsOf(liner_block), 3);
    ASSERT_TRUE(liners.ReadLinerStageFactors()) << liners.GetErrorText();
    StageFactorReader joints(RowsOf(joint_block), 3);
    ASSERT_TRUE(joints.ReadJointStageFactors()) << joints.GetErrorText();
    for (int k = 0; k < 3; ++k) {
        // %g keeps six digits.
        for (int i = 0; i < CLinerStageFactors::kCount; ++i)
            EXPECT_EQ(liners.Liner(3).stage_factors[std::size_t(k)].factors[std::size_t(i)],
                      data.liners[3].stage_factors[std::size_t(k)].factors[std::size_t(i)]);
        EXPECT_EQ(liners.Liner(3).stage_factors[std::size_t(k)].marked, k != 1);
        for (int i = 0; i < CJointStageFactors::kCount; ++i)
            EXPECT_NEAR(joints.Joint(19).stage_factors[std::size_t(k)].factors[std::size_t(i)],
                        data.joints[19].stage_factors[std::size_t(k)].factors[std::size_t(i)], 1e-5);
        EXPECT_EQ(joints.Joint(19).stage_factors[std::size_t(k)].slip_allowed, k);
    }
    EXPECT_EQ(liners.Liner(3).staged, 1);
    // The neighbour stays unstaged, which shows that the switch went to the entry of its own
    // position.
    EXPECT_EQ(liners.Liner(2).staged, 0);
    EXPECT_EQ(joints.Joint(19).staged_slip, 1);

    // An older row of 18 factors leaves the geosynthetic residual values.
    std::string older = "1\n1 1  2 3  4 5 6  7 8 9 10 11 12 13 14 15 16 17 18 19\n";
    // The other nineteen joints must be present too: each has a switch line and one row for the
    // single stage, and a row with nothing to scale may hold its two flags alone.
    for (int i = 1; i < 20; ++i) older += "0\n0 0\n";
    StageFactorReader old_joints(older, 1);
    ASSERT_TRUE(old_joints.ReadJointStageFactors()) << old_joints.GetErrorText();
    const CJointStageFactors& r = old_joints.Joint(0).stage_factors[0];
    // After the two flags the row counts on from 2. The eleventh factor, 12, is the tensile
    // strength and the next, 13, goes straight to the Duncan-Chang cohesion, so the two residual
    // factors between them keep 1.
    EXPECT_EQ(r.factors[CJointStageFactors::kGeoTensileStrength], 12);
    EXPECT_EQ(r.factors[CJointStageFactors::kGeoResidualAdhesion], 1);
    EXPECT_EQ(r.factors[CJointStageFactors::kGeoResidualFriction], 1);
    EXPECT_EQ(r.factors[CJointStageFactors::kDuncanCohesion], 13);
    EXPECT_EQ(r.factors[CJointStageFactors::kAdditionalPressure], 19);

    // A staged joint that slips but whose rows allow no slip slips in every stage.
    std::string no_slip = "1\n0 1\n0 1\n";
    // The first joint is staged, with two active rows that both forbid slip; the others are
    // unstaged, with one row for each of the two stages.
    for (int i = 1; i < 20; ++i) no_slip += "0\n0 0\n0 0\n";
    StageFactorReader slipping(no_slip, 2);
    slipping.SetSlipCriterion(0, CJointProperties::kMohrCoulomb);
    ASSERT_TRUE(slipping.ReadJointStageFactors());
    EXPECT_EQ(slipping.Joint(0).stage_factors[1].slip_allowed, 1);

    struct Bad {
        const char* text;
        bool liners;
        const char* message;
    };
    // Lines count from 1 within the rows given. The row of sixteen ones has three leading numbers
    // and twelve factors, so the extra sixteenth value is the one reported. When the text runs
    // out, the line named is the one after the last.
    const Bad bad[] = {
        {"x\n", true, "model.fea, line 1: expected a liner's stage factor switch (0 or 1), found \"x\""},
        {"1\n1 1 1 2 nan\n", true,
         "model.fea, line 2: expected a liner stage factor row: liner, stage, active flag and twelve factors, found "
         "\"nan\""},
        {"1\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", true,
         "model.fea, line 2: expected a liner stage factor row: liner, stage, active flag and twelve factors, found "
         "\"1\""},
        {"1\n1.5 1\n", false,
         "model.fea, line 2: expected a joint stage factor row: slip flag, active flag and twenty factors, found "
         "\"1.5 1\""},
        {"1\n", false, "model.fea, line 2: expected a joint stage factor row, found the end of the file"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        StageFactorReader reader(b.text, 1);
        // The flag picks the method, as liner and joint rows have different layouts and messages.
        // The whole message is then compared, so a change of wording in the reader needs the same
        // change here.
        EXPECT_FALSE(b.liners ? reader.ReadLinerStageFactors() : reader.ReadJointStageFactors());
        EXPECT_EQ(reader.GetErrorText(), b.message);
    }
}
