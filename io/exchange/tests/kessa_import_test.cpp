// A Kessa model, built in memory, converted by the importer into a model
// window's document: settings, boundaries, water, materials, supports,
// loads and the closing warning.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "io/exchange/kessa/kessa_importer.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/strength/generalized_hoek_brown.h"
#include "io/exchange/tests/exchange_fixture.h"
#include "io/exchange/tests/kessa_test_file.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using plat::fake::MessageBoxRecorder;

CKessaGeometryItem Item(int kind, const std::vector<DPoint>& rows) {
    CKessaGeometryItem item;
    item.Kind = kind;
    int row = 0;
    for (const DPoint& p : rows) {
        CKessaGeometryVertex v;
        v.Row = ++row;
        v.FlagB = true;
        v.X = p.x;
        v.Y = p.y;
        item.Vertices.push_back(v);
    }
    return item;
}

CKessaPolyline Line(const std::vector<DPoint>& points, int tag = 1) {
    CKessaPolyline line;
    line.Count = int(points.size());
    line.Tag = tag;
    line.Points = points;
    line.VertexNumbers.assign(points.size(), -1);
    return line;
}

bool Has(const std::vector<DPoint>& points, DPoint p) {
    for (const DPoint& q : points)
        if (q.is_equal(p)) return true;
    return false;
}

class KessaImporterTest : public ExchangeFixture {
protected:
    KessaImporterTest() : ExchangeFixture("kessa_importer") {
        doc().get_units().set_system(kUnitsMetricKPa);
        model.SetMaterialCount(1);
        // The slope: 10 wide, 5 high, the ground surface along the top.
        model.GeometryInfo.push_back(Item(0, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    }

    bool run() {
        importer = std::make_unique<CKessaImporter>(manager(), &model, doc().get_units(), &doc());
        importer->SetLoadsExistQuestion([this] {
            ++questions;
            return add_loads;
        });
        return importer->ImportRead();
    }
    CProjectSettings& settings() const { return *doc().GetSettings(); }
    CModelData& data() const { return settings().model_data(); }
    template <class Entity>
    std::vector<Entity*> all(int type) const {
        std::vector<Entity*> found;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type)
                if (auto* x = dynamic_cast<Entity*>(e)) found.push_back(x);
        return found;
    }
    CBound_External& exterior() const { return *all<CBound_External>(kTypeExternal).at(0); }
    std::string warning() const { return importer->UnsupportedWarningText(); }

    CKessaModel model;
    std::unique_ptr<CKessaImporter> importer;
    MessageBoxRecorder boxes;
    int questions = 0;
    bool add_loads = true;
};

// The header values into the settings, units and water method by name.
TEST_F(KessaImporterTest, SettingsFromTheHeader) {
    struct Case {
        const char* units;
        const char* water;
        const char* direction;
        int system;
        int method;
    };
    const Case cases[] = {
        {"imperial", "hu", "left to right", kUnitsImperialPsf, CGroundwaterSettings::kPiezometricLines},
        {"Imperial", "ru", "right to left", kUnitsMetricKPa, CGroundwaterSettings::kPiezometricLines},
        {"metric", "total head", "", kUnitsMetricKPa, CGroundwaterSettings::kTotalHeadGrid},
        {"metric", "groundwater", "left to right", kUnitsMetricKPa, CGroundwaterSettings::kFiniteElement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.water);
        model.Title = "Slope";
        model.Units = c.units;
        model.WaterMethodName = c.water;
        model.Direction = c.direction;
        model.Seismic = 0.1;
        model.SeismicV = 0.05;
        model.Interp = 3;
        model.GwMeshElementType = 1;
        model.GwMeshElementCount = 321;
        model.FeaTolerance = 1e-4;
        model.FeaMaxIterations = 77;
        model.Discretized = 1;
        ASSERT_TRUE(run());
        EXPECT_EQ(doc().get_units().get_system(), c.system);
        EXPECT_EQ(settings().analysis().GetTitle(), "Slope");
        const CGroundwaterSettings& water = settings().groundwater();
        EXPECT_EQ(water.method, c.method);
        EXPECT_EQ(water.unit_weight_of_water, 9.81);
        double h = 0.0, v = 0.0;
        settings().loading().GetSeismicCoefficients(h, v);
        EXPECT_EQ(h, std::string(c.direction) == "left to right" ? 0.1 : -0.1);
        EXPECT_EQ(v, 0.05);
        EXPECT_TRUE(settings().loading().IsSeismicInStage());
        EXPECT_EQ(settings().loading().field_stress_type, CLoadingSettings::kGravityFieldStress);
        EXPECT_TRUE(settings().loading().gravity.use_actual_ground_surface);
        if (c.method == CGroundwaterSettings::kTotalHeadGrid) EXPECT_EQ(water.interpolation_method, 3);
        if (c.method == CGroundwaterSettings::kFiniteElement) {
            EXPECT_EQ(water.tolerance, 1e-4);
            EXPECT_EQ(water.iterations, 77);
            EXPECT_TRUE(settings().IsDiscretized());
            // Kessa's 1, a four-noded quadrilateral, is the set-up's 2.
            EXPECT_EQ(data().element_type, 2);
            EXPECT_EQ(data().approximate_element_count, 321);
        }
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() != kTypeProjectSettings && e->get_draw_order() == kDrawOrderBoundary)
                manager().remove_entity(e, false);
    }
}

