/*
 * Checks the import and export of water pressure points and the grid entity that holds and draws
 * them. The file's extension picks the reader: pwp lines, delimited text, or a kgw model whose
 * node places are joined with the values in the w01 results file beside it. A failed import is
 * expected to give a message and no points, even when earlier lines were good. Exported files are
 * read back through the importer to show that values survive, and the grid is tested for its
 * extents, its limit on points and its colour modes.
 */
#include "model/objects/groundwater/water_pressure_grid.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/temp_folder.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(QUARVEL_TEST_DATA) / "water_pressure";

// Binary mode keeps CR LF as it stands, so line ends can be compared too. A file that cannot be
// opened reads as an empty string.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Xyv {
    double x, y, v;
};

// The size check comes first because the loop indexes both vectors; when it fails it leaves this
// helper only, and the calling test goes on. Imported points must also have index -1 and integer
// 0.
void expect_points(const std::vector<CWaterPressurePoint>& got, const std::vector<Xyv>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y);
        EXPECT_DOUBLE_EQ(got[i].value, want[i].v);
        EXPECT_EQ(got[i].index, -1);
        EXPECT_EQ(got[i].integer, 0);
    }
}

TEST(WaterPressureGrid, ReadsTheNumericLinesOfAPwpFile) {
    const WaterPressureImport read = ImportWaterPressurePoints(kData / "header_and_blanks.pwp", 2, 9.81);
    EXPECT_EQ(read.message, "");
    expect_points(read.points, {{0, 0, 10}, {5.5, -2, 12.25}, {1e6, 2.5e6, 0.1}, {9, 9, 9}});
}

TEST(WaterPressureGrid, FixesTheDelimiterByTheFirstGoodLine) {
    const WaterPressureImport csv = ImportWaterPressurePoints(kData / "comma_then_spaces.csv", 2, 9.81);
    EXPECT_EQ(csv.message, "");
    expect_points(csv.points, {{1, 2, 3}, {4, 5, 6}, {10, 11, 12}});
    const WaterPressureImport tabs = ImportWaterPressurePoints(kData / "tab_delimited.txt", 2, 9.81);
    expect_points(tabs.points, {{1, 2, 3}, {4, 5, 6}});
}

TEST(WaterPressureGrid, ReportsFilesWithoutPoints) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::string message;
    };
    // The delimited reader names the full path in its message, so the text has to be built from
    // the temporary folder at run time.
    const std::string delimited_message = "Could not import points from \"" + (folder / "empty.csv").string() +
                                          "\" file.\nMake sure that points are written in the format:\n   x, y, "
                                          "value\nand are separated with comma, space or tab";
    // The upper-case PWP must still reach the pwp reader, or the longer delimited message would
    // appear. A line starting with "info" is a header although its first three letters spell an
    // infinity; compare "inf 1 2" in the next test, which is refused as a value.
    const Case cases[] = {
        {"an empty pwp", "empty.pwp", "", "No points were found in the file."},
        {"two numbers a line", "two.PWP", "1 2\r\n3 4\r\n", "No points were found in the file."},
        {"a header word that is no number", "inf.pwp", "x y value\ninfo 1 2\n", "No points were found in the file."},
        {"an empty delimited file", "empty.csv", "", delimited_message},
        {"a missing pwp", "missing.pwp", "", "Could not open file"},
        {"a missing kgw", "missing.kgw", "", "Cannot open the file!"},
        {"a kgw without results", "lonely.kgw", "", "Could not find the corresponding (*.w01) results file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a start position of 0, rfind matches only a prefix, so the "missing" files are not
        // created. The lonely.kgw model is copied in by itself, which leaves it without a results
        // file beside it.
        if (std::string(c.file).rfind("missing", 0) != 0 && c.file != "lonely.kgw")
            std::ofstream(folder / c.file, std::ios::binary) << c.text;
        if (c.file == "lonely.kgw") std::filesystem::copy_file(kData / "lonely.kgw", folder / "lonely.kgw");
        const WaterPressureImport read = ImportWaterPressurePoints(folder / c.file, 4, 9.81);
        EXPECT_EQ(read.message, c.message);
        EXPECT_TRUE(read.points.empty());
    }
}

// A point line that does not read as finite numbers would be lost without
// a word among the header lines: the file gives no point, and says which line.
TEST(WaterPressureGrid, RefusesAPointLineThatIsNotFinite) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"NaN", "nan.pwp", "x y value\n1 2 3\n1 nan 2\n", 3},
        {"an infinity", "inf.pwp", "inf 1 2\n", 1},
        {"1e999", "big.pwp", "1 2 3\r\n4 5 1e999\r\n", 2},
        {"NaN, comma delimited", "nan.csv", "1, 2, 3\n4, -nan, 6\n", 2},
        {"an infinity, space delimited", "inf.txt", "header\n1 2 3\n4 5 -inf\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / c.file, std::ios::binary) << c.text;
        const WaterPressureImport read = ImportWaterPressurePoints(folder / c.file, 4, 9.81);
        EXPECT_EQ(read.message, "Could not import points from \"" + (folder / c.file).string() + "\" file:\nline " +
                                    std::to_string(c.line) + " gives a value that is not a finite number.");
        EXPECT_TRUE(read.points.empty());
    }
}

