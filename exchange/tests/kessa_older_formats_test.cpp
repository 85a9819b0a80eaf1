/*
 * Checks how KessaFile reads three older text formats, told apart by the extensions ked, kep and
 * ipt, into a CKessaModel and, where one is given, a QXMesh. A text comes either from a
 * hand-written fixture or from the small builders KedText, KepText and IptText, and goes through
 * OlderRead, whose constructor does the read and leaves the model, the mesh and the result open to
 * the checks. For each format one test compares a whole fixture, one runs a table of accepted edge
 * cases and one a table of refused texts with their errors. GeometryFromCells instead fills a
 * model by hand and calls its geometry builder directly. The last test cuts the fixtures short at
 * each line end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "exchange/kessa/kessa_model.h"
#include "exchange/tests/kessa_test_file.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/staged_values.h"

namespace {

// Opened as binary so that line ends reach the reader just as they are on disk. A file that cannot
// be opened gives an empty string and no error here, so a missing fixture shows up later as a
// failed read or a failed check.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the text as a file of the given extension into the model and a mesh.
struct OlderRead {
    CKessaModel model;
    QXMesh mesh;
    KessaFile file;
    // Result of the read. The error text stays in the model, so a failing check can print
    // model.GetReadError().
    bool ok = false;
    // With with_mesh false the reader gets a null mesh. The plain format still reads then, while
    // the section and slope formats refuse with "there is no mesh to build".
    OlderRead(const std::string& text, const std::string& extension, bool with_mesh = true) {
        // The text is passed directly and the name is made up; between formats just its extension
        // differs, given without the dot, as in "model.ked".
        ok = file.Read(model, text, with_mesh ? &mesh : nullptr, "model." + extension);
    }
    // Looks at the first stage only and gives -1 where the mesh finds nothing at the point.
    // Material numbers start at 1 here: the material at index 0 of the model's table reads back as
    // 1.
    int MaterialAt(double x, double y) const {
        int materials[kStageCount] = {};
        return mesh.GetMaterialsAtPoint(x, y, materials) ? materials[0] : -1;
    }
};

// Keeps the order of the vertices, so a check with ElementsAre also fixes the direction in which
// an outline is walked. The item must be an existing index of GeometryInfo.
std::vector<DPoint> ItemPoints(const CKessaModel& m, int item) {
    std::vector<DPoint> out;
    for (const CKessaGeometryVertex& v : m.GeometryInfo[std::size_t(item)].Vertices) out.push_back({v.X, v.Y});
    return out;
}

// Compares exactly, with no tolerance. That works because the coordinates used are read straight
// from text or made by the same simple sums as the expected values.
MATCHER_P2(At, x, y, "") { return arg.x == x && arg.y == y; }

// ---- The plain format ----

// Ten materials, the first value line given; the others plain.
std::string KedText(const std::string& counts, const std::string& options, const std::string& body,
                    const std::string& first_material = "0 0 1 35 20", const std::string& second_material = "") {
    std::string text = "1.0\ntitle\n" + counts + "\n" + options + "\n";
    for (int k = 0; k < 10; ++k) {
        // The second material takes its own values only when some are given; with an empty string
        // it falls back to the plain ones like materials 3 to 10.
        const std::string values = k == 0 ? first_material : k == 1 && !second_material.empty() ? second_material
                                                                                                : "0 0 1 35 20";
        text += "-\nname " + std::to_string(k + 1) + "\n" + values + "\n";
    }
    return text + body;
}

// A triangle cell of the material (0-based), and the exterior around it.
std::string TriangleCell(int material = 0) { return "0 3 " + std::to_string(material) + "\n0 0\n10 0\n0 10\n0 0\n"; }
// Three sides written as four points, the first repeated at the end. This goes with the last
// number, 3, in kElevenCounts; changing one means changing the other.
constexpr const char* kExterior = "0 0\n10 0\n0 10\n0 0\n";
// The order matters: the cells come before the exterior, and a reinforcement block goes between
// the two, so cases that have one put the pieces together themselves.
std::string TriangleCellAndExterior(int material = 0) { return TriangleCell(material) + kExterior; }
// The last number of the heading, 21, becomes the unit weight of the reinforced material. The
// block is read only when the thirteenth of the 17 counts asks for it.
constexpr const char* kReinforcement = "0 1 21\n1 1\n2 2\n";

// The fifth number counts the cells and the eleventh gives the sides of the exterior. The longer
// form of 17 goes on with the tension crack as its twelfth number and the reinforcement as its
// thirteenth.
constexpr const char* kElevenCounts = "0 0 0 0 1 0 0 0 0 0 3";
// In order, the first four are the direction, the number of slices, the unit weight of water that
// also decides the units, and the radius increment. The seventh is the water method; the short
// form of four options stops before it.
constexpr const char* kSevenOptions = "0 25 9.81 10 0 0 0";

TEST(KessaPlainFormat, ReadsTheHandWrittenFile) {
    OlderRead r(Fixture("plain.ked"), "ked");
    ASSERT_TRUE(r.ok) << r.model.GetReadError();
    const CKessaModel& m = r.model;
    EXPECT_EQ(m.Version, 1.0);
    EXPECT_EQ(m.Title, "Two cells");
    EXPECT_EQ(m.Direction, "left to right");
    EXPECT_EQ(m.Units, "metric");
    EXPECT_EQ(m.WaterMethodName, "total head");
    EXPECT_EQ(m.NumSlices, 25);
    EXPECT_EQ(m.CircularSearch.RadiusIncrement, 10);
    EXPECT_EQ(m.Seismic, 0.1);
    EXPECT_EQ(m.DataMode, 1);
    EXPECT_EQ(m.Materials[0].Name, "Sand");
    EXPECT_EQ(m.Materials[0].Water, 1.0);
    EXPECT_EQ(m.Materials[0].Wtable, 1);
    EXPECT_EQ(m.Materials[1].Water, 0.0);
    EXPECT_EQ(m.Materials[1].Piezo, 1);
    EXPECT_EQ(m.Materials[1].C, 10.0);
    // The cells use materials 1 and 2, so the reinforced zone takes the next place, index 2, and
    // overwrites the name and the strength type there.
    EXPECT_EQ(m.Materials[2].Name, "Reinforced1");
    EXPECT_EQ(m.Materials[2].StrengthType, 3);
    EXPECT_EQ(m.Materials[2].UnitWeight, 22.5);
    // The file describes ten materials, so index 10 is the first entry it does not fill.
    EXPECT_EQ(m.Materials[10].Name, "Material 11");
    EXPECT_EQ(m.WaterTable.Count, 2);
    EXPECT_EQ(m.WaterTable.Tag, 1);
    ASSERT_EQ(m.Piezos.size(), 1u);
    EXPECT_EQ(m.Piezos[0].Tag, 2);
    EXPECT_THAT(m.Piezos[0].Points, testing::ElementsAre(At(0.0, 9.0), At(20.0, 7.0)));
    ASSERT_EQ(m.SlopeSegments.size(), 1u);
    EXPECT_THAT(m.SlopeSegments[0].Points, testing::ElementsAre(At(0.0, 10.0), At(10.0, 10.0), At(30.0, 10.0)));
    ASSERT_EQ(m.ExteriorBoundary.size(), 1u);
    EXPECT_EQ(m.ExteriorBoundary[0].Count, 4);
    ASSERT_EQ(m.Loads.size(), 2u);
    for (const CKessaLoad& load : m.Loads) {
        EXPECT_EQ(load.Angle, 0.0);
        EXPECT_EQ(load.Load, 50.0);
        EXPECT_EQ(load.Load2, 50.0);  // uniform, as the current format reads one magnitude
        EXPECT_EQ(load.X2, 6.0);
    }
    EXPECT_EQ(m.Loads[1].Type, 5);
    ASSERT_EQ(m.TensionCrackLines.size(), 1u);
    // The section runs from x = 0 to x = 30, and the crack line reaches 1.5 past it on both sides.
    EXPECT_THAT(m.TensionCrackLines[0].Points, testing::ElementsAre(At(-1.5, 8.5), At(31.5, 8.5)));
    EXPECT_EQ(m.TensionCrackWater.Condition, 1);
    EXPECT_EQ(m.TensionCrackWater.PercentFilled, 100.0);
    ASSERT_EQ(m.PorePressures.size(), 1u);
    EXPECT_DOUBLE_EQ(m.PorePressures[0].Value, 7.0);
    ASSERT_EQ(m.SearchCenters.size(), 1u);
    EXPECT_EQ(m.SearchCenters[0].Radius, 5.0);
    ASSERT_EQ(m.SearchGrids.size(), 1u);
    EXPECT_EQ(m.SearchGrids[0].Ny, 1);
    // The geometry from the cells (the reinforced zone among them), and the cells in the mesh.
    ASSERT_EQ(m.GeometryInfo.size(), 3u);
    // Kind 0 marks the outer boundary and kind 3 a line between materials inside it.
    EXPECT_EQ(m.GeometryInfo[0].Kind, 0);
    // The order is left open because the corner where the outline starts is not part of this
    // check. Points such as (10, 0) lie on a straight side but must stay, since an inner line ends
    // there.
    EXPECT_THAT(ItemPoints(m, 0),
                testing::UnorderedElementsAre(At(0.0, 0.0), At(10.0, 0.0), At(20.0, 0.0), At(30.0, 0.0), At(30.0, 10.0),
                                              At(20.0, 10.0), At(10.0, 10.0), At(0.0, 10.0)));
    EXPECT_EQ(m.GeometryInfo[1].Kind, 3);
    // A side shared by two neighbouring cells comes out once, as a line of its own, and not once
    // per cell.
    EXPECT_THAT(ItemPoints(m, 1), testing::ElementsAre(At(10.0, 0.0), At(10.0, 10.0)));
    EXPECT_THAT(ItemPoints(m, 2), testing::ElementsAre(At(20.0, 0.0), At(20.0, 10.0)));
    EXPECT_EQ(r.MaterialAt(5, 2), 1);
    EXPECT_EQ(r.MaterialAt(15, 2), 2);
    // The reinforced zone was stored at index 2 of the materials, hence number 3 in the mesh.
    EXPECT_EQ(r.MaterialAt(25, 2), 3);
}

TEST(KessaPlainFormat, EdgeCases) {
    const std::string triangle = TriangleCellAndExterior();
    struct Case {
        const char* name;
        std::string text;
        // Runs only after a successful read, and sees the model alone because these cases are read
        // without a mesh.
        std::function<void(const CKessaModel&)> check;
    } cases[] = {
        {"11 counts: no tension crack, no reinforcement",
         KedText(kElevenCounts, kSevenOptions, triangle + "5 1\n0 1 9\n0 0\n5 5\n"),
         [](const CKessaModel& m) {
             // The short form has no counts for a crack or a reinforcement. The lines "5 1" and "0
             // 1 9" with two points at the end of the text therefore make neither a crack line nor
             // a second cell, and do not make the read fail.
             EXPECT_TRUE(m.TensionCrackLines.empty());
             EXPECT_EQ(m.Cells.size(), 1u);
         }},
        {"17 counts: tension crack and reinforcement",
         KedText("0 0 0 0 1 0 0 0 0 0 3 1 1 0 0 0 0", kSevenOptions,
                 TriangleCell() + kReinforcement + kExterior + "5 0\n"),
         [](const CKessaModel& m) {
             ASSERT_EQ(m.TensionCrackLines.size(), 1u);
             // The crack line of the text is "5 0": the first number gives the level 5, and the
             // pair leads to condition 3 with 0 percent filled.
             EXPECT_EQ(m.TensionCrackLines[0].Points[0].y, 5.0);
             EXPECT_EQ(m.TensionCrackWater.Condition, 3);
             EXPECT_EQ(m.TensionCrackWater.PercentFilled, 0.0);
             // The reinforced zone is kept as one more cell, so one triangle and one reinforcement
             // give two.
             EXPECT_EQ(m.Cells.size(), 2u);
         }},
        {"4 options", KedText(kElevenCounts, "1 30 9.81 7", triangle),
         [](const CKessaModel& m) {
             // With four options the last three are absent, so the water method stays at "hu" and
             // the seismic value at 0. The first option, 1, turns the direction to right to left.
             EXPECT_EQ(m.WaterMethodName, "hu");
             EXPECT_EQ(m.Seismic, 0.0);
             EXPECT_EQ(m.NumSlices, 30);
             EXPECT_EQ(m.CircularSearch.RadiusIncrement, 7);
             EXPECT_EQ(m.Direction, "right to left");
         }},
        {"9.8105 is metric", KedText(kElevenCounts, "0 25 9.8105 10", triangle),
         [](const CKessaModel& m) { EXPECT_EQ(m.Units, "metric"); }},
        {"9.812 is imperial", KedText(kElevenCounts, "0 25 9.812 10", triangle),
         [](const CKessaModel& m) {
             // The units follow from the unit weight of water: 9.8105 still counts as metric and
             // 9.812 does not, so the limit lies between them. GammaW keeps the value as read.
             EXPECT_EQ(m.Units, "imperial");
             EXPECT_EQ(m.GammaW, 9.812);
         }},
        {"water under method 2", KedText(kElevenCounts, "0 25 9.81 10 0 0 2", triangle + "0\n", "0.4 0 1 35 20", "0.6 0 1 35 20"),
         [](const CKessaModel& m) {
             // Under method 2 the water value becomes 0 or 1, and not by rounding: the smaller 0.4
             // turns into 1 and the larger 0.6 into 0. Under method 0, in the next case, 0.4 stays
             // as it is.
             EXPECT_EQ(m.Materials[0].Water, 1.0);
             EXPECT_EQ(m.Materials[1].Water, 0.0);
         }},
        {"water under method 0", KedText(kElevenCounts, kSevenOptions, triangle, "0.4 0 1 35 20"),
         [](const CKessaModel& m) { EXPECT_EQ(m.Materials[0].Water, 0.4); }},
        {"method 4 keeps the pore pressure", KedText(kElevenCounts, "0 25 9.81 10 0 0 4", triangle + "1\n1 2 30\n"),
         [](const CKessaModel& m) {
             EXPECT_EQ(m.WaterMethodName, "pore pressure");
             // The block "1" and "1 2 30" after the exterior holds one point with its x, y and
             // value. Under method 4 the value 30 is stored unchanged.
             EXPECT_EQ(m.PorePressures.at(0).Value, 30.0);
         }},
        {"reinforcement after materials 1 to 3",
         KedText("0 0 0 0 1 0 0 0 0 0 3 0 1 0 0 0 0", kSevenOptions, TriangleCell(2) + kReinforcement + kExterior),
         [](const CKessaModel& m) {
             // The new material goes after the highest number in use, not into the first free
             // place. The single cell uses 0-based material 2, which leaves indexes 0 and 1
             // unused, yet the reinforcement lands at index 3 and its cell gets the 1-based tag 4.
             EXPECT_EQ(m.Materials[3].Name, "Reinforced1");
             EXPECT_EQ(m.Materials[3].StrengthType, 3);
             EXPECT_EQ(m.Materials[3].UnitWeight, 21.0);
             EXPECT_EQ(m.Cells.at(1).Tag, 4);
         }},
        {"reinforcement when the cells use all 20 materials",
         KedText("0 0 0 0 1 0 0 0 0 0 3 0 1 0 0 0 0", kSevenOptions, TriangleCell(19) + kReinforcement + kExterior),
         [](const CKessaModel& m) {
             // A cell of 0-based material 19 leaves no place after it, so the reinforcement shares
             // the last one. The name then has no number, and the tag is 20.
             EXPECT_EQ(m.Materials[19].Name, "Reinforced");
             EXPECT_EQ(m.Materials[19].StrengthType, 3);
             EXPECT_EQ(m.Cells.at(1).Tag, 20);
         }},
        {"reinforcement without cells starts at material 1",
         KedText("0 0 0 0 0 0 0 0 0 0 3 0 1 0 0 0 0", kSevenOptions, std::string(kReinforcement) + kExterior),
         [](const CKessaModel& m) {
             // No cell means no highest number, so the search for a place starts at index 0. The
             // reinforcement is then the model's first and only cell.
             EXPECT_EQ(m.Materials[0].Name, "Reinforced1");
             EXPECT_EQ(m.Cells.at(0).Tag, 1);
         }},
        {"comment lines before blocks", "# note\n* note\n" + KedText(kElevenCounts, kSevenOptions, "# cells\n" + triangle),
         [](const CKessaModel& m) { EXPECT_EQ(m.Cells.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderRead r(c.text, "ked", false);
        // A read that fails here ends the whole test, and the later cases do not run. An ASSERT
        // inside a check returns from that function only, so the loop goes on with the next case.
        ASSERT_TRUE(r.ok) << r.model.GetReadError();
        c.check(r.model);
    }
}

// Cells as read: count sides and the closing point.
void AddCell(CKessaModel& m, std::initializer_list<DPoint> points, int tag = 1) {
    CKessaPolyline cell;
    cell.Tag = tag;
    for (const DPoint& p : points) {
        cell.Points.push_back(p);
        cell.VertexNumbers.push_back(m.AddVertex(p.x, p.y));
    }
    // The closing point repeats the first one together with its vertex number, so the list passed
    // in must not be empty.
    cell.Points.push_back(*points.begin());
    cell.VertexNumbers.push_back(cell.VertexNumbers.front());
    // Counts the sides and leaves out the closing point: a square has Count 4 and five entries in
    // Points.
    cell.Count = int(points.size());
    m.Cells.push_back(std::move(cell));
}

TEST(KessaPlainFormat, GeometryFromCells) {
    // Runs the same shapes at the origin and at large map-like coordinates, where the gaps between
    // doubles are much wider and a point match tuned for small numbers would show.
    for (const DPoint o : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        SCOPED_TRACE(o.x);
        auto at = [&](double x, double y) { return DPoint{o.x + x, o.y + y}; };
        {
            CKessaModel m;
            AddCell(m, {at(0, 0), at(10, 0), at(10, 10), at(0, 10)});
            AddCell(m, {at(10, 0), at(20, 0), at(20, 10), at(10, 10)}, 2);
            ASSERT_TRUE(m.BuildGeometryInfoFromCells());
            ASSERT_EQ(m.GeometryInfo.size(), 2u);
            EXPECT_EQ(m.GeometryInfo[0].Kind, 0);
            // The two squares have eight corners, but (10, 0) and (10, 10) belong to both, which
            // leaves six. The outline built from cells does not repeat its first point at the end.
            EXPECT_EQ(m.GeometryInfo[0].Vertices.size(), 6u);
            // Row counts from 1, so the vertex at index 5 has row 6. FlagB is set on this last
            // vertex of the outline.
            EXPECT_EQ(m.GeometryInfo[0].Vertices[5].Row, 6);
            EXPECT_TRUE(m.GeometryInfo[0].Vertices[5].FlagB);
            for (const CKessaGeometryVertex& v : m.GeometryInfo[0].Vertices)
                EXPECT_EQ(v.VertexNumber, m.FindVertex(v.X, v.Y));
            EXPECT_EQ(m.GeometryInfo[1].Kind, 3);
            // The shared side appears once and runs upwards, as the first square lists it.
            EXPECT_THAT(ItemPoints(m, 1), testing::ElementsAre(At(o.x + 10, o.y), At(o.x + 10, o.y + 10)));
        }
        {
            CKessaModel m;
            AddCell(m, {at(0, 0), at(10, 0), at(0, 10)});
            ASSERT_TRUE(m.BuildGeometryInfoFromCells());
            ASSERT_EQ(m.GeometryInfo.size(), 1u);
            // With a single cell no side is shared, so the outline is the only item.
            EXPECT_EQ(m.GeometryInfo[0].Vertices.size(), 3u);
        }
        {
            CKessaModel m;
            AddCell(m, {at(0, 0), at(10, 0), at(0, 10)});
            AddCell(m, {at(20, 0), at(30, 0), at(20, 10)});
            // Two triangles that do not touch have two outlines, and the builder refuses as it
            // needs exactly one. The plain reader reports the same situation in words, as the
            // refusal table below checks.
            EXPECT_FALSE(m.BuildGeometryInfoFromCells());
        }
    }
    CKessaModel none;
    // A model without cells is refused too, and nothing is left behind in GeometryInfo.
    EXPECT_FALSE(none.BuildGeometryInfoFromCells());
    EXPECT_TRUE(none.GeometryInfo.empty());
}

TEST(KessaPlainFormat, RefusesBadCountsAndLines) {
    const std::string triangle = TriangleCellAndExterior();
    struct Case {
        const char* name;
        std::string text;
        // Part of the message is enough: some cases leave out the line number, which would depend
        // on the length of the body.
        std::string error;
    } cases[] = {
        {"negative count", KedText("0 0 -1 0 1 0 0 0 0 0 3", kSevenOptions, triangle), "line 3: count out of range"},
        {"count past the cap", KedText("0 0 0 0 1000001 0 0 0 0 0 3", kSevenOptions, triangle),
         "line 3: count out of range"},
        {"negative number of slices", KedText(kElevenCounts, "0 -5 9.81 10", triangle), "line 4: count out of range"},
        {"a search grid past the cap",
         KedText("0 0 0 0 1 0 1 0 0 0 3", kSevenOptions, triangle + "0 0 1 1 1000001 1\n"), "count out of range"},
        {"negative point count", KedText(kElevenCounts, kSevenOptions, "0 -2 0\n"), "count out of range"},
        {"short counts", KedText("0 0 0 0 1 0 0 0 0 0", kSevenOptions, triangle), "line 3: expected 17 or 11 numbers"},
        {"short options", KedText(kElevenCounts, "0 25 9.81", triangle), "line 4: expected 7 or 4 numbers"},
        {"short point", KedText(kElevenCounts, kSevenOptions, "0 3 0\n0 0\n10\n"), "expected 2 numbers"},
        {"two separate cells",
         KedText("0 0 0 0 2 0 0 0 0 0 3", kSevenOptions,
                 "0 3 0\n0 0\n1 0\n0 1\n0 0\n0 3 0\n5 5\n6 5\n5 6\n5 5\n" + std::string(kExterior)),
         "the cells do not make one outer boundary"},
        // Lines are read 554 characters at a time: the rest of a longer one is the next line.
        {"a line past 554 characters", KedText(std::string(554, ' ') + kElevenCounts, kSevenOptions, triangle),
         "line 3: expected 17 or 11 numbers"},
        {"binary", std::string("1.0\n\0\0\0", 7), "not a text file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderRead r(c.text, "ked");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.model.GetReadError().find(c.error), std::string::npos) << r.model.GetReadError();
    }
}

// ---- The section format ----

constexpr const char* kKepPoints =
    "POINT      007\n1 0 10\n2 10 10\n3 20 10\n4 0 5\n5 20 5\n6 0 0\n7 20 0\n";
constexpr const char* kKepLines = "LINE       003\n1 3\n1\n2\n3\n2 2\n4\n5\n3 2\n6\n7\n";

std::string KepText(const std::string& before, const std::string& after = "",
                    const std::string& analysis = "1 2 0 9.81 0 0") {
    return "ANALYSIS\n" + analysis + "\n" + before + kKepPoints + kKepLines + after;
}

std::string KepSoil(int type, double unit_weight, int function = 0, const std::string& name = "Soil") {
    // One soil takes five lines: strengths, a line ending in the number of its anisotropy
    // function, two filler lines and the name. The values 5 30 7 40 differ from one another so
    // that a check can tell which of them went where. The blanks before the name must not end up
    // in it.
    return std::to_string(type) + " " + std::to_string(unit_weight) + " 5 30 7 40 0 " + std::to_string(type) +
           "\n0 0 0 0 0 " + std::to_string(function) + "\n-\n-\n  " + name + "\n";
}

TEST(KessaSectionFormat, ReadsTheHandWrittenFile) {
    // The second pass moves all points far from the origin and expects the same model with moved
    // coordinates.
    for (const DPoint o : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        SCOPED_TRACE(o.x);
        std::string text = Fixture("section.kep");
        if (o.x != 0.0) {
            // The points moved: "n x y" lines of the POINT section.
            std::istringstream in(text);
            std::string line, out;
            // True from the POINT heading up to the next LINE heading. The lines between are
            // rewritten as points, so in the fixture no other section may stand between these two.
            bool points = false;
            while (std::getline(in, line)) {
                // A heading counts only at the start of a line, and it passes through unchanged.
                if (line.rfind("POINT", 0) == 0) points = true;
                else if (line.rfind("LINE", 0) == 0) points = false;
                else if (points) {
                    int n = 0;
                    double x = 0, y = 0;
                    std::sscanf(line.c_str(), "%d %lg %lg", &n, &x, &y);
                    char moved[80];
                    // Seventeen significant digits bring a double back from text without loss,
                    // which the exact comparison in At needs. The buffer of 80 is enough for an
                    // int and two such numbers.
                    std::snprintf(moved, sizeof moved, "%d %.17g %.17g", n, x + o.x, y + o.y);
                    line = moved;
                }
                out += line + "\n";
            }
            text = out;
        }
        OlderRead r(text, "kep");
        ASSERT_TRUE(r.ok) << r.model.GetReadError();
        const CKessaModel& m = r.model;
        EXPECT_EQ(m.Direction, "left to right");
        EXPECT_EQ(m.Units, "metric");
        EXPECT_EQ(m.WaterMethodName, "hu");
        EXPECT_EQ(m.Title, "");  // the title lines stay in the reader
        EXPECT_EQ(m.DataMode, 1);
        EXPECT_EQ(m.Materials[0].Name, "Sand");
        EXPECT_EQ(m.Materials[0].UnitWeight, 18.0);
        EXPECT_EQ(m.Materials[0].C, 5.0);
        EXPECT_EQ(m.Materials[0].Phi, 30.0);
        EXPECT_EQ(m.Materials[0].Red, 255);
        EXPECT_EQ(m.Materials[1].Name, "Clay");
        EXPECT_EQ(m.Materials[1].StrengthType, 2);
        EXPECT_EQ(m.Materials[1].Blue, 255);
        // Lines, loads and the other sections refer to the seven points of the file and add no
        // further vertices.
        EXPECT_EQ(m.GetVertexCount(), 7);
        ASSERT_EQ(m.GeometryInfo.size(), 3u);
        EXPECT_EQ(m.GeometryInfo[0].Kind, 0);
        // The surface is walked from right to left, then the lowest line from left to right, and
        // the first point is repeated at the end. The outline built from plain cells has no such
        // closing point.
        EXPECT_THAT(ItemPoints(m, 0),
                    testing::ElementsAre(At(o.x + 20, o.y + 10), At(o.x + 10, o.y + 10), At(o.x, o.y + 10), At(o.x, o.y),
                                         At(o.x + 20, o.y), At(o.x + 20, o.y + 10)));
        EXPECT_EQ(m.GeometryInfo[1].Kind, 3);
        EXPECT_THAT(ItemPoints(m, 1), testing::ElementsAre(At(o.x, o.y + 5), At(o.x + 20, o.y + 5)));
        // Each line record keeps an item. The points of the lowest line went into the outer
        // boundary, so its own item stays empty.
        EXPECT_TRUE(m.GeometryInfo[2].Vertices.empty());
        ASSERT_EQ(m.SlopeSegments.size(), 1u);
        // The surface has three points; the fourth entry repeats the x of the last one, as the
        // edge cases check.
        EXPECT_EQ(m.SlopeSegments[0].Count, 4);
        EXPECT_EQ(m.SlopeSegments[0].Tag, -1);
        // The second water line repeats the first.
        ASSERT_EQ(m.Piezos.size(), 1u);
        // Water lines belong to soils by order: record k serves soil k. Both records describe the
        // same line, so both soils point to the one that is stored, and the third material has
        // none.
        EXPECT_EQ(m.Materials[0].Piezo, 1);
        EXPECT_EQ(m.Materials[1].Piezo, 1);
        EXPECT_EQ(m.Materials[2].Piezo, 0);
        ASSERT_EQ(m.Loads.size(), 1u);
        EXPECT_EQ(m.Loads[0].Type, 1);
        EXPECT_EQ(m.Loads[0].X1, o.x + 10);
        EXPECT_EQ(m.Loads[0].Angle, -90.0);
        EXPECT_EQ(m.Loads[0].Load, 50.0);
        EXPECT_EQ(m.TensionCrackWater.Condition, 2);
        EXPECT_EQ(m.TensionCrackWater.PercentFilled, 50.0);
        ASSERT_EQ(m.TensionCrackLines.size(), 1u);
        EXPECT_EQ(m.TensionCrackLines[0].Count, 2);
        EXPECT_EQ(m.Seismic, 0.1);
        EXPECT_EQ(m.SeismicV, 0.05);
        ASSERT_EQ(m.Anchors.size(), 1u);
        EXPECT_EQ(m.Anchors[0].TypeNumber, 1);
        EXPECT_EQ(m.Anchors[0].X2, o.x);
        EXPECT_EQ(m.Anchors[0].Y2, o.y + 5);
        EXPECT_EQ(m.AnchorTypes[0].Name, "Anchor 1");
        EXPECT_EQ(m.AnchorTypes[0].Load, 100.0);
        EXPECT_EQ(m.AnchorTypes[0].Bond, 5.0);
        EXPECT_EQ(m.AnchorTypes[0].TypeName, "Anchor");
        ASSERT_EQ(m.PorePressures.size(), 1u);
        EXPECT_EQ(m.PorePressures[0].Value, 12.5);
        EXPECT_EQ(m.PorePressures[0].Y, o.y + 10);
        // Soil k below line k.
        EXPECT_EQ(r.MaterialAt(o.x + 10, o.y + 7), 1);
        EXPECT_EQ(r.MaterialAt(o.x + 10, o.y + 2), 2);
    }
}

TEST(KessaSectionFormat, EdgeCases) {
    struct Case {
        const char* name;
        std::string text;
        // Takes the whole read and not just the model, as some cases ask the mesh for a material.
        // A null check marks the case whose read must fail.
        std::function<void(const OlderRead&)> check;
    } cases[] = {
        {"SOIL count in column 11", KepText("SOIL       01\n" + KepSoil(1, 18)),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Materials[0].Name, "Soil"); }},
        {"SOIL count of three digits read from its last two", KepText("SOIL      101\n" + KepSoil(1, 18)),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Materials[0].UnitWeight, 18.0); }},
        {"units 20.0 metric", KepText("", "", "1 2 0 20.0 0 0"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Units, "metric"); }},
        {"units 20.5 imperial, right to left", KepText("", "", "1 2 0 20.5 1 0"),
         [](const OlderRead& r) {
             // The limit between metric and imperial lies above 20.0 here, well away from the one
             // near 9.81 in the plain format.
             EXPECT_EQ(r.model.Units, "imperial");
             EXPECT_EQ(r.model.Direction, "right to left");
         }},
        {"water method 3 leaves the name", KepText("", "", "1 3 0 9.81 0 0"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.WaterMethodName, ""); }},
        {"water methods 4 and 5", KepText("", "", "1 5 0 9.81 0 0"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.WaterMethodName, "pressure head"); }},
        {"unit weight 0 kept, type 2 keeps the strength type",
         KepText("SOIL       01\n" + KepSoil(2, 0)),
         [](const OlderRead& r) {
             const CKessaMaterial& m = r.model.Materials[0];
             // A unit weight of 0 in the file is not taken over, so the 20 already in the table
             // remains.
             EXPECT_EQ(m.UnitWeight, 20.0);
             // Type 2 writes no strength type, but the cohesion 5 and the angle 30 are still
             // stored.
             EXPECT_EQ(m.StrengthType, 0);
             EXPECT_EQ(m.C, 5.0);
             EXPECT_EQ(m.Phi, 30.0);
         }},
        {"type 8 with two strengths", KepText("SOIL       01\n" + KepSoil(8, 18)),
         [](const OlderRead& r) {
             const CKessaMaterial& m = r.model.Materials[0];
             EXPECT_EQ(m.StrengthType, 4);
             // Type 8 reads the four numbers 5 30 7 40 as two pairs: 5 and 30 are the first and
             // second cohesion, 7 and 40 the first and second angle. Other types take 30 as the
             // angle.
             EXPECT_EQ(m.C, 5.0);
             EXPECT_EQ(m.Phi, 7.0);
             EXPECT_EQ(m.C2, 30.0);
             EXPECT_EQ(m.Phi2, 40.0);
         }},
        {"type 10 with its anisotropy function",
         KepText("AFUNCTION  001\n1 2\nbands\n0 1\n90 0.5\nSOIL       01\n" + KepSoil(10, 18, 1)),
         [](const OlderRead& r) {
             EXPECT_EQ(r.model.Materials[0].StrengthType, 6);
             EXPECT_EQ(r.model.Materials[0].StrengthFunctionName, "AnisoFunction 1");
             ASSERT_EQ(r.model.StrengthFunctions.size(), 1u);
             EXPECT_EQ(r.model.StrengthFunctions[0].Name, "AnisoFunction 1");
             EXPECT_EQ(r.model.StrengthFunctions[0].Type, 6);
             // Groups of three: the angle, then the soil's own 5 and 30 times the factor at that
             // angle. The factor 1 at 0 gives 5 and 30; the factor 0.5 at 90 gives 2.5 and 15.
             EXPECT_EQ(r.model.StrengthFunctions[0].Values, (std::vector<double>{0, 5, 30, 90, 2.5, 15}));
         }},
        {"points numbered 5, 1, 2 end at the first",
         "ANALYSIS\n1 2 0 9.81 0 0\nPOINT      005\n5 0 0\n1 0 10\n2 10 10\n" + std::string(kKepLines),
         nullptr},
        {"three lines", KepText(""),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.GeometryInfo.size(), 3u);
             EXPECT_EQ(r.model.GeometryInfo[1].Kind, 3);
             EXPECT_EQ(r.model.GeometryInfo[2].Kind, 0);
             const CKessaPolyline& slope = r.model.SlopeSegments.at(0);
             EXPECT_EQ(slope.Points.size(), 4u);
             // The slope line gets one entry more than the surface has points, and the extra one
             // stands at the same x as the last.
             EXPECT_EQ(slope.Points[2].x, slope.Points[3].x);
         }},
        {"slope line of a four-point surface",
         "ANALYSIS\n1 2 0 9.81 0 0\n" + std::string(kKepPoints) + "POINT      008\n8 15 10\nLINE       002\n1 4\n1\n2\n8\n3\n2 2\n6\n7\n",
         [](const OlderRead& r) {
             // The second POINT section holds a single point: the section ends at the point whose
             // number equals the one in the heading, here 8. The surface then has x = 0, 10, 15
             // and 20, and the repeated end makes five entries.
             const CKessaPolyline& slope = r.model.SlopeSegments.at(0);
             EXPECT_EQ(slope.Count, 5);
             EXPECT_EQ(slope.Points[3].x, 20.0);
             EXPECT_EQ(slope.Points[4].x, 20.0);
         }},
        {"PIEZ A, B, A", KepText("", "PIEZ      3\n1 2 0\n1\n2\n2 2 0\n4\n5\n3 2 0\n1\n2\n"),
         [](const OlderRead& r) {
             // The third record repeats the first, so two lines are stored for three records and
             // soils 1 and 3 share number 1.
             EXPECT_EQ(r.model.Piezos.size(), 2u);
             EXPECT_EQ(r.model.Materials[0].Piezo, 1);
             EXPECT_EQ(r.model.Materials[1].Piezo, 2);
             EXPECT_EQ(r.model.Materials[2].Piezo, 1);
         }},
        {"PIEZ A, empty, B", KepText("", "PIEZ      3\n1 2 0\n1\n2\n2 0 0\n3 2 0\n4\n5\n"),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.Piezos.size(), 2u);
             // Tags count the stored lines and not the records. The empty second record stores
             // nothing and leaves soil 2 without water, so the third record gets tag 2.
             EXPECT_EQ(r.model.Piezos[1].Tag, 2);
             // These are 1 and 2 although the record names points 4 and 5 of the file.
             EXPECT_EQ(r.model.Piezos[1].VertexNumbers, (std::vector<int>{1, 2}));
             EXPECT_EQ(r.model.Materials[0].Piezo, 1);
             EXPECT_EQ(r.model.Materials[1].Piezo, 0);
             EXPECT_EQ(r.model.Materials[2].Piezo, 2);
         }},
        {"LOAD with count 0 reads nothing", KepText("", "LOAD         0\n"),
         [](const OlderRead& r) { EXPECT_TRUE(r.model.Loads.empty()); }},
        {"TENSION with no points", KepText("", "TENSION\n0 0 50 0 0\n"),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.TensionCrackLines.size(), 1u);
             // The crack line is stored even though it has no points, so code that uses it must
             // allow for a count of 0.
             EXPECT_EQ(r.model.TensionCrackLines[0].Count, 0);
             EXPECT_EQ(r.model.TensionCrackWater.Condition, -1);
         }},
        {"a line drawn right to left assigns nothing below it",
         "ANALYSIS\n1 2 0 9.81 0 0\n" + std::string(kKepPoints) + "LINE       003\n1 3\n1\n2\n3\n2 2\n5\n4\n3 2\n6\n7\n",
         [](const OlderRead& r) {
             EXPECT_EQ(r.MaterialAt(10, 7), 1);
             EXPECT_NE(r.MaterialAt(10, 2), 2);
         }},
        {"sections read and passed over",
         KepText("FILEINFO\nx\nCONVERGE\nx\nSIDE\nx\nLAMBDA\nx\nSFUNCTION  001\n1 1\nshear\n0 1\nGRID\nx\nRADIUS\nx\nAXIS\n"
                 "x\nLIMIT\nx\nSLIP      1\n1 2\nx\nx\nBLOCK\nx\nx\nPCON\nPOGP\nPOGR\nNODE       002\nx\nx\n"
                 "ELEMENT    001\nx\nPBOUNDARY  001\n1 1\nx\n"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.GeometryInfo.size(), 3u); }},
        {"PORU and PORA read a line per soil", KepText("SOIL       01\n" + KepSoil(1, 18) + "PORU\nx\nPORA\nx\n"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Materials[0].Name, "Soil"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderRead r(c.text, "kep");
        if (c.check == nullptr) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.model.GetReadError(), "line 5: not a section line");
            continue;
        }
        ASSERT_TRUE(r.ok) << r.model.GetReadError();
        c.check(r);
    }
}

TEST(KessaSectionFormat, GrowsTheTablesForMoreSoilsAndAnchors) {
    // The count must stand at its fixed place in the heading, which is why the blanks after the
    // two keywords differ in number: both counts start after eleven characters. The digits differ
    // too, two for SOIL and three for ANCHOR.
    std::string soils = "SOIL       22\n", anchors = "ANCHOR     022\n";
    for (int k = 0; k < 22; ++k) {
        // Each soil gets its own weight and name, so a shifted entry would show: the last, k = 21,
        // has 10 + 21 = 31 and is called "s22".
        soils += KepSoil(1, 10 + k, 0, "s" + std::to_string(k + 1));
        // The second number is the load, equal to the anchor's own number, which gives 22 for the
        // last one.
        anchors += std::to_string(k + 1) + " " + std::to_string(k + 1) + " 1 2 0 1\n";
    }
    OlderRead r(KepText(soils, anchors + "PIEZ      1\n1 2 0\n1\n2\n"), "kep");
    ASSERT_TRUE(r.ok) << r.model.GetReadError();
    ASSERT_EQ(r.model.GetMaterialCount(), 22);
    EXPECT_EQ(r.model.Materials[21].Name, "s22");
    EXPECT_EQ(r.model.Materials[21].UnitWeight, 31.0);
    ASSERT_EQ(r.model.GetAnchorTypeCount(), 22);
    EXPECT_EQ(r.model.AnchorTypes[21].Load, 22.0);
    EXPECT_EQ(r.model.Anchors.size(), 22u);
}

TEST(KessaSectionFormat, RefusalsSayWhy) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty file", "", "the file has no ANALYSIS section"},
        {"one line", "ANALYSIS\n1 2 0 9.81 0 0\n" + std::string(kKepPoints) + "LINE       001\n1 2\n1\n3\n",
         "fewer than two LINE records"},
        {"SOIL count in column 6", "SOIL 01\n", "line 1: not a section line"},
        {"lower-case keyword", "analysis\n1 2 0 9.81 0 0\n", "line 1: not a section line"},
        {"blank line between sections", "ANALYSIS\n1 2 0 9.81 0 0\n\n", "line 3: not a section line"},
        {"PCON takes no lines", "PCON\n1 2\n", "line 2: not a section line"},
        {"MATLCOLOR before SOIL", "MATLCOLOR\n1 255 0 0\n", "line 2: not a section line"},
        {"side code 2", KepText("", "", "1 2 0 9.81 2 0"), "side code 2 is neither 0 nor 1"},
        {"an undefined point", KepText("", "LOAD         9\n9 50 270\n"), "line 23: point 9 is not defined"},
        {"a line through an undefined point", "ANALYSIS\n1 2 0 9.81 0 0\nLINE       001\n1 1\n4\n",
         "line 5: point 4 is not defined"},
        {"a missing anisotropy function", KepText("SOIL       01\n" + KepSoil(10, 18, 2)),
         "anisotropy function 2 is not defined"},
        {"a short value line", "ANALYSIS\n1 2 0 9.81\n", "line 2: expected 6 numbers"},
        {"a count that cannot be read", "SOIL       xx\n", "line 1: the section line gives no count"},
        {"a negative count", "LINE       -01\n", "line 1: count out of range"},
        {"a line's point count past the cap", "LINE       001\n1 1000001\n", "line 2: count out of range"},
        {"the end of the file inside a section", "TITLE\none\n", "line 3: the file ends inside a section"},
        {"a POINT section without its closing number", "POINT      003\n1 0 0\n2 1 1\nLINE       001\n",
         "line 4: expected 3 numbers"},
        {"no mesh", KepText(""), "there is no mesh to build"},
        {"a line past 1 MiB", "FILEINFO\n" + std::string((1 << 20) + 1, 'x') + "\n", "line 2 is too long"},
        {"binary", std::string("FILEINFO\n\0", 10), "not a text file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mesh is left out by the name of the case, so renaming "no mesh" would make that read
        // succeed and the test fail. The name is turned into a std::string first because comparing
        // the pointers would not compare the characters.
        OlderRead r(c.text, "kep", std::string(c.name) != "no mesh");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.model.GetReadError(), c.error);
    }
}

// ---- Slope input files ----

std::string IptText(const std::string& profile_lines, int surface_count, const std::string& after = "",
                    const std::string& head = "PROFIL  m") {
    // Counts line ends and not lines, so the last profile line needs its newline as well, or the
    // count in the text is one too small.
    const int n = int(std::count(profile_lines.begin(), profile_lines.end(), '\n'));
    return head + "\ntitle\n" + std::to_string(n) + " " + std::to_string(surface_count) + "\n" + profile_lines + after;
}

// Both ends of the line as x and y, then the number of the soil under it.
constexpr const char* kOneSurface = "0 10 20 10 1\n";

TEST(KessaSlopeInput, ReadsTheHandWrittenFile) {
    OlderRead r(Fixture("slope.ipt"), "ipt");
    ASSERT_TRUE(r.ok) << r.model.GetReadError();
    const CKessaModel& m = r.model;
    EXPECT_EQ(m.Units, "metric");
    EXPECT_EQ(m.Title, "Slope on two soils");
    EXPECT_EQ(m.DataMode, 1);
    EXPECT_EQ(m.Materials[0].Name, "Material 1");
    EXPECT_EQ(m.Materials[0].UnitWeight, 18.0);
    EXPECT_EQ(m.Materials[0].C, 5.0);
    EXPECT_EQ(m.Materials[0].Phi, 30.0);
    EXPECT_EQ(m.Materials[0].Piezo, 1);
    EXPECT_EQ(m.Materials[1].Piezo, 0);
    // The exterior: the surface from right to left, then the bottom 40 below the lowest point.
    ASSERT_GE(m.GeometryInfo.size(), 2u);
    // The lowest point of the profile is (20, 3), so the bottom lies at 3 - 40 = -37. The first
    // point is not repeated at the end, unlike in the section format.
    EXPECT_THAT(ItemPoints(m, 0), testing::ElementsAre(At(20.0, 5.0), At(10.0, 10.0), At(0.0, 10.0), At(0.0, -37.0),
                                                       At(20.0, -37.0)));
    EXPECT_EQ(m.GeometryInfo[1].Kind, 3);
    EXPECT_THAT(ItemPoints(m, 1), testing::ElementsAre(At(0.0, 6.0), At(10.0, 4.0), At(20.0, 3.0)));
    // Vertical lines: the soil change on the surface, then both ends of the layer line.
    ASSERT_EQ(m.GeometryInfo.size(), 5u);
    EXPECT_THAT(ItemPoints(m, 2), testing::ElementsAre(At(10.0, 10.0), At(10.0, -37.0)));
    EXPECT_THAT(ItemPoints(m, 3), testing::ElementsAre(At(0.0, 6.0), At(0.0, -37.0)));
    EXPECT_THAT(ItemPoints(m, 4), testing::ElementsAre(At(20.0, 3.0), At(20.0, -37.0)));
    ASSERT_EQ(m.SlopeSegments.size(), 1u);
    EXPECT_EQ(m.SlopeSegments[0].Count, 3);
    ASSERT_EQ(m.Piezos.size(), 2u);
    EXPECT_EQ(m.Piezos[0].Count, 3);
    // The second water line is present but has no points.
    EXPECT_EQ(m.Piezos[1].Count, 0);
    // The trial surface of three points switches the mode and is stored in the search; one of only
    // two points does neither, as the edge cases show.
    EXPECT_EQ(m.Mode, 1);
    ASSERT_EQ(m.SurfaceSearch.Surfaces.size(), 1u);
    EXPECT_EQ(m.SurfaceSearch.Surfaces[0].VertexList.size(), 3u);
    EXPECT_EQ(m.WaterMethodName, "pore pressure");
    ASSERT_EQ(m.PorePressures.size(), 1u);
    EXPECT_EQ(m.PorePressures[0].PorePressure, 30.0);
    ASSERT_EQ(m.Loads.size(), 1u);
    EXPECT_EQ(m.Loads[0].Type, 0);
    EXPECT_EQ(m.Loads[0].Y1, 10.0);
    EXPECT_EQ(m.Loads[0].Y2, 10.0);
    EXPECT_EQ(m.Loads[0].Angle, 0.0);
    EXPECT_EQ(m.Seismic, 0.1);
    EXPECT_EQ(m.SeismicV, 0.05);
    // Both points lie under the layer line, at x = 5 and x = 15, on either side of the soil change
    // on the surface, and both give material 1.
    EXPECT_EQ(r.MaterialAt(5, 0), 1);
    EXPECT_EQ(r.MaterialAt(15, -30), 1);
}

TEST(KessaSlopeInput, EdgeCases) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const OlderRead&)> check;
    } cases[] = {
        {"PROFILE is PROFIL; ft is imperial", IptText(kOneSurface, 1, "", "PROFILE ft"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Units, "imperial"); }},
        {"a bare PROFIL is imperial", IptText(kOneSurface, 1, "", "PROFIL"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.Units, "imperial"); }},
        {"a subsurface line off both ends starts a polyline",
         IptText("0 10 30 10 1\n0 0 10 0 1\n10 0 20 -5 1\n25 -7 30 -7 1\n", 1),
         [](const OlderRead& r) {
             // A line whose start shares the x or the y of the previous end continues the polyline
             // and adds just its own end. Here (10, 0) joins, giving three points, while (25, -7)
             // matches (20, -5) in neither and starts anew. In the next case (15, 0) follows (10,
             // 0) by y and (20, -2) follows (20, 0) by x, which gives four points in one polyline.
             EXPECT_EQ(r.model.GeometryInfo.at(1).Vertices.size(), 3u);
             EXPECT_EQ(r.model.GeometryInfo.at(2).Vertices.size(), 2u);
             EXPECT_EQ(r.model.GeometryInfo.at(2).Kind, 3);
         }},
        {"a line meeting the previous end in y continues it",
         IptText("0 10 30 10 1\n0 0 10 0 1\n15 0 20 0 1\n20 -2 30 -2 1\n", 1),
         [](const OlderRead& r) { EXPECT_EQ(r.model.GeometryInfo.at(1).Vertices.size(), 4u); }},
        {"NLSOIL with 20 entries",
         [] {
             // All twenty entries name soil 1 and have one point each. Twenty is the most that is
             // accepted; the refusal table has the case of 21.
             std::string nl = "SOIL\n1\n0 18 5 30 0 0 0\nNLSOIL\n20\n";
             for (int e = 0; e < 20; ++e) nl += "1 1\n0 0\n";
             return IptText(kOneSurface, 1, nl);
         }(),
         [](const OlderRead& r) {
             EXPECT_EQ(r.model.StrengthFunctions.size(), 20u);
             // Later entries replace earlier ones for the same soil. All the functions are kept,
             // but the soil ends up with the name from the last entry.
             EXPECT_EQ(r.model.Materials[0].StrengthFunctionName, "Soil 20 function");
         }},
        {"NLSOIL entry 1 for soil 3",
         IptText(kOneSurface, 1, "SOIL\n3\n0 18 5 30 0 0 0\n0 18 5 30 0 0 0\n0 18 5 30 0 0 0\nNLSOIL\n1\n3 2\n0 0\n100 60\n"),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.StrengthFunctions.size(), 1u);
             // The name takes the number of the entry, 1, and not that of the soil, 3. The link to
             // the soil is made on material index 2 through this name.
             EXPECT_EQ(r.model.StrengthFunctions[0].Name, "Soil 1 function");
             EXPECT_EQ(r.model.StrengthFunctions[0].Type, 5);
             EXPECT_EQ(r.model.StrengthFunctions[0].Values, (std::vector<double>{0, 0, 100, 60}));
             EXPECT_EQ(r.model.Materials[2].StrengthFunctionName, "Soil 1 function");
             EXPECT_EQ(r.model.Materials[2].StrengthType, 5);
         }},
        {"WATER lines of 4, -3 and 5 points",
         IptText(kOneSurface, 1, "WATER\n3 9.81\n4\n0 9\n5 9\n10 9\n20 9\n-3\n0 8\n10 8\n20 8\n5\n0 7\n1 7\n2 7\n3 7\n4 7\n"),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.Piezos.size(), 2u);
             // Three lines in the file leave two in the model: one with the four points of the
             // first, and one that is empty. The five points of the last line turn up in neither.
             EXPECT_EQ(r.model.Piezos[0].Count, 4);
             EXPECT_EQ(r.model.Piezos[0].Tag, 1);
             EXPECT_EQ(r.model.Piezos[1].Count, 0);
         }},
        {"soils 1, 1, 2 on the surface", IptText("0 10 10 10 1\n10 10 20 10 1\n20 10 30 5 2\n", 3),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.GeometryInfo.size(), 2u);
             // Only a change of soil on the surface makes a vertical line: none at x = 10 between
             // soil 1 and soil 1, one at x = 20 between 1 and 2. It goes down to 40 below the
             // lowest surface point, 5 - 40 = -35.
             EXPECT_THAT(ItemPoints(r.model, 1), testing::ElementsAre(At(20.0, 10.0), At(20.0, -35.0)));
             EXPECT_EQ(r.model.SlopeSegments.at(0).Count, 4);
         }},
        {"bottom lines of LIMITS", IptText("0 10 10 10 1\n10 10 20 10 2\n", 2, "LIMITS\n2 1\n0 -5 20 -5\n0 20 0 30\n"),
         [](const OlderRead& r) {
             // The bottom line given at y = -5 takes the place of the level 40 below the lowest
             // point.
             EXPECT_THAT(ItemPoints(r.model, 0),
                         testing::ElementsAre(At(20.0, 10.0), At(10.0, 10.0), At(0.0, 10.0), At(0.0, -5.0), At(20.0, -5.0)));
             EXPECT_THAT(ItemPoints(r.model, 1), testing::ElementsAre(At(10.0, 10.0), At(10.0, 0.0)));
         }},
        {"the bottom 40 below a lowest y of -12", IptText("0 10 20 10 1\n0 -12 20 -12 1\n", 1),
         [](const OlderRead& r) {
             // The lowest y may be negative: -12 - 40 = -52.
             EXPECT_THAT(ItemPoints(r.model, 0),
                         testing::ElementsAre(At(20.0, 10.0), At(0.0, 10.0), At(0.0, -52.0), At(20.0, -52.0)));
         }},
        {"two trial points change nothing", IptText(kOneSurface, 1, "SURFAC\n2\n0 10\n20 10\n"),
         [](const OlderRead& r) {
             EXPECT_EQ(r.model.Mode, 0);
             EXPECT_TRUE(r.model.SurfaceSearch.Surfaces.empty());
         }},
        {"a load outside the surface", IptText(kOneSurface, 1, "LOADS\n1\n-5 5 10 45\n"),
         [](const OlderRead& r) {
             ASSERT_EQ(r.model.Loads.size(), 1u);
             // The surface spans x = 0 to 20. The end at x = -5 is off it and gets y = 0, while
             // the end at x = 5 gets the surface height 10. The angle 45 is stored with its sign
             // turned.
             EXPECT_EQ(r.model.Loads[0].Y1, 0.0);
             EXPECT_EQ(r.model.Loads[0].Y2, 10.0);
             EXPECT_EQ(r.model.Loads[0].Angle, -45.0);
         }},
        {"sections passed over",
         IptText(kOneSurface, 1, "CRACK\nx\nREINF\nx\nCIRCLE\nx\nx\nx\nCIRCL2\nx\nx\nx\nRANDOM\nx\nx\nx\nBLOCK\n1 2 0\nx\nx\n"
                                 "BLOCK2\n1 0 0\nSURF2\nx\n"),
         [](const OlderRead& r) { EXPECT_EQ(r.model.GeometryInfo.size(), 1u); }},
        {"every element of material 1 at every stage", IptText(kOneSurface, 1),
         [](const OlderRead& r) {
             // MaterialAt looks at the first stage only, so this case asks the mesh itself and
             // goes through all the stages.
             int materials[kStageCount] = {};
             ASSERT_TRUE(r.mesh.GetMaterialsAtPoint(10, -10, materials));
             for (int s = 0; s < kStageCount; ++s) ASSERT_EQ(materials[s], 1) << s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderRead r(c.text, "ipt");
        ASSERT_TRUE(r.ok) << r.model.GetReadError();
        c.check(r);
    }
}

TEST(KessaSlopeInput, RefusalsSayWhy) {
    std::string seven_water = "WATER\n7 0\n";
    for (int l = 0; l < 7; ++l) seven_water += "-1\n0 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"an indented SOIL", IptText(kOneSurface, 1, " SOIL\n0\n"), "line 5: not a section line"},
        {"a blank line between sections", IptText(kOneSurface, 1, "\nSOIL\n0\n"), "line 5: not a section line"},
        {"NLSOIL of 21", IptText(kOneSurface, 1, "NLSOIL\n21\n"), "line 6: more than 20 nonlinear soils"},
        {"ANISO", IptText(kOneSurface, 1, "ANISO\n"), "line 5: ANISO sections are not supported"},
        {"UNDRAINED", IptText(kOneSurface, 1, "UNDRAINED\n"), "line 5: UNDRAINED sections are not supported"},
        {"an NLSOIL soil outside the soils", IptText(kOneSurface, 1, "SOIL\n1\n0 18 5 30 0 0 0\nNLSOIL\n1\n2 0\n"),
         "soil 2 is not defined"},
        {"no surface lines", IptText("0 0 10 0 1\n", 0), "no surface lines"},
        {"an empty file", "", "no surface lines"},
        {"seven water lines of one kind", IptText(kOneSurface, 1, seven_water),
         "line 19: more than six water lines of one kind"},
        {"a short profile line", IptText("0 10 20 10\n", 1), "line 4: expected 5 numbers"},
        {"a negative count", IptText(kOneSurface, 1, "LOADS\n-1\n"), "line 6: count out of range"},
        {"a count past the cap", IptText(kOneSurface, 1, "SURFAC\n1000001\n"), "line 6: count out of range"},
        {"the end of the file inside a section", IptText(kOneSurface, 1, "SOIL\n2\n0 18 5 30 0 0 0\n"),
         "line 8: the file ends inside a section"},
        {"no mesh", IptText(kOneSurface, 1), "there is no mesh to build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderRead r(c.text, "ipt", std::string(c.name) != "no mesh");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.model.GetReadError(), c.error);
    }
}

// Every fixture cut after each of its lines: a read that fails says why.
TEST(KessaOlderFormats, TruncationAtEveryLine) {
    for (const char* name : {"plain.ked", "section.kep", "slope.ipt"}) {
        const std::string text = Fixture(name);
        // The extension comes with its dot, which OlderRead adds itself, so it is dropped here.
        const std::string extension = std::filesystem::path(name).extension().string().substr(1);
        std::size_t cut = 0;
        int lines = 0;
        while ((cut = text.find('\n', cut)) != std::string::npos) {
            // Steps past the newline, so the next search does not find the same one again and the
            // part cut off includes it.
            ++cut;
            ++lines;
            // Each cut is read twice: once ending in its newline, and once with a lone carriage
            // return in its place, as when a file with Windows line ends breaks off between the
            // two characters.
            for (const std::string& part : {text.substr(0, cut), text.substr(0, cut - 1) + "\r"}) {
                OlderRead r(part, extension);
                // A success is accepted for the section and slope formats, since a cut between two
                // sections can leave a text that is complete in itself.
                if (!r.ok) EXPECT_FALSE(r.model.GetReadError().empty()) << name << " after line " << lines;
                // In the plain format the counts at the top announce the blocks that follow, so
                // any part shorter than the file must be refused. The cut at the very end is the
                // whole file and is left out.
                if (extension == "ked" && cut < text.size()) EXPECT_FALSE(r.ok) << name << " after line " << lines;
            }
        }
        // Without this, an empty or missing fixture would pass, as the loop above would never run.
        EXPECT_GT(lines, 10) << name;
    }
}

}  // namespace