// An exterior item of one row only starts a boundary the next one finishes;
// alone it completes none, and the import stops with the exterior message
// (the half-built boundary is not leaked).
TEST_F(KessaImporterTest, ExteriorRowsAcrossItems) {
    model.GeometryInfo = {Item(0, {{0, 0}}), Item(0, {{10, 0}, {10, 5}, {0, 5}}), Item(3, {{5, 0}, {5, 5}}),
                          Item(1, {{1, 1}, {2, 2}})};
    ASSERT_TRUE(run());
    ASSERT_EQ(all<CBound_External>(kTypeExternal).size(), 1u);
    EXPECT_TRUE(SamePoints(vertices(exterior()), {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    ASSERT_EQ(all<CBound_Material>(kTypeMaterial).size(), 1u);
    // The exterior's height under water gives the fits' normal stress range.
    EXPECT_DOUBLE_EQ(importer->GetNormalStressRange(), 9.81 * 5);
}

TEST_F(KessaImporterTest, NoExteriorStopsTheImport) {
    model.GeometryInfo = {Item(0, {{0, 0}})};
    EXPECT_FALSE(run());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Error - Kessa file does not contain\nan exterior boundary. File will not\nbe loaded.");
    EXPECT_TRUE(all<CBound_External>(kTypeExternal).empty());
}

// Segments of 3 and 7.1 (spacing 0.202) take 14 and 35 points and the end
// point; coinciding points give their one point.
TEST(KessaWaterTableGrid, PointsSpacedAlongTheTable) {
    CPointList out;
    const DPoint table[] = {{0, 0}, {3, 0}, {3, 7.1}};
    CKessaImporter::MakeWaterTableGridPoints(table, 3, out);
    ASSERT_EQ(out.get_count(), 50u);
    EXPECT_TRUE(out[14].is_equal({3, 0}));
    EXPECT_TRUE(out[49].is_equal({3, 7.1}));
    out.remove_all();
    const DPoint same[] = {{2, 2}, {2, 2}, {2, 2}};
    CKessaImporter::MakeWaterTableGridPoints(same, 3, out);
    ASSERT_EQ(out.get_count(), 1u);
    EXPECT_TRUE(out[0].is_equal({2, 2}));
}

// The water table's grid points carry their zero-pressure value: their own
// elevation for total head, 0 for pore pressure, after the file's points.
TEST_F(KessaImporterTest, PressureGridWithTheWaterTable) {
    for (const char* method : {"total head", "pore pressure"}) {
        SCOPED_TRACE(method);
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (dynamic_cast<CEnt_WaterPressureGrid*>(e) || e->get_type_code() == kTypeExternal ||
                e->get_type_code() == kTypePiezometricLine)
                manager().remove_entity(e, false);
        model.WaterMethodName = method;
        model.PorePressures = {{12.0, 1.0, 2.0, 3.0}};
        model.WaterTable = Line({{0, 4}, {10, 4.5}});
        ASSERT_TRUE(run());
        std::vector<CEnt_WaterPressureGrid*> grids;
        for (CEntity* e : manager().entities())
            if (auto* g = dynamic_cast<CEnt_WaterPressureGrid*>(e)) grids.push_back(g);
        ASSERT_EQ(grids.size(), 1u);
        ASSERT_EQ(grids[0]->GetPointCount(), 1 + 50 + 1);
        double x = 0.0, y = 0.0, value = 0.0;
        ASSERT_TRUE(grids[0]->GetPoint(0, x, y, value));
        EXPECT_EQ(value, 3.0);
        ASSERT_TRUE(grids[0]->GetPoint(51, x, y, value));
        EXPECT_EQ(y, 4.5);
        EXPECT_EQ(value, std::string(method) == "total head" ? 4.5 : 0.0);
    }
}

// The water table is piezometric line 1, a Kessa line of identifier t line
// t + 1; the numbers are taken from the pool.
TEST_F(KessaImporterTest, PiezometricLineNumbers) {
    model.WaterMethodName = "hu";
    model.WaterTable = Line({{0, 4}, {10, 4}});
    model.Piezos = {Line({{0, 3}, {10, 3}}, 1)};
    ASSERT_TRUE(run());
    const auto lines = all<CPiezometricLineEntity>(kTypePiezometricLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetNumber(), 1);
    EXPECT_EQ(lines[1]->GetNumber(), 2);
    EXPECT_TRUE(settings().groundwater().IsUsed(2));
}

// Ids that repeat or lie past 19 have no number of their own: as a DXF
// import does, such a line takes the lowest free number and the warning
// says so; past 20 lines the rest are left out, and said so. Materials
// follow the first line of their id.
TEST_F(KessaImporterTest, PiezometricIdsThatRepeatOrLiePast19AreRenumberedAndSaid) {
    model.WaterMethodName = "hu";
    model.WaterTable = Line({{0, 4}, {10, 4}});
    model.Piezos = {Line({{0, 3}, {10, 3}}, 1), Line({{0, 2}, {10, 2}}, 1), Line({{0, 1}, {10, 1}}, 30),
                    Line({{0, 3.5}, {10, 3.5}}, 2)};
    model.SetMaterialCount(3);
    model.Materials[0].Piezo = 1;
    model.Materials[1].Piezo = 30;
    model.Materials[2].Piezo = 2;
    ASSERT_TRUE(run());
    std::vector<std::pair<int, double>> lines;  // number, height
    for (const CPiezometricLineEntity* line : all<CPiezometricLineEntity>(kTypePiezometricLine))
        lines.push_back({line->GetNumber(), line->get_vertex_point(0).y});
    EXPECT_EQ(lines, (std::vector<std::pair<int, double>>{{1, 4}, {2, 3}, {4, 2}, {5, 1}, {3, 3.5}}));
    for (int n : {1, 2, 3, 4, 5}) EXPECT_TRUE(settings().groundwater().IsUsed(n)) << n;
    EXPECT_EQ(data().materials[0].GetStagePiezoNumber(0), 2);
    EXPECT_EQ(data().materials[1].GetStagePiezoNumber(0), 5);
    EXPECT_EQ(data().materials[2].GetStagePiezoNumber(0), 3);
    EXPECT_NE(warning().find("\nKessa piezometric lines whose ids repeat or lie past 19\nwere renumbered:\n"
                             "    Kessa id 1 (repeated): line 4\n    Kessa id 30: line 5\n"),
              std::string::npos)
        << warning();
}

TEST_F(KessaImporterTest, PiezometricLinesPastTwentyAreLeftOutAndSaid) {
    model.WaterMethodName = "hu";
    model.WaterTable = Line({{0, 4}, {10, 4}});
    for (int id = 1; id <= 21; ++id) model.Piezos.push_back(Line({{0, 0.1 * id}, {10, 0.1 * id}}, id));
    ASSERT_TRUE(run());
    std::vector<int> numbers;
    for (const CPiezometricLineEntity* line : all<CPiezometricLineEntity>(kTypePiezometricLine))
        numbers.push_back(line->GetNumber());
    std::vector<int> expected(20);
    for (int n = 1; n <= 20; ++n) expected[std::size_t(n - 1)] = n;
    EXPECT_EQ(numbers, expected);
    EXPECT_NE(warning().find("\nOnly maximum of 20 piezo lines is allowed: 2 Kessa\npiezometric lines were not "
                             "imported.\n"),
              std::string::npos)
        << warning();
}

// A Kessa file made on Windows holds its texts in Windows-1252: the
// document keeps them as UTF-8, a lone byte too, and UTF-8 as it stands.
TEST_F(KessaImporterTest, TextsOfWindowsFilesBecomeUtf8) {
    model.Title = "Pr\xE9" "fecture";
    model.SetMaterialCount(3);
    model.Materials[0].Name = "Ton\xC3";
    model.Materials[1].Name = "B\xC3\xB6schung";
    model.Materials[2].Name = "plain";
    ASSERT_TRUE(run());
    EXPECT_EQ(settings().analysis().GetTitle(), "Pr\xC3\xA9" "fecture");
    EXPECT_EQ(data().materials[0].name, "Ton\xC3\x83");
    EXPECT_EQ(data().materials[1].name, "B\xC3\xB6schung");
    EXPECT_EQ(data().materials[2].name, "plain");
}

// The strength models by code, with what the warning lists for them.
TEST_F(KessaImporterTest, MaterialStrengths) {
    struct Case {
        const char* name;
        int type;
        double c, phi, c2, phi2;
        double tensile, cohesion, friction;
        const char* line;  // listed in the warning; null: not listed
    };
    const Case cases[] = {
        {"capped", 0, 10, 30, 0, 0, 10, 10, 30, nullptr},
        {"steep", 0, 10, 60, 0, 0, 10 / std::tan(std::numbers::pi / 3), 10, 60, nullptr},
        {"frictionless", 0, 7, 0, 0, 0, 7, 7, 0, nullptr},
        {"anisotropic", 4, 5, 30, 5, 25, 5, 5, 25, "    Anisotropic Strength\n"},
        {"no strength", 2, 1, 1, 1, 1, 0, 0, 0, "    No Strength\n"},
        {"unknown code", 25, 1, 1, 1, 1, 0, 0, 0, "    Strength type 25\n"},
    };
    model.SetMaterialCount(int(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CKessaMaterial& m = model.Materials[i];
        m.Name = cases[i].name;
        m.StrengthType = cases[i].type;
        m.C = cases[i].c, m.Phi = cases[i].phi, m.C2 = cases[i].c2, m.Phi2 = cases[i].phi2;
        m.Red = 1, m.Green = 2, m.Blue = 259;
    }
    for (CMaterialProperties& r : data().materials) r.tensile_strength = r.peak_cohesion = r.residual_friction = 0.0;
    ASSERT_TRUE(run());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const CMaterialProperties& r = data().materials[i];
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.colour, 0x02030201u);
        EXPECT_EQ(r.youngs_modulus, 50000.0);
        EXPECT_EQ(r.poisson, 0.4);
        EXPECT_DOUBLE_EQ(r.tensile_strength, c.tensile);
        EXPECT_EQ(r.peak_cohesion, c.cohesion);
        EXPECT_EQ(r.residual_friction, c.friction);
        if (c.line) EXPECT_NE(warning().find(c.line), std::string::npos);
    }
    EXPECT_EQ(warning(),
              "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
              "\nKessa file uses the following\nmaterial models not found in Quarvel:\n"
              "    No Strength\n    Anisotropic Strength\n    Strength type 25\n");
}

// The shear-normal function and the power curve are fitted as generalized
// Hoek-Brown; a function that is not there cannot be, and is listed.
TEST_F(KessaImporterTest, FittedStrengthModels) {
    model.SetMaterialCount(3);
    model.Materials[0].StrengthType = 5;
    model.Materials[0].StrengthFunctionName = "missing";
    model.Materials[1].StrengthType = 5;
    model.Materials[1].StrengthFunctionName = "curve";
    model.Materials[2].StrengthType = 11;
    model.Materials[2].PowerA = 2, model.Materials[2].PowerB = 0.6, model.Materials[2].PowerC = 0;
    // Points of the envelope of sigci 50, mi 12, GSI 60.
    CKessaStrengthFunction curve;
    curve.Name = "curve";
    curve.Type = 5;
    CGeneralizedHoekBrown known;
    known.SetInputs(50, 12, 60, 0);
    for (int i = 1; i <= 10; ++i) {
        const double sigman = 2.0 * i;
        double tau = 0.0;
        ASSERT_TRUE(known.GetShearStrength(sigman, &tau));
        curve.Values.insert(curve.Values.end(), {sigman, tau});
    }
    model.StrengthFunctions = {curve};
    ASSERT_TRUE(run());
    EXPECT_NE(data().materials[0].failure_criterion, CMaterialProperties::kGeneralizedHoekBrown);
    const CMaterialProperties& fitted = data().materials[1];
    ASSERT_EQ(fitted.failure_criterion, CMaterialProperties::kGeneralizedHoekBrown);
    // The fitted envelope passes through the points.
    EXPECT_EQ(fitted.ghb_residual_a, fitted.ghb_a);
    EXPECT_EQ(fitted.ghb_residual_mb, fitted.ghb_mb);
    double sigci = 0.0, mb = 0.0, s = 0.0, a = 0.0;
    known.GetParameters(&sigci, &mb, &s, &a);
    EXPECT_NEAR(fitted.ghb_ucs, sigci, 1e-2 * sigci);
    EXPECT_NEAR(fitted.ghb_a, a, 1e-2 * a);
    EXPECT_EQ(data().materials[2].failure_criterion, CMaterialProperties::kGeneralizedHoekBrown);
    EXPECT_EQ(warning(),
              "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
              "\nKessa file uses the following\nmaterial models not found in Quarvel:\n"
              "    Shear-Normal Function (error fitting)\n"
              "\nKessa file uses Shear-Normal and/or Power\nCurve material models not found in Quarvel.\n"
              "Quarvel converts these material models to the\nGeneralized Hoek-Brown failure criterion as\n"
              "described in the Online Help.\n");
}

// The unit weight below the water table counts only when larger; the
// table's 40 records take the first 40 materials, and the warning says so.
TEST_F(KessaImporterTest, UnitWeightAndTheFortyMaterials) {
    model.SetMaterialCount(45);
    model.Materials[0].UnitWeight = 18, model.Materials[0].UnitWeightBelowWater = 21;
    model.Materials[1].UnitWeight = 18, model.Materials[1].UnitWeightBelowWater = 17;
    model.Materials[39].Name = "fortieth";
    ASSERT_TRUE(run());
    EXPECT_EQ(data().materials[0].unit_weight, 21);
    EXPECT_EQ(data().materials[1].unit_weight, 18);
    EXPECT_EQ(data().materials[39].name, "fortieth");
    EXPECT_NE(warning().find("\nOnly the first 40 of the 45 Kessa materials were imported.\n"), std::string::npos);
}

// Water by method: a material on the water table gets line 1, one on
// Kessa line 3 gets line 4 with its Hu; finite-element water takes the
// user functions reversed, heads turned into negative pressures.
TEST_F(KessaImporterTest, MaterialWater) {
    model.WaterMethodName = "hu";
    model.SetMaterialCount(2);
    model.Materials[0].Wtable = 1, model.Materials[0].Water = 0.5;
    model.Materials[1].Piezo = 3, model.Materials[1].Water = 0.25, model.Materials[1].HuType = 1;
    ASSERT_TRUE(run());
    EXPECT_EQ(data().materials[0].GetStagePiezoNumber(0), 1);
    EXPECT_EQ(data().materials[0].hu, 0.5);
    EXPECT_EQ(data().materials[1].GetStagePiezoNumber(0), 4);
    EXPECT_EQ(data().materials[1].hu_type, 1);
}

TEST_F(KessaImporterTest, UserWaterFunctionsReversed) {
    model.WaterMethodName = "groundwater";
    CKessaUserFunction f;
    f.Name = "sand";
    f.PointCount = 3;
    f.First = {0, 1, 2};
    f.Second = {1e-5, 1e-6, 1e-7};
    model.UserWaterFunctions = {f};
    ASSERT_TRUE(run());
    const auto& functions = settings().groundwater().user_functions;
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0].name, "sand");
    ASSERT_EQ(functions[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(functions[0].points[0].x, -19.62);
    EXPECT_EQ(functions[0].points[0].y, 1e-7);
    EXPECT_DOUBLE_EQ(functions[0].points[1].x, -9.81);
    EXPECT_EQ(functions[0].points[2].x, 0.0);
    EXPECT_EQ(functions[0].points[2].y, 1e-5);
}

// Support types into bolt records of the same index, and the supports that
// use them; types past the bolt table and type numbers below 1 are skipped
// and counted.
TEST_F(KessaImporterTest, SupportTypesAndSupports) {
    model.SetAnchorTypeCount(30);
    CKessaAnchorType& tieback = model.AnchorTypes[0];
    tieback.Name = "tendon";
    tieback.SupportType = 2, tieback.Capacity = 200, tieback.PlateCapacity = 150;
    tieback.BondTypeCode = 1, tieback.BondLength = 62.9, tieback.BondStrength = 80;
    CKessaAnchorType& geotextile = model.AnchorTypes[2];
    geotextile.SupportType = 4, geotextile.TensileStrength = 40, geotextile.ShearModel = 2;
    geotextile.Anchorage = 1;
    model.AnchorTypes[4].SupportType = 6;
    model.Anchors = {{10, 4, 6, 4, 1}, {10, 3, 6, 3, 3}, {10, 2, 6, 2, 5}, {10, 1, 6, 1, 25}, {9, 1, 7, 1, 0}};
    const std::vector<CBoltProperties> before = data().bolts;
    ASSERT_TRUE(run());
    const CBoltProperties& bolt = data().bolts[0];
    EXPECT_EQ(bolt.name, "tendon");
    EXPECT_EQ(bolt.bolt_type, kBoltTieback);
    EXPECT_EQ(bolt.tensile_capacity, 150);
    EXPECT_EQ(bolt.bond_length_percentage, 62);
    EXPECT_EQ(bolt.tieback_bond_strength, 80);
    EXPECT_EQ(data().bolts[1], before[1]);  // used by no support
    EXPECT_EQ(data().liners[2].liner_type, CLinerProperties::kGeosynthetic);
    EXPECT_EQ(data().liners[2].geo_modulus, 40000);
    EXPECT_EQ(data().joints[2].slip_criterion, CJointProperties::kGeosyntheticHyperbolic);
    EXPECT_EQ(data().structural_properties[2].GetLinerPropertyIndex(0), 2);
    const auto bolts = all<CSupport_Bolts>(kTypeBolt);
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_EQ(bolts[0]->GetPropertyIndex(), 0);
    EXPECT_EQ(bolts[0]->GetRemoveStage(), 1);
    EXPECT_EQ(bolts[1]->GetPropertyIndex(), 4);
    const auto interfaces = all<CEnt_StructuralInterface>(kTypeStructuralInterface);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0]->GetEndCondition(), 3);
    EXPECT_EQ(warning(),
              "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
              "\nKessa file uses micropile or user-defined\nsupport models not found in Quarvel. We suggest\n"
              "using a thin layer of solid elements or plastic\nliner elements to model the pile.\n"
              "\n2 Kessa supports use support types that were not imported.\n");
}

