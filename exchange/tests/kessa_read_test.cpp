/*
 * Checks how a Kessa text file becomes a CKessaModel, and what the model reports when the text
 * cannot be read. Most tests build a text in memory, from the full fixture, from KessaText around
 * a short body or header, or by hand, pass it with an empty model to KessaFile::Read, and compare
 * the model's members or GetReadError. The flag, number and token tests call static helpers of
 * CKessaModel directly, with no file. The water method test opens a written file and asks for the
 * method without a full Read. Table-driven tests that read a file make a new model for each case,
 * so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <sstream>

#include "exchange/kessa/kessa_model.h"
#include "exchange/tests/kessa_test_file.h"

namespace {

// One read covers the whole fixture, so a changed value in the fixture text must be changed here
// too. List sizes are checked with ASSERT before their elements are used, because ASSERT leaves
// the test at once, while EXPECT would go on to index past the end.
TEST(KessaRead, FullFixtureFillsEveryMember) {
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, KessaFixtureText())) << m.GetReadError();
    EXPECT_EQ(m.GetReadError(), "");
    // Three materials are read, so a line for material 9 has no material to go to. It is passed
    // over and counted here, and the read still succeeds with an empty error.
    EXPECT_EQ(m.GetSkippedEntryCount(), 1);  // the Hoek-Brown line of material 9

    // Header.
    EXPECT_EQ(m.Version, 5.0);
    EXPECT_EQ(m.Title, "Full model");
    EXPECT_EQ(m.Methods, 128);
    EXPECT_EQ(m.Units, "imperial");
    // The units line alone would give 62.4, as HeaderValues shows for "imperial". The value 62.5
    // therefore proves that a later "gammaw" line replaces what the units set.
    EXPECT_EQ(m.GammaW, 62.5);  // "gammaw" after "units"
    EXPECT_EQ(m.Seismic, 0.1);
    EXPECT_EQ(m.SeismicV, 0.05);
    EXPECT_EQ(m.GetWaterMethod(), 5);
    EXPECT_EQ(m.GetDirectionCode(), 1);
    EXPECT_EQ(m.GetUnitsCode(), 1);
    EXPECT_EQ(m.Tolerance, 0.001);
    EXPECT_EQ(m.MaxIterations, 75);
    EXPECT_EQ(m.Interp, 2);
    EXPECT_EQ(m.Mode, 1);
    EXPECT_EQ(m.Search, 3);
    EXPECT_EQ(m.DataMode, 2);  // the current format keeps the header's value
    EXPECT_EQ(m.Discretized, 1);
    EXPECT_EQ(m.CircularSearchMode, 2);
    EXPECT_TRUE(m.ProbabilityAnalysis);
    EXPECT_EQ(m.RandomType, 1);
    EXPECT_EQ(m.RandomMethod, 2);
    EXPECT_EQ(m.RandomSeed, 42u);
    EXPECT_TRUE(m.SensitivityAnalysis);
    EXPECT_FALSE(m.MAlpha);
    EXPECT_TRUE(m.TensileCheck);
    EXPECT_EQ(m.TensilePercentage, 80u);
    EXPECT_TRUE(m.WithRu);
    EXPECT_TRUE(m.WithBbar);
    EXPECT_TRUE(m.SeismicStage2);
    EXPECT_TRUE(m.WithRapid);

    EXPECT_EQ(m.SideForceFunction.FunctionType, 4);
    // The extra parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces as separators between macro arguments.
    EXPECT_EQ(m.SideForceFunction.Points, (std::vector<double>{0, 0.5, 1, 1.5}));

    // Materials: the fixes of strength types 0 and 1, names and colours.
    ASSERT_EQ(m.GetMaterialCount(), 3);
    // Indexes start at 0 while the default names count from 1, so Materials[2] below is the one
    // called "Material 3".
    const CKessaMaterial& a = m.Materials[0];
    // Doubles are compared exactly here and below. A reader that rounded or rescaled a value, even
    // in its last bit, would fail.
    EXPECT_EQ(a.UnitWeight, 19.0);
    EXPECT_EQ(a.UnitWeightBelowWater, 21.0);
    EXPECT_EQ(a.CohesionCutoff, 3.0);
    EXPECT_TRUE(a.CohesionCutoffGiven);
    EXPECT_EQ(a.C2, 5.0);
    EXPECT_EQ(a.Phi2, 30.0);
    EXPECT_EQ(a.StrengthFunctionName, "soft clay");
    EXPECT_EQ(a.Name, "Sand");
    EXPECT_EQ(a.Red, 10);
    EXPECT_EQ(a.Green, 20);
    EXPECT_EQ(a.Blue, 30);
    EXPECT_EQ(a.Hatch, 5);
    EXPECT_TRUE(a.UseMcCorrelation);
    EXPECT_EQ(a.McCorrelation, -0.7);
    const CKessaMaterial& b = m.Materials[1];
    EXPECT_EQ(b.StrengthType, 2);
    EXPECT_EQ(b.Hydraulic.model, 2);
    EXPECT_EQ(b.Hydraulic.ks, 1e-5);
    EXPECT_EQ(b.Hydraulic.gardner_n, 4.0);
    EXPECT_TRUE(b.Stage2);
    EXPECT_EQ(b.P3, 8.0);  // "p3:" after "Cu:"
    EXPECT_EQ(b.Name, "Clay");
    EXPECT_EQ(b.Red, 188);  // the colour of entry 2 stays
    EXPECT_EQ(b.Gsi, 60.0);
    EXPECT_EQ(b.Mi, 12.0);
    EXPECT_EQ(b.Disturbance, 0.5);
    EXPECT_EQ(b.UseAsRandom, 1);
    EXPECT_FALSE(b.UseMcCorrelation);
    const CKessaMaterial& c = m.Materials[2];
    EXPECT_EQ(c.Phi, 0.0);
    EXPECT_EQ(c.Piezo, 0);
    EXPECT_EQ(c.Name, "Material 3");  // a colour line without a name
    EXPECT_EQ(c.Mi, 8.0);

    // Support types and anchors: the old-style type converted.
    ASSERT_EQ(m.GetAnchorTypeCount(), 2);
    EXPECT_EQ(m.AnchorTypes[0].TypeName, "old bar");
    EXPECT_EQ(m.AnchorTypes[0].SupportType, 1);
    EXPECT_EQ(m.AnchorTypes[0].Capacity, 50.0);
    EXPECT_EQ(m.AnchorTypes[0].Name, "Bar");
    EXPECT_EQ(m.AnchorTypes[1].Capacity, 120.0);
    EXPECT_EQ(m.AnchorTypes[1].BondStrength, 60.0);
    EXPECT_EQ(m.AnchorTypes[1].Name, "Tendon");
    EXPECT_EQ(m.AnchorTypes[1].Blue, 6);
    ASSERT_EQ(m.GetAnchorCount(), 2);
    // The length kept is the total less the bond part: 10 - 4 = 6 for this anchor and 8 - 4 = 4
    // for the second. X2 is therefore the end after shortening.
    EXPECT_EQ(m.Anchors[0].X2, 4.0);  // 10 long, bond 4: shortened to 6
    EXPECT_EQ(m.Anchors[1].TypeNumber, 1);  // "junk" keeps the previous type
    EXPECT_EQ(m.Anchors[1].GroupId, 7);
    EXPECT_EQ(m.Anchors[1].IndexInGroup, 1);
    EXPECT_EQ(m.Anchors[1].X2, 6.0);  // 8 long, shortened to 4
    ASSERT_EQ(m.BondStrengths.size(), 1u);
    EXPECT_EQ(m.BondStrengths[0].AnchorTypeIndex, 1);
    EXPECT_EQ(m.BondStrengths[0].SoilIndex, 0);
    EXPECT_EQ(m.BondStrengths[0].Bond, 55.0);
    // DBL_MAX stands in the field that this kind of entry does not give. A bond entry has it in
    // Pullout1 and the pullout entry below has it in Bond, so a missing strength cannot be
    // mistaken for a strength of zero.
    EXPECT_EQ(m.BondStrengths[0].Pullout1, DBL_MAX);
    ASSERT_EQ(m.PulloutStrengths.size(), 1u);
    EXPECT_EQ(m.PulloutStrengths[0].Pullout1, 6.0);
    EXPECT_EQ(m.PulloutStrengths[0].Pullout2, 7.0);
    EXPECT_EQ(m.PulloutStrengths[0].Bond, DBL_MAX);
    ASSERT_EQ(m.UserSupportFunctions.size(), 1u);
    EXPECT_EQ(m.UserSupportFunctions[0].Name, "tapered support");
    EXPECT_EQ(m.UserSupportFunctions[0].Second, (std::vector<double>{10, 0}));
    CKessaUserFunction water;
    ASSERT_TRUE(m.GetUserWaterFunction(0, water));
    EXPECT_EQ(water.Name, "wet sand");
    EXPECT_EQ(water.First, (std::vector<double>{-1}));
    std::vector<double> values;
    // The function is looked up by name. The result is a code, and the numbers come back through
    // the caller's vector as one flat list, so both have to be checked.
    EXPECT_EQ(m.FindStrengthFunction("shear curve", values), 5);
    EXPECT_EQ(values, (std::vector<double>{0, 1, 10, 6}));

    // Geometry.
    EXPECT_EQ(m.GetVertexCount(), 6);
    EXPECT_EQ(m.GetCellCount(), 2);
    EXPECT_EQ(m.Cells[0].Tag, 1);
    EXPECT_EQ(m.Cells[1].Tag, 2);
    ASSERT_EQ(m.GetPiezoCount(), 1);
    EXPECT_EQ(m.Piezos[0].Tag, 2);
    ASSERT_EQ(m.SlopeSegments.size(), 2u);  // [3,6] repeats [6,3]
    ASSERT_EQ(m.ExteriorBoundary.size(), 1u);
    EXPECT_EQ(m.ExteriorBoundary[0].Points.size(), 5u);
    ASSERT_EQ(m.TensionCrackLines.size(), 1u);
    EXPECT_TRUE(m.HasWaterTable());
    EXPECT_EQ(m.WaterTable.Count, 2);
    ASSERT_EQ(m.GetLoadCount(), 2);
    EXPECT_EQ(m.Loads[0].Load2, 20.0);
    EXPECT_EQ(m.Loads[0].Stage2, 1);
    EXPECT_EQ(m.Loads[1].Load2, 5.0);
    EXPECT_EQ(m.Loads[1].Stage2, 1);  // carried forward
    int type = 0;
    // These variables have no starting value and are filled by GetLoad through its parameters. The
    // ASSERT on the call must stay in front of the comparisons, or a failed call would leave them
    // to read indeterminate values.
    double x1, y1, x2, y2, angle, load, load2;
    ASSERT_TRUE(m.GetLoad(1, type, x1, y1, x2, y2, angle, load, load2));
    EXPECT_EQ(angle, 330.0);
    EXPECT_EQ(x2, 7.0);
    ASSERT_EQ(m.GetPorePressureCount(), 1);
    EXPECT_EQ(m.PorePressures[0].PorePressure, 8.0);  // groundwater keeps the value
    EXPECT_EQ(m.TensionCrackWater.Condition, 2);
    EXPECT_EQ(m.TensionCrackWater.PercentFilled, 40.0);

    // Search settings.
    EXPECT_EQ(m.NumSlices, 40);
    EXPECT_EQ(m.CircularSearch.RadiusIncrement, 8);  // "grid search" after "circular analysis"
    EXPECT_EQ(m.CircularSearch.Composite, 1);
    EXPECT_TRUE(m.CircularSearch.ElevationGiven);
    ASSERT_EQ(m.SearchGrids.size(), 1u);
    EXPECT_EQ(m.SearchGrids[0].Ny, 5);
    ASSERT_EQ(m.SearchCenters.size(), 2u);
    EXPECT_EQ(m.SearchCenters[0].Kind, 1);
    EXPECT_EQ(m.SearchCenters[1].Kind, 2);
    EXPECT_EQ(m.SearchFocus.Kind, 1);
    EXPECT_TRUE(m.SearchFocus.Tangent);
    EXPECT_EQ(m.SearchFocus.Points.size(), 4u);
    EXPECT_TRUE(m.AxisGiven);
    EXPECT_EQ(m.AxisPoint.y, 12.0);
    EXPECT_EQ(m.NoncircularSearch.XIncrement, 0.2);
    EXPECT_EQ(m.NoncircularSearch.MaxW, 5);
    EXPECT_EQ(m.NoncircularSearch.Lock, 1);
    EXPECT_EQ(m.BlockSearch.Random, 0);
    EXPECT_EQ(m.PathSearch.Random, 0);
    EXPECT_EQ(m.BlockSearch.Convex, 1);
    EXPECT_EQ(m.SurfaceSearch.AutoSearch, 1);
    EXPECT_EQ(m.SurfaceSearch.X2, 10.0);
    EXPECT_EQ(m.BlockSearch.Samples, 100);
    EXPECT_EQ(m.BlockSearch.LeftStart, 120.0);
    ASSERT_EQ(m.SurfaceSearch.BlockShapes.size(), 1u);
    EXPECT_EQ(m.SurfaceSearch.BlockShapes[0].LeftMode, 3);
    EXPECT_EQ(m.SurfaceSearch.BlockShapes[0].RightMode, 1);
    EXPECT_EQ(m.SurfaceSearch.BlockShapes[0].Points.size(), 4u);
    ASSERT_EQ(m.SurfaceSearch.Surfaces.size(), 2u);
    EXPECT_EQ(m.SurfaceSearch.Surfaces[1].Kind, 1);
    EXPECT_EQ(m.SurfaceSearch.Surfaces[1].Wedges.size(), 2u);
    ASSERT_EQ(m.SurfaceSearch.NodalPoints.size(), 1u);
    EXPECT_EQ(m.SurfaceSearch.NodalPoints[0].YIncrement, 0.25);
    EXPECT_EQ(m.SlopeLimits.LimitMode, 1);
    EXPECT_EQ(m.PathSearch.Samples, 200);
    EXPECT_TRUE(m.PathSearch.LengthGiven);
    EXPECT_EQ(m.PathSearch.Depth, 3.0);
    EXPECT_EQ(m.ThreePointSearch.Samples, 300);
    EXPECT_TRUE(m.ThreePointSearch.UpperAngleGiven);
    EXPECT_EQ(m.MaxCoverageSearch.Iterations, 20);
    EXPECT_TRUE(m.MaxCoverageSearch.DepthGiven);
    EXPECT_EQ(m.SurfaceOptimization.GetMaxIterations(), 100);
    EXPECT_EQ(m.SurfaceOptimization.GetLessThanFs(), 1.2);
    EXPECT_FALSE(m.SurfaceOptimization.GetDoSnap());

    // Statistics, functions and extra sections.
    EXPECT_EQ(m.GetGwMeshElementCount(), 120);
    EXPECT_EQ(m.GetGwMeshElementType(), 3);
    EXPECT_EQ(m.GwMeshExtra.Value3, 0.25);
    EXPECT_EQ(m.GetFeaMaxIterations(), 900);
    EXPECT_EQ(m.GetFeaTolerance(), 1e-5);
    EXPECT_TRUE(m.FeaHistory);
    EXPECT_TRUE(m.FeaSuction);
    ASSERT_EQ(m.AnchorPatterns.size(), 1u);
    EXPECT_EQ(m.AnchorPatterns[0].I6, 6);
    ASSERT_EQ(m.AnchorPatterns[0].Points.get_count(), 2u);
    EXPECT_EQ(m.AnchorPatterns[0].Points[1].y, 4.0);
    // The section is returned by pointer, so the null check has to stop the test before the two
    // lines below dereference it.
    ASSERT_NE(m.GetDischargeSection(0), nullptr);
    EXPECT_EQ(m.GetDischargeSection(0)->Id, 4);
    EXPECT_EQ(m.GetDischargeSection(0)->Y2, 2.0);
    ASSERT_EQ(m.DistLoadGroups.size(), 1u);
    EXPECT_EQ(m.DistLoadGroups[0].Flip, 1);
    ASSERT_EQ(m.DistLoadGroups[0].Params.size(), 2u);
    EXPECT_EQ(m.DistLoadGroups[0].Params[1].Mean, 2.5);
    ASSERT_EQ(m.DiscRegions.size(), 1u);
    EXPECT_EQ(m.DiscRegions[0].ValueB, 0.75);
    EXPECT_EQ(m.DiscRegions[0].Points.get_count(), 2u);
    ASSERT_EQ(m.DensityRegions.size(), 1u);
    EXPECT_EQ(m.DensityRegions[0].Value4, 4.0);
    EXPECT_EQ(m.SamplingMethod, 1);
    EXPECT_EQ(m.NumberOfSamples, 500);
    EXPECT_EQ(m.AnalysisType, 2);
    ASSERT_EQ(m.MaterialRandomVars.size(), 1u);
    EXPECT_EQ(m.MaterialRandomVars[0].RelMax, 0.3);
    ASSERT_EQ(m.SupportRandomVars.size(), 1u);
    EXPECT_EQ(m.SupportRandomVars[0].Distribution, 4);
    EXPECT_TRUE(m.SeismicRandomVar.IsOn);
    EXPECT_EQ(m.SeismicVRandomVar.RelMax, 0.06);
    EXPECT_EQ(m.SeismicRandomValue, 0.7);
    EXPECT_EQ(m.WaterTableRandomVar.Mean, 0.6);
    EXPECT_EQ(m.WaterTableDeterministicUse, 3);
    EXPECT_EQ(m.MinWaterTable.Kind, 1);
    EXPECT_EQ(m.MinWaterTable.Vertices.size(), 2u);
    ASSERT_EQ(m.LoadStatistics.size(), 1u);
    EXPECT_TRUE(m.LoadStatistics[0].Params[0].IsOn);
    EXPECT_EQ(m.LoadStatistics[0].Params[0].RelMax, 0.7);
    EXPECT_EQ(m.TensionCrackRandomVar1.Mean, 0.4);
    EXPECT_TRUE(m.TensionCrackRandomVar2.IsOn);
    EXPECT_EQ(m.TensionCrackDeterministicUse, 2);
    EXPECT_EQ(m.MaxTensionCrack.Vertices.size(), 1u);
    EXPECT_TRUE(m.BackAnalysisCompute);
    EXPECT_EQ(m.BackAnalysisFs, 1.5);
    EXPECT_EQ(m.BackAnalysisLocationX, 3.0);
    ASSERT_EQ(m.DiscreteFunctions.size(), 1u);
    const CKessaDiscreteFunction& f = m.DiscreteFunctions[0];
    EXPECT_EQ(f.Name, "lens");
    EXPECT_EQ(f.StrengthType, 1);
    EXPECT_EQ(f.Interpolation, 4);
    ASSERT_EQ(f.Points.size(), 1u);
    EXPECT_EQ(f.Points[0].Phi, 4.0);
    EXPECT_EQ(f.SymbolType, 3);
    EXPECT_TRUE(f.FillInterior);
    // The three colour parts are packed into one number with the first in the lowest byte: 1 + 512
    // + 196608 = 197121.
    EXPECT_EQ(f.InteriorColour, 1u + 256u * 2u + 65536u * 3u);
    ASSERT_EQ(m.PiezoRandomVars.size(), 1u);
    EXPECT_EQ(m.PiezoRandomVars[0].Distribution, 7);
    EXPECT_EQ(m.PiezoRandomVars[0].RelMax, 2.0);

    // The trailing geometry info: the exterior and one internal line.
    ASSERT_EQ(m.GetGeometryItemCount(), 2);
    EXPECT_EQ(m.GetGeometryItemKind(1), 3);
    std::vector<int> numbers;
    m.GetGeometryVertexNumbers(0, numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
}

// The text after the last dot decides the format, and letter case does not count: "A.KES" gives 3,
// but "a.kes.bak" gives 0. The text is the same for each name, so the names ending in ked, kep and
// ipt show that the format code is set even though the read then fails.
TEST(KessaRead, FormatFromTheLastExtension) {
    struct Case {
        const char* name;
        int format;
        bool reads;
    } cases[] = {
        {"a.kes", 3, true}, {"A.KES", 3, true}, {"a.kes.bak", 0, false}, {"a.ked", 2, false},
        {"a.kep", 5, false}, {"a.ipt", 4, false}, {"a", 0, false},        {"a.txt", 0, false},
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        EXPECT_EQ(file.Read(m, KessaText(""), nullptr, c.name), c.reads) << c.name;
        EXPECT_EQ(m.GetFileFormat(), c.format) << c.name;
        EXPECT_EQ(m.DataMode, 0) << c.name;
        // A failed read must leave a message, whether the extension was unknown or its format did
        // not match the text.
        if (!c.reads) EXPECT_NE(m.GetReadError(), "") << c.name;
    }
    // No file is ever opened on this model. Each call has to report that through its return value,
    // and -1 lies outside the codes 0 to 5 that a water method can have.
    CKessaModel closed;
    EXPECT_FALSE(closed.Open("/nonexistent/model.kes"));
    EXPECT_FALSE(closed.Read(nullptr));
    EXPECT_EQ(closed.ReadWaterMethod(), -1);
}

// With an empty header the model keeps 9.81, an empty title, 1 material and 50 iterations, so
// those numbers in a row mean "not changed". The order of lines matters: "gammaw: 9.5" followed by
// "units: imperial" ends as 62.4, while the reverse order keeps the gammaw value. A line whose
// value cannot be used ends the header without failing the read, which is why "maxiter: 9" after
// an empty title or after 200000 materials has no effect. Zero iterations are accepted, but -2
// materials are not.
TEST(KessaRead, HeaderValues) {
    struct Case {
        const char* header;
        double gammaw;
        std::string title;
        int materials;
        int maxiter;
    } cases[] = {
        {"units: imperial\ngammaw: 9.81\n", 9.81, "", 1, 50},
        {"gammaw: 9.5\nunits: imperial\n", 62.4, "", 1, 50},
        {"units: Metric\n", 9.81, "", 1, 50},  // not exactly "metric": unchanged
        {"gammaw: 1\nunits: metric\n", 9.81, "", 1, 50},
        // "Units" is the key, but its value is searched as "units:": the header ends.
        {"Units: imperial\nmaxiter: 9\n", 9.81, "", 1, 50},
        {"title:\nmaxiter: 9\n", 9.81, "", 1, 50},
        {"title: \"A \"quoted\" title\"\nMAXITER: 9\n", 9.81, "A \"quoted\" title", 1, 50},
        {"title: plain\nmaxiter: 9\n", 9.81, "plain", 1, 9},
        {"maxiter: x\ntitle: later\n", 9.81, "", 1, 50},
        {"maxiter: 0\n", 9.81, "", 1, 0},
        {"nummaterials: 3\n", 9.81, "", 3, 50},
        {"nummaterials: -2\n", 9.81, "", 1, 50},
        {"nummaterials: 200000\nmaxiter: 9\n", 9.81, "", 1, 50},
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ASSERT_TRUE(file.Read(m, KessaText("", c.header))) << c.header;
        EXPECT_EQ(m.GammaW, c.gammaw) << c.header;
        EXPECT_EQ(m.Title, c.title) << c.header;
        EXPECT_EQ(m.GetMaterialCount(), c.materials) << c.header;
        EXPECT_EQ(m.MaxIterations, c.maxiter) << c.header;
    }
    KessaFile file;
    CKessaModel m;
    // The header gives a count and nothing else, so the third material must get its name and
    // colour from the defaults. The colour expected here belongs to index 2.
    ASSERT_TRUE(file.Read(m, KessaText("", "nummaterials: 3\n")));
    EXPECT_EQ(m.Materials[2].Name, "Material 3");
    EXPECT_EQ(m.Materials[2].Red, 255);
    EXPECT_EQ(m.Materials[2].Green, 206);
    EXPECT_EQ(m.Materials[2].Blue, 157);
}

// Words are matched by how they begin and without regard to case, so "YESTERDAY" counts as yes.
// Among numbers, 1 means true, while 2 is accepted but means false. Other words make the call
// fail.
TEST(KessaRead, FlagAndNumberForms) {
    struct Case {
        const char* value;
        bool ok;
        bool flag;
    } flags[] = {{"yes", true, true}, {"YESTERDAY", true, true}, {"No", true, false}, {"1", true, true},
                 {"2", true, false},  {"0", true, false},        {"maybe", false, false}};
    for (const Case& c : flags) {
        // The output starts as the opposite of the expected flag, so a call that returned true
        // without storing anything would be caught.
        bool out = !c.flag;
        EXPECT_EQ(CKessaModel::GetKeyFlag(std::string("malpha: ") + c.value, "malpha", out), c.ok) << c.value;
        if (c.ok) EXPECT_EQ(out, c.flag) << c.value;
    }
    // Infinity and a lone dot are refused, but 0.0 is a proper value and must not be taken for a
    // failure. The key may stand later in the line as a word of its own, as in "x seismic: 2.5e1",
    // which gives 25, but not as the tail of a longer word such as "xseismic".
    double d = -1.0;
    EXPECT_FALSE(CKessaModel::GetKeyDouble("seismic: inf", "seismic", d));
    EXPECT_FALSE(CKessaModel::GetKeyDouble("seismic: .", "seismic", d));
    EXPECT_TRUE(CKessaModel::GetKeyDouble("seismic: 0.0", "seismic", d));
    EXPECT_TRUE(CKessaModel::GetKeyDouble("x seismic: 2.5e1", "seismic", d));
    EXPECT_EQ(d, 25.0);
    EXPECT_FALSE(CKessaModel::GetKeyDouble("xseismic: 2", "seismic", d));
    // A minus sign has to be refused, since plain unsigned conversion would wrap -1 round to a
    // huge seed. 4000000000 is above the signed 32-bit limit of 2147483647, so it shows that the
    // value does not pass through a signed int.
    unsigned u = 0;
    EXPECT_FALSE(CKessaModel::GetKeyUnsigned("random_seed: -1", "random_seed", u));
    EXPECT_TRUE(CKessaModel::GetKeyUnsigned("random_seed: 4000000000", "random_seed", u));
    EXPECT_EQ(u, 4000000000u);
}

TEST(KessaRead, TokenRules) {
    std::string out;
    // Tokens are separated by spaces, and a run of spaces counts as one gap. The label must be a
    // whole token, so "x:5" does not match "x:", and a label with nothing after it fails.
    EXPECT_TRUE(CKessaModel::GetTokenAfter("x:", "1 x:  5 y: 6", out));
    EXPECT_EQ(out, "5");
    EXPECT_FALSE(CKessaModel::GetTokenAfter("x:", "1 x:5 y: 6", out));
    EXPECT_FALSE(CKessaModel::GetTokenAfter("x:", "1\tx:\t5", out));  // tabs do not split
    EXPECT_FALSE(CKessaModel::GetTokenAfter("y:", "1 y:", out));
    // Fields count from 0. "a:b:" has an empty field 2 after its last colon, which is a success
    // with an empty string, while "a:b" has no field 2 and fails. Blanks, tabs and the line end
    // are trimmed from the field returned.
    EXPECT_TRUE(CKessaModel::GetField("a:b:", ':', 2, out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(CKessaModel::GetField("a:b", ':', 2, out));
    EXPECT_TRUE(CKessaModel::GetField(" a \t: b\t\n", ':', 1, out));
    EXPECT_EQ(out, "b");
    // Entries that are empty or not numbers are left out instead of ending the list. Negative
    // numbers are kept, so a range check is left to the caller.
    std::vector<int> list;
    CKessaModel::ParseIndexList("[3,x,-1,,7]", list);
    EXPECT_EQ(list, (std::vector<int>{3, -1, 7}));
}

// Keywords are matched with their case, so "Cells" starts no block, and unknown lines are passed
// over. A line that begins with "interface" ends the search for geometry: the cells after it are
// not read, but the material properties are. Without such a line, the material properties block is
// not read either.
TEST(KessaRead, SectionScan) {
    // Defines vertices 1, 2 and 3, so that the list [1,2,3] in the cases below refers to vertices
    // that exist.
    const std::string cells_body = "vertices\n1 x: 0 y: 0\n2 x: 1 y: 0\n3 x: 0 y: 1\n\n";
    struct Case {
        const char* name;
        std::string body;
        int cells;
        bool trailing;  // the material properties block was read
    } cases[] = {
        {"bare keyword", cells_body + "cells\nvertices: [1,2,3]\n", 1, false},
        {"keyword and colon", cells_body + "cells: 1\nvertices: [1,2,3]\n", 1, false},
        {"capital keyword", cells_body + "Cells\nvertices: [1,2,3]\n", 0, false},
        {"last line without its end", cells_body + "cells", 0, false},
        {"interface as a prefix", cells_body + "interfaces follow\ncells\nvertices: [1,2,3]\nmaterial properties\nSand\n", 0, true},
        {"no interface line", cells_body + "material properties\nSand\n", 0, false},
        {"unknown keywords passed over", cells_body + "rubbish\nmore: rubbish\ncells\nvertices: [1,2,3]\n", 1, false},
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ASSERT_TRUE(file.Read(m, KessaText(c.body))) << c.name;
        EXPECT_EQ(m.GetCellCount(), c.cells) << c.name;
        // Comparing the two truth values checks both directions: the name must become "Sand" when
        // the block is read and must not when it is not.
        EXPECT_EQ(m.Materials[0].Name == "Sand", c.trailing) << c.name;
    }
}

TEST(KessaRead, LongLinesComeInPartsAndCrlfReadsAsLf) {
    // 554 characters of the scan's line, then the rest as a line of its own:
    // the rest here is a keyword line; a shorter line does not split.
    const std::string body = std::string(554, 'z') + "vertices:" + std::string(37, 'x') + "\n1 x: 2 y: 3\n";
    // Guards the arithmetic of the line above: 554 + 9 + 37 = 600 characters come before the first
    // line end. If someone edits the padding, this fails first and the split is not tested with a
    // wrong length.
    ASSERT_EQ(body.find('\n'), 600u);
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, KessaText(body)));
    EXPECT_EQ(m.GetVertexCount(), 1);
    CKessaModel shorter;
    // With one letter less, the keyword starts at offset 553, just before the place of the cut. No
    // part can then begin with "vertices", so the vertex line below is not read.
    ASSERT_TRUE(file.Read(shorter, KessaText(std::string(553, 'z') + "vertices\n1 x: 2 y: 3\n")));
    EXPECT_EQ(shorter.GetVertexCount(), 0);

    // Puts a carriage return in front of each line feed of the same fixture, so the two models
    // below differ in nothing but line ends.
    std::string crlf;
    for (char ch : KessaFixtureText()) {
        if (ch == '\n') crlf.push_back('\r');
        crlf.push_back(ch);
    }
    CKessaModel lf_model, crlf_model;
    ASSERT_TRUE(file.Read(lf_model, KessaFixtureText(), nullptr, "lf.kes"));
    ASSERT_TRUE(file.Read(crlf_model, crlf, nullptr, "crlf.kes"));
    // A carriage return left at the end of a line could show up as an extra character in a name or
    // title, or spoil the last number of a line. That is why strings, counts and a packed colour
    // are compared.
    EXPECT_EQ(crlf_model.Title, lf_model.Title);
    EXPECT_EQ(crlf_model.Materials[0].StrengthFunctionName, "soft clay");
    EXPECT_EQ(crlf_model.Materials[2].Name, lf_model.Materials[2].Name);
    EXPECT_EQ(crlf_model.GetCellCount(), lf_model.GetCellCount());
    EXPECT_EQ(crlf_model.GetGeometryItemCount(), lf_model.GetGeometryItemCount());
    EXPECT_EQ(crlf_model.DiscreteFunctions[0].InteriorColour, lf_model.DiscreteFunctions[0].InteriorColour);
    EXPECT_EQ(crlf_model.PiezoRandomVars.size(), lf_model.PiezoRandomVars.size());
}

// The older plain fixture with one replacement.
std::string KessaPlainText(const std::string& from, const std::string& to) {
    // Binary mode keeps the line ends as they are on disk, with no translation on Windows, so the
    // bytes given to the reader are the file's own.
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / "plain.ked", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    // The first match alone is replaced. The old text must be present: if find returns npos, as it
    // also does for a file that did not open, replace throws std::out_of_range.
    out.replace(out.find(from), from.size(), to);
    return out;
}

TEST(KessaRead, FailuresSayWhy) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "no \"model description\" line"},
        {"model description:\n\n", "no \"material types\" line"},
        {"model description:\nmethods: 128\n\nmaterial types:\n", "no \"side force function\" line"},
        {"model description:\nmethods: 128\n\nside force function:\ntype: wavy\n\nmaterial types:\n",
         "line 5: the side force function type \"wavy\" is not known"},
        {"model description:\nnummaterials: 2\n\nmaterial types:\ntype: 0 phi: steep\n",
         "line 5: the value of \"phi:\" is not a number"},
        {"model description:\nnummaterials: 2\n\nmaterial types:\ntype: 0 phi: nan\n",
         "line 5: the value of \"phi:\" is not a number"},
        {"model description:\nnummaterials: 2\n\nmaterial types:\ntype: 0\n",
         "the file ends inside the \"material types\" block"},
        {"model description:\n\0\n", "not a text file"},
    };
    // A std::string made from a plain literal stops at the first null character, so this row is
    // built again with an explicit length. The 22 characters are 19 for the first line, the null,
    // the line feed and the literal's own terminator. The index 7 must follow this row if others
    // are put before it.
    cases[7].text = std::string("model description:\n\0\n", 22);
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        EXPECT_FALSE(file.Read(m, c.text)) << c.error;
        EXPECT_EQ(m.GetReadError(), c.error);
    }
    KessaFile file;
    CKessaModel m;
    EXPECT_FALSE(file.Read(m, KessaText("vertices\n1 x: 0 y: " + std::string((1 << 20) + 10, '1') + "\n")));
    EXPECT_EQ(m.GetReadError(), "line 8 is too long");

    // A carriage return inside a line (not a CRLF) would be read into a
    // value or end it early: reading stops at its line, in every format.
    struct Stray {
        const char* name;
        std::string text;
        const char* file;
        const char* error;
    } strays[] = {
        {"in a coordinate", KessaText("vertices\n1 x: 1\r5 y: 0\n"), "model.kes",
         "line 8 holds a carriage return inside it"},
        {"in a header value", "model description:\ntitle: \"a\rb\"\n", "model.kes",
         "line 2 holds a carriage return inside it"},
        {"in the older plain format", KessaPlainText("0 0 2 0 2 2 1 0", "0 0 2\r0 2 2 1 0"), "model.ked",
         "line 4 holds a carriage return inside it"},
    };
    for (const Stray& c : strays) {
        // Adds the case name to failure messages from this pass of the loop, as the checks below
        // do not print it.
        SCOPED_TRACE(c.name);
        KessaFile stray_file;
        CKessaModel stray;
        EXPECT_FALSE(stray_file.Read(stray, c.text, nullptr, c.file));
        EXPECT_EQ(stray.GetReadError(), c.error);
    }
    // A CR at the very end of the file ends its last line, as a CRLF would.
    KessaFile ends;
    CKessaModel ended;
    // This needs KessaText to put the body last with nothing behind it, or the carriage return
    // would no longer end the file.
    EXPECT_TRUE(ends.Read(ended, KessaText("vertices\n1 x: 1 y: 0\r")));
    EXPECT_EQ(ended.GetVertexCount(), 1);
}

// The method is read straight after Open, without a Read. Code 0 stands for "hu" but is also the
// result for an unknown word and for "Groundwater" with a capital, so a caller cannot tell these
// apart by the code.
TEST(KessaRead, WaterMethodFromTheHeaderAlone) {
    struct Case {
        const char* water;
        int code;
    } cases[] = {{"hu", 0},           {"ru", 1},         {"total head", 2},    {"pressure head", 3},
                 {"pore pressure", 4}, {"groundwater", 5}, {"Groundwater", 0}, {"none", 0}};
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ASSERT_TRUE(m.Open(file.Write(std::string("model description:\nwater: ") + c.water + "\n")));
        EXPECT_EQ(m.ReadWaterMethod(), c.code) << c.water;
    }
    KessaFile file;
    CKessaModel m;
    // Opening succeeds whatever the text holds. The lack of a model description shows up later, as
    // -1, which is different from the 0 given for an unknown method.
    ASSERT_TRUE(m.Open(file.Write("nothing here\n")));
    EXPECT_EQ(m.ReadWaterMethod(), -1);
}

}  // namespace
