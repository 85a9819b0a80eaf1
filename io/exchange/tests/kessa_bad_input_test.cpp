#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <random>
#include <sstream>

#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/tests/kessa_test_file.h"
#include "mesh/generator/mesh.h"

namespace {

// Counts and numbers past their caps make their lines of the wrong form:
// nothing is sized from them.
TEST(KessaBadInput, CountsPastTheirCaps) {
    struct Case {
        const char* name;
        std::string body;
        std::string header;
        std::size_t (*size)(const CKessaModel&);
        std::size_t expected;
    } cases[] = {
        {"vertex number", "vertices\n1000001 x: 0 y: 0\n", "",
         [](const CKessaModel& m) { return m.Vertices.size(); }, 0},
        // A count or a number is held to what the rest of the file can hold too.
        {"vertex number past what the file holds", "vertices\n1000000 x: 0 y: 0\n", "",
         [](const CKessaModel& m) { return m.Vertices.size(); }, 0},
        {"vertex number with a gap", "vertices\n1 x: 0 y: 0\n9 x: 0 y: 0\n", "",
         [](const CKessaModel& m) { return m.Vertices.size(); }, 9},
        {"nummaterials past what the file holds", "", "nummaterials: 1000\n",
         [](const CKessaModel& m) { return m.Materials.size(); }, 1},
        {"pattern points past what the file holds", "anchor patterns\n1\n0 0 0 0 0 0 0 0 0\n200\n1 1\n", "",
         [](const CKessaModel& m) { return m.AnchorPatterns.size(); }, 1},
        {"negative vertex number", "vertices\n-3 x: 0 y: 0\n2 x: 0 y: 0\n", "",
         [](const CKessaModel& m) { return m.Vertices.size(); }, 0},
        {"nummaterials", "", "nummaterials: 100001\n", [](const CKessaModel& m) { return m.Materials.size(); }, 1},
        {"numanchors", "", "numanchors: 100001\n", [](const CKessaModel& m) { return m.AnchorTypes.size(); }, 20},
        {"anchor patterns", "anchor patterns\n100001\n", "",
         [](const CKessaModel& m) { return m.AnchorPatterns.size(); }, 0},
        {"pattern points", "anchor patterns\n1\n0 0 0 0 0 0 0 0 0\n2000000\n", "",
         [](const CKessaModel& m) { return m.AnchorPatterns[0].Points.get_count(); }, 0},
        {"discharge sections", "discharge sections\nnum: -1\n", "",
         [](const CKessaModel& m) { return m.DischargeSections.size(); }, 0},
        {"random vars", "material random vars\nnum: 999999999\n", "",
         [](const CKessaModel& m) { return m.MaterialRandomVars.size(); }, 0},
        {"load groups params", "dist load group\nnum: 1\nbegin: 1 end: 2\norient: 1 angle: 0 flip: 0\ntype: 1 params: 100001\n",
         "", [](const CKessaModel& m) { return m.DistLoadGroups[0].Params.size(); }, 0},
        {"disc region points", "disc regions\n1\n1,0,0,1000001\n", "",
         [](const CKessaModel& m) { return m.DiscRegions[0].Points.get_count(); }, 0},
        {"density regions", "density regions\n-5\n", "",
         [](const CKessaModel& m) { return m.DensityRegions.size(); }, 0},
        {"discrete functions", "start discrete strength fns\nnum: 100001\n", "",
         [](const CKessaModel& m) { return m.DiscreteFunctions.size(); }, 0},
        {"wedges", "surfaces\nwedges: 100001\nvertices: [1]\n", "",
         [](const CKessaModel& m) { return m.SurfaceSearch.Surfaces.size(); }, 0},
        {"shape length", "block search\ntype: polyline\nleft_point: a\nright_point: b\nlength: 1000001\n", "",
         [](const CKessaModel& m) { return m.SurfaceSearch.BlockShapes.size(); }, 0},
        {"numverts", "minmaxmean water tables\ntype: min numverts: 1000001\n", "",
         [](const CKessaModel& m) { return m.MinWaterTable.Vertices.size(); }, 0},
        {"strength function num", "strength functions\ntype: 5 num: -2 name: f\n", "",
         [](const CKessaModel& m) { return m.StrengthFunctions.size(); }, 0},
        {"user function points", "user defined water method\ntype: 1 num: 999999 name: f\nhead: 1 permeability: 2\n\n",
         "", [](const CKessaModel& m) { return m.UserWaterFunctions[0].First.size(); }, 1},
        {"user function count", "user defined water method\ntype: 1 num: 1000001 name: f\n", "",
         [](const CKessaModel& m) { return m.UserWaterFunctions.size(); }, 0},
        {"geometry extra count", "interface\ngeometry info\n0 0 1,1 1000001 0 0\n", "",
         [](const CKessaModel& m) { return m.GeometryInfo.size(); }, 0},
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ASSERT_TRUE(file.Read(m, KessaText(c.body, c.header))) << c.name << ": " << m.GetReadError();
        EXPECT_EQ(c.size(m), c.expected) << c.name;
    }
}

TEST(KessaBadInput, ReferencesOutsideTheirTablesAreSkippedAndCounted) {
    const std::string vertices = "vertices\n1 x: 0 y: 0\n2 x: 1 y: 0\n3 x: 1 y: 1\n\n";
    struct Case {
        const char* name;
        std::string body;
        int skipped;
    } cases[] = {
        {"cell", "cells\nvertices: [1,2,4]\nvertices: [0,1,2]\nvertices: [1,2,3]\n", 2},
        {"piezo", "piezos\nvertices: [1,7]\n", 1},
        {"slope", "slope\nvertices: [-1,2]\n", 1},
        {"exterior", "exterior\nvertices: [1,2,3,99]\n", 1},
        {"water table", "water table\nvertices: [4,1]\n", 1},
        {"tension crack", "tension crack\nvertices: [1,2000000000]\n", 1},
        {"anchor type", "anchor types\nanchor0 = load: 1\nanchor21 = load: 2\nanchor20 = load: 3\n", 2},
        {"hoek-brown", "interface\nmaterial gen. hoek-brown\nnum: 0 gsi: 1\n", 1},
    };
    for (const Case& c : cases) {
        KessaFile file;
        CKessaModel m;
        ASSERT_TRUE(file.Read(m, KessaText(vertices + c.body))) << c.name;
        EXPECT_EQ(m.GetSkippedEntryCount(), c.skipped) << c.name;
    }
}

// Numbers at the ends of int name nothing and make no arithmetic overflow:
// an anchor of type -2147483648, a bond strength of anchor and soil of it.
TEST(KessaBadInput, NumbersAtTheEndsOfIntNameNothing) {
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, KessaText("anchors\nx1: 0 y1: 0 x2: 1 y2: 0 material: anchor-2147483648\n\n"
                                       "bond strengths\nanchor-2147483648\nsoil-2147483648 = 5\n\n")))
        << m.GetReadError();
    ASSERT_EQ(m.GetAnchorCount(), 1);
    EXPECT_EQ(m.Anchors[0].TypeNumber, INT_MIN);
    ASSERT_EQ(m.BondStrengths.size(), 1u);
    EXPECT_EQ(m.BondStrengths[0].AnchorTypeIndex, -1);
    EXPECT_EQ(m.BondStrengths[0].SoilIndex, -1);

    // The older plain format's water line of kind 2147483647.
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / "plain.ked", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string plain = text.str();
    plain.replace(plain.find("\n1 2\n0 9\n"), 5, "\n2147483647 2");
    CKessaModel old;
    EXPECT_FALSE(file.Read(old, plain, nullptr, "model.ked"));
    EXPECT_NE(old.GetReadError().find("water line kind out of range"), std::string::npos) << old.GetReadError();
}