// Load ends become vertices of every boundary through them; a point load
// lands on its mesh node with components within 1e-9 of 0 made 0.
class KessaLoadsTest : public KessaImporterTest, public ::testing::WithParamInterface<DPoint> {};

TEST_P(KessaLoadsTest, LoadsOnSharedBoundariesAndNodes) {
    const DPoint o = GetParam();
    const auto at = [o](double x, double y) { return DPoint{o.x + x, o.y + y}; };
    model.GeometryInfo = {Item(0, {at(0, 0), at(10, 0), at(10, 5), at(0, 5)}), Item(3, {at(0, 3), at(4, 5), at(10, 5)})};
    model.Loads = {{0, o.x + 6, o.y + 5, o.x + 8, o.y + 5, 270, 10, 10}, {1, o.x + 7, o.y, 0, 0, 90, 100, 0}};
    ASSERT_TRUE(run());
    EXPECT_TRUE(importer->AddLoadVertices(false));
    EXPECT_EQ(questions, 0);
    const auto materials = all<CBound_Material>(kTypeMaterial);
    ASSERT_EQ(materials.size(), 1u);
    for (const auto& line : {vertices(exterior()), vertices(*materials[0])}) {
        EXPECT_TRUE(Has(line, at(6, 5)));
        EXPECT_TRUE(Has(line, at(8, 5)));
    }
    EXPECT_TRUE(Has(vertices(exterior()), at(7, 0)));
    QXMesh mesh;
    const int node = mesh.AddNode(o.x + 7, o.y, true, false);
    importer->ApplyLoads(&mesh);
    double fx = 1.0, fy = 0.0;
    ASSERT_TRUE(mesh.GetNodalForce(node, 0, fx, fy));
    EXPECT_EQ(fx, 0.0);
    EXPECT_EQ(fy, 100.0);
    EXPECT_TRUE(settings().HasNodalForces());
    EXPECT_EQ(all<CEntity>(kTypeTractionGroup).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(OriginAndRealWorld, KessaLoadsTest,
                         ::testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}));

