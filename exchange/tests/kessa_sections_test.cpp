/*
 * Runs short Kessa texts through KessaFile::Read and checks the CKessaModel that comes out. Most
 * cases go through ReadInto, which has KessaText build the text around one or more sections; cases
 * that need their own model description pass Read a complete text. The inputs mix good, bad and
 * borderline entries, so one read shows what is stored, what is dropped and where reading resumes.
 * Each read gets a new model, while one KessaFile may serve several. Entries in the text are
 * numbered from 1 and the model's tables from 0, so anchor2 is AnchorTypes[1].
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "exchange/kessa/kessa_model.h"
#include "exchange/tests/kessa_test_file.h"

namespace {

// Vertices 1 to 4, closed by an empty line so that the title of another section can be appended
// directly.
const std::string kSquare = "vertices\n1 x: 0 y: 0\n2 x: 10 y: 0\n3 x: 10 y: 5\n4 x: 0 y: 5\n\n";

// Returns the address of the caller's own model, so there is nothing to free. The check is an
// EXPECT, which lets the test run on after a failed read; callers therefore need an ASSERT on a
// table's size before they index entries that the text was meant to create.
CKessaModel* ReadInto(KessaFile& file, CKessaModel& m, const std::string& body, const std::string& header = "",
                      const std::string& material = "type: 0") {
    EXPECT_TRUE(file.Read(m, KessaText(body, header, material))) << m.GetReadError();
    return &m;
}

// Each row gives more keys than its type uses, which shows the ones that are dropped. Types 0 and
// 1 ignore phi2 and piezo and copy the first strength pair into the second, so c: 4 gives C2 = 4.
// Type 1 also forces Phi to 0, and only type 4 keeps its own phi2, c2 and piezo.
TEST(KessaMaterialSections, MaterialTypes) {
    struct Case {
        const char* line;
        double unit_weight, phi, phi2, c2;
        int piezo;
        // A function name runs on over its blanks to the end of the line, as "very soft clay"
        // shows.
        std::string function;
    } cases[] = {
        {"type: 0 c: 4 phi: 20 phi2: 9 uw: 18 gamma: 19", 19.0, 20.0, 20.0, 4.0, 0, ""},
        {"type: 1 c: 4 phi: 30 piezo: 2", 20.0, 0.0, 0.0, 4.0, 0, ""},
        {"type: 4 c: 4 phi: 30 phi2: 9 c2: 3 piezo: 2", 20.0, 30.0, 9.0, 3.0, 2, ""},
        {"type: 6 name: very soft clay", 20.0, 35.0, 35.0, 1.0, 0, "very soft clay"},
        {"c: 4 phi: 30 phi2: 9", 20.0, 30.0, 30.0, 4.0, 0, ""},  // no "type:" is type 0
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ReadInto(file, m, "", "", c.line);
        const CKessaMaterial& r = m.Materials[0];
        EXPECT_EQ(r.UnitWeight, c.unit_weight) << c.line;
        EXPECT_EQ(r.Phi, c.phi) << c.line;
        EXPECT_EQ(r.Phi2, c.phi2) << c.line;
        EXPECT_EQ(r.C2, c.c2) << c.line;
        EXPECT_EQ(r.Piezo, c.piezo) << c.line;
        EXPECT_EQ(r.StrengthFunctionName, c.function) << c.line;
        // DBL_MAX marks a value that was not given; no row sets this one.
        EXPECT_EQ(r.UnitWeightBelowWater, DBL_MAX) << c.line;
    }
    // A line without keys ends the block: later materials keep the defaults.
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, "model description:\nnummaterials: 3\n\nmaterial types:\nc: 7\nnothing\nc: 8\n"));
    EXPECT_EQ(m.Materials[0].C, 7.0);
    // Both later slots are checked because the 8 would land in the second material if the bad line
    // were just passed over, and in the third if it used up a slot.
    EXPECT_EQ(m.Materials[1].C, 1.0);
    EXPECT_EQ(m.Materials[2].C, 1.0);
}

// Names are handed out in table order. Five materials are declared but two are named before the
// empty line, so the others keep default names, which count from 1: index 2 is "Material 3".
TEST(KessaMaterialSections, MaterialProperties) {
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, "model description:\nnummaterials: 5\nnumanchors: 2\n\nmaterial types:\n\ninterface\n"
                             "material properties\nSand red: 1\nSilt\n\nBolt\n"));
    EXPECT_EQ(m.Materials[0].Name, "Sand");
    // The name stops where the first key begins, so "red: 1" is read as a colour value and not as
    // part of the name.
    EXPECT_EQ(m.Materials[0].Red, 1);
    EXPECT_EQ(m.Materials[1].Name, "Silt");
    EXPECT_EQ(m.Materials[2].Name, "Material 3");
    EXPECT_EQ(m.Materials[3].Name, "Material 4");
    EXPECT_EQ(m.AnchorTypes[0].Name, "Bolt");  // the empty line moved on to the anchor types
    EXPECT_EQ(m.AnchorTypes[1].Name, "Anchor 2");
}

// Covers the lookup by number in names such as ANCHOR2, where upper and lower case are alike, and
// what carries over from a line that yields no entry.
TEST(KessaMaterialSections, SupportsAndStrengths) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "anchor types\nANCHOR2 = type: 1 load: 70 name: two words\nanchor9 = type: 1 load: 1\n"
             "anchor1 = type: 1 load: 3\n\n"
             "anchors\nx1: 0 y1: 0 x2: 1 y2: 0 material: ANCHOR3\nx1: 5 y1: 5 x2: 5 y2: 5 material: anchor1\n"
             "x1: 0 y1: 1 x2: 1 y2: 1 material: bolt\n\n"
             "pullout strengths\nanchor 2\nsoil3 = 1.5 2.5\nanchor1\nsoil1 = 4\n\n",
             "numanchors: 3\n");
    EXPECT_EQ(m.AnchorTypes[1].Load, 70.0);
    EXPECT_EQ(m.AnchorTypes[1].TypeName, "two words");
    EXPECT_EQ(m.AnchorTypes[0].Load, 3.0);  // read after the skipped anchor9
    // Only anchor9, beyond the three declared types, is counted. The anchor with identical ends is
    // dropped without being counted.
    EXPECT_EQ(m.GetSkippedEntryCount(), 1);
    ASSERT_EQ(m.GetAnchorCount(), 2);  // identical ends give no anchor
    // TypeNumber keeps the number from the text, counted from 1, while AnchorTypeIndex and
    // SoilIndex below are table positions counted from 0.
    EXPECT_EQ(m.Anchors[0].TypeNumber, 3);
    EXPECT_EQ(m.Anchors[1].TypeNumber, 1);  // "bolt" keeps the skipped line's number
    EXPECT_EQ(m.Anchors[0].GroupId, -1);
    ASSERT_EQ(m.PulloutStrengths.size(), 2u);
    // The blank in "anchor 2" does no harm. The heading applies to the soil lines below it until
    // the next anchor heading.
    EXPECT_EQ(m.PulloutStrengths[0].AnchorTypeIndex, 1);
    EXPECT_EQ(m.PulloutStrengths[0].SoilIndex, 2);
    EXPECT_EQ(m.PulloutStrengths[0].Pullout2, 2.5);
    EXPECT_EQ(m.PulloutStrengths[0].Bond, DBL_MAX);
    EXPECT_EQ(m.PulloutStrengths[1].AnchorTypeIndex, 0);
    EXPECT_EQ(m.PulloutStrengths[1].Pullout1, 4.0);
}

// Reading ends with a conversion of old style anchor types that also changes the anchors using
// them. An unpropped type with bond 4 shortens a 10-long anchor to 6 and removes one that is
// shorter than the bond, which moves later anchors down one index.
TEST(KessaMaterialSections, OldStyleAnchorsConverted) {
    // Type 1 old style without prop, bond 4; type 2 old style, bond 4 too.
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "anchor types\nanchor1 = type: 0 load: 30 bond: 4 prop: 0\nanchor2 = type: 0 load: 30 bond: 4 prop: 0\n"
             "anchor3 = type: 0 load: 40 btype: 1 bond: 50 prop: 1\n\n"
             "anchors\nx1: 0 y1: 0 x2: 10 y2: 0 material: anchor1\nx1: 0 y1: 2 x2: 10 y2: 2 material: anchor1\n"
             "x1: 0 y1: 1 x2: 0 y2: 4 material: anchor2\nx1: 0 y1: 9 x2: 8 y2: 9 material: anchor3\n"
             "x1: 0 y1: 0 x2: 1 y2: 0 material: anchor7\n\n",
             "numanchors: 4\n");
    ASSERT_EQ(m.GetAnchorCount(), 4);  // the 3-long anchor of type 2 is removed
    EXPECT_EQ(m.Anchors[0].X2, 6.0);
    // The second anchor guards against a conversion that regards the type as finished after its
    // first anchor, which would leave this end at 10.
    EXPECT_EQ(m.Anchors[1].X2, 6.0);  // both anchors of the type end alike
    EXPECT_EQ(m.Anchors[2].X2, 8.0);  // a propped type keeps the anchor
    EXPECT_EQ(m.Anchors[3].TypeNumber, 7);  // outside the table: left for the importer
    EXPECT_EQ(m.AnchorTypes[0].SupportType, 1);
    // The old load of 30 becomes the capacity.
    EXPECT_EQ(m.AnchorTypes[0].Capacity, 30.0);
    EXPECT_EQ(m.AnchorTypes[1].SupportType, 1);  // still 0 after the walk: the plain defaults
    // The 30 given in the text is replaced here, because the type's only anchor was removed and
    // nothing converted the type.
    EXPECT_EQ(m.AnchorTypes[1].Load, 100.0);
    EXPECT_EQ(m.AnchorTypes[2].SupportType, 2);
    EXPECT_EQ(m.AnchorTypes[2].BondStrength, 10.0);  // 40 / (50 % of 8)
    EXPECT_EQ(m.AnchorTypes[2].BondLength, 50.0);
    EXPECT_EQ(m.AnchorTypes[3].SupportType, 1);  // never old style
}

// Function tables store complete rows only, and Hoek-Brown lines find their material by number.
TEST(KessaMaterialSections, FunctionsAndHoekBrown) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "strength functions\ntype: 6 num: 2 name: rock mass\nang: 0 c: 1 phi: 30\nang: 10 c: 2\n\n"
             "user defined support\ntype: 3 num: 1 name: plain\ndistance: 4 capacity: 9\n\n"
             "interface\nmaterial gen. hoek-brown\nnum: 5 gsi: 1\nnum: 1 gsi: 65 disturbance: 0.7\n",
             "nummaterials: 2\n");
    ASSERT_EQ(m.StrengthFunctions.size(), 1u);
    EXPECT_EQ(m.StrengthFunctions[0].Name, "rock mass");
    // The second row has no phi, so it adds nothing although num: 2 announced two rows.
    EXPECT_EQ(m.StrengthFunctions[0].Values, (std::vector<double>{0, 1, 30}));
    ASSERT_EQ(m.UserSupportFunctions.size(), 1u);
    EXPECT_EQ(m.UserSupportFunctions[0].First, (std::vector<double>{0}));  // not type 7: lines consumed
    EXPECT_EQ(m.Materials[0].Gsi, 65.0);
    EXPECT_EQ(m.Materials[0].Disturbance, 0.7);
    // With two materials, num: 5 has no slot and is counted; the line after it is still read.
    EXPECT_EQ(m.GetSkippedEntryCount(), 1);
}

// Vertex numbers set the table size: the highest is 5, so there are five vertices, and the
// unlisted 3 and 4 stand at the origin. Lists may refer to such filled-in vertices, as [1,2,5,3]
// does, but not to 9.
TEST(KessaGeometrySections, VertexListsAndPolylines) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "vertices\n1 x: 1 y: 1\n2 x: 2 y: 2\n5 x: 5 y: 5\n2 x: 3 y: 3\n\n"
             "cells\nvertices: [1,2,5,3] material: SOIL2\nvertices: [1,2,9] material: soil1\n"
             "vertices: [2,5,3] material: clay\nvertices: [1,5,3]\nvertices: []\n\n"
             "slope\nvertices: [1,2]\nvertices: [2,3]\nvertices: [3,2]\nvertices: [4,4]\n\n"
             "exterior\nvertices: [1,2,5]\n\n"
             "water table\nvertices: [1,2]\nvertices: [2,5,3]\n\n"
             "tension crack\nvertices: [1,2]\n");
    ASSERT_EQ(m.GetVertexCount(), 5);
    EXPECT_EQ(m.Vertices[1].x, 3.0);  // the last line of a number wins
    EXPECT_EQ(m.Vertices[2].x, 0.0);
    EXPECT_EQ(m.Vertices[3].x, 0.0);
    ASSERT_EQ(m.GetCellCount(), 3);  // [1,2,9] skipped, [] passed over
    EXPECT_EQ(m.GetSkippedEntryCount(), 1);
    EXPECT_EQ(m.Cells[0].Count, 4);
    // A cell repeats its first number and point at the end to close the ring, while Count stays at
    // the 4 distinct vertices. Loops over the ring must not take Count for the length of the
    // vectors.
    EXPECT_EQ(m.Cells[0].VertexNumbers, (std::vector<int>{1, 2, 5, 3, 1}));
    EXPECT_EQ(m.Cells[0].Points[4].x, 1.0);
    EXPECT_EQ(m.Cells[0].Tag, 2);
    // The number carried over is the 2 of the last stored cell, not the 1 of the skipped [1,2,9]
    // line. Anchors differ here: a dropped anchor line does pass on its number.
    EXPECT_EQ(m.Cells[1].Tag, 2);   // "clay" keeps the previous cell's number
    EXPECT_EQ(m.Cells[2].Tag, -1);  // no "material:"
    // Clean-up at the empty line removes [3,2], which is [2,3] reversed, and [4,4], which has no
    // length.
    ASSERT_EQ(m.SlopeSegments.size(), 2u);
    EXPECT_EQ(m.SlopeSegments[0].VertexNumbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.SlopeSegments[1].VertexNumbers, (std::vector<int>{2, 3}));
    ASSERT_EQ(m.ExteriorBoundary.size(), 1u);
    EXPECT_EQ(m.ExteriorBoundary[0].VertexNumbers.size(), 3u);  // the number is not repeated
    EXPECT_EQ(m.ExteriorBoundary[0].Points.size(), 4u);         // the point is
    // The second list replaces the first; joining them would give more than three vertices.
    EXPECT_EQ(m.WaterTable.Count, 3);
    EXPECT_EQ(m.WaterTable.Tag, 1);
    ASSERT_EQ(m.TensionCrackLines.size(), 1u);
    EXPECT_TRUE(m.TensionCrackLines[0].VertexNumbers.empty());

    CKessaModel at_end;
    ASSERT_TRUE(file.Read(at_end, KessaText(kSquare + "slope\nvertices: [1,2]\nvertices: [2,1]")));
    EXPECT_EQ(at_end.SlopeSegments.size(), 2u);  // the end of the file skips the clean-up
}

// Load lines inherit values that they leave out, so their order matters. The fourth line has
// coinciding ends and closes the section, which is why the valid fifth one is not stored.
TEST(KessaGeometrySections, LoadsAndWater) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "forces\ntype: 0 x1: 0 y1: 5 x2: 2 y2: 5 angle: -90 load: 1 load2: 4 stage2: 1\n"
             "type: 0 x1: 2 y1: 5 x2: 4 y2: 5 angle: -90 load: 2 stage2: 7\n"
             "type: 1 x1: 6 y1: 5 angle: 400 load: 3 stage2: 0\n"
             "type: 0 x1: 8 y1: 5 x2: 8 y2: 5 angle: 0 load: 1\n"
             "type: 1 x1: 9 y1: 5 angle: 0 load: 1\n\n"
             "pore pressures\nx: 10 y: 5 v: 8\nx: 1 y: 1\n\n"
             "tension crack properties\ntype: Filled\n",
             "water: total head\n");
    ASSERT_EQ(m.GetLoadCount(), 3);  // the coinciding ends stop the section
    EXPECT_EQ(m.Loads[1].Load2, 4.0);  // carried from the line before
    // The 7 given on this line is not taken; the result equals the 1 of the line before.
    EXPECT_EQ(m.Loads[1].Stage2, 1);
    // A type 1 load takes its missing second values from its own first ones, not from the line
    // before: Load2 is its load of 3, and X2 below is its x1 of 6.
    EXPECT_EQ(m.Loads[2].Load2, 3.0);
    EXPECT_EQ(m.Loads[2].Stage2, 0);
    EXPECT_EQ(m.Loads[2].X2, 6.0);
    int type = 0;
    double x1, y1, x2, y2, angle, load, load2;
    // This must be an ASSERT, since the output variables have no starting values and would be read
    // unset if the call failed.
    ASSERT_TRUE(m.GetLoad(2, type, x1, y1, x2, y2, angle, load, load2));
    // GetLoad brings angles into one turn: 400 becomes 40, and -90 becomes 270 below.
    EXPECT_EQ(angle, 40.0);
    ASSERT_TRUE(m.GetLoad(0, type, x1, y1, x2, y2, angle, load, load2));
    EXPECT_EQ(angle, 270.0);
    EXPECT_FALSE(m.GetLoad(3, type, x1, y1, x2, y2, angle, load, load2));
    ASSERT_EQ(m.GetPorePressureCount(), 1);
    // Under "total head" the elevation is taken off before the unit weight of water is applied: (8
    // - 5) x 9.81 = 29.43. The second point has no v and is not stored.
    EXPECT_DOUBLE_EQ(m.PorePressures[0].PorePressure, 29.43);
    EXPECT_EQ(m.TensionCrackWater.Condition, 1);
    EXPECT_EQ(m.TensionCrackWater.PercentFilled, 100.0);

    struct Crack {
        const char* line;
        int condition;
    } cracks[] = {{"type: dryish", 0}, {"type: intersection", 3}, {"type: elevation elev: 2", 4},
                  {"type: depth2", -1}, {"type: piezo num: 3", 6}, {"type: percentage", 2}};
    // Extra letters are accepted for some type names only: "dryish" still gives 0, but "depth2"
    // matches nothing and gives -1.
    for (const Crack& c : cracks) {
        CKessaModel w;
        ReadInto(file, w, std::string("tension crack properties\n") + c.line + "\n");
        EXPECT_EQ(w.TensionCrackWater.Condition, c.condition) << c.line;
    }
}

TEST(KessaGeometrySections, SideForceFunction) {
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, "model description:\nmethods: 129\n\nside force function:\ntype: GENERAL num: 3\n"
                             "x: 0 y: 0\nx: 1 y: 1\nx: 2 y: 0\nx: 3 y: 3\n\nmaterial types:\n\n"));
    EXPECT_EQ(m.SideForceFunction.FunctionType, 4);
    // Coordinates are stored flat, x and y as separate entries, so 3 points make 6. The fourth row
    // lies beyond num: 3 and is left out.
    EXPECT_EQ(m.SideForceFunction.Points.size(), 6u);
    CKessaModel trapezoid;
    // Here Read itself fails, unlike the bad entries in other sections that are skipped while
    // reading goes on. The trapezoid has just one point before the empty line.
    EXPECT_FALSE(file.Read(trapezoid, "model description:\nmethods: 128\n\nside force function:\ntype: trapezoid\n"
                                      "x: 0 y: 0\n\nmaterial types:\n"));
}

// Search options are read by sub-keyword, and an option that can't be read leaves an earlier value
// in force.
TEST(KessaSearchSections, SubKeywordsAndRecords) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "circular analysis\nslices: 30\nrinc:5\n\n"
             "noncircular analysis\nrandom: 0\nlock: 2\nrefinement: 0\noptimize: x\n\n"
             "block search\ntype: polyline\nleft_point: poly_random\nright_point: poly_random_starter\nlength: 1\n"
             "x: 1 y: 2\n\n"
             "surfaces\nwedges: 2\nvertices: [1,2]\nnot a wedge\n\n"
             "optimize surfaces\nsnap_distance: 0.5\n\n");
    EXPECT_EQ(m.NumSlices, 30);
    EXPECT_EQ(m.CircularSearch.RadiusIncrement, 10);  // no blank after the colon: not read
    // One "random:" line in the noncircular section sets the flag for both the block and the path
    // search.
    EXPECT_EQ(m.BlockSearch.Random, 0);
    EXPECT_EQ(m.PathSearch.Random, 0);
    // Lock is stored as a flag, so 2 becomes 1.
    EXPECT_EQ(m.NoncircularSearch.Lock, 1);
    EXPECT_EQ(m.NoncircularSearch.Refinement, 0);
    EXPECT_EQ(m.NoncircularSearch.Optimize, 0);  // follows the last integer read
    ASSERT_EQ(m.SurfaceSearch.BlockShapes.size(), 1u);
    EXPECT_EQ(m.SurfaceSearch.BlockShapes[0].LeftMode, 2);
    // The longer name contains "poly_random" as its beginning, so it must not be taken for the
    // shorter one, which gives 2.
    EXPECT_EQ(m.SurfaceSearch.BlockShapes[0].RightMode, 3);
    // Two wedges are announced, but the second line is no vertex list, so the one already read is
    // discarded too.
    EXPECT_TRUE(m.SurfaceSearch.Surfaces.empty());  // the partial wedge set goes
    // Giving a snap distance is enough to switch snapping on.
    EXPECT_TRUE(m.SurfaceOptimization.GetDoSnap());

    // Without the empty line the next section's lines are passed over.
    CKessaModel run_on;
    ReadInto(file, run_on, "circular analysis\nslices: 30\nvertices\n1 x: 0 y: 0\n");
    EXPECT_EQ(run_on.GetVertexCount(), 0);
    // A new shape starts with both modes at 2, the same number that "poly_random" gives.
    CKessaSearchShape shape;
    EXPECT_EQ(shape.Kind, -1);
    EXPECT_EQ(shape.LeftMode, 2);
    EXPECT_EQ(shape.RightMode, 2);
}

// Files of version 3.0 have their limits moved onto a nearby vertex, while version 5.0 keeps them
// as written. The tolerance is 5e-6: x2 is 1e-8 from 10 and y2 is 1e-7 from 5, so both move, while
// x1 at 1e-5 stays.
TEST(KessaSearchSections, SlopeLimitsSnapOnlyForOldVersions) {
    const std::string body = "vertices\n1 x: 0 y: 5\n2 x: 10 y: 5\n\nslope\nvertices: [1,2]\n\n"
                             "slope limits\nx1: 0.00001 y1: 5 x2: 9.99999999 y2: 5.0000001 x3: 3\n";
    struct Case {
        const char* version;
        double x1, x2, y2;
    } cases[] = {{"version: 3.0\n", 0.00001, 10.0, 5.0}, {"version: 5.0\n", 0.00001, 9.99999999, 5.0000001}};
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ReadInto(file, m, body, c.version);
        EXPECT_EQ(m.SlopeLimits.LimitMode, 1);
        EXPECT_EQ(m.SlopeLimits.X1, c.x1) << c.version;  // 1e-5 away: outside 1e-6 x 5
        // The comparison is exact because a snapped limit must equal the vertex coordinate itself,
        // not merely come close to it.
        EXPECT_EQ(m.SlopeLimits.X2, c.x2) << c.version;
        EXPECT_EQ(m.SlopeLimits.Y2, c.y2) << c.version;
        EXPECT_EQ(m.SlopeLimits.X3, 3.0) << c.version;
    }
}

TEST(KessaExtraSections, EdgeCases) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "gwmesh setup\n7 8\n1 1 1\n\nfea analysis\nmaxiter: 3 tolerance: 1\nsuction: 1\n\n"
             "discharge sections\nnum: 1\n1, 2, 3, 4\n\n"
             "minmaxmean water tables\ntype: minimum numverts: 2\n0, 1\n2, 3\ntype: Min numverts: 1\n5, 5\n\n"
             "stats params piezos\nid: 1 dist: Lognormal stddv: 1\nid: 2 dist: lognormal\nno id here\n"
             "materials mc correlation\n1, 1, 0.5\n0, 1, 0.5\n\n"
             "start discrete strength fns\nnum: 2\ndiscrete fn 1\nstrength type: Drained\n\n"
             "discrete fn 2\ninterpolation: spline\n\nend discrete strength fns\n");
    EXPECT_EQ(m.GetGwMeshElementCount(), 0);  // not a groundwater model
    // The maxiter: 3 in the text is not taken over, so the model still reports 500.
    EXPECT_EQ(m.GetFeaMaxIterations(), 500);
    ASSERT_EQ(m.GetDischargeSectionCount(), 1);
    // Without "withIDs" in the heading a row holds coordinates only, and the id stays at -1.
    EXPECT_EQ(m.GetDischargeSection(0)->Id, -1);
    EXPECT_EQ(m.GetDischargeSection(0)->Y2, 4.0);
    EXPECT_EQ(m.GetDischargeSection(1), nullptr);
    // The later one-vertex "Min" block leaves the two vertices of "minimum" in place.
    EXPECT_EQ(m.MinWaterTable.Vertices.size(), 2u);
    EXPECT_EQ(m.MinWaterTable.Vertices[1].Y, 3.0);
    // The line without an id adds no variable and closes the section, so the next title is
    // recognised without an empty line before it.
    ASSERT_EQ(m.PiezoRandomVars.size(), 2u);
    EXPECT_EQ(m.PiezoRandomVars[0].Distribution, 7);
    EXPECT_EQ(m.PiezoRandomVars[0].StdDev, 1.0);
    EXPECT_EQ(m.PiezoRandomVars[1].Distribution, 1);
    EXPECT_EQ(m.Materials[0].McCorrelation, 0.5);
    ASSERT_EQ(m.DiscreteFunctions.size(), 2u);
    EXPECT_EQ(m.DiscreteFunctions[0].StrengthType, 1);
    EXPECT_EQ(m.DiscreteFunctions[1].Interpolation, 1);

    CKessaModel ids;
    // The presence of "withIDs" matters, not its value: even with 0 the first number of a row is
    // read as the id. The second row's 1 is thus used up as an id, which leaves no number for Y2.
    ReadInto(file, ids, "discharge sections\nnum: 2 withIDs: 0\n3, 1, 2, 3, 4\n1, 2, 3, 4\n");
    ASSERT_EQ(ids.GetDischargeSectionCount(), 2);  // the count sizes the table first
    EXPECT_EQ(ids.GetDischargeSection(0)->Id, 3);
    EXPECT_EQ(ids.GetDischargeSection(1)->Y2, 0.0);  // its row lacks the id

    EXPECT_EQ(ParseDistributionName("Gamma"), 8);
    // Names are matched with their case, and anything unmatched, the empty name included, gives 1.
    // That is why "lognormal" gave 1 above and "Lognormal" 7.
    EXPECT_EQ(ParseDistributionName("gamma"), 1);
    EXPECT_EQ(ParseDistributionName(""), 1);
}

// A row line holds a kind, a row number, a point, a count of extra points and two flags; the extra
// points follow on lines of their own. The last line has "x" in place of the count and adds no
// item.
TEST(KessaExtraSections, GeometryInfoRowsAndExtraPoints) {
    KessaFile file;
    CKessaModel m;
    ReadInto(file, m,
             "vertices\n1 x: 0 y: 0\n2 x: 10 y: 5\n3 x: 4 y: 4\n\ninterface\ngeometry info\n* comment\n"
             "3 1 10,5 2 0 1\n0,0\n4,4\n0 0 0,0 1 1 0\n9,9\n0 1 10,5 0 0 0\n2 0 4,4 x\n");
    ASSERT_EQ(m.GetGeometryItemCount(), 2);
    EXPECT_EQ(m.GetGeometryItemKind(0), 3);
    // The row's own point comes first, then its two extra points, which makes three.
    ASSERT_EQ(m.GetGeometryVertexCount(0), 3);
    CKessaGeometryVertex v;
    ASSERT_TRUE(m.GetGeometryVertex(v, 0, 0));
    EXPECT_EQ(v.Row, 1);
    EXPECT_EQ(v.ExtraCount, 2);
    EXPECT_FALSE(v.FlagA);
    EXPECT_TRUE(v.FlagB);
    // Points are tied to the vertices section by their coordinates: (10, 5) is vertex 2, counted
    // from 1.
    EXPECT_EQ(v.VertexNumber, 2);
    ASSERT_TRUE(m.GetGeometryVertex(v, 0, 2));
    // An extra point has row 0, although it belongs to a line of row 1.
    EXPECT_EQ(v.Row, 0);
    EXPECT_EQ(v.VertexNumber, 3);
    // The two lines of kind 0 form one item. The extra point (9, 9) between them counts as a
    // vertex, at index 1, but not as a row.
    EXPECT_EQ(m.GetGeometryItemRowCount(1), 2);
    ASSERT_TRUE(m.GetGeometryVertex(v, 1, 1));
    EXPECT_EQ(v.VertexNumber, -1);  // (9, 9) is no vertex
    EXPECT_FALSE(m.GetGeometryVertex(v, 2, 0));
}

}  // namespace
