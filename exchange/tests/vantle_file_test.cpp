/*
 * Checks CVantleFile on its two text formats: one with a header line and named sections, and an
 * older one whose meaning hangs on the order of the lines and on codes in its third line. Open()
 * tells them apart by the first line, so both go through the same call. The tests change one place
 * in a fixture's text or build a text with OldText(), write it to a folder, open it from there and
 * compare the object's public fields. A refused file gives false and a message in
 * get_error_text(), which the tests match as well.
 */
#include "exchange/vantle/vantle_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace {

// Read in binary, so carriage returns and line feeds arrive as stored. A fixture that cannot be
// opened gives an empty text.
std::string FixtureText(const char* name) {
    std::ifstream in(std::filesystem::path(QUARVEL_TEST_DATA) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files written into a fresh folder and opened from there.
class VantleFileTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is written
    // out before the path is returned. A second call with the same name overwrites the first file.
    std::filesystem::path Write(const std::string& text, const std::string& name = "model.vnt") {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool Open(CVantleFile& file, const std::string& text) { return file.Open(Write(text)); }

    TempFolder folder_{"vantle"};
};

// An older-format file: two title lines, the header with the given segment
// count, field-stress code, model type and strength code, then the body.
std::string OldText(int segments, int field_code, int model_type, int strength_code, const std::string& body,
                    int grids = 0) {
    return "title\nsecond title\n" + std::to_string(segments) + " " + std::to_string(field_code) + " " +
           std::to_string(model_type) + " " + std::to_string(strength_code) + " " + std::to_string(grids) +
           " 0 0 0 0\n" + body;
}

// One line of thirteen numbers, with the kind second, the two end points fourth to seventh and the
// pressure last.
std::string Segment(int kind, double x1, double y1, double x2, double y2, double pressure = 0.0) {
    std::ostringstream line;
    // Seventeen significant digits bring a double back unchanged. The stream's default of six
    // would turn 4500001 into 4.5e+06, and neighbouring end points would fall together.
    line.precision(17);
    line << "1 " << kind << " 0 " << x1 << " " << y1 << " " << x2 << " " << y2 << " 0 0 0 0 0 " << pressure << "\n";
    return line.str();
}

// Segments, then the two unused numbers and an isotropic elasticity.
std::string OldBody(const std::string& segments, const std::string& rest = "") {
    return segments + "0 0\n20000 0.25\n" + rest;
}

// The third segment ends where the first starts, which closes the ring, and the pressures 1, 2 and
// 3 tell its sides apart.
const std::string kTriangle = Segment(1, 0, 0, 1, 0, 1) + Segment(1, 1, 0, 1, 1, 2) + Segment(1, 1, 1, 0, 0, 3);

// Point lists equal point for point, to the bit.
bool Same(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    // The form of equal() that takes both ends also gives false for lists of different length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DPoint& p, const DPoint& q) { return p.x == q.x && p.y == q.y; });
}

const char* const kInvalid = "Error:\n\nInvalid file format.\nData file not read.";

}  // namespace

TEST_F(VantleFileTest, ReadsTheSectionedFixture) {
    CVantleFile file;
    ASSERT_TRUE(Open(file, FixtureText("vantle_sectioned.vnt"))) << file.get_error_text();
    EXPECT_EQ(file.get_version_number(), 7.0);
    EXPECT_EQ(file.project_info.job_title, "Square tunnel");
    EXPECT_EQ(file.project_info.analysis, "sectioned fixture");
    EXPECT_EQ(file.project_info.strength_type, 1);
    EXPECT_TRUE(file.project_info.use_gsi);
    EXPECT_EQ(file.unit_system, 1);
    EXPECT_EQ(file.analysis_data.sigma1, 12.0);
    EXPECT_EQ(file.analysis_data.angle, 30.0);
    EXPECT_EQ(file.analysis_data.Em, 20000.0);
    EXPECT_EQ(file.analysis_data.GSI, 100.0);
    ASSERT_EQ(file.excavations.size(), 1u);
    EXPECT_TRUE(Same(file.excavations[0].vertices, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}));
    EXPECT_EQ(file.excavations[0].pressures, (std::vector<double>{0, 0, 5, 0}));
    EXPECT_TRUE(file.ground_surfaces.empty());
    ASSERT_EQ(file.stress_grids.size(), 1u);
    EXPECT_EQ(file.stress_grids[0].vertices.size(), 4u);
    EXPECT_EQ(file.stress_grids[0].auto_grid, 0);
    EXPECT_EQ(file.stress_grids[0].spacing_x, 25);
    EXPECT_EQ(file.stress_grids[0].spacing_y, 35);
}