// A finite-element groundwater model whose mesh was read asks first:
// keeping the mesh adds no vertex and applies no load.
TEST_F(KessaImporterTest, KeepingTheGroundwaterMeshAddsNoLoad) {
    model.WaterMethodName = "groundwater";
    model.Loads = {{0, 6, 5, 8, 5, 270, 10, 10}};
    add_loads = false;
    ASSERT_TRUE(run());
    EXPECT_FALSE(importer->AddLoadVertices(true));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(exterior().get_vertex_count(), 4);
    importer->ApplyLoads(nullptr);
    EXPECT_TRUE(all<CEntity>(kTypeTractionGroup).empty());
}

// Re-meshing for loads whose ends are vertices already inserts none; the
// loads are applied all the same: only keeping the mesh declines them.
TEST_F(KessaImporterTest, LoadsOnExistingVerticesOfAGroundwaterModelAreApplied) {
    model.WaterMethodName = "groundwater";
    model.GeometryInfo = {Item(0, {{0, 0}, {10, 0}, {10, 5}, {8, 5}, {6, 5}, {0, 5}})};
    model.Loads = {{0, 6, 5, 8, 5, 270, 10, 10}};
    ASSERT_TRUE(run());
    EXPECT_FALSE(importer->AddLoadVertices(true));
    EXPECT_EQ(questions, 1);
    importer->ApplyLoads(nullptr);
    EXPECT_EQ(all<CEntity>(kTypeTractionGroup).size(), 1u);
}