TEST(WaterPressureGrid, ReadsLongLinesWhole) {
    TempFolder folder;
    // A line of a megabyte whose pieces would each read as a point.
    std::string line;
    while (line.size() < (1u << 20)) line += "1 2 3 ";
    // The first line gives one point from its first three numbers and the rest of it is ignored.
    // Reading it in fixed-size pieces would add extra points before 4 5 6.
    std::ofstream(folder / "long.pwp", std::ios::binary) << line << "\n4 5 6\n";
    const WaterPressureImport read = ImportWaterPressurePoints(folder / "long.pwp", 2, 1);
    expect_points(read.points, {{1, 2, 3}, {4, 5, 6}});
}

TEST(WaterPressureGrid, ReadsTheSiblingGroundwaterModelByKind) {
    struct Case {
        const char* file;
        int kind;
        double unit_weight;
        std::vector<Xyv> points;
    };
    // Kind 3 gives the head and kind 4 the head times a unit weight. For the first node of
    // slope.kgw that is 2 and 2 * 9.81: the model's own unit weight wins over the 5 passed in. In
    // norho.kgw the 5 applies, giving 2 * 5 = 10 and 1.5 * 5 = 7.5.
    const Case cases[] = {
        {"slope.kgw", 2, 5, {{0, 0, 20}, {10, 0, 18}, {10, 5, 17}}},
        {"slope.kgw", 3, 5, {{0, 0, 2}, {10, 0, 1.5}, {10, 5, 0}}},
        {"slope.kgw", 4, 5, {{0, 0, 2 * 9.81}, {10, 0, 1.5 * 9.81}, {10, 5, 0}}},
        // No " rho: " value: the dialog's unit weight stays; the results
        // file is found whatever the case of its extension.
        {"norho.kgw", 4, 5, {{0, 0, 10}, {10, 0, 7.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.kind));
        const WaterPressureImport read = ImportWaterPressurePoints(kData / c.file, c.kind, c.unit_weight);
        EXPECT_EQ(read.message, "");
        expect_points(read.points, c.points);
    }
}

TEST(WaterPressureGrid, RefusesMismatchedOrTruncatedSiblingFiles) {
    const std::string failure =
        "Could not read file. File is either corrupted \nor does not have groundwater analysis results.";
    for (const char* file : {"mismatch.kgw", "truncated.kgw"}) {
        SCOPED_TRACE(file);
        const WaterPressureImport read = ImportWaterPressurePoints(kData / file, 3, 1);
        EXPECT_EQ(read.message, failure);
        EXPECT_TRUE(read.points.empty());
    }
}

// A sibling model whose nodes give no point says so, as the other readers do;
// a value beyond the doubles is refused with the file and line that gave it.
TEST(WaterPressureGrid, ReportsSiblingModelsWithoutPointsOrWithValuesBeyondDoubles) {
    TempFolder folder;
    const std::string results = "results\n3\n1 20 2\n2 20 1e308\n";
    const std::string beyond = "Could not read file \"" + (folder / "slope.w01").string() +
                               "\": line 4 gives a value that is not a finite number.";
    struct Case {
        const char* name;
        std::string nodes;
        int kind;
        std::string message;
        std::size_t points;
    };
    // In the first case the "elements:" heading ends the node section, so the numbers after it are
    // no node. In the second the model's rho of 10 turns the head 1e308 into 1e309, past the
    // doubles; the 1 passed in would have left it finite. Kind 3 does no multiplication, so the
    // same files then give both points.
    const Case cases[] = {
        {"no node line", "elements:\n1 1 2 3\n", 4, "No points were found in the file.", 0},
        {"a head times the unit weight", "1 x: 0 y: 0\n2 x: 1 y: 0\n", 4, beyond, 0},
        {"the head itself", "1 x: 0 y: 0\n2 x: 1 y: 0\n", 3, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / "slope.kgw", std::ios::binary) << "material types:\n1 rho: 10\nnodes:\n" << c.nodes;
        std::ofstream(folder / "slope.w01", std::ios::binary) << results;
        const WaterPressureImport read = ImportWaterPressurePoints(folder / "slope.kgw", c.kind, 1);
        EXPECT_EQ(read.message, c.message);
        EXPECT_EQ(read.points.size(), c.points);
    }
}

// Every value is written as the shortest text that reads back to it, so that
// points at real-world coordinates, and two points near a million, keep
// their place; the water pressure and the delimited readers read it back.
TEST(WaterPressureGrid, ExportsEveryValueAsItReadsBackWithCrLf) {
    TempFolder folder;
    // Written with six digits, 1234567.5 and 1234568 would both become 1.23457e+06 and the last
    // two points would fall together. Negative zero is written as a plain 0, which still compares
    // equal to -0.0 when read back.
    const std::vector<Xyv> want = {
        {512345.678, 4500000.25, 12.75}, {0, -0.0, 0.1}, {1234567.5, 1e-7, 2500000}, {1234568, 1e-7, 3}};
    std::vector<CWaterPressurePoint> points(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        points[i].x = want[i].x;
        points[i].y = want[i].y;
        points[i].value = want[i].v;
    }
    std::string error;
    ASSERT_TRUE(WriteWaterPressureFile(folder / "out.pwp", points, error)) << error;
    EXPECT_EQ(read_all(folder / "out.pwp"),
              "512345.678 4500000.25 12.75\r\n0 0 0.1\r\n1234567.5 1e-07 2500000\r\n1234568 1e-07 3\r\n");
    std::filesystem::copy_file(folder / "out.pwp", folder / "out.txt");
    for (const char* file : {"out.pwp", "out.txt"}) {
        SCOPED_TRACE(file);
        const WaterPressureImport read = ImportWaterPressurePoints(folder / file, 2, 1);
        ASSERT_EQ(read.points.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Compared exactly, unlike in expect_points, whose EXPECT_DOUBLE_EQ lets the last few
            // bits differ.
            EXPECT_EQ(read.points[i].x, want[i].x);
            EXPECT_EQ(read.points[i].y, want[i].y);
            EXPECT_EQ(read.points[i].value, want[i].v);
        }
    }
}

TEST(WaterPressureGrid, ReportsAnExportThatCannotBeCreatedOrRenamed) {
    TempFolder folder;
    std::ofstream(folder / "a file", std::ios::binary) << "x";
    std::string error;
    EXPECT_FALSE(WriteWaterPressureFile(folder / "a file" / "grid.pwp", std::vector<CWaterPressurePoint>(3), error));
    EXPECT_NE(error, "");
    // A folder of the target's name cannot be replaced; nothing is left behind.
    std::filesystem::create_directory(folder / "grid.pwp");
    // Cleared so that the message of the first failure cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(WriteWaterPressureFile(folder / "grid.pwp", std::vector<CWaterPressurePoint>(3), error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "grid.pwp"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    // The two entries are "a file" and the folder grid.pwp; a third would be a leftover of the
    // failed export.
    EXPECT_EQ(entries, 2);
}

TEST(WaterPressureGrid, ReportsAnExportThatCannotBeWrittenAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    // Only the folder is made read-only, not the old file in it. An export that opened grid.pwp in
    // place could still overwrite it, so the expected failure shows that a new file has to be
    // created in the folder first. The checks are EXPECT rather than ASSERT so that the test
    // reaches the last line, which makes the folder writable again; without that its content could
    // not be deleted.
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directory(locked);
    std::ofstream(locked / "grid.pwp", std::ios::binary) << "old\r\n";
    ::chmod(locked.c_str(), 0555);
    std::string error;
    EXPECT_FALSE(WriteWaterPressureFile(locked / "grid.pwp", std::vector<CWaterPressurePoint>(3), error));
    EXPECT_NE(error, "");
    EXPECT_EQ(read_all(locked / "grid.pwp"), "old\r\n");
    EXPECT_FALSE(WriteWaterPressureFile(folder / "no such folder" / "grid.pwp", {}, error));
    ::chmod(locked.c_str(), 0755);
}

TEST(WaterPressureGrid, KeepsPointsAndExtents) {
    CEnt_WaterPressureGrid grid;
    EXPECT_EQ(grid.get_type_code(), 1013);
    EXPECT_EQ(grid.get_draw_order(), 2005);
    // Setting index 2 of an empty grid makes three points. The ones skipped can be read, as point
    // 1 is below, but they do not count in the extents, which span only the two points set.
    grid.SetPoint(2, 1000000, 2000000, 5);
    grid.SetPoint(0, 999990, 2000010, 1);
    EXPECT_EQ(grid.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(grid.get_left(), 999990);
    EXPECT_DOUBLE_EQ(grid.get_top(), 2000010);
    EXPECT_DOUBLE_EQ(grid.get_right(), 1000000);
    double x = 0, y = 0, v = 0;
    ASSERT_TRUE(grid.GetPoint(1, x, y, v));
    EXPECT_EQ(grid.points()[1].last, std::numeric_limits<double>::max());
    std::vector<CWaterPressurePoint> points(1);
    points[0].x = 3;
    points[0].y = 4;
    // The new points replace the old ones, and the extents shrink to them instead of growing from
    // the earlier range.
    grid.SetPoints(points);
    EXPECT_DOUBLE_EQ(grid.get_left(), 3);
    EXPECT_DOUBLE_EQ(grid.get_right(), 3);
    EXPECT_FALSE(grid.GetPoint(1, x, y, v));
}

// An index read from a file never sizes the array beyond what a grid holds,
// and no reader gives a grid more.
TEST(WaterPressureGrid, RefusesPointsBeyondWhatAGridHolds) {
    constexpr int kMax = CEnt_WaterPressureGrid::kMaxPoints;
    EXPECT_EQ(kMax, 1000000);
    CEnt_WaterPressureGrid grid;
    // A refused index must leave the grid untouched, with no points and no extents. The largest
    // int matters because index + 1, the size needed, would overflow.
    for (int i : {-1, kMax, std::numeric_limits<int>::max()}) EXPECT_FALSE(grid.SetPoint(i, 1, 2, 3)) << i;
    EXPECT_EQ(grid.GetPointCount(), 0);
    EXPECT_TRUE(grid.has_undefined_extents());
    EXPECT_TRUE(grid.SetPoint(kMax - 1, 1, 2, 3));
    EXPECT_EQ(grid.GetPointCount(), kMax);
    // One point too many is refused as a whole, and the grid keeps what it had.
    EXPECT_FALSE(grid.SetPoints(std::vector<CWaterPressurePoint>(kMax + 1)));
    EXPECT_EQ(grid.GetPointCount(), kMax);
    EXPECT_TRUE(grid.SetPoints(std::vector<CWaterPressurePoint>(2)));
    EXPECT_EQ(grid.GetPointCount(), 2);

    TempFolder folder;
    struct Case {
        const char* file;
        const char* results;  // the sibling model's results beside it
        const char* pattern;  // a line of the file for point i
    };
    const Case cases[] = {
        {"many.pwp", nullptr, "%d 1 2\n"},
        {"many.csv", nullptr, "%d,1,2\n"},
        {"many.kgw", "many.w01", "%d x: 1 y: 2\n"},
    };
    const std::string message = "The file holds more than 1000000 points, the most a water pressure grid holds.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text = c.results ? "material types:\n1\nnodes:\n" : "", results = "3\n";
        char line[64];
        // Writes one point more than a grid holds. The kgw case gets a result for each node, so
        // the limit and not a mismatch is what stops it. The length snprintf returns is used to
        // append, so a formatted line has to stay shorter than the 64-byte buffer.
        for (int i = 1; i <= kMax + 1; ++i) {
            text.append(line, std::size_t(std::snprintf(line, sizeof line, c.pattern, i)));
            if (c.results) results.append(line, std::size_t(std::snprintf(line, sizeof line, "%d 5 6\n", i)));
        }
        std::ofstream(folder / c.file, std::ios::binary) << text;
        if (c.results) std::ofstream(folder / c.results, std::ios::binary) << results;
        const WaterPressureImport read = ImportWaterPressurePoints(folder / c.file, 2, 1);
        EXPECT_EQ(read.message, message);
        EXPECT_TRUE(read.points.empty());
    }
}

// Pixels the grid draws into a white image in a colour mode.
int drawn_pixels(int mode, bool values) {
    plat::Image image(200, 200, plat::rgb(255, 255, 255));
    plat::CairoDc dc(image);
    GKT_ViewMapper mapper;
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(200, 200);
    // The view is 20 units wide from x = -10 on 200 pixels, so the point at x = 0 falls on column
    // 100, clear of the edges.
    mapper.set_world_origin(-10, 10);
    mapper.set_world_size(20, 20);
    mapper.set_dc(&dc);
    mapper.set_colour_mode(mode);
    CEnt_WaterPressureGrid grid;
    grid.SetShowValues(values);
    grid.SetPoint(0, 0, 0, 12.345);
    grid.draw(dc, &mapper);
    return plat::fake::count_not_colour(image, plat::rgb(255, 255, 255), image.bounds());
}

TEST(WaterPressureGrid, DrawsOnlyInColourAndGreyModes) {
    EXPECT_GT(drawn_pixels(GKT_COLOUR_NORMAL, false), 0);
    EXPECT_GT(drawn_pixels(GKT_COLOUR_GREY, false), 0);
    // The text of the value has to add pixels to those of the bare point. The two modes below are
    // tried with values on, so neither point nor text may appear.
    EXPECT_GT(drawn_pixels(GKT_COLOUR_NORMAL, true), drawn_pixels(GKT_COLOUR_NORMAL, false));
    EXPECT_EQ(drawn_pixels(GKT_COLOUR_BLACK_AND_WHITE, true), 0);
    EXPECT_EQ(drawn_pixels(GKT_COLOUR_FADED, true), 0);
}

}  // namespace