TEST_F(VantleFileTest, ReadsTheOlderFormatFixture) {
    CVantleFile file;
    ASSERT_TRUE(Open(file, FixtureText("vantle_old.vnt"))) << file.get_error_text();
    EXPECT_EQ(file.get_error_text(), "");
    EXPECT_EQ(file.unit_system, 2);
    EXPECT_EQ(file.project_info.job_title, "Vantle2D - 2D Stress Analysis for Excavations");
    EXPECT_EQ(file.project_info.element_type, 1);
    EXPECT_EQ(file.project_info.solution_method, 2);
    ASSERT_EQ(file.excavations.size(), 1u);
    // The ring and the open line share one list of six segments in the file: four close up into an
    // excavation, which keeps the closing point, and the other two stay open and become the ground
    // surface.
    EXPECT_TRUE(Same(file.excavations[0].vertices, {{40, -20}, {60, -20}, {60, 0}, {40, 0}, {40, -20}}));
    EXPECT_EQ(file.excavations[0].pressures, (std::vector<double>{0, 0, 5, 0}));
    ASSERT_EQ(file.ground_surfaces.size(), 1u);
    EXPECT_TRUE(Same(file.ground_surfaces[0].vertices, {{0, 10}, {50, 12}, {100, 8}}));
    EXPECT_EQ(file.project_info.elastic_type, 0);
    EXPECT_EQ(file.analysis_data.Em, 20000.0);
    EXPECT_EQ(file.analysis_data.poisson_ratio, 0.25);
    EXPECT_EQ(file.project_info.strength_type, 0);
    EXPECT_NEAR(file.analysis_data.cohesion, 28.8675, 1e-4);
    EXPECT_EQ(file.project_info.stress_type, 1);
    EXPECT_EQ(file.analysis_data.elevation, 10.0);
    EXPECT_EQ(file.analysis_data.unit_weight, 0.027);
    EXPECT_EQ(file.analysis_data.outplane_stress_ratio, 1.5);
    ASSERT_EQ(file.stress_grids.size(), 1u);
    EXPECT_TRUE(Same(file.stress_grids[0].vertices, {{0, -10}, {100, -10}, {100, 10}, {0, 10}}));
    EXPECT_EQ(file.stress_grids[0].spacing_x, 12);
    EXPECT_EQ(file.stress_grids[0].spacing_y, 14);
}