// A point load needs a mesh node: without a mesh, or at no node of it, it
// is named in the closing message with its force and place, in full.
class KessaPointLoadsTest : public KessaImporterTest,
                            public ::testing::WithParamInterface<std::tuple<DPoint, bool>> {};

TEST_P(KessaPointLoadsTest, ThoseThatFindNoNodeAreSaid) {
    const auto [o, with_mesh] = GetParam();
    model.GeometryInfo = {Item(0, {{o.x, o.y}, {o.x + 10, o.y}, {o.x + 10, o.y + 5}, {o.x, o.y + 5}})};
    model.Loads = {{1, o.x + 7.25, o.y, 0, 0, 90, 100, 0}};
    ASSERT_TRUE(run());
    importer->AddLoadVertices(false);
    QXMesh mesh;
    mesh.AddNode(o.x + 7, o.y, true, false);
    importer->ApplyLoads(with_mesh ? &mesh : nullptr);
    const std::string place = "0, 100 at (" + FormatRoundTrip(o.x + 7.25) + ", " + FormatRoundTrip(o.y) + ")\n";
    EXPECT_EQ(importer->MeshWaitText(!with_mesh),
              with_mesh ? "\nThese Kessa point loads are at no node of the mesh\nand were not imported:\n    " + place
                        : "\nThe model was imported without a mesh. Once it is meshed:\n"
                          "    restrain the exterior below the ground surface\n"
                          "    add a nodal force of " +
                              place);
    EXPECT_FALSE(settings().HasNodalForces());
    importer->ShowUnsupportedWarning(!with_mesh);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, importer->MeshWaitText(!with_mesh).substr(1));
}