TEST(KessaBadInput, NonFiniteValuesDoNotConvert) {
    KessaFile file;
    CKessaModel m;
    ASSERT_TRUE(file.Read(m, KessaText("vertices\n1 x: 0 y: 0\n2 x: inf y: 0\n3 x: 1 y: 1\n\n"
                                       "forces\ntype: 1 x1: nan y1: 0 angle: 0 load: 1\n",
                                       "seismic: inf\nmaxiter: 9\n")));
    EXPECT_EQ(m.GetVertexCount(), 1);  // the line with inf ends the section
    EXPECT_EQ(m.GetLoadCount(), 0);
    EXPECT_EQ(m.Seismic, 0.0);
    EXPECT_EQ(m.MaxIterations, 50);  // the header ended at "inf"
    CKessaModel material;
    EXPECT_FALSE(file.Read(material, KessaText("", "", "c: -inf")));
}

// Cut after every line, and mid-line, the fixture reads what comes before
// the cut or fails with a reason; nothing crashes.
TEST(KessaBadInput, TruncatedAtEveryLine) {
    const std::string text = KessaFixtureText();
    KessaFile file;
    std::size_t cuts = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at != text.size() && text[at] != '\n' && at % 7 != 0) continue;
        CKessaModel m;
        QXMesh mesh;
        const bool ok = file.Read(m, text.substr(0, at), &mesh);
        if (!ok) EXPECT_NE(m.GetReadError(), "") << at;
        ++cuts;
    }
    EXPECT_GT(cuts, 400u);
    // Past the material types every cut reads.
    CKessaModel m;
    const std::size_t after = text.find("\nvertices\n");
    EXPECT_TRUE(file.Read(m, text.substr(0, after + 22)));
    EXPECT_EQ(m.GetVertexCount(), 1);
}

TEST(KessaBadInput, RandomByteMutations) {
    const std::string text = KessaFixtureText();
    std::mt19937 random(7800);
    std::uniform_int_distribution<std::size_t> where(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), how(0, 3);
    const char interesting[] = {'\n', ' ', ':', '[', ']', ',', '-', '9', '0', '\r', '\0'};
    KessaFile file;
    const std::filesystem::path path = file.Write("");
    int reads = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string t = text;
        for (int k = 0; k < 4; ++k) {
            const std::size_t at = where(random);
            switch (how(random)) {
            case 0: t[at] = char(byte(random)); break;
            case 1: t[at] = interesting[std::size_t(byte(random)) % sizeof interesting]; break;
            case 2: t.erase(at, std::min<std::size_t>(t.size() - at, std::size_t(byte(random) % 40))); break;
            default: t.insert(at, std::string(std::size_t(byte(random) % 3 + 1), '9')); break;
            }
            if (t.empty()) t = "x";
            where = std::uniform_int_distribution<std::size_t>(0, t.size() - 1);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        CKessaModel m;
        QXMesh mesh;
        ASSERT_TRUE(m.Open(path));
        if (m.Read(i % 10 == 0 ? &mesh : nullptr)) ++reads;
        else ASSERT_NE(m.GetReadError(), "") << i;
        where = std::uniform_int_distribution<std::size_t>(0, text.size() - 1);
    }
    EXPECT_GT(reads, 1000);
}

}  // namespace