TEST_F(VantleFileTest, StoringModeReadsBackEqual) {
    CVantleFile written;
    written.project_info.job_title = "Round trip";
    written.project_info.comments[2] = "third comment";
    written.project_info.analysis_type = 1;
    written.project_info.elastic_type = 1;
    written.project_info.use_gsi = false;
    written.unit_system = 5;
    // Neither 0.1 nor the 1/3 below has an exact binary form, so they come back equal only if the
    // writer puts out enough digits.
    written.analysis_data.sigma1 = 0.1;
    written.analysis_data.cps_sigma3_plunge = -12.5;
    written.analysis_data.a = 1.0 / 3.0;
    written.excavations.push_back({{{500000.1, 4500000.2}, {500010.3, 4500000.2}, {500010.3, 4500010.7}}, {1, 2, 3}});
    // An excavation with nothing in it still has to be counted, or the list read back would be one
    // short.
    written.excavations.push_back({});
    // An open line of three points has two sides and so two pressures.
    written.ground_surfaces.push_back({{{0, 10}, {50, 12}, {100, 8}}, {0.5, 0.25}});
    written.stress_grids.push_back({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 7, 9});
    const std::filesystem::path path = folder_ / "written.vnt";
    ASSERT_TRUE(written.write(path)) << written.get_error_text();

    CVantleFile read;
    ASSERT_TRUE(read.Open(path)) << read.get_error_text();
    EXPECT_EQ(read.project_info, written.project_info);
    EXPECT_EQ(read.analysis_data, written.analysis_data);
    EXPECT_EQ(read.unit_system, 5);
    EXPECT_EQ(read.excavations, written.excavations);
    EXPECT_EQ(read.ground_surfaces, written.ground_surfaces);
    EXPECT_EQ(read.stress_grids, written.stress_grids);
}