INSTANTIATE_TEST_SUITE_P(OriginAndRealWorld, KessaPointLoadsTest,
                         ::testing::Combine(::testing::Values(DPoint{0, 0}, DPoint{500000, 4500000}),
                                            ::testing::Bool()));

// The water table's crossings of the ground surface become exterior
// vertices; a crossing at a vertex adds none. A grid model's piezometric
// lines only serve the ponded water and are gone after the loads.
TEST_F(KessaImporterTest, WaterTableCrossingsAndPondedWater) {
    model.WaterMethodName = "total head";
    model.WaterTable = Line({{0, 6}, {10, 4}});
    ASSERT_TRUE(run());
    EXPECT_TRUE(SamePoints(vertices(exterior()), {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {0, 5}}));
    CPointList ground;
    ASSERT_TRUE(importer->GetGroundSurfacePoints(ground));
    EXPECT_EQ(ground.get_count(), 3u);
    importer->ApplyLoads(nullptr);
    EXPECT_EQ(all<CEntity>(kTypeTractionGroup).size(), 1u);  // the water left of the crossing
    EXPECT_TRUE(all<CEntity>(kTypePiezometricLine).empty());
}

TEST_F(KessaImporterTest, WaterTableThroughAVertexAddsNone) {
    model.WaterMethodName = "hu";
    model.WaterTable = Line({{10, 5}, {12, 3}});
    ASSERT_TRUE(run());
    EXPECT_EQ(exterior().get_vertex_count(), 4);
    importer->ApplyLoads(nullptr);
    EXPECT_EQ(all<CEntity>(kTypePiezometricLine).size(), 1u);
}