TEST_F(VantleFileTest, SectionedEdgeCases) {
    const std::string fixture = FixtureText("vantle_sectioned.vnt");
    {
        SCOPED_TRACE("a trailing blank after the header's first line: the older format");
        CVantleFile file;
        std::string text = fixture;
        // One blank is enough to make the header line differ; the text is then judged as the older
        // format, whose message comes out.
        text.insert(text.find('\n'), " ");
        EXPECT_FALSE(Open(file, text));
        EXPECT_EQ(file.get_error_text(), kInvalid);
    }
    {
        SCOPED_TRACE("excavation count 2 with one sub-section");
        CVantleFile file;
        std::string text = fixture;
        text.replace(text.find("num excavations: 1"), 18, "num excavations: 2");
        ASSERT_TRUE(Open(file, text)) << file.get_error_text();
        ASSERT_EQ(file.excavations.size(), 2u);
        EXPECT_EQ(file.excavations[0].vertices.size(), 4u);
        // The count decides the size of the list; an entry without a sub-section stays empty and
        // is no error.
        EXPECT_TRUE(file.excavations[1].vertices.empty());
        EXPECT_TRUE(file.excavations[1].pressures.empty());
    }
    {
        SCOPED_TRACE("missing sections keep their defaults");
        CVantleFile file;
        ASSERT_TRUE(Open(file, "Vantle2D File:\nversion: 1\n\n")) << file.get_error_text();
        EXPECT_EQ(file.project_info, CVantleProjectInfo{});
        EXPECT_EQ(file.analysis_data, CVantleAnalysisData{});
        EXPECT_EQ(file.project_info.default_elements, 100);
        EXPECT_EQ(file.unit_system, 2);
    }
    {
        SCOPED_TRACE("a repeated section is not read twice");
        CVantleFile file;
        std::string text = fixture;
        const std::string repeat = "project settings start:\njob title: \"second\"\nproject settings end:\n\n";
        text.insert(text.find("analysis data start"), repeat);
        ASSERT_TRUE(Open(file, text)) << file.get_error_text();
        EXPECT_EQ(file.project_info.job_title, "Square tunnel");
    }
    struct Refusal {
        const char* name;
        const char* from;
        const char* to;
        const char* says;
    };
    // A count of 2 with one sub-section is accepted above, but 900 is more than the section has
    // lines. Replacing the sigmaz text with nothing removes its whole line, and 1e999 is above the
    // largest double, about 1.8e308, so it cannot be held as a finite number.
    const Refusal refusals[] = {
        {"a count above the section's lines", "num excavations: 1", "num excavations: 900",
         "excavation data start"},
        {"a negative count", "num grids: 1", "num grids: -1", "stress grid data start"},
        {"a missing key", "sigmaz: 9\n", "", "analysis data start"},
        {"a unit system outside 1 to 8", "unit system: 1", "unit system: 9", "project settings start"},
        // Each refusal names its key and shows its line after the section.
        {"NaN", "sigmaz: 9", "sigmaz: nan",
         "analysis data start\n\nError occurred while reading file:\n - \"sigmaz\" is not a finite number"},
        {"an infinity", "sigmaz: 9", "sigmaz: -inf", "\"sigmaz\" is not a finite number"},
        {"1e999", "sigmaz: 9", "sigmaz: 1e999", "-->sigmaz: 1e999"},
        {"a wrong keyword", "sigmaz: 9", "sigma z: 9", "sigmaz"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        std::string text = fixture;
        // Changes the first place only. Were the fixture to lose this text, find() would give npos
        // and replace() would throw, so a case cannot pass with nothing changed.
        text.replace(text.find(r.from), std::string(r.from).size(), r.to);
        CVantleFile file;
        EXPECT_FALSE(Open(file, text));
        EXPECT_NE(file.get_error_text().find(r.says), std::string::npos) << file.get_error_text();
    }
}

TEST_F(VantleFileTest, OlderFormatEdgeCases) {
    {
        SCOPED_TRACE("a triangle: the closing point kept, three pressures");
        CVantleFile file;
        ASSERT_TRUE(Open(file, OldText(3, 0, 1, 0, OldBody(kTriangle)))) << file.get_error_text();
        ASSERT_EQ(file.excavations.size(), 1u);
        EXPECT_TRUE(Same(file.excavations[0].vertices, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
        EXPECT_EQ(file.excavations[0].pressures, (std::vector<double>{1, 2, 3}));
        EXPECT_TRUE(file.ground_surfaces.empty());
    }
    {
        SCOPED_TRACE("two open chains: only the first is the ground surface");
        CVantleFile file;
        // The first segment ends at (10, 0), where the third begins, so they join across the
        // second. The chain from (20, 0) to (30, 0) is left over and appears in neither list.
        const std::string segments = Segment(1, 0, 0, 10, 0) + Segment(1, 20, 0, 30, 0) + Segment(1, 10, 0, 15, 1);
        ASSERT_TRUE(Open(file, OldText(3, 0, 1, 0, OldBody(segments)))) << file.get_error_text();
        ASSERT_EQ(file.ground_surfaces.size(), 1u);
        EXPECT_TRUE(Same(file.ground_surfaces[0].vertices, {{0, 0}, {10, 0}, {15, 1}}));
        EXPECT_TRUE(file.excavations.empty());
    }
    {
        SCOPED_TRACE("a chain goes on from the segment after the one it took, in stored direction only");
        CVantleFile file;
        // From (1, 0) the chain takes the third segment to (2, 0). Two segments start there, and
        // the search goes on behind the third, so the fourth wins over the second and leads to (3,
        // 0), not (3, 3). The fifth touches (3, 0) with its end, but is not turned round.
        const std::string segments = Segment(1, 0, 0, 1, 0) + Segment(1, 2, 0, 3, 3) + Segment(1, 1, 0, 2, 0) +
                                     Segment(1, 2, 0, 3, 0) + Segment(1, 5, 5, 3, 0);
        ASSERT_TRUE(Open(file, OldText(5, 0, 1, 0, OldBody(segments)))) << file.get_error_text();
        ASSERT_EQ(file.ground_surfaces.size(), 1u);
        EXPECT_TRUE(Same(file.ground_surfaces[0].vertices, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    }
    {
        SCOPED_TRACE("a ring stored out of order, at real-world coordinates, with a kind-2 segment");
        CVantleFile file;
        const double x = 500000, y = 4500000;
        // The ring is found in the order first, last, second: (x, y), (x + 1, y), (x + 1, y + 1)
        // and back, so the search has to wrap round to the start of the list. The kind-2 segment
        // is one of the 4 counted, while its further line of eight numbers is not; it adds no
        // point to the ring.
        const std::string segments = Segment(1, x, y, x + 1, y) + Segment(1, x + 1, y + 1, x, y) +
                                     Segment(2, x, y, x + 1, y + 1) + "1 0 0 0 0 0 0 0\n" +
                                     Segment(1, x + 1, y, x + 1, y + 1);
        ASSERT_TRUE(Open(file, OldText(4, 0, 1, 0, OldBody(segments)))) << file.get_error_text();
        ASSERT_EQ(file.excavations.size(), 1u);
        EXPECT_TRUE(Same(file.excavations[0].vertices, {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y}}));
    }
    {
        SCOPED_TRACE("code 3: sigmaz the mean of sigma 1 and sigma 3");
        CVantleFile file;
        // The line gives 10 for sigma 1, 4 for sigma 3 and 15 for the angle: (10 + 4) / 2 = 7. The
        // fourth number, 99, is not taken as sigmaz.
        ASSERT_TRUE(Open(file, OldText(3, 3, 1, 0, OldBody(kTriangle, "10 4 15 99\n")))) << file.get_error_text();
        EXPECT_EQ(file.analysis_data.sigmaz, 7.0);
        EXPECT_EQ(file.analysis_data.angle, 15.0);
        EXPECT_EQ(file.project_info.stress_type, 0);
    }
    {
        SCOPED_TRACE("strength code 2 and 3");
        CVantleFile two, three;
        // The third number is s under code 2, where a is set to 0.5, and a under code 3, where s
        // is 0.
        ASSERT_TRUE(Open(two, OldText(3, 0, 1, 2, OldBody(kTriangle, "50 2 0.01\n"))));
        EXPECT_EQ(two.analysis_data.a, 0.5);
        EXPECT_EQ(two.analysis_data.s, 0.01);
        EXPECT_FALSE(two.project_info.use_gsi);
        ASSERT_TRUE(Open(three, OldText(3, 0, 1, 3, OldBody(kTriangle, "50 2 0.6\n"))));
        EXPECT_EQ(three.analysis_data.a, 0.6);
        EXPECT_EQ(three.analysis_data.s, 0.0);
        EXPECT_EQ(three.project_info.strength_type, 1);
    }
    {
        SCOPED_TRACE("a first segment of kind 3: transversely isotropic");
        CVantleFile file;
        // The first segment's kind picks the elasticity, even though the others are of kind 1. Six
        // numbers follow, so the body is put together here without OldBody(), which writes the
        // isotropic pair.
        const std::string segments = Segment(3, 0, 0, 1, 0) + Segment(1, 1, 0, 1, 1) + Segment(1, 1, 1, 0, 0);
        ASSERT_TRUE(Open(file, OldText(3, 0, 1, 0, segments + "0 0\n1 2 3 4 5 6\n"))) << file.get_error_text();
        EXPECT_EQ(file.project_info.elastic_type, 1);
        EXPECT_EQ(file.analysis_data.Em1, 1.0);
        EXPECT_EQ(file.analysis_data.pr1Z, 4.0);
        EXPECT_EQ(file.analysis_data.angle1X, 6.0);
    }
    {
        SCOPED_TRACE("code 7: sigma 1 along (0, 1, 0) plunges -90 at trend 0");
        CVantleFile file;
        // Each line holds a stress and three direction cosines. The file's second axis points up:
        // (0, 1, 0) gives the plunge of -90 that DirectionToTrendPlunge() gives for (0, 0, 1), and
        // the file's (0, 0, 1) gives trend 180, as (0, -1, 0) does there. Passing the cosines on
        // in the file's order would give other angles.
        ASSERT_TRUE(Open(file, OldText(3, 7, 1, 0, OldBody(kTriangle, "10 0 1 0\n7 1 0 0\n4 0 0 1\n"))))
            << file.get_error_text();
        EXPECT_EQ(file.project_info.analysis_type, 1);
        EXPECT_EQ(file.analysis_data.cps_sigma1, 10.0);
        EXPECT_EQ(file.analysis_data.cps_sigma1_plunge, -90.0);
        EXPECT_EQ(file.analysis_data.cps_sigma1_trend, 0.0);
        EXPECT_EQ(file.analysis_data.cps_sigma2, 7.0);
        EXPECT_EQ(file.analysis_data.cps_sigma3_plunge, 0.0);
        EXPECT_EQ(file.analysis_data.cps_sigma3_trend, 180.0);
    }
    {
        SCOPED_TRACE("comment lines between groups");
        CVantleFile file;
        // Lines that begin with an asterisk are skipped, before the segments as well as after the
        // elasticity. Under code 5 the fourth number is sigmaz as it stands, unlike under code 3.
        ASSERT_TRUE(Open(file, OldText(3, 5, 1, 0, "* segments\n" + OldBody(kTriangle, "* stress\n1 2 3 4\n"))))
            << file.get_error_text();
        EXPECT_EQ(file.analysis_data.sigmaz, 4.0);
    }
}

TEST(VantleFile, DirectionToTrendPlunge) {
    struct Case {
        double e0, e1, e2, trend, plunge;
    };
    // Trend is counted in degrees from the second axis towards the first, so (-1, 0, 0) is 270 and
    // not -90; plunge is positive when the third component is negative. The vector need not have
    // unit length: (0, 1, -1) gives 45. A vertical vector gets trend 0, and (0, 0, 0) comes out
    // like (0, 0, 1). With 1e-8 beside -1 the direction counts as vertical, since its trend would
    // otherwise be 90.
    const Case cases[] = {
        {0, 1, 0, 0, 0},       {1, 0, 0, 90, 0},  {0, -1, 0, 180, 0}, {-1, 0, 0, 270, 0},
        {0, 1, -1, 0, 45},     {0, 0, 1, 0, -90}, {0, 0, -1, 0, 90},  {0, 0, 0, 0, -90},
        {1e-8, 0, -1, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.e0 << ", " << c.e1 << ", " << c.e2);
        // Start values that no case expects, so an angle left unset shows up.
        double trend = -1, plunge = -1;
        CVantleFile::DirectionToTrendPlunge(c.e0, c.e1, c.e2, trend, plunge);
        EXPECT_NEAR(trend, c.trend, 1e-12);
        EXPECT_NEAR(plunge, c.plunge, 1e-12);
    }
}

TEST_F(VantleFileTest, OlderFormatRefusals) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"model type -1", OldText(3, 0, -1, 0, OldBody(kTriangle)),
         "Error:\n\nOld version 6 data files with a\nhalfspace are unsupported.\nData file not read."},
        {"model type 0", OldText(3, 0, 0, 0, OldBody(kTriangle)),
         "Error:\n\nOld version 6 data files with\nsymmetry are unsupported.\nData file not read."},
        {"model type 2", OldText(3, 0, 2, 0, OldBody(kTriangle)),
         "Error:\n\nOld version 6 data files with\nsymmetry are unsupported.\nData file not read."},
        {"sigma 1 without direction", OldText(3, 7, 1, 0, OldBody(kTriangle, "10 0 0 0\n7 1 0 0\n4 0 0 1\n")),
         "Error:\n\nInvalid direction cosines for SIGMA 1.\nData file not read."},
        {"sigma 2 without direction", OldText(3, 7, 1, 0, OldBody(kTriangle, "10 0 1 0\n7 0 0 0\n4 0 0 1\n")),
         "Error:\n\nInvalid direction cosines for SIGMA 2.\nData file not read."},
        {"sigma 3 without direction", OldText(3, 7, 1, 0, OldBody(kTriangle, "10 0 1 0\n7 1 0 0\n4 0 0 0\n")),
         "Error:\n\nInvalid direction cosines for SIGMA 3.\nData file not read."},
        {"no segments", OldText(0, 0, 1, 0, "0 0\n20000 0.25\n"), kInvalid},
        {"a negative segment count", OldText(-1, 0, 1, 0, OldBody(kTriangle)), "line 3: count out of range"},
        {"a segment count above a million", OldText(1000001, 0, 1, 0, ""), "line 3: count out of range"},
        {"a grid count above a million", OldText(3, 0, 1, 0, OldBody(kTriangle), 2000000),
         "line 3: count out of range"},
        {"a stress table of more than a million rows", OldText(3, -1000001, 1, 0, OldBody(kTriangle)),
         "line 3: count out of range"},
        {"a letter where a number belongs", OldText(3, 0, 1, 0, kTriangle + "0 0\nx 0.25\n"), kInvalid},
        {"a coordinate that is not finite", OldText(3, 0, 1, 0, OldBody(Segment(1, 0, 0, 1, 0) + "1 1 0 nan 0 1 1 0 0 0 0 0 0\n" +
                                                                         Segment(1, 1, 1, 0, 0))),
         "line 5: a value that is not a finite number"},
        {"a binary file", std::string("\x01\x02\0\0\xff\xfe", 6) + std::string(100, '\0'), kInvalid},
        {"an empty file", "", "Error:\nCannot open file for reading:\n\n"},
        {"a line above 1 MiB", "title\n" + std::string((1 << 20) + 1, '7') + "\n", "line 2: longer than 1 MiB"},
        {"a sectioned file with a line above 1 MiB",
         "Vantle2D File:\nversion: 1\n\nanalysis data start:\n" + std::string((1 << 20) + 1, ' ') + "\n",
         "line 5: longer than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVantleFile file;
        EXPECT_FALSE(Open(file, c.text));
        // Only the beginning is compared, because a message can go on, as the one for a file that
        // cannot be opened does with its path.
        EXPECT_EQ(file.get_error_text().substr(0, c.error.size()), c.error);
    }
}

// The older format's bad values, each refused with its line before
// anything is made of it: no cast of an infinity, no stress grid of NaN.
TEST_F(VantleFileTest, OlderFormatValuesAreRefusedWithTheirLine) {
    const std::string fixture = FixtureText("vantle_old.vnt");
    struct Case {
        const char* name;
        const char* from;
        std::string to;
        const char* error;
    };
    // The edits stay within one line, so the fixture's line numbers hold: 10 is a segment, 15 the
    // elasticity, 19 the field stress and 21 the stress grid. 1e300 is finite and so gets the
    // message about distance, while 1e999 gets the one about finite numbers. 999999 is below the
    // limit of a million for counts, but the file has too few segments for it; 2147483648 is one
    // more than a 32-bit int holds.
    const Case cases[] = {
        {"a stress grid's corner NaN", "1 0 -10 100 10 12 14", "1 nan -10 100 nan 12 14",
         "line 21: a value that is not a finite number"},
        {"a stress grid's corner infinite", "1 0 -10 100 10 12 14", "1 0 -inf 100 10 12 14",
         "line 21: a value that is not a finite number"},
        {"a stress grid's corner far out", "1 0 -10 100 10 12 14", "1 0 -10 1e300 10 12 14",
         "line 21: a coordinate beyond 1e15 from the origin"},
        {"a coordinate near the largest double", "5 1 0 0 10 50 12", "5 1 0 0 10 1.7976931348623157e308 12",
         "line 10: a coordinate beyond 1e15 from the origin"},
        {"a coordinate of 1e999", "5 1 0 0 10 50 12", "5 1 0 0 10 1e999 12",
         "line 10: a value that is not a finite number"},
        {"a field stress NaN", "10 0.027 1.5 0", "10 nan 1.5 0", "line 19: a value that is not a finite number"},
        {"a modulus infinite", "20000 0.25", "inf 0.25", "line 15: a value that is not a finite number"},
        {"a count of 2^31", "6 4 1 1 1 0 0 1 2", "2147483648 4 1 1 1 0 0 1 2", kInvalid},
        {"a huge count", "6 4 1 1 1 0 0 1 2", "999999 4 1 1 1 0 0 1 2", kInvalid},
        {"a lone UTF-8 byte in a number", "20000 0.25", "20000 0.\xC3", kInvalid},
        {"a carriage return inside a number", "20000 0.25", "20000 0.2\r5", kInvalid},
        {"a wrong keyword: a letter for a count", "6 4 1 1 1 0 0 1 2", "six 4 1 1 1 0 0 1 2", kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = fixture;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        CVantleFile file;
        EXPECT_FALSE(Open(file, text));
        EXPECT_EQ(file.get_error_text(), c.error);
        // A grid refused at its own line must not be left half made in the list either.
        EXPECT_TRUE(file.stress_grids.empty());
    }
}

// A carriage return inside a text value is written as it stands, where the
// reader gives it back; a line feed is refused by the writer, which then
// leaves the target as it was.
TEST_F(VantleFileTest, SectionedTextsKeepTheirCarriageReturns) {
    CVantleFile written;
    // One carriage return stands in the middle of a text and one at the very end, where a reader
    // that strips line ends would lose it.
    written.project_info.job_title = "first\rsecond";
    written.project_info.comments[0] = "ends\r";
    const std::filesystem::path path = folder_ / "written.vnt";
    ASSERT_TRUE(written.write(path)) << written.get_error_text();
    CVantleFile read;
    ASSERT_TRUE(read.Open(path)) << read.get_error_text();
    EXPECT_EQ(read.project_info.job_title, "first\rsecond");
    EXPECT_EQ(read.project_info.comments[0], "ends\r");

    CVantleFile split;
    split.project_info.author = "two\nlines";
    // Written to the path of the good file, so the read below tells whether a refused write
    // touched it.
    EXPECT_FALSE(split.write(path));
    EXPECT_NE(split.get_error_text().find("\"author\" holds a line feed"), std::string::npos)
        << split.get_error_text();
    CVantleFile again;
    ASSERT_TRUE(again.Open(path)) << again.get_error_text();
    EXPECT_EQ(again.project_info.job_title, "first\rsecond");
}

TEST_F(VantleFileTest, OpenFailureGoesOnlyToTheErrorText) {
    const std::filesystem::path missing = folder_ / "missing.vnt";
    CVantleFile file;
    EXPECT_FALSE(file.Open(missing));
    EXPECT_EQ(file.get_error_text(), "Error:\nCannot open file for reading:\n\n" + missing.string() + "\n");
    CVantleFile old;
    // Called directly, the older reader reports the failed open itself, with the system's error;
    // code 2 is the one for a file that does not exist.
    EXPECT_FALSE(old.ReadOldFormat(missing));
    EXPECT_EQ(old.get_error_text().rfind("The system returned the following error while trying to open file:\n\n", 0),
              0u);
    EXPECT_NE(old.get_error_text().find("System Error Code:  2\n"), std::string::npos);
}

// A cut at every line end, and within every line, of both fixtures: each
// read ends with a message or reads what is left, never a crash.
TEST_F(VantleFileTest, TruncatedFixturesFailWithAMessage) {
    for (const char* name : {"vantle_old.vnt", "vantle_sectioned.vnt"}) {
        const std::string text = FixtureText(name);
        int refused = 0, cuts = 0;
        for (std::size_t end = 0; end < text.size(); ++end) {
            // Cuts right before a line feed and right after one, so a last line is tried both
            // without its end and with it. Position 0 is passed over unless the text begins with a
            // line feed.
            if (text[end] != '\n' && (end == 0 || text[end - 1] != '\n')) continue;
            ++cuts;
            CVantleFile file;
            if (!Open(file, text.substr(0, end))) {
                ++refused;
                EXPECT_FALSE(file.get_error_text().empty()) << name << " cut at " << end;
            }
        }
        SCOPED_TRACE(name);
        // An empty text would make no cuts, so this also catches a fixture that was not read.
        EXPECT_GT(cuts, 20);
        // The older format needs every group; the sectioned one may end
        // after any whole section.
        if (std::string(name) == "vantle_old.vnt") EXPECT_EQ(refused, cuts - 1);
        else EXPECT_GT(refused, cuts / 2);
    }
}