// The depth under a sloping table is the table's level along x minus the
// point's y: under (0,0)-(10,10) the point (2,-8) lies 10 deep, not 13.83.
TEST(KessaWaterDepth, AlongXUnderASlopingTable) {
    struct Case {
        const char* name;
        CPointList table;
        double x, y;
        bool extrapolate, found;
        double depth;
    };
    const Case cases[] = {
        {"sloping", {{0, 0}, {10, 10}}, 2, -8, false, true, 10},
        {"sloping, far from the origin", {{500000, 4500000}, {500010, 4500010}}, 500002, 4499992, false, true, 10},
        {"falling", {{0, 10}, {10, 0}}, 7.5, 0, false, true, 2.5},
        {"vertical step takes its top", {{0, 2}, {5, 2}, {5, 6}, {10, 6}}, 5, 1, false, true, 5},
        {"above the water", {{0, 0}, {10, 0}}, 5, 3, false, true, -3},
        {"beyond the last point", {{0, 0}, {10, 1}}, 12, -2, false, false, 0},
        {"beyond the last point, extrapolated", {{0, 0}, {10, 1}}, 12, -2, true, true, 3},
        {"before the first, extrapolated", {{0, 0}, {10, 1}}, -1, -2, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double depth = 0.0;
        EXPECT_EQ(CKessaImporter::WaterDepthAt(c.x, c.y, c.table, depth, c.extrapolate), c.found);
        if (c.found) EXPECT_NEAR(depth, c.depth, 1e-9);
    }
}

// A file that cannot be read says why, with its path.
TEST_F(KessaImporterTest, UnreadableFileSaysWhy) {
    KessaFile file;
    CKessaModel broken;
    const auto path = file.Write("model description:\nnummaterials: 1\n");
    ASSERT_TRUE(broken.Open(path));
    CKessaImporter reader(manager(), &broken, doc().get_units(), &doc());
    EXPECT_FALSE(reader.Import(nullptr));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Could not read the Kessa file \"" + path.string() + "\":\n\n", 0), 0u);
    EXPECT_GT(boxes.boxes()[0].text.size(), path.string().size() + 35);
}

// Entries the reader skipped for a missing vertex, material or support
// type are named in the warning.
TEST_F(KessaImporterTest, SkippedEntriesAreWarnedOf) {
    KessaFile file;
    CKessaModel read;
    ASSERT_TRUE(file.Read(read, KessaText("vertices\n1 x: 0 y: 0\n2 x: 10 y: 0\n\npiezos\nvertices: [1,99] id: 1\n"
                                          "\ninterface\ngeometry info\n0 0 0,0 0 0 1\n0 0 10,0 0 0 1\n"
                                          "0 1 10,5 0 0 1\nend\n")));
    ASSERT_EQ(read.GetSkippedEntryCount(), 1);
    CKessaImporter converting(manager(), &read, doc().get_units(), &doc());
    ASSERT_TRUE(converting.ImportRead());
    EXPECT_EQ(converting.UnsupportedWarningText(),
              "Warning, Kessa model contains functionality\nnot found in Quarvel.\n"
              "\nKessa file refers to 1 missing vertices, materials or support types;\nthose entries were skipped.\n");
}

}  // namespace
